#!/usr/bin/env python3
"""Writes the Big5 character weights of the plain-text engine's Big5 score.

The weights rank the characters of Big5 rows 3 to 37 (lead bytes A4 to C6,
the frequent characters) by how often they occur in python3-jieba's
dictionary: every word adds its frequency to each of its characters. Only
characters that Big5 can hold count, so the dictionary's Traditional
entries and the characters both forms share make the ranking. The eight
most frequent cells are fixed first, in this order, as the engine's score
expects them; the cell A4 B6 always comes last with weight 0.

    make_big5_weights.py [DICT] OUTPUT.inc

DICT defaults to python3-jieba's dict.txt. The output is committed; run this
again only to change the ranking.
"""
import collections
import sys

DEFAULT_DICT = "/usr/lib/python3/dist-packages/jieba/dict.txt"
FIXED = [(0xAA, 0xBA), (0xAC, 0x4F), (0xA4, 0xA3), (0xA7, 0xDA),
         (0xA4, 0x40), (0xA6, 0xB3), (0xA4, 0x6A), (0xA6, 0x62)]
LAST = (0xA4, 0xB6)
CELLS = 601


def big5_cell(char):
    try:
        data = char.encode("big5")
    except UnicodeEncodeError:
        return None
    if len(data) != 2 or not 0xA4 <= data[0] <= 0xC6:
        return None
    return (data[0], data[1])


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    dict_path = argv[1] if len(argv) == 3 else DEFAULT_DICT
    output = argv[-1]
    counts = collections.Counter()
    with open(dict_path, encoding="utf-8") as source:
        for line in source:
            parts = line.split()
            if len(parts) < 2:
                continue
            for char in parts[0]:
                counts[char] += int(parts[1])
    ranked = list(FIXED)
    seen = set(FIXED) | {LAST}
    for char, _ in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
        cell = big5_cell(char)
        if cell is None or cell in seen:
            continue
        seen.add(cell)
        ranked.append(cell)
        if len(ranked) == CELLS - 1:
            break
    ranked.append(LAST)
    with open(output, "w", encoding="ascii") as out:
        out.write("// Written by tools/txt-fixtures/make_big5_weights.py: Big5 cells of rows 3 to 37\n")
        out.write("// by frequency of their characters, weights 600 down to 0.\n")
        for index, (lead, trail) in enumerate(ranked):
            out.write("{0x%02X, 0x%02X, %d},\n" % (lead, trail, CELLS - 1 - index))


if __name__ == "__main__":
    main(sys.argv)
