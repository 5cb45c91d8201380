#!/usr/bin/env python3
"""Runs cmake/LectraListTestGroups.cmake on made-up GoogleTest executables
(a script that prints a listing and writes its JSON form, each test with its
file) and compares the CTest groups it writes with the groups each listing
must give: their names, the tests each runs and their labels. Exits 1 on a
difference.

Usage: test-groups-test.py [cmake]
"""

import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "cmake", "LectraListTestGroups.cmake")
CMAKE = sys.argv[1] if len(sys.argv) > 1 else "cmake"
THREADS = "*Thread*|Locks.*"

# A listing: (suite, file, tests) in the executable's order. The groups
# expected: (name, tests, labelled "threads").
CASES = [
    ("the suites of one file make one group, in their order",
     [("Alpha", "a.cpp", ["One", "Two"]), ("Beta", "a.cpp", ["Three"])], False,
     [("Alpha+Beta", ["Alpha.One", "Alpha.Two", "Beta.Three"], False)]),
    ("another file's suite between them parts them",
     [("Alpha", "a.cpp", ["One"]), ("Gamma", "b.cpp", ["Two"]), ("Beta", "a.cpp", ["Three"])], False,
     [("Alpha", ["Alpha.One"], False), ("Gamma", ["Gamma.Two"], False), ("Beta", ["Beta.Three"], False)]),
    ("thread tests form the file's second group, labelled",
     [("Alpha", "a.cpp", ["One", "ThreadsMeet"]), ("Locks", "a.cpp", ["Hold"]), ("Beta", "a.cpp", ["Two"]),
      ("Gamma", "b.cpp", ["Three"])], False,
     [("Alpha+Beta", ["Alpha.One", "Beta.Two"], False),
      ("Alpha+Locks:threads", ["Alpha.ThreadsMeet", "Locks.Hold"], True),
      ("Gamma", ["Gamma.Three"], False)]),
    ("the ThreadSanitizer build registers only the thread groups",
     [("Alpha", "a.cpp", ["One", "ThreadsMeet"]), ("Locks", "a.cpp", ["Hold"]), ("Gamma", "b.cpp", ["Three"])],
     True,
     [("Alpha+Locks:threads", ["Alpha.ThreadsMeet", "Locks.Hold"], True)]),
    ("disabled tests and suites run nowhere",
     [("Alpha", "a.cpp", ["One", "DISABLED_Two"]), ("DISABLED_Beta", "a.cpp", ["Three"]),
      ("Gamma", "a.cpp", ["DISABLED_Four"]), ("Delta", "a.cpp", ["Five"])], False,
     [("Alpha+Delta", ["Alpha.One", "Delta.Five"], False)]),
    ("a name that would pass 80 characters starts another group",
     [("S%02d%s" % (n, "x" * 16), "many.cpp", ["T"]) for n in range(6)], False,
     [("+".join("S%02d%s" % (n, "x" * 16) for n in range(4)),
       ["S%02d%s.T" % (n, "x" * 16) for n in range(4)], False),
      ("S04xxxxxxxxxxxxxxxx+S05xxxxxxxxxxxxxxxx", ["S04xxxxxxxxxxxxxxxx.T", "S05xxxxxxxxxxxxxxxx.T"], False)]),
    ("parameterised and typed suites keep their full names",
     [("Sizes/Grid", "g.cpp", ["Fits/0", "Fits/1"]), ("Typed/0", "g.cpp", ["Holds"]),
      ("Typed/1", "g.cpp", ["Holds"])], False,
     [("Sizes/Grid+Typed/0+Typed/1", ["Sizes/Grid.Fits/0", "Sizes/Grid.Fits/1", "Typed/0.Holds",
                                      "Typed/1.Holds"], False)]),
]


def groups(work, listing, threads_only):
    text = "Running main() from gtest_main.cc\n"
    suites = []
    for suite, file, tests in listing:
        text += suite + ".\n" + "".join("  %s\n" % test for test in tests)
        suites.append({"name": suite, "tests": len(tests),
                       "testsuite": [{"name": test, "file": file, "line": 1} for test in tests]})
    with open(os.path.join(work, "listing.txt"), "w", encoding="utf-8") as out:
        out.write(text)
    with open(os.path.join(work, "listing.json"), "w", encoding="utf-8") as out:
        json.dump({"tests": sum(s["tests"] for s in suites), "name": "AllTests", "testsuites": suites}, out)
    exe = os.path.join(work, "fake_tests")
    with open(exe, "w", encoding="utf-8") as out:
        out.write('#!/bin/sh\nfor a in "$@"; do case "$a" in --gtest_output=json:*) '
                  'cp "%s/listing.json" "${a#--gtest_output=json:}";; esac; done\n'
                  'cat "%s/listing.txt"\n' % (work, work))
    os.chmod(exe, 0o755)
    output = os.path.join(work, "groups.cmake")
    subprocess.run([CMAKE, "-DEXECUTABLE=" + exe, "-DOUTPUT=" + output, "-DTHREADS=" + THREADS,
                    "-DTHREADS_ONLY=" + ("TRUE" if threads_only else "FALSE"), "-DRUN_WITH=env|X=1",
                    "-DWORKING_DIRECTORY=" + work, "-P", SCRIPT], check=True)
    with open(output, encoding="utf-8") as made:
        written = made.read()
    found = []
    for match in re.finditer(r"add_test\(\[==\[(.*?)\]==\] \[==\[env\]==\] \[==\[X=1\]==\] \[==\[.*?\]==\] "
                             r"\[==\[--gtest_filter=(.*?)\]==\]\)\n"
                             r"set_tests_properties\(\[==\[(.*?)\]==\] PROPERTIES WORKING_DIRECTORY "
                             r"\[==\[.*?\]==\]( LABELS threads)?\)\n", written):
        if match.group(1) != match.group(3):
            found.append(("properties of another test", match.group(3)))
        found.append((match.group(1), match.group(2).split(":"), bool(match.group(4))))
    if sum(len(m.group(0)) for m in re.finditer(r"add_test.*\n.*\n", written)) != len(written):
        found.append(("unexpected text", written))
    return found


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for title, listing, threads_only, expected in CASES:
            found = groups(work, listing, threads_only)
            if found != [(name, tests, label) for name, tests, label in expected]:
                failures += 1
                print("FAILED: %s\n  expected %s\n  found    %s" % (title, expected, found))
        # A listing that fails stops the build rather than registering nothing.
        exe = os.path.join(work, "broken_tests")
        with open(exe, "w", encoding="utf-8") as out:
            out.write("#!/bin/sh\necho 'cannot start' >&2\nexit 3\n")
        os.chmod(exe, 0o755)
        run = subprocess.run([CMAKE, "-DEXECUTABLE=" + exe, "-DOUTPUT=" + os.path.join(work, "none.cmake"),
                              "-DTHREADS=", "-DTHREADS_ONLY=FALSE", "-DRUN_WITH=env", "-DWORKING_DIRECTORY=" + work,
                              "-P", SCRIPT], capture_output=True, text=True)
        if run.returncode == 0 or "cannot start" not in run.stderr or os.path.exists(os.path.join(work, "none.cmake")):
            failures += 1
            print("FAILED: a listing that fails must stop with its message\n%s" % run.stderr)
    print("%s" % ("test groups: all cases hold" if not failures else "test groups: %d case(s) failed" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
