// A value per character code kept as runs of consecutive codes that share
// one value, so that a group naming a million codes costs one run. The runs
// are disjoint, sorted by their first code and as long as they can be (two
// touching runs never hold equal values), which makes equal tables compare
// equal however they were built. Lookups search the runs by halving.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

template <typename T>
class CXPLCodeRanges {
public:
    // The codes from First to Last, both included, hold Value.
    struct Run {
        int64_t First = 0;
        int64_t Last = 0;
        T Value{};

        bool operator==(const Run& other) const = default;
    };

    CXPLCodeRanges() = default;
    // Takes disjoint runs in any order (a run with First above Last is
    // dropped), sorts them and joins touching runs of equal values.
    explicit CXPLCodeRanges(std::vector<Run> runs) : m_runs(std::move(runs))
    {
        std::erase_if(m_runs, [](const Run& run) { return run.First > run.Last; });
        std::sort(m_runs.begin(), m_runs.end(), [](const Run& a, const Run& b) { return a.First < b.First; });
        Join();
    }

    // The code's value; null when it has none.
    const T* Find(int64_t code) const
    {
        const auto it = RunAfter(code);
        if (it == m_runs.begin())
            return nullptr;
        const Run& run = *std::prev(it);
        return code <= run.Last ? &run.Value : nullptr;
    }

    // Removes the code's value into *value: false, with *value untouched,
    // when the code has none. A run that held the code inside is split.
    bool Take(int64_t code, T* value)
    {
        auto it = RunAfter(code);
        if (it == m_runs.begin() || std::prev(it)->Last < code)
            return false;
        --it;
        *value = it->Value;
        if (it->First == code && it->Last == code) {
            m_runs.erase(it);
        } else if (it->First == code) {
            ++it->First;
        } else if (it->Last == code) {
            --it->Last;
        } else {
            Run after{code + 1, it->Last, it->Value};
            it->Last = code - 1;
            m_runs.insert(std::next(it), std::move(after));
        }
        return true;
    }

    // Gives the code the value unless it has one already: false when it had.
    bool Add(int64_t code, const T& value)
    {
        if (Find(code) != nullptr)
            return false;
        auto it = m_runs.insert(RunAfter(code), Run{code, code, value});
        // Join the new run with a touching neighbour of the same value.
        if (auto next = std::next(it); next != m_runs.end() && next->First == code + 1 && next->Value == value) {
            it->Last = next->Last;
            m_runs.erase(next);
        }
        if (it != m_runs.begin()) {
            auto before = std::prev(it);
            if (before->Last + 1 == code && before->Value == value) {
                before->Last = it->Last;
                m_runs.erase(it);
            }
        }
        return true;
    }

    bool Empty() const { return m_runs.empty(); }
    // How many codes have a value.
    int64_t CodeCount() const
    {
        int64_t count = 0;
        for (const Run& run : m_runs)
            count += run.Last - run.First + 1;
        return count;
    }
    const std::vector<Run>& Runs() const { return m_runs; }

    bool operator==(const CXPLCodeRanges& other) const = default;

private:
    // The first run that starts after the code.
    typename std::vector<Run>::iterator RunAfter(int64_t code)
    {
        return std::upper_bound(m_runs.begin(), m_runs.end(), code,
                                [](int64_t c, const Run& run) { return c < run.First; });
    }
    typename std::vector<Run>::const_iterator RunAfter(int64_t code) const
    {
        return std::upper_bound(m_runs.begin(), m_runs.end(), code,
                                [](int64_t c, const Run& run) { return c < run.First; });
    }

    void Join()
    {
        std::vector<Run> joined;
        joined.reserve(m_runs.size());
        for (Run& run : m_runs) {
            if (!joined.empty() && joined.back().Last + 1 == run.First && joined.back().Value == run.Value)
                joined.back().Last = run.Last;
            else
                joined.push_back(std::move(run));
        }
        m_runs = std::move(joined);
    }

    std::vector<Run> m_runs;
};
