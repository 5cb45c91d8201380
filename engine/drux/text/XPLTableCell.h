// One cell of a table row: its class, the grid column where it starts, the
// grid cells it spans (kept, not used for drawing) and its content.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XPLPageRecords.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLContent;
class CXPLTableGrid;
class ICPKOutputSystem;
class IEosXMLSAXWriter;
#include "foundation/DKTypes.h"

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

    int32_t GetObjectKind() const override { return 34; }
    // 0 the cell; others null.
    void* QueryInterface(int32_t identifier) { return identifier == 0 ? this : nullptr; }

    // The matrix of the cell's place: translated right to its grid column
    // under the row's matrix.
    __DK_MATRIX PlaceMatrix(const __DK_MATRIX& rowMatrix) const;
    // The content under the cell's place.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& rowMatrix);
    // "Class" (when not empty), "StartGridV", then "Content" with the
    // content's layers. 21510131 without a content.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // The content's layers, moved by the translation to its grid column and
    // its row's grid row. 21510102 without a content.
    int WriteFlattened(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, float rowOffset);

    CUnicodeString Class;
    int32_t StartGridV = -1;
    __XPL_TABLECELLSPANS* Spans = nullptr;  // owned; null when absent
    CXPLContent* Content = nullptr;         // owned
    const CXPLTableGrid* Grid = nullptr;    // the table's; set when the table is loaded
};
