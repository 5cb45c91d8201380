#!/usr/bin/env python3
"""Regenerates the LZW and CCITT fax fixtures in tests/data/filter/.

Step 1 writes the source images (raw pixel files) from a fixed pattern.
Step 2 has libtiff's tiffcp compress them (LZW, LZW with horizontal
differencing, G3 1-D, G3 2-D, G3 with byte-aligned EOLs, G4) and keeps the raw
strip bytes: these are the cross-check data that the decoders must turn back
into the images.

Step 3 (with --tests PATH_TO_filter_tests) runs the filter tests with
LECTRA_FIXTURE_OUT set, so that the cross-check tests write what our encoders
make of the images; each result is wrapped into a TIFF file, decompressed by
tiffcp, compared with its image, and only then recorded as a fixture. The
tests then hold our encoders to those bytes.

Needs python3 and libtiff-tools (tiffcp); no other packages.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "data", "filter"))

# Geometry shared with tests/filter/LzwTest.cpp and FaxTest.cpp.
GRAY_W, GRAY_H = 128, 96
RGB_W, RGB_H = 64, 48
FAX_W, FAX_H = 2600, 72


class Rng:
    """A small linear congruential generator, so the images never change."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state >> 8


def gray_image():
    rng = Rng(7)
    out = bytearray()
    for y in range(GRAY_H):
        for x in range(GRAY_W):
            if y < 24:
                v = (x + y) & 0xFF  # gradients: long dictionary strings
            elif y < 72:
                v = rng.next() & 0xFF  # noise: fills the dictionary, forcing clear codes
            else:
                v = ((x // 10) * 37 + (y // 8) * 11) & 0xFF  # flat blocks
            out.append(v)
    return bytes(out)


def rgb_image():
    rng = Rng(11)
    out = bytearray()
    for y in range(RGB_H):
        for x in range(RGB_W):
            out += bytes(((x * 4) & 0xFF, (y * 5) & 0xFF, ((x * y) ^ (rng.next() & 7)) & 0xFF))
    return bytes(out)


def fax_rows():
    """Rows of pixels (1 = black) exercising every run-length code of both
    colours, long runs past 2,560, and shapes that the two-dimensional
    coding codes with pass, vertical and horizontal modes."""
    rows = []
    # Every terminating length and every make-up length, for both colours.
    runs = list(range(1, 64)) + [64 * m + (m % 64) for m in range(1, 41)]
    for first_black in (False, True):
        # A row that starts black begins with a white run of 0.
        row, black = [], first_black
        for r in runs:
            if len(row) + r > FAX_W:
                row += [int(black)] * (FAX_W - len(row))
                rows.append(row)
                row = []
            row += [int(black)] * r
            black = not black
        row += [int(black)] * (FAX_W - len(row))
        rows.append(row)
    rows.append([0] * FAX_W)
    rows.append([1] * FAX_W)
    rows.append([0] * 2561 + [1] * (FAX_W - 2561))
    rows.append([1] * 2560 + [0] * (FAX_W - 2560))
    # A disc and slanted strokes: edges that move by a few pixels per row.
    cx, cy, rad = 700, 20, 18
    rng = Rng(3)
    while len(rows) < FAX_H:
        y = len(rows)
        row = [0] * FAX_W
        for x in range(FAX_W):
            dx, dy = x - cx, (y - 10) - cy
            if dx * dx + 4 * dy * dy < rad * rad * 16:
                row[x] = 1
            if 1200 <= x < 2400 and ((x + 3 * y) // 9) % 5 == 0:
                row[x] = 1
            if 100 <= x < 400 and ((x - 2 * y) // 3) % 7 == 0:
                row[x] = 1
        # Scattered dots and short strokes, different on each row.
        for _ in range(40):
            x = rng.next() % (FAX_W - 8)
            for i in range(rng.next() % 6 + 1):
                row[x + i] = 1
        rows.append(row)
    return rows[:FAX_H]


def pack_rows(rows, width):
    out = bytearray()
    for row in rows:
        for i in range(0, width, 8):
            byte = 0
            for j in range(8):
                byte <<= 1
                if i + j < width and row[i + j]:
                    byte |= 1
            out.append(byte)
    return bytes(out)


# -- TIFF files -------------------------------------------------------------

SHORT, LONG = 3, 4


def write_tiff(path, width, height, samples, bits, compression, photometric, data, extra=()):
    """One strip, little-endian. extra: (tag, type, values) tuples."""
    entries = [
        (256, LONG, [width]),
        (257, LONG, [height]),
        (258, SHORT, [bits] * samples),
        (259, SHORT, [compression]),
        (262, SHORT, [photometric]),
        (273, LONG, [0]),  # strip offset, patched below
        (277, SHORT, [samples]),
        (278, LONG, [height]),
        (279, LONG, [len(data)]),
        (284, SHORT, [1]),
    ] + list(extra)
    entries.sort()
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    heap = bytearray()
    heap_base = ifd_offset + ifd_size
    encoded = []
    for tag, typ, values in entries:
        fmt = "<H" if typ == SHORT else "<I"
        raw = b"".join(struct.pack(fmt, v) for v in values)
        if len(raw) <= 4:
            encoded.append([tag, typ, len(values), raw.ljust(4, b"\0")])
        else:
            encoded.append([tag, typ, len(values), struct.pack("<I", heap_base + len(heap))])
            heap += raw
            if len(heap) % 2:
                heap += b"\0"
    data_offset = heap_base + len(heap)
    for e in encoded:
        if e[0] == 273:
            e[3] = struct.pack("<I", data_offset)
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, typ, count, raw in encoded:
        out += struct.pack("<HHI", tag, typ, count) + raw
    out += struct.pack("<I", 0)
    out += heap + data
    with open(path, "wb") as f:
        f.write(out)


def read_strips(path):
    """The tags and the concatenated strip bytes of the first image."""
    blob = open(path, "rb").read()
    endian = "<" if blob[:2] == b"II" else ">"
    (ifd,) = struct.unpack(endian + "I", blob[4:8])
    (count,) = struct.unpack(endian + "H", blob[ifd:ifd + 2])
    tags = {}
    sizes = {1: 1, 2: 1, 3: 2, 4: 4}
    for i in range(count):
        base = ifd + 2 + 12 * i
        tag, typ, n = struct.unpack(endian + "HHI", blob[base:base + 8])
        size = sizes.get(typ, 4) * n
        where = base + 8 if size <= 4 else struct.unpack(endian + "I", blob[base + 8:base + 12])[0]
        fmt = {1: "B", 2: "B", 3: "H", 4: "I"}.get(typ, "I")
        tags[tag] = list(struct.unpack(endian + fmt * n, blob[where:where + sizes.get(typ, 4) * n]))
    data = b"".join(blob[o:o + c] for o, c in zip(tags[273], tags[279]))
    return tags, data


def tiffcp(args, src, dst):
    subprocess.run(["tiffcp"] + args + [src, dst], check=True, stderr=subprocess.PIPE)


def save(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    print(f"  {name}: {len(data)} bytes")


# -- Steps ------------------------------------------------------------------

def make_images_and_strips(tmp):
    gray, rgb = gray_image(), rgb_image()
    fax = pack_rows(fax_rows(), FAX_W)
    save("lzw_gray.raw", gray)
    save("lzw_rgb.raw", rgb)
    save("fax_image.raw", fax)

    plain_gray = os.path.join(tmp, "gray.tif")
    plain_rgb = os.path.join(tmp, "rgb.tif")
    plain_fax = os.path.join(tmp, "fax.tif")
    write_tiff(plain_gray, GRAY_W, GRAY_H, 1, 8, 1, 1, gray)
    write_tiff(plain_rgb, RGB_W, RGB_H, 3, 8, 1, 2, rgb)
    # Photometric 0: 0 bits are white, 1 bits black.
    write_tiff(plain_fax, FAX_W, FAX_H, 1, 1, 1, 0, fax)

    jobs = [
        ("lzw_tiff_gray.bin", plain_gray, ["-c", "lzw"], 5),
        ("lzw_tiff_rgb_pred.bin", plain_rgb, ["-c", "lzw:2"], 5),
        ("fax_tiff_g3_1d.bin", plain_fax, ["-c", "g3"], 3),
        ("fax_tiff_g3_2d.bin", plain_fax, ["-c", "g3:2d"], 3),
        ("fax_tiff_g3_fill.bin", plain_fax, ["-c", "g3:fill"], 3),
        ("fax_tiff_g4.bin", plain_fax, ["-c", "g4"], 4),
    ]
    for name, src, args, compression in jobs:
        dst = os.path.join(tmp, name + ".tif")
        tiffcp(args + ["-r", "100000"], src, dst)
        tags, data = read_strips(dst)
        assert tags[259] == [compression], (name, tags[259])
        assert len(tags[273]) == 1, f"{name}: expected one strip"
        save(name, data)


# Our encoders' outputs: fixture name -> (TIFF compression, geometry, extra tags).
OURS = {
    "lzw_ours_gray.bin": (5, (GRAY_W, GRAY_H, 1, 8, 1), [], "lzw_gray.raw"),
    "lzw_ours_rgb_pred.bin": (5, (RGB_W, RGB_H, 3, 8, 2), [(317, SHORT, [2])], "lzw_rgb.raw"),
    "fax_ours_g3_1d.bin": (3, (FAX_W, FAX_H, 1, 1, 0), [(292, LONG, [0])], "fax_image.raw"),
    "fax_ours_g3_fill.bin": (3, (FAX_W, FAX_H, 1, 1, 0), [(292, LONG, [4])], "fax_image.raw"),
    "fax_ours_g3_2d.bin": (3, (FAX_W, FAX_H, 1, 1, 0), [(292, LONG, [1])], "fax_image.raw"),
    "fax_ours_g4.bin": (4, (FAX_W, FAX_H, 1, 1, 0), [(293, LONG, [0])], "fax_image.raw"),
}


def record_our_encoders(tmp, tests):
    out_dir = os.path.join(tmp, "ours")
    os.makedirs(out_dir)
    env = dict(os.environ, LECTRA_FIXTURE_OUT=out_dir, LECTRA_TEST_DATA=os.path.dirname(OUT))
    # The comparison with the old fixtures may fail; the outputs are written first.
    subprocess.run([tests, "--gtest_filter=LzwCrossCheck.*:FaxCrossCheck.*"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failed = False
    for name, (compression, (w, h, spp, bps, photometric), extra, image) in OURS.items():
        made = os.path.join(out_dir, name)
        if not os.path.exists(made):
            print(f"  {name}: the tests wrote nothing", file=sys.stderr)
            failed = True
            continue
        data = open(made, "rb").read()
        wrapped = os.path.join(tmp, name + ".tif")
        plain = os.path.join(tmp, name + ".plain.tif")
        write_tiff(wrapped, w, h, spp, bps, compression, photometric, data, extra)
        tiffcp(["-c", "none"], wrapped, plain)
        _, pixels = read_strips(plain)
        expected = open(os.path.join(OUT, image), "rb").read()
        if pixels != expected:
            print(f"  {name}: libtiff decodes it to other pixels", file=sys.stderr)
            failed = True
            continue
        save(name, data)
    return not failed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tests", help="the filter_tests executable; records our encoders' outputs after libtiff accepts them")
    args = parser.parse_args()
    if shutil.which("tiffcp") is None:
        sys.exit("tiffcp (libtiff-tools) is needed")
    os.makedirs(OUT, exist_ok=True)
    tmp = tempfile.mkdtemp()
    try:
        print("images and libtiff strips:")
        make_images_and_strips(tmp)
        if args.tests:
            print("our encoders, checked by libtiff:")
            if not record_our_encoders(tmp, args.tests):
                sys.exit(1)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
