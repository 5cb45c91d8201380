// The geometry of a flow table: the grid of its cells, the widths of its
// columns, the heights of its rows from the laid-out lines of their cells,
// each cell's content placed in its box, the merge of the cells' lines into
// the flow layout's records in reading order, and its pagination.
#include "drux/core/XPLDocContext.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <cmath>

namespace {

// A width of exactly 1 (within this) is the rule every border leaves.
constexpr double kTableTiny = 1e-4;

bool IsDefaultTableRule(double width)
{
    return std::fabs(width - 1.0) < kTableTiny;
}

// The width starts at 1.0, the value IsDefaultTableRule recognises, so a border line that leaves
// it unset counts as a default rule in BuildGrid.
double TableBorderWidth(const CXPLPieceStyle& style, int32_t side)
{
    double width = 1.0;
    __DK_COLOR color{};
    int32_t dash = 1;
    style.GetBorderLine(side, width, color, dash);
    return width;
}

// Fills the four paddings in the order the callers rely on: 0 and 1 are the horizontal pair taken
// off a cell's width, 2 is above and 3 below the content. They are zeroed first, so a cell without
// a style has no padding.
void TablePaddingOf(const CXPLPieceStyle* style, double sides[4])
{
    sides[0] = sides[1] = sides[2] = sides[3] = 0;
    if (style != nullptr)
        style->GetPaddingSides(sides);
}

// The bottom of the last band of a cell's layout; 0 without bands.
double CellContentHeight(const CXPLFlowTableCell& cell)
{
    // The bands are the ones PlaceCell moves down, so this equals the bare content height before a
    // cell is placed and includes the shift afterwards. Heights must be measured before placing.
    const std::vector<XPL_FLOWBAND>* bands = cell.GetBands();
    return bands != nullptr && !bands->empty() ? bands->back().Bottom : 0.0;
}

// Finds the records of one cell by row and by position in the row, not by grid column. Null means
// there is nothing for that cell, and PlaceCell and MergeRows then skip the lines or glyphs
// concerned.
template <class T>
std::vector<T>* TableCellSlot(std::vector<std::vector<std::vector<T>>>* records, size_t row, size_t cell)
{
    if (records == nullptr || row >= records->size() || cell >= (*records)[row].size())
        return nullptr;
    return &(*records)[row][cell];
}

}  // namespace

// Flattens the groups in order, so a position in this list is the table-wide row index that
// RowRules, the cell records and GetRowCellWidths are addressed with.
std::vector<CXPLFlowTableRow*> CXPLFlowTable::GetRows() const
{
    std::vector<CXPLFlowTableRow*> rows;
    for (const CXPLFlowTableRowGroup* group : RowGroups)
        rows.insert(rows.end(), group->Rows.begin(), group->Rows.end());
    return rows;
}

// Turns style units into pixels: Unit is in millimetres, and 25.4 of them make an inch. With the
// fallback of 0.1 and a resolution of 254, one unit is 0.1 / 25.4 * 254 = 1 pixel.
double CXPLFlowTable::PixelsPerUnit() const
{
    const double unit = Context != nullptr ? Context->Unit : 0.1;
    return unit / 25.4 * Resolution;
}

const CXPLPieceStyle* CXPLFlowTable::FindLayoutStyle(int64_t id) const
{
    CXPLStyleTable* table = XPLContextStyleTable(Context);
    return table != nullptr ? table->FindStyle(id) : nullptr;
}

int CXPLFlowTable::SetLayoutParams(uint32_t resolution, int32_t writingMode, double width, double scale)
{
    // The negated comparisons also reject NaN. Nothing has been stored at this point, so a refused
    // call leaves the earlier parameters in force.
    if (!(width > 0) || resolution == 0 || !(scale > 0))
        return kXPLFlowTableBadLayoutParams;
    Resolution = resolution;
    WritingMode = writingMode;
    Scale = scale;
    LayoutWidth = width;
    // The style's bounds are in style units, so Resolution has to be set before PixelsPerUnit is
    // asked. At 1 pixel per unit, bounds of 100 and 300 turn a width of 50 into 100 and one of 400
    // into 300; without HasSecond there is no upper limit.
    if (const CXPLPieceStyle* style = FindLayoutStyle(StyleID)) {
        __XEK_STYLEBLOCKINFO block;
        style->GetBlockValues(block);
        const double lower = PixelsPerUnit() * block.WidthOp.First;
        const double upper = PixelsPerUnit() * block.WidthOp.Second;
        if (width < lower)
            LayoutWidth = lower;
        else if (block.WidthOp.HasSecond != 0 && width > upper)
            LayoutWidth = upper;
    }
    return 0;
}

void CXPLFlowTable::BuildGrid()
{
    // A build leaves columns + 1 and rows + 1 entries, so even a table without rows or columns
    // passes this test next time. The grid and its rules then stay as they are until one of the
    // two vectors is emptied.
    if (!RowRules.empty() && !ColumnRules.empty())
        return;
    const std::vector<CXPLFlowTableRow*> rows = GetRows();
    const auto rowCount = static_cast<uint32_t>(rows.size());
    const auto columns = static_cast<uint32_t>(ColCount);
    const double perUnit = PixelsPerUnit();
    // Entry i is the rule before column or row i, and the last entry closes the table. Zero means
    // that no border has claimed the rule yet.
    ColumnRules.assign(columns + 1, 0.0);
    RowRules.assign(rowCount + 1, 0.0);
    // Where borders meet, the widest wins: at 0.5 pixels per unit, widths of 3 and 5 give max(1.5,
    // 2.5) = 2.5. A default width is skipped, so it cannot compete with a thinner explicit one.
    auto raise = [perUnit](double& rule, double width) {
        if (IsDefaultTableRule(width))
            return;
        rule = std::max(rule, perUnit * width);
    };
    // The row until which each column is taken: reservations all begin at
    // the row being placed, so for the rows from there on a column's taken
    // rows are one interval.
    std::vector<uint32_t> busyUntil(columns, 0);
    for (uint32_t a = 0; a < rowCount; ++a) {
        CXPLFlowTableRow& row = *rows[a];
        if (const CXPLPieceStyle* style = FindLayoutStyle(row.StyleID)) {
            raise(RowRules[a], TableBorderWidth(*style, kXEKBorderTop));
            raise(RowRules[a + 1], TableBorderWidth(*style, kXEKBorderBottom));
            raise(ColumnRules[0], TableBorderWidth(*style, kXEKBorderLeft));
            raise(ColumnRules[columns], TableBorderWidth(*style, kXEKBorderRight));
        }
        for (CXPLFlowTableCell* cell : row.Cells) {
            // A cell takes the leftmost column that no cell above still covers. If the first cell
            // of row 0 spans two rows, busyUntil[0] is 2; in row 1, 2 > 1 holds, so that row's
            // first cell starts in column 1.
            uint32_t k = 0;
            while (k < columns && busyUntil[k] > a)
                ++k;
            // A cell that finds no free column keeps start 0 and its spans as read. Code that
            // walks the spans therefore has to bound them by the grid again, as the end column
            // below does.
            cell->StartColumn = 0;
            cell->LayoutColSpan = cell->ColSpan;
            cell->LayoutRowSpan = cell->RowSpan;
            if (k < columns) {
                cell->StartColumn = static_cast<int32_t>(k);
                // Spans that overrun the grid are clipped here, in the
                // layout's own spans; the cell keeps what was read.
                cell->LayoutColSpan = std::min<uint32_t>(cell->ColSpan, columns - k);
                cell->LayoutRowSpan = std::min<uint32_t>(cell->RowSpan, rowCount - a);
                // A row span of 0 reserves nothing, so the next cell of the row gets the same
                // column. Only the first column was checked for being free, and the max keeps a
                // longer reservation from above when a wide cell runs into it.
                if (cell->LayoutRowSpan > 0) {
                    for (uint32_t l = 0; l < cell->LayoutColSpan; ++l)
                        busyUntil[k + l] = std::max(busyUntil[k + l], a + cell->LayoutRowSpan);
                }
            }
            if (const CXPLPieceStyle* style = FindLayoutStyle(cell->StyleID)) {
                const uint32_t start = static_cast<uint32_t>(cell->StartColumn);
                const uint32_t end = std::min(start + cell->LayoutColSpan, columns);
                raise(RowRules[a], TableBorderWidth(*style, kXEKBorderTop));
                raise(RowRules[a + 1], TableBorderWidth(*style, kXEKBorderBottom));
                raise(ColumnRules[start], TableBorderWidth(*style, kXEKBorderLeft));
                raise(ColumnRules[end], TableBorderWidth(*style, kXEKBorderRight));
            }
        }
    }
    // Rules that no border raised become 1 pixel here, after all cells were seen; setting them
    // earlier would let the default beat an explicit rule thinner than 1 pixel.
    for (double& rule : ColumnRules) {
        if (std::fabs(rule) < kTableTiny)
            rule = 1.0;
    }
    for (double& rule : RowRules) {
        if (std::fabs(rule) < kTableTiny)
            rule = 1.0;
    }
}

// Columns that no column info names weigh 1. If several infos name the same column the last one
// wins, and column numbers outside the grid are ignored.
std::vector<double> CXPLFlowTable::GetColumnWeights() const
{
    const auto columns = static_cast<uint32_t>(ColCount);
    std::vector<double> weights(columns, 1.0);
    for (const __XPL_COLINFO* info : ColInfos) {
        for (int32_t c : info->Columns) {
            if (c >= 0 && static_cast<uint32_t>(c) < columns)
                weights[static_cast<size_t>(c)] = info->WidthRatio;
        }
    }
    return weights;
}

// Shares the width left after the scaled rules by weight, then pins columns that break their
// style's bounds and shares the remainder again. With width 304, scale 1, four rules of 1 and
// weights 1, 1, 2, free is 300 and the shares are 75, 75, 150.
void CXPLFlowTable::ComputeColumnWidths(double width)
{
    BuildGrid();
    const auto columns = static_cast<uint32_t>(ColCount);
    ColumnWidths.assign(columns, 0.0);
    if (columns == 0)
        return;
    double rules = 0;
    for (double rule : ColumnRules)
        rules += rule;
    const double free = width - Scale * rules;
    const std::vector<double> weights = GetColumnWeights();
    double sum = 0;
    for (double weight : weights)
        sum += weight;
    for (uint32_t i = 0; i < columns; ++i)
        ColumnWidths[i] = sum != 0 ? free * weights[i] / sum : 0.0;

    // Zero marks a column as not pinned, which is why bounds close to zero are passed over below:
    // a column pinned to zero could not be told from a free one.
    std::vector<double> fixed(columns, 0.0);
    bool anyFixed = false;
    const double perUnit = PixelsPerUnit();
    for (const __XPL_COLINFO* info : ColInfos) {
        const CXPLPieceStyle* style = FindLayoutStyle(info->StyleID);
        if (style == nullptr)
            continue;
        __XEK_STYLEBLOCKINFO block;
        style->GetBlockValues(block);
        const double lower = block.WidthOp.First;
        const double upper = block.WidthOp.Second;
        const bool bounded = block.WidthOp.HasSecond != 0;
        // Contradictory bounds are dropped as a whole. With lower <= upper, one column info can
        // trigger at most one of the two tests below for a column.
        if (bounded && lower > upper)
            continue;
        for (int32_t c : info->Columns) {
            if (c < 0 || static_cast<uint32_t>(c) >= columns)
                continue;
            const auto at = static_cast<size_t>(c);
            if (std::fabs(lower) >= kTableTiny && ColumnWidths[at] < perUnit * lower) {
                fixed[at] = perUnit * lower;
                anyFixed = true;
            }
            if (bounded && std::fabs(upper) >= kTableTiny && ColumnWidths[at] > perUnit * upper) {
                fixed[at] = perUnit * upper;
                anyFixed = true;
            }
        }
    }
    if (!anyFixed)
        return;
    // Pinned columns are paid for first and the others split the rest by weight. If the first of
    // the columns 75, 75, 150 has a minimum of 120, rest is 300 - 120 = 180, sumFree is 3, and the
    // others become 60 and 120.
    double rest = free;
    double sumFree = 0;
    for (uint32_t i = 0; i < columns; ++i) {
        if (std::fabs(fixed[i]) >= kTableTiny)
            rest -= fixed[i];
        else
            sumFree += weights[i];
    }
    for (uint32_t i = 0; i < columns; ++i) {
        if (std::fabs(fixed[i]) >= kTableTiny)
            ColumnWidths[i] = fixed[i];
        else
            ColumnWidths[i] = sumFree != 0 ? rest * weights[i] / sumFree : 0.0;
    }
}

// Recomputes on each call from the current LayoutWidth. The caller receives the table's own
// vector, whose contents the next computation replaces.
int CXPLFlowTable::GetColumnWidths(const std::vector<double>** widths)
{
    ComputeColumnWidths(LayoutWidth);
    if (widths != nullptr)
        *widths = &ColumnWidths;
    return 0;
}

// Gives the width available to each cell's content: its columns plus the scaled rules between
// them, less the horizontal padding. Columns of 60 and 80, a rule of 1 at scale 2 and paddings of
// 3 and 3 give 60 + 80 + 2 - 6 = 136.
int CXPLFlowTable::GetRowCellWidths(uint32_t rowIndex, std::vector<double>& widths)
{
    widths.clear();
    CXPLFlowTableRow* row = RowGroups.empty() ? nullptr : GetRowAt(rowIndex);
    if (row == nullptr)
        return kXPLFlowTableNoRow;
    // Widths are reused while their count matches, so a new LayoutWidth takes effect through
    // ComputeColumnWidths. The RowRules test makes sure that BuildGrid has set the StartColumn and
    // LayoutColSpan read below.
    if (ColumnWidths.size() != static_cast<size_t>(ColCount) || RowRules.empty())
        ComputeColumnWidths(LayoutWidth);
    const size_t columns = ColumnWidths.size();
    for (const CXPLFlowTableCell* cell : row->Cells) {
        const auto start = static_cast<size_t>(cell->StartColumn);
        double width = start < columns ? ColumnWidths[start] : 0.0;
        // Rule start + k lies just before column start + k, so starting at k = 1 counts the inner
        // rules and leaves out the cell's outer ones.
        for (size_t k = 1; k < cell->LayoutColSpan && start + k < columns; ++k)
            width += ColumnWidths[start + k] + Scale * ColumnRules[start + k];
        if (const CXPLPieceStyle* style = FindLayoutStyle(cell->StyleID)) {
            double padding[4];
            TablePaddingOf(style, padding);
            width -= padding[0] + padding[1];
        }
        widths.push_back(width);
    }
    return 0;
}

// Only cells of exactly one row count here; ComputeRowHeights adds what taller spans need. The
// result is also stored in the row, because the sum over spanned rows reads it from there.
double CXPLFlowTable::RowNaturalHeight(CXPLFlowTableRow& row)
{
    double height = 0;
    for (const CXPLFlowTableCell* cell : row.Cells) {
        if (cell->LayoutRowSpan != 1)
            continue;
        double padding[4];
        TablePaddingOf(FindLayoutStyle(cell->StyleID), padding);
        height = std::max(height, CellContentHeight(*cell) + padding[2] + padding[3]);
    }
    row.Height = height;
    return height;
}

void CXPLFlowTable::ComputeRowHeights(XPLCellGlyphs* cellGlyphs, XPLCellLines& cellLines)
{
    const std::vector<CXPLFlowTableRow*> rows = GetRows();
    std::vector<double> widths;
    // Rows are taken from the bottom up, because a spanning cell can only be checked once the rows
    // below it have their final heights. The extra room it needs goes to the row where it starts.
    for (size_t a = rows.size(); a-- > 0;) {
        CXPLFlowTableRow& row = *rows[a];
        GetRowCellWidths(static_cast<uint32_t>(a), widths);
        double height = RowNaturalHeight(row);
        // The height of rows a .. a + span - 1 as they stand (row a with its
        // natural height).
        auto spanned = [&](uint32_t span) {
            double sum = 0;
            for (size_t r = a; r < a + span && r < rows.size(); ++r)
                sum += rows[r]->Height;
            return sum;
        };
        bool spanning = false;
        for (const CXPLFlowTableCell* cell : row.Cells) {
            if (cell->LayoutRowSpan < 2)
                continue;
            spanning = true;
            // For a row of natural height 20 above one of 30, a two-row cell with content 70 and
            // paddings 5 and 5 needs 70 - 50 + 10 = 30 more, so its first row grows to 50.
            double need = CellContentHeight(*cell) - spanned(cell->LayoutRowSpan);
            if (const CXPLPieceStyle* style = FindLayoutStyle(cell->StyleID)) {
                double padding[4];
                TablePaddingOf(style, padding);
                need += padding[2] + padding[3];
            }
            if (need > 0)
                height += need;
        }
        for (size_t c = 0; c < row.Cells.size(); ++c) {
            CXPLFlowTableCell* cell = row.Cells[c];
            const double rowHeight = !spanning || cell->LayoutRowSpan == 1 ? height : spanned(cell->LayoutRowSpan);
            // PlaceCell's result is not used: a cell in a row without height simply stays where it
            // was. The glyph records may be null, as in pagination, and then only bands and lines
            // move.
            PlaceCell(static_cast<uint32_t>(a), cell, TableCellSlot(&cellLines, a, c), TableCellSlot(cellGlyphs, a, c),
                      c < widths.size() ? widths[c] : 0.0, rowHeight);
        }
        row.Height = height;
    }
}

// Moves a cell's records from its own origin to their place: x from the table's left edge, y from
// the top of the row; MergeRows adds the row's position later. The shift is added to the stored
// coordinates, so it must be applied once per layout of the cell's content.
int CXPLFlowTable::PlaceCell(uint32_t rowIndex, CXPLFlowTableCell* cell, std::vector<XPL_FLOWLINE>* lines,
                             std::vector<XPL_FLOWGLYPH>* glyphs, double contentWidth, double rowHeight)
{
    if (!(rowHeight > 0) || RowGroups.empty() || rowIndex >= GetRowTotal())
        return kXPLFlowTableCannotPlace;
    if (cell == nullptr)
        return 5;
    const auto start = static_cast<size_t>(cell->StartColumn);
    // The left edge is the sum of the columns before the cell and the rules up to and including
    // its own. For column 2 after widths 60 and 80, with rules of 1 at scale 2, x is 2 + 60 + 2 +
    // 80 + 2 = 146.
    double x = 0;
    for (size_t k = 0; k < start && k < ColumnWidths.size(); ++k)
        x += Scale * ColumnRules[k] + ColumnWidths[k];
    if (start < ColumnRules.size())
        x += Scale * ColumnRules[start];
    double dy = 0;
    if (const CXPLPieceStyle* style = FindLayoutStyle(cell->StyleID)) {
        double widest = 0;
        if (lines != nullptr) {
            for (const XPL_FLOWLINE& line : *lines)
                widest = std::max(widest, line.Right - line.Left);
        }
        __XEK_STYLEBLOCKINFO block;
        style->GetBlockValues(block);
        const double slack = contentWidth - widest;
        // The cell's lines move as one block, measured by the widest. With a content width of 136
        // and a widest line of 100, alignment 1 shifts by 36 and alignment 2 by 18; a slack of up
        // to 2 pixels is left alone.
        if (slack > 2) {
            if (block.HAlign == 1)
                x += slack;
            else if (block.HAlign == 2)
                x += slack / 2;
        }
        double padding[4];
        TablePaddingOf(style, padding);
        const double content = CellContentHeight(*cell);
        // In a row of 100 with content 40 and paddings of 5, alignment 3 gives 100 - 40 - 5 = 55,
        // alignment 2 gives 30, and anything else starts below the top padding at 5.
        if (block.VAlign == 3)
            dy = rowHeight - content - padding[3];
        else if (block.VAlign == 2)
            dy = (rowHeight - content) / 2;
        else
            dy = padding[2];
    }
    if (!(dy > 0) && !(x > 0))
        return 0;
    // GetBands gives a const view, hence the cast. The bands must move together with the lines,
    // since MergeRows orders a row by their bottoms and so sees the vertical alignment.
    if (std::vector<XPL_FLOWBAND>* bands = const_cast<std::vector<XPL_FLOWBAND>*>(cell->GetBands())) {
        for (XPL_FLOWBAND& band : *bands) {
            band.Top += dy;
            band.Bottom += dy;
        }
    }
    if (lines != nullptr) {
        for (XPL_FLOWLINE& line : *lines) {
            line.Left += x;
            line.Right += x;
            line.Top += dy;
            line.Bottom += dy;
            if (line.EndGlyph.CharCode != 0)
                XPLMoveFlowGlyph(line.EndGlyph, x, dy);
        }
    }
    if (glyphs != nullptr) {
        for (XPL_FLOWGLYPH& glyph : *glyphs)
            XPLMoveFlowGlyph(glyph, x, dy);
    }
    return 0;
}

// Needs the row heights and cell positions from ComputeRowHeights. Lines, glyphs and bands are
// appended to the engine's lists; when glyphs are collected, charBase has to equal the size of
// engineGlyphs on entry, because later lines take their First from that size.
void CXPLFlowTable::MergeRows(int32_t charBase, XPLCellGlyphs* cellGlyphs, XPLCellLines& cellLines,
                              std::vector<XPL_FLOWGLYPH>* engineGlyphs, std::vector<XPL_FLOWLINE>& engineLines,
                              std::vector<XPL_FLOWBAND>* engineBands, double top)
{
    struct Entry {
        size_t Cell;
        size_t Band;
        XPL_FLOWBAND Value;
    };
    const std::vector<CXPLFlowTableRow*> rows = GetRows();
    LaidOutHeight = 0;
    bool firstFound = false;
    int32_t next = charBase;
    for (size_t a = 0; a < rows.size(); ++a) {
        CXPLFlowTableRow& row = *rows[a];
        if (a < RowRules.size())
            LaidOutHeight += Scale * RowRules[a];
        std::vector<Entry> entries;
        for (size_t c = 0; c < row.Cells.size(); ++c) {
            if (const std::vector<XPL_FLOWBAND>* bands = row.Cells[c]->GetBands()) {
                for (size_t b = 0; b < bands->size(); ++b)
                    entries.push_back({c, b, (*bands)[b]});
            }
        }
        // Reading order within a row goes by band bottom, across cells. Bottoms of 10 and 20 in
        // cell 0 and 10 and 15 in cell 1 come out as 10 (cell 0), 10 (cell 1), 15, 20; the stable
        // sort keeps cell order on ties.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& l, const Entry& r) { return l.Value.Bottom < r.Value.Bottom; });
        if (!firstFound && !entries.empty()) {
            const std::vector<XPL_FLOWLINE>* lines = TableCellSlot(&cellLines, a, entries[0].Cell);
            if (lines != nullptr && !lines->empty()) {
                FirstLineStart = (*lines)[0].First;
                firstFound = true;
            }
        }
        const double y0 = top + LaidOutHeight;
        std::vector<std::vector<int32_t>> indexes(row.Cells.size());
        for (const Entry& entry : entries) {
            const std::vector<XPL_FLOWLINE>* lines = TableCellSlot(&cellLines, a, entry.Cell);
            const std::vector<XPL_FLOWGLYPH>* glyphs = TableCellSlot(cellGlyphs, a, entry.Cell);
            const std::vector<XPL_FLOWBAND>& bands = *row.Cells[entry.Cell]->GetBands();
            size_t first = 0;
            for (size_t b = 0; b < entry.Band; ++b)
                first += static_cast<size_t>(std::max(bands[b].LineCount, 0));
            const size_t count = static_cast<size_t>(std::max(entry.Value.LineCount, 0));
            for (size_t i = first; lines != nullptr && i < first + count && i < lines->size(); ++i) {
                const XPL_FLOWLINE& source = (*lines)[i];
                XPL_FLOWLINE line;
                line.First = next;
                line.Count = source.Count;
                line.Left = source.Left;
                line.Right = source.Right;
                line.Attached = source.Attached;
                line.Top = source.Top + y0;
                line.Bottom = source.Bottom + y0;
                if (glyphs != nullptr && engineGlyphs != nullptr) {
                    for (int32_t g = 0; g < source.Count; ++g) {
                        const auto at = static_cast<size_t>(source.First) + static_cast<size_t>(g);
                        if (source.First < 0 || at >= glyphs->size())
                            break;
                        XPL_FLOWGLYPH glyph = (*glyphs)[at];
                        glyph.Y += y0;
                        glyph.Top += y0;
                        glyph.Bottom += y0;
                        engineGlyphs->push_back(glyph);
                    }
                    // Taken from the list itself, so the next line starts correctly even if the
                    // loop above ended early. Without glyphs next stays at charBase, which suits
                    // PaginateRows, as it reads only counts and vertical positions.
                    next = static_cast<int32_t>(engineGlyphs->size());
                }
                indexes[entry.Cell].push_back(static_cast<int32_t>(engineLines.size()));
                engineLines.push_back(line);
            }
            if (engineBands != nullptr)
                engineBands->push_back({entry.Value.Top + y0, entry.Value.Bottom + y0, entry.Value.LineCount, 1});
        }
        // The indexes point into the engineLines of this call; after PaginateRows they refer to
        // its local list until another merge replaces them.
        for (size_t c = 0; c < row.Cells.size(); ++c)
            row.Cells[c]->LineIndexes = std::move(indexes[c]);
        LaidOutHeight += std::max(row.Height, 0.0);
    }
}

int CXPLFlowTable::FinishLayout(int32_t charBase, XPLCellGlyphs* cellGlyphs, XPLCellLines& cellLines,
                                std::vector<XPL_FLOWGLYPH>* engineGlyphs, std::vector<XPL_FLOWLINE>& engineLines,
                                std::vector<XPL_FLOWBAND>* engineBands, double top)
{
    ComputeRowHeights(cellGlyphs, cellLines);
    MergeRows(charBase, cellGlyphs, cellLines, engineGlyphs, engineLines, engineBands, top);
    const std::vector<CXPLFlowTableRow*> rows = GetRows();
    double y = top;
    for (size_t a = 0; a < rows.size(); ++a) {
        CXPLFlowTableRow& row = *rows[a];
        // Repeats the vertical steps of MergeRows, so each box encloses the lines merged for its
        // row. From top 100, with rules of 1 at scale 1 and heights 20 and 30, the boxes run from
        // 101 to 121 and from 122 to 152.
        const double rowTop = y + Scale * (a < RowRules.size() ? RowRules[a] : 1.0);
        row.Box = {0, rowTop, LayoutWidth, rowTop + std::max(row.Height, 0.0)};
        y = row.Box.y1;
    }
    return 0;
}

// On entry height holds the room available and start the number of characters already laid; laid
// returns how many more fit. Cells are placed on the way, so their content must be freshly laid
// out before each call.
int CXPLFlowTable::PaginateRows(XPLCellLines& cellLines, double* height, int32_t start, int32_t* laid)
{
    ComputeRowHeights(nullptr, cellLines);
    std::vector<XPL_FLOWLINE> merged;
    MergeRows(0, nullptr, cellLines, nullptr, merged, nullptr, 0);
    if (merged.empty()) {
        // Nothing of the table was laid out: it takes no room and no
        // characters.
        if (height != nullptr)
            *height = 0;
        if (laid != nullptr)
            *laid = 0;
        return 0;
    }
    int64_t sum = 0;
    size_t startLine = merged.size();
    for (size_t i = 0; i < merged.size(); ++i) {
        sum += merged[i].Count;
        if (sum > start) {
            startLine = i;
            break;
        }
    }
    if (startLine == merged.size()) {
        if (height != nullptr)
            *height = merged.back().Bottom;
        // A start past the table lays none of it (never a negative count).
        if (laid != nullptr)
            *laid = static_cast<int32_t>(std::max<int64_t>(sum - start, 0));
        return 0;
    }
    int64_t before = 0;
    for (size_t i = 0; i < startLine; ++i)
        before += merged[i].Count;
    // At the table's beginning the room is measured from 0, so the first rule and top padding use
    // some of it. A continuation is measured from the top of its first line.
    const double top0 = startLine == 0 ? 0.0 : merged[startLine].Top;
    const double room = height != nullptr ? *height : 0.0;
    int64_t fitting = 0;
    size_t end = startLine;
    for (; end < merged.size(); ++end) {
        if (merged[end].Bottom - top0 - room > kTableTiny)
            break;
        fitting += merged[end].Count;
    }
    if (laid != nullptr)
        *laid = static_cast<int32_t>(before + fitting - start);
    // The height is replaced only when the rest of the table fits; otherwise the caller's value
    // stays as it was.
    if (end == merged.size() && height != nullptr)
        *height = merged.back().Bottom - top0;
    return 0;
}
