#!/usr/bin/env bash
# Runs a GUI test on a real X server inside its own D-Bus session with the accessibility bus
# started, as a desktop with a screen reader has it; Qt's AT-SPI bridge is told to stay on.
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
test_program=${1:?path to the test}
make_scratch

start_xvfb "$work"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The accessibility bus starts on its first use; Qt looks for it when the application starts.
dbus-run-session -- bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec "$0"' "$test_program"
