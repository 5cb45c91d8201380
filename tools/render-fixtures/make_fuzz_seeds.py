#!/usr/bin/env python3
"""Writes the seed inputs of the image decoder fuzz targets into
fuzz/corpus/{bmpview,jpeg,png,gif,tiff}/, and the PNG and JPEG seeds of the
picture targets into fuzz/corpus/{imagedata,coverimage}/.

The files are written here from the formats' descriptions with the standard
library only (zlib for PNG data, a plain LZW writer for GIF), so they do not
come from the decoders under test. The JPEG seeds are the cjpeg-made streams
of the stream filter tests (tests/data/filter/dct_*.jpg).

Every decoder seed starts with one byte that the targets read as the
sampling factors (low nibble across, high nibble down, each plus one); the
BMP view seeds start with one options byte, then the 40-byte header, the
palette or masks, and the pixel data. The picture targets read their input
whole as a picture file: their seeds are the files alone, without that byte.

Run from anywhere: python3 tools/render-fixtures/make_fuzz_seeds.py
The output is deterministic.
"""
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def write(folder, name, data):
    path = os.path.join(CORPUS, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def pattern(x, y):
    return ((x * 7 + y * 3) & 255, (x * 5) & 255, (y * 11) & 255)


# ---- Device-independent bitmaps -------------------------------------------

def dib(width, height, bits, rows, palette=b"", masks=None, colors_used=0, top_down=False):
    stride = (bits * width + 31) // 32 * 4
    stored = rows if top_down else list(reversed(rows))
    data = b"".join(r.ljust(stride, b"\0") for r in stored)
    compression = 3 if masks else 0
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                         compression, len(data), 2835, 2835, colors_used, 0)
    extra = b"".join(struct.pack("<I", m) for m in masks) if masks else palette
    return header, extra, data


def bmp_view_seed(options, parts):
    header, extra, data = parts
    return bytes([options]) + header + extra + data


def make_bmp_views():
    rgb = [bytes(c for x in range(3) for c in reversed(pattern(x, y))) for y in range(2)]
    write("bmpview", "rgb24_3x2", bmp_view_seed(0, dib(3, 2, 24, rgb, top_down=True)))
    grey = b"".join(bytes([i, i, i, 0]) for i in range(256))
    idx = [bytes((x * 40 + y) & 255 for x in range(5)) for y in range(4)]
    write("bmpview", "pal8_5x4_sampled", bmp_view_seed(1, dib(5, 4, 8, idx, grey)))
    mono = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    write("bmpview", "mono_10x2_pdf", bmp_view_seed(2, dib(10, 2, 1, [b"\xa5\x40", b"\x5a\x80"], mono, colors_used=2)))
    rgba = [b"".join(struct.pack("<I", 0x80000000 | (x << 16) | (y << 8) | 0x40) for x in range(4)) for y in range(2)]
    write("bmpview", "fields32_4x2", bmp_view_seed(0, dib(4, 2, 32, rgba, masks=[0xFF0000, 0xFF00, 0xFF])))
    px565 = [b"".join(struct.pack("<H", (x << 11) | (y << 5) | x) for x in range(3)) for y in range(3)]
    write("bmpview", "fields16_3x3", bmp_view_seed(3, dib(3, 3, 16, px565, masks=[0xF800, 0x07E0, 0x001F])))


# ---- PNG --------------------------------------------------------------------

def png_chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(width, height, color_type, depth, rows, plte=None, trns=None):
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if plte:
        out += png_chunk(b"PLTE", plte)
    if trns:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows), 9))
    return out + png_chunk(b"IEND", b"")


def make_pngs():
    rgb = png(4, 3, 2, 8, [bytes(c for x in range(4) for c in pattern(x, y)) for y in range(3)])
    write("png", "rgb_4x3", b"\x00" + rgb)
    rgba = [bytes(c for x in range(3) for c in pattern(x, y) + (x * 80,)) for y in range(2)]
    write("png", "rgba_3x2_sampled", b"\x11" + png(3, 2, 6, 8, rgba))
    palette = png(2, 2, 3, 8, [b"\x00\x01", b"\x01\x00"], plte=b"\x10\x20\x30\xff\xee\xdd", trns=b"\x00")
    write("png", "palette_trns_2x2", b"\x00" + palette)
    grey16 = png(3, 1, 0, 16, [b"\x12\x34\xff\xff\x00\x00"])
    write("png", "grey16_3x1", b"\x00" + grey16)

    for folder in ("imagedata", "coverimage"):
        write(folder, "png_rgb_4x3", rgb)
        write(folder, "png_palette_trns_2x2", palette)
    write("imagedata", "png_grey16_3x1", grey16)
    # Covers taller and wider than the catalogue's thumbnail, and a file cut
    # inside its image data.
    write("coverimage", "png_tall_1x300", png(1, 300, 2, 8, [b"\xc8(("] * 300))
    write("coverimage", "png_wide_1000x1", png(1000, 1, 2, 8, [b"\xc8((" * 1000]))
    write("coverimage", "png_truncated", rgb[:59])


# ---- GIF --------------------------------------------------------------------

def lzw(indexes, min_code_size):
    """LZW data that never grows the code size: a clear code before the table
    would need a wider code, every index sent as its own literal."""
    clear = 1 << min_code_size
    width = min_code_size + 1
    per_clear = (1 << min_code_size) - 2
    codes = []
    for i, v in enumerate(indexes):
        if i % per_clear == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(clear + 1)
    bits = 0
    nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 255)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))
    return bytes([min_code_size]) + blocks + b"\0"


def gif(screen_w, screen_h, left, top, w, h, colours, indexes, transparent=None, interlaced=False):
    size_bits = 1
    while (1 << (size_bits + 1)) < len(colours):
        size_bits += 1
    table = b"".join(bytes(c) for c in colours).ljust(3 * (1 << (size_bits + 1)), b"\0")
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80 | size_bits, 0, 0) + table
    if transparent is not None:
        out += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0x40 if interlaced else 0)
    if interlaced:
        order = []
        for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
            order.extend(range(start, h, step))
        indexes = [indexes[y * w + x] for y in order for x in range(w)]
    return out + lzw(indexes, 2) + b"\x3b"


def make_gifs():
    colours = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
    idx = [(x + y) % 4 for y in range(5) for x in range(4)]
    write("gif", "plain_4x5", b"\x00" + gif(4, 5, 0, 0, 4, 5, colours, idx))
    write("gif", "offset_transparent", b"\x00" + gif(8, 8, 2, 1, 4, 5, colours, idx, transparent=0))
    write("gif", "interlaced_sampled", b"\x11" + gif(4, 5, 0, 0, 4, 5, colours, idx, interlaced=True))


# ---- TIFF -------------------------------------------------------------------

def tiff(width, height, samples, photometric, data, big_endian=False, orientation=None):
    e = ">" if big_endian else "<"
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1),
        (262, 3, 1, photometric), (273, 4, 1, 0), (277, 3, 1, samples),
        (278, 3, 1, height), (279, 4, 1, len(data)), (284, 3, 1, 1),
    ]
    if orientation is not None:
        entries.insert(6, (274, 3, 1, orientation))
    ifd_offset = 8
    data_offset = ifd_offset + 2 + 12 * len(entries) + 4
    out = (b"MM" if big_endian else b"II") + struct.pack(e + "HI", 42, ifd_offset)
    out += struct.pack(e + "H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_offset
        if kind == 3:
            out += struct.pack(e + "HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack(e + "HHII", tag, kind, count, value)
    return out + struct.pack(e + "I", 0) + data


def make_tiffs():
    grey = bytes((i * 7) & 255 for i in range(65 * 64))
    write("tiff", "grey_65x64_index8", b"\x00" + tiff(65, 64, 1, 1, grey))
    write("tiff", "grey_8x8_mm", b"\x00" + tiff(8, 8, 1, 1, grey[:64], big_endian=True))
    # Rows stored right to left and bottom to top, which the decoder turns.
    write("tiff", "grey_65x64_bottom_right", b"\x00" + tiff(65, 64, 1, 1, grey, orientation=3))
    rgb = bytes(c for y in range(2) for x in range(3) for c in pattern(x, y))
    write("tiff", "rgb_3x2", b"\x00" + tiff(3, 2, 3, 2, rgb))


def make_jpegs():
    src = os.path.join(ROOT, "tests", "data", "filter")
    for name, prefix in (("dct_baseline.jpg", 0), ("dct_gray.jpg", 0x11), ("dct_progressive.jpg", 0x23),
                         ("dct_cmyk.jpg", 0)):
        with open(os.path.join(src, name), "rb") as f:
            data = f.read()
        stem = name.replace(".jpg", "").replace("dct_", "")
        write("jpeg", "dct_" + stem, bytes([prefix]) + data)
        if stem != "gray":
            write("imagedata", "jpeg_" + stem, data)
        if stem in ("baseline", "progressive"):
            write("coverimage", "jpeg_" + stem, data)


def main():
    for folder in ("bmpview", "jpeg", "png", "gif", "tiff", "imagedata", "coverimage"):
        shutil.rmtree(os.path.join(CORPUS, folder), ignore_errors=True)
    make_bmp_views()
    make_pngs()
    make_gifs()
    make_tiffs()
    make_jpegs()


if __name__ == "__main__":
    main()
