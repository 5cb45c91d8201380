#!/usr/bin/python3
"""Writes the small TrueType fonts of the block layout library's tests into
tests/data/reflow/.

Every glyph is a rectangle with round numbers, so that each metric the tests
expect can be computed by hand (1000 units per em):

  glyph        advance  outline box (x0 y0 x1 y1)   vertical advance
  space        500      none                        1000
  A V a        500      50 0 450 700                1000
  中 国        1000     100 -120 900 780            1100
  。（）「“《『』  1000     100 -100 500 300            1100
  、            1000     100 -100 900 300            1100
  —            1000     0 250 1000 330              1100
  -            500      50 250 450 330              1000
  / 1          500      50 0 450 700                1000
  vertical forms of （）「“ (none for 。《『』、—)

Files:
  VeskVertical.ttf  ascender 800, descender -200, line gap 200 (height 1200);
                    a legacy kern table (A V: -100, V a: -40); vhea/vmtx as
                    above; GSUB script kana, language system JAN, feature
                    vert with two single-substitution lookups: format 1
                    (（ and ） by a delta) and format 2 (「 and “ to their
                    vertical forms, 国 to itself)
  VeskPlain.ttf     the same without vhea/vmtx and GSUB
  VeskTall.ttf      as VeskPlain, ascender 1200 and descender -400 (1.6 em)

It also writes the seeds of the GSUB reader's fuzz target into
fuzz/corpus/gsubtable/: the GSUB table of VeskVertical.ttf, and a table
assembled here with features vert and liga, a ligature lookup, a format-2
subtable over a format-2 coverage (10-12, 20) and a format-1 subtable over a
format-1 coverage.

Needs python3-fonttools. Run from anywhere:
    /usr/bin/python3 tools/reflow-fonts/make_test_fonts.py
The output is deterministic; the tests only read the files.
"""
import os
import struct
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "data", "reflow"))
SEEDS = os.path.normpath(os.path.join(HERE, "..", "..", "fuzz", "corpus", "gsubtable"))

FIXED_DATE = timestampFromString("Mon Jan  1 00:00:00 2024")
LATIN_BOX = (50, 0, 450, 700)
IDEOGRAPH_BOX = (100, -120, 900, 780)
MARK_BOX = (100, -100, 500, 300)
WIDE_MARK_BOX = (100, -100, 900, 300)
DASH_BOX = (0, 250, 1000, 330)
HYPHEN_BOX = (50, 250, 450, 330)

# (glyph name, code point or None, advance, box or None, vertical advance)
GLYPHS = [
    (".notdef", None, 500, (50, 0, 450, 700), 1000),
    ("space", 0x20, 500, None, 1000),
    ("A", 0x41, 500, LATIN_BOX, 1000),
    ("V", 0x56, 500, LATIN_BOX, 1000),
    ("a", 0x61, 500, LATIN_BOX, 1000),
    ("uni4E2D", 0x4E2D, 1000, IDEOGRAPH_BOX, 1100),
    ("uni56FD", 0x56FD, 1000, IDEOGRAPH_BOX, 1100),
    ("uni3002", 0x3002, 1000, MARK_BOX, 1100),
    ("uniFF08", 0xFF08, 1000, MARK_BOX, 1100),
    ("uniFF09", 0xFF09, 1000, MARK_BOX, 1100),
    ("uni300C", 0x300C, 1000, MARK_BOX, 1100),
    ("uni201C", 0x201C, 1000, MARK_BOX, 1100),
    ("uniFF08.vert", None, 1000, MARK_BOX, 1100),
    ("uniFF09.vert", None, 1000, MARK_BOX, 1100),
    ("uni300C.vert", None, 1000, MARK_BOX, 1100),
    ("uni201C.vert", None, 1000, MARK_BOX, 1100),
    # Added for the group layouters' tests; appended so that the glyph
    # indices above stay as they were.
    ("uni300A", 0x300A, 1000, MARK_BOX, 1100),
    ("uni300E", 0x300E, 1000, MARK_BOX, 1100),
    ("uni300F", 0x300F, 1000, MARK_BOX, 1100),
    ("uni3001", 0x3001, 1000, WIDE_MARK_BOX, 1100),
    ("uni2014", 0x2014, 1000, DASH_BOX, 1100),
    ("hyphen", 0x2D, 500, HYPHEN_BOX, 1000),
    ("slash", 0x2F, 500, LATIN_BOX, 1000),
    ("one", 0x31, 500, LATIN_BOX, 1000),
]

FEATURES = """
languagesystem DFLT dflt;
languagesystem kana JAN;

lookup VertByDelta {
    sub uniFF08 by uniFF08.vert;
    sub uniFF09 by uniFF09.vert;
} VertByDelta;

lookup VertByList {
    sub uni300C by uni300C.vert;
    sub uni201C by uni201C.vert;
    sub uni56FD by uni56FD;
} VertByList;

feature vert {
    script kana;
    language JAN;
    lookup VertByDelta;
    lookup VertByList;
} vert;
"""


def rectangle(box):
    pen = TTGlyphPen(None)
    if box:
        x0, y0, x1, y1 = box
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def build(name, ascender, descender, vertical):
    order = [g[0] for g in GLYPHS]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({g[1]: g[0] for g in GLYPHS if g[1] is not None})
    fb.setupGlyf({g[0]: rectangle(g[3]) for g in GLYPHS})
    metrics = {}
    for glyph_name, _, advance, box, _ in GLYPHS:
        metrics[glyph_name] = (advance, box[0] if box else 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascender, descent=descender, lineGap=200)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ascender, sTypoDescender=descender, sTypoLineGap=200,
                usWinAscent=ascender, usWinDescent=-descender)
    fb.setupPost()
    if vertical:
        fb.setupVerticalHeader(ascent=500, descent=-500)
        vmetrics = {}
        for glyph_name, _, _, box, vadvance in GLYPHS:
            top = box[3] if box else 0
            vmetrics[glyph_name] = (vadvance, 880 - top if box else 0)
        fb.setupVerticalMetrics(vmetrics)
        addOpenTypeFeaturesFromString(fb.font, FEATURES)
    kern = newTable("kern")
    kern.version = 0
    subtable = KernTable_format_0()
    subtable.version = 0
    subtable.coverage = 1
    subtable.format = 0
    subtable.kernTable = {("A", "V"): -100, ("V", "a"): -40}
    kern.kernTables = [subtable]
    fb.font["kern"] = kern
    # Fixed dates, so that the files come out the same on every run.
    fb.font["head"].created = fb.font["head"].modified = FIXED_DATE
    fb.font.recalcTimestamp = False
    return fb.font


def check_vertical(path):
    """The GSUB of the vertical font holds one subtable of each format (read
    from the bytes: fontTools forgets the format it chose)."""
    data = TTFont(path).reader["GSUB"]
    u16 = lambda offset: struct.unpack_from(">H", data, offset)[0]
    lookup_list = u16(8)
    formats = []
    for i in range(u16(lookup_list)):
        lookup = lookup_list + u16(lookup_list + 2 + 2 * i)
        for k in range(u16(lookup + 4)):
            formats.append(u16(lookup + u16(lookup + 6 + 2 * k)))
    if sorted(formats) != [1, 2]:
        sys.exit("make_test_fonts: the vert subtables have formats %s, not 1 and 2" % formats)


def handmade_gsub():
    """Header, feature list (vert: lookups 1, 0; liga: lookup 2), lookup list."""
    be = lambda *values: struct.pack(">%dH" % len(values), *values)
    coverage2 = be(2, 2, 10, 12, 0, 20, 20, 3)
    single2 = be(2, 6 + 8, 4, 30, 31, 32, 40) + coverage2      # format 2, 4 substitutes
    coverage1 = be(1, 2, 5, 7)
    single1 = be(1, 6, 100) + coverage1                        # format 1, delta 100
    ligature = be(1, 0, 0)                                      # a ligature lookup's subtable
    lookups = [(1, single2), (1, single1), (4, ligature)]
    lookup_tables = []
    for kind, subtable in lookups:
        lookup_tables.append(be(kind, 0, 1, 8) + subtable)
    lookup_list = be(len(lookup_tables))
    offset = 2 + 2 * len(lookup_tables)
    for table in lookup_tables:
        lookup_list += be(offset)
        offset += len(table)
    lookup_list += b"".join(lookup_tables)
    features = [(b"vert", [1, 0]), (b"liga", [2])]
    feature_tables = [be(0, len(indices), *indices) for _, indices in features]
    feature_list = be(len(features))
    offset = 2 + 6 * len(features)
    for (tag, _), table in zip(features, feature_tables):
        feature_list += tag + be(offset)
        offset += len(table)
    feature_list += b"".join(feature_tables)
    script_list = be(0)
    header_size = 10
    feature_offset = header_size + len(script_list)
    lookup_offset = feature_offset + len(feature_list)
    return be(1, 0, header_size, feature_offset, lookup_offset) + script_list + feature_list + lookup_list


def write_fuzz_seeds():
    os.makedirs(SEEDS, exist_ok=True)
    vertical = TTFont(os.path.join(OUT, "VeskVertical.ttf")).reader["GSUB"]
    with open(os.path.join(SEEDS, "vesk-vertical.gsub"), "wb") as f:
        f.write(vertical)
    with open(os.path.join(SEEDS, "ranges-and-delta.gsub"), "wb") as f:
        f.write(handmade_gsub())


def main():
    os.makedirs(OUT, exist_ok=True)
    fonts = [
        ("VeskVertical.ttf", "Vesk Vertical", 800, -200, True),
        ("VeskPlain.ttf", "Vesk Plain", 800, -200, False),
        ("VeskTall.ttf", "Vesk Tall", 1200, -400, False),
    ]
    for file_name, family, ascender, descender, vertical in fonts:
        path = os.path.join(OUT, file_name)
        build(family, ascender, descender, vertical).save(path)
    check_vertical(os.path.join(OUT, "VeskVertical.ttf"))
    write_fuzz_seeds()


if __name__ == "__main__":
    main()
