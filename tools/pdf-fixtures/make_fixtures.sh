#!/usr/bin/env bash
# Regenerates the qpdf-made fixtures of the PDF parser tests in
# tests/data/pdf/: pdfgen writes the base document from book.txt, qpdf
# rewrites it with object streams (--object-streams=generate), linearized
# (--linearize) and both, and its --show-xref and --show-pages listings of
# each file are kept beside it for the tests to compare with.
#
# Needs: qpdf (Debian package qpdf) and a built pdfgen, given as the first
# argument (for example build/test/tools/pdfgen/pdfgen). The tests read only
# the committed files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../tests/data/pdf"
pdfgen=${1:?usage: make_fixtures.sh PATH-TO-PDFGEN}
command -v qpdf >/dev/null || { echo "qpdf is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pdfgen" "$here/book.txt" "$work/book.pdf"
qpdf --check "$work/book.pdf" >/dev/null

# Fixed identifiers keep the files the same from run to run.
common=(--static-id --deterministic-id)
qpdf "${common[@]}" --object-streams=generate "$work/book.pdf" "$out/qpdf_objstm.pdf"
qpdf "${common[@]}" --linearize "$work/book.pdf" "$out/qpdf_linearized.pdf"
qpdf "${common[@]}" --linearize --object-streams=generate "$work/book.pdf" "$out/qpdf_linearized_objstm.pdf"
for name in qpdf_objstm qpdf_linearized qpdf_linearized_objstm; do
  qpdf --show-xref "$out/$name.pdf" > "$out/$name.xref"
  qpdf --show-pages "$out/$name.pdf" > "$out/$name.pages"
done
