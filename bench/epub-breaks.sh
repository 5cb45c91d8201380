#!/usr/bin/env bash
# An EPUB book's page count and the drawing of every page, the SDK's EPUB
# engine (lectra-engine, type 3) beside mutool as whole processes, in
# interleaved rounds (each round runs the four commands once, in turn), and
# the medians of the wall times and of the peak resident sets:
# - the count: `lectra-engine 3 BOOK --breaks` lays out every chapter to
#   count its pages (the page-break list the reader keeps); the peer is
#   mutool laying out the whole book and counting its pages with nothing
#   drawn (`mutool run` of a three-line script that opens the book, lays it
#   out at the page size and font size, and prints the page count): layout
#   alone on both sides. (`mutool draw -F txt` also extracts the text of
#   every page, and `mutool draw` without output draws every page too.)
# - every page drawn: `lectra-engine 3 BOOK --pages N` draws the N pages its
#   count found, stepping with "next", into pixels it drops; the peer is
#   `mutool draw` of every page at the same pixel size with no output file.
# The screen is the view WxH points at scale S (the tablet's by default);
# mutool lays out pages of W x H points at S x 72 dpi, with the font size
# EM (points) that gives about as many pages as Lectra's default text size
# on moby-dick. Prints the medians, the ratios lectra/mutool (below 1:
# lectra is faster or smaller; for the times the median of the rounds'
# ratios) and both page counts. A benchmark, never a
# pass/fail check.
#
# usage: bench/epub-breaks.sh [BOOK [OUT]]
#   BOOK  the EPUB book (default: moby-dick.epub of the shared corpus)
#   OUT   the folder of the script and the logs (default: build/epub-breaks)
# LECTRA_ENGINE names the binary (default: the release build's), LECTRA_CORPUS
# the corpus folder; LECTRA_BREAKS_RUNS (default 5, at least 5) is the number
# of rounds, LECTRA_BREAKS_VIEW (default 768x1024@2) the screen and
# LECTRA_BREAKS_EM (default 22) mutool's font size.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/support/programs.sh"
CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" epub)
BOOK=${1:-${CORPUS:+$CORPUS/moby-dick.epub}}
OUT=${2:-$ROOT/build/epub-breaks}
RUNS=${LECTRA_BREAKS_RUNS:-5}
VIEW=${LECTRA_BREAKS_VIEW:-768x1024@2}
EM=${LECTRA_BREAKS_EM:-22}
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)

if [ "$RUNS" -lt 5 ]; then RUNS=5; fi
if [ -z "$BOOK" ] || [ ! -f "$BOOK" ]; then
  echo "epub-breaks: no book (give its path as the first argument)" >&2
  exit 1
fi
if [ -z "$ENGINE" ] || [ ! -x "$ENGINE" ]; then
  echo "epub-breaks: build lectra-engine first (or name it in LECTRA_ENGINE)" >&2
  exit 1
fi
if ! command -v mutool >/dev/null || [ ! -x /usr/bin/time ]; then
  echo "epub-breaks: mutool and /usr/bin/time are needed (bash scripts/install-deps.sh)" >&2
  exit 1
fi
if ! [[ $VIEW =~ ^([0-9]+)x([0-9]+)@([0-9]+)$ ]]; then
  echo "epub-breaks: the view is WxH@S, as 768x1024@2" >&2
  exit 1
fi
W=${BASH_REMATCH[1]} H=${BASH_REMATCH[2]} DPI=$((BASH_REMATCH[3] * 72))
mkdir -p "$OUT"
COUNT_SCRIPT="$OUT/count.js"
cat > "$COUNT_SCRIPT" <<'EOF'
var doc = new Document(scriptArgs[0]);
doc.layout(parseFloat(scriptArgs[1]), parseFloat(scriptArgs[2]), parseFloat(scriptArgs[3]));
print(doc.countPages());
EOF

# Runs the command under /usr/bin/time with its output into LOG; prints
# "milliseconds megabytes", or "failed".
measure() {
  local log=$1 start end
  shift
  start=$EPOCHREALTIME
  if ! /usr/bin/time -f %M -o "$log.peak" "$@" > "$log" 2>&1 < /dev/null; then echo failed; return; fi
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v k="$(tail -1 "$log.peak")" 'BEGIN { printf "%.1f %.1f\n", (b - a) * 1000, k / 1024 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# The page count first: the drawing steps through as many pages.
"$ENGINE" 3 "$BOOK" --view "$VIEW" --breaks > "$OUT/lectra-count.log" 2>&1
PAGES=$(awk '/^page breaks/ { print $NF }' "$OUT/lectra-count.log")
MUPAGES=$(mutool run "$COUNT_SCRIPT" "$BOOK" "$W" "$H" "$EM" 2> /dev/null | tail -1)
if ! [[ $PAGES =~ ^[0-9]+$ ]] || ! [[ $MUPAGES =~ ^[0-9]+$ ]]; then
  echo "epub-breaks: a count failed (see $OUT/lectra-count.log, or run mutool by hand)" >&2
  exit 1
fi

lc_t=() lc_m=() lc_in=() mc_t=() mc_m=() ld_t=() ld_m=() md_t=() md_m=()
for ((round = 1; round <= RUNS; round++)); do
  read -r t m < <(measure "$OUT/lectra-count.log" "$ENGINE" 3 "$BOOK" --view "$VIEW" --breaks)
  lc_t+=("$t") lc_m+=("$m")
  lc_in+=("$(sed -n 's/^page breaks (\([0-9.]*\) ms).*/\1/p' "$OUT/lectra-count.log")")
  read -r t m < <(measure "$OUT/mutool-count.log" mutool run "$COUNT_SCRIPT" "$BOOK" "$W" "$H" "$EM")
  mc_t+=("$t") mc_m+=("$m")
  read -r t m < <(measure "$OUT/lectra-draw.log" "$ENGINE" 3 "$BOOK" --view "$VIEW" --pages "$PAGES")
  ld_t+=("$t") ld_m+=("$m")
  read -r t m < <(measure "$OUT/mutool-draw.log" mutool draw -q -a -r "$DPI" -W "$W" -H "$H" -S "$EM" "$BOOK")
  md_t+=("$t") md_m+=("$m")
done
if printf '%s\n' "${lc_t[@]}" "${mc_t[@]}" "${ld_t[@]}" "${md_t[@]}" | grep -q failed; then
  echo "epub-breaks: a run failed (see the logs in $OUT)" >&2
  exit 1
fi
drawn=$(grep -c '^page [0-9]*:' "$OUT/lectra-draw.log")

lct=$(median "${lc_t[@]}") mct=$(median "${mc_t[@]}") ldt=$(median "${ld_t[@]}") mdt=$(median "${md_t[@]}")
lcm=$(median "${lc_m[@]}") mcm=$(median "${mc_m[@]}") ldm=$(median "${ld_m[@]}") mdm=$(median "${md_m[@]}")
# The time ratios are the medians of each round's ratio: the two runs of a
# round stand next to each other, so that a load coming and going on a
# shared machine weighs on both.
round_ratios() {
  local -n mine=$1 theirs=$2
  local i out=()
  for ((i = 0; i < ${#mine[@]}; i++)); do out+=("$(ratio "${mine[i]}" "${theirs[i]}")"); done
  median "${out[@]}"
}
count_ratio=$(round_ratios lc_t mc_t) draw_ratio=$(round_ratios ld_t md_t)
echo "epub-breaks: $(basename "$BOOK"), view $VIEW (mutool ${W} x ${H} pt, $DPI dpi, font $EM pt), medians of $RUNS interleaved rounds"
echo "pages: lectra $PAGES (drawn $drawn), mutool $MUPAGES; lectra's own count in-process $(median "${lc_in[@]}") ms"
printf '%-22s %10s %10s %7s | %8s %8s %7s\n' "" "lectra ms" "mutool ms" ratio "lec MB" "mu MB" ratio
printf '%-22s %10s %10s %7s | %8s %8s %7s\n' "page count (layout)" "$lct" "$mct" "$count_ratio" \
  "$lcm" "$mcm" "$(ratio "$lcm" "$mcm")"
printf '%-22s %10s %10s %7s | %8s %8s %7s\n' "every page drawn" "$ldt" "$mdt" "$draw_ratio" \
  "$ldm" "$mdm" "$(ratio "$ldm" "$mdm")"
