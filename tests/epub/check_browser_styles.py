#!/usr/bin/env python3
"""Compares the pages Lectra draws for styles.epub with the pages a browser
draws for the same chapters.

    check_browser_styles.py LECTRA_EPUB LECTRA_READ STYLES_EPUB

Lectra's side: `lectra-epub pages` draws every chapter on a page of 600 by
480 pixels with 20-pixel margins, in DejaVu Sans at 16 pixels (12 points at
96 dots per inch, the font lectra-epub registers).

The browser's side: headless Chromium loads the same chapters' XHTML files,
taken out of the book with their style sheets and fonts, each in a frame of
600 by 480 pixels of one page (one browser start for all of them), and its
screenshot is cut into the frames. Each chapter gets a style sheet of the
harness before its own: DejaVu Sans at 16 pixels and a body margin of 20
pixels, as Lectra's page margins. The page may load nothing from outside
(host names do not resolve), and the profile is a fresh temporary folder
that is removed.

Both pictures are measured alike. A line of text is a band of rows that
hold ink; a band gives its top, bottom, left and right ink edges, its ink
(the sum of the darkness of its pixels) and its slant (the shear that
lines its strokes up best). What is compared, chapter by chapter:
- faces: the same lines on both sides; bold lines with more ink than the
  regular one and italic lines slanted, by as much as in the browser (ink
  within 15 %, slant within 0.1 of the browser's, beside the regular line); the book's own family drawn in its own
  bold and italic faces, whose stems are far heavier and far more slanted
  than a synthesised bold or italic would make them;
- lineheight: the distance of the lines of each paragraph within a pixel
  of the browser's;
- hidden: only the lines that are not display: none, each as wide as the
  browser's within 3 pixels;
- selectors: lines coloured by attribute selectors ([id=], ~= of a
  namespaced attribute, |=, $=), a page break hidden by one, and list items
  whose numbers a rule naming nav takes off, each line's colour and ink
  edges as in the browser (edges within 3 pixels);
- pre: no box where a preformatted line breaks, the lines' blanks kept
  (left edges within 3 pixels of the browser's, and in the reading scene,
  a tablet's screen drawn by lectra-read where the reader's alignment,
  first-line indent and line gap apply, the indented line right of the
  first), and the blank above and below a block with margins of its own
  within 3 pixels;
- lists: a heading, a paragraph and fifteen items, each item's line
  holding its number and its word, on the page as in the browser (the
  number ending within 3 pixels of the browser's) and in
  the reading scene, where the paragraph starts as far left as the
  heading (the reader's usual indent setting asks for no indent);
- svg: a rectangle and a text element coloured by the drawing's style
  element, whose own text shows nowhere, the text set where its x and y
  say: colours, left edges and the text's drop below the rectangle as in
  the browser (within 3 pixels);
- smaller: the text of a body whose left margin is wider than the page
  margin as far left as in the browser (within 3 pixels), lines with
  letter spacing as wide, and lines raised and lowered
  by vertical-align as high, as in the browser (within 3 pixels), the red
  rules of a table's collapsed cell borders across its first row as wide as
  the browser's (within a pixel), and a paragraph's first line in small
  capitals by a ::first-line rule (no taller than 0.8 of the second line,
  on both sides);
- fallback: no missing-glyph box (a hollow rectangle of ink) on a line whose
  characters an installed font has, on either side, and the one box of a
  character no font has on both.

Exit status: 0 when every measure holds, 1 with each difference listed, 77
(skipped) when Chromium is not installed.
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

from browser_harness import first_page, lectra_pages, read_png, screenshot, start

PAGE_WIDTH, PAGE_HEIGHT, MARGIN = 600, 480, 20

HARNESS_STYLE = ('<style>html { font-family: "DejaVu Sans"; font-size: 16px } body { margin: %dpx }</style>'
                 % MARGIN)

# The chapters compared, by their spine positions in styles.epub.
CHAPTERS = {"faces": 1, "fallback": 2, "lineheight": 3, "hidden": 4, "selectors": 5, "pre": 6, "lists": 7,
            "svg": 8, "smaller": 9}

INK_TOLERANCE = 0.15
SLANT_TOLERANCE = 0.1
PITCH_TOLERANCE = 1.0
# Ink edges of the same text in the same font, placed in fractions of a
# pixel on either side.
WIDTH_TOLERANCE = 3
# A pixel this dark (0 white, 255 black) is ink.
INK_LEVEL = 96


def darkness(rows):
    return [[255 - (r * 299 + g * 587 + b * 114) // 1000 for r, g, b in row] for row in rows]


class Band:
    """One line of text: the rows from top to bottom (inclusive) that hold
    ink, separated from the next line by a row without."""

    def __init__(self, page, colours, top, bottom):
        self.top, self.bottom = top, bottom
        columns = [x for x in range(len(page[0])) if any(page[y][x] >= INK_LEVEL for y in range(top, bottom + 1))]
        self.left, self.right = columns[0], columns[-1]
        self.pixels = [row[self.left:self.right + 1] for row in page[top:bottom + 1]]
        self.ink = sum(sum(row) for row in self.pixels)
        self.colours = [row[self.left:self.right + 1] for row in colours[top:bottom + 1]]

    def clusters(self, gap):
        """The shapes of ink along the line, as (left, right) columns: runs of
        inked columns apart by at least `gap` blank ones."""
        inked = [any(row[x] >= INK_LEVEL for row in self.pixels) for x in range(len(self.pixels[0]))]
        out, start, blank = [], None, 0
        for x, on in enumerate(inked):
            if on:
                if start is None or blank >= gap:
                    if start is not None:
                        out.append((self.left + start, self.left + last))
                    start = x
                last, blank = x, 0
            else:
                blank += 1
        if start is not None:
            out.append((self.left + start, self.left + last))
        return out

    def colour(self):
        """The line's colour: red, green or blue when most of its inked
        pixels are plainly that colour, else black."""
        counts = {"red": 0, "green": 0, "blue": 0}
        inked = 0
        for row, dark in zip(self.colours, self.pixels):
            for (r, g, b), value in zip(row, dark):
                if value < INK_LEVEL:
                    continue
                inked += 1
                for name, own, others in (("red", r, (g, b)), ("green", g, (r, b)), ("blue", b, (r, g))):
                    if own - max(others) >= 64:
                        counts[name] += 1
        best = max(counts, key=counts.get)
        return best if counts[best] * 2 > inked else "black"

    def slant(self):
        """The shear s (x grows by s per row upwards) under which the ink's
        column sums are most uneven: strokes stand upright once the shear is
        taken off."""
        best, best_score = 0.0, -1
        # The upper rows: stems, without the feet and bowls on the baseline.
        upper = self.pixels[:max(1, len(self.pixels) * 7 // 10)]
        height = len(upper)
        for step in range(-8, 25):
            s = step * 0.025
            columns = {}
            for y, row in enumerate(upper):
                shift = s * (height - 1 - y)
                for x, value in enumerate(row):
                    if value:
                        column = int(round(x - shift))
                        columns[column] = columns.get(column, 0) + value
            score = sum(v * v for v in columns.values())
            if score > best_score:
                best, best_score = s, score
        return best

    def boxes(self):
        """The missing-glyph boxes on the line: shapes of ink whose pixels lie
        along the edges of their bounding box and cover all four edges and
        corner pixels (a round letter leaves its corners empty)."""
        dark = [[v >= 64 for v in row] for row in self.pixels]
        height, width = len(dark), len(dark[0])
        seen = [[False] * width for _ in range(height)]
        found = 0
        for sy in range(height):
            for sx in range(width):
                if not dark[sy][sx] or seen[sy][sx]:
                    continue
                stack, seen[sy][sx], shape = [(sx, sy)], True, []
                while stack:
                    x, y = stack.pop()
                    shape.append((x, y))
                    for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                        if 0 <= nx < width and 0 <= ny < height and dark[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
                x0, x1 = min(x for x, _ in shape), max(x for x, _ in shape)
                y0, y1 = min(y for _, y in shape), max(y for _, y in shape)
                if x1 - x0 < 4 or y1 - y0 < 7:
                    continue
                near = [(x, y) for x, y in shape if min(x - x0, x1 - x, y - y0, y1 - y) <= 1]
                cover = lambda along, ends, fixed: sum(
                    1 for a in range(ends[0], ends[1] + 1)
                    if any(along(a, f) in points for f in fixed)) / (ends[1] - ends[0] + 1)
                points = set(shape)
                sides = [cover(lambda a, f: (a, f), (x0, x1), (y0, y0 + 1)),
                         cover(lambda a, f: (a, f), (x0, x1), (y1, y1 - 1)),
                         cover(lambda a, f: (f, a), (y0, y1), (x0, x0 + 1)),
                         cover(lambda a, f: (f, a), (y0, y1), (x1, x1 - 1))]
                corners = all((cx, cy) in points for cx in (x0, x1) for cy in (y0, y1))
                if len(near) >= 0.95 * len(shape) and min(sides) >= 0.9 and corners:
                    found += 1
        return found


def bands(rows):
    page = darkness(rows)
    inked = [max(row) >= INK_LEVEL for row in page]
    out, top = [], None
    for y, on in enumerate(inked + [False]):
        if on and top is None:
            top = y
        elif not on and top is not None:
            out.append(Band(page, rows, top, y - 1))
            top = None
    return out


def within(ours, theirs, tolerance):
    return abs(ours - theirs) <= tolerance * abs(theirs)


def check_faces(ours, theirs, report):
    """Regular, then b, strong, h3 and a th made bold by the sheet, then em,
    i and cite; then the book's family regular, bold and italic."""
    kinds = ["regular", "bold", "bold", "bold", "bold", "italic", "italic", "italic",
             "regular", "bold", "italic"]
    if len(ours) != len(kinds) or len(theirs) != len(kinds):
        return report.differs("faces: %d lines drawn, %d in the browser, %d expected"
                              % (len(ours), len(theirs), len(kinds)))
    for i, kind in enumerate(kinds):
        reference = 0 if i < 8 else 8
        ink_l, ink_c = ours[i].ink / ours[reference].ink, theirs[i].ink / theirs[reference].ink
        # Slants beside the regular line's, which the measure puts near 0.
        slant_l = ours[i].slant() - ours[reference].slant()
        slant_c = theirs[i].slant() - theirs[reference].slant()
        report.figure("faces", "line %d %-7s ink %.2f (browser %.2f), slant %.3f (browser %.3f)"
                      % (i + 1, kind, ink_l, ink_c, slant_l, slant_c))
        if not within(ink_l, ink_c, INK_TOLERANCE):
            report.differs("faces: line %d (%s) has %.2f times the regular line's ink, the browser's %.2f"
                           % (i + 1, kind, ink_l, ink_c))
        if kind == "bold" and ink_l < 1.2:
            report.differs("faces: line %d is not drawn bold (%.2f times the ink)" % (i + 1, ink_l))
        if abs(slant_l - slant_c) > SLANT_TOLERANCE or (kind == "italic") != (slant_l >= 0.1):
            report.differs("faces: line %d (%s) slants by %.3f, the browser's by %.3f"
                           % (i + 1, kind, slant_l, slant_c))


def check_fallback(ours, theirs, report):
    """Arabic in the serif family, a ligature in serif and sans-serif, a
    character the book's family lacks: no box; a character of the private
    use area: one box."""
    expected = [0, 0, 0, 0, 1]
    if len(ours) != len(expected) or len(theirs) != len(expected):
        return report.differs("fallback: %d lines drawn, %d in the browser, %d expected"
                              % (len(ours), len(theirs), len(expected)))
    for i, boxes in enumerate(expected):
        found_l, found_c = ours[i].boxes(), theirs[i].boxes()
        report.figure("fallback", "line %d: %d boxes (browser %d)" % (i + 1, found_l, found_c))
        if found_l != boxes or found_c != boxes:
            report.differs("fallback: line %d shows %d missing-glyph boxes, the browser %d, expected %d"
                           % (i + 1, found_l, found_c, boxes))


def check_lineheight(ours, theirs, report):
    """Paragraphs of two lines each: the distance of their lines' bottoms
    (the baselines: the words have no descenders)."""
    heights = ["normal", "1.5em", "24px", "32px", "1.5", "2", "1.33em of the div"]
    if len(ours) != 2 * len(heights) or len(theirs) != 2 * len(heights):
        return report.differs("lineheight: %d lines drawn, %d in the browser, %d expected"
                              % (len(ours), len(theirs), 2 * len(heights)))
    for i, height in enumerate(heights):
        pitch_l = ours[2 * i + 1].bottom - ours[2 * i].bottom
        pitch_c = theirs[2 * i + 1].bottom - theirs[2 * i].bottom
        report.figure("lineheight", "%-17s line pitch %.1f (browser %.1f)" % (height, pitch_l, pitch_c))
        if abs(pitch_l - pitch_c) > PITCH_TOLERANCE:
            report.differs("lineheight: %s lines %.1f pixels apart, in the browser %.1f"
                           % (height, pitch_l, pitch_c))


def check_hidden(ours, theirs, report):
    """Only "shown", "a b" and "last" show, each as wide as in the browser."""
    shown = ["shown", "a b", "last"]
    if len(ours) != len(shown) or len(theirs) != len(shown):
        return report.differs("hidden: %d lines drawn, %d in the browser, %d shown"
                              % (len(ours), len(theirs), len(shown)))
    for line, mine, browser in zip(shown, ours, theirs):
        width_l, width_c = mine.right - mine.left, browser.right - browser.left
        report.figure("hidden", "%-6s %d pixels wide (browser %d)" % (line, width_l, width_c))
        if abs(width_l - width_c) > WIDTH_TOLERANCE:
            report.differs("hidden: the line %s is %d pixels wide, in the browser %d" % (line, width_l, width_c))


def check_selectors(ours, theirs, report):
    """Lines coloured by attribute selectors, a hidden page break, and list
    items whose numbers a rule naming nav takes off: each line's colour and
    left and right ink edges as in the browser."""
    lines = [("red by its id", "red"), ("beforeafter", "black"), ("one", "black"), ("two", "black"),
             ("blue by its language", "blue"), ("green by its end", "green")]
    if len(ours) != len(lines) or len(theirs) != len(lines):
        return report.differs("selectors: %d lines drawn, %d in the browser, %d expected"
                              % (len(ours), len(theirs), len(lines)))
    for (line, colour), mine, browser in zip(lines, ours, theirs):
        report.figure("selectors", "%-20s %-5s from %d to %d (browser %s from %d to %d)"
                      % (line, mine.colour(), mine.left, mine.right, browser.colour(), browser.left, browser.right))
        if mine.colour() != colour or browser.colour() != colour:
            report.differs("selectors: the line %s is %s, in the browser %s, expected %s"
                           % (line, mine.colour(), browser.colour(), colour))
        if abs(mine.left - browser.left) > WIDTH_TOLERANCE or abs(mine.right - browser.right) > WIDTH_TOLERANCE:
            report.differs("selectors: the line %s stands from %d to %d, in the browser from %d to %d"
                           % (line, mine.left, mine.right, browser.left, browser.right))


LIST_ITEMS = 15


def check_list_lines(where, ours, gap, report, theirs=None):
    """A heading, a paragraph, then one line per item holding two shapes
    of ink: its number, then its word. The gap is the least blank between
    them (pixels)."""
    if len(ours) != 2 + LIST_ITEMS or (theirs is not None and len(theirs) != 2 + LIST_ITEMS):
        return report.differs("lists: %d lines drawn %s%s, %d expected"
                              % (len(ours), where, "" if theirs is None else ", %d in the browser" % len(theirs),
                                 2 + LIST_ITEMS))
    for i in range(LIST_ITEMS):
        parts = ours[2 + i].clusters(gap)
        other = theirs[2 + i].clusters(gap) if theirs is not None else None
        report.figure("lists", "item %2d %s: number %s, word from %s%s"
                      % (i + 1, where, "-".join(map(str, parts[0])) if parts else "-",
                         parts[-1][0] if parts else "-",
                         "" if not other else " (browser number %s, word from %d)"
                         % ("-".join(map(str, other[0])), other[-1][0])))
        if len(parts) != 2:
            report.differs("lists: item %d %s is a line of %d shapes of ink, not its number and its word"
                           % (i + 1, where, len(parts)))
        elif other and len(other) == 2 and abs(parts[0][1] - other[0][1]) > WIDTH_TOLERANCE:
            report.differs("lists: item %d's number %s ends at %d, in the browser at %d"
                           % (i + 1, where, parts[0][1], other[0][1]))


def check_lists(ours, theirs, report):
    """The numbers of the list on their items' lines, as in the browser."""
    check_list_lines("on the page", ours, 5, report, theirs)


PRE_LINES = ["before", "line one", "indented two", "line three", "after", "block margin", "two", "end"]


def check_pre(ours, theirs, report):
    """Preformatted lines: no box where a line breaks, each line's left
    edge (its blanks kept) as in the browser, and the blank above and below
    the block with margins of its own."""
    if len(ours) != len(PRE_LINES) or len(theirs) != len(PRE_LINES):
        return report.differs("pre: %d lines drawn, %d in the browser, %d expected"
                              % (len(ours), len(theirs), len(PRE_LINES)))
    for line, mine, browser in zip(PRE_LINES, ours, theirs):
        report.figure("pre", "%-12s from %d (browser %d), %d boxes (browser %d)"
                      % (line, mine.left, browser.left, mine.boxes(), browser.boxes()))
        if mine.boxes() or browser.boxes():
            report.differs("pre: the line %s shows %d missing-glyph boxes, the browser %d"
                           % (line, mine.boxes(), browser.boxes()))
        if abs(mine.left - browser.left) > WIDTH_TOLERANCE:
            report.differs("pre: the line %s starts at %d, in the browser at %d" % (line, mine.left, browser.left))
    for upper, lower in ((4, 5), (6, 7)):
        gap_l, gap_c = ours[lower].top - ours[upper].bottom, theirs[lower].top - theirs[upper].bottom
        report.figure("pre", "%s to %s: %d blank rows (browser %d)" % (PRE_LINES[upper], PRE_LINES[lower], gap_l, gap_c))
        if abs(gap_l - gap_c) > WIDTH_TOLERANCE:
            report.differs("pre: %d rows between %s and %s, in the browser %d"
                           % (gap_l, PRE_LINES[upper], PRE_LINES[lower], gap_c))


def check_svg(ours, theirs, report):
    """A red rectangle and a blue text element coloured by the drawing's
    style element (whose text is drawn nowhere), then a paragraph: each
    one's colour and left edge as in the browser, and the text's baseline
    below the rectangle's top as far as in the browser."""
    lines = [("rectangle", "red"), ("Drawn text", "blue"), ("after the drawing", "black")]
    if len(ours) != len(lines) or len(theirs) != len(lines):
        return report.differs("svg: %d lines drawn, %d in the browser, %d expected"
                              % (len(ours), len(theirs), len(lines)))
    for (line, colour), mine, browser in zip(lines, ours, theirs):
        report.figure("svg", "%-17s %-5s from %d (browser %s from %d)"
                      % (line, mine.colour(), mine.left, browser.colour(), browser.left))
        if mine.colour() != colour or browser.colour() != colour:
            report.differs("svg: the %s is %s, in the browser %s, expected %s"
                           % (line, mine.colour(), browser.colour(), colour))
        if abs(mine.left - browser.left) > WIDTH_TOLERANCE:
            report.differs("svg: the %s starts at %d, in the browser at %d" % (line, mine.left, browser.left))
    drop_l, drop_c = ours[1].bottom - ours[0].top, theirs[1].bottom - theirs[0].top
    report.figure("svg", "text baseline %d below the rectangle's top (browser %d)" % (drop_l, drop_c))
    if abs(drop_l - drop_c) > WIDTH_TOLERANCE:
        report.differs("svg: the text's baseline is %d below the rectangle's top, in the browser %d"
                       % (drop_l, drop_c))


def red_runs(band):
    """The runs of red pixels across the row a quarter down a band (inside
    a table's first row), as their widths from left to right."""
    row = band.colours[len(band.colours) // 4]
    runs, width = [], 0
    for r, g, b in row + [(255, 255, 255)]:
        if r > 0xC0 and r - max(g, b) >= 0x30:
            width += 1
        elif width:
            runs.append(width)
            width = 0
    return runs


def check_smaller(ours, theirs, report):
    """The body's own margin (the first line's left edge), letter spacing
    (the lines' widths), text raised and lowered by
    vertical-align (the lines' heights: a smaller digit above the x, below
    the H), and a table of collapsed borders: the red rules across its
    first row one border wide, as in the browser."""
    lines = ["plain", "letter-spacing 3px", "letter-spacing 0.2em", "super", "sub"]
    if len(ours) < len(lines) + 1 or len(theirs) < len(lines) + 1:
        return report.differs("smaller: %d lines drawn, %d in the browser, %d at least expected"
                              % (len(ours), len(theirs), len(lines) + 1))
    # The body's own left margin (2.5em) is wider than the page margin.
    report.figure("smaller", "the body's text from %d (browser %d)" % (ours[0].left, theirs[0].left))
    if abs(ours[0].left - theirs[0].left) > WIDTH_TOLERANCE:
        report.differs("smaller: the body's text starts at %d, in the browser at %d" % (ours[0].left, theirs[0].left))
    for i, line in enumerate(lines):
        width_l, width_c = ours[i].right - ours[i].left, theirs[i].right - theirs[i].left
        height_l, height_c = ours[i].bottom - ours[i].top, theirs[i].bottom - theirs[i].top
        report.figure("smaller", "%-20s %d wide, %d high (browser %d, %d)" % (line, width_l, height_l, width_c, height_c))
        if abs(width_l - width_c) > WIDTH_TOLERANCE or abs(height_l - height_c) > WIDTH_TOLERANCE:
            report.differs("smaller: the %s line is %d by %d pixels, in the browser %d by %d"
                           % (line, width_l, height_l, width_c, height_c))
    # The table is one band: its borders join its rows.
    table_l, table_c = ours[len(lines)], theirs[len(lines)]
    rules_l = red_runs(table_l)
    rules_c = red_runs(table_c)
    report.figure("smaller", "collapsed borders across the first row: %s pixels (browser %s)" % (rules_l, rules_c))
    if len(rules_l) != len(rules_c) or any(abs(a - b) > 1 for a, b in zip(rules_l, rules_c)):
        report.differs("smaller: the collapsed borders across the first row are %s pixels wide, in the browser %s"
                       % (rules_l, rules_c))
    # The paragraph after the table: its first line in small capitals, no
    # letter above the capitals' height nor below the baseline, the second
    # line in the paragraph's own letters.
    if len(ours) < len(lines) + 3 or len(theirs) < len(lines) + 3:
        return report.differs("smaller: no two lines of the paragraph after the table")
    for side, bands_of in (("", ours), ("the browser's ", theirs)):
        first, second = bands_of[len(lines) + 1], bands_of[len(lines) + 2]
        high_first, high_second = first.bottom - first.top, second.bottom - second.top
        report.figure("smaller", "%sfirst line %d high, second %d" % (side, high_first, high_second))
        if high_first > 0.8 * high_second:
            report.differs("smaller: %sfirst line is %d pixels high beside the second's %d: not in small capitals"
                           % (side, high_first, high_second))


CHECKS = {"faces": check_faces, "fallback": check_fallback, "lineheight": check_lineheight,
          "hidden": check_hidden, "selectors": check_selectors, "pre": check_pre, "lists": check_lists,
          "svg": check_svg, "smaller": check_smaller}


class Report:
    def __init__(self):
        self.problems = []

    def figure(self, chapter, text):
        print("%-9s %s" % (chapter, text))

    def differs(self, text):
        self.problems.append(text)


def browser_pages(chromium, book, folder):
    """The browser's picture of each compared chapter, by name."""
    files = os.path.join(folder, "book")
    with zipfile.ZipFile(book) as z:
        z.extractall(files)
    frames = []
    for name in CHAPTERS:
        path = os.path.join(files, "OEBPS", "text", name + ".xhtml")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("<head>", "<head>" + HARNESS_STYLE, 1))
        frames.append('<iframe src="%s" style="display: block; border: 0; width: %dpx; height: %dpx"></iframe>'
                      % (path, PAGE_WIDTH, PAGE_HEIGHT))
    page = os.path.join(folder, "styles.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><style>body { margin: 0 }</style></head>'
                "<body>%s</body></html>" % "".join(frames))
    rows = screenshot(chromium, folder, page, PAGE_WIDTH, PAGE_HEIGHT * len(CHAPTERS))
    return {name: rows[i * PAGE_HEIGHT:(i + 1) * PAGE_HEIGHT] for i, name in enumerate(CHAPTERS)}


def reading_scene(lectra_read, book, chapter, folder):
    """The lines of the first screen of the chapter, alone in a book opened
    in the reading scene (a tablet's screen, two screen pixels a point),
    where the reader's justified alignment, first-line indent and line gap
    apply."""
    single = os.path.join(folder, chapter + ".epub")
    with zipfile.ZipFile(book) as source, zipfile.ZipFile(single, "w") as target:
        for entry in source.infolist():
            data = source.read(entry.filename)
            if entry.filename.endswith("content.opf"):
                spine = re.search(rb"<spine[^>]*>.*?</spine>", data, re.S)
                data = data.replace(spine.group(0), b'<spine><itemref idref="%s"/></spine>' % chapter.encode())
            target.writestr(entry, data)
    screen = os.path.join(folder, chapter + "-screen.png")
    subprocess.run([lectra_read, single, "--home", os.path.join(folder, "home"), "-o", screen],
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    return bands(read_png(screen))


def check_reading_scene(lectra_read, book, folder, report):
    """Each list number on its item's line (the blank between a number and
    its word is some twenty pixels, the widest between letters a few), the
    paragraph before the list as far left as the heading, and preformatted
    lines with their blanks and no boxes."""
    lists = reading_scene(lectra_read, book, "lists", folder)
    check_list_lines("in the reading scene", lists, 12, report)
    # The reader's usual indent setting asks for no indent: the paragraph
    # starts where the heading does.
    if len(lists) >= 2:
        shift = lists[1].left - lists[0].left
        report.figure("lists", "in the reading scene the paragraph starts %d pixels right of the heading" % shift)
        if abs(shift) > 2 * WIDTH_TOLERANCE:
            report.differs("lists: in the reading scene the paragraph starts %d pixels right of the heading" % shift)
    lines = reading_scene(lectra_read, book, "pre", folder)
    if len(lines) != len(PRE_LINES):
        return report.differs("pre: %d lines drawn in the reading scene, %d expected" % (len(lines), len(PRE_LINES)))
    shift = lines[2].left - lines[1].left
    report.figure("pre", "in the reading scene the indented line starts %d pixels right of the first, %d boxes"
                  % (shift, sum(line.boxes() for line in lines)))
    if shift < 20:
        report.differs("pre: in the reading scene the indented line starts %d pixels right of the first" % shift)
    if any(line.boxes() for line in lines):
        report.differs("pre: missing-glyph boxes in the reading scene")


def main():
    arguments, status = start("check_browser_styles.py LECTRA_EPUB LECTRA_READ STYLES_EPUB", "pages", 3)
    if not arguments:
        return status
    lectra_epub, lectra_read, book, chromium = arguments
    report = Report()
    with tempfile.TemporaryDirectory(prefix="lectra-browser-styles-") as folder:
        pages = lectra_pages(lectra_epub, book, PAGE_WIDTH, PAGE_HEIGHT, MARGIN, folder)
        theirs = browser_pages(chromium, book, folder)
        for name, chapter in CHAPTERS.items():
            ours = read_png(first_page(pages, chapter))
            CHECKS[name](bands(ours), bands(theirs[name]), report)
        check_reading_scene(lectra_read, book, folder, report)
    for problem in report.problems:
        print("DIFFERS: " + problem)
    print("%d chapters compared, %s" % (len(CHAPTERS), "%d differences" % len(report.problems)
                                        if report.problems else "agree"))
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main())
