#!/usr/bin/env bash
# Long work beside the window. The electric totals of every particle of a big lattice: keys typed
# and menus chosen meanwhile are refused (none acts, then or afterwards); Esc in the progress box
# stops the work and leaves the log, the lattice and the scratch array as they were. The same work
# left to finish while the window is resized and its log scrolled gives kalvoria-cli's bytes.
source "$(dirname "$0")/lib.sh"
cli=$(dirname "$program")/kalvoria-cli
[ -x "$cli" ] || fail "no kalvoria-cli beside $program"
start_desktop
start_program
box="请稍候"
# A dialog of this caption shown beside the progress box, with the keyboard.
wait_named() {
  named_active() {
    local w active
    active=$(xdotool getactivewindow 2>/dev/null) || return 1
    for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$w" = "$active" ] && dlg=$w && return 0
    done
    return 1
  }
  wait_for "named_active '$1'" 15 || fail "no \"$1\" with the keyboard"
}
box_shown() { [ -n "$(xdotool search --onlyvisible --name "^$box\$" 2>/dev/null)" ]; }
# The Run menu once the window takes commands again (refused while work runs, as a person finds).
run_menu() {
  local tries=0
  until key alt+r && sleep 0.2 && [ -n "$(popups)" ]; do
    tries=$((tries + 1))
    [ $tries -lt 150 ] || fail "the Run menu never opened ($1)"
  done
}

# Setup -> the lattice shape: n×n×n simple cells, then Run -> the lattice and the electric scratch
# array sized for every particle (the input box's default).
build_lattice() {
  local n=$1
  key alt+s; wait_popup "Setup"; key l
  wait_dialog "晶格类型与规模"
  key ctrl+a; typ "$n"; key Tab ctrl+a; typ "$n"; key Tab ctrl+a; typ "$n"
  key alt+y
  wait_no_dialog
  run_menu "the lattice"; key c; wait_no_popup "the lattice"
  run_menu "the sizing"; key i
  wait_dialog
  key Return
  wait_no_dialog
}
# The bytes kalvoria-cli writes for the same lattice and commands, as a saved record (AutoClear on).
cli_record() {
  local n=$1; shift
  local particles=$(((n + 1) * (n + 1) * (n + 1)))
  "$cli" --encoding gb18030 --autoclear --cells "$n" "$n" "$n" lattice size-fq "$particles" "$@"
}

step "a lattice of 37³ particles; its listing saved as it is"
build_lattice 36
save_as "$work/files/before.txt"

step "the totals of every particle: keys, Alt+F N and Ctrl+N meanwhile, then Esc in the box"
key alt+r; wait_popup "Run"; key o
typ "xyz"
key alt+f n ctrl+n
wait_dialog "$box"
shot "progress"
typ "abc"
key alt+f n ctrl+n
wait_dialog "$box"
started=$(date +%s%N)
key Escape
wait_for '! box_shown' 5 || fail "Esc did not close the progress box"
echo "the box went $((($(date +%s%N) - started) / 1000000)) ms after Esc"
wait_no_dialog
program_running || fail "the program ended"
save_as "$work/files/after.txt"
cmp -s "$work/files/before.txt" "$work/files/after.txt" ||
  fail "the log changed: $(record_text "$work/files/after.txt" | head -c 300)"

step "the commands after it: the scratch array listed and one particle's total, as kalvoria-cli has them"
key alt+r; wait_popup "Run"; key 3; wait_no_popup "the listing"
run_menu "after the listing"; key Escape; wait_no_popup "after the listing"
save_as "$work/files/list.txt"
cli_record 36 list-fq >"$work/files/cli-list.txt"
cmp -s "$work/files/list.txt" "$work/files/cli-list.txt" || fail "the scratch array is not as it was"
key alt+r; wait_popup "Run"; key t
wait_dialog
key ctrl+a; typ "5"; key Return
wait_no_dialog
save_as "$work/files/total.txt"
cli_record 36 total-fq 5 >"$work/files/cli-total.txt"
cmp -s "$work/files/total.txt" "$work/files/cli-total.txt" || fail "the total on particle 5 differs from kalvoria-cli's"

step "a lattice of 35³ particles: its totals left to finish while the window is resized and the log scrolled"
build_lattice 34
run_menu "the totals"; key o
wait_for box_shown 20 || fail "no progress box for the totals"
# Out of the maximised state, as a person does it: a double click on the title bar openbox draws.
unmaximise() {
  local x y width left right top
  eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print "x="$NF} /Absolute upper-left Y/{print "y="$NF} /Width:/{print "width="$NF}')"
  read -r left right top _ < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  xdotool mousemove $((x + width / 2)) $((y - top / 2)) click --repeat 2 --delay 80 1
}
unmaximise
resized=0
widths=""
while box_shown && [ $resized -lt 40 ]; do
  xdotool windowsize "$main" $((600 + (resized % 4) * 80)) $((420 + (resized % 3) * 60))
  # The log scrolled up and down by the mouse wheel.
  xdotool mousemove --window "$main" 200 150 click --repeat 3 4 click 5
  widths="$widths $(xwininfo -id "$main" | awk '/Width:/{print $NF}')"
  [ $resized -eq 1 ] && shot "resized"
  resized=$((resized + 1))
  sleep 0.1
done
echo "widths during the work:$widths"
[ "$(echo "$widths" | tr ' ' '\n' | sort -u | grep -c .)" -gt 1 ] || fail "the window was not resized during the work"
wait_for '! box_shown' 120 || fail "the totals did not finish"
wait_no_dialog
save_as "$work/files/totals.txt"
cli_record 34 all-fq >"$work/files/cli-totals.txt"
cmp -s "$work/files/totals.txt" "$work/files/cli-totals.txt" || fail "the totals differ from kalvoria-cli's"

step "closing during the gravity totals: the question to stop them; Esc goes on, 停止 stops and asks about the log"
# Something typed into the log (clicked first), so that closing has a changed log to ask about.
xdotool mousemove --window "$main" 100 120 click 1
typ "unsaved"
run_menu "the gravity sizing"; key 2
wait_dialog
key Return
wait_no_dialog
run_menu "the gravity totals"; key a
wait_dialog "$box"
click_close_box "$main"
wait_named "系统提示"
key Escape
wait_dialog "$box"
program_running || fail "Esc in the question ended the program"
click_close_box "$main"
wait_named "系统提示"
# 停止 beside 继续, which has the focus.
key Tab space
# The work stops and the usual question follows: 保存, 不保存, 取消.
wait_for '! box_shown' 5 || fail "停止 did not stop the work"
wait_named "系统提示"
program_running || fail "the program ended without asking about the unsaved log"
key Tab Return
wait_for '! program_running' 10 || fail "不保存 did not end the program"
echo "PASS"
