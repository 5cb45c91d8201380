/*
 * Turns a piece's references into styled display pieces, and edits, saves, copies and renumbers
 * the piece. Content is named either by page block IDs or by a reference object list; the editor
 * drops one when it fills the other, and display, and saving from version 1.2, turn to the list
 * first. For display, units are collected beside a parallel vector of styles, built into display
 * pieces, perhaps wrapped in one group, then stamped with the piece's layout values. The editor
 * writes straight into the piece's fields, and its setters report the change. Copy keeps the IDs
 * as they are; RemapIDs is the separate step that renumbers them.
 */
#include "drux/text/flow/XPLPiece.h"

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/schema/ParseLog.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/TextForms.h"

#include <algorithm>

namespace {

// A callee's generic failure becomes the call site's code.
int PieceStepCode(int rc, int code)
{
    // Only 1 is replaced; 0 and more specific codes pass through. With kXPLPieceWriteName, for
    // example, 1 becomes that code while 5 stays 5.
    return rc == 1 ? code : rc;
}

// The word of a piece type (1 to 17), null for Text and unknown types.
const wchar_t* PieceTypeWord(int32_t type)
{
    static constexpr const wchar_t* kWords[] = {
        nullptr,      L"Graph",     L"Image",      L"Table",   L"List",  L"Heading",     L"Header",
        L"Footer",    L"FootNote",  L"TableNote",  L"FigureNote", L"Formula", L"Quote", L"Link",
        L"Superscript", L"Subscript", L"SubParagraph", L"Ruby",
    };
    // The range test must come before the lookup, because SetPieceType stores whatever number it
    // is given. Slot 0 of the table only keeps type and index equal, so 5 gives Heading.
    if (type < 1 || type > kXPLPieceRuby)
        return nullptr;
    return kWords[type];
}

// The code of the type word's attribute: one per word, Ruby last.
int PieceTypeCode(int32_t type)
{
    // The codes step by 3: Graph (1) adds 0, Image (2) adds 3, SubParagraph (16) adds 45. Ruby
    // lies outside that sequence. Write asks only for types that have a word, so the result never
    // falls below the base.
    return type == kXPLPieceRuby ? 21150290 : kXPLPieceWriteType + 3 * (type - 1);
}

// Types the format came to know with version 1.2.
bool IsPieceTypeOf12(int32_t type)
{
    return type == kXPLPieceList || type == kXPLPieceHeading || type == kXPLPieceSuperscript ||
           type == kXPLPieceSubscript;
}

// Takes the pointer by reference so that a string made here lands in the piece's own field. Null
// text is stored as an empty string rather than removing the field; the getters answer null for
// both.
void SetPieceText(CUnicodeString*& field, const wchar_t* text)
{
    if (field == nullptr)
        field = new CUnicodeString();
    *field = text != nullptr ? text : L"";
}

}  // namespace

// The record owns both sub-records, so whoever copies it has to duplicate them, as
// CXPLPieceEditor::Copy does; sharing the pointers would free them twice.
XPL_PIECEADVATTR::~XPL_PIECEADVATTR()
{
    delete CombineLines;
    delete HorizontalInVertical;
}

CXPLPiece::~CXPLPiece()
{
    delete Name;
    delete AlternativeText;
    delete AdvAttr;
    delete ReferenceObjList;
}

CXPLEditorObject* CXPLPiece::GetEditor()
{
    return EnsureEditor<CXPLPieceEditor>(this);
}

void* CXPLPiece::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    // Each face is cast to its interface before it becomes a void pointer. With several base
    // classes the interface can sit at another address than the object, and a caller casting the
    // void pointer back would otherwise use the wrong one.
    case kXEKIIDPiece:
        return static_cast<IXEKPiece*>(this);
    case kXEKIIDPieceEditor: {
        auto* editor = static_cast<CXPLPieceEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKPieceEditor*>(editor) : nullptr;
    }
    default:
        return CXPLFragmentComponent::QueryInterface(identifier);
    }
}

// Checks a piece once its fields have been read. A piece that names neither a block nor a
// reference object is refused, with or without a context to log to; a bad line count is only
// repaired.
int CXPLPiece::CompleteLoad()
{
    const bool noBlocks = PageBlockIDs == nullptr || PageBlockIDs->empty();
    const bool noGroups = ReferenceObjList == nullptr || ReferenceObjList->GetCount() == 0;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (noBlocks && noGroups) {
        if (log != nullptr)
            log->AddWarning(kXPLPieceNoReference, Name != nullptr ? Name->GetBuffer() : L"");
        return kXPLPieceNoReference;
    }
    if (AdvAttr != nullptr && AdvAttr->CombineLines != nullptr) {
        const unsigned int lines = AdvAttr->CombineLines->LineCount;
        // Lines can be combined in twos or threes only. Any other count, say 4, is logged and the
        // sub-record dropped, so the piece still loads and is displayed without that grouping.
        if (lines != 2 && lines != 3) {
            if (log != nullptr)
                log->AddWarningNumber(kXPLPieceBadLineCount, lines);
            delete AdvAttr->CombineLines;
            AdvAttr->CombineLines = nullptr;
        }
    }
    return 0;
}

const wchar_t* CXPLPiece::GetName()
{
    return Name != nullptr && !Name->IsEmpty() ? Name->GetBuffer() : nullptr;
}

const wchar_t* CXPLPiece::GetAlternativeText()
{
    return AlternativeText != nullptr && !AlternativeText->IsEmpty() ? AlternativeText->GetBuffer() : nullptr;
}

// Without advanced attributes the wrapping is 1, the value for which Write emits no Wrapping
// attribute.
int32_t CXPLPiece::GetWrapping()
{
    return AdvAttr != nullptr ? static_cast<int32_t>(AdvAttr->Wrapping) : 1;
}

// The default of 1000 is also the value Write leaves out, so an absent Ascent and a stored 1000
// mean the same.
int32_t CXPLPiece::GetAscent()
{
    return AdvAttr != nullptr ? AdvAttr->Ascent : 1000;
}

// Answers 1 when the piece has no advanced attributes, and 5 for a null record when it has them.
// LineCount and FitLine are filled only when their Has flag is true; otherwise they keep what the
// caller had there, so test the flag first.
int CXPLPiece::GetAdvAttr(__XEK_PIECEADVATTR* record)
{
    if (AdvAttr == nullptr)
        return 1;
    if (record == nullptr)
        return 5;
    record->Wrapping = static_cast<int32_t>(AdvAttr->Wrapping);
    record->Ascent = AdvAttr->Ascent;
    record->HasCombineLines = AdvAttr->CombineLines != nullptr;
    if (record->HasCombineLines)
        record->LineCount = AdvAttr->CombineLines->LineCount;
    record->HasHorizontalInVertical = AdvAttr->HorizontalInVertical != nullptr;
    if (record->HasHorizontalInVertical)
        record->FitLine = AdvAttr->HorizontalInVertical->FitLine;
    return 0;
}

uint32_t CXPLPiece::GetReferenceBlockCount()
{
    return PageBlockIDs != nullptr ? static_cast<uint32_t>(PageBlockIDs->size()) : 0;
}

int64_t CXPLPiece::GetReferenceBlock(uint32_t index)
{
    // The count is 0 when there is no vector, so this one test covers both a null vector and an
    // index past the end. Both answer 0.
    return index < GetReferenceBlockCount() ? (*PageBlockIDs)[index] : 0;
}

uint32_t CXPLPiece::GetFlowEntryCount() const
{
    return ReferenceObjList != nullptr ? ReferenceObjList->GetCount() : 0;
}

// The answer points into the piece's own list and must not be kept across a change to that list.
// Null means the index is past the end.
const std::vector<int64_t>* CXPLPiece::GetFlowEntryUnitIDs(uint32_t index) const
{
    if (index >= GetFlowEntryCount())
        return nullptr;
    return &(*ReferenceObjList->ReferenceObjs)[index]->RefIDList;
}

// The two kinds of reference match at different levels: the list is asked for the unit itself,
// while a block reference covers every unit of the block, so there only the block ID counts.
bool CXPLPiece::HoldsUnit(int64_t blockID, int64_t unitID) const
{
    if (ReferenceObjList != nullptr && ReferenceObjList->HoldsUnit(unitID))
        return true;
    return PageBlockIDs != nullptr && std::find(PageBlockIDs->begin(), PageBlockIDs->end(), blockID) != PageBlockIDs->end();
}

// A style of the piece's own settles the matter. Without one, block references make it incomplete,
// since they carry no styles of their own; otherwise the reference list decides, and a piece with
// no references counts as complete.
bool CXPLPiece::IsComplete() const
{
    if (StyleID != 0)
        return true;
    if (PageBlockIDs != nullptr && !PageBlockIDs->empty())
        return false;
    return ReferenceObjList != nullptr ? ReferenceObjList->IsComplete() : true;
}

// Appends the units of the referenced blocks in the order of their IDs. IDs of 0 or below and
// blocks the page does not find are skipped. The box is zeroed first, so it stays empty when
// nothing is collected.
void CXPLPiece::CollectBlockUnits(CXPLPage* page, const CXPLPieceStyle* style, std::vector<CXPLBaseUnit*>& units,
                                  std::vector<const CXPLPieceStyle*>& styles, __DK_BOX& box) const
{
    box = __DK_BOX{0, 0, 0, 0};
    if (PageBlockIDs == nullptr || page == nullptr)
        return;
    // Remembers where this piece's units begin, so that units already in the vector do not widen
    // its box.
    const size_t first = units.size();
    for (int64_t id : *PageBlockIDs) {
        if (id <= 0)
            continue;
        if (CXPLPageBlock* block = page->FindPageBlock(id, nullptr))
            block->CollectUnits(units, false);
    }
    XPLUnitBoxState state;
    for (size_t i = first; i < units.size(); ++i) {
        __DK_BOX unitBox;
        if (XPLCollectedUnitBox(units[i], unitBox))
            state.Add(unitBox);
    }
    if (state.HasBox)
        box = state.Box;
    // Keeps styles parallel to units, index by index. Resizing leaves existing entries alone: with
    // 3 units and styles before and 4 units added, only entries 3 to 6 receive this style.
    styles.resize(units.size(), style);
}

void CXPLPiece::BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                bool loadContent, std::vector<XPLDispSourceRef>* positions)
{
    if (!Visible)
        return;
    // Without a block or a reference object there is nothing to show, and with either one a page
    // is still needed to resolve it. These exits come before Box is touched, so it keeps its
    // earlier value.
    if (PageBlockIDs == nullptr || PageBlockIDs->empty()) {
        if (ReferenceObjList == nullptr || ReferenceObjList->GetCount() == 0 || page == nullptr)
            return;
    } else if (page == nullptr) {
        return;
    }
    const CXPLStyleTable* table = XPLContextStyleTable(Context);
    const CXPLPieceStyle* style = table != nullptr ? table->FindStyle(StyleID) : nullptr;
    // The content is requested before the units are collected, because the collecting and building
    // below work on what the page holds.
    if (loadContent)
        page->GetContent();
    std::vector<CXPLBaseUnit*> units;
    std::vector<const CXPLPieceStyle*> styles;
    // The reference list wins over block IDs when it exists. It gets the piece's style too, and
    // both paths fill the same units, styles and Box, so the rest need not know which one ran.
    if (ReferenceObjList != nullptr)
        ReferenceObjList->CollectUnits(page, style, units, styles, Box);
    else
        CollectBlockUnits(page, style, units, styles, Box);
    if (units.empty())
        return;
    std::vector<CXPLDispPiece*> built;
    XPLBuildFromUnits(units, &styles, pageID, loadContent, static_cast<int32_t>(Type) == kXPLPieceRuby, built,
                      positions);
    // Combined lines take precedence: when both sub-records exist, horizontal-in-vertical is not
    // applied. The group takes over the built pieces and replaces them as the single entry, so
    // five pieces with LineCount 2 become one group. The empty test avoids a group around nothing.
    if (AdvAttr != nullptr && AdvAttr->CombineLines != nullptr && !built.empty()) {
        auto* group = new CXPLDispCombLinesPiece(std::move(built), static_cast<int32_t>(AdvAttr->CombineLines->LineCount));
        group->Style = style;
        built = {group};
    } else if (AdvAttr != nullptr && AdvAttr->HorizontalInVertical != nullptr && !built.empty()) {
        auto* group = new CXPLDispHorInVerPiece(std::move(built), AdvAttr->HorizontalInVertical->FitLine ? 1 : 0);
        group->Style = style;
        built = {group};
    }
    // Runs after the grouping, so a group is stamped as a whole while the pieces inside it are not
    // touched here. Appending leaves the display pieces of earlier components in place.
    for (CXPLDispPiece* piece : built) {
        piece->PieceType = static_cast<int32_t>(Type);
        piece->Wrapping = GetWrapping();
        piece->Ascent = GetAscent();
        piece->Alignment = static_cast<int32_t>(Align);
        pieces.push_back(piece);
    }
}

// ---- Its editor ---------------------------------------------------------------------------

void* CXPLPieceEditor::QueryInterface(int32_t identifier)
{
    // Identifiers other than the editor's own go to the piece, so a caller holding either object
    // can reach the other's face.
    if (identifier == kXEKIIDPieceEditor)
        return static_cast<IXEKPieceEditor*>(this);
    return GetPiece()->QueryInterface(identifier);
}

int CXPLPieceEditor::SetName(const wchar_t* name)
{
    SetPieceText(GetPiece()->Name, name);
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetPieceType(int32_t type)
{
    // The number is stored unchecked. One without a word, such as 0 or 40, is displayed with that
    // type but saved without a Type attribute.
    GetPiece()->Type = static_cast<XEK_PIECE_TYPE>(type);
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetStyleID(int64_t id)
{
    GetPiece()->StyleID = id;
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetVisible(bool visible)
{
    GetPiece()->Visible = visible;
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetAlign(int32_t align)
{
    GetPiece()->Align = static_cast<XEK_PIECEALIGN_TYPE>(align);
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetAlternativeText(const wchar_t* text)
{
    SetPieceText(GetPiece()->AlternativeText, text);
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetWrapping(int32_t wrapping)
{
    CXPLPiece* piece = GetPiece();
    // The record is made on first use, since the comparison below needs a stored value. Setting
    // the value already there returns without reporting a change.
    if (piece->AdvAttr == nullptr)
        piece->AdvAttr = new XPL_PIECEADVATTR();
    if (static_cast<int32_t>(piece->AdvAttr->Wrapping) == wrapping)
        return 0;
    piece->AdvAttr->Wrapping = static_cast<XEK_PIECEWRAP_TYPE>(wrapping);
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetAscent(int32_t ascent)
{
    CXPLPiece* piece = GetPiece();
    if (piece->AdvAttr == nullptr)
        piece->AdvAttr = new XPL_PIECEADVATTR();
    if (piece->AdvAttr->Ascent == ascent)
        return 0;
    piece->AdvAttr->Ascent = ascent;
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetAdvAttr(const __XEK_PIECEADVATTR* record)
{
    // Refused before the attributes are created, so a failed call leaves the piece as it was.
    if (record == nullptr)
        return 5;
    CXPLPiece* piece = GetPiece();
    if (piece->AdvAttr == nullptr)
        piece->AdvAttr = new XPL_PIECEADVATTR();
    XPL_PIECEADVATTR& attributes = *piece->AdvAttr;
    attributes.Wrapping = static_cast<XEK_PIECEWRAP_TYPE>(record->Wrapping);
    attributes.Ascent = record->Ascent;
    // The record describes the whole state, not a change: a false flag deletes an existing
    // sub-record. To alter one value, fill the record with GetAdvAttr first, or the other parts
    // are overwritten.
    if (record->HasCombineLines) {
        if (attributes.CombineLines == nullptr)
            attributes.CombineLines = new XPL_PIECECOMBINELINES();
        attributes.CombineLines->LineCount = record->LineCount;
    } else {
        delete attributes.CombineLines;
        attributes.CombineLines = nullptr;
    }
    if (record->HasHorizontalInVertical) {
        if (attributes.HorizontalInVertical == nullptr)
            attributes.HorizontalInVertical = new XPL_PIECEHORZINVERT();
        attributes.HorizontalInVertical->FitLine = record->FitLine;
    } else {
        delete attributes.HorizontalInVertical;
        attributes.HorizontalInVertical = nullptr;
    }
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::SetReferenceBlocks(const int64_t* ids, uint32_t count)
{
    // An empty set is refused with 5; ClearReferenceBlocks is the way to remove the references.
    if (ids == nullptr || count == 0)
        return 5;
    CXPLPiece* piece = GetPiece();
    if (piece->PageBlockIDs == nullptr)
        piece->PageBlockIDs = new std::vector<int64_t>();
    // A piece keeps one kind of reference. Were the list left in place, display and saving would
    // go on preferring it and the new blocks would not show. Removing a list reports a change of
    // its own, before the one below.
    RemoveReferenceObjList();
    piece->PageBlockIDs->assign(ids, ids + count);
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::ClearReferenceBlocks()
{
    CXPLPiece* piece = GetPiece();
    // Nothing to clear counts as success and reports no change.
    if (piece->PageBlockIDs == nullptr || piece->PageBlockIDs->empty())
        return 0;
    delete piece->PageBlockIDs;
    piece->PageBlockIDs = nullptr;
    NotifyChanged();
    return 0;
}

int CXPLPieceEditor::AddReferenceBlock(int64_t blockID)
{
    CXPLPiece* piece = GetPiece();
    if (piece->PageBlockIDs == nullptr)
        piece->PageBlockIDs = new std::vector<int64_t>();
    // Adding even one block gives up the whole reference list. The ID is appended as given, with
    // no test for duplicates.
    RemoveReferenceObjList();
    piece->PageBlockIDs->push_back(blockID);
    NotifyChanged();
    return 0;
}

IXEKReferenceObjList* CXPLPieceEditor::CreateReferenceObjList()
{
    CXPLPiece* piece = GetPiece();
    // Calling this again hands back the existing list with its entries and reports nothing. The
    // piece owns the list, so the pointer ends with RemoveReferenceObjList or the piece.
    if (piece->ReferenceObjList != nullptr)
        return piece->ReferenceObjList;
    auto* list = new CXPLReferenceObjList();
    piece->ReferenceObjList = list;
    // The other half of the either-or rule: making a list discards the block references, even
    // while the list is still empty.
    ClearReferenceBlocks();
    list->SetOwner(piece);
    NotifyChanged();
    return list;
}

int CXPLPieceEditor::RemoveReferenceObjList()
{
    CXPLPiece* piece = GetPiece();
    if (piece->ReferenceObjList == nullptr)
        return 0;
    delete piece->ReferenceObjList;
    piece->ReferenceObjList = nullptr;
    NotifyChanged();
    return 0;
}

// Writes into an element the caller has already opened. Attributes must all come before the first
// child, because the writer streams its output and cannot return to the start tag. A failure stops
// at once and leaves the output partly written.
int CXPLPieceEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLPiece* piece = GetPiece();
    int rc = 0;
    if (piece->Name != nullptr && (rc = XPLWriteAttribute(writer, L"Name", *piece->Name)) != 0)
        return PieceStepCode(rc, kXPLPieceWriteName);
    const int32_t type = static_cast<int32_t>(piece->Type);
    // A type newer than the target version is dropped rather than refused: a Heading saved below
    // 0x102 (version 1.2) simply has no Type.
    if (const wchar_t* word = PieceTypeWord(type); word != nullptr && (version >= 0x102 || !IsPieceTypeOf12(type))) {
        if ((rc = XPLWriteAttribute(writer, L"Type", CUnicodeString(word))) != 0)
            return PieceStepCode(rc, PieceTypeCode(type));
    }
    if (piece->StyleID > 0 && (rc = XPLWriteLongAttribute(writer, L"StyleID", piece->StyleID)) != 0)
        return PieceStepCode(rc, kXPLPieceWriteStyleID);
    if (!piece->Visible && (rc = XPLWriteAttributeWith(writer, L"Visible", [&] { return writer->WriteBool(false); })) != 0)
        return PieceStepCode(rc, kXPLPieceWriteVisible);
    const int32_t align = static_cast<int32_t>(piece->Align);
    // Only 1 and 2 have a word; any other alignment is left to the reader's default.
    if (align == 1 && (rc = XPLWriteAttribute(writer, L"Align", CUnicodeString(L"Right"))) != 0)
        return PieceStepCode(rc, kXPLPieceWriteAlignRight);
    if (align == 2 && (rc = XPLWriteAttribute(writer, L"Align", CUnicodeString(L"Center"))) != 0)
        return PieceStepCode(rc, kXPLPieceWriteAlignCenter);
    if (piece->Alternative > 0 && (rc = XPLWriteLongAttribute(writer, L"Alternative", piece->Alternative)) != 0)
        return PieceStepCode(rc, kXPLPieceWriteAlternative);
    if (version >= 0x102 && piece->AlternativeText != nullptr && !piece->AlternativeText->IsEmpty() &&
        (rc = XPLWriteAttribute(writer, L"AlternativeText", *piece->AlternativeText)) != 0)
        return PieceStepCode(rc, kXPLPieceWriteAlternativeText);

    if (const XPL_PIECEADVATTR* attributes = piece->AdvAttr) {
        if ((rc = writer->StartElement(L"AdvAttr", nullptr)) != 0)
            return PieceStepCode(rc, kXPLPieceWriteAdvOpen);
        const int32_t wrapping = static_cast<int32_t>(attributes->Wrapping);
        if (wrapping == 0 && (rc = XPLWriteAttribute(writer, L"Wrapping", CUnicodeString(L"Around"))) != 0)
            return PieceStepCode(rc, kXPLPieceWriteWrapAround);
        if (wrapping == 2 && (rc = XPLWriteAttribute(writer, L"Wrapping", CUnicodeString(L"Follow"))) != 0)
            return PieceStepCode(rc, kXPLPieceWriteWrapFollow);
        // The AdvAttr element and its Wrapping go out for every version, but Ascent and both child
        // elements only from 1.2. Ascent is an attribute, so it has to precede those children.
        if (version >= 0x102) {
            if (attributes->Ascent != 1000 &&
                (rc = XPLWriteIntAttribute(writer, L"Ascent", attributes->Ascent)) != 0)
                return PieceStepCode(rc, kXPLPieceWriteAscent);
            if (const XPL_PIECECOMBINELINES* combine = attributes->CombineLines) {
                if ((rc = writer->StartElement(L"CombineLines", nullptr)) != 0)
                    return PieceStepCode(rc, kXPLPieceWriteCombineOpen);
                if ((rc = XPLWriteLongAttribute(writer, L"LineCount", combine->LineCount)) != 0)
                    return PieceStepCode(rc, kXPLPieceWriteLineCount);
                if ((rc = writer->EndElement(L"CombineLines", nullptr)) != 0)
                    return PieceStepCode(rc, kXPLPieceWriteCombineClose);
            }
            if (const XPL_PIECEHORZINVERT* horizontal = attributes->HorizontalInVertical) {
                if ((rc = writer->StartElement(L"HorizontalInVertical", nullptr)) != 0)
                    return PieceStepCode(rc, kXPLPieceWriteHorzOpen);
                if ((rc = XPLWriteAttributeWith(writer, L"FitLine",
                                                [&] { return writer->WriteBool(horizontal->FitLine); })) != 0)
                    return PieceStepCode(rc, kXPLPieceWriteFitLine);
                if ((rc = writer->EndElement(L"HorizontalInVertical", nullptr)) != 0)
                    return PieceStepCode(rc, kXPLPieceWriteHorzClose);
            }
        }
        if ((rc = writer->EndElement(L"AdvAttr", nullptr)) != 0)
            return PieceStepCode(rc, kXPLPieceWriteAdvClose);
    }

    // From 1.2 a reference list is written in place of the block IDs, and the method ends there.
    // Below 1.2 the list is ignored, so a piece that has only a list goes on to the block check
    // and fails with kXPLPieceWriteNoBlocks.
    if (version >= 0x102 && piece->ReferenceObjList != nullptr) {
        if (auto* list = static_cast<CXPLReferenceObjListEditor*>(piece->ReferenceObjList->GetEditor())) {
            if ((rc = writer->StartElement(L"ReferenceObjList", nullptr)) != 0)
                return PieceStepCode(rc, kXPLPieceWriteObjListOpen);
            if ((rc = list->Write(writer, subset, version)) != 0)
                return PieceStepCode(rc, kXPLPieceWriteObjList);
            if ((rc = writer->EndElement(L"ReferenceObjList", nullptr)) != 0)
                return PieceStepCode(rc, kXPLPieceWriteObjListClose);
            return 0;
        }
    }
    if (piece->PageBlockIDs == nullptr || piece->PageBlockIDs->empty())
        return kXPLPieceWriteNoBlocks;
    // All block IDs become the text of a single ReferenceBlockList element, not one element for
    // each ID.
    DK_ARRAY ids;
    ids.items = *piece->PageBlockIDs;
    CUnicodeString text;
    LongVectorToText(ids, text);
    rc = XPLWriteElementWith(writer, L"ReferenceBlockList", [&] { return writer->WriteString(text); });
    return rc != 0 ? PieceStepCode(rc, kXPLPieceWriteBlocks) : 0;
}

// Makes a deep copy: strings, attribute records and the ID vector are duplicated, so either piece
// can be changed or destroyed alone. Box is not carried over; BuildDispPieces works it out again.
CXPLFragmentComponent* CXPLPieceEditor::Copy(CXPLDocContext* target)
{
    const CXPLPiece* source = GetPiece();
    auto* copy = new CXPLPiece();
    copy->Context = target;
    if (source->Name != nullptr)
        copy->Name = new CUnicodeString(*source->Name);
    if (source->AlternativeText != nullptr)
        copy->AlternativeText = new CUnicodeString(*source->AlternativeText);
    copy->Type = source->Type;
    copy->StyleID = source->StyleID;
    copy->Visible = source->Visible;
    copy->Align = source->Align;
    copy->Alternative = source->Alternative;
    if (const XPL_PIECEADVATTR* attributes = source->AdvAttr) {
        copy->AdvAttr = new XPL_PIECEADVATTR();
        copy->AdvAttr->Wrapping = attributes->Wrapping;
        copy->AdvAttr->Ascent = attributes->Ascent;
        if (attributes->CombineLines != nullptr)
            copy->AdvAttr->CombineLines = new XPL_PIECECOMBINELINES(*attributes->CombineLines);
        if (attributes->HorizontalInVertical != nullptr)
            copy->AdvAttr->HorizontalInVertical = new XPL_PIECEHORZINVERT(*attributes->HorizontalInVertical);
    }
    if (source->PageBlockIDs != nullptr && !source->PageBlockIDs->empty())
        copy->PageBlockIDs = new std::vector<int64_t>(*source->PageBlockIDs);
    if (source->ReferenceObjList != nullptr) {
        auto* listEditor = static_cast<CXPLReferenceObjListEditor*>(source->ReferenceObjList->GetEditor());
        CXPLReferenceObjList* list = listEditor != nullptr ? listEditor->Copy(target) : nullptr;
        // A list that cannot be copied fails the whole copy, as the piece would otherwise lose its
        // references. The half-built copy is deleted here because nobody else holds it yet.
        if (list == nullptr) {
            delete copy;
            return nullptr;
        }
        // The list must name the new piece as its owner, not the source piece.
        list->Owner = copy;
        copy->ReferenceObjList = list;
    }
    return copy;
}

// Replaces every ID the piece holds with its value in the table. A style or alternative of 0 means
// none and is not looked up.
void CXPLPieceEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    CXPLPiece* piece = GetPiece();
    if (piece->StyleID != 0)
        piece->StyleID = table.Lookup(piece->StyleID);
    if (piece->Alternative != 0)
        piece->Alternative = table.Lookup(piece->Alternative);
    if (piece->PageBlockIDs != nullptr) {
        for (int64_t& id : *piece->PageBlockIDs)
            id = table.Lookup(id);
    }
    // The reference list keeps IDs of its own, so its editor passes the same table on to them.
    if (piece->ReferenceObjList != nullptr) {
        if (auto* list = static_cast<CXPLReferenceObjListEditor*>(piece->ReferenceObjList->GetEditor()))
            list->RemapIDs(table);
    }
}
