#!/usr/bin/env bash
# Writes the reviewed page images of tests/data/pdf/render/golden/: a few
# text fixture pages drawn by pdftoppm (poppler-utils) at 72 dpi, the second
# renderer the text tests also run at test time. The committed images were
# looked at once, each beside the kit's own rendering, when they were made:
# they keep a fault visible even if a newer pdftoppm changes its output.
# The pdfgen descriptions need a built pdfgen as the first argument.
#
# Usage: tools/pdf-fixtures/make_render_goldens.sh build/test/tools/pdfgen/pdfgen
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render="$here/../../tests/data/pdf/render"
out="$render/golden"
pdfgen=${1:?usage: $0 PDFGEN}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# fixture page: standard fonts; Chinese across and down; a turned page with
# an image and colours; embedded TrueType and compact subsets.
pages=(
  "text.txt 1"
  "fonts.txt 1"
  "fonts.txt 3"
  "embedded-fonts.pdf 1"
)
for entry in "${pages[@]}"; do
  read -r fixture page <<<"$entry"
  stem=${fixture%.*}
  pdf="$work/$stem.pdf"
  if [ "${fixture##*.}" = txt ]; then
    "$pdfgen" "$render/$fixture" "$pdf"
  else
    cp "$render/$fixture" "$pdf"
  fi
  pdftoppm -r 72 -f "$page" -l "$page" -singlefile -png "$pdf" "$out/$stem-$page"
done
# The version that drew them, for the record.
pdftoppm -v 2>&1 | head -1 || true
