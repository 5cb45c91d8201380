#!/usr/bin/env bash
# Writes the seeds of the PDF parser's fuzz target (fuzz/corpus/pdfparser/)
# from the descriptions in seeds/, with a built pdfgen given as the first
# argument, and adds the qpdf-made linearized fixture for its hint tables.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../fuzz/corpus/pdfparser"
pdfgen=${1:?usage: make_seeds.sh PATH-TO-PDFGEN}
mkdir -p "$out"
for description in "$here"/seeds/*.txt; do
  name=$(basename "$description" .txt)
  "$pdfgen" "$description" "$out/$name.pdf"
done
cp "$here/../../tests/data/pdf/qpdf_linearized_objstm.pdf" "$out/linearized_objstm.pdf"
