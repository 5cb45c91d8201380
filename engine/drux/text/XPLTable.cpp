// The table unit with its grid, rows and cells: loading checks, drawing and
// the binding of the contents.
#include "drux/text/XPLTable.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLClipRectGuard.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLRenderLayerGuard.h"
#include "drux/pages/XPLResourceChainLookup.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLTableRow.h"
#include "foundation/Geometry2D.h"
#include "foundation/TextForms.h"

namespace {

// The weight of division i: 1 for division 0 and past the list, else item
// i read as a number.
float TableGridWeight(const DK_ARRAY* weights, int32_t index)
{
    // Item 0 is not consulted, since the first division weighs 1 whatever the list says. A
    // division past the end weighs 1 too, while an item that is missing or has no text weighs 0.
    if (index == 0 || weights == nullptr || weights->Count() <= index)
        return 1.0f;
    const DK_ARRAY* item = weights->GetItem(index);
    const wchar_t* text = item != nullptr ? item->GetText() : nullptr;
    return text != nullptr ? static_cast<float>(ParseDouble(text)) : 0.0f;
}

// n offsets over the extent by the weights, in floats as the format's
// readers compute them.
std::vector<float> TableGridOffsets(double extent, int32_t count, const DK_ARRAY* weights)
{
    // Each offset is the start of a division; the far edge is not stored. For an extent of 100 and
    // three divisions weighing 1, 2 and 1 the sum is 4 and the unit 25, giving 0, 25 and 75. The
    // count must be at least 1, which Build checks.
    std::vector<float> offsets(static_cast<size_t>(count), 0.0f);
    float sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += TableGridWeight(weights, i);
    // Negative weights can cancel the first division's 1, and dividing by such a sum would fail or
    // blow up the offsets. The divisions are then made equal: weights 1 and -1 over 100 give 0 and
    // 50.
    if (sum > -0.0001f && sum < 0.0001f) {
        const float step = static_cast<float>(extent / count);
        float offset = 0;
        for (int32_t i = 0; i < count; ++i) {
            offsets[size_t(i)] = offset;
            offset += step;
        }
        return offsets;
    }
    const float unit = static_cast<float>(extent / sum);
    float running = 0;
    for (int32_t i = 0; i < count; ++i) {
        offsets[size_t(i)] = running * unit;
        running += TableGridWeight(weights, i);
    }
    return offsets;
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------

__XPL_TABLEINFO::~__XPL_TABLEINFO()
{
    // The record owns these four; one that was not set is null, and deleting null does nothing.
    delete Header;
    delete Footer;
    delete FirstCol;
    delete LastCol;
}

// ---- CXPLTableGrid --------------------------------------------------------------------------

bool CXPLTableGrid::Build(double width, double height, int32_t columns, int32_t rows,
                          const DK_ARRAY* columnWeights, const DK_ARRAY* rowWeights)
{
    // Refused before any field is written, so a failed call leaves the grid as it was.
    if (columns < 1 || rows < 1)
        return false;
    Width = width;
    ColumnCount = columns;
    RowCount = rows;
    ColumnOffsets = TableGridOffsets(width, columns, columnWeights);
    RowOffsets = TableGridOffsets(height, rows, rowWeights);
    return true;
}

// Outside the grid, or before Build has filled it, the answer is 0, which places the content at
// the left edge instead of failing.
float CXPLTableGrid::ColumnOffset(int32_t column) const
{
    if (column < 0 || size_t(column) >= ColumnOffsets.size())
        return 0;
    return ColumnOffsets[size_t(column)];
}

float CXPLTableGrid::RowOffset(int32_t row) const
{
    if (row < 0 || size_t(row) >= RowOffsets.size())
        return 0;
    return RowOffsets[size_t(row)];
}

// Gives the shift from the table's origin to a grid position. On 5 the matrix is left untouched.
int CXPLTableGrid::GetTranslation(int32_t column, int32_t row, __DK_MATRIX* matrix) const
{
    if (matrix == nullptr || column >= ColumnCount || row >= RowCount)
        return 5;
    *matrix = __DK_MATRIX{1, 0, 0, 1, ColumnOffset(column), RowOffset(row)};
    return 0;
}

// ---- CXPLTableRow and CXPLTableCell ---------------------------------------------------------

CXPLTableCell::~CXPLTableCell()
{
    // Grid is borrowed from the table, which shares one grid among its rows and cells, so it is
    // not deleted here.
    delete Spans;
    delete Content;
}

// Adds just the horizontal shift, because the row's matrix already holds the vertical one.
// StartGridV counts columns, as StartGridH counts rows. With a column offset of 25 in a row at 30,
// and no other transform, the content lands at 25, 30.
__DK_MATRIX CXPLTableCell::PlaceMatrix(const __DK_MATRIX& rowMatrix) const
{
    const __DK_MATRIX shift{1, 0, 0, 1, Grid != nullptr ? Grid->ColumnOffset(StartGridV) : 0.0f, 0};
    __DK_MATRIX out;
    MultiplyDKMatrix(shift, rowMatrix, out);
    return out;
}

void CXPLTableCell::Draw(ICPKOutputSystem* output, const __DK_MATRIX& rowMatrix)
{
    if (Content != nullptr)
        Content->Draw(output, PlaceMatrix(rowMatrix), nullptr, nullptr);
}

CXPLTableRow::~CXPLTableRow()
{
    XPLDeleteOwnedList(Cells);
}

// Null means no cell list, an index out of range or an empty slot in the list, so callers have to
// test the result.
CXPLTableCell* CXPLTableRow::GetCell(int32_t index) const
{
    if (Cells == nullptr || index < 0 || size_t(index) >= Cells->size())
        return nullptr;
    return (*Cells)[size_t(index)];
}

void CXPLTableRow::Draw(ICPKOutputSystem* output, const __DK_MATRIX& tableMatrix)
{
    if (Cells == nullptr)
        return;
    // The row's shift is applied before the table's matrix, so it is measured in the table's own
    // units and scales or turns with it. Without a grid the row stays at the top.
    const __DK_MATRIX shift{1, 0, 0, 1, 0, Grid != nullptr ? Grid->RowOffset(StartGridH) : 0.0f};
    __DK_MATRIX matrix;
    MultiplyDKMatrix(shift, tableMatrix, matrix);
    for (CXPLTableCell* cell : *Cells) {
        if (cell != nullptr)
            cell->Draw(output, matrix);
    }
}

// ---- CXPLTable ---------------------------------------------------------------------------

CXPLTable::~CXPLTable()
{
    // Rows and cells hold plain pointers to Grid, so they go first and Grid goes last.
    XPLDeleteOwnedList(Rows);
    delete Content;
    delete GridVGroup;
    delete GridHGroup;
    delete TableInfo;
    delete Grid;
}

CXPLEditorObject* CXPLTable::GetEditor()
{
    return EnsureEditor<CXPLTableEditor>(this);
}

void* CXPLTable::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDGraphicUnit)
        return static_cast<IXEKGraphicUnit*>(this);
    return CXPLGraphicUnit::QueryInterface(identifier);
}

// The box is in the table's own coordinates, with the origin at its corner; no placement matrix is
// applied.
bool CXPLTable::GetBoundary(const CXPLDrawParam* /*drawParam*/, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width, Height};
    return true;
}

void CXPLTable::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* /*drawParam*/)
{
    // A cell that places its own table (directly or through other tables)
    // would draw it again for ever: the table reached again is skipped.
    if (output == nullptr || Invisible || m_drawing)
        return;
    // Set after the early return, so a nested call that is turned away leaves the flag of the
    // outer drawing alone.
    m_drawing = true;
    {
        // The inner block makes both guards end before m_drawing is cleared.
        CXPLClipRectGuard clip(output, ctm, Width, Height);
        CXPLRenderLayerGuard layer(output, ctm, Width, Height, Alpha);
        // Everything inside is drawn with the matrix the layer supplies, not with ctm. The table's
        // own content comes first, so the cells appear on top of it, and later rows on top of
        // earlier ones.
        const __DK_MATRIX& matrix = layer.GetMatrix();
        if (Content != nullptr)
            Content->Draw(output, matrix, nullptr, nullptr);
        if (Rows != nullptr) {
            for (CXPLTableRow* row : *Rows) {
                if (row != nullptr)
                    row->Draw(output, matrix);
            }
        }
        // Closed in reverse order of opening: the layer was begun inside the clip and has to end
        // before the clip is restored.
        layer.End();
        clip.Restore();
    }
    // Without this reset the table would be drawn once and skipped from then on.
    m_drawing = false;
}

int CXPLTable::BindReferences(CXPLSingleResource* resource)
{
    // One lookup, made from the given resource and the document context, serves the table's own
    // content and that of its cells.
    CXPLResourceChainLookup lookup(resource, Context);
    if (Content != nullptr)
        Content->ResolveResources(&lookup);
    if (Rows == nullptr)
        return 0;
    for (CXPLTableRow* row : *Rows) {
        if (row == nullptr || row->Cells == nullptr)
            continue;
        for (CXPLTableCell* cell : *row->Cells) {
            if (cell != nullptr && cell->Content != nullptr)
                cell->Content->ResolveResources(&lookup);
        }
    }
    return 0;
}

// Checks a row against the table's grid and returns the code of the first problem. In a grid of 4
// rows a height may go up to 4, but a start only to 3, since starts count from 0. Empty cell slots
// are skipped.
int CXPLTable::ValidateRow(const CXPLTableRow* row) const
{
    if (row->MaxHeight <= 0 || row->MaxHeight > GridH)
        return kXPLTableRowBadHeight;
    if (row->StartGridH < 0 || row->StartGridH >= GridH)
        return kXPLTableRowBadStart;
    if (row->Cells != nullptr) {
        for (const CXPLTableCell* cell : *row->Cells) {
            if (cell != nullptr && (cell->StartGridV < 0 || cell->StartGridV >= GridV))
                return kXPLTableCellBadStart;
        }
    }
    return 0;
}

// Checks the size and grid, builds the grid, links rows and cells to it and finally resolves
// resources. The order is needed: the grid is sized from values checked just before, and a table
// that fails a check returns before its resources are resolved.
int CXPLTable::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    // Returns without a logged warning, unlike the failures below that go through fail.
    if (resource == nullptr)
        return 5;
    auto fail = [this](int code) {
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(code, ID);
        return code;
    };
    // The negated comparison turns away NaN as well as zero and negative sizes.
    if (!(Width > 0) || !(Height > 0))
        return fail(kXPLTableBadSize);
    // The product is taken in 64 bits, as two large counts could overflow 32: 65536 by 65536 is
    // already 4294967296. The limit also bounds the offset arrays that Build allocates.
    if (GridV < 1 || GridH < 1 || int64_t(GridV) * int64_t(GridH) > kXPLTableMaxGridCells)
        return fail(kXPLTableBadGrid);
    // The contents ask their owners for leave to edit, up to the unit.
    if (Content != nullptr)
        Content->SetOwner(this);
    // A grid from an earlier call is replaced; the loop below then points the rows and cells at
    // the new one.
    delete Grid;
    Grid = new CXPLTableGrid();
    // GridV is the number of columns and GridH the number of rows. Both are at least 1 by now, so
    // Build does not refuse them and its result can be ignored.
    Grid->Build(Width, Height, GridV, GridH, GridVGroup, GridHGroup);
    if (Rows != nullptr) {
        for (CXPLTableRow* row : *Rows) {
            if (row == nullptr)
                continue;
            row->Grid = Grid;
            if (row->Cells != nullptr) {
                for (CXPLTableCell* cell : *row->Cells) {
                    if (cell == nullptr)
                        continue;
                    cell->Grid = Grid;
                    // A cell's content is owned by the cell, while the table's own content was
                    // given the table as owner above.
                    if (cell->Content != nullptr)
                        cell->Content->SetOwner(cell);
                }
            }
            // The detailed code from ValidateRow is not passed on; the log and the caller get the
            // one code for a bad row.
            if (ValidateRow(row) != 0)
                return fail(kXPLTableBadRow);
        }
    }
    return ResolveResources(collection);
}
