#!/usr/bin/env bash
# Turned text drawn in-process beside mutool's own drawing time: pdf_bench's
# DrawRatio over a folder of pages whose every glyph stands turned. The text
# files of the shared corpus turned by 90 degrees (qpdf --rotate=+90, which
# sets each page's /Rotate) and a letter page of 40 lines of the standard
# fonts turned by 30 degrees (written by pdfgen). Prints DrawRatio's table:
# per file both times and lectra / mutool, then the median. A benchmark,
# never a pass/fail check.
#
# usage: bench/pdf-turned.sh [OUT]
#   OUT  the folder of the turned files (default: build/pdf-turned); other
#        PDF files in it are drawn too
# PDF_BENCH and PDFGEN name the binaries (default: the release build's),
# LECTRA_CORPUS the corpus folder (default: ../shared/corpus/pdf beside the
# repository or its worktree folder); LECTRA_DRAWTIME_RUNS (default 5) sets
# the runs a side.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/pdf-turned}
source "$ROOT/bench/support/programs.sh"
BENCH=${PDF_BENCH:-$ROOT/build/release/bench/pdf/pdf_bench}
PDFGEN=$(lectra_bench_program "$ROOT" "${PDFGEN:-}" pdfgen)
CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" pdf)

lectra_bench_require pdf-turned "PDF_BENCH / PDFGEN" "pdf_bench=$BENCH" "pdfgen=$PDFGEN" -- mutool qpdf python3
mkdir -p "$OUT"
rm -f "$OUT"/*-turned-*.pdf

# The corpus's pages of text, turned by 90 degrees.
if [ -n "$CORPUS" ]; then
  for name in pdflatex-4-pages pdflatex-outline pdflatex-forms google-doc-document habibi; do
    if [ -f "$CORPUS/$name.pdf" ] && ! qpdf --rotate=+90 "$CORPUS/$name.pdf" "$OUT/$name-turned-90.pdf"; then
      echo "pdf-turned: qpdf could not turn $name.pdf" >&2
    fi
  done
fi

# The benchmarks' text page, its lines turned by 30 degrees.
python3 "$ROOT/bench/support/text-page.py" 30 > "$OUT/lines-turned-30.txt"
if ! "$PDFGEN" "$OUT/lines-turned-30.txt" "$OUT/lines-turned-30.pdf"; then
  echo "pdf-turned: pdfgen could not write lines-turned-30.pdf" >&2
  exit 1
fi
rm -f "$OUT/lines-turned-30.txt"

LECTRA_PDF_FOLDERS=$OUT "$BENCH" --benchmark_filter=DrawRatio
