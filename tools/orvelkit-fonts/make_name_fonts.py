#!/usr/bin/python3
"""Writes the small TrueType fonts of the SDK's font-name tests into
tests/data/orvelkit/fonts/, and their name tables as seeds of the
name-table fuzz target into fuzz/corpus/fontnametable/.

Every font has one empty glyph; only its name table matters. The name
tables are assembled here byte by byte from the table's layout (a header
of format, count and storage offset, 12-byte records of platform,
encoding, language, name ID, length and offset, then the strings), so that
a record can use any encoding pair and a string can lie past the table's
end.

  file                 records (platform, encoding, language, name ID: text)
  EmojiFamily.ttf      (3,1,1033,1 "Test Emoji"), (3,1,2052,4 "测试表情"),
                       (3,1,1033,4 "Test Emoji Regular")
  ChineseEnglish.ttf   (3,1,2052,4 "测试宋体"), (1,0,0,4 "Test Song"),
                       (3,1,1033,1 "Test Song"), (3,1,1033,6 "TestSong")
  SymbolEnglish.ttf    (3,1,1033,4 "Test Symbol Pi"), (3,1,1033,1 "Test Pi")
  LowerSymbol.ttf      (3,1,1033,1 "test symbolic"), (3,1,1033,4 "test symbol")
  TwoEnglish.ttf       (3,1,1033,4 "First Name"), (3,1,1033,4 "Second Name")
  Encoding10.ttf       (3,10,1033,4 "Wide Name"), (3,1,1033,1 "Encoding Ten")
  MacNames.ttf         (1,0,0,1 "Café" in Mac Roman), (1,25,33,4 "测试黑体" in
                       GB 18030), (1,0,0,4 "Cafe Black")
  PastEnd.ttf          (3,1,1033,4) whose string runs past the table's end,
                       (3,1,1033,1 "Past End")
  NoName.ttf           no name table
  TestSerif.ttf        (3,1,1033,1 "Test Serif"), (3,1,1033,4 "Test Serif Book")
  Test.ttf             (3,1,1033,1 "Test"), (3,1,1033,4 "Test Short")
  TestSerifBold.ttf    (3,1,1033,1 "Test Serif"), (3,1,1033,4 "Test Serif Bold")

Needs python3-fonttools. Run from anywhere:
    /usr/bin/python3 tools/orvelkit-fonts/make_name_fonts.py
The output is deterministic; the tests only read the files.
"""
import os
import struct

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "data", "orvelkit", "fonts"))
SEEDS = os.path.normpath(os.path.join(HERE, "..", "..", "fuzz", "corpus", "fontnametable"))
FIXED_DATE = timestampFromString("Mon Jan  1 00:00:00 2024")


def utf16(text):
    return text.encode("utf-16-be")


def name_table(records, past_end=None):
    """records: (platform, encoding, language, name ID, bytes). past_end: the
    index of a record whose offset points past the strings."""
    header_size = 6 + 12 * len(records)
    strings = b""
    entries = b""
    for i, (platform, encoding, language, name_id, data) in enumerate(records):
        offset = len(strings)
        if i == past_end:
            offset = 0xFF00
        else:
            strings += data
        entries += struct.pack(">6H", platform, encoding, language, name_id, len(data), offset)
    return struct.pack(">3H", 0, len(records), header_size) + entries + strings


def font(name_bytes):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder([".notdef"])
    builder.setupCharacterMap({})
    pen = TTGlyphPen(None)
    builder.setupGlyf({".notdef": pen.glyph()})
    builder.setupHorizontalMetrics({".notdef": (500, 0)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupOS2()
    builder.setupPost()
    builder.setupHead(unitsPerEm=1000, created=FIXED_DATE, modified=FIXED_DATE)
    fnt = builder.font
    if "name" in fnt:
        del fnt["name"]
    if name_bytes is not None:
        # Kept as raw bytes: written exactly as assembled.
        fnt.tables["name"] = RawTable("name", name_bytes)
    return fnt


class RawTable:
    def __init__(self, tag, data):
        self.tableTag = tag
        self.data = data

    def compile(self, ttFont):
        return self.data

    def decompile(self, data, ttFont):
        self.data = data


W = lambda p, e, l, n, text: (p, e, l, n, utf16(text))

FONTS = {
    "EmojiFamily.ttf": name_table([W(3, 1, 1033, 1, "Test Emoji"), W(3, 1, 2052, 4, "测试表情"),
                                   W(3, 1, 1033, 4, "Test Emoji Regular")]),
    "ChineseEnglish.ttf": name_table([W(3, 1, 2052, 4, "测试宋体"), (1, 0, 0, 4, b"Test Song"),
                                      W(3, 1, 1033, 1, "Test Song"), W(3, 1, 1033, 6, "TestSong")]),
    "SymbolEnglish.ttf": name_table([W(3, 1, 1033, 4, "Test Symbol Pi"), W(3, 1, 1033, 1, "Test Pi")]),
    "LowerSymbol.ttf": name_table([W(3, 1, 1033, 1, "test symbolic"), W(3, 1, 1033, 4, "test symbol")]),
    "TwoEnglish.ttf": name_table([W(3, 1, 1033, 4, "First Name"), W(3, 1, 1033, 4, "Second Name")]),
    "Encoding10.ttf": name_table([W(3, 10, 1033, 4, "Wide Name"), W(3, 1, 1033, 1, "Encoding Ten")]),
    "MacNames.ttf": name_table([(1, 0, 0, 1, "Café".encode("mac_roman")),
                                (1, 25, 33, 4, "测试黑体".encode("gb18030")), (1, 0, 0, 4, b"Cafe Black")]),
    "PastEnd.ttf": name_table([W(3, 1, 1033, 4, "Never Read"), W(3, 1, 1033, 1, "Past End")], past_end=0),
    "NoName.ttf": None,
    "TestSerif.ttf": name_table([W(3, 1, 1033, 1, "Test Serif"), W(3, 1, 1033, 4, "Test Serif Book")]),
    "Test.ttf": name_table([W(3, 1, 1033, 1, "Test"), W(3, 1, 1033, 4, "Test Short")]),
    "TestSerifBold.ttf": name_table([W(3, 1, 1033, 1, "Test Serif"), W(3, 1, 1033, 4, "Test Serif Bold")]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(SEEDS, exist_ok=True)
    for file, table in FONTS.items():
        font(table).save(os.path.join(OUT, file))
        if table is not None:
            with open(os.path.join(SEEDS, file.replace(".ttf", ".name")), "wb") as out:
                out.write(table)


if __name__ == "__main__":
    main()
