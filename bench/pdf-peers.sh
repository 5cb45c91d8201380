#!/usr/bin/env bash
# Renders page 1 of every PDF file of the shared corpus at 150 dpi with
# lectra-pdf, mutool draw and pdftoppm, one after the other as whole
# processes, and writes a report: per file the outcome and wall time of each
# program, the time ratios lectra/mutool and lectra/pdftoppm, the share of
# pixels that differ from each peer over the common area, whether the two
# peers agree with each other and whether lectra agrees with them (judged
# as `lectra-pdf judge` judges: after a light blur, lectra may differ from
# each peer no more than the peers differ from each other plus a small
# margin), and a side-by-side picture of the three renderings; then the
# totals. A benchmark, never a pass/fail check.
#
# usage: bench/pdf-peers.sh [FOLDER [OUT]]
#   FOLDER  any folder of PDF files (default: the shared corpus,
#           ../shared/corpus/pdf beside the repository); read in place,
#           never copied
#   OUT     the folder of the report and pictures (default: build/pdf-peers)
# LECTRA_PDF names the lectra-pdf binary (default: the release build's, else
# the test build's). LECTRA_PEERS_RUNS (default 3) runs each program that
# many times a file and takes the median wall time, since one run on a
# shared machine says little; pin the script to a core (taskset -c N) for
# steadier figures.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=${1:-$ROOT/../shared/corpus/pdf}
OUT=${2:-$ROOT/build/pdf-peers}
DPI=150
LIMIT=120  # seconds a program may take for one file
RUNS=${LECTRA_PEERS_RUNS:-3}

if [ ! -d "$CORPUS" ]; then
  echo "pdf-peers: no corpus folder at $CORPUS (give its path as the first argument)" >&2
  exit 1
fi
LECTRA=${LECTRA_PDF:-}
for candidate in "$ROOT/build/release/tools/lectra-pdf/lectra-pdf" "$ROOT/build/test/tools/lectra-pdf/lectra-pdf"; do
  if [ -z "$LECTRA" ] && [ -x "$candidate" ]; then LECTRA=$candidate; fi
done
if [ -z "$LECTRA" ] || [ ! -x "$LECTRA" ]; then
  echo "pdf-peers: build lectra-pdf first (or name it in LECTRA_PDF)" >&2
  exit 1
fi
for tool in mutool pdftoppm; do
  if ! command -v "$tool" >/dev/null; then
    echo "pdf-peers: $tool is missing (bash scripts/install-deps.sh)" >&2
    exit 1
  fi
done
mkdir -p "$OUT"

# The user passwords of the corpus's encrypted files (from its README).
password_of() {
  case "$1" in
    libreoffice-writer-password.pdf) echo "openpassword" ;;
    *) echo "" ;;
  esac
}
# Differences that come from parts not built yet.
known_gap() {
  case "$1" in
    annotated_pdf.pdf) echo "annotation appearances" ;;
    pdflatex-forms.pdf) echo "annotation appearances (form fields)" ;;
    *) echo "" ;;
  esac
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# run NAME PNG COMMAND...: runs the command under the time limit RUNS times
# (once when it does not draw) and sets OUTCOME from the first run and
# SECONDS_TAKEN to the median wall time.
run() {
  local name=$1 png=$2
  shift 2
  rm -f "$png"
  local start end log status times=() i
  log="$OUT/$name.log"
  for ((i = 0; i < RUNS; ++i)); do
    start=$(now)
    timeout "$LIMIT" "$@" >"$log" 2>&1
    status=$?
    end=$(now)
    times+=("$(elapsed "$start" "$end")")
    if [ $status -ne 0 ] || [ ! -s "$png" ]; then break; fi
  done
  SECONDS_TAKEN=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  if [ $status -eq 124 ]; then
    OUTCOME="timed out"
  elif [ $status -eq 0 ] && [ -s "$png" ]; then
    OUTCOME="rendered"
  elif grep -qi "password" "$log"; then
    OUTCOME="password needed"
  else
    OUTCOME="failed"
  fi
}

REPORT="$OUT/report.md"
{
  echo "# Page 1 at $DPI dpi: lectra-pdf beside mutool and pdftoppm"
  echo
  echo "- lectra-pdf: $LECTRA (render flags 14, the SDK's)"
  echo "- $(mutool -v 2>&1 | head -1)"
  echo "- $(pdftoppm -v 2>&1 | head -1)"
  echo "- corpus: $CORPUS; run on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores; times are medians of $RUNS runs"
  echo
  echo "| file | lectra | mutool | pdftoppm | lectra s | mutool s | pdftoppm s | lectra/mutool | lectra/pdftoppm | differs from mutool | differs from pdftoppm | peers agree | lectra agrees | not built yet |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
} >"$REPORT"

RATIOS_MUTOOL=()
RATIOS_POPPLER=()
TOTAL=(0 0 0)
COUNT=(0 0 0)
FILES=0
PEERS_AGREE=0
LECTRA_AGREES=0
for pdf in "$CORPUS"/*.pdf; do
  [ -e "$pdf" ] || continue
  FILES=$((FILES + 1))
  base=$(basename "$pdf" .pdf)
  password=$(password_of "$(basename "$pdf")")
  own="$OUT/$base-lectra.png"
  mu="$OUT/$base-mutool.png"
  pp="$OUT/$base-pdftoppm.png"

  # lectra-pdf takes the password from its environment, not its command line.
  LECTRA_PDF_PASSWORD=$password run "$base-lectra" "$own" "$LECTRA" render "$pdf" --page 1 --dpi "$DPI" -o "$own"
  o1=$OUTCOME t1=$SECONDS_TAKEN
  run "$base-mutool" "$mu" mutool draw -q -r "$DPI" -p "$password" -o "$mu" "$pdf" 1
  o2=$OUTCOME t2=$SECONDS_TAKEN
  if [ -n "$password" ]; then
    run "$base-pdftoppm" "$pp" pdftoppm -png -r "$DPI" -f 1 -l 1 -singlefile -upw "$password" "$pdf" "${pp%.png}"
  else
    run "$base-pdftoppm" "$pp" pdftoppm -png -r "$DPI" -f 1 -l 1 -singlefile "$pdf" "${pp%.png}"
  fi
  o3=$OUTCOME t3=$SECONDS_TAKEN

  i=0
  for outcome in "$o1" "$o2" "$o3"; do
    if [ "$outcome" = rendered ]; then COUNT[$i]=$((COUNT[$i] + 1)); fi
    i=$((i + 1))
  done
  r1="-" r2="-" d1="-" d2="-"
  if [ "$o1" = rendered ] && [ "$o2" = rendered ]; then
    r1=$(ratio "$t1" "$t2")
    RATIOS_MUTOOL+=("$r1")
    d1=$("$LECTRA" compare "$own" "$mu" 2>/dev/null || echo "-")
  fi
  if [ "$o1" = rendered ] && [ "$o3" = rendered ]; then
    r2=$(ratio "$t1" "$t3")
    RATIOS_POPPLER+=("$r2")
    d2=$("$LECTRA" compare "$own" "$pp" 2>/dev/null || echo "-")
  fi
  if [ "$o1" = rendered ] && [ "$o2" = rendered ] && [ "$o3" = rendered ]; then
    TOTAL[0]=$(awk -v a="${TOTAL[0]}" -v b="$t1" 'BEGIN { print a + b }')
    TOTAL[1]=$(awk -v a="${TOTAL[1]}" -v b="$t2" 'BEGIN { print a + b }')
    TOTAL[2]=$(awk -v a="${TOTAL[2]}" -v b="$t3" 'BEGIN { print a + b }')
  fi
  # Judged where both peers drew the page; a page lectra refused or could
  # not draw does not agree.
  peers="-" agrees="-"
  if [ "$o2" = rendered ] && [ "$o3" = rendered ]; then
    if [ "$o1" = rendered ]; then
      read -r _ _ _ peers agrees < <("$LECTRA" judge "$own" "$mu" "$pp" 2>/dev/null || echo "- - - - -")
    else
      read -r _ _ _ peers _ < <("$LECTRA" judge "$mu" "$mu" "$pp" 2>/dev/null || echo "- - - - -")
      agrees=disagree
    fi
    if [ "$peers" = agree ]; then
      PEERS_AGREE=$((PEERS_AGREE + 1))
      if [ "$agrees" = agree ]; then LECTRA_AGREES=$((LECTRA_AGREES + 1)); fi
    fi
  fi
  "$LECTRA" side "$OUT/$base-side.png" "$own" "$mu" "$pp" >/dev/null 2>&1
  echo "| $base | $o1 | $o2 | $o3 | $t1 | $t2 | $t3 | $r1 | $r2 | $d1 | $d2 | $peers | $agrees | $(known_gap "$(basename "$pdf")") |" >>"$REPORT"
done

median() {
  if [ $# -eq 0 ]; then echo "-"; return; fi
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
{
  echo
  echo "Totals over $FILES files:"
  echo
  echo "- rendered: lectra-pdf ${COUNT[0]}, mutool ${COUNT[1]}, pdftoppm ${COUNT[2]}"
  echo "- median time ratio: lectra/mutool $(median "${RATIOS_MUTOOL[@]}"), lectra/pdftoppm $(median "${RATIOS_POPPLER[@]}")"
  echo "- total time where all three rendered: lectra ${TOTAL[0]} s, mutool ${TOTAL[1]} s, pdftoppm ${TOTAL[2]} s;" \
       "ratios $(ratio "${TOTAL[0]}" "${TOTAL[1]}") and $(ratio "${TOTAL[0]}" "${TOTAL[2]}")"
  echo "- pixel differences: the share of pixels of the common area whose grey levels differ by more than 64"
  echo "- the peers agree on $PEERS_AGREE files; lectra agrees with them on $LECTRA_AGREES of those"
  echo "- side-by-side pictures (lectra, mutool, pdftoppm): $OUT/*-side.png"
} >>"$REPORT"
cat "$REPORT"
