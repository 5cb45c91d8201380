// CEKIDGenerator: the per-book source of numeric identifiers. Every kind of
// identifier of one book (sheet keys, style serials, image identifiers, font
// records, the layout's identifiers) is drawn from the same sequence, so
// identifiers are unique within a book across kinds, start at 1 and are never
// 0: a stored 0 can mean "none".
#pragma once

#include <cstdint>

class CEKIDGenerator {
public:
    CEKIDGenerator() = default;
    virtual ~CEKIDGenerator() = default;

    // The next identifier; the one after it is one higher. Not thread-safe:
    // callers hold the book's lock.
    int64_t TakeNext() { return m_next++; }

private:
    int64_t m_next = 1;
};
