#!/usr/bin/env bash
# Installs the build into a scratch root and checks the layout, the desktop files and that the program,
# started through bin/kalvoria, opens the help file that lies beside the real executable.
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
usr="$work/root/usr"

[ -L "$usr/bin/kalvoria" ] || fail "bin/kalvoria is not a link"
[ "$(readlink "$usr/bin/kalvoria")" = ../lib/kalvoria/kalvoria ] || fail "bin/kalvoria points elsewhere"
[ -x "$usr/lib/kalvoria/kalvoria" ] || fail "lib/kalvoria/kalvoria missing"
[ -s "$usr/lib/kalvoria/Kalvoria.chm" ] || fail "help file missing beside the program"
"$usr/bin/kalvoria-cli" --version >/dev/null || fail "bin/kalvoria-cli does not run"

desktop-file-validate "$usr/share/applications/kalvoria.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/io.kalvoria.kalvoria.metainfo.xml" >"$work/appstream.log" ||
  { cat "$work/appstream.log"; fail "metainfo does not validate"; }

icons="$usr/share/icons/hicolor"
grep -q '<svg' "$icons/scalable/apps/kalvoria.svg" || fail "scalable icon missing"
for size in 16 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/kalvoria.png"
  # The PNG signature, then the width and height of the IHDR chunk.
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 "$png")
  [ $(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0)) -eq "$size" ] && [ $(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0)) -eq "$size" ] ||
    fail "$png is not ${size}x${size}"
done

"$here/help-opens.sh" "$usr/bin/kalvoria"
