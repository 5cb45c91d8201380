#!/usr/bin/env bash
# Two builds of lectra-pdf drawing the same pages: every page of every PDF of
# the shared corpus and of the test fixtures (tests/data/pdf and its folders)
# drawn by both to PPM at 150 dpi and compared byte for byte. A speed change
# that keeps its pixels shows no page that differs. Prints each page that
# differs or that one build draws and the other does not, then the count of
# pages compared; exits 1 when any differs.
#
# usage: bench/pdf-same-pixels.sh BASELINE [FOLDER...]
#   BASELINE  the other lectra-pdf (an earlier build, e.g. main's)
#   FOLDER    folders of PDF files drawn instead of the corpus and fixtures
# LECTRA_PDF names this build's lectra-pdf (default: the release build's),
# LECTRA_CORPUS the corpus folder (default: ../shared/corpus/pdf beside the
# repository or its worktree folder), LECTRA_MAX_PAGES the most pages drawn
# a file (default: every page).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/support/programs.sh"
if [ $# -lt 1 ]; then
  sed -n '2,/^set /p' "$0" | sed '$d' >&2
  exit 2
fi
BASELINE=$1
shift
OURS=$(lectra_bench_program "$ROOT" "${LECTRA_PDF:-}" lectra-pdf)
lectra_bench_require pdf-same-pixels "LECTRA_PDF" "lectra-pdf=$OURS" "baseline=$BASELINE" -- qpdf cmp

FOLDERS=("$@")
if [ ${#FOLDERS[@]} -eq 0 ]; then
  CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" pdf)
  [ -n "$CORPUS" ] && FOLDERS+=("$CORPUS")
  while IFS= read -r folder; do FOLDERS+=("$folder"); done < <(find "$ROOT/tests/data/pdf" -type d | sort)
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

compared=0
differ=0
for folder in "${FOLDERS[@]}"; do
  for file in "$folder"/*.pdf; do
    [ -f "$file" ] || continue
    # qpdf counts the pages of a damaged file as it can (at least one).
    pages=$(qpdf --show-npages "$file" 2>/dev/null | tail -n 1)
    [[ $pages =~ ^[0-9]+$ ]] && [ "$pages" -gt 0 ] || pages=1
    [ -n "${LECTRA_MAX_PAGES:-}" ] && [ "$pages" -gt "$LECTRA_MAX_PAGES" ] && pages=$LECTRA_MAX_PAGES
    for ((page = 1; page <= pages; ++page)); do
      "$BASELINE" render "$file" --page "$page" --dpi 150 --format ppm -o "$WORK/before.ppm" >/dev/null 2>&1
      before=$?
      "$OURS" render "$file" --page "$page" --dpi 150 --format ppm -o "$WORK/after.ppm" >/dev/null 2>&1
      after=$?
      compared=$((compared + 1))
      if [ $before -ne $after ]; then
        echo "differs: $file page $page (exit $before before, $after after)"
        differ=$((differ + 1))
      elif [ $before -eq 0 ] && ! cmp -s "$WORK/before.ppm" "$WORK/after.ppm"; then
        echo "differs: $file page $page"
        differ=$((differ + 1))
      fi
      rm -f "$WORK/before.ppm" "$WORK/after.ppm"
    done
  done
done
echo "pages compared: $compared, differing: $differ"
[ $differ -eq 0 ]
