// The editors of flow tables: one for each of the six classes of a table
// (XPLFlowTable.h). An editor is made by its object's GetEditor once the
// owner chain grants editing, lives as long as the object and holds nothing
// but it. It sets attributes, inserts and removes children, reports every
// change up the owner chain and writes its object back as XML when the
// structure is saved.
//
// Inserting creates the child with its defaults, owned by the edited
// object, before the index (appended for an index at or past the count) and
// gives its kit face. Removing destroys the child with all it owns; a
// missing child gives the operation's code and changes nothing. Setters take
// their values as given. Every change is reported after it is made, and the
// tables it passes on its way up forget their counts and layout, so that an
// edited table is counted and laid out anew.
//
// Writing: the caller has opened the object's element (the paragraph's
// editor opens "Table"); each writer adds the attributes, then opens and
// closes its children's elements around their editors' writes (a component
// opens its own "Marker" or "RefPageObj"). What could not be read back is
// not written: a caption without a paragraph, and a component that is
// neither a marker of a type 1 to 5 nor a reference with IDs. A table
// always writes its column count, a group, row and cell their attributes
// even without children, and a column record made by AddColInfo writes its
// column numbers as its "Index" ("[0 2 ]"), so that all of them survive a
// save. Writing stops at the first failure: an attribute that fails gives
// the writer's code from the table below, and so does a start, end or child
// write that answers 1; other codes pass on.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "drux/reflow/XPLFlowTable.h"

#include <cstdint>

class IEosXMLSAXWriter;
class IXEKParagraph;

// Codes of the flow-table editors.
enum : int {
    // Editing: the child asked for is not there.
    kXPLFlowTableEditNoColInfo = 21670543,
    kXPLFlowTableEditNoRowGroup = 21670590,
    kXPLFlowTableEditNoRow = 21670425,
    kXPLFlowTableEditNoCell = 21670346,
    kXPLFlowTableEditNoParagraph = 21670231,
    kXPLFlowTableEditNoComponent = 21670243,
    // A cell holds paragraphs or components, never both.
    kXPLFlowTableEditCellHasComponents = 21670184,
    kXPLFlowTableEditCellHasParagraphs = 21670208,

    // Writing the caption.
    kXPLFlowTableWriteCaptionPosition = 21670061,
    kXPLFlowTableWriteCaptionParagraphOpen = 21670062,
    kXPLFlowTableWriteCaptionParagraph = 21670063,
    kXPLFlowTableWriteCaptionParagraphClose = 21670064,
    // Writing a component.
    kXPLFlowTableWriteMarkerOpen = 21670121,
    kXPLFlowTableWriteMarkerSpace = 21670125,
    kXPLFlowTableWriteMarkerTab = 21670128,
    kXPLFlowTableWriteMarkerNewLine = 21670131,
    kXPLFlowTableWriteMarkerNewParagraph = 21670134,
    kXPLFlowTableWriteMarkerNewPage = 21670137,
    kXPLFlowTableWriteMarkerValue = 21670142,
    kXPLFlowTableWriteMarkerClose = 21670143,
    kXPLFlowTableWriteReferenceOpen = 21670147,
    kXPLFlowTableWriteReferencePageID = 21670148,
    kXPLFlowTableWriteReferenceStyleID = 21670150,
    kXPLFlowTableWriteReferenceIDs = 21670162,
    kXPLFlowTableWriteReferenceClose = 21670165,
    // Writing a cell.
    kXPLFlowTableWriteCellStyleID = 21670277,
    kXPLFlowTableWriteCellColSpan = 21670279,
    kXPLFlowTableWriteCellRowSpan = 21670281,
    kXPLFlowTableWriteCellNoParagraphEditor = 21670289,
    kXPLFlowTableWriteCellParagraphOpen = 21670290,
    kXPLFlowTableWriteCellParagraph = 21670291,
    kXPLFlowTableWriteCellParagraphClose = 21670292,
    kXPLFlowTableWriteCellNoComponentEditor = 21670301,
    kXPLFlowTableWriteCellComponent = 21670302,
    // Writing a row.
    kXPLFlowTableWriteRowStyleID = 21670374,
    kXPLFlowTableWriteRowNoCellEditor = 21670379,
    kXPLFlowTableWriteRowCellOpen = 21670380,
    kXPLFlowTableWriteRowCell = 21670381,
    kXPLFlowTableWriteRowCellClose = 21670382,
    // Writing a row group.
    kXPLFlowTableWriteGroupHeader = 21670455,
    kXPLFlowTableWriteGroupBody = 21670458,
    kXPLFlowTableWriteGroupFooter = 21670461,
    kXPLFlowTableWriteGroupNoRowEditor = 21670474,
    kXPLFlowTableWriteGroupRowOpen = 21670475,
    kXPLFlowTableWriteGroupRow = 21670476,
    kXPLFlowTableWriteGroupRowClose = 21670477,
    // Writing the table. A column count above kXPLFlowTableMaxColumns,
    // which the reader refuses, fails as its attribute does.
    kXPLFlowTableWriteStyleID = 21670618,
    kXPLFlowTableWriteColCount = 21670619,
    kXPLFlowTableWriteCellSpacing = 21670620,
    kXPLFlowTableWriteCaptionOpen = 21670624,
    kXPLFlowTableWriteNoCaptionEditor = 21670625,
    kXPLFlowTableWriteCaption = 21670626,
    kXPLFlowTableWriteCaptionClose = 21670627,
    kXPLFlowTableWriteColInfoOpen = 21670638,
    kXPLFlowTableWriteColInfoStyleID = 21670640,
    kXPLFlowTableWriteColInfoWidthRatio = 21670641,
    kXPLFlowTableWriteColInfoIndex = 21670642,
    kXPLFlowTableWriteColInfoClose = 21670643,
    kXPLFlowTableWriteNoRowGroupEditor = 21670654,
    kXPLFlowTableWriteRowGroupOpen = 21670655,
    kXPLFlowTableWriteRowGroup = 21670656,
    kXPLFlowTableWriteRowGroupClose = 21670657,
};

// ---- Kit faces ----------------------------------------------------------

class IXEKFlowTableCellComponentEditor : public IXEKUnknown {
public:
    virtual int SetStyleID(int64_t id) = 0;
    // A marker of the type and value: the page ID and the style ID become
    // 0, the referenced IDs stay. 0.
    virtual int SetMarker(int32_t type, int32_t value) = 0;
    // A reference to the record's page and IDs (none for a null ID
    // pointer) in its style: the marker type becomes 0, the value stays. 5
    // without a record, else 0.
    virtual int SetReference(const __XEK_FLOWTABLE_REFOBJ* record) = 0;
    // Neither marker nor reference: marker type 0, no IDs. 0.
    virtual int ClearContent() = 0;
};

class IXEKFlowTableCellEditor : public IXEKUnknown {
public:
    virtual int SetStyleID(int64_t id) = 0;
    virtual int SetColSpan(uint32_t span) = 0;
    virtual int SetRowSpan(uint32_t span) = 0;
    // A new empty paragraph; 21670184 while the cell holds components.
    virtual int InsertParagraph(uint32_t index, IXEKParagraph** paragraph) = 0;
    // A new component that is neither marker nor reference; 21670208 while
    // the cell holds paragraphs.
    virtual int InsertComponent(uint32_t index, IXEKFlowTableCellComponent** component) = 0;
    virtual int RemoveParagraph(uint32_t index) = 0;  // 21670231
    virtual int RemoveComponent(uint32_t index) = 0;  // 21670243
    // Every component, then every paragraph; each list that had any
    // reports its own change.
    virtual int RemoveAll() = 0;
};

class IXEKFlowTableRowEditor : public IXEKUnknown {
public:
    virtual int SetStyleID(int64_t id) = 0;
    virtual int InsertCell(uint32_t index, IXEKFlowTableCell** cell) = 0;
    virtual int RemoveCell(uint32_t index) = 0;  // 21670346
    virtual int RemoveAllCells() = 0;
};

class IXEKFlowTableRowGroupEditor : public IXEKUnknown {
public:
    virtual int SetRowType(int32_t type) = 0;
    virtual int SetRepeat(bool repeat) = 0;
    virtual int InsertRow(uint32_t index, IXEKFlowTableRow** row) = 0;
    virtual int RemoveRow(uint32_t index) = 0;  // 21670425
    virtual int RemoveAllRows() = 0;
};

class IXEKFlowTableCaptionEditor : public IXEKUnknown {
public:
    virtual int SetPosition(int32_t position) = 0;
    // The caption's paragraph, made empty when there is none.
    virtual int GetOrCreateParagraph(IXEKParagraph** paragraph) = 0;
};

class IXEKFlowTableEditor : public IXEKUnknown {
public:
    virtual int SetStyleID(int64_t id) = 0;
    virtual int SetColCount(uint32_t count) = 0;
    virtual int SetCellSpacing(double spacing) = 0;
    // The caption, made (before the table, without paragraph) when there is
    // none.
    virtual int GetOrCreateCaption(IXEKFlowTableCaption** caption) = 0;
    // Destroys the caption, if any; the change is reported either way.
    virtual int RemoveCaption() = 0;
    // Appends a column record of the record's style, width ratio and column
    // numbers (none for a null pointer). 5 without a record.
    virtual int AddColInfo(const __XEK_FLOWTABLE_COLINFO* record) = 0;
    virtual int RemoveColInfo(uint32_t index) = 0;  // 21670543
    virtual int RemoveAllColInfo() = 0;
    virtual int InsertRowGroup(uint32_t index, IXEKFlowTableRowGroup** group) = 0;
    virtual int RemoveRowGroup(uint32_t index) = 0;  // 21670590
    virtual int RemoveAllRowGroups() = 0;
};

// ---- Editors ------------------------------------------------------------

class CXPLFlowTableCellComponentEditor : public CXPLEditorObject, public IXEKFlowTableCellComponentEditor {
public:
    explicit CXPLFlowTableCellComponentEditor(CXPLFlowTableCellComponent* component) : CXPLEditorObject(component) {}

    CXPLFlowTableCellComponent* GetComponent() const { return static_cast<CXPLFlowTableCellComponent*>(Object); }
    // 0 the editor, 43 the component's face, 131 this face; else null.
    void* QueryInterface(int32_t identifier) override;

    int SetStyleID(int64_t id) override;
    int SetMarker(int32_t type, int32_t value) override;
    int SetReference(const __XEK_FLOWTABLE_REFOBJ* record) override;
    int ClearContent() override;

    // Opens and closes its own "Marker" or "RefPageObj"; writes nothing
    // for a component that is neither. 5 without a writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version);
};

class CXPLFlowTableCellEditor : public CXPLEditorObject, public IXEKFlowTableCellEditor {
public:
    explicit CXPLFlowTableCellEditor(CXPLFlowTableCell* cell) : CXPLEditorObject(cell) {}

    CXPLFlowTableCell* GetCell() const { return static_cast<CXPLFlowTableCell*>(Object); }
    // 0 the editor, 42 the cell's face, 130 this face; else null.
    void* QueryInterface(int32_t identifier) override;

    int SetStyleID(int64_t id) override;
    int SetColSpan(uint32_t span) override;
    int SetRowSpan(uint32_t span) override;
    int InsertParagraph(uint32_t index, IXEKParagraph** paragraph) override;
    int InsertComponent(uint32_t index, IXEKFlowTableCellComponent** component) override;
    int RemoveParagraph(uint32_t index) override;
    int RemoveComponent(uint32_t index) override;
    int RemoveAll() override;

    // "StyleID" above 0, "ColSpan" and "RowSpan" unless 1, a "Paragraph"
    // for each paragraph, then the components. 5 without a writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version);
};

class CXPLFlowTableRowEditor : public CXPLEditorObject, public IXEKFlowTableRowEditor {
public:
    explicit CXPLFlowTableRowEditor(CXPLFlowTableRow* row) : CXPLEditorObject(row) {}

    CXPLFlowTableRow* GetRow() const { return static_cast<CXPLFlowTableRow*>(Object); }
    // 0 the editor, 41 the row's face, 129 this face; else null.
    void* QueryInterface(int32_t identifier) override;

    int SetStyleID(int64_t id) override;
    int InsertCell(uint32_t index, IXEKFlowTableCell** cell) override;
    int RemoveCell(uint32_t index) override;
    int RemoveAllCells() override;

    // "StyleID" above 0, then a "Cell" for each cell. 5 without a writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version);
};

class CXPLFlowTableRowGroupEditor : public CXPLEditorObject, public IXEKFlowTableRowGroupEditor {
public:
    explicit CXPLFlowTableRowGroupEditor(CXPLFlowTableRowGroup* group) : CXPLEditorObject(group) {}

    CXPLFlowTableRowGroup* GetRowGroup() const { return static_cast<CXPLFlowTableRowGroup*>(Object); }
    // 0 the editor, 40 the group's face, 128 this face; else null.
    void* QueryInterface(int32_t identifier) override;

    int SetRowType(int32_t type) override;
    int SetRepeat(bool repeat) override;
    int InsertRow(uint32_t index, IXEKFlowTableRow** row) override;
    int RemoveRow(uint32_t index) override;
    int RemoveAllRows() override;

    // "Type" "Header", "Body" or "Footer" for the types 0 to 2 (none for
    // another), then a "Row" for each row. 5 without a writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version);
};

class CXPLFlowTableCaptionEditor : public CXPLEditorObject, public IXEKFlowTableCaptionEditor {
public:
    explicit CXPLFlowTableCaptionEditor(CXPLFlowTableCaption* caption) : CXPLEditorObject(caption) {}

    CXPLFlowTableCaption* GetCaption() const { return static_cast<CXPLFlowTableCaption*>(Object); }
    // 0 the editor, 39 the caption's face, 127 this face; else null.
    void* QueryInterface(int32_t identifier) override;

    int SetPosition(int32_t position) override;
    int GetOrCreateParagraph(IXEKParagraph** paragraph) override;

    // "Position" "After" for position 1, then the "Paragraph". 5 without a
    // writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version);
};

class CXPLFlowTableEditor : public CXPLEditorObject, public IXEKFlowTableEditor {
public:
    explicit CXPLFlowTableEditor(CXPLFlowTable* table) : CXPLEditorObject(table) {}

    CXPLFlowTable* GetTable() const { return static_cast<CXPLFlowTable*>(Object); }
    // 0 the editor, 38 the table's face, 126 this face; else null.
    void* QueryInterface(int32_t identifier) override;

    int SetStyleID(int64_t id) override;
    int SetColCount(uint32_t count) override;
    int SetCellSpacing(double spacing) override;
    int GetOrCreateCaption(IXEKFlowTableCaption** caption) override;
    int RemoveCaption() override;
    int AddColInfo(const __XEK_FLOWTABLE_COLINFO* record) override;
    int RemoveColInfo(uint32_t index) override;
    int RemoveAllColInfo() override;
    int InsertRowGroup(uint32_t index, IXEKFlowTableRowGroup** group) override;
    int RemoveRowGroup(uint32_t index) override;
    int RemoveAllRowGroups() override;

    // A change of the table itself or of anything below it: the table
    // forgets its counts and layout, then the notice goes on up.
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override;
    int NotifyStructureChanged() override;
    int StructureChanged() override;

    // "StyleID" above 0, "ColCount", "CellSpacing", the "Caption" when it
    // has a paragraph, a "ColInfo" for each column record and a "RowGroup"
    // for each group. 5 without a writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version);
};
