#!/usr/bin/env bash
# The user guide with no CHM reader on the machine: F1 opens the program's own help window, a link
# is followed with the keyboard and Alt+Left goes back. Then the tool bar and the crystal view,
# hidden from the tool bar's context menu, come back from 视图.
source "$(dirname "$0")/lib.sh"
help_title="Kalvoria晶体计算工具 帮助"
start_desktop
! command -v xchm >/dev/null || echo "note: xchm is installed here; the program does not use it"
start_program

# Pixels that differ between two screenshots (the log's blinking caret is a few dozen).
differ() { { compare -metric AE "$1" "$2" null: 2>&1 >/dev/null || true; } | sed "s/ .*//"; }

step "F1 opens the help window on its first page, beside the main window"
key F1
help=$(timeout 15 xdotool search --sync --onlyvisible --name "^$help_title\$" | head -n 1) || fail "no help window after F1"
wait_for "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $help ]" 10 || fail "the help window does not have the keyboard"
sleep 0.5
import -window "$help" "$work/index.png"
cp "$work/index.png" "$shots/$test_name-index.png"

step "Tab to the page's first link (快速入门) and Enter follows it"
key Tab Return
sleep 0.8
import -window "$help" "$work/link.png"
cp "$work/link.png" "$shots/$test_name-link.png"
changed=$(differ "$work/index.png" "$work/link.png")
[ "${changed%.*}" -gt 5000 ] || fail "the page did not change after Enter on a link ($changed pixels differ)"

step "Alt+Left goes back to the first page"
key alt+Left
sleep 0.8
import -window "$help" "$work/back.png"
cp "$work/back.png" "$shots/$test_name-back.png"
changed=$(differ "$work/link.png" "$work/back.png")
[ "${changed%.*}" -gt 5000 ] || fail "Alt+Left did not leave the linked page ($changed pixels differ)"

step "F1 again from the main window shows the same help window, not a second one"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
wait_for "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $main ]" 10 || fail "main window not active"
key F1
wait_for "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $help ]" 10 || fail "F1 did not bring the help window forward"
[ "$(xdotool search --onlyvisible --name "^$help_title\$" | wc -l)" = 1 ] || fail "a second help window"
[ -z "$(xdotool search --onlyvisible --name '^系统提示$' 2>/dev/null)" ] || fail "a message box instead of the help"

step "Alt+F4 closes the help window; the main window stays"
key alt+F4
wait_for "[ -z \"\$(xdotool search --onlyvisible --name '^$help_title\$' 2>/dev/null)\" ]" 10 || fail "the help window stays open"
program_running || fail "the program ended with its help window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
wait_for "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $main ]" 10 || fail "main window not active"

step "the tool bar's context menu hides the crystal view and the tool bar"
# Where the menu bar ends: the top of the Files menu's pop-up. The tool bar (29 pixels) is below it.
key alt+f; wait_popup "Files"
eval "$(xdotool getwindowgeometry --shell "$(popups | head -n 1)")"
toolbar_y=$((Y + 14))
key Escape Escape; wait_no_popup "Files"
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_w=$WIDTH
xdotool mousemove $((main_x + main_w / 2)) $((toolbar_y + 300))
sleep 0.5
import -window "$main" "$work/all.png"
cp "$work/all.png" "$shots/$test_name-all.png"
# A right click on the tool bar's free end, again until its menu opens (the window may still be
# laying itself out after the previous change), as a person clicks again.
context_menu() {
  local tries=0
  until xdotool mousemove $((main_x + main_w / 2 + tries)) "$toolbar_y" sleep 0.1 click 3 && sleep 0.3 && [ -n "$(popups)" ]; do
    tries=$((tries + 1))
    [ $tries -lt 20 ] || fail "no context menu on the tool bar"
  done
}
context_menu
key c
wait_no_popup "after hiding the crystal view"
context_menu
key t
wait_no_popup "after hiding the tool bar"
xdotool mousemove $((main_x + main_w / 2)) $((toolbar_y + 300))
sleep 0.5
import -window "$main" "$work/hidden.png"
cp "$work/hidden.png" "$shots/$test_name-hidden.png"
changed=$(differ "$work/all.png" "$work/hidden.png")
[ "${changed%.*}" -gt 5000 ] || fail "the context menu hid nothing ($changed pixels differ)"

step "视图 brings both back: Alt+V, T and Alt+V, C"
key alt+v; wait_popup "视图"; key t; wait_no_popup "after 视图 → tool bar"
key alt+v; wait_popup "视图"; key c; wait_no_popup "after 视图 → crystal view"
sleep 0.5
import -window "$main" "$work/back-all.png"
cp "$work/back-all.png" "$shots/$test_name-restored.png"
changed=$(differ "$work/all.png" "$work/back-all.png")
[ "${changed%.*}" -lt 300 ] || fail "the window is not as it was before hiding ($changed pixels differ)"
echo "PASS"
