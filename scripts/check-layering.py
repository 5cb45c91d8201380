#!/usr/bin/env python3
"""Checks that no library includes a header of a library above it.

The libraries stand in layers, from the bottom: the crypto library; the
foundation (with the Unicode tables and the platform layer beside it); the
stream filters; the package container; the rendering back end and the layout
library; the DRUX schema machinery; the format kits (DRUX, PDF, EPUB); the
SDK; the application's shared logic, the command-line programs' inputs, the
application's search screen, the application's proxies of the SDK's facade
and the transfer service; the transfer screens. A library may
include its own headers and those of libraries in lower layers. Two
libraries of one layer are peers and include neither one another.

Every quoted #include of a library's sources is resolved the way the
compiler finds it (the including file's folder first, then the include
folders the libraries export) and the header's library is looked up by its
folder. Tests, tools, benchmarks and fuzz targets stand above every library
and are not checked.

Usage: check-layering.py [SOURCE-ROOT]. Prints each upward or sideways
include as FILE:LINE and exits 1 when there is one.
"""

import os
import re
import sys

# (folder, library, layer); the longest folder that holds a file names its
# library.
LIBRARIES = [
    ("engine/crypto", "lectra_crypto", 0),
    ("engine/foundation", "lectra_foundation", 10),
    ("resources/unicode", "lectra_unicode51", 10),
    ("platform", "lectra_platform", 10),
    ("engine/filter", "lectra_filter", 15),
    ("engine/package", "lectra_package", 20),
    ("engine/render", "lectra_render", 30),
    ("engine/reflow", "lectra_reflow", 30),
    ("engine/drux/schema", "lectra_drux_schema", 40),
    ("engine/drux", "lectra_drux", 45),
    ("engine/pdf", "lectra_pdf", 45),
    ("engine/epub", "lectra_epub", 45),
    ("engine/txt", "lectra_txt", 45),
    ("OrvelKit", "lectra_orvelkit", 50),
    ("Ferrylink/service", "lectra_ferrylink", 60),
    ("Ferrylink/screens", "lectra_ferrylink_screens", 65),
    ("app/shared", "lectra_app_shared", 60),
    ("app/cli", "lectra_app_cli", 60),
    ("app/search", "lectra_app_search", 60),
    ("app/shell/sdk", "lectra_app_sdk", 60),
    ("app/shell", "lectra_app_shell", 70),
]

# The folders the libraries export for #include "...", in the order the
# compiler would search them.
INCLUDE_ROOTS = ["engine", "resources", "platform", "OrvelKit/include", "OrvelKit/Source", "Ferrylink/service",
                 "Ferrylink/screens", "app"]

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp", ".mm")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def library_of(relative_path):
    best = None
    for folder, library, layer in LIBRARIES:
        if relative_path == folder or relative_path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, library, layer)
    return best


def resolve(root, including_dir, name):
    candidates = [os.path.join(including_dir, name)]
    candidates += [os.path.join(root, include_root, name) for include_root in INCLUDE_ROOTS]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.normpath(candidate), root)
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    checked = 0
    for folder, _, _ in LIBRARIES:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, file_name)
                relative = os.path.relpath(path, root)
                owner = library_of(relative)
                if owner is None or owner[0] != folder:
                    # A file of a longer folder is checked when that folder is walked.
                    continue
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE_LINE.match(line)
                        if not match:
                            continue
                        target = resolve(root, directory, match.group(1))
                        if target is None:
                            continue
                        target_owner = library_of(target)
                        if target_owner is None or target_owner[1] == owner[1]:
                            continue
                        if target_owner[2] >= owner[2]:
                            where = "above" if target_owner[2] > owner[2] else "beside"
                            faults.append(f"{relative}:{number}: {owner[1]} includes \"{match.group(1)}\" of "
                                          f"{target_owner[1]}, a library {where} it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the library layers (scripts/check-layering.py)")
        return 1
    if checked == 0:
        print(f"no library sources found under {root}")
        return 1
    print(f"library layers: {checked} files checked, every include goes downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
