// One cell of a table row: where it starts, the grid cells it spans and
// its content.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XPLPageRecords.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLContent;

// The spans of a cell: its main span and further rectangles.
struct __XPL_TABLECELLSPANS {
    __XEK_TABLEGRIDRECT Span;
    std::vector<__XEK_TABLEGRIDRECTEX>* SpanEx = nullptr;  // owned

    __XPL_TABLECELLSPANS() = default;
    __XPL_TABLECELLSPANS(const __XPL_TABLECELLSPANS&) = delete;
    __XPL_TABLECELLSPANS& operator=(const __XPL_TABLECELLSPANS&) = delete;
    ~__XPL_TABLECELLSPANS() { delete SpanEx; }
};

class CXPLTableCell : public CXPLObject {
public:
    CXPLTableCell() = default;
    // Frees the spans and the content.
    ~CXPLTableCell() override;

    int32_t GetObjectKind() const override { return 52; }

    CUnicodeString Class;
    int32_t StartGridV = 0;
    __XPL_TABLECELLSPANS* Spans = nullptr;  // owned; null when absent
    CXPLContent* Content = nullptr;         // owned
};
