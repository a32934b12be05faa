#!/usr/bin/env bash
# Runs every console example of the README with the built kalvoria-cli and checks that it prints what the README
# shows, line for line (standard output and standard error as a terminal shows them, CR LF read as LF). A line "..."
# in the README stands for any lines.
set -euo pipefail
readme=${1:?path of README.md}
bindir=$(cd "${2:?folder of kalvoria-cli}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# One file per example: NNN.cmd (the command, continuation lines joined) and NNN.out (what the README shows).
awk -v dir="$work" '
  /^```console$/ { inside = 1; next }
  /^```$/        { inside = 0; next }
  !inside        { next }
  joining        { sub(/^ +/, ""); cmd = cmd " " $0 }
  /^\$ / && !joining { n++; cmd = substr($0, 3); file = sprintf("%s/%03d", dir, n); printf "" > (file ".out") }
  /^\$ / || joining {
    if (cmd ~ /\\$/) { sub(/ *\\$/, "", cmd); joining = 1 } else { joining = 0; print cmd > (file ".cmd") }
    next
  }
  { print > (file ".out") }
' "$readme"

examples=("$work"/*.cmd)
[ "${#examples[@]}" -ge 5 ] || { echo "FAIL: only ${#examples[@]} console examples found in $readme"; exit 1; }
mkdir "$work/run"
for cmd in "${examples[@]}"; do
  expected=${cmd%.cmd}.out
  got=${cmd%.cmd}.got
  (cd "$work/run" && PATH="$bindir:$PATH" bash -c "$(cat "$cmd")" 2>&1 || true) | tr -d '\r' >"$got"
  # The shown lines in order, "..." for any lines in between; without "..." at the end the output ends there too.
  if ! perl -e '
      local $/; open my $e, "<", $ARGV[0] or die; open my $g, "<", $ARGV[1] or die;
      my @parts = split /^\.\.\.\n/m, <$e>, -1; my $got = <$g>;
      my $re = join "(?:.*\n)*?", map { quotemeta } @parts;
      exit($got =~ /\A$re\z/ ? 0 : 1);
    ' "$expected" "$got"; then
    echo "FAIL: \$ $(cat "$cmd")"
    diff -u --label README "$expected" --label kalvoria-cli "$got" || true
    fail=1
  fi
done
[ "$fail" -eq 0 ] || exit 1
echo "README: ${#examples[@]} console examples print what they show"
