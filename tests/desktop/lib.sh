# Sourced by the desktop tests: the real program on a real X server with a window manager,
# driven with xdotool as a person drives it. Results are read from what the program writes
# (records, printed PDFs) and from the screen; every failure keeps a screenshot.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/xvfb.sh"

program=${1:?path to kalvoria}
shots=${KALVORIA_SHOTS:-$PWD/shots}
test_name=$(basename "$0" .sh)
main_title="Kalvoria晶体计算工具2021"
mkdir -p "$shots"
make_scratch
finish() {
  local status=$?
  set +e
  [ "$status" -ne 0 ] && [ -n "${xvfb:-}" ] && shot "failed"
  for pid in "${app:-}" "${wm:-}" "${xvfb:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT

shot() {
  local file="$shots/$test_name-$1.png"
  import -window root "$file" 2>/dev/null && echo "screenshot: $file"
}

fail() {
  echo "FAIL: $*"
  [ -s "$work/app.log" ] && { echo "--- program output"; cat "$work/app.log"; }
  exit 1
}

step() { echo "--- $*"; }

# Polls a condition (a command) until it holds, for at most $2 seconds (default 10).
wait_for() {
  local what=$1 limit=${2:-10}
  local end=$((SECONDS + limit))
  until eval "$what"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

start_desktop() {
  start_xvfb "$work"
  # Copies of unsaved logs stay in the test's own folder: none reaches the next test's start.
  export XDG_STATE_HOME="$work/state"
  unset QT_QPA_PLATFORM
  export LC_ALL=C.UTF-8
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  wait_for "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" 10 || fail "openbox did not start"
  mkdir -p "$work/files"
}

start_program() {
  (cd "$work/files" && exec "$program") >"$work/app.log" 2>&1 &
  app=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "^$main_title\$" | head -n 1) || fail "main window not shown"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  wait_for "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $main ]" 10 || fail "main window not active"
}

program_running() { kill -0 "$app" 2>/dev/null; }

key() { xdotool key --delay 40 "$@"; }
typ() { xdotool type --delay 20 -- "$1"; }
# Chinese characters are dropped by a faster typist.
typ_cn() { xdotool type --delay 100 -- "$1"; }

# The program's visible windows other than its main window and its pop-ups (pop-ups are named
# after the program only): its dialogs, whatever language Qt's own captions are in.
dialogs() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^kalvoria$' 2>/dev/null); do
    case "$(xdotool getwindowname "$w")" in
      "$main_title" | Kalvoria) ;;
      *) echo "$w" ;;
    esac
  done
}
popups() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^kalvoria$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = Kalvoria ] && echo "$w"
  done
  return 0
}

# Waits for a dialog, optionally with this exact caption, to be shown and to have the keyboard;
# sets $dlg to its window.
wait_dialog() {
  local caption=${1:-}
  if ! wait_for 'dlg=$(dialogs | head -n 1); [ -n "$dlg" ] && { [ -z "$caption" ] || [ "$(xdotool getwindowname "$dlg")" = "$caption" ]; } && [ "$(xdotool getactivewindow 2>/dev/null)" = "$dlg" ]' 15; then
    fail "no dialog ${caption:+\"$caption\" }with the keyboard (shown: $(for w in $(dialogs); do xdotool getwindowname "$w"; done | tr '\n' ' '))"
  fi
}
wait_no_dialog() {
  wait_for '[ -z "$(dialogs)" ]' 15 || fail "a dialog stays open: $(for w in $(dialogs); do xdotool getwindowname "$w"; done | tr '\n' ' ')"
  wait_for "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $main ]" 10 || fail "the main window did not get the keyboard back"
}
wait_popup() { wait_for '[ -n "$(popups)" ]' 10 || fail "no menu opened ($1)"; }
wait_no_popup() { wait_for '[ -z "$(popups)" ]' 10 || fail "a menu stays open ($1)"; }

# A dialog that must stay: still shown after the program has handled every key sent so far
# (a round trip through the X server, then a short grace).
still_shown() {
  sleep 0.3
  [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]
}

# Files -> Save, the name typed into the dialog and Enter.
# The menu may be refused for a moment after long work (the window takes commands again when the
# work has ended), so Alt+F is pressed again until the menu opens, as a person would.
save_as() {
  local tries=0
  until key alt+f && sleep 0.2 && [ -n "$(popups)" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "no menu opened (Files for Save)"
  done
  key s
  wait_dialog
  typ "$1"; key Return
  wait_no_dialog
  wait_for "[ -s '$1' ]" 10 || fail "no record written to $1"
}

# The record as UTF-8 text.
record_text() { iconv -f GB18030 -t UTF-8 "$1" | tr -d '\r'; }
expect_in() { grep -qF -- "$2" <(record_text "$1") || fail "$3: \"$2\" not in $1"; }
expect_not_in() { ! grep -qF -- "$2" <(record_text "$1") || fail "$3: \"$2\" in $1"; }

# The window manager's close box of a window: the right end of the title bar that openbox draws.
click_close_box() {
  local w=$1 x y width left right top
  eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/{print "x="$NF} /Absolute upper-left Y/{print "y="$NF} /Width:/{print "width="$NF}')"
  read -r left right top _ < <(xprop -id "$w" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  xdotool mousemove $((x + width + right - 10)) $((y - top / 2)) click 1
}
