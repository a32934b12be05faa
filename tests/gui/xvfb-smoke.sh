#!/usr/bin/env bash
# Starts the real program on a real X server and finds its main window by its caption.
set -euo pipefail
program=${1:?path to kalvoria}
work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and tells us its number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# Started from another working folder, as a user would.
(cd "$work" && exec "$program") >"$work/app.log" 2>&1 &
app=$!
if ! wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Kalvoria晶体计算工具2021" | head -n 1); then
  echo "main window not found"; cat "$work/app.log"; exit 1
fi
echo "found window $wid: $(xdotool getwindowname "$wid")"
kill -0 "$app"
