#!/usr/bin/env python3
"""Writes fuzz/timeouts/pages-at-the-bound.pdf, the slow input of the fuzz
targets' time-out test (fuzz/check-timeout.sh): eight pages that share one
content stream of 100,000 small fills, each page with eight square
annotations whose appearance is the same 100,000 fills. Every interpretation
of it reads to the interpreter's operator bound, and a target that draws the
pages with their annotations interprets it sixteen times: some 2 s in the
sanitized build at the fuzz targets' bound. The Flate streams keep it under 9 KB.

Run from anywhere: python3 tools/pdf-fixtures/make_slow_pages.py
The output is deterministic.
"""
import os
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGES = 8
ANNOTS = 8


def flate_stream(dict_entries, data):
    packed = zlib.compress(data, 9)
    return (b"<< " + dict_entries + b" /Length %d /Filter /FlateDecode >>\nstream\n" % len(packed) + packed +
            b"\nendstream")


def main():
    fills = b"0 0 10 10 re f\n" * 100000
    objects = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % (10 + i) for i in range(PAGES)),
                                                         PAGES),
        3: flate_stream(b"", fills),
        4: flate_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 10 10]", fills),
    }
    annots = b" ".join(b"%d 0 R" % (20 + i) for i in range(ANNOTS))
    for i in range(PAGES):
        objects[10 + i] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> "
                           b"/Contents 3 0 R /Annots [%s] >>" % annots)
    for i in range(ANNOTS):
        objects[20 + i] = (b"<< /Type /Annot /Subtype /Square /Rect [%d 10 %d 20] /AP << /N 4 0 R >> >>" %
                           (20 * i, 20 * i + 10))
    size = max(objects) + 1
    out = b"%PDF-1.4\n"
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number] if number in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    path = os.path.join(ROOT, "fuzz", "timeouts", "pages-at-the-bound.pdf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
