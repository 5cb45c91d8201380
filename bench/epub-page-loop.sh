#!/usr/bin/env bash
# The memory of the EPUB kit's page loop: `lectra-epub pages` draws every
# page of a book of 2,200 pages (forty chapters of prose written by the EPUB
# fixture writer, tools/epub-fixtures/make_fixtures.py --long-book) at 600 x
# 800 pixels, each written as PNG, and the most memory it held (its peak
# resident set) is printed; as the baseline in the same run, the SDK's EPUB
# engine (lectra-engine, type 3) stepping the same book page after page with
# "next" on a screen of the same pixels, 300 x 400 points at scale 2 (its
# reader's settings give it other pages: it draws as many). A benchmark,
# never a pass/fail check; the figure the kit's loop is to stay under is 150
# MB.
#
# usage: bench/epub-page-loop.sh [OUT]
#   OUT  the folder of the book, the pages and the report (default:
#        build/epub-page-loop)
# LECTRA_EPUB and LECTRA_ENGINE name the binaries (default: the release
# build's, else the test build's).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/epub-page-loop}
LIMIT=900   # seconds one run may take

source "$ROOT/bench/support/programs.sh"
KIT=$(lectra_bench_program "$ROOT" "${LECTRA_EPUB:-}" lectra-epub)
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
if [ -z "$KIT" ] || [ ! -x "$KIT" ]; then
  echo "epub-page-loop: build lectra-epub first (or name it in LECTRA_EPUB)" >&2
  exit 1
fi
if [ ! -x /usr/bin/time ]; then
  echo "epub-page-loop: /usr/bin/time (Debian package time) measures the peak memory" >&2
  exit 1
fi
mkdir -p "$OUT"
BOOK="$OUT/long.epub"
python3 "$ROOT/tools/epub-fixtures/make_fixtures.py" --long-book "$BOOK" || exit 1

# Runs a command under /usr/bin/time; prints "seconds kilobytes" of it, or
# "failed".
measure() {
  local log=$1
  shift
  if timeout "$LIMIT" /usr/bin/time -f "%e %M" -o "$log.time" "$@" >"$log" 2>&1; then
    cat "$log.time"
  else
    echo "failed"
  fi
}

rm -rf "$OUT/pages"
read -r kit_seconds kit_kb < <(measure "$OUT/kit.log" "$KIT" pages "$BOOK" --size 600x800 --out "$OUT/pages")
kit_pages=$(ls "$OUT/pages" 2>/dev/null | wc -l)
engine_seconds="-" engine_kb="-" engine_pages=0
if [ -n "$ENGINE" ] && [ -x "$ENGINE" ]; then
  read -r engine_seconds engine_kb < <(measure "$OUT/engine.log" "$ENGINE" 3 "$BOOK" --view 300x400@2 \
      --pages "$kit_pages")
  engine_pages=$(grep -c '^page [0-9]*:' "$OUT/engine.log")
fi

mb() {
  if [ -z "$1" ] || [ "$1" = "-" ]; then echo "-"; else awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; fi
}
REPORT="$OUT/report.md"
{
  echo "# The EPUB kit's page loop"
  echo
  echo "- book: $BOOK (the fixture writer's long book), run on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores"
  echo
  echo "| program | pages drawn | seconds | peak memory MB |"
  echo "|---|---|---|---|"
  echo "| lectra-epub pages, 600 x 800, PNG files | $kit_pages | ${kit_seconds:-failed} | $(mb "${kit_kb:-}") |"
  echo "| baseline: lectra-engine 3 (SDK), 300 x 400 @2, next | $engine_pages | $engine_seconds | $(mb "$engine_kb") |"
} >"$REPORT"
cat "$REPORT"
