#!/usr/bin/env bash
# Set up, build and start Kalvoria. Without a display it says so and runs a short kalvoria-cli example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/kalvoria "$@"
fi
echo "No display found (DISPLAY is not set): running a kalvoria-cli example instead of the window."
./build/kalvoria-cli --autoclear lattice size-fq 8 total-fq 0
