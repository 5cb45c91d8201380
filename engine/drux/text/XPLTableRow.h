// One row of a table: the grid row it starts at, how many grid rows it may
// take, its number and its cells. Drawn and written by its table.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>
#include <vector>

class CXPLTable;
class CXPLTableCell;
class CXPLTableGrid;
class ICPKOutputSystem;
class IEosXMLSAXWriter;
#include "foundation/DKTypes.h"

class CXPLTableRow : public CXPLObject {
public:
    CXPLTableRow() = default;
    // Destroys the cells.
    ~CXPLTableRow() override;

    int32_t GetObjectKind() const override { return 35; }
    // 0 the row; others null.
    void* QueryInterface(int32_t identifier) { return identifier == 0 ? this : nullptr; }

    // The cell at the index; null out of range.
    CXPLTableCell* GetCell(int32_t index) const;
    // Each cell, translated down to the row's grid row under the table's
    // matrix.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& tableMatrix);
    // "RowNum" (above 0), "MaxHeight" (above 1), "StartGridH", then one
    // "Cell" per cell. 3070 without cells.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // Every cell's layers, moved to the cell's place, into the open content
    // of a flattened table. 3070 without cells.
    int WriteFlattened(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

    int32_t RowNum = 0;
    int32_t MaxHeight = 1;
    int32_t StartGridH = -1;
    std::vector<CXPLTableCell*>* Cells = nullptr;  // owned, with the cells
    const CXPLTableGrid* Grid = nullptr;           // the table's; set when the table is loaded
};
