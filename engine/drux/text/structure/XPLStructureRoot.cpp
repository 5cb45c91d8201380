/*
 * Keeps one document's structure: it starts the paragraph source, attaches the style table and
 * hands out paragraphs with their display pieces built. Load starts the source before it looks at
 * the styles path, and GetParagraph then passes each fetched paragraph through a recency cache
 * whose trim can unload older ones. The cache, the current page and the paragraphs share the same
 * pieces, so operations that drop pieces or relist paragraphs also forget the page. Reading the
 * part goes through PrepareRead, ReadPart and a list of running handlers that FinishParse can
 * close early. Some methods take the write lock themselves, while ResetLayout, Refresh and
 * GetParagraph leave it to their caller.
 */
#include "drux/text/structure/XPLStructureRoot.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/text/flow/XPLPiece.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureAutoBuilder.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureView.h"
#include "foundation/EosFile.h"

#include <algorithm>
#include <new>

namespace {

// The smallest budget of the cache of built paragraphs, in elements.
constexpr uint64_t kRootCacheFloor = 65536;

}  // namespace

CXPLStyleTable* XPLContextStyleTable(const CXPLDocContext* context)
{
    if (context == nullptr || context->StructureRoot == nullptr)
        return nullptr;
    return context->StructureRoot->StyleTable;
}

// ---- Life --------------------------------------------------------------------------------------

CXPLStructureRoot::CXPLStructureRoot()
{
    // Parser stays null here and Mode stays 0, so Load answers kXPLRootNoSource until
    // SetStructureParser gives a source, and then still wants a part path.
    EosRWLockCreate(&Lock);
}

// Parser is only an alias of the source that the unique_ptr owns. A mode other than 0 or 1 makes
// no source at all, which Load later reports as kXPLRootNoSource. Styles is still empty in mode 1,
// so the table is made without a part path.
CXPLStructureRoot::CXPLStructureRoot(CXPLDocument* document, int32_t mode, const CUnicodeString& partPath)
    : PartPath(partPath), Mode(mode), Document(document)
{
    EosRWLockCreate(&Lock);
    if (document != nullptr)
        SetOwner(document);
    if (mode == 0) {
        OwnSource = std::make_unique<CXPLStructureParser>();
        Parser = OwnSource.get();
    } else if (mode == 1) {
        // The built structure styles its text in a table of its own, which
        // no part holds; its paragraphs carry their styles themselves.
        StyleTable = new CXPLStyleTable(this, Styles);
        OwnBuilder = std::make_unique<CXPLStructureAutoBuilder>(StyleTable);
        Parser = OwnBuilder.get();
    }
}

CXPLStructureRoot::~CXPLStructureRoot()
{
    // The view's pagination thread stops first: it reads the source, the
    // stories' paragraphs and their pieces.
    delete View.exchange(nullptr);
    // Then the parse thread: it fills the stories.
    Parser = nullptr;
    // At most one of the two sources exists. One set through SetStructureParser belongs to its
    // caller and is only let go by the null above.
    OwnSource.reset();
    OwnBuilder.reset();
    // Paragraphs that go leave the cache on their own; it is emptied first
    // so that none is asked to unload while the stories go.
    Cache.Clear();
    // Each slot is nulled as soon as its story is deleted, so the list holds no dangling pointer
    // while the remaining stories are destroyed.
    for (CXPLStory*& story : Stories) {
        delete story;
        story = nullptr;
    }
    Stories.clear();
    // The auto builder was made over this table, so the table may go only after OwnBuilder has
    // been reset.
    delete StyleTable;
    StyleTable = nullptr;
    delete Engine;
    Engine = nullptr;
    // The context may point to another root by now; only a pointer to this one is cleared.
    if (Context != nullptr && Context->StructureRoot == this)
        Context->StructureRoot = nullptr;
    EosRWLockDestroy(&Lock);
}

CXPLEditorObject* CXPLStructureRoot::GetEditor()
{
    return EnsureEditor<CXPLStructureRootEditor>(this);
}

void* CXPLStructureRoot::QueryInterface(int32_t identifier)
{
    // The result is an untyped pointer, and with several base classes each face can have a
    // different address. Every case therefore casts to the exact type first, and the caller must
    // cast back to that same type.
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLStructureRoot*>(this);
    case kXEKIIDStructureDoc:
        return static_cast<IXEKStructureDoc*>(this);
    case kXEKIIDStructureDocEditor: {
        auto* editor = static_cast<CXPLStructureRootEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKStructureDocEditor*>(editor) : nullptr;
    }
    // The first request makes the view and takes the write lock inside GetStructureView.
    case kXEKIIDStructureView: {
        CXPLStructureView* view = GetStructureView();
        return view != nullptr ? static_cast<IXEKStructureView*>(view) : nullptr;
    }
    default:
        return nullptr;
    }
}

// ---- Loading -----------------------------------------------------------------------------------

int CXPLStructureRoot::Load()
{
    if (Loaded)
        return LoadResult;
    // Set before the work starts: a call that comes back in while LoadOnce runs gets the initial 0
    // instead of starting the source twice. A failure is kept as well, so Load does not try again.
    Loaded = true;
    LoadResult = LoadOnce();
    return LoadResult;
}

int CXPLStructureRoot::LoadOnce()
{
    if (Parser == nullptr)
        return kXPLRootNoSource;
    if (Mode == 0 && PartPath.IsEmpty())
        return kXPLRootNoPart;
    const int rc = Parser->Start(this);
    // A plain 1 from the source is replaced by the root's own code, and other codes pass through:
    // 1 becomes 21450127, while 8 stays 8. AutoBuild does the same with its code.
    if (rc != 0)
        return rc == 1 ? kXPLRootStart : rc;
    // The constructor already made the table of the built structure, so there is no styles part to
    // locate or read.
    if (Mode == 1)
        return StyleTable != nullptr ? 0 : 8;
    if (Styles.IsEmpty()) {
        // No styles part named: the editor makes one with a new part when
        // editing is granted; otherwise the text takes default styles from
        // a table of no part, and nothing counts as changed.
        if (auto* editor = static_cast<CXPLStructureRootEditor*>(GetEditor()))
            editor->GetOrCreateStyleTable();
        if (StyleTable == nullptr)
            StyleTable = new CXPLStyleTable(this, CUnicodeString());
        return 0;
    }
    CUnicodeString folder(L"/");
    GetFileDirectory(PartPath, folder);
    // Styles is rewritten in place, so from here on CollectPartLocations reports the absolute path
    // and not the one the structure part gave.
    MakeAbsolutePath(Styles, folder);
    delete StyleTable;
    StyleTable = new CXPLStyleTable(this, Styles);
    // The table is replaced rather than kept after a failed read, since it could hold some of the
    // styles. The new one has the same path but is not loaded.
    if (StyleTable->Load() != 0) {
        // A missing or damaged styles part gives the default styles.
        delete StyleTable;
        StyleTable = new CXPLStyleTable(this, Styles);
    }
    return 0;
}

int CXPLStructureRoot::AutoBuild()
{
    if (Parser == nullptr)
        return kXPLRootAutoBuildNoSource;
    // The holder lives only for this call. A root without a document passes null to the source.
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    const int rc = Parser->PrepareAll(holder.get());
    if (rc != 0)
        return rc == 1 ? kXPLRootAutoBuild : rc;
    return 0;
}

std::unique_ptr<CXPLPageHolder> CXPLStructureRoot::MakePageHolder() const
{
    if (Document == nullptr)
        return nullptr;
    return std::make_unique<CXPLPageHolder>(Document);
}

// The order is fetch, trim, build, touch. Trimming comes before the build, so the new paragraph's
// pieces are not yet counted, and the cache can stand above its budget by that one paragraph until
// the next call.
IXPLParagraph* CXPLStructureRoot::GetParagraph(CXPLPageHolder* pageHolder, uint32_t index)
{
    // Built paragraphs cannot make their pieces again once they dropped
    // them: they stay out of the cache, whose trim would empty them for
    // good. The builder keeps them whole for the structure's life.
    const bool cached = Mode != 1;
    IXPLParagraph* paragraph = Parser != nullptr ? Parser->GetParagraph(index) : nullptr;
    if (cached) {
        // The paragraph asked for stays out of the trim and comes back below
        // as the most recent: one larger than the budget was otherwise
        // unloaded only to be built again at once, at every question about it.
        Cache.Forget(paragraph);
        Cache.Trim(GetCacheBudget());
        // The current page draws from its paragraphs' pieces: when the trim
        // unloaded one of them, the page is forgotten.
        for (IXPLParagraph* shown : m_layoutParagraphs) {
            // Null pieces are the sign that the trim unloaded this paragraph. The loop ends at
            // once, because the list it walks belongs to the page that was just forgotten.
            if (shown->GetDispPieces() == nullptr) {
                ForgetCurrentPage();
                break;
            }
        }
    }
    if (paragraph == nullptr)
        return nullptr;
    paragraph->BuildDispPieces(pageHolder, BuildFlag);
    if (cached)
        Cache.Touch(paragraph);
    return paragraph;
}

uint64_t CXPLStructureRoot::GetCacheBudget() const
{
    // The count is widened to 64 bits before it is doubled, so 3,000,000,000 elements give
    // 6,000,000,000 without wrapping. With 50,000 and 3,000 elements the budget is 100,000; with
    // 10,000 as the larger, 20,000 is raised to the floor of 65,536.
    return std::max<uint64_t>(2 * static_cast<uint64_t>(std::max(PieceElements, PageElements)), kRootCacheFloor);
}

// ---- Operations of the structure as a whole -------------------------------------------------------

bool CXPLStructureRoot::IsEmpty()
{
    return Parser == nullptr || Parser->IsEmpty();
}

int CXPLStructureRoot::Reset()
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    ResetLayout();
    return 0;
}

void CXPLStructureRoot::SetBuildFlag(bool flag)
{
    if (flag == BuildFlag)
        return;
    // Pieces built so far were made with the old flag, so storing the new one and dropping them
    // happen under one lock.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    BuildFlag = flag;
    ResetLayout();
}

uint32_t CXPLStructureRoot::GetStoryCount()
{
    if (Parser == nullptr || Parser->PrepareAll(nullptr) != 0)
        return 0;
    return static_cast<uint32_t>(Stories.size());
}

CXPLStory* CXPLStructureRoot::GetStory(uint32_t index)
{
    if (Parser == nullptr || Parser->PrepareAll(nullptr) != 0)
        return nullptr;
    return index < Stories.size() ? Stories[index] : nullptr;
}

int CXPLStructureRoot::GetOutline(XEK_OUTLINEENTRY** entries, int32_t* count)
{
    // Past this check both outputs are cleared before anything can fail, so a caller that gets a
    // later error code still sees a null array and a count of 0.
    if (entries == nullptr || count == nullptr)
        return 5;
    *entries = nullptr;
    *count = 0;
    if (Mode == 1)
        return kXPLRootNoOutline;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Parser != nullptr) {
        const int rc = Parser->PrepareAll(nullptr);
        if (rc != 0)
            return rc;
    }
    std::vector<XEK_OUTLINEENTRY> list;
    for (const CXPLStory* story : Stories)
        story->AppendOutlineEntries(list);
    if (list.empty())
        return 0;
    // Allocated with new[] because FreeOutline gives it back with delete[]. Running out of memory
    // becomes code 8 instead of an exception.
    auto* array = new (std::nothrow) XEK_OUTLINEENTRY[list.size()];
    if (array == nullptr)
        return 8;
    std::copy(list.begin(), list.end(), array);
    *entries = array;
    *count = static_cast<int32_t>(list.size());
    return 0;
}

bool CXPLStructureRoot::IsComplete()
{
    if (Parser != nullptr)
        Parser->PrepareAll(nullptr);
    if (Stories.empty())
        return true;
    if (Styles.IsEmpty())
        return false;
    return std::all_of(Stories.begin(), Stories.end(), [](const CXPLStory* story) { return story->IsComplete(); });
}

// ---- Services of the structure --------------------------------------------------------------------

void CXPLStructureRoot::ResetLayout()
{
    // The page goes first, since it holds plain pointers to pieces that the steps below free. The
    // caller holds the write lock, as Reset, SetBuildFlag and RebuildStructure do.
    ForgetCurrentPage();
    Cache.Clear();
    if (Parser == nullptr)
        return;
    if (Mode == 1) {
        // The builder makes its paragraphs and their styles again.
        if (StyleTable != nullptr)
            StyleTable->RemoveAllStyles();
        if (OwnBuilder != nullptr)
            OwnBuilder->Reset();
        else
            Parser->Rebuild();
        return;
    }
    const uint32_t count = Parser->GetCount();
    // Emptying the cache is not enough: FindParagraphIndex builds pieces without touching the
    // cache, so every paragraph listed so far is asked to free its own.
    for (uint32_t i = 0; i < count; ++i) {
        if (IXPLParagraph* paragraph = Parser->GetParagraph(i))
            paragraph->FreeDispPieces();
    }
}

// The view is looked up directly and not through GetStructureView, so a rebuild does not create
// one merely to refresh it.
int CXPLStructureRoot::RebuildStructure()
{
    {
        CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
        ResetLayout();
    }
    // The view's pages were made of the paragraphs as they were; its
    // thread is stopped without the lock held, since it takes the lock.
    if (CXPLStructureView* view = View.load())
        view->Refresh();
    return 0;
}

void CXPLStructureRoot::CollectPartLocations(std::vector<CUnicodeString>& paths) const
{
    if (!Styles.IsEmpty())
        paths.push_back(Styles);
    if (StyleTable != nullptr)
        StyleTable->CollectPartPaths(paths);
}

int CXPLStructureRoot::FindParagraphIndex(CXPLParagraph* paragraph, CXPLPageHolder* build, uint32_t& index)
{
    if (Mode == 1 || Parser == nullptr)
        return 1;
    if (paragraph == nullptr)
        return 5;
    // Preparing one index at a time reads the part only as far as the match. The first index that
    // cannot be prepared ends the search, and `index` is left unchanged when nothing is found.
    for (uint32_t i = 0; Parser->Prepare(i, nullptr) == 0; ++i) {
        if (Parser->GetParagraph(i) != paragraph)
            continue;
        if (build != nullptr)
            paragraph->BuildDispPieces(build, BuildFlag);
        index = i;
        return 0;
    }
    return 1;
}

// The cache and the page's list hold plain pointers, so this must run while the paragraph still
// exists.
void CXPLStructureRoot::ForgetParagraph(IXPLParagraph* paragraph)
{
    Cache.Forget(paragraph);
    if (std::find(m_layoutParagraphs.begin(), m_layoutParagraphs.end(), paragraph) != m_layoutParagraphs.end())
        ForgetCurrentPage();
}

// Unlike ResetLayout, this leaves the style table alone in both modes and does not walk the
// paragraphs to free their pieces; it has the source list them again.
int CXPLStructureRoot::Refresh()
{
    ForgetCurrentPage();
    Cache.Clear();
    if (Parser != nullptr)
        Parser->Rebuild();
    return 0;
}

int CXPLStructureRoot::CollectPageComponents(int64_t pageID, std::vector<CXPLFragmentComponent*>& components)
{
    if (Mode == 1)
        return kXPLRootNoPageComponents;
    const auto [first, last] = m_pageComponents.equal_range(pageID);
    for (auto it = first; it != last; ++it)
        components.push_back(it->second);
    // Without a source only recorded components count. The test covers the whole map, so a page
    // with none of its own still gives 0 when another page has some.
    if (Parser == nullptr)
        return m_pageComponents.empty() ? kXPLRootNoPageComponents : 0;
    const int rc = AutoBuild();
    if (rc != 0)
        return rc;
    // Marks where the fragments' pieces begin. Duplicates are looked for only before this mark:
    // with 3 recorded components, each piece found is compared with those 3 and not with other
    // found pieces. Entries the caller already had in the vector lie before the mark too.
    const size_t recorded = components.size();
    const uint32_t count = Parser->GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        auto* paragraph = dynamic_cast<CXPLParagraph*>(Parser->GetParagraph(i));
        if (paragraph == nullptr)
            continue;
        for (CXPLFragment* fragment : paragraph->Fragments) {
            if (fragment == nullptr || fragment->PageID != pageID)
                continue;
            for (CXPLFragmentComponent* component : fragment->Components) {
                if (component == nullptr || component->GetComponentKind() != kXPLComponentPiece)
                    continue;
                // Computed anew for each component, because push_back may move the vector's
                // storage and invalidate earlier iterators.
                const auto end = components.begin() + static_cast<std::ptrdiff_t>(recorded);
                if (std::find(components.begin(), end, component) == end)
                    components.push_back(component);
            }
        }
    }
    return 0;
}

// The same pair added twice is kept twice and collected twice. The pointer is not owned, so a
// component must be taken out with RemovePageComponent before it is destroyed.
void CXPLStructureRoot::AddPageComponent(int64_t pageID, CXPLFragmentComponent* component)
{
    if (component != nullptr)
        m_pageComponents.emplace(pageID, component);
}

void CXPLStructureRoot::RemovePageComponent(CXPLFragmentComponent* component)
{
    // The map is ordered by page ID, so finding a component means walking all of it, and it is
    // removed from every page it was recorded for. erase already returns the next entry, hence no
    // step forward in that branch.
    for (auto it = m_pageComponents.begin(); it != m_pageComponents.end();) {
        if (it->second == component)
            it = m_pageComponents.erase(it);
        else
            ++it;
    }
}

// ---- Reading the part --------------------------------------------------------------------------------

int CXPLStructureRoot::PrepareRead()
{
    // The bytes are stored even when the read fails. ReadPart then finds a pending part without a
    // Reader and reports the failure instead of reading the package again.
    if (Context == nullptr || PartPath.IsEmpty())
        return 5;
    auto part = std::make_unique<XPLPartBytes>();
    const int rc = Context->ReadPartForParse(PartPath, Context->GetDocumentCryptInfo(), *part);
    m_pendingPart = std::move(part);
    return rc;
}

int CXPLStructureRoot::ReadPart()
{
    if (Context == nullptr || PartPath.IsEmpty())
        return 5;
    CXPLXMLElementParser* schema = Context->SchemaSet != nullptr ? Context->SchemaSet->GetStructureSchema() : nullptr;
    if (schema == nullptr)
        return kXPLRootNoSchema;
    // Moving the bytes out empties m_pendingPart, so they serve one parse and a later ReadPart
    // reads the part afresh. The schema is checked before this, so a missing one leaves the
    // pending bytes in place.
    std::unique_ptr<XPLPartBytes> part = std::move(m_pendingPart);
    if (part == nullptr) {
        part = std::make_unique<XPLPartBytes>();
        const int rc = Context->ReadPartForParse(PartPath, Context->GetDocumentCryptInfo(), *part);
        if (rc != 0)
            return rc;
    } else if (part->Reader == nullptr) {
        // The read ahead failed: the part is missing or cannot be decoded.
        return kXPLContextParseOpen;
    }
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
    // The handler lives on this stack frame and is listed only while the parse runs, which is when
    // FinishParse can reach it. EndReading must follow before the return, or the list would keep a
    // dangling pointer.
    BeginReading(&handler);
    const int rc = Context->ParsePartBytes(*part, &handler, &handler);
    EndReading(&handler);
    return rc;
}

int CXPLStructureRoot::FinishParse()
{
    // Walked from the back so that the innermost part closes its elements before the part that
    // contains it. The walk holds iterators, so m_reading must not change until it ends.
    for (auto it = m_reading.rbegin(); it != m_reading.rend(); ++it)
        (*it)->Finish();
    return 0;
}

void CXPLStructureRoot::BeginReading(CXPLParserSAXHandler* handler)
{
    if (handler != nullptr)
        m_reading.push_back(handler);
}

void CXPLStructureRoot::EndReading(CXPLParserSAXHandler* handler)
{
    m_reading.erase(std::remove(m_reading.begin(), m_reading.end(), handler), m_reading.end());
}

const CXPLPieceStyle* CXPLStructureRoot::FindStyle(int64_t id) const
{
    return StyleTable != nullptr ? StyleTable->FindStyle(id) : nullptr;
}

CUnicodeString CXPLStructureRoot::GetBaseLocation() const
{
    if (!BaseLocation.IsEmpty())
        return BaseLocation;
    // The folder starts as the package root, which is the answer when neither a base location nor
    // a part path is set.
    CUnicodeString folder(L"/");
    if (!PartPath.IsEmpty())
        GetFileDirectory(PartPath, folder);
    return folder;
}

CXPLStructureView* CXPLStructureRoot::GetStructureView()
{
    if (CXPLStructureView* view = View.load())
        return view;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // Checked again under the lock, since another thread may have made the view after the unlocked
    // look above. If the allocation fails, null is stored and the next request tries again.
    if (View.load() == nullptr)
        View.store(new (std::nothrow) CXPLStructureView(this));
    return View.load();
}

CXPLFlowLayoutEngine* CXPLStructureRoot::GetLayoutEngine()
{
    // The engine receives the Context set at the time of this first call and is kept until the
    // root goes, so a Context assigned later does not reach it from here.
    if (Engine == nullptr)
        Engine = new CXPLFlowLayoutEngine(Context);
    return Engine;
}
