#!/usr/bin/env bash
# Launch to first page: the application, `lectra BOOK --screenshot OUT`,
# beside the reader's command, `lectra-read BOOK -o OUT`, on the same book,
# for each of the main job's four books (the DRUX sample druxgen writes, the
# PDF pdfgen writes, the plain-text sample and the EPUB the fixture writer
# makes), in one run. Both run headless on the tablet, as processes, timed
# from start to end: the SDK started, the book opened, its first page drawn
# and the screen written as a PNG. lectra also launches the application (the
# catalogue, the reading font, the Documents scan), copies the book in,
# enters it into the library and opens it from there, and it waits 0.3 s
# before the reading screen opens the book and 0.3 s with nothing drawn
# before its screenshot (0.6 s of the time by design). lectra runs twice a
# round: into a fresh data folder (a first launch, which also enters the
# book with its cover) and again into that folder (the book already in the
# library). Each time is the median of ROUNDS rounds, the two programs
# alternating; the ratios are lectra's time over lectra-read's. A look,
# never a pass/fail check.
#
# usage: bench/lectra-launch.sh [ROUNDS [OUT]]
#   ROUNDS  rounds per book (default 5)
#   OUT     the folder of the books, data folders and pictures (default:
#           build/lectra-launch)
# LECTRA_APP, LECTRA_READ, LECTRA_DRUXGEN and LECTRA_PDFGEN name the
# programs (default: the release build's, else the test build's).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-5}
OUT=${2:-$ROOT/build/lectra-launch}

source "$ROOT/bench/support/programs.sh"
# lectra is built in app/shell, the others in tools/.
APP=${LECTRA_APP:-}
if [ -z "$APP" ]; then
  for candidate in "$ROOT/build/release/app/shell/lectra" "$ROOT/build/test/app/shell/lectra"; do
    if [ -x "$candidate" ]; then APP=$candidate; break; fi
  done
fi
READ=$(lectra_bench_program "$ROOT" "${LECTRA_READ:-}" lectra-read)
DRUXGEN=$(lectra_bench_program "$ROOT" "${LECTRA_DRUXGEN:-}" druxgen)
PDFGEN=$(lectra_bench_program "$ROOT" "${LECTRA_PDFGEN:-}" pdfgen)
for program in "$APP" "$READ" "$DRUXGEN" "$PDFGEN"; do
  if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "lectra-launch: build lectra, lectra-read, druxgen and pdfgen first (or name them, see the script)" >&2
    exit 1
  fi
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset DISPLAY WAYLAND_DISPLAY LECTRA_PASSWORD

rm -rf "$OUT"
mkdir -p "$OUT/books"
"$DRUXGEN" "$ROOT/tools/drux-sample/sample-book.txt" "$OUT/books/sample.drux" > /dev/null &&
  "$PDFGEN" "$ROOT/tools/lectra-read/sample-book.pdfgen" "$OUT/books/sample.pdf" > /dev/null &&
  cp "$ROOT/tools/lectra-read/sample-book.txt" "$OUT/books/sample.txt" &&
  python3 "$ROOT/tools/epub-fixtures/make_fixtures.py" --reader-book "$OUT/books/sample.epub" ||
  { echo "lectra-launch: the books could not be written" >&2; exit 1; }

# Seconds the command takes, or "failed".
elapsed() {
  local start end
  start=$(date +%s.%N)
  if ! "$@" > /dev/null 2>&1 < /dev/null; then echo failed; return; fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-6s %12s %14s %12s %10s %10s\n' kind lectra-read "lectra first" "lectra again" "first/read" "again/read"
for kind in drux pdf txt epub; do
  book="$OUT/books/sample.$kind"
  reads=() firsts=() agains=()
  for ((round = 1; round <= ROUNDS; round++)); do
    home="$OUT/home-$kind-$round"
    reads+=("$(elapsed "$READ" "$book" --home "$OUT/read-$kind-$round" -o "$OUT/read-$kind.png")")
    firsts+=("$(elapsed "$APP" --home "$home" --screenshot "$OUT/lectra-$kind.png" "$book")")
    agains+=("$(elapsed "$APP" --home "$home" --screenshot "$OUT/lectra-$kind.png" "$book")")
  done
  if printf '%s\n' "${reads[@]}" "${firsts[@]}" "${agains[@]}" | grep -q failed; then
    echo "$kind: a run failed (run it by hand to see why)"
    continue
  fi
  read=$(median "${reads[@]}") first=$(median "${firsts[@]}") again=$(median "${agains[@]}")
  printf '%-6s %11.3fs %13.3fs %11.3fs %10.2f %10.2f\n' "$kind" "$read" "$first" "$again" \
    "$(ratio "$first" "$read")" "$(ratio "$again" "$read")"
done
