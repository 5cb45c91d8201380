// The records of reflowed DRUX text that cross the kit boundary: a position
// in the logical structure (paragraph and element) and what laying out one
// reflowed page reports. Both are plain values, passed and copied whole.
#pragma once

#include <cstdint>

// A position in the structure's paragraph sequence: the paragraph, from 0,
// and the element (character or object) within it, from 0. (0, 0) is the
// beginning of the document.
struct __DK_FLOWPOSITION {
    uint32_t nParaIndex = 0;
    uint32_t nElemIndex = 0;

    __DK_FLOWPOSITION() = default;
    __DK_FLOWPOSITION(uint32_t paraIndex, uint32_t elemIndex) : nParaIndex(paraIndex), nElemIndex(elemIndex) {}
    friend bool operator==(const __DK_FLOWPOSITION&, const __DK_FLOWPOSITION&) = default;
};

// The result of laying out one reflowed page.
struct __DK_FLOWRENDERRESULT {
    uint32_t nRowCount = 0;        // lines on the page
    __DK_FLOWPOSITION posStart;    // the page's first element
    __DK_FLOWPOSITION posEnd;      // where the following page begins
    bool bPageBreak = false;       // the layout's page-break flag, passed on unread
    bool bDocBegin = false;        // the first page of the document
    bool bDocEnd = false;          // the last page of the document

    friend bool operator==(const __DK_FLOWRENDERRESULT&, const __DK_FLOWRENDERRESULT&) = default;
};
