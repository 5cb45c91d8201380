// The table unit: a rectangle of Width by Height divided into a grid of
// GridV columns and GridH rows of relative sizes, with a content of its own
// and rows of cells, each cell's content placed at the start of its grid
// column in its row's grid row. Drawn like any graphic unit (clipped to its
// box, through a layer for its alpha), and written back as a table (format
// versions 257 and 258) or, from 259 and only while the document is saved
// into another package, flattened into a composite unit's content.
//
// The grid (CXPLTableGrid) keeps one offset per column and per row, so its
// counts are bounded before anything is made. Spans and heights take no
// part in drawing: cells overlap freely and nothing is clipped per cell.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPageRecords.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLContent;
class CXPLTableCell;
class CXPLTableRow;
class IEosXMLSAXWriter;

// Results of the table's end check, also answered by its write.
enum : int {
    kXPLTableBadSize = 1200,
    kXPLTableBadGrid = 1201,
    kXPLTableBadRow = 1202,
    kXPLTableNoRows = 3070,  // a table without rows or a row without cells, when written
};

// Result codes of the table's call sites.
enum : int {
    kXPLTableRowBadHeight = 21500232,
    kXPLTableRowBadStart = 21500233,
    kXPLTableCellBadStart = 21500239,
    kXPLTableCellFlatNoContent = 21510102,
    kXPLTableCellFlatLayers = 21510105,
    kXPLTableCellWriteClass = 21510120,
    kXPLTableCellWriteStart = 21510124,
    kXPLTableCellWriteContent = 21510128,
    kXPLTableCellNoContent = 21510131,
    kXPLTableCellWriteLayers = 21510134,
    kXPLTableCellWriteContentEnd = 21510137,
    kXPLTableWriteFlatCommon = 21530080,
    kXPLTableWriteNotToTarget = 21530087,
    kXPLTableWriteFlatWidth = 21530092,
    kXPLTableWriteFlatHeight = 21530094,
    kXPLTableWriteFlatElements = 21530098,
    kXPLTableWriteFlatContent = 21530102,
    kXPLTableWriteFlatLayers = 21530105,
    kXPLTableWriteFlatContentEnd = 21530112,
    kXPLTableWriteCommon = 21530130,
    kXPLTableWriteWidth = 21530136,
    kXPLTableWriteHeight = 21530138,
    kXPLTableWriteGridV = 21530142,
    kXPLTableWriteGridH = 21530144,
    kXPLTableWriteGridVGroup = 21530147,
    kXPLTableWriteGridHGroup = 21530150,
    kXPLTableWriteElements = 21530154,
    kXPLTableWriteTitle = 21530158,
    kXPLTableWriteDescription = 21530162,
    kXPLTableWriteInfo = 21530168,
    kXPLTableWriteContent = 21530174,
    kXPLTableWriteNoContent = 21530178,
    kXPLTableWriteLayers = 21530181,
    kXPLTableWriteContentEnd = 21530184,
    kXPLTableWriteRowStart = 21530190,
    kXPLTableWriteRow = 21530192,
    kXPLTableWriteRowEnd = 21530194,
    kXPLTableRowWriteRowNum = 21540060,
    kXPLTableRowWriteMaxHeight = 21540063,
    kXPLTableRowWriteStart = 21540066,
    kXPLTableRowWriteCellStart = 21540071,
    kXPLTableRowWriteCell = 21540073,
    kXPLTableRowWriteCellEnd = 21540075,
};

// The most grid cells a table may have (columns times rows): the grid's
// counts come from the book, so they are bounded before anything is made.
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

// The offsets of a table's columns and rows.
class CXPLTableGrid {
public:
    // Divides the width into `columns` columns and the height into `rows`
    // rows by their weights: division 0 weighs 1, division i > 0 weighs
    // item i of the list read as a number (1 when the list is absent or
    // shorter), so item 0 is never read. The offsets are the running sums
    // of the weights scaled to the extent (in 32-bit floats); weights that
    // sum to about 0 give equal steps. False when a count is below 1.
    bool Build(double width, double height, int32_t columns, int32_t rows, const DK_ARRAY* columnWeights,
               const DK_ARRAY* rowWeights);
    // The translation (x, y) to a grid cell: the column's offset (0 for a
    // negative column) and the row's (0 for a negative row). 5 without a
    // matrix or for a column or row at or beyond its count.
    int GetTranslation(int32_t column, int32_t row, __DK_MATRIX* matrix) const;
    float ColumnOffset(int32_t column) const;
    float RowOffset(int32_t row) const;

    double Width = 0;
    int32_t ColumnCount = 0;
    int32_t RowCount = 0;
    std::vector<float> ColumnOffsets;
    std::vector<float> RowOffsets;
};

class CXPLTable : public CXPLGraphicUnit {
public:
    CXPLTable() = default;
    // Destroys the rows, the content, the groups and the table information.
    ~CXPLTable() override;

    int32_t GetUnitKind() const override { return kXPLUnitTable; }
    // The editor, made on first request when editing is granted.
    CXPLEditorObject* GetEditor() override;
    // 52 IXEKGraphicUnit; others as the graphic unit answers.
    void* QueryInterface(int32_t identifier) override;
    // The box of its size; true.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // Clipped to the box, through a layer for the unit's alpha: the table's
    // content, then every row's cells, each at its grid offsets. Nothing
    // without an output, for an invisible unit, or for a table reached again
    // while it is drawn (a cell that places its own table).
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;
    // Binds the references of the table's content and of every cell's
    // content through the resource chain, once the whole part is read.
    int BindReferences(CXPLSingleResource* resource) override;

    // The end of a "Table" element: 5 without a collection in a resource
    // part; a size that is not positive gives warning 1200 and 1200; a
    // count below 1 or a grid of more than 2^20 cells warning 1201 and
    // 1201; the grid is built; a row whose MaxHeight is not 1 to GridH,
    // whose StartGridH is not 0 to GridH-1, or with a cell whose StartGridV
    // is not 0 to GridV-1 gives warning 1202 and 1202. Then the unit is
    // registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);
    // The checks of a row that both writers make: 21500232 for a height not
    // 1 to the row count, 21500233 for a first grid row outside the grid,
    // 21500239 for a cell's first column outside it; else 0.
    int ValidateRow(const CXPLTableRow* row) const;

    double Width = -1.0;
    double Height = -1.0;
    int32_t GridV = -1;
    int32_t GridH = -1;
    DK_ARRAY* GridVGroup = nullptr;  // owned; null when absent
    DK_ARRAY* GridHGroup = nullptr;  // owned; null when absent
    CUnicodeString Title;
    CUnicodeString Description;
    __XPL_TABLEINFO* TableInfo = nullptr;          // owned; null when absent
    CXPLContent* Content = nullptr;                // owned
    std::vector<CXPLTableRow*>* Rows = nullptr;    // owned, with the rows
    CXPLTableGrid* Grid = nullptr;                 // owned; made at the end of loading

private:
    bool m_drawing = false;  // set while the table draws itself
};

class CXPLTableEditor : public CXPLGraphicUnitEditor {
public:
    explicit CXPLTableEditor(CXPLTable* table) : CXPLGraphicUnitEditor(table) {}

    CXPLTable* GetTable() const { return static_cast<CXPLTable*>(Object); }

    // 138 this face; others as the graphic-unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The contents of the table and of its cells attach, then the unit.
    void AttachContext(CXPLDocContext& context) override;
    // Below version 259 the table form; from 259 the flattened form, only
    // while the document is saved into another package (else 21530087). 5
    // for a null writer; 1200, 1201, 1202, 3070 and the call sites' codes.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

private:
    // The common attributes, then "Width" and "Height" (1200 unless both are
    // positive), with the call sites' codes of the form being written.
    int WriteHead(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, int common, int width, int height);
    int WriteGridForm(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    int WriteFlattened(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
};
