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

# A linearized file whose pages inherit: qpdf writes every inherited entry
# into the pages, so the base gets a padding entry on its Pages node, and
# after linearizing the pages' MediaBox (and the first two pages'
# Resources) move into that padding with the same byte count, which keeps
# every offset and the hint tables as qpdf wrote them. Rotate 90 joins them.
pad=$(printf '%070d' 0)
sed "s|/Count 3 /MediaBox \[0 0 300 400\] >>|/Count 3 /MediaBox [0 0 300 400] /Pad ($pad) >>|" "$here/book.txt" > "$work/padded.txt"
"$pdfgen" "$work/padded.txt" "$work/padded.pdf"
qpdf "${common[@]}" --linearize "$work/padded.pdf" "$work/padded_linearized.pdf"
python3 - "$work/padded_linearized.pdf" "$out/qpdf_linearized_inherited.pdf" "$pad" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
pad = b'/Pad (' + sys.argv[3].encode() + b')'
resources = b'/Resources << /Font << /F1 15 0 R >> >> '
media = re.search(rb'/MediaBox \d+ 0 R ', data).group(0)
moved = media + resources + b'/Rotate 90'
assert data.count(pad) == 1 and len(moved) <= len(pad)
data = data.replace(pad, moved.ljust(len(pad)))
data = data.replace(media + b'/Parent', b' ' * len(media) + b'/Parent')
first_two = [m.start() for m in re.finditer(re.escape(resources) + rb'/Type /Page ', data)]
assert len(first_two) == 2
for at in first_two:
    data = data[:at] + b' ' * len(resources) + data[at + len(resources):]
open(sys.argv[2], 'wb').write(data)
PY
# qpdf warns (exit 3) that linearized pages should not inherit; that is
# the point of the file.
qpdf --check "$out/qpdf_linearized_inherited.pdf" >/dev/null 2>&1 || [ $? -eq 3 ]
qpdf --show-pages "$out/qpdf_linearized_inherited.pdf" > "$out/qpdf_linearized_inherited.pages"
