#!/usr/bin/env python3
"""Runs the scan of check-coroutines.py over made-up coroutine bodies and
compares the lines it reports with the ones each body must give. Exits 1 on
a difference.

Usage: check-coroutines-test.py
"""

import os
import runpy
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))
# The checker's functions, read from its file (its name is no module name).
check = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "check-coroutines.py")))

# (what, the body of a coroutine, the lines of the body reported).
CASES = [
    ("awaits of names, results received whole", """
        auto step = Load(key);
        co_await step;
        int count = co_await std::move(task);
        co_return co_await step;
        auto [server, identity] = co_await std::move(where);
        std::optional<Row> row = co_await self->lookup;
        record.count = co_await std::move(counting);
    """, []),
    ("names awaited in conditions and under them", """
        if (co_await std::move(added) == 0) {
            Report();
        }
        if (std::optional<Row> other = co_await std::move(taken)) Report(*other, Path(other));
        if (gated) co_await gate;
        while (!co_await next) Wait(Seconds(1));
    """, []),
    ("coroutine words that are not awaits", """
        // co_await Answer{alert};
        Log("co_await F(x)");
        auto text = R"(co_await Row{})";
    """, []),
    ("a braced awaiter", """
        bool accepted = co_await Answer{alert};
    """, [2]),
    ("a worker step made in the await, over two lines", """
        int n = co_await runOnWorker(
            [text] { return text.size(); });
    """, [2]),
    ("a task awaited as it is made", """
        co_await Refresh(std::string(name));
        co_return co_await Find(key);
    """, [2, 3]),
    ("values made beside the await", """
        int total = Sum(Row{}, co_await std::move(task));
        std::string text = std::string("a") + co_await std::move(name);
        int both = co_await first + co_await second;
    """, [2, 3, 4]),
    ("a temporary awaited in a condition", """
        if (co_await Ready{} == 7) Go();
        while (co_await Next()) Go();
    """, [2, 3]),
    ("an await inside a braced list", """
        Row row{co_await std::move(load), 2};
    """, [2]),
]

# Whole files: the lambdas that are coroutines.
FILES = [
    ("lambda coroutines, with and without captures", """
        Task<void> Outer(int key) {
            auto quiet = [](int k) -> Task<void> { auto s = Load(k); co_await s; };
            auto loud = [this, key]() mutable -> plat::Task<int> {
                auto s = Load(key);
                co_return co_await s;
            };
            auto plain = [key] { return key + 1; };
            auto step = Load(key);
            co_await step;
        }
    """, [6]),
    ("a lambda without parameters that awaits", """
        void Start() {
            Detach([&] -> Task<void> { auto s = Load(1); co_await s; }());
        }
    """, [3]),
    ("a task's own awaiter", """
        struct Task {
            auto operator co_await() && noexcept { return Awaiter{state.get()}; }
        };
    """, []),
]


def reported_lines(source):
    return sorted({int(fault.split(":")[1]) for fault in check.faults_in("case.cpp", source)})


def main():
    failures = 0
    for what, body, expected in CASES:
        source = "Task<void> Case() {" + body + "}\n"
        got = reported_lines(source)
        if got != expected:
            failures += 1
            print("%s: reported lines %s, expected %s" % (what, got, expected))
            for fault in check.faults_in("case.cpp", source):
                print("  " + fault)
    for what, source, expected in FILES:
        got = reported_lines(source)
        if got != expected:
            failures += 1
            print("%s: reported lines %s, expected %s" % (what, got, expected))
    print("%d case(s), %d failure(s)" % (len(CASES) + len(FILES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
