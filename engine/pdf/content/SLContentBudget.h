// SLContentBudget, what one interpretation of a page's content may spend:
// operators read and bytes of graphics items recorded, the latter in
// proportion to the page's area. A page's content, the forms, pattern cells,
// soft masks and glyph procedures it interprets share one budget; once it is
// spent, every interpreter sharing it stops and skips the rest of its
// content, so a small file that repeats cheap operators millions of times
// costs a bounded time and memory, and the page still draws what came
// before. The first time a budget runs out a warning goes to the engine's
// diagnostic hook.
//
// The bounds are named here and nowhere else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The area of a page box (left, top, right, bottom, in either order); 0
// for a box whose sides are not finite.
double SLPageArea(const double box[4]);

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
    // A larger page holds more: the bound of item bytes is kMaxItemBytes
    // for a page of kItemBytesArea square units (32 square inches, a third
    // of a letter page) or less, and grows with the area beyond, up to
    // kMaxItemScale times (from 128 square inches on). A letter page's
    // table of 220,000 operators, or its 60,000 paths before a header, a
    // footer and a watermark, fit its 93 MiB; a hostile page of any size
    // records at most 128 MiB, drawn in about a second.
    static constexpr double kItemBytesArea = 32 * 72.0 * 72.0;
    static constexpr double kMaxItemScale = 4;

    // The bounds in force (a test may lower them to watch a page meet them).
    uint64_t maxOperators = SLGetContentOperatorCap();
    uint64_t maxItemBytes = kMaxItemBytes;
    // How many times maxItemBytes the page's area allows (1 to kMaxItemScale).
    double itemScale = 1;
    uint64_t operators = 0;
    uint64_t itemBytes = 0;
    bool spent = false;
    bool reported = false;

    // Scales the bound of item bytes to a page of the area (in square
    // units of its default space).
    void ScaleToPageArea(double area)
    {
        itemScale = area > kItemBytesArea ? std::min(area / kItemBytesArea, kMaxItemScale) : 1;
    }
    // The bound of item bytes in force.
    uint64_t ItemBytesBound() const { return static_cast<uint64_t>(static_cast<double>(maxItemBytes) * itemScale); }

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
        if (itemBytes > ItemBytesBound())
            spent = true;
        return !spent;
    }
    // Sends the warning that the rest of the content is skipped, once.
    void ReportSpent();
};
