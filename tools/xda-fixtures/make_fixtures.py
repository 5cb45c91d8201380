#!/usr/bin/env python3
"""Writes the XDA package fixtures of the package tests into
tests/data/package/ with the independent oracle (xda_oracle.py), and
checks each one by reading it back with the oracle.

    python3 tools/xda-fixtures/make_fixtures.py

The fixtures are committed; the tests never run Python.
"""
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xda_oracle as xda  # noqa: E402
from xda_oracle import Block, Record  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "package")

DOCUMENT = b"<doc>" + b"<p>lorem ipsum dolor sit amet</p>" * 40 + b"</doc>"
IMAGE = bytes(i % 256 for i in range(300))

written = []


def save(name, package):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(package)
    written.append(name)


def expect_code(package, code, revision=0):
    """The oracle itself must reject the damaged package with code."""
    try:
        header, blocks, history = xda.read_package(package, revision)
        for records in history.values():
            for record in records:
                pass
    except xda.XDAError as error:
        assert error.code == code, (error.code, code)
        return
    raise AssertionError("expected %d" % code)


def patch(package, at, raw):
    package = bytearray(package)
    package[at:at + len(raw)] = raw
    return bytes(package)


# ---------------------------------------------------------------- good packages

def oracle_w4():
    block = Block([
        Record("/__main.xml", data=b"<main/>"),
        Record("/Doc_1/Document.xml", data=zlib.compress(DOCUMENT, 9), codes=[2]),
        Record("/res/image.bin", data=IMAGE, tail=True),
        Record("/res/\u540d\u524d.txt", data=b"unicode"),
        Record("/opaque.bin", data=b"opaque", codes=[5]),
        Record("/res/back.txt", data=b"backslash"),
    ])
    block.records[5].raw_name = b"\\res\\back.txt"
    # A name that is not UTF-8 is skipped; a second name for key 1 is ignored.
    block.extra_names = [(xda.key_of(90), b"/bad\xff\xfe"), (xda.key_of(1), b"/other.xml")]
    package = xda.write_package([block], width=4, version=0x101)
    header, blocks, history = xda.read_package(package)
    assert xda.content(history, "/Doc_1/Document.xml") == DOCUMENT
    assert xda.content(history, "/res/back.txt") == b"backslash"
    assert "/other.xml" not in history
    return package


def oracle_w2():
    block = Block([
        Record("/a.txt", data=b"first entry"),
        Record("/dir/b.txt", data=zlib.compress(b"second entry " * 20, 9), codes=[2]),
        Record("/dir/sub/c.txt", data=b""),
    ], flags=3, data_first=True)
    package = xda.write_package([block], width=2, version=0x100)
    header, blocks, history = xda.read_package(package)
    assert xda.content(history, "/dir/b.txt") == b"second entry " * 20
    return package


def oracle_w8_three():
    blocks = [
        Block([Record("/a", data=b"A1"), Record("/b", data=b"B1"), Record("/c", data=b"C1")], flags=3),
        Block([Record("/a", kind=3, data=b"A2"), Record("/b", kind=2, data=b"+B2"),
               Record("/d", data=b"D1")], flags=1),
        Block([Record("/b", kind=4), Record("/c", kind=2, data=b"+C2"), Record("/e", data=b"E1")],
              flags=2, data_first=True),
    ]
    package = xda.write_package(blocks, width=8, version=0x101)
    _, _, first = xda.read_package(package, 1)
    assert xda.content(first, "/a") == b"A1" and "/d" not in first
    _, _, full = xda.read_package(package)
    assert xda.content(full, "/b") is None and xda.content(full, "/c") == b"C1+C2"
    return package


def oracle_tail():
    block = Block([
        Record("/t", data=b"base"),
        Record("/u", data=b"U", tail=True),
        Record("/t", kind=2, data=b"+piece", tail=True),
    ])
    package = xda.write_package([block], width=4, version=0x101)
    _, _, history = xda.read_package(package)
    assert xda.content(history, "/t") == b"base+piece"
    return package


def oracle_odd_names():
    """Stored names that do not start with "/" and sort before it."""
    dash = Record("/dash", data=b"dash")
    dash.raw_name = b"-x"
    control = Record("/control", data=b"control")
    control.raw_name = b"\x01ctl"
    block = Block([dash, control, Record("/a.txt", data=b"alpha"), Record("/b/c.txt", data=b"charlie")])
    package = xda.write_package([block], width=4, version=0x101)
    _, _, history = xda.read_package(package)
    assert sorted(history) == ["\x01ctl", "-x", "/a.txt", "/b/c.txt"]
    return package


NEW_BOOK = [Record("/__main.xml", data=b"<main/>"), Record("/notes/n1.txt", data=b"a note")]


def oracle_orphaned_block():
    """The layout older engines left after creating a package and saving it
    incrementally: the block written behind its data area right after the
    header stays in the file unlinked, and a second copy of it (tables, then
    its own data area) is the one block of the chain."""
    records = NEW_BOOK
    orphan, _ = xda.block_bytes(Block(records, flags=3, data_first=True), 26, 0, 4, 0x101)
    linked, x = xda.block_bytes(Block(records, flags=3), 26 + len(orphan), 0, 4, 0x101)
    header = (xda.PACKAGE_MAGIC + bytes(10) + bytes([1, 1]) + xda.le(1, 4) + b"\0" + bytes([4])
              + xda.le(x, 4))
    package = header + orphan + linked
    _, blocks, history = xda.read_package(package)
    assert len(blocks) == 1 and xda.content(history, "/notes/n1.txt") == b"a note"
    return package


# ------------------------------------------- what the engine must write, byte for byte

MAIN_1 = b"<main/>"
MAIN_2 = b"<main version='2'/>"
MAIN_3 = b"<main version='3' note='a longer third version of the main part'/>"


def expected_packages():
    document = Record("/Doc_1/Document.xml", data=zlib.compress(DOCUMENT, 9), codes=[2])
    first = Block([Record("/__main.xml", data=MAIN_1), document], flags=3)
    save("xda_expect_rewrite.xda", xda.write_package([first], width=4, version=0x101))
    second = Block([Record("/__main.xml", kind=3, data=MAIN_2)], flags=3)
    save("xda_expect_incremental.xda", xda.write_package([first, second], width=4, version=0x101))
    merged = Block([Record("/__main.xml", kind=3, data=MAIN_3)], flags=3)
    save("xda_expect_merged.xda", xda.write_package([first, merged], width=4, version=0x101))
    # A new package saved incrementally: its one block stands behind the data
    # area written right after the header.
    created = Block(NEW_BOOK, flags=3, data_first=True)
    save("xda_expect_created_incremental.xda", xda.write_package([created], width=4, version=0x101))


# ---------------------------------------------------------------- damaged packages

def small(records=None, width=4, flags=0, version=0x101):
    if records is None:
        records = [Record("/a.txt", data=b"alpha"), Record("/b.txt", data=b"bravo")]
    return xda.write_package([Block(records, flags=flags)], width=width, version=version)


def damaged():
    base = small()
    x = xda.block_offsets(base)[0]
    w = 4
    cases = {}
    cases["bad_magic"] = (patch(base, 0, b"@XDB"), 5000)
    cases["version_12"] = (patch(base, 14, b"\x01\x02"), 5001)
    cases["reserved"] = (patch(base, 20, b"\x01"), 5002)
    cases["width3"] = (patch(base, 21, b"\x03"), 5002)
    cases["first_low"] = (patch(base, 22, xda.le(5, 4)), 5002)
    cases["short_header"] = (base[:12], 5003)

    three = xda.write_package([Block([Record("/a", data=b"1")]), Block([Record("/a", kind=3, data=b"2")])],
                              count_override=3)
    cases["chain_short"] = (three, 5026)
    first_x = xda.block_offsets(three)[0]
    cyclic = patch(three, first_x + 8 + w, xda.le(first_x, w))  # the first block points to itself
    cases["chain_cycle"] = (cyclic, 5026)

    table_length = int.from_bytes(base[x + 4:x + 8], "little")
    cases["l2_not_below_l1"] = (patch(base, x + 25 + 2 * w, xda.le(table_length, 4)), 10020354)
    cases["table_end_early"] = (patch(patch(base, x + 4, xda.le(20, 4)), x + 25 + 2 * w, xda.le(10, 4)),
                                10020361)
    cases["table_end_beyond"] = (patch(base, x + 4, xda.le(len(base) + 100 - x, 4)), 10020240)
    flipped = bytearray(base)
    flipped[x + table_length - 20] ^= 0x01  # inside the entry table, still well formed
    cases["digest"] = (bytes(flipped), 10020247)

    # A name table of exactly 32 bytes that announces 2 records: 16 x 2 is
    # not below its length.
    block = Block([Record("/a.txt", data=b"alpha")])
    block.extra_names = [(b"", b"/xyy")]
    block.count_override = 2
    raw = xda.write_package([block])
    assert len(xda.name_table(block)) == 32
    cases["name_count"] = (raw, 10020418)

    one = Record("/a.txt", data=b"alpha")
    one.raw_name = b"a"
    cases["one_byte_name"] = (small([one]), 10020438)
    kind5 = Record("/a.txt", data=b"alpha")
    kind5.raw_kind = 5
    cases["kind5"] = (small([kind5]), 10020518)
    unknown = Block([Record("/a.txt", data=b"alpha")])
    unknown.count_override = 0
    cases["unknown_key"] = (xda.write_package([unknown]), 10020564)

    for name, (package, code) in cases.items():
        expect_code(package, code)
        save("xda_bad_%s.xda" % name, package)

    # Packages that open but whose entries cannot be read.
    eight = Record("/a.txt", data=b"alpha", codes=[5, 6, 7, 8, 9, 10, 11, 12])
    save("xda_bad_eight_codes.xda", small([eight, Record("/b.txt", data=b"bravo")]))
    seven = Record("/a.txt", data=b"alpha", codes=[5, 6, 7, 8, 9, 10, 11])
    save("xda_seven_codes.xda", small([seven]))
    zero = Record("/a.txt", data=b"alpha", codes=[0])
    save("xda_bad_zero_code.xda", small([zero, Record("/b.txt", data=b"bravo")]))
    huge = Record("/a.txt", data=b"alpha")
    huge.size_override = 0x7FFFFFF0
    save("xda_bad_huge_size.xda", small([huge, Record("/b.txt", data=b"bravo")]))
    beyond = Record("/a.txt", data=b"alpha")
    beyond.offset_override = 0x00FFFFFF
    save("xda_bad_offset_beyond.xda", small([beyond, Record("/b.txt", data=b"bravo")]))
    checked = small()
    first_record = xda.block_offsets(checked)[0]
    data_base = int.from_bytes(checked[first_record + 8:first_record + 12], "little")
    save("xda_bad_check_byte.xda", patch(checked, data_base + 4, b"\x00"))
    # Inflates to 65 MiB: zlib inside zlib, a few hundred bytes stored.
    inner = zlib.compress(bytes(65 << 20), 9)
    bomb = Record("/bomb.bin", data=zlib.compress(inner, 9), codes=[2, 2])
    save("xda_bad_bomb.xda", small([bomb, Record("/b.txt", data=b"bravo")]))


def main():
    os.makedirs(OUT, exist_ok=True)
    save("xda_oracle_w4.xda", oracle_w4())
    save("xda_oracle_w2.xda", oracle_w2())
    save("xda_oracle_w8_three.xda", oracle_w8_three())
    save("xda_oracle_tail.xda", oracle_tail())
    save("xda_oracle_odd_names.xda", oracle_odd_names())
    save("xda_oracle_orphaned_block.xda", oracle_orphaned_block())
    expected_packages()
    damaged()
    total = sum(os.path.getsize(os.path.join(OUT, n)) for n in written)
    print("%d fixtures, %d bytes" % (len(written), total))


if __name__ == "__main__":
    main()
