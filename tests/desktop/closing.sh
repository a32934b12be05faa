#!/usr/bin/env bash
# Closing the window, New and Open with a log that was never saved ask first: 取消 (or Esc) keeps
# the window or the log, 保存 saves and then goes on, 不保存 goes on. A saved log and an empty one
# close without a word.
source "$(dirname "$0")/lib.sh"
start_desktop
question="系统提示"

step "the close box with typed text: the question; Esc keeps the window and the text"
start_program
typ "typed text"
click_close_box "$main"
wait_dialog "$question"
key Escape
wait_no_dialog
program_running || fail "Esc in the question closed the program"

step "Alt+F4: the question; 取消 with Tab and Enter keeps the window"
key alt+F4
wait_dialog "$question"
# The buttons: 保存 (the default), 不保存, 取消.
key Tab Tab Return
wait_no_dialog
program_running || fail "取消 closed the program"

step "Files -> Exit: the question; 不保存 with Tab and Enter ends the program"
key alt+f; wait_popup "Files"; key e
wait_dialog "$question"
key Tab Return
wait_for '! program_running' 10 || fail "不保存 did not end the program"

step "a report, then the close box: Enter (保存) saves it and ends the program"
start_program
key alt+r; wait_popup "Run"; key c; wait_no_popup "the lattice"
click_close_box "$main"
wait_dialog "$question"
key Return
wait_dialog
typ "$work/files/kept.txt"; key Return
wait_for '! program_running' 10 || fail "the program did not end after saving"
expect_in "$work/files/kept.txt" "粒子序号：7" "保存 on closing"

step "a saved log, then Alt+F4: no question"
start_program
key alt+r; wait_popup "Run"; key c; wait_no_popup "the lattice"
save_as "$work/files/saved.txt"
key alt+F4
wait_for '! program_running' 10 || fail "a saved log did not close at once"

step "a report, then New: the question; Esc keeps the log, 不保存 empties it"
start_program
key alt+r; wait_popup "Run"; key c; wait_no_popup "the lattice"
key alt+f; wait_popup "Files"; key n
wait_dialog "$question"
key Escape
wait_no_dialog
key ctrl+o
wait_dialog "$question"
# 取消: no file dialog follows.
key Tab Tab Return
wait_no_dialog
key ctrl+n
wait_dialog "$question"
key Tab Return
wait_no_dialog
typ "after New"
save_as "$work/files/new.txt"
expect_in "$work/files/new.txt" "after New" "不保存 on New"
expect_not_in "$work/files/new.txt" "粒子序号" "不保存 on New: the report stayed"

step "an empty log after New: no question"
typ "typed"
key alt+f; wait_popup "Files"; key n
wait_dialog "$question"
key Tab Return
wait_no_dialog
key alt+F4
wait_for '! program_running' 10 || fail "an empty log did not close at once"
echo "PASS"
