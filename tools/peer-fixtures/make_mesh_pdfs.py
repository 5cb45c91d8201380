#!/usr/bin/env python3
"""Writes the mesh-shading fixtures of tests/data/pdf/peers/: lattice-form
triangle meshes and Coons and tensor-product patch meshes, painted with sh
and as a pattern fill, one 200 x 200 page each. The peer agreement test
judges them like the other fixtures; make_peer_pngs.sh draws the reviewed
PNGs beside them.

The stream data are packed here from the format's description: fields most
significant bit first, no padding between vertices or patches, the last
byte padded with zero bits. Run from the repository root:
    python3 tools/peer-fixtures/make_mesh_pdfs.py
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "peer-fixtures"))
from make_peer_pdfs import one_page, write_fixtures  # noqa: E402
from make_paint_pdfs import stream  # noqa: E402


class Bits:
    """Fields packed most significant bit first."""

    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, value, bits):
        self.value = (self.value << bits) | (value & ((1 << bits) - 1))
        self.count += bits

    def point(self, x, y, bits=16, scale=200):
        # Coordinates over 0..scale, as Decode [0 scale 0 scale] maps them.
        top = (1 << bits) - 1
        self.put(int(round(x / scale * top)), bits)
        self.put(int(round(y / scale * top)), bits)

    def colour(self, values, bits=8):
        for v in values:
            self.put(int(round(v * ((1 << bits) - 1))), bits)

    def data(self):
        count = self.count + (-self.count) % 8
        return (self.value << (count - self.count)).to_bytes(count // 8, "big")


def shading_page(shading, data, content="q 0 0 200 200 re W n /Sh sh Q"):
    return one_page(content, "<< /Shading << /Sh 4 0 R >> /Pattern << /P 5 0 R >> >>",
                    {4: stream(shading, data),
                     5: "<< /PatternType 2 /Shading 4 0 R /Matrix [0.9 0.1 -0.1 0.9 30 5] >>"})


RGB = "/ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /Decode [0 200 0 200 0 1 0 1 0 1]"
RAINBOW = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1), (1, 0, 1), (1, 1, 1), (0, 0, 0),
           (1, 0.5, 0), (0, 0.5, 1), (0.5, 0, 1), (0.2, 0.8, 0.2)]


def lattice():
    """Three rows of four RGB vertices, the middle row and third column
    moved so that the cells are not parallelograms."""
    bits = Bits()
    for row in range(3):
        for column in range(4):
            bits.point(20 + column * 50 + (10 if row == 1 else 0), 20 + row * 75 + (15 if column == 2 else 0))
            bits.colour(RAINBOW[row * 4 + column])
    return shading_page("/ShadingType 5 /VerticesPerRow 4 " + RGB, bits.data())


def lattice_function():
    """A 3 x 3 lattice of 16-bit parameters through an exponential
    function."""
    bits = Bits()
    params = [0, 30000, 65535, 20000, 50000, 10000, 65535, 0, 40000]
    for row in range(3):
        for column in range(3):
            bits.point(20 + column * 80, 20 + row * 80)
            bits.put(params[row * 3 + column], 16)
    return shading_page(
        "/ShadingType 5 /VerticesPerRow 3 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 16 "
        "/Decode [0 200 0 200 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.5 0] /C1 [0 0.2 1] /N 1 >>",
        bits.data())


def coons():
    """A curved Coons patch, then one that shares its far edge (flag 2) and
    folds over itself."""
    bits = Bits()
    bits.put(0, 8)
    for p in [(20, 20), (10, 60), (30, 100), (20, 140), (60, 150), (100, 130), (140, 150), (140, 100), (160, 60),
              (140, 20), (100, 30), (60, 10)]:
        bits.point(*p)
    for c in [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0)]:
        bits.colour(c)
    bits.put(2, 8)
    for p in [(180, 130), (190, 150), (190, 90), (195, 60), (190, 30), (180, 10), (170, 15), (160, 25)]:
        bits.point(*p)
    for c in [(0, 1, 1), (1, 0, 1)]:
        bits.colour(c)
    return shading_page("/ShadingType 6 /BitsPerFlag 8 " + RGB, bits.data())


def coons_function():
    """A Coons patch of 16-bit parameters through a function into
    DeviceCMYK."""
    bits = Bits()
    bits.put(0, 8)
    for p in [(20, 20), (0, 80), (40, 140), (20, 180), (80, 200), (120, 160), (180, 180), (150, 120), (200, 60),
              (180, 20), (120, 40), (80, 0)]:
        bits.point(*p)
    for t in [0, 0.3, 1, 0.6]:
        bits.put(int(t * 65535), 16)
    return shading_page(
        "/ShadingType 6 /ColorSpace /DeviceCMYK /BitsPerCoordinate 16 /BitsPerComponent 16 /BitsPerFlag 8 "
        "/Decode [0 200 0 200 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.5 1 0] /C1 [1 0 0 0.3] "
        "/N 1 >>", bits.data())


def tensor_data():
    """Three tensor-product patches: one given whole, one above it sharing
    its top edge (flag 1), one beside it sharing that one's bottom edge
    (flag 3); each with its inner points pulled off the bilinear ones."""
    bits = Bits()
    bits.put(0, 8)
    for p in [(10, 10), (10, 40), (10, 70), (10, 100), (40, 110), (70, 90), (100, 100), (100, 70), (90, 40),
              (100, 10), (70, 20), (40, 0), (40, 40), (40, 70), (70, 70), (70, 40)]:
        bits.point(*p)
    for c in [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0)]:
        bits.colour(c)
    bits.put(1, 8)
    for p in [(10, 130), (20, 160), (10, 190), (40, 195), (70, 180), (100, 190), (110, 160), (100, 130),
              (40, 130), (40, 160), (70, 160), (70, 130)]:
        bits.point(*p)
    for c in [(1, 0, 1), (0, 1, 1)]:
        bits.colour(c)
    bits.put(3, 8)
    for p in [(130, 100), (160, 90), (190, 100), (190, 70), (180, 40), (190, 10), (160, 20), (130, 10),
              (140, 40), (140, 70), (170, 70), (170, 40)]:
        bits.point(*p)
    for c in [(0, 0, 0), (1, 1, 1)]:
        bits.colour(c)
    return bits.data()


def tensor():
    return shading_page("/ShadingType 7 /BitsPerFlag 8 " + RGB, tensor_data())


def tensor_pattern():
    """The tensor-product patches as a pattern (turned, scaled and moved)
    filling a rectangle and a thick stroke."""
    return shading_page("/ShadingType 7 /BitsPerFlag 8 " + RGB, tensor_data(),
                        "/Pattern cs /P scn 10 10 180 110 re f /Pattern CS /P SCN 12 w 20 150 m 180 180 l S")


def fixtures():
    return {
        "mesh-lattice": lattice(),
        "mesh-lattice-function": lattice_function(),
        "mesh-coons": coons(),
        "mesh-coons-function": coons_function(),
        "mesh-tensor": tensor(),
        "mesh-tensor-pattern": tensor_pattern(),
    }


def main():
    write_fixtures(fixtures())


if __name__ == "__main__":
    main()
