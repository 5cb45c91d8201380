#!/usr/bin/python3
"""Writes the hyphenation files of the resource bundle (Resource/Hyphen/).

    make_hyphen_files.py patterns SOURCE OUTPUT
        A pattern file in Liang's notation, UTF-8: TeX's hyph-*.pat.txt as it
        is, or a .dic file of the hyphenation library, whose first line names
        its character set (it must be UTF-8) and whose keyword lines
        (LEFTHYPHENMIN 2, ...) are dropped. The patterns are written in the
        order the library sorts them in, by their letters (the digits left
        out) code point by code point, a prefix first, patterns of the same
        letters in their source order, so that reading them needs no sort.
    make_hyphen_files.py exceptions SOURCE OUTPUT
        The project's exception list: comment lines start with ";", every
        other line is a lower-case word with a hyphen-minus at each split,
        sorted by the word without its hyphens.

Every output starts with a UTF-8 byte-order mark, since the library skips
the first three bytes of its resource files whatever they hold, and holds one
entry per line. Standard library only.
"""
import re
import sys

BOM = "\ufeff"


def fail(message):
    sys.exit("make_hyphen_files: " + message)


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        fail("cannot read %s: %s" % (path, error))


def write(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(BOM + "".join(line + "\n" for line in lines))


def patterns(source, output):
    lines = [line.strip() for line in read_lines(source)]
    if source.endswith(".dic"):
        if not lines or lines[0].upper() != "UTF-8":
            fail("%s does not declare UTF-8 on its first line" % source)
        lines = [line for line in lines[1:] if not re.match(r"[A-Z]+(\s|$)", line)]
    lines = [line for line in lines if line and not line.startswith(("%", ";"))]
    for line in lines:
        if re.search(r"\s", line) or not re.search(r"\D", line):
            fail("%s: %r is not a pattern" % (source, line))
    if not lines:
        fail("%s holds no pattern" % source)
    write(output, sorted(lines, key=lambda line: re.sub(r"[0-9]", "", line)))


def exceptions(source, output):
    entries = [line.strip() for line in read_lines(source)]
    entries = [line for line in entries if line and not line.startswith(";")]
    previous = ""
    for entry in entries:
        if not re.fullmatch(r"[a-z]+(-[a-z]+)*", entry):
            fail("%s: %r is not a lower-case word with hyphens" % (source, entry))
        word = entry.replace("-", "")
        if word <= previous:
            fail("%s: %r is out of order (after %r)" % (source, entry, previous))
        previous = word
    write(output, entries)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("patterns", "exceptions"):
        fail("usage: make_hyphen_files.py patterns|exceptions SOURCE OUTPUT")
    {"patterns": patterns, "exceptions": exceptions}[sys.argv[1]](sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
