// Flow tables: reflowable tables of the logical structure. A paragraph
// holds at most one; the table has an optional caption, column records and
// groups of rows whose cells hold paragraphs (which may hold tables again)
// or components: markers and references to units of a fixed page.
//
// Here the tables are read, counted and turned into display pieces; each
// class answers its kit face and, once the owner chain grants editing, its
// editor (XPLFlowTableEditor.h), which changes the table and writes it back.
//
// The table's layout (XPLFlowTableLayout.cpp) places cells on a grid of
// columns and rows, shares the width among the columns, measures rows from
// the laid-out lines of their cells, aligns each cell's content, merges the
// cells' lines into the flow layout's records in reading order and tells
// how much of a table fits into a height. It keeps its results in the
// objects' layout fields; what was read is never changed by a layout (a
// span that overruns the grid is clipped in the layout's own spans).
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "drux/schema/ParserBindings.h"
#include "drux/reflow/XPLFlowRecords.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLDispPiece;
class CXPLPieceStyle;
class CXPLPageHolder;
class CXPLParagraph;

// Object kinds of the six classes.
enum : int32_t {
    kXPLObjectFlowTable = 57,
    kXPLObjectFlowTableCaption = 58,
    kXPLObjectFlowTableRowGroup = 59,
    kXPLObjectFlowTableRow = 60,
    kXPLObjectFlowTableCell = 61,
    kXPLObjectFlowTableCellComponent = 62,
};

// Codes of the read interface.
constexpr int kXPLFlowTableNoColInfo = 21660475;
// Codes of the layout.
constexpr int kXPLFlowTableBadLayoutParams = 21660615;
constexpr int kXPLFlowTableNoRow = 21660551;
constexpr int kXPLFlowTableCannotPlace = 21660909;
constexpr int kXPLFlowTableNotMarker = 21660085;
constexpr int kXPLFlowTableNotReference = 21660094;

// The most columns a table may have; a larger "ColCount" is refused.
constexpr uint32_t kXPLFlowTableMaxColumns = 1024;

// A table's column count as read: its text form refuses counts above
// kXPLFlowTableMaxColumns (the unsigned rules otherwise).
enum XPL_FLOWCOLCOUNT : uint32_t {};
int XPLConvertText(XPL_FLOWCOLCOUNT* target, const XMLSAXValue& value);

// The "Index" list of a column record as read, with the attribute's text
// kept, so that a saved table writes the list as it was.
struct CXPLBracketList : DK_ARRAY {
    std::wstring Text;
};
int XPLConvertText(CXPLBracketList* target, const XMLSAXValue& value);

// One column record of a table.
struct __XPL_COLINFO {
    __XPL_COLINFO() = default;
    __XPL_COLINFO(const __XPL_COLINFO&) = delete;
    __XPL_COLINFO& operator=(const __XPL_COLINFO&) = delete;
    ~__XPL_COLINFO();

    long StyleID = 0;
    CXPLBracketList* Index = nullptr;  // owned; the "Index" list as read
    std::vector<int32_t> Columns;      // from Index when the table is read
    double WidthRatio = 1.0;
};

// The records the read interface hands out.
struct __XEK_FLOWTABLE_COLINFO {
    int64_t StyleID = 0;
    const int32_t* Indexes = nullptr;  // owned by the table
    uint32_t IndexCount = 0;
    double WidthRatio = 1.0;
};

struct __XEK_FLOWTABLE_REFOBJ {
    int64_t StyleID = 0;
    int64_t PageID = 0;
    const int64_t* RefIDs = nullptr;  // owned by the component
    uint32_t RefIDCount = 0;
};

// ---- Kit faces ----------------------------------------------------------

class IXEKFlowTableCellComponent : public IXEKUnknown {
public:
    virtual bool IsMarker() = 0;
    virtual bool IsReference() = 0;
    virtual int64_t GetStyleID() = 0;
    virtual int GetMarker(int32_t* type, int32_t* value) = 0;
    virtual int GetReference(__XEK_FLOWTABLE_REFOBJ* record) = 0;
};

class IXEKFlowTableCell : public IXEKUnknown {
public:
    virtual int64_t GetStyleID() = 0;
    virtual uint32_t GetColSpan() = 0;
    virtual uint32_t GetRowSpan() = 0;
    virtual uint32_t GetParagraphCount() = 0;
    virtual uint32_t GetComponentCount() = 0;
    virtual IXEKFlowTableCellComponent* GetComponent(uint32_t index) = 0;
};

class IXEKFlowTableRow : public IXEKUnknown {
public:
    virtual int64_t GetStyleID() = 0;
    virtual uint32_t GetCellCount() = 0;
    virtual IXEKFlowTableCell* GetCell(uint32_t index) = 0;
};

class IXEKFlowTableRowGroup : public IXEKUnknown {
public:
    virtual int32_t GetRowType() = 0;
    virtual bool IsRepeat() = 0;
    virtual uint32_t GetRowCount() = 0;
    virtual IXEKFlowTableRow* GetRow(uint32_t index) = 0;
};

class IXEKFlowTableCaption : public IXEKUnknown {
public:
    virtual int32_t GetPosition() = 0;
};

class IXEKFlowTable : public IXEKUnknown {
public:
    virtual int64_t GetStyleID() = 0;
    virtual uint32_t GetColCount() = 0;
    virtual double GetCellSpacing() = 0;
    virtual IXEKFlowTableCaption* GetCaption() = 0;
    virtual uint32_t GetColInfoCount() = 0;
    virtual int GetColInfo(uint32_t index, __XEK_FLOWTABLE_COLINFO* record) = 0;
    virtual uint32_t GetRowGroupCount() = 0;
    virtual IXEKFlowTableRowGroup* GetRowGroup(uint32_t index) = 0;
};

// ---- Model --------------------------------------------------------------

// A marker or a reference to units of a page, in a cell.
class CXPLFlowTableCellComponent : public CXPLObject, public IXEKFlowTableCellComponent {
public:
    CXPLFlowTableCellComponent() = default;
    ~CXPLFlowTableCellComponent() override;

    int32_t GetObjectKind() const override { return kXPLObjectFlowTableCellComponent; }
    // The editor, made when the owner chain grants editing; null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the object, its kit face's identifier the face, its editor's the
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    // A marker has a type and no page; a reference a page and type 0.
    bool IsMarker() override;
    bool IsReference() override;
    int64_t GetStyleID() override { return StyleID; }
    // 21660085 unless a marker; the outputs stay unchanged then.
    int GetMarker(int32_t* type, int32_t* value) override;
    // 21660094 unless a reference with at least one ID.
    int GetReference(__XEK_FLOWTABLE_REFOBJ* record) override;

    // Makes the component's display pieces once (see the table's
    // CountChars) and counts their characters.
    void BuildDispPieces(CXPLPageHolder* pageHolder, bool loadContent);
    const std::vector<CXPLDispPiece*>* GetDispPieces() const { return Pieces; }
    // Destroys the display pieces (the content changed): the next count
    // makes them again.
    void FreeDispPieces();

    XEK_MARKER_TYPE Type = XEK_MARKER_TYPE(0);
    int Value = 0;
    long PageID = 0;
    long StyleID = 0;
    std::vector<int64_t> RefIDList;
    int32_t CharCount = 0;

private:
    std::vector<CXPLDispPiece*>* Pieces = nullptr;  // owned with its pieces
};

class CXPLFlowTableCell : public CXPLObject, public IXEKFlowTableCell {
public:
    CXPLFlowTableCell() = default;
    ~CXPLFlowTableCell() override;

    int32_t GetObjectKind() const override { return kXPLObjectFlowTableCell; }
    // The editor, made when the owner chain grants editing; null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the object, its kit face's identifier the face, its editor's the
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    int64_t GetStyleID() override { return StyleID; }
    uint32_t GetColSpan() override { return ColSpan; }
    uint32_t GetRowSpan() override { return RowSpan; }
    uint32_t GetParagraphCount() override { return static_cast<uint32_t>(Paragraphs.size()); }
    CXPLParagraph* GetParagraph(uint32_t index);
    uint32_t GetComponentCount() override { return static_cast<uint32_t>(Components.size()); }
    CXPLFlowTableCellComponent* GetComponent(uint32_t index) override;

    // Empties the vector, then appends the components' display pieces and
    // then the paragraphs', in order (not owned by the vector).
    void CollectPieces(std::vector<CXPLDispPiece*>& pieces) const;
    // Replaces the line bands of the cell's last layout; the cell owns the
    // given list from then on.
    void SetBands(std::vector<XPL_FLOWBAND>* bands);
    const std::vector<XPL_FLOWBAND>* GetBands() const { return Bands; }

    long StyleID = 0;
    unsigned int ColSpan = 1;
    unsigned int RowSpan = 1;
    std::vector<CXPLFlowTableCellComponent*> Components;  // owned
    std::vector<CXPLParagraph*> Paragraphs;               // owned
    int32_t CharCount = 0;
    // Layout state: the grid column of the cell's first column, its spans
    // within the grid, and the indexes of the merged lines that came from
    // it.
    int32_t StartColumn = 0;
    uint32_t LayoutColSpan = 1;
    uint32_t LayoutRowSpan = 1;
    std::vector<int32_t> LineIndexes;

private:
    std::vector<XPL_FLOWBAND>* Bands = nullptr;  // owned
};

class CXPLFlowTableRow : public CXPLObject, public IXEKFlowTableRow {
public:
    CXPLFlowTableRow() = default;
    ~CXPLFlowTableRow() override;

    int32_t GetObjectKind() const override { return kXPLObjectFlowTableRow; }
    // The editor, made when the owner chain grants editing; null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the object, its kit face's identifier the face, its editor's the
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    int64_t GetStyleID() override { return StyleID; }
    uint32_t GetCellCount() override { return static_cast<uint32_t>(Cells.size()); }
    CXPLFlowTableCell* GetCell(uint32_t index) override;

    long StyleID = 0;
    std::vector<CXPLFlowTableCell*> Cells;  // owned
    int32_t CharCount = 0;
    double Height = -1.0;  // -1 until laid out
    __DK_BOX Box{0, 0, 0, 0};
};

class CXPLFlowTableRowGroup : public CXPLObject, public IXEKFlowTableRowGroup {
public:
    CXPLFlowTableRowGroup() = default;
    ~CXPLFlowTableRowGroup() override;

    int32_t GetObjectKind() const override { return kXPLObjectFlowTableRowGroup; }
    // The editor, made when the owner chain grants editing; null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the object, its kit face's identifier the face, its editor's the
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    int32_t GetRowType() override { return static_cast<int32_t>(Type); }
    bool IsRepeat() override { return Repeat; }
    uint32_t GetRowCount() override { return static_cast<uint32_t>(Rows.size()); }
    CXPLFlowTableRow* GetRow(uint32_t index) override;

    XEK_ROW_TYPE Type = XEK_ROW_TYPE(1);
    bool Repeat = false;
    std::vector<CXPLFlowTableRow*> Rows;  // owned
    int32_t CharCount = 0;
};

class CXPLFlowTableCaption : public CXPLObject, public IXEKFlowTableCaption {
public:
    CXPLFlowTableCaption() = default;
    ~CXPLFlowTableCaption() override;

    int32_t GetObjectKind() const override { return kXPLObjectFlowTableCaption; }
    // The editor, made when the owner chain grants editing; null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the object, its kit face's identifier the face, its editor's the
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    int32_t GetPosition() override { return static_cast<int32_t>(Position); }
    CXPLParagraph* GetParagraph() const { return Paragraph; }

    XEK_CAPTION_POSITION Position = XEK_CAPTION_POSITION(0);  // 0 before, 1 after
    CXPLParagraph* Paragraph = nullptr;                       // owned
    int32_t CharCount = 0;
};

class CXPLFlowTable : public CXPLObject, public IXEKFlowTable {
public:
    CXPLFlowTable() = default;
    ~CXPLFlowTable() override;

    int32_t GetObjectKind() const override { return kXPLObjectFlowTable; }
    // The editor, made when the owner chain grants editing; null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the object, its kit face's identifier the face, its editor's the
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    // The end hook: column numbers from the Index lists, then the row
    // groups in the order header, body, footer (file order kept within a
    // type). 0.
    int CompleteLoad();

    int64_t GetStyleID() override { return StyleID; }
    uint32_t GetColCount() override { return static_cast<uint32_t>(ColCount); }
    double GetCellSpacing() override { return CellSpacing; }
    CXPLFlowTableCaption* GetCaption() override { return Caption; }
    uint32_t GetColInfoCount() override { return static_cast<uint32_t>(ColInfos.size()); }
    // 21660475 for an index past the records; the record stays unchanged.
    int GetColInfo(uint32_t index, __XEK_FLOWTABLE_COLINFO* record) override;
    uint32_t GetRowGroupCount() override { return static_cast<uint32_t>(RowGroups.size()); }
    CXPLFlowTableRowGroup* GetRowGroup(uint32_t index) override;

    // Counts the characters of the whole tree once: the caption's, and each
    // cell's components and paragraphs, summed up by rows and groups.
    void CountChars(CXPLPageHolder* pageHolder, bool loadContent);
    int32_t GetCharCount() const { return CharCount; }
    // Appends a table piece for the owning paragraph, with the caption's
    // pieces in front of it (before) or behind it (after).
    void BuildDispPieces(CXPLPageHolder* pageHolder, bool loadContent, std::vector<CXPLDispPiece*>& pieces);
    // Whether every displayed part of the table is covered by a style ID.
    bool IsFullyStyled() const;
    // Forgets what was counted and laid out (the counts, the row total, the
    // grid's rules and the column widths), so that an edited table is
    // counted and laid out anew.
    void ResetLayoutState();
    // The rows over all groups (all bits set when there are no groups), and
    // the row of an index counted across the groups in order.
    uint32_t GetRowTotal();
    CXPLFlowTableRow* GetRowAt(uint32_t rowIndex);

    // ---- Layout -------------------------------------------------------------------------------
    // Keeps the resolution, writing mode and scale and sets the layout
    // width: the width, raised to the style's lower width bound or cut to
    // its upper one. 21660615 for a width or scale not above 0 or a
    // resolution 0 (nothing changes then).
    int SetLayoutParams(uint32_t resolution, int32_t writingMode, double width, double scale);
    // The column widths for the layout width (the grid built first).
    int GetColumnWidths(const std::vector<double>** widths);
    // The content width of each cell of the row, in cell order. 21660551
    // for a row that does not exist.
    int GetRowCellWidths(uint32_t rowIndex, std::vector<double>& widths);
    // For drawing: row heights, each cell's content placed in its box, the
    // cells' lines (and glyphs, when given) merged into the engine's
    // records from character charBase on, and the row boxes from top down.
    // 0.
    int FinishLayout(int32_t charBase, XPLCellGlyphs* cellGlyphs, XPLCellLines& cellLines,
                     std::vector<XPL_FLOWGLYPH>* engineGlyphs, std::vector<XPL_FLOWLINE>& engineLines,
                     std::vector<XPL_FLOWBAND>* engineBands, double top);
    // For pagination: the characters from start on of the whole lines that
    // fit into *height (*laid), and *height the height they use when every
    // remaining line fits (else left as it is: the page is full). A table
    // without laid-out lines uses height 0 and lays 0 characters. 0.
    int PaginateRows(XPLCellLines& cellLines, double* height, int32_t start, int32_t* laid);

    // The steps of the layout.
    void BuildGrid();
    std::vector<double> GetColumnWeights() const;
    void ComputeColumnWidths(double width);
    double RowNaturalHeight(CXPLFlowTableRow& row);
    void ComputeRowHeights(XPLCellGlyphs* cellGlyphs, XPLCellLines& cellLines);
    // Moves the cell's lines (and glyphs) by its column's x and its
    // alignment in a row of that height. 21660909 for a height not above 0
    // or a row that does not exist, 5 without a cell.
    int PlaceCell(uint32_t rowIndex, CXPLFlowTableCell* cell, std::vector<XPL_FLOWLINE>* lines,
                  std::vector<XPL_FLOWGLYPH>* glyphs, double contentWidth, double rowHeight);
    void MergeRows(int32_t charBase, XPLCellGlyphs* cellGlyphs, XPLCellLines& cellLines,
                   std::vector<XPL_FLOWGLYPH>* engineGlyphs, std::vector<XPL_FLOWLINE>& engineLines,
                   std::vector<XPL_FLOWBAND>* engineBands, double top);
    // Every row over all groups, in order.
    std::vector<CXPLFlowTableRow*> GetRows() const;
    // Layout units per document unit (without the scale).
    double PixelsPerUnit() const;
    // The style of the ID in the document's style table, or null.
    const CXPLPieceStyle* FindLayoutStyle(int64_t id) const;

    long StyleID = 0;
    XPL_FLOWCOLCOUNT ColCount = XPL_FLOWCOLCOUNT(0);
    double CellSpacing = 0;
    CXPLFlowTableCaption* Caption = nullptr;        // owned
    std::vector<__XPL_COLINFO*> ColInfos;           // owned
    std::vector<CXPLFlowTableRowGroup*> RowGroups;  // owned
    bool Counted = false;
    int32_t CharCount = 0;
    int32_t RowTotal = -1;
    // Layout results (empty arrays until laid out).
    std::vector<double> ColumnWidths;
    std::vector<double> RowRules;     // above each row and below the last
    std::vector<double> ColumnRules;  // left of each column and right of the last
    int32_t FirstLineStart = 0;
    double LaidOutHeight = 0;
    uint32_t Resolution = 96;
    double Scale = 1.0;
    double LayoutWidth = 0;
    int32_t WritingMode = 0;
};

// Appends the column numbers of one Index item to the list: a number, or
// the numbers of a range "a-b" in ascending order, kept within 0 to
// columns - 1; an item that begins or ends with "-" gives nothing.
void XPLAppendColumnIndexes(const wchar_t* item, uint32_t columns, std::vector<int32_t>& out);
