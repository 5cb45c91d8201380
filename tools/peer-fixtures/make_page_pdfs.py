#!/usr/bin/env python3
"""Writes the fixtures of tests/data/pdf/peers/ for pages the reference
renderers draw in full where a reader might give up: annotation
appearances clipped to their boxes, pages without Contents or Resources,
a stream whose Length falls short of its data, a letter page past the
budget of a smaller one, an AES-256 file with an empty user password,
and damaged files the repair scan opens (a lost version marker, objects
and a trailer sharing lines beside a broken table, a cross-reference
stream cut off with the file). The peer agreement test judges them like
the other fixtures; make_peer_pngs.sh draws the reviewed PNGs beside them.

The AES-256 file is encrypted here from the standard security handler's
description (revision 6: the iterated SHA-2 hash, keys wrapped with
AES-256), with AES itself from the openssl command. Run from the
repository root:
    python3 tools/peer-fixtures/make_page_pdfs.py
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "peer-fixtures"))
from make_peer_pdfs import one_page, PAGE_CONTENT  # noqa: E402
from make_paint_pdfs import pdf, stream  # noqa: E402


def annotation_boxes():
    """Appearances that paint far past their BBox: one placed as it is,
    one whose BBox starts away from the origin, one turned by its Matrix
    (its box mapped onto the rectangle), over a grey page."""
    square = "<< /Type /Annot /Subtype /Square /Rect [%s] /F 4 /AP << /N %d 0 R >> >>"
    return one_page(
        "0.85 0.85 0.8 rg 0 0 200 200 re f", "<< >>",
        {10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R /Resources 3 0 R "
             "/Annots [11 0 R 13 0 R 15 0 R] >>",
         11: square % ("20 20 70 70", 12),
         12: stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 1 rg -100 -100 400 400 re f"),
         13: square % ("110 20 180 90", 14),
         14: stream("/Type /XObject /Subtype /Form /BBox [10 10 45 45]",
                    "0.9 0.3 0.1 rg 0 0 200 200 re f 0 0.5 0 rg 20 20 10 10 re f"),
         15: square % ("30 110 170 180", 16),
         16: stream("/Type /XObject /Subtype /Form /BBox [0 0 40 80] /Matrix [0 1 -1 0 0 0]",
                    "0.6 0.1 0.7 rg -300 -300 600 600 re f 1 1 0 rg 5 5 30 20 re f")})


def annotations_without_contents():
    """A page without Contents whose annotations have appearances."""
    square = "<< /Type /Annot /Subtype /Square /Rect [%s] /F 4 /AP << /N 12 0 R >> >>"
    return pdf({
        9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
        10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [11 0 R 13 0 R] >>",
        11: square % "20 20 90 90",
        13: square % "110 110 180 180",
        12: stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]",
                   "0.1 0.3 0.9 rg 0 0 10 10 re f 1 0.8 0 rg 3 3 4 4 re f")})


def without_resources():
    """A page with no Resources of its own nor inherited: fills, strokes
    and an inline image, none of which needs a resource."""
    pixels = bytes([230, 30, 30, 30, 160, 60, 40, 60, 210, 240, 200, 40]).hex()
    content = ("0.1 0.4 0.8 rg 20 20 160 70 re f 0.9 0.6 0.1 RG 6 w 30 110 m 170 180 l S "
               "q 60 0 0 60 120 110 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID %s> EI Q" % pixels)
    return pdf({2: stream("", content), 9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
                10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R >>"})


def short_length():
    """A hexadecimal content stream whose Length gives the length of the
    decoded data, half of what the stream holds: the paint comes after a
    comment that runs past that length."""
    content = "% " + "the paint follows this comment " * 6 + "\n" + PAGE_CONTENT
    data = content.encode("latin-1").hex() + ">"
    body = "<< /Filter /ASCIIHexDecode /Length %d >>\nstream\n%s\nendstream" % (len(content), data)
    return one_page("", "<< >>", {2: body})


def item_budget():
    """A letter page whose 64,000 small fills come before its header,
    footer and a turned watermark: a page this size holds more graphics
    than a small one may."""
    fills = ["0.75 0.8 0.9 rg"]
    for i in range(64000):
        fills.append("%d %d 2 2 re f" % (6 + (i % 200) * 3, 60 + (i // 200) * 2))
    text = ("0 0 0 rg BT /F1 28 Tf 150 730 Td (Quarterly report) Tj ET "
            "BT /F1 18 Tf 250 20 Td (Page 1 of 1) Tj ET "
            "q 0.85 0.1 0.1 rg BT /F1 110 Tf 0.7 0.7 -0.7 0.7 130 170 Tm (DRAFT) Tj ET Q")
    data = zlib.compress(("\n".join(fills) + "\n" + text).encode("latin-1"), 9)
    body = b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
    return one_page("", "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >>",
                    {2: body}, box="[0 0 612 792]")


def aes(key, iv, data, decrypt=False):
    """AES-CBC without padding (data of whole blocks), by openssl."""
    cipher = "-aes-%d-cbc" % (len(key) * 8)
    command = ["openssl", "enc", cipher, "-nopad", "-K", key.hex(), "-iv", iv.hex()] + (["-d"] if decrypt else [])
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


def hash_r6(password, salt, extra=b""):
    """The revision-6 hash of a password, an 8-byte salt and extra bytes."""
    k = hashlib.sha256(password + salt + extra).digest()
    rounds = 0
    while True:
        e = aes(k[:16], k[16:32], (password + k + extra) * 64)
        k = (hashlib.sha256, hashlib.sha384, hashlib.sha512)[sum(e[:16]) % 3](e).digest()
        rounds += 1
        if rounds >= 64 and e[-1] <= rounds - 32:
            return k[:32]


def encrypted_r6():
    """AES-256 of revision 6 with an empty user password: the page's
    content stream, whose Length counts the end of line after its data,
    and a string of the Info dictionary are encrypted."""
    file_key = bytes(range(0x40, 0x60))
    user, owner = b"", b"owner"
    user_check, user_key_salt = b"\x11" * 8, b"\x22" * 8
    owner_check, owner_key_salt = b"\x33" * 8, b"\x44" * 8
    u = hash_r6(user, user_check) + user_check + user_key_salt
    ue = aes(hash_r6(user, user_key_salt), b"\0" * 16, file_key)
    o = hash_r6(owner, owner_check, u) + owner_check + owner_key_salt
    oe = aes(hash_r6(owner, owner_key_salt, u), b"\0" * 16, file_key)
    p = -4
    perms = aes(file_key, b"\0" * 16, struct.pack("<i", p) + b"\xff\xff\xff\xffTadb\0\0\0\0")

    def encrypt(data, iv):
        pad = 16 - len(data) % 16
        return iv + aes(file_key, iv, data + bytes([pad]) * pad)

    content = encrypt((PAGE_CONTENT + "\n").encode("latin-1"), b"\x5a" * 16)
    title = encrypt(b"Encrypted", b"\x6b" * 16)
    objects = {
        2: b"<< /Length %d >>\nstream\n" % (len(content) + 1) + content + b"\n\nendstream",
        3: "<< >>",
        4: "<< /Title <%s> >>" % title.hex(),
        9: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
        10: "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] /Contents 2 0 R /Resources 3 0 R >>",
        20: "<< /Filter /Standard /V 5 /R 6 /Length 256 /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 "
            "/Length 32 >> >> /StmF /StdCF /StrF /StdCF /O <%s> /U <%s> /OE <%s> /UE <%s> /P %d /Perms <%s> >>"
            % (o.hex(), u.hex(), oe.hex(), ue.hex(), p, perms.hex()),
    }
    return pdf(objects).replace(b"/Root 1 0 R", b"/Root 1 0 R /Info 4 0 R /Encrypt 20 0 R "
                                                b"/ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]")


def missing_header():
    """A file whose first line, the version marker, is lost."""
    data = one_page(PAGE_CONTENT, "<< >>", {})
    return data[data.index(b"\n") + 1:]


def shared_lines():
    """Objects written one after another on a line, a table of garbage
    behind them and a trailer that follows other words on its line."""
    data = one_page(PAGE_CONTENT, "<< >>", {})
    body = data[:data.rindex(b"xref\n")].replace(b"\nendobj\n", b" endobj ")
    return (body + b"xref\n0 11\nnot a table, and its end: trailer << /Size 11 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % len(body))


def cut_xref_stream():
    """A file cut off inside its cross-reference stream, whose catalogue,
    page tree and page lie in an object stream with its dictionary written
    one entry a line."""
    members = [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
               (3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> >>")]
    head, objects = b"", b""
    for number, body in members:
        head += b"%d %d " % (number, len(objects))
        objects += body + b"\n"
    packed = zlib.compress(head + objects)
    content = PAGE_CONTENT.encode("latin-1")
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = {4: len(out)}
    out += b"4 0 obj\n<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream\nendobj\n"
    offsets[5] = len(out)
    out += (b"5 0 obj\n<<\n/Filter /FlateDecode\n/First %d\n/Length %d\n/N 3\n/Type /ObjStm\n>>\nstream\n"
            % (len(head), len(packed)) + packed + b"\nendstream\nendobj\n")
    xref = len(out)
    rows = bytes([0, 0, 0, 0]) + b"".join(bytes([2, 0, 5, i]) for i in range(3))
    for number in (4, 5):
        rows += bytes([1]) + offsets[number].to_bytes(2, "big") + b"\0"
    rows += bytes([1]) + xref.to_bytes(2, "big") + b"\0"
    data = zlib.compress(rows)
    out += (b"6 0 obj\n<<\n/Type /XRef\n/Size 7\n/W [1 2 1]\n/Root 1 0 R\n/Filter /FlateDecode\n/Length %d\n>>\n"
            b"stream\n" % len(data) + data)
    return bytes(out[:out.rindex(b"stream\n") + 7 + len(data) // 2])


def fixtures():
    return {
        "annotation-boxes": annotation_boxes(),
        "annotations-without-contents": annotations_without_contents(),
        "without-resources": without_resources(),
        "short-length": short_length(),
        "item-budget": item_budget(),
        "encrypted-r6": encrypted_r6(),
        "missing-header": missing_header(),
        "shared-lines": shared_lines(),
        "cut-xref-stream": cut_xref_stream(),
    }


def main():
    out = os.path.join(ROOT, "tests", "data", "pdf", "peers")
    os.makedirs(out, exist_ok=True)
    for name, data in fixtures().items():
        with open(os.path.join(out, name + ".pdf"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
