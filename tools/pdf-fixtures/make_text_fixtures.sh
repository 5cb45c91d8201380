#!/usr/bin/env bash
# Writes tests/data/pdf/render/embedded-fonts.pdf, the text fixture with font
# programs embedded as subsets (TrueType, compact outlines, a bitmap face as
# a Type 3 font, a Chinese composite font), with Cairo's PDF surface: builds
# cairo_text.cpp against Debian's cairo and FreeType and runs it. It also
# writes the page-rendering fuzz target's seeds with embedded programs, an
# embedded vertical CMap and Type 3 fonts (fuzz/corpus/pdfrender/text-*.pdf);
# the pdfgen-made ones need a built pdfgen as the first argument. The tests
# read only the committed files.
#
# Needs: libcairo2-dev, libfreetype-dev, fonts-dejavu-core, fonts-urw-base35,
# fonts-wqy-zenhei (all in scripts/install-deps.sh) and a C++ compiler.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../tests/data/pdf/render/embedded-fonts.pdf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -Wall -o "$work/cairo_text" "$here/cairo_text.cpp" $(pkg-config --cflags --libs cairo freetype2)
# A fixed date keeps the file the same from run to run.
seeds="$here/../../fuzz/corpus/pdfrender"
SOURCE_DATE_EPOCH=1767225600 "$work/cairo_text" "$out" "$work" "$seeds/text-embedded.pdf"
pdfgen=${1:-}
if [ -n "$pdfgen" ]; then
  "$pdfgen" "$here/../../tests/data/pdf/render/fonts.txt" "$seeds/text-vertical-modes.pdf"
  for description in "$here"/../render-fixtures/text-seeds/*.txt; do
    "$pdfgen" "$description" "$seeds/$(basename "$description" .txt).pdf"
  done
fi
