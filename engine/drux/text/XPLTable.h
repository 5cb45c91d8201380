// The table unit: a grid of GridV columns by GridH rows laid over its size,
// with a content of its own and rows of cells placed in the grid. The grid
// keeps, for every grid cell, the table cell that covers it. Laying the
// cells out and drawing come with the table model.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPageRecords.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLContent;
class CXPLResource;
class CXPLTableCell;
class CXPLTableRow;

// Results of the table's end check.
enum : int {
    kXPLTableBadSize = 1200,
    kXPLTableBadGrid = 1201,
    kXPLTableBadRow = 1202,
};

// The most grid cells a table may have: a grid is one entry per cell, so
// its counts are bounded before anything is made.
constexpr int64_t kXPLTableMaxGridCells = int64_t(1) << 20;

// The header, footer, first and last column of a table.
struct __XPL_TABLEINFO {
    __XEK_TABLEGRIDRECTEX* Header = nullptr;    // owned; null when absent
    __XEK_TABLEGRIDRECTEX* Footer = nullptr;    // owned; null when absent
    __XEK_TABLEGRIDRECTEX* FirstCol = nullptr;  // owned; null when absent
    __XEK_TABLEGRIDRECTEX* LastCol = nullptr;   // owned; null when absent

    __XPL_TABLEINFO() = default;
    __XPL_TABLEINFO(const __XPL_TABLEINFO&) = delete;
    __XPL_TABLEINFO& operator=(const __XPL_TABLEINFO&) = delete;
    ~__XPL_TABLEINFO();
};

class CXPLTable : public CXPLGraphicUnit {
public:
    CXPLTable() = default;
    // Destroys the rows, the content, the groups and the table information.
    ~CXPLTable() override;

    int32_t GetUnitKind() const override { return kXPLUnitTable; }
    // The box of its size.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // The end of a "Table" element: 5 without a collection in a resource
    // part; a size that is not positive gives warning 1200 and 1200; grid
    // counts that are not positive, a grid of more than 2^20 cells, or cells
    // that cover more than 2^20 grid cells in all, warning 1201 and 1201
    // (the counts are checked before anything is made). The grid is made and
    // every row placed: a row whose MaxHeight is not 1 to GridH, whose
    // StartGridH is not 0 to GridH-1, or with a cell whose StartGridV is
    // not 0 to GridV-1 gives warning 1202 and 1202. The content's units are
    // found in the part; then the unit is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);
    // The table cell covering a grid cell; null when none does.
    CXPLTableCell* CellAt(int32_t column, int32_t row) const;

    double Width = 0;
    double Height = 0;
    int32_t GridV = 0;
    int32_t GridH = 0;
    DK_ARRAY* GridVGroup = nullptr;  // owned; null when absent
    DK_ARRAY* GridHGroup = nullptr;  // owned; null when absent
    CUnicodeString Title;
    CUnicodeString Description;
    __XPL_TABLEINFO* TableInfo = nullptr;          // owned; null when absent
    CXPLContent* Content = nullptr;                // owned
    std::vector<CXPLTableRow*>* Rows = nullptr;    // owned, with the rows
    std::vector<CXPLTableCell*> Grid;              // GridV x GridH, row by row; not owned
    CXPLResource* ContentResource = nullptr;       // not owned
};
