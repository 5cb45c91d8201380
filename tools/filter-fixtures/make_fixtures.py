#!/usr/bin/python3
"""Writes the stream filter test fixtures into tests/data/filter/.

Every fixture is made by a tool independent of the filters under test:
  a85_*.bin / a85_*.txt   Python's base64.a85encode(adobe=True), the leading
                          "<~" removed (the decoder expects the text and "~>")
  png_*.raw / png_*.zlib  pixel rows we generate, and the concatenated IDAT
                          data of the PNG file PIL writes from them (zlib with
                          PNG row filters)
  tiff_*.raw / tiff_*.zlib  pixel rows we generate, and the single strip of a
                          TIFF that `tiffcp -c zip:2` (libtiff-tools) writes
                          from them (zlib with horizontal differencing)

Run with /usr/bin/python3 (needs PIL) and tiffcp on the PATH:
    /usr/bin/python3 tools/filter-fixtures/make_fixtures.py
The output is deterministic; the tests only read the files.
"""
import base64
import os
import random
import struct
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "data", "filter"))


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def make_a85(rng):
    # Zero groups (written as 'z'), a group of FF bytes and random bytes; the
    # length leaves a short last group of three bytes.
    data = bytes(8) + b"\xff" * 4 + bytes(rng.randrange(256) for _ in range(231)) + bytes(4) + b"end"
    text = base64.a85encode(data, adobe=True, wrapcol=72)
    assert text.startswith(b"<~") and text.endswith(b"~>")
    write("a85_mixed.bin", data)
    write("a85_mixed.txt", text[2:])


def idat_stream(png):
    """The concatenated IDAT chunk data of a PNG file."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    pos, out = 8, bytearray()
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        if kind == b"IDAT":
            out += png[pos + 8:pos + 8 + length]
        pos += 12 + length
    return bytes(out)


def png_bytes(image):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "image.png")
        image.save(path, optimize=False)
        with open(path, "rb") as f:
            return f.read()


def sample(x, y, c, rng, noise):
    # A gradient with a little noise, so that rows choose different filters.
    return (x * (3 + c) + y * (5 - c) + rng.randrange(noise)) & 0xFF


def make_png(rng):
    # RGB, 8 bits, Colors 3.
    w, h = 29, 17
    rgb = bytes(sample(x, y, c, rng, 9) for y in range(h) for x in range(w) for c in range(3))
    write("png_rgb8.raw", rgb)
    write("png_rgb8.zlib", idat_stream(png_bytes(Image.frombytes("RGB", (w, h), rgb))))

    # RGBA, 8 bits, Colors 4; noisy, so that rows use the Sub, Up and Paeth
    # filters.
    w, h = 13, 11
    rgba = bytes(sample(x, y, c, rng, 256) for y in range(h) for x in range(w) for c in range(4))
    write("png_rgba8.raw", rgba)
    write("png_rgba8.zlib", idat_stream(png_bytes(Image.frombytes("RGBA", (w, h), rgba))))

    # Gray, 16 bits (big-endian samples in the rows), Colors 1.
    w, h = 21, 9
    values = [(x * 2917 + y * 389 + rng.randrange(64)) & 0xFFFF for y in range(h) for x in range(w)]
    write("png_gray16.raw", b"".join(struct.pack(">H", v) for v in values))
    image = Image.frombytes("I;16", (w, h), b"".join(struct.pack("<H", v) for v in values))
    write("png_gray16.zlib", idat_stream(png_bytes(image)))

    # Bilevel, 1 bit, Colors 1: rows of ceil(19 / 8) = 3 bytes, low bits 0.
    w, h = 19, 7
    rows = bytearray()
    for y in range(h):
        bits = [(x * y + x // 3) % 3 == 0 for x in range(w)]
        for i in range(0, w, 8):
            byte = 0
            for j, bit in enumerate(bits[i:i + 8]):
                byte |= bit << (7 - j)
            rows.append(byte)
    write("png_bw1.raw", bytes(rows))
    write("png_bw1.zlib", idat_stream(png_bytes(Image.frombytes("1", (w, h), bytes(rows)))))


def tiff_strip(path):
    """The bytes of the only strip of a TIFF file, with its byte order."""
    with Image.open(path) as image:
        tags = image.tag_v2
        assert tags[259] == 8, "expected deflate compression"
        assert tags[317] == 2, "expected horizontal differencing"
        offsets, counts = tags[273], tags[279]
        assert len(offsets) == 1
    with open(path, "rb") as f:
        data = f.read()
    return data[:2], data[offsets[0]:offsets[0] + counts[0]]


def make_tiff(rng):
    with tempfile.TemporaryDirectory() as folder:
        def convert(image, name):
            plain = os.path.join(folder, name + ".tif")
            packed = os.path.join(folder, name + "_zip.tif")
            image.save(plain, compression=None)
            subprocess.run(["tiffcp", "-L", "-c", "zip:2", "-r", "10000", plain, packed], check=True)
            order, strip = tiff_strip(packed)
            assert order == b"II"
            return strip

        # RGB, 8 bits, Colors 3.
        w, h = 23, 13
        rgb = bytes(sample(x, y, c, rng, 7) for y in range(h) for x in range(w) for c in range(3))
        write("tiff_rgb8.raw", rgb)
        write("tiff_rgb8.zlib", convert(Image.frombytes("RGB", (w, h), rgb), "rgb8"))

        # Gray, 16 bits; the file is little-endian, so the strip's samples are
        # low byte first.
        w, h = 17, 6
        gray16 = b"".join(struct.pack("<H", (x * 4001 + y * 733 + rng.randrange(300)) & 0xFFFF)
                          for y in range(h) for x in range(w))
        write("tiff_gray16.raw", gray16)
        write("tiff_gray16.zlib", convert(Image.frombytes("I;16", (w, h), gray16), "gray16"))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(20240607)
    make_a85(rng)
    make_png(rng)
    make_tiff(rng)
    return 0


if __name__ == "__main__":
    sys.exit(main())
