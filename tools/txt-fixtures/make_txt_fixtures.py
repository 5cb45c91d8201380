#!/usr/bin/python3
"""Writes the plain-text engine's fixture books and the segmenter's expected
cuts into tests/data/txt/.

The texts are the project's own (texts/): Chinese prose in simplified
characters with 第n章 headings, in traditional characters with 第n回 headings,
and English prose. Each book is encoded with iconv:

  river-gb18030.txt       simplified prose, GB 18030, LF
  river-crlf-gb18030.txt  the same with CR LF line ends
  river-utf8.txt          UTF-8 without a mark
  river-utf8-mark.txt     UTF-8 with the mark EF BB BF
  river-utf16be.txt       UTF-16 big-endian with its mark
  river-utf16le.txt       UTF-16 little-endian with its mark
  mountain-big5.txt       traditional prose, Big5
  mountain-gb18030.txt    the same in GB 18030
  field-notes.txt         English prose (ASCII)
  undecodable-gb18030.txt simplified prose with one line holding 81 20,
                          which GB 18030 cannot decode
  blank-end-gb18030.txt   the first chapter followed by blank lines, the
                          last without a line feed

segmenter-cuts.txt holds, for each line of texts/segmenter-sentences.txt,
the words python3-jieba cuts it into (HMM on) with the segmenter's own
dictionaries (made by resources/jieba/make_jieba_files.py), separated by
tabs. The package's segmenter runs only here; its output is committed.

    /usr/bin/python3 make_txt_fixtures.py [OUTPUT_FOLDER]   (Debian's interpreter,
    which has python3-jieba)
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "resources", "jieba"))
import make_jieba_files  # noqa: E402

JIEBA_DATA = "/usr/lib/python3/dist-packages/jieba"


def text(name):
    with open(os.path.join(HERE, "texts", name), encoding="utf-8") as source:
        return source.read()


def iconv(data, encoding):
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", encoding], input=data.encode("utf-8"),
                          check=True, capture_output=True).stdout


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def books(folder):
    river = text("river-town.txt")
    mountain = text("mountain-inn.txt")
    write(folder, "river-gb18030.txt", iconv(river, "GB18030"))
    write(folder, "river-crlf-gb18030.txt", iconv(river.replace("\n", "\r\n"), "GB18030"))
    write(folder, "river-utf8.txt", iconv(river, "UTF-8"))
    write(folder, "river-utf8-mark.txt", b"\xef\xbb\xbf" + iconv(river, "UTF-8"))
    write(folder, "river-utf16be.txt", b"\xfe\xff" + iconv(river, "UTF-16BE"))
    write(folder, "river-utf16le.txt", b"\xff\xfe" + iconv(river, "UTF-16LE"))
    write(folder, "mountain-big5.txt", iconv(mountain, "BIG5"))
    write(folder, "mountain-gb18030.txt", iconv(mountain, "GB18030"))
    write(folder, "field-notes.txt", iconv(text("field-notes.txt"), "ASCII"))
    lines = iconv(river, "GB18030").split(b"\n")
    # The fourth paragraph of the first chapter gets a byte pair no GB 18030
    # character has, in the middle of the line.
    target = 6
    middle = len(lines[target]) // 2 & ~1
    lines[target] = lines[target][:middle] + b"\x81\x20" + lines[target][middle:]
    write(folder, "undecodable-gb18030.txt", b"\n".join(lines))
    first = river.split("第二章")[0].rstrip("\n")
    write(folder, "blank-end-gb18030.txt", iconv(first + "\n\n  \n\n\u3000\n   ", "GB18030"))


def cuts(folder):
    import jieba
    with tempfile.TemporaryDirectory() as work:
        dictionary = os.path.join(work, "jieba.dict.small.utf8")
        user = os.path.join(work, "user.dict.utf8")
        make_jieba_files.write_dict(os.path.join(JIEBA_DATA, "dict.txt"), dictionary)
        make_jieba_files.copy_user(os.path.join(ROOT, "resources", "jieba", "user.dict.txt"), user)
        tokenizer = jieba.Tokenizer(dictionary=dictionary)
        tokenizer.tmp_dir = work
        tokenizer.initialize()
        tokenizer.load_userdict(user)
        out = []
        for line in text("segmenter-sentences.txt").splitlines():
            if line:
                out.append("\t".join(tokenizer.cut(line, HMM=True)))
    write(folder, "segmenter-cuts.txt", ("\n".join(out) + "\n").encode("utf-8"))


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(ROOT, "tests", "data", "txt")
    os.makedirs(folder, exist_ok=True)
    books(folder)
    cuts(folder)


if __name__ == "__main__":
    main(sys.argv)
