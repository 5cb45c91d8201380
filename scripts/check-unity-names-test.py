#!/usr/bin/env python3
"""Runs check-unity-names.py over the fixture sources of
tests/data/unity-names, listed in a unity batch of a made-up build folder in
each order the table gives, and compares what it reports with what each
order must give. Exits 1 on a difference.

Usage: check-unity-names-test.py
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "data", "unity-names")

# The files of the batch, in order, and the reports expected: (kind of
# clash, name, file of the report's first place).
CASES = [
    ("a reader before its caller", ["Reader.cpp", "Caller.cpp"],
     {("type", "Tally", "Reader.cpp"), ("hides", "ReadBytes", "Reader.cpp")}),
    ("the caller before the reader: nothing is hidden", ["Caller.cpp", "Reader.cpp"],
     {("type", "Tally", "Caller.cpp")}),
    ("calls that no anonymous function can hide", ["Reader.cpp", "Harmless.cpp"], set()),
    ("an overload whose extra parameter has a default", ["Piece.cpp", "PieceTyped.cpp"],
     {("function", "Piece", "Piece.cpp")}),
    ("the same, the other way round", ["PieceTyped.cpp", "Piece.cpp"],
     {("function", "Piece", "PieceTyped.cpp")}),
    ("an overload no call confuses", ["Piece.cpp", "PieceCounted.cpp"], set()),
]


def reports(files):
    with tempfile.TemporaryDirectory() as build:
        with open(os.path.join(build, "CMakeCache.txt"), "w", encoding="utf-8") as cache:
            cache.write("CMAKE_HOME_DIRECTORY:INTERNAL=%s\n" % os.path.abspath(FIXTURES))
        folder = os.path.join(build, "unity", "fixture")
        os.makedirs(folder)
        with open(os.path.join(folder, "unity_0.cxx"), "w", encoding="utf-8") as batch:
            batch.write("".join('#include "%s"\n' % name for name in files))
        run = subprocess.run([sys.executable, os.path.join(HERE, "check-unity-names.py"), build],
                             capture_output=True, text=True)
    found = set()
    for line in run.stdout.splitlines():
        words = line.split()
        # "fixture: <kind> <name> ... at <file>:<line> ..."
        kind = "hides" if " hides " in line else words[1]
        place = next(w for w in words if ".cpp:" in w)
        found.add((kind, words[2], os.path.basename(place.split(":")[0])))
    return run.returncode, found


def main():
    failures = 0
    for what, files, expected in CASES:
        code, found = reports(files)
        if found != expected or code != (1 if expected else 0):
            print("%s: expected %s (exit %d), got %s (exit %d)" %
                  (what, sorted(expected), 1 if expected else 0, sorted(found), code))
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
