#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, fuzz and run.
# Idempotent, no prompts; run as root (or with sudo available).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev
  libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins libqt6svg6 qt6-translations-l10n
  pxlib-dev libxlsxwriter-dev libfreexl-dev libminizip-dev qtkeychain-qt6-dev
  googletest libgmock-dev libgtest-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  socat xvfb xauth openbox unicode-cldr-core ppp
  zlib1g-dev
  xlsx2csv python3-openpyxl python3-icu libxml2-utils gnumeric python3
  libgeonames-dev libgeonames0 libgeonames-common
  libchm-dev xdotool mingw-w64-common
  nodejs
)

# One question to dpkg for the whole list: a question per package costs a
# read of dpkg's whole database each, many seconds on every start of run.sh.
# A package dpkg does not know is not in its answer, so counts as missing.
declare -A installed=()
while read -r name want flag state; do
  [ "$want $flag $state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
