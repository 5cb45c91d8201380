#!/usr/bin/env python3
"""Writes the paint fixtures of tests/data/pdf/peers/ that the peer
agreement test judges in its Paint group: shadings under transparency and
under matrices that stretch them, soft masks, blend modes and images
(masks of other sizes, small stencils, JPEG, JPEG 2000 and JBIG2 data), one
200 x 200 page each. make_peer_pngs.sh draws the reviewed PNGs beside
them.

Run from the repository root:
    python3 tools/peer-fixtures/make_paint_peer_pdfs.py
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "peer-fixtures"))
from make_peer_pdfs import one_page, write_fixtures  # noqa: E402
from make_paint_pdfs import stream  # noqa: E402
sys.path.insert(0, os.path.join(ROOT, "tools", "filter-fixtures"))
from make_image_fixtures import refinement_page  # noqa: E402

# A page of two colours, left and right, for what is drawn translucent.
BACKDROP = "0.2 0.6 0.3 rg 0 0 100 200 re f 0.95 0.85 0.2 rg 100 0 100 200 re f "


def axial(x0, x1):
    return ("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [%d 0 %d 0] /Function << /FunctionType 2 "
            "/Domain [0 1] /C0 [0.9 0.1 0.1] /C1 [0.1 0.2 0.9] /N 1 >> >>" % (x0, x1))


def shading_alpha():
    """Shadings across both colours of the page, each taking the state's
    transparency as a whole: sh of an axial shading at fill alpha 0.4, of
    a radial one at 0.5 and of an axial one with Multiply, and a shading
    pattern filling a rectangle at 0.4."""
    radial = ("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 150 4 100 150 40] /Function "
              "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0.1 0.6] /N 1 >> >>")
    return one_page(
        BACKDROP + "q /A gs 10 105 80 90 re W n /Ax sh Q q /H gs /Rad sh Q "
        "q /M gs 10 5 180 45 re W n /Ax sh Q /A gs /Pattern cs /P scn 10 55 180 40 re f",
        "<< /ExtGState << /A << /ca 0.4 >> /H << /ca 0.5 >> /M << /BM /Multiply >> >> "
        "/Shading << /Ax 5 0 R /Rad 6 0 R >> /Pattern << /P << /PatternType 2 /Shading 5 0 R >> >> >>",
        {5: axial(10, 190), 6: radial})


def radial_ellipses():
    """Radial shadings under matrices that scale x and y apart or skew, so
    that their circles are ellipses on the page: sh under such a CTM, one
    extended past its end circle inside a clip, and a shading pattern whose
    Matrix stretches it."""
    unit = ("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 0 0.2 0 1] %s /Function "
            "<< /FunctionType 2 /Domain [0 1] /C0 [1 0.9 0] /C1 [0 0.3 0.8] /N 1 >> >>")
    return one_page(
        "q 90 0 0 30 100 165 cm /R sh Q q 10 10 80 110 re W n 30 20 -15 45 50 70 cm /E sh Q "
        "/Pattern cs /P scn 100 10 95 120 re f",
        "<< /Shading << /R 5 0 R /E 6 0 R >> /Pattern << /P 7 0 R >> >>",
        {5: unit % "", 6: unit % "/Extend [false true]",
         7: "<< /PatternType 2 /Shading 5 0 R /Matrix [20 0 0 55 150 70] >>"})


def many_colorants():
    """Shadings in a DeviceN space of more colorants than a colour space of
    the device has (12, over DeviceCMYK, whose calculator tint transform
    makes the last colorant black), each driven by a calculator function of
    12 outputs: an axial one whose last output is its parameter, a radial
    one whose last output is one less its parameter. Black alone converts
    alike in every renderer."""
    names = " ".join("/Ink%d" % i for i in range(12))
    ranges = " ".join("0 1" for _ in range(12))
    space = "[/DeviceN [%s] /DeviceCMYK 7 0 R]" % names
    tint = stream("/FunctionType 4 /Domain [%s] /Range [0 1 0 1 0 1 0 1]" % ranges,
                  "{ 12 1 roll " + "pop " * 11 + "0 0 0 4 -1 roll }")

    def outputs(last):
        return stream("/FunctionType 4 /Domain [0 1] /Range [%s]" % ranges,
                      "{ %s " % last + "0.5 " * 11 + "12 -1 roll }")
    return one_page(
        "q 0 100 200 100 re W n /Ax sh Q q 0 0 200 100 re W n /Rad sh Q",
        "<< /Shading << /Ax 5 0 R /Rad 6 0 R >> >>",
        {5: "<< /ShadingType 2 /ColorSpace %s /Coords [20 0 180 0] /Function 8 0 R >>" % space,
         6: "<< /ShadingType 3 /ColorSpace %s /Coords [100 50 5 100 50 45] /Function 11 0 R >>" % space,
         7: tint, 8: outputs(""), 11: outputs("1 exch sub")})


def scaled(cells, scale):
    """Rows of 0 and 1 from rows of '#' and '.', each cell scale pixels."""
    return [[1 if c == "#" else 0 for c in row for _ in range(scale)] for row in cells for _ in range(scale)]


def jbig2_refinement():
    """A JBIG2 page of 600 dpi, 297 x 402 mm (the most pixels an image may
    have), whose one text region places two symbols, some instances refined
    into other bitmaps of the same or another size: the region's bitmap is
    as large as the page."""
    w, h, scale = 7016, 9500, 96
    a = ["..###..", ".#...#.", "#.....#", "#######", "#.....#", "#.....#", "#.....#"]
    b = ["######.", "#.....#", "######.", "#.....#", "#.....#", "#.....#", "######."]
    a_bar = ["..###..", ".#...#.", "#.....#", "#######", "#.....#", "#.###.#", "#.....#"]
    b_wide = ["#######.", "#......#", "#######.", "#......#", "#......#", "#......#", "#......#",
              "#######."]
    glyphs = [scaled(a, scale), scaled(b, scale)]
    placements = [(600, 1200, 0, None), (1400, 1200, 1, None),
                  (2200, 1200, 0, (0, 0, 0, 0, scaled(a_bar, scale))),
                  (600, 5200, 1, (scale, scale, 0, 0, scaled(b_wide, scale))), (1500, 5200, 0, None)]
    segments, _ = refinement_page(w, h, glyphs, placements, draw=False)
    image = stream("/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                   "/BitsPerComponent 1 /Filter /JBIG2Decode" % (w, h), segments)
    return one_page("q 200 0 0 271 0 0 cm /I Do Q", "<< /XObject << /I 5 0 R >> >>", {5: image},
                    box="[0 0 200 271]")


def jpx_shallow():
    """JPEG 2000 images whose BitsPerComponent of 4 the data overrides:
    codestreams of 4-bit samples, which the decoder gives a byte each, as
    indices of an Indexed space of 16 colours and as grey levels, and one
    of 8-bit samples as indices. opj_compress (libopenjp2-tools) codes
    them."""
    with tempfile.TemporaryDirectory() as tmp:
        def code(name, bits, sample):
            raw = os.path.join(tmp, name + ".raw")
            with open(raw, "wb") as f:
                f.write(bytes(sample(x, y) for y in range(64) for x in range(64)))
            out = os.path.join(tmp, name + ".j2k")
            subprocess.run(["opj_compress", "-i", raw, "-o", out, "-F", "64,64,1,%d,u" % bits], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(out, "rb") as f:
                return f.read()
        def index(x, y):
            return x // 16 + 4 * (y // 16)
        indices = code("indices", 4, index)
        grey = code("grey", 4, lambda x, y: (x + y) // 8)
        wide = code("wide", 8, index)
    colours = b"".join(bytes((255 * (i % 4) // 3, 255 * (i // 4) // 3, 128 if i % 2 else 30)) for i in range(16))
    indexed = "[/Indexed /DeviceRGB 15 <%s>]" % colours.hex()

    def image(space, data):
        return stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace %s /BitsPerComponent 4 "
                      "/Filter /JPXDecode" % space, data)
    return one_page(
        BACKDROP + "q 90 0 0 90 5 105 cm /I Do Q q 90 0 0 90 105 105 cm /W Do Q q 90 0 0 90 55 5 cm /G Do Q",
        "<< /XObject << /I 5 0 R /G 6 0 R /W 7 0 R >> >>",
        {5: image(indexed, indices), 6: image("/DeviceGray", grey), 7: image(indexed, wide)})


def empty_mask_groups():
    """Soft masks whose group paints nothing, so that the mask is its
    backdrop everywhere: a luminosity mask over the default black backdrop
    (nothing shows) and over a white one (all shows), an alpha mask
    (nothing shows), and the first again inside a non-isolated group placed
    with Multiply."""
    empty = stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >>",
                   "")
    square = "0.2 0.3 0.9 rg %d %d 80 80 re f"
    inner = stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >> "
                   "/Resources << /ExtGState << /B 11 0 R >> >>", "/B gs " + square % (110, 10))
    return one_page(
        BACKDROP + "q /B gs %s Q q /W gs %s Q q /A gs %s Q q /M gs /F Do Q" % (
            square % (10, 110), square % (110, 110), square % (10, 10)),
        "<< /ExtGState << /B 11 0 R /W << /SMask << /S /Luminosity /G 7 0 R /BC [1] >> >> "
        "/A << /SMask << /S /Alpha /G 7 0 R >> >> /M << /BM /Multiply >> >> /XObject << /F 5 0 R >> >>",
        {5: inner, 7: empty, 11: "<< /SMask << /S /Luminosity /G 7 0 R >> >>"})


def thin_masks():
    """Rules drawn as an image mask of one sample scaled thinner than a
    pixel (at the test's 144 dpi, half a point), across and down the page:
    each covers the pixel it falls in."""
    sizes = [0.05, 0.1, 0.15, 0.2, 0.3]
    rules = "".join("q 180 0 0 %.2f 10 %.1f cm /M Do Q " % (size, 20.1 + 15 * i) for i, size in enumerate(sizes))
    rules += "".join("q %.2f 0 0 60 %.1f 120 cm /M Do Q " % (size, 20.1 + 20 * i) for i, size in enumerate(sizes))
    return one_page("0 g " + rules, "<< /XObject << /M 5 0 R >> >>",
                    {5: stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true "
                               "/BitsPerComponent 1", b"\x00")})


def uniform_block_jpeg(width, height, grey):
    """A baseline grey JPEG whose 8 x 8 blocks are each of one level,
    grey(bx, by): only the DC differences are coded (the standard DC
    table, an AC table of the end-of-block code alone), so a picture of
    few levels is mostly the same bits over and over."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    dc_bits = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
    codes, code, value = {}, 0, 0
    for length, count in enumerate(dc_bits, 1):
        for _ in range(count):
            codes[value] = (code, length)
            code += 1
            value += 1
        code <<= 1
    out, acc, n = bytearray(), 0, 0

    def put(bits, length):
        nonlocal acc, n
        acc = (acc << length) | bits
        n += length
        while n >= 8:
            byte = (acc >> (n - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            n -= 8
        acc &= (1 << n) - 1
    previous = 0
    for by in range((height + 7) // 8):
        for bx in range((width + 7) // 8):
            dc = grey(bx, by) - 128   # quantised by 8: the block's level less 128
            diff, previous = dc - previous, dc
            category = abs(diff).bit_length()
            put(*codes[category])
            if category:
                put(diff if diff > 0 else diff + (1 << category) - 1, category)
            put(0, 1)                 # end of block
    if n:
        put((1 << (8 - n)) - 1, 8 - n)
    return (b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([8] * 64)) +
            segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00") +
            segment(0xC4, b"\x00" + bytes(dc_bits) + bytes(range(12))) +
            segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00") +
            segment(0xDA, b"\x01\x01\x00\x00\x3f\x00") + bytes(out) + b"\xff\xd9")


def large_jpeg():
    """A grey JPEG of 8200 x 8200 pixels, more than a decoded image may
    have, of eight levels in a 4 x 2 grid, drawn small: it is decoded at
    the scale it is drawn at. Deflate over it keeps the file small."""
    levels = [20, 70, 120, 170, 220, 180, 90, 40]
    side = 8200
    blocks = side // 8
    data = uniform_block_jpeg(side, side, lambda bx, by: levels[bx * 4 // blocks + 4 * (by * 2 // blocks)])
    image = stream("/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                   "/BitsPerComponent 8 /Filter [/FlateDecode /DCTDecode]" % (side, side), zlib.compress(data, 9))
    return one_page(BACKDROP + "q 180 0 0 180 10 10 cm /I Do Q", "<< /XObject << /I 5 0 R >> >>", {5: image})


def axis_shadings():
    """Axial and radial shadings in a grid of nine cells, each clipped to its
    cell: axial ones unextended, extended at both ends under a turned
    matrix, extended at the start through a sampled function, and through a
    calculator function inside a round clip; radial ones unextended through
    a stitching function, of equal radii extended both ways (a cylinder),
    shrinking and extended at the start, extended at the end under a skew
    with a BBox; and a shading pattern with its own Matrix filling a
    triangle."""
    def exponential(c0, c1, n=1):
        return "<< /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N %g >>" % (c0, c1, n)

    def shading(kind, coords, function, extra=""):
        return "<< /ShadingType %d /ColorSpace /DeviceRGB /Coords [%s] /Function %s %s >>" % (
            kind, coords, function, extra)

    stitch = ("<< /FunctionType 3 /Domain [0 1] /Functions [%s %s] /Bounds [0.4] /Encode [0 1 0 1] >>"
              % (exponential("1 0.9 0", "0 0.6 0.2"), exponential("0 0.6 0.2", "0.3 0 0.6")))
    samples = bytes([230, 20, 20, 240, 200, 0, 20, 160, 60, 0, 90, 220, 120, 0, 150])
    cells = [(0, 134), (67, 134), (134, 134), (0, 67), (67, 67), (134, 67), (0, 0), (67, 0), (134, 0)]
    # A circle of radius 28 about the middle of the fourth cell.
    circle = "61 95 m 61 110.5 48.5 123 33 123 c 17.5 123 5 110.5 5 95 c 5 79.5 17.5 67 33 67 c " \
             "48.5 67 61 79.5 61 95 c h W n"
    draws = ["/A1 sh", "q 0.866 0.5 -0.5 0.866 100 167 cm /A2 sh Q", "/A3 sh", circle + " /A4 sh",
             "/R1 sh", "/R2 sh", "/R3 sh", "q 1 0 0.6 1 -20 0 cm /R4 sh Q",
             "/Pattern cs /P scn 140 4 m 196 20 l 160 62 l h f"]
    content = " ".join("q %d %d 66 66 re W n %s Q" % (x, y, d) for (x, y), d in zip(cells, draws))
    names = ["A1", "A2", "A3", "A4", "R1", "R2", "R3", "R4"]
    return one_page(
        content,
        "<< /Shading << %s >> /Pattern << /P 20 0 R >> >>" % " ".join(
            "/%s %d 0 R" % (n, 30 + i) for i, n in enumerate(names)),
        {30: shading(2, "8 140 58 194", exponential("0.9 0.1 0.1", "0.1 0.2 0.9")),
         31: shading(2, "-12 0 12 0", exponential("0 0.3 0.8", "1 0.8 0.2", 2.5), "/Extend [true true]"),
         32: shading(2, "150 150 185 185", "21 0 R", "/Extend [true false]"),
         33: shading(2, "10 70 56 120", "22 0 R", "/Domain [1 0]"),
         34: shading(3, "90 95 4 110 105 30", stitch),
         35: shading(3, "150 100 12 170 100 12", exponential("1 0 0", "0 0 1"), "/Extend [true true]"),
         36: shading(3, "40 40 30 25 25 6", exponential("0.2 0.8 0.3", "0.9 0.9 0.1"), "/Extend [true false]"),
         37: shading(3, "130 30 2 120 30 22", exponential("1 1 0.6", "0.6 0 0.4"),
                     "/Extend [false true] /BBox [95 5 140 60]"),
         20: "<< /PatternType 2 /Shading 34 0 R /Matrix [0.8 0 0 0.6 90 -40] >>",
         21: stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [5] /BitsPerSample 8",
                    samples),
         22: stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{dup dup mul exch 1 exch sub 0.5}")})


def fixtures():
    return {
        "axis-shadings": axis_shadings(),
        "shading-alpha": shading_alpha(),
        "radial-ellipses": radial_ellipses(),
        "many-colorants": many_colorants(),
        "jbig2-refinement": jbig2_refinement(),
        "jpx-shallow": jpx_shallow(),
        "empty-mask-groups": empty_mask_groups(),
        "thin-masks": thin_masks(),
        "large-jpeg": large_jpeg(),
    }


def main():
    write_fixtures(fixtures())


if __name__ == "__main__":
    main()
