#!/usr/bin/env bash
# Every top menu by its accelerator and by the mouse; items chosen by their letters, the two
# items that share G told apart, the about box by keyboard.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program

step "each menu opens with Alt and its letter, and closes with Esc"
declare -A left
for letter in f r s h; do
  key "alt+$letter"
  wait_popup "Alt+$letter"
  left[$letter]=$(xdotool getwindowgeometry "$(popups | head -n 1)" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  key Escape Escape
  wait_no_popup "Esc after Alt+$letter"
done

step "each menu opens with a click on its title"
for letter in f r s h; do
  read -r x y <<<"${left[$letter]}"
  xdotool mousemove $((x + 12)) $((y - 8)) click 1
  wait_popup "click on the title of $letter"
  [ "$(xdotool getwindowgeometry "$(popups | head -n 1)" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')" = "${left[$letter]}" ] \
    || fail "the click on $letter opened another menu"
  key Escape Escape
  wait_no_popup "Esc after the click on $letter"
done

step "an item chosen with the mouse: Run -> the lattice"
read -r x y <<<"${left[r]}"
xdotool mousemove $((x + 12)) $((y - 8)) click 1
wait_popup "Run by mouse"
# The lattice command is the second item of Run.
popup=$(popups | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$popup")"
xdotool mousemove $((X + 60)) $((Y + 36)) click 1
wait_no_popup "after the lattice item"
save_as "$work/files/lattice.txt"
expect_in "$work/files/lattice.txt" "粒子序号：7" "the lattice listed"

step "Run: the two items that share G, reached by pressing G once and twice"
# The menu opens on its first item, the probe (&G): G moves on to the next item with G.
key alt+r; wait_popup "Run"; key g Return
wait_dialog "系统提示"
key Escape; wait_no_dialog
key alt+r; wait_popup "Run"; key g g Return
wait_dialog "粒子相对作用的粒子参数"
key Escape; wait_no_dialog

step "Help -> About: Esc leaves it open, Enter closes it"
key alt+h; wait_popup "Help"; key a
wait_dialog "关于本软件About"
key Escape
still_shown "关于本软件About" || fail "Esc closed the about box"
key Return
wait_no_dialog

step "Setup -> AutoClear turned off keeps every report (the probe above cleared the log, as AutoClear does)"
key alt+s; wait_popup "Setup"; key a; wait_no_popup "after AutoClear"
for _ in 1 2; do key alt+r; wait_popup "Run"; key c; wait_no_popup "after the lattice"; done
save_as "$work/files/twice.txt"
[ "$(record_text "$work/files/twice.txt" | grep -c '粒子序号：7')" = 2 ] || fail "AutoClear off: the log does not hold both listings"

step "Files -> Exit ends the program; the log was saved just now, so nothing is asked"
key alt+f; wait_popup "Files"; key e
wait_for '! program_running' 10 || fail "Exit did not end the program"
echo "PASS"
