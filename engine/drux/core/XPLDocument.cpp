/*
 * Loads a document's main part and then serves its pages, templates, fonts, sections, extension
 * parts and structure trees. Load parses under the write lock into the members; CompleteLoad makes
 * the parsed paths absolute, builds the page path list and sizes the page slots. Pages are read on
 * demand into m_slots, with m_recent ordering them by last use, so that TrimCache can drop the
 * ones nobody holds. m_lock guards the document's content and m_cacheMutex the slots; methods that
 * need both take m_lock first. The two structure trees are built on first request and published
 * through atomics. Teardown runs from the users of a thing to the thing itself.
 */
#include "drux/core/XPLDocument.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLDocumentToolkit.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageRecords.h"
#include "drux/pages/XPLPages.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/XPLTemplatePage.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

// The document takes over the context: the destructor deletes it. Owner and body are only referred
// to.
CXPLDocument::CXPLDocument(CXPLDocContext* context, const CUnicodeString& partPath, int32_t index,
                           CXPLDocBody* body, CXPLObject* owner)
    : PartPath(partPath), Index(index), Body(body)
{
    Context = context;
    Owner = owner;
    GetFileDirectory(PartPath, Folder);
    EosRWLockCreate(&m_lock);
    // The context gets two ways to ask for page numbers and IDs: the document itself, whose
    // lookups take m_lock, and m_unlockedPages, which gives the same answers without locking, for
    // code that runs while the lock is already held.
    if (Context != nullptr) {
        Context->PageLookup = this;
        Context->UnlockedPageLookup = &m_unlockedPages;
    }
}

CXPLDocument::~CXPLDocument()
{
    // The structure's parse thread is stopped and joined with it; its
    // paragraphs hold pieces of the pages.
    delete m_structure.exchange(nullptr);
    // The exchange empties the member before the tree's destructor runs, so the atomic never
    // points at a tree that is being destroyed.
    delete m_autoStructure.exchange(nullptr);
    // The editor and the toolkit may refer to the context: they go first.
    delete Toolkit;
    Toolkit = nullptr;
    delete Editor;
    Editor = nullptr;
    // Pages refer to the public resources: they go before the main part's
    // content.
    DestroyPages();
    ReleasePartContent();
    // The context goes after the part content, because ReleasePartContent still reads and clears
    // Context->Forms.
    delete Context;
    Context = nullptr;
    EosRWLockDestroy(&m_lock);
}

// The list holds its template pages as plain pointers, so they are deleted one by one before the
// record that leads to them. Null is accepted, and so are null entries.
void CXPLDocument::DeleteCommonData(XPL_DOCCOMMONDATA* data)
{
    if (data == nullptr)
        return;
    if (data->TemplatePages != nullptr) {
        for (CXPLTemplatePage* page : *data->TemplatePages)
            delete page;
    }
    delete data;
}

// Brings the parsed members back to their empty state. Both the destructor and a failed Load use
// it, which is why each pointer is set to null after its delete. Cached pages are not touched
// here: callers run DestroyPages first.
void CXPLDocument::ReleasePartContent()
{
    // Template pages draw with the public resources: they go first.
    if (CommonData != nullptr && CommonData->TemplatePages != nullptr) {
        // Only the loaded page inside each template is dropped at this point. The template objects
        // stay in the list until DeleteCommonData, after the public resources are gone.
        for (CXPLTemplatePage* page : *CommonData->TemplatePages) {
            if (page != nullptr)
                page->ReleasePage();
        }
    }
    // The units of the public resources may be named by the common data.
    delete PublicResources;
    PublicResources = nullptr;
    DeleteCommonData(CommonData);
    CommonData = nullptr;
    delete Pages;
    Pages = nullptr;
    delete Outlines;
    Outlines = nullptr;
    delete Actions;
    Actions = nullptr;
    delete Extension;
    Extension = nullptr;
    // The context only borrows the form set. Its pointer is cleared before the delete, and only
    // when it names this document's set.
    if (Context != nullptr && Context->Forms == FormSet)
        Context->Forms = nullptr;
    delete FormSet;
    FormSet = nullptr;
    Forms.Empty();
    StructureRoot.Empty();
    CustomTags.Empty();
    PagePaths.clear();
    PageCount = 0;
}

// Answers non-zero when the edit is granted. A document without a security object has no
// restrictions to ask about and gets 1. The pointer argument travels to the security check as a
// 64-bit integer.
int CXPLDocument::RequestEdit(int kind, void* argument)
{
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    return security->IsOperationAllowed(0, kind, static_cast<int64_t>(reinterpret_cast<intptr_t>(argument)));
}

// Each face is cast to its exact interface type before it becomes a void pointer, since the bases
// of the class lie at different addresses and the caller casts straight back to the interface. An
// unknown identifier, or a face whose editing right is refused, gives null.
void* CXPLDocument::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLDocument*>(this);
    case kXEKIIDDoc:
        return static_cast<IXEKDoc*>(this);
    case kXEKIIDDocEditor: {
        auto* editor = static_cast<CXPLDocumentEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKDocEditor*>(editor) : nullptr;
    }
    case kXEKIIDDocToolkit:
        // Like the editor, the toolkit changes the book: it is made only
        // where the document's rights grant editing.
        if (Toolkit == nullptr && RequestEdit(kXPLEditRequest, nullptr) != 0)
            Toolkit = new CXPLDocumentToolkit(this);
        return Toolkit != nullptr ? static_cast<IXEKDocToolkit*>(Toolkit) : nullptr;
    default:
        return nullptr;
    }
}

CXPLEditorObject* CXPLDocument::GetEditor()
{
    return EnsureEditor<CXPLDocumentEditor>(this);
}

int CXPLDocument::Load()
{
    // Held over the whole parse: of two threads that load at once, the second waits, finds Loaded
    // set and returns 0 without parsing again.
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    if (Loaded)
        return 0;
    if (Context == nullptr)
        return kXPLDocLoadNoContext;
    if (PartPath.IsEmpty())
        return kXPLDocLoadNoPath;
    if (Context->Container == nullptr)
        return kXPLDocLoadNoContainer;

    // Text measuring and drawing need the document's font engine.
    const int engine = Context->EnsureFontEngine();
    if (engine != 0)
        return EosSiteCode(engine, kXPLDocLoadFontEngine);

    GetFileDirectory(PartPath, Folder);
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLXMLElementParser* schema =
        Context->SchemaSet != nullptr ? Context->SchemaSet->GetDocumentSchema() : nullptr;
    if (schema == nullptr)
        return kXPLDocLoadNoSchema;
    int rc;
    {
        // The handler fills this object's members while the part is parsed. The inner block ends
        // its life before the results are judged.
        CXPLParserSAXHandler handler(schema, static_cast<CXPLDocument*>(this), &Context->ParseLog);
        rc = Context->ParsePart(PartPath, Context->GetDocumentCryptInfo(), &handler, &handler);
    }
    // A failed read leaves nothing behind, so that a later load starts
    // afresh.
    if (rc == 0 && CommonData == nullptr)
        rc = kXPLDocLoadNoCommonData;
    else if (rc == 0 && Context->RoadMap == nullptr)
        rc = kXPLDocLoadNoRoadMap;
    // Undoes everything this call set up, including the font engine opened above. Pages go before
    // the content they refer to. The generic code 1 is replaced by kXPLDocLoadParse, while a more
    // specific code reaches the caller unchanged.
    if (rc != 0) {
        DestroyPages();
        ReleasePartContent();
        Context->CloseFontEngine();
        return rc == 1 ? kXPLDocLoadParse : rc;
    }

    // CommonData and RoadMap need no further test from here on: the checks after the parse turned
    // a missing one into a failure.
    Context->SetDefaultUnit(CommonData->DefaultUnit);
    // UnitIDsChanged later compares this value in the context with the one kept in the common
    // data.
    Context->SetMaxUnitID(CommonData->MaxUnitID);
    Context->CommitTemporaryIDs();
    Context->RoadMap->SetRoot(Folder);
    Loaded = true;
    // Runs last because it needs the public resources and the absolute forms path. Its outcome
    // does not affect the result: the document counts as loaded either way.
    LoadForms();
    return 0;
}

// Does nothing without a forms path or when a set already exists. It uses Context unchecked, so it
// may only run where Context is known to exist, as in Load.
void CXPLDocument::LoadForms()
{
    if (Forms.IsEmpty() || FormSet != nullptr)
        return;
    // A forms part that does not load leaves the document without forms.
    auto* forms = new CXPLForms(this, Forms);
    if (forms->LoadPart(PublicResources) != 0) {
        delete forms;
        return;
    }
    // The set is published only after its part has loaded. FormSet owns it and the context borrows
    // it, which is what ReleasePartContent relies on.
    FormSet = forms;
    Context->Forms = forms;
}

// Finishes the parsed content against Folder. The common data comes first, then the page list and
// sections, then the slots, then the remaining paths. A failure in the page list or the sections
// returns early, before the slots are renewed.
int CXPLDocument::CompleteLoad()
{
    if (Context == nullptr)
        return kXPLDocCompleteNoContext;
    CompleteCommonData();

    PagePaths.clear();
    PageCount = 0;
    if (Pages != nullptr) {
        PageCount = Pages->GetPageCount();
        if (Pages->AppendPages(PagePaths, Folder) != 0)
            return kXPLDocCompletePagePaths;
        const int rc = Pages->RebuildSections();
        if (rc != 0)
            return EosSiteCode(rc, kXPLDocCompleteSections);
    }
    // The slots own their pages through plain pointers, so the old pages must be deleted before
    // assign overwrites the slots.
    DestroyPages();
    // Slots are addressed by page number, which starts at 1, and slot 0 stays empty. A document of
    // 3 pages gets 4 slots, of which 1 to 3 are used.
    m_slots.assign(static_cast<size_t>(PageCount) + 1, PageSlot{});

    // The forms part is read once the document is loaded (LoadForms).
    if (!Forms.IsEmpty())
        MakeAbsolutePath(Forms, Folder);
    if (!StructureRoot.IsEmpty())
        MakeAbsolutePath(StructureRoot, Folder);
    if (Extension != nullptr) {
        // Ownership is chained: each part points to the extension and the extension to the
        // document, so a part can reach the document through its owners.
        Extension->SetOwner(this);
        if (Extension->ExtParts != nullptr) {
            for (CXPLExtensionPart* part : *Extension->ExtParts) {
                if (part == nullptr)
                    continue;
                part->SetOwner(Extension);
                part->Data.MakePathAbsolute(Folder);
            }
        }
    }
    return 0;
}

// Paths are made absolute before LoadParts reads them. Without common data nothing is done, and
// PublicResources stays as it was.
void CXPLDocument::CompleteCommonData()
{
    if (CommonData == nullptr)
        return;
    if (CommonData->PublicRes != nullptr) {
        for (CUnicodeString& path : *CommonData->PublicRes)
            MakeAbsolutePath(path, Folder);
    }
    if (CommonData->TemplatePages != nullptr) {
        for (CXPLTemplatePage* page : *CommonData->TemplatePages) {
            if (page != nullptr)
                MakeAbsolutePath(page->BaseLoc, Folder);
        }
    }
    // The collection is replaced as a whole and is created even when no resource part is listed,
    // so the colour space lookup below can rely on it.
    delete PublicResources;
    PublicResources = new CXPLResourceCollection(this, Folder, nullptr);
    if (CommonData->PublicRes != nullptr && !CommonData->PublicRes->empty())
        PublicResources->LoadParts(CommonData->PublicRes);
    // The old pointer led into the collection just deleted, so it is cleared before anything can
    // fail to replace it. A DefaultCS of 0 means that none is named. The lookup asks for the
    // colour space kind, which is what the cast depends on.
    CommonData->DefaultCSUnit = nullptr;
    if (CommonData->DefaultCS != 0) {
        CommonData->DefaultCSUnit =
            static_cast<CXPLColorSpace*>(PublicResources->LookupUnit(CommonData->DefaultCS, kXPLUnitColorSpace));
    }
}

// Page numbers start at 1 and entry 0 is not a page, so 0 and numbers past the list give null. The
// pointer leads into PagePaths and ends with the next reload or release of the content.
const CUnicodeString* CXPLDocument::GetPagePath(uint32_t n) const
{
    if (n == 0 || n >= PagePaths.size())
        return nullptr;
    return &PagePaths[n];
}

// ---- Units ---------------------------------------------------------------------

double CXPLDocument::UnitSize() const
{
    // A document without a context still has to answer, so it uses a unit of 0.1.
    return Context != nullptr ? Context->Unit : 0.1;
}

float CXPLDocument::GetUnit()
{
    return static_cast<float>(UnitSize());
}

namespace {

// Converts each coordinate on its own and in place. The null test here is what lets the public
// conversions below accept a null position or box.
template <typename Convert>
void ConvertPos(__DK_POS* pos, Convert convert)
{
    if (pos == nullptr)
        return;
    pos->x = convert(pos->x);
    pos->y = convert(pos->y);
}

template <typename Convert>
void ConvertBox(__DK_BOX* box, Convert convert)
{
    if (box == nullptr)
        return;
    box->x0 = convert(box->x0);
    box->y0 = convert(box->y0);
    box->x1 = convert(box->x1);
    box->y1 = convert(box->y1);
}

}  // namespace

void CXPLDocument::PosToMM(__DK_POS* pos)
{
    ConvertPos(pos, [this](double v) { return UnitToMM(v); });
}
void CXPLDocument::BoxToMM(__DK_BOX* box)
{
    ConvertBox(box, [this](double v) { return UnitToMM(v); });
}
void CXPLDocument::PosToInch(__DK_POS* pos)
{
    ConvertPos(pos, [this](double v) { return UnitToInch(v); });
}
void CXPLDocument::BoxToInch(__DK_BOX* box)
{
    ConvertBox(box, [this](double v) { return UnitToInch(v); });
}
void CXPLDocument::PosFromMM(__DK_POS* pos)
{
    ConvertPos(pos, [this](double v) { return MMToUnit(v); });
}
void CXPLDocument::BoxFromMM(__DK_BOX* box)
{
    ConvertBox(box, [this](double v) { return MMToUnit(v); });
}
void CXPLDocument::PosFromInch(__DK_POS* pos)
{
    ConvertPos(pos, [this](double v) { return InchToUnit(v); });
}
void CXPLDocument::BoxFromInch(__DK_BOX* box)
{
    ConvertBox(box, [this](double v) { return InchToUnit(v); });
}

// ---- Members and fonts -----------------------------------------------------------

IXEKDocInfo* CXPLDocument::GetDocInfo()
{
    return GetDocInfoObject();
}

// The unit was resolved by CompleteCommonData and belongs to the public resources, so the pointer
// lasts no longer than that collection. Null when no default is named or none was found.
CXPLColorSpace* CXPLDocument::GetDefaultColorSpace()
{
    return CommonData != nullptr ? CommonData->DefaultCSUnit : nullptr;
}

IXEKResource* CXPLDocument::GetResource()
{
    return PublicResources;
}

// The owner is kept as a general object. The dynamic cast gives null when there is no owner or
// when it is something other than a file.
CXPLDRUXFile* CXPLDocument::GetFile() const
{
    return dynamic_cast<CXPLDRUXFile*>(Owner);
}

CXPLDocInfo* CXPLDocument::GetDocInfoObject() const
{
    return Body != nullptr ? Body->DocInfo : nullptr;
}

// Answers 1 when the highest unit ID in the context has moved away from the stored one. Otherwise
// temporary IDs count only for versions above 256: with some pending, version 256 gives 0 and
// version 257 gives 1.
int CXPLDocument::UnitIDsChanged(int32_t version) const
{
    if (Context == nullptr || CommonData == nullptr)
        return 0;
    if (CommonData->MaxUnitID != Context->GetMaxUnitID())
        return 1;
    return version > 256 && Context->TemporaryIDs != 0 ? 1 : 0;
}

int CXPLDocument::GetFontInfos(__XEK_FONTINFO** list, int32_t* count)
{
    if (list == nullptr || count == nullptr)
        return 5;
    *list = nullptr;
    *count = 0;
    // The outputs are already cleared here, so a document without public resources returns 0 with
    // a null list and a count of 0.
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (PublicResources == nullptr)
        return 0;
    uint32_t found = 0;
    const int rc = PublicResources->GetFontInfos(list, &found);
    if (rc != 0)
        return rc == 1 ? kXPLDocFontInfos : rc;
    // The collection counts in 32 unsigned bits but the caller's count is signed. A larger list
    // could not be described, nor freed later by its count, so it is released here and reported as
    // a failure.
    if (found > static_cast<uint32_t>(INT32_MAX)) {
        CXPLResourceCollection::FreeFontInfos(*list, found);
        *list = nullptr;
        return kXPLDocFontInfos;
    }
    *count = static_cast<int32_t>(found);
    return 0;
}

// The signed count is brought back to the collection's unsigned one. A negative count is treated
// as 0 instead of turning into a huge number.
void CXPLDocument::FreeFontInfos(__XEK_FONTINFO* list, int32_t count)
{
    CXPLResourceCollection::FreeFontInfos(list, count > 0 ? static_cast<uint32_t>(count) : 0);
}

const wchar_t* CXPLDocument::GetDefaultFontName(uint32_t charset)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (Context == nullptr || Context->FontEngine == nullptr)
        return nullptr;
    return Context->FontEngine->GetDefaultFontName(charset);
}

// Answers 0 even when there is no font engine, in which case nothing is set.
int CXPLDocument::SetDefaultFont(const wchar_t* name, uint32_t charset)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    if (Context != nullptr && Context->FontEngine != nullptr)
        Context->FontEngine->SetDefaultFont(name, charset);
    return 0;
}

int CXPLDocument::GetFontData(const wchar_t* name, __XEK_DATABUFFER* buffer)
{
    if (name == nullptr || buffer == nullptr)
        return 5;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (Context == nullptr || Context->FontEngine == nullptr)
        return kXPLDocFontNoEngine;
    CXPLFont* font = Context->FontEngine->FindFontByName(name);
    if (font == nullptr)
        return kXPLDocFontNotFound;
    XPL_FONTDATA data;
    const int rc = font->GetFontData(&data);
    if (rc != 0)
        return EosSiteCode(rc, kXPLDocFontData);
    // The buffer is first written here, after the font data has been read, so each failure above
    // leaves the caller's record as it was. The caller gives the bytes back through
    // FreeDataBuffer.
    XEKSetTypeName(buffer, data.Extension);
    buffer->Length = data.Count;
    buffer->Data = data.Data;
    return 0;
}

void CXPLDocument::FreeDataBuffer(__XEK_DATABUFFER* buffer)
{
    XEKFreeDataBuffer(buffer);
}

// ---- Page queries -------------------------------------------------------------------

int CXPLDocument::GetPageArea(int32_t kind, __DK_BOX* box)
{
    // One code for each kind, indexed by kind, so the caller can tell which request found no box.
    // The order must follow the cases of the switch below.
    static constexpr int kMissing[4] = {kXPLDocAreaNoPhysical0, kXPLDocAreaNoPhysical1,
                                        kXPLDocAreaNoPhysical2, kXPLDocAreaNoPhysical3};
    if (box == nullptr)
        return 5;
    if (CommonData == nullptr)
        return kXPLDocAreaNoCommonData;
    const __XPL_PAGEAREA& area = CommonData->PageArea;
    const __DK_BOX* found = nullptr;
    switch (kind) {
    case 0:
        break;
    case 1:
        found = area.ApplicationBox;
        break;
    case 2:
        found = area.ContentBox;
        break;
    case 3:
        found = area.BleedBox;
        break;
    default:
        return kXPLDocAreaBadKind;
    }
    // A box that is not set falls back to the physical one. Kind 2 without a ContentBox gives
    // PhysicalBox; if that is missing too, the caller gets an all-zero box and
    // kXPLDocAreaNoPhysical2.
    if (found == nullptr)
        found = area.PhysicalBox;
    if (found == nullptr) {
        *box = __DK_BOX{0, 0, 0, 0};
        // The index is within 0 to 3, because the switch has already returned for any other kind.
        return kMissing[kind];
    }
    *box = *found;
    return 0;
}

int CXPLDocument::GetPageCount(uint32_t* count)
{
    if (count != nullptr)
        *count = PageCount;
    return 0;
}

int32_t CXPLDocument::FindPageIndex(int64_t pageID)
{
    return static_cast<int32_t>(GetPageNum(pageID));
}

int64_t CXPLDocument::GetPageID(uint32_t pageNumber)
{
    // The cast selects the const overload, which takes the lock and checks the range. Without it
    // this method would call itself without end.
    return static_cast<const CXPLDocument*>(this)->GetPageID(pageNumber);
}

// Valid numbers run from 1 to PageCount. Anything else, or a document without a page tree, gives
// 0.
int64_t CXPLDocument::GetPageID(uint32_t pageNum) const
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (Pages == nullptr || pageNum == 0 || pageNum > PageCount)
        return 0;
    return Pages->GetPageID(pageNum);
}

// Page numbers start at 1, so the 0 given without a page tree cannot be mistaken for a page.
uint32_t CXPLDocument::GetPageNum(int64_t pageID) const
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    return Pages != nullptr ? Pages->FindPageIndex(pageID) : 0;
}

uint32_t CXPLDocument::GetTemplatePageCount()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (CommonData == nullptr || CommonData->TemplatePages == nullptr)
        return 0;
    return static_cast<uint32_t>(CommonData->TemplatePages->size());
}

// The index counts from 0, unlike page numbers. Null comes back for an index past the end and also
// for a template whose page does not load.
CXPLTemplatePage* CXPLDocument::GetTemplatePage(uint32_t index)
{
    // Loading the template's page changes the template: the lock is taken
    // exclusively.
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    if (CommonData == nullptr || CommonData->TemplatePages == nullptr ||
        index >= CommonData->TemplatePages->size())
        return nullptr;
    return LoadedTemplate((*CommonData->TemplatePages)[index]);
}

// Takes the lock and leaves the search to TemplatePageOf, which takes none. FetchPage calls
// TemplatePageOf directly, since LoadPage by page number reaches it with the lock already held.
CXPLTemplatePage* CXPLDocument::FindTemplatePage(int64_t id)
{
    if (id <= 0)
        return nullptr;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    return TemplatePageOf(id);
}

// Callers get a template only once its page has loaded, so they need not test for a template
// without content.
CXPLTemplatePage* CXPLDocument::LoadedTemplate(CXPLTemplatePage* page)
{
    if (page == nullptr || page->LoadPage(this) != 0)
        return nullptr;
    return page;
}

CXPLTemplatePage* CXPLDocument::TemplatePageOf(int64_t id)
{
    if (id <= 0 || CommonData == nullptr || CommonData->TemplatePages == nullptr)
        return nullptr;
    for (CXPLTemplatePage* page : *CommonData->TemplatePages) {
        // The first template with the ID decides. If it does not load the answer is null, and a
        // later duplicate is not tried.
        if (page != nullptr && page->ID == id)
            return LoadedTemplate(page);
    }
    return nullptr;
}

IXEKOutlines* CXPLDocument::GetOutlines()
{
    return Outlines != nullptr ? static_cast<IXEKOutlines*>(Outlines) : nullptr;
}

// Repeats the range check of the locking GetPageID without the lock. The two must stay in step, or
// the same number would give different answers depending on who asks.
int64_t CXPLDocument::UnlockedPages::GetPageID(uint32_t pageNum) const
{
    if (m_document.Pages == nullptr || pageNum == 0 || pageNum > m_document.PageCount)
        return 0;
    return m_document.Pages->GetPageID(pageNum);
}

uint32_t CXPLDocument::UnlockedPages::GetPageNum(int64_t pageID) const
{
    return m_document.Pages != nullptr ? m_document.Pages->FindPageIndex(pageID) : 0;
}

// ---- What the pages ask ---------------------------------------------------------------

CXPLResource* CXPLDocument::GetPublicResources()
{
    return PublicResources;
}

// Gives the same answer as the uint32_t overloads but takes no lock. The argument's type alone
// picks the overload, so changing an integer type at a call also changes whether m_lock is taken.
// Zero and negative numbers give 0.
int64_t CXPLDocument::GetPageID(int32_t pageNumber)
{
    if (Pages == nullptr || pageNumber <= 0 || static_cast<uint32_t>(pageNumber) > PageCount)
        return 0;
    return Pages->GetPageID(static_cast<uint32_t>(pageNumber));
}

// ---- Reading modes and sections ----------------------------------------------------

int32_t CXPLDocument::GetDefaultReadingType()
{
    if (CommonData == nullptr || CommonData->PreferredReadingMode == nullptr)
        return 0;
    return static_cast<int32_t>(CommonData->PreferredReadingMode->DefaultType);
}

uint32_t CXPLDocument::GetReadingModeCount()
{
    if (CommonData == nullptr || CommonData->PreferredReadingMode == nullptr ||
        CommonData->PreferredReadingMode->ReadingModes == nullptr)
        return 0;
    return static_cast<uint32_t>(CommonData->PreferredReadingMode->ReadingModes->size());
}

int CXPLDocument::GetReadingMode(int32_t index, const XEK_READINGMODE** mode)
{
    // The cast makes a negative index fail the same test: -1 becomes 4294967295, which is not
    // below the count. Passing the test also proves that the mode record and its list exist,
    // because the count is 0 without them.
    if (static_cast<uint32_t>(index) >= GetReadingModeCount() || mode == nullptr)
        return 5;
    *mode = &(*CommonData->PreferredReadingMode->ReadingModes)[static_cast<uint32_t>(index)];
    return 0;
}

uint32_t CXPLDocument::GetPageSectionCount()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (Pages == nullptr || Pages->PageSections == nullptr)
        return 0;
    return Pages->PageSections->Count();
}

int CXPLDocument::GetPageSection(uint32_t index, __XEK_PAGESECTIONINFO* info)
{
    if (info == nullptr)
        return 5;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (Pages == nullptr)
        return kXPLDocSectionNoTree;
    const __XPL_PAGESECTION* section =
        Pages->PageSections != nullptr ? Pages->PageSections->GetSection(index) : nullptr;
    if (section == nullptr)
        return kXPLDocSectionNone;
    // Hands out the section's own text without copying, and null for an empty one. The record's
    // texts therefore last only as long as the section does.
    auto text = [](const CUnicodeString& s) { return s.IsEmpty() ? nullptr : s.GetBuffer(); };
    info->Title = text(section->Title);
    info->PageSeqBegin = static_cast<int32_t>(section->PageSeqBegin);
    info->PageSeqEnd = static_cast<int32_t>(section->PageSeqEnd);
    info->PageNumBegin = static_cast<int32_t>(section->PageNumBegin);
    info->NumberStyle = static_cast<int32_t>(section->NumberStyle);
    info->Prefix = text(section->Prefix);
    info->Suffix = text(section->Suffix);
    return 0;
}

// ---- Extension parts ------------------------------------------------------------------

uint32_t CXPLDocument::GetExtensionCount()
{
    if (Extension == nullptr || Extension->ExtParts == nullptr)
        return 0;
    return static_cast<uint32_t>(Extension->ExtParts->size());
}

// The caller has checked both pointers and holds the lock. The texts are filled before the data is
// read, so after a failed read they are set while info->Data is untouched.
int CXPLDocument::FillExtension(CXPLExtensionPart* part, __XEK_EXTPARTINFO* info)
{
    auto text = [](const CUnicodeString& s) { return s.IsEmpty() ? nullptr : s.GetBuffer(); };
    info->PartID = text(part->PartID);
    info->Name = text(part->Name);
    info->Version = text(part->Version);
    info->Author = text(part->Author);
    info->Company = text(part->Company);
    info->SourceFile = nullptr;
    XPLFileData data;
    const XPLCryptInfo crypt = Context != nullptr ? Context->GetDocumentCryptInfo() : XPLCryptInfo();
    const int rc = part->Data.ReadData(crypt, &data);
    if (rc != 0)
        return rc;
    CUnicodeString extension;
    GetFileExtension(part->Data.GetPath(), extension);
    XEKSetTypeName(&info->Data, extension.GetBuffer());
    info->Data.Length = data.Length;
    info->Data.Data = data.Data;
    // The bytes now belong to the caller's record. Emptying the local one keeps its cleanup from
    // releasing them.
    data.Data = nullptr;
    data.Length = 0;
    return 0;
}

int CXPLDocument::GetExtension(uint32_t index, __XEK_EXTPARTINFO* info)
{
    if (info == nullptr)
        return 5;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    // GetExtensionCount takes no lock, so it can be called while this one is held. It gives 0 when
    // there is no extension or no list, which means the list is reached only when it exists.
    if (index >= GetExtensionCount() || (*Extension->ExtParts)[index] == nullptr)
        return kXPLDocExtensionNone;
    return EosSiteCode(FillExtension((*Extension->ExtParts)[index], info), kXPLDocExtensionRead);
}

CXPLExtensionPart* CXPLDocument::FindExtensionPart(const wchar_t* partID) const
{
    if (Extension == nullptr || Extension->ExtParts == nullptr)
        return nullptr;
    // A null ID is searched as an empty text and so finds a part that has no ID. Case is ignored,
    // and the first match wins.
    const wchar_t* wanted = partID != nullptr ? partID : L"";
    for (CXPLExtensionPart* part : *Extension->ExtParts) {
        if (part != nullptr && part->PartID.CompareNoCase(wanted) == 0)
            return part;
    }
    return nullptr;
}

// Searches for the very same object, not for an equal ID. The result counts from 0, and -1 stands
// for a part that is null, not listed, or too far along for a signed 32-bit index.
int32_t CXPLDocument::GetExtensionIndex(const CXPLExtensionPart* part) const
{
    if (part == nullptr || Extension == nullptr || Extension->ExtParts == nullptr)
        return -1;
    const auto& parts = *Extension->ExtParts;
    const auto found = std::find(parts.begin(), parts.end(), part);
    if (found == parts.end() || found - parts.begin() > INT32_MAX)
        return -1;
    return static_cast<int32_t>(found - parts.begin());
}

int CXPLDocument::GetExtensionByID(__XEK_EXTPARTINFO* info)
{
    if (info == nullptr)
        return 5;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    // The record serves both ways: its PartID is the wanted ID here, and FillExtension then
    // replaces it with the part's own text, which may differ in case.
    CXPLExtensionPart* part = FindExtensionPart(info->PartID);
    if (part == nullptr)
        return kXPLDocExtensionIDNone;
    return EosSiteCode(FillExtension(part, info), kXPLDocExtensionIDRead);
}

// Releases only the data bytes. The texts in the record belong to the extension part and must not
// be freed by the caller.
void CXPLDocument::FreeExtensionData(__XEK_EXTPARTINFO* info)
{
    if (info != nullptr)
        XEKFreeDataBuffer(&info->Data);
}

// ---- The page cache -----------------------------------------------------------------

CXPLPage* CXPLDocument::FetchPage(uint32_t n, bool forInterface, bool forRender, int* code)
{
    if (code != nullptr)
        *code = 0;
    // The caller holds m_cacheMutex. A number outside the document gives null with the code left
    // at 0, so a null page with code 0 means that there is no such page, not that reading failed.
    if (n == 0 || n > PageCount || n >= m_slots.size())
        return nullptr;
    PageSlot& slot = m_slots[n];
    if (slot.Page == nullptr) {
        auto fail = [code](int rc) -> CXPLPage* {
            if (code != nullptr)
                *code = rc;
            return nullptr;
        };
        // A page that failed once is not read again by this path. LoadPageIntoSlot ignores the
        // mark and clears it when it succeeds, and a new set of slots starts without it.
        if (slot.Failed)
            return fail(kXPLDocPageFailedBefore);
        if (n >= PagePaths.size())
            return fail(kXPLDocPageNoPathList);
        auto* page = new CXPLPage(static_cast<int32_t>(n), PagePaths[n]);
        page->SetOwner(this);
        const int rc = page->Load(1);
        if (rc != 0) {
            delete page;
            slot.Failed = true;
            return fail(EosSiteCode(rc, kXPLDocPageRead));
        }
        // A page part that names no templates takes those its page tree
        // lists for it; IDs without a template page are dropped.
        if (page->Template == nullptr && Pages != nullptr) {
            // Copied, because the filter below removes IDs and must not change the page tree's own
            // list.
            if (const std::vector<int64_t>* ids = Pages->GetPageTemplates(n))
                page->Template = new std::vector<int64_t>(*ids);
        }
        if (page->Template != nullptr && CommonData != nullptr) {
            // With template page 5 as the only one defined, a list of 5, 0, 9 becomes 5: the 0 is
            // not a valid ID and 9 names nothing. If the document has no template pages, the list
            // ends up empty.
            std::erase_if(*page->Template, [this](int64_t id) {
                if (id <= 0 || CommonData->TemplatePages == nullptr)
                    return true;
                return std::none_of(CommonData->TemplatePages->begin(), CommonData->TemplatePages->end(),
                                    [id](const CXPLTemplatePage* t) { return t != nullptr && t->ID == id; });
            });
        }
        // The templates the page draws behind and in front of its content,
        // in the order of their IDs.
        if (page->Template != nullptr) {
            if (page->Templates == nullptr)
                page->Templates = new std::vector<CXPLTemplatePage*>();
            page->Templates->clear();
            for (int64_t id : *page->Template) {
                // A template that exists but does not load is left out here although its ID stays
                // in Template, so the two lists can differ in length.
                if (CXPLTemplatePage* found = TemplatePageOf(id))
                    page->Templates->push_back(found);
            }
        }
        // The slot receives the page only once it is read and its templates are resolved. Each
        // failure above leaves the slot without a page.
        slot.Page = page;
    }
    // Render holds are counted, so each needs its own release. The other holds are one bit per
    // kind, so several loads of the same kind end with a single release.
    if (forRender)
        ++slot.RenderHolds;
    else
        slot.Flags |= forInterface ? kXPLSlotInterface : kXPLSlotInternal;
    // Moves the number to the front and keeps it in the list only once: with 4, 2, 7 in the list,
    // fetching 2 gives 2, 4, 7. TrimCache drops from the back.
    std::erase(m_recent, n);
    m_recent.insert(m_recent.begin(), n);
    return slot.Page;
}

// Ends a hold and deletes nothing directly. The page stays cached until TrimCache needs its place.
// The caller holds m_cacheMutex.
void CXPLDocument::GivePageBack(uint32_t n, bool force, bool forRender)
{
    if (n == 0 || n > PageCount || n >= m_slots.size())
        return;
    PageSlot* slot = &m_slots[n];
    if (slot->Page == nullptr || slot->Page->PageNumber != static_cast<int32_t>(n)) {
        // The editor renumbered pages: the slot is the one whose page
        // reports the number.
        slot = nullptr;
        for (uint32_t m : m_recent) {
            if (m < m_slots.size() && m_slots[m].Page != nullptr &&
                m_slots[m].Page->PageNumber == static_cast<int32_t>(n)) {
                slot = &m_slots[m];
                break;
            }
        }
        if (slot == nullptr)
            return;
    }
    if (forRender) {
        if (slot->RenderHolds > 0)
            --slot->RenderHolds;
    } else {
        // With force both kinds of flag are cleared. Without it only the internal one goes, so a
        // page handed out through the interface stays held.
        slot->Flags &= force ? 0u : ~kXPLSlotInternal;
    }
    // Trimming is tried here because a page can be dropped only once its last hold has ended.
    TrimCache();
}

void CXPLDocument::TrimCache()
{
    const size_t limit = m_cacheLimit;
    if (m_recent.size() <= limit)
        return;
    // Trims below the limit, to three quarters of it, so that not every further page starts
    // another trim. With a limit of 8 and 9 entries, 9 - 6 = 3 entries are to go.
    size_t toDrop = m_recent.size() - limit * 3 / 4;
    // Runs from the least recently used entry forward. Going backwards also means that erasing
    // entry i does not shift the entries still to be visited.
    for (size_t i = m_recent.size(); i-- > 0 && toDrop > 0;) {
        const uint32_t n = m_recent[i];
        // Needs no range check: FetchPage lists only numbers that have a slot, and DestroyPages
        // clears both lists together.
        PageSlot& slot = m_slots[n];
        if (slot.Page != nullptr) {
            // A page that is held, has a time line or carries unsaved edits is passed over and
            // does not count as dropped. The cache can therefore stay above its limit while many
            // pages are in use.
            if (slot.Flags != 0 || slot.RenderHolds != 0 || slot.Page->TimeLine != nullptr ||
                (slot.Page->Editor != nullptr && slot.Page->Editor->IsModified()))
                continue;
            delete slot.Page;
            slot.Page = nullptr;
        }
        m_recent.erase(m_recent.begin() + static_cast<std::ptrdiff_t>(i));
        --toDrop;
    }
}

// Deletes the pages whatever holds they have, so page pointers handed out earlier end here. Slots
// and recency list are emptied together because TrimCache uses the numbers of one to index the
// other.
void CXPLDocument::DestroyPages()
{
    for (PageSlot& slot : m_slots)
        delete slot.Page;
    m_slots.clear();
    m_recent.clear();
}

CXPLPage* CXPLDocument::LoadPage(int32_t n, bool forInterface, int* code)
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return n > 0 ? FetchPage(static_cast<uint32_t>(n), forInterface, false, code) : nullptr;
}

CXPLPage* CXPLDocument::LoadPage(int32_t n, bool forInterface)
{
    return LoadPage(n, forInterface, nullptr);
}

void CXPLDocument::ReleasePageSlot(uint32_t n, bool force)
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    GivePageBack(n, force, false);
}

CXPLPage* CXPLDocument::LoadPage(uint32_t pageNumber)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    if (pageNumber == 0 || pageNumber > PageCount)
        return nullptr;
    // The signed argument and the extra parameters select the overload that locks the cache. The
    // page gets an interface hold, which lasts until ReleasePage or ReleasePageNumber.
    return LoadPage(static_cast<int32_t>(pageNumber), true, nullptr);
}

void CXPLDocument::ReleasePage(CXPLPage* page)
{
    if (page == nullptr)
        return;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    // The number comes from the page and may differ from its slot after renumbering, which
    // GivePageBack resolves. The release is forced, since only that clears an interface hold.
    ReleasePageSlot(static_cast<uint32_t>(page->PageNumber), true);
}

void CXPLDocument::ReleasePageNumber(uint32_t pageNumber)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    ReleasePageSlot(pageNumber, true);
}

int CXPLDocument::SetPageCacheSize(uint32_t size)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    // At least one page must be allowed, so 0 is taken as 1. The new limit takes effect at once,
    // though held or edited pages remain.
    m_cacheLimit = size == 0 ? 1 : size;
    TrimCache();
    return 0;
}

void CXPLDocument::UnloadPage(CXPLPage* page)
{
    if (page == nullptr)
        return;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    // Searches by address, because the page's number need not match its slot after renumbering.
    // Unlike TrimCache this ignores holds and unsaved edits. A page that is in no slot is not
    // deleted.
    for (size_t n = 1; n < m_slots.size(); ++n) {
        if (m_slots[n].Page == page) {
            delete page;
            // A fresh slot also forgets flags, render holds and an earlier failure, so the next
            // request reads the page again.
            m_slots[n] = PageSlot{};
            std::erase(m_recent, static_cast<uint32_t>(n));
            return;
        }
    }
}

// Reads a page into its slot without holding it. The page is not entered in m_recent, so
// TrimCache, which walks that list, passes over it until FetchPage lists it. An earlier failure
// does not stop a new attempt.
int CXPLDocument::LoadPageIntoSlot(uint32_t n)
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    if (n == 0 || n > PageCount || n >= m_slots.size())
        return kXPLDocSlotBadNumber;
    if (n >= PagePaths.size() || PagePaths[n].IsEmpty())
        return kXPLDocSlotNoPath;
    PageSlot& slot = m_slots[n];
    if (slot.Page != nullptr)
        return 0;
    // The smart pointer frees the page when the read fails; only a page that was read is released
    // to the slot.
    auto page = std::make_unique<CXPLPage>(static_cast<int32_t>(n), PagePaths[n]);
    page->SetOwner(this);
    const int rc = page->Load(2);
    if (rc != 0) {
        slot.Failed = true;
        return EosSiteCode(rc, kXPLDocSlotRead);
    }
    slot.Page = page.release();
    slot.Failed = false;
    return 0;
}

int CXPLDocument::LoadAllPages()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    int first = 0;
    for (uint32_t n = 1; n <= PageCount && n < PagePaths.size(); ++n) {
        // Each page is read into a temporary that ends with the loop step, so the cache and its
        // slots stay as they are. A failure does not stop the run: the remaining pages are still
        // read, and the first failure's code is returned.
        CXPLPage page(static_cast<int32_t>(n), PagePaths[n]);
        page.SetOwner(this);
        const int rc = page.Load(2);
        if (rc != 0 && first == 0)
            first = rc;
    }
    return first;
}

bool CXPLDocument::IsPageLoaded(uint32_t n) const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    // Number 0 needs no special case, as slot 0 never receives a page.
    return n < m_slots.size() && m_slots[n].Page != nullptr;
}

bool CXPLDocument::IsPageHeld(uint32_t n) const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return n < m_slots.size() && (m_slots[n].Flags != 0 || m_slots[n].RenderHolds != 0);
}

// Loaded pages and loaded template pages may remember the unit by its ID or by its address, so
// both are dropped. Pages that are not loaded have nothing to forget. No lock is taken here, so
// the caller must keep the slots from changing meanwhile.
void CXPLDocument::ForgetResourceUnit(int64_t id, const CXPLBaseUnit* unit)
{
    for (PageSlot& slot : m_slots) {
        if (slot.Page == nullptr)
            continue;
        slot.Page->ForgetUnit(id);
        slot.Page->ForgetResourceUnit(unit);
    }
    if (CommonData != nullptr && CommonData->TemplatePages != nullptr) {
        for (CXPLTemplatePage* templatePage : *CommonData->TemplatePages) {
            if (templatePage == nullptr || templatePage->Page == nullptr)
                continue;
            templatePage->Page->ForgetUnit(id);
            templatePage->Page->ForgetResourceUnit(unit);
        }
    }
}

// Gathers in the order public resources, loaded pages, loaded templates, then everything that must
// be read from the package. Parts in memory come first so that their current state wins over the
// stored one. The first failure ends the search, and paths may then hold only part of the list.
int CXPLDocument::CollectUnitDataPaths(std::vector<CUnicodeString>& paths)
{
    // The parts gathered so far, by path: a part loaded somewhere counts as
    // it stands, and a page that is not loaded names it as stored.
    std::set<std::wstring> gathered;
    auto gatherParts = [&](const CXPLResourceCollection* resources) -> int {
        if (resources == nullptr)
            return 0;
        for (CXPLSingleResource* part : resources->Resources) {
            // The insert fails for a path already gathered, so a part shared by several pages adds
            // its files once.
            if (part == nullptr || !gathered.insert(part->PartPath.GetBuffer()).second)
                continue;
            // A part that did not read names files nobody knows.
            if (part->LoadCode != 0)
                return part->LoadCode;
            part->CollectPartPaths(paths);
        }
        return 0;
    };
    if (int rc = gatherParts(PublicResources); rc != 0)
        return rc;
    std::vector<CXPLPage*> loaded;
    // Entry n - 1 stands for page n. A cached page whose resources are not loaded counts as not
    // loaded here and is read again below.
    for (uint32_t n = 1; n <= PageCount; ++n)
        loaded.push_back(n < m_slots.size() && m_slots[n].Page != nullptr && m_slots[n].Page->Resources != nullptr
                             ? m_slots[n].Page
                             : nullptr);
    std::vector<CXPLTemplatePage*> templates;
    if (CommonData != nullptr && CommonData->TemplatePages != nullptr)
        templates = *CommonData->TemplatePages;
    for (const CXPLPage* page : loaded) {
        if (page != nullptr) {
            if (int rc = gatherParts(page->Resources); rc != 0)
                return rc;
        }
    }
    for (const CXPLTemplatePage* templatePage : templates) {
        if (templatePage != nullptr && templatePage->Page != nullptr) {
            if (int rc = gatherParts(templatePage->Page->Resources); rc != 0)
                return rc;
        }
    }
    // The pages and template pages that are not loaded, read for the while.
    auto gatherStored = [&](int32_t number, const CUnicodeString& path) -> int {
        CXPLPage page(number, path);
        page.SetOwner(this);
        if (int rc = page.Load(1); rc != 0)
            return rc;
        // A page that names no resource parts, or only ones already gathered, can add nothing,
        // which saves loading its resources.
        if (page.PageRes == nullptr ||
            std::all_of(page.PageRes->begin(), page.PageRes->end(),
                        [&](const CUnicodeString& part) { return gathered.count(part.GetBuffer()) != 0; }))
            return 0;
        page.LoadResources();
        return gatherParts(page.Resources);
    };
    for (uint32_t n = 1; n <= PageCount; ++n) {
        if (loaded[n - 1] != nullptr)
            continue;
        // A page without a path is an error and not skipped: the list would otherwise look
        // complete while lacking that page's files.
        if (n >= PagePaths.size() || PagePaths[n].IsEmpty())
            return kXPLDocSlotNoPath;
        if (int rc = gatherStored(static_cast<int32_t>(n), PagePaths[n]); rc != 0)
            return rc;
    }
    for (const CXPLTemplatePage* templatePage : templates) {
        if (templatePage == nullptr || templatePage->Page != nullptr)
            continue;
        // A template page has no place in the page sequence, so it is read under number 0.
        if (int rc = gatherStored(0, templatePage->BaseLoc); rc != 0)
            return rc;
    }
    return 0;
}

// ---- The logical structure ----------------------------------------------------------------------

CXPLStructureRoot* CXPLDocument::GetStructureDoc()
{
    // The usual case takes no lock: the tree is published through the atomic only when complete.
    // If the document no longer names a structure part, an existing tree is kept but not handed
    // out.
    if (CXPLStructureRoot* root = m_structure.load())
        return StructureRoot.IsEmpty() ? nullptr : root;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    // Asked again under the lock, as another thread may have built the tree while this one waited.
    // Without it two trees would be made and the first one lost.
    if (CXPLStructureRoot* root = m_structure.load())
        return StructureRoot.IsEmpty() ? nullptr : root;
    if (StructureRoot.IsEmpty() || Context == nullptr)
        return nullptr;
    auto* root = new (std::nothrow) CXPLStructureRoot(this, 0, StructureRoot);
    if (root == nullptr)
        return nullptr;
    // The root is the context's while it loads: the paragraphs read hand
    // themselves to its parser through the context.
    Context->StructureRoot = root;
    if (root->Load() != 0) {
        delete root;  // leaves the context
        return nullptr;
    }
    // Stored only after Load has succeeded, since the lookup at the top takes no lock and would
    // otherwise hand out a tree still being read. After a failure nothing is stored, and the next
    // call tries again.
    m_structure.store(root);
    return root;
}

// Follows the same two-step check as GetStructureDoc, but builds its tree without a stored part.
// It therefore does not depend on the StructureRoot path, and it leaves the context's structure
// root alone.
CXPLStructureRoot* CXPLDocument::GetAutoStructureDoc()
{
    if (CXPLStructureRoot* root = m_autoStructure.load())
        return root;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    if (CXPLStructureRoot* root = m_autoStructure.load())
        return root;
    if (Context == nullptr)
        return nullptr;
    auto* root = new (std::nothrow) CXPLStructureRoot(this, 1, CUnicodeString());
    if (root == nullptr)
        return nullptr;
    if (root->Load() != 0) {
        delete root;
        return nullptr;
    }
    m_autoStructure.store(root);
    return root;
}
