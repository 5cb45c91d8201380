/*
 * Makes a page for one part, fills it in stages and answers simple queries about it. LoadLevel
 * drives everything: Load parses the part at level 1, then builds the resource collection and
 * binds content, actions and time lines to it at level 2, while EnsureLoaded reaches level 3
 * through Draw. The getters for content, resources, actions and fonts raise the level they need
 * themselves, so a plain query may parse the part. What the page lacks, such as its ID, scale,
 * default area or template pages, is asked of the owning document, with a fallback value or a
 * result code when there is none.
 */
#include "drux/pages/XPLPage.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLPageDistiller.h"
#include "drux/pages/XPLPageDocument.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/pages/XPLPagePieceManager.h"
#include "drux/pages/XPLResourceChainLookup.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLTemplatePage.h"
#include "drux/text/XPLTimeLine.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "drux/security/XPLSecurity.h"

namespace {

// Null means either an unset box or a type outside 0 to 3, so GetPageArea passes both on to its
// fallbacks in the same way.
__DK_BOX* BoxOf(__XPL_PAGEAREA& area, int32_t type)
{
    switch (type) {
    case 0:
        return area.PhysicalBox;
    case 1:
        return area.ApplicationBox;
    case 2:
        return area.ContentBox;
    case 3:
        return area.BleedBox;
    default:
        return nullptr;
    }
}

bool HasAnyBox(const __XPL_PAGEAREA& area)
{
    return area.PhysicalBox != nullptr || area.ApplicationBox != nullptr || area.ContentBox != nullptr ||
           area.BleedBox != nullptr;
}

}  // namespace

CXPLPage::CXPLPage(int32_t pageNumber, const CUnicodeString& partPath)
    : PageNumber(pageNumber), PartPath(partPath)
{
    EosRWLockCreate(&Lock);
}

CXPLPage::CXPLPage(CXPLObject* owner, int32_t pageNumber, const CUnicodeString& partPath)
    : CXPLPage(pageNumber, partPath)
{
    SetOwner(owner);
}

// The caches go before the content they were built from, and the lock goes last because the
// distiller was constructed with it.
CXPLPage::~CXPLPage()
{
    delete m_pieceManager;
    m_pieceManager = nullptr;
    ReleaseCachedData();
    ReleasePartContent();
    delete Templates;
    Templates = nullptr;
    DropRefMap();
    EosRWLockDestroy(&Lock);
}

// Serves both the destructor and a failed parse. Each pointer is nulled after its delete, so a
// second call does nothing and a new parse starts from empty fields.
void CXPLPage::ReleasePartContent()
{
    delete Actions;
    Actions = nullptr;
    delete Resources;
    Resources = nullptr;
    delete PageRes;
    PageRes = nullptr;
    delete Content;
    Content = nullptr;
    delete Template;
    Template = nullptr;
    Area.Release();
    delete TimeLine;
    TimeLine = nullptr;
    XPLDeleteOwnedList(TimeLineEx);
}

CXPLEditorObject* CXPLPage::GetEditor()
{
    return EnsureEditor<CXPLPageEditor>(this);
}

void* CXPLPage::QueryInterface(int32_t identifier)
{
    // Each case casts to the exact interface before the pointer becomes void*. The page has two
    // bases, whose addresses can differ, so a caller that casts the result to another type than
    // the one it asked for gets a wrong pointer.
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDPage:
        return static_cast<IXEKPage*>(this);
    case kXEKIIDPageEditor: {
        auto* editor = static_cast<CXPLPageEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKPageEditor*>(editor) : nullptr;
    }
    case kXEKIIDPageDistiller: {
        // Made once; two readers asking at one time get the same distiller.
        CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
        if (m_distiller == nullptr)
            m_distiller = new CXPLPageDistiller(this, Lock);
        return static_cast<IXEKPageDistiller*>(m_distiller);
    }
    case kXEKIIDPagePieceManager:
        return static_cast<IXEKPagePieceManager*>(GetPieceManager());
    default:
        return nullptr;
    }
}

CXPLPagePieceManager* CXPLPage::GetPieceManager()
{
    if (m_pieceManager == nullptr)
        m_pieceManager = new CXPLPagePieceManager(this);
    return m_pieceManager;
}

IXPLPageDocument* CXPLPage::GetDocument() const
{
    // Null when the page has no owner or the owner does not implement the interface, so callers
    // must test the result.
    return dynamic_cast<IXPLPageDocument*>(Owner);
}

// ---- Loading ------------------------------------------------------------------------------

int CXPLPage::LoadResources()
{
    // A collection whose parts failed to load stays in place, so a later call answers 0 here and
    // does not try the parts again.
    if (Resources != nullptr)
        return 0;
    CXPLResource* parent = nullptr;
    if (IXPLPageDocument* document = GetDocument())
        parent = document->GetPublicResources();
    else if (auto* document = dynamic_cast<CXPLDocument*>(Owner))
        parent = document->PublicResources;
    CUnicodeString folder;
    GetFileDirectory(PartPath, folder);
    Resources = new CXPLResourceCollection(this, folder, parent);
    Resources->Page = this;
    // A page without resource parts still gets a collection, which keeps the document's public
    // resources as its parent.
    if (PageRes == nullptr)
        return 0;
    // The segment the page's parts are stored under: the document's own
    // descriptor's, not a pending one's.
    CXPLSecurity* security = Context != nullptr ? Context->Security : nullptr;
    if (security != nullptr && security->IsProtected()) {
        // Both segment IDs are set before LoadParts, so that the collection has them when it
        // starts on the parts.
        const int64_t segment = security->GetSegmentIDOfPage(PageNumber);
        Resources->ReadSegmentID = segment;
        Resources->SegmentID = segment;
    }
    return EosSiteCode(Resources->LoadParts(PageRes), kXPLPageLoadResources);
}

void CXPLPage::BindContent()
{
    // Uses the Resources field directly: LoadLevel is still below 2 here, and
    // GetResourceCollection would enter Load again on this thread.
    CXPLResourceChainLookup lookup(Resources, Context);
    if (Content != nullptr)
        Content->ResolveResources(&lookup);
    if (Actions != nullptr)
        Actions->VisitOperations(&lookup);
    // Stopping takes precedence: when StopTimeLines is set, the nodes are not built here even if
    // the context is validating. Without a context neither happens.
    if (Context != nullptr && Context->StopTimeLines != 0)
        StopTimeLines();
    else if (Context != nullptr && Context->Validating)
        EnsureTimeLineNodes();
}

void CXPLPage::EnsureTimeLineNodes()
{
    if (TimeLine != nullptr)
        TimeLine->EnsureNodes();
    if (TimeLineEx != nullptr) {
        for (CXPLTimeLine* line : *TimeLineEx) {
            if (line != nullptr)
                line->EnsureNodes();
        }
    }
}

void CXPLPage::StopTimeLines()
{
    if (TimeLine != nullptr)
        TimeLine->Stop();
    if (TimeLineEx != nullptr) {
        for (CXPLTimeLine* line : *TimeLineEx) {
            if (line != nullptr)
                line->Stop();
        }
    }
}

int CXPLPage::Load(int32_t level)
{
    // Checked without the lock for pages already loaded, then again under it, since another thread
    // may have raised the level in between.
    if (LoadLevel >= level)
        return 0;
    // A second thread waits here and finds the level reached.
    std::lock_guard<std::recursive_mutex> loading(m_loadLock);
    if (LoadLevel >= level)
        return 0;
    if (LoadLevel == 0) {
        if (Context == nullptr)
            return kXPLPageLoadNoContext;
        Context->ParseLog.SetPartName(PartPath.GetBuffer());
        CXPLXMLElementParser* schema =
            Context->SchemaSet != nullptr ? Context->SchemaSet->GetPageSchema() : nullptr;
        if (schema == nullptr)
            return kXPLPageLoadNoSchema;
        int rc = 0;
        // Formats before the first one with pages bind no page names: their
        // page parts give empty pages.
        if (Context->Version >= kXPLVersion1_0) {
            CXPLParserSAXHandler handler(schema, static_cast<CXPLPage*>(this), &Context->ParseLog);
            // The page's part has the key of the segment that holds the page.
            rc = Context->ParsePart(PartPath, Context->GetPartCryptInfo(PageNumber, CUnicodeString(), 0),
                                    &handler, &handler);
        }
        // Only the generic failure 1 is replaced by the page's own code; a more specific code from
        // the context reaches the caller unchanged. LoadLevel is still 0 on this path.
        if (rc != 0) {
            ReleasePartContent();
            return rc == 1 ? kXPLPageLoadParse : rc;
        }
        if (Content == nullptr) {
            Content = new CXPLContent();
            Content->SetOwner(this);
        }
        // Runs only in the step from level 0, so each location is made absolute once.
        if (PageRes != nullptr) {
            CUnicodeString folder;
            GetFileDirectory(PartPath, folder);
            for (CUnicodeString& location : *PageRes)
                MakeAbsolutePath(location, folder);
        }
    }
    if (LoadLevel < 2 && level >= 2) {
        // Resources that fail to load or bind leave their units (and the
        // units the actions name) unbound; the page is still usable.
        LoadResources();
        BindContent();
    }
    // The level is published last, because other threads read it without the lock and take it as
    // proof that the work is done. Load(2) on a fresh page goes straight from 0 to 2. Load(3)
    // would record level 3 without any drawing, so callers that need that level go through
    // EnsureLoaded.
    if (LoadLevel < level)
        LoadLevel = level;
    return 0;
}

int CXPLPage::EnsureLoaded(int32_t level)
{
    if (LoadLevel >= level)
        return 0;
    if (level < 3)
        return Load(level);
    // Held across the whole preparing draw, so a second thread waits and then finds level 3. The
    // mutex must be recursive, as the drawing loads the page on this same thread.
    std::lock_guard<std::recursive_mutex> loading(m_loadLock);
    if (LoadLevel >= level)
        return 0;
    return Draw(nullptr, __DK_MATRIX{1, 0, 0, 1, 0, 0}, nullptr, nullptr);
}

void CXPLPage::SetTemplateIDs(const std::vector<int64_t>* ids, bool inherited)
{
    if (ids == nullptr)
        return;
    EnsureTemplateLists();
    *Template = *ids;
    // The resolved pages belonged to the old IDs. Until ResolveTemplates runs, GetTemplateCount
    // already counts the new IDs while GetTemplate gives null for each index.
    Templates->clear();
    TemplatesInherited = inherited;
}

int CXPLPage::EnsureTemplateLists()
{
    if (Templates == nullptr) {
        if (Template == nullptr)
            Template = new std::vector<int64_t>();
        Templates = new std::vector<CXPLTemplatePage*>();
    }
    return 1;
}

void CXPLPage::ResolveTemplates()
{
    if (Template == nullptr || PageNumber == 0)
        return;
    if (Templates == nullptr)
        Templates = new std::vector<CXPLTemplatePage*>();
    Templates->clear();
    IXPLPageDocument* document = GetDocument();
    // Keeps both lists aligned by index. With IDs 5, 9 and 12 where 9 names no template page,
    // Template becomes 5, 12 and Templates holds the two pages in that order. Without a document
    // all IDs are erased.
    for (auto id = Template->begin(); id != Template->end();) {
        CXPLTemplatePage* found = document != nullptr ? document->FindTemplatePage(*id) : nullptr;
        if (found != nullptr) {
            Templates->push_back(found);
            ++id;
        } else {
            // erase returns the following position, so the iterator is not advanced here; doing so
            // would skip an ID.
            id = Template->erase(id);
        }
    }
}

void CXPLPage::CollectPartLocations(std::vector<CUnicodeString>& paths)
{
    // May load the page to level 2. When that fails, only the page part's own path is added.
    if (CXPLResourceCollection* resources = GetResourceCollection())
        resources->AppendPartPaths(paths);
    paths.push_back(PartPath);
}

void CXPLPage::SetFlags(uint32_t bits, bool on)
{
    // With Flags at 5, switching bit 1 off leaves 4; the other bits are kept.
    Flags = on ? (Flags | bits) : (Flags & ~bits);
}

// ---- Queries ------------------------------------------------------------------------------

int64_t CXPLPage::GetPageID()
{
    IXPLPageDocument* document = GetDocument();
    return document != nullptr ? document->GetPageID(PageNumber) : 0;
}

float CXPLPage::GetOwnerScale()
{
    IXPLPageDocument* document = GetDocument();
    return document != nullptr ? document->GetUnitSize() : 0.1f;
}

int CXPLPage::GetPageArea(int32_t type, __DK_BOX* box)
{
    if (box == nullptr)
        return 5;
    // The sources are tried in order: the page's own box, its physical box for types 1 to 3, the
    // first template page that has a box of some type, then the document's default. A page with
    // only a physical box therefore answers type 2 with that box, while an unknown type such as 7
    // goes on to the templates and the document.
    if (const __DK_BOX* own = BoxOf(Area, type)) {
        *box = *own;
        return 0;
    }
    if (type >= 1 && type <= 3 && Area.PhysicalBox != nullptr) {
        *box = *Area.PhysicalBox;
        return 0;
    }
    if (Templates != nullptr) {
        for (CXPLTemplatePage* found : *Templates) {
            CXPLPage* page = found != nullptr ? found->Page : nullptr;
            // Skipping this page itself keeps the call below from recursing without end.
            if (page == nullptr || page == this || !HasAnyBox(page->Area))
                continue;
            // The first template with a box decides alone; if it fails, later templates are not
            // asked.
            return EosSiteCode(page->GetPageArea(type, box), kXPLPageAreaTemplate);
        }
    }
    IXPLPageDocument* document = GetDocument();
    if (document == nullptr)
        return kXPLPageAreaDocument;
    return EosSiteCode(document->GetDefaultPageArea(type, box), kXPLPageAreaDocument);
}

CXPLContent* CXPLPage::GetContent()
{
    // Level 3 can mean a full preparing draw, so the first call may be costly.
    if (EnsureLoaded(3) != 0)
        return nullptr;
    return Content;
}

CXPLResourceCollection* CXPLPage::GetResourceCollection()
{
    if (LoadLevel < 2 && Load(2) != 0)
        return nullptr;
    return Resources;
}

CXPLActions* CXPLPage::GetActions()
{
    if (LoadLevel < 2 && Load(2) != 0)
        return nullptr;
    return Actions;
}

uint32_t CXPLPage::GetTimeLineExCount()
{
    return TimeLineEx != nullptr ? static_cast<uint32_t>(TimeLineEx->size()) : 0;
}

CXPLTimeLine* CXPLPage::GetTimeLineEx(uint32_t index) const
{
    return TimeLineEx != nullptr && index < TimeLineEx->size() ? (*TimeLineEx)[index] : nullptr;
}

CXPLTimeLine* CXPLPage::FindTimeLine(int64_t id) const
{
    // 0 stands for no time line, so one whose ID is 0 cannot be found here.
    if (id == 0)
        return nullptr;
    if (TimeLine != nullptr && TimeLine->ID == id)
        return TimeLine;
    if (TimeLineEx != nullptr) {
        for (CXPLTimeLine* line : *TimeLineEx) {
            if (line->ID == id)
                return line;
        }
    }
    return nullptr;
}

uint32_t CXPLPage::GetTemplateCount()
{
    return Template != nullptr ? static_cast<uint32_t>(Template->size()) : 0;
}

CXPLTemplatePage* CXPLPage::GetTemplate(uint32_t index) const
{
    return Templates != nullptr && index < Templates->size() ? (*Templates)[index] : nullptr;
}

int CXPLPage::Render(void* request, IXPLDrawCallback* callback)
{
    IXPLPageDocument* document = GetDocument();
    return document != nullptr ? document->RenderPage(PageNumber, request, callback) : 1;
}

int CXPLPage::RenderWithOptions(void* request, const void* options)
{
    IXPLPageDocument* document = GetDocument();
    return document != nullptr ? document->RenderPageWithOptions(PageNumber, request, options) : 1;
}

int CXPLPage::GetFontInfos(__XEK_FONTINFO** infos, uint32_t* count)
{
    if (infos == nullptr || count == nullptr)
        return 5;
    *infos = nullptr;
    *count = 0;
    // The page's lock comes before the load lock that Load takes, as the lock order demands. The
    // outputs are already cleared, so a failed load or a page without resources leaves the caller
    // an empty list.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (LoadLevel < 2 && Load(2) != 0)
        return kXPLPageFontInfos;
    if (Resources == nullptr)
        return 0;
    const int rc = Resources->GetFontInfos(infos, count);
    return rc == 1 ? kXPLPageFontInfos : rc;
}

void CXPLPage::FreeFontInfos(__XEK_FONTINFO* infos, uint32_t count)
{
    CXPLResourceCollection::FreeFontInfos(infos, count);
}

void CXPLPage::ReleaseCachedData()
{
    // Neither the parsed content nor LoadLevel changes, so later queries need no new parse. A
    // distiller handed out earlier dies here and must be requested again through QueryInterface.
    FreeInfoLists();
    FreeTextCaches();
    delete m_distiller;
    m_distiller = nullptr;
}
