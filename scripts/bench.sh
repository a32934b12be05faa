#!/usr/bin/env bash
# Runs every benchmark and prints one table: figure, ours, floor, ratio, goal.
# Each figure is measured beside its floor in the same run, so the ratio holds
# on a noisy machine where absolute times drift. Usage: bash scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
bash scripts/setup.sh bench >/dev/null
b=build/bench
work=$(mktemp -d)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

rows=()
row() { # figure ours floor unit goal
  rows+=("$(awk -v f="$1" -v o="$2" -v l="$3" -v u="$4" -v g="$5" \
    'BEGIN { r = (l > 0) ? o / l : 0; printf "| %s | %.4g %s | %.4g %s | %.2f× | ≤ %s× |", f, o, u, l, u, r, g }')")
  echo "${rows[-1]}" >&2
}

# Core: Google Benchmark, CPU time per iteration.
"$b/kalvoria-core-bench" --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null >"$work/core.csv"
ns() { awk -F, -v n="\"$1\"" '$1 == n { print $4 }' "$work/core.csv"; }
row "number text, one double" "$(ns NumberText_Ours)" "$(ns NumberText_Floor)" ns 1.5
row "all-particle totals + report, 8 particles" "$(ns AllTotals_Ours)" "$(ns AllTotals_Floor)" ns 3
# Big lattices: wall time (the totals use every core). LAMMPS's time for the same forces is its
# whole run less the same run without "run 0" (start-up and building the atoms), medians of 5.
wall() { awk -F, -v n="\"$1\"" '$1 == n { print $3 }' "$work/core.csv"; }
"$b/bench-launch" 5 run "lmp -in bench/lammps/coulomb.in -log none -screen none" \
  setup "lmp -in bench/lammps/coulomb-setup.in -log none -screen none" >"$work/lammps"
lammps=$(awk '{ for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "wall_ms") w[$1] = kv[2] } }
  END { print w["run"] - w["setup"] }' "$work/lammps")
row "all-particle electric totals, 9261 particles (vs LAMMPS coul/cut, run 0)" \
  "$(wall AllFq9261_Ours/iterations:5/real_time)" "$lammps" ms 1.0
# Absolute goals: the floor column is the budget.
row "Ewald constant, rock salt, to 1e-12 (vs 10 ms budget)" "$(ns EwaldRockSalt)" 10 ms 1.0
row "Ewald constant, caesium chloride (vs 10 ms budget)" "$(ns EwaldCaesiumChloride)" 10 ms 1.0
row "building a 100,000-particle lattice (vs 50 ms budget)" "$(ns Build100000)" 50 ms 1.0

# The log in the window's own view, offscreen: each figure to painted.
gui() { QT_QPA_PLATFORM=offscreen "$b/kalvoria-gui-bench" "$@" 2>/dev/null; }
read -r _ _ o f _ < <(gui listing)
row "listing of a 100,000-entry scratch array (vs kalvoria-cli writing it)" "$o" "$f" ms 2
read -r _ _ o f _ < <(gui open)
row "Open of a 50 MB record (vs kalvoria-cli open)" "$o" "$f" ms 2
read -r _ _ o f _ < <(gui memory)
row "memory of a log of 20,000 reports (vs its text in UTF-8)" "$o" "$f" MB 3
read -r _ _ o f _ < <(gui append)
row "one report appended to a log of 1,000,000 lines (vs empty log)" "$o" "$f" ms 1.2
{ read -r _ _ po pf _; read -r _ _ jo jf _; } < <(gui scroll)
row "page down in a 1,000,000-line log (vs 16 ms budget)" "$po" "$pf" ms 1.0
row "jump to the middle of a 1,000,000-line log (vs 16 ms budget)" "$jo" "$jf" ms 1.0
read -r _ _ o f _ < <(gui save)
row "Save of a 50 MB log (vs writing its UTF-8 unencoded)" "$o" "$f" ms 5
read -r _ _ o f _ < <(gui background)
row "all-particle electric totals + report, 9261 particles, beside the window (vs in place)" "$o" "$f" ms 1.1
read -r _ _ o f _ < <(gui frame)
row "crystal view, a frame turning 97,336 particles with their arrows (vs 16 ms budget)" "$o" "$f" ms 1.0

# Start-up on a real X server: medians of alternating runs.
start_xvfb "$work"
"$b/bench-launch" 21 ours "$b/startup-probe-kalvoria" floor "$b/startup-probe-bare" >"$work/startup"
get() { awk -v w="$1" -v k="$2" '$1 == w { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) print kv[2] } }' "$3"; }
row "start-up to main window mapped (Xvfb, median of 21)" "$(get ours reported_ms "$work/startup")" "$(get floor reported_ms "$work/startup")" ms 1.5
row "peak RSS after start-up" "$(get ours maxrss_kb "$work/startup" | awk '{ print $1 / 1024 }')" \
  "$(get floor maxrss_kb "$work/startup" | awk '{ print $1 / 1024 }')" MB 1.3

# kalvoria-cli as a whole process against a C++ hello-world.
"$b/bench-launch" 41 ours "build/kalvoria-cli setup 晶体 1E-8 2E-8 3E-8 1E-8 1E-8 lattice size-fq 8 size-fg 8 total-fq 0 all-fq all-fg pair-fq 0 7 1 probe 1E-8 1E-8 1E-8 1E-8 1E-8 1" \
  floor "$b/bench-hello" >"$work/cli"
row "kalvoria-cli, a full scenario (vs hello world)" "$(get ours wall_ms "$work/cli")" "$(get floor wall_ms "$work/cli")" ms 1.5

echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores:"
echo "| figure | ours | floor | ratio | goal |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
