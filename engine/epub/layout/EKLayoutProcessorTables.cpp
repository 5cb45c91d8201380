// Tables of the chapter layout: a table is read whole into grids (rows,
// cells with their column and row spans, the cells' content), its columns
// get shares of the table's width from the cells' CSS percents or from
// estimates of their content, and its rows are laid out one after the
// other: every cell is measured in a flow of its own, then laid out for
// real, aligned in the row's height, with its border and background
// recorded over the pages the row covers. A table nested in a cell is laid
// out after the table that holds it, in that table's box.
#include <algorithm>
#include <cmath>
#include <new>

#include "epub/book/E2DBookCallBack.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EKTableGrid.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKElementIds.h"
#include "epub/xhtml/EKSVGGroup.h"

namespace {

// The border-collapse keyword of tables whose cells share their borders.
constexpr int32_t kCollapsedBorders = 2;

// Codes of vertical-align a cell looks at.
enum : int32_t {
    kCellAlignTop = 2,
    kCellAlignBottom = 4,
};

// Percents of a column at or below this count as not given.
constexpr double kSmallPercent = 3.0;
// A column's weight is raised to this part of the total at least.
constexpr double kWeightFloor = 15.0;

// Takes left off x0 and right off x1 while each leaves more than the
// tolerance between them.
void InsetCellRange(double& x0, double& x1, double left, double right)
{
    if (x1 > x0 + left + kEKLayoutTolerance)
        x0 += left;
    // Tests against the x0 just moved, so the left inset wins when both do not fit: for 0 to 10
    // with insets of 6 and 6, x0 becomes 6 and the right inset is dropped, which keeps x1 above
    // x0.
    if (x1 - right > x0 + kEKLayoutTolerance)
        x1 -= right;
}

int64_t LastRowOf(const EKTableCell& cell)
{
    // Widened before adding, since a row index near the 32-bit limit plus the span would overflow.
    return int64_t(cell.row) + cell.rowSpan - 1;
}

}  // namespace

// Reads the whole table first, because column widths depend on the cells of every row. For each
// grid the widths must be computed before its rows are laid out, as the cells take their x range
// from the columns.
size_t CEKLayoutProcessor::LayoutTable(EKFlowState& flow,
                                       const std::vector<std::unique_ptr<EKContentElement>>& elements, size_t index)
{
    std::vector<std::unique_ptr<EKTableGrid>> grids;
    const size_t last = BuildTableGrid(elements, index, grids);
    for (const auto& grid : grids) {
        // The index returned still covers the whole table, so running out of pages does not make
        // the caller walk into the table's elements.
        if (flow.pagesExhausted)
            break;
        CarryY(flow);
        ComputeColumnWidths(*grid, flow);
        LayoutRows(*grid, flow, elements);
    }
    return last;
}

// Walks the elements once, keeping the open row, cell and column in the grid itself, so that an
// outer table resumes where it stood once a nested one ends. Grids are appended in the order their
// tables start, an outer table before those inside it. Rows and cells keep plain pointers to the
// elements, which must outlive the grids.
size_t CEKLayoutProcessor::BuildTableGrid(const std::vector<std::unique_ptr<EKContentElement>>& elements,
                                          size_t start, std::vector<std::unique_ptr<EKTableGrid>>& grids)
{
    std::vector<EKTableGrid*> enclosing;
    EKTableGrid* grid = nullptr;
    int32_t depth = 0;

    // Ends the grid's current row: the cells that span rows from it cover
    // the following rows, and those that end with it cover no more.
    const auto endRow = [](EKTableGrid& g) {
        // A row may be ended by its own end tag and again by the next row's start or the table's
        // end. The second call finds no open row and does nothing, so the row index advances once
        // per row.
        if (!g.currentRow)
            return;
        const int32_t ending = g.currentRowIndex;
        for (const auto& cell : g.currentRow->cells) {
            if (cell->rowSpan <= 1)
                continue;
            g.spanning.push_back(cell.get());
            const int64_t lastRow = LastRowOf(*cell);
            const int32_t end = std::min(cell->column + cell->columnSpan, kEKMaxTableColumns);
            if (g.coveredTo.size() < static_cast<size_t>(end))
                g.coveredTo.resize(static_cast<size_t>(end), -1);
            // Holds the last row that covers each column: a cell in row 0 at column 1 with a
            // column span of 2 and a row span of 3 sets columns 1 and 2 to row 2. The maximum
            // keeps a longer span from an earlier cell where two spans overlap.
            for (int32_t c = cell->column; c < end; ++c)
                g.coveredTo[static_cast<size_t>(c)] =
                    static_cast<int32_t>(std::max<int64_t>(g.coveredTo[static_cast<size_t>(c)], lastRow));
        }
        g.spanning.erase(std::remove_if(g.spanning.begin(), g.spanning.end(),
                                        [&](const EKTableCell* cell) { return LastRowOf(*cell) <= ending; }),
                         g.spanning.end());
        // Stops at the largest index instead of overflowing.
        if (g.currentRowIndex < INT32_MAX)
            ++g.currentRowIndex;
        g.currentColumn = 0;
        g.currentRow = nullptr;
        g.currentCell = nullptr;
    };
    // Adds the element to the open cell and returns that cell, or null when no cell is open, in
    // which case the content belongs to no cell and is not laid out.
    const auto addContent = [&](size_t i) -> EKTableCell* {
        EKTableCell* cell = grid ? grid->currentCell : nullptr;
        if (cell) {
            // The content is a half-open index range, empty while its end is not past its
            // beginning. Whatever stands between the first and the last added element falls into
            // the range too.
            if (cell->contentEnd <= cell->contentBegin)
                cell->contentBegin = i;
            cell->contentEnd = i + 1;
        }
        return cell;
    };
    // Keeps the widest demand of the cell's elements, not their sum.
    const auto raiseMinimum = [](EKTableCell* cell, double width) {
        if (cell && width > cell->minimumWidth)
            cell->minimumWidth = width;
    };

    for (size_t i = start; i < elements.size(); ++i) {
        const EKContentElement* element = elements[i].get();
        if (!element)
            continue;
        switch (element->kind) {
        case kEKContentTableStart: {
            auto created = std::unique_ptr<EKTableGrid>(new (std::nothrow) EKTableGrid);
            // Out of memory, the rest of the elements counts as read; the grids gathered so far
            // are still laid out.
            if (!created)
                return elements.size() - 1;
            created->start = element;
            const EKStyle* style = element->style;
            created->collapse = style && style->table && style->table->borderCollapse == kCollapsedBorders;
            if (style && style->table && style->table->borderCollapse == 1) {
                const double fontSize = GetFontSize(style);
                const auto spacing = [&](const EKLength& length) {
                    double factor = 0;
                    if (length.unit == kEKUnitEm || length.unit == kEKUnitEx)
                        return ClampLengthValue(length.value * fontSize);
                    if (length.unit == kEKUnitPercent && GetRelativeFactor(length, &factor))
                        return ClampLengthValue(factor);
                    return ToPixels(length);
                };
                created->spacing = true;
                // A negative spacing would pull neighbouring columns over each other, so it counts
                // as zero.
                created->spacingH = std::max(0.0, spacing(style->table->spacingH));
                created->spacingV = std::max(0.0, spacing(style->table->spacingV));
            }
            // Saves the table around this one, which is null for the outermost table, to be taken
            // back at the matching end.
            enclosing.push_back(grid);
            grid = created.get();
            grids.push_back(std::move(created));
            ++depth;
            break;
        }
        case kEKContentTableEnd:
            if (grid) {
                // Closes a row whose own end tag did not come before the table's end.
                endRow(*grid);
                grid->end = element;
            }
            // The outermost table is complete. The index returned is that of the element before
            // its end, not of the end itself.
            if (--depth <= 0)
                return i > start ? i - 1 : start;
            grid = enclosing.empty() ? nullptr : enclosing.back();
            if (!enclosing.empty())
                enclosing.pop_back();
            break;
        case kEKContentTablePartStart:
            if (!grid)
                break;
            if (element->code == kEKElemTr) {
                // Closes a preceding row that has no end tag, so that its spans are noted before
                // this row's cells look for free columns.
                endRow(*grid);
                auto row = std::unique_ptr<EKTableRow>(new (std::nothrow) EKTableRow);
                // The grid is left without an open row, so the cells that follow are passed over
                // until the next row starts.
                if (!row)
                    break;
                row->start = element;
                row->index = grid->currentRowIndex;
                grid->currentRow = row.get();
                grid->rows.push_back(std::move(row));
                grid->currentColumn = 0;
                grid->currentCell = nullptr;
            } else if ((element->code == kEKElemTd || element->code == kEKElemTh) && grid->currentRow) {
                grid->currentCell = nullptr;
                int32_t column = grid->currentColumn;
                // Steps over columns that cells from earlier rows still cover. If the search
                // starts at column 1 in row 2 and columns 1 and 2 are covered to row 2, the cell
                // lands in column 3.
                while (column < kEKMaxTableColumns && static_cast<size_t>(column) < grid->coveredTo.size() &&
                       grid->coveredTo[static_cast<size_t>(column)] >= grid->currentRowIndex)
                    ++column;
                // A cell that would start beyond the widest grid is not laid
                // out, and neither is its content.
                if (column >= kEKMaxTableColumns)
                    break;
                auto cell = std::unique_ptr<EKTableCell>(new (std::nothrow) EKTableCell);
                if (!cell)
                    break;
                cell->start = element;
                cell->column = column;
                cell->row = grid->currentRowIndex;
                if (const EKCellDesc* desc = element->Data<EKCellDesc>()) {
                    // Spans of 1, zero or less leave the cell's initial value alone, and larger
                    // ones are capped so that markup cannot ask for an unbounded grid.
                    if (desc->columnSpan > 1)
                        cell->columnSpan = std::min(desc->columnSpan, kEKMaxColumnSpan);
                    if (desc->rowSpan > 1)
                        cell->rowSpan = std::min(desc->rowSpan, kEKMaxRowSpan);
                }
                const EKStyle* style = element->style;
                if (style && style->box) {
                    cell->verticalAlign = style->box->verticalAlign;
                    // Only percent widths steer the columns here; a cell with a width in another
                    // unit takes part through the estimate of its content.
                    if (style->box->width.unit == kEKUnitPercent && style->box->width.value > 0)
                        cell->percentWidth = std::min(style->box->width.value, 1e6);
                }
                // Counts columns in which some cell starts, not those merely spanned, so a span
                // can reach past the count. It does guarantee that each cell's own column is a
                // valid index into the grid's columns.
                grid->columnCount = std::max(grid->columnCount, static_cast<uint32_t>(column) + 1);
                grid->currentColumn = column;
                grid->currentCell = cell.get();
                grid->currentRow->cells.push_back(std::move(cell));
            }
            break;
        case kEKContentTablePartEnd:
            if (!grid)
                break;
            if (element->code == kEKElemTd || element->code == kEKElemTh) {
                if (EKTableCell* cell = grid->currentCell) {
                    cell->end = element;
                    // The next cell's search begins behind this cell's span; a cell at column 1
                    // spanning 2 moves it to 3.
                    grid->currentColumn = cell->column + cell->columnSpan;
                    grid->currentCell = nullptr;
                }
            } else if (element->code == kEKElemTr) {
                if (grid->currentRow)
                    grid->currentRow->end = element;
                endRow(*grid);
            }
            break;
        case kEKContentText: {
            EKTableCell* cell = addContent(i);
            const EKTextRun* run = element->Run();
            if (cell && run) {
                const double n = run->text.GetLength();
                const double f = GetFontSize(element->style);
                // Short text asks for about one font size per character plus two, longer text
                // grows with the square root only, so a long paragraph does not starve its
                // neighbours. At font size 10, 10 characters ask for 120 and 120 characters for 10
                // * (10 + 20) = 300. The threshold also keeps the root's argument from being
                // negative.
                raiseMinimum(cell, n <= 19 ? f * (n + 2) : f * (std::sqrt(n - 20) + 20));
            }
            break;
        }
        case kEKContentImage: {
            EKTableCell* cell = addContent(i);
            if (!cell)
                break;
            const EKTextRun* run = element->Run();
            int32_t width = 0, height = 0;
            bool fromImage = false;
            ComputeImageSize(run ? run->image.get() : nullptr, element->style, &width, &height, &fromImage, 0, 0);
            // An image without a usable width counts as ten font sizes, so that its column still
            // gets some room.
            raiseMinimum(cell, width > 1 ? double(width) : std::trunc(10 * GetFontSize(nullptr)));
            break;
        }
        case kEKContentSVG: {
            EKTableCell* cell = addContent(i);
            if (!cell)
                break;
            double width = 0;
            if (const EKSVGGroup* svg = element->Data<EKSVGGroup>()) {
                // A percent has no width to refer to yet, since the columns are not known, so such
                // a drawing falls back to ten font sizes below.
                if (svg->width.unit != kEKUnitPercent)
                    width = ResolveLength(svg->width, element->style, 0);
            }
            raiseMinimum(cell, width > 1 ? width : 10 * GetFontSize(nullptr));
            break;
        }
        default:
            addContent(i);
            break;
        }
    }
    // No matching table end was found, so the table reaches to the last element. The empty case is
    // split off because size() - 1 would wrap around.
    return elements.empty() ? start : std::max(start, elements.size() - 1);
}

// Gives every column a percent of the table's width, from the cells' percents if they describe the
// table well enough and otherwise from content weights, and then turns the percents into x
// positions in the innermost box or on the page.
void CEKLayoutProcessor::ComputeColumnWidths(EKTableGrid& grid, const EKFlowState& flow) const
{
    const uint32_t n = grid.columnCount;
    grid.columns.assign(n, EKTableColumn{});
    // A table without cells has no columns, and the row layout returns at once for it.
    if (n == 0)
        return;

    double c = 0;  // the percents of cells of one column
    double w = 0;  // the total weight
    uint32_t b = 0;  // how often a cell raised its column's percent
    for (const auto& row : grid.rows) {
        for (const auto& cell : row->cells) {
            EKTableColumn& column = grid.columns[static_cast<size_t>(cell->column)];
            if (cell->percentWidth > column.percent) {
                column.percent = cell->percentWidth;
                ++b;
                if (cell->columnSpan == 1)
                    c += cell->percentWidth;
            }
            // A cell that spans several rows weighs more: a minimum width of 100 over 2 rows gives
            // 200.
            const double weight = double(cell->rowSpan) * cell->minimumWidth;
            // Spread over the spanned columns the grid has, so that a span
            // beyond the last column gives its columns the whole weight.
            const int64_t end = std::min<int64_t>(int64_t(cell->column) + cell->columnSpan, n);
            // A weight of 300 at column 1 with a span of 5 in a grid of 3 columns gives columns 1
            // and 2 150 each. The divisor is at least 1, as a cell's column lies below the column
            // count.
            for (int64_t k = cell->column; k < end; ++k)
                grid.columns[static_cast<size_t>(k)].weight += weight / double(end - cell->column);
            w += weight;
        }
    }

    bool percents = false;
    // Percents are considered when their sum lies between the small limit and 100 and they were
    // raised at least half as often as there are columns; otherwise the weights decide.
    if (c >= kSmallPercent && c <= 100 && 2.0 * b >= n) {
        double e = 100;
        uint32_t k = 0;
        // Finds what the given percents leave over and how many columns must share it. With 50, 20
        // and none, e is 30 and k is 1.
        for (const EKTableColumn& column : grid.columns) {
            if (column.percent > kSmallPercent)
                e -= column.percent;
            else
                ++k;
        }
        if (k == 0 || e > 100 - kSmallPercent) {
            percents = true;
        } else if (e > kSmallPercent * k) {
            // The rest is split evenly, so the third column of 50, 20 and none gets 30. With 60,
            // 39 and none only 1 would be left, not above the small limit per column, and the
            // weights are used for all columns instead.
            percents = true;
            for (EKTableColumn& column : grid.columns)
                if (column.percent <= kSmallPercent)
                    column.percent = e / k;
        }
    }
    if (!percents) {
        for (EKTableColumn& column : grid.columns) {
            // Lifts a column that has less than a fifteenth of the total. With weights 10 and 290
            // the total goes from 300 to 310 and the first weight to about 20.7, some 6.7 percent.
            // The total must be updated before the column's new weight is taken from it, and later
            // columns are held against the raised total.
            if (kWeightFloor * column.weight < w) {
                w += w / kWeightFloor - column.weight;
                column.weight = w / kWeightFloor;
            }
        }
        // With hardly any weight in the table the columns share the width equally, which also
        // avoids dividing by zero.
        for (EKTableColumn& column : grid.columns)
            column.percent = w > 3 ? column.weight * 100 / w : 100.0 / n;
    }

    double x0, x1;
    if (const EKBlockBox* box = flow.Innermost()) {
        x0 = box->x0;
        x1 = box->x1;
        InsetCellRange(x0, x1, box->paddingLeft, box->paddingRight);
    } else {
        x0 = flow.pageX0;
        x1 = flow.pageX1;
        InsetCellRange(x0, x1, flow.marginLeft, flow.marginRight);
    }
    double width = x1 - x0;
    // There is a gap before each column and one after the last. A width of 320 with 3 columns and
    // a spacing of 10 leaves 280 for the columns, so a column of 50 percent is 140 wide.
    if (grid.spacing)
        width = std::max(0.0, width - grid.spacingH * (double(n) + 1));
    double edge = x0;
    for (EKTableColumn& column : grid.columns) {
        if (grid.spacing)
            edge += grid.spacingH;
        column.x0 = edge;
        edge += width * column.percent / 100;
        column.x1 = edge;
    }
}

// Sets the cell's rectangle, its paddings, the box its content sees as parent, and a fresh flow
// for the measuring pass. The grid's columns must have their positions by now.
void CEKLayoutProcessor::PrepareCell(const EKTableGrid& grid, EKTableCell& cell, const EKFlowState& flow)
{
    if (grid.columns.empty())
        return;
    const size_t first = std::min(static_cast<size_t>(cell.column), grid.columns.size() - 1);
    // A span past the last column ends with it. Since the cell runs from its first column's left
    // edge to its last column's right edge, it takes in the spacing between the columns it spans.
    const size_t last =
        static_cast<size_t>(std::min<int64_t>(int64_t(cell.column) + cell.columnSpan - 1, int64_t(grid.columns.size()) - 1));
    cell.x0 = grid.columns[first].x0;
    cell.x1 = grid.columns[std::max(first, last)].x1;
    const double d = cell.x1 - cell.x0;

    const EKStyle* style = cell.start ? cell.start->style : nullptr;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (style && style->padding) {
        // Percent paddings, the top and bottom ones included, refer to the cell's width.
        left = ResolveLength(style->padding->left, style, d);
        top = ResolveLength(style->padding->top, style, d);
        right = ResolveLength(style->padding->right, style, d);
        bottom = ResolveLength(style->padding->bottom, style, d);
    }
    // The cell's border lies inside its rectangle, and its content inside
    // the border; a collapsed border has half its width in each of the two
    // cells it parts.
    double border[4];
    BorderWidths(style, border);
    if (grid.collapse)
        for (double& width : border)
            width /= 2;
    left += border[0];
    top += border[1];
    right += border[2];
    bottom += border[3];
    // Keeps room for content in narrow cells. From here on the paddings include the border; a cell
    // at most 5 wide loses them at the sides, and one under 200 gives them at most 40 percent. At
    // width 100 with 40 on each side the factor is 2, leaving 20 each.
    if (d <= 5) {
        left = right = 0;
    } else if (d < 200 && left + right > d / 2.5) {
        const double factor = (left + right) * 2.5 / d;
        left /= factor;
        right /= factor;
    }
    cell.paddingLeft = std::max(0.0, left);
    cell.paddingTop = std::max(0.0, top);
    cell.paddingRight = std::max(0.0, right);
    cell.paddingBottom = std::max(0.0, bottom);

    EKBlockBox& parent = cell.parent;
    parent = EKBlockBox{};
    parent.element = cell.start;
    parent.style = style;
    parent.x0 = cell.x0;
    parent.x1 = cell.x1;
    parent.paddingLeft = cell.paddingLeft;
    parent.paddingTop = cell.paddingTop;
    parent.paddingRight = cell.paddingRight;
    parent.paddingBottom = cell.paddingBottom;

    EKFlowState& cellFlow = cell.flow;
    cellFlow.boxes.clear();
    cellFlow.pending.clear();
    cellFlow.floatArea.reset();
    cellFlow.tableCell = true;
    cellFlow.TakePageGeometry(flow);
    cellFlow.page = flow.page;
    // Measuring starts at zero, so the flow's y afterwards is the height of the content.
    cellFlow.y = 0;
    cellFlow.pendingMargin = 0;
    cellFlow.x0 = cell.x0;
    cellFlow.x1 = cell.x1;
    InsetCellRange(cellFlow.x0, cellFlow.x1, cell.paddingLeft, cell.paddingRight);
}

// Takes each row through fixed steps: measure its cells, settle the row's height and bottom, lay
// the cells out for real, record their decorations, then move the flow below the row. A cell that
// spans rows is measured in its first row but placed in its last.
void CEKLayoutProcessor::LayoutRows(EKTableGrid& grid, EKFlowState& flow,
                                    const std::vector<std::unique_ptr<EKContentElement>>& elements)
{
    if (grid.columns.empty())
        return;
    const double limit = flow.marginTop + flow.contentHeight + kEKLayoutTolerance;
    const auto ensurePages = [&](int32_t page) {
        // While this table is itself only being measured, no pages are requested.
        if (!m_measure && page >= 1 && m_context.callback)
            m_context.callback->EnsurePages(page, m_currentChapter);
    };
    // Must run after every cell of the row is placed, because placing can still push the bottom
    // down and all cells ending in the row share that bottom.
    const auto decorate = [&](EKTableCell& cell, int32_t page, double bottom) {
        cell.lastPage = page;
        cell.y1 = flow.marginTop + bottom;
        const EKStyle* style = cell.start ? cell.start->style : nullptr;
        // A collapsed border is centred on the line between the cells, where
        // the neighbour's border lies too: one rule of its width.
        double half[4] = {0, 0, 0, 0};
        if (grid.collapse) {
            BorderWidths(style, half);
            for (double& width : half)
                width /= 2;
        }
        // With a collapsed border 2 wide, a cell from 10 to 50 is drawn from 9 to 51 and its
        // neighbour starting at 50 from 49, so both borders fall on 49 to 51.
        RecordDecorations({cell.x0 - half[0], cell.x1 + half[2], cell.firstPage, cell.lastPage, cell.y0 - half[1],
                           cell.y1 + half[3]},
                          style, kEKLayerOver, true);
    };

    // The gap above the first row; each row adds the one below itself.
    flow.y += grid.spacingV;
    CarryY(flow);
    std::vector<EKTableCell*> spanning;  // cells of this and earlier rows that span rows
    int32_t bottomPage = flow.page;
    double bottom = flow.y;
    for (const auto& row : grid.rows) {
        if (flow.pagesExhausted)
            break;
        double h = 0;
        for (const auto& owned : row->cells) {
            EKTableCell& cell = *owned;
            PrepareCell(grid, cell, flow);
            if (cell.contentEnd > cell.contentBegin) {
                size_t i = cell.contentBegin;
                LayoutElements(&cell.parent, elements, cell.flow, i, true, cell.contentEnd);
            }
            cell.contentHeight = std::max(0.0, cell.flow.y);
            // A cell that spans rows does not stretch its first row; it is taken into account in
            // the row where it ends.
            if (cell.rowSpan == 1)
                h = std::max(h, cell.contentHeight + cell.paddingTop + cell.paddingBottom);
            // Set for the real pass.
            cell.flow.boxes.clear();
            cell.flow.pending.clear();
            cell.flow.page = flow.page;
            cell.flow.x0 = cell.x0;
            cell.flow.x1 = cell.x1;
            InsetCellRange(cell.flow.x0, cell.flow.x1, cell.paddingLeft, cell.paddingRight);
            // The content of the real pass starts below the top padding of the row. A spanning
            // cell keeps this position and page until it is placed in a later row.
            cell.flow.y = flow.y + cell.paddingTop;
            cell.flow.pendingMargin = 0;
            cell.firstPage = flow.page;
            cell.y0 = flow.marginTop + flow.y;
            if (cell.rowSpan > 1)
                spanning.push_back(&cell);
        }
        for (const EKTableCell* cell : spanning)
            if (LastRowOf(*cell) == row->index)
                h = std::max(h, cell->contentHeight + cell->paddingTop + cell->paddingBottom);

        bottomPage = flow.page;
        bottom = flow.y + h;
        flow.CarryOntoPages(bottom, bottomPage, limit);
        // The pages must be there before the cells put content on them.
        ensurePages(bottomPage);

        std::vector<EKTableCell*> placed;
        for (const auto& owned : row->cells) {
            if (owned->rowSpan != 1)
                continue;
            owned->rowHeight = h;
            PlaceCell(*owned, bottomPage, bottom, flow, elements);
            placed.push_back(owned.get());
        }
        for (EKTableCell* cell : spanning) {
            // Gathers the height of every row the cell covers; only at its last row is the sum
            // complete, and so the free space for the vertical alignment known.
            cell->rowHeight += h + grid.spacingV;
            if (LastRowOf(*cell) == row->index) {
                PlaceCell(*cell, bottomPage, bottom, flow, elements);
                placed.push_back(cell);
            }
        }
        // Cells that ended here are dropped so that they are not placed twice; those left after
        // the last row are the ones whose span reaches beyond the table.
        spanning.erase(std::remove_if(spanning.begin(), spanning.end(),
                                      [&](const EKTableCell* cell) { return LastRowOf(*cell) <= row->index; }),
                       spanning.end());
        for (EKTableCell* cell : placed)
            decorate(*cell, bottomPage, bottom);

        // The next row starts from the bottom as placing left it, which may be lower, or on a
        // later page, than the measured one.
        flow.page = bottomPage;
        flow.y = bottom + grid.spacingV;
        flow.pendingMargin = 0;
    }
    // A row span that reaches beyond the table's last row ends with it: the
    // cell's content is laid out there rather than lost.
    if (!flow.pagesExhausted && !spanning.empty()) {
        for (EKTableCell* cell : spanning)
            PlaceCell(*cell, bottomPage, bottom, flow, elements);
        for (EKTableCell* cell : spanning)
            decorate(*cell, bottomPage, bottom);
        flow.page = bottomPage;
        flow.y = bottom + grid.spacingV;
    }
}

// Lays the cell's content out for real at its aligned position. The page and bottom passed in are
// the row's; they are moved down if the content ends lower, and never up.
void CEKLayoutProcessor::PlaceCell(EKTableCell& cell, int32_t& page, double& bottom, EKFlowState& flow,
                                   const std::vector<std::unique_ptr<EKContentElement>>& elements)
{
    // The height left beside content and paddings: a row of 100 with paddings of 10 and 10 and
    // content of 40 leaves 40. Bottom alignment moves the content down by 40, top by nothing, and
    // any other value centres it with 20.
    const double free = std::max(0.0, cell.rowHeight - cell.paddingTop - cell.paddingBottom - cell.contentHeight);
    if (cell.verticalAlign == kCellAlignBottom)
        cell.flow.y += free;
    else if (cell.verticalAlign != kCellAlignTop)
        cell.flow.y += free / 2;
    if (cell.contentEnd > cell.contentBegin) {
        size_t i = cell.contentBegin;
        LayoutElements(&cell.parent, elements, cell.flow, i, false, cell.contentEnd);
    }
    // Passed on to the table's flow, so that no further row is started.
    if (cell.flow.pagesExhausted)
        flow.pagesExhausted = true;
    // The real pass can end lower than the measured height suggested. The page is compared first,
    // since y positions only compare within one page.
    if (cell.flow.page > page || (cell.flow.page == page && cell.flow.y > bottom)) {
        page = cell.flow.page;
        bottom = cell.flow.y;
        flow.CarryOntoPages(bottom, page, flow.marginTop + flow.contentHeight + kEKLayoutTolerance);
        if (!m_measure && page >= 1 && m_context.callback)
            m_context.callback->EnsurePages(page, m_currentChapter);
    }
}
