/*
 * Keeps the tree of a flow table (row groups, rows, cells, cell components and a caption), turns
 * its attribute texts into column numbers, and turns its content into display pieces with
 * character counts. Each level owns the one below and deletes it in its destructor. CompleteLoad
 * comes first: it expands the column indexes and settles the order of the groups, on which row
 * numbers rest. CountChars then builds the pieces of the whole tree and sums their characters
 * upwards, and BuildDispPieces relies on it before it hands the table and its caption to the
 * caller's list. Counts, row total and column data are cached until ResetLayoutState drops them.
 */
#include "drux/reflow/XPLFlowTable.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTableEditor.h"
#include "drux/schema/ValueTypes.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

// The slots are set to null but the list keeps its length, so code that went on using it after
// this call would meet null entries.
template <typename T>
void DeleteFlowList(std::vector<T*>& list)
{
    for (T*& item : list) {
        delete item;
        item = nullptr;
    }
}

// An index beyond the end gives null instead of failing. Since the index is unsigned, a negative
// number passed by a caller wraps to a large one and gives null too.
template <typename T>
T* FlowItemAt(const std::vector<T*>& list, uint32_t index)
{
    return index < list.size() ? list[index] : nullptr;
}

// The lenient integer of an Index item: blanks and tabs skipped, one sign,
// then decimal digits up to the first other character; no digits give 0.
// Values beyond the 32-bit range stop growing there.
int64_t ReadColumnNumber(const wchar_t* text, const wchar_t* end)
{
    while (text < end && (*text == L' ' || *text == L'\t'))
        ++text;
    bool negative = false;
    if (text < end && (*text == L'+' || *text == L'-')) {
        negative = *text == L'-';
        ++text;
    }
    int64_t value = 0;
    for (; text < end && *text >= L'0' && *text <= L'9'; ++text) {
        // The test comes before the multiplication, so the value can pass the 32-bit range by one
        // digit at most and never nears the 64-bit limit. For 99999999999 it grows to 9999999999,
        // the last digit is passed over, and the cap below makes it 2147483648.
        if (value <= INT32_MAX)
            value = value * 10 + (*text - L'0');
    }
    // The cap is one above INT32_MAX so that its negation is exactly INT32_MIN. The positive cap
    // does not fit 32 bits, so a caller must clamp before it narrows the result.
    value = std::min<int64_t>(value, static_cast<int64_t>(INT32_MAX) + 1);
    return negative ? -value : value;
}

}  // namespace

// Returns the number conversion's own code when that fails and 1 for a count above the maximum. In
// both cases the target keeps its old value.
int XPLConvertText(XPL_FLOWCOLCOUNT* target, const XMLSAXValue& value)
{
    unsigned int count = 0;
    const int rc = XPLConvertText(&count, value);
    if (rc != 0)
        return rc;
    if (count > kXPLFlowTableMaxColumns)
        return 1;
    *target = XPL_FLOWCOLCOUNT(count);
    return 0;
}

// Fills the array part through the base class conversion and keeps the raw text beside it. Text
// changes after a successful conversion only, and a null text is stored as an empty one.
int XPLConvertText(CXPLBracketList* target, const XMLSAXValue& value)
{
    const int rc = XPLConvertText(static_cast<DK_ARRAY*>(target), value);
    if (rc != 0)
        return rc;
    target->Text = value.text != nullptr ? value.text : L"";
    return 0;
}

// Turns one item into column numbers and appends them, without removing duplicates. "3" gives 3,
// while "2-4" and "4-2" both give 2, 3, 4. With 4 columns "0-9" gives 0 to 3. An item whose first
// hyphen is its first or last character, such as "-3" or "3-", gives nothing.
void XPLAppendColumnIndexes(const wchar_t* item, uint32_t columns, std::vector<int32_t>& out)
{
    if (item == nullptr)
        return;
    const wchar_t* end = item + std::wcslen(item);
    const wchar_t* hyphen = std::wcschr(item, L'-');
    if (hyphen == nullptr) {
        // A single value is kept as read (the layout ignores those outside
        // the columns).
        out.push_back(static_cast<int32_t>(std::clamp<int64_t>(ReadColumnNumber(item, end), INT32_MIN, INT32_MAX)));
        return;
    }
    if (hyphen == item || hyphen + 1 == end)
        return;
    int64_t low = ReadColumnNumber(item, hyphen);
    int64_t high = ReadColumnNumber(hyphen + 1, end);
    if (low > high)
        std::swap(low, high);
    // A range gives only the columns the table has, so that a range of two
    // thousand million items costs nothing.
    low = std::max<int64_t>(low, 0);
    // The widening before the subtraction matters: with 0 columns the bound becomes -1 and the
    // loop does not run, where unsigned arithmetic would wrap to a huge bound.
    high = std::min<int64_t>(high, static_cast<int64_t>(columns) - 1);
    for (int64_t column = low; column <= high; ++column)
        out.push_back(static_cast<int32_t>(column));
}

__XPL_COLINFO::~__XPL_COLINFO()
{
    delete Index;
}

// ---- Cell component -------------------------------------------------------

CXPLFlowTableCellComponent::~CXPLFlowTableCellComponent()
{
    XPLDeleteDispPieces(Pieces);
}

CXPLEditorObject* CXPLFlowTableCellComponent::GetEditor()
{
    return EnsureEditor<CXPLFlowTableCellComponentEditor>(this);
}

// The casts to an interface come before the conversion to void*, because an interface base may lie
// at another address than the object. The caller must therefore cast the result back to exactly
// the type that its identifier names. An unknown identifier gives null. The cell, row, group,
// caption and table answer in the same way.
void* CXPLFlowTableCellComponent::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    if (identifier == kXEKIIDFlowTableCellComponent)
        return static_cast<IXEKFlowTableCellComponent*>(this);
    if (identifier == kXEKIIDFlowTableCellComponentEditor) {
        auto* editor = static_cast<CXPLFlowTableCellComponentEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFlowTableCellComponentEditor*>(editor) : nullptr;
    }
    return nullptr;
}

// Marker and reference exclude each other: a component with both a type and a page, or with
// neither, is neither of them and ends up with an empty piece list once built.
bool CXPLFlowTableCellComponent::IsMarker()
{
    return Type != 0 && PageID == 0;
}

bool CXPLFlowTableCellComponent::IsReference()
{
    return Type == 0 && PageID != 0;
}

// On failure the outputs stay untouched. Either output may be null when the caller does not need
// it.
int CXPLFlowTableCellComponent::GetMarker(int32_t* type, int32_t* value)
{
    if (!IsMarker())
        return kXPLFlowTableNotMarker;
    if (type != nullptr)
        *type = static_cast<int32_t>(Type);
    if (value != nullptr)
        *value = Value;
    return 0;
}

// Stricter than IsReference: a component that names a page but lists no IDs is refused here.
// RefIDs points into the component's own list, so the record holds good only while the component
// lives and that list is not changed.
int CXPLFlowTableCellComponent::GetReference(__XEK_FLOWTABLE_REFOBJ* record)
{
    if (!IsReference() || RefIDList.empty())
        return kXPLFlowTableNotReference;
    if (record != nullptr) {
        record->StyleID = StyleID;
        record->PageID = PageID;
        record->RefIDs = RefIDList.data();
        record->RefIDCount = static_cast<uint32_t>(RefIDList.size());
    }
    return 0;
}

// The count goes to 0 together with the pieces so that the two agree. The table's totals are not
// adjusted; CountChars renews them once Counted is cleared, as ResetLayoutState does.
void CXPLFlowTableCellComponent::FreeDispPieces()
{
    XPLDeleteDispPieces(Pieces);
    CharCount = 0;
}

// A non-null list means already built, even when it is empty, so a second call does nothing until
// the pieces are freed.
void CXPLFlowTableCellComponent::BuildDispPieces(CXPLPageHolder* pageHolder, bool loadContent)
{
    if (Pieces != nullptr)
        return;
    if (pageHolder == nullptr) {
        Pieces = new std::vector<CXPLDispPiece*>();
        return;
    }
    const bool marker = IsMarker();
    // Leaves Pieces null, unlike the case without a holder, so that a later call can still build
    // the component when the page has become available. A marker has no page of its own and asks
    // with 0.
    if (pageHolder->IsPageAvailable(marker ? 0 : PageID) == 0)
        return;
    Pieces = new std::vector<CXPLDispPiece*>();
    if (marker) {
        XPLAppendMarkerPieces(static_cast<int32_t>(Type), Value, *Pieces);
    } else if (IsReference()) {
        CXPLPage* page = pageHolder->GetPageByID(PageID);
        if (page != nullptr) {
            if (loadContent)
                page->Load(1);
            std::vector<CXPLBaseUnit*> units;
            // The units follow the order of the ID list. Each ID is looked up among the graphic
            // references first and then among the page blocks, and one found in neither is
            // dropped, so there may be fewer units than IDs.
            for (int64_t id : RefIDList) {
                CXPLBaseUnit* unit = page->FindGraphicRef(id);
                if (unit == nullptr)
                    unit = page->FindPageBlock(id, nullptr);
                if (unit != nullptr)
                    units.push_back(unit);
            }
            const CXPLPieceStyle* style = nullptr;
            if (Context != nullptr && Context->StructureRoot != nullptr)
                style = Context->StructureRoot->FindStyle(StyleID);
            if (!units.empty()) {
                // One entry per unit, all the same style, which is null when there is no structure
                // root to look it up in.
                const std::vector<const CXPLPieceStyle*> styles(units.size(), style);
                const size_t first = Pieces->size();
                XPLBuildFromUnits(units, &styles, PageID, false, false, *Pieces);
                // Overwrites these settings on each piece just built, so a referenced unit takes
                // the component's style and a uniform placement inside the cell, whatever the
                // building gave it.
                for (size_t i = first; i < Pieces->size(); ++i) {
                    CXPLDispPiece* piece = (*Pieces)[i];
                    piece->Style = style;
                    piece->PieceType = 0;
                    piece->Wrapping = 1;
                    piece->Ascent = 0;
                    piece->Alignment = 0;
                }
            }
        }
    }
    CharCount = XPLCountDispChars(*Pieces);
}

// ---- Cell, row, group, caption -------------------------------------------

CXPLFlowTableCell::~CXPLFlowTableCell()
{
    DeleteFlowList(Components);
    DeleteFlowList(Paragraphs);
    delete Bands;
}

CXPLEditorObject* CXPLFlowTableCell::GetEditor()
{
    return EnsureEditor<CXPLFlowTableCellEditor>(this);
}

void* CXPLFlowTableCell::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    if (identifier == kXEKIIDFlowTableCell)
        return static_cast<IXEKFlowTableCell*>(this);
    if (identifier == kXEKIIDFlowTableCellEditor) {
        auto* editor = static_cast<CXPLFlowTableCellEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFlowTableCellEditor*>(editor) : nullptr;
    }
    return nullptr;
}

CXPLParagraph* CXPLFlowTableCell::GetParagraph(uint32_t index)
{
    return FlowItemAt(Paragraphs, index);
}

CXPLFlowTableCellComponent* CXPLFlowTableCell::GetComponent(uint32_t index)
{
    return FlowItemAt(Components, index);
}

// Replaces the contents of the output with the cell's pieces, components before paragraphs, the
// order in which CountChars adds their characters. The pieces still belong to the components and
// paragraphs, so the caller must not delete them or use them after their owners free them. Lists
// not built yet are passed over.
void CXPLFlowTableCell::CollectPieces(std::vector<CXPLDispPiece*>& pieces) const
{
    pieces.clear();
    for (const CXPLFlowTableCellComponent* component : Components) {
        if (const std::vector<CXPLDispPiece*>* list = component->GetDispPieces())
            pieces.insert(pieces.end(), list->begin(), list->end());
    }
    for (const CXPLParagraph* paragraph : Paragraphs) {
        if (const std::vector<CXPLDispPiece*>* list = paragraph->GetDispPieces())
            pieces.insert(pieces.end(), list->begin(), list->end());
    }
}

// Takes ownership of the bands and deletes the former ones; null just drops them. Without the
// check for the same pointer the list would be deleted and then kept.
void CXPLFlowTableCell::SetBands(std::vector<XPL_FLOWBAND>* bands)
{
    if (bands == Bands)
        return;
    delete Bands;
    Bands = bands;
}

CXPLFlowTableRow::~CXPLFlowTableRow()
{
    DeleteFlowList(Cells);
}

CXPLEditorObject* CXPLFlowTableRow::GetEditor()
{
    return EnsureEditor<CXPLFlowTableRowEditor>(this);
}

void* CXPLFlowTableRow::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    if (identifier == kXEKIIDFlowTableRow)
        return static_cast<IXEKFlowTableRow*>(this);
    if (identifier == kXEKIIDFlowTableRowEditor) {
        auto* editor = static_cast<CXPLFlowTableRowEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFlowTableRowEditor*>(editor) : nullptr;
    }
    return nullptr;
}

CXPLFlowTableCell* CXPLFlowTableRow::GetCell(uint32_t index)
{
    return FlowItemAt(Cells, index);
}

CXPLFlowTableRowGroup::~CXPLFlowTableRowGroup()
{
    DeleteFlowList(Rows);
}

CXPLEditorObject* CXPLFlowTableRowGroup::GetEditor()
{
    return EnsureEditor<CXPLFlowTableRowGroupEditor>(this);
}

void* CXPLFlowTableRowGroup::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    if (identifier == kXEKIIDFlowTableRowGroup)
        return static_cast<IXEKFlowTableRowGroup*>(this);
    if (identifier == kXEKIIDFlowTableRowGroupEditor) {
        auto* editor = static_cast<CXPLFlowTableRowGroupEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFlowTableRowGroupEditor*>(editor) : nullptr;
    }
    return nullptr;
}

CXPLFlowTableRow* CXPLFlowTableRowGroup::GetRow(uint32_t index)
{
    return FlowItemAt(Rows, index);
}

CXPLFlowTableCaption::~CXPLFlowTableCaption()
{
    delete Paragraph;
}

CXPLEditorObject* CXPLFlowTableCaption::GetEditor()
{
    return EnsureEditor<CXPLFlowTableCaptionEditor>(this);
}

void* CXPLFlowTableCaption::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    if (identifier == kXEKIIDFlowTableCaption)
        return static_cast<IXEKFlowTableCaption*>(this);
    if (identifier == kXEKIIDFlowTableCaptionEditor) {
        auto* editor = static_cast<CXPLFlowTableCaptionEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFlowTableCaptionEditor*>(editor) : nullptr;
    }
    return nullptr;
}

// ---- Table ----------------------------------------------------------------

CXPLFlowTable::~CXPLFlowTable()
{
    delete Caption;
    DeleteFlowList(ColInfos);
    DeleteFlowList(RowGroups);
}

CXPLEditorObject* CXPLFlowTable::GetEditor()
{
    return EnsureEditor<CXPLFlowTableEditor>(this);
}

void* CXPLFlowTable::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    if (identifier == kXEKIIDFlowTable)
        return static_cast<IXEKFlowTable*>(this);
    if (identifier == kXEKIIDFlowTableEditor) {
        auto* editor = static_cast<CXPLFlowTableEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFlowTableEditor*>(editor) : nullptr;
    }
    return nullptr;
}

// Needs ColCount already set, since ranges are cut to it. It is meant for one run per load: the
// numbers are appended to Columns, so a second run would add them again.
int CXPLFlowTable::CompleteLoad()
{
    for (__XPL_COLINFO* info : ColInfos) {
        if (info->Index == nullptr)
            continue;
        const DK_ARRAY& index = *info->Index;
        for (int32_t i = 0; i < index.Count(); ++i)
            XPLAppendColumnIndexes(index.GetItem(i)->GetText(), static_cast<uint32_t>(ColCount), info->Columns);
    }
    // Groups are ordered by ascending Type, and the stable sort keeps groups of one type in the
    // order they were loaded. GetRowAt counts rows through this order, so a row number taken
    // before the sort may name another row after it.
    std::stable_sort(RowGroups.begin(), RowGroups.end(),
                     [](const CXPLFlowTableRowGroup* a, const CXPLFlowTableRowGroup* b) { return a->Type < b->Type; });
    return 0;
}

// Indexes points into the column info's own vector and is null when that is empty. It stops being
// valid when the vector grows or the table is deleted.
int CXPLFlowTable::GetColInfo(uint32_t index, __XEK_FLOWTABLE_COLINFO* record)
{
    const __XPL_COLINFO* info = FlowItemAt(ColInfos, index);
    if (info == nullptr)
        return kXPLFlowTableNoColInfo;
    if (record != nullptr) {
        record->StyleID = info->StyleID;
        record->Indexes = info->Columns.empty() ? nullptr : info->Columns.data();
        record->IndexCount = static_cast<uint32_t>(info->Columns.size());
        record->WidthRatio = info->WidthRatio;
    }
    return 0;
}

CXPLFlowTableRowGroup* CXPLFlowTable::GetRowGroup(uint32_t index)
{
    return FlowItemAt(RowGroups, index);
}

// Counts from the bottom up: a caption of 5 characters and one row with cells of 3 and 4 give 7
// for the row and its group and 12 for the table. Once Counted is set, further calls return at
// once, even with another holder or loadContent value.
void CXPLFlowTable::CountChars(CXPLPageHolder* pageHolder, bool loadContent)
{
    if (Counted)
        return;
    CharCount = 0;
    if (Caption != nullptr) {
        Caption->CharCount = 0;
        // Without a holder the caption counts as 0, whereas the cells below are still walked and
        // their components get empty piece lists.
        if (pageHolder != nullptr && Caption->Paragraph != nullptr) {
            if (Caption->Paragraph->BuildDispPieces(pageHolder, loadContent) != nullptr)
                Caption->CharCount = Caption->Paragraph->GetCharCount();
        }
        CharCount += Caption->CharCount;
    }
    for (CXPLFlowTableRowGroup* group : RowGroups) {
        group->CharCount = 0;
        for (CXPLFlowTableRow* row : group->Rows) {
            row->CharCount = 0;
            for (CXPLFlowTableCell* cell : row->Cells) {
                cell->CharCount = 0;
                for (CXPLFlowTableCellComponent* component : cell->Components) {
                    component->BuildDispPieces(pageHolder, loadContent);
                    cell->CharCount += component->CharCount;
                }
                for (CXPLParagraph* paragraph : cell->Paragraphs) {
                    paragraph->BuildDispPieces(pageHolder, loadContent);
                    cell->CharCount += paragraph->GetCharCount();
                }
                row->CharCount += cell->CharCount;
            }
            group->CharCount += row->CharCount;
        }
        CharCount += group->CharCount;
    }
    Counted = true;
}

void CXPLFlowTable::BuildDispPieces(CXPLPageHolder* pageHolder, bool loadContent, std::vector<CXPLDispPiece*>& pieces)
{
    // Must come first, as it builds the caption's pieces that are fetched below.
    CountChars(pageHolder, loadContent);
    pieces.push_back(new CXPLDispTablePiece(dynamic_cast<CXPLParagraph*>(Owner)));
    if (Caption == nullptr || Caption->Paragraph == nullptr)
        return;
    std::vector<CXPLDispPiece*>* captionPieces = Caption->Paragraph->GetDispPieces();
    if (captionPieces == nullptr)
        return;
    // Position 1 puts the caption's pieces after the table piece; any other value puts them at the
    // front of the list.
    if (Caption->Position == 1)
        pieces.insert(pieces.end(), captionPieces->begin(), captionPieces->end());
    else
        pieces.insert(pieces.begin(), captionPieces->begin(), captionPieces->end());
    // The pieces are now in the caller's list, so the paragraph has to let go of them; otherwise
    // two lists would hold the same pieces.
    Caption->Paragraph->ForgetDispPieces();
}

// A style on the table settles the question at once. Otherwise the caption and every column info
// need one, and each cell must be covered by its row's style, its own, or those of its whole
// content. A column's style does not cover the cells, and a marker needs none.
bool CXPLFlowTable::IsFullyStyled() const
{
    if (StyleID != 0)
        return true;
    if (Caption != nullptr && Caption->Paragraph != nullptr && !Caption->Paragraph->IsFullyStyled())
        return false;
    for (const __XPL_COLINFO* info : ColInfos) {
        if (info->StyleID == 0)
            return false;
    }
    for (const CXPLFlowTableRowGroup* group : RowGroups) {
        for (const CXPLFlowTableRow* row : group->Rows) {
            if (row->StyleID != 0)
                continue;
            for (const CXPLFlowTableCell* cell : row->Cells) {
                if (cell->StyleID != 0)
                    continue;
                for (const CXPLParagraph* paragraph : cell->Paragraphs) {
                    if (!paragraph->IsFullyStyled())
                        return false;
                }
                for (CXPLFlowTableCellComponent* component : cell->Components) {
                    if (component->IsReference() && component->StyleID == 0)
                        return false;
                }
            }
        }
    }
    return true;
}

// Drops what is derived from the tree, and is needed after rows are added or removed, since the
// row total would otherwise stay as it was. Pieces already built stay, so the next CountChars sums
// them again without rebuilding the components.
void CXPLFlowTable::ResetLayoutState()
{
    Counted = false;
    RowTotal = -1;
    ColumnWidths.clear();
    RowRules.clear();
    ColumnRules.clear();
}

// A negative RowTotal means not counted yet, and the cap at INT32_MAX keeps the sum from turning
// negative when stored. A table without groups answers UINT32_MAX, while groups without rows give
// 0.
uint32_t CXPLFlowTable::GetRowTotal()
{
    if (RowGroups.empty())
        return UINT32_MAX;
    if (RowTotal < 0) {
        int64_t total = 0;
        for (const CXPLFlowTableRowGroup* group : RowGroups)
            total += static_cast<int64_t>(group->Rows.size());
        RowTotal = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    }
    return static_cast<uint32_t>(RowTotal);
}

// Walks the groups and takes each one's row count off the index. With groups of 2 and 3 rows,
// index 3 becomes 1 and gives the second row of the second group.
CXPLFlowTableRow* CXPLFlowTable::GetRowAt(uint32_t rowIndex)
{
    if (rowIndex >= GetRowTotal())
        return nullptr;
    for (CXPLFlowTableRowGroup* group : RowGroups) {
        if (rowIndex < group->Rows.size())
            return group->Rows[rowIndex];
        rowIndex -= static_cast<uint32_t>(group->Rows.size());
    }
    // Reached by a table without groups, whose total of UINT32_MAX lets nearly every index past
    // the first check.
    return nullptr;
}
