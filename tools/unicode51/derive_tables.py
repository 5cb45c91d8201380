#!/usr/bin/python3
"""Derives the Unicode 5.1 character tables of the block layout library from
Debian's unicode-data package and writes them into resources/unicode/.

Debian ships only the current Unicode data (15.0 in Debian 12). The tables
describe Unicode 5.1, so every code point whose age in DerivedAge.txt is later
than 5.1 is left out. Two properties changed for older code points after 5.1,
and the derivation undoes both:

  * Unicode 9.0 made characters with an emoji presentation East Asian wide.
    Those characters are not wide here (EastAsianWide.txt), and the two of them
    that were ambiguous before, U+2614 and U+2615, are ambiguous again
    (EastAsianAmbiguous.txt). Without them the ambiguous list has one range
    fewer (155 instead of 156).
  * Nothing else: the widths of every code point of Unicode 3.2 agree with
    Python's built-in 3.2 database, which the script checks.

Files written (each begins with a comment that names its source and says that
it was derived and changed; LICENSE carries the Unicode licence from the
package's copyright file):

  WideScripts.txt         code point ranges of the scripts whose characters
                          are set wide: Bopomofo, Han, Hangul, Hiragana,
                          Katakana and Yi
  EastAsianWide.txt       the wide and fullwidth ranges of the Basic
                          Multilingual Plane (31 ranges)
  EastAsianAmbiguous.txt  the ambiguous ranges from U+00A1 to U+FFFD
                          (156 ranges)
  Blocks.txt              the blocks that hold a character of age 5.1 or lower,
                          in the format of the package's Blocks.txt

Needs the unicode-data package. Run from anywhere:
    /usr/bin/python3 tools/unicode51/derive_tables.py
The output is deterministic; the build reads the files.
"""
import os
import sys
import unicodedata

UCD = "/usr/share/unicode"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "unicode"))

WIDE_SCRIPTS = ["Bopomofo", "Han", "Hangul", "Hiragana", "Katakana", "Yi"]
# Characters of age 5.1 or lower that were ambiguous until Unicode 9.0 gave
# them an emoji presentation and a wide width.
AMBIGUOUS_BEFORE_EMOJI = [0x2614, 0x2615]
# The wide and fullwidth ranges of the Basic Multilingual Plane in 5.1.
EXPECTED_WIDE = [
    (0x1100, 0x1159), (0x115F, 0x115F), (0x2329, 0x232A), (0x2E80, 0x2E99),
    (0x2E9B, 0x2EF3), (0x2F00, 0x2FD5), (0x2FF0, 0x2FFB), (0x3000, 0x303E),
    (0x3041, 0x3096), (0x3099, 0x30FF), (0x3105, 0x312D), (0x3131, 0x318E),
    (0x3190, 0x31B7), (0x31C0, 0x31E3), (0x31F0, 0x321E), (0x3220, 0x3243),
    (0x3250, 0x32FE), (0x3300, 0x4DB5), (0x4E00, 0x9FC3), (0xA000, 0xA48C),
    (0xA490, 0xA4C6), (0xAC00, 0xD7A3), (0xF900, 0xFA2D), (0xFA30, 0xFA6A),
    (0xFA70, 0xFAD9), (0xFE10, 0xFE19), (0xFE30, 0xFE52), (0xFE54, 0xFE66),
    (0xFE68, 0xFE6B), (0xFF01, 0xFF60), (0xFFE0, 0xFFE6),
]
EXPECTED_AMBIGUOUS_RANGES = 156


def read_ranges(name, field=1):
    """Yields (first, last, value) for every data line of a UCD file."""
    with open(os.path.join(UCD, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split(";")]
            span = parts[0]
            first, _, last = span.partition("..")
            yield int(first, 16), int(last or first, 16), parts[field]


def per_code_point(name, field=1):
    table = {}
    for first, last, value in read_ranges(name, field):
        for c in range(first, last + 1):
            table[c] = value
    return table


def merge(code_points):
    runs = []
    for c in sorted(code_points):
        if runs and runs[-1][1] == c - 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    return [tuple(r) for r in runs]


def emoji_presentation():
    found = set()
    path = os.path.join(UCD, "emoji", "emoji-data.txt")
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            span, prop = [p.strip() for p in line.split(";")]
            if prop != "Emoji_Presentation":
                continue
            first, _, last = span.partition("..")
            found.update(range(int(first, 16), int(last or first, 16) + 1))
    return found


def at_most_5_1(version):
    major, minor = (int(x) for x in version.split("."))
    return (major, minor) <= (5, 1)


def span_text(first, last):
    return "%04X" % first if first == last else "%04X..%04X" % (first, last)


def header(source, what):
    return [
        "# %s" % what,
        "# Derived by tools/unicode51/derive_tables.py from %s of the Debian" % source,
        "# package unicode-data (Unicode 15.0): changed to the code points of",
        "# Unicode 5.1 and their properties in that version. See LICENSE.",
        "",
    ]


def write(name, lines):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def fail(message):
    sys.exit("derive_tables: " + message)


def main():
    age = per_code_point("DerivedAge.txt")
    old = {c for c, v in age.items() if at_most_5_1(v)}
    width = per_code_point("EastAsianWidth.txt")
    emoji = emoji_presentation()

    # Scripts whose characters are set wide.
    script_lines = header("Scripts.txt", "Ranges of the scripts set wide in East Asian layout.")
    script_of = {}
    for first, last, script in read_ranges("Scripts.txt"):
        if script in WIDE_SCRIPTS:
            for c in range(first, last + 1):
                if c in old:
                    script_of[c] = script
    for script in WIDE_SCRIPTS:
        for first, last in merge(c for c, s in script_of.items() if s == script):
            script_lines.append("%s; %s" % (span_text(first, last), script))
    body = sorted(script_lines[5:], key=lambda l: int(l.split(".")[0].split(";")[0], 16))
    write("WideScripts.txt", script_lines[:5] + body)

    # Wide and fullwidth ranges of the BMP, without the emoji widening.
    wide = merge(c for c in old if c <= 0xFFFF and width.get(c) in ("W", "F") and c not in emoji)
    if wide != EXPECTED_WIDE:
        fail("the wide ranges differ from the Unicode 5.1 list: %s" % wide)
    write("EastAsianWide.txt",
          header("EastAsianWidth.txt", "Wide and fullwidth ranges of the Basic Multilingual Plane.")
          + [span_text(a, b) for a, b in wide])

    # Ambiguous ranges from U+00A1 to U+FFFD.
    ambiguous = {c for c in old if 0xA1 <= c <= 0xFFFD and width.get(c) == "A"}
    for c in AMBIGUOUS_BEFORE_EMOJI:
        if c not in old or c not in emoji or width.get(c) != "W":
            fail("U+%04X is no longer an emoji-widened character of age 5.1" % c)
        ambiguous.add(c)
    # The code points of Unicode 3.2 must have kept their widths.
    v32 = unicodedata.ucd_3_2_0
    for c in range(0xA1, 0xFFFE):
        ch = chr(c)
        if v32.category(ch) == "Cn" or c in AMBIGUOUS_BEFORE_EMOJI:
            continue
        if (v32.east_asian_width(ch) == "A") != (c in ambiguous):
            fail("U+%04X changed its ambiguous width since Unicode 3.2" % c)
    runs = merge(ambiguous)
    if len(runs) != EXPECTED_AMBIGUOUS_RANGES:
        fail("%d ambiguous ranges instead of %d" % (len(runs), EXPECTED_AMBIGUOUS_RANGES))
    write("EastAsianAmbiguous.txt",
          header("EastAsianWidth.txt", "Ambiguous-width ranges from U+00A1 to U+FFFD.")
          + [span_text(a, b) for a, b in runs])

    # Blocks that hold a character of age 5.1 or lower.
    block_lines = header("Blocks.txt", "Blocks that hold a character of Unicode 5.1.")
    for first, last, name in read_ranges("Blocks.txt"):
        if any(c in old for c in range(first, last + 1)):
            block_lines.append("%04X..%04X; %s" % (first, last, name))
    write("Blocks.txt", block_lines)

    # The licence of the data, from the package's copyright file.
    with open("/usr/share/doc/unicode-data/copyright", encoding="utf-8") as f:
        licence = f.read()
    start = licence.find("EXHIBIT 1")
    if start < 0:
        fail("no licence text in the copyright file")
    write("LICENSE", [
        "The files of this folder are derived from the Unicode Character Database",
        "as packaged in Debian's unicode-data, and changed (see each file's first",
        "lines). The licence of that data follows, as the package states it.",
        "",
        licence[start:].rstrip(),
    ])


if __name__ == "__main__":
    main()
