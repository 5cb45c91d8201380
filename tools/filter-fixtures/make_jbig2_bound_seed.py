#!/usr/bin/env python3
"""Writes fuzz/corpus/jbig2/huge_regions, a seed of the JBIG2 decoder's fuzz
target: a stream of under 400 bytes that declares a 16384 x 12288 page (24
MiB, six times the target's output cap) and eight immediate generic regions
covering it, each coded with the arithmetic coder from four bytes of data
(the coder reads on past the end as if the data went on).

The decoder refuses each region, since one alone passes its work bound, so
the seed replays quickly; without that bound every region is decoded pixel
by pixel, which takes many seconds, and the corpus replay's time limit
(fuzz/CMakeLists.txt) fails. Segment layouts as in make_image_fixtures.py.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "fuzz", "corpus", "jbig2", "huge_regions")
# The nominal adaptive pixels of generic template 0.
NOMINAL_AT = bytes([3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE])


def segment(number, kind, page, data):
    # Number, type, no referred segments, one-byte page association, length.
    return struct.pack(">IBBBI", number, kind, 0, page, len(data)) + data


def main():
    width, height = 16384, 12288
    # Page information: size, no resolution, default pixel 0, lossless.
    stream = segment(0, 48, 1, struct.pack(">IIIIBH", width, height, 0, 0, 1, 0))
    for number in range(1, 9):
        # Region information at (0, 0), combination OR; generic region
        # flags 0 (arithmetic, template 0, no typical prediction).
        region = struct.pack(">IIIIB", width, height, 0, 0, 0) + bytes([0]) + NOMINAL_AT
        stream += segment(number, 38, 1, region + bytes([0x5A, 0xA5, 0x3C, 0xC3]))
    # The fuzz target's first two bytes: no global segments.
    with open(OUT, "wb") as out:
        out.write(b"\0\0" + stream)


if __name__ == "__main__":
    main()
