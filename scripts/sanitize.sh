#!/usr/bin/env bash
# Builds everything again in build-asan/ with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer and runs the whole test suite there, GUI tests and real
# processes included. Any report ends the process that made it with exit status 66, so
# its test fails, and with it this script. Qt and fontconfig need no suppressions here.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVORIA_SANITIZE=ON >/dev/null
export ASAN_OPTIONS=halt_on_error=1:exitcode=66:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:exitcode=66:print_stacktrace=1
cmake --build build-asan -j"$(nproc)"
cd build-asan
ctest --output-on-failure -j"$(nproc)"
