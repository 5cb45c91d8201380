#!/usr/bin/python3
"""Regenerates the image fixtures of the DCT, JBIG2 and JPEG 2000 decoder tests
in tests/data/filter/ (files dct_*, jbig2_*, jpx_*).

Every compressed fixture comes with the output of an independent reference
decoder, which the tests compare with the filter's output:
  DCT       cjpeg makes the streams, djpeg decodes them (PNM); the CMYK
            stream is written and read by Pillow.
  JPEG 2000 opj_compress makes .j2k codestreams and a .jp2 file,
            opj_decompress decodes them (PNM, PGX or raw).
  JBIG2     no encoder is packaged: the embedded streams are assembled here
            (page information, generic regions coded with MMR from
            `tiffcp -c g4` or with the arithmetic coder below, a symbol
            dictionary in global segments and a text region using it, a
            text region refining its symbols and a generic refinement
            region) and decoded by the jbig2dec command.

Needs: python3-pil, libjpeg-turbo-progs, libopenjp2-tools, libtiff-tools,
jbig2dec. Run from anywhere; it writes only into tests/data/filter/.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tests", "data", "filter")


def run(*args, **kw):
    subprocess.run(list(args), check=True, **kw)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# ---------------------------------------------------------------- sources

def rgb_pixels(w, h):
    return bytes(v for y in range(h) for x in range(w)
                 for v in ((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1),
                           ((x ^ y) * 37) & 0xFF))


def gray_pixels(w, h):
    return bytes(((x * 7 + y * 13) * 3 + (40 if (x // 4 + y // 4) % 2 else 0)) & 0xFF
                 for y in range(h) for x in range(w))


def pnm(magic, w, h, data, maxval=255):
    return b"%s\n%d %d\n%d\n" % (magic, w, h, maxval) + data


# ---------------------------------------------------------------- DCT

def make_dct(tmp):
    from PIL import Image

    w, h = 37, 23
    src_rgb = os.path.join(tmp, "src.ppm")
    src_gray = os.path.join(tmp, "src.pgm")
    src_rows = os.path.join(tmp, "rows.pgm")
    with open(src_rgb, "wb") as f:
        f.write(pnm(b"P6", w, h, rgb_pixels(w, h)))
    with open(src_gray, "wb") as f:
        f.write(pnm(b"P5", w, h, gray_pixels(w, h)))
    # 10 x 3: three rows of 10 bytes.
    with open(src_rows, "wb") as f:
        f.write(pnm(b"P5", 10, 3, gray_pixels(10, 3)))

    cases = [
        ("dct_baseline", ["-quality", "85"], src_rgb, ".ppm"),
        ("dct_progressive", ["-progressive", "-quality", "80"], src_rgb, ".ppm"),
        ("dct_gray", ["-grayscale"], src_gray, ".pgm"),
        ("dct_rows", ["-grayscale"], src_rows, ".pgm"),
    ]
    for name, options, source, ext in cases:
        jpg = os.path.join(OUT, name + ".jpg")
        run("cjpeg", *options, "-outfile", jpg, source)
        run("djpeg", "-pnm", "-outfile", os.path.join(OUT, name + ext), jpg)

    # CMYK, with the Adobe marker that stores the samples inverted; the codec
    # delivers the stored samples, Pillow undoes the inversion.
    im = Image.frombytes("RGB", (w, h), rgb_pixels(w, h)).convert("CMYK")
    jpg = os.path.join(OUT, "dct_cmyk.jpg")
    im.save(jpg, quality=90)
    decoded = Image.open(jpg)
    assert decoded.mode == "CMYK"
    write("dct_cmyk.raw", bytes(255 - b for b in decoded.tobytes()))


# ---------------------------------------------------------------- JPEG 2000

def make_jpx(tmp):
    w, h = 29, 17
    src_rgb = os.path.join(tmp, "rgb.ppm")
    src_gray = os.path.join(tmp, "gray.pgm")
    with open(src_rgb, "wb") as f:
        f.write(pnm(b"P6", w, h, rgb_pixels(w, h)))
    with open(src_gray, "wb") as f:
        f.write(pnm(b"P5", w, h, gray_pixels(w, h)))

    def compress(source, target, *options):
        run("opj_compress", "-i", source, "-o", os.path.join(OUT, target), "-n", "3", *options,
            stdout=subprocess.DEVNULL)

    def decompress(source, target):
        run("opj_decompress", "-i", os.path.join(OUT, source), "-o", target,
            stdout=subprocess.DEVNULL)
        if target.endswith((".ppm", ".pgm")):
            # Rewrite the header without its comment line.
            magic, rest = read(target).split(b"\n", 1)
            while rest.startswith(b"#"):
                rest = rest.split(b"\n", 1)[1]
            m = re.match(rb"(\d+)\s+(\d+)\s+(\d+)\s", rest)
            with open(target, "wb") as f:
                f.write(b"%s\n%s %s\n%s\n" % (magic, m[1], m[2], m[3]) + rest[m.end():])

    # Codestream (first bytes FF 4F), lossy, 3 components of 8 bits.
    compress(src_rgb, "jpx_rgb.j2k", "-r", "8")
    decompress("jpx_rgb.j2k", os.path.join(OUT, "jpx_rgb.ppm"))
    # JP2 file (first byte 0), one component.
    compress(src_gray, "jpx_gray.jp2")
    decompress("jpx_gray.jp2", os.path.join(OUT, "jpx_gray.pgm"))

    # 3 components of precision 12 (16-bit PNM with maxval 4095).
    deep = struct.pack(">%dH" % (w * h * 3), *((v * 4095) // 255 ^ ((i * 5) & 0xF)
                                               for i, v in enumerate(rgb_pixels(w, h))))
    src_deep = os.path.join(tmp, "deep.ppm")
    with open(src_deep, "wb") as f:
        f.write(pnm(b"P6", w, h, deep, 4095))
    compress(src_deep, "jpx_rgb12.j2k")
    decompress("jpx_rgb12.j2k", os.path.join(OUT, "jpx_rgb12.ppm"))

    # One signed component of precision 8 (raw input; the reference is the
    # decoded signed bytes).
    signed = bytes((x * 9 - y * 15 + 3) & 0xFF for y in range(h) for x in range(w))
    src_signed = os.path.join(tmp, "signed.raw")
    with open(src_signed, "wb") as f:
        f.write(signed)
    compress(src_signed, "jpx_signed.j2k", "-F", "%d,%d,1,8,s@1x1" % (w, h))
    decompress("jpx_signed.j2k", os.path.join(OUT, "jpx_signed.raw"))

    # Subsampled third component (1x1, 1x1, 2x2) of a 12 x 10 image, coded
    # losslessly from raw planes, each of its own size. The reference
    # decoder writes one PGX file per component.
    sw, sh = 12, 10
    cw, ch = sw // 2, sh // 2
    planes = [bytes((x * 20 + y) & 0xFF for y in range(sh) for x in range(sw)),
              bytes((200 - x * 3 - y * 7) & 0xFF for y in range(sh) for x in range(sw)),
              bytes((x * 40 + y * 25) & 0xFF for y in range(ch) for x in range(cw))]
    src_sub = os.path.join(tmp, "sub.raw")
    with open(src_sub, "wb") as f:
        f.write(b"".join(planes))
    compress(src_sub, "jpx_sub.j2k", "-F", "%d,%d,3,8,u@1x1:1x1:2x2" % (sw, sh))
    decompress("jpx_sub.j2k", os.path.join(tmp, "sub.pgx"))
    decoded = b""
    for c, plane in enumerate(planes):
        data = read(os.path.join(tmp, "sub_%d.pgx" % c)).split(b"\n", 1)[1]
        assert data == plane, "lossless subsampled round trip"
        decoded += data
    write("jpx_sub.raw", decoded)
    make_jpx_channels(tmp)


def make_jpx_channels(tmp):
    from PIL import Image

    """JP2 files whose header boxes change what the codestream's components
    mean, each coded losslessly so that the pixels written here are the
    reference: jpx_rgba.jp2 (from a PNG with alpha, so the file defines its
    fourth channel as opacity) with jpx_rgba.raw, and jpx_palette.jp2 (one
    component of indices that a palette box turns into RGB) with
    jpx_palette.raw, the RGB pixels."""
    w, h = 8, 6
    rgba = bytes(v for y in range(h) for x in range(w)
                 for v in (x * 30, y * 40, 200 - x * 10, (x * 37 + y * 11) & 0xFF))
    source = os.path.join(tmp, "rgba.png")
    Image.frombytes("RGBA", (w, h), rgba).save(source)
    run("opj_compress", "-i", source, "-o", os.path.join(OUT, "jpx_rgba.jp2"), "-n", "2",
        stdout=subprocess.DEVNULL)
    write("jpx_rgba.raw", rgba)

    indices = bytes((x + 3 * y) % 16 for y in range(h) for x in range(w))
    source = os.path.join(tmp, "indices.pgm")
    with open(source, "wb") as f:
        f.write(pnm(b"P5", w, h, indices))
    codestream = os.path.join(tmp, "indices.j2k")
    run("opj_compress", "-i", source, "-o", codestream, "-n", "2", stdout=subprocess.DEVNULL)
    colours = [(i * 17, 255 - i * 13, (i * 71) & 0xFF) for i in range(16)]

    def box(tag, data):
        return struct.pack(">I", 8 + len(data)) + tag + data
    header = box(b"jp2h", box(b"ihdr", struct.pack(">IIHBBBB", h, w, 1, 7, 7, 0, 0)) +
                 box(b"colr", struct.pack(">BBBI", 1, 0, 0, 16)) +
                 box(b"pclr", struct.pack(">HB", 16, 3) + bytes((7, 7, 7)) +
                     b"".join(bytes(c) for c in colours)) +
                 box(b"cmap", b"".join(struct.pack(">HBB", 0, 1, c) for c in range(3))))
    write("jpx_palette.jp2", box(b"jP  ", b"\r\n\x87\n") + box(b"ftyp", b"jp2 \0\0\0\0jp2 ") + header +
          box(b"jp2c", read(codestream)))
    write("jpx_palette.raw", b"".join(bytes(colours[i]) for i in indices))


# ---------------------------------------------------------------- JBIG2

# The arithmetic coder's probability table: Qe, NMPS, NLPS, SWITCH.
QE = [
    (0x5601, 1, 1, 1), (0x3401, 2, 6, 0), (0x1801, 3, 9, 0), (0x0AC1, 4, 12, 0),
    (0x0521, 5, 29, 0), (0x0221, 38, 33, 0), (0x5601, 7, 6, 1), (0x5401, 8, 14, 0),
    (0x4801, 9, 14, 0), (0x3801, 10, 14, 0), (0x3001, 11, 17, 0), (0x2401, 12, 18, 0),
    (0x1C01, 13, 20, 0), (0x1601, 29, 21, 0), (0x5601, 15, 14, 1), (0x5401, 16, 14, 0),
    (0x5101, 17, 15, 0), (0x4801, 18, 16, 0), (0x3801, 19, 17, 0), (0x3401, 20, 18, 0),
    (0x3001, 21, 19, 0), (0x2801, 22, 19, 0), (0x2401, 23, 20, 0), (0x2201, 24, 21, 0),
    (0x1C01, 25, 22, 0), (0x1801, 26, 23, 0), (0x1601, 27, 24, 0), (0x1401, 28, 25, 0),
    (0x1201, 29, 26, 0), (0x1101, 30, 27, 0), (0x0AC1, 31, 28, 0), (0x09C1, 32, 29, 0),
    (0x08A1, 33, 30, 0), (0x0521, 34, 31, 0), (0x0441, 35, 32, 0), (0x02A1, 36, 33, 0),
    (0x0221, 37, 34, 0), (0x0141, 38, 35, 0), (0x0111, 39, 36, 0), (0x0085, 40, 37, 0),
    (0x0049, 41, 38, 0), (0x0025, 42, 39, 0), (0x0015, 43, 40, 0), (0x0009, 44, 41, 0),
    (0x0005, 45, 42, 0), (0x0001, 45, 43, 0), (0x5601, 46, 46, 0),
]


class MQEncoder:
    """The binary arithmetic encoder of the JBIG2 standard (its Annex E)."""

    def __init__(self):
        self.a, self.c, self.ct = 0x8000, 0, 12
        self.out = [0]  # out[-1] is the byte B; out[0] stands before the data
        self.contexts = {}

    def _byteout(self):
        if self.out[-1] == 0xFF:
            self.out.append(self.c >> 20)
            self.c &= 0xFFFFF
            self.ct = 7
        elif self.c < 0x8000000:
            self.out.append(self.c >> 19)
            self.c &= 0x7FFFF
            self.ct = 8
        else:
            self.out[-1] += 1
            if self.out[-1] == 0xFF:
                self.c &= 0x7FFFFFF
                self.out.append(self.c >> 20)
                self.c &= 0xFFFFF
                self.ct = 7
            else:
                self.out.append(self.c >> 19)
                self.c &= 0x7FFFF
                self.ct = 8

    def _renorm(self):
        while True:
            self.a <<= 1
            self.c <<= 1
            self.ct -= 1
            if self.ct == 0:
                self._byteout()
            if self.a & 0x8000:
                break

    def encode(self, key, bit):
        index, mps = self.contexts.get(key, (0, 0))
        qe, nmps, nlps, switch = QE[index]
        self.a -= qe
        if bit == mps:
            if self.a & 0x8000:
                self.c += qe
                return
            if self.a < qe:
                self.a = qe
            else:
                self.c += qe
            self.contexts[key] = (nmps, mps)
        else:
            if self.a < qe:
                self.c += qe
            else:
                self.a = qe
            self.contexts[key] = (nlps, 1 - mps if switch else mps)
        self._renorm()

    def flush(self):
        temp = self.c + self.a
        self.c |= 0xFFFF
        if self.c >= temp:
            self.c -= 0x8000
        self.c <<= self.ct
        self._byteout()
        self.c <<= self.ct
        self._byteout()
        data = bytes(b & 0xFF for b in self.out[1:])
        if data.endswith(b"\xff"):
            data = data[:-1]
        return data + b"\xff\xac"

    # Integer coding (the IAx procedures): a sign, a range prefix and the
    # value's bits, each in the context of the bits coded before.
    def integer(self, name, value):
        oob = value is None
        sign = 1 if oob or value < 0 else 0
        magnitude = 0 if oob else abs(value)
        prev = [1]

        def bit(b):
            self.encode((name, prev[0]), b)
            prev[0] = (prev[0] << 1) | b if prev[0] < 256 else ((((prev[0] << 1) | b) & 511) | 256)

        bit(sign)
        for prefix, bits, offset in (([0], 2, 0), ([1, 0], 4, 4), ([1, 1, 0], 6, 20),
                                     ([1, 1, 1, 0], 8, 84), ([1, 1, 1, 1, 0], 12, 340),
                                     ([1, 1, 1, 1, 1], 32, 4436)):
            if magnitude - offset < (1 << bits):
                for b in prefix:
                    bit(b)
                for i in range(bits - 1, -1, -1):
                    bit(((magnitude - offset) >> i) & 1)
                return
        raise ValueError(value)

    def symbol_id(self, value, length):
        prev = 1
        for i in range(length - 1, -1, -1):
            b = (value >> i) & 1
            self.encode(("IAID", prev), b)
            prev = (prev << 1) | b

    # Generic region coding, template 0 with the nominal adaptive pixels,
    # without typical prediction.
    def generic(self, rows, w, h):
        at = ((3, -1), (-3, -1), (2, -2), (-2, -2))

        def px(x, y):
            return rows[y][x] if 0 <= x < w and 0 <= y < h else 0

        for y in range(h):
            for x in range(w):
                cx = (px(x - 1, y) | px(x - 2, y) << 1 | px(x - 3, y) << 2 | px(x - 4, y) << 3 |
                      px(x + at[0][0], y + at[0][1]) << 4 |
                      px(x + 2, y - 1) << 5 | px(x + 1, y - 1) << 6 | px(x, y - 1) << 7 |
                      px(x - 1, y - 1) << 8 | px(x - 2, y - 1) << 9 |
                      px(x + at[1][0], y + at[1][1]) << 10 | px(x + at[2][0], y + at[2][1]) << 11 |
                      px(x + 1, y - 2) << 12 | px(x, y - 2) << 13 | px(x - 1, y - 2) << 14 |
                      px(x + at[3][0], y + at[3][1]) << 15)
                self.encode(("GB", cx), rows[y][x])

    # Generic refinement coding without typical prediction: each pixel in
    # the context of its coded neighbours and of the reference bitmap's
    # pixels around the one dx, dy up and left of it. Template 0 with the
    # nominal adaptive pixels (-1, -1) in both bitmaps, or template 1.
    def refinement(self, rows, w, h, reference, dx, dy, template=0):
        rh, rw = len(reference), len(reference[0]) if reference else 0

        def px(x, y):
            return rows[y][x] if 0 <= x < w and 0 <= y < h else 0

        def rp(x, y):
            x, y = x - dx, y - dy
            return reference[y][x] if 0 <= x < rw and 0 <= y < rh else 0

        for y in range(h):
            for x in range(w):
                if template == 0:
                    cx = (px(x - 1, y), px(x + 1, y - 1), px(x, y - 1), px(x - 1, y - 1),
                          rp(x + 1, y + 1), rp(x, y + 1), rp(x - 1, y + 1), rp(x + 1, y), rp(x, y),
                          rp(x - 1, y), rp(x + 1, y - 1), rp(x, y - 1), rp(x - 1, y - 1))
                else:
                    cx = (px(x - 1, y), px(x + 1, y - 1), px(x, y - 1), px(x - 1, y - 1),
                          rp(x + 1, y + 1), rp(x, y + 1), rp(x + 1, y), rp(x, y), rp(x - 1, y), rp(x, y - 1))
                self.encode(("GR", cx), rows[y][x])


NOMINAL_AT = bytes([3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE])


def segment(number, kind, page, data, referred=()):
    header = struct.pack(">IB", number, kind)
    header += bytes([len(referred) << 5]) + bytes(referred)
    header += bytes([page]) + struct.pack(">I", len(data))
    return header + data


def page_info(w, h, default_pixel=0):
    return struct.pack(">IIIIBH", w, h, 0, 0, (default_pixel << 2) | 1, 0)


def region_info(w, h, x=0, y=0):
    return struct.pack(">IIIIB", w, h, x, y, 0)


def bitmap_rows(pattern, w, h):
    return [[1 if pattern(x, y) else 0 for x in range(w)] for y in range(h)]


def pack_rows(rows, w):
    out = bytearray()
    for row in rows:
        for i in range(0, w, 8):
            byte = 0
            for j in range(8):
                byte = (byte << 1) | (row[i + j] if i + j < w else 0)
            out.append(byte)
    return bytes(out)


def jbig2dec(tmp, name, *streams):
    target = os.path.join(tmp, name + ".pbm")
    run("jbig2dec", "-q", "-e", "-t", "pbm", "-o", target, *streams)
    data = read(target)
    # P4 header: magic, width height, then the packed rows.
    parts = data.split(b"\n", 2)
    assert parts[0] == b"P4"
    return parts[2]


def check_decoded(tmp, name, rows, w, *streams):
    decoded = jbig2dec(tmp, name, *streams)
    assert decoded == pack_rows(rows, w), name + ": the reference decoder disagrees"
    write(name + ".pbm", read(os.path.join(tmp, name + ".pbm")))


def make_jbig2(tmp):
    from PIL import Image

    # A 16 x 2 page, all white: the page information alone.
    write("jbig2_white.jb2", segment(0, 48, 1, page_info(16, 2)))
    check_decoded(tmp, "jbig2_white", [[0] * 16] * 2, 16, os.path.join(OUT, "jbig2_white.jb2"))

    # A generic region coded with the arithmetic coder.
    w, h = 40, 20
    rows = bitmap_rows(lambda x, y: (x - 20) ** 2 + (y - 10) ** 2 < 64 or x == y or (x + y) % 11 == 0, w, h)
    coder = MQEncoder()
    coder.generic(rows, w, h)
    region = region_info(w, h) + bytes([0]) + NOMINAL_AT + coder.flush()
    stream = segment(0, 48, 1, page_info(w, h)) + segment(1, 38, 1, region)
    write("jbig2_generic.jb2", stream)
    check_decoded(tmp, "jbig2_generic", rows, w, os.path.join(OUT, "jbig2_generic.jb2"))

    # A generic region coded with MMR: T.6 data of a strip from tiffcp.
    w, h = 50, 20
    rows = bitmap_rows(lambda x, y: (x // 5 + y // 4) % 2 == 0 or x == 49 - y, w, h)
    image = Image.new("1", (w, h))
    image.putdata([0 if rows[y][x] else 255 for y in range(h) for x in range(w)])
    plain = os.path.join(tmp, "bilevel.tif")
    g4 = os.path.join(tmp, "bilevel_g4.tif")
    image.save(plain)
    run("tiffcp", "-c", "g4", "-r", str(h), plain, g4)
    tif = Image.open(g4)
    offsets, counts = tif.tag_v2[273], tif.tag_v2[279]
    assert len(offsets) == 1 and tif.tag_v2.get(266, 1) == 1
    t6 = read(g4)[offsets[0]:offsets[0] + counts[0]]
    # T.6 codes white runs first; with PhotometricInterpretation 1 a white
    # run holds 0-valued pixels, which are the black ones here.
    if tif.tag_v2[262] == 1:
        rows = [[1 - v for v in row] for row in rows]
    region = region_info(w, h) + bytes([1]) + t6
    stream = segment(0, 48, 1, page_info(w, h)) + segment(1, 38, 1, region)
    write("jbig2_mmr.jb2", stream)
    check_decoded(tmp, "jbig2_mmr", rows, w, os.path.join(OUT, "jbig2_mmr.jb2"))

    # A symbol dictionary of two symbols in the global segments, and a page
    # whose text region places them.
    glyph_a = bitmap_rows(lambda x, y: x == 0 or y == 6 or (x == 4 and y < 3), 5, 7)  # 5 x 7
    glyph_b = bitmap_rows(lambda x, y: x in (0, 4) or y in (0, 6) or x == y, 5, 7)    # 5 x 7, same height
    coder = MQEncoder()
    coder.integer("IADH", 7)          # height class 7
    coder.integer("IADW", 5)          # first symbol: width 5
    coder.generic(glyph_a, 5, 7)
    coder.integer("IADW", 0)          # second symbol: width 5 + 0
    coder.generic(glyph_b, 5, 7)
    coder.integer("IADW", None)       # end of the height class
    coder.integer("IAEX", 0)          # no symbol left out,
    coder.integer("IAEX", 2)          # then both exported
    dictionary = struct.pack(">H", 0) + NOMINAL_AT + struct.pack(">II", 2, 2) + coder.flush()
    globals_stream = segment(0, 0, 0, dictionary)

    pw, ph = 32, 12
    placements = [(2, 1, 0), (9, 1, 1), (16, 1, 0), (3, 3, 1)]  # (s, t, symbol), two strips
    page = [[0] * pw for _ in range(ph)]
    coder = MQEncoder()
    coder.integer("IADT", 0)          # initial STRIPT (negated): 0
    strips = {}
    for s, t, sym in placements:
        strips.setdefault(t, []).append((s, sym))
    strip_t, first_s = 0, 0
    for t in sorted(strips):
        coder.integer("IADT", t - strip_t)
        strip_t = t
        cur_s = None
        for s, sym in strips[t]:
            if cur_s is None:
                coder.integer("IAFS", s - first_s)
                first_s = s
            else:
                coder.integer("IADS", s - cur_s)
            coder.symbol_id(sym, 1)
            glyph = glyph_a if sym == 0 else glyph_b
            for gy, row in enumerate(glyph if draw else ()):
                for gx, v in enumerate(row):
                    page[t + gy][s + gx] |= v
            cur_s = s + len(glyph[0]) - 1
        coder.integer("IADS", None)   # end of the strip
    flags = 1 << 4                    # reference corner: top left
    text = region_info(pw, ph) + struct.pack(">HI", flags, len(placements)) + coder.flush()
    page_stream = segment(1, 48, 1, page_info(pw, ph)) + segment(2, 6, 1, text, referred=(0,))
    write("jbig2_text_globals.jb2", globals_stream)
    write("jbig2_text.jb2", page_stream)
    check_decoded(tmp, "jbig2_text", page, pw, os.path.join(OUT, "jbig2_text_globals.jb2"),
                  os.path.join(OUT, "jbig2_text.jb2"))


def refinement_page(w, h, glyphs, placements, draw=True):
    """A page of symbols and refined symbols, as one stream: the page
    information (flagged as holding refinements), a symbol dictionary of the
    glyphs, and a text region with refinement placing them, each placement
    (s, t, symbol, refined) with refined None or (rdw, rdh, rdx, rdy,
    bitmap), top left corners, a strip for each t. Returns the stream and
    the page's rows (None unless draw)."""
    coder = MQEncoder()
    by_height = {}
    for i, g in enumerate(glyphs):
        by_height.setdefault(len(g), []).append(i)
    order = []
    height = 0
    for hc in sorted(by_height):
        coder.integer("IADH", hc - height)
        height = hc
        width = 0
        for i in by_height[hc]:
            coder.integer("IADW", len(glyphs[i][0]) - width)
            width = len(glyphs[i][0])
            coder.generic(glyphs[i], width, hc)
            order.append(i)
        coder.integer("IADW", None)
    coder.integer("IAEX", 0)
    coder.integer("IAEX", len(glyphs))
    dictionary = struct.pack(">H", 0) + NOMINAL_AT + struct.pack(">II", len(glyphs), len(glyphs)) + coder.flush()
    code = {glyph: n for n, glyph in enumerate(order)}
    code_length = max(1, (len(glyphs) - 1).bit_length())

    page = [[0] * w for _ in range(h)] if draw else None
    coder = MQEncoder()
    coder.integer("IADT", 0)          # initial STRIPT (negated): 0
    strips = {}
    for s, t, sym, refined in sorted(placements):
        strips.setdefault(t, []).append((s, sym, refined))
    strip_t, first_s = 0, 0
    for t in sorted(strips):
        coder.integer("IADT", t - strip_t)
        strip_t = t
        cur_s = None
        for s, sym, refined in strips[t]:
            if cur_s is None:
                coder.integer("IAFS", s - first_s)
                first_s = s
            else:
                coder.integer("IADS", s - cur_s)
            coder.symbol_id(code[sym], code_length)
            glyph = glyphs[sym]
            coder.integer("IARI", 1 if refined else 0)
            if refined:
                rdw, rdh, rdx, rdy, bitmap = refined
                for name, value in (("IARDW", rdw), ("IARDH", rdh), ("IARDX", rdx), ("IARDY", rdy)):
                    coder.integer(name, value)
                assert len(bitmap) == len(glyph) + rdh and len(bitmap[0]) == len(glyph[0]) + rdw
                coder.refinement(bitmap, len(bitmap[0]), len(bitmap), glyph, rdw // 2 + rdx, rdh // 2 + rdy)
                glyph = bitmap
            for gy, row in enumerate(glyph if draw else ()):
                for gx, v in enumerate(row):
                    page[t + gy][s + gx] |= v
            cur_s = s + len(glyph[0]) - 1
        coder.integer("IADS", None)   # end of the strip
    # Reference corner top left, refinement on with template 0 and its
    # nominal adaptive pixels.
    flags = 1 << 4 | 1 << 1
    text = (region_info(w, h) + struct.pack(">H", flags) + bytes([0xFF] * 4) +
            struct.pack(">I", len(placements)) + coder.flush())
    info = struct.pack(">IIIIBH", w, h, 0, 0, 1 | 2, 0)
    stream = segment(0, 48, 1, info) + segment(1, 0, 1, dictionary) + segment(2, 6, 1, text, referred=(1,))
    return stream, page


def make_jbig2_refinement(tmp):
    # Two symbols placed as they are and refined into other bitmaps (one
    # larger, one moved), then an immediate generic refinement region
    # (template 1) that redraws the upper part of the page, replacing it.
    glyph_a = bitmap_rows(lambda x, y: x == 0 or y == 6 or (x == 4 and y < 3), 5, 7)
    glyph_b = bitmap_rows(lambda x, y: x in (0, 4) or y in (0, 6) or x == y, 5, 7)
    wide_b = bitmap_rows(lambda x, y: x in (0, 6) or y in (0, 7) or x == y, 7, 8)
    moved_a = bitmap_rows(lambda x, y: x == 1 or y == 6 or (x == 4 and y < 4), 5, 7)
    pw, ph = 48, 20
    stream, page = refinement_page(pw, ph, [glyph_a, glyph_b], [
        (2, 1, 0, None), (9, 1, 1, (2, 1, 0, 0, wide_b)), (20, 2, 0, (0, 0, 1, 0, moved_a)),
        (30, 10, 1, None)])
    # Its reference is the page; the region starts at the page's corner,
    # where the page and its part under the region are the same bitmap.
    x0, y0, rw, rh = 0, 0, 42, 14
    redrawn = [[page[y0 + y][x0 + x] ^ (1 if (x + y) % 5 == 0 else 0) for x in range(rw)] for y in range(rh)]
    coder = MQEncoder()
    coder.refinement(redrawn, rw, rh, page, -x0, -y0, template=1)
    # Combination operator REPLACE; template 1, no typical prediction.
    region = struct.pack(">IIIIB", rw, rh, x0, y0, 4) + bytes([1]) + coder.flush()
    stream += segment(3, 42, 1, region)
    for y in range(rh):
        page[y0 + y][x0:x0 + rw] = redrawn[y]
    write("jbig2_refine.jb2", stream)
    check_decoded(tmp, "jbig2_refine", page, pw, os.path.join(OUT, "jbig2_refine.jb2"))


def main():
    for tool in ("cjpeg", "djpeg", "opj_compress", "opj_decompress", "tiffcp", "jbig2dec"):
        if not shutil.which(tool):
            sys.exit("missing tool: " + tool)
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.startswith(("dct_", "jbig2_", "jpx_")):
            os.remove(os.path.join(OUT, name))
    with tempfile.TemporaryDirectory() as tmp:
        make_dct(tmp)
        make_jpx(tmp)
        make_jbig2(tmp)
        make_jbig2_refinement(tmp)
    print("fixtures written to", OUT)


if __name__ == "__main__":
    main()
