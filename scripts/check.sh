#!/usr/bin/env bash
# The quick loop while you work: builds, then runs the core, command-line and offscreen GUI
# tests only (no sanitizers, fuzzing, printing, X server or packaging). scripts/test.sh runs it all.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || bash scripts/setup.sh
cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" -L "core|cli|offscreen"
