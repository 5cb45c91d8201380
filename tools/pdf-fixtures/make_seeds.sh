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
# Encrypted files (an empty user password opens the first, which the target
# tries) and a linearized file whose pages inherit from their Pages node.
for name in enc_r3_empty_user enc_r2_rc4_40 enc_r4_aes_128 enc_r6_aes_256 qpdf_linearized_inherited; do
  cp "$here/../../tests/data/pdf/$name.pdf" "$out/$name.pdf"
done
# Damaged files the repair scan opens (a lost version marker, objects
# sharing lines, a file cut off in its cross-reference stream) and AES-256
# data that is not whole blocks, from the peer fixtures.
for name in missing-header shared-lines cut-xref-stream encrypted-r6; do
  cp "$here/../../tests/data/pdf/peers/$name.pdf" "$out/peer-$name.pdf"
done
# The seeds of the annotation target (fuzz/corpus/pdfannots/): annotated
# pages, and the corpus's annotated file where the shared corpus is there.
annots="$here/../../fuzz/corpus/pdfannots"
mkdir -p "$annots"
for description in "$here"/annot-seeds/*.txt; do
  name=$(basename "$description" .txt)
  "$pdfgen" "$description" "$annots/$name.pdf"
done
cp "$here/../../tests/data/pdf/qpdf_objstm.pdf" "$annots/objstm.pdf"
# The seeds of the SDK's PDF engine target (fuzz/corpus/pdfengine/): the
# outline seed, a linearized file, and an encrypted file its password opens.
engine="$here/../../fuzz/corpus/pdfengine"
mkdir -p "$engine"
cp "$out/outline.pdf" "$engine/outline.pdf"
cp "$here/../../tests/data/pdf/qpdf_linearized_inherited.pdf" "$engine/linearized.pdf"
cp "$here/../../tests/data/pdf/enc_r4_aes_128.pdf" "$engine/encrypted.pdf"
# Free-form triangle meshes for the paint target (object 2 the content,
# object 3 the resources) and the render target (whole pages).
for description in "$here"/mesh-seeds/*-paint.txt; do
  name=$(basename "$description" -paint.txt)
  "$pdfgen" "$description" "$here/../../fuzz/corpus/pdfpaint/$name"
done
for description in "$here"/mesh-seeds/*-page.txt; do
  name=$(basename "$description" -page.txt)
  "$pdfgen" "$description" "$here/../../fuzz/corpus/pdfrender/$name.pdf"
done
# Optional-content layers (pages, forms, nested sections, XObjects and
# annotations with an OC) for the parser target, which opens and renders
# every page, and the render target.
for description in "$here"/layer-seeds/*.txt; do
  name=$(basename "$description" .txt)
  "$pdfgen" "$description" "$out/$name.pdf"
  "$pdfgen" "$description" "$here/../../fuzz/corpus/pdfrender/$name.pdf"
done
