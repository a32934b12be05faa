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
设置晶胞结构与数量Count
每次计算之前清空显示区AutoClear
帮助主题Content
关于本软件About
MENU

# Every label of every report, taken from the program's own output: a line is a label and a number.
"$cli" --name 0 lattice probe 1E-8 1E-8 1E-8 1E-8 1E-8 1 pair-fq 0 7 1 pair-fg 0 7 size-fq 8 size-fg 8 \
  total-fq 0 total-fg 0 list-fq list-fg all-fq all-fg | tr -d '\r' |
  sed -n 's/^\(.*[^-0-9.E]\)-\{0,1\}[0-9][0-9.E-]*$/\1/p' | sort -u >"$work/labels"
[ "$(wc -l <"$work/labels")" -gt 20 ] || fail "too few report labels read from kalvoria-cli"
while read -r label; do
  grep -qF "$label" "$work/all-pages" || fail "no page explains the report label '$label'"
done <"$work/labels"
echo "Kalvoria.chm: $(wc -l <"$work/expected-toc") pages in the table of contents, $(wc -l <"$work/labels") report labels"
