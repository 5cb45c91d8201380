#!/usr/bin/env python3
"""Build-time generator of the PDF kit's text resources.

Two jobs, each reading files that Debian packages install:

make_pdftext.py bundle POPPLER_DATA_DIR RESOURCE_DIR STAMP
    Fills RESOURCE_DIR (the bundle's "Resource/" folder):
    - CMap/<name>: every CMap program of the character collections under
      POPPLER_DATA_DIR/cMap/<collection>/ (the Identity CMaps are built into
      the kit and are not copied);
    - CIDToUnicode/<collection>.cidToUnicode: the collections' CID-to-Unicode
      files, one hexadecimal Unicode value per line and CID;
    - CodeConvert/GB1-CIDToUnicode.dat and CNS1-CIDToUnicode.dat: the same
      mappings of Adobe-GB1 and Adobe-CNS1 as 16-bit little-endian values
      indexed by CID (values beyond 16 bits become 0);
    - CodeConvert/DocEncoding.dat: the PDF document encoding as 12-byte
      records "SSSS TTTT" + padding, byte to Unicode value, from the
      published table below;
    then touches STAMP.

make_pdftext.py tables AGLFN_DIR AFM_DIR OUTPUT_CPP
    Writes the C++ source of the glyph-name tables (from glyphlist.txt and
    zapfdingbats.txt of AGLFN_DIR) and of the 14 standard fonts' width
    tables (from the metric-compatible AFM files of AFM_DIR).
"""

import os
import shutil
import sys

# PDFDocEncoding: bytes whose Unicode value differs from their Latin-1
# value. 0x00-0x08, 0x0B, 0x0C, 0x0E-0x17, 0x7F, 0x9F and 0xAD are undefined.
DOC_ENCODING_DIFFERENCES = {
    0x18: 0x02D8, 0x19: 0x02C7, 0x1A: 0x02C6, 0x1B: 0x02D9, 0x1C: 0x02DD,
    0x1D: 0x02DB, 0x1E: 0x02DA, 0x1F: 0x02DC,
    0x80: 0x2022, 0x81: 0x2020, 0x82: 0x2021, 0x83: 0x2026, 0x84: 0x2014,
    0x85: 0x2013, 0x86: 0x0192, 0x87: 0x2044, 0x88: 0x2039, 0x89: 0x203A,
    0x8A: 0x2212, 0x8B: 0x2030, 0x8C: 0x201E, 0x8D: 0x201C, 0x8E: 0x201D,
    0x8F: 0x2018, 0x90: 0x2019, 0x91: 0x201A, 0x92: 0x2122, 0x93: 0xFB01,
    0x94: 0xFB02, 0x95: 0x0141, 0x96: 0x0152, 0x97: 0x0160, 0x98: 0x0178,
    0x99: 0x017D, 0x9A: 0x0131, 0x9B: 0x0142, 0x9C: 0x0153, 0x9D: 0x0161,
    0x9E: 0x017E, 0xA0: 0x20AC,
}
DOC_ENCODING_UNDEFINED = set(range(0x00, 0x09)) | {0x0B, 0x0C} | set(range(0x0E, 0x18)) | {
    0x7F, 0x9F, 0xAD}

# The 14 standard fonts, in the order of the kit's width tables, and the
# metric-compatible AFM file of each.
STANDARD_FONTS = [
    ("Courier", "NimbusMonoPS-Regular"),
    ("Courier-Bold", "NimbusMonoPS-Bold"),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic"),
    ("Courier-Oblique", "NimbusMonoPS-Italic"),
    ("Helvetica", "NimbusSans-Regular"),
    ("Helvetica-Bold", "NimbusSans-Bold"),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic"),
    ("Helvetica-Oblique", "NimbusSans-Italic"),
    ("Symbol", "StandardSymbolsPS"),
    ("Times-Bold", "NimbusRoman-Bold"),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic"),
    ("Times-Italic", "NimbusRoman-Italic"),
    ("Times-Roman", "NimbusRoman-Regular"),
    ("ZapfDingbats", "D050000L"),
]


def fail(message):
    sys.stderr.write("make_pdftext.py: " + message + "\n")
    sys.exit(1)


def read_cid_to_unicode(path):
    """Unicode values indexed by CID (0 for a line without a hex value)."""
    values = []
    with open(path, "rb") as source:
        for line in source:
            text = line.strip().split(b" ")[0].split(b",")[0]
            try:
                values.append(int(text, 16) if text else 0)
            except ValueError:
                values.append(0)
    return values


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as current:
            if current.read() == data:
                return
    with open(path, "wb") as target:
        target.write(data)


def bundle(poppler_dir, resource_dir, stamp):
    cmap_root = os.path.join(poppler_dir, "cMap")
    cid_root = os.path.join(poppler_dir, "cidToUnicode")
    if not os.path.isdir(cmap_root) or not os.path.isdir(cid_root):
        fail(poppler_dir + " holds no cMap/ and cidToUnicode/ (install poppler-data)")
    cmap_out = os.path.join(resource_dir, "CMap")
    cid_out = os.path.join(resource_dir, "CIDToUnicode")
    convert_out = os.path.join(resource_dir, "CodeConvert")
    for folder in (cmap_out, cid_out, convert_out):
        os.makedirs(folder, exist_ok=True)
    copied = 0
    for collection in sorted(os.listdir(cmap_root)):
        folder = os.path.join(cmap_root, collection)
        if not os.path.isdir(folder):
            continue  # the Identity CMaps: built into the kit
        for name in sorted(os.listdir(folder)):
            shutil.copyfile(os.path.join(folder, name), os.path.join(cmap_out, name))
            copied += 1
    if copied == 0:
        fail("no CMap programs under " + cmap_root)
    for collection in sorted(os.listdir(cid_root)):
        source = os.path.join(cid_root, collection)
        shutil.copyfile(source, os.path.join(cid_out, collection + ".cidToUnicode"))
    for collection, name in (("Adobe-GB1", "GB1-CIDToUnicode.dat"),
                             ("Adobe-CNS1", "CNS1-CIDToUnicode.dat")):
        values = read_cid_to_unicode(os.path.join(cid_root, collection))
        data = bytearray()
        for value in values:
            value = value if value <= 0xFFFF else 0
            data += bytes((value & 0xFF, value >> 8))
        write_if_changed(os.path.join(convert_out, name), bytes(data))
    records = bytearray()
    for byte in range(256):
        if byte in DOC_ENCODING_UNDEFINED:
            continue
        value = DOC_ENCODING_DIFFERENCES.get(byte, byte)
        records += b"%04X %04X  \n" % (byte, value)
    write_if_changed(os.path.join(convert_out, "DocEncoding.dat"), bytes(records))
    with open(stamp, "w") as mark:
        mark.write("%d CMap programs\n" % copied)


def read_list(path):
    """(name, [values]) of a glyph list file: lines "name;XXXX XXXX"."""
    entries = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, values = line.split(";")[:2]
            entries.append((name, [int(v, 16) for v in values.split()]))
    return entries


def read_afm_metrics(path):
    """The fields (key to first value) of every character line of an AFM file."""
    entries = []
    with open(path, encoding="latin-1") as source:
        for line in source:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            entries.append(fields)
    return entries


def read_afm_widths(path):
    """(name, width) of every glyph of an AFM file but .notdef, in file order."""
    return [(f["N"], int(round(float(f["WX"])))) for f in read_afm_metrics(path)
            if "N" in f and "WX" in f and f["N"] != ".notdef"]


def read_afm_encoding(path):
    """256 glyph names (None where no glyph) of an AFM file's own encoding."""
    names = [None] * 256
    for fields in read_afm_metrics(path):
        code = int(fields.get("C", "-1"))
        if 0 <= code <= 255 and "N" in fields:
            names[code] = fields["N"]
    return names


# Codes of the Mac Roman character set whose characters the PDF
# MacRomanEncoding does not name (the mathematical signs and the Apple logo
# come from the Symbol font on that platform), and the codes it names
# differently from the character set's current Unicode value.
MAC_ROMAN_UNNAMED = {0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD,
                     0xC3, 0xC5, 0xC6, 0xD7, 0xF0}
MAC_ROMAN_NAMES = {0xCA: "space", 0xDB: "currency"}
# Windows-1252 codes that the PDF WinAnsiEncoding names other than by their
# character: the undefined codes show a bullet, no-break space and soft
# hyphen are the plain glyphs.
WIN_ANSI_NAMES = {0x7F: "bullet", 0x81: "bullet", 0x8D: "bullet", 0x8F: "bullet",
                  0x90: "bullet", 0x9D: "bullet", 0xA0: "space", 0xAD: "hyphen"}


def encoding_from_codec(codec, standard_names, glyphs, unnamed, overrides):
    """256 glyph names of a one-byte character set: each printable character
    named by the standard fonts' glyph name of its Unicode value."""
    by_value = {}
    for name, values in glyphs:
        if len(values) == 1 and name in standard_names:
            by_value.setdefault(values[0], name)
    names = [None] * 256
    for code in range(0x20, 256):
        if code in unnamed:
            continue
        try:
            value = ord(bytes([code]).decode(codec))
        except UnicodeDecodeError:
            continue
        names[code] = by_value.get(value)
    for code, name in overrides.items():
        names[code] = name
    return names


def c_string(text):
    if any(c in text for c in '"\\') or not text.isascii():
        fail("unexpected glyph name " + repr(text))
    return '"' + text + '"'


def tables(aglfn_dir, afm_dir, output):
    glyphs = read_list(os.path.join(aglfn_dir, "glyphlist.txt"))
    dingbats = read_list(os.path.join(aglfn_dir, "zapfdingbats.txt"))
    single = [(n, v[0]) for n, v in glyphs if len(v) == 1]
    sequences = [(n, v) for n, v in glyphs if 2 <= len(v) <= 4]
    # The dingbats font's own space is named "space" in the font.
    dingbat_names = [(n, v[0]) for n, v in dingbats if len(v) == 1]
    if "space" not in {n for n, _ in dingbat_names}:
        dingbat_names.insert(0, ("space", 0x20))
    # The kit looks names up by binary search: each table is sorted by its
    # names (code point order, the byte order of their UTF-8) and holds a
    # name once.
    for table in (single, sequences, dingbat_names):
        table.sort(key=lambda entry: entry[0])
        for before, after in zip(table, table[1:]):
            if before[0] == after[0]:
                fail("glyph name listed twice: " + before[0])
    out = []
    out.append("// Generated at build time by resources/pdftext/make_pdftext.py from the")
    out.append("// installed glyph lists and standard-font metrics. Do not edit.")
    out.append('#include "pdf/text/PDFFontTables.h"')
    out.append("")
    out.append("const PDFGlyphNameValue kAGLSingleValues[] = {")
    out += ["    {%s, 0x%04X}," % (c_string(n), v) for n, v in single]
    out.append("};")
    out.append("const size_t kAGLSingleValueCount = %d;" % len(single))
    out.append("")
    out.append("const PDFGlyphNameSequence kAGLSequences[] = {")
    for n, values in sequences:
        padded = values + [0] * (4 - len(values))
        out.append("    {%s, %d, {%s}}," % (c_string(n), len(values),
                                           ", ".join("0x%04X" % v for v in padded)))
    out.append("};")
    out.append("const size_t kAGLSequenceCount = %d;" % len(sequences))
    out.append("")
    out.append("const PDFGlyphNameValue kZapfDingbatsValues[] = {")
    out += ["    {%s, 0x%04X}," % (c_string(n), v) for n, v in dingbat_names]
    out.append("};")
    out.append("const size_t kZapfDingbatsValueCount = %d;" % len(dingbat_names))
    out.append("")
    counts = []
    for index, (font, afm) in enumerate(STANDARD_FONTS):
        path = os.path.join(afm_dir, afm + ".afm")
        if not os.path.exists(path):
            fail(path + " is missing (install fonts-urw-base35)")
        widths = read_afm_widths(path)
        counts.append(len(widths))
        out.append("static const PDFGlyphWidth kWidths%d[] = {  // %s" % (index, font))
        out += ["    {%s, %d}," % (c_string(n), w) for n, w in widths]
        out.append("};")
    out.append("")
    out.append("const PDFStandardFontWidths kStandardFontWidths[kStandardFontCount] = {")
    for index, (font, _) in enumerate(STANDARD_FONTS):
        out.append('    {"%s", kWidths%d, %d},' % (font, index, counts[index]))
    out.append("};")
    out.append("")
    afm = dict(STANDARD_FONTS)
    standard = read_afm_encoding(os.path.join(afm_dir, afm["Helvetica"] + ".afm"))
    standard_names = {n for n, _ in read_afm_widths(
        os.path.join(afm_dir, afm["Helvetica"] + ".afm"))}
    encodings = [
        standard,
        encoding_from_codec("mac_roman", standard_names, glyphs, MAC_ROMAN_UNNAMED,
                            MAC_ROMAN_NAMES),
        [None] * 256,  # MacExpertEncoding: no installed source names its glyphs
        encoding_from_codec("cp1252", standard_names, glyphs, set(), WIN_ANSI_NAMES),
        read_afm_encoding(os.path.join(afm_dir, afm["Symbol"] + ".afm")),
        read_afm_encoding(os.path.join(afm_dir, afm["ZapfDingbats"] + ".afm")),
    ]
    out.append("const char* const kPDFEncodingGlyphNames[kPDFEncodingCount][256] = {")
    for names in encodings:
        out.append("    {")
        for row in range(0, 256, 8):
            cells = [c_string(n) if n else "nullptr" for n in names[row:row + 8]]
            out.append("        " + ", ".join(cells) + ",")
        out.append("    },")
    out.append("};")
    text = "\n".join(out) + "\n"
    write_if_changed(output, text.encode("utf-8"))


def main(argv):
    if len(argv) == 5 and argv[1] == "bundle":
        bundle(argv[2], argv[3], argv[4])
    elif len(argv) == 5 and argv[1] == "tables":
        tables(argv[2], argv[3], argv[4])
    else:
        fail("usage: make_pdftext.py bundle POPPLER_DIR RESOURCE_DIR STAMP | "
             "tables AGLFN_DIR AFM_DIR OUTPUT_CPP")


if __name__ == "__main__":
    main(sys.argv)
