// The records of a table laid out in a chapter's flow: EKTableGrid (one per
// table, nested tables included: rows, the cells that span rows, columns
// and the border spacing), EKTableRow, EKTableCell (a cell's place in the
// grid, its spans, widths, padding, rectangle and its own flow) and
// EKTableColumn (a column's share of the table and its edges). Lengths are
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "epub/layout/EKFlowState.h"

struct EKContentElement;

// Spans from a book are bounded for layout (the chapter content keeps what
// it read): a grid is never wider than this many columns, and cells that
// would start beyond are not laid out.
inline constexpr int32_t kEKMaxTableColumns = 1000;
inline constexpr int32_t kEKMaxColumnSpan = 1000;
inline constexpr int32_t kEKMaxRowSpan = 65534;

struct EKTableCell {
    const EKContentElement* start = nullptr;
    const EKContentElement* end = nullptr;
    // The cell's content: the elements from contentBegin up to contentEnd
    // (exclusive) of the chapter's list; the tables nested in it are not
    // part of it and are skipped.
    size_t contentBegin = 0;
    size_t contentEnd = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
    int32_t verticalAlign = -1;  // 2 top, 3 middle, 4 bottom
    double percentWidth = 0;
    double minimumWidth = 0;
    double contentHeight = 0;
    double rowHeight = 0;
    EKBlockBox parent;  // the cell element as its content's enclosing box
    double paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    double x0 = 0, x1 = 0;
    int32_t firstPage = 0, lastPage = 0;
    double y0 = 0, y1 = 0;
    EKFlowState flow;

    int32_t LastRow() const { return row + rowSpan - 1; }
};

struct EKTableRow {
    const EKContentElement* start = nullptr;
    const EKContentElement* end = nullptr;
    int32_t index = 0;
    std::vector<std::unique_ptr<EKTableCell>> cells;
};

struct EKTableColumn {
    double percent = 0;
    double weight = 0;
    double x0 = 0, x1 = 0;
};

struct EKTableGrid {
    const EKContentElement* start = nullptr;
    const EKContentElement* end = nullptr;
    std::vector<std::unique_ptr<EKTableRow>> rows;
    // Cells of earlier rows whose row span still covers the current row.
    std::vector<EKTableCell*> spanning;
    uint32_t columnCount = 0;
    std::vector<EKTableColumn> columns;
    int32_t currentRowIndex = 0;
    int32_t currentColumn = 0;
    EKTableRow* currentRow = nullptr;
    EKTableCell* currentCell = nullptr;
    bool spacing = false;
    double spacingH = 0, spacingV = 0;
    // border-collapse: collapse: neighbouring cells share the border between
    // them, which lies on the line between their rectangles.
    bool collapse = false;
    // The last row each column is covered to by a cell of an earlier row
    // (-1: none), for placing the cells of the current row.
    std::vector<int32_t> coveredTo;
};
