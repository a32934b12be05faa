#!/usr/bin/env bash
# Starts the program on Xvfb, chooses 帮助Help → 帮助主题Content with the keyboard and checks which file the
# program hands to the desktop: a stand-in xdg-open records it instead of starting a CHM viewer.
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
program=${1:?path of the program to start}
expected=${2:?path of the help file it should open}
make_scratch

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"

start_xvfb "$work"
export PATH="$work/bin:$PATH"
# Qt prefers a desktop's own opener when it knows the desktop; here it must use xdg-open.
unset QT_QPA_PLATFORM XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

(cd "$work" && exec "$program") >"$work/app.log" 2>&1 &
app=$!
if ! wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Kalvoria晶体计算工具2021" | head -n 1); then
  echo "main window not found"; cat "$work/app.log"; exit 1
fi
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key c

for _ in $(seq 1 100); do [ -s "$work/opened" ] && break; sleep 0.1; done
if [ ! -s "$work/opened" ]; then
  if box=$(xdotool search --onlyvisible --name "系统提示" 2>/dev/null | head -n 1) && [ -n "$box" ]; then
    echo "the program says it cannot find its help file (box '系统提示')"
  else
    echo "nothing was opened"
  fi
  cat "$work/app.log"
  exit 1
fi
opened=$(head -n 1 "$work/opened")
if [ "$opened" != "file://$expected" ]; then
  echo "opened '$opened', expected 'file://$expected'"; exit 1
fi
echo "help opened: $opened"
