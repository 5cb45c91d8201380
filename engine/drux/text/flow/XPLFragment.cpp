/*
 * Keeps a fragment, an ordered list of owned components lying on one page, and turns it into
 * display pieces for layout. Components append to one shared piece list and note how many they
 * added, so the counts can be summed later. Changes go through the editors, which alter the object
 * directly and then send a change notice. The editors also write fragments as XML, copy them to
 * another document and remap their IDs. Loading is lenient, while writing refuses a marker or
 * fragment that lacks what its element needs.
 */
#include "drux/text/flow/XPLFragment.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/pages/XPLPagePieceManager.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/schema/ParseLog.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>

namespace {

CXPLParseLog* FragmentLogOf(const CXPLObject& object)
{
    return object.Context != nullptr ? &object.Context->ParseLog : nullptr;
}

// A callee's generic failure becomes the call site's code.
int FragmentStepCode(int rc, int code)
{
    // Other codes, such as 5 for a null argument, pass through unchanged, so the more exact cause
    // reaches the caller.
    return rc == 1 ? code : rc;
}

// The marker type's word, null for a type outside 1 to 5.
const wchar_t* MarkerTypeWord(int32_t type)
{
    switch (type) {
    case kXPLMarkerSpace:
        return L"Space";
    case kXPLMarkerTab:
        return L"Tab";
    case kXPLMarkerNewLine:
        return L"NewLine";
    case kXPLMarkerNewParagraph:
        return L"NewParagraph";
    case kXPLMarkerNewPage:
        return L"NewPage";
    default:
        return nullptr;
    }
}

// Whether the reader takes the value for the type (the marker's end hook
// says the same).
bool MarkerValueFits(int32_t type, int32_t value)
{
    if (type == kXPLMarkerSpace || type == kXPLMarkerTab)
        return value >= 0;
    // The cast folds two tests into one: -1 becomes 4294967295 and fails like 2 does, leaving 0
    // and 1. Types outside 1 to 5 would land here too, so callers check MarkerTypeWord first.
    return static_cast<uint32_t>(value) <= 1u;
}

}  // namespace

CXPLEditorObject* CXPLMarker::GetEditor()
{
    return EnsureEditor<CXPLMarkerEditor>(this);
}

void* CXPLMarker::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDMarker:
        return static_cast<IXEKMarker*>(this);
    case kXEKIIDMarkerEditor: {
        auto* editor = static_cast<CXPLMarkerEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKMarkerEditor*>(editor) : nullptr;
    }
    default:
        return CXPLFragmentComponent::QueryInterface(identifier);
    }
}

void CXPLMarker::CollectDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t, CXPLPage*, bool)
{
    // The list already holds the pieces of earlier components, so the marker's share is the
    // difference: 7 before and 10 after gives 3. The count is assigned, not added to, so a rebuild
    // also drops the one that AppendParagraphEnd may have added.
    const size_t before = pieces.size();
    XPLAppendMarkerPieces(static_cast<int32_t>(Type), Value, pieces);
    PieceCount = static_cast<int32_t>(pieces.size() - before);
}

// An unknown type fails with 1 and logs nothing here. A value that does not fit the type is logged
// as a warning, and the same code is returned.
int CXPLMarker::CompleteLoad()
{
    const int32_t type = static_cast<int32_t>(Type);
    if (MarkerTypeWord(type) == nullptr)
        return 1;
    if (MarkerValueFits(type, Value))
        return 0;
    if (CXPLParseLog* log = FragmentLogOf(*this))
        log->AddWarning(kXPLMarkerBadValue, nullptr);
    return kXPLMarkerBadValue;
}

void* CXPLMarkerEditor::QueryInterface(int32_t identifier)
{
    // The editor answers for its own face and passes other identifiers to the marker, so both
    // objects can be asked for either interface.
    if (identifier == kXEKIIDMarkerEditor)
        return static_cast<IXEKMarkerEditor*>(this);
    return GetMarker()->QueryInterface(identifier);
}

// Stored unchecked, as in SetValue. Which values fit depends on the type, so the pair is judged
// when it is written: an unknown type or an unfit value makes Write fail.
int CXPLMarkerEditor::SetMarkerType(int32_t type)
{
    GetMarker()->Type = static_cast<XEK_MARKER_TYPE>(type);
    NotifyChanged();
    return 0;
}

int CXPLMarkerEditor::SetValue(int32_t value)
{
    GetMarker()->Value = value;
    NotifyChanged();
    return 0;
}

int CXPLMarkerEditor::Write(IEosXMLSAXWriter* writer, uint32_t, int32_t)
{
    if (writer == nullptr)
        return 5;
    const CXPLMarker* marker = GetMarker();
    const int32_t type = static_cast<int32_t>(marker->Type);
    // Indexed with type - 1, so the order must follow the type numbers. The null test on the word
    // below keeps the type within 1 to 5 before the table is read.
    static constexpr int kTypeCodes[] = {kXPLMarkerWriteSpace, kXPLMarkerWriteTab, kXPLMarkerWriteNewLine,
                                         kXPLMarkerWriteNewParagraph, kXPLMarkerWriteNewPage};
    const wchar_t* word = MarkerTypeWord(type);
    if (word == nullptr)
        return kXPLMarkerWriteNoType;
    int rc = XPLWriteAttribute(writer, L"Type", CUnicodeString(word));
    if (rc != 0)
        return FragmentStepCode(rc, kTypeCodes[type - 1]);
    // Type has already been written by now, so a failure here leaves the element with that
    // attribute alone.
    if (!MarkerValueFits(type, marker->Value))
        return kXPLMarkerBadValue;
    rc = XPLWriteIntAttribute(writer, L"Value", marker->Value);
    return rc != 0 ? FragmentStepCode(rc, kXPLMarkerWriteValue) : 0;
}

// The copy has no owner yet; the fragment's Copy sets it when it takes the component in.
CXPLFragmentComponent* CXPLMarkerEditor::Copy(CXPLDocContext* target)
{
    auto* copy = new CXPLMarker();
    copy->Context = target;
    copy->Type = GetMarker()->Type;
    copy->Value = GetMarker()->Value;
    return copy;
}

CXPLFragment::~CXPLFragment()
{
    // The fragment owns its name and its components. A component meant to live on must leave the
    // list first, as RemoveComponentAt does without the destroy flag.
    delete Name;
    for (CXPLFragmentComponent*& component : Components) {
        delete component;
        component = nullptr;
    }
}

CXPLEditorObject* CXPLFragment::GetEditor()
{
    return EnsureEditor<CXPLFragmentEditor>(this);
}

void* CXPLFragment::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    // Hands out the object as a CXPLFragment pointer, which MoveComponentFrom casts back from
    // void*. It must stay that exact type.
    case kXEKSelf:
        return this;
    case kXEKIIDFragment:
        return static_cast<IXEKFragment*>(this);
    case kXEKIIDFragmentEditor: {
        auto* editor = static_cast<CXPLFragmentEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFragmentEditor*>(editor) : nullptr;
    }
    // No base class is asked, so an unknown identifier gives null.
    default:
        return nullptr;
    }
}

const wchar_t* CXPLFragment::GetName()
{
    // An empty name reads as no name. The pointer leads into the fragment's own string, so it must
    // not be kept across a SetName.
    return Name != nullptr && !Name->IsEmpty() ? Name->GetBuffer() : nullptr;
}

IXEKFragmentComp* CXPLFragment::GetComponent(uint32_t index)
{
    return index < Components.size() ? static_cast<IXEKFragmentComp*>(Components[index]) : nullptr;
}

// A page ID of 0 means no page was set; Write refuses such a fragment.
CXPLPage* CXPLFragment::GetPage(CXPLPageHolder* pages) const
{
    if (pages == nullptr || PageID == 0)
        return nullptr;
    return pages->GetPageByID(PageID);
}

// Appends to whatever the list already holds, in component order, so several fragments can fill
// one list.
void CXPLFragment::BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                   bool loadContent)
{
    for (CXPLFragmentComponent* component : Components)
        component->CollectDispPieces(pieces, pageID, page, loadContent);
}

// Meaningful only after BuildDispPieces, because the counts are set while the pieces are
// collected.
int32_t CXPLFragment::GetPieceCount() const
{
    int32_t count = 0;
    for (const CXPLFragmentComponent* component : Components)
        count += component->PieceCount;
    return count;
}

// Ends the paragraph with a newline piece, unless the last piece already ends it. Call it once,
// after BuildDispPieces: a second call would find the newline, which is a text piece, and add
// another.
void CXPLFragment::AppendParagraphEnd(std::vector<CXPLDispPiece*>& pieces)
{
    if (Components.empty())
        return;
    // The last piece of the whole list is tested, even if an earlier fragment made it. With an
    // empty list the newline is still added.
    if (!pieces.empty()) {
        const CXPLDispPiece* last = pieces.back();
        const int32_t type = last->GetType();
        if (type == kXPLDispPageBreak || type == kXPLDispTable)
            return;
        // A picture that stands alone or that text flows around ends its
        // paragraph itself.
        if (type == kXPLDispImage && (last->Wrapping == 0 || last->Wrapping == 1))
            return;
    }
    pieces.push_back(new CXPLDispTextPiece(CUnicodeString(L"\n"), 0, 1));
    // The newline belongs to no component, so it is credited to the last one; otherwise
    // GetPieceCount would fall one short of the pieces in the list.
    ++Components.back()->PieceCount;
}

bool CXPLFragment::IsComplete() const
{
    for (const CXPLFragmentComponent* component : Components) {
        // Only pieces are judged, so a fragment without any counts as complete.
        if (component->GetComponentKind() == kXPLComponentPiece && !component->IsComplete())
            return false;
    }
    return true;
}

void* CXPLFragmentEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDFragmentEditor)
        return static_cast<IXEKFragmentEditor*>(this);
    return GetFragment()->QueryInterface(identifier);
}

int CXPLFragmentEditor::SetName(const wchar_t* name)
{
    CXPLFragment* fragment = GetFragment();
    // Null and an empty string both remove the name, so Write then leaves the attribute out.
    if (name != nullptr && *name != 0) {
        if (fragment->Name == nullptr)
            fragment->Name = new CUnicodeString(name);
        else
            *fragment->Name = name;
    } else {
        delete fragment->Name;
        fragment->Name = nullptr;
    }
    NotifyChanged();
    return 0;
}

int CXPLFragmentEditor::SetPageID(int64_t pageID)
{
    GetFragment()->PageID = static_cast<long>(pageID);
    NotifyChanged();
    return 0;
}

// The list takes ownership of the component, but its owner link is left to the caller. An index
// past the end appends.
int CXPLFragmentEditor::InsertComponent(uint32_t index, CXPLFragmentComponent* component)
{
    std::vector<CXPLFragmentComponent*>& components = GetFragment()->Components;
    const size_t at = std::min<size_t>(index, components.size());
    components.insert(components.begin() + static_cast<std::ptrdiff_t>(at), component);
    NotifyChanged();
    return 0;
}

int CXPLFragmentEditor::InsertPieceOnPage(uint32_t index, CXPLPiece** piece, CXPLPage* page)
{
    if (piece == nullptr)
        return 5;
    *piece = nullptr;
    auto* created = new CXPLPiece();
    // Set before the insertion, which sends a change notice, so the piece already knows its
    // fragment by then.
    created->SetOwner(GetFragment());
    InsertComponent(index, created);
    // The page's piece manager keeps its own record of the piece. A piece registered here must be
    // removed with the same page given to RemoveComponentAt, or the manager would keep a pointer
    // to a deleted object.
    if (page != nullptr) {
        if (CXPLPagePieceManager* manager = page->GetPieceManager())
            manager->AddComponent(created);
    }
    *piece = created;
    return 0;
}

int CXPLFragmentEditor::InsertPiece(uint32_t index, IXEKPiece** piece)
{
    if (piece == nullptr)
        return 5;
    // A local of the class type is needed because a CXPLPiece** cannot stand in for an
    // IXEKPiece**; the assignment below converts the pointer. No page is given, so the piece is
    // not registered with a piece manager.
    CXPLPiece* created = nullptr;
    const int rc = InsertPieceOnPage(index, &created, nullptr);
    *piece = created;
    return rc;
}

int CXPLFragmentEditor::InsertMarker(uint32_t index, IXEKMarker** marker)
{
    if (marker == nullptr)
        return 5;
    auto* created = new CXPLMarker();
    created->SetOwner(GetFragment());
    InsertComponent(index, created);
    *marker = created;
    return 0;
}

int CXPLFragmentEditor::InsertRubyGroup(uint32_t index, IXEKRubyGroup** group)
{
    if (group == nullptr)
        return 5;
    auto* created = new CXPLRubyGroup();
    created->SetOwner(GetFragment());
    InsertComponent(index, created);
    *group = created;
    return 0;
}

int CXPLFragmentEditor::MoveComponent(uint32_t from, uint32_t to)
{
    std::vector<CXPLFragmentComponent*>& components = GetFragment()->Components;
    if (components.empty())
        return kXPLFragmentNoComponents;
    // Unlike the insertions, a move does not clamp: an index out of range or a move onto itself
    // gives 5 and sends no notice.
    if (from >= components.size() || to >= components.size() || from == to)
        return 5;
    CXPLFragmentComponent* moved = components[from];
    // `to` is the place in the finished list. Moving 0 to 2 in A B C D erases A, leaving B C D,
    // then inserts at 2 to give B C A D. The erased list is one shorter, so the highest `to` is
    // its end, which insert allows.
    components.erase(components.begin() + from);
    components.insert(components.begin() + to, moved);
    NotifyChanged();
    return 0;
}

// Moves a component between two different fragments of the same page. All tests come before the
// first change, so a refusal leaves both fragments as they were.
int CXPLFragmentEditor::MoveComponentFrom(uint32_t index, IXEKFragment* source, uint32_t sourceIndex)
{
    if (source == nullptr)
        return 5;
    if (source->GetPageID() != GetFragment()->PageID)
        return kXPLFragmentOtherPage;
    IXEKFragmentComp* face = source->GetComponent(sourceIndex);
    if (face == nullptr)
        return 5;
    auto* sourceFragment = static_cast<CXPLFragment*>(source->QueryInterface(kXEKSelf));
    auto* sourceEditor = sourceFragment != nullptr ? static_cast<CXPLFragmentEditor*>(sourceFragment->GetEditor())
                                                   : nullptr;
    if (sourceEditor == nullptr)
        return kXPLFragmentSourceNoEditor;
    // Within one fragment the insertion would shift the entries and sourceIndex could point at
    // another component; MoveComponent serves that case.
    if (sourceFragment == GetFragment())
        return 5;
    auto* component = static_cast<CXPLFragmentComponent*>(face->QueryInterface(kXEKSelf));
    // Inserted before it is removed, so a failed insertion leaves the source whole. For a moment
    // both lists hold the component.
    const int rc = InsertComponent(index, component);
    if (rc != 0)
        return FragmentStepCode(rc, kXPLFragmentMoveInsert);
    component->SetOwner(GetFragment());
    // Must not destroy, since the component now lives in this fragment. It stays on the same page,
    // so no page is passed and the piece manager is left alone.
    sourceEditor->RemoveComponentAt(sourceIndex, false, nullptr);
    return 0;
}

int CXPLFragmentEditor::RemoveComponentAt(uint32_t index, bool destroy, CXPLPage* page)
{
    std::vector<CXPLFragmentComponent*>& components = GetFragment()->Components;
    if (components.empty())
        return 1;
    if (index >= components.size())
        return 5;
    CXPLFragmentComponent* component = components[index];
    if (destroy) {
        // The manager lets go of the piece before it is deleted. Without a page it is not told, so
        // the caller must pass the page for a registered piece. When `destroy` is false, the
        // component passes to the caller.
        if (component->GetComponentKind() == kXPLComponentPiece && page != nullptr) {
            if (CXPLPagePieceManager* manager = page->GetPieceManager())
                manager->RemoveComponent(component);
        }
        delete component;
    }
    components.erase(components.begin() + index);
    NotifyChanged();
    return 0;
}

// Takes the pieces out of the page's piece manager and the document's structure root, but keeps
// them in the fragment, deletes nothing and sends no notice. Either register may be missing:
// without a page, the structure root is still cleaned.
void CXPLFragmentEditor::ForgetPieces(CXPLPage* page)
{
    CXPLFragment* fragment = GetFragment();
    CXPLStructureRoot* root = fragment->Context != nullptr ? fragment->Context->StructureRoot : nullptr;
    CXPLPagePieceManager* manager = page != nullptr ? page->GetPieceManager() : nullptr;
    for (CXPLFragmentComponent* component : fragment->Components) {
        if (component->GetComponentKind() != kXPLComponentPiece)
            continue;
        if (manager != nullptr)
            manager->RemoveComponent(component);
        if (root != nullptr)
            root->RemovePageComponent(component);
    }
}

int CXPLFragmentEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFragment* fragment = GetFragment();
    // Name is optional, PageID is not. Both are attributes, so they come before the child elements
    // and the caller must have opened the fragment's element.
    if (fragment->Name != nullptr && !fragment->Name->IsEmpty()) {
        if (XPLWriteAttribute(writer, L"Name", *fragment->Name) != 0)
            return kXPLFragmentWriteName;
    }
    if (fragment->PageID == 0)
        return kXPLFragmentNoPageID;
    if (XPLWriteLongAttribute(writer, L"PageID", fragment->PageID) != 0)
        return kXPLFragmentWritePageID;
    // Three component kinds share one way of writing; this record holds the element name and the
    // code for each step that can fail.
    struct ElementCodes {
        const wchar_t* Name;
        int NoEditor, Open, Write, Close;
    };
    static constexpr ElementCodes kPieceCodes{L"Piece", kXPLFragmentPieceNoEditor, kXPLFragmentPieceOpen,
                                              kXPLFragmentPieceWrite, kXPLFragmentPieceClose};
    static constexpr ElementCodes kMarkerCodes{L"Marker", kXPLFragmentMarkerNoEditor, kXPLFragmentMarkerOpen,
                                               kXPLFragmentMarkerWrite, kXPLFragmentMarkerClose};
    static constexpr ElementCodes kRubyCodes{L"RubyGroup", kXPLFragmentRubyNoEditor, kXPLFragmentRubyOpen,
                                             kXPLFragmentRubyWrite, kXPLFragmentRubyClose};
    for (CXPLFragmentComponent* component : fragment->Components) {
        const ElementCodes* codes = nullptr;
        switch (component->GetComponentKind()) {
        case kXPLComponentPiece:
            codes = &kPieceCodes;
            break;
        case kXPLComponentMarker:
            codes = &kMarkerCodes;
            break;
        // The version keeps the major number in the high byte: 1.2 is 0x102, or 258, and passes
        // the test, while 0x101, or 257, does not. For older versions `codes` stays null and the
        // group is left out without an error.
        case kXPLComponentRubyGroup:
            // Ruby groups came with version 1.2.
            if (version > 257)
                codes = &kRubyCodes;
            break;
        case kXPLComponentQuoteAnnot:
            // Quote annotations came with version 1.3; they write
            // themselves, having no editor.
            if (version >= 0x103) {
                int rc = writer->StartElement(L"QuoteAnnot", nullptr);
                if (rc != 0)
                    return FragmentStepCode(rc, kXPLFragmentQuoteOpen);
                rc = static_cast<CXPLQuoteAnnot*>(component)->Write(writer, subset, version);
                if (rc != 0)
                    return FragmentStepCode(rc, kXPLFragmentQuoteWrite);
                rc = writer->EndElement(L"QuoteAnnot", nullptr);
                if (rc != 0)
                    return FragmentStepCode(rc, kXPLFragmentQuoteClose);
            }
            break;
        default:
            break;
        }
        // Null means the component is already written, as a quote annotation is, or has no place
        // in this version's output.
        if (codes == nullptr)
            continue;
        auto* editor = static_cast<CXPLFragmentComponentEditor*>(component->GetEditor());
        if (editor == nullptr)
            return codes->NoEditor;
        int rc = writer->StartElement(codes->Name, nullptr);
        if (rc != 0)
            return FragmentStepCode(rc, codes->Open);
        rc = editor->Write(writer, subset, version);
        if (rc != 0)
            return FragmentStepCode(rc, codes->Write);
        rc = writer->EndElement(codes->Name, nullptr);
        if (rc != 0)
            return FragmentStepCode(rc, codes->Close);
    }
    return 0;
}

// The caller owns the result. Null stands for a fragment with nothing to copy, either because it
// has no components or because none of them could be copied.
CXPLFragment* CXPLFragmentEditor::Copy(CXPLDocContext* target)
{
    const CXPLFragment* source = GetFragment();
    if (source->Components.empty())
        return nullptr;
    auto* copy = new CXPLFragment();
    copy->Context = target;
    if (source->Name != nullptr)
        copy->Name = new CUnicodeString(*source->Name);
    // Still the source document's page ID; RemapIDs on the copy's editor translates it.
    copy->PageID = source->PageID;
    for (CXPLFragmentComponent* component : source->Components) {
        CXPLFragmentComponent* componentCopy = nullptr;
        if (component->GetComponentKind() == kXPLComponentQuoteAnnot) {
            componentCopy = static_cast<CXPLQuoteAnnot*>(component)->Copy(target);
        } else {
            auto* editor = static_cast<CXPLFragmentComponentEditor*>(component->GetEditor());
            componentCopy = editor != nullptr ? editor->Copy(target) : nullptr;
        }
        // A component that cannot be copied is left out; the rest still is.
        if (componentCopy == nullptr)
            continue;
        // Set here for each kind of component, since a copy such as the marker's comes back
        // without an owner.
        componentCopy->Owner = copy;
        componentCopy->Context = target;
        copy->Components.push_back(componentCopy);
    }
    // An empty fragment is not handed out; deleting it also frees the copied name.
    if (copy->Components.empty()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Replaces the page ID, then lets each component replace its own. Run it once per table, because a
// second run would look up IDs that are already new.
void CXPLFragmentEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    CXPLFragment* fragment = GetFragment();
    fragment->PageID = static_cast<long>(table.Lookup(fragment->PageID));
    for (CXPLFragmentComponent* component : fragment->Components) {
        // Quote annotations are handled apart because they have no editor and would otherwise end
        // the walk below.
        if (component->GetComponentKind() == kXPLComponentQuoteAnnot) {
            static_cast<CXPLQuoteAnnot*>(component)->RemapIDs(table);
            continue;
        }
        // A component that grants no editor ends the walk.
        auto* editor = static_cast<CXPLFragmentComponentEditor*>(component->GetEditor());
        // The page ID and the components before this one keep their new IDs; those after it keep
        // the old ones.
        if (editor == nullptr)
            return;
        editor->RemapIDs(table);
    }
}
