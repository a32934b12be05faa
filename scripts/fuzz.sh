#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for the given number of
# seconds (default 60), starting from the seed corpus in fuzz/corpus/. Any crash, hang, leak or
# sanitizer report fails the run; the input that caused it is kept in build-fuzz/artifacts/.
#   bash scripts/fuzz.sh 600    # ten minutes per target
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
targets=(fuzz_numtext fuzz_recordfile fuzz_cliargs)

# The core and the command-line library carry libFuzzer's coverage hooks and both sanitizers.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DKALVORIA_SANITIZE=ON -DKALVORIA_FUZZ=ON \
  -DKALVORIA_GUI=OFF -DKALVORIA_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  # New inputs go to the build folder; the committed seeds stay as they are.
  # Absolute paths: the command-line target works in a scratch folder of its own.
  work=$root/build-fuzz/corpus/$name
  mkdir -p "$work"
  log=$root/build-fuzz/$target.log
  if build-fuzz/fuzz/$target "$work" "$root/fuzz/corpus/$name" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/artifacts/$name-" \
      >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} runs in ${seconds} s, no crash"
  else
    echo "$target: FAILED, see $log and build-fuzz/artifacts/"
    grep -E "ERROR|invariant|runtime error|SUMMARY" "$log" | head -n 20 || true
    failed=1
  fi
done
exit $failed
