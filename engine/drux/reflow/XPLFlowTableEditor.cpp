#include "drux/reflow/XPLFlowTableEditor.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/text/structure/XPLParagraph.h"

#include <algorithm>
#include <cstddef>

namespace {

// A new child with its defaults, owned by `owner`, before the index or
// appended for an index at or past the count.
template <typename T, typename Owner>
T* InsertTableChild(std::vector<T*>& list, uint32_t index, Owner* owner)
{
    auto* child = new T();
    child->SetOwner(owner);
    const size_t at = std::min<size_t>(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), child);
    return child;
}

// Takes the child out of the list, then destroys it; false when there is
// none at the index.
template <typename T>
bool EraseTableChild(std::vector<T*>& list, uint32_t index)
{
    if (index >= list.size())
        return false;
    T* child = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    delete child;
    return true;
}

// Destroys every child and leaves the list empty; false when it was empty.
template <typename T>
bool ClearTableChildren(std::vector<T*>& list)
{
    if (list.empty())
        return false;
    std::vector<T*> children;
    children.swap(list);
    for (T* child : children)
        delete child;
    return true;
}

}  // namespace

// ---- Cell component -------------------------------------------------------

void* CXPLFlowTableCellComponentEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDFlowTableCellComponent:
        return static_cast<IXEKFlowTableCellComponent*>(GetComponent());
    case kXEKIIDFlowTableCellComponentEditor:
        return static_cast<IXEKFlowTableCellComponentEditor*>(this);
    default:
        return nullptr;
    }
}

// Each change of a component's content or style makes its display pieces
// again at the next count.
int CXPLFlowTableCellComponentEditor::SetStyleID(int64_t id)
{
    CXPLFlowTableCellComponent* component = GetComponent();
    component->StyleID = id;
    component->FreeDispPieces();
    return NotifyChanged();
}

int CXPLFlowTableCellComponentEditor::SetMarker(int32_t type, int32_t value)
{
    CXPLFlowTableCellComponent* component = GetComponent();
    component->Type = static_cast<XEK_MARKER_TYPE>(type);
    component->Value = value;
    component->PageID = 0;
    component->StyleID = 0;
    component->FreeDispPieces();
    NotifyChanged();
    return 0;
}

int CXPLFlowTableCellComponentEditor::SetReference(const __XEK_FLOWTABLE_REFOBJ* record)
{
    if (record == nullptr)
        return 5;
    CXPLFlowTableCellComponent* component = GetComponent();
    component->Type = static_cast<XEK_MARKER_TYPE>(0);
    component->StyleID = record->StyleID;
    component->PageID = record->PageID;
    if (record->RefIDs != nullptr)
        component->RefIDList.assign(record->RefIDs, record->RefIDs + record->RefIDCount);
    else
        component->RefIDList.clear();
    component->FreeDispPieces();
    NotifyChanged();
    return 0;
}

int CXPLFlowTableCellComponentEditor::ClearContent()
{
    CXPLFlowTableCellComponent* component = GetComponent();
    component->Type = static_cast<XEK_MARKER_TYPE>(0);
    component->RefIDList.clear();
    component->FreeDispPieces();
    NotifyChanged();
    return 0;
}

// ---- Cell -----------------------------------------------------------------

void* CXPLFlowTableCellEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDFlowTableCell:
        return static_cast<IXEKFlowTableCell*>(GetCell());
    case kXEKIIDFlowTableCellEditor:
        return static_cast<IXEKFlowTableCellEditor*>(this);
    default:
        return nullptr;
    }
}

int CXPLFlowTableCellEditor::SetStyleID(int64_t id)
{
    GetCell()->StyleID = id;
    return NotifyChanged();
}

int CXPLFlowTableCellEditor::SetColSpan(uint32_t span)
{
    GetCell()->ColSpan = span;
    return NotifyChanged();
}

int CXPLFlowTableCellEditor::SetRowSpan(uint32_t span)
{
    GetCell()->RowSpan = span;
    return NotifyChanged();
}

int CXPLFlowTableCellEditor::InsertParagraph(uint32_t index, IXEKParagraph** paragraph)
{
    CXPLFlowTableCell* cell = GetCell();
    if (!cell->Components.empty())
        return kXPLFlowTableEditCellHasComponents;
    CXPLParagraph* created = InsertTableChild(cell->Paragraphs, index, cell);
    NotifyChanged();
    if (paragraph != nullptr)
        *paragraph = created;
    return 0;
}

int CXPLFlowTableCellEditor::InsertComponent(uint32_t index, IXEKFlowTableCellComponent** component)
{
    CXPLFlowTableCell* cell = GetCell();
    if (!cell->Paragraphs.empty())
        return kXPLFlowTableEditCellHasParagraphs;
    CXPLFlowTableCellComponent* created = InsertTableChild(cell->Components, index, cell);
    NotifyChanged();
    if (component != nullptr)
        *component = created;
    return 0;
}

int CXPLFlowTableCellEditor::RemoveParagraph(uint32_t index)
{
    if (!EraseTableChild(GetCell()->Paragraphs, index))
        return kXPLFlowTableEditNoParagraph;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableCellEditor::RemoveComponent(uint32_t index)
{
    if (!EraseTableChild(GetCell()->Components, index))
        return kXPLFlowTableEditNoComponent;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableCellEditor::RemoveAll()
{
    CXPLFlowTableCell* cell = GetCell();
    if (ClearTableChildren(cell->Components))
        NotifyChanged();
    if (ClearTableChildren(cell->Paragraphs))
        NotifyChanged();
    return 0;
}

// ---- Row ------------------------------------------------------------------

void* CXPLFlowTableRowEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDFlowTableRow:
        return static_cast<IXEKFlowTableRow*>(GetRow());
    case kXEKIIDFlowTableRowEditor:
        return static_cast<IXEKFlowTableRowEditor*>(this);
    default:
        return nullptr;
    }
}

int CXPLFlowTableRowEditor::SetStyleID(int64_t id)
{
    GetRow()->StyleID = id;
    return NotifyChanged();
}

int CXPLFlowTableRowEditor::InsertCell(uint32_t index, IXEKFlowTableCell** cell)
{
    CXPLFlowTableRow* row = GetRow();
    CXPLFlowTableCell* created = InsertTableChild(row->Cells, index, row);
    NotifyChanged();
    if (cell != nullptr)
        *cell = created;
    return 0;
}

int CXPLFlowTableRowEditor::RemoveCell(uint32_t index)
{
    if (!EraseTableChild(GetRow()->Cells, index))
        return kXPLFlowTableEditNoCell;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableRowEditor::RemoveAllCells()
{
    if (ClearTableChildren(GetRow()->Cells))
        NotifyChanged();
    return 0;
}

// ---- Row group ------------------------------------------------------------

void* CXPLFlowTableRowGroupEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDFlowTableRowGroup:
        return static_cast<IXEKFlowTableRowGroup*>(GetRowGroup());
    case kXEKIIDFlowTableRowGroupEditor:
        return static_cast<IXEKFlowTableRowGroupEditor*>(this);
    default:
        return nullptr;
    }
}

int CXPLFlowTableRowGroupEditor::SetRowType(int32_t type)
{
    GetRowGroup()->Type = static_cast<XEK_ROW_TYPE>(type);
    return NotifyChanged();
}

int CXPLFlowTableRowGroupEditor::SetRepeat(bool repeat)
{
    GetRowGroup()->Repeat = repeat;
    return NotifyChanged();
}

int CXPLFlowTableRowGroupEditor::InsertRow(uint32_t index, IXEKFlowTableRow** row)
{
    CXPLFlowTableRowGroup* group = GetRowGroup();
    CXPLFlowTableRow* created = InsertTableChild(group->Rows, index, group);
    NotifyChanged();
    if (row != nullptr)
        *row = created;
    return 0;
}

int CXPLFlowTableRowGroupEditor::RemoveRow(uint32_t index)
{
    if (!EraseTableChild(GetRowGroup()->Rows, index))
        return kXPLFlowTableEditNoRow;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableRowGroupEditor::RemoveAllRows()
{
    if (ClearTableChildren(GetRowGroup()->Rows))
        NotifyChanged();
    return 0;
}

// ---- Caption --------------------------------------------------------------

void* CXPLFlowTableCaptionEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDFlowTableCaption:
        return static_cast<IXEKFlowTableCaption*>(GetCaption());
    case kXEKIIDFlowTableCaptionEditor:
        return static_cast<IXEKFlowTableCaptionEditor*>(this);
    default:
        return nullptr;
    }
}

int CXPLFlowTableCaptionEditor::SetPosition(int32_t position)
{
    GetCaption()->Position = static_cast<XEK_CAPTION_POSITION>(position);
    return NotifyChanged();
}

int CXPLFlowTableCaptionEditor::GetOrCreateParagraph(IXEKParagraph** paragraph)
{
    CXPLFlowTableCaption* caption = GetCaption();
    if (caption->Paragraph == nullptr) {
        caption->Paragraph = new CXPLParagraph();
        caption->Paragraph->SetOwner(caption);
        NotifyChanged();
    }
    if (paragraph != nullptr)
        *paragraph = caption->Paragraph;
    return 0;
}

// ---- Table ----------------------------------------------------------------

void* CXPLFlowTableEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDFlowTable:
        return static_cast<IXEKFlowTable*>(GetTable());
    case kXEKIIDFlowTableEditor:
        return static_cast<IXEKFlowTableEditor*>(this);
    default:
        return nullptr;
    }
}

int CXPLFlowTableEditor::SetStyleID(int64_t id)
{
    GetTable()->StyleID = id;
    return NotifyChanged();
}

int CXPLFlowTableEditor::SetColCount(uint32_t count)
{
    GetTable()->ColCount = static_cast<XPL_FLOWCOLCOUNT>(count);
    return NotifyChanged();
}

int CXPLFlowTableEditor::SetCellSpacing(double spacing)
{
    GetTable()->CellSpacing = spacing;
    return NotifyChanged();
}

int CXPLFlowTableEditor::GetOrCreateCaption(IXEKFlowTableCaption** caption)
{
    CXPLFlowTable* table = GetTable();
    if (table->Caption == nullptr) {
        table->Caption = new CXPLFlowTableCaption();
        table->Caption->SetOwner(table);
        NotifyChanged();
    }
    if (caption != nullptr)
        *caption = table->Caption;
    return 0;
}

int CXPLFlowTableEditor::RemoveCaption()
{
    CXPLFlowTable* table = GetTable();
    CXPLFlowTableCaption* caption = table->Caption;
    table->Caption = nullptr;
    delete caption;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableEditor::AddColInfo(const __XEK_FLOWTABLE_COLINFO* record)
{
    if (record == nullptr)
        return 5;
    auto* info = new __XPL_COLINFO();
    info->StyleID = static_cast<long>(record->StyleID);
    info->WidthRatio = record->WidthRatio;
    if (record->Indexes != nullptr)
        info->Columns.assign(record->Indexes, record->Indexes + record->IndexCount);
    GetTable()->ColInfos.push_back(info);
    NotifyChanged();
    return 0;
}

int CXPLFlowTableEditor::RemoveColInfo(uint32_t index)
{
    if (!EraseTableChild(GetTable()->ColInfos, index))
        return kXPLFlowTableEditNoColInfo;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableEditor::RemoveAllColInfo()
{
    if (ClearTableChildren(GetTable()->ColInfos))
        NotifyChanged();
    return 0;
}

int CXPLFlowTableEditor::InsertRowGroup(uint32_t index, IXEKFlowTableRowGroup** group)
{
    CXPLFlowTable* table = GetTable();
    CXPLFlowTableRowGroup* created = InsertTableChild(table->RowGroups, index, table);
    NotifyChanged();
    if (group != nullptr)
        *group = created;
    return 0;
}

int CXPLFlowTableEditor::RemoveRowGroup(uint32_t index)
{
    if (!EraseTableChild(GetTable()->RowGroups, index))
        return kXPLFlowTableEditNoRowGroup;
    NotifyChanged();
    return 0;
}

int CXPLFlowTableEditor::RemoveAllRowGroups()
{
    if (ClearTableChildren(GetTable()->RowGroups))
        NotifyChanged();
    return 0;
}

// A notice reaches the table's editor from the table's own changes
// (ChildChanged) and from every editor below it, directly or as the
// structure notice of a paragraph's editor in a cell or the caption; a
// nested table's notice passes its outer tables the same way.
int CXPLFlowTableEditor::ChildChanged(int detail)
{
    GetTable()->ResetLayoutState();
    return CXPLEditorObject::ChildChanged(detail);
}

int CXPLFlowTableEditor::ChildReplaced(CXPLObject* child, int detail)
{
    GetTable()->ResetLayoutState();
    return CXPLEditorObject::ChildReplaced(child, detail);
}

int CXPLFlowTableEditor::NotifyStructureChanged()
{
    GetTable()->ResetLayoutState();
    return CXPLEditorObject::NotifyStructureChanged();
}

int CXPLFlowTableEditor::StructureChanged()
{
    GetTable()->ResetLayoutState();
    return CXPLEditorObject::StructureChanged();
}
