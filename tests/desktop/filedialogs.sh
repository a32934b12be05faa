#!/usr/bin/env bash
# A name typed into Open or Save and Enter: the dialog and its name-completion list are gone,
# and the very next key is the program's (Alt+F opens the Files menu, typing goes into the log).
source "$(dirname "$0")/lib.sh"
start_desktop
printf '打开的记录\r\n' | iconv -f UTF-8 -t GB18030 >"$work/files/record-one.txt"
start_program

# Types a name that the completion list completes (it is shown when Enter is pressed), then
# Enter, then at once Alt+F.
name_enter_altf() {
  local item=$1 typed=$2
  key alt+f; wait_popup "Files for $item"; key "$item"
  wait_dialog
  typ "$typed"
  wait_for '[ -n "$(popups)" ]' 10 || fail "no completion list shown for $typed"
  key Return alt+f
  wait_popup "Alt+F right after Enter in the $item dialog"
  wait_for '[ -z "$(dialogs)" ]' 10 || fail "the $item dialog is still shown"
  key Escape Escape
  wait_no_popup "Esc after Alt+F"
}

step "Open: a typed name, Enter, Alt+F"
name_enter_altf o "$work/files/record-one.txt"
typ "after open"
save_as "$work/files/opened.txt"
expect_in "$work/files/opened.txt" "打开的记录" "Open did not open the typed name"
expect_in "$work/files/opened.txt" "after open" "after Open the keyboard is not in the log"

step "Save: a typed name the list completes to another file, Enter, Alt+F"
name_enter_altf s "$work/files/record"
wait_for "[ -s '$work/files/record.txt' ]" 10 || fail "Save did not write record.txt"
typ "after save"
save_as "$work/files/saved.txt"
expect_in "$work/files/saved.txt" "after save" "after Save the keyboard is not in the log"
expect_not_in "$work/files/record.txt" "after save" "typed text went into the saved record"
echo "PASS"
