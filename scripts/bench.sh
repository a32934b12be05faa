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
row() { # figure ours floor unit goal ("-" for a row kept for comparison only)
  rows+=("$(awk -v f="$1" -v o="$2" -v l="$3" -v u="$4" -v g="$5" \
    'BEGIN { r = (l > 0) ? o / l : 0; goal = (g == "-") ? "—" : "≤ " g "×"
             printf "| %s | %.4g %s | %.4g %s | %.2f× | %s |", f, o, u, l, u, r, goal }')")
  echo "${rows[-1]}" >&2
}

# Core: Google Benchmark, CPU time per iteration.
"$b/kalvoria-core-bench" --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null >"$work/core.csv"
ns() { awk -F, -v n="\"$1\"" '$1 == n { print $4 }' "$work/core.csv"; }
row "number text, one double" "$(ns NumberText_Ours)" "$(ns NumberText_Floor)" ns 1.5
row "all-particle totals + report, 8 particles" "$(ns AllTotals_Ours)" "$(ns AllTotals_Floor)" ns 3
# Big lattices: wall time (the totals use every core), each beside its floor in the same run:
# 100,000 ions of rock salt (40×50×50) against the road before the accurate rows and against a
# plain double N² kernel with Newton's third law built as the lattice's kernels are; gravity and
# the total energy of 27,000 ions against the electric totals of the same ions.
# Three runs, each taking every figure in turn; the fastest of each, the one least slowed by
# whatever else the shared cores were doing.
for run in 1 2 3; do
  "$b/kalvoria-core-bench" --benchmark_filter='100000|27000' --benchmark_format=csv 2>/dev/null >>"$work/big.csv"
done
wall() { awk -F, -v n="\"$1\"" '$1 == n { print $3 }' "$work/big.csv" | sort -g | head -1; }
row "all-particle electric totals, 100,000 ions (vs the old road, 8-9 digits right)" \
  "$(wall AllFq100000_Ours/iterations:1/real_time)" "$(wall AllFq100000_Old/iterations:1/real_time)" ms 1.0
row "all-particle electric totals, 100,000 ions (vs plain double N² kernel, Newton's third law)" \
  "$(wall AllFq100000_Ours/iterations:1/real_time)" "$(wall AllFq100000_Floor/iterations:1/real_time)" ms 4.5
row "all-particle gravity totals, 27,000 ions (vs the electric totals)" \
  "$(wall AllFg27000_Ours/iterations:3/real_time)" "$(wall AllFq27000_Ours/iterations:3/real_time)" ms 1.2
row "total potential energy, 27,000 ions (vs the electric totals)" \
  "$(wall TotalEnergy27000_Ours/iterations:3/real_time)" "$(wall AllFq27000_Ours/iterations:3/real_time)" ms 1.2
# LAMMPS on two MPI ranks computes the same 27,000 ions' forces: the "Pair" time of its one step
# (the slower rank), which leaves out starting and the neighbour list.
for run in 1 2 3; do
  mpirun --allow-run-as-root -np 2 lmp -in bench/lammps/coulomb27000.in -log "$work/lammps.log" -screen none >/dev/null
  awk '$1 == "Pair" && $2 == "|" { print $7 * 1000 }' "$work/lammps.log" >>"$work/lammps"
done
lammps=$(sort -g "$work/lammps" | head -1)
row "all-particle electric totals, 27,000 ions (vs LAMMPS coul/cut, 2 ranks, pair time)" \
  "$(wall AllFq27000_Ours/iterations:3/real_time)" "$lammps" ms -
# Peak memory of kalvoria-cli computing and printing the 100,000 totals.
peak=$( { /usr/bin/time -f '%M' build/kalvoria-cli --a 2.82E-10 --b 2.82E-10 --c 2.82E-10 --q 1.6E-19 \
  --cells 39 49 49 --charges alternating --autoclear lattice size-fq 100000 all-fq >/dev/null; } 2>&1 | tail -1)
row "peak memory, all-particle totals of 100,000 ions in kalvoria-cli (vs 300 MB budget)" \
  "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" 300 MB 1.0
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
