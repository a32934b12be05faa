#!/usr/bin/env bash
# Builds the Debian package, installs it system-wide with apt, starts the installed program and checks that it
# finds its help file, then removes the package and checks that none of its files is left.
# Needs root (or sudo without a password); leaves the machine's packages as it found them.
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "SKIP: installing a package needs root"; exit 77; }
  sudo="sudo -n"
fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"; }
installed() { [ "$(dpkg-query -W -f='${Status}' kalvoria 2>/dev/null)" = "install ok installed" ]; }

work=$(mktemp -d)
chmod 755 "$work" # apt's download user reads the package from here
before_packages="$work/packages-before"
cleanup() {
  if installed; then apt_get remove kalvoria >/dev/null || true; fi
  # Whatever the install pulled in goes again, so the machine ends as it began.
  if [ -s "$before_packages" ]; then
    extra=$(comm -13 "$before_packages" <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort))
    [ -z "$extra" ] || apt_get remove $extra >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/kalvoria_*.deb)
chmod 644 "$deb"; chmod 755 "$work/out"

# The control fields: dependencies found in the binaries, a CHM reader only suggested.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' >"$work/depends"
for name in libc6 libqt6widgets6 libqt6gui6 qt6-qpa-plugins qt6-translations-l10n; do
  grep -qx "$name" "$work/depends" || fail "Depends lacks $name: $(dpkg-deb -f "$deb" Depends)"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" != *xchm* ]] || fail "xchm recommended: the program shows its help itself"
[[ "$(dpkg-deb -f "$deb" Suggests)" == *xchm* ]] || fail "xchm, a reader for the CHM beside the program, not suggested"
[ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "section is not science"

# A package left by an interrupted earlier run would hide what this one installs.
if installed; then apt_get remove kalvoria >/dev/null; fi
dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort >"$before_packages"
# Directories of the package that exist already stay after removal; the others must go.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/*$' >"$work/contents"
while read -r path; do [ -d "$path" ] && echo "$path"; done <"$work/contents" >"$work/dirs-before" || true

apt_get install --no-install-recommends "$deb" >"$work/apt.log" || { cat "$work/apt.log"; fail "apt install failed"; }
installed || fail "kalvoria is not installed"
dpkg -L kalvoria >"$work/files"
for path in /usr/bin/kalvoria /usr/bin/kalvoria-cli /usr/lib/kalvoria/kalvoria /usr/lib/kalvoria/Kalvoria.chm \
            /usr/share/applications/kalvoria.desktop /usr/share/metainfo/io.kalvoria.kalvoria.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/kalvoria.svg /usr/share/icons/hicolor/48x48/apps/kalvoria.png; do
  grep -qx "$path" "$work/files" || fail "$path is not in the package"
  [ -e "$path" ] || fail "$path was not installed"
done

kalvoria-cli --version >/dev/null || fail "the installed kalvoria-cli does not run"
# Installed without recommends or suggests: no CHM reader, and the help still opens.
"$here/help-opens.sh" /usr/bin/kalvoria

apt_get remove kalvoria >"$work/apt.log" || { cat "$work/apt.log"; fail "apt remove failed"; }
! installed || fail "kalvoria is still installed"
left=0
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    grep -qx "$path" "$work/dirs-before" && continue
  fi
  if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
done <"$work/files"
[ "$left" -eq 0 ] || fail "files of the package are left after removal"
echo "installed, ran, found its help and removed: $(basename "$deb")"
