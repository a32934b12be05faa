#!/usr/bin/env bash
# A log that was never saved survives a kill: a few seconds after typing stops its copy is in the
# user's state folder; the next start offers it (恢复 is the default button) and brings it back
# byte for byte. Saving, and a clean end, leave no copy behind.
source "$(dirname "$0")/lib.sh"
start_desktop
export XDG_STATE_HOME="$work/state"
copies() { ls "$XDG_STATE_HOME"/kalvoria/recovery-*.txt 2>/dev/null; }

step "a report and typed text; the copy follows once typing rests"
start_program
key alt+r; wait_popup "Run"; key c; wait_no_popup "the lattice"
key ctrl+End
typ_cn "恢复测试"
typ " after the listing"
wait_for '[ -n "$(copies)" ] && grep -q "恢复测试 after the listing" $(copies)' 15 || fail "no copy of the unsaved log"
copy=$(copies)
cp "$copy" "$work/copy.txt"

step "killed: the next start offers the copy, Enter restores it"
kill -KILL "$app"
wait_for '! program_running' 5 || fail "the program survived SIGKILL"
# The question comes before the window could take the keyboard.
(cd "$work/files" && exec "$program") >"$work/app.log" 2>&1 &
app=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name "^$main_title\$" | head -n 1) || fail "main window not shown"
wait_dialog "系统提示"
shot "offer"
key Return
wait_no_dialog
[ -z "$(copies)" ] || fail "the copy stays after it was restored: $(copies)"
save_as "$work/files/restored.txt"
[ "$(record_text "$work/files/restored.txt")" = "$(cat "$work/copy.txt")" ] || fail "the restored log is not the copy"
expect_in "$work/files/restored.txt" "恢复测试 after the listing" "restored log"

step "saved: no copy; typed again and closed with 不保存: no copy either"
wait_for '[ -z "$(copies)" ]' 5 || fail "a copy after saving"
typ "more"
wait_for '[ -n "$(copies)" ]' 15 || fail "no copy of the changed log"
key alt+F4
wait_dialog "系统提示"
key Tab Return
wait_for '! program_running' 10 || fail "不保存 did not end the program"
[ -z "$(copies)" ] || fail "a clean end left a copy: $(copies)"

step "a start with no copy asks nothing"
start_program
still_shown "系统提示" && fail "a question without a copy"
echo "recovery: the unsaved log came back after SIGKILL"
