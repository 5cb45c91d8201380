#!/usr/bin/env python3
"""Writes the PDF files that exercise image, form, pattern and shading
drawing: fuzz seeds (fuzz/corpus/pdfpaint/, fuzz/corpus/pdfcontent/, and
as whole one-page files fuzz/corpus/pdfrender/paint-*.pdf) and the page
fixtures of the paint golden tests (tests/data/pdf/paint/).

Every file has the same layout: object 1 the catalogue, 2 the page (with a
100 x 100 media box), 3 its content, 4 its Resources, then the objects the
page uses from 5 on. The seeds keep objects 2 and 3 as content and
Resources for the paint fuzz target, which reads them by number.

Run from the repository root: python3 tools/paint-fixtures/make_paint_pdfs.py
The DCT and JPEG 2000 data come from tests/data/filter.
"""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def stored_deflate(data):
    """A zlib stream of one stored block: the bytes stay as they are."""
    out = b"\x78\x01\x01" + struct.pack("<HH", len(data), len(data) ^ 0xFFFF) + data
    return out + struct.pack(">I", zlib.adler32(data))


def stream(dict_text, data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return ("<< " + dict_text + " /Length %d >>\nstream\n" % len(data)).encode("latin-1") + data + b"\nendstream"


def pdf(objects):
    """objects: {number: bytes or str body}; object 1 is added."""
    objects = dict(objects)
    objects.setdefault(1, "<< /Type /Catalog /Pages 9 0 R >>")
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        body = objects[number]
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    size = max(offsets) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        if number in offsets:
            out += b"%010d 00000 n \n" % offsets[number]
        else:
            out += b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    return bytes(out)


def page_file(content, resources, extra):
    """A one-page file: content (object 2) and Resources (object 3) as the
    paint fuzz target reads them, the page tree in objects 9 and 10."""
    objects = {
        2: stream("", content),
        3: resources,
        9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
        10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 100 100] /Contents 2 0 R /Resources 3 0 R >>",
    }
    objects.update(extra)
    return pdf(objects)


RED_TO_BLUE = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>"


def fixtures():
    filter_dir = os.path.join(ROOT, "tests", "data", "filter")
    jpeg = open(os.path.join(filter_dir, "dct_baseline.jpg"), "rb").read()
    jpx = open(os.path.join(filter_dir, "jpx_rgb.j2k"), "rb").read()
    files = {}
    files["images"] = page_file(
        "q 50 0 0 50 0 50 cm /Rgb Do Q q 50 0 0 50 50 50 cm /Key Do Q "
        "q 50 0 0 50 0 0 cm /Soft Do Q 1 0 0 rg q 50 0 0 50 50 0 cm /Stencil Do Q",
        "<< /XObject << /Rgb 5 0 R /Key 6 0 R /Soft 7 0 R /Stencil 8 0 R >> >>",
        {
            5: stream("/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                      b"\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00"),
            6: stream("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                      "/Mask [0 0 0 0 0 0]", b"\x00\x00\x00\x00\x80\x00"),
            7: stream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                      "/SMask 11 0 R", b"\x00\x00\xff"),
            11: stream("/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                       b"\x00\x55\xaa\xff"),
            8: stream("/Subtype /Image /Width 8 /Height 8 /ImageMask true /Decode [1 0]",
                      bytes([0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81])),
        })
    files["inline"] = page_file(
        b"q 50 0 0 50 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /RGB ID \xff\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00 EI Q "
        b"q 50 0 0 50 50 50 cm BI /W 8 /H 1 /BPC 8 /CS /G /F /Fl ID " +
        stored_deflate(b"\x10EI\x40\x80\xa0\xc0\xff") + b" EI Q "
        b"q 50 0 0 50 50 0 cm BI /W 4 /H 1 /BPC 8 /CS /G /F /AHx ID 00406080> EI Q",
        "<< >>", {})
    files["forms"] = page_file(
        "/Fm Do /Half gs 2 0 0 2 0 0 cm /Fm Do /Mul gs 0.5 0 0 0.5 40 0 cm /Self Do",
        "<< /XObject << /Fm 5 0 R /Self 6 0 R >> /ExtGState << /Half << /ca 0.5 >> /Mul << /BM /Multiply >> >> >>",
        {
            5: stream("/Subtype /Form /BBox [0 0 40 40] /Resources << /XObject << /In 7 0 R >> >>",
                      "1 0 0 rg 0 0 30 30 re f 0 0 1 rg /In Do"),
            6: stream("/Subtype /Form /BBox [0 0 100 100] /Resources 3 0 R", "0 1 0 rg 0 0 50 50 re f /Self Do"),
            7: stream("/Subtype /Form /BBox [0 0 20 20] /Matrix [1 0 0 1 10 10]", "0 0 20 20 re f"),
        })
    files["soft-mask"] = page_file(
        "/Lum gs /Fm Do /Alp gs 0.5 0 0 0.5 50 0 cm /Fm Do",
        "<< /XObject << /Fm 5 0 R >> /ExtGState << /Lum << /SMask << /S /Luminosity /G 6 0 R >> >> "
        "/Alp << /SMask << /S /Alpha /G 7 0 R >> >> >> >>",
        {
            5: stream("/Subtype /Form /BBox [0 0 100 100]", "1 0 0 rg 0 0 100 100 re f 0 0 1 rg 25 25 50 50 re f"),
            6: stream("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> "
                      "/Resources << /Shading << /Sh 8 0 R >> >>", "/Sh sh"),
            8: "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function "
               "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
            7: stream("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >>",
                      "0 g 0 0 100 30 re f 0 0 m 100 100 l 0 100 l f"),
        })
    files["patterns"] = page_file(
        "/Pattern cs /Coloured scn 0 0 50 100 re f /Under cs 0 0 1 /Plain scn 50 0 50 50 re f "
        "/Pattern cs /Self scn 50 50 50 50 re f",
        "<< /Pattern << /Coloured 5 0 R /Plain 6 0 R /Self 7 0 R >> "
        "/ColorSpace << /Under [/Pattern /DeviceRGB] >> >>",
        {
            5: stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
                      "1 0 0 rg 0 0 5 5 re f 0 1 0 rg 5 5 5 5 re f"),
            6: stream("/PatternType 2 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 0",
                      "0 0 4 8 re f"),
            7: stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 6 6] /XStep 6 /YStep 6 /Resources 3 0 R",
                      "/Pattern cs /Self scn 0 0 3 3 re f"),
        })
    files["shadings"] = page_file(
        "q 0 0 100 50 re W n /Axial sh Q q 0 50 50 50 re W n /Radial sh Q "
        "q 50 50 50 50 re W n /Func sh Q",
        "<< /Shading << /Axial 5 0 R /Radial 6 0 R /Func 7 0 R >> >>",
        {
            5: "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 90 0] /Extend [true true] /Function "
               + RED_TO_BLUE + " >>",
            6: "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [25 75 0 25 75 20] /Extend [true false] /Function "
               + RED_TO_BLUE + " >>",
            7: "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [50 0 0 50 50 50] "
               "/Function 8 0 R >>",
            8: stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{0 exch}"),
        })
    files["shading-pattern-fill"] = page_file(
        "/Pattern cs /P scn 10 10 80 80 re f",
        "<< /Pattern << /P 5 0 R >> >>",
        {5: "<< /PatternType 2 /Matrix [1 0 0 1 20 0] /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
            "/Coords [0 0 60 0] /Function " + RED_TO_BLUE + " >> >>"})
    files["jpeg-jpx"] = page_file(
        "q 100 0 0 50 0 50 cm /Dct Do Q q 100 0 0 50 0 0 cm /Jpx Do Q",
        "<< /XObject << /Dct 5 0 R /Jpx 6 0 R >> >>",
        {
            5: stream("/Subtype /Image /Width 37 /Height 23 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                      "/Filter /DCTDecode", jpeg),
            6: stream("/Subtype /Image /Width 29 /Height 17 /Filter /JPXDecode", jpx),
        })
    return files


def content_seeds():
    return {
        "inline-images": b"q 10 0 0 10 0 0 cm BI /W 4 /H 1 /BPC 8 /CS /G ID \x10EI\x20 EI Q "
                         b"BI /W 2 /H 2 /IM true ID \x80\x40 EI BI /W 8 /H 1 /BPC 8 /CS /G /F /Fl ID " +
                         stored_deflate(b"\x10EI\x40\x80\xa0\xc0\xff") + b" EI 0 0 1 1 re f",
        "marked-content": b"0 0 1 1 re f /OC /oc1 BDC 1 0 0 rg 0 0 2 2 re f /Span << /MCID 0 >> BDC "
                          b"0 0 3 3 re f EMC EMC EMC /Tag BMC 0.5 g 0 0 4 4 re f EMC",
        "colours": b"0.2 0.4 0.6 RG 0.1 0.2 0.3 0.4 k /DeviceRGB cs 1 0 0 sc /Missing CS 1 2 3 4 5 SCN "
                   b"/Pattern cs /P scn 0 0 5 5 re B",
    }


def main():
    paint = fixtures()
    seeds = os.path.join(ROOT, "fuzz", "corpus", "pdfpaint")
    golden = os.path.join(ROOT, "tests", "data", "pdf", "paint")
    render = os.path.join(ROOT, "fuzz", "corpus", "pdfrender")
    os.makedirs(render, exist_ok=True)
    os.makedirs(seeds, exist_ok=True)
    os.makedirs(golden, exist_ok=True)
    for name, data in paint.items():
        open(os.path.join(seeds, name), "wb").write(data)
        open(os.path.join(golden, name + ".pdf"), "wb").write(data)
        open(os.path.join(render, "paint-" + name + ".pdf"), "wb").write(data)
    content = os.path.join(ROOT, "fuzz", "corpus", "pdfcontent")
    for name, data in content_seeds().items():
        open(os.path.join(content, name), "wb").write(data)


if __name__ == "__main__":
    main()
