#!/usr/bin/env bash
# Installs every Debian package that Lectra's build, tests and benchmarks need.
# Safe to run again: packages already present are left alone, and the package
# lists are refreshed only when something is missing.
set -euo pipefail

# With --desktop: only the optional desktop shell's packages (GTK 3,
# WebKitGTK 4.1 and a virtual X server for its tests).
if [ "${1:-}" = "--desktop" ]; then
  # Also the DNS-SD announcer's client library, and the daemon and browser
  # its desktop check runs in a private network namespace; the credential
  # store's Secret Service client, and the keyring daemon and session bus its
  # check runs in a private home.
  # The X test extension's client library drives the window's keys and
  # clicks in the application's desktop test.
  PACKAGES=(libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth libxtst-dev libavahi-client-dev avahi-daemon avahi-utils
            libsecret-1-dev gnome-keyring dbus-daemon)
else
PACKAGES=(
  # toolchain (clang 16 with its sanitizer and libFuzzer runtimes builds the
  # sanitizer builds, GCC the Release build; lld links the clang builds,
  # ccache keeps compiled objects between builds, llvm-symbolizer names the
  # frames of the sanitizers' reports)
  build-essential cmake ninja-build pkg-config clang-16 libclang-rt-16-dev lld-16 ccache llvm-16
  # engine libraries
  zlib1g-dev libssl-dev libjpeg-dev libopenjp2-7-dev libjbig2dec0-dev
  libexpat1-dev libtinyxml-dev libdeflate-dev
  # rendering back end: drawing surfaces and image decoders
  libcairo2-dev libpixman-1-dev libpng-dev libtiff-dev libgif-dev
  # block layout library: fonts, line breaking, the test font
  libfreetype-dev libunibreak-dev fonts-dejavu-core
  # resource bundle: the build-time generators' interpreter (the CMYK table,
  # the hyphenation and language data) and the English hyphenation
  # patterns (the German ones come from texlive-lang-german, fetched below
  # without installing it)
  python3 hyphen-en-us
  # the word segmenter's dictionary and model tables, read as data; its own
  # segmenter runs only in the plain-text fixture generator
  python3-jieba
  # developer tools: the Unicode tables' source data and the test-font maker
  unicode-data python3-fonttools
  # platform layer: text, fonts, property lists, JSON, the HTTP client
  libpango1.0-dev libfontconfig-dev libxml2-dev nlohmann-json3-dev
  fonts-wqy-zenhei libcurl4-openssl-dev
  # the application's catalogue database and the SDK's annotation table;
  # the sqlite3 program reads the annotation table in the tests
  libsqlite3-dev sqlite3
  # the PDF kit's text resources, made at build time: its CMaps and
  # CID-to-Unicode files, glyph lists and standard-font metrics are made
  # from these packages' files
  poppler-data aglfn fonts-urw-base35
  # fonts the PDF kit shows text without an embedded program in, linked
  # into the resource bundle's Resource/Font/
  fonts-liberation2
  # tests and benchmarks (locales: a comma-decimal locale for the number
  # text tests)
  libgtest-dev libbenchmark-dev locales
  # the transfer service's tests: curl as a real client (libcurl, above,
  # for the load test), ss to see what listens
  curl iproute2
  # second PDF renderers: the page pixel tests compare with pdftoppm, the
  # page render benchmark times mutool draw beside lectra-pdf; the document
  # writer's tests check saved files with qpdf --check
  poppler-utils mupdf-tools qpdf
  # a browser for the EPUB table layout's independent check: headless
  # Chromium lays the fixture chapters' tables out from local files; its
  # WebDriver server drives the transfer pages' browser test
  chromium chromium-driver
)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

# sudo drops the environment, so the front end setting goes through env.
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

# apt_waiting: runs apt-get waiting for the package manager's locks
# (scripts/apt-wait.sh).
source "$(dirname "${BASH_SOURCE[0]}")/apt-wait.sh"
APT_GET=(apt_waiting "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$APT_LOCK_WAIT")

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  "${APT_GET[@]}" update -qq
  # No service a package brings is started on this machine (avahi-daemon
  # would announce on its network): a policy that refuses starts is in place
  # while installing, unless one already is.
  policy=/usr/sbin/policy-rc.d
  own_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${SUDO[@]}" tee "$policy" >/dev/null
    "${SUDO[@]}" chmod 755 "$policy"
    own_policy=yes
  fi
  status=0
  "${APT_GET[@]}" install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  if [ -n "$own_policy" ]; then
    "${SUDO[@]}" rm -f "$policy"
  fi
  [ "$status" = 0 ] || exit "$status"
fi

# The tests check that number text does not follow the locale under one whose
# decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  "${SUDO[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# German hyphenation patterns. Installing texlive-lang-german would pull in
# texlive-base, so its package is downloaded and unpacked instead; only the
# two pattern files the resource bundle is made from and the package's
# copyright file (their licence, which the bundle carries with them) are kept,
# in a folder of the checkout that git ignores. Nothing is done while both
# pattern files are there. A copy of the three files is kept in the user's
# cache folder under the package's version, so a fresh clone on a machine
# that fetched them before (a CI run) copies them instead of downloading the
# package again.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
HYPH_DE_DIR="$ROOT/resources/hyphen/texlive-lang-german"
HYPH_DE_FILES=(hyph-de-1996.pat.txt hyph-de-1901.pat.txt)
HYPH_DE_SOURCE=usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/txt
hyph_de_whole() {
  [ -f "$1/${HYPH_DE_FILES[0]}" ] && [ -f "$1/${HYPH_DE_FILES[1]}" ] && [ -f "$1/copyright" ]
}
HYPH_DE_CACHE=""
if [ ! -f "$HYPH_DE_DIR/${HYPH_DE_FILES[0]}" ] || [ ! -f "$HYPH_DE_DIR/${HYPH_DE_FILES[1]}" ]; then
  HYPH_DE_VERSION=$(apt-cache show --no-all-versions texlive-lang-german 2>/dev/null |
                    sed -n 's/^Version: //p' | head -n 1 | tr -c 'A-Za-z0-9.+~\n-' '_' || true)
  if [ -n "$HYPH_DE_VERSION" ]; then
    HYPH_DE_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/lectra/texlive-lang-german-$HYPH_DE_VERSION"
  fi
  if [ -n "$HYPH_DE_CACHE" ] && hyph_de_whole "$HYPH_DE_CACHE"; then
    stage=$(mktemp -d "${TMPDIR:-/tmp}/lectra-hyph-de.XXXXXX")
    chmod 755 "$stage"
    cp "$HYPH_DE_CACHE"/* "$stage/"
    mkdir -p "$(dirname "$HYPH_DE_DIR")"
    rm -rf "$HYPH_DE_DIR"
    mv "$stage" "$HYPH_DE_DIR"
  fi
fi
if [ ! -f "$HYPH_DE_DIR/${HYPH_DE_FILES[0]}" ] || [ ! -f "$HYPH_DE_DIR/${HYPH_DE_FILES[1]}" ]; then
  echo "Fetching the German hyphenation patterns from texlive-lang-german"
  work=$(mktemp -d "${TMPDIR:-/tmp}/lectra-hyph-de.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # apt's download sandbox user cannot write into a private folder: download
  # as the calling user instead. The package lists may be missing on a fresh
  # machine, so one failed download refreshes them and tries again.
  download() {
    (cd "$work" && apt_waiting apt-get download -q -o DPkg::Lock::Timeout="$APT_LOCK_WAIT" \
                               -o APT::Sandbox::User="$(id -un)" texlive-lang-german)
  }
  if ! download; then
    "${APT_GET[@]}" update -qq
    download
  fi
  debs=("$work"/texlive-lang-german_*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "install-deps: apt-get download gave no single texlive-lang-german package" >&2
    exit 1
  fi
  dpkg-deb -x "${debs[0]}" "$work/root"
  # Everything is gathered beside the target and then moved in, so that an
  # interrupted run never leaves one pattern file without the other.
  stage="$work/stage"
  mkdir -p "$stage"
  for file in "${HYPH_DE_FILES[@]}"; do
    cp "$work/root/$HYPH_DE_SOURCE/$file" "$stage/"
  done
  cp "$work/root/usr/share/doc/texlive-lang-german/copyright" "$stage/copyright"
  mkdir -p "$(dirname "$HYPH_DE_DIR")"
  rm -rf "$HYPH_DE_DIR"
  mv "$stage" "$HYPH_DE_DIR"
  rm -rf "$work"
  trap - EXIT
  # The cache's copy is written beside it and moved in whole; a cache that
  # cannot be written only costs the next clone a download.
  if [ -n "$HYPH_DE_CACHE" ] && mkdir -p "$(dirname "$HYPH_DE_CACHE")" 2>/dev/null; then
    hyph_de_whole "$HYPH_DE_CACHE" || rm -rf "$HYPH_DE_CACHE"
    kept=$(mktemp -d "$HYPH_DE_CACHE.XXXXXX" 2>/dev/null) &&
      cp "$HYPH_DE_DIR"/* "$kept/" && { mv -T "$kept" "$HYPH_DE_CACHE" 2>/dev/null || rm -rf "$kept"; }
  fi
fi
