#!/usr/bin/env bash
# Reads every EPUB book of the shared corpus through the SDK's EPUB engine
# (lectra-engine, type 3) as the reader does, on the phone (375 x 667 points
# at scale 2) and the tablet (768 x 1024 at scale 2): ten pages stepped with
# "next" from the first page, written as PNG, and the page-break count of
# the whole book. The report gives per book and device the milliseconds to
# open, per page (mean and slowest), the page-break count's time and the
# book's page count; as a plain baseline in the same run, the time the kit
# alone (lectra-epub render) takes to open the book and draw its first page.
# The pictures are for a look (text complete and in order, CJK and vertical
# text, images). A benchmark, never a pass/fail check.
#
# usage: bench/sdk-epub-pages.sh [CORPUS [OUT]]
#   CORPUS  the folder of EPUB books (default: ../shared/corpus/epub beside
#           the repository); read in place, never copied
#   OUT     the folder of the report and pages (default: build/sdk-epub-pages)
# LECTRA_ENGINE and LECTRA_EPUB name the binaries (default: the release
# build's, else the test build's).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=${1:-$ROOT/../shared/corpus/epub}
OUT=${2:-$ROOT/build/sdk-epub-pages}
PAGES=10
LIMIT=900   # seconds one run may take

if [ ! -d "$CORPUS" ]; then
  echo "sdk-epub-pages: no corpus folder at $CORPUS (give its path as the first argument)" >&2
  exit 1
fi
source "$ROOT/bench/support/programs.sh"
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
KIT=$(lectra_bench_program "$ROOT" "${LECTRA_EPUB:-}" lectra-epub)
if [ -z "$ENGINE" ] || [ ! -x "$ENGINE" ]; then
  echo "sdk-epub-pages: build lectra-engine first (or name it in LECTRA_ENGINE)" >&2
  exit 1
fi
mkdir -p "$OUT"

now() { date +%s.%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }

REPORT="$OUT/report.md"
{
  echo "# EPUB books through the SDK's engine"
  echo
  echo "- lectra-engine: $ENGINE; $PAGES pages stepped with next, then the page-break count"
  echo "- baseline: ${KIT:-(no lectra-epub)} render, chapter 1 page 1 at the same pixel size"
  echo "- corpus: $CORPUS; run on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores"
  echo
  echo "| book | device | outcome | open ms | page ms mean | page ms max | pages drawn | breaks ms | book pages | kit open+first ms |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
} >"$REPORT"

for book in "$CORPUS"/*.epub; do
  [ -e "$book" ] || continue
  base=$(basename "$book" .epub)
  for device in phone-667:750x1334 tablet:1536x2048; do
    profile=${device%%:*}
    pixels=${device#*:}
    pages="$OUT/$base-$profile"
    log="$OUT/$base-$profile.log"
    rm -rf "$pages"
    mkdir -p "$pages"
    timeout "$LIMIT" "$ENGINE" 3 "$book" --profile "$profile" --pages "$PAGES" --out "$pages" --breaks >"$log" 2>&1
    status=$?
    if [ $status -eq 124 ]; then outcome="timed out"; elif [ $status -eq 0 ]; then outcome="read"; else outcome="failed"; fi
    opened=$(awk '/^opened /{ for (i = 1; i <= NF; ++i) if ($i == "ms") print $(i - 1) }' "$log")
    read -r mean slowest drawn < <(awk '/^page [0-9]+:/ && !/not drawn/ {
        for (i = 1; i <= NF; ++i) if ($i ~ /^ms/) t = $(i - 1); sum += t; n += 1; if (t > max) max = t }
        END { if (n) printf "%.1f %.1f %d\n", sum / n, max, n; else print "- - 0" }' "$log")
    breaks=$(awk '/^page breaks/{ gsub(/[()]/, ""); print $3 }' "$log")
    total=$(awk '/^page breaks/{ print $NF }' "$log")
    kit="-"
    if [ -n "$KIT" ] && [ -x "$KIT" ]; then
      start=$(now)
      # The kit's pixel size is the engine's page at its scale, at 96 dpi.
      if timeout "$LIMIT" "$KIT" render "$book" --chapter 1 --page 1 --size "$pixels" -o "$OUT/$base-$profile-kit.png" \
          >/dev/null 2>&1; then
        kit=$(ms "$start" "$(now)")
      fi
    fi
    echo "| $base | $profile | $outcome | ${opened:--} | $mean | $slowest | $drawn | ${breaks:--} | ${total:--} | $kit |" >>"$REPORT"
  done
done
{
  echo
  echo "- pages: $OUT/<book>-<device>/pageNNNN.png; the engine's output: $OUT/<book>-<device>.log"
} >>"$REPORT"
cat "$REPORT"
