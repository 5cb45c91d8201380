#!/usr/bin/env python3
"""Writes the EPUB fixtures of the EPUB kit's tests into tests/data/epub/.

    python3 tools/epub-fixtures/make_fixtures.py
    python3 tools/epub-fixtures/make_fixtures.py --reader-book OUT.epub
    python3 tools/epub-fixtures/make_fixtures.py --long-book OUT.epub

The second form writes only the reading sample book of the main job (three
chapters of prose with a table of contents) to OUT.epub; the third a book of
forty long chapters of prose, 2,200 pages of 600 by 800 pixels, for the
page loop's benchmark (bench/epub-page-loop.sh).

Archives come from Python's zipfile where it can write them (stored and
deflated entries, data descriptors with signature when the output cannot
seek, bzip2 and LZMA methods) and are packed by hand with struct where a
test needs a header zipfile would never write. Legacy-encoded documents are
converted with iconv. For the ordinary archives a "<name>.entries" file lists
each entry's name, size and CRC-32 as zipfile computed them, so the tests
check what the container reads against a second implementation.

The fixtures are committed; the tests never run Python.
"""
import io
import os
import struct
import subprocess
import sys
import zipfile
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "epub")

written = []


def save(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    written.append(name)


def save_entries(name, files):
    lines = ["%s\t%d\t%08x" % (n, len(d), zlib.crc32(d)) for n, d in files]
    save(name + ".entries", ("\n".join(lines) + "\n").encode("utf-8"))


class Unseekable(io.RawIOBase):
    """An output zipfile cannot seek in, so it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def seekable(self):
        return False

    def write(self, b):
        self.data += b
        return len(b)


def write_zip(files, out=None, methods=None):
    """files: list of (name, bytes). mimetype is stored, the rest deflated
    unless methods names another compression for a name."""
    methods = methods or {}
    buffer = out if out is not None else io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in files:
            default = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = methods.get(name, default)
            z.writestr(info, data)
    return bytes(buffer.data) if out is not None else buffer.getvalue()


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def local_header(name, data, method=0, flags=0, compressed=None, uncompressed=None,
                 crc=None, extra=b""):
    """A local file header followed by its name, extra field and data; the
    sizes default to the data's."""
    if isinstance(name, str):
        name = name.encode("utf-8")
    compressed = len(data) if compressed is None else compressed
    uncompressed = len(data) if uncompressed is None else uncompressed
    crc = zlib.crc32(data) if crc is None else crc
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0, crc,
                       compressed, uncompressed, len(name), len(extra)) + name + extra + data


def descriptor(crc, compressed, uncompressed):
    return struct.pack("<IIII", 0x08074B50, crc, compressed, uncompressed)


END_OF_DIRECTORY = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0, 0, 0, 0, 0)


def png_1x1():
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b""))


def iconv(text, encoding):
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", encoding], input=text.encode("utf-8"),
                          stdout=subprocess.PIPE, check=True).stdout


# ---- An ordinary book -------------------------------------------------------

CONTAINER = b"""<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles>
    <rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>
  </rootfiles>
</container>
"""

BASIC_OPF = """<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="2.0" unique-identifier="bookid">
  <metadata>
    <dc:title>Small Book</dc:title>
    <dc:creator>Ann Writer</dc:creator>
    <dc:language>en</dc:language>
    <meta name="cover" content="cover-img"/>
  </metadata>
  <manifest>
    <item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
    <item id="ch1" href="text/ch1.xhtml" media-type="application/xhtml+xml"/>
    <item id="ch2" href="text/ch2.xhtml" media-type="application/xhtml+xml"/>
    <item id="css" href="styles/long.css" media-type="text/css"/>
    <item id="cover-img" href="images/cover.png" media-type="image/png"/>
  </manifest>
  <spine toc="ncx">
    <itemref idref="ch1"/>
    <itemref idref="ch2"/>
  </spine>
</package>
""".encode("utf-8")

BASIC_NCX = b"""<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
  <navMap>
    <navPoint id="p1" playOrder="1"><navLabel><text>One</text></navLabel><content src="text/ch1.xhtml"/></navPoint>
    <navPoint id="p2" playOrder="2"><navLabel><text>Two</text></navLabel><content src="text/ch2.xhtml#s2"/></navPoint>
  </navMap>
</ncx>
"""


def chapter(title, paragraphs):
    body = "".join("<p>%s</p>\n" % p for p in paragraphs)
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>%s</title></head>
<body>
%s</body></html>
""" % (title, body)).encode("utf-8")


BASIC_FILES = [
    ("mimetype", b"application/epub+zip"),
    ("META-INF/container.xml", CONTAINER),
    ("OEBPS/content.opf", BASIC_OPF),
    ("OEBPS/toc.ncx", BASIC_NCX),
    ("OEBPS/text/ch1.xhtml", chapter("One", ["First chapter, line %d." % i for i in range(40)])),
    ("OEBPS/text/ch2.xhtml", chapter("Two", ["Zweites Kapitel, Zeile %d: \u00e4\u00f6\u00fc." % i
                                             for i in range(40)])),
    # Larger than one 64 KiB block of the inflating stream.
    ("OEBPS/styles/long.css", "".join("p.c%d { margin: %dpx; }\n" % (i, i % 17)
                                      for i in range(6000)).encode("ascii")),
    ("OEBPS/images/cover.png", png_1x1()),
    ("OEBPS/text/\u7ae0\u8282.xhtml", chapter("Chinese", ["\u4e2d\u6587"])),
]


def make_ordinary():
    save("basic.epub", write_zip(BASIC_FILES, methods={"OEBPS/images/cover.png": zipfile.ZIP_STORED}))
    save_entries("basic.epub", BASIC_FILES)

    # Every entry followed by a data descriptor with signature, sizes 0 in
    # the local headers.
    described = write_zip(BASIC_FILES, out=Unseekable(),
                          methods={"OEBPS/images/cover.png": zipfile.ZIP_STORED})
    assert struct.unpack("<H", described[6:8])[0] & 8
    save("descriptors.epub", described)
    save_entries("descriptors.epub", BASIC_FILES)
    # The same without its central directory: the archive ends right after
    # the last entry's descriptor.
    save("descriptors-no-directory.epub", described[:described.index(b"PK\x01\x02")])

    # bzip2 (12) and LZMA (14) entries are listed but cannot be read.
    save("methods.epub", write_zip([("stored.txt", b"plain"), ("bzip2.txt", b"bz" * 100),
                                    ("lzma.txt", b"xz" * 100)],
                                   methods={"stored.txt": zipfile.ZIP_STORED,
                                            "bzip2.txt": zipfile.ZIP_BZIP2,
                                            "lzma.txt": zipfile.ZIP_LZMA}))

    # Bytes before the first local header: the walk finds nothing.
    save("garbage-first.epub", b"this is not a local file header\n" * 4 +
         write_zip([("a.txt", b"hidden")]))


# ---- Hand-packed headers ------------------------------------------------------

def make_hand_packed():
    deflated_text = b"deflated text " * 50
    packed = raw_deflate(deflated_text)
    zip64_extra = struct.pack("<HHQQ", 0x0001, 16, 0xFFFFFFFFFF, 0xFFFFFFFFFF)
    quirks = (
        local_header("dup.txt", b"first") +
        # A stored entry whose compressed size says more than it holds.
        local_header("sizes.txt", b"12345", compressed=1000) +
        local_header("OEBPS/Text.xhtml", b"<p>case</p>") +
        # The name is cut at its zero byte.
        local_header(b"cut\x00tail.txt", b"cut") +
        # UTF-8 without the language-encoding flag.
        local_header("\u7ae0\u8282.txt", "\u4e2d\u6587".encode("utf-8"), flags=0) +
        # A ZIP64 extra field with other sizes is not read.
        local_header("zip64.txt", b"thirty-two bits", extra=zip64_extra) +
        # A stored entry with a descriptor whose compressed size is 0.
        local_header("desc0.txt", b"described", flags=8, compressed=0, uncompressed=0, crc=0) +
        descriptor(zlib.crc32(b"described"), 0, len(b"described")) +
        local_header("deflated.txt", packed, method=8, uncompressed=len(deflated_text),
                     crc=zlib.crc32(deflated_text)) +
        local_header("dup.txt", b"second!") +
        END_OF_DIRECTORY)
    save("quirks.epub", quirks)

    save("empty-name.epub", local_header("a.txt", b"fine") + local_header(b"", b"nameless") +
         END_OF_DIRECTORY)

    # An entry that inflates far past the size it declares; one whose true
    # size is above the document cap (32 MiB) and declared as it is; one that
    # declares nearly 4 GiB.
    liar_text = b"A" * (1 << 20)
    big_text = b" " * (33 << 20)
    tiny = raw_deflate(b"tiny")
    bombs = (
        local_header("liar.txt", raw_deflate(liar_text), method=8, uncompressed=100,
                     crc=zlib.crc32(liar_text)) +
        local_header("big.xhtml", raw_deflate(big_text), method=8, uncompressed=len(big_text),
                     crc=zlib.crc32(big_text)) +
        local_header("huge.bin", tiny, method=8, uncompressed=0xFFFFFF00, crc=0) +
        END_OF_DIRECTORY)
    save("bombs.epub", bombs)


# ---- Package documents ----------------------------------------------------------

# A container.xml whose first rootfiles element ends early and that goes on
# for more than a kilobyte after it.
LONG_TAIL_CONTAINER = (b"""<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
<!-- """ + b"padding " * 200 + b"""-->
<rootfiles><rootfile full-path="second/ignored.opf"/></rootfiles>
</container>
""")

CONTAINERS = {
    "containers/two-rootfiles.xml": b"""<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles>
    <rootfile full-path="OEBPS/first.opf" media-type="application/oebps-package+xml"/>
    <rootfile full-path="" media-type="application/oebps-package+xml"/>
    <rootfile full-path="alt/second.opf" media-type="application/x-other"/>
  </rootfiles>
</container>
""",
    "containers/empty-full-path.xml": b"""<?xml version="1.0"?>
<container version="1.0"><rootfiles><rootfile full-path=""/></rootfiles></container>
""",
    "containers/long-tail.xml": LONG_TAIL_CONTAINER,
    "containers/broken.xml": b"""<?xml version="1.0"?>
<container><rootfiles><rootfile full-path="a.opf"></rootfiles></container>
""",
}

# Dublin Core bound to a prefix on "package"; creators with and without the
# author role; duplicate hrefs and ids; an unknown idref; a chapter listed
# twice; covers by meta, by id and by guide; a tour.
DC_PREFIX_OPF = """<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf" version="2.0">
  <metadata>
    <dc:title>Prefixed Title</dc:title>
    <dc:creator>First</dc:creator>
    <dc:creator>Second</dc:creator>
    <dc:creator opf:role="aut">Author One</dc:creator>
    <dc:creator role="marc:aut">Author Two</dc:creator>
    <dc:creator opf:role="edt">Editor</dc:creator>
    <dc:language>zh</dc:language>
    <dc:builder>tool</dc:builder>
    <dc:unknown>ignored</dc:unknown>
    <title>plain title selects nothing</title>
    <meta name="cover" content="img-meta"/>
  </metadata>
  <manifest>
    <item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
    <item id="ch1" href="text/ch1.xhtml" media-type="application/xhtml+xml"/>
    <item id="ch1-again" href="text/ch1.xhtml" media-type="application/xhtml+xml"/>
    <item id="ch2" href="./text/ch2.xhtml" media-type="application/xhtml+xml"/>
    <item id="ch2" href="text/other.xhtml" media-type="application/xhtml+xml"/>
    <item id="coverpage" href="text/cover.xhtml" media-type="application/xhtml+xml"/>
    <item id="cover" href="images/cover.png" media-type="image/png"/>
    <item id="img-meta" href="images/meta.jpg" media-type="image/jpeg"/>
    <item id="wrapped" href="images/guide.gif" media-type="image/gif"/>
    <item id="css" href="../styles/main.css" media-type="text/css"/>
    <item href="nameless.bin" media-type="application/octet-stream"/>
    <item id="nohref" media-type="text/css"/>
  </manifest>
  <spine toc="ncx">
    <itemref idref="coverpage"/>
    <itemref idref="ch1"/>
    <itemref idref="missing"/>
    <itemref idref="ch2"/>
    <itemref idref="ch1"/>
  </spine>
  <guide>
    <reference type="cover" title="Cover" href="text/cover.xhtml"/>
    <reference type="other.ms-coverimage-standard" title="Image" href="images/guide.gif"/>
    <reference type="text" title="Start" href="text/ch1.xhtml#start"/>
    <reference type="toc" title="Nowhere" href="text/none.xhtml"/>
  </guide>
  <tour id="t" title="Tour">
    <site title="Site" href="text/ch2.xhtml#s"/>
  </tour>
</package>
""".encode("utf-8")

OPFS = {
    "OEBPS/dc-prefix.opf": DC_PREFIX_OPF,
    # The same metadata with Dublin Core as the default namespace.
    "OEBPS/dc-default.opf": b"""<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0">
  <metadata xmlns="http://purl.org/dc/elements/1.1/"><title>Default Title</title><creator>Nobody</creator></metadata>
  <manifest><item id="c" href="c.xhtml" media-type="application/xhtml+xml"/></manifest>
  <spine><itemref idref="c"/></spine>
</package>
""",
    # Every OPF element and attribute carrying a prefix bound to the OPF
    # namespace; a "toc" naming nothing; an id cover word with a capital.
    "OEBPS/opf-prefix.opf": b"""<?xml version="1.0"?>
<opf:package xmlns:opf="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <opf:metadata><dc:title>Fully Prefixed</dc:title></opf:metadata>
  <opf:manifest>
    <opf:item opf:id="one" opf:href="one.xhtml" opf:media-type="application/xhtml+xml"/>
    <opf:item opf:id="Cover" opf:href="big.png" opf:media-type="image/png"/>
  </opf:manifest>
  <opf:spine opf:toc="nothing"><opf:itemref opf:idref="one"/></opf:spine>
</opf:package>
""",
    "OEBPS/no-spine.opf": b"""<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf"><metadata/><manifest/></package>
""",
}

# The NCX namespace bound to a prefix on the root; nested points; a play
# order with a leading zero; a point without content; a link to a file that
# is not in the manifest; a long page list after the navigation map.
PREFIXED_NCX = ("""<?xml version="1.0" encoding="UTF-8"?>
<n:ncx xmlns:n="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
  <n:head><n:meta name="dtb:uid" content="x"/></n:head>
  <n:docTitle><n:text>Not a point</n:text></n:docTitle>
  <n:navMap>
    <n:navPoint id="a" playOrder="010">
      <n:navLabel><n:text>Part A</n:text></n:navLabel>
      <n:content src="text/ch1.xhtml"/>
      <n:navPoint id="a1" playOrder="11">
        <n:navLabel><n:text>Section A.1</n:text></n:navLabel>
        <n:content src="text/ch1.xhtml#a1"/>
      </n:navPoint>
      <n:navPoint id="a2" playOrder="0x0C">
        <n:navLabel><n:text>Section A.2</n:text></n:navLabel>
      </n:navPoint>
    </n:navPoint>
    <n:navPoint id="b" playOrder="-4">
      <n:navLabel><n:text>Part </n:text><n:text>B &amp; C</n:text></n:navLabel>
      <n:content src="../elsewhere/missing.xhtml#frag"/>
    </n:navPoint>
  </n:navMap>
  <n:pageList>
""" + "".join('    <n:pageTarget type="normal" value="%d"><n:navLabel><n:text>%d</n:text></n:navLabel>'
              '<n:content src="text/ch1.xhtml#page%d"/></n:pageTarget>\n' % (i, i, i) for i in range(40)) +
    """  </n:pageList>
</n:ncx>
""").encode("utf-8")

NCXS = {
    "OEBPS/prefixed.ncx": PREFIXED_NCX,
    # The same tree without a prefix.
    "OEBPS/plain.ncx": PREFIXED_NCX.replace(b"n:", b"").replace(b"xmlns:n=", b"xmlns="),
    "OEBPS/no-navmap.ncx": b"""<?xml version="1.0"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><head/></ncx>
""",
    # Cut off inside a point: what was closed before stays.
    "OEBPS/cut.ncx": b"""<?xml version="1.0"?>
<ncx><navMap><navPoint><navLabel><text>Closed</text></navLabel></navPoint><navPoint><navLabel><text>Open""",
}


def make_package_documents():
    files = [("mimetype", b"application/epub+zip"), ("META-INF/container.xml", CONTAINER)]
    files += sorted(CONTAINERS.items()) + sorted(OPFS.items()) + sorted(NCXS.items())
    files += [("OEBPS/text/ch1.xhtml", chapter("One", ["one"])),
              ("OEBPS/text/ch2.xhtml", chapter("Two", ["two"]))]
    save("package-documents.epub", write_zip(files))


# ---- Legacy encodings ---------------------------------------------------------

def make_encodings():
    text = "\u4e2d\u6587\u6587\u672c\uff0c\u7b2c\u4e8c\u7ae0"
    gbk = ('<?xml version="1.0" encoding="GBK"?>\n<doc><p>' + text + "</p><p>\u7ed3\u675f</p></doc>\n")
    save("gbk.xml", iconv(gbk, "GBK"))
    # No declaration: the reader stops at the first element and asks for the
    # document again in code page 950.
    big5 = "<doc><p>" + "\u7e41\u9ad4\u4e2d\u6587" + "</p></doc>\n"
    save("big5.xml", iconv(big5, "BIG5"))


# ---- Chapters -----------------------------------------------------------------

def xhtml(body, head="<title>T</title>", declaration=True):
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n' if declaration else "") + (
        '<html xmlns="http://www.w3.org/1999/xhtml"><head>%s</head>\n<body>%s</body></html>\n' % (head, body))
    return text.encode("utf-8")


# Hand-written chapters, each showing one behaviour of the chapter parser;
# the spine lists them in this order (1-based positions in the tests), and
# lists "whitespace" a second time at the end.
CHAPTERS = [
    ("nohead", b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>lost</p></body></html>\n'),
    ("whitespace", xhtml("<p>  Hello   <b>world</b> </p>")),
    ("paragraphs", xhtml("<ul><li><p>item</p></li></ul><table><tr><td><hr/></td></tr></table><hr/><p>after</p>")),
    ("ids", xhtml('<p id="dup">first</p><p id="dup">second</p><p id="other">third</p>')),
    ("inline", xhtml('<p><span style="color: red">styled</span></p>'
                     '<table><tr><td align="center" width="50">a</td><td width="50%">b</td></tr></table>')),
    ("imglink", xhtml('<p><a href="#note"><img src="../images/pic.png"/></a></p>')),
    ("big5", None),
    ("afterbody", xhtml("<p>inside</p>").replace(b"</body>", b"</body>outside")),
    ("section", xhtml("<section><p>one</p></section><p>two</p>")),
    ("object", xhtml('<p><object data="../images/pic.png">fallback</object></p><p>next</p>')),
    ("astral", xhtml("<p>a\U0001F600b\U00020000c</p>")),
    ("actions", xhtml(
        '<p>a<br clear="all"/>b<br clear="both"/>c<br/>d</p>'
        '<table frame="hsides" rules="groups"><tr><td colspan="2" rowspan="0">x</td><td>y</td></tr></table>'
        '<p><span class="right">floated</span><span class="block">block</span><span>plain</span></p>'
        '<p><img alt="no source"/>z</p>',
        head="<title>T</title><style>.right { float: right } .block { display: block }</style>")),
    ("svg", xhtml(
        '<svg width="100" height="50%" viewBox="0 0 10 20" preserveAspectRatio="xMidYMid slice">'
        '<polygon points="0,0 10,0 10,10"/><path d="M10 10 l5 5 z"/><path d="M0 0 10 10" fill="none"/>'
        '<ellipse cx="1" cy="2" rx="3" ry="5" stroke="red"/><rect x="1" y="1" width="4"/>'
        '<ellipse rx="0" ry="0"/></svg>'
        '<svg preserveAspectRatio="none"><rect width="1" height="2"/></svg>'
        '<svg><a href="#x"><rect width="1" height="1"/></a></svg>'
        '<svg><circle r="2"/><a href="#y">link</a><circle r="3"/></svg>')),
    ("frameself", b'<html><head><title>F</title></head><frameset cols="50%,*"><frame src="frameself.xhtml"/>'
                  b'</frameset></html>\n'),
    ("framea", b'<html><head/><frameset><frame name="b" src="frameb.xhtml"/></frameset></html>\n'),
    ("frameb", b'<html><head/><frameset><frame name="a" src="framea.xhtml" scrolling="NO"/></frameset></html>\n'),
    # Deeper than the parser's bound of open elements.
    ("deep", xhtml("<div>" * 1100 + "deep" + "</div>" * 1100)),
    ("linked", xhtml('<p>green <span class="u">bold</span></p>',
                     head='<title>T</title><link rel="alternate stylesheet" type="text/css" href="../styles/red.css"/>'
                          '<link rel="stylesheet" type="text/css" href="../styles/main.css"/>')),
]


def make_chapters():
    big5 = ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=big5"/>'
            '<title>\u7e41\u9ad4</title></head><body><p>\u4e2d\u6587</p></body></html>\n')
    files = [("mimetype", b"application/epub+zip"), ("META-INF/container.xml", CONTAINER)]
    items, refs = [], []
    for name, data in CHAPTERS:
        if data is None:
            data = iconv(big5, "BIG5")
        files.append(("OEBPS/text/%s.xhtml" % name, data))
        items.append('<item id="%s" href="text/%s.xhtml" media-type="application/xhtml+xml"/>' % (name, name))
        refs.append('<itemref idref="%s"/>' % name)
    refs.append('<itemref idref="whitespace"/>')
    files.append(("OEBPS/images/pic.png", png_1x1()))
    # A sheet that imports one written in UTF-16 with its byte-order mark.
    files.append(("OEBPS/styles/main.css", b"@import url(utf16.css);\np { color: #00ff00 }\n"))
    files.append(("OEBPS/styles/utf16.css", b"\xff\xfe" + "/* \U0001F600 */ .u { font-weight: bold }\n".encode("utf-16-le")))
    files.append(("OEBPS/styles/red.css", b"p { color: red }\n"))
    opf = ("""<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="2.0">
  <metadata><dc:title>Chapters</dc:title></metadata>
  <manifest>%s<item id="pic" href="images/pic.png" media-type="image/png"/></manifest>
  <spine>%s</spine>
</package>
""" % ("".join(items), "".join(refs))).encode("utf-8")
    files.append(("OEBPS/content.opf", opf))
    save("chapters.epub", write_zip(files))

    empty_spine = b"""<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0"><metadata/>
<manifest><item id="c" href="c.xhtml" media-type="application/xhtml+xml"/></manifest><spine/></package>
"""
    save("empty-spine.epub", write_zip([("mimetype", b"application/epub+zip"),
                                        ("META-INF/container.xml", CONTAINER),
                                        ("OEBPS/content.opf", empty_spine),
                                        ("OEBPS/c.xhtml", xhtml("<p>c</p>"))]))


def spine_book(title, chapters, extra_files, extra_manifest, metadata=None, ncx=None, guide=""):
    """An EPUB 2 book whose spine lists the chapters (name, xhtml) in order
    as text/<name>.xhtml, with more files and their manifest items; the
    metadata element holds the title unless `metadata` gives its content,
    and an NCX and a guide come when given. A chapter whose xhtml is None
    is listed but missing from the container."""
    files = [("mimetype", b"application/epub+zip"), ("META-INF/container.xml", CONTAINER)]
    items, refs = [], []
    for name, data in chapters:
        if data is not None:
            files.append(("OEBPS/text/%s.xhtml" % name, data))
        items.append('<item id="%s" href="text/%s.xhtml" media-type="application/xhtml+xml"/>' % (name, name))
        refs.append('<itemref idref="%s"/>' % name)
    if ncx is not None:
        files.append(("OEBPS/toc.ncx", ncx))
        items.append('<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>')
    files.extend(extra_files)
    opf = ("""<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="2.0">
  <metadata>%s</metadata>
  <manifest>%s%s</manifest>
  <spine%s>%s</spine>%s
</package>
""" % ("<dc:title>%s</dc:title>" % title if metadata is None else metadata, "".join(items), extra_manifest,
       ' toc="ncx"' if ncx is not None else "", "".join(refs), guide)).encode("utf-8")
    files.append(("OEBPS/content.opf", opf))
    return write_zip(files)


# ---- Layout -------------------------------------------------------------------

def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + b"\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


LATIN = ("The quick brown fox jumps over the lazy dog while the patient reader turns "
         "another page of a long and winding story, line after line.")
CHINESE = "\u6587\u5b57\u6392\u7248\u6d4b\u8bd5\uff0c\u4e2d\u6587\u6bb5\u843d\u4e0e\u897f\u6587\u6df7\u6392\u3002" * 3

# Chapters for the chapter layout, in spine order: an empty body, a page
# break after the last block, many paragraphs, a bordered box over several
# pages, lists, mixed inline content and block spacing.
LAYOUT_CHAPTERS = [
    ("empty", xhtml("")),
    ("breakafter", xhtml("<p>one</p><p>two</p><p style=\"page-break-after: always\">last</p>"
                         "<div id=\"end\" style=\"margin: 0\"></div>")),
    ("long", xhtml("".join("<p>%d. %s %s %s</p>" % (i, LATIN, LATIN, LATIN) for i in range(30)))),
    ("bordered", xhtml("<p>before</p><div style=\"border: 2px solid black; background-color: #eeeeee\">" +
                       "".join("<p>%s</p>" % LATIN for _ in range(40)) + "</div><p>after</p>")),
    ("lists", xhtml("<ol style=\"list-style-type: upper-roman\">" +
                    "".join("<li>item %d</li>" % i for i in range(1, 14)) + "</ol>"
                    "<ul>" + "".join("<li>point %d</li>" % i for i in range(1, 4)) + "</ul>"
                    "<ul style=\"list-style-position: inside\"><li>inside</li></ul>")),
    ("mixed", xhtml(
        "<h1>Heading</h1><p>%s</p><p>%s</p>" % (LATIN, CHINESE) +
        "<p>line<br/>break and H<sub>2</sub>O with x<sup>2</sup></p>"
        "<p style=\"font-variant: small-caps\">Small Caps</p>"
        "<p style=\"text-transform: capitalize\">well-known words here</p>"
        "<p><ruby>\u6f22<rp>(</rp><rt>kan</rt><rp>)</rp>\u5b57<rt>ji</rt></ruby> ruby</p>"
        "<p><img src=\"../images/wide.png\" alt=\"\"/></p><hr/>"
        "<div style=\"width: 200px; margin-left: auto\"><p>narrow</p></div>"
        "<table><tr><td>cell one</td><td>cell two</td></tr></table>"
        "<p><img src=\"../images/wide.png\" style=\"float: right\" alt=\"\"/>%s</p>" % LATIN)),
    ("spacing", xhtml(
        "<p style=\"margin: 10px 0\">a</p><p style=\"margin: 15px 0\">b</p>"
        "<p style=\"page-break-before: always\">c</p>" + "".join("<p>%s</p>" % LATIN for _ in range(12)) +
        "<p style=\"page-break-before: always\">d</p>",
        head="<title>T</title><style>body { margin: 5% }</style>")),
    # Text followed by a block in the same box, many times over.
    ("inlineblock", xhtml("".join("<div style=\"margin-top: 40px\">text %d<p style=\"margin: 30px 0\">para</p></div>"
                                  % i for i in range(60)))),
    # Rules between short paragraphs: spacing that moves down the pages
    # whatever the fonts.
    ("rules", xhtml("".join("<p>%d</p><hr/>" % i for i in range(40)))),
]


def make_layout():
    save("layout.epub", spine_book("Layout", LAYOUT_CHAPTERS, [("OEBPS/images/wide.png", png(800, 600))],
                                   '<item id="wide" href="images/wide.png" media-type="image/png"/>'))


# ---- Pages ------------------------------------------------------------------

def png_rgb(width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# Chapters for page drawing, in spine order: a page of every kind of item,
# the target of its link, a long chapter with an anchor half-way, an empty
# chapter, an SVG drawing, and a narrow paragraph whose link and words
# break over lines.
PAGE_CHAPTERS = [
    ("page", xhtml(
        "<p>Plain text</p>"
        "<p><img src=\"../images/red.png\" style=\"width: 100px; height: 50px\" alt=\"\"/></p>"
        "<div style=\"border: 4px solid #0000ff; margin: 10px\">boxed</div>"
        "<div style=\"border: 3px double #00ff00; margin: 10px\">double</div>"
        "<hr style=\"border-top: 2px solid #ff00ff\"/>"
        "<p><a href=\"target.xhtml#here\" style=\"text-decoration: underline; color: #ff0000\">link</a></p>"
        "<p>\u4e2d\u6587\u5b57</p>")),
    ("target", xhtml("<p>start</p><p id=\"here\">here</p>")),
    ("long", xhtml("".join("<p%s>%d. %s %s</p>" % (' id="mid"' if i == 60 else "", i, LATIN, LATIN)
                           for i in range(160)))),
    ("empty", xhtml("")),
    ("svg", xhtml("<svg width=\"200\" height=\"100\" viewBox=\"0 0 20 10\">"
                  "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000ff\"/>"
                  "<circle cx=\"15\" cy=\"5\" r=\"4\" fill=\"#ff0000\"/></svg>")),
    ("lines", xhtml("<div style=\"width: 120px\"><p>Words <a href=\"http://example.org/\" "
                    "style=\"text-decoration: underline\">underlined link text</a> and "
                    "incomprehensibilities</p></div>")),
]


def make_pages():
    save("page.epub", spine_book("Pages", PAGE_CHAPTERS, [("OEBPS/images/red.png", png_rgb(40, 20, (255, 160, 0)))],
                                 '<item id="red" href="images/red.png" media-type="image/png"/>'))


# ---- Page looks ---------------------------------------------------------------

def page_xhtml(body, head="", root=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml"%s>'
            '<head><title>T</title>%s</head>\n<body>%s</body></html>\n' % (root, head, body)).encode("utf-8")


VERSE = ["April is the cruellest month", "Lilacs out of the dead land", "Memory and desire",
         "Dull roots with spring rain"]

# Chapters for the look of pages, in spine order: a root and a body with
# backgrounds of their own (their sheet puts its at-rules on lines of their
# own), a body's background alone, generic and system families, verse in
# blocks without margins beside the same lines broken in one paragraph, and
# a bordered box without padding.
LOOK_CHAPTERS = [
    ("rooted", page_xhtml("<p>Root and body</p>",
                          head='<link rel="stylesheet" type="text/css" href="../styles/rooted.css"/>',
                          root=' class="paper"')),
    ("bodyonly", page_xhtml("<p>Body alone</p>", head="<style>body { background-color: #00ffff }</style>")),
    ("families", page_xhtml(
        '<p style="font-family: serif">serif</p><p style="font-family: monospace">monospace</p>'
        '<p style="font-family: sans-serif">sans-serif</p>'
        "<p style=\"font-family: times, 'Times New Roman', serif\">times</p>")),
    ("verse", page_xhtml(
        '<div class="group">' + "".join("<div>%s</div>" % line for line in VERSE) + "</div>"
        '<p class="broken">' + "<br/>".join(VERSE) + "</p>"
        + "".join('<p class="line">%s</p>' % line for line in VERSE),
        head="<style>body { line-height: 1.5em } p.broken, p.line { margin: 0 } "
             "div.group { margin-top: 2em }</style>")),
    ("bordered", page_xhtml('<div style="border: 4px solid #0000ff; padding: 0; margin: 0">'
                            '<p style="margin: 0">Touching</p></div>')),
]

ROOTED_CSS = b"""@charset "UTF-8";
@namespace "http://www.w3.org/1999/xhtml";
@namespace epub "http://www.idpf.org/2007/ops";

html.paper { background-color: #ffff00 }
body { background-color: #00ffff }
"""


def make_looks():
    save("look.epub", spine_book("Looks", LOOK_CHAPTERS, [("OEBPS/styles/rooted.css", ROOTED_CSS)],
                                 '<item id="rooted" href="styles/rooted.css" media-type="text/css"/>'))


# ---- Tables and floats -----------------------------------------------------------

RED_CELL = 'style="border: 2px solid #ff0000"'

# Chapters of tables and floats, in spine order, for a page of 400 by 300
# pixels with 20-pixel margins (a table space of 360): a cell spanning two
# columns over a row of two, a cell spanning two rows beside two rows,
# widths of 30 % and 70 % and of 50 % and none, short content aligned by
# default and at the top, a row taller than the rest of its page, a table in
# a cell, a colspan of 2147483647, an image floated left with text beside
# it, a float wider than its space, a right float after a left one and an
# unsized floated block of text, and cells whose only content is an image
# 1 or 2 pixels wide beside one of 99.
TABLE_CHAPTERS = [
    ("spans", page_xhtml(
        '<table style="border-spacing: 0"><tr><td colspan="2" %s>wide</td></tr>'
        '<tr><td %s>a</td><td %s>b</td></tr></table>'
        '<table style="border-spacing: 0"><tr><td rowspan="2" %s>tall</td><td %s>one</td></tr>'
        '<tr><td %s>two</td></tr></table>' % ((RED_CELL,) * 6))),
    ("widths", page_xhtml(
        '<table style="border-spacing: 0"><tr><td style="width: 30%%; border: 2px solid #ff0000">a</td>'
        '<td style="width: 70%%; border: 2px solid #ff0000">b</td></tr></table>'
        '<table style="border-spacing: 0"><tr><td style="width: 50%%; border: 2px solid #ff0000">a</td>'
        '<td %s>b</td></tr></table>' % RED_CELL)),
    ("align", page_xhtml(
        '<table style="border-spacing: 0"><tr><td style="width: 50%%">%s</td><td %s>middle</td></tr></table>'
        '<table style="border-spacing: 0"><tr><td style="width: 50%%">%s</td>'
        '<td style="vertical-align: top; border: 2px solid #ff0000">top</td></tr></table>'
        % (" ".join(VERSE), RED_CELL, " ".join(VERSE)))),
    ("tallrow", page_xhtml(
        "<p>%s</p><table style=\"border-spacing: 0\"><tr><td %s>%s</td></tr></table>"
        % (LATIN, RED_CELL, " ".join([LATIN] * 6)))),
    ("nested", page_xhtml(
        '<table style="border-spacing: 0"><tr><td %s>outer<table style="border-spacing: 0"><tr>'
        '<td>inner</td></tr></table></td></tr></table>' % RED_CELL)),
    ("hugespan", page_xhtml(
        '<table><tr><td colspan="2147483647" rowspan="2147483647" %s>huge</td><td>beyond</td></tr></table>'
        % RED_CELL)),
    ("floatimage", page_xhtml(
        '<p><img src="../images/blue.png" alt="" style="float: left; width: 100px; height: 100px; '
        'margin-right: 5px"/>%s</p>' % " ".join([LATIN] * 4))),
    ("floatwide", page_xhtml(
        '<div style="float: left; width: 2000px; border: 2px solid #ff0000">wide</div><p>after</p>')),
    ("floatsides", page_xhtml(
        '<p><img src="../images/blue.png" alt="" style="float: left; width: 100px; height: 100px"/>beside'
        '<img src="../images/blue.png" alt="" style="float: right; width: 60px; height: 60px"/>%s</p>' % LATIN)),
    ("floatblock", page_xhtml('<div style="float: left">floated text</div><p>after</p>')),
    ("minwidths", page_xhtml(
        '<table style="border-spacing: 0"><tr><td %s><img src="../images/blue.png" alt="" '
        'style="width: 1px; height: 10px"/></td><td %s><img src="../images/blue.png" alt="" '
        'style="width: 99px; height: 10px"/></td></tr></table>'
        '<table style="border-spacing: 0"><tr><td %s><img src="../images/blue.png" alt="" '
        'style="width: 2px; height: 10px"/></td><td %s><img src="../images/blue.png" alt="" '
        'style="width: 99px; height: 10px"/></td></tr></table>' % ((RED_CELL,) * 4))),
]


def make_tables():
    save("tables.epub", spine_book("Tables", TABLE_CHAPTERS,
                                   [("OEBPS/images/blue.png", png_rgb(10, 10, (0, 0, 255)))],
                                   '<item id="blue" href="images/blue.png" media-type="image/png"/>'))


# ---- Styles beside a browser ------------------------------------------------------

def probe_font(family, subfamily, stem, slant, characters):
    """A small TrueType font written from the format's description: every
    character of `characters` is one stem `stem` units wide with a foot, the
    space is blank, and .notdef is a hollow box (the missing-glyph box a
    test looks for); `slant` shears the outlines (x grows by slant times y).
    The names and the style bits say `subfamily` (Regular, Bold, Italic)."""
    em, ascent, descent, advance = 1000, 800, -200, 600

    def rect(x0, y0, x1, y1, clockwise=True):
        points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        return points if clockwise else points[::-1]

    def glyph(contours):
        if not contours:
            return b""
        contours = [[(round(x + slant * y), y) for x, y in c] for c in contours]
        xs = [x for c in contours for x, _ in c]
        ys = [y for c in contours for _, y in c]
        out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
        end = -1
        for c in contours:
            end += len(c)
            out += struct.pack(">H", end)
        out += struct.pack(">H", 0)  # no instructions
        points = [p for c in contours for p in c]
        out += bytes([1] * len(points))  # on-curve, 16-bit deltas
        previous = 0
        for x, _ in points:
            out += struct.pack(">h", x - previous)
            previous = x
        previous = 0
        for _, y in points:
            out += struct.pack(">h", y - previous)
            previous = y
        return out + b"\0" * (len(out) % 2)

    chars = sorted(set(characters) - {" "})
    glyphs = [glyph([rect(50, 0, 550, 700), rect(110, 60, 490, 640, False)]), glyph([])]
    glyphs += [glyph([rect(100, 0, 100 + stem, 700), rect(100 + stem, 0, 500, stem)]) for _ in chars]
    codes = [(32, 1)] + [(ord(c), i + 2) for i, c in enumerate(chars)]
    bold, italic = "Bold" in subfamily, "Italic" in subfamily

    loca, glyf = [], b""
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g
    loca.append(len(glyf))
    count = len(glyphs)
    tables = {}
    tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 3, em, 0, 0,
                                  0, descent, advance, ascent, (1 if bold else 0) | (2 if italic else 0), 8, 2, 1, 0)
    tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ascent, descent, 0, advance, 0, 0, advance,
                                  1, 0, 0, 0, 0, 0, 0, 0, count)
    tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    tables[b"OS/2"] = (struct.pack(">HhHHHhhhhhhhhhhh", 4, advance, 700 if bold else 400, 5, 0, 650, 700, 0, 140,
                                   650, 700, 0, 480, 50, 250, 0) + b"\0" * 10 + struct.pack(">IIII", 1, 0, 0, 0) +
                       b"LCTR" + struct.pack(">HHHhhhHHII", (1 if italic else 0) | (32 if bold else 0) |
                                             (64 if not bold and not italic else 0), 32, max(c for c, _ in codes),
                                             ascent, descent, 0, ascent, -descent, 1, 0) +
                       struct.pack(">hhHHH", 500, 700, 0, 32, 0))
    tables[b"hmtx"] = b"".join(struct.pack(">Hh", advance if i != 1 else 300, 0) for i in range(count))
    segments = [(c, c, g - c) for c, g in codes] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 2 ** (n.bit_length() - 1)
    cmap4 = struct.pack(">HHHHHH", 2 * n, 2 * search, search.bit_length() - 1, 2 * n - 2 * search, 0, 0)
    cmap4 = (b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0" +
             b"".join(struct.pack(">H", s) for s, _, _ in segments) +
             b"".join(struct.pack(">h", d if d < 32768 else d - 65536) for _, _, d in segments) +
             b"\0\0" * n)
    cmap4 = struct.pack(">HHH", 4, 14 + len(cmap4), 0) + struct.pack(">HHHH", 2 * n, 2 * search,
                                                                      search.bit_length() - 1, 2 * n - 2 * search) + cmap4
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + cmap4
    tables[b"loca"] = b"".join(struct.pack(">I", o) for o in loca)
    tables[b"glyf"] = glyf
    names = {1: family, 2: subfamily, 3: "%s %s" % (family, subfamily), 4: "%s %s" % (family, subfamily),
             6: ("%s-%s" % (family, subfamily)).replace(" ", "")}
    strings, records = b"", b""
    for nid, text in sorted(names.items()):
        data = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, nid, len(data), len(strings))
        strings += data
    tables[b"name"] = struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings
    tables[b"post"] = struct.pack(">IihhIIIII", 0x00030000, -12 << 16 if italic else 0, -100, 50, 0, 0, 0, 0, 0)

    tags = sorted(tables)
    search = 2 ** (len(tags).bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), 16 * search, search.bit_length() - 1,
                         16 * len(tags) - 16 * search)

    def checksum(data):
        data += b"\0" * (-len(data) % 4)
        return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF

    offset = len(header) + 16 * len(tags)
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


# The letters the probe family draws: enough for its lines, and not the
# double-struck C that the fallback chapter asks of it.
PROBE_LETTERS = "abcdefghijklmnopqrstuvwxyz "
PROBE_FACES = [("probe-regular.ttf", "Regular", 80, 0, "normal", "normal"),
               ("probe-bold.ttf", "Bold", 220, 0, "bold", "normal"),
               ("probe-italic.ttf", "Italic", 80, 0.3, "normal", "italic")]
STYLES_CSS = "".join(
    '@font-face { font-family: "Probe Sans"; font-weight: %s; font-style: %s; src: url(../fonts/%s) }\n'
    % (weight, style, name) for name, _, _, _, weight, style in PROBE_FACES) + ".probe { font-family: 'Probe Sans' }\n"
STYLES_HEAD = '<link rel="stylesheet" type="text/css" href="../styles/styles.css"/>'
LIST_WORDS = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
              "thirteen", "fourteen", "fifteen"]
INK_WORDS = "the black ink"

# Chapters for a page of 600 by 480 pixels with 20-pixel margins, each set
# beside a browser's rendering of the same XHTML (tests/epub/
# check_browser_styles.py), in spine order:
# - faces: one line regular, then bold by b, strong, a heading and a th made
#   bold by the sheet, italic by em, i and cite, then the lines of a family
#   with regular, bold and italic faces of its own;
# - fallback: characters the chosen font lacks and an installed font has
#   (Arabic in the serif family, a ligature the serif and sans fonts map, a
#   double-struck C the book's own family lacks), and a character of the
#   private use area no font has, drawn as a box on both sides;
# - lineheight: paragraphs of two lines (words without descenders) with
#   the normal line height, 1.5em, 24px, 32px, the numbers 1.5 and 2, and
#   1.33em set on a div around a paragraph of 1.5em letters, whose lines
#   take the div's length (21.3 pixels), not 1.33 of their own size;
# - hidden: elements hidden by display: none from a class, an element rule,
#   a style attribute and in a span; a hidden element's descendants stay
#   hidden whatever they say, its anchor is still known, and the text
#   around a hidden span is one run;
# - selectors: attribute selectors of each kind ([id=], an ~= of a
#   namespaced attribute after an @namespace, |=, $=) and a rule naming nav
#   that takes the numbers off its list;
# - pre: preformatted lines, the second indented by four blanks, with the
#   default margins and with margins of its own, set on the kit's page and
#   in the reading scene, where the reader's alignment and indent apply;
# - lists: a heading, a paragraph and an ordered list of fifteen one-word
#   items (numbers of two digits from 10), on the page and in the reading
#   scene;
# - svg: a drawing whose style element colours a rectangle and a text
#   element by their classes, the text set where its x and y say;
# - smaller: letter spacing in pixels and in em, text raised and lowered by
#   vertical-align, a table whose red cell borders collapse, and a paragraph
#   whose first line a ::first-line rule sets in small capitals, in a body
#   whose left margin in em is wider than the page margin.
STYLE_CHAPTERS = [
    ("faces", page_xhtml(
        "<p>%(w)s</p><p><b>%(w)s</b></p><p><strong>%(w)s</strong></p><h3>%(w)s</h3>"
        '<table><tr><th class="plain">%(w)s</th></tr></table>'
        "<p><em>%(w)s</em></p><p><i>%(w)s</i></p><p><cite>%(w)s</cite></p>"
        '<p class="probe">%(w)s</p><p class="probe"><b>%(w)s</b></p><p class="probe"><i>%(w)s</i></p>'
        % {"w": INK_WORDS},
        head=STYLES_HEAD + "<style>th.plain { font-weight: 700; text-align: left; padding: 0 }"
                           " table { border-spacing: 0 }</style>")),
    ("fallback", page_xhtml(
        '<p style="font-family: serif">\u0627\u0644\u0639\u0631\u0628\u064a\u0629</p>'
        '<p style="font-family: serif">of\ufb01ce \ufb01ne</p>'
        '<p style="font-family: sans-serif">of\ufb01ce \ufb01ne</p>'
        '<p class="probe">the \u2102 set</p>'
        "<p>box \ue000 here</p>", head=STYLES_HEAD)),
    ("lineheight", page_xhtml(
        "".join('<p style="margin: 0 0 6px 0%s">%s</p>' % ("; line-height: " + h if h else "",
                                                           "<br/>".join([INK_WORDS] * 2))
                for h in ("", "1.5em", "24px", "32px", "1.5", "2")) +
        '<div style="line-height: 1.33em"><p style="font-size: 1.5em; margin: 0">%s</p></div>'
        % "<br/>".join([INK_WORDS] * 2))),
    ("hidden", page_xhtml(
        '<p>shown</p><p class="gone">class<img src="../images/dot.png" alt=""/></p>'
        '<p style="display: none">attribute</p><small>element</small>'
        '<div class="gone"><p style="display: block" id="inside">nested<b>deep</b></p></div>'
        '<p>a <span class="gone">span</span> b</p><p>last</p>',
        head="<style>.gone { display: none } small { display: none }</style>")),
    ("selectors", page_xhtml(
        '<p><span id="p1">red by its id</span></p>'
        '<p>before<span epub:type="pagebreak" title="12">12</span>after</p>'
        '<nav epub:type="toc"><ol><li>one</li><li>two</li></ol></nav>'
        '<p lang="en-GB">blue by its language</p>'
        '<p><a href="http://example.org/notes.pdf">green by its end</a></p>',
        head='<style>@namespace epub "http://www.idpf.org/2007/ops";\n'
             "span[id='p1'] { color: #ff0000 } span[epub|type~='pagebreak'] { display: none } "
             "nav li { list-style-type: none } p[lang|=en] { color: #0000ff } "
             'a[href$=".pdf"] { color: #008000; text-decoration: none }</style>',
        root=' xmlns:epub="http://www.idpf.org/2007/ops"')),
    ("pre", page_xhtml(
        "<p>before</p><pre>line one\n    indented two\nline three</pre><p>after</p>"
        '<pre class="own">block margin\n  two</pre><p>end</p>',
        head="<style>pre.own { margin: 30px 0 30px 40px }</style>")),
    ("lists", page_xhtml(
        "<h3>Numbers</h3><p>The items.</p><ol>%s</ol>" % "".join("<li>%s</li>" % word for word in LIST_WORDS))),
    ("svg", page_xhtml(
        '<div><svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">'
        "<style>.r { fill: #ff0000 } .t { fill: #0000ff }</style>"
        '<rect class="r" x="0" y="0" width="100" height="50"/>'
        '<text class="t" x="10" y="80">Drawn text</text></svg></div><p>after the drawing</p>')),
    ("smaller", page_xhtml(
        "<p>%(w)s</p><p style=\"letter-spacing: 3px\">%(w)s</p><p style=\"letter-spacing: 0.2em\">%(w)s</p>"
        '<p>x<span style="vertical-align: super">2</span></p><p>H<span style="vertical-align: sub">2</span></p>'
        '<table style="border-collapse: collapse"><tr><td %(c)s>a</td><td %(c)s>b</td></tr>'
        "<tr><td %(c)s>c</td><td %(c)s>d</td></tr></table>"
        '<p class="opening">%(long)s</p>'
        % {"w": INK_WORDS, "c": RED_CELL, "long": " ".join(["the first line of a paragraph"] * 4)},
        head="<style>p.opening::first-line { font-variant: small-caps } body { margin-left: 2.5em }</style>")),
]


def make_styles():
    files = [("OEBPS/styles/styles.css", STYLES_CSS.encode("utf-8")),
             ("OEBPS/images/dot.png", png_rgb(20, 20, (0, 0, 0)))]
    manifest = ('<item id="styles" href="styles/styles.css" media-type="text/css"/>'
                '<item id="dot" href="images/dot.png" media-type="image/png"/>')
    for name, subfamily, stem, slant, _, _ in PROBE_FACES:
        files.append(("OEBPS/fonts/" + name, probe_font("Probe Sans", subfamily, stem, slant, PROBE_LETTERS)))
        manifest += '<item id="%s" href="fonts/%s" media-type="application/x-font-ttf"/>' % (name[:-4], name)
    save("styles.epub", spine_book("Styles", STYLE_CHAPTERS, files, manifest))


# ---- The SDK's engine ---------------------------------------------------------

def sized_chapter(title, size, body_id=""):
    """An XHTML chapter of exactly `size` bytes: a paragraph padded with
    letters."""
    head = ('<html><head><title>%s</title></head><body><p%s>'
            % (title, ' id="%s"' % body_id if body_id else ""))
    tail = "</p></body></html>\n"
    filler = size - len(head) - len(tail)
    assert filler > 0, (title, size)
    data = (head + ("abcdefghij " * size)[:filler] + tail).encode("ascii")
    assert len(data) == size
    return data


def ncx_points(points):
    """navPoints from (label, src, children) tuples."""
    out = []
    for label, src, children in points:
        out.append('<navPoint><navLabel><text>%s</text></navLabel><content src="%s"/>%s</navPoint>'
                   % (label, src, ncx_points(children)))
    return "".join(out)


def ncx(points):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" '
            'version="2005-1"><navMap>%s</navMap></ncx>\n' % ncx_points(points)).encode("utf-8")


# Three chapters of 100, 300 and 600 bytes (shares 0.1, 0.3 and 0.6 of the
# book) and no metadata. The contents: an entry with a fragment and a child
# on the same chapter, two entries on chapter 3 and one on a file outside
# the book.
SIZES_NCX = ncx([
    ("One", "text/c1.xhtml", []),
    ("Two", "text/c2.xhtml#s2", [("Two, inside", "text/c2.xhtml", [])]),
    ("Three", "text/c3.xhtml", []),
    ("Three again", "text/c3.xhtml#s3", []),
    ("Elsewhere", "text/none.xhtml", []),
])

# A book whose table of contents names no point: its guide lists three
# references.
GUIDE_ONLY_GUIDE = """
  <guide>
    <reference type="cover" title="Cover" href="text/g1.xhtml"/>
    <reference type="text" title="Beginning" href="text/g2.xhtml#start"/>
    <reference type="toc" title="Contents" href="text/g3.xhtml"/>
  </guide>"""

ENGINE_WORDS = ("Every reader turns the page and finds the story where it was left, "
                "sentence by sentence, chapter after chapter, until the very end.")


def engine_chapter(number):
    """Chapter `number` of the engine book: a heading and paragraphs of
    ordinary text, more of them in later chapters; chapter 2 has an anchor
    far down."""
    paragraphs = []
    for i in range(10 + number):
        attribute = ' id="deep"' if number == 2 and i == 10 else ""
        paragraphs.append("<p%s>%d.%d %s %s</p>" % (attribute, number, i, ENGINE_WORDS, ENGINE_WORDS))
    return xhtml("<h2>Chapter %d</h2>%s" % (number, "".join(paragraphs)))


def make_engine():
    save("engine-sizes.epub", spine_book(
        "", [("c1", sized_chapter("One", 100)), ("c2", sized_chapter("Two", 300, "s2")),
             ("c3", sized_chapter("Three", 600, "s3"))], [], "", metadata="", ncx=SIZES_NCX))
    save("engine-guide.epub", spine_book(
        "Guide Only", [("g1", xhtml("<p>cover</p>")), ("g2", xhtml('<p id="start">start</p>')),
                       ("g3", xhtml("<p>toc</p>"))], [], "", ncx=ncx([]), guide=GUIDE_ONLY_GUIDE))
    # Ten chapters with a cover whose four pixels differ, a title and an
    # author, and a table of contents.
    cover = png_pixels(2, 2, [(200, 10, 20), (30, 180, 40), (50, 60, 170), (250, 250, 0)])
    points = [("Chapter %d" % n, "text/e%02d.xhtml" % n, []) for n in range(1, 11)]
    save("engine.epub", spine_book(
        "Engine Book", [("e%02d" % n, engine_chapter(n)) for n in range(1, 11)],
        [("OEBPS/images/cover.png", cover)], '<item id="cover-image" href="images/cover.png" media-type="image/png"/>',
        metadata='<dc:title>Engine Book</dc:title><dc:creator>Someone Else</dc:creator>'
                 '<dc:creator role="aut">Ann Author</dc:creator><meta name="cover" content="cover-image"/>',
        ncx=ncx(points)))
    # A cover of 9000 x 9000 grey pixels, more than a cover may have.
    save("engine-big-cover.epub", spine_book(
        "Big", [("b1", xhtml("<p>big cover</p>"))], [("OEBPS/images/big.png", png(9000, 9000))],
        '<item id="big" href="images/big.png" media-type="image/png"/>',
        metadata='<dc:title>Big</dc:title><meta name="cover" content="big"/>'))


# The text book of the search and selection tests: chapter 1 is one page
# with a word a hyphen breaks across two lines, words with punctuation and a
# hit with twenty characters of context each side; chapter 2 runs over
# several pages with the same word near the start of each paragraph;
# small, narrow letters keep the context line within the page's width;
# chapter 3 holds Chinese and Greek text.
TEXT_CONTEXT = "i" * 20 + "needle" + "l" * 20


def make_text():
    first = xhtml('<p>exam-<br/>ple</p><p>hello world, again</p><p style="font-size: 50%%">%s</p>' % TEXT_CONTEXT)
    long_paragraph = " ".join(["word"] * 60)
    second = xhtml("".join("<p>near %d %s</p>" % (n, long_paragraph) for n in range(40)))
    third = xhtml("<p>\u6211\u4eec\u4eca\u5929\u53bb\u5317\u4eac\u5927\u5b66</p>"
                  "<p>\u03b1\u03b2\u03b3 \u03b4\u03b5\u03b6</p>")
    save("text.epub", spine_book(
        "Text", [("t1", first), ("t2", second), ("t3", third)], [], "",
        ncx=ncx([("First", "text/t1.xhtml", []), ("Second", "text/t2.xhtml", []), ("Third", "text/t3.xhtml", [])])))



# The search's text check against searching every laid-out page: words that
# run over a chapter's end into the next, soft hyphens, hyphens and blanks
# at line ends, entities, letter case (text transforms and small capitals
# included), letters with diacritics, no-break and zero-width spaces, list
# markers and table cells, and chapters that hold none of a word.
def make_search():
    # Every chapter runs over several phone pages.
    filler = " ".join(["plain"] * 400)
    soft = " ".join(["extra\u00adordinary un\u00adder\u00adstand\u00ading"] * 12)
    # Words wider than a line at this size break at their soft hyphens and
    # hyphens.
    large = '<p style="font-size: 300%%">%s</p>'
    soft_large = large % " ".join(["in\u00adcom\u00adpre\u00adhen\u00adsi\u00adbil\u00adi\u00adties"] * 10)
    hyphened_large = large % " ".join(["counter-revolutionary-minded 2468024680-1357913579"] * 10)
    hyphened = " ".join(["well-known self-evident"] * 200)
    chapters = [
        ("s1", xhtml("<h1>Opening</h1><p>%s</p><p>The seam runs across the</p>" % filler)),
        ("s2", xhtml("<p>border into the next chapter. %s</p><p>%s</p>%s" % (filler, soft, soft_large))),
        ("s3", xhtml("<p>%s</p><p>Fish &amp; chips &lt;3 &#x2014; caf&#233; \u00c9COLE \u00e9cole na\u00efve</p>"
                     "<p>ten&#160;miles, foo&#8203;bar, up&#x2011;down, line<br/>broken</p>%s"
                     % (hyphened, hyphened_large))),
        ("s4", xhtml('<p>%s</p><p><span style="text-transform: uppercase">quiet words</span> and '
                     '<span style="font-variant: small-caps">Small Caps</span> and '
                     '<span style="text-transform: capitalize">every word here</span></p>'
                     '<p style="text-transform: lowercase">LOUD WORDS</p>' % filler)),
        ("s5", xhtml("<p>%s</p><ol><li>alpha</li><li>beta</li></ol><ul><li>gamma</li></ul>"
                     '<ol style="list-style-type: lower-alpha"><li>delta</li><li>epsilon</li></ol>' % filler)),
        ("s6", xhtml("<p>%s</p><p>\u6211\u4eec\u53bb\u5317\u4eac</p><p>\u03b1\u03b2\u03b3 \u0391\u0392\u0393</p>"
                     % filler)),
        ("s7", xhtml("<p>%s</p><table><tr><td>cell one</td><td>cell two</td></tr>"
                     "<tr><td>cell three</td><td>four</td></tr></table>" % filler)),
        ("s8", xhtml("<p>%s</p>" % " ".join(["nothing to see"] * 300))),
    ]
    save("search.epub", spine_book("Search", chapters, [], ""))


# The links of the reading screen's tests. Chapter 1 is a contents page of
# one page whose links lead to chapter 3's start (in larger type, the first
# link on the page), to an anchor far down chapter 4, to a picture of the
# book (no chapter) and out of the book; chapters 2 and 3 are a page each,
# of one paragraph and of four; chapter 4 opens with a link to its own end
# and runs over several pages, with the anchor "deep" on one of its later
# pages.
def make_links():
    contents = xhtml('<h1>Contents</h1>'
                     '<p style="font-size: 150%"><a href="l3.xhtml">Begin Reading</a></p>'
                     '<p><a href="l4.xhtml#deep">The deep paragraph</a></p>'
                     '<p><a href="../images/pic.png">The picture</a></p>'
                     '<p><a href="http://example.org/lectra?book=links">The publisher</a></p>'
                     '<p>Plain words that lead nowhere.</p>')
    four = ['<h2>Chapter Four</h2><p><a href="#end">To the end</a></p>']
    for i in range(40):
        attribute = ' id="deep"' if i == 20 else ' id="end"' if i == 39 else ""
        four.append("<p%s>4.%d %s %s</p>" % (attribute, i, ENGINE_WORDS, ENGINE_WORDS))
    chapters = [("l1", contents),
                ("l2", xhtml("<h2>Chapter Two</h2><p>%s</p>" % ENGINE_WORDS)),
                ("l3", xhtml("<h2>Chapter Three</h2>%s" % (("<p>%s</p>" % ENGINE_WORDS) * 4))),
                ("l4", xhtml("".join(four)))]
    save("links.epub", spine_book(
        "Links", chapters, [("OEBPS/images/pic.png", png_1x1())],
        '<item id="pic" href="images/pic.png" media-type="image/png"/>',
        ncx=ncx([("Contents", "text/l1.xhtml", []), ("Four", "text/l4.xhtml", [])])))


# A book with damaged chapters between readable ones: chapter 2 is listed
# but missing from the container, chapter 4 is larger than a chapter may be
# (32 MiB, deflated to some 70 KB), chapter 5 is not XML; chapters 1, 3 and
# 6 read.
def make_damaged():
    big = xhtml("<p>%s</p>" % ("many words " * (3 * 1024 * 1024 + 100)))
    assert len(big) > 32 * 1024 * 1024
    chapters = [("d1", xhtml("<h2>Chapter One</h2><p>%s</p>" % ENGINE_WORDS)),
                ("d2", None),
                ("d3", xhtml("<h2>Chapter Three</h2><p>%s</p>" % ENGINE_WORDS)),
                ("d4", big),
                ("d5", b"\x00\x01 not a document \xff\xfe"),
                ("d6", xhtml("<h2>Chapter Six</h2><p>The last page.</p>"))]
    save("damaged.epub", spine_book("Damaged", chapters, [], ""))


def png_pixels(width, height, pixels):
    """An RGB PNG of the given pixels, row by row."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + b"".join(bytes(p) for p in pixels[y * width:(y + 1) * width]) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# The reading sample of the main job: three chapters of prose, a title, an
# author and a table of contents. The second and third chapters hold the
# word "lamp", which the search tests look for.
READER_CHAPTERS = [
    ("The Orchard", [
        "Behind the house the orchard ran down to the stream in six crooked rows, apple trees older than anyone "
        "could remember, their trunks split and mended with iron bands.",
        "In spring the blossom came all at once, so that for a week the slope looked as if snow had fallen on it "
        "in the night and forgotten to melt.",
        "Marta walked the rows every morning with a notebook, writing down which trees had flowered and which "
        "had not, as her grandmother had done before her.",
    ]),
    ("The Harvest", [
        "By September the branches bent under the fruit. The pickers came from the village with ladders and "
        "baskets, and the air smelled of crushed leaves and cider.",
        "The best apples went into the cellar, wrapped one by one in paper; the bruised ones went to the press, "
        "and the press ran from dawn until the lamps were lit.",
        "At the end of the last day they ate together at a long table under the oldest tree, and nobody spoke of "
        "the winter to come.",
    ]),
    ("The Frost", [
        "The first frost silvered the grass in November. Marta went out early and found the orchard changed, every "
        "twig outlined in white, every sound strangely clear.",
        "She pruned through the short afternoons, cutting away the dead wood so that the light could reach the "
        "heart of each tree when spring came round again.",
        "In the evenings she read her grandmother's notebooks by the lamp, and learned that some trees rest a "
        "year and flower the next as if nothing had happened.",
    ]),
]


def reader_book():
    """The bytes of the reading sample book."""
    chapters, points = [], []
    for number, (title, paragraphs) in enumerate(READER_CHAPTERS, 1):
        body = "<h1>%s</h1>%s" % (title, "".join("<p>%s</p>" % p for p in paragraphs))
        chapters.append(("r%d" % number, xhtml(body, head="<title>%s</title>" % title)))
        points.append((title, "text/r%d.xhtml" % number, []))
    return spine_book("The Orchard Year", chapters, [], "",
                      metadata="<dc:title>The Orchard Year</dc:title><dc:creator>Lectra</dc:creator>",
                      ncx=ncx(points))


def long_book():
    """The bytes of a book of forty chapters of numbered paragraphs, each
    chapter fifty-five pages of 600 by 800 pixels."""
    chapters = []
    for number in range(1, 41):
        paragraphs = "".join("<p>%d.%d %s %s %s</p>" % (number, i, ENGINE_WORDS, LATIN, ENGINE_WORDS)
                             for i in range(320))
        chapters.append(("l%02d" % number, xhtml("<h2>Chapter %d</h2>%s" % (number, paragraphs))))
    return spine_book("Long Book", chapters, [], "")


def main():
    if len(sys.argv) == 3 and sys.argv[1] in ("--reader-book", "--long-book"):
        with open(sys.argv[2], "wb") as f:
            f.write(reader_book() if sys.argv[1] == "--reader-book" else long_book())
        return
    os.makedirs(OUT, exist_ok=True)
    make_ordinary()
    make_hand_packed()
    make_package_documents()
    make_encodings()
    make_chapters()
    make_layout()
    make_pages()
    make_looks()
    make_tables()
    make_styles()
    make_engine()
    make_text()
    make_search()
    make_links()
    make_damaged()
    for name in written:
        print("wrote", os.path.join("tests", "data", "epub", name))


if __name__ == "__main__":
    main()
