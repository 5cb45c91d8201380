// SLContentBudget, what one interpretation of a page's content may spend:
// operators read and bytes of graphics items recorded. A page's content,
// the forms, pattern cells, soft masks and glyph procedures it interprets
// share one budget; once it is spent, every interpreter sharing it stops
// and skips the rest of its content, so a small file that repeats cheap
// operators millions of times costs a bounded time and memory, and the page
// still draws what came before. The first time a budget runs out a warning
// goes to the engine's diagnostic hook.
//
// The bounds are named here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

// The operator bound a new budget starts with, process-wide: kMaxOperators
// unless lowered. A fuzz target lowers it, so that a page at the bound
// costs each input little in a sanitized build; a budget made before the
// change keeps the bound it had.
uint64_t SLGetContentOperatorCap();
void SLSetContentOperatorCap(uint64_t operators);

struct SLContentBudget {
    // Operators (keywords) read by one interpretation. A dense text page
    // reads some 10,000 operators and detailed maps and technical drawings
    // a few hundred thousand; two million is several times the busiest
    // real page and reads in well under a second.
    static constexpr uint64_t kMaxOperators = uint64_t{1} << 21;
    // Bytes of graphics items (the objects made per operator, their state
    // copies and the item records) one interpretation records. An item
    // takes about a kilobyte, most of it the state copy: a page of text
    // with one item per shown string records one to three thousand, a
    // detailed map some ten thousand. 32 MiB holds about 35,000 items and
    // keeps the time a hostile page spends making and drawing them well
    // under a second.
    static constexpr uint64_t kMaxItemBytes = uint64_t{32} << 20;

    // The bounds in force (a test may lower them to watch a page meet them).
    uint64_t maxOperators = SLGetContentOperatorCap();
    uint64_t maxItemBytes = kMaxItemBytes;
    uint64_t operators = 0;
    uint64_t itemBytes = 0;
    bool spent = false;
    bool reported = false;

    // Starts a new interpretation with the whole budget.
    void Reset()
    {
        operators = itemBytes = 0;
        spent = reported = false;
    }
    // Counts one operator; false once the budget is spent.
    bool SpendOperator()
    {
        if (++operators > maxOperators)
            spent = true;
        return !spent;
    }
    // Counts the bytes of a recorded item; false once the budget is spent.
    bool SpendItemBytes(uint64_t bytes)
    {
        itemBytes += bytes;
        if (itemBytes > maxItemBytes)
            spent = true;
        return !spent;
    }
    // Sends the warning that the rest of the content is skipped, once.
    void ReportSpent();
};
