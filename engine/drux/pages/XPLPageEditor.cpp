/*
 * Edits a page in memory and writes it back as the XML of its page part. Edits that touch the
 * content first bring the page to load level 2, since content not yet read would otherwise be
 * missed. Edits to units end in UnitsChanged, which drops the caches built from the old units and
 * lowers the load level so that the next drawing prepares the page again. Other edits mark the
 * page changed directly or leave that to their caller. SavePagePart then writes the part if the
 * page was modified or a full rewrite is under way, and saves the page's resources after it.
 */
#include "drux/pages/XPLPageEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLLayerEditor.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageDocument.h"
#include "drux/pages/XPLPagePieceManager.h"
#include "drux/text/XPLTemplatePage.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextEditor.h"
#include "drux/text/XPLTimeLine.h"
#include "drux/text/fonts/XPLFont.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "foundation/Geometry2D.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLModelStream.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPageEditPi = 3.14159265358979323846;

// The box of the kind in the page's area; null for another kind.
__DK_BOX** PageEditBoxSlot(__XPL_PAGEAREA& area, int32_t kind)
{
    // Answers the address of the area's pointer rather than the box, so that PageEditStoreBox can
    // fill in a box the page does not have yet.
    switch (kind) {
    case 0:
        return &area.PhysicalBox;
    case 1:
        return &area.ApplicationBox;
    case 2:
        return &area.ContentBox;
    case 3:
        return &area.BleedBox;
    default:
        return nullptr;
    }
}

// Copies the box into the area. A missing box is allocated and then belongs to the area, an
// existing one is overwritten in place, and an unknown kind is ignored.
void PageEditStoreBox(__XPL_PAGEAREA& area, int32_t kind, const __DK_BOX& box)
{
    __DK_BOX** slot = PageEditBoxSlot(area, kind);
    if (slot == nullptr)
        return;
    if (*slot == nullptr)
        *slot = new __DK_BOX(box);
    else
        **slot = box;
}

// Compares edge by edge with a tolerance of 0.0001, so that rounding does not count as a
// difference: 210 and 210.00005 are the same edge, 210 and 210.001 are not.
bool PageEditBoxesDiffer(const __DK_BOX& a, const __DK_BOX& b)
{
    return std::fabs(a.x0 - b.x0) > 0.0001 || std::fabs(a.y0 - b.y0) > 0.0001 || std::fabs(a.x1 - b.x1) > 0.0001 ||
           std::fabs(a.y1 - b.y1) > 0.0001;
}

// Null when there is no content or its editor is of another type. The callers turn that into a
// failure of their own.
CXPLContentEditor* PageEditContentEditor(CXPLContent* content)
{
    return content != nullptr ? dynamic_cast<CXPLContentEditor*>(content->GetEditor()) : nullptr;
}

// An empty resource collection for the page part's folder over the
// document's resources.
CXPLResourceCollection* PageEditNewResources(CXPLPage* page)
{
    // The parent stays null for a page that has no document.
    CXPLResource* parent = nullptr;
    if (IXPLPageDocument* document = page->GetDocument())
        parent = document->GetPublicResources();
    CUnicodeString folder;
    GetFileDirectory(page->PartPath, folder);
    auto* resources = new CXPLResourceCollection(page, folder, parent);
    resources->Page = page;
    return resources;
}

// The editor of the page's content, made empty when the page has none.
CXPLContentEditor* PageEditEnsureContent(CXPLPage* page)
{
    // Making the content marks nothing as changed. The callers do that through UnitsChanged once a
    // unit has really been added.
    if (page->Content == nullptr) {
        page->Content = new CXPLContent();
        page->Content->SetOwner(page);
    }
    return PageEditContentEditor(page->Content);
}

CXPLGraphicRefEditor* PageEditRefEditor(CXPLGraphicRef* reference)
{
    return reference != nullptr ? dynamic_cast<CXPLGraphicRefEditor*>(reference->GetEditor()) : nullptr;
}

CXPLGraphicRef* PageEditRefOf(IXEKGraphicRef* face)
{
    return dynamic_cast<CXPLGraphicRef*>(XPLUnitOf(face));
}

void PageEditCollectBlockRefs(const CXPLPageBlock* block, std::vector<CXPLGraphicRef*>& references)
{
    if (block->Units == nullptr)
        return;
    for (CXPLBaseUnit* unit : *block->Units) {
        // A nested block is walked at the place where it stands, so the list keeps the drawing
        // order.
        if (XPLIsPageBlock(unit))
            PageEditCollectBlockRefs(static_cast<const CXPLPageBlock*>(unit), references);
        else if (XPLIsGraphicRef(unit))
            references.push_back(static_cast<CXPLGraphicRef*>(unit));
    }
}

// Every graphic reference of the content in drawing order, whether it
// places a unit yet or not; with `descend` also the references inside the
// composite units the content places.
std::vector<CXPLGraphicRef*> PageEditReferences(CXPLContent* content, bool descend)
{
    std::vector<CXPLGraphicRef*> references;
    if (content == nullptr || content->Layers == nullptr)
        return references;
    for (const CXPLLayer* layer : *content->Layers) {
        if (layer == nullptr || layer->PageBlocks == nullptr)
            continue;
        for (const CXPLPageBlock* block : *layer->PageBlocks) {
            if (block != nullptr)
                PageEditCollectBlockRefs(block, references);
        }
    }
    // The direct references are already in the list, so the walk adds only those it does not hold
    // yet. References inside composites therefore come after all direct ones, and the list is no
    // longer in drawing order.
    if (descend) {
        std::unique_ptr<CXPLGraphicUnitEnumerator> walk(content->CreateUnitEnumerator());
        if (walk != nullptr) {
            walk->SetDescendIntoComposites(true);
            while (walk->MoveNext()) {
                auto* reference = dynamic_cast<CXPLGraphicRef*>(walk->Current());
                if (reference != nullptr &&
                    std::find(references.begin(), references.end(), reference) == references.end())
                    references.push_back(reference);
            }
        }
    }
    return references;
}

// The path of the part relative to the folder (both package paths from the
// root): "../" for each folder level the two do not share.
CUnicodeString PageEditRelativePath(const CUnicodeString& folder, const CUnicodeString& path)
{
    const std::wstring base(folder.GetBuffer() != nullptr ? folder.GetBuffer() : L"", folder.GetLength());
    const std::wstring full(path.GetBuffer() != nullptr ? path.GetBuffer() : L"", path.GetLength());
    // Paths that do not start at the root, and empty ones, cannot be compared and go back
    // unchanged.
    if (base.empty() || full.empty() || base[0] != L'/' || full[0] != L'/')
        return path;
    // The longest common prefix that ends at a folder boundary.
    size_t common = 0;
    // Stopping at a slash keeps half-equal names apart: "/a/bc/" and "/a/bd/x" share "/a/b" as
    // text, but the common part is "/a/".
    for (size_t i = 0; i < base.size() && i < full.size() && base[i] == full[i]; ++i) {
        if (base[i] == L'/')
            common = i + 1;
    }
    std::wstring relative;
    // Counts the slashes left in the folder, which needs a folder path that ends in a slash. For
    // the folder "/a/b/" and the path "/a/c/x.xml" the common part is "/a/", the rest "b/" gives
    // one "../", and the answer is "../c/x.xml".
    for (size_t i = common; i < base.size(); ++i) {
        if (base[i] == L'/')
            relative += L"../";
    }
    relative += full.substr(common);
    return CUnicodeString(relative.c_str());
}

// Searches the page's direct references only, not those inside composites. A reference that has no
// unit yet is found too, unlike in CXPLPage::FindGraphicRef.
CXPLGraphicRef* PageEditFindRef(CXPLContent* content, int64_t id)
{
    for (CXPLGraphicRef* reference : PageEditReferences(content, false)) {
        if (reference->ID == id)
            return reference;
    }
    return nullptr;
}

// A time line without animations has nothing to write (its element would
// not read back), so it is left out rather than failing the page.
bool PageEditHasAnimations(const CXPLTimeLine* timeLine)
{
    return timeLine != nullptr && timeLine->Animations != nullptr && !timeLine->Animations->empty();
}

// One time line as the element of the name; the codes are those of a
// missing editor, the start, the body and the end.
int PageEditWriteTimeLine(IEosXMLSAXWriter* writer, CXPLTimeLine* timeLine, const wchar_t* name, uint32_t mode,
                          int32_t version, const int (&codes)[4])
{
    auto* editor = dynamic_cast<CXPLTimeLineEditor*>(timeLine->GetEditor());
    if (editor == nullptr)
        return codes[0];
    if (writer->StartElement(name, nullptr) != 0)
        return codes[1];
    if (editor->Write(writer, mode, version) != 0)
        return codes[2];
    if (writer->EndElement(name, nullptr) != 0)
        return codes[3];
    return 0;
}

}  // namespace

CXPLPage* CXPLPageEditor::GetPage() const
{
    // The cast is unchecked, so the editor must be attached to a CXPLPage.
    return static_cast<CXPLPage*>(Object);
}

// Marks the change twice: in the page's flag, which WritePageElement clears, and in the guard,
// which SavePagePart asks and which also reports the change onwards.
int CXPLPageEditor::MarkChanged()
{
    GetPage()->SetFlags(kXPLPageFlagChanged, true);
    return Guard.MarkModifiedAndReport(this);
}

// A change below the page, in one of its children, marks the page as well, so that its part is
// written again. It uses the guard's plain marking, not the reporting one.
int CXPLPageEditor::ChildChanged(int /*detail*/)
{
    GetPage()->SetFlags(kXPLPageFlagChanged, true);
    Guard.MarkModified(this);
    return 0;
}

int CXPLPageEditor::ChildReplaced(CXPLObject* /*child*/, int /*detail*/)
{
    return MarkChanged();
}

void* CXPLPageEditor::QueryInterface(int32_t identifier)
{
    // The casts matter because the answer is a void pointer: with several base classes each face
    // may have an address of its own. Identifiers the editor does not know go to the page.
    switch (identifier) {
    case kXEKIIDPageEditor:
        return static_cast<IXEKPageEditor*>(this);
    case kXEKIIDPage:
        return static_cast<IXEKPage*>(GetPage());
    default:
        return GetPage()->QueryInterface(identifier);
    }
}

CXPLResourceCollection* CXPLPageEditor::GetResources()
{
    CXPLPage* page = GetPage();
    if (page->Resources != nullptr)
        return page->Resources;
    // A page at level 1 may name resources that have not been read, so it is loaded before an
    // empty collection is made in their place. A page at level 0 is not loaded here.
    if (page->LoadLevel >= 1 && page->LoadLevel < 2 && page->Load(2) == 0 && page->Resources != nullptr)
        return page->Resources;
    page->Resources = PageEditNewResources(page);
    MarkChanged();
    return page->Resources;
}

int CXPLPageEditor::InitNewPage()
{
    CXPLPage* page = GetPage();
    // Set before anything else, so that the level checks in the other edits do not try to read a
    // part for a page that has just been made.
    page->LoadLevel = 2;
    if (page->Resources == nullptr) {
        page->Resources = PageEditNewResources(page);
        CXPLEditorObject* editor = page->Resources->GetEditor();
        if (editor == nullptr)
            return kXPLPageEditInitNoResourceEditor;
        // Marks the new, empty collection as changed through its own editor, as making it does not
        // do so.
        editor->NotifyChanged();
    }
    if (page->Content == nullptr) {
        page->Content = new CXPLContent();
        page->Content->SetOwner(page);
        CXPLContentEditor* editor = PageEditContentEditor(page->Content);
        if (editor == nullptr)
            return kXPLPageEditInitNoContentEditor;
        // Gives the new content its layers now, so that a new page is complete before the first
        // unit is added.
        if (int rc = editor->EnsureLayers(); rc != 0)
            return EosSiteCode(rc, kXPLPageEditInitLayers);
    }
    return 0;
}

CXPLPagePieceManager* CXPLPageEditor::GetPieceManager()
{
    CXPLPagePieceManager* manager = GetPage()->GetPieceManager();
    // The page may have been edited since the manager last worked, so what it holds is given up
    // before it is handed out.
    manager->Invalidate();
    return manager;
}

// Lowers the level and does not raise it. From level 2 the next CXPLPage::Draw takes the load lock
// and brings the page back to level 3.
void CXPLPageEditor::LimitLoadLevel()
{
    CXPLPage* page = GetPage();
    if (page->LoadLevel > 2)
        page->LoadLevel = 2;
}

// Has to follow each change to the units a page places. The reference maps hold plain pointers,
// and after a removal they would still lead to a reference that is gone.
void CXPLPageEditor::UnitsChanged()
{
    CXPLPage* page = GetPage();
    page->GetPieceManager()->Invalidate();
    page->DropRefMap();
    MarkChanged();
    LimitLoadLevel();
}

// ---- Templates -------------------------------------------------------------------------

int CXPLPageEditor::InsertTemplate(uint32_t index, IXEKTemplatePage* face)
{
    auto* templatePage = dynamic_cast<CXPLTemplatePage*>(XPLUnitOf(face));
    if (templatePage == nullptr)
        return 5;
    CXPLPage* page = GetPage();
    if (page->EnsureTemplateLists() == 0 || page->Template == nullptr || page->Templates == nullptr)
        return kXPLPageEditTemplateLists;
    // The two lists stay in step; a page read with IDs that named no
    // template page has fewer resolved entries, so both are clamped.
    if (page->Templates->size() != page->Template->size())
        page->ResolveTemplates();
    // An index past the end appends: with two templates, index 9 becomes 2.
    const size_t at = std::min<size_t>(index, page->Template->size());
    page->Template->insert(page->Template->begin() + static_cast<std::ptrdiff_t>(at), templatePage->ID);
    page->Templates->insert(page->Templates->begin() +
                                static_cast<std::ptrdiff_t>(std::min(at, page->Templates->size())),
                            templatePage);
    // The page now has a list of its own. WritePageElement leaves inherited templates out, so the
    // edit would be lost on saving with this flag still set.
    page->TemplatesInherited = false;
    MarkChanged();
    return 0;
}

int CXPLPageEditor::AppendTemplate(IXEKTemplatePage* face)
{
    CXPLPage* page = GetPage();
    return InsertTemplate(page->Template != nullptr ? static_cast<uint32_t>(page->Template->size()) : 0, face);
}

int CXPLPageEditor::RemoveTemplate(uint32_t index)
{
    CXPLPage* page = GetPage();
    if (page->Template == nullptr || index >= page->Template->size())
        return 5;
    page->Template->erase(page->Template->begin() + index);
    if (page->Templates != nullptr && index < page->Templates->size())
        page->Templates->erase(page->Templates->begin() + index);
    page->TemplatesInherited = false;
    MarkChanged();
    return 0;
}

// The target index counts in the list after the entry has been taken out. Moving index 0 to 2 in
// A, B, C, D first leaves B, C, D and then gives B, C, A, D.
int CXPLPageEditor::MoveTemplate(uint32_t from, uint32_t to)
{
    CXPLPage* page = GetPage();
    if (page->Template == nullptr)
        return kXPLPageEditMoveNoIDs;
    if (page->Templates == nullptr)
        return kXPLPageEditMoveNoPages;
    const size_t count = page->Template->size();
    // The same indexes are used on both lists, so they must be of equal length. A move onto itself
    // is refused with 5 as well, and nothing is marked as changed.
    if (from >= count || to >= count || from == to || page->Templates->size() != count)
        return 5;
    const int64_t id = (*page->Template)[from];
    page->Template->erase(page->Template->begin() + from);
    page->Template->insert(page->Template->begin() + to, id);
    CXPLTemplatePage* moved = (*page->Templates)[from];
    page->Templates->erase(page->Templates->begin() + from);
    page->Templates->insert(page->Templates->begin() + to, moved);
    page->TemplatesInherited = false;
    MarkChanged();
    return 0;
}

void CXPLPageEditor::ClearTemplates()
{
    CXPLPage* page = GetPage();
    if (page->Template == nullptr)
        return;
    // Deletes the two lists but not the template pages, which the page only points to.
    delete page->Template;
    page->Template = nullptr;
    delete page->Templates;
    page->Templates = nullptr;
    page->TemplatesInherited = false;
    MarkChanged();
}

// ---- Boxes ---------------------------------------------------------------------------------

int CXPLPageEditor::SetPageBox(int32_t kind, const __DK_BOX& box)
{
    if (kind < 0 || kind > 3)
        return 5;
    CXPLPage* page = GetPage();
    {
        // The lock covers the box alone and is let go before the change is reported.
        CEosAutoRWLock guard(page->Lock, CEosAutoRWLock::kWrite);
        PageEditStoreBox(page->Area, kind, box);
    }
    MarkChanged();
    return 0;
}

// Takes the four boxes of another page, or of this one, mapped through the matrix. It neither
// locks the page nor marks it changed; Rotate, which calls it, does both.
int CXPLPageEditor::CopyPageArea(CXPLPage* source, const __DK_MATRIX& matrix)
{
    static const int kFailures[] = {kXPLPageEditAreaBox0, kXPLPageEditAreaBox1, kXPLPageEditAreaBox2,
                                    kXPLPageEditAreaBox3};
    if (source == nullptr)
        return 5;
    // The boxes are all read before the first is written. That lets Rotate pass the page itself as
    // the source, and a box that cannot be read leaves the area as it was.
    __DK_BOX boxes[4];
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (int rc = source->GetPageArea(kind, &boxes[kind]); rc != 0)
            return EosSiteCode(rc, kFailures[kind]);
    }
    CXPLPage* page = GetPage();
    // All four boxes are stored, so one that the page did not have itself becomes its own from
    // here on.
    for (int32_t kind = 0; kind < 4; ++kind)
        PageEditStoreBox(page->Area, kind, TransformDKBox(matrix, boxes[kind]));
    return 0;
}

int CXPLPageEditor::Rotate(double degrees)
{
    CXPLPage* page = GetPage();
    // The content is read before the lock: loading does not take it.
    if (page->LoadLevel < 2)
        page->Load(2);
    {
        CEosAutoRWLock guard(page->Lock, CEosAutoRWLock::kWrite);
        __DK_BOX physical{};
        if (int rc = page->GetPageArea(0, &physical); rc != 0)
            return EosSiteCode(rc, kXPLPageEditRotateBox);
        // The turn is worked out in two steps. The first matrix only rotates and shows where the
        // physical box would land; the second rotates and also moves that box's left top corner to
        // (0, 0). A page of 210 by 297 turned by 90 degrees thus ends as (0, 0, 297, 210), apart
        // from rounding.
        const double angle = degrees * kPageEditPi / 180.0;
        __DK_MATRIX rotation{};
        ComposeDKMatrix(rotation, 1, angle, 0, 1, 0, 0);
        const __DK_BOX turned = TransformDKBox(rotation, physical);
        __DK_MATRIX matrix{};
        ComposeDKMatrix(matrix, 1, angle, 0, 1, -turned.x0, -turned.y0);
        if (int rc = CopyPageArea(page, matrix); rc != 0)
            return EosSiteCode(rc, kXPLPageEditRotateArea);
        CXPLContentEditor* editor = PageEditContentEditor(page->Content);
        if (editor == nullptr)
            return kXPLPageEditRotateNoContentEditor;
        // The content goes through the same matrix as the boxes, so the units keep their place on
        // the page.
        if (int rc = editor->Transform(matrix); rc != 0)
            return EosSiteCode(rc, kXPLPageEditRotateContent);
        page->DropRefMap();
    }
    MarkChanged();
    LimitLoadLevel();
    return 0;
}

// ---- Actions and time lines --------------------------------------------------------------

IXEKActions* CXPLPageEditor::GetActions()
{
    CXPLPage* page = GetPage();
    if (page->Actions == nullptr) {
        // The part may hold actions that have not been read. Loading first keeps an empty list
        // from taking their place.
        if (page->LoadLevel < 2)
            page->Load(2);
        if (page->Actions == nullptr) {
            // Asking for the actions of a page without any is an edit: the new list belongs to the
            // page, and the page is marked changed.
            page->Actions = new CXPLActions();
            page->Actions->SetOwner(page);
            MarkChanged();
        }
    }
    return static_cast<IXEKActions*>(page->Actions);
}

void CXPLPageEditor::RemoveActions()
{
    CXPLPage* page = GetPage();
    delete page->Actions;
    page->Actions = nullptr;
    MarkChanged();
}

// Makes a line owned by the page but not yet in one of its lists. The caller has to store it or
// delete it. Without a context the line keeps its default ID.
CXPLTimeLine* CXPLPageEditor::NewTimeLine()
{
    CXPLPage* page = GetPage();
    auto* timeLine = new CXPLTimeLine();
    timeLine->SetOwner(page);
    if (page->Context != nullptr)
        timeLine->ID = page->Context->NextTimeLineID();
    return timeLine;
}

IXEKTimeLine* CXPLPageEditor::GetTimeLine()
{
    CXPLPage* page = GetPage();
    if (page->TimeLine == nullptr) {
        // As with the actions, a main line in the part has to be read before a new one is made.
        if (page->LoadLevel < 2)
            page->Load(2);
        if (page->TimeLine == nullptr) {
            page->TimeLine = NewTimeLine();
            MarkChanged();
        }
    }
    return static_cast<IXEKTimeLine*>(page->TimeLine);
}

void CXPLPageEditor::RemoveTimeLine()
{
    CXPLPage* page = GetPage();
    if (page->TimeLine != nullptr) {
        // Drawing updates the nodes of the current animations, so they are cleared before the line
        // is deleted.
        page->TimeLine->ClearNodes();
        delete page->TimeLine;
        page->TimeLine = nullptr;
    }
    MarkChanged();
}

IXEKTimeLine* CXPLPageEditor::AddTimeLineEx()
{
    CXPLPage* page = GetPage();
    // Further lines in the part are read first, so that the new one is added behind them. The
    // answer stays the page's property.
    if (page->TimeLineEx == nullptr || page->TimeLineEx->empty()) {
        if (page->LoadLevel < 2)
            page->Load(2);
    }
    if (page->TimeLineEx == nullptr)
        page->TimeLineEx = new std::vector<CXPLTimeLine*>();
    CXPLTimeLine* timeLine = NewTimeLine();
    page->TimeLineEx->push_back(timeLine);
    MarkChanged();
    return static_cast<IXEKTimeLine*>(timeLine);
}

// An index out of range answers 1 here, not 5 as in the template edits. Lines behind the removed
// one move up by one index.
int CXPLPageEditor::RemoveTimeLineEx(uint32_t index)
{
    CXPLPage* page = GetPage();
    if (page->TimeLineEx == nullptr || index >= page->TimeLineEx->size())
        return 1;
    CXPLTimeLine* timeLine = (*page->TimeLineEx)[index];
    if (timeLine != nullptr)
        timeLine->ClearNodes();
    delete timeLine;
    page->TimeLineEx->erase(page->TimeLineEx->begin() + index);
    MarkChanged();
    return 0;
}

void CXPLPageEditor::RemoveAllTimeLineEx()
{
    CXPLPage* page = GetPage();
    if (page->TimeLineEx != nullptr) {
        // Nodes are cleared line by line before the list is deleted, in the same order as in
        // RemoveTimeLine.
        for (CXPLTimeLine* timeLine : *page->TimeLineEx) {
            if (timeLine != nullptr)
                timeLine->ClearNodes();
        }
    }
    XPLDeleteOwnedList(page->TimeLineEx);
    MarkChanged();
}

// ---- Units ---------------------------------------------------------------------------------

int CXPLPageEditor::AddUnitToLayer(int32_t layerType, CXPLBaseUnit* unit, CXPLBaseUnit* anchor)
{
    if (unit == nullptr)
        return kXPLPageEditAddNoUnit;
    CXPLPage* page = GetPage();
    if (int rc = page->Load(2); rc != 0)
        return EosSiteCode(rc, kXPLPageEditAddLoad);
    // Owner and ID are set before the unit enters a layer, so the ID is used up even if adding
    // fails. On failure the unit still belongs to the caller.
    unit->SetOwner(page);
    if (page->Context != nullptr)
        unit->ID = page->Context->NewUnitID();
    CXPLContentEditor* editor = PageEditEnsureContent(page);
    if (editor == nullptr)
        return kXPLPageEditAddNoContentEditor;
    if (int rc = editor->AddGraphicRef(layerType, unit, anchor); rc != 0)
        return EosSiteCode(rc, kXPLPageEditAdd);
    UnitsChanged();
    return 0;
}

int CXPLPageEditor::PlaceNewRef(int32_t layerType, IXEKGraphicRef** reference, IXEKGraphicRef* anchor, int failure)
{
    // Cleared first, so that a failed call leaves null and not an old pointer.
    if (reference != nullptr)
        *reference = nullptr;
    // The new reference places no unit yet. The caller binds one to it later, and until then
    // CXPLPage::FindGraphicRef does not find it.
    auto* made = new CXPLGraphicRef();
    made->SetOwner(GetPage());
    const int rc = AddUnitToLayer(layerType, made, XPLUnitOf(anchor));
    if (rc != 0) {
        // AddUnitToLayer does not take the reference over when it fails, so it is deleted here.
        delete made;
        return EosSiteCode(rc, failure);
    }
    if (reference != nullptr)
        *reference = static_cast<IXEKGraphicRef*>(made);
    return 0;
}

// This entry and the next three share PlaceNewRef and differ only in the layer, the anchor and the
// code they report on failure.
int CXPLPageEditor::NewRef(IXEKGraphicRef** reference)
{
    return PlaceNewRef(kXPLLayerBody, reference, nullptr, kXPLPageEditNewRef);
}

int CXPLPageEditor::NewRefInLayer(int32_t layerType, IXEKGraphicRef** reference)
{
    return PlaceNewRef(layerType, reference, nullptr, kXPLPageEditNewRefInLayer);
}

int CXPLPageEditor::NewRefBefore(IXEKGraphicRef** reference, IXEKGraphicRef* anchor)
{
    return PlaceNewRef(kXPLLayerBody, reference, anchor, kXPLPageEditNewRef);
}

int CXPLPageEditor::NewRefInLayerBefore(int32_t layerType, IXEKGraphicRef** reference, IXEKGraphicRef* anchor)
{
    return PlaceNewRef(layerType, reference, anchor, kXPLPageEditNewRefInLayer);
}

// Adds a new reference to one block of one layer, named by layer index and block ID, where the
// NewRef entries choose a place by layer type.
int CXPLPageEditor::InsertRef(uint32_t layerIndex, int64_t blockID, IXEKGraphicRef** reference,
                              IXEKGraphicRef* anchor)
{
    if (reference != nullptr)
        *reference = nullptr;
    // An anchor must be a reference that places a unit: anything else is
    // not a place in a block.
    CXPLBaseUnit* before = XPLUnitOf(anchor);
    if (anchor != nullptr) {
        auto* anchorRef = dynamic_cast<CXPLGraphicRef*>(before);
        if (anchorRef == nullptr || anchorRef->GetUnit() == nullptr)
            return kXPLPageEditInsertUnbound;
    }
    CXPLPage* page = GetPage();
    if (int rc = page->Load(2); rc != 0)
        return EosSiteCode(rc, kXPLPageEditInsertLoad);
    // The pointer keeps the reference until the last step, so each early return below frees it.
    auto made = std::make_unique<CXPLGraphicRef>();
    made->SetOwner(page);
    CXPLContentEditor* editor = PageEditEnsureContent(page);
    if (editor == nullptr)
        return kXPLPageEditInsertNoContentEditor;
    // A block that does not exist takes nothing: the new reference goes
    // with the answer 5, and no unit ID is spent on it.
    if (int rc = editor->AddGraphicRefToBlock(layerIndex, blockID, made.get(), before); rc != 0)
        return EosSiteCode(EosSiteCode(rc, kXPLPageEditInsert), kXPLPageEditInsertRef);
    if (page->Context != nullptr)
        made->ID = page->Context->NewUnitID();
    // Comes after the ID is set, because the maps that are rebuilt later are keyed by ID.
    UnitsChanged();
    if (reference != nullptr)
        *reference = static_cast<IXEKGraphicRef*>(made.get());
    // The block holds the reference from here on.
    made.release();
    return 0;
}

// Places a finished reference and picks the layer from the unit it is bound to. The reference
// keeps the ID it came with, unlike in AddUnitToLayer, and stays with the caller on failure.
int CXPLPageEditor::AddUnit(CXPLBaseUnit* unit)
{
    CXPLPage* page = GetPage();
    if (int rc = page->Load(2); rc != 0)
        return EosSiteCode(rc, kXPLPageEditAddUnitLoad);
    auto* reference = dynamic_cast<CXPLGraphicRef*>(unit);
    CXPLGraphicUnit* target = reference != nullptr ? reference->GetUnit() : nullptr;
    // Without a bound unit there is nothing to choose the layer by, so the reference is refused.
    if (target == nullptr)
        return kXPLPageEditAddUnitNoTarget;
    int32_t layerType = kXPLLayerBody;
    // The annotation is tested first, so a control that carries one goes to the annotation layer
    // and not to the form layer.
    if (target->GetAnnotation() != nullptr)
        layerType = kXPLLayerAnnotation;
    else if (target->GetUnitKind() == kXPLUnitControl)
        layerType = kXPLLayerForm;
    unit->SetOwner(page);
    CXPLContentEditor* editor = PageEditEnsureContent(page);
    if (editor == nullptr)
        return kXPLPageEditAddUnitNoContentEditor;
    if (int rc = editor->AddGraphicRef(layerType, unit); rc != 0)
        return EosSiteCode(rc, kXPLPageEditAddUnit);
    UnitsChanged();
    return 0;
}

int CXPLPageEditor::ReleasePageUnit(int32_t kind, int64_t unitID, int refused)
{
    CXPLPage* page = GetPage();
    // A unit without an ID, or a page without resources, leaves nothing to release, and that is no
    // failure.
    if (unitID == 0 || page->Resources == nullptr)
        return 0;
    // A unit another reference of the page still places stays.
    for (CXPLGraphicRef* other : PageEditReferences(page->Content, true)) {
        if (other->BaseRef == unitID)
            return 0;
    }
    // Only the page's own parts give units up: a unit of the document's
    // resources may be placed on any other page.
    for (CXPLSingleResource* part : page->Resources->Resources) {
        auto* editor = part != nullptr ? dynamic_cast<CXPLSingleResourceEditor*>(part->GetEditor()) : nullptr;
        if (editor == nullptr)
            return refused;
        // The first part whose editor answers something other than 0 ends the search, and the
        // answer is still 0. Failures of the removal are not passed on.
        if (editor->RemoveUnit(kind, unitID, false, true) != 0)
            return 0;
    }
    return 0;
}

int CXPLPageEditor::RemoveUnitCore(int64_t unitID, bool keepInContent, bool releaseResources, int noContentEditor,
                                   int contentFailure, int noResourceEditor, int releaseFailure)
{
    // The ID names the reference, not the unit it places. The codes come in as arguments, so that
    // DeleteUnit and RemoveUnit share these steps and still report failures of their own.
    CXPLPage* page = GetPage();
    if (page->LoadLevel < 2)
        page->Load(2);
    CXPLGraphicRef* reference = PageEditFindRef(page->Content, unitID);
    if (reference == nullptr)
        return 3005;
    CXPLGraphicUnit* target = reference->GetUnit();
    // Kind and ID are copied now, because removing the reference below destroys it and they are
    // needed after that.
    const int32_t targetKind = target != nullptr ? target->GetUnitKind() : 0;
    const int64_t targetID = target != nullptr ? target->ID : 0;
    // Set nodes and time nodes that act on the reference let it go first.
    page->ForgetUnit(unitID);
    if (!keepInContent) {
        CXPLContentEditor* editor = PageEditContentEditor(page->Content);
        if (editor == nullptr)
            return noContentEditor;
        // The true asks for the reference to be destroyed. TakeUnit passes false to keep it alive.
        if (int rc = editor->RemoveGraphicRef(unitID, true); rc != 0)
            return EosSiteCode(rc, contentFailure);
    }
    if (releaseResources && target != nullptr) {
        if (page->Resources == nullptr || page->Resources->GetEditor() == nullptr)
            return noResourceEditor;
        // Comes after the reference has left the content. ReleasePageUnit keeps a unit that some
        // reference of the page still places, and the removed one would count as such.
        if (int rc = ReleasePageUnit(targetKind, targetID, releaseFailure); rc != 0)
            return rc;
    }
    UnitsChanged();
    return 0;
}

// Takes the reference off the page in each case and gives up its unit only when asked to.
int CXPLPageEditor::DeleteUnit(int64_t unitID, bool releaseResources)
{
    return RemoveUnitCore(unitID, false, releaseResources, kXPLPageEditDeleteNoContentEditor, kXPLPageEditDelete,
                          kXPLPageEditDeleteNoResourceEditor, kXPLPageEditDeleteRelease);
}

int CXPLPageEditor::RemoveUnit(int64_t unitID, uint32_t keepInContent)
{
    // Only the lowest bit of the argument counts: 1 and 3 keep the reference in the content, 0 and
    // 2 remove it. The release of the unit is tried in each case.
    return RemoveUnitCore(unitID, (keepInContent & 1) != 0, true, kXPLPageEditRemoveNoContentEditor,
                          kXPLPageEditRemove, kXPLPageEditRemoveNoResourceEditor, kXPLPageEditRemoveTarget);
}

// Takes the reference off the page without destroying it, and leaves its unit in the resources.
// Only a result code is answered, so the caller must already hold the pointer, and owns the
// reference afterwards.
int CXPLPageEditor::TakeUnit(int64_t unitID)
{
    CXPLPage* page = GetPage();
    if (page->LoadLevel < 2)
        page->Load(2);
    if (PageEditFindRef(page->Content, unitID) == nullptr)
        return 3005;
    page->ForgetUnit(unitID);
    CXPLContentEditor* editor = PageEditContentEditor(page->Content);
    if (editor == nullptr)
        return kXPLPageEditRemoveNoContentEditor;
    if (int rc = editor->RemoveGraphicRef(unitID, false); rc != 0)
        return EosSiteCode(rc, kXPLPageEditRemove);
    UnitsChanged();
    return 0;
}

// Moves the references into a new composite unit and places that unit on the page in their stead.
// Null means that no group was made.
IXEKGraphicRef* CXPLPageEditor::Group(IXEKGraphicRef** references, uint32_t count, uint32_t anchorIndex)
{
    if (references == nullptr || count == 0)
        return nullptr;
    CXPLPage* page = GetPage();
    if (page->LoadLevel < 2)
        page->Load(2);
    std::vector<CXPLGraphicRef*> members;
    for (uint32_t i = 0; i < count; ++i) {
        CXPLGraphicRef* member = PageEditRefOf(references[i]);
        if (member == nullptr)
            continue;
        // Only references this page places are grouped.
        if (PageEditFindRef(page->Content, member->ID) != member)
            return nullptr;
        members.push_back(member);
    }
    if (members.empty())
        return nullptr;
    CXPLResourceCollection* resources = GetResources();
    auto* collectionEditor =
        resources != nullptr ? dynamic_cast<CXPLResourceCollectionEditor*>(resources->GetEditor()) : nullptr;
    if (collectionEditor == nullptr)
        return nullptr;
    auto* composite = dynamic_cast<CXPLCompositeGraphicUnit*>(XPLUnitOf(collectionEditor->CreateGraphicUnit(19)));
    auto* compositeEditor =
        composite != nullptr ? dynamic_cast<CXPLCompositeGraphicUnitEditor*>(composite->GetEditor()) : nullptr;
    if (compositeEditor == nullptr)
        return nullptr;
    // The page's reference to each member goes first (without destroying
    // it), then the member joins the composite: no container holds it
    // twice, and the composite owns it from then on.
    CXPLGraphicRef* anchor = nullptr;
    {
        // The anchor is the first reference after the members' place that
        // stays on the page, so that the group takes their place.
        CXPLGraphicRef* chosen = anchorIndex < count ? PageEditRefOf(references[anchorIndex]) : nullptr;
        if (chosen != nullptr) {
            bool passed = false;
            // With A, B, C, D on the page, members B and C and B as the chosen one, the walk
            // passes B, skips C as a member and stops at D. If only members follow, the anchor
            // stays null.
            for (CXPLGraphicRef* reference : PageEditReferences(page->Content, false)) {
                if (reference == chosen) {
                    passed = true;
                    continue;
                }
                if (passed && std::find(members.begin(), members.end(), reference) == members.end()) {
                    anchor = reference;
                    break;
                }
            }
        }
    }
    CXPLContentEditor* contentEditor = PageEditContentEditor(page->Content);
    // Fetched before the loop, so that a missing editor is noticed while the members are still on
    // the page.
    if (contentEditor == nullptr)
        return nullptr;
    for (CXPLGraphicRef* member : members) {
        page->ForgetUnit(member->ID);
        contentEditor->RemoveGraphicRef(member->ID, false);
        compositeEditor->AddGraphicRef(member);
    }
    // Called once the members are inside, as it fits the composite to them. The corner it answers
    // is used below to put the group where the members stood.
    const __DK_POS corner = compositeEditor->FitToContent();
    auto* group = new CXPLGraphicRef();
    group->SetOwner(page);
    CXPLGraphicRefEditor* groupEditor = PageEditRefEditor(group);
    if (groupEditor == nullptr) {
        delete group;
        return nullptr;
    }
    groupEditor->SetBaseRef(static_cast<IXEKGraphicUnit*>(composite));
    // The box starts at the origin in the composite's own size. The offset by the corner then
    // moves it to its place on the page.
    __DK_BOX box{0, 0, composite->Width, composite->Height};
    groupEditor->SetBoundary(box);
    groupEditor->Offset(corner.x, corner.y);
    // Gives the group its ID and puts it before the anchor. On failure the group is still this
    // method's to delete.
    if (AddUnitToLayer(kXPLLayerBody, group, anchor) != 0) {
        delete group;
        return nullptr;
    }
    UnitsChanged();
    return static_cast<IXEKGraphicRef*>(group);
}

// Replaces a group by copies of its members and answers how many were placed, or -1 when the face
// does not place a composite unit.
int CXPLPageEditor::Ungroup(IXEKGraphicRef* face, IXEKGraphicRef** references, bool placeBefore)
{
    CXPLGraphicRef* group = PageEditRefOf(face);
    auto* composite = group != nullptr ? dynamic_cast<CXPLCompositeGraphicUnit*>(group->GetUnit()) : nullptr;
    if (composite == nullptr || composite->GetUnitKind() != kXPLUnitCompositeGraphicUnit)
        return -1;
    // Without descending, a group inside this group comes out whole and can be ungrouped by a
    // second call.
    const std::vector<CXPLGraphicRef*> members = PageEditReferences(composite->Content, false);
    // A null array only asks for the count, so that the caller can make the array large enough for
    // the real call.
    if (references == nullptr)
        return static_cast<int>(members.size());
    int placed = 0;
    for (CXPLGraphicRef* member : members) {
        CXPLGraphicRefEditor* memberEditor = PageEditRefEditor(member);
        // The members belong to the composite, which other references may place too, so the page
        // gets copies and the composite stays as it is.
        CXPLGraphicRef* copy = memberEditor != nullptr ? memberEditor->Duplicate() : nullptr;
        if (copy == nullptr)
            continue;
        copy->SetOwner(GetPage());
        if (CXPLGraphicRefEditor* copyEditor = PageEditRefEditor(copy))
            copyEditor->Transform(group->CTM);
        if (AddUnitToLayer(kXPLLayerBody, copy, placeBefore ? group : nullptr) != 0) {
            delete copy;
            continue;
        }
        // Copies that could not be made or placed leave no gap in the array, so the answer may be
        // less than the count asked for before.
        references[placed++] = static_cast<IXEKGraphicRef*>(copy);
    }
    // The group goes last, since it may serve as the anchor for the copies. The false leaves the
    // composite in the resources.
    DeleteUnit(group->ID, false);
    return placed;
}

int CXPLPageEditor::ReplaceFontCode(CXPLFont* font, uint32_t fromCode, uint32_t toCode)
{
    if (font == nullptr)
        return 5;
    return ReplaceFontCodeByID(font->ID, fromCode, toCode);
}

int CXPLPageEditor::ReplaceFontCodeByID(int64_t fontID, uint32_t fromCode, uint32_t toCode)
{
    // Equal codes change nothing, so the page is not even loaded for them.
    if (fromCode == toCode)
        return 0;
    CXPLPage* page = GetPage();
    if (page->LoadLevel < 2)
        page->Load(2);
    if (page->Content == nullptr)
        return 8;
    // Covers text the page places directly. Text inside composite units keeps its codes.
    for (CXPLGraphicRef* reference : PageEditReferences(page->Content, false)) {
        auto* text = dynamic_cast<CXPLText*>(reference->GetUnit());
        if (text == nullptr || text->FontID != fontID)
            continue;
        if (auto* editor = dynamic_cast<CXPLTextEditor*>(text->GetEditor()))
            editor->ReplaceChar(fromCode, toCode);
    }
    return 0;
}

// ---- Page fix-ups ----------------------------------------------------------------------------

int CXPLPageEditor::ImportPage(CXPLPage* source, const __DK_MATRIX& matrix, bool placeFirst,
                               CXPLResourceCollection* extra, int64_t segmentID, const XPL_PAGERANGEMAP* pages)
{
    // Appends another page to this one in a fixed order: resources, layers, actions, time lines.
    // The resources come first because the references in the layers name units from them.
    CXPLPage* page = GetPage();
    CXPLDocContext* context = page->Context;
    if (source == nullptr || context == nullptr || context->Container == nullptr)
        return kXPLPageEditImportNoSource;
    if (page->LoadLevel == 0)
        return kXPLPageEditImportNotLoaded;
    if (source->LoadLevel < 2) {
        if (int rc = source->Load(2); rc != 0)
            return rc;
    }

    CXPLResourceCollection* resources = GetResources();
    auto* resourceEditor = dynamic_cast<CXPLResourceCollectionEditor*>(resources->GetEditor());
    if (resourceEditor == nullptr)
        return kXPLPageEditImportNoResourceEditor;
    // These resources are brought in before the source page's own, under the same segment ID.
    if (extra != nullptr) {
        if (int rc = resourceEditor->ImportResources(extra, segmentID); rc != 0)
            return EosSiteCode(rc, kXPLPageEditImportExtraResources);
    }
    if (source->Resources != nullptr) {
        if (int rc = resourceEditor->ImportResources(source->Resources, segmentID); rc != 0)
            return EosSiteCode(rc, kXPLPageEditImportResources);
    }

    if (page->Content == nullptr) {
        page->Content = new CXPLContent();
        page->Content->SetOwner(page);
    }
    CXPLContentEditor* contentEditor = PageEditContentEditor(page->Content);
    if (contentEditor == nullptr)
        return kXPLPageEditImportNoContentEditor;
    if (source->Content != nullptr && source->Content->Layers != nullptr) {
        if (source->Content->GetEditor() == nullptr)
            return kXPLPageEditImportNoContentEditor;
        // The list is copied because ImportLayers takes the layers over from the source. The copy
        // still tells which layers came in and have to be adjusted below.
        const std::vector<CXPLLayer*> taken = *source->Content->Layers;
        // Only the layers taken over move into this document: the page's
        // own references keep their IDs.
        if (int rc = contentEditor->ImportLayers(source->Content, nullptr, placeFirst); rc != 0)
            return EosSiteCode(rc, kXPLPageEditImportLayers);
        for (CXPLLayer* layer : taken) {
            auto* layerEditor = layer != nullptr ? dynamic_cast<CXPLLayerEditor*>(layer->GetEditor()) : nullptr;
            if (layerEditor == nullptr)
                return kXPLPageEditImportLayers;
            // Ties the layer to this document's context before its content is transformed.
            layerEditor->AttachContext(*context);
            if (int rc = layerEditor->Transform(matrix); rc != 0)
                return EosSiteCode(rc, kXPLPageEditImportTransform);
        }
    }

    // GetActions makes a list and marks the page changed when there is none, so it is called only
    // if the source has actions to bring.
    if (source->Actions != nullptr && source->Actions->Actions != nullptr && !source->Actions->Actions->empty()) {
        if (GetActions() == nullptr)
            return 8;
        auto* actionsEditor = dynamic_cast<CXPLActionsEditor*>(page->Actions->GetEditor());
        if (actionsEditor == nullptr)
            return kXPLPageEditImportNoActionsEditor;
        if (int rc = actionsEditor->CopyFrom(source->Actions, context, pages); rc != 0)
            return rc;
    }
    auto hasAnimations = [](const CXPLTimeLine* timeLine) {
        return timeLine != nullptr && timeLine->Animations != nullptr && !timeLine->Animations->empty();
    };
    // A source line without animations is skipped, so that it does not leave an empty main line
    // here.
    if (hasAnimations(source->TimeLine)) {
        if (GetTimeLine() == nullptr)
            return 8;
        auto* timeLineEditor = dynamic_cast<CXPLTimeLineEditor*>(page->TimeLine->GetEditor());
        if (timeLineEditor == nullptr)
            return kXPLPageEditImportNoTimeLineEditor;
        if (int rc = timeLineEditor->TakeAnimationsFrom(source->TimeLine, *context); rc != 0)
            return rc;
    }
    if (source->TimeLineEx != nullptr) {
        for (CXPLTimeLine* sourceLine : *source->TimeLineEx) {
            if (!hasAnimations(sourceLine))
                continue;
            // The page's own further lines are read first, so that the imported ones are added
            // behind them.
            if ((page->TimeLineEx == nullptr || page->TimeLineEx->empty()) && page->LoadLevel < 2)
                page->Load(2);
            // The line joins the page's list only after its animations have been taken over. A
            // failure before that frees it.
            std::unique_ptr<CXPLTimeLine> timeLine(NewTimeLine());
            auto* timeLineEditor = dynamic_cast<CXPLTimeLineEditor*>(timeLine->GetEditor());
            if (timeLineEditor == nullptr)
                return kXPLPageEditImportNoTimeLineExEditor;
            if (int rc = timeLineEditor->TakeAnimationsFrom(sourceLine, *context); rc != 0)
                return rc;
            if (page->TimeLineEx == nullptr)
                page->TimeLineEx = new std::vector<CXPLTimeLine*>();
            page->TimeLineEx->push_back(timeLine.release());
        }
    }
    UnitsChanged();
    return 0;
}

// Passes the range on to the page's own actions and to its resources, whose units can carry
// actions too. It loads nothing, so it covers only what has already been read.
int CXPLPageEditor::RemoveGotoPages(uint32_t first, uint32_t last)
{
    CXPLPage* page = GetPage();
    if (page->Actions != nullptr) {
        auto* actionsEditor = dynamic_cast<CXPLActionsEditor*>(page->Actions->GetEditor());
        if (actionsEditor == nullptr)
            return kXPLPageEditGotoNoActionsEditor;
        if (int rc = actionsEditor->RemoveGotoPages(first, last); rc != 0)
            return EosSiteCode(rc, kXPLPageEditGotoActions);
    }
    if (page->Resources != nullptr) {
        auto* resourceEditor = dynamic_cast<CXPLResourceCollectionEditor*>(page->Resources->GetEditor());
        if (resourceEditor == nullptr)
            return kXPLPageEditGotoNoResourceEditor;
        if (int rc = resourceEditor->RemoveGotoPages(first, last); rc != 0)
            return EosSiteCode(rc, kXPLPageEditGotoResources);
    }
    return 0;
}

// ---- Writing ---------------------------------------------------------------------------------

int CXPLPageEditor::SavePagePart(uint32_t mode, int32_t version, CXPLFontDownloader* downloader)
{
    CXPLPage* page = GetPage();
    CXPLDocContext* context = page->Context;
    if (context == nullptr)
        return 8;
    CXPLSecurity* security = context->GetSecurity();
    // Segment 0 stands for a document without protection. The value goes both to the page part and
    // to the resources below.
    const int64_t segment =
        security != nullptr && security->IsProtected() ? security->GetSegmentIDOfPage(page->PageNumber) : 0;
    // An unchanged page keeps its part. Its resources are still offered for saving below, as they
    // keep track of their own changes.
    if (Guard.Modified || context->RewriteAll) {
        page->GetPieceManager()->Invalidate();
        XPLModelStreamPtr stream = XPLNewModelStream();
        if (stream == nullptr)
            return kXPLPageEditSaveStream;
        // With a rewrite of everything the page may not have been read yet. Writing it so would
        // produce a part without its content.
        if (int rc = page->Load(2); rc != 0)
            return EosSiteCode(rc, kXPLPageEditSaveLoad);
        // The element goes to a separate stream first, so a failure while writing it leaves the
        // stored part untouched.
        if (int rc = WritePageElement(stream.get(), mode, version); rc != 0)
            return EosSiteCode(rc, kXPLPageEditSaveElement);
        const XPLCryptInfo crypt = context->GetSavePartCryptInfo(0, page->PartPath, segment);
        const int encoding = mode == kXPLSubsetA ? kXPLPartEncoding : 1;
        if (int rc = context->WritePartFromStream(page->PartPath, stream.get(), crypt, encoding); rc != 0)
            return EosSiteCode(rc, kXPLPageEditSavePart);
    }
    if (page->Resources != nullptr) {
        if (auto* resourceEditor = dynamic_cast<CXPLResourceCollectionEditor*>(page->Resources->GetEditor())) {
            // Set before SaveAll, which saves the resources under this segment.
            page->Resources->SegmentID = segment;
            if (int rc = resourceEditor->SaveAll(mode, version, downloader); rc != 0)
                return EosSiteCode(rc, kXPLPageEditSaveResources);
        }
    }
    // When saving to another target, the page still differs from its own document, so the change
    // stays open.
    if (!context->IsSavingToTarget())
        EndChange();
    return 0;
}

int CXPLPageEditor::WriteArea(IEosXMLSAXWriter* writer, int32_t version)
{
    CXPLPage* page = GetPage();
    const __XPL_PAGEAREA& area = page->Area;
    // A page without boxes of its own writes no element, so it goes on using the document's
    // default area when read back.
    if (area.PhysicalBox == nullptr && area.ApplicationBox == nullptr && area.ContentBox == nullptr &&
        area.BleedBox == nullptr)
        return 0;
    if (int rc = writer->StartElement(L"Area", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLPageEditWriteArea);
    struct BoxStep {
        const wchar_t* name;
        int32_t kind;
        int readFailure;
        int writeFailure;
    };
    // The physical box has to stay first, because the later steps compare with it.
    static const BoxStep kSteps[] = {
        {L"PhysicalBox", 0, kXPLPageEditReadPhysical, kXPLPageEditWritePhysical},
        {L"ApplicationBox", 1, kXPLPageEditReadApplication, kXPLPageEditWriteApplication},
        {L"ContentBox", 2, kXPLPageEditReadContentBox, kXPLPageEditWriteContentBox},
        {L"BleedBox", 3, kXPLPageEditReadBleed, kXPLPageEditWriteBleed},
    };
    __DK_BOX physical{};
    for (const BoxStep& step : kSteps) {
        __DK_BOX box{};
        // Once the element is written, boxes the page lacks are asked for through GetPageArea as
        // well, and the application box is written even if it equals the physical one.
        if (int rc = page->GetPageArea(step.kind, &box); rc != 0)
            return EosSiteCode(rc, step.readFailure);
        if (step.kind == 0)
            physical = box;
        // A content box equal to the physical box is implied from 258 on;
        // a bleed box equal to it always.
        if (step.kind == 2 && version >= 258 && !PageEditBoxesDiffer(box, physical))
            continue;
        if (step.kind == 3 && !PageEditBoxesDiffer(box, physical))
            continue;
        if (XPLWriteElementWith(writer, step.name, [&] { return writer->WriteBox(&box); }) != 0)
            return step.writeFailure;
    }
    if (int rc = writer->EndElement(L"Area", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLPageEditWriteAreaEnd);
    return 0;
}

// Writes the page as one XML document and returns at the first step that fails, leaving the stream
// incomplete. The caller must then discard the stream, as SavePagePart does.
int CXPLPageEditor::WritePageElement(IEosStream* stream, uint32_t mode, int32_t version)
{
    if (stream == nullptr)
        return 5;
    CXPLPage* page = GetPage();
    // Paths are written relative to the page part's folder.
    CUnicodeString folder;
    GetFileDirectory(page->PartPath, folder);
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, folder));
    if (writer == nullptr)
        return kXPLPageEditWriteNoWriter;
    EosXMLWriterOptions options;
    options.noBOM = 1;
    if (int rc = writer->StartDocument(&options); rc != 0)
        return EosSiteCode(rc, kXPLPageEditWriteStart);
    if (int rc = writer->StartElement(L"Page", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLPageEditWritePage);

    // Inherited templates are left out, since writing them would turn them into the page's own.
    if (!page->TemplatesInherited && page->Template != nullptr && !page->Template->empty()) {
        // From version 258 on the attribute holds the whole list, while 257 has room for one ID:
        // templates 12 and 15 are written as both or as 12 alone. For other versions nothing is
        // written.
        if (version >= 258) {
            DK_ARRAY ids;
            ids.items = *page->Template;
            CUnicodeString text;
            LongVectorToText(ids, text);
            if (XPLWriteAttribute(writer.get(), L"Template", text) != 0)
                return kXPLPageEditWriteTemplateList;
        } else if (version == 257) {
            if (XPLWriteLongAttribute(writer.get(), L"Template", page->Template->front()) != 0)
                return kXPLPageEditWriteTemplateID;
        }
    }
    if (int rc = WriteArea(writer.get(), version); rc != 0)
        return rc;

    // The loaded collection knows the current parts, including ones added since the page was read.
    // The paths read with the page serve only when it has not been loaded.
    if (page->Resources != nullptr) {
        for (CXPLSingleResource* part : page->Resources->Resources) {
            if (part != nullptr && XPLWriteTextElement(writer.get(), L"PageRes",
                                                       PageEditRelativePath(folder, part->PartPath),
                                                       kXPLPageEditWritePageRes) != 0)
                return kXPLPageEditWritePageRes;
        }
    } else if (page->PageRes != nullptr) {
        for (const CUnicodeString& path : *page->PageRes) {
            if (XPLWriteTextElement(writer.get(), L"PageRes", PageEditRelativePath(folder, path),
                                    kXPLPageEditWritePageRes) != 0)
                return kXPLPageEditWritePageRes;
        }
    }

    if (page->Content != nullptr) {
        CXPLContentEditor* editor = PageEditContentEditor(page->Content);
        if (editor == nullptr)
            return kXPLPageEditWriteNoContentEditor;
        if (int rc = writer->StartElement(L"Content", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLPageEditWriteContent);
        if (int rc = editor->WriteLayers(writer.get(), mode, version, nullptr); rc != 0)
            return EosSiteCode(rc, kXPLPageEditWriteLayers);
        if (int rc = writer->EndElement(L"Content", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLPageEditWriteContentEnd);
    }

    if (page->Actions != nullptr) {
        auto* editor = dynamic_cast<CXPLActionsEditor*>(page->Actions->GetEditor());
        // An element without an operation that this mode and version can hold would be empty, so
        // it is left out.
        if (editor != nullptr && editor->ContainsOperation(mode, version)) {
            if (int rc = writer->StartElement(L"Actions", nullptr); rc != 0)
                return EosSiteCode(rc, kXPLPageEditWriteActions);
            if (int rc = editor->Write(writer.get(), mode, version); rc != 0)
                return EosSiteCode(rc, kXPLPageEditWriteActionList);
            if (int rc = writer->EndElement(L"Actions", nullptr); rc != 0)
                return EosSiteCode(rc, kXPLPageEditWriteActionsEnd);
        }
    }

    if (version >= 258 && mode != kXPLSubsetA && PageEditHasAnimations(page->TimeLine)) {
        static const int kMain[] = {kXPLPageEditWriteNoTimeLineEditor, kXPLPageEditWriteTimeLine,
                                    kXPLPageEditWriteTimeLineBody, kXPLPageEditWriteTimeLineEnd};
        if (int rc = PageEditWriteTimeLine(writer.get(), page->TimeLine, L"TimeLine", mode, version, kMain); rc != 0)
            return rc;
    }
    // The comparison is strict, unlike the one for the main line: at version 258 the main line is
    // written and the further ones are not.
    if (version > 258 && mode != kXPLSubsetA && page->TimeLineEx != nullptr) {
        static const int kFurther[] = {kXPLPageEditWriteNoTimeLineExEditor, kXPLPageEditWriteTimeLineEx,
                                       kXPLPageEditWriteTimeLineExBody, kXPLPageEditWriteTimeLineExEnd};
        for (CXPLTimeLine* timeLine : *page->TimeLineEx) {
            if (!PageEditHasAnimations(timeLine))
                continue;
            if (int rc = PageEditWriteTimeLine(writer.get(), timeLine, L"TimeLineEx", mode, version, kFurther);
                rc != 0)
                return rc;
        }
    }

    if (int rc = writer->EndElement(L"Page", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLPageEditWritePageEnd);
    if (int rc = writer->EndDocument(); rc != 0)
        return EosSiteCode(rc, kXPLPageEditWriteEnd);
    // The flag stays when saving to another target, because the page's own document has not
    // received the change.
    if (page->Context == nullptr || !page->Context->IsSavingToTarget())
        page->SetFlags(kXPLPageFlagChanged, false);
    return 0;
}
