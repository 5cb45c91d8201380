#!/usr/bin/env python3
"""Writes the word segmenter's three dictionaries from python3-jieba's data.

    make_jieba_files.py dict SOURCE OUTPUT   main dictionary "word freq tag"
    make_jieba_files.py hmm FOLDER OUTPUT    hidden-Markov-model tables
    make_jieba_files.py user SOURCE OUTPUT   user dictionary, copied

The main dictionary keeps the words of the package's dict.txt that occur at
least MIN_FREQUENCY times, and every single character. The model tables are
read as data from the package's pickled tables (start, transition and
emission log probabilities of the states B, E, M, S) and written one value
a line:

    start STATE LOGP
    trans FROM TO LOGP
    emit STATE CHARACTER LOGP

Numbers are written so that they read back to the same double.
"""
import os
import pickle
import sys

MIN_FREQUENCY = 5
STATES = "BEMS"


def write_dict(source, output):
    with open(source, encoding="utf-8") as lines, open(output, "w", encoding="utf-8") as out:
        for line in lines:
            parts = line.split()
            if len(parts) < 2:
                continue
            if len(parts[0]) == 1 or int(parts[1]) >= MIN_FREQUENCY:
                out.write(" ".join(parts) + "\n")


class TableUnpickler(pickle.Unpickler):
    """Reads plain dictionaries, strings and numbers only: a table that
    names any class or function is refused instead of run."""

    def find_class(self, module, name):
        raise pickle.UnpicklingError("the table names %s.%s" % (module, name))


def load_table(folder, name):
    with open(os.path.join(folder, name), "rb") as table:
        return TableUnpickler(table).load()


def write_hmm(folder, output):
    start = load_table(folder, "prob_start.p")
    trans = load_table(folder, "prob_trans.p")
    emit = load_table(folder, "prob_emit.p")
    with open(output, "w", encoding="utf-8") as out:
        out.write("# start STATE LOGP / trans FROM TO LOGP / emit STATE CHARACTER LOGP\n")
        for state in STATES:
            out.write("start %s %r\n" % (state, float(start[state])))
        for source in STATES:
            for target, value in sorted(trans.get(source, {}).items()):
                out.write("trans %s %s %r\n" % (source, target, float(value)))
        for state in STATES:
            for char, value in sorted(emit.get(state, {}).items()):
                if len(char) == 1 and not char.isspace():
                    out.write("emit %s %s %r\n" % (state, char, float(value)))


def copy_user(source, output):
    with open(source, encoding="utf-8") as lines, open(output, "w", encoding="utf-8") as out:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                out.write(line.strip() + "\n")


def main(argv):
    if len(argv) != 4 or argv[1] not in ("dict", "hmm", "user"):
        sys.exit(__doc__)
    kind, source, output = argv[1:]
    {"dict": write_dict, "hmm": write_hmm, "user": copy_user}[kind](source, output)


if __name__ == "__main__":
    main(sys.argv)
