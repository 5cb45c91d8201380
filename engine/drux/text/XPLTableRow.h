// One row of a table: the grid row it starts at, how many grid rows it may
// take and its cells.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>
#include <vector>

class CXPLTableCell;

class CXPLTableRow : public CXPLObject {
public:
    CXPLTableRow() = default;
    // Destroys the cells.
    ~CXPLTableRow() override;

    int32_t GetObjectKind() const override { return 51; }

    int32_t RowNum = 0;
    int32_t MaxHeight = 1;
    int32_t StartGridH = 0;
    std::vector<CXPLTableCell*>* Cells = nullptr;  // owned, with the cells
};
