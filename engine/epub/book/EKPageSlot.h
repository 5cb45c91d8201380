// EKPageSlot, one page of a chapter: its entries in the order in which the
// layout added them, and the page object handed out for it. An entry holds
// either a page item (a text run or an image) or a placed record: an object
// drawn into a box (an SVG drawing of the parsed content) with its
// placement, a uniform scale and a translation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "epub/layout/EKPageItem.h"

class CEPKPage;

struct EKPageEntry {
    EKPageItemPtr item;                  // or null for a placed record
    const void* placedObject = nullptr;  // the parsed content's; not owned
    float placement[6] = {1, 0, 0, 1, 0, 0};  // s, 0, 0, s, tx, ty
};

struct EKPageSlot {
    std::vector<EKPageEntry> entries;
    std::unique_ptr<CEPKPage> page;  // absent until first asked for
    uint8_t released = 1;
    uint32_t stamp = 0;

    EKPageSlot();
    ~EKPageSlot();
    EKPageSlot(const EKPageSlot&) = delete;
    EKPageSlot& operator=(const EKPageSlot&) = delete;
};
