#!/usr/bin/env bash
# The reading SDK's start-up (OrvelKit::initialize: the three kits started
# and the installed fonts registered, up to the first page's request) as
# `lectra-engine 1 FILE --info` prints it, beside mutool drawing the same
# one-page file into a PPM file as a whole process, in interleaved rounds
# (each round runs both once); prints the medians in milliseconds, the
# start-up over mutool's whole run and lectra-engine's whole run over
# mutool's. A benchmark, never a pass/fail check.
#
# The file: the shared corpus's minimal-document.pdf when it is there, else
# a one-page text file written by pdfgen.
#
# usage: bench/sdk-start-up.sh [OUT]
#   OUT  the folder of the files (default: build/sdk-start-up)
# LECTRA_ENGINE and PDFGEN name the binaries (default: the release
# build's), LECTRA_CORPUS the corpus folder; LECTRA_START_UP_RUNS (default
# 11, at least 5) is the number of rounds.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/sdk-start-up}
RUNS=${LECTRA_START_UP_RUNS:-11}
source "$ROOT/bench/support/programs.sh"
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
PDFGEN=$(lectra_bench_program "$ROOT" "${PDFGEN:-}" pdfgen)
CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" pdf)

if [ "$RUNS" -lt 5 ]; then RUNS=5; fi
if [ ! -x "$ENGINE" ]; then
  echo "sdk-start-up: build lectra-engine first (or name it in LECTRA_ENGINE)" >&2
  exit 1
fi
if ! command -v mutool >/dev/null; then
  echo "sdk-start-up: mutool is missing (bash scripts/install-deps.sh)" >&2
  exit 1
fi
mkdir -p "$OUT"

file=""
if [ -n "$CORPUS" ] && [ -f "$CORPUS/minimal-document.pdf" ]; then
  file=$CORPUS/minimal-document.pdf
elif [ -x "$PDFGEN" ]; then
  file=$OUT/page.pdf
  printf '%s\n' "header 1.7" "obj 1 0 << /Type /Catalog /Pages 2 0 R >>" \
    "obj 2 0 << /Type /Pages /Kids [3 0 R] /Count 1 >>" \
    "obj 3 0 << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>" \
    "stream 4 0 << >> | raw | BT /F1 24 Tf 72 700 Td (A page of text) Tj ET" \
    "obj 5 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" \
    "trailer /Root 1 0 R" "xref table" "startxref" | "$PDFGEN" - "$file" || file=""
fi
if [ -z "$file" ]; then
  echo "sdk-start-up: no one-page file (no corpus and no pdfgen)" >&2
  exit 1
fi

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }'; }

starts=() engines=() peers=()
for ((round = 1; round <= RUNS; round++)); do
  begin=$EPOCHREALTIME
  line=$("$ENGINE" 1 "$file" --info 2>/dev/null < /dev/null | sed -n 's/^start-up: \([0-9.]*\) ms$/\1/p')
  engines+=("$(since "$begin")")
  if [ -z "$line" ]; then
    echo "sdk-start-up: lectra-engine printed no start-up (run it by hand to see why)" >&2
    exit 1
  fi
  starts+=("$line")
  begin=$EPOCHREALTIME
  if ! mutool draw -q -o "$OUT/mutool.ppm" "$file" 1 > /dev/null 2>&1 < /dev/null; then
    echo "sdk-start-up: mutool draw failed on $file" >&2
    exit 1
  fi
  peers+=("$(since "$begin")")
done
start=$(median "${starts[@]}") engine=$(median "${engines[@]}") peer=$(median "${peers[@]}")
echo "sdk-start-up: $(basename "$file"), medians of $RUNS interleaved rounds (ms)"
printf '%-28s %8s\n' "SDK start-up" "$start" "lectra-engine whole run" "$engine" "mutool draw whole run" "$peer"
printf '%-28s %8s\n' "start-up / mutool" "$(ratio "$start" "$peer")" "lectra-engine / mutool" "$(ratio "$engine" "$peer")"
