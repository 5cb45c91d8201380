#!/usr/bin/python3
"""Writes the language-guessing files of the resource bundle
(Resource/GuessLanguage/).

    make_language_files.py blocks SOURCE OUTPUT
        The block list: SOURCE is a block list in the form of the Unicode
        database's Blocks.txt ("XXXX..YYYY; Name"). The guesser reads fixed
        columns (first code point in characters 0 to 3, last in 6 to 9, the
        name from 12) and covers the Basic Multilingual Plane only, so only
        those blocks are written. It tests for names that Unicode does not
        use: the Latin-1 Supplement and every Latin Extended block become
        "Extended Latin" (neighbouring ones merged into one block, so that a
        text in accented letters counts in one block), and Kangxi Radicals
        becomes "KangXi Radicals".
    make_language_files.py model TEXT OUTPUT
        A trigram model from running text in one language: the text's
        paragraphs (separated by blank lines) with their white space runs
        made single spaces, letters folded to lower case as the guesser folds
        them, every three consecutive characters counted. The most frequent
        trigrams are written, sorted by code point, each with the count it
        is expected to have in a paragraph of PARAGRAPH_LENGTH characters:
        the guesser compares the counts of a paragraph's commonest trigrams
        with these values, and adds a large fixed penalty for a trigram the
        model lacks.

Every output starts with a UTF-8 byte-order mark, since the library skips the
first three bytes of its resource files whatever they hold. Standard library
only.
"""
import collections
import re
import sys

BOM = "\ufeff"
MODEL_SIZE = 300
PARAGRAPH_LENGTH = 500
# Lines that start with these are comments to the reader.
COMMENT_STARTS = (";", "#")


def fail(message):
    sys.exit("make_language_files: " + message)


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (OSError, UnicodeDecodeError) as error:
        fail("cannot read %s: %s" % (path, error))


def write(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(BOM + "".join(line + "\n" for line in lines))


def fold(ch):
    """The guesser's lower case: A to Z and the Latin-1 capitals (U+00C0 to
    U+00DE but the multiplication sign); every other character unchanged."""
    code = ord(ch)
    if 0x41 <= code <= 0x5A or (0xC0 <= code <= 0xDE and code != 0xD7):
        return chr(code + 0x20)
    return ch


def block_name(name):
    if name == "Latin-1 Supplement" or name.startswith("Latin Extended"):
        return "Extended Latin"
    if name == "Kangxi Radicals":
        return "KangXi Radicals"
    return name


def blocks(source, output):
    entries = []
    for line in read_text(source).splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        match = re.fullmatch(r"([0-9A-F]{4,6})\.\.([0-9A-F]{4,6}); (.+)", line.strip())
        if not match:
            fail("%s: cannot read %r" % (source, line))
        first, last = int(match.group(1), 16), int(match.group(2), 16)
        if last > 0xFFFF:
            continue
        name = block_name(match.group(3))
        if entries and entries[-1][2] == name and entries[-1][1] + 1 == first:
            entries[-1][1] = last
        else:
            entries.append([first, last, name])
    names = {entry[2] for entry in entries}
    for required in ("Basic Latin", "Extended Latin", "CJK Unified Ideographs", "Bopomofo",
                     "Bopomofo Extended", "KangXi Radicals"):
        if required not in names:
            fail("%s gives no block named %r" % (source, required))
    lines = ["# Unicode 5.1 blocks of the Basic Multilingual Plane, with the names the",
             "# language guesser tests for. Made from the Unicode data's Blocks.txt;",
             "# see Blocks.txt.copyright."]
    lines += ["%04X..%04X; %s" % (first, last, name) for first, last, name in entries]
    write(output, lines)


def model(source, output):
    counts = collections.Counter()
    positions = 0
    for paragraph in re.split(r"\n\s*\n", read_text(source)):
        text = "".join(fold(ch) for ch in " ".join(paragraph.split()))
        for i in range(len(text) - 2):
            counts[text[i:i + 3]] += 1
        positions += max(0, len(text) - 2)
    usable = [(trigram, count) for trigram, count in counts.items()
              if not trigram.startswith(COMMENT_STARTS)]
    usable.sort(key=lambda entry: (-entry[1], [ord(ch) for ch in entry[0]]))
    chosen = usable[:MODEL_SIZE]
    if len(chosen) < MODEL_SIZE:
        fail("%s gives only %d trigrams" % (source, len(chosen)))
    chosen.sort(key=lambda entry: [ord(ch) for ch in entry[0]])
    write(output, ["%s\t%d" % (trigram, max(1, round(count * PARAGRAPH_LENGTH / positions)))
                   for trigram, count in chosen])


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("blocks", "model"):
        fail("usage: make_language_files.py blocks|model SOURCE OUTPUT")
    {"blocks": blocks, "model": model}[sys.argv[1]](sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
