#!/usr/bin/env bash
# The three forms and the input box by keyboard and by their close box: Enter and Space press
# the focused button, so 放弃 stores and computes nothing; Esc is 放弃; the close box too. After
# every dialog the keyboard is back in the log.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program

key alt+s; wait_popup "Setup"; key a; wait_no_popup "AutoClear off"
n=0
# Types a marker into the log (where the keyboard must be after a dialog), saves and checks it.
marker_saved() {
  n=$((n + 1))
  typ "marker$n"; key Return
  save_as "$work/files/case$n.txt"
  expect_in "$work/files/case$n.txt" "marker$n" "$1: the keyboard is not back in the log"
}

# Closes the set-up form, a = 2E-8 typed, in one way; leaves the focus where it starts (EditA).
setup_case() {
  local how=$1
  key alt+s; wait_popup "Setup"; key c
  wait_dialog "设置晶胞结构与数量"
  key ctrl+a; typ "2E-8"
  case $how in
    "Tab to 放弃, Enter") key Tab Tab Tab Tab Tab Tab Tab Return ;;
    "Tab to 放弃, Space") key Tab Tab Tab Tab Tab Tab Tab space ;;
    "Esc") key Escape ;;
    "close box") click_close_box "$dlg" ;;
    "Alt+F4") key alt+F4 ;;
    "Tab to 接受, Space") key Tab Tab Tab Tab Tab Tab space ;;
    "Enter in the field") key Return ;;
  esac
  wait_no_dialog
  marker_saved "set-up form, $how"
  key alt+r; wait_popup "Run"; key c; wait_no_popup "lattice"
}

step "set-up form: every way but 接受 leaves the cell as it was"
for how in "Tab to 放弃, Enter" "Tab to 放弃, Space" "Esc" "close box" "Alt+F4"; do
  step "  $how"
  setup_case "$how"
  save_as "$work/files/lattice$n.txt"
  expect_not_in "$work/files/lattice$n.txt" "X位置(m):2E-8" "set-up form, $how: the edge was stored"
done
step "  Tab to 接受, Space stores it"
setup_case "Tab to 接受, Space"
save_as "$work/files/lattice$n.txt"
expect_in "$work/files/lattice$n.txt" "X位置(m):2E-8" "set-up form, Tab to 接受 and Space"

# The error box is captioned like the main window: the program's other window with that name.
wait_error_box() {
  wait_for 'box=$(for w in $(xdotool search --onlyvisible --classname "^kalvoria\$" 2>/dev/null); do [ "$w" != "$main" ] && [ "$(xdotool getwindowname "$w")" = "$main_title" ] && echo "$w"; done | head -n 1); [ -n "$box" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ]' 15 ||
    fail "no error box with the keyboard"
}

step "set-up form: a bad b and Enter: the error box, then the form back with b selected; typing replaces it"
key alt+s; wait_popup "Setup"; key c
wait_dialog "设置晶胞结构与数量"
key ctrl+a; typ "3E-10"; key Tab; typ "3,0E-10"; key Tab; typ "3E-10"
key Return
wait_error_box
key Return
wait_dialog "设置晶胞结构与数量"
typ "3E-10"; key Return
wait_no_dialog
key alt+r; wait_popup "Run"; key c; wait_no_popup "lattice"
marker_saved "set-up form, a bad b mended"
for axis in X Y Z; do
  expect_in "$work/files/case$n.txt" "$axis位置(m):3E-10" "set-up form, a bad b mended: $axis"
done
expect_not_in "$work/files/case$n.txt" "3,0E-10" "set-up form, a bad b mended"

step "two-cell form: 放弃 computes nothing, 确认数据 computes"
key alt+r; wait_popup "Run"; key f
wait_dialog "计算指定的两个元胞的序号"
key ctrl+a; typ "7"
key Tab Tab Tab Tab Return
wait_no_dialog
marker_saved "two-cell form, Tab to 放弃, Enter"
expect_not_in "$work/files/case$n.txt" "计算的单元序号1" "two-cell form, Tab to 放弃 and Enter: computed"
key alt+r; wait_popup "Run"; key f
wait_dialog "计算指定的两个元胞的序号"
key Tab Tab Tab Return
wait_no_dialog
marker_saved "two-cell form, Tab to 确认数据, Enter"
expect_in "$work/files/case$n.txt" "计算的单元序号1：7" "two-cell form, Tab to 确认数据 and Enter"

step "probe form: Tab to 放弃 and Enter computes nothing"
key alt+r; wait_popup "Run"; key g g Return
wait_dialog "粒子相对作用的粒子参数"
key Tab Tab Tab Tab Tab Tab Tab Return
wait_no_dialog
marker_saved "probe form, Tab to 放弃, Enter"
expect_not_in "$work/files/case$n.txt" "万有引力" "probe form, Tab to 放弃 and Enter: computed"

step "input box: Cancel pressed with Enter computes particle 0, not the typed index"
key alt+r; wait_popup "Run"; key i
wait_dialog; key Return; wait_no_dialog
key alt+r; wait_popup "Run"; key t
wait_dialog "系统提示"
key ctrl+a; typ "3"; key Tab Tab Return
wait_no_dialog
marker_saved "index box, Tab to Cancel, Enter"
expect_in "$work/files/case$n.txt" "当前计算元胞序号:0" "index box, Tab to Cancel and Enter"
expect_not_in "$work/files/case$n.txt" "当前计算元胞序号:3" "index box, Tab to Cancel and Enter"
echo "PASS"
