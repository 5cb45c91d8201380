#!/usr/bin/env python3
"""Finds names that two source files of one target define at file level in a
way that cannot stand in one translation unit.

The checked build compiles each target's sources in unity batches: several
.cpp files included one after another into one file. Two files that each
define, say, a helper struct Row in an anonymous namespace compile apart
and clash together. Which files share a batch depends on how many files the
target has, so a file added today can move two files that never met into one
batch; the compiler then reports a clash in files nobody touched. This check
looks at every pair of files of a target, whatever their batches, and
reports:
- a type, enumeration or variable defined at file level under the same
  name (in the same named namespace) by two files, when it has internal
  linkage (an anonymous namespace, static, or a namespace-scope const) or
  is a type (two definitions of one type are an error in one file and a
  silent violation of the one-definition rule apart);
- a type alias given two different meanings;
- a function defined at file level by two files with the same parameter
  types, or where one's parameter types begin the other's and the rest of
  the other's all have default values (a call with the shorter list then
  matches both); an overload with other parameters is fine;
- a function defined in an anonymous namespace whose name a later file of
  the target calls unqualified from its own anonymous namespace without
  defining a function of that name: the anonymous namespaces of a batch
  are one namespace, so the first file's function hides the one the
  later file means (one from a header, or a namespace it uses) and the
  call fails to compile or, worse, calls the wrong function;
- a macro a file defines and does not #undef, since it reaches every later
  file of its batch.
It reads sources the way this project writes them (namespace bodies and
file-level definitions start in column 0) and does not parse C++: what it
cannot read it leaves alone.

Usage: check-unity-names.py BUILD-DIR. The targets and their sources are
taken from the unity files the configuration wrote there (unity/<target>/
unity_*.cxx, see cmake/LectraUnity.cmake; they name the sources by their
paths below the checkout). Prints each clash with its files and exits 1 when
there is one; a build folder without unity files has nothing to check.
"""

import collections
import glob
import os
import re
import sys

TYPE_KEYWORDS = {
    "int", "long", "short", "char", "double", "float", "bool", "unsigned", "signed", "void", "auto",
    "const", "volatile", "char8_t", "char16_t", "char32_t", "wchar_t",
}
NOT_FUNCTIONS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "alignof", "decltype",
                 "static_assert", "defined"}
# A name called as a function, not as a member or through a qualification.
UNQUALIFIED_CALL = re.compile(r"(?<![\w.>:~])([A-Za-z_]\w*)\s*\(")
# What opens a class body: struct, class or union, a name and bases (after
# what strip_code left of a comment or string before it).
CLASS_HEAD = re.compile(r"(?:^|[\s\"])(?:struct|class|union)\s+\w[^()]*$")


CODE_NOISE = re.compile(r"""//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""",
                        re.DOTALL)


def strip_code(text):
    """The source with comments blanked to a space and string and character
    literals to "" (newlines kept, so line numbers stay): a comment line
    before a definition must not read as the start of its declaration."""
    def blank(m):
        kept = "\n" * m.group(0).count("\n")
        return " " + kept if m.group(0).startswith("/") else '""' + kept
    return CODE_NOISE.sub(blank, text)


def split_top(params):
    """Splits a parameter list at the commas outside brackets."""
    parts, depth, cur = [], 0, []
    for ch in params:
        if ch in "(<[{":
            depth += 1
        elif ch in ")>]}":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    if "".join(cur).strip():
        parts.append("".join(cur))
    return parts


def param_type(param):
    """A parameter's type: its default value and name dropped, spaces
    normalised."""
    p = param.split("=")[0].strip()
    p = re.sub(r"\s+", " ", p)
    p = re.sub(r"\s*([*&<>,\[\]])\s*", r"\1", p)
    m = re.match(r"^(.*?[\w>*&\]])\s*\b([A-Za-z_]\w*)(\[[^\]]*\])*$", p)
    if m and m.group(2) not in TYPE_KEYWORDS and not m.group(1).endswith("::"):
        p = m.group(1) + (m.group(3) or "")
    return p


class Definitions:
    def __init__(self):
        self.types = {}      # key -> line
        self.variables = {}  # key -> line
        self.aliases = {}    # key -> (meaning, line)
        self.functions = collections.defaultdict(dict)  # key -> {signature: line}
        self.macros = {}     # name -> line (not #undef'd)
        self.anonymous_functions = {}  # name -> line, defined in an anonymous namespace
        self.defined_functions = set()  # names of the functions defined at file level
        self.anonymous_calls = {}  # name -> line, called unqualified in an anonymous namespace


def scan(path):
    """The file-level definitions of one source file."""
    d = Definitions()
    try:
        raw = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return d
    # Macros, from the raw text.
    live = {}
    for number, line in enumerate(raw.split("\n"), 1):
        m = re.match(r"^\s*#\s*define\s+(\w+)", line)
        if m:
            live[m.group(1)] = number
        m = re.match(r"^\s*#\s*undef\s+(\w+)", line)
        if m:
            live.pop(m.group(1), None)
    d.macros = live

    lines = strip_code(raw).split("\n")
    stack = []  # per open brace: ("ns", name) or ("block", None)
    pending = ""  # a declaration that spans lines
    pending_line = 0
    head = ""  # the text since the last brace or semicolon: what a brace opens
    for number, line in enumerate(lines, 1):
        at_file_level = all(kind == "ns" for kind, _ in stack)
        in_anonymous = any(kind == "ns" and not name for kind, name in stack)
        if in_anonymous and not at_file_level and not any(kind == "class" for kind, _ in stack) \
                and not line.startswith("#"):
            for m in UNQUALIFIED_CALL.finditer(line):
                if m.group(1) not in NOT_FUNCTIONS:
                    d.anonymous_calls.setdefault(m.group(1), number)
        if line.startswith("#"):
            continue
        if at_file_level and (pending or (line[:1].strip() and not line.startswith("}"))):
            if not pending:
                pending_line = number
            pending += " " + line.strip()
            # A declaration ends at its body's brace or a semicolon.
            if re.search(r"[{;]", pending):
                record(d, pending, pending_line, stack)
                pending = ""
        for ch in line:
            if ch == "{":
                m = re.match(r"^\s*(?:inline\s+)?namespace\s*([\w:]*)\s*\{", line)
                if m and all(kind == "ns" for kind, _ in stack):
                    stack.append(("ns", m.group(1)))
                elif CLASS_HEAD.search(head):
                    stack.append(("class", None))
                else:
                    stack.append(("block", None))
                head = ""
            elif ch == "}":
                if stack:
                    stack.pop()
                head = ""
            elif ch == ";":
                head = ""
            else:
                head += ch
        head += " "
    return d


def record(d, text, number, stack):
    text = text.strip()
    names = [name for kind, name in stack if kind == "ns" and name]
    anonymous = any(kind == "ns" and not name for kind, name in stack)
    scope = "::".join(names)
    if re.match(r"^(namespace|using namespace|extern\s+\"|template\s*<[^>]*>\s*$|friend|TEST|TYPED_TEST|"
                r"INSTANTIATE|REGISTER|BENCHMARK)", text):
        return
    text = re.sub(r"^template\s*<.*?>\s*(?=[A-Za-z])", "", text)
    text = re.sub(r"^\[\[[^\]]*\]\]\s*", "", text)
    static = bool(re.match(r"^(?:inline\s+)?static\b", text))
    internal = anonymous or static
    t = re.sub(r"^(?:(?:static|inline|constexpr|constinit|const|extern|thread_local)\s+)+", "", text)
    qualifiers = text[: len(text) - len(t)]

    # Types and enumerations: a definition, not a declaration.
    m = re.match(r"^(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(\{|:(?!:))", t)
    if m:
        d.types[(scope, m.group(1))] = number
        return
    if re.match(r"^(?:struct|class|union|enum)\b", t):
        return
    m = re.match(r"^using\s+(\w+)\s*=\s*(.*?);", t)
    if m:
        d.aliases[(scope, m.group(1))] = (re.sub(r"\s+", "", m.group(2)), number)
        return
    m = re.match(r"^typedef\s+(.*?)\b(\w+)\s*;", t)
    if m:
        d.aliases[(scope, m.group(2))] = (re.sub(r"\s+", "", m.group(1)), number)
        return
    if t.startswith("using ") or t.startswith("typedef "):
        return

    # A function definition: a name, a parameter list, then a body.
    m = re.match(r"^(?:[\w:<>,\s\*&~]+?[\s\*&>])?([A-Za-z_]\w*)\s*\(", t)
    if m:
        name = m.group(1)
        before = t[: m.start(1)]
        if name in NOT_FUNCTIONS or before.rstrip().endswith("::") or name == "operator":
            return
        depth, j = 0, m.end() - 1
        while j < len(t):
            if t[j] == "(":
                depth += 1
            elif t[j] == ")":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        params = t[m.end(): j]
        after = t[j + 1:]
        if "{" not in after or re.match(r"^\s*[;=]", after):
            # A declaration, or a variable initialised by a call or braces.
            if re.match(r"^\s*[{=]", after) and before.strip():
                if internal or "const" in qualifiers or "constexpr" in qualifiers:
                    d.variables[(scope, name)] = number
            return
        if not before.strip():
            return  # a macro call or a constructor-like call at file level
        d.defined_functions.add(name)
        if anonymous and not scope:
            d.anonymous_functions.setdefault(name, number)
        if not internal:
            return  # external functions clash at link time in any build
        parts = [p for p in split_top(params) if param_type(p) != "void"]
        types = tuple(param_type(p) for p in parts)
        # The parameters a call must give: those before the first default.
        required = next((i for i, p in enumerate(parts) if "=" in p), len(parts))
        d.functions[(scope, name)][(types, required)] = number
        return

    # A variable: a type, a name, then an initialiser or the end.
    m = re.match(r"^[\w:<>,\s\*&]+?[\s\*&>]([A-Za-z_]\w*)\s*(\[[^\]]*\])*\s*(=|\{|;)", t)
    if m and (internal or "const" in qualifiers or "constexpr" in qualifiers):
        d.variables[(scope, m.group(1))] = number


def source_root(build):
    """The checkout the build folder was configured from (its CMake cache)."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def batch_number(path):
    m = re.search(r"unity_(\d+)\.cxx$", path)
    return int(m.group(1)) if m else -1


def targets(build):
    """Each target's sources, from the unity files in the build folder."""
    root = source_root(build)
    result = {}
    for folder in sorted(glob.glob(os.path.join(build, "**", "unity", "*"), recursive=True)):
        batches = sorted(glob.glob(os.path.join(folder, "unity_*.cxx")), key=batch_number)
        if not batches:
            continue
        sources = []
        for unity in batches:
            with open(unity, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = re.match(r'#include "(.*)"', line)
                    if m:
                        sources.append(os.path.normpath(os.path.join(root, m.group(1))))
        result[os.path.basename(folder)] = sources
    return result


def calls_match_both(a, b):
    """Whether some call matches two overloads, each given as (parameter
    types, parameters a call must give): the same types, or the types of one
    beginning the other's with defaults for the rest."""
    (ta, ra), (tb, rb) = a, b
    if len(ta) > len(tb):
        (ta, ra), (tb, rb) = (tb, rb), (ta, ra)
    return tb[:len(ta)] == ta and len(ta) >= rb


def clashes(sources):
    found = []
    scanned = [(s, scan(s)) for s in sources]
    names = collections.defaultdict(list)  # (scope, name) -> [(kind, detail, file, line)]
    for path, d in scanned:
        for key, line in d.types.items():
            names[key].append(("type", None, path, line))
        for key, line in d.variables.items():
            names[key].append(("variable", None, path, line))
        for key, (meaning, line) in d.aliases.items():
            names[key].append(("alias", meaning, path, line))
        for key, signatures in d.functions.items():
            for signature, line in signatures.items():
                names[key].append(("function", signature, path, line))
    for key, entries in sorted(names.items()):
        files = {e[2] for e in entries}
        if len(files) < 2:
            continue
        for i, a in enumerate(entries):
            for b in entries[i + 1:]:
                if a[2] == b[2]:
                    continue
                if a[0] == "function" and b[0] == "function" and not calls_match_both(a[1], b[1]):
                    continue  # overloads no call confuses
                if a[0] == "alias" and b[0] == "alias" and a[1] == b[1]:
                    continue  # the same meaning twice
                found.append((key, a, b))
    # A function of an anonymous namespace hides the name from every later
    # file's anonymous namespace.
    for i, (path, d) in enumerate(scanned):
        for name, line in sorted(d.anonymous_functions.items()):
            for later, e in scanned[i + 1:]:
                if name in e.anonymous_calls and name not in e.defined_functions:
                    found.append((("", name), ("function", None, path, line),
                                  ("call", "hidden", later, e.anonymous_calls[name])))
    for path, d in scanned if len(scanned) > 1 else []:
        for name, line in d.macros.items():
            found.append((("", name), ("macro", None, path, line), None))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    build = sys.argv[1]
    failures = 0
    for target, sources in sorted(targets(build).items()):
        for (scope, name), a, b in clashes(sources):
            shown = f"{scope}::{name}" if scope else name
            if b is None:
                print(f"{target}: macro {shown} defined at {a[2]}:{a[3]} is not #undef'd before the file ends")
            elif b[1] == "hidden":
                print(f"{target}: function {shown} of an anonymous namespace at {a[2]}:{a[3]} hides the "
                      f"{shown} that {b[2]}:{b[3]} calls from its own anonymous namespace")
            else:
                print(f"{target}: {a[0]} {shown} at {a[2]}:{a[3]} and {b[0]} at {b[2]}:{b[3]}")
            failures += 1
    if failures:
        print(f"{failures} name(s) that cannot share a unity batch; rename one of each pair "
              "(or #undef the macro)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
