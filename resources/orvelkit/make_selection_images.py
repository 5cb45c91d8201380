#!/usr/bin/env python3
"""Draws the images of a text selection.

    make_selection_images.py OUTPUT_FOLDER

Writes "BookView_ChangeSelectText.png", the handle at each end of a
selection: a 16 x 16 blue disc with a white rim on a clear ground; and
"BookView_Glass.png", the glass laid over the magnifier: a 120 x 120 ring,
grey with a lighter inner edge, clear inside and outside. Edges are
smoothed by 4 x 4 supersampling. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a) for the pixel's centre
    samples, averaged over 4 x 4 samples."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    r, g, b, a = pixel(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3] / 16
            if alpha <= 0:
                rows += bytes(4)
                continue
            rows += bytes([round(total[0] / total[3]), round(total[1] / total[3]), round(total[2] / total[3]),
                           round(alpha * 255)])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def handle(x, y):
    d = math.hypot(x - 8, y - 8)
    if d <= 5.5:
        return (20, 90, 230, 1.0)
    if d <= 7.5:
        return (255, 255, 255, 1.0)
    return (0, 0, 0, 0.0)


def glass(x, y):
    d = math.hypot(x - 60, y - 60)
    if 54 <= d <= 59:
        return (150, 150, 150, 1.0)
    if 51 <= d < 54:
        return (235, 235, 235, 0.9)
    return (0, 0, 0, 0.0)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_selection_images.py OUTPUT_FOLDER\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, size, pixel in (("BookView_ChangeSelectText", 16, handle), ("BookView_Glass", 120, glass)):
        path = os.path.join(folder, name + ".png")
        with open(path + ".part", "wb") as out:
            out.write(png(size, size, pixel))
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
