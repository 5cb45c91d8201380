#include "drux/text/XPLTable.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLContent.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLTableRow.h"

#include <algorithm>

__XPL_TABLEINFO::~__XPL_TABLEINFO()
{
    delete Header;
    delete Footer;
    delete FirstCol;
    delete LastCol;
}

CXPLTableCell::~CXPLTableCell()
{
    delete Spans;
    delete Content;
}

CXPLTableRow::~CXPLTableRow()
{
    XPLDeleteOwnedList(Cells);
}

CXPLTable::~CXPLTable()
{
    Grid.clear();
    XPLDeleteOwnedList(Rows);
    delete Content;
    delete GridVGroup;
    delete GridHGroup;
    delete TableInfo;
}

bool CXPLTable::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width, Height};
    return true;
}

CXPLTableCell* CXPLTable::CellAt(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= GridV || row >= GridH || Grid.empty())
        return nullptr;
    return Grid[size_t(row) * size_t(GridV) + size_t(column)];
}

int CXPLTable::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return 5;
    auto fail = [this](int code) {
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(code, ID);
        Grid.clear();
        return code;
    };
    if (Width <= 0 || Height <= 0)
        return fail(kXPLTableBadSize);
    if (GridV <= 0 || GridH <= 0 || int64_t(GridV) * int64_t(GridH) > kXPLTableMaxGridCells)
        return fail(kXPLTableBadGrid);
    Grid.assign(size_t(GridV) * size_t(GridH), nullptr);
    // Every grid cell a table cell covers counts, overlaps included, so
    // that crafted spans cannot make the placing outgrow the grid's bound.
    int64_t placed = 0;
    if (Rows != nullptr) {
        for (const CXPLTableRow* row : *Rows) {
            if (row == nullptr)
                continue;
            if (row->MaxHeight < 1 || row->MaxHeight > GridH || row->StartGridH < 0 || row->StartGridH >= GridH)
                return fail(kXPLTableBadRow);
            if (row->Cells == nullptr)
                continue;
            for (CXPLTableCell* cell : *row->Cells) {
                if (cell == nullptr)
                    continue;
                if (cell->StartGridV < 0 || cell->StartGridV >= GridV)
                    return fail(kXPLTableBadRow);
                // The cell covers its span, clipped to the grid.
                int32_t spanWidth = 1;
                int32_t spanHeight = 1;
                if (cell->Spans != nullptr) {
                    spanWidth = std::max(1, cell->Spans->Span.Width);
                    spanHeight = std::max(1, cell->Spans->Span.Height);
                }
                const int32_t lastColumn = int32_t(std::min<int64_t>(int64_t(cell->StartGridV) + spanWidth, GridV));
                const int32_t lastRow = int32_t(std::min<int64_t>(int64_t(row->StartGridH) + spanHeight, GridH));
                placed += int64_t(lastColumn - cell->StartGridV) * int64_t(lastRow - row->StartGridH);
                if (placed > kXPLTableMaxGridCells)
                    return fail(kXPLTableBadGrid);
                for (int32_t r = row->StartGridH; r < lastRow; ++r) {
                    for (int32_t c = cell->StartGridV; c < lastColumn; ++c) {
                        CXPLTableCell*& slot = Grid[size_t(r) * size_t(GridV) + size_t(c)];
                        if (slot == nullptr)
                            slot = cell;
                    }
                }
            }
        }
    }
    ContentResource = resource;
    return ResolveResources(collection);
}
