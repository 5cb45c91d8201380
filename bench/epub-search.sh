#!/usr/bin/env bash
# Searches an EPUB book for words with `lectra-engine 3 BOOK --search WORD`
# (the SDK's search stepped to the end of the book, every hit printed with
# its page, rectangles and context) beside mutool's text extraction of the
# whole book followed by `grep -o -i` counting the word, both as whole
# processes, in interleaved rounds (each round runs both once). Prints per
# word the hit counts of both, the medians in seconds, lectra-engine's over
# the peer's, and the median time from the start of lectra-engine's search
# to its first hit (as it reports it on standard error). A benchmark, never
# a pass/fail check.
#
# usage: bench/epub-search.sh [BOOK [WORD...]]
#   BOOK  the EPUB book (default: the shared corpus's moby-dick.epub)
#   WORD  the words to search for (default: "the", a word on nearly every
#         page, and "ambergris", one in a few chapters)
# LECTRA_ENGINE names the lectra-engine binary (default: the release
# build's), LECTRA_CORPUS the corpus's EPUB folder; LECTRA_SEARCH_RUNS
# (default 5, at least 5) is the number of rounds.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${LECTRA_SEARCH_RUNS:-5}
source "$ROOT/bench/support/programs.sh"
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" epub)
BOOK=${1:-${CORPUS:+$CORPUS/moby-dick.epub}}
shift $(($# > 0 ? 1 : 0))
WORDS=("$@")
if [ ${#WORDS[@]} -eq 0 ]; then WORDS=(the ambergris); fi

if [ "$RUNS" -lt 5 ]; then RUNS=5; fi
lectra_bench_require epub-search LECTRA_ENGINE "lectra-engine=$ENGINE" -- mutool
if [ -z "$BOOK" ] || [ ! -f "$BOOK" ]; then
  echo "epub-search: no book at '${BOOK}' (give its path as the first argument)" >&2
  exit 1
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'; }

echo "epub-search: $(basename "$BOOK"), $RUNS interleaved rounds, $(mutool -v 2>&1 | head -1)"
printf '%-12s %9s %9s %10s %10s %7s %12s\n' word hits "peer hits" "lectra s" "peer s" ratio "first hit ms"
for word in "${WORDS[@]}"; do
  engines=() peers=() firsts=() hits="" peerHits=""
  for ((round = 1; round <= RUNS; round++)); do
    begin=$EPOCHREALTIME
    "$ENGINE" 3 "$BOOK" --search "$word" >"$WORK/engine.txt" 2>"$WORK/engine.err" </dev/null
    engines+=("$(since "$begin")")
    hits=$(sed -n 's/^search: \([0-9]*\) hits$/\1/p' "$WORK/engine.txt")
    first=$(sed -n 's/^search: first hit in \([0-9.]*\) ms.*/\1/p' "$WORK/engine.err")
    firsts+=("${first:--}")
    begin=$EPOCHREALTIME
    mutool draw -q -F txt -o "$WORK/peer.txt" "$BOOK" 2>/dev/null
    peerHits=$(LC_ALL=C.UTF-8 grep -o -i -F -- "$word" "$WORK/peer.txt" | wc -l)
    peers+=("$(since "$begin")")
  done
  if [ -z "$hits" ]; then
    echo "epub-search: lectra-engine printed no hit count for '$word' (run it by hand to see why)" >&2
    exit 1
  fi
  e=$(median "${engines[@]}") p=$(median "${peers[@]}")
  printf '%-12s %9s %9s %10s %10s %7s %12s\n' "$word" "$hits" "$peerHits" "$e" "$p" "$(ratio "$e" "$p")" \
    "$(median "${firsts[@]}")"
done
