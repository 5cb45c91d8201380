#!/usr/bin/env python3
"""A second reading of CMap programs, for checking the kit's CMap parser.

Reads each named CMap of ROOT (found in any collection folder below it) the way the CMap file format describes it:
code spaces, cidrange and cidchar blocks, and usecmap (whose mappings come
first and are overridden by the CMap's own). Writes, for every CMap, a line
"# NAME WMODE" and then one line "HEXCODE CID" per mapped code in byte order.

Usage: cmap_reference.py ROOT OUTPUT NAME...
"""

import os
import re
import sys

TOKEN = re.compile(rb"%[^\r\n]*|<[0-9A-Fa-f\s]*>|/[^\s/<>\[\]{}()%]*|[^\s/<>\[\]{}()%]+|[\[\]{}]")


def tokens(data):
    for match in TOKEN.finditer(data):
        token = match.group(0)
        if not token.startswith(b"%"):
            yield token.decode("latin-1")


def code_bytes(token):
    return bytes.fromhex(re.sub(r"\s", "", token[1:-1]))


def find(root, name):
    for collection in sorted(os.listdir(root)):
        path = os.path.join(root, collection, name)
        if os.path.isfile(path):
            return path
    raise SystemExit("no CMap " + name + " below " + root)


def read(folder, name, seen=()):
    if name in seen:
        return {}, 0
    with open(find(folder, name), "rb") as source:
        words = list(tokens(source.read()))
    mapping, wmode = {}, 0
    i = 0
    while i < len(words):
        word = words[i]
        if word == "usecmap" and i > 0 and words[i - 1].startswith("/"):
            used, _ = read(folder, words[i - 1][1:], seen + (name,))
            mapping.update(used)
        elif word == "/WMode" and i + 1 < len(words):
            wmode = int(words[i + 1])
        elif word == "begincidrange":
            i += 1
            while words[i] != "endcidrange":
                low, high, cid = code_bytes(words[i]), code_bytes(words[i + 1]), int(words[i + 2])
                start = int.from_bytes(low, "big")
                for value in range(start, int.from_bytes(high, "big") + 1):
                    mapping[value.to_bytes(len(low), "big")] = cid + value - start
                i += 3
        elif word == "begincidchar":
            i += 1
            while words[i] != "endcidchar":
                mapping[code_bytes(words[i])] = int(words[i + 1])
                i += 2
        i += 1
    return mapping, wmode


def main(argv):
    folder, output, names = argv[1], argv[2], argv[3:]
    lines = []
    for name in names:
        mapping, wmode = read(folder, name)
        lines.append("# %s %d" % (name, wmode))
        for code in sorted(mapping):
            lines.append("%s %d" % (code.hex().upper(), mapping[code]))
    with open(output, "w") as target:
        target.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv)
