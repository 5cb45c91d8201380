#!/usr/bin/env python3
"""Runs check-markdown.py's check over made-up Markdown files in a temporary
tree and compares the faults it names with the ones each file must give.
Exits 1 on a difference.

Usage: check-markdown-test.py
"""

import os
import runpy
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
# The checker's functions, read from its file (its name is no module name).
check = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "check-markdown.py")))

LONG = "word " * 41  # 205 characters

# (what, the file's text, the lines named as faults). Every file lives in
# docs/ of a tree that also holds docs/other.md and src/code.h.
CASES = [
    ("short prose and links that resolve", """# Title

Text with [a page](other.md), [a heading of it](other.md#part), [a folder](../src/),
[code](../src/code.h), [this page's heading](#title), [a site](https://example.org/x) and
[mail](mailto:a@example.org).

[ref]: other.md
""", []),
    ("a long line of prose, of a list item and of a table row", f"""# Title

{LONG}
- {LONG}

| a | b |
|---|---|
| {LONG} | x |
""", [3, 4, 8]),
    ("long lines inside code are code", f"""# Title

```
{LONG}
```

~~~sh
{LONG}
~~~

    {LONG}

- an item:

      {LONG}
""", []),
    ("links that name no file", """# Title

[gone](missing.md), [gone too](../src/none.h#x) and ![picture](pic.png)

[ref]: nowhere/file.md
""", [3, 3, 3, 5]),
    ("a link inside a code span is not a link", """# Title

`[not a link](missing.md)` but [this one](missing.md) is
""", [3]),
    ("a fence closes only with its own marker", f"""# Title

```
~~~
{LONG}
```
{LONG}
""", [7]),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        os.makedirs(os.path.join(root, "src"))
        open(os.path.join(root, "docs", "other.md"), "w").write("# Other\n\n## Part\n")
        open(os.path.join(root, "src", "code.h"), "w").write("int x;\n")
        for index, (what, text, expected) in enumerate(CASES):
            path = os.path.join(root, "docs", f"case{index}.md")
            with open(path, "w") as out:
                out.write(text)
            faults = check.check_file(path, root)
            lines = [int(fault.split(":")[1]) for fault in faults]
            if lines != expected:
                failures += 1
                print(f"{what}: expected faults on lines {expected}, got {lines}")
                for fault in faults:
                    print("   ", fault)
            os.remove(path)
        # The whole-tree walk finds the files and skips build folders.
        os.makedirs(os.path.join(root, "build", "x"))
        open(os.path.join(root, "build", "x", "bad.md"), "w").write(LONG + "\n")
        found = sorted(os.path.relpath(p, root) for p in check.markdown_files(root))
        if found != ["docs/other.md"]:
            failures += 1
            print(f"the walk found {found}, expected only docs/other.md")
    if failures:
        print(f"{failures} case(s) of check-markdown.py differ")
        return 1
    print(f"check-markdown.py: {len(CASES)} cases as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
