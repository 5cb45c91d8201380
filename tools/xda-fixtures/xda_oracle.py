#!/usr/bin/env python3
"""A small, independent reader and writer of XDA packages.

It is written from the byte layout alone and shares no code with the
engine, so that a misreading of the layout does not hide behind a
matching misreading on the other side: the engine's tests read packages
written here, and compare packages the engine writes with the bytes
written here for the same content.

Used when the test fixtures are made (make_fixtures.py), never while the
tests run.

    xda_oracle.py dump PACKAGE     prints the blocks and entries of a package
"""
import hashlib
import struct
import sys
import zlib

PACKAGE_MAGIC = b"@XDA"
BLOCK_MAGIC = b"C.En"
DATA_MAGIC = b"C.BS"


class XDAError(Exception):
    """A package the reader rejects; code is the container's result code."""

    def __init__(self, code, why):
        super().__init__("%d: %s" % (code, why))
        self.code = code


def le(value, width):
    return value.to_bytes(width, "little")


def key_of(number):
    return le(number, 8) + bytes(8)


# ---------------------------------------------------------------- writing

class Record:
    """One record of an entry table: kind 1 add, 2 append, 3 replace,
    4 remove. data is the stored bytes (already encoded with codes)."""

    def __init__(self, name, kind=1, data=b"", codes=(), tail=False):
        self.name = name
        self.kind = kind
        self.data = data
        self.codes = list(codes)
        self.tail = tail
        # Overrides that make damaged packages.
        self.raw_kind = None       # the whole kind byte
        self.raw_name = None       # name bytes (without NUL)
        self.size_override = None  # stored size field
        self.offset_override = None


class Block:
    def __init__(self, records, flags=0, data_first=False):
        self.records = records
        self.flags = flags
        self.data_first = data_first
        self.extra_names = []      # (key, name bytes) added after the records' names
        self.count_override = None  # name-table record count
        self.end_record = True


def name_table(block):
    out = bytearray()
    count = len(block.records) + len(block.extra_names)
    if block.count_override is not None:
        count = block.count_override
    out += struct.pack("<i", count)
    for number, record in enumerate(block.records, 1):
        raw = record.raw_name if record.raw_name is not None else record.name.encode("utf-8")
        out += key_of(number) + raw + b"\0"
    for key, raw in block.extra_names:
        out += key + raw + b"\0"
    return bytes(out)


def data_offsets(block, width):
    offsets = []
    next_offset = 4
    for record in block.records:
        if record.kind in (1, 2, 3):
            offsets.append(next_offset)
            next_offset += len(record.data) + width + len(record.codes) + 2
        else:
            offsets.append(0)
    return offsets


def entry_table(block, width, version, offsets):
    out = bytearray()
    tail_offset = 0
    for number, (record, offset) in enumerate(zip(block.records, offsets), 1):
        marked = record.tail and version > 0x100
        if marked and record.kind in (1, 2, 3) and tail_offset == 0:
            tail_offset = offset
        kind = record.raw_kind if record.raw_kind is not None else record.kind | (0x10 if marked else 0)
        if record.offset_override is not None:
            offset = record.offset_override
        out += bytes([kind]) + le(offset, width) + key_of(number)
    if block.end_record:
        out += bytes([15]) + le(tail_offset if version > 0x100 else 0, width) + bytes(16)
    return bytes(out)


def data_area(block, width, offsets):
    out = bytearray(DATA_MAGIC)
    for record, offset in zip(block.records, offsets):
        if record.kind not in (1, 2, 3):
            continue
        assert len(out) == offset
        check = 0
        for b in record.data:
            check ^= b
        size = record.size_override if record.size_override is not None else len(record.data)
        out += bytes([check]) + le(size, width) + bytes(record.codes) + b"\xff" + record.data
    return bytes(out)


def block_bytes(block, at, next_offset, width, version):
    """The block's bytes when it starts at offset at; returns (bytes, X)."""
    offsets = data_offsets(block, width)
    names = name_table(block)
    entries = entry_table(block, width, version, offsets)
    if block.flags & 1:
        names = zlib.compress(names, 9)
    if block.flags & 2:
        entries = zlib.compress(entries, 9)
    digest = hashlib.md5(names + entries).digest()
    data = data_area(block, width, offsets)
    header_size = 29 + 2 * width
    table_length = header_size + len(names) + len(entries)
    if block.data_first:
        data_base, x = at, at + len(data)
    else:
        x, data_base = at, at + table_length
    head = (BLOCK_MAGIC + le(table_length, 4) + le(data_base, width) + le(next_offset, width)
            + bytes([block.flags]) + digest + le(len(names), 4))
    tables = head + names + entries
    return (data + tables if block.data_first else tables + data), x


def write_package(blocks, width=4, version=0x101, width_byte=None, count_override=None):
    header_size = 22 + width
    # First pass: where each block lies (its size does not depend on its
    # next-block field).
    positions = []
    at = header_size
    for block in blocks:
        raw, x = block_bytes(block, at, 0, width, version)
        positions.append((at, x))
        at += len(raw)
    out = bytearray()
    first = positions[0][1] if blocks else 0
    count = len(blocks) if count_override is None else count_override
    out += (PACKAGE_MAGIC + bytes(10) + bytes([version >> 8, version & 0xFF]) + le(count, 4)
            + b"\0" + bytes([width if width_byte is None else width_byte]) + le(first, width))
    for i, block in enumerate(blocks):
        next_offset = positions[i + 1][1] if i + 1 < len(blocks) else 0
        raw, _ = block_bytes(block, positions[i][0], next_offset, width, version)
        out += raw
    return bytes(out)


def block_offsets(package):
    """The X of every block, following the chain."""
    width = package[21] or 4
    offset = int.from_bytes(package[22:22 + width], "little")
    result = []
    while offset:
        result.append(offset)
        offset = int.from_bytes(package[offset + 8 + width:offset + 8 + 2 * width], "little")
    return result


def refresh_digest(package, x):
    """Recomputes the digest of the block at x after its tables changed."""
    package = bytearray(package)
    width = package[21] or 4
    table_length = int.from_bytes(package[x + 4:x + 8], "little")
    tables = package[x + 29 + 2 * width:x + table_length]
    package[x + 9 + 2 * width:x + 25 + 2 * width] = hashlib.md5(tables).digest()
    return bytes(package)


# ---------------------------------------------------------------- reading

def read_package(package, revision=0):
    """Replays the blocks; returns (header dict, blocks list, entries dict
    name -> list of (kind, codes, stored bytes, tail, block index))."""
    if len(package) < 22:
        raise XDAError(5003, "short header")
    if package[:4] != PACKAGE_MAGIC:
        raise XDAError(5000, "magic")
    version = package[14] * 256 + package[15]
    if version not in (0x100, 0x101):
        raise XDAError(5001, "version")
    count = int.from_bytes(package[16:20], "little")
    if package[20] != 0:
        raise XDAError(5002, "reserved byte")
    width = package[21] or 4
    if width not in (2, 4, 8):
        raise XDAError(5002, "width")
    if len(package) < 22 + width:
        raise XDAError(5003, "short header")
    first = int.from_bytes(package[22:22 + width], "little")
    if first and first < 22 + width:
        raise XDAError(5002, "first block")
    wanted = count if revision == 0 or revision >= count else revision
    history = {}
    blocks = []
    offset = first
    seen = set()
    while len(blocks) < wanted and offset:
        if offset in seen:
            raise XDAError(5026, "the chain comes back to a block")
        seen.add(offset)
        info, records = read_block(package, offset, width, version, len(blocks))
        blocks.append(info)
        for record in records:
            history.setdefault(record["name"], []).append(record)
        offset = info["next"]
    if len(blocks) < wanted:
        raise XDAError(5026, "chain ends early")
    header = {"version": version, "count": count, "width": width, "first": first}
    return header, blocks, history


def read_block(package, x, width, version, index):
    header_size = 29 + 2 * width
    if x + header_size > len(package):
        raise XDAError(5021, "block header beyond the end")
    head = package[x:x + header_size]
    if head[:4] != BLOCK_MAGIC:
        raise XDAError(10020331, "block magic")
    table_length = int.from_bytes(head[4:8], "little")
    data_base = int.from_bytes(head[8:8 + width], "little")
    next_offset = int.from_bytes(head[8 + width:8 + 2 * width], "little")
    flags = head[8 + 2 * width] & 3
    digest = head[9 + 2 * width:25 + 2 * width]
    name_length = int.from_bytes(head[25 + 2 * width:29 + 2 * width], "little")
    if name_length >= table_length:
        raise XDAError(10020354, "name table length")
    start = x + header_size
    end = x + table_length
    if end < start + name_length:
        raise XDAError(10020361, "table end")
    if end == start:
        raise XDAError(10020231, "no tables")
    if end > len(package):
        raise XDAError(10020240, "tables beyond the end")
    stored = package[start:end]
    if hashlib.md5(stored).digest() != digest:
        raise XDAError(10020247, "digest")
    names = stored[:name_length]
    entries = stored[name_length:]
    if flags & 1:
        names = zlib.decompress(names)
    if flags & 2:
        entries = zlib.decompress(entries)
    if len(names) < 4:
        raise XDAError(10020414, "name table size")
    count = struct.unpack("<i", names[:4])[0]
    if count < 0 or 16 * count >= len(names):
        raise XDAError(10020418, "name count")
    keys = {}
    pos = 4
    for _ in range(count):
        if pos + 16 > len(names):
            raise XDAError(10020438, "name record")
        key = names[pos:pos + 16]
        pos += 16
        nul = names.find(b"\0", pos)
        if nul < 0 or nul - pos < 2:
            raise XDAError(10020438, "name record")
        raw = names[pos:nul].replace(b"\\", b"/")
        pos = nul + 1
        try:
            name = raw.decode("utf-8")
        except UnicodeDecodeError:
            continue
        keys.setdefault(key, name)
    records = []
    size = 17 + width
    for pos in range(0, len(entries) - size + 1, size):
        record = entries[pos:pos + size]
        kind = record[0] & 15
        if kind == 15:
            break
        if kind > 4:
            raise XDAError(10020518, "kind")
        offset = int.from_bytes(record[1:1 + width], "little")
        key = record[1 + width:]
        if key not in keys:
            raise XDAError(10020564, "unknown key")
        entry = {"name": keys[key], "kind": kind, "tail": bool(record[0] & 0x10),
                 "block": index, "codes": [], "data": b""}
        if kind in (1, 2, 3):
            entry["codes"], entry["data"] = read_record(package, data_base + offset, width)
        records.append(entry)
    return {"x": x, "data_base": data_base, "next": next_offset, "flags": flags}, records


def read_record(package, at, width):
    size = int.from_bytes(package[at + 1:at + 1 + width], "little")
    pos = at + 1 + width
    codes = []
    while True:
        if len(codes) >= 8:
            raise XDAError(10020624, "too many codes")
        code = package[pos]
        pos += 1
        if code == 0:
            raise XDAError(10020629, "zero code")
        if code == 0xFF:
            break
        codes.append(code)
    if pos + size > len(package):
        raise XDAError(5025, "stored data beyond the end")
    data = package[pos:pos + size]
    check = 0
    for b in data:
        check ^= b
    if check != package[at]:
        raise XDAError(5022, "check byte")
    return codes, data


def content(history, name):
    """An entry's content (code 2 undone), or None when it does not exist."""
    pieces = []
    for record in reversed(history.get(name, [])):
        if record["kind"] in (0, 4):
            break
        pieces.append(record)
        if record["kind"] in (1, 3):
            break
    if not pieces:
        return None
    out = b""
    for record in reversed(pieces):
        data = record["data"]
        for code in reversed(record["codes"]):
            if code == 2:
                data = zlib.decompress(data)
        out += data
    return out


def main(argv):
    if len(argv) != 3 or argv[1] != "dump":
        print(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        package = f.read()
    header, blocks, history = read_package(package)
    print("version %#x, %d block(s), width %d, first block at %d" %
          (header["version"], header["count"], header["width"], header["first"]))
    for i, block in enumerate(blocks):
        print("block %d at %d, data at %d, next %d, flags %d" %
              (i, block["x"], block["data_base"], block["next"], block["flags"]))
    for name in sorted(history):
        kinds = " ".join("%d%s@%d" % (r["kind"], "t" if r["tail"] else "", r["block"])
                         for r in history[name])
        data = content(history, name)
        print("%s: %s -> %s" % (name, kinds, "removed" if data is None else "%d bytes" % len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
