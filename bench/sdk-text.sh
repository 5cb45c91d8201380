#!/usr/bin/env bash
# The text of PDF pages through the SDK's PDF engine (lectra-engine, type 1,
# --text: page 1's whole-page selection) beside `mutool draw -F txt` of the
# same page, for every PDF file of the shared corpus: both texts are written
# side by side for a look by eye, with their times and word counts. Then a
# generated book of 200 pages is searched for a word on every page through
# the engine (--search: every page's text extracted, searched and its hits
# cut into excerpts) and extracted whole by mutool, with the ratio of the
# two times. Last, every EPUB book of the shared corpus is searched whole for
# a common word through the SDK's EPUB engine (type 3), with its hit count
# and time. A look, never a pass/fail check.
#
# usage: bench/sdk-text.sh [CORPUS [OUT]]
#   CORPUS  the folder of PDF files (default: ../shared/corpus/pdf beside the
#           repository); read in place
#   OUT     the folder of the report and texts (default: build/sdk-text)
# LECTRA_EPUB_CORPUS names the folder of EPUB books (default: the epub
# folder beside CORPUS); LECTRA_EPUB_WORD the word sought (default "the").
# LECTRA_ENGINE names the lectra-engine binary (default: the release build's,
# else the test build's).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=${1:-$ROOT/../shared/corpus/pdf}
OUT=${2:-$ROOT/build/sdk-text}
LIMIT=300

source "$ROOT/bench/support/programs.sh"
ENGINE=$(lectra_bench_program "$ROOT" "${LECTRA_ENGINE:-}" lectra-engine)
if [ -z "$ENGINE" ] || [ ! -x "$ENGINE" ]; then
  echo "sdk-text: build lectra-engine first (or name it in LECTRA_ENGINE)" >&2
  exit 1
fi
if ! command -v mutool >/dev/null; then
  echo "sdk-text: mutool (mupdf-tools) is needed for the comparison" >&2
  exit 1
fi
mkdir -p "$OUT"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

REPORT="$OUT/report.md"
{
  echo "# Page text through the SDK's PDF engine beside mutool"
  echo
  echo "- lectra-engine: $ENGINE; mutool: $(command -v mutool); run on $(date -u +%Y-%m-%dT%H:%MZ)"
  echo "- times are wall-clock milliseconds of the whole command (start-up, open, page 1 drawn and read)"
  echo
  echo "| file | engine ms | engine words | mutool ms | mutool words | texts |"
  echo "|---|---|---|---|---|---|"
} >"$REPORT"

if [ -d "$CORPUS" ]; then
  for pdf in "$CORPUS"/*.pdf; do
    name=$(basename "$pdf" .pdf)
    password=""
    [ "$name" = libreoffice-writer-password ] && password=openpassword
    start=$(now_ms)
    LECTRA_PASSWORD=$password timeout "$LIMIT" "$ENGINE" 1 "$pdf" --view 612x792@1 --text </dev/null 2>/dev/null |
      sed -n '/^text: /,$p' | sed '/^text: nothing$/d' | sed '1s/^text: "//' | sed -n '/" \[/{s/" \[.*//;p;q;};p' >"$OUT/$name.engine.txt"
    engine_ms=$(( $(now_ms) - start ))
    start=$(now_ms)
    timeout "$LIMIT" mutool draw -q -F txt -o "$OUT/$name.mutool.txt" ${password:+-p "$password"} "$pdf" 1 2>/dev/null
    mutool_ms=$(( $(now_ms) - start ))
    echo "| $name | $engine_ms | $(wc -w <"$OUT/$name.engine.txt") | $mutool_ms | $(wc -w <"$OUT/$name.mutool.txt" 2>/dev/null || echo 0) | $name.engine.txt, $name.mutool.txt |" >>"$REPORT"
  done
else
  echo "sdk-text: no corpus folder at $CORPUS; only the generated book is measured" >&2
fi

# A generated book: 200 pages of 40 lines, the word "needle" once a page.
BOOK="$OUT/generated-200.pdf"
python3 - "$BOOK" <<'PY'
import sys
pages, objects = 200, []
line = "The quick brown fox jumps over the lazy dog while reading a long book"
def add(body):
    objects.append(body)
    return len(objects)
add("<< /Type /Catalog /Pages 2 0 R >>")
add(None)
font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
kids = []
for p in range(pages):
    rows = ["BT /F1 10 Tf 40 760 Td 12 TL"]
    for i in range(40):
        text = line if i != p % 40 else line.replace("fox", "needle")
        rows.append("(%s) Tj T*" % text)
    rows.append("ET")
    content = "\n".join(rows).encode()
    c = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    kids.append(add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>" % (font, c)))
objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % k for k in kids), pages)
out, offsets = bytearray(b"%PDF-1.4\n"), []
for n, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % n + (body if isinstance(body, bytes) else body.encode()) + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer << /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
start=$(now_ms)
hits=$(timeout "$LIMIT" "$ENGINE" 1 "$BOOK" --view 612x792@1 --search needle </dev/null 2>/dev/null | sed -n 's/^search: \([0-9]*\) hits/\1/p')
engine_ms=$(( $(now_ms) - start ))
start=$(now_ms)
timeout "$LIMIT" mutool draw -q -F txt -o "$OUT/generated-200.mutool.txt" "$BOOK" 2>/dev/null
mutool_ms=$(( $(now_ms) - start ))
found=$(grep -o needle "$OUT/generated-200.mutool.txt" | wc -l)
{
  echo
  echo "## A generated book of 200 pages"
  echo
  echo "- engine, every page searched for \"needle\": $hits hits in $engine_ms ms"
  echo "- mutool, every page's text: $found occurrences in $mutool_ms ms"
  echo "- engine / mutool: $(python3 -c "print(round($engine_ms / max($mutool_ms, 1), 2))")"
} >>"$REPORT"

# EPUB books searched whole, page by page, at a phone's page size; the hits
# and their excerpts are kept for a look.
EPUB_CORPUS=${LECTRA_EPUB_CORPUS:-$(dirname "$CORPUS")/epub}
WORD=${LECTRA_EPUB_WORD:-the}
if [ -d "$EPUB_CORPUS" ]; then
  {
    echo
    echo "## EPUB books searched for \"$WORD\" through the SDK's EPUB engine"
    echo
    echo "| book | ms | hits | hits file |"
    echo "|---|---|---|---|"
  } >>"$REPORT"
  for epub in "$EPUB_CORPUS"/*.epub; do
    name=$(basename "$epub" .epub)
    start=$(now_ms)
    timeout "$LIMIT" "$ENGINE" 3 "$epub" --profile phone667 --search "$WORD" </dev/null 2>/dev/null >"$OUT/$name.epub-search.txt"
    epub_ms=$(( $(now_ms) - start ))
    hits=$(sed -n 's/^search: \([0-9]*\) hits/\1/p' "$OUT/$name.epub-search.txt")
    echo "| $name | $epub_ms | ${hits:-none (stopped)} | $name.epub-search.txt |" >>"$REPORT"
  done
else
  echo "sdk-text: no EPUB corpus at $EPUB_CORPUS" >&2
fi
cat "$REPORT"
