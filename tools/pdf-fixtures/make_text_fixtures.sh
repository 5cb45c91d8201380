#!/usr/bin/env bash
# Writes tests/data/pdf/render/embedded-fonts.pdf, the text fixture with font
# programs embedded as subsets (TrueType, compact outlines, a bitmap face as
# a Type 3 font, a Chinese composite font), with Cairo's PDF surface: builds
# cairo_text.cpp against Debian's cairo and FreeType and runs it. It writes
# tests/data/pdf/render/text-layout.pdf, the pages of the text extraction
# tests, the same way; Cairo writes horizontal text only, so the composite
# font of its Chinese columns is turned to vertical writing afterwards (its
# Identity-H encoding becomes Identity-V, which is as long, so the offsets of
# the cross-reference table stay right). It also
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
layout="$here/../../tests/data/pdf/render/text-layout.pdf"
SOURCE_DATE_EPOCH=1767225600 "$work/cairo_text" --layout "$work/layout.pdf"
python3 - "$work/layout.pdf" "$layout" <<'EOF'
import re, sys
data = open(sys.argv[1], 'rb').read()
font = re.compile(rb'(/Subtype /Type0\s*/BaseFont /[A-Z]{6}\+WenQuanYiZenHeiMono\s*/Encoding /Identity-)H')
data, turned = font.subn(rb'\1V', data)
if turned != 1:
    sys.exit('the vertical face was not found once')
open(sys.argv[2], 'wb').write(data)
EOF
qpdf --check "$layout" >/dev/null
pdfgen=${1:-}
if [ -n "$pdfgen" ]; then
  "$pdfgen" "$here/../../tests/data/pdf/render/fonts.txt" "$seeds/text-vertical-modes.pdf"
  for description in "$here"/../render-fixtures/text-seeds/*.txt; do
    "$pdfgen" "$description" "$seeds/$(basename "$description" .txt).pdf"
  done
fi
