#!/usr/bin/env bash
# Starts the program on Xvfb, chooses 帮助Help → 帮助主题Content with the keyboard and checks that the user guide
# opens in the program's own help window, with nothing handed to the desktop: a stand-in xdg-open records any
# file the program would give another program (a CHM reader) instead.
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
program=${1:?path of the program to start}
make_scratch

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"

start_xvfb "$work"
export PATH="$work/bin:$PATH"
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

if ! help=$(timeout 10 xdotool search --sync --onlyvisible --name "^Kalvoria晶体计算工具 帮助$" | head -n 1); then
  if box=$(xdotool search --onlyvisible --name "系统提示" 2>/dev/null | head -n 1) && [ -n "$box" ]; then
    echo "the program shows a message box instead of its help window"
  else
    echo "the help window did not open"
  fi
  cat "$work/app.log"
  exit 1
fi
if [ -s "$work/opened" ]; then
  echo "the program handed $(head -n 1 "$work/opened") to another program"; exit 1
fi
echo "help opened in window $help"
