#!/usr/bin/env bash
# Installs the dependencies and builds Lectra in Release with GCC, with its
# tests and benchmarks (scripts/release.sh), then runs the main job. Prints
# the time of each phase at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
source scripts/release.sh
trap lectra_phases_report EXIT

BUILD_DIR=$LECTRA_RELEASE_DIR
export LECTRA_JOBS=${LECTRA_JOBS:-$(nproc)}

lectra_phase "dependency check" bash scripts/install-deps.sh
# Without the desktop packages the application has no window: the main
# job's lectra runs headless.
lectra_desktop_packages "the application has no window, and its screenshots are headless"
lectra_phase "configure" cmake -S . -B "$BUILD_DIR" "${LECTRA_RELEASE_OPTIONS[@]}"
lectra_phase "build" cmake --build "$BUILD_DIR" -j "$LECTRA_JOBS"

# The main job: a book written by druxgen, its page 1 drawn to a PNG file by
# lectra-render; the Chinese plain-text fixture's page 3 on a phone, drawn by
# lectra-txt; then a book of each kind (the DRUX sample, a PDF written by
# pdfgen, the plain-text sample and an EPUB written by the EPUB fixture
# writer) opened in the reading scene by lectra-read, its screen written to
# read-<kind>.png; last the application itself, lectra, opening each of the
# four books from its library in a window under a virtual X server (headless
# without one), its window written to lectra-<kind>.png once the book's
# first page shows.
lectra_phase "main job" bash -c '"$1/tools/druxgen/druxgen" tools/drux-sample/sample-book.txt "$1/sample.drux" &&
    "$1/tools/lectra-render/lectra-render" "$1/sample.drux" --page 1 -o "$1/sample-page1.png" &&
    "$1/tools/lectra-txt/lectra-txt" tests/data/txt/river-gb18030.txt --view 375x667@2 --page 3 \
        -o "$1/river-page3.png" &&
    "$1/tools/pdfgen/pdfgen" tools/lectra-read/sample-book.pdfgen "$1/sample.pdf" &&
    python3 tools/epub-fixtures/make_fixtures.py --reader-book "$1/sample.epub" &&
    "$1/tools/lectra-read/lectra-read" "$1/sample.drux" -o "$1/read-drux.png" &&
    "$1/tools/lectra-read/lectra-read" "$1/sample.pdf" -o "$1/read-pdf.png" &&
    "$1/tools/lectra-read/lectra-read" tools/lectra-read/sample-book.txt -o "$1/read-txt.png" &&
    "$1/tools/lectra-read/lectra-read" "$1/sample.epub" -o "$1/read-epub.png" &&
    rm -rf "$1/lectra-home" &&
    if command -v Xvfb > /dev/null && command -v xauth > /dev/null; then
        show=(bash scripts/with-xvfb.sh -s "-screen 0 1280x1100x24")
    else show=(env -u DISPLAY); fi &&
    for book in drux:sample.drux pdf:sample.pdf txt:tools/lectra-read/sample-book.txt epub:sample.epub; do
        kind=${book%%:*} file=${book#*:}
        case $file in tools/*) ;; *) file="$1/$file" ;; esac
        "${show[@]}" "$1/app/shell/lectra" --home "$1/lectra-home/$kind" --screenshot "$1/lectra-$kind.png" \
            "$file" < /dev/null || exit 1
    done' _ "$BUILD_DIR"
