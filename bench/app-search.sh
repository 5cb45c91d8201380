#!/usr/bin/env bash
# The application's search screen listing the hits of a word in a book,
# `lectra --report --search WORD BOOK` headless on the tablet, beside the
# engine's own search steps over the same book, `lectra-engine 3 BOOK
# --search WORD` as a whole process, in interleaved rounds (each round runs
# both once). lectra's times run from the first report line that shows the
# search screen up to the first report line that counts a hit (the first
# hit listed) and up to its first row printed, which comes once the screen
# has listed every hit and offers no more (all hits listed); the report
# looks every 50 ms, so both are within 50 ms. Prints the medians in
# seconds and lectra's times over the engine's. A benchmark, never a
# pass/fail check.
#
# usage: bench/app-search.sh [BOOK [WORD [OUT]]]
#   BOOK  default: the shared corpus's linear-algebra.epub
#   WORD  default: the
#   OUT   the folder of the data folders and outputs (default: build/app-search)
# LECTRA_APP and LECTRA_ENGINE name the binaries (default: the release
# build's), LECTRA_CORPUS the corpus's EPUB folder; LECTRA_APP_SEARCH_RUNS
# (default 5, at least 5) is the number of rounds.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/support/programs.sh"
CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" epub)
BOOK=${1:-${CORPUS:+$CORPUS/linear-algebra.epub}}
WORD=${2:-the}
OUT=${3:-$ROOT/build/app-search}
RUNS=${LECTRA_APP_SEARCH_RUNS:-5}
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
# lectra is built in app/shell, the engine in tools/.
APP=${LECTRA_APP:-}
if [ -z "$APP" ]; then
  for candidate in "$ROOT/build/release/app/shell/lectra" "$ROOT/build/test/app/shell/lectra"; do
    if [ -x "$candidate" ]; then APP=$candidate; break; fi
  done
fi

if [ "$RUNS" -lt 5 ]; then RUNS=5; fi
lectra_bench_require app-search "LECTRA_APP / LECTRA_ENGINE" "lectra=$APP" "lectra-engine=$ENGINE"
if [ -z "$BOOK" ] || [ ! -f "$BOOK" ]; then
  echo "app-search: no book (name one, or set LECTRA_CORPUS to the corpus's EPUB folder)" >&2
  exit 1
fi
mkdir -p "$OUT"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# One run of lectra: prints "FIRST ALL HITS" (seconds from the search
# screen's opening, and the count its status row gives).
app_run() {
  local home=$1 line opened="" first="" all="" status=""
  rm -rf "$home"
  while IFS= read -r line; do
    case $line in
      reading*sheet=search*)
        [ -n "$opened" ] || opened=$EPOCHREALTIME
        if [ -z "$first" ] && [[ $line =~ hits=([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -gt 0 ]; then
          first=$EPOCHREALTIME
        fi
        ;;
      reading* | library*) ;;
      *)
        # The first row: every hit is listed. The rest is read at once.
        all=$EPOCHREALTIME
        status=$(grep -v -e '^reading' -e '^library' | tail -n 1)
        break
        ;;
    esac
  done < <(env -u DISPLAY -u WAYLAND_DISPLAY "$APP" --home "$home" --report --search "$WORD" "$BOOK" 2> "$home.err" < /dev/null)
  if [ -z "$opened" ] || [ -z "$first" ] || [ -z "$all" ]; then
    echo "app-search: lectra did not list the hits (see $home.err)" >&2
    exit 1
  fi
  local count=${status//[!0-9]/}
  echo "$(seconds "$opened" "$first") $(seconds "$opened" "$all") ${count:-0}"
}

engines=() firsts=() alls=() engine_hits="" app_hits=""
for ((round = 1; round <= RUNS; round++)); do
  begin=$EPOCHREALTIME
  "$ENGINE" 3 "$BOOK" --search "$WORD" > "$OUT/engine.txt" 2> /dev/null < /dev/null
  engines+=("$(seconds "$begin" "$EPOCHREALTIME")")
  engine_hits=$(sed -n 's/^search: \([0-9]*\) hits$/\1/p' "$OUT/engine.txt")
  read -r first all app_hits < <(app_run "$OUT/home")
  [ -n "${all:-}" ] || exit 1
  firsts+=("$first") alls+=("$all")
done
engine=$(median "${engines[@]}") first=$(median "${firsts[@]}") all=$(median "${alls[@]}")
echo "app-search: $(basename "$BOOK"), \"$WORD\": lectra listed $app_hits hits, the engine found $engine_hits;" \
  "medians of $RUNS interleaved rounds (s)"
if [ "$app_hits" != "$engine_hits" ]; then echo "app-search: the counts differ" >&2; fi
printf '%-34s %8s\n' "lectra-engine search, whole run" "$engine" "lectra, first hit listed" "$first" \
  "lectra, all hits listed" "$all"
printf '%-34s %8s\n' "first hit / engine" "$(ratio "$first" "$engine")" "all hits / engine" "$(ratio "$all" "$engine")"
