#!/usr/bin/env python3
"""Writes "Resource/cmyk2rgb.dat", the PDF kit's CMYK-to-RGB lookup table.

The file is a little-endian TIFF image of 289 x 289 RGB pixels whose only
strip is the table's grid: 17 points per ink axis (0, 1/16, ..., 1), and for
the point with grid indices (C, M, Y, K) the red, green and blue bytes at
offset (((C * 17 + M) * 17 + Y) * 17 + K) * 3 of the strip.

Transform: no measured press data is available, so every grid point holds
the kit's own 16-corner CMYK-to-RGB formula evaluated there: the multilinear
blend, over the 16 corners of the unit CMYK cube, of the corner colours
below, each output clamped to 0..1 and rounded to the nearest byte. Between
grid points the kit's table walk interpolates, so conversions through the
table stay within a few byte steps of the formula.

Usage: make_cmyk2rgb.py OUTPUT
"""

import struct
import sys

# Corner (C, M, Y, K) -> (red, green, blue), index C*8 + M*4 + Y*2 + K.
CORNERS = [
    (1, 1, 1), (0.1373, 0.1216, 0.1255), (1, 0.9490, 0), (0.1098, 0.1020, 0),
    (0.9255, 0, 0.5490), (0.1412, 0, 0), (0.9294, 0.1098, 0.1412), (0.1333, 0, 0),
    (0, 0.6784, 0.9373), (0, 0.0588, 0.1412), (0, 0.6510, 0.3137), (0, 0.0745, 0),
    (0.1804, 0.1922, 0.5725), (0, 0, 0.0078), (0.2118, 0.2119, 0.2235), (0, 0, 0),
]

GRID = 17
WIDTH = HEIGHT = GRID * GRID  # 289 * 289 = 17^4 points


def formula(inks):
    out = [0.0, 0.0, 0.0]
    for corner, colour in enumerate(CORNERS):
        weight = 1.0
        for axis, x in enumerate(inks):
            weight *= x if (corner >> (3 - axis)) & 1 else 1.0 - x
        for j in range(3):
            out[j] += weight * colour[j]
    return [min(1.0, max(0.0, v)) for v in out]


def grid_bytes():
    data = bytearray()
    steps = [i / (GRID - 1) for i in range(GRID)]
    for c in steps:
        for m in steps:
            for y in steps:
                for k in steps:
                    data.extend(int(v * 255 + 0.5) for v in formula((c, m, y, k)))
    return bytes(data)


def tiff(strip):
    # Header, then the directory at offset 8, then the bits-per-sample
    # values, then the strip.
    entries = [
        (256, 3, 1, WIDTH),         # ImageWidth
        (257, 3, 1, HEIGHT),        # ImageLength
        (258, 3, 3, None),          # BitsPerSample 8, 8, 8 (stored apart)
        (259, 3, 1, 1),             # Compression: none
        (262, 3, 1, 2),             # PhotometricInterpretation: RGB
        (273, 4, 1, None),          # StripOffsets
        (277, 3, 1, 3),             # SamplesPerPixel
        (278, 3, 1, HEIGHT),        # RowsPerStrip
        (279, 4, 1, len(strip)),    # StripByteCounts
        (284, 3, 1, 1),             # PlanarConfiguration: chunky
    ]
    directory_size = 2 + 12 * len(entries) + 4
    bits_offset = 8 + directory_size
    strip_offset = bits_offset + 6
    out = bytearray(b"II" + struct.pack("<HI", 42, 8))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        elif tag == 273:
            value = strip_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    assert len(out) == strip_offset
    return bytes(out) + strip


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    strip = grid_bytes()
    assert len(strip) == GRID ** 4 * 3
    with open(sys.argv[1], "wb") as f:
        f.write(tiff(strip))


if __name__ == "__main__":
    main()
