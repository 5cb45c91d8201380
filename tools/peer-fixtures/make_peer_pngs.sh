#!/usr/bin/env bash
# Draws every fixture of tests/data/pdf/peers with lectra-pdf at 144 dpi into
# NAME.png beside it (the reviewed pictures), and prints for each how it is
# judged against mutool and pdftoppm (see `lectra-pdf judge`): the blurred
# differences (peers from each other, lectra from pdftoppm, lectra from
# mutool), whether the peers agree and whether lectra agrees with them.
# Look at each picture before committing it.
#
# usage: tools/peer-fixtures/make_peer_pngs.sh [LECTRA-PDF]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LECTRA=${1:-$ROOT/build/test/tools/lectra-pdf/lectra-pdf}
FOLDER=$ROOT/tests/data/pdf/peers
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for pdf in "$FOLDER"/*.pdf; do
  name=$(basename "$pdf" .pdf)
  "$LECTRA" render "$pdf" --page 1 --dpi 144 -o "$FOLDER/$name.png"
  rm -f "$WORK/pp.png" "$WORK/mu.png"
  # A damaged file one reference gives up on is judged against the other
  # alone; a reference that reports the damage it read past has drawn.
  pdftoppm -q -r 144 -f 1 -l 1 -singlefile -png "$pdf" "$WORK/pp" || true
  mutool draw -q -r 144 -o "$WORK/mu.png" "$pdf" 1 2>/dev/null || true
  [ -s "$WORK/pp.png" ] || cp "$WORK/mu.png" "$WORK/pp.png"
  [ -s "$WORK/mu.png" ] || cp "$WORK/pp.png" "$WORK/mu.png"
  echo "$name $("$LECTRA" judge "$FOLDER/$name.png" "$WORK/pp.png" "$WORK/mu.png")"
done
