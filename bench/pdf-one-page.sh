#!/usr/bin/env bash
# One-page PDF files drawn by lectra-pdf, mutool draw and pdftoppm as whole
# processes at the same resolution, in interleaved rounds (each round runs
# every program once, in turn), and the medians of the wall times: into an
# uncompressed PPM file (the drawing and the start-up, no compressor) and
# into a PNG file (lectra-pdf and mutool). Then one run of each to PPM under
# /usr/bin/time for the peak resident set. Prints per file the medians, the
# ratios lectra/mutool and lectra/pdftoppm (below 1: lectra is faster or
# smaller), and whether lectra's PPM page has the size of mutool's. A
# benchmark, never a pass/fail check.
#
# The files: a page of text and a page holding one 322 x 333 8-bit indexed
# Flate image, both written by pdfgen, and the shared corpus's
# minimal-document.pdf when it is there.
#
# usage: bench/pdf-one-page.sh [OUT]
#   OUT  the folder of the files and pictures (default: build/pdf-one-page)
# LECTRA_PDF and PDFGEN name the binaries (default: the release build's),
# LECTRA_CORPUS the corpus folder (default: ../shared/corpus/pdf beside the
# repository or its worktree folder);
# LECTRA_ONE_PAGE_RUNS (default 11, at least 5) is the number of rounds and
# LECTRA_ONE_PAGE_DPI (default 72, mutool's own default) the resolution.
# LECTRA_PDF_BASELINE names another lectra-pdf (an earlier build, copied
# beside the build's resource bundle or given it in LECTRA_PDF_RESOURCES):
# it draws to PPM in the same rounds, and a last line per file gives its
# median and ratio over mutool beside the build's, and whether its PPM
# file has the same bytes.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/pdf-one-page}
RUNS=${LECTRA_ONE_PAGE_RUNS:-11}
DPI=${LECTRA_ONE_PAGE_DPI:-72}
source "$ROOT/bench/support/programs.sh"
LECTRA=$(lectra_bench_program "$ROOT" "${LECTRA_PDF:-}" lectra-pdf)
PDFGEN=$(lectra_bench_program "$ROOT" "${PDFGEN:-}" pdfgen)
BASELINE=${LECTRA_PDF_BASELINE:-}
CORPUS=$(lectra_bench_corpus "$ROOT" "${LECTRA_CORPUS:-}" pdf)

if [ "$RUNS" -lt 5 ]; then RUNS=5; fi
lectra_bench_require pdf-one-page "LECTRA_PDF / PDFGEN / LECTRA_PDF_BASELINE" "lectra-pdf=$LECTRA" "pdfgen=$PDFGEN" \
  ${BASELINE:+"baseline=$BASELINE"} -- mutool pdftoppm python3
mkdir -p "$OUT"

# The text page: lines of the standard fonts over a letter page.
python3 "$ROOT/bench/support/text-page.py" > "$OUT/text.txt"
# The image page: a 322 x 333 picture of 8-bit indices into a 256-colour
# RGB palette, deflated, scaled over the whole letter page.
python3 - > "$OUT/indexed.txt" <<'EOF'
width, height = 322, 333
palette = "".join("%02x%02x%02x" % ((i * 37) % 256, (i * 91 + 40) % 256, (255 - i) % 256) for i in range(256))
rows = bytes(((x * 7 + y * 3) // 5 + (x * y) // 97) % 256 for y in range(height) for x in range(width))
data = "".join("\\x%02x" % b for b in rows)
print("header 1.4")
print("obj 1 0 << /Type /Catalog /Pages 2 0 R >>")
print("obj 2 0 << /Type /Pages /Kids [3 0 R] /Count 1 >>")
print("obj 3 0 << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>")
print("stream 4 0 << >> | raw | q 612 0 0 792 0 0 cm /Im0 Do Q")
print("stream 5 0 << /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace [/Indexed /DeviceRGB 255 <%s>] "
      "/BitsPerComponent 8 /Filter /FlateDecode >> | flate | %s" % (width, height, palette, data))
print("trailer /Root 1 0 R")
print("xref table")
print("startxref")
EOF
files=()
for name in text indexed; do
  if ! "$PDFGEN" "$OUT/$name.txt" "$OUT/$name.pdf"; then
    echo "pdf-one-page: pdfgen could not write $name.pdf" >&2
    exit 1
  fi
  files+=("$OUT/$name.pdf")
done
if [ -n "$CORPUS" ] && [ -f "$CORPUS/minimal-document.pdf" ]; then files+=("$CORPUS/minimal-document.pdf"); fi

# Milliseconds the command takes (bash's own clock: no process to read it),
# or "failed".
elapsed() {
  local start=$EPOCHREALTIME end
  if ! "$@" > /dev/null 2>&1 < /dev/null; then echo failed; return; fi
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
}
# Peak resident set in MB of one run of the program (not a shell function:
# /usr/bin/time starts it itself).
peak() {
  /usr/bin/time -f %M -o "$OUT/peak" "$@" > /dev/null 2>&1 < /dev/null
  awk '{ printf "%.1f\n", $1 / 1024 }' "$OUT/peak"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The "WIDTH HEIGHT" line of a PPM file.
ppm_size() { head -c 64 "$1" | sed -n 2p; }

lectra_ppm() { "$LECTRA" render "$1" --page 1 --dpi "$DPI" -o "$OUT/lectra.ppm"; }
mutool_ppm() { mutool draw -q -r "$DPI" -o "$OUT/mutool.ppm" "$1" 1; }
poppler_ppm() { pdftoppm -r "$DPI" -f 1 -l 1 "$1" "$OUT/pdftoppm"; }
baseline_ppm() { "$BASELINE" render "$1" --page 1 --dpi "$DPI" -o "$OUT/baseline.ppm"; }
lectra_png() { "$LECTRA" render "$1" --page 1 --dpi "$DPI" -o "$OUT/lectra.png"; }
mutool_png() { mutool draw -q -r "$DPI" -o "$OUT/mutool.png" "$1" 1; }

echo "pdf-one-page: $DPI dpi, medians of $RUNS interleaved rounds (ms); ratios are lectra over the peer"
printf '%-22s %8s %8s %8s %7s %7s | %8s %8s %7s | %7s %7s %7s %6s | %s\n' file "lectra" mutool pdftoppm "/mutool" "/pdftop" \
  "lec.png" "mu.png" "/mutool" "MB lec" "MB mu" "MB pop" "/mu" "same size"
for file in "${files[@]}"; do
  lp=() mp=() pp=() lg=() mg=() bp=()
  for ((round = 1; round <= RUNS; round++)); do
    if [ -n "$BASELINE" ]; then bp+=("$(elapsed baseline_ppm "$file")"); fi
    lp+=("$(elapsed lectra_ppm "$file")")
    mp+=("$(elapsed mutool_ppm "$file")")
    pp+=("$(elapsed poppler_ppm "$file")")
    lg+=("$(elapsed lectra_png "$file")")
    mg+=("$(elapsed mutool_png "$file")")
  done
  if printf '%s\n' "${lp[@]}" "${mp[@]}" "${pp[@]}" "${lg[@]}" "${mg[@]}" "${bp[@]}" | grep -q failed; then
    echo "$(basename "$file"): a run failed (run it by hand to see why)"
    continue
  fi
  l=$(median "${lp[@]}") m=$(median "${mp[@]}") p=$(median "${pp[@]}")
  lpng=$(median "${lg[@]}") mpng=$(median "${mg[@]}")
  ml=$(peak "$LECTRA" render "$file" --page 1 --dpi "$DPI" -o "$OUT/lectra.ppm")
  mm=$(peak mutool draw -q -r "$DPI" -o "$OUT/mutool.ppm" "$file" 1)
  mpop=$(peak pdftoppm -r "$DPI" -f 1 -l 1 "$file" "$OUT/pdftoppm")
  poppler_file=$(ls "$OUT"/pdftoppm*.ppm 2>/dev/null | head -1)
  same=no
  if [ "$(ppm_size "$OUT/lectra.ppm")" = "$(ppm_size "$OUT/mutool.ppm")" ]; then same=yes; fi
  printf '%-22s %8s %8s %8s %7s %7s | %8s %8s %7s | %7s %7s %7s %6s | %s (%s, %s, pdftoppm %s)\n' "$(basename "$file")" \
    "$l" "$m" "$p" "$(ratio "$l" "$m")" "$(ratio "$l" "$p")" "$lpng" "$mpng" "$(ratio "$lpng" "$mpng")" \
    "$ml" "$mm" "$mpop" "$(ratio "$ml" "$mm")" "$same" "$(ppm_size "$OUT/lectra.ppm")" "$(ppm_size "$OUT/mutool.ppm")" \
    "$(ppm_size "$poppler_file")"
  rm -f "$OUT"/pdftoppm*.ppm
  if [ -n "$BASELINE" ]; then
    b=$(median "${bp[@]}")
    bytes=differ
    if cmp -s "$OUT/baseline.ppm" "$OUT/lectra.ppm"; then bytes=same; fi
    printf '  baseline %8s ms, %s over mutool (this build %s); this build over the baseline %s; PPM bytes %s\n' \
      "$b" "$(ratio "$b" "$m")" "$(ratio "$l" "$m")" "$(ratio "$l" "$b")" "$bytes"
  fi
done
