#!/usr/bin/env python3
"""Checks the libraries' layers, folders and includes against the CMake targets.

The layers are the link lines: a library may include its own headers and
those of the libraries it links, directly or through them, and no more. The
check reads the targets from the manifest the configure step writes
(cmake/LectraTargetManifest.cmake: each target's folder, sources, include
folders and link libraries) and the sources of the tree, and fails on:

Includes of the product targets (those outside tests/, bench/, fuzz/ and
tools/), over their sources and every tree header those reach, each quoted
include resolved as the compiler finds it (the including file's folder,
then the target's include folders in order):
  unresolved     the include names no file in any of those folders
  outside-tree   it names a file outside the tree (system and package
                 headers are included with <...>)
  angled         an include with <...> names a file of the tree, which
                 would pass unchecked
  ambiguous      it names two files of the tree in different folders
  no-owner       the header lies in no library's folder
  unlinked       the header's library is neither the target nor one it
                 links
Links:
  tool-link      a product target links a target of tools/, tests/,
                 bench/ or fuzz/, directly or through its libraries
  link-cycle     product libraries that link each other in a ring
Folders (of every target outside tests/, bench/ and fuzz/; a library's
folder is the folder of its CMakeLists.txt, or, where that file defines
more than one library, the folder that holds all of one's sources):
  two-libraries  a source lies in the folder of another library than its
                 own, or two libraries have one folder
  outside-folder a source lies outside the folder of the CMakeLists.txt
                 that adds it
  nested         a library's folder lies inside another's, and the outer
                 one neither links it nor is defined by the same
                 CMakeLists.txt
The SDK's roles (the first folder under OrvelKit/Source, engines/<x> a
role of its own) and what may include what:
  never          views/ include nothing of controller/, scene/, director/;
                 engines/ nothing of views/, controller/, scene/
  facade         OrvelKit/include/orvelkit/ includes only its own headers
                 and the platform's
  app-sdk        app/ includes of the SDK name "orvelkit/..." only
  role-cycle     roles that include each other in a ring
And it fails when the manifest lists no source of the tree for the product
(no-sources): a check of nothing passes.

It prints the layers (each product library or program over the libraries
it links) and the role graph, then each fault as FILE:LINE: the include, the rule and what to
do, and exits 1 when there is one.

Usage: check-layering.py --targets BUILD/lectra-targets.json [--quiet]
"""

import argparse
import json
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp", ".cxx", ".mm")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
NON_PRODUCT = ("tests", "bench", "fuzz", "tools")
SDK_SOURCES = "OrvelKit/Source"
SDK_FACADE = "OrvelKit/include/orvelkit"
# What a role folder of the SDK never includes.
NEVER = {
    "views": ("controller", "scene", "director"),
    "engines": ("views", "controller", "scene"),
}
LINK_NAME = re.compile(r"[A-Za-z0-9_.+\-]+(?:::[A-Za-z0-9_.+\-]+)*")


def lines_of(text):
    return [line for line in text.split("\n") if line]


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


class Target:
    def __init__(self, entry, root):
        self.name = entry["name"]
        self.type = entry["type"]
        self.source_dir = os.path.relpath(os.path.normpath(entry["source_dir"]), root)
        self.sources = [os.path.normpath(os.path.join(entry["source_dir"], s)) for s in lines_of(entry["sources"])
                        if not s.startswith("$<")]
        # The compiler searches the folders given with -I in their order,
        # then the system folders: the tree's and the build folder's come
        # first, the packages' (system folders, of imported targets) after.
        ours, theirs = [], []
        for folder in lines_of(entry["include_dirs"]):
            folder = os.path.normpath(folder)
            group = ours if inside(folder, root) else theirs
            if folder not in group:
                group.append(folder)
        self.include_dirs = ours + theirs
        # What it links itself (PRIVATE, PUBLIC; an interface library has
        # only INTERFACE), and what it passes on to those that link it.
        self.raw_links = lines_of(entry["link_libraries"]) + lines_of(entry["interface_link_libraries"])
        self.raw_interface_links = lines_of(entry["interface_link_libraries"])
        top = self.source_dir.split("/")[0]
        self.kind = top if top in NON_PRODUCT else "product"
        self.folder = self.source_dir

    @property
    def library(self):
        return self.type in LIBRARY_TYPES

    @property
    def owns_folder(self):
        return self.type in LIBRARY_TYPES and self.type != "INTERFACE_LIBRARY"


class Check:
    def __init__(self, manifest):
        self.root = os.path.normpath(manifest["source_dir"])
        self.build = os.path.normpath(manifest["binary_dir"])
        self.targets = {}
        for entry in manifest["targets"]:
            target = Target(entry, self.root)
            self.targets[target.name] = target
        for target in self.targets.values():
            target.links = self.link_names(target.raw_links, target.name)
            target.interface_links = self.link_names(target.raw_interface_links, target.name)
        self.faults = []
        self.files = {}
        self.resolved = {}
        self.listing = {}

    # --- links ---------------------------------------------------------

    def link_names(self, items, own):
        """The project's targets among link items as CMake holds them:
        generator expressions ($<LINK_ONLY:x>, $<BUILD_INTERFACE:x>) and
        the markers of a link from another folder (::@(...)) stripped."""
        names = []
        for item in items:
            if item.startswith("::@"):
                continue
            for name in LINK_NAME.findall(item):
                if name in self.targets and name != own and name not in names:
                    names.append(name)
        return names

    def closure(self, target):
        seen = []
        pending = list(target.links)
        while pending:
            name = pending.pop(0)
            if name in seen:
                continue
            seen.append(name)
            pending += self.targets[name].interface_links
        return seen

    # --- files ---------------------------------------------------------

    def relative(self, path):
        return os.path.relpath(path, self.root)

    def in_tree(self, path):
        return inside(path, self.root) and not inside(path, self.build)

    def exists(self, path):
        folder, name = os.path.split(path)
        names = self.listing.get(folder)
        if names is None:
            try:
                names = set(os.listdir(folder))
            except OSError:
                names = set()
            self.listing[folder] = names
        return name in names and os.path.isfile(path)

    def includes(self, path):
        found = self.files.get(path)
        if found is None:
            found = []
            try:
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE_LINE.match(line)
                        if match:
                            # (line, name, whether it is quoted)
                            found.append((number, match.group(1) or match.group(2), bool(match.group(1))))
            except OSError:
                pass
            self.files[path] = found
        return found

    def resolve(self, including_dir, name, include_dirs):
        """Every file the include names, in the compiler's order."""
        key = (including_dir, name, include_dirs)
        hits = self.resolved.get(key)
        if hits is None:
            hits = []
            for folder in ((including_dir,) if including_dir else ()) + include_dirs:
                candidate = os.path.normpath(os.path.join(folder, name))
                if candidate not in hits and self.exists(candidate):
                    hits.append(candidate)
            self.resolved[key] = hits
        return hits

    # --- folders -------------------------------------------------------

    def place_libraries(self):
        """Gives each library its folder and maps folders to libraries."""
        owners = [t for t in self.targets.values() if t.owns_folder and t.kind not in ("tests", "bench", "fuzz")]
        by_list = {}
        for target in owners:
            by_list.setdefault(target.source_dir, []).append(target)
        for targets in by_list.values():
            if len(targets) < 2:
                continue
            for target in targets:
                own = [os.path.dirname(self.relative(s)) for s in target.sources if self.in_tree(s)]
                if own and inside(os.path.commonpath(own), target.source_dir):
                    target.folder = os.path.commonpath(own)
        self.folders = {}
        for target in sorted(owners, key=lambda t: t.name):
            self.folders.setdefault(target.folder, []).append(target)

    def owner(self, relative_path):
        folder = os.path.dirname(relative_path)
        while True:
            targets = self.folders.get(folder)
            if targets:
                return targets[0]
            if not folder:
                return None
            folder = os.path.dirname(folder)

    def check_folders(self):
        checked = [t for t in self.targets.values() if t.kind not in ("tests", "bench", "fuzz")]
        # Misplaced sources, named a folder at a time.
        misplaced = {}
        for target in sorted(checked, key=lambda t: t.name):
            closure = self.closure(target)
            for source in target.sources:
                if not self.in_tree(source):
                    continue
                relative = self.relative(source)
                if not inside(relative, target.source_dir):
                    problem = ("outside-folder", f"of {target.name}, whose CMakeLists.txt is in {target.source_dir}/",
                               f"move them under {target.source_dir}/ or give them to the library of their folder")
                else:
                    owner = self.owner(relative)
                    if owner is None or owner is target:
                        continue
                    if target.library:
                        if owner.folder == target.folder:
                            # One folder for two libraries is named once, below.
                            continue
                        problem = ("two-libraries", f"of {target.name} in the folder of {owner.name} ({owner.folder}/)",
                                   f"move them into {target.name}'s folder ({target.folder}/)")
                    elif owner.name not in closure:
                        problem = ("two-libraries", f"of the program {target.name} in the folder of {owner.name}, "
                                   "which it does not link", "move them into a folder of their own or link that library")
                    else:
                        continue
                folder, name = os.path.split(relative)
                misplaced.setdefault((folder + "/",) + problem, []).append(name)
        for (folder, rule, what, remedy), names in misplaced.items():
            self.fault(folder, rule, "sources " + ", ".join(names) + " " + what, remedy)
        for folder, targets in sorted(self.folders.items()):
            if len(targets) > 1:
                names = " and ".join(t.name for t in targets)
                self.fault(folder + "/", "two-libraries",
                           f"the folder holds {names}", "give each library a folder of its own")
        owners = sorted((t for folder_targets in self.folders.values() for t in folder_targets),
                        key=lambda t: t.folder)
        for outer in owners:
            for inner in owners:
                if inner is outer or not inside(inner.folder, outer.folder) or inner.folder == outer.folder:
                    continue
                if inner.name in self.closure(outer) or inner.source_dir == outer.source_dir:
                    continue
                self.fault(inner.folder + "/", "nested",
                           f"the folder of {inner.name} lies inside that of {outer.name} ({outer.folder}/), "
                           f"which does not link it",
                           f"move {inner.name} out of {outer.folder}/, or define it in {outer.source_dir}/CMakeLists.txt")

    # --- links ---------------------------------------------------------

    def check_links(self):
        for target in sorted(self.targets.values(), key=lambda t: t.name):
            if target.kind != "product":
                continue
            for name in self.closure(target):
                other = self.targets[name]
                if other.kind != "product":
                    via = "" if name in target.links else " through its libraries"
                    self.fault(target.source_dir + "/CMakeLists.txt", "tool-link",
                               f"{target.name} links {name} of {other.kind}/{via}",
                               f"move what {target.name} needs of {name} into a product library")
        graph = {t.name: [n for n in t.links if self.targets[n].kind == "product"]
                 for t in self.targets.values() if t.kind == "product"}
        for part, ring in cycles(graph):
            target = self.targets[ring[0]]
            self.fault(target.source_dir + "/CMakeLists.txt", "link-cycle",
                       f"the libraries {', '.join(part)} link each other ({' -> '.join(ring + [ring[0]])})",
                       "cut a link: move what both need into a library below them")

    # --- includes ------------------------------------------------------

    def check_includes(self):
        self.roles = {}
        visited = set()
        products = [t for t in self.targets.values() if t.kind == "product" and t.type != "INTERFACE_LIBRARY"]
        if not any(self.in_tree(s) for t in products for s in t.sources):
            self.fault("lectra-targets.json", "no-sources", "the manifest lists no source of the tree for the product",
                       "write it before the build takes the sources' place (unity batches), and configure again")
        for target in sorted(products, key=lambda t: t.name):
            pending = [s for s in target.sources if self.in_tree(s) and s.endswith(SOURCE_SUFFIXES)]
            self.walk(target, pending, visited)
        # The files of a product library's folder that no source reaches,
        # with that library's include folders.
        for folder, targets in sorted(self.folders.items()):
            target = targets[0]
            if target.kind != "product":
                continue
            pending = []
            for directory, subfolders, names in os.walk(os.path.join(self.root, folder)):
                subfolders[:] = sorted(d for d in subfolders
                                       if self.relative(os.path.join(directory, d)) not in self.folders
                                       and not inside(os.path.join(directory, d), self.build))
                pending += [os.path.join(directory, n) for n in sorted(names) if n.endswith(SOURCE_SUFFIXES)]
            self.walk(target, [p for p in pending if p not in visited], visited)

    def walk(self, target, pending, visited):
        include_dirs = tuple(target.include_dirs)
        closure = set(self.closure(target))
        seen = set()
        while pending:
            path = pending.pop()
            if path in seen:
                continue
            seen.add(path)
            visited.add(path)
            relative = self.relative(path)
            for number, name, quoted in self.includes(path):
                where = f"{relative}:{number}"
                if not quoted:
                    # <...> is for the system's and the packages' headers:
                    # one of the tree's would pass unchecked.
                    tree_dirs = tuple(d for d in include_dirs if self.in_tree(d))
                    if self.resolve(None, name, tree_dirs):
                        self.fault(where, "angled", f"#include <{name}> names a header of the tree",
                                   f'include it as "{name}"')
                    continue
                hits = self.resolve(os.path.dirname(path), name, include_dirs)
                if not hits:
                    self.fault(where, "unresolved", f'#include "{name}" names no file of {target.name}\'s '
                               "include folders", "mend the path, or link the library that holds the header")
                    continue
                header = hits[0]
                if inside(header, self.build):
                    # A header the build writes: no library's folder holds it.
                    continue
                if not self.in_tree(header):
                    self.fault(where, "outside-tree", f'#include "{name}" names {header}, outside the tree',
                               f"include it as <{name}>")
                    continue
                tree_hits = [h for h in hits if self.in_tree(h)]
                if len(tree_hits) > 1:
                    shown = " and ".join(self.relative(h) for h in tree_hits)
                    self.fault(where, "ambiguous", f'#include "{name}" names {shown}',
                               "name the header by a longer path that finds one file")
                header_relative = self.relative(header)
                owner = self.owner(header_relative)
                if owner is None and not inside(header_relative, target.folder):
                    self.fault(where, "no-owner", f'#include "{name}" names {header_relative}, which lies in no '
                               "library's folder", "move the header into the folder of the library it serves")
                elif owner is not None and owner is not target and owner.name not in closure:
                    self.fault(where, "unlinked", f'#include "{name}" is a header of {owner.name}, which '
                               f"{target.name} does not link", f"link {owner.name} or include no header of it")
                self.check_roles(where, relative, header_relative, name)
                pending.append(header)

    def check_roles(self, where, source, header, name):
        if inside(source, "app") and inside(header, "OrvelKit") and not (
                inside(header, SDK_FACADE) and name.startswith("orvelkit/")):
            self.fault(where, "app-sdk", f'#include "{name}" is an internal header of the SDK',
                       f'include the SDK only through its public headers, "orvelkit/..." in {SDK_FACADE}/')
        if inside(source, SDK_FACADE) and not (inside(header, SDK_FACADE) or inside(header, "platform")):
            self.fault(where, "facade", f'#include "{name}": a public header of the SDK includes {header}',
                       f"public headers include only {SDK_FACADE}/ and platform/")
        from_role, to_role = role_of(source), role_of(header)
        if from_role is None or to_role is None or from_role == to_role:
            return
        # An include of a header that several targets reach counts once.
        self.roles.setdefault(from_role, {}).setdefault(to_role, set()).add(where)
        forbidden = NEVER.get(from_role.split("/")[0], ())
        if to_role.split("/")[0] in forbidden:
            self.fault(where, "never", f'#include "{name}": {from_role}/ includes {to_role}/',
                       f"{from_role}/ never includes " + ", ".join(f"{r}/" for r in forbidden)
                       + "; call through an interface of its own role")

    def check_role_cycles(self):
        graph = {role: sorted(edges) for role, edges in self.roles.items()}
        for part, ring in cycles(graph):
            self.fault(SDK_SOURCES + "/", "role-cycle",
                       f"the roles {', '.join(part)} include each other ({' -> '.join(ring + [ring[0]])})",
                       "cut an include so that the roles stand in one direction")

    # --- report --------------------------------------------------------

    def fault(self, where, rule, what, remedy):
        entry = f"{where}: [{rule}] {what}: {remedy}"
        if entry not in self.faults:
            self.faults.append(entry)

    def layers(self):
        products = {t.name: t for t in self.targets.values() if t.kind == "product"}
        level = {}

        def level_of(name, stack=()):
            if name in level:
                return level[name]
            if name in stack:
                return 0
            below = [n for n in products[name].links if n in products]
            level[name] = 1 + max((level_of(n, stack + (name,)) for n in below), default=-1)
            return level[name]

        for name in products:
            level_of(name)
        lines = ["layers of the product (each library or program over the libraries it links):"]
        for value in sorted(set(level.values()), reverse=True):
            for name in sorted(n for n in level if level[n] == value):
                target = products[name]
                below = sorted(n for n in target.links if n in products)
                lines.append(f"  {value:2} {name} ({target.folder}/)" + (" -> " + " ".join(below) if below else ""))
        return lines

    def role_lines(self):
        lines = [f"roles of {SDK_SOURCES} (includes between role folders):"]
        for role in sorted(self.roles):
            edges = " ".join(f"{other}({len(lines)})" for other, lines in sorted(self.roles[role].items()))
            lines.append(f"  {role} -> {edges}")
        return lines

    def run(self):
        self.place_libraries()
        self.check_folders()
        self.check_links()
        self.check_includes()
        self.check_role_cycles()
        return self.faults


def role_of(relative_path):
    if not inside(relative_path, SDK_SOURCES):
        return None
    parts = relative_path[len(SDK_SOURCES) + 1:].split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "engines" and len(parts) > 2:
        return "engines/" + parts[1]
    return parts[0]


def cycles(graph):
    """The strongly connected parts of more than one node (or a node that
    reaches itself), each as its sorted names and a ring through some of
    them (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in graph.get(node, ()):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            part = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                part.append(other)
                if other == node:
                    break
            if len(part) > 1 or node in graph.get(node, ()):
                found.append((sorted(part), ring_of(sorted(part), graph)))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def ring_of(part, graph):
    """The shortest path through the part from its first node back to it."""
    members = set(part)
    start = part[0]
    before = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for other in graph.get(node, ()):
            if other == start:
                path = [node]
                while before[path[-1]] is not None:
                    path.append(before[path[-1]])
                return path[::-1]
            if other in members and other not in before:
                before[other] = node
                queue.append(other)
    return [start]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--targets", required=True, help="the manifest the configure step writes")
    parser.add_argument("--quiet", action="store_true", help="print the faults only")
    arguments = parser.parse_args()
    try:
        with open(arguments.targets, encoding="utf-8") as manifest_file:
            manifest = json.load(manifest_file)
    except (OSError, ValueError) as error:
        print(f"{arguments.targets}: no manifest of the targets ({error}); configure the build folder again")
        return 2
    check = Check(manifest)
    faults = check.run()
    if not arguments.quiet:
        print("\n".join(check.layers() + check.role_lines()))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layers, folders and roles (scripts/check-layering.py)")
        return 1
    print(f"layers, folders and roles: {len(check.files)} files of the product targets checked, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())
