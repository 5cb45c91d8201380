#!/usr/bin/env bash
# Installs every Debian package that Lectra's build, tests and benchmarks need.
# Safe to run again: packages already present are left alone, and the package
# lists are refreshed only when something is missing.
set -euo pipefail

# With --desktop: only the optional desktop shell's packages (GTK 3,
# WebKitGTK 4.1 and a virtual X server for its tests).
if [ "${1:-}" = "--desktop" ]; then
  PACKAGES=(libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth)
else
PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # engine libraries
  zlib1g-dev libssl-dev libjpeg-dev libopenjp2-7-dev libjbig2dec0-dev
  libexpat1-dev libtinyxml-dev
  # rendering back end: drawing surfaces and image decoders
  libcairo2-dev libpixman-1-dev libpng-dev libtiff-dev libgif-dev
  # block layout library: fonts, line breaking, the test font
  libfreetype-dev libunibreak-dev fonts-dejavu-core
  # developer tools: the Unicode tables' source data and the test-font maker
  unicode-data python3-fonttools
  # platform layer: text, fonts, property lists, JSON
  libpango1.0-dev libfontconfig-dev libxml2-dev nlohmann-json3-dev
  fonts-wqy-zenhei
  # resource generators run at build time
  python3
  # tests and benchmarks (locales: a comma-decimal locale for the number
  # text tests)
  libgtest-dev libgmock-dev libbenchmark-dev libtiff-dev locales
)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that number text does not follow the locale under one whose
# decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
