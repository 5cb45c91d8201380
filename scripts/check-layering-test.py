#!/usr/bin/env python3
"""Runs check-layering.py's check over a made-up tree and target manifest in
a temporary folder: the clean tree must pass, and each change of it must
give the faults named for it, no more and no fewer; and over the manifest
cmake/LectraTargetManifest.cmake writes for a small project. Exits 1 on a
difference.

Usage: check-layering-test.py [cmake]
"""

import copy
import json
import os
import runpy
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check-layering.py")
# The checker's functions, read from its file (its name is no module name).
check = types.SimpleNamespace(**runpy.run_path(SCRIPT))

# The clean tree: two engine libraries, an SDK with role folders and public
# headers, a program above it, and a tool library beside.
FILES = {
    "engine/base/Base.h": "",
    "engine/base/Base.cpp": '#include "base/Base.h"\n#include <vector>\n',
    "engine/mid/Mid.h": '#include "base/Base.h"\n',
    "engine/mid/Mid.cpp": '#include "Mid.h"\n#include "MidVersion.h"\n',
    "OrvelKit/include/orvelkit/Kit.h": '#include "orvelkit/Style.h"\n',
    "OrvelKit/include/orvelkit/Style.h": "",
    "OrvelKit/Source/scene/Scene.h": '#include "controller/Controller.h"\n',
    "OrvelKit/Source/scene/Scene.cpp": '#include "scene/Scene.h"\n#include "orvelkit/Kit.h"\n',
    "OrvelKit/Source/controller/Controller.h": '#include "views/View.h"\n',
    "OrvelKit/Source/controller/Controller.cpp": '#include "controller/Controller.h"\n',
    "OrvelKit/Source/views/View.h": '#include "mid/Mid.h"\n',
    "OrvelKit/Source/views/View.cpp": '#include "views/View.h"\n',
    "OrvelKit/Source/engines/base/Engine.h": '#include "base/Base.h"\n',
    "OrvelKit/Source/engines/txt/TxtEngine.cpp": '#include "engines/base/Engine.h"\n',
    "app/App.cpp": '#include "orvelkit/Kit.h"\n#include <zlib.h>\n#include "AppWindow.h"\n',
    "app/AppWindow.h": "",
    "tools/gen/Gen.h": "",
    "tools/gen/Gen.cpp": '#include "Gen.h"\n#include "views/View.h"\n',
    "tools/gen/GenMain.cpp": '#include "Gen.h"\n',
    # Outside the tree: a package's header folder (a system folder, which
    # the compiler searches after the tree's, wherever it stands in the
    # list), and the build folder, with a source and a header it writes.
    "../system/zlib.h": "",
    "../system/orvelkit/Kit.h": "",
    "build/base/Tables.cpp": '#include "nowhere.h"\n',
    "build/mid/MidVersion.h": '#include "nowhere.h"\n',
}

ENGINE = ["engine"]
SDK = ["OrvelKit/Source", "OrvelKit/include", "engine"]


def target(name, kind, folder, sources, includes, links=(), interface=()):
    return {"name": name, "type": kind, "source_dir": folder, "sources": sources,
            "include_dirs": includes, "link_libraries": list(links), "interface_link_libraries": list(interface)}


TARGETS = [
    target("lectra_base", "STATIC_LIBRARY", "engine/base", ["Base.cpp", "build/base/Tables.cpp"], ENGINE),
    target("lectra_mid", "STATIC_LIBRARY", "engine/mid", ["Mid.cpp"], ENGINE + ["build/mid"],
           ["lectra_base"], ["lectra_base"]),
    target("lectra_kit", "STATIC_LIBRARY", "OrvelKit",
           ["Source/scene/Scene.cpp", "Source/controller/Controller.cpp", "Source/views/View.cpp",
            "Source/engines/txt/TxtEngine.cpp"], SDK, ["lectra_mid"], ["lectra_mid"]),
    target("lectra_kit_internal", "INTERFACE_LIBRARY", "OrvelKit", [], ["OrvelKit/Source"],
           interface=["lectra_kit"]),
    # A program: links are written as CMake holds them, with the marker of a
    # link made from another folder.
    target("lectra", "EXECUTABLE", "app", ["App.cpp"], ["../system", "OrvelKit/Source", "OrvelKit/include", "engine"],
           ["::@(0x5581)", "lectra_kit", "::@"]),
    target("lectra_gen", "STATIC_LIBRARY", "tools/gen", ["Gen.cpp"], ["tools/gen"] + SDK,
           ["lectra_kit_internal"], ["lectra_kit_internal"]),
    target("gen", "EXECUTABLE", "tools/gen", ["GenMain.cpp"], ["tools/gen"] + SDK, ["lectra_gen"]),
]


def include(path, name):
    def change(files, targets):
        files[path] += f'#include "{name}"\n'
    return change


def add_file(path, text=""):
    def change(files, targets):
        files[path] = text
    return change


def add_target(*arguments, **keywords):
    def change(files, targets):
        targets[arguments[0]] = target(*arguments, **keywords)
    return change


def edit_target(name, key, *values):
    def change(files, targets):
        targets[name][key] += list(values)
    return change


def both(*changes):
    def change(files, targets):
        for one in changes:
            one(files, targets)
    return change


KIT = "OrvelKit/Source"
# (what, the change of the clean tree, the faults as (place, rule)).
CASES = [
    ("the clean tree", both(), []),
    ("a view including a controller", include(f"{KIT}/views/View.cpp", "controller/Controller.h"),
     [(f"{KIT}/views/View.cpp:2", "never"), (f"{KIT}/", "role-cycle")]),
    ("an engine including a view", include(f"{KIT}/engines/txt/TxtEngine.cpp", "views/View.h"),
     [(f"{KIT}/engines/txt/TxtEngine.cpp:2", "never")]),
    ("a role cycle", include(f"{KIT}/controller/Controller.cpp", "scene/Scene.h"),
     [(f"{KIT}/", "role-cycle")]),
    ("a library including a header of a library it does not link", include("engine/base/Base.cpp", "mid/Mid.h"),
     [("engine/base/Base.cpp:3", "unlinked")]),
    ("an unresolvable include", include("engine/mid/Mid.cpp", "mid/Gone.h"),
     [("engine/mid/Mid.cpp:3", "unresolved")]),
    ("an unresolvable include in a header no source reaches", add_file("engine/mid/Old.h", '#include "Gone.h"\n'),
     [("engine/mid/Old.h:1", "unresolved")]),
    ("an include found in two folders", add_file("engine/Mid.h"),
     [("engine/mid/Mid.cpp:1", "ambiguous")]),
    ("a manifest that lists no source of the product", lambda files, targets: [
        t.update(sources=[]) for t in targets.values() if not t["source_dir"].startswith("tools")],
     [("lectra-targets.json", "no-sources")]),
    ("a package header included with quotes", include("app/App.cpp", "zlib.h"),
     [("app/App.cpp:4", "outside-tree")]),
    ("a header of the tree included with angle brackets", add_file("engine/mid/Mid.cpp", "#include <base/Base.h>\n"),
     [("engine/mid/Mid.cpp:1", "angled")]),
    ("a header in no library's folder", both(add_file("engine/Loose.h"), include("engine/mid/Mid.cpp", "Loose.h")),
     [("engine/mid/Mid.cpp:3", "no-owner")]),
    ("the program including an internal header of the SDK", include("app/App.cpp", "views/View.h"),
     [("app/App.cpp:4", "app-sdk")]),
    ("a public header of the SDK including an engine header", include("OrvelKit/include/orvelkit/Style.h",
                                                                       "base/Base.h"),
     [("OrvelKit/include/orvelkit/Style.h:1", "facade")]),
    ("a product library linking a tools target, privately",
     both(edit_target("lectra_mid", "link_libraries", "lectra_gen"),
          edit_target("lectra_mid", "interface_link_libraries", "$<LINK_ONLY:lectra_gen>")),
     [("engine/mid/CMakeLists.txt", "tool-link"), ("OrvelKit/CMakeLists.txt", "tool-link"),
      ("OrvelKit/CMakeLists.txt", "tool-link"), ("app/CMakeLists.txt", "tool-link")]),
    ("a link cycle", edit_target("lectra_base", "link_libraries", "lectra_mid"),
     [("engine/base/CMakeLists.txt", "link-cycle")]),
    ("a folder holding two libraries",
     both(add_file("engine/base/Extra.cpp"),
          add_target("lectra_extra", "STATIC_LIBRARY", "engine/base", ["Extra.cpp"], ENGINE, ["lectra_base"])),
     [("engine/base/", "two-libraries")]),
    ("a library compiling a file in the folder of a library nested in its own",
     both(add_file("engine/mid/sub/Sub.cpp"), add_file("engine/mid/sub/Trees.cpp"),
          add_target("lectra_sub", "STATIC_LIBRARY", "engine/mid/sub", ["Sub.cpp"], ENGINE),
          edit_target("lectra_mid", "link_libraries", "lectra_sub"), edit_target("lectra_mid", "sources", "sub/Trees.cpp")),
     [("engine/mid/sub/", "two-libraries")]),
    ("a program in the folder of a library it does not link",
     both(add_file("engine/mid/Dump.cpp"),
          add_target("mid-dump", "EXECUTABLE", "engine/mid", ["Dump.cpp"], ENGINE, ["lectra_base"])),
     [("engine/mid/", "two-libraries")]),
    ("a library's source outside its folder",
     both(add_file("engine/base/More.cpp"), edit_target("lectra_mid", "sources", "../base/More.cpp")),
     [("engine/base/", "outside-folder")]),
    ("a library's folder inside another's that does not link it",
     both(add_file("engine/mid/sub/Sub.cpp"),
          add_target("lectra_sub", "STATIC_LIBRARY", "engine/mid/sub", ["Sub.cpp"], ENGINE)),
     [("engine/mid/sub/", "nested")]),
]


def write_tree(base, files, targets):
    """Writes the files below base/tree and returns the manifest, as the
    configure step writes it: absolute paths, lists one item a line."""
    root = os.path.join(base, "tree")
    for path, text in files.items():
        full = os.path.normpath(os.path.join(root, path))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)
    entries = []
    for entry in targets.values():
        folder = os.path.join(root, entry["source_dir"])
        sources = [os.path.join(root, s) if s.startswith("build/") else os.path.join(folder, s)
                   for s in entry["sources"]]
        includes = [os.path.normpath(os.path.join(root, i)) for i in entry["include_dirs"]]
        entries.append({"name": entry["name"], "type": entry["type"], "source_dir": folder,
                        "sources": "\n".join(sources), "include_dirs": "\n".join(includes),
                        "link_libraries": "\n".join(entry["link_libraries"]),
                        "interface_link_libraries": "\n".join(entry["interface_link_libraries"])})
    return {"source_dir": root, "binary_dir": os.path.join(root, "build"), "targets": entries}


def faults_of(manifest):
    found = []
    for fault in check.Check(manifest).run():
        place, rest = fault.split(": [", 1)
        found.append((place, rest.split("]", 1)[0]))
    return sorted(found)


# A small CMake project for the manifest itself: a library in another
# folder whose include folder reaches the program's sources only through
# the link, a private link to a tool made from another folder (CMake marks
# such a link and passes it on as $<LINK_ONLY:...>), and the sources
# replaced after the manifest is written, as the unity batches do.
PROJECT = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(Manifest LANGUAGES CXX)
include(MANIFEST)
add_subdirectory(lib)
add_subdirectory(mid)
add_subdirectory(tools)
add_subdirectory(app)
lectra_target_manifest(${PROJECT_BINARY_DIR}/lectra-targets.json m_base m_mid m_tool m_app)
file(WRITE ${PROJECT_BINARY_DIR}/unity.cxx "")
set_property(TARGET m_mid PROPERTY SOURCES ${PROJECT_BINARY_DIR}/unity.cxx)
""",
    "lib/CMakeLists.txt": """add_library(m_base STATIC Base.cpp)
target_include_directories(m_base PUBLIC ${PROJECT_SOURCE_DIR})
""",
    "lib/Base.cpp": "",
    "lib/Base.h": "",
    "mid/CMakeLists.txt": "add_library(m_mid STATIC Mid.cpp ../lib/Extra.cpp)\ntarget_link_libraries(m_mid PUBLIC m_base)\n",
    "mid/Mid.cpp": '#include "lib/Base.h"\n',
    "lib/Extra.cpp": "",
    "tools/CMakeLists.txt": "add_library(m_tool STATIC Tool.cpp)\ntarget_link_libraries(m_mid PRIVATE m_tool)\n",
    "tools/Tool.cpp": "",
    "app/CMakeLists.txt": "add_executable(m_app App.cpp)\ntarget_link_libraries(m_app PRIVATE m_mid)\n",
    "app/App.cpp": '#include "lib/Base.h"\n',
}
PROJECT_FAULTS = [("lib/", "outside-folder"), ("mid/CMakeLists.txt", "tool-link"),
                  ("app/CMakeLists.txt", "tool-link")]


def check_manifest(cmake):
    """Configures the small project with cmake/LectraTargetManifest.cmake and
    checks the manifest it writes; returns the number of differences."""
    module = os.path.join(HERE, "..", "cmake", "LectraTargetManifest.cmake")
    with tempfile.TemporaryDirectory() as base:
        root = os.path.join(base, "tree")
        for path, text in PROJECT.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as out:
                out.write(text.replace("MANIFEST", module))
        build = os.path.join(base, "build")
        run = subprocess.run([cmake, "-S", root, "-B", build], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"the small project does not configure:\n{run.stdout}{run.stderr}")
            return 1
        with open(os.path.join(build, "lectra-targets.json")) as manifest_file:
            manifest = json.load(manifest_file)
        found = faults_of(manifest)
        if found != sorted(PROJECT_FAULTS):
            print(f"the manifest of the small project: expected {sorted(PROJECT_FAULTS)}, got {found}")
            for fault in check.Check(manifest).run():
                print("   ", fault)
            return 1
    return 0


def main():
    failures = check_manifest(sys.argv[1] if len(sys.argv) > 1 else "cmake")
    for what, change, expected in CASES:
        files = dict(FILES)
        targets = {t["name"]: copy.deepcopy(t) for t in TARGETS}
        change(files, targets)
        with tempfile.TemporaryDirectory() as base:
            manifest = write_tree(base, files, targets)
            found = faults_of(manifest)
            if found != sorted(expected):
                failures += 1
                print(f"{what}: expected {sorted(expected)}, got {found}")
                for fault in check.Check(manifest).run():
                    print("   ", fault)
            if what == "the clean tree" or what == "a role cycle":
                # The command itself: the exit status, and the role graph it prints.
                path = os.path.join(base, "lectra-targets.json")
                with open(path, "w") as out:
                    json.dump(manifest, out)
                run = subprocess.run([sys.executable, SCRIPT, "--targets", path], capture_output=True, text=True)
                status = 0 if not expected else 1
                if run.returncode != status or "  scene -> controller(1)" not in run.stdout:
                    failures += 1
                    print(f"{what}: the command exited {run.returncode}, expected {status}; it printed:")
                    print(run.stdout)
    if failures:
        print(f"{failures} case(s) of check-layering.py differ")
        return 1
    print("check-layering.py: every case as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
