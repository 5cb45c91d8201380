#!/usr/bin/env bash
# Paginates and draws every EPUB book of the shared corpus with lectra-epub
# and with mutool draw, one after the other as whole processes on this
# machine, and writes a report: per book each program's outcome (drawn,
# failed, timed out), the wall time of opening plus the first page and of
# the whole book, the page counts, and a side-by-side picture of the first
# pages. Pages do not match one for one (lectra-epub starts every chapter on
# a page of its own); the pictures are for a look. A benchmark, never a
# pass/fail check.
#
# usage: bench/epub-peers.sh [CORPUS [OUT]]
#   CORPUS  the folder of EPUB books (default: ../shared/corpus/epub beside
#           the repository); read in place, never copied
#   OUT     the folder of the report and pictures (default: build/epub-peers)
# LECTRA_EPUB names the lectra-epub binary and LECTRA_PDF the lectra-pdf one
# that joins the pictures (default: the release build's, else the test
# build's).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=${1:-$ROOT/../shared/corpus/epub}
OUT=${2:-$ROOT/build/epub-peers}
WIDTH=600   # pixels at 96 dpi
HEIGHT=800
MARGINS=20,20
FONT=12     # points
LIMIT=900   # seconds a program may take for one book

if [ ! -d "$CORPUS" ]; then
  echo "epub-peers: no corpus folder at $CORPUS (give its path as the first argument)" >&2
  exit 1
fi
source "$ROOT/bench/support/programs.sh"
LECTRA=$(lectra_bench_program "$ROOT" "${LECTRA_EPUB:-}" lectra-epub)
JOINER=$(lectra_bench_program "$ROOT" "${LECTRA_PDF:-}" lectra-pdf)
if [ -z "$LECTRA" ] || [ ! -x "$LECTRA" ]; then
  echo "epub-peers: build lectra-epub first (or name it in LECTRA_EPUB)" >&2
  exit 1
fi
if ! command -v mutool >/dev/null; then
  echo "epub-peers: mutool is missing (bash scripts/install-deps.sh)" >&2
  exit 1
fi
mkdir -p "$OUT"
# The same page in points for mutool.
WPT=$((WIDTH * 72 / 96))
HPT=$((HEIGHT * 72 / 96))

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# run NAME CHECK COMMAND...: runs the command under the time limit and sets
# OUTCOME and SECONDS_TAKEN; CHECK is a file or folder that must not be
# empty afterwards.
run() {
  local name=$1 check=$2
  shift 2
  local start end status
  start=$(now)
  timeout "$LIMIT" "$@" >"$OUT/$name.log" 2>&1
  status=$?
  end=$(now)
  SECONDS_TAKEN=$(elapsed "$start" "$end")
  if [ $status -eq 124 ]; then
    OUTCOME="timed out"
  elif [ $status -eq 0 ] && [ -n "$(ls -A "$check" 2>/dev/null)" ]; then
    OUTCOME="drawn"
  else
    OUTCOME="failed"
  fi
}

REPORT="$OUT/report.md"
{
  echo "# EPUB books: lectra-epub beside mutool draw"
  echo
  echo "- lectra-epub: $LECTRA (${WIDTH}x${HEIGHT} pixels at 96 dpi, margins $MARGINS, $FONT pt)"
  echo "- $(mutool -v 2>&1 | head -1) (-r 96 -W $WPT -H $HPT -S $FONT)"
  echo "- corpus: $CORPUS; run on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores"
  echo
  echo "| book | lectra | mutool | lectra first s | mutool first s | lectra book s | mutool book s | book ratio | lectra pages | mutool pages |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
} >"$REPORT"

for book in "$CORPUS"/*.epub; do
  [ -e "$book" ] || continue
  base=$(basename "$book" .epub)
  first="$OUT/$base-lectra.png"
  mufirst="$OUT/$base-mutool.png"
  pages="$OUT/$base-lectra"
  mupages="$OUT/$base-mutool"
  rm -rf "$first" "$mufirst" "$pages" "$mupages"
  mkdir -p "$pages" "$mupages"

  run "$base-lectra-first" "$first" "$LECTRA" render "$book" --chapter 1 --page 1 --size "${WIDTH}x$HEIGHT" \
      --margins "$MARGINS" --font-size "$FONT" -o "$first"
  o1=$OUTCOME f1=$SECONDS_TAKEN
  run "$base-mutool-first" "$mufirst" mutool draw -q -r 96 -W "$WPT" -H "$HPT" -S "$FONT" -o "$mufirst" "$book" 1
  o2=$OUTCOME f2=$SECONDS_TAKEN
  run "$base-lectra-book" "$pages" "$LECTRA" pages "$book" --size "${WIDTH}x$HEIGHT" --margins "$MARGINS" \
      --font-size "$FONT" --out "$pages"
  b1=$SECONDS_TAKEN
  [ "$OUTCOME" = drawn ] || o1="$o1, book $OUTCOME"
  run "$base-mutool-book" "$mupages" mutool draw -q -r 96 -W "$WPT" -H "$HPT" -S "$FONT" -o "$mupages/p%d.png" "$book"
  b2=$SECONDS_TAKEN
  [ "$OUTCOME" = drawn ] || o2="$o2, book $OUTCOME"
  n1=$(find "$pages" -name '*.png' | wc -l)
  n2=$(find "$mupages" -name '*.png' | wc -l)
  if [ -n "$JOINER" ]; then
    "$JOINER" side "$OUT/$base-side.png" "$first" "$mufirst" >/dev/null 2>&1
  fi
  echo "| $base | $o1 | $o2 | $f1 | $f2 | $b1 | $b2 | $(ratio "$b1" "$b2") | $n1 | $n2 |" >>"$REPORT"
done
{
  echo
  echo "- side-by-side first pages (lectra-epub, mutool): $OUT/*-side.png"
  echo "- every page: $OUT/<book>-lectra/cCCCC-pPPPP.png and $OUT/<book>-mutool/pN.png"
} >>"$REPORT"
cat "$REPORT"
