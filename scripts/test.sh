#!/usr/bin/env bash
# Set up, build and run the whole test suite headless; ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Reliability: the suite again under ASan and UBSan, then a minute of fuzzing per target.
bash scripts/sanitize.sh
bash scripts/fuzz.sh 60
cd build
ctest --output-on-failure -j"$(nproc)"
