#!/usr/bin/python3
"""Writes the font fixtures of the peer agreement test into
tests/data/pdf/peers/: pages whose embedded font programs reach their glyphs
only through the program's own tables, one way of reaching them per line, so
that a font that picks its glyphs otherwise than the reference renderers
(mutool and pdftoppm) shows other letters, or none. Each program is made here
from the outlines of DejaVu Sans, with exactly the charmaps, glyph names and
glyph order its case needs:

  truetype-numbered-names  a custom encoding whose glyph names (g38, g107, ...)
                           only the program's post table knows, beside a
                           Unicode charmap that the names' numbers would miss
  truetype-all-caps        a subset with both cases whose ToUnicode map gives
                           lower-case text for its capitals
  truetype-symbolic        symbolic fonts: the (3,0) charmap at 0xF000 before
                           the (1,0) charmap, also under a named encoding;
                           Differences through the Unicode charmap when the
                           codes are in no charmap
  truetype-nonsymbolic     Differences names through the Unicode charmap
                           before the (1,0) charmap's codes; names through
                           their Mac Roman codes in a (1,0) charmap; codes in
                           a (3,0) charmap; names in the post table of a
                           program without charmaps
  truetype-missing-glyphs  programs without charmaps or glyph names: their
                           missing glyph (a box) for every code
  truetype-failing-instructions
                           a program whose instructions fail, drawn upright
                           and turned (its outlines as they are)
  compact-own-encodings    a compact program whose own encoding gives the
                           codes that the font's encoding leaves to it
  opentype-programs        OpenType programs (FontFile3 /OpenType): CFF
                           outlines as a TrueType, a Type 1 and a CIDFontType0
                           font, TrueType outlines as a CIDFontType2 font; the
                           outlines, not the font's subtype, decide how their
                           glyphs are found
  cid-truetype-cmaps       CIDFontType2 fonts whose Encoding is a CMap stream:
                           one-byte and two-byte codes with an Identity
                           CIDToGIDMap, a CIDToGIDMap stream, and a CMap that
                           uses Identity-H beside ranges of its own

It also writes tests/data/pdf/fonts/cid-keyed.otf, an OpenType program with
CID-keyed CFF outlines whose CIDs 100 to 105 (A B C a b c) are glyphs 1 to 6.

Every page is 200 x 200. Needs python3-fonttools and fonts-dejavu-core. Run
from anywhere:
    /usr/bin/python3 tools/peer-fixtures/make_font_pdfs.py
The output is deterministic.
"""
import io
import os
import sys

from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "paint-fixtures"))
from make_paint_pdfs import pdf, stream  # noqa: E402
from make_peer_pdfs import write_fixtures  # noqa: E402

SOURCE = TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
OUTLINES = SOURCE.getGlyphSet()
SOURCE_CMAP = SOURCE.getBestCmap()
UNITS = 2048
FIXED_DATE = timestampFromString("Mon Jan  1 00:00:00 2024")


def outline_of(ch):
    """The source glyph name of a character."""
    return SOURCE_CMAP[ord(ch)]


def width_of(ch):
    """The advance of a character in thousandths of an em."""
    return round(OUTLINES[outline_of(ch)].width * 1000 / UNITS)


def missing_box(pen):
    pen.moveTo((100, 0))
    pen.lineTo((100, 1400))
    pen.lineTo((900, 1400))
    pen.lineTo((900, 0))
    pen.closePath()
    pen.moveTo((200, 100))
    pen.lineTo((800, 100))
    pen.lineTo((800, 1300))
    pen.lineTo((200, 1300))
    pen.closePath()


def draw_glyphs(order, source_of, new_pen, drawn):
    """The glyphs of order drawn with pens of new_pen (drawn(pen) gives the
    glyph), each the source outline source_of(name) names, the missing box
    for .notdef and names without one; and their advances."""
    glyphs, advances = {}, {}
    for name in order:
        pen = new_pen()
        source = source_of(name)
        if name != ".notdef" and source in OUTLINES:
            OUTLINES[source].draw(pen)
            advances[name] = OUTLINES[source].width
        else:
            missing_box(pen)
            advances[name] = 1000
        glyphs[name] = drawn(pen)
    return glyphs, advances


def finish(fb):
    fb.setupHorizontalHeader(ascent=1901, descent=-483)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.font["head"].created = fb.font["head"].modified = FIXED_DATE
    fb.font.recalcTimestamp = False


def truetype(order, cmaps, post_names=True, sources=None):
    """A TrueType program: glyphs in `order` (".notdef" first, a box), each
    drawn as sources[name] (by default the source glyph of that name);
    cmaps maps (platform, encoding) to {code: glyph name}; post_names keeps
    the glyph names in a format 2 post table (else format 3, none)."""
    sources = sources or {}
    fb = FontBuilder(UNITS, isTTF=True)
    fb.setupGlyphOrder(order)
    glyphs, advances = draw_glyphs(order, lambda name: sources.get(name, name), lambda: TTGlyphPen(None),
                                   lambda pen: pen.glyph())
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (advances[name], 0) for name in order})
    table = newTable("cmap")
    table.tableVersion = 0
    table.tables = []
    for (platform, encoding), mapping in cmaps.items():
        subtable = CmapSubtable.newSubtable(0 if platform == 1 else 4)
        subtable.platformID, subtable.platEncID, subtable.language = platform, encoding, 0
        subtable.cmap = dict(mapping)
        if platform == 1:
            for code in range(256):
                subtable.cmap.setdefault(code, ".notdef")
        table.tables.append(subtable)
    fb.font["cmap"] = table
    fb.setupOS2(sTypoAscender=1556, usWinAscent=1901, usWinDescent=483)
    fb.setupPost(keepGlyphNames=post_names)
    finish(fb)
    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def opentype_cff(order, sources, cmap=None, cid_keyed=False):
    """An OpenType program with CFF outlines; with cid_keyed the outlines
    are CID-keyed (glyph names cidNNNNN give the CIDs of the charset)."""
    fb = FontBuilder(UNITS, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap or {})
    charstrings, advances = draw_glyphs(order, sources.get, lambda: T2CharStringPen(1000, None),
                                        lambda pen: pen.getCharString())
    fb.setupCFF("Fixture", {"FullName": "Fixture"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (advances[name], 0) for name in order})
    fb.setupOS2(sTypoAscender=1556, usWinAscent=1901, usWinDescent=483)
    fb.setupPost()
    if cid_keyed:
        top = fb.font["CFF "].cff.topDictIndex[0]
        top.ROS = ("Adobe", "Identity", 0)
        top.CIDCount = 65535
        fd = FontDict()
        fd.Private = top.Private
        top.FDArray = FDArrayIndex()
        top.FDArray.append(fd)
        top.FDSelect = FDSelect()
        top.FDSelect.format = 3
        top.FDSelect.gidArray = [0] * len(order)
        for name in order:
            top.CharStrings[name].private = fd.Private
        del top.Private
    finish(fb)
    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def text_bytes(codes):
    return "".join("\\%03o" % c for c in codes)


def one_page(lines, objects):
    """lines: (font resource number, size, y, PDF string) each."""
    content = " ".join("BT /F%d %d Tf 10 %d Td %s Tj ET" % line for line in lines)
    fonts = " ".join("/F%d %d 0 R" % (line[0], line[0]) for line in lines)
    objects = dict(objects)
    objects.update({
        2: stream("", content),
        3: "<< /Font << %s >> >>" % fonts,
        9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
        10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R /Resources 3 0 R >>",
    })
    return pdf(objects)


def simple_font(n, flags, encoding, program, widths, subtype="TrueType", key="FontFile2", program_dict="",
                extra=""):
    """A one-byte font as objects n (font), n + 1 (descriptor), n + 2 (program)."""
    first, last = min(widths), max(widths)
    shown = " ".join(str(widths.get(c, 0)) for c in range(first, last + 1))
    entry = " /Encoding %s" % encoding if encoding else ""
    return {
        n: "<< /Type /Font /Subtype /%s /BaseFont /ABCDEF+Fixture /FirstChar %d /LastChar %d /Widths [%s]%s%s "
           "/FontDescriptor %d 0 R >>" % (subtype, first, last, shown, entry, extra, n + 1),
        n + 1: "<< /Type /FontDescriptor /FontName /ABCDEF+Fixture /Flags %d /FontBBox [-200 -250 1000 950] "
               "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /%s %d 0 R >>" % (flags, key, n + 2),
        n + 2: stream(program_dict, program),
    }


def composite_font(n, subtype, encoding, program, cids, key="FontFile2", program_dict="", extra=""):
    """A Type 0 font as objects n (font), n + 1 (descendant), n + 2
    (descriptor), n + 3 (program); every CID 700 wide."""
    widths = " ".join("%d [700]" % c for c in cids)
    return {
        n: "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Fixture /Encoding %s /DescendantFonts [%d 0 R] >>"
           % (encoding, n + 1),
        n + 1: "<< /Type /Font /Subtype /%s /BaseFont /ABCDEF+Fixture /CIDSystemInfo << /Registry (Adobe) "
               "/Ordering (Identity) /Supplement 0 >> /FontDescriptor %d 0 R /DW 700 /W [%s]%s >>"
               % (subtype, n + 2, widths, extra),
        n + 2: "<< /Type /FontDescriptor /FontName /ABCDEF+Fixture /Flags 4 /FontBBox [-200 -250 1000 950] "
               "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /%s %d 0 R >>" % (key, n + 3),
        n + 3: stream(program_dict, program),
    }


def ascii_widths(text, code=ord):
    return {code(ch): width_of(ch) for ch in text}


def numbered_names():
    """Codes as ASCII; every printable ASCII character a glyph, at the
    glyph index of its code plus 3 and named g<index>; the Differences give
    those names and a (3,1) charmap maps the characters themselves."""
    order = [".notdef", ".null", "nonmarkingreturn"] + ["g%d" % (c + 3) for c in range(128)]
    sources = {"g%d" % (c + 3): outline_of(chr(c)) for c in range(32, 127)}
    charmap = {c: "g%d" % (c + 3) for c in range(32, 127)}
    program = truetype(order, {(3, 1): charmap}, sources=sources)
    differences = "<< /Differences [32 %s] >>" % " ".join("/g%d" % (c + 3) for c in range(32, 127))
    objects = simple_font(20, 32, differences, program, {c: width_of(chr(c)) for c in range(32, 127)})
    return one_page([(20, 30, 130, "(This should)"), (20, 30, 60, "(be readable)")], objects)


def all_caps():
    """A subset of capitals and lower-case letters whose ToUnicode map
    gives the lower-case text of the capitals shown."""
    shown = ["ALL CAPS", "HEADING"]
    letters = sorted(set("".join(shown)) | set("".join(shown).lower()))
    order = [".notdef"] + [outline_of(ch) for ch in letters]
    program = truetype(order, {(3, 1): {ord(ch): outline_of(ch) for ch in letters}})
    pairs = sorted(set("".join(shown)))
    tounicode = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Lower def "
                 "1 begincodespacerange <00> <FF> endcodespacerange %d beginbfchar %s endbfchar endcmap "
                 "CMapName currentdict /CMap defineresource pop end end"
                 % (len(pairs), " ".join("<%02X> <%04X>" % (ord(ch), ord(ch.lower())) for ch in pairs)))
    objects = simple_font(20, 32, "/WinAnsiEncoding", program, ascii_widths("".join(letters)),
                          extra=" /ToUnicode 30 0 R")
    objects[30] = stream("", tounicode)
    return one_page([(20, 30, 130, "(%s)" % shown[0]), (20, 30, 60, "(%s)" % shown[1])], objects)


CASES = "ABCabc"
ORDER = [".notdef"] + [outline_of(ch) for ch in CASES]


def upper_lower(high=0):
    """{code + high: capital} and {code + high: lower-case letter} for the codes of A B C."""
    return ({high + ord(ch): ch for ch in "ABC"}, {high + ord(ch): ch.lower() for ch in "ABC"})


def symbolic():
    """Symbolic fonts showing A B C: a (3,0) charmap at 0xF000 with the
    capitals beside a (1,0) charmap with the lower-case letters, without an
    encoding and with WinAnsiEncoding (the (3,0) charmap wins both times);
    codes 1 to 3 named by Differences, which only a Unicode charmap maps."""
    upper_f0, _ = upper_lower(0xF000)
    _, lower = upper_lower()
    widths = ascii_widths("ABC")
    objects = {}
    objects.update(simple_font(20, 4, None, truetype(ORDER, {(3, 0): upper_f0, (1, 0): lower}), widths))
    objects.update(simple_font(30, 4, "/WinAnsiEncoding", truetype(ORDER, {(3, 0): upper_f0, (1, 0): lower}),
                               widths))
    upper, _ = upper_lower()
    objects.update(simple_font(40, 4, "<< /Differences [1 /A /B /C] >>", truetype(ORDER, {(3, 1): upper}),
                               {1: width_of("A"), 2: width_of("B"), 3: width_of("C")}))
    return one_page([(20, 36, 140, "(ABC)"), (30, 36, 85, "(ABC)"), (40, 36, 30, "(%s)" % text_bytes([1, 2, 3]))],
                    objects)


def nonsymbolic():
    """Fonts not flagged symbolic: Differences B C A at the codes of A B C
    through a (3,1) charmap of capitals, not the (1,0) charmap's lower-case
    letters (B C A); names x y z at those codes through their Mac Roman
    codes in a (1,0) charmap that gives them the lower-case letters (a b c);
    WinAnsi codes in a (3,0) charmap at 0xF000 (a b c); codes 1 to 3 named
    A B C in a program without charmaps, whose post table knows the names
    (A B C)."""
    upper, lower = upper_lower()
    objects = {}
    objects.update(simple_font(20, 32, "<< /Differences [65 /B /C /A] >>",
                               truetype(ORDER, {(3, 1): upper, (1, 0): lower}), ascii_widths("ABC")))
    by_mac = {ord("x"): "a", ord("y"): "b", ord("z"): "c", 65: "A", 66: "B", 67: "C"}
    objects.update(simple_font(30, 32, "<< /BaseEncoding /WinAnsiEncoding /Differences [65 /x /y /z] >>",
                               truetype(ORDER + ["x", "y", "z"], {(1, 0): by_mac}), ascii_widths("abc", code=lambda ch: ord(ch) - 32)))
    _, lower_f0 = upper_lower(0xF000)
    objects.update(simple_font(40, 32, "/WinAnsiEncoding", truetype(ORDER, {(3, 0): lower_f0}),
                               ascii_widths("abc", code=lambda ch: ord(ch) - 32)))
    objects.update(simple_font(50, 32, "<< /Differences [1 /A /B /C] >>", truetype(ORDER, {}),
                               {1: width_of("A"), 2: width_of("B"), 3: width_of("C")}))
    return one_page([(20, 32, 150, "(ABC)"), (30, 32, 105, "(ABC)"), (40, 32, 60, "(ABC)"),
                     (50, 32, 15, "(%s)" % text_bytes([1, 2, 3]))], objects)


def missing_glyphs():
    """Programs without charmaps or post glyph names under a custom, a
    standard and no encoding (symbolic): every code draws the program's
    missing glyph."""
    program = truetype(ORDER, {}, post_names=False)
    widths = {c: 700 for c in range(65, 68)}
    objects = {}
    objects.update(simple_font(20, 32, "<< /Differences [65 /g1 /g2 /g3] >>", program, widths))
    objects.update(simple_font(30, 32, "/WinAnsiEncoding", program, widths))
    objects.update(simple_font(40, 4, None, program, widths))
    return one_page([(20, 36, 140, "(ABC)"), (30, 36, 85, "(ABC)"), (40, 36, 30, "(ABC)")], objects)


def compact_own_encodings():
    """A compact (Type1C) program named g1 to g6 whose own encoding gives
    the codes of A B C a b c: without an Encoding, and with Differences that
    name g4 to g6 at codes 1 to 3 over the program's encoding (A B C a b c
    both times); a compact program of the standard encoding and names with
    Differences for other codes and a ToUnicode map of lower-case text (the
    program's capitals)."""
    numbered = [".notdef"] + ["g%d" % (i + 1) for i in range(len(CASES))]
    sources = {"g%d" % (i + 1): outline_of(ch) for i, ch in enumerate(CASES)}
    otf = TTFont(io.BytesIO(opentype_cff(numbered, sources)))
    cff = otf["CFF "].cff
    top = cff.topDictIndex[0]
    top.Encoding = [".notdef"] * 256
    for i, ch in enumerate(CASES):
        top.Encoding[ord(ch)] = "g%d" % (i + 1)
    out = io.BytesIO()
    cff.compile(out, otf)
    program = out.getvalue()
    widths = ascii_widths(CASES)
    widths.update({1: width_of("a"), 2: width_of("b"), 3: width_of("c")})
    objects = {}
    for n, encoding in ((20, None), (30, "<< /Differences [1 /g4 /g5 /g6] >>")):
        objects.update(simple_font(n, 4, encoding, program, widths, subtype="Type1", key="FontFile3",
                                   program_dict="/Subtype /Type1C"))
    standard = TTFont(io.BytesIO(opentype_cff(ORDER, {name: name for name in ORDER[1:]}))).reader["CFF "]
    objects.update(simple_font(40, 32, "<< /Differences [1 /x] >>", standard, ascii_widths(CASES), subtype="Type1",
                               key="FontFile3", program_dict="/Subtype /Type1C", extra=" /ToUnicode 50 0 R"))
    objects[50] = stream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                             "<00> <FF> endcodespacerange 3 beginbfchar <41> <0061> <42> <0062> <43> <0063> "
                             "endbfchar endcmap end end")
    return one_page([(20, 36, 150, "(ABCabc)"), (30, 36, 90, "(ABC%s)" % text_bytes([1, 2, 3])),
                     (40, 36, 30, "(ABCabc)")], objects)


def failing_instructions():
    """A program whose font and control value programs call a function
    they never define, as subsets that drop what their instructions use do,
    under a ToUnicode map of ideographs (whose outlines are loaded hinted):
    its glyphs upright and turned."""
    program = TTFont(io.BytesIO(truetype(ORDER, {(3, 1): {ord(ch): outline_of(ch) for ch in CASES}})))
    for tag, function in (("fpgm", 5), ("prep", 7)):
        table = newTable(tag)
        table.program = ttProgram.Program()
        table.program.fromBytecode(bytes([0xB0, function, 0x2B]))  # PUSHB[0] function, CALL
        program[tag] = table
    program.recalcTimestamp = False
    out = io.BytesIO()
    program.save(out)
    tounicode = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                 "endcodespacerange 6 beginbfchar %s endbfchar endcmap end end"
                 % " ".join("<%02X> <%04X>" % (ord(ch), 0x4E00 + i) for i, ch in enumerate(CASES)))
    objects = simple_font(20, 32, "/WinAnsiEncoding", out.getvalue(), ascii_widths(CASES), extra=" /ToUnicode 30 0 R")
    objects[30] = stream("", tounicode)
    objects.update({
        2: stream("", "BT /F20 28 Tf 10 140 Td (ABCabc) Tj ET BT /F20 28 Tf 0.9 0.3 -0.3 0.9 20 40 Tm (ABCabc) Tj ET"),
        3: "<< /Font << /F20 20 0 R >> >>",
        9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
        10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R /Resources 3 0 R >>",
    })
    return pdf(objects)


def hex_cids(cids):
    return "<" + "".join("%04X" % c for c in cids) + ">"


def opentype_programs():
    """OpenType programs: CFF outlines with a Unicode charmap as a TrueType
    font and as a Type 1 font (WinAnsi codes), as a CIDFontType0 font (CIDs
    the glyph indices); TrueType outlines as a CIDFontType2 font with an
    Identity CIDToGIDMap. Their outlines decide how the glyphs are found:
    TrueType outlines named g1 to g6 as a Type 1 font through their Unicode
    charmap (A B C a b c), CFF outlines of those names as a TrueType font
    through their names (the missing glyph)."""
    cff = opentype_cff(ORDER, {name: name for name in ORDER[1:]}, cmap={ord(ch): outline_of(ch) for ch in CASES})
    glyf = truetype(ORDER, {(3, 1): {ord(ch): outline_of(ch) for ch in CASES}})
    numbered = [".notdef"] + ["g%d" % (i + 1) for i in range(len(CASES))]
    numbered_sources = {"g%d" % (i + 1): outline_of(ch) for i, ch in enumerate(CASES)}
    numbered_charmap = {ord(ch): "g%d" % (i + 1) for i, ch in enumerate(CASES)}
    numbered_glyf = truetype(numbered, {(3, 1): numbered_charmap}, sources=numbered_sources)
    numbered_cff = opentype_cff(numbered, numbered_sources, cmap=numbered_charmap)
    widths = ascii_widths(CASES)
    cids = list(range(1, 7))
    objects = {}
    objects.update(simple_font(60, 32, "/WinAnsiEncoding", numbered_glyf, widths, subtype="Type1", key="FontFile3",
                               program_dict="/Subtype /OpenType"))
    objects.update(simple_font(70, 32, "/WinAnsiEncoding", numbered_cff, widths, key="FontFile3",
                               program_dict="/Subtype /OpenType"))
    objects.update(simple_font(20, 32, "/WinAnsiEncoding", cff, widths, key="FontFile3",
                               program_dict="/Subtype /OpenType"))
    objects.update(simple_font(30, 32, "/WinAnsiEncoding", cff, widths, subtype="Type1", key="FontFile3",
                               program_dict="/Subtype /OpenType"))
    objects.update(composite_font(40, "CIDFontType0", "/Identity-H", cff, cids, key="FontFile3",
                                  program_dict="/Subtype /OpenType"))
    objects.update(composite_font(50, "CIDFontType2", "/Identity-H", glyf, cids, key="FontFile3",
                                  program_dict="/Subtype /OpenType", extra=" /CIDToGIDMap /Identity"))
    return one_page([(20, 24, 172, "(ABCabc)"), (30, 24, 140, "(ABCabc)"), (40, 24, 108, hex_cids(cids)),
                     (50, 24, 76, hex_cids(cids)), (60, 24, 44, "(ABCabc)"), (70, 24, 12, "(ABCabc)")], objects)


def cmap_stream(name, codespace, ranges, uses=None):
    body = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def",
            "/CMapName /%s def /CMapType 1 def" % name]
    if uses:
        body.append("/%s usecmap" % uses)
    if codespace:
        body.append("1 begincodespacerange %s endcodespacerange" % codespace)
    body.append("%d begincidrange %s endcidrange" % (len(ranges), " ".join("%s %s %d" % r for r in ranges)))
    body.append("endcmap CMapName currentdict /CMap defineresource pop end end")
    dict_text = "/Type /CMap /CMapName /%s /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" % name
    if uses:
        dict_text += " /UseCMap /%s" % uses
    return stream(dict_text, "\n".join(body) + "\n")


def cid_truetype_cmaps():
    """CIDFontType2 fonts (glyphs 1 to 6: A B C a b c) whose Encoding is an
    embedded CMap: one-byte codes A B C a b c for CIDs 1 to 6 with an
    Identity CIDToGIDMap; two-byte codes 01 41 ... for the same CIDs; the
    one-byte codes for CIDs 11 to 16, which a CIDToGIDMap stream takes to
    glyphs 1 to 6; a CMap that uses Identity-H and maps 01 41 to 01 43 to
    CIDs 1 to 3."""
    program = truetype(ORDER, {(3, 1): {ord(ch): outline_of(ch) for ch in CASES}})
    one_byte = [("<41>", "<43>", 1), ("<61>", "<63>", 4)]
    objects = {}
    objects.update(composite_font(20, "CIDFontType2", "24 0 R", program, range(1, 7),
                                  extra=" /CIDToGIDMap /Identity"))
    objects[24] = cmap_stream("Letters", "<00> <FF>", one_byte)
    objects.update(composite_font(30, "CIDFontType2", "34 0 R", program, range(1, 7),
                                  extra=" /CIDToGIDMap /Identity"))
    objects[34] = cmap_stream("Pairs", "<0000> <FFFF>", [("<0141>", "<0143>", 1), ("<0161>", "<0163>", 4)])
    objects.update(composite_font(40, "CIDFontType2", "44 0 R", program, range(11, 17),
                                  extra=" /CIDToGIDMap 45 0 R"))
    objects[44] = cmap_stream("Shifted", "<00> <FF>", [("<41>", "<43>", 11), ("<61>", "<63>", 14)])
    objects[45] = stream("", bytes(22) + b"".join(bytes([0, g]) for g in range(1, 7)))
    objects.update(composite_font(50, "CIDFontType2", "54 0 R", program, range(1, 7),
                                  extra=" /CIDToGIDMap /Identity"))
    objects[54] = cmap_stream("Uses", None, [("<0141>", "<0143>", 1)], uses="Identity-H")
    return one_page([(20, 28, 155, "(ABCabc)"), (30, 28, 110, "<014101420143016101620163>"),
                     (40, 28, 65, "(ABCabc)"), (50, 28, 20, "<014101420143>")], objects)


def cid_keyed_program():
    order = [".notdef"] + ["cid%05d" % (100 + i) for i in range(len(CASES))]
    return opentype_cff(order, {"cid%05d" % (100 + i): outline_of(ch) for i, ch in enumerate(CASES)},
                        cid_keyed=True)


def fixtures():
    return {
        "truetype-numbered-names": numbered_names(),
        "truetype-all-caps": all_caps(),
        "truetype-symbolic": symbolic(),
        "truetype-nonsymbolic": nonsymbolic(),
        "truetype-missing-glyphs": missing_glyphs(),
        "truetype-failing-instructions": failing_instructions(),
        "compact-own-encodings": compact_own_encodings(),
        "opentype-programs": opentype_programs(),
        "cid-truetype-cmaps": cid_truetype_cmaps(),
    }


def main():
    write_fixtures(fixtures())
    fonts = os.path.join(ROOT, "tests", "data", "pdf", "fonts")
    os.makedirs(fonts, exist_ok=True)
    with open(os.path.join(fonts, "cid-keyed.otf"), "wb") as f:
        f.write(cid_keyed_program())


if __name__ == "__main__":
    main()
