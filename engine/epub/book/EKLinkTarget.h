// EKLinkTarget, a link into the book: the chapter it names (its spine
// position, 0 when the target is no chapter of the spine) and the anchor
// after "#". The layout makes one per hyperlink of a page item and hands it
// to the chapter, which frees it with its layout.
#pragma once

#include <cstdint>

#include "epub/book/EKKeptRecord.h"

struct EKLinkTarget : EKKeptObject {
    uint32_t chapter = 0;
    const wchar_t* anchor = nullptr;  // the link's fragment; not owned, null when none
    int32_t page = 0;
    int64_t reserved[4] = {};
};
