#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds Kalvoria in build/.
# Safe to run again: installs nothing that is already there and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-microhei
  xvfb xauth xdotool
  dbus-daemon dbus-bin at-spi2-core  # a D-Bus session with the accessibility bus, as a screen reader uses
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  fp-utils librsvg2-bin desktop-file-utils appstream dpkg-dev  # help file, icons, desktop files, package
  clang libclang-rt-14-dev  # the fuzz targets: libFuzzer comes with libclang-rt-14-dev
)
# The benchmarks measure the all-particle totals against LAMMPS computing the same forces.
if [ "${KALVORIA_BENCH_TOOLS:-0}" = 1 ]; then
  packages+=(lammps)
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVORIA_GUI=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"
