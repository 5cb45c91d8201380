#!/usr/bin/env python3
"""Checks that every co_await and co_yield of the sources has a shape GCC 12
compiles soundly.

GCC 12 gets two kinds of co_await expression wrong, with no warning:
- a temporary made by aggregate initialisation (a braced awaiter such as
  `Answer{alert}`, an argument `Row{...}`, a lambda whose captures own
  memory) in the full-expression of a co_await is destroyed twice once the
  coroutine resumes: a shared pointer loses one count too many, a string is
  freed twice;
- a co_await whose operand is a temporary, in the condition of an if or a
  while, lays the coroutine's frame out wrongly and the resumed coroutine
  jumps to nowhere.
Which temporaries a statement makes depends on types this scan cannot see,
so it accepts only shapes that make none: the awaited object is a name
(`co_await step`, `co_await std::move(task)`, a member such as
`self->gate`), and the rest of the full-expression is at most a declaration
or assignment receiving the result (`auto [a, b] = co_await std::move(where)`,
`co_return co_await step`) or a comparison with a name or a number
(`if (co_await std::move(added) == 0)`). Anything else, a call, a braced
list or a second co_await beside it, is reported: make the awaitable, or the
argument, a local of its own first. The platform's awaiters (a task's, a
worker step's) hold nothing that needs destroying, so awaiting them by name
makes no temporary either.

It reports as well a lambda that is itself a coroutine and captures
anything: its captures live in the closure, not in the coroutine's frame,
and a closure made for the call ends with that statement while the
coroutine is still suspended. Such a lambda takes what it needs as
parameters, which the frame keeps.

The scan reads the sources as tokens (comments, string and character
literals and preprocessor lines left out) and does not parse C++; it looks
only at the statements around a coroutine keyword.

Usage: check-coroutines.py [SOURCE-ROOT | FILE...]. Prints each fault as
FILE:LINE: what and exits 1 when there is one.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".cc", ".cpp", ".mm")
SKIPPED_FOLDERS = {"build", ".git"}
AWAITS = {"co_await", "co_yield"}
KEYWORDS = AWAITS | {"co_return"}
CONDITION_HEADS = {"if", "while", "switch"}
BLOCK_HEADS = CONDITION_HEADS | {"for", "catch"}
STATEMENT_STARTS = {"else", "do", "try"}
BODY_SPECIFIERS = {"mutable", "noexcept", "const", "override", "final", "constexpr", "volatile"}

TOKEN = re.compile(
    r"""(?P<space>\s+)
      | (?P<comment>//[^\n]*|/\*.*?\*/)
      | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
      | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
      | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
      | (?P<number>\.?[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*)
      | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
      | (?P<punct>::|->\*?|\.\.\.|<<=|>>=|<=>|[-+*/%&|^!=<>]=|&&|\|\||\+\+|--|<<|.)""",
    re.VERBOSE | re.DOTALL)


class Token:
    __slots__ = ("text", "line")

    def __init__(self, text, line):
        self.text = text
        self.line = line


def tokens_of(source):
    """The file's tokens; literals become one placeholder token each."""
    # Preprocessor lines (and their continuations) say nothing about
    # coroutines and may hold anything.
    lines = source.split("\n")
    kept = []
    continued = False
    for line in lines:
        directive = continued or line.lstrip().startswith("#")
        continued = directive and line.endswith("\\")
        kept.append("" if directive else line)
    source = "\n".join(kept)
    result = []
    line = 1
    position = 0
    while position < len(source):
        match = TOKEN.match(source, position)
        kind = match.lastgroup
        text = match.group(0)
        if kind in ("raw", "string", "char"):
            result.append(Token('""', line))
        elif kind in ("number", "name", "punct"):
            result.append(Token(text, line))
        line += text.count("\n")
        position = match.end()
    return result


def matching(tokens, index):
    """The index of the bracket that closes or opens tokens[index]; None when
    there is none in the file."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    closers = {v: k for k, v in pairs.items()}
    opener = tokens[index].text
    if opener in pairs:
        step, same, other = 1, opener, pairs[opener]
    else:
        step, same, other = -1, opener, closers[opener]
    depth = 0
    i = index
    while 0 <= i < len(tokens):
        if tokens[i].text == same:
            depth += 1
        elif tokens[i].text == other:
            depth -= 1
            if depth == 0:
                return i
        i += step
    return None


def full_expression(tokens, index):
    """The bounds (first, last, in_condition) of the full-expression around
    the coroutine keyword at `index`, or a fault's text when it is not a
    statement or a condition of its own."""
    first = index
    in_condition = False
    i = index - 1
    while i >= 0:
        text = tokens[i].text
        if text in (";", "{", "}") or text in STATEMENT_STARTS:
            break
        if text == ")":
            opener = matching(tokens, i)
            if opener is None:
                return "unbalanced parentheses"
            if opener > 0 and tokens[opener - 1].text in BLOCK_HEADS:
                break  # the statement an if, while or for controls
            i = opener - 1
            first = opener
            continue
        if text == "]":
            opener = matching(tokens, i)
            if opener is None:
                return "unbalanced brackets"
            i = opener - 1
            first = opener
            continue
        if text == "(" and i > 0 and tokens[i - 1].text in CONDITION_HEADS:
            in_condition = True
            break
        first = i
        i -= 1
    last = index
    i = index + 1
    depth = 0
    while i < len(tokens):
        text = tokens[i].text
        if text in ("(", "[", "{"):
            depth += 1
        elif text in (")", "]", "}"):
            if depth == 0:
                break
            depth -= 1
        elif text == ";" and depth == 0:
            break
        last = i
        i += 1
    end_delimiter = tokens[i].text if i < len(tokens) else ";"
    if in_condition:
        if end_delimiter not in (")", ";"):
            return "inside an expression of its condition"
    elif end_delimiter != ";":
        return "inside a braced list or an expression"
    return first, last, in_condition


NAME = re.compile(r"[A-Za-z_][A-Za-z_0-9]*$")


def named_operand(tokens, i, last):
    """The index after the awaited operand at tokens[i] when it is a name, a
    member path or std::move of one; None otherwise."""

    def path(j):
        if j > last or not NAME.match(tokens[j].text) or tokens[j].text in KEYWORDS:
            return None
        j += 1
        while j + 1 <= last and tokens[j].text in (".", "->") and NAME.match(tokens[j + 1].text):
            j += 2
        return j

    texts = [t.text for t in tokens[i:i + 4]]
    if texts[:4] == ["std", "::", "move", "("]:
        end = path(i + 4)
        if end is not None and end <= last and tokens[end].text == ")":
            return end + 1
        return None
    end = path(i)
    if end is not None and end <= last + 1 and (end > last or tokens[end].text not in ("(", "{", "[", "::", "<")):
        return end
    return None


PLAIN = re.compile(r"[A-Za-z_][A-Za-z_0-9]*$|[0-9.][0-9a-zA-Z_.'+-]*$")
DECLARATION_TOKENS = {"::", "<", ">", ",", "*", "&", "&&", "[", "]", ".", "->"}
ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "|=", "&=", "^=", "%="}
COMPARISONS = {"==", "!=", "<", ">", "<=", ">=", "+", "-", "*", "/", "!", "&&", "||"}


def prefix_fault(tokens, first, index):
    texts = [t.text for t in tokens[first:index]]
    if not texts or texts == ["co_return"]:
        return None
    if texts == ["!"]:
        return None
    if texts[-1] not in ASSIGNMENTS:
        return "its result is used inside a larger expression"
    for text in texts[:-1]:
        if text in KEYWORDS:
            return "a second coroutine keyword in the statement"
        if not (PLAIN.match(text) or text in DECLARATION_TOKENS):
            return "the statement makes other values beside it"
    return None


def suffix_fault(tokens, after, last):
    for token in tokens[after:last + 1]:
        if token.text in KEYWORDS:
            return "a second coroutine keyword in the statement"
        if not (PLAIN.match(token.text) or token.text in COMPARISONS):
            return "the statement makes other values beside it"
    return None


def lambda_captures(tokens, index):
    """The capture list (the index of its bracket and its tokens) when the
    innermost function around `index` is a lambda, else None."""
    i = index - 1
    while i >= 0:
        text = tokens[i].text
        if text == "}":
            opener = matching(tokens, i)
            if opener is None:
                return None
            i = opener - 1
            continue
        if text != "{":
            i -= 1
            continue
        # An opening brace around the keyword: a body, a block or a list.
        j = i - 1
        while j >= 0 and tokens[j].text in BODY_SPECIFIERS:
            j -= 1
        if j >= 0 and tokens[j].text not in (")", "]"):
            # A trailing return type: back to its arrow.
            k = j
            while k >= 0 and tokens[k].text not in ("->", ";", "{", "}", "(", ")"):
                k -= 1
            if k >= 0 and tokens[k].text == "->":
                j = k - 1
                while j >= 0 and tokens[j].text in BODY_SPECIFIERS:
                    j -= 1
        if j >= 0 and tokens[j].text == "]":
            opener = matching(tokens, j)
            return (opener, tokens[opener + 1:j]) if opener is not None else None
        if j >= 0 and tokens[j].text == ")":
            opener = matching(tokens, j)
            if opener is None:
                return None
            head = tokens[opener - 1].text if opener > 0 else ""
            if head == "]":
                capture_open = matching(tokens, opener - 1)
                if capture_open is None:
                    return None
                return capture_open, tokens[capture_open + 1:opener - 1]
            if head not in BLOCK_HEADS:
                return None  # a function's body
        i -= 1
    return None


def faults_in(path, source):
    tokens = tokens_of(source)
    faults = []
    lambdas_seen = set()
    for index, token in enumerate(tokens):
        if token.text not in KEYWORDS or (index > 0 and tokens[index - 1].text == "operator"):
            continue
        lambda_found = lambda_captures(tokens, index)
        if lambda_found and lambda_found[1]:
            if lambda_found[0] not in lambdas_seen:
                lambdas_seen.add(lambda_found[0])
                faults.append((token.line, "a lambda coroutine that captures: pass what it needs as parameters"))
        if token.text not in AWAITS:
            continue
        bounds = full_expression(tokens, index)
        if isinstance(bounds, str):
            faults.append((token.line, "%s %s" % (token.text, bounds)))
            continue
        first, last, _ = bounds
        after = named_operand(tokens, index + 1, last)
        if after is None:
            faults.append((token.line, "%s of something that is not a name: make it a local first" % token.text))
            continue
        problem = prefix_fault(tokens, first, index) or suffix_fault(tokens, after, last)
        if problem:
            faults.append((token.line, "%s: %s" % (token.text, problem)))
    return ["%s:%d: %s" % (path, line, what) for line, what in faults]


def sources_under(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders
                               if s not in SKIPPED_FOLDERS and not s.startswith("build") and not s.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def main(arguments):
    paths = arguments or [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")]
    files = []
    for path in paths:
        files.extend(sources_under(path) if os.path.isdir(path) else [path])
    faults = []
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            source = f.read()
        if "co_" not in source:
            continue
        shown = os.path.relpath(path, paths[0]) if os.path.isdir(paths[0]) else path
        faults.extend(faults_in(shown, source))
    for fault in faults:
        print(fault)
    if faults:
        print("%d coroutine statement(s) GCC 12 may compile wrongly (scripts/check-coroutines.py)" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
