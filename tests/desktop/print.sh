#!/usr/bin/env bash
# Files -> Print chosen with the arrow keys: the log arrives on the default printer, the
# cups-pdf queue that cups.up made, as a PDF holding the log's words.
source "$(dirname "$0")/lib.sh"
out="$HOME/PDF"
mkdir -p "$out"
start_desktop
start_program

key alt+r; wait_popup "Run"; key c; wait_no_popup "the lattice"
typ "printed by hand"
before=$(ls "$out"/*.pdf 2>/dev/null | sort || true)
step "Files, Down three times to Print, Enter"
key alt+f; wait_popup "Files"
key Down Down Down Return
wait_no_popup "after Print"
new_pdf() {
  local f
  for f in $(comm -13 <(echo "$before") <(ls "$out"/*.pdf 2>/dev/null | sort)); do
    tail -c 8 "$f" | grep -q '%%EOF' && { pdf=$f; return 0; }
  done
  return 1
}
wait_for new_pdf 30 || fail "no PDF arrived in $out"
echo "printed: $pdf"
text=$(pdftotext -enc UTF-8 "$pdf" -)
for words in "粒子序号：7" "X位置(m):1E-8" "printed by hand"; do
  grep -qF -- "$words" <<<"$text" || fail "\"$words\" not in the printed PDF"
done
# Readable: every word about 10.5 pt high and inside margins of about 20 mm (57 pt).
read -r words low high left right width < <(pdftotext -bbox -enc UTF-8 "$pdf" - | awk -F'"' '
  /<page / { w = $2 }
  /<word / { h = $8 - $4; n++; if (!lo || h < lo) lo = h; if (h > hi) hi = h
             if (!l || $2 < l) l = $2; if ($6 > r) r = $6 }
  END { print n, lo, hi, l, r, w }')
echo "words $words, heights $low..$high pt, from x $left to $right of $width pt"
awk -v n="$words" -v lo="$low" -v hi="$high" -v l="$left" -v r="$right" -v w="$width" \
  'BEGIN { exit !(n > 0 && lo >= 0.8 * 10.5 && hi <= 1.3 * 10.5 && l >= 50 && r <= w - 50) }' \
  || fail "the printout is not at a readable size inside its margins"
rm -f "$pdf"
echo "PASS"
