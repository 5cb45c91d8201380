/*
 * Reads the root object of a parsed PDF and serves its pages on demand. Load settles the page
 * count, sizes one slot and two box entries per page and prepares the tree; no page is asked for
 * until GetPage needs it. A linearized file first tries its first-object table, and the page tree
 * is the fallback; CreatePage puts the new page in its slot and caches its boxes. Lookups by box
 * or object number go through GetPage, so they can create pages. Clear undoes Load and runs before
 * each new Load and at destruction.
 */
#include "pdf/document/DLCatalog.h"

#include "pdf/annotations/DLFormFields.h"
#include "pdf/document/DLNameTree.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLOutline.h"
#include "pdf/document/DLPage.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>

CDLCatalog::CDLCatalog(CDLDoc* document) : m_document(document) {}

CDLCatalog::~CDLCatalog() { Clear(); }

int32_t CDLCatalog::Load(CPDFParser* parser)
{
    Clear();
    m_parser = parser;
    m_catalog = parser->GetObject(parser->GetRootNumber(), parser->GetRootGeneration());
    const COLDict* catalog = DLDictOf(m_catalog);
    const CDPKObjectHandle pages = catalog ? catalog->Get("Pages") : CDPKObjectHandle();
    const COLDict* pagesDict = DLDictOf(pages);
    // The linearized count takes precedence: "Count" is then not read at all, and a missing
    // "Pages" dictionary does not refuse the file.
    const bool linearized = parser->IsLinearized() && parser->GetLinearizedPageCount() > 0;
    int64_t count = 0;
    if (linearized) {
        count = parser->GetLinearizedPageCount();
    } else if (pagesDict) {
        const CDPKObjectHandle declared = pagesDict->Get("Count");
        // A "Count" that is not an integer clears the local pointer, which makes isCatalog false
        // below and ends the load with 0.
        if (declared.IsInteger())
            count = declared.GetInteger();
        else
            catalog = nullptr;
    }
    // A catalogue without a Type (damage other readers forgive) is taken
    // for one; a dictionary of another Type is not.
    const bool isCatalog = catalog && (DLHasType(catalog, "Catalog") || !catalog->Get("Type").IsName());
    if (!isCatalog || (!linearized && !pagesDict)) {
        m_catalog = CDPKObjectHandle();
        return 0;
    }
    // Every page is an object of the file: a larger count only sizes tables.
    m_pageCount = static_cast<int32_t>(std::clamp<int64_t>(count, 0, parser->GetSize()));
    // The three tables share the length m_pageCount, so one range check on an index covers them
    // all. A "Count" of -3 gives 0 pages and empty tables.
    m_pages.assign(static_cast<size_t>(m_pageCount), nullptr);
    m_displayBoxes.assign(static_cast<size_t>(m_pageCount), std::nullopt);
    m_mediaBoxes.assign(static_cast<size_t>(m_pageCount), std::nullopt);

    m_pageTree = std::make_unique<CDLPageTree>();
    if (pagesDict) {
        // The root's number is entered before Init, so a later EnterNode for a node that leads
        // back to the root returns false.
        if (pages.GetObject() && pages.GetObject()->IsIndirect())
            EnterNode(pages.GetObject()->GetObjectNumber());
        // A tree that fails to initialise is replaced by a fresh one and the load goes on;
        // m_pageTree stays non-null.
        if (!m_pageTree->Init(parser, this, pages, nullptr, nullptr, 0, 0))
            m_pageTree = std::make_unique<CDLPageTree>();
    }

    const CDPKObjectHandle dests = catalog->Get("Dests");
    if (DLDictOf(dests))
        m_destinations = dests;
    if (const COLDict* names = DLDictOf(catalog->Get("Names"))) {
        const CDPKObjectHandle tree = names->Get("Dests");
        if (DLDictOf(tree))
            m_nameTree = std::make_unique<CDLNameTree>(tree);
    }
    if (const COLDict* uri = DLDictOf(catalog->Get("URI"))) {
        const CDPKObjectHandle base = uri->Get("Base");
        if (base.GetKind() == kOLKindString + 1) {
            const auto* text = static_cast<COLString*>(base.GetObject());
            // Copied by length, so a zero byte inside the string does not cut the base short.
            m_uriBase.assign(reinterpret_cast<const char*>(text->GetBytes()), static_cast<size_t>(text->GetLength()));
        }
    }
    const CDPKObjectHandle outlines = catalog->Get("Outlines");
    if (DLDictOf(outlines)) {
        m_outline = new CDLOutline();
        // The catalogue takes its reference before Load, so the failure path gives it back with
        // Release, just as Clear does.
        m_outline->AddRef();
        if (!m_outline->Load(parser, outlines, this)) {
            m_outline->Release();
            m_outline = nullptr;
        }
    }
    DLCollectFormFields(m_formFields, catalog->Get("AcroForm"));
    return 1;
}

void CDLCatalog::Clear()
{
    // A page being released empties its own slot.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (CDLPage* page = m_pages[i])
            page->ReleaseAtClose();
    }
    // The slots and the count may go only after the loop: ForgetPage checks its index against
    // m_pageCount and then writes into m_pages.
    m_pages.clear();
    m_pageCount = 0;
    m_displayBoxes.clear();
    m_mediaBoxes.clear();
    m_formFields.clear();
    m_destinations = CDPKObjectHandle();
    m_nameTree.reset();
    if (m_outline) {
        m_outline->Release();
        m_outline = nullptr;
    }
    m_pageTree.reset();
    m_pageMap.clear();
    m_enteredNodes.clear();
    m_uriBase.clear();
    m_catalog = CDPKObjectHandle();
}

bool CDLCatalog::IsLinearized() const
{
    return m_parser && m_parser->IsLinearized() && m_parser->GetLinearizedPageCount() > 0;
}

CDLPage* CDLCatalog::FindLoadedPage(int32_t index) const
{
    return index >= 0 && index < m_pageCount ? m_pages[static_cast<size_t>(index)] : nullptr;
}

// The cached boxes stay when a page goes, so GetDisplayBox and GetMediaBox still answer without
// making it again.
void CDLCatalog::ForgetPage(int32_t index)
{
    if (index >= 0 && index < m_pageCount)
        m_pages[static_cast<size_t>(index)] = nullptr;
}

CDLPage* CDLCatalog::GetPage(int32_t index)
{
    if (index < 0 || index >= m_pageCount)
        return nullptr;
    CDLPage* page = FindLoadedPage(index);
    if (!page && IsLinearized())
        page = CreateLinearizedPage(index);
    if (!page && m_pageTree) {
        // The result is not taken from FindPage: a page it makes through CreatePage lands in the
        // slot, which is read again here.
        m_pageTree->FindPage(index);
        page = FindLoadedPage(index);
    }
    if (page)
        page->EnsureAttributes();
    return page;
}

CDLPage* CDLCatalog::CreateLinearizedPage(int32_t index)
{
    const int32_t* firstObjects = m_parser->GetFirstObjectTable();
    if (!firstObjects || index >= m_parser->GetLinearizedPageCount())
        return nullptr;
    const CDPKObjectHandle page = m_parser->GetObject(firstObjects[index], 0);
    const COLDict* dict = DLDictOf(page);
    if (!DLIsPageNode(dict))
        return nullptr;
    // The page inherits from its own Parent chain, read from the root down.
    std::vector<CDPKObjectHandle> chain;
    // The depth limit also ends a "Parent" chain that loops back on itself.
    for (CDPKObjectHandle parent = dict->Get("Parent");
         DLDictOf(parent) && chain.size() < static_cast<size_t>(CDLPageTree::kMaxDepth);
         parent = DLDictOf(parent)->Get("Parent"))
        chain.push_back(parent);
    CDLPageAttributes inherited;
    // The chain was gathered from the nearest parent up. With node A under root B it holds A, B;
    // the reverse walk takes B first, then A with B's attributes as its parent.
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        CDLPageAttributes below;
        below.Init(&inherited, *node);
        inherited = below;
    }
    return CreatePage(index, page, &inherited);
}

CDLPage* CDLCatalog::CreatePage(int32_t index, const CDPKObjectHandle& dict, const CDLPageAttributes* inherited)
{
    // An occupied slot gives null, not the existing page, so a page is never replaced while it is
    // loaded; callers wanting that page use FindLoadedPage.
    if (index < 0 || index >= m_pageCount || m_pages[static_cast<size_t>(index)])
        return nullptr;
    auto* page = new CDLPage(m_parser, m_document, this, dict, inherited, index);
    m_pages[static_cast<size_t>(index)] = page;
    page->EnsureAttributes();
    DPKBox box;
    page->GetBox(kDPKBoxPageSize, &box);
    m_displayBoxes[static_cast<size_t>(index)] = box;
    page->GetBox(kDPKBoxMediaInView, &box);
    m_mediaBoxes[static_cast<size_t>(index)] = box;
    return page;
}

// The pointer leads into the catalogue's own table and is valid until the next Clear or Load.
const DPKBox* CDLCatalog::GetDisplayBox(int32_t index)
{
    if (index < 0 || index >= m_pageCount)
        return nullptr;
    if (!m_displayBoxes[static_cast<size_t>(index)])
        GetPage(index);
    const auto& box = m_displayBoxes[static_cast<size_t>(index)];
    return box ? &*box : nullptr;
}

const DPKBox* CDLCatalog::GetMediaBox(int32_t index)
{
    if (index < 0 || index >= m_pageCount)
        return nullptr;
    if (!m_mediaBoxes[static_cast<size_t>(index)])
        GetPage(index);
    const auto& box = m_mediaBoxes[static_cast<size_t>(index)];
    return box ? &*box : nullptr;
}

int32_t CDLCatalog::FindPageIndex(int32_t number, int32_t /*generation*/)
{
    // The map is filled by the first lookup that finds it empty, which walks all indexes and may
    // make every page. If object 12 serves indexes 2 and 5, the answer is 2. The generation plays
    // no part.
    if (m_pageMap.empty()) {
        for (int32_t index = 0; index < m_pageCount; ++index) {
            const CDLPage* page = GetPage(index);
            int32_t pageNumber = -1;
            int32_t pageGeneration = 0;
            if (page && page->GetObjectRef(&pageNumber, &pageGeneration) && pageNumber >= 0)
                MapPage(pageNumber, index);
        }
    }
    const auto found = m_pageMap.find(number);
    return found == m_pageMap.end() ? -1 : found->second;
}

CDPKObjectHandle CDLCatalog::LookupDestination(const std::string& name) const
{
    if (const COLDict* dests = DLDictOf(m_destinations)) {
        CDPKObjectHandle found = dests->Get(name.c_str());
        // A name whose entry holds no value is not final: the search goes on in the name tree.
        if (found.HasValue())
            return found;
    }
    if (m_nameTree && DLDictOf(m_nameTree->GetRoot()))
        return m_nameTree->Lookup(name);
    return CDPKObjectHandle();
}
