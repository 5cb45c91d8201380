#!/usr/bin/env python3
"""Draws the separator images that a two-page group shows between its pages.

    make_separators.py OUTPUT_FOLDER

Writes "reflowseperated.png" (for night mode: a dark fold on a dark page) and
"reflowseperated_white.png" (a light grey fold on a white page), each 3 x 768
pixels: a darker middle column between two lighter ones, opaque. Only the
standard library is used (zlib for the PNG data).
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 3, 768
# (edge column, middle column) grey levels of each variant.
VARIANTS = {"reflowseperated": (72, 40), "reflowseperated_white": (226, 190)}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(edge, middle):
    row = bytes([0]) + bytes([edge, edge, edge, 255, middle, middle, middle, 255, edge, edge, edge, 255])
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * HEIGHT, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_separators.py OUTPUT_FOLDER\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (edge, middle) in VARIANTS.items():
        path = os.path.join(folder, name + ".png")
        with open(path + ".part", "wb") as out:
            out.write(png(edge, middle))
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
