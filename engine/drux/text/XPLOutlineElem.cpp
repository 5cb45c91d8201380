/*
 * Keeps a document's outline as a tree of owned entries and offers editors that change it, adjust
 * its page destinations and write it as XML. A call on an entry's editor works on that entry and
 * reaches sub-entries through their own editors, so page walks and writing recurse depth first.
 * The root reuses the same classes but handles only its children, with result codes of its own.
 * Edits hand ownership along with the pointer: an inserted entry belongs to the list, and removing
 * it destroys its whole subtree.
 */
#include "drux/text/XPLOutlineElem.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"

#include <algorithm>
#include <cstddef>

CXPLOutlineElem::~CXPLOutlineElem()
{
    delete TextStyle;
    TextStyle = nullptr;
    delete TextColor;
    TextColor = nullptr;
    delete Actions;
    Actions = nullptr;
    // Sub-entries are destroyed through this destructor in turn; the reader
    // bounds the nesting of elements (kXPLMaxParseDepth), so the recursion
    // is at most that deep.
    XPLDeleteOwnedList(Children);
}

int CXPLOutlineElem::CompleteLoad()
{
    // Checked first, so on failure the two loading fields stay as they are and the destructor
    // frees them.
    if (Title.IsEmpty())
        return kXPLOutlineNoTitle;
    if (TextStyle != nullptr && !TextStyle->IsEmpty()) {
        // The text is hexadecimal: "3" gives 3 and "1F" gives 31.
        StyleFlags = static_cast<uint8_t>(ParseHexByte(TextStyle->GetBuffer()));
        delete TextStyle;
        TextStyle = nullptr;
    }
    if (TextColor != nullptr) {
        // A colour element without a value leaves Color as it was; the loading record is freed
        // either way.
        if (TextColor->Value != nullptr)
            Color = *TextColor->Value;
        delete TextColor;
        TextColor = nullptr;
    }
    return 0;
}

CXPLEditorObject* CXPLOutlineElem::GetEditor()
{
    if (Editor == nullptr)
        Editor = new CXPLOutlineElemEditor(this);
    return Editor;
}

void* CXPLOutlineElem::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        // The void* is made from a CXPLObject*, so a caller must cast it back to CXPLObject*
        // before going down to the entry class, as MoveChildFrom does.
        return static_cast<CXPLObject*>(this);
    case kXEKIIDOutlineElem:
        return static_cast<IXEKOutlineElem*>(this);
    case kXEKIIDOutlineElemEditor: {
        // GetEditor is virtual, so for the outline root this asks the root's version, which can
        // refuse with null.
        auto* editor = static_cast<CXPLOutlineElemEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKOutlineElemEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

void CXPLOutlineElem::GetTextColor(int32_t argb[4])
{
    if (argb != nullptr)
        DKColorGetARGB(Color, &argb[0], &argb[1], &argb[2], &argb[3]);
}

uint32_t CXPLOutlineElem::GetChildCount()
{
    // Null slots are counted too, so a loop up to this count must accept a null from GetChild.
    return Children != nullptr ? static_cast<uint32_t>(Children->size()) : 0;
}

IXEKOutlineElem* CXPLOutlineElem::GetChild(uint32_t index)
{
    if (Children == nullptr || index >= Children->size() || (*Children)[index] == nullptr)
        return nullptr;
    return static_cast<IXEKOutlineElem*>((*Children)[index]);
}

CXPLEditorObject* CXPLOutlines::GetEditor()
{
    return EnsureEditor<CXPLOutlinesEditor>(this);
}

void* CXPLOutlines::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDOutlines:
        return static_cast<IXEKOutlines*>(this);
    case kXEKIIDOutlinesEditor: {
        auto* editor = static_cast<CXPLOutlinesEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKOutlinesEditor*>(editor) : nullptr;
    }
    default:
        // The entry's version serves the remaining identifiers, the entry editor's face included;
        // since it calls the virtual GetEditor, it gets the root's editor there.
        return CXPLOutlineElem::QueryInterface(identifier);
    }
}

// ---- CXPLOutlineElemEditor -------------------------------------------------------------

void* CXPLOutlineElemEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDOutlineElemEditor:
        return static_cast<IXEKOutlineElemEditor*>(this);
    case kXEKIIDOutlineElem:
        return static_cast<IXEKOutlineElem*>(GetEntry());
    default:
        // Asking an editor for kXEKSelf therefore yields the entry, not the editor.
        return GetEntry()->QueryInterface(identifier);
    }
}

int CXPLOutlineElemEditor::SetTitle(const wchar_t* title)
{
    if (title == nullptr)
        GetEntry()->Title.Empty();
    else
        GetEntry()->Title = title;
    return NotifyChanged();
}

int CXPLOutlineElemEditor::SetExpanded(bool expanded)
{
    GetEntry()->Expanded = expanded;
    return NotifyChanged();
}

int CXPLOutlineElemEditor::SetTextColor(int32_t red, int32_t green, int32_t blue)
{
    DKColorSetRGB(red, green, blue, GetEntry()->Color, 8);
    return NotifyChanged();
}

int CXPLOutlineElemEditor::SetTextStyle(uint8_t style)
{
    GetEntry()->StyleFlags = style;
    return NotifyChanged();
}

CXPLActions* CXPLOutlineElemEditor::GetActions()
{
    CXPLOutlineElem* entry = GetEntry();
    // The actions are made on first request, and that alone counts as a change. To test whether an
    // entry has actions without creating them, use the entry's own GetActions.
    if (entry->Actions == nullptr) {
        entry->Actions = new CXPLActions();
        entry->Actions->SetOwner(entry);
        NotifyChanged();
    }
    return entry->Actions;
}

int CXPLOutlineElemEditor::RemoveActions()
{
    CXPLOutlineElem* entry = GetEntry();
    // Nothing to remove is a success and reports no change.
    if (entry->Actions == nullptr)
        return 0;
    NotifyChanged();
    delete entry->Actions;
    entry->Actions = nullptr;
    return 0;
}

int CXPLOutlineElemEditor::InsertChild(uint32_t index, CXPLOutlineElem* child)
{
    if (child == nullptr)
        return 5;
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Children == nullptr)
        entry->Children = new std::vector<CXPLOutlineElem*>();
    // The index is clamped rather than refused: with 3 children, index 9 inserts at 3, which
    // appends.
    const size_t at = std::min<size_t>(index, entry->Children->size());
    // From here the list owns the child and the destructor will delete it, so a caller must not
    // delete it after a result of 0.
    child->SetOwner(entry);
    entry->Children->insert(entry->Children->begin() + static_cast<std::ptrdiff_t>(at), child);
    NotifyChanged();
    return 0;
}

int CXPLOutlineElemEditor::InsertNewChild(uint32_t index, IXEKOutlineElem** child)
{
    // The new entry has no title yet; it needs one before the outline is written, because an
    // untitled entry makes the writing fail.
    auto* entry = new CXPLOutlineElem();
    const int rc = InsertChild(index, entry);
    if (rc != 0) {
        // A failed insertion took no ownership, so the entry is still ours to free.
        delete entry;
        return rc;
    }
    if (child != nullptr)
        *child = entry;
    return 0;
}

int CXPLOutlineElemEditor::AppendNewChild(IXEKOutlineElem** child)
{
    // The count is the index one past the last child, so the entry goes to the end.
    return InsertNewChild(GetEntry()->GetChildCount(), child);
}

int CXPLOutlineElemEditor::RemoveChild(uint32_t index)
{
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Children == nullptr || index >= entry->Children->size())
        return 5;
    // The pointer is saved before the erase and the child deleted after it, so the list never
    // holds a freed entry. Its sub-entries go with it, and pointers to any of them become invalid.
    CXPLOutlineElem* child = (*entry->Children)[index];
    entry->Children->erase(entry->Children->begin() + index);
    delete child;
    NotifyChanged();
    return 0;
}

int CXPLOutlineElemEditor::RemoveAllChildren()
{
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Children == nullptr)
        return 0;
    XPLDeleteOwnedList(entry->Children);
    NotifyChanged();
    return 0;
}

int CXPLOutlineElemEditor::MoveChild(uint32_t from, uint32_t to)
{
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Children == nullptr)
        return kXPLOutlineMoveNoChildren;
    std::vector<CXPLOutlineElem*>& children = *entry->Children;
    if (from >= children.size() || to >= children.size() || from == to)
        return 5;
    CXPLOutlineElem* child = children[from];
    // Because the child is taken out first, `to` is its final index. With A B C D, moving 0 to 2
    // gives B C D, then B C A D; moving 3 to 1 gives A D B C. The largest `to` equals the
    // shortened length and appends.
    children.erase(children.begin() + from);
    children.insert(children.begin() + to, child);
    NotifyChanged();
    return 0;
}

int CXPLOutlineElemEditor::MoveChildFrom(uint32_t to, IXEKOutlineElem* source, uint32_t sourceIndex)
{
    if (source == nullptr)
        return 5;
    // The face is resolved to the entry object through kXEKSelf, whose void* holds a CXPLObject*;
    // hence the two casts in this order.
    auto* from = static_cast<CXPLOutlineElem*>(static_cast<CXPLObject*>(source->QueryInterface(kXEKSelf)));
    if (from == nullptr || from->Children == nullptr || sourceIndex >= from->Children->size())
        return 5;
    // Fetched before anything changes, so a source that cannot be edited leaves both lists
    // untouched.
    CXPLEditorObject* sourceEditor = from->GetEditor();
    if (sourceEditor == nullptr)
        return 8;
    CXPLOutlineElem* child = (*from->Children)[sourceIndex];
    // Inserting comes before taking out, so a failed insertion leaves the child with its source.
    // When both are the same entry, `to` counts the child's old place as well: with A B C, moving
    // 0 to 2 gives A B A C, then B A C, unlike MoveChild.
    const int rc = InsertChild(to, child);
    if (rc != 0)
        return EosSiteCode(rc, kXPLOutlineMoveFromInsert);
    // Inserting into the source itself may have moved the child one place
    // on: take out the entry that is the child, at or after the index.
    std::vector<CXPLOutlineElem*>& list = *from->Children;
    size_t at = sourceIndex;
    // With A B C and C moved to 0, the list is C A B C: index 2 now holds B, so the old place is
    // 3. With A moved to 3, the list is A B C A and index 0 still holds A, so nothing is shifted.
    if (from == GetEntry() && (at >= list.size() || list[at] != child))
        ++at;
    if (at < list.size() && list[at] == child) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        sourceEditor->NotifyChanged();
    }
    return 0;
}

// The first failure ends the walk, and children already handled keep their changes. The step must
// not add or remove children of this entry, since the loop runs directly over its list.
template <typename Step>
int CXPLOutlineElemEditor::ForEachChildEditor(Step step, int noEditor, int failed)
{
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Children == nullptr)
        return 0;
    for (CXPLOutlineElem* child : *entry->Children) {
        if (child == nullptr)
            continue;
        auto* editor = static_cast<CXPLOutlineElemEditor*>(child->GetEditor());
        if (editor == nullptr)
            return noEditor;
        const int rc = step(*editor);
        if (rc != 0)
            return EosSiteCode(rc, failed);
    }
    return 0;
}

int CXPLOutlineElemEditor::ShiftChildren(uint32_t first, int32_t delta, const IXPLPageLookup* pages, int noEditor,
                                         int failed)
{
    // ShiftPageRefs on the child calls back into ShiftChildren for its own sub-entries, which
    // carries the walk down the tree. The two codes are passed in so that a failure tells whether
    // it arose below the root or below an entry.
    return ForEachChildEditor(
        [&](CXPLOutlineElemEditor& editor) { return editor.ShiftPageRefs(first, delta, pages); }, noEditor, failed);
}

int CXPLOutlineElemEditor::UpdateChildren(uint32_t first, uint32_t end, const IXPLPageLookup* pages, int noEditor,
                                          int failed)
{
    return ForEachChildEditor(
        [&](CXPLOutlineElemEditor& editor) { return editor.UpdatePageRefs(first, end, pages); }, noEditor, failed);
}

int CXPLOutlineElemEditor::ShiftPageRefs(uint32_t first, int32_t delta, const IXPLPageLookup* pages)
{
    CXPLOutlineElem* entry = GetEntry();
    // The entry's own destinations come first, then its sub-entries. Actions without an editor are
    // passed over and do not stop the walk.
    if (entry->Actions != nullptr) {
        if (auto* editor = static_cast<CXPLActionsEditor*>(entry->Actions->GetEditor())) {
            const int rc = editor->ShiftGotoPages(first, delta, 1.0, pages);
            if (rc != 0)
                return EosSiteCode(rc, kXPLOutlineShiftActions);
        }
    }
    return ShiftChildren(first, delta, pages, kXPLOutlineShiftNoChildEditor, kXPLOutlineShiftChild);
}

int CXPLOutlineElemEditor::UpdatePageRefs(uint32_t first, uint32_t end, const IXPLPageLookup* pages)
{
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Actions != nullptr) {
        // The range is half open: first 3 and end 5 cover pages 3 and 4. As in ShiftPageRefs, a
        // missing actions editor is no error.
        if (auto* editor = static_cast<CXPLActionsEditor*>(entry->Actions->GetEditor())) {
            const int rc = editor->RemoveGotoPages(first, end, pages);
            if (rc != 0)
                return EosSiteCode(rc, kXPLOutlineUpdateActions);
        }
    }
    return UpdateChildren(first, end, pages, kXPLOutlineUpdateNoChildEditor, kXPLOutlineUpdateChild);
}

// The caller has already started the element and ends it afterwards. Attributes must therefore be
// written before the first child element. A failure returns at once and leaves started elements
// open, so the output cannot be continued after a nonzero result.
int CXPLOutlineElemEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLOutlineElem* entry = GetEntry();
    if (entry->Title.IsEmpty())
        return kXPLOutlineNoTitle;
    if (XPLWriteAttribute(writer, L"Title", entry->Title) != 0)
        return kXPLOutlineWriteTitle;
    // Written only when false; a missing attribute matches the field's default of true.
    if (!entry->Expanded &&
        XPLWriteAttributeWith(writer, L"Expanded", [&] { return writer->WriteBool(false); }) != 0)
        return kXPLOutlineWriteExpanded;
    if (version <= 256) {
        if (writer->StartElement(L"TextColor", nullptr) != 0)
            return kXPLOutlineWriteColorStart;
        CUnicodeString text;
        CXPLColorSpace::ConvertColor(entry->Color, text, nullptr);
        if (XPLWriteAttribute(writer, L"Value", text) != 0)
            return kXPLOutlineWriteColorValue;
        if (writer->EndElement(L"TextColor", nullptr) != 0)
            return kXPLOutlineWriteColorEnd;
    }
    if (entry->Actions != nullptr) {
        auto* editor = static_cast<CXPLActionsEditor*>(entry->Actions->GetEditor());
        // Asked beforehand so that no empty "Actions" element appears when none of the operations
        // would be written for this subset and version.
        if (editor != nullptr && editor->ContainsOperation(subset, version)) {
            int rc = writer->StartElement(L"Actions", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLOutlineWriteActionsStart);
            rc = editor->Write(writer, subset, version);
            if (rc != 0)
                return EosSiteCode(rc, kXPLOutlineWriteActions);
            rc = writer->EndElement(L"Actions", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLOutlineWriteActionsEnd);
        }
    }
    if (entry->Children == nullptr)
        return 0;
    for (CXPLOutlineElem* child : *entry->Children) {
        if (child == nullptr)
            continue;
        auto* editor = static_cast<CXPLOutlineElemEditor*>(child->GetEditor());
        if (editor == nullptr)
            return kXPLOutlineWriteNoChildEditor;
        int rc = writer->StartElement(L"OutlineElem", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLOutlineWriteChildStart);
        // Recurses through the whole subtree, so a single untitled entry at any depth fails the
        // entire write.
        rc = editor->Write(writer, subset, version);
        if (rc != 0)
            return EosSiteCode(rc, kXPLOutlineWriteChild);
        rc = writer->EndElement(L"OutlineElem", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLOutlineWriteChildEnd);
    }
    return 0;
}

// ---- CXPLOutlinesEditor -----------------------------------------------------------------

void* CXPLOutlinesEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDOutlinesEditor:
        return static_cast<IXEKOutlinesEditor*>(this);
    case kXEKIIDOutlines:
        return static_cast<IXEKOutlines*>(GetRoot());
    default:
        // Identifiers unknown to the entry editor go on to the virtual QueryInterface of the root
        // object.
        return CXPLOutlineElemEditor::QueryInterface(identifier);
    }
}

bool CXPLOutlinesEditor::HasEntries()
{
    // The list can exist and be empty, for instance after RemoveChild took the last entry, so a
    // null test alone is not enough.
    return GetRoot()->Children != nullptr && !GetRoot()->Children->empty();
}

int CXPLOutlinesEditor::ShiftPageRefs(uint32_t first, int32_t delta, const IXPLPageLookup* pages)
{
    // Starts at the children and leaves any actions of the root itself alone; from there each
    // entry's own version takes over.
    return ShiftChildren(first, delta, pages, kXPLOutlinesShiftNoChildEditor, kXPLOutlinesShiftChild);
}

int CXPLOutlinesEditor::UpdatePageRefs(uint32_t first, uint32_t end, const IXPLPageLookup* pages)
{
    return UpdateChildren(first, end, pages, kXPLOutlinesUpdateNoChildEditor, kXPLOutlinesUpdateChild);
}

int CXPLOutlinesEditor::WriteEntries(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    // The root has no title, so Write would refuse it; its children are written directly instead.
    // Without entries nothing is written and the result is 0, so a caller that wants no empty
    // enclosing element can ask HasEntries first.
    CXPLOutlines* root = GetRoot();
    if (root->Children == nullptr)
        return 0;
    for (CXPLOutlineElem* entry : *root->Children) {
        if (entry == nullptr)
            continue;
        auto* editor = static_cast<CXPLOutlineElemEditor*>(entry->GetEditor());
        if (editor == nullptr)
            return kXPLOutlinesWriteNoChildEditor;
        int rc = writer->StartElement(L"OutlineElem", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLOutlinesWriteStart);
        rc = editor->Write(writer, subset, version);
        if (rc != 0)
            return EosSiteCode(rc, kXPLOutlinesWriteEntry);
        rc = writer->EndElement(L"OutlineElem", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLOutlinesWriteEnd);
    }
    return 0;
}
