// Records of the page model: page sections, and the gallery of an
// annotation.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

// A page section: a run of pages with its own title and page numbering.
// Kept in its list by value.
struct __XPL_PAGESECTION {
    CUnicodeString Title;
    uint32_t PageSeqBegin = 1;
    uint32_t PageSeqEnd = 1;
    uint32_t PageNumBegin = 1;
    DK_PAGESECTION_NUMBERSTYLE_TYPE NumberStyle = DK_PAGESECTION_NUMBERSTYLE_TYPE(0);
    CUnicodeString Prefix;
    CUnicodeString Suffix;
};

// The gallery of an annotation: an attached package part and the ID of a
// signature.
struct XPL_ANNOTGALLERIES {
    CXPLContainerFile Attachment;
    int64_t Signature = 0;
};

// A span of table grid cells.
struct __XEK_TABLEGRIDRECT {
    int32_t Width = 0;
    int32_t Height = 0;
};

// A rectangle of table grid cells: a span and its first cell.
struct __XEK_TABLEGRIDRECTEX : __XEK_TABLEGRIDRECT {
    int32_t X = 0;
    int32_t Y = 0;
};
