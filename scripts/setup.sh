#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds Kalvoria in build/.
#   bash scripts/setup.sh        everything the tests need too (the default, what CI uses)
#   bash scripts/setup.sh run    only what building and running the program needs
#   bash scripts/setup.sh bench  everything, and LAMMPS for scripts/bench.sh
# Safe to run again: installs nothing that is already there and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-test}

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev
  qt6-translations-l10n  # Qt's own texts (file dialogs, OK/Cancel) in Chinese
  fonts-wqy-microhei
  fp-utils librsvg2-bin  # the help file and the icons are made at build time
)
if [ "$mode" != run ]; then
  packages+=(
    libgtest-dev libbenchmark-dev
    xvfb xauth xdotool
    openbox imagemagick x11-utils  # the desktop tests: a window manager, screenshots, xprop and xwininfo
    dbus-daemon dbus-bin at-spi2-core  # a D-Bus session with the accessibility bus, as a screen reader uses
    cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
    desktop-file-utils appstream dpkg-dev  # desktop files and the package
    clang libclang-rt-14-dev  # the fuzz targets: libFuzzer comes with libclang-rt-14-dev
    lammps python3-ase  # the exported lattices read by the programs they are for (the benchmarks use LAMMPS too)
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "$mode" = run ]; then
  options=(-DBUILD_TESTING=OFF -DKALVORIA_BENCH=OFF)
else
  # The benchmarks are built, not run, so that they keep building; scripts/bench.sh runs them.
  options=(-DBUILD_TESTING=ON -DKALVORIA_BENCH=ON)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVORIA_GUI=ON "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)"
