#!/usr/bin/env bash
# Starts the real program on a real X server and finds its main window by its caption.
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
program=${1:?path to kalvoria}
make_scratch

start_xvfb "$work"
unset QT_QPA_PLATFORM

# Started from another working folder, as a user would.
(cd "$work" && exec "$program") >"$work/app.log" 2>&1 &
app=$!
if ! wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Kalvoria晶体计算工具2021" | head -n 1); then
  echo "main window not found"; cat "$work/app.log"; exit 1
fi
echo "found window $wid: $(xdotool getwindowname "$wid")"
kill -0 "$app"
