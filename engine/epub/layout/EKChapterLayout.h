// EKChapterLayout, what the layout keeps of one chapter: whether it was laid
// out to its end and its page count, where each page and each laid-out
// content element starts, and cumulative weights per content element from
// which positions become fractions of the chapter and back.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// A place inside a chapter: a content element and an offset in it.
struct __EKFLOWPOSITION {
    int32_t lMainIndex = 0;
    int32_t lSubIndex = 0;
};

// Where an element starts: chapter, page and the top-left corner in
// millimetres.
struct EKLineLocation {
    int32_t chapter = 0;
    int32_t page = 0;
    double x = 0;
    double y = 0;
};

// The most pages one chapter may make. The longest novels hold about 3.5
// million characters; even at 40 characters a page (the largest type on the
// smallest screen) a whole novel in one chapter stays under 90,000 pages,
// while page slots for this many cost a few megabytes. A chapter that
// reaches it ends on its last page: what follows is not laid out.
inline constexpr int32_t kEKMaxChapterPages = 100000;

struct EKChapterLayout {
    bool laidOut = false;
    int32_t pageCount = 0;
    std::map<int64_t, EKLineLocation> positions;  // by PositionKey
    std::map<int32_t, __EKFLOWPOSITION> pages;    // page to its first content
    std::vector<int64_t> weights;                 // cumulative, per content element
};

// The key of a position: lMainIndex * 2^32 + lSubIndex.
inline int64_t PositionKey(int32_t mainIndex, int32_t subIndex)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(mainIndex)) << 32) +
           static_cast<int64_t>(subIndex);
}
