#!/usr/bin/env python3
"""Checks the Markdown files of the tree: line lengths and relative links.

Every *.md file under the source root (outside build folders, .git and the
fuzz corpora) is read. A line longer than 200 characters outside a code block
(fenced with ``` or ~~~, or indented by four spaces after a blank line, also
inside a list item) is a
fault: prose wraps at about 100 columns, and a long explanation becomes a
paragraph under a heading. A relative link, inline `[text](target)` or a
reference definition `[name]: target`, must name a file or folder that exists
(its #fragment is not checked); links with a scheme (http:, mailto:) and
links to a fragment of the same page are not followed.

Usage: check-markdown.py [SOURCE-ROOT]. Prints each fault as FILE:LINE and
exits 1 when there is one.
"""

import os
import re
import sys

MAX_LINE = 200
SKIPPED_FOLDERS = {".git", "build", "corpus", "node_modules"}
FENCE = re.compile(r"^\s{0,3}(```|~~~)")
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def markdown_files(root):
    for directory, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS and not f.startswith("build"))
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(directory, name)


def link_targets(line):
    text = CODE_SPAN.sub("", line)
    for match in INLINE_LINK.finditer(text):
        yield match.group(1)
    match = REFERENCE.match(text)
    if match:
        yield match.group(1)


def check_file(path, root):
    faults = []
    relative = os.path.relpath(path, root)
    with open(path, encoding="utf-8", errors="replace") as source:
        lines = source.read().split("\n")
    fence = None
    previous_blank = True
    in_indented = False
    for number, line in enumerate(lines, 1):
        fence_match = FENCE.match(line)
        if fence is not None:
            if fence_match and fence_match.group(1) == fence:
                fence = None
            previous_blank = False
            continue
        if fence_match:
            fence = fence_match.group(1)
            continue
        blank = line.strip() == ""
        indented = line.startswith("    ") or line.startswith("\t")
        if indented and (previous_blank or in_indented):
            in_indented = True
        elif not blank:
            in_indented = False
        previous_blank = blank
        if in_indented:
            continue
        if len(line) > MAX_LINE:
            faults.append(f"{relative}:{number}: line of {len(line)} characters (at most {MAX_LINE})")
        for target in link_targets(line):
            if target.startswith("#") or SCHEME.match(target):
                continue
            file_part = target.split("#", 1)[0].split("?", 1)[0]
            if not file_part:
                continue
            if file_part.startswith("/"):
                resolved = os.path.join(root, file_part.lstrip("/"))
            else:
                resolved = os.path.join(os.path.dirname(path), file_part)
            if not os.path.exists(resolved):
                faults.append(f"{relative}:{number}: link to {target}, which names no file")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    checked = 0
    for path in markdown_files(root):
        checked += 1
        faults += check_file(path, root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in the Markdown files (scripts/check-markdown.py)")
        return 1
    if checked == 0:
        print(f"no Markdown files found under {root}")
        return 1
    print(f"markdown: {checked} files checked, no long line and no broken link")
    return 0


if __name__ == "__main__":
    sys.exit(main())
