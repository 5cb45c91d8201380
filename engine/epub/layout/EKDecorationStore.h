// EKDecorationStore, the borders and backgrounds that a chapter's layout
// records per page, in two layers: over the page items (blocks, table cells,
// rules) and under them (inline elements, floats). Border boxes are grouped
// by the appearance of the side they draw, so that all boxes of one
// appearance on one page are stroked together.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "epub/book/KitRoutines.h"
#include "epub/css/EKStyle.h"

// A box in page pixels with the sides it draws, and a line through its
// vertical middle (line-through text).
struct EKBorderBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    uint8_t left = 0;
    uint8_t top = 0;
    uint8_t right = 0;
    uint8_t bottom = 0;
    uint8_t middle = 0;
};

struct EKBackgroundBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    EKColor color = kEKUnsetOpaqueColor;
};

// Page number to the boxes recorded on that page.
using EKBorderPages = std::map<int32_t, std::vector<EKBorderBox>>;
// Border boxes are grouped by the appearance of the side they draw
// (EKBorderAppearance, ordered by EKBorderAppearanceLess).
using EKBorderMap = std::map<EKBorderAppearance, EKBorderPages, EKBorderAppearanceOrder>;
using EKBackgroundMap = std::map<int32_t, std::vector<EKBackgroundBox>>;

// Layers of a decoration record.
enum : int32_t {
    kEKLayerOver = 0,   // drawn over the page items
    kEKLayerUnder = 1,  // drawn under the page items
};

// The most border and background boxes of blocks and inline runs that one
// chapter's store keeps. A box records one entry on every page it spans, so
// nested decorated boxes over many pages multiply; real chapters stay in the
// thousands, and this many (five decorated boxes on each page of a
// 100,000-page chapter) cost some 30 MB. Past it further boxes are not
// recorded; the page backgrounds, two a page at most, are not counted.
inline constexpr int64_t kEKMaxDecorationRecords = 500000;

struct EKDecorationStore {
    EKBorderMap bordersOver;
    EKBorderMap bordersUnder;
    EKBackgroundMap backgroundsOver;
    EKBackgroundMap backgroundsUnder;
    int64_t recordCount = 0;     // boxes counted against kEKMaxDecorationRecords
    bool limitReported = false;  // the limit was met and said so

    bool IsEmpty() const
    {
        return bordersOver.empty() && bordersUnder.empty() && backgroundsOver.empty() &&
               backgroundsUnder.empty();
    }
};

// Empties the four maps of a store and restarts its count.
void ClearDecorations(EKDecorationStore& store);
// Drops what the store holds for the pages up to `last` (the count keeps
// the boxes once recorded).
void ClearDecorationsThrough(EKDecorationStore& store, int32_t last);
