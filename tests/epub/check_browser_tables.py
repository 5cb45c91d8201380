#!/usr/bin/env python3
"""Compares the table cells Lectra draws for tables.epub with the cells a
browser lays out for the same chapters.

    check_browser_tables.py LECTRA_EPUB TABLES_EPUB

Lectra's side: `lectra-epub pages` draws every chapter on a 400 x 300 pixel
page with 20-pixel margins (a table space of 360 pixels); the cells of the
compared chapters carry 2-pixel red borders, and each cell is found in the
PNG as a region of non-red pixels closed by red ones, grown by the border
width (the border lies inside the cell's rectangle, as a browser's
border-box does).

The browser's side: headless Chromium loads the same chapters' bodies as
plain HTML in one page (one browser start for all of them), each in a box
360 pixels wide, in DejaVu Sans at 16 pixels (Lectra's 12 points at 96
dots per inch, in the font lectra-epub registers), and a script writes
every cell's getBoundingClientRect as JSON into the page, which
`--dump-dom` prints. The page may load nothing (a content security policy
of "default-src 'none'"), host names do not resolve, and the profile is a
fresh temporary folder that is removed.

The harness page evens out two things the chapters do not decide and the
browser's default style sheet does differently from Lectra's: cells get no
padding (Lectra's default sheet gives them none, a browser 1 pixel), and a
table fills its box (Lectra's columns always share the whole table space;
a browser shrinks a table without a width to its content).

What is compared, chapter by chapter, cell by cell in reading order (the
bordered cells of "spans", "widths", "align" and "minwidths"):
- the number of cells and each table's grid: the column and row lines each
  cell starts and ends on (a colspan over the two cells below it, a rowspan
  pushing the next row's cell into the second column);
- every cell edge that the table's own edges or a cell's CSS percentage
  decide (30 % and 70 %, 50 % and none), within 1 pixel: Lectra places
  edges in fractions of a pixel and its borders are found in whole pixels
  (an edge between pixels is drawn anti-aliased), and its percents may add
  up to a little over 100 (361 against 360 in "minwidths").
Vertical positions count only as the grid's row lines: Lectra's line height
is its own, not the browser's "normal".

Printed, not compared: splits between columns that no percentage decides.
Lectra sizes those by design otherwise than a browser: a text weighs the
font size times its character count plus 2 (not its measured glyphs), a
column's weight is the sum of its cells' weights over the rows (a spanning
cell's times its row span) where a browser takes the widest content, no
column gets less than a fifteenth of the weight, and an image 1 pixel wide
or less weighs 10 times the font size. "a" beside "b" splits at 180 against
the browser's 177.7, "tall" beside "one" and "two" at 196 against 166.2, a
2-pixel image beside a 99-pixel one at 24 against 19.8, a 1-pixel one at
222 against 16.7.

Not compared at all, because Lectra lays them out otherwise on purpose: a
row over a page break (the browser has no pages), a table in a cell (laid
out after its table, in its box), a colspan of 2147483647 (the grid stops
at 1000 columns, so the cell after it is not laid out), the height of a
spanning cell's last row (raised to the cell's whole content height), and
floats (the text beside a floated image starts 10 pixels past it whatever
its margin).

Exit status: 0 when the geometry agrees, 1 with each difference listed, 77
(skipped) when Chromium is not installed.
"""
import html
import json
import os
import re
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

from browser_harness import first_page, lectra_pages, read_png, run_chromium, start

PAGE_WIDTH, PAGE_HEIGHT, MARGIN = 400, 300, 20
TABLE_SPACE = PAGE_WIDTH - 2 * MARGIN
BORDER = 2
FONT_PX = 16

EDGE_TOLERANCE = 1.0

XHTML = "{http://www.w3.org/1999/xhtml}"
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}

# The chapters compared, by their spine positions in tables.epub.
COMPARED = {"spans": 1, "widths": 2, "align": 3, "minwidths": 11}


def is_red(rgb):
    """Border ink: red, or red over white at a quarter's cover or more
    (edges that fall between pixels are drawn anti-aliased)."""
    r, g, b = rgb
    return r > 0xC0 and r - max(g, b) >= 0x30


def lectra_cells(rows):
    """Cells as [x0, x1, y0, y1] in table-space coordinates: each region of
    non-red pixels that red closes on every side (the region reaching the
    page's edge is the outside), grown by the border width."""
    height, width = len(rows), len(rows[0])
    red = [[is_red(p) for p in row] for row in rows]
    seen = [[False] * width for _ in range(height)]
    cells = []
    for sy in range(height):
        for sx in range(width):
            if red[sy][sx] or seen[sy][sx]:
                continue
            stack, seen[sy][sx] = [(sx, sy)], True
            x0 = x1 = sx
            y0 = y1 = sy
            outside = False
            while stack:
                x, y = stack.pop()
                x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
                if x in (0, width - 1) or y in (0, height - 1):
                    outside = True
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < width and 0 <= ny < height and not red[ny][nx] and not seen[ny][nx]:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            if not outside:
                cells.append([x0 - BORDER - MARGIN, x1 + 1 + BORDER - MARGIN,
                              y0 - BORDER - MARGIN, y1 + 1 + BORDER - MARGIN])
    return sorted(cells, key=lambda c: (c[2], c[0]))


def chapter_body(book, name):
    """The inner markup of a chapter's body, as HTML."""
    with zipfile.ZipFile(book) as z:
        root = ET.fromstring(z.read("OEBPS/text/%s.xhtml" % name))
    body = root.find(XHTML + "body")
    ET.register_namespace("", XHTML[1:-1])
    text = html.escape(body.text or "", quote=False)
    text += "".join(ET.tostring(child, encoding="unicode") for child in body)
    # Plain HTML: no namespace declarations, and only void elements closed
    # by "/>" (an HTML parser reads "<td/>" as an open cell).
    text = re.sub(r' xmlns(:\w+)?="[^"]*"', "", text)
    return re.sub(r"<(\w+)([^<>]*?)\s*/>",
                  lambda m: m.group(0) if m.group(1).lower() in VOID else "<%s%s></%s>" % (
                      m.group(1), m.group(2), m.group(1)), text)


HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<style>
body { margin: 0; font-family: "DejaVu Sans"; font-size: %(font)dpx }
section { width: %(space)dpx; margin: 0 0 40px 0 }
table { width: 100%%; margin: 0 }
td, th { padding: 0 }
</style></head><body>
%(sections)s
<pre id="geometry"></pre>
<script>
// The font is there when text in it measures otherwise than in the
// fallback alone.
const context = document.createElement("canvas").getContext("2d");
const measure = font => { context.font = font; return context.measureText("tall one two").width; };
const out = {fontReady: measure("%(font)dpx 'DejaVu Sans', monospace") != measure("%(font)dpx monospace"),
             chapters: {}};
for (const section of document.querySelectorAll("section")) {
  const origin = section.getBoundingClientRect();
  const tables = [...section.querySelectorAll("table")];
  out.chapters[section.dataset.name] = [...section.querySelectorAll("td, th")].map(cell => {
    const box = cell.getBoundingClientRect();
    return {text: cell.textContent.trim(), bordered: parseFloat(getComputedStyle(cell).borderTopWidth) > 0,
            percent: cell.style.width.endsWith("%%"), table: tables.indexOf(cell.closest("table")),
            x0: box.left - origin.left, x1: box.right - origin.left,
            y0: box.top - origin.top, y1: box.bottom - origin.top};
  });
}
document.getElementById("geometry").textContent = JSON.stringify(out);
</script></body></html>
"""


def browser_cells(chromium, book, folder):
    sections = "\n".join('<section data-name="%s">%s</section>' % (name, chapter_body(book, name))
                         for name in COMPARED)
    page = os.path.join(folder, "tables.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(HARNESS % {"font": FONT_PX, "space": TABLE_SPACE, "sections": sections})
    dom = run_chromium(chromium, folder, page, ["--dump-dom"])
    found = re.search(r'<pre id="geometry">(.*?)</pre>', dom.decode("utf-8", "replace"), re.S)
    if not found:
        raise RuntimeError("chromium printed no geometry")
    result = json.loads(found.group(1).replace("&quot;", '"').replace("&lt;", "<")
                        .replace("&gt;", ">").replace("&amp;", "&"))
    if not result["fontReady"]:
        raise RuntimeError("the browser has no DejaVu Sans (Debian package fonts-dejavu-core)")
    return result["chapters"]


def grid_lines(values):
    """The distinct values, those within 1.5 pixels of one another counted
    as one (a border edge between pixels is drawn on either)."""
    lines = []
    for v in sorted(values):
        if not lines or v - lines[-1] > 1.5:
            lines.append(v)
    return lines


def grid(cells):
    """Each cell as the column and row lines it starts and ends on."""
    columns = grid_lines(v for c in cells for v in c[0:2])
    rows = grid_lines(v for c in cells for v in c[2:4])

    def line(lines, v):
        return min(range(len(lines)), key=lambda i: abs(lines[i] - v))
    return [(line(columns, c[0]), line(columns, c[1]), line(rows, c[2]), line(rows, c[3])) for c in cells]


def compare(name, lectra, browser):
    """Differences between the two layouts of one chapter, and a table of
    the figures."""
    problems, figures = [], []
    # Lectra's side sees only the cells with borders; cells are matched in
    # reading order (by top, then left).
    every = browser
    browser = sorted((c for c in every if c["bordered"]), key=lambda c: (round(c["y0"], 1), c["x0"]))
    if len(lectra) != len(browser):
        return (["%s: Lectra draws %d cells, the browser lays out %d" % (name, len(lectra), len(browser))],
                figures)
    # The grid of each table on its own.
    ours_grid, theirs_grid = [None] * len(lectra), [None] * len(lectra)
    for table in {c["table"] for c in browser}:
        members = [i for i, c in enumerate(browser) if c["table"] == table]
        for i, g in zip(members, grid([lectra[i] for i in members])):
            ours_grid[i] = g
        for i, g in zip(members, grid([[browser[i][k] for k in ("x0", "x1", "y0", "y1")] for i in members])):
            theirs_grid[i] = g
    for i, (ours, theirs) in enumerate(zip(lectra, browser)):
        label = theirs["text"][:6] or "#%d" % (i + 1)
        if ours_grid[i] != theirs_grid[i]:
            problems.append("%s: cell %s stands on columns %d-%d and rows %d-%d of its table, "
                            "in the browser on %d-%d and %d-%d" % ((name, label) + ours_grid[i] + theirs_grid[i]))
        for side, index in (("left", 0), ("right", 1)):
            edge = theirs["x1" if index else "x0"]
            inner = 0.5 < edge < TABLE_SPACE - 0.5
            # An inner edge that no cell's percentage decides follows from
            # the contents' widths.
            decided = not inner or any(
                c["percent"] and c["table"] == theirs["table"] and
                (abs(c["x0"] - edge) < 0.5 or abs(c["x1"] - edge) < 0.5) for c in every)
            difference = ours[index] - edge
            figures.append("%-9s %-6s %-5s Lectra %6.1f  browser %7.2f  difference %+7.2f  %s"
                           % (name, label, side, ours[index], edge, difference,
                              "(tolerance %.0f)" % EDGE_TOLERANCE if decided else "(by content, not compared)"))
            if decided and abs(difference) > EDGE_TOLERANCE:
                problems.append("%s: cell %s %s edge at %.1f, the browser's at %.2f"
                                % (name, label, side, ours[index], edge))
    return problems, figures


def main():
    arguments, status = start("check_browser_tables.py LECTRA_EPUB TABLES_EPUB", "table geometry")
    if not arguments:
        return status
    lectra_epub, book, chromium = arguments
    with tempfile.TemporaryDirectory(prefix="lectra-browser-tables-") as folder:
        pages = lectra_pages(lectra_epub, book, PAGE_WIDTH, PAGE_HEIGHT, MARGIN, folder)
        theirs = browser_cells(chromium, book, folder)
        problems = []
        for name, chapter in COMPARED.items():
            ours = lectra_cells(read_png(first_page(pages, chapter)))
            found, figures = compare(name, ours, theirs[name])
            print("\n".join(figures))
            problems += found
    for problem in problems:
        print("DIFFERS: " + problem)
    print("%d chapters compared, %s" % (len(COMPARED), "%d differences" % len(problems) if problems else "agree"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
