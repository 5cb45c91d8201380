#!/usr/bin/env python3
"""Writes the page fixtures that lectra-pdf must draw as the reference
renderers (mutool and pdftoppm) draw them, one class of drawing per file,
into tests/data/pdf/peers/. The peer agreement test draws each with the
three renderers and compares them; a reviewed PNG of lectra's drawing lies
beside each file (make_peer_pngs.sh remakes them).

Every file has one 200 x 200 page. Run from the repository root:
    python3 tools/peer-fixtures/make_peer_pdfs.py
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "paint-fixtures"))
from make_paint_pdfs import pdf, stream  # noqa: E402


def one_page(content, resources, extra, box="[0 0 200 200]"):
    objects = {
        2: stream("", content),
        3: resources,
        9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
        10: "<< /Type /Page /Parent 9 0 R /MediaBox %s /Contents 2 0 R /Resources 3 0 R >>" % box,
    }
    objects.update(extra)
    return pdf(objects)


BLEND_MODES = ["Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "ColorBurn",
               "HardLight", "SoftLight", "Difference", "Exclusion", "Hue", "Saturation", "Color", "Luminosity"]


def blend_modes():
    """Sixteen cells, one a mode: a two-coloured backdrop, then an orange
    square with the cell's blend mode across both colours."""
    content = []
    states = []
    for i, mode in enumerate(BLEND_MODES):
        x, y = 50 * (i % 4), 50 * (i // 4)
        content.append("0.2 0.4 0.8 rg %d %d 25 50 re f 0.9 0.8 0.1 rg %d %d 25 50 re f" % (x, y, x + 25, y))
        content.append("q /B%d gs 0.95 0.45 0.2 rg %d %d 40 30 re f Q" % (i, x + 5, y + 10))
        states.append("/B%d << /BM /%s >>" % (i, mode))
    return one_page(" ".join(content), "<< /ExtGState << %s >> >>" % " ".join(states), {})


AXIAL = ("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function "
         "<< /FunctionType 2 /Domain [0 1] /C0 [0.9 0.1 0.1] /C1 [0.1 0.2 0.9] /N 1 >> >>")
STAR = bytes([0x18, 0x18, 0x3C, 0xFF, 0x7E, 0x3C, 0x66, 0xC3])


def pattern_masks():
    """Stencil images filled with a shading pattern, and thick strokes (a
    line, a curve with round caps, a closed triangle) with one."""
    return one_page(
        "/Pattern cs /Sh scn q 90 0 0 90 5 105 cm /Star Do Q q 60 0 0 -60 20 80 cm /Star Do Q "
        "/Pattern CS /Sh SCN 16 w 110 120 m 190 190 l S "
        "1 J 10 w 110 20 m 130 100 170 0 190 80 c S 0 J 6 w 120 140 m 180 140 l 150 175 l s",
        "<< /Pattern << /Sh 5 0 R >> /XObject << /Star 7 0 R >> >>",
        {
            5: "<< /PatternType 2 /Shading " + AXIAL + " >>",
            7: stream("/Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1", STAR),
        })


def soft_masks():
    """Luminosity soft masks (a grey ramp) over an image, over text and over
    a fill; an image with an SMask of its own beside them."""
    ramp = ("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] /Function "
            "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>")
    pixels = bytes([(x * 60) % 256 if (x + y) % 2 else 200 for y in range(4) for x in range(4) for _ in range(3)])
    return one_page(
        "q /M gs q 200 0 0 60 0 140 cm /Img Do Q Q "
        "q /M gs BT /F1 48 Tf 0 0.3 0.8 rg 10 80 Td (Masked) Tj ET Q "
        "q /M gs 0.8 0.1 0.1 rg 0 10 200 50 re f Q",
        "<< /ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R >> >> >> "
        "/XObject << /Img 6 0 R >> /Font << /F1 8 0 R >> >>",
        {
            5: stream("/Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >> "
                      "/Resources << /Shading << /R 7 0 R >> >>", "/R sh"),
            7: ramp,
            6: stream("/Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB", pixels),
            8: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
        })


def clips():
    """A fill under a clip of several subpaths (two squares and a ring, even-odd
    and non-zero) and under a text clip."""
    return one_page(
        "q 10 110 40 40 re 60 110 40 40 re 110 110 80 80 re 130 130 40 40 re W* n "
        "0.1 0.5 0.8 rg 0 100 200 100 re f Q "
        "q 10 10 m 90 10 l 50 90 l h 110 10 m 190 10 l 150 90 l h W n 0.9 0.4 0 rg 0 0 200 100 re f Q",
        "<< >>", {})


def form_boxes():
    """Forms that paint past their BBox, which clips them: one placed as it
    is, one turned by its Matrix holding a second, turned again, and a
    transparency group placed at alpha 0.6 (drawn through a surface)."""
    def form(box, matrix, content, extra=""):
        return stream("/Subtype /Form /BBox %s /Matrix %s %s" % (box, matrix, extra), content)
    return one_page(
        "0.95 0.95 0.9 rg 0 0 200 200 re f q 1 0 0 1 10 110 cm /Plain Do Q q 1 0 0 1 110 105 cm /Turned Do Q "
        "q /A gs 1 0 0 1 20 10 cm /Group Do Q",
        "<< /XObject << /Plain 5 0 R /Turned 6 0 R /Group 8 0 R >> /ExtGState << /A << /ca 0.6 >> >> >>",
        {5: form("[0 0 80 80]", "[1 0 0 1 0 0]", "0.2 0.5 0.9 rg -40 -40 300 300 re f"),
         6: form("[0 0 80 80]", "[1 0.25 -0.1 1 0 0]", "0.9 0.7 0.1 rg -10 -10 200 200 re f q 0.5 0 0 0.5 20 20 cm /In Do Q",
                 "/Resources << /XObject << /In 7 0 R >> >>"),
         7: form("[0 0 60 60]", "[0.7 0.7 -0.7 0.7 40 0]", "0.8 0.1 0.2 rg -100 -100 300 300 re f"),
         8: form("[0 0 150 80]", "[1 0 0 1 0 0]", "0.1 0.6 0.3 rg -20 -20 300 300 re f 0.9 0.1 0.1 rg 50 20 60 40 re f",
                 "/Group << /S /Transparency >>")})


def tiling_patterns():
    """Tiling patterns: a coloured one turned and slanted by its Matrix,
    its cells a step apart that is wider than their BBox (the drift of a
    step rounded to whole pixels shows across the page), and an uncoloured
    one chosen twice with two colours (each use paints the cell's marks in
    its own colour) and once for a stroke."""
    return one_page(
        "q 0 100 200 100 re W n /Pattern cs /P scn 0 100 200 100 re f Q "
        "/Pc cs 0.2 0.6 0.3 /U scn 0 0 100 100 re f 0.9 0.3 0.1 /U scn 100 0 100 100 re f "
        "/Pc CS 0.1 0.1 0.8 /U SCN 12 w 20 50 m 180 50 l S",
        "<< /ColorSpace << /Pc [/Pattern /DeviceRGB] >> /Pattern << /P 5 0 R /U 6 0 R >> >>",
        {5: stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 25 /YStep 25 "
                   "/Matrix [1 0.3 -0.3 1 0 0] /Resources << >>",
                   "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f"),
         6: stream("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 16 16] /XStep 16 /YStep 16 "
                   "/Resources << >>", "3 3 10 10 re f")})


def stretched_strokes():
    """Strokes under matrices that stretch or slant the pen: a triangle
    four times wider than high, a line five times taller, a dashed curve
    under a slant, and beside them one under a turn at one scale, whose pen
    stays round."""
    return one_page(
        "q 4 0 0 1 0 0 cm 3 w 0.8 0 0 RG 5 110 m 45 190 l 45 120 l h S Q "
        "q 1 0 0 5 0 0 cm 2 w 0 0 0.8 RG 120 2 m 190 30 l S Q "
        "q 1 0 0.8 1 0 0 cm 4 w [10 5] 0 d 0 0.5 0 RG 10 20 m 40 90 80 0 110 60 c S Q "
        "q 0.6 0.8 -0.8 0.6 150 110 cm 6 w 1 J 0.6 0.2 0.6 RG 0 0 m 50 0 l S Q",
        "<< >>", {})


def radial_cones():
    """Radial shadings whose circles lie side by side, so that they sweep a
    cone: one extended at both ends (to the page's edge one way, to the
    point where the radius is 0 the other), one not extended; and one whose
    first circle, a point, lies inside the second (a focus)."""
    def radial(coords, extend, c0, c1):
        return ("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [%s] /Extend [%s] /Function "
                "<< /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >> >>" % (coords, extend, c0, c1))
    return one_page(
        "q 0 100 200 100 re W n /Cone sh Q q 0 0 100 100 re W n /Bare sh Q q 100 0 100 100 re W n /Focus sh Q",
        "<< /Shading << /Cone 5 0 R /Bare 6 0 R /Focus 7 0 R >> >>",
        {5: radial("40 130 25 140 170 8", "true true", "1 0 0", "0 0 1"),
         6: radial("25 25 18 75 70 6", "false false", "0.9 0.7 0", "0 0.5 0.3"),
         7: radial("130 60 0 150 50 45", "false true", "1 1 0.6", "0.6 0 0.4")})


def state_lines():
    """Line parameters given by graphics state dictionaries: a width with a
    dash and round caps, a width with a miter join under a low miter limit
    (which bevels it), and a round join, each stroked after its gs."""
    return one_page(
        "/A gs 0 0 0.7 RG 10 170 m 190 170 l S "
        "/B gs 0.7 0 0 RG 20 40 m 60 130 l 100 40 l S "
        "/C gs 0 0.5 0 RG 120 40 m 150 130 l 180 40 l S",
        "<< /ExtGState << /A << /LW 8 /D [[12 6] 3] /LC 1 >> /B << /LW 12 /LJ 0 /ML 1.2 >> "
        "/C << /LW 12 /LJ 1 /LC 2 >> >> >>", {})


def hidden_annotations():
    """Annotations with appearances whose flags hide them (Hidden, NoView)
    beside two that show (Print, and no flags)."""
    appearance = stream("/Subtype /Form /BBox [0 0 10 10]", "0.1 0.3 0.9 rg 0 0 10 10 re f")
    square = "<< /Type /Annot /Subtype /Square /Rect [%s] /F %d /AP << /N 12 0 R >> >>"
    return one_page(
        "0.9 0.9 0.85 rg 0 0 200 200 re f", "<< >>",
        {10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R /Resources 3 0 R "
             "/Annots [11 0 R 13 0 R 14 0 R 15 0 R] >>",
         11: square % ("10 10 90 90", 2), 13: square % ("110 10 190 90", 32),
         14: square % ("10 110 90 190", 4), 15: square % ("110 110 190 190", 0), 12: appearance})


def none_colorant():
    """Paint in a Separation space whose colorant is None, which makes no
    mark: a fill, a stroke and text; a fill in a spot colour beside them
    shows that the page is drawn."""
    tint = "<< /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >>"
    return one_page(
        "/N cs /N CS 1 sc 1 SC 20 110 70 70 re f 8 w 110 110 m 180 180 l S "
        "BT /F1 30 Tf 20 60 Td (None) Tj ET /G cs 0.8 sc 20 10 160 20 re f",
        "<< /ColorSpace << /N [/Separation /None /DeviceCMYK %s] /G [/Separation /Gold /DeviceRGB %s] >> "
        "/Font << /F1 5 0 R >> >>" % (tint % ("0 0 0 0", "1 1 1 1"), tint % ("1 1 1", "0.9 0.7 0.1")),
        {5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"})


def pattern_forms():
    """A tiling pattern whose cell places a form (moved by its Matrix, cut at
    its BBox) beside a square of its own, filling a square inside a
    transparency group placed at alpha 0.5."""
    return one_page(
        "0.2 0.8 0.3 rg 0 0 200 200 re f q /A gs /G Do Q",
        "<< /ExtGState << /A << /ca 0.5 >> >> /XObject << /G 6 0 R >> >>",
        {6: stream("/Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >> "
                   "/Resources << /Pattern << /P 5 0 R >> >>", "/Pattern cs /P scn 20 20 160 160 re f"),
         5: stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
                   "/Resources << /XObject << /F 7 0 R >> >>", "1 0 0 rg 0 0 10 10 re f /F Do"),
         7: stream("/Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 10 10]", "0 0 1 rg -50 -50 200 200 re f")})


def type3_forms():
    """Type 3 glyphs whose procedures place forms that paint past their
    BBox, which cuts them (the cut ends with the form: a square after it
    shows), one form turned holding a second, and clips that end at a Q
    and with the glyph, so that they cut neither the rest of the glyph nor
    the next one; an uncoloured glyph's form paints in the text's colour."""
    procedures = {
        "a": "1000 0 d0 /Past Do 0 0 0.8 rg 700 0 250 250 re f",
        "b": "1000 0 d0 /Turned Do",
        "c": "1000 0 d0 q 0 0 400 400 re W n 0 0.6 0 rg -100 -100 1200 1200 re f Q "
             "0.9 0.5 0 rg 500 500 400 400 re f",
        "d": "1000 0 d0 100 100 300 300 re W n 0.2 0.2 0.9 rg -100 -100 1200 1200 re f",
        "e": "1000 0 0 0 1000 1000 d1 /Past Do",
    }
    names = sorted(procedures)
    objects = {20 + i: stream("", procedures[n]) for i, n in enumerate(names)}
    objects[5] = ("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                  "/CharProcs << %s >> /Encoding << /Differences [97 %s] >> /FirstChar 97 /LastChar %d "
                  "/Widths [%s] /Resources << /XObject << /Past 6 0 R /Turned 7 0 R >> >> >>"
                  % (" ".join("/%s %d 0 R" % (n, 20 + i) for i, n in enumerate(names)),
                     " ".join("/" + n for n in names), 96 + len(names), " ".join("1000" for _ in names)))
    objects[6] = stream("/Subtype /Form /BBox [0 0 600 600]", "0.9 0.1 0.1 rg -300 -300 1600 1600 re f")
    objects[7] = stream("/Subtype /Form /BBox [0 0 800 800] /Matrix [0.9 0.3 -0.3 0.9 200 0] "
                        "/Resources << /XObject << /In 8 0 R >> >>",
                        "0.9 0.8 0.1 rg -500 -500 2000 2000 re f q 0.5 0 0 0.5 300 300 cm /In Do Q")
    objects[8] = stream("/Subtype /Form /BBox [0 0 600 600] /Matrix [0.7 0.7 -0.7 0.7 300 0]",
                        "0.5 0.1 0.7 rg -1000 -1000 3000 3000 re f")
    return one_page(
        "0.95 0.95 0.9 rg 0 0 200 200 re f BT /T 40 Tf 1 0 0 1 5 150 Tm (aa) Tj 1 0 0 1 110 145 Tm (b) Tj "
        "1 0 0 1 5 85 Tm (ca) Tj 1 0 0 1 105 85 Tm (da) Tj 0.1 0.5 0.8 rg 1 0 0 1 5 20 Tm (e) Tj "
        "1 0 0 1 105 20 Tm (dc) Tj ET",
        "<< /Font << /T 5 0 R >> >>", objects)


def faded_paint():
    """Paint at a fill alpha of 0.5 over a two-coloured page: an image, one
    with a soft mask of its own, JPEG data turned by its matrix, a stencil
    in a colour and one filled with a shading, and text; one image also
    with Multiply."""
    with open(os.path.join(ROOT, "tests", "data", "filter", "dct_baseline.jpg"), "rb") as f:
        jpeg = f.read()
    height, width = struct.unpack(">HH", jpeg[jpeg.index(b"\xff\xc0") + 5:][:4])
    pixels = bytes([(x * 30) % 256 for y in range(8) for x in range(8) for _ in range(3)])
    return one_page(
        "0.9 0.8 0.1 rg 0 0 200 200 re f 0.1 0.5 0.3 rg 100 0 100 200 re f /A gs "
        "q 90 0 0 60 5 135 cm /I Do Q q 90 0 0 60 105 135 cm /M Do Q q 60 40 -40 60 60 65 cm /J Do Q "
        "0 0 1 rg q 50 0 0 50 130 75 cm /S Do Q /Pattern cs /P scn q 50 0 0 50 140 10 cm /S Do Q "
        "0.7 0.1 0.1 rg BT /F 40 Tf 5 15 Td (Fade) Tj ET /B gs q 40 0 0 40 150 80 cm /I Do Q",
        "<< /ExtGState << /A << /ca 0.5 >> /B << /ca 0.5 /BM /Multiply >> >> "
        "/XObject << /I 5 0 R /M 6 0 R /J 7 0 R /S 8 0 R >> /Pattern << /P 11 0 R >> /Font << /F 13 0 R >> >>",
        {5: stream("/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB", pixels),
         6: stream("/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 12 0 R",
                   pixels),
         12: stream("/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                    bytes([x * 32 for y in range(8) for x in range(8)])),
         7: stream("/Subtype /Image /Width %d /Height %d /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                   "/Filter /DCTDecode" % (width, height), jpeg),
         8: stream("/Subtype /Image /Width 8 /Height 8 /ImageMask true", STAR),
         11: "<< /PatternType 2 /Shading " + AXIAL + " >>",
         13: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"})


def mask_backdrop():
    """A luminosity soft mask whose group covers only the middle of the
    page, over a grey backdrop: outside the group's box the mask is the
    backdrop's grey, inside the group's ramp."""
    ramp = ("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] /Function "
            "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>")
    return one_page(
        "0.2 0.5 0.9 rg 0 0 200 200 re f q /M gs 0.9 0.2 0.1 rg 0 0 200 200 re f Q",
        "<< /ExtGState << /M << /SMask << /S /Luminosity /BC [0.5] /G 5 0 R >> >> >> >>",
        {5: stream("/Subtype /Form /BBox [50 50 150 150] /Group << /S /Transparency /CS /DeviceGray >> "
                   "/Resources << /Shading << /R 6 0 R >> >>", "/R sh"),
         6: ramp})


def indexed_bases():
    """Indexed spaces whose table bytes span their base's ranges: over Lab
    (L from 0 to 100, a and b over their Range) for fills and an image, and
    over an ICC-based space whose own Range the references pass over (its
    alternate's ranges hold; with a Lab alternate they differ)."""
    lab = "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 -20 80] >>]"
    return one_page(
        "/L cs 0 sc 0 100 100 100 re f 1 sc 100 100 100 100 re f /C cs 0 sc 0 50 100 50 re f 1 sc 100 50 100 50 re f "
        "q 200 0 0 50 0 0 cm /Im Do Q",
        "<< /ColorSpace << /L [/Indexed %s 1 <3280c05060a0>] /C [/Indexed [/ICCBased 5 0 R] 1 <c04060208090>] >> "
        "/XObject << /Im 6 0 R >> >>" % lab,
        {5: stream("/N 3 /Alternate /DeviceRGB /Range [0 2 0 2 0 2]", b"not a profile"),
         6: stream("/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed "
                   "[/Lab << /WhitePoint [0.9505 1 1.089] >>] 3 <3280c05060a0e0a080f0c0ff>]", bytes([0, 1, 2, 3]))})


def stray_operands():
    """A rectangle with a stray number before it, taken as the clip: an
    operator takes the last operands it needs, so the clip has no width and
    the red fill under it draws nothing. (Reading the first four gives no
    height: every reading agrees the clip is empty.)"""
    return one_page(
        "0.95 0.9 0.2 rg 0 0 200 200 re f q 150 50 40 0 360 re W n 0.9 0.1 0.1 rg 0 0 200 200 re f Q "
        "0.1 0.3 0.9 rg 50 50 100 100 re f",
        "<< >>", {})


def text_clip():
    return one_page(
        "q BT /F1 60 Tf 7 Tr 10 110 Td (Clip) Tj ET /Sh sh Q "
        "q BT /F1 60 Tf 7 Tr 10 20 Td (Bars) Tj ET 0 0.5 0 rg 0 0 200 100 re f Q",
        "<< /Font << /F1 5 0 R >> /Shading << /Sh 6 0 R >> >>",
        {5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>", 6: AXIAL})


def shadings():
    """A radial shading with Extend at both ends, an axial one through a
    stitching function of many stops, and one in a Separation space through
    its tint transform."""
    stops = [(1, 0, 0), (1, 0.5, 0), (1, 1, 0), (0, 0.8, 0), (0, 0.6, 1), (0.3, 0, 0.7), (0.9, 0, 0.9)]
    parts = " ".join("<< /FunctionType 2 /Domain [0 1] /C0 [%g %g %g] /C1 [%g %g %g] /N 1 >>" % (a + b)
                     for a, b in zip(stops, stops[1:]))
    bounds = " ".join("%g" % (i / (len(stops) - 1)) for i in range(1, len(stops) - 1))
    encode = " ".join("0 1" for _ in stops[1:])
    return one_page(
        "q 0 100 100 100 re W n /Rad sh Q q 100 100 100 100 re W n /Stitch sh Q "
        "q 0 0 200 100 re W n /Sep sh Q",
        "<< /Shading << /Rad 5 0 R /Stitch 6 0 R /Sep 7 0 R >> >>",
        {
            5: "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 150 5 50 150 30] /Extend [true true] "
               "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.8 0] /C1 [0 0.3 0.7] /N 1 >> >>",
            6: "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] /Function "
               "<< /FunctionType 3 /Domain [0 1] /Functions [%s] /Bounds [%s] /Encode [%s] >> >>"
               % (parts, bounds, encode),
            7: "<< /ShadingType 2 /ColorSpace [/Separation /Spot /DeviceCMYK "
               "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.8 0.9 0] /N 1 >>] "
               "/Coords [20 0 180 0] /Extend [true true] /Function "
               "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
        })


def calibrated():
    """Page backgrounds in Lab and in ICC-based spaces of one, three and
    four components whose profiles cannot be used (their alternate or
    component count decides)."""
    return one_page(
        "/Lab cs 60 40 -30 sc 0 100 100 100 re f /Icc1 cs 0.4 sc 100 100 100 100 re f "
        "/Icc3 cs 0.8 0.3 0.1 sc 0 0 100 100 re f /Icc4 cs 0.1 0.6 0.2 0.1 sc 100 0 100 100 re f",
        "<< /ColorSpace << /Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] "
        "/Icc1 [/ICCBased 5 0 R] /Icc3 [/ICCBased 6 0 R] /Icc4 [/ICCBased 7 0 R] >> >>",
        {5: stream("/N 1", b"not a profile"), 6: stream("/N 3 /Alternate /DeviceRGB", b"not a profile"),
         7: stream("/N 4", b"not a profile")})


def groups():
    """Transparency groups over a two-coloured page, each holding two
    overlapping squares painted with Multiply at alpha 0.6: isolated,
    non-isolated, an isolated one placed at alpha 0.5, and one placed with
    Multiply itself."""
    def group(extra):
        return stream("/Subtype /Form /BBox [0 0 90 90] /Group << /S /Transparency %s >> "
                      "/Resources << /ExtGState << /H << /ca 0.6 /BM /Multiply >> >> >>" % extra,
                      "/H gs 0.9 0.2 0.1 rg 5 5 50 50 re f 0.1 0.3 0.9 rg 30 30 50 50 re f")
    return one_page(
        "0.2 0.7 0.3 rg 0 0 200 200 re f 0.95 0.9 0.2 rg 0 0 100 200 re f "
        "q 1 0 0 1 5 105 cm /Iso Do Q q 1 0 0 1 105 105 cm /Non Do Q "
        "q /A gs 1 0 0 1 5 5 cm /Iso Do Q q /M gs 1 0 0 1 105 5 cm /Plain Do Q",
        "<< /XObject << /Iso 5 0 R /Non 6 0 R /Plain 7 0 R >> "
        "/ExtGState << /A << /ca 0.5 >> /M << /BM /Multiply >> >> >>",
        {5: group("/I true"), 6: group("/I false"),
         7: stream("/Subtype /Form /BBox [0 0 90 90] /Group << /S /Transparency >>",
                   "0.9 0.5 0.8 rg 5 5 50 50 re f 0.4 0.8 0.9 rg 30 30 50 50 re f")})


# Advance widths (thousandths of an em) of the sans and monospaced standard
# faces for the characters the font fixtures show.
SANS_WIDTHS = {" ": 278, "H": 722, "e": 556, "l": 222, "o": 556, "W": 944, "r": 333, "d": 556, "A": 667,
               "B": 667, "C": 722, "a": 556, "b": 556, "c": 500, "Q": 778, "u": 556, "i": 222, "k": 500,
               "f": 278, "x": 500, "j": 222, "m": 833, "p": 556, "s": 500}
SANS_BOLD_WIDTHS = dict(SANS_WIDTHS, **{"l": 278, "o": 611, "r": 389, "d": 611, "b": 611, "c": 556, "u": 611,
                                        "i": 278, "k": 556, "f": 333, "x": 556, "j": 278, "m": 889, "p": 611,
                                        "s": 556, "Q": 778, "e": 556, "a": 556})
NOT_A_PROGRAM = b"\x00\x01\x00\x00 these bytes are no font program" * 8


def refused_fonts():
    """Four fonts whose embedded programs no renderer can use (a TrueType,
    a bold TrueType, a compact Type 1 and a Type 1): each line is drawn in
    the standard face the font's name or descriptor stands for, placed by
    the font's own widths."""
    rows = [("ABCDEF+Arial", "TrueType", "FontFile2", "", 32, SANS_WIDTHS),
            ("BCDEFG+Arial,Bold", "TrueType", "FontFile2", "", 32, SANS_BOLD_WIDTHS),
            ("CDEFGH+Courier", "Type1C", "FontFile3", "/Subtype /Type1C", 33, {}),
            ("Helvetica-Oblique", "Type1", "FontFile", "", 96, SANS_WIDTHS)]
    objects, fonts, content = {}, [], []
    for i, (name, subtype, key, stream_dict, flags, widths) in enumerate(rows):
        n = 10 * i + 20
        shown = " ".join(str(widths.get(chr(c), 600)) for c in range(32, 127))
        objects[n] = ("<< /Type /Font /Subtype /%s /BaseFont /%s /FirstChar 32 /LastChar 126 /Widths [%s] "
                      "/Encoding /WinAnsiEncoding /FontDescriptor %d 0 R >>" % (subtype, name, shown, n + 1))
        objects[n + 1] = ("<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [-200 -250 1000 950] "
                          "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /%s %d 0 R >>"
                          % (name, flags, key, n + 2))
        objects[n + 2] = stream(stream_dict, NOT_A_PROGRAM)
        fonts.append("/F%d %d 0 R" % (i, n))
        content.append("BT /F%d 24 Tf 10 %d Td (Hello World) Tj ET" % (i, 165 - 45 * i))
    return one_page(" ".join(content), "<< /Font << %s >> >>" % " ".join(fonts), objects)


def custom_encoding():
    """Fonts whose Differences give the glyph names of low codes: a
    symbolic TrueType (flags 4) without a program, a Type 1 standard font,
    and a symbolic TrueType whose program no renderer can use."""
    names = ["H", "e", "l", "o", "space", "W", "r", "d"]
    codes = {"H": 1, "e": 2, "l": 3, "o": 4, " ": 5, "W": 6, "r": 7, "d": 8}
    shown = "".join("\\%03o" % codes[ch] for ch in "Hello World")
    widths = " ".join(str(SANS_WIDTHS[" " if n == "space" else n]) for n in names)
    differences = "[1 " + " ".join("/" + n for n in names) + "]"
    return one_page(
        "BT /F1 30 Tf 10 150 Td (%s) Tj ET BT /F2 30 Tf 10 90 Td (%s) Tj ET BT /F3 30 Tf 10 30 Td (%s) Tj ET"
        % (shown, shown, shown),
        "<< /Font << /F1 5 0 R /F2 7 0 R /F3 8 0 R >> >>",
        {5: "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 1 /LastChar 8 /Widths [%s] "
            "/Encoding << /Differences %s >> /FontDescriptor 6 0 R >>" % (widths, differences),
         6: "<< /Type /FontDescriptor /FontName /Arial /Flags 4 /FontBBox [-200 -250 1000 950] /ItalicAngle 0 "
            "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>",
         7: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 8 /Widths [%s] "
            "/Encoding << /Differences %s >> >>" % (widths, differences),
         8: "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FirstChar 1 /LastChar 8 /Widths [%s] "
            "/Encoding << /Differences %s >> /FontDescriptor 12 0 R >>" % (widths, differences),
         12: "<< /Type /FontDescriptor /FontName /ABCDEF+Arial /Flags 4 /FontBBox [-200 -250 1000 950] "
            "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 11 0 R >>",
         11: stream("", NOT_A_PROGRAM)})


def png_file(path, width, height, channels, pixel):
    """Writes an 8-bit PNG of one, three or four channels; pixel(x, y)
    gives a pixel's channel values."""
    kind = {1: 0, 3: 2, 4: 6}[channels]
    raw = b"".join(b"\0" + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def jp2_box(tag, data):
    return struct.pack(">I", 8 + len(data)) + tag + data


def jpeg2000():
    """JPEG 2000 images without a ColorSpace (the data gives it): an RGB
    picture coded in 16 tiles, a file whose palette box turns one component
    of indices into RGB, and a bare one-component codestream. (An opacity
    channel cannot be judged: the references differ on it.) opj_compress
    (libopenjp2-tools) codes the pictures; the palette file's boxes are
    written here."""
    with tempfile.TemporaryDirectory() as tmp:
        def code(name, channels, pixel, *options):
            png_file(os.path.join(tmp, name + ".png"), 64, 64, channels, pixel)
            out = os.path.join(tmp, name)
            subprocess.run(["opj_compress", "-i", out + ".png", "-o", out, *options], check=True,
                           stdout=subprocess.DEVNULL)
            with open(out, "rb") as f:
                return f.read()
        tiles = code("tiles.jp2", 3, lambda x, y: (x * 4, y * 4, 255 - ((x // 8 + y // 8) % 2) * 160),
                     "-t", "16,16", "-n", "3")
        indices = code("indices.j2k", 1, lambda x, y: ((x // 16) + 4 * (y // 16),))
        grey = code("grey.j2k", 1, lambda x, y: ((x * 3 + y) % 256,))
    colours = b"".join(bytes((255 * (i % 4) // 3, 255 * (i // 4) // 3, 128 if i % 2 else 30)) for i in range(16))
    header = jp2_box(b"jp2h",
                     jp2_box(b"ihdr", struct.pack(">IIHBBBB", 64, 64, 1, 7, 7, 0, 0)) +
                     jp2_box(b"colr", struct.pack(">BBBI", 1, 0, 0, 16)) +
                     jp2_box(b"pclr", struct.pack(">HB", 16, 3) + bytes((7, 7, 7)) + colours) +
                     jp2_box(b"cmap", b"".join(struct.pack(">HBB", 0, 1, c) for c in range(3))))
    palette = (jp2_box(b"jP  ", b"\r\n\x87\n") + jp2_box(b"ftyp", b"jp2 \0\0\0\0jp2 ") + header +
               jp2_box(b"jp2c", indices))

    def image(data):
        return stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /Filter /JPXDecode", data)
    return one_page(
        "0.9 0.85 0.2 rg 0 0 200 200 re f 0.1 0.5 0.3 rg 100 0 100 200 re f "
        "q 90 0 0 90 5 105 cm /Tiles Do Q q 90 0 0 90 5 5 cm /Palette Do Q q 90 0 0 90 105 55 cm /Grey Do Q",
        "<< /XObject << /Tiles 5 0 R /Palette 7 0 R /Grey 8 0 R >> >>",
        {5: image(tiles), 7: image(palette), 8: image(grey)})


def jpeg2000_deep():
    """JPEG 2000 images of 16-bit samples, which decoders narrow to 8: an
    RGB file, a grey codestream, and the RGB file once more under a
    BitsPerComponent of 16 that the data overrides."""
    with tempfile.TemporaryDirectory() as tmp:
        def code(name, source):
            out = os.path.join(tmp, name)
            subprocess.run(["opj_compress", "-i", source, "-o", out], check=True, stdout=subprocess.DEVNULL)
            with open(out, "rb") as f:
                return f.read()
        rgb = os.path.join(tmp, "rgb.png")
        raw = b"".join(b"\0" + b"".join(struct.pack(">HHH", x * 1000, y * 1000, 40000) for x in range(64))
                       for y in range(64))

        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data +
                    struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
        with open(rgb, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 16, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
        grey = os.path.join(tmp, "grey.pgm")
        with open(grey, "wb") as f:
            f.write(b"P5\n64 64\n65535\n" + b"".join(struct.pack(">H", (x * 900 + y * 100) % 65536)
                                                      for y in range(64) for x in range(64)))
        deep = code("deep.jp2", rgb)
        deep_grey = code("grey.j2k", grey)

    def image(data, extra=""):
        return stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /Filter /JPXDecode" + extra, data)
    return one_page(
        "0.9 0.85 0.2 rg 0 0 200 200 re f q 90 0 0 90 5 105 cm /D Do Q q 90 0 0 90 105 105 cm /G Do Q "
        "q 90 0 0 90 55 5 cm /B Do Q",
        "<< /XObject << /D 5 0 R /G 6 0 R /B 7 0 R >> >>",
        {5: image(deep), 6: image(deep_grey), 7: image(deep, " /BitsPerComponent 16 /ColorSpace /DeviceRGB")})


PAGE_CONTENT = "0.1 0.4 0.8 rg 20 20 160 160 re f 0.9 0.6 0.1 rg 60 60 80 80 re f"


def broken_xref():
    """A table whose offsets all point a few bytes off, and a startxref past
    the end of the file."""
    data = bytearray(one_page(PAGE_CONTENT, "<< >>", {}))
    start = data.rindex(b"xref\n0 ")
    table = data[start:].decode("latin-1").split("\n")
    shifted = [("%010d" % (int(line[:10]) + 7)) + line[10:] if line.endswith(" n ") else line for line in table]
    data[start:] = "\n".join(shifted).encode("latin-1")
    tail = data.rindex(b"startxref\n")
    data[tail:] = b"startxref\n999999\n%%EOF\n"
    return bytes(data)


def shifted_objects():
    """A table whose entry of the root is right while every other entry
    points a few bytes off (the objects moved by an edit that left the
    table as it was)."""
    data = bytearray(one_page(PAGE_CONTENT, "<< >>", {}))
    root = int(re.search(rb"/Root (\d+) 0 R", bytes(data)).group(1))
    start = data.rindex(b"xref\n0 ")
    table = data[start:].decode("latin-1").split("\n")
    number = -1
    for i, line in enumerate(table):
        if re.match(r"^\d+ \d+$", line):
            number = int(line.split()[0]) - 1
        elif line.endswith(" n ") or line.endswith(" f "):
            number += 1
            if line.endswith(" n ") and number != root:
                table[i] = "%010d" % (int(line[:10]) + 5) + line[10:]
    data[start:] = "\n".join(table).encode("latin-1")
    return bytes(data)


def wrong_generations():
    """A table whose entries give generation 1 to objects written and
    referenced as generation 0 (the root among them)."""
    return one_page(PAGE_CONTENT, "<< >>", {}).replace(b"00000 n \n", b"00001 n \n")


def untyped_nodes():
    """A catalogue and a page dictionary without their Type."""
    return pdf({1: "<< /Pages 9 0 R >>", 2: stream("", PAGE_CONTENT), 3: "<< >>",
                9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
                10: "<< /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R /Resources 3 0 R >>"})


def lost_lengths():
    """Streams whose Length names no number: the page's content refers to
    an object the file lacks, an image's too, and a form has none."""
    pixels = bytes([230, 30, 30, 30, 160, 60, 40, 60, 210, 240, 200, 40])
    image = stream("/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", pixels)
    form = stream("/Subtype /Form /BBox [0 0 100 100]", "0.2 0.7 0.3 rg 10 10 80 80 re f")
    data = one_page("q 100 0 0 100 0 100 cm /Im Do Q q 1 0 0 1 100 0 cm /Fm Do Q 0 0 0.8 rg 10 10 60 60 re f",
                    "<< /XObject << /Im 5 0 R /Fm 6 0 R >> >>",
                    {5: image.replace(b"/Length 12", b"/Length 40 0 R"),
                     6: re.sub(rb" /Length \d+", b"", form)})
    return re.sub(rb"(2 0 obj\n<< +)/Length \d+", rb"\1/Length 41 0 R", data)


def invalid_box():
    """A page whose media box is not a rectangle of numbers."""
    return one_page(PAGE_CONTENT, "<< >>", {}, box="[0 0 /Wide (tall)]")


def fixtures():
    return {
        "broken-xref": broken_xref(),
        "shifted-objects": shifted_objects(),
        "invalid-box": invalid_box(),
        "wrong-generations": wrong_generations(),
        "untyped-nodes": untyped_nodes(),
        "lost-lengths": lost_lengths(),
        "empty-box": one_page(PAGE_CONTENT, "<< >>", {}, box="[0 0 0 0]"),
        "blend-modes": blend_modes(),
        "groups": groups(),
        "pattern-masks": pattern_masks(),
        "soft-masks": soft_masks(),
        "clips": clips(),
        "form-boxes": form_boxes(),
        "tiling-patterns": tiling_patterns(),
        "pattern-forms": pattern_forms(),
        "type3-forms": type3_forms(),
        "faded-paint": faded_paint(),
        "mask-backdrop": mask_backdrop(),
        "indexed-bases": indexed_bases(),
        "stretched-strokes": stretched_strokes(),
        "radial-cones": radial_cones(),
        "state-lines": state_lines(),
        "hidden-annotations": hidden_annotations(),
        "none-colorant": none_colorant(),
        "text-clip": text_clip(),
        "stray-operands": stray_operands(),
        "shadings": shadings(),
        "calibrated": calibrated(),
        "refused-fonts": refused_fonts(),
        "custom-encoding": custom_encoding(),
        "jpeg2000": jpeg2000(),
        "jpeg2000-deep": jpeg2000_deep(),
    }


def write_fixtures(named):
    """Writes each file of named ({name: bytes}) as tests/data/pdf/peers/NAME.pdf."""
    out = os.path.join(ROOT, "tests", "data", "pdf", "peers")
    os.makedirs(out, exist_ok=True)
    for name, data in named.items():
        with open(os.path.join(out, name + ".pdf"), "wb") as f:
            f.write(data)


def main():
    write_fixtures(fixtures())


if __name__ == "__main__":
    main()
