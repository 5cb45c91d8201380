/*
 * Implements the list of unit-ID groups that other flow components use to point into a page, and
 * the ruby group, which pairs two such lists per ruby: a base and its guide text. Collecting looks
 * up the IDs on the page and fills parallel vectors of units and styles, which the ruby group
 * passes to the display-piece builder. Changes go through the editors, which alter the data first
 * and then report the change. Groups and rubies are held by owning raw pointers, so removal
 * deletes the object before erasing its slot, and copying duplicates it.
 */
#include "drux/text/flow/XPLRuby.h"

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "foundation/Geometry2D.h"
#include "foundation/TextForms.h"

#include <algorithm>

namespace {

// A callee's generic failure becomes the call site's code.
int RubyStepCode(int rc, int code)
{
    return rc == 1 ? code : rc;
}

// The ID list is copied into a DK_ARRAY because the text conversion takes that type.
CUnicodeString RubyIDListText(const std::vector<int64_t>& ids)
{
    DK_ARRAY array;
    array.items = ids;
    CUnicodeString text;
    LongVectorToText(array, text);
    return text;
}

// Null for 0 and for unknown values; the writer then leaves the attribute out.
const wchar_t* RubyAlignWord(int32_t align)
{
    switch (align) {
    case 1:
        return L"Left";
    case 2:
        return L"Right";
    case 3:
        return L"DistributeLetter";
    case 4:
        return L"DistributeSpace";
    default:
        return nullptr;
    }
}

// Writes a list's groups inside an element of the name: the list's editor
// writes them.
int WriteRubyList(IEosXMLSAXWriter* writer, CXPLReferenceObjList& list, const wchar_t* name, uint32_t subset,
                  int32_t version, int noEditor, int open, int write, int close)
{
    // The editor is fetched before the element is opened, so a refusal leaves no empty element
    // behind.
    auto* editor = static_cast<CXPLReferenceObjListEditor*>(list.GetEditor());
    if (editor == nullptr)
        return noEditor;
    int rc = writer->StartElement(name, nullptr);
    if (rc != 0)
        return RubyStepCode(rc, open);
    rc = editor->Write(writer, subset, version);
    if (rc != 0)
        return RubyStepCode(rc, write);
    rc = writer->EndElement(name, nullptr);
    return rc != 0 ? RubyStepCode(rc, close) : 0;
}

}  // namespace

// ---- Unit boxes --------------------------------------------------------------------------

void XPLUnitBoxState::Add(const __DK_BOX& box)
{
    // The first box is taken as it is. Box holds nothing meaningful before that and would distort
    // a union.
    if (!HasBox) {
        Box = box;
        HasBox = true;
    } else {
        Box = UnionDKBox(Box, box);
    }
}

// False means that the unit has no box to offer: a null unit, a graphic without a boundary, or
// another kind of unit. Callers still collect such a unit and just leave it out of the union.
bool XPLCollectedUnitBox(CXPLBaseUnit* unit, __DK_BOX& box)
{
    if (unit == nullptr)
        return false;
    if (unit->GetUnitKind() == kXPLUnitGraphicRef) {
        const __DK_BOX* boundary = static_cast<CXPLGraphicRef*>(unit)->GetRefBoundary();
        if (boundary == nullptr)
            return false;
        box = *boundary;
        return true;
    }
    if (unit->GetUnitKind() == kXPLUnitPageBlock) {
        box = static_cast<CXPLPageBlock*>(unit)->GetBounds();
        return true;
    }
    return false;
}

// ---- Reference-object list ----------------------------------------------------------------

CXPLReferenceObjList::CXPLReferenceObjList(const CXPLReferenceObjList& other) : CXPLObject(), IXEKReferenceObjList()
{
    // A source without a vector gives a copy without one, so "no list" stays distinct from an
    // empty vector.
    if (other.ReferenceObjs == nullptr)
        return;
    ReferenceObjs = new std::vector<XPL_PIECEREFOBJ*>();
    ReferenceObjs->reserve(other.ReferenceObjs->size());
    for (const XPL_PIECEREFOBJ* group : *other.ReferenceObjs)
        ReferenceObjs->push_back(new XPL_PIECEREFOBJ(*group));
}

CXPLReferenceObjList::~CXPLReferenceObjList()
{
    // The vector may be null, for a list never filled, one emptied by RemoveAll, or the temporary
    // in the ruby group's Copy after its swap.
    if (ReferenceObjs != nullptr) {
        for (XPL_PIECEREFOBJ*& group : *ReferenceObjs) {
            delete group;
            group = nullptr;
        }
        delete ReferenceObjs;
        ReferenceObjs = nullptr;
    }
}

CXPLEditorObject* CXPLReferenceObjList::GetEditor()
{
    return EnsureEditor<CXPLReferenceObjListEditor>(this);
}

void* CXPLReferenceObjList::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    // Returns the address of the list object itself. The other cases cast to the interface first,
    // because an interface base may lie at another address and a void pointer loses the type.
    case kXEKSelf:
        return this;
    case kXEKIIDReferenceObjList:
        return static_cast<IXEKReferenceObjList*>(this);
    case kXEKIIDReferenceObjListEditor: {
        auto* editor = static_cast<CXPLReferenceObjListEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKReferenceObjListEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

// A null vector and an empty one both count 0, so an index checked against this count implies that
// the vector exists.
uint32_t CXPLReferenceObjList::GetCount()
{
    return ReferenceObjs != nullptr ? static_cast<uint32_t>(ReferenceObjs->size()) : 0;
}

// Hands out a copy of the IDs in a new array, which the caller gives back through FreeItem. The
// record's former pointer is overwritten without being freed, so a record must be released before
// it is used again.
int CXPLReferenceObjList::GetItem(uint32_t index, __XEK_REFERENCEOBJ* record)
{
    if (record == nullptr || index >= GetCount())
        return 5;
    const XPL_PIECEREFOBJ& group = *(*ReferenceObjs)[index];
    record->StyleID = group.StyleID;
    record->IDs = nullptr;
    record->Count = 0;
    // A group without IDs leaves a null pointer and a count of 0, with nothing allocated.
    if (!group.RefIDList.empty()) {
        record->IDs = new int64_t[group.RefIDList.size()];
        std::copy(group.RefIDList.begin(), group.RefIDList.end(), record->IDs);
        record->Count = static_cast<uint32_t>(group.RefIDList.size());
    }
    return 0;
}

void CXPLReferenceObjList::FreeItem(__XEK_REFERENCEOBJ* record)
{
    if (record == nullptr)
        return;
    delete[] record->IDs;
    // Clearing the pointer makes a second FreeItem on the same record do nothing.
    record->IDs = nullptr;
    record->Count = 0;
}

bool CXPLReferenceObjList::HoldsUnit(int64_t unitID) const
{
    if (ReferenceObjs == nullptr)
        return false;
    for (const XPL_PIECEREFOBJ* group : *ReferenceObjs) {
        if (std::find(group->RefIDList.begin(), group->RefIDList.end(), unitID) != group->RefIDList.end())
            return true;
    }
    return false;
}

// A list with no groups is complete. Otherwise a single group with style ID 0 is enough to make it
// incomplete, since that group depends on a style from outside.
bool CXPLReferenceObjList::IsComplete() const
{
    if (ReferenceObjs == nullptr)
        return true;
    return std::none_of(ReferenceObjs->begin(), ReferenceObjs->end(),
                        [](const XPL_PIECEREFOBJ* group) { return group->StyleID == 0; });
}

void CXPLReferenceObjList::CollectGroupUnits(const CXPLDocContext* context, const XPL_PIECEREFOBJ& group,
                                             CXPLPage* page, const CXPLPieceStyle* style,
                                             std::vector<CXPLBaseUnit*>& units,
                                             std::vector<const CXPLPieceStyle*>& styles, XPLUnitBoxState* box)
{
    const CXPLPieceStyle* groupStyle = nullptr;
    // The group's own style wins, and the caller's style steps in when the table does not know the
    // ID. Without a style table neither applies, and the units are recorded with a null style.
    if (const CXPLStyleTable* table = XPLContextStyleTable(context)) {
        groupStyle = table->FindStyle(group.StyleID);
        if (groupStyle == nullptr)
            groupStyle = style;
    }
    if (page == nullptr)
        return;
    for (int64_t id : group.RefIDList) {
        // Resource units are tried first, so if an ID names both a resource unit and a page block,
        // the resource unit is taken. An ID that matches neither is passed over without an error.
        CXPLBaseUnit* unit = page->FindResourceUnit(id);
        if (unit == nullptr)
            unit = page->FindPageBlock(id, nullptr);
        if (unit == nullptr)
            continue;
        // Units and styles grow together, so the style at an index belongs to the unit at the same
        // index. A null style is pushed too, to keep them in step.
        units.push_back(unit);
        styles.push_back(groupStyle);
        __DK_BOX unitBox;
        if (box != nullptr && XPLCollectedUnitBox(unit, unitBox))
            box->Add(unitBox);
    }
}

void CXPLReferenceObjList::CollectUnits(CXPLPage* page, const CXPLPieceStyle* style, std::vector<CXPLBaseUnit*>& units,
                                        std::vector<const CXPLPieceStyle*>& styles, __DK_BOX& box) const
{
    // Set before the early return, so the caller gets a defined box even when nothing is
    // collected. The two vectors are not cleared: units are appended to what they hold.
    box = __DK_BOX{0, 0, 0, 0};
    if (page == nullptr || ReferenceObjs == nullptr || ReferenceObjs->empty())
        return;
    XPLUnitBoxState state;
    // One state runs through all groups, so the box spans the whole list and not just its last
    // group.
    for (const XPL_PIECEREFOBJ* group : *ReferenceObjs)
        CollectGroupUnits(Context, *group, page, style, units, styles, &state);
    if (state.HasBox)
        box = state.Box;
}

// ---- Its editor ---------------------------------------------------------------------------

void* CXPLReferenceObjListEditor::QueryInterface(int32_t identifier)
{
    // The editor answers for its own interface and passes the rest on. Asking it for kXEKSelf
    // therefore yields the list, not the editor.
    if (identifier == kXEKIIDReferenceObjListEditor)
        return static_cast<IXEKReferenceObjListEditor*>(this);
    return GetList()->QueryInterface(identifier);
}

int CXPLReferenceObjListEditor::InsertItem(uint32_t index, const __XEK_REFERENCEOBJ* record)
{
    // Groups without IDs are refused before the vector is made, so a rejected call changes
    // nothing.
    if (record == nullptr || record->Count == 0 || record->IDs == nullptr)
        return 5;
    CXPLReferenceObjList* list = GetList();
    if (list->ReferenceObjs == nullptr)
        list->ReferenceObjs = new std::vector<XPL_PIECEREFOBJ*>();
    auto* group = new XPL_PIECEREFOBJ();
    group->StyleID = record->StyleID;
    // The IDs are copied; the caller keeps its array and may free it after the call.
    group->RefIDList.assign(record->IDs, record->IDs + record->Count);
    // An index past the end appends: with 3 groups, index 10 becomes 3.
    const size_t at = std::min<size_t>(index, list->ReferenceObjs->size());
    list->ReferenceObjs->insert(list->ReferenceObjs->begin() + static_cast<std::ptrdiff_t>(at), group);
    NotifyChanged();
    return 0;
}

int CXPLReferenceObjListEditor::AppendItem(const __XEK_REFERENCEOBJ* record)
{
    return InsertItem(GetList()->GetCount(), record);
}

int CXPLReferenceObjListEditor::RemoveItem(uint32_t index)
{
    CXPLReferenceObjList* list = GetList();
    if (index >= list->GetCount())
        return 5;
    // The vector holds plain pointers, so erasing the slot alone would leak the group.
    delete (*list->ReferenceObjs)[index];
    list->ReferenceObjs->erase(list->ReferenceObjs->begin() + index);
    NotifyChanged();
    return 0;
}

int CXPLReferenceObjListEditor::RemoveAll()
{
    CXPLReferenceObjList* list = GetList();
    // Nothing to remove counts as success, and no change is reported.
    if (list->GetCount() == 0)
        return 0;
    for (XPL_PIECEREFOBJ*& group : *list->ReferenceObjs) {
        delete group;
        group = nullptr;
    }
    delete list->ReferenceObjs;
    // The vector goes along with its groups, which is why InsertItem has to be ready to make a new
    // one.
    list->ReferenceObjs = nullptr;
    NotifyChanged();
    return 0;
}

int CXPLReferenceObjListEditor::SwapItems(uint32_t first, uint32_t second)
{
    CXPLReferenceObjList* list = GetList();
    const uint32_t count = list->GetCount();
    // Equal indexes are refused as well, so a swap that would alter nothing reports no change.
    if (first >= count || second >= count || first == second)
        return 5;
    // Just the pointers trade places; the groups stay where they are in memory.
    std::swap((*list->ReferenceObjs)[first], (*list->ReferenceObjs)[second]);
    NotifyChanged();
    return 0;
}

int CXPLReferenceObjListEditor::Write(IEosXMLSAXWriter* writer, uint32_t, int32_t)
{
    if (writer == nullptr)
        return 5;
    CXPLReferenceObjList* list = GetList();
    // An empty list is an error and not an empty output. Callers here have already opened the
    // surrounding element by then, so they must treat it as a failed write.
    if (list->GetCount() == 0)
        return kXPLRefListWriteEmpty;
    for (const XPL_PIECEREFOBJ* group : *list->ReferenceObjs) {
        int rc = writer->StartElement(L"ReferenceObj", nullptr);
        if (rc != 0)
            return RubyStepCode(rc, kXPLRefListWriteOpen);
        // The attribute has to follow StartElement directly, while the start tag can still take
        // attributes. Style ID 0 means none and is not written.
        if (group->StyleID > 0) {
            rc = XPLWriteLongAttribute(writer, L"StyleID", group->StyleID);
            if (rc != 0)
                return RubyStepCode(rc, kXPLRefListWriteStyleID);
        }
        rc = XPLWriteAttribute(writer, L"RefIDList", RubyIDListText(group->RefIDList));
        if (rc != 0)
            return RubyStepCode(rc, kXPLRefListWriteIDs);
        rc = writer->EndElement(L"ReferenceObj", nullptr);
        if (rc != 0)
            return RubyStepCode(rc, kXPLRefListWriteClose);
    }
    return 0;
}

// The groups are duplicated and the target context is set, but the owner is left for the caller to
// fill in.
CXPLReferenceObjList* CXPLReferenceObjListEditor::Copy(CXPLDocContext* target)
{
    auto* copy = new CXPLReferenceObjList(*GetList());
    copy->Context = target;
    return copy;
}

void CXPLReferenceObjListEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    CXPLReferenceObjList* list = GetList();
    if (list->ReferenceObjs == nullptr)
        return;
    for (XPL_PIECEREFOBJ* group : *list->ReferenceObjs) {
        // 0 stands for no style and stays 0; the unit IDs are looked up without such an exception.
        if (group->StyleID != 0)
            group->StyleID = table.Lookup(group->StyleID);
        for (int64_t& id : group->RefIDList)
            id = table.Lookup(id);
    }
}

// ---- Ruby group ---------------------------------------------------------------------------

CXPLRubyGroup::~CXPLRubyGroup()
{
    // A ruby holds its two lists by value, so deleting it also frees their groups.
    for (XPL_RUBY*& ruby : Rubies) {
        delete ruby;
        ruby = nullptr;
    }
}

CXPLEditorObject* CXPLRubyGroup::GetEditor()
{
    return EnsureEditor<CXPLRubyGroupEditor>(this);
}

void* CXPLRubyGroup::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRubyGroup:
        return static_cast<IXEKRubyGroup*>(this);
    case kXEKIIDRubyGroupEditor: {
        auto* editor = static_cast<CXPLRubyGroupEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKRubyGroupEditor*>(editor) : nullptr;
    }
    default:
        return CXPLFragmentComponent::QueryInterface(identifier);
    }
}

// The pointers lead to lists inside the ruby, which the group keeps. They hold until that ruby is
// removed; inserting or moving others does not disturb them, because the vector stores pointers.
// Either output may be null if it is not wanted.
int CXPLRubyGroup::GetRuby(uint32_t index, IXEKReferenceObjList** guide, IXEKReferenceObjList** base)
{
    if (index >= Rubies.size())
        return 5;
    if (guide != nullptr)
        *guide = &Rubies[index]->GuideText;
    if (base != nullptr)
        *base = &Rubies[index]->Base;
    return 0;
}

bool CXPLRubyGroup::HoldsUnit(int64_t, int64_t unitID) const
{
    // A unit counts as held whether it is base text or guide text; the block ID plays no part.
    return std::any_of(Rubies.begin(), Rubies.end(), [unitID](const XPL_RUBY* ruby) {
        return ruby->Base.HoldsUnit(unitID) || ruby->GuideText.HoldsUnit(unitID);
    });
}

void CXPLRubyGroup::BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                    bool loadContent, std::vector<XPLDispSourceRef>* positions)
{
    for (const XPL_RUBY* ruby : Rubies) {
        std::vector<CXPLBaseUnit*> baseUnits;
        std::vector<const CXPLPieceStyle*> baseStyles;
        __DK_BOX baseBox;
        ruby->Base.CollectUnits(page, nullptr, baseUnits, baseStyles, baseBox);
        // A ruby without base units is left out, guide text included, since there is nothing for
        // the guide to stand on. A null page also ends here, so the page is valid below.
        if (baseUnits.empty())
            continue;
        if (loadContent)
            page->GetContent();
        std::vector<CXPLDispPiece*> base;
        // The base is built before the guide, so its source positions are added first when
        // positions are asked for.
        XPLBuildFromUnits(baseUnits, &baseStyles, pageID, loadContent, false, base, positions);
        std::vector<CXPLBaseUnit*> guideUnits;
        std::vector<const CXPLPieceStyle*> guideStyles;
        __DK_BOX guideBox;
        ruby->GuideText.CollectUnits(page, nullptr, guideUnits, guideStyles, guideBox);
        std::vector<CXPLDispPiece*> guide;
        // Guide text that names no unit on this page is not an error: the ruby piece is then made
        // with an empty guide.
        if (!guideUnits.empty()) {
            Box = UnionDKBox(baseBox, guideBox);
            XPLBuildFromUnits(guideUnits, &guideStyles, pageID, loadContent, false, guide, positions);
        }
        // Both vectors are moved into the ruby piece, so the caller receives one piece per ruby
        // and not the inner ones.
        pieces.push_back(new CXPLDispRubyPiece(std::move(base), std::move(guide), static_cast<int32_t>(Align),
                                               static_cast<int32_t>(Position)));
    }
}

// ---- Its editor ---------------------------------------------------------------------------

void* CXPLRubyGroupEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDRubyGroupEditor)
        return static_cast<IXEKRubyGroupEditor*>(this);
    return GetGroup()->QueryInterface(identifier);
}

int CXPLRubyGroupEditor::SetAlign(int32_t align)
{
    // The value is stored without a range check. One that has no word of its own is later written
    // without an "Align" attribute.
    GetGroup()->Align = static_cast<XEK_RUBYGROUP_ALIGN>(align);
    NotifyChanged();
    return 0;
}

int CXPLRubyGroupEditor::SetRubyPosition(int32_t position)
{
    GetGroup()->Position = static_cast<XEK_RUBYGROUP_POSITION>(position);
    NotifyChanged();
    return 0;
}

int CXPLRubyGroupEditor::InsertNewRuby(uint32_t index, IXEKReferenceObjList** guide, IXEKReferenceObjList** base)
{
    CXPLRubyGroup* group = GetGroup();
    auto* ruby = new XPL_RUBY();
    // Links the new parts upward, the lists to their ruby and the ruby to the group, before
    // pointers to the lists are handed out.
    ruby->SetOwner(group);
    ruby->GuideText.SetOwner(ruby);
    ruby->Base.SetOwner(ruby);
    // As with list items, an index beyond the end appends.
    const size_t at = std::min<size_t>(index, group->Rubies.size());
    group->Rubies.insert(group->Rubies.begin() + static_cast<std::ptrdiff_t>(at), ruby);
    // The new lists are empty and the caller fills them through these pointers. Until both have a
    // group, writing the ruby group fails.
    if (guide != nullptr)
        *guide = &ruby->GuideText;
    if (base != nullptr)
        *base = &ruby->Base;
    NotifyChanged();
    return 0;
}

int CXPLRubyGroupEditor::AppendNewRuby(IXEKReferenceObjList** guide, IXEKReferenceObjList** base)
{
    return InsertNewRuby(GetGroup()->GetRubyCount(), guide, base);
}

int CXPLRubyGroupEditor::MoveRuby(uint32_t from, uint32_t to)
{
    std::vector<XPL_RUBY*>& rubies = GetGroup()->Rubies;
    // An empty group has a code of its own, tested before the indexes, which would otherwise be
    // reported as bad arguments.
    if (rubies.empty())
        return kXPLRubyMoveNoList;
    if (from >= rubies.size() || to >= rubies.size() || from == to)
        return 5;
    XPL_RUBY* moved = rubies[from];
    // The target index is the place after the move. With A, B, C, moving 0 to 2 first leaves B, C,
    // and inserting at 2 gives B, C, A. The shortened vector still accepts the highest target,
    // since that equals its new size.
    rubies.erase(rubies.begin() + from);
    rubies.insert(rubies.begin() + to, moved);
    NotifyChanged();
    return 0;
}

int CXPLRubyGroupEditor::RemoveRuby(uint32_t index)
{
    std::vector<XPL_RUBY*>& rubies = GetGroup()->Rubies;
    if (index >= rubies.size())
        return 5;
    // Ends the ruby's two lists as well, so pointers to them from GetRuby or InsertNewRuby must no
    // longer be used.
    delete rubies[index];
    rubies.erase(rubies.begin() + index);
    NotifyChanged();
    return 0;
}

int CXPLRubyGroupEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    // Versions below 0x102 are refused before anything is written.
    if (version < 0x102)
        return kXPLRubyWriteVersion;
    CXPLRubyGroup* group = GetGroup();
    // These attributes belong to the element the caller has opened, so they must come before the
    // first "Ruby" child.
    if (const wchar_t* word = RubyAlignWord(static_cast<int32_t>(group->Align))) {
        const int rc = XPLWriteAttribute(writer, L"Align", CUnicodeString(word));
        if (rc != 0)
            return RubyStepCode(rc, kXPLRubyWriteAlign);
    }
    // Position 1 is the one value written; for others the attribute is absent.
    if (static_cast<int32_t>(group->Position) == 1) {
        const int rc = XPLWriteAttribute(writer, L"Position", CUnicodeString(L"After"));
        if (rc != 0)
            return RubyStepCode(rc, kXPLRubyWritePosition);
    }
    if (group->Rubies.empty())
        return kXPLRubyWriteNoRubies;
    for (XPL_RUBY* ruby : group->Rubies) {
        int rc = writer->StartElement(L"Ruby", nullptr);
        if (rc != 0)
            return RubyStepCode(rc, kXPLRubyWriteRubyOpen);
        // The guide text precedes the base in the output. WriteRubyList has already put in the
        // code of the failing step, so its result is returned as it is.
        rc = WriteRubyList(writer, ruby->GuideText, L"GuideText", subset, version, kXPLRubyWriteGuideNoEditor,
                           kXPLRubyWriteGuideOpen, kXPLRubyWriteGuide, kXPLRubyWriteGuideClose);
        if (rc != 0)
            return rc;
        rc = WriteRubyList(writer, ruby->Base, L"Base", subset, version, kXPLRubyWriteBaseNoEditor,
                           kXPLRubyWriteBaseOpen, kXPLRubyWriteBase, kXPLRubyWriteBaseClose);
        if (rc != 0)
            return rc;
        rc = writer->EndElement(L"Ruby", nullptr);
        if (rc != 0)
            return RubyStepCode(rc, kXPLRubyWriteRubyClose);
    }
    return 0;
}

// Builds a separate tree for the target context: each ruby and list gets that context and an owner
// inside the copy, while the copied group itself has no owner yet.
CXPLFragmentComponent* CXPLRubyGroupEditor::Copy(CXPLDocContext* target)
{
    const CXPLRubyGroup* source = GetGroup();
    auto* copy = new CXPLRubyGroup();
    copy->Context = target;
    copy->Align = source->Align;
    copy->Position = source->Position;
    copy->Rubies.reserve(source->Rubies.size());
    for (const XPL_RUBY* ruby : source->Rubies) {
        auto* rubyCopy = new XPL_RUBY();
        rubyCopy->Context = target;
        rubyCopy->Owner = copy;
        copy->Rubies.push_back(rubyCopy);
        // The ruby holds its lists by value: each takes a copy of the
        // source's groups.
        for (auto [from, to] : {std::pair{&ruby->GuideText, &rubyCopy->GuideText},
                                std::pair{&ruby->Base, &rubyCopy->Base}}) {
            CXPLReferenceObjList groups(*from);
            // The new list has no groups so far, so the swap hands it the duplicated vector and
            // leaves null in the temporary, whose destructor then frees nothing.
            std::swap(to->ReferenceObjs, groups.ReferenceObjs);
            to->Context = target;
            to->Owner = rubyCopy;
        }
    }
    return copy;
}

void CXPLRubyGroupEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    for (XPL_RUBY* ruby : GetGroup()->Rubies) {
        // Both editors are fetched before either list is changed, so a refusal cannot leave a ruby
        // with its base renumbered and its guide text not.
        auto* base = static_cast<CXPLReferenceObjListEditor*>(ruby->Base.GetEditor());
        auto* guide = static_cast<CXPLReferenceObjListEditor*>(ruby->GuideText.GetEditor());
        if (base == nullptr || guide == nullptr)
            return;
        base->RemapIDs(table);
        guide->RemapIDs(table);
    }
}
