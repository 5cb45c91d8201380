/*
 * Maps page indexes to page dictionaries, making page objects only on request. Init fixes a node's
 * index range and scans its kids, which records each page's reference and builds the subtrees
 * below. FindPage then goes to the deepest subtree for an index, tries the recorded reference, and
 * walks the kids again only if that fails. The catalogue is shared by all nodes: it knows the
 * loaded pages and the nodes already entered.
 */
#include "pdf/document/DLPageTree.h"

#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>

bool CDLPageTree::Init(CPDFParser* parser, CDLCatalog* catalog, const CDPKObjectHandle& node, CDLPageTree* parent,
                       const CDLPageAttributes* parentAttributes, int32_t first, int32_t depth)
{
    m_attributes.Init(parentAttributes, node);
    m_node = node;
    m_parser = parser;
    m_parent = parent;
    m_catalog = catalog;
    m_first = first;
    m_depth = depth;
    const COLDict* dict = DLDictOf(node);
    if (!dict)
        return true;
    const CDPKObjectHandle count = dict->Get("Count");
    if (!count.IsInteger())
        return false;
    // A Count larger than the pages the catalogue holds from here on would
    // only size tables for pages that cannot exist.
    const int64_t available = int64_t(catalog->GetPageCount()) - first;
    // With 10 pages in the catalogue, first 8 and Count 5, two pages are left and m_last becomes
    // 9. A Count of zero or less gives m_last = first - 1, an empty range that the walk and the
    // lookups pass over.
    const int64_t pages = std::clamp<int64_t>(count.GetInteger(), 0, std::max<int64_t>(available, 0));
    m_last = static_cast<int32_t>(first + pages - 1);
    m_pages.assign(static_cast<size_t>(pages), PageRef());
    // The result is dropped on purpose of range: one bad kid does not make this node fail, and the
    // pages recorded stay reachable.
    ScanKids(m_last);
    return true;
}

bool CDLPageTree::Walk(int32_t limit, bool makePages)
{
    const COLDict* dict = DLDictOf(m_node);
    const CDPKObjectHandle kidsHandle = dict ? dict->Get("Kids") : CDPKObjectHandle();
    if (kidsHandle.GetKind() != kOLKindArray + 1)
        return false;
    const auto* kids = static_cast<COLArray*>(kidsHandle.GetObject());
    const int32_t count = kids->GetCount();
    if (m_kids.size() < static_cast<size_t>(count))
        m_kids.resize(static_cast<size_t>(count));
    bool ok = true;
    int32_t index = m_first;
    // The test against m_last also keeps the m_pages subscript below in range when Kids lists more
    // pages than Count allows.
    for (int32_t i = 0; i < count && index <= m_last; ++i) {
        // A subtree from an earlier walk is stepped over whole. Building it again would fail, as
        // its node already counts as entered.
        if (CDLPageTree* subtree = m_kids[static_cast<size_t>(i)].get()) {
            index = subtree->m_last + 1;
            if (subtree->m_last >= limit)
                break;
            continue;
        }
        // The entry as stored still shows whether it is a reference, whose number is recorded; the
        // other handle is used to read the dictionary.
        const CDPKObjectHandle stored = kids->GetAtDirect(i);
        const CDPKObjectHandle kid = kids->GetAt(i);
        const COLDict* kidDict = DLDictOf(kid);
        if (!kidDict)
            continue;
        if (DLIsPageNode(kidDict)) {
            PageRef& ref = m_pages[static_cast<size_t>(index - m_first)];
            if (stored.IsReference()) {
                ref.number = stored.GetRefNumber();
                ref.generation = stored.GetRefGeneration();
                m_catalog->MapPage(ref.number, index);
            } else {
                ref.inPlace = kid;
            }
            // Only pages that are direct kids are made here; a new subtree merely scans its own. A
            // page already loaded is not made twice.
            if (makePages && !m_catalog->FindLoadedPage(index) &&
                !m_catalog->CreatePage(index, kid, &m_attributes))
                ok = false;
            if (index >= limit)
                break;
            ++index;
        } else if (DLIsPagesNode(kidDict)) {
            // A node met a second time (a cycle of Kids, or a node shared by
            // two parents) or too deep is not walked again.
            const bool enter = m_depth < kMaxDepth &&
                               (!stored.IsReference() || m_catalog->EnterNode(stored.GetRefNumber()));
            auto subtree = std::make_unique<CDLPageTree>();
            // A refused or failed node uses up no indexes: its slot stays empty and the next kid
            // starts at the same index.
            if (!enter || !subtree->Init(m_parser, m_catalog, kid, this, &m_attributes, index, m_depth + 1)) {
                ok = false;
                continue;
            }
            CDLPageTree* made = subtree.get();
            m_kids[static_cast<size_t>(i)] = std::move(subtree);
            // A subtree covering 3 to 7 puts the next kid at 8; an empty one leaves the index as
            // it was.
            index = made->m_last + 1;
            if (made->m_last >= limit)
                break;
        } else {
            ok = false;
        }
    }
    return ok;
}

CDLPageTree* CDLPageTree::FindSubtree(int32_t index)
{
    for (const auto& kid : m_kids) {
        if (kid && index >= kid->m_first && index <= kid->m_last)
            return kid->FindSubtree(index);
    }
    return this;
}

bool CDLPageTree::FindPage(int32_t index)
{
    if (index < m_first || index > m_last)
        return false;
    CDLPageTree* tree = FindSubtree(index);
    // The subscript is valid because the range check above, or the one in FindSubtree, has placed
    // the index within this tree.
    const PageRef& ref = tree->m_pages[static_cast<size_t>(index - tree->m_first)];
    if (ref.number > 0 || ref.inPlace.HasValue()) {
        const CDPKObjectHandle page = ref.number > 0 ? m_parser->GetObject(ref.number, ref.generation) : ref.inPlace;
        const COLDict* dict = DLDictOf(page);
        // The page inherits from the subtree that holds it, not from the node the search began at.
        if (DLIsPageNode(dict) && m_catalog->CreatePage(index, page, &tree->m_attributes))
            return true;
    }
    // LoadKids also reports false for trouble with an unrelated kid, so the wanted page is looked
    // up before giving up.
    if (!tree->LoadKids(index) && !m_catalog->FindLoadedPage(index))
        return false;
    if (m_catalog->FindLoadedPage(index))
        return true;
    // The walk may just have built a subtree that covers the index. Each such call goes one level
    // down, so the search ends.
    for (const auto& kid : tree->m_kids) {
        if (kid && kid.get() != tree && index >= kid->m_first && index <= kid->m_last)
            return kid->FindPage(index);
    }
    return false;
}
