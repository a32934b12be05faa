#!/usr/bin/env bash
# The result log edited as a person edits it: Chinese typed after a report, lines cut and pasted
# with the keyboard, undone, the context menu's 全选 from a right click, and a long listing paged
# through. Each result is read back from the record the program saves.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program
files=$work/files

step "a report, then Chinese and ASCII typed at its end"
key alt+r; wait_popup "Run"; key c; wait_no_popup "the lattice"
key ctrl+End
typ_cn "中文输入"
key Return
typ "abc"
save_as "$files/typed.txt"
record_text "$files/typed.txt" >"$work/typed"
[ "$(tail -n 2 "$work/typed")" = "$(printf '中文输入\nabc')" ] || fail "typed text: $(tail -n 2 "$work/typed")"
[ "$(head -n 1 "$work/typed")" = "粒子序号：0" ] || fail "the report's first line: $(head -n 1 "$work/typed")"

step "Shift+Down twice, Ctrl+X, Ctrl+End, Return, Ctrl+V: the first two lines move to the end"
key ctrl+Home shift+Down shift+Down ctrl+x ctrl+End Return ctrl+v
save_as "$files/moved.txt"
record_text "$files/moved.txt" >"$work/moved"
{ tail -n +3 "$work/typed"; echo; head -n 2 "$work/typed"; } >"$work/expected"
# The pasted lines end in a line break, so the record ends with an empty line.
diff <(cat "$work/moved") <(cat "$work/expected") >/dev/null || fail "cut and paste: $(diff "$work/moved" "$work/expected" | head -n 6)"

step "Ctrl+Z three times takes the paste, the line break and the cut back"
key ctrl+z ctrl+z ctrl+z
save_as "$files/undone.txt"
cmp -s "$files/undone.txt" "$files/typed.txt" || fail "undo did not give the typed log back"

step "a right click in the log, 全选 from its menu, then typing replaces everything"
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print "x="$NF} /Absolute upper-left Y/{print "y="$NF} /Width:/{print "w="$NF} /Height:/{print "h="$NF}')"
xdotool mousemove $((x + w / 4)) $((y + h / 2)) click 3
wait_popup "the log's context menu"
shot "context-menu"
# 全选 is the menu's last item: Up from the top wraps to it.
key Up Return
wait_no_popup "the log's context menu"
typ "Z"
save_as "$files/replaced.txt"
[ "$(record_text "$files/replaced.txt")" = "Z" ] || fail "全选 and typing: $(record_text "$files/replaced.txt" | head -c 200)"

step "a 20,000-entry listing pages up from its end"
key alt+r; wait_popup "Run"; key i
wait_dialog
typ "20000"; key Return
wait_no_dialog
key alt+r; wait_popup "Run"; key 3; wait_no_popup "the listing"
# A slow build may show the listing's progress for a moment; the keys are the log's once it is in.
sleep 0.5
wait_no_dialog
key Page_Up Page_Up
typ "MARK"
save_as "$files/paged.txt"
record_text "$files/paged.txt" >"$work/paged"
line=$(grep -n "MARK" "$work/paged" | cut -d: -f1)
total=$(wc -l <"$work/paged")
[ -n "$line" ] || fail "nothing typed after paging"
# Two pages of about 45 rows each above the end.
[ $((total - line)) -gt 40 ] && [ $((total - line)) -lt 200 ] || fail "MARK typed at line $line of $total"
grep -q "暂存电磁力元胞序号:19999" "$work/paged" || fail "the listing's last entry is missing"
echo "PASS"
