#!/usr/bin/env bash
# Lists the compiled user guide with chmls and checks its table of contents and its pages, and that the
# pages name every menu item and every report label the program prints.
set -euo pipefail
chm=${1:?path of Kalvoria.chm}
cli=${2:?path of kalvoria-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

chmls -p -n list "$chm" >"$work/list"
chmls extracttoc "$chm" "$work/toc.gb" >/dev/null
chmls extractall "$chm" "$work/pages" >/dev/null
chmls printsystem "$chm" >"$work/system"
iconv -f GB2312 -t UTF-8 "$work/toc.gb" >"$work/toc"

grep -Eq 'LCID from HHP file *: *2052' "$work/system" || fail "not a Simplified Chinese help file"
grep -Eq 'Default topic from \[options\] *:index.html' "$work/system" || fail "default topic is not index.html"

# The table of contents, in order: title|page.
cat >"$work/expected-toc" <<'TOC'
欢迎使用Kalvoria晶体计算工具|index.html
快速入门|quickstart.html
主窗口与结果显示区|window.html
计算与分析菜单|commands.html
设置晶体参数|crystal.html
生成晶格|lattice.html
探针粒子与晶体粒子之间的力|probe.html
两个元胞之间的力|pair.html
暂存数组|scratch.html
一个元胞受到的合力|celltotal.html
所有元胞受到的合力|alltotal.html
晶格类型、势能与马德隆常数|shapes.html
读懂力的报告：方向与角度|report.html
物理模型与公式|model.html
记录文件与打印|records.html
提示信息与错误|messages.html
命令行工具kalvoria-cli|cli.html
导出晶格：LAMMPS与扩展XYZ|exports.html
TOC
sed -n 's/.*name="Name" value="\([^"]*\)".*/\1/p' "$work/toc" >"$work/names"
sed -n 's/.*name="Local" value="\([^"]*\)".*/\1/p' "$work/toc" >"$work/locals"
paste -d'|' "$work/names" "$work/locals" >"$work/actual-toc"
diff -u "$work/expected-toc" "$work/actual-toc" || fail "table of contents differs"

# Every entry opens a page of the archive whose title is the entry's.
: >"$work/all-pages"
while IFS='|' read -r title page; do
  grep -qx "/$page" "$work/list" || fail "$page is not in the archive"
  iconv -f GB2312 -t UTF-8 "$work/pages/$page" >"$work/page"
  grep -q "<title>$title</title>" "$work/page" || fail "$page is not titled '$title'"
  grep -q 'charset=gb2312' "$work/page" || fail "$page does not declare its code page"
  cat "$work/page" >>"$work/all-pages"
done <"$work/expected-toc"

# Menu items as the window shows them (the accelerator marks dropped).
while read -r item; do
  grep -qF "$item" "$work/all-pages" || fail "no page names the menu item '$item'"
done <<'MENU'
新建New
打开Open
保存Save
打印Print
导出晶格Lattice…
导出CSV(V)…
退出本软件Exit
计算指定元胞和当前元胞之间的万有引力和电磁引力(G)
计算指定元胞的立方体单晶格位置数据(C)
计算指定元胞之间的电磁力(Fq)
计算指定元胞之间的引力(Fg1)
初始化电磁力计算暂存元胞数量并置零(I)
初始化引力计算暂存元胞数量并置零(2)
计算指定元胞和所有的元胞之间的电磁力总数(Total Fq)
计算所有元胞之间的电磁力的总和(Total All Fq)
显示当前电磁力计算的各分量(3)
计算指定元胞和所有的元胞之间的引力的总数(Total Fg)
计算所有的元胞之间的引力的总和(ToTal All Fg)
显示当前的引力计算的各分量(4)
所有粒子的势能(P)
设置晶胞结构与数量Count
每次计算之前清空显示区AutoClear
帮助主题Content
关于本软件About
MENU

# Every page's previous and next links follow the table of contents.
prev=""
mapfile -t order < <(cut -d'|' -f2 "$work/expected-toc")
for i in "${!order[@]}"; do
  iconv -f GB2312 -t UTF-8 "$work/pages/${order[$i]}" | tr -d '\n' >"$work/page"
  nav=$(grep -o '<p class="nav">.*</p>' "$work/page" | sed 's#</p>.*##')
  want_prev=${prev}
  want_next=${order[$((i + 1))]:-}
  got_prev=$(sed -n 's/.*上一页：<a href="\([^"]*\)".*/\1/p' <<<"$nav")
  got_next=$(sed -n 's/.*下一页：<a href="\([^"]*\)".*/\1/p' <<<"$nav")
  [ "$got_prev" = "$want_prev" ] || fail "${order[$i]}: previous page is '$got_prev', the contents say '$want_prev'"
  [ "$got_next" = "$want_next" ] || fail "${order[$i]}: next page is '$got_next', the contents say '$want_next'"
  prev=${order[$i]}
done

# Every label of every report, taken from the program's own output: a line is a label and a number.
{
  "$cli" --name 0 lattice probe 1E-8 1E-8 1E-8 1E-8 1E-8 1 pair-fq 0 7 1 pair-fg 0 7 size-fq 8 size-fg 8 \
    total-fq 0 total-fg 0 list-fq list-fg all-fq all-fg
  "$cli" --cells 2 2 2 --charges alternating lattice energy 13 total-energy madelung
  "$cli" --cells 1 1 1 --kind body --charges alternating lattice madelung
} | tr -d '\r' | sed -n 's/^\(.*[^-0-9.E]\)-\{0,1\}[0-9][0-9.E-]*$/\1/p' | sort -u >"$work/labels"
[ "$(wc -l <"$work/labels")" -gt 20 ] || fail "too few report labels read from kalvoria-cli"
while read -r label; do
  grep -qF "$label" "$work/all-pages" || fail "no page explains the report label '$label'"
done <"$work/labels"
# Every notice the program writes instead of a result, and every reason kalvoria-cli gives on standard
# error, as the pages quote them (the compiled pages break lines after Chinese commas, so joined here).
tr -d '\n' <"$work/all-pages" >"$work/all-joined"
: >"$work/notices"
for run in "--cells 2 2 2 lattice size-fq 8 size-fg 8 total-fq 26 total-fg 26 all-fq all-fg" \
  "lattice size-fq 8 size-fg 8 total-fq 99 total-fg 99 energy 99 pair-fq 0 99 1" \
  "all-fq madelung" "--cells 2 2 2 --charges alternating lattice total-energy madelung"; do
  # shellcheck disable=SC2086 # a run is its words
  "$cli" $run 2>>"$work/notices" | tr -d '\r' | grep -v '^粒子序号：\|^名称：\|[:：]-\{0,1\}[0-9][0-9.E-]*$' |
    grep -v '^$' >>"$work/notices" || true
done
sed -i 's/^kalvoria-cli: [a-z-]*: //' "$work/notices"
sort -u -o "$work/notices" "$work/notices"
[ "$(wc -l <"$work/notices")" -gt 8 ] || fail "too few notices read from kalvoria-cli"
while read -r notice; do
  grep -qF "$notice" "$work/all-joined" || fail "no page quotes the notice '$notice'"
done <"$work/notices"
echo "Kalvoria.chm: $(wc -l <"$work/expected-toc") pages in the table of contents, $(wc -l <"$work/labels") report labels, $(wc -l <"$work/notices") notices"
