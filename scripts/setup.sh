#!/usr/bin/env bash
# Installs what building, running and testing need; silent when all is there.
# Usage: setup.sh [qt6|qt5], the toolkit to build with (Qt 6 by default).
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  xvfb xauth fonts-wqy-microhei
  libbenchmark-dev
  zlib1g-dev
  clang libclang-rt-14-dev
  python3-can python3-serial python3-canmatrix can-utils
  # The plot's library; the one package holds its Qt 6 and its Qt 5 build.
  libqcustomplot-dev
  dpkg-dev file desktop-file-utils help2man
)

case "${1:-qt6}" in
  # The platform plugins (offscreen, xcb) are only recommended by Qt 6's GUI library.
  # Linguist's tools build the translations (qt6-tools-dev has the CMake
  # package, qt6-l10n-tools lupdate and lrelease); the l10n packages hold Qt's
  # own texts in Chinese.
  qt6) packages+=(qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins
                  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n) ;;
  qt5) packages+=(qtbase5-dev libqt5serialport5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n) ;;
  *) echo "usage: $0 [qt6|qt5]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
