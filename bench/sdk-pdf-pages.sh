#!/usr/bin/env bash
# Opens every PDF file of the shared corpus through the SDK's PDF engine
# (lectra-engine, type 1) as the reader does, on the phone (375 x 667 points
# at scale 2) and the tablet (768 x 1024 at scale 2): the table of contents
# is built and the first three pages, stepped with "next", are written as
# PNG. The report gives per file and device the open result, the page count,
# the entries of the contents, the milliseconds to open, to build the
# contents and per page, and each page's pixel size; the pictures are for a
# look by eye. A benchmark, never a pass/fail check.
#
# usage: bench/sdk-pdf-pages.sh [CORPUS [OUT]]
#   CORPUS  the folder of PDF files (default: ../shared/corpus/pdf beside the
#           repository); read in place, never copied
#   OUT     the folder of the report and pages (default: build/sdk-pdf-pages)
# LECTRA_ENGINE names the lectra-engine binary (default: the release build's,
# else the test build's).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=${1:-$ROOT/../shared/corpus/pdf}
OUT=${2:-$ROOT/build/sdk-pdf-pages}
PAGES=3
LIMIT=120  # seconds one run may take

if [ ! -d "$CORPUS" ]; then
  echo "sdk-pdf-pages: no corpus folder at $CORPUS (give its path as the first argument)" >&2
  exit 1
fi
source "$ROOT/bench/support/programs.sh"
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
if [ -z "$ENGINE" ] || [ ! -x "$ENGINE" ]; then
  echo "sdk-pdf-pages: build lectra-engine first (or name it in LECTRA_ENGINE)" >&2
  exit 1
fi
mkdir -p "$OUT"

# The user passwords of the corpus's encrypted files (from its README),
# handed over in the environment as the command asks.
password_of() {
  case "$1" in
    libreoffice-writer-password.pdf) echo "openpassword" ;;
    *) echo "" ;;
  esac
}

REPORT="$OUT/report.md"
{
  echo "# PDF files through the SDK's engine"
  echo
  echo "- lectra-engine: $ENGINE; contents built, $PAGES pages stepped with next (fit 0, the whole page)"
  echo "- corpus: $CORPUS; run on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores"
  echo "- times are wall-clock milliseconds measured inside the command"
  echo
  echo "| file | device | open result | pages | entries | open ms | contents ms | page 1 | page 2 | page 3 |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
} >"$REPORT"

FILES=0
OPENED=0
for pdf in "$CORPUS"/*.pdf; do
  [ -e "$pdf" ] || continue
  FILES=$((FILES + 1))
  base=$(basename "$pdf" .pdf)
  password=$(password_of "$(basename "$pdf")")
  for profile in phone-667 tablet; do
    pages="$OUT/$base-$profile"
    log="$OUT/$base-$profile.log"
    rm -rf "$pages"
    mkdir -p "$pages"
    if [ -n "$password" ]; then
      LECTRA_PASSWORD=$password timeout "$LIMIT" "$ENGINE" 1 "$pdf" --profile "$profile" --pages "$PAGES" \
        --out "$pages" --contents --info </dev/null >"$log" 2>&1
    else
      env -u LECTRA_PASSWORD timeout "$LIMIT" "$ENGINE" 1 "$pdf" --profile "$profile" --pages "$PAGES" \
        --out "$pages" --contents --info </dev/null >"$log" 2>&1
    fi
    status=$?
    result=$(sed -n 's/^open result: //p' "$log")
    if [ $status -eq 124 ]; then result="timed out"; fi
    if [ "$result" = 1 ]; then OPENED=$((OPENED + 1)); fi
    count=$(sed -n 's/^pages: //p' "$log")
    opened=$(awk '/^opened /{ for (i = 1; i <= NF; ++i) if ($i == "ms") print $(i - 1) }' "$log")
    read -r entries contents < <(awk '/^contents: /{ print $2, $(NF - 1) }' "$log")
    cells=()
    for step in $(seq 1 "$PAGES"); do
      # "page K: page P, W x H pixels, T ms" becomes "W x H, T ms".
      cells+=("$(awk -v k="$step" '$1 == "page" && $2 == k ":" {
          sub(/^[^,]*, /, ""); sub(/ pixels/, ""); print; exit }' "$log")")
    done
    echo "| $base | $profile | ${result:--} | ${count:--} | ${entries:--} | ${opened:--} | ${contents:--} |" \
         "${cells[0]:--} | ${cells[1]:--} | ${cells[2]:--} |" >>"$REPORT"
  done
done

{
  echo
  echo "Opened $OPENED of $((2 * FILES)) runs over $FILES files. Pages: $OUT/<file>-<device>/pageNNNN.png;" \
       "each run's output in $OUT/<file>-<device>.log."
} >>"$REPORT"
cat "$REPORT"
