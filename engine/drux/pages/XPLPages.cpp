/*
 * Keeps three views of the pages in step: the tree of sets, a flat list whose index is the page
 * number, and a map from ID to leaf. BuildIndex fills the list and the map from one walk of the
 * tree, and the lookups read only those two, so they find nothing before it has run. Insertion and
 * removal change the tree first and touch the list only when that succeeded, then renumber from
 * the changed entry. Neither of them updates the page sections: the caller does that with
 * RemapSections or RebuildSections.
 */
#include "drux/pages/XPLPages.h"

#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"

#include <utility>

CXPLPages::~CXPLPages()
{
    delete PageSections;
    PageSections = nullptr;
    delete PageSet;
    PageSet = nullptr;
}

// A set without a template list of its own passes on the one in force above it: a leaf in set B
// (no list) inside set A (a list) is visited with A's. The visitor must not add or remove
// children, since the stack holds positions in their vectors.
template <typename Visit>
void CXPLPages::WalkLeaves(Visit visit) const
{
    if (PageSet == nullptr)
        return;
    // Each stack entry is a set, the position of its next child and the
    // template list in force inside it.
    struct Entry {
        const CXPLPageSet* Set;
        size_t Next;
        const std::vector<int64_t>* Templates;
    };
    std::vector<Entry> stack;
    stack.push_back({PageSet, 0, PageSet->Template});
    while (!stack.empty()) {
        Entry& top = stack.back();
        if (top.Set->Children == nullptr || top.Next >= top.Set->Children->size()) {
            stack.pop_back();
            continue;
        }
        // Next moves on before the child is handled, so the set resumes behind it once the child's
        // entry is popped. `top` is dead after the push below, which may move the stack's storage.
        CXPLPageNode* node = (*top.Set->Children)[top.Next++];
        if (node == nullptr)
            continue;
        if (node->IsSet()) {
            const auto* set = static_cast<const CXPLPageSet*>(node);
            const std::vector<int64_t>* templates = set->Template != nullptr ? set->Template : top.Templates;
            stack.push_back({set, 0, templates});
            continue;
        }
        visit(static_cast<CXPLPageLeaf*>(node), top.Templates);
    }
}

int CXPLPages::BuildIndex()
{
    PageList.clear();
    PageIndex.clear();
    // The count is the set's own figure while the list grows by the leaves found, so bounds checks
    // use the list's size and not PageCount.
    PageCount = PageSet != nullptr ? PageSet->Count : 0;
    PageList.reserve(static_cast<size_t>(PageCount) + 1);
    PageList.push_back(nullptr);
    WalkLeaves([this](CXPLPageLeaf* leaf, const std::vector<int64_t>*) {
        // The size before the push is the leaf's number: with only the empty entry 0 in the list
        // it is 1, the first page.
        leaf->PageNumber = static_cast<uint32_t>(PageList.size());
        PageList.push_back(leaf);
        PageIndex[leaf->ID] = leaf;
    });
    return 0;
}

int CXPLPages::EnsurePageSet()
{
    if (PageSet == nullptr) {
        PageSet = new CXPLPageSet();
        PageSet->Children = new std::vector<CXPLPageNode*>();
        PageSet->Template = new std::vector<int64_t>();
    }
    return BuildIndex();
}

int CXPLPages::AppendPages(std::vector<CUnicodeString>& locations, const CUnicodeString& baseFolder)
{
    // Three pages give four entries. If the list was not built there is one entry, and the walk
    // grows the vector as it meets leaves.
    locations.assign(PageList.size() > 0 ? PageList.size() : 1, CUnicodeString());
    uint32_t counter = 1;
    WalkLeaves([&](CXPLPageLeaf* leaf, const std::vector<int64_t>* templates) {
        MakeAbsolutePath(leaf->BaseLoc, baseFolder);
        if (counter >= locations.size())
            locations.resize(counter + 1);
        locations[counter] = leaf->BaseLoc;
        leaf->PageNumber = counter;
        // The leaf points at the set's own vector, so it is valid only as long as that set keeps
        // it.
        leaf->Templates = templates;
        ++counter;
    });
    return 0;
}

uint32_t CXPLPages::FindPageIndex(int64_t id) const
{
    auto it = PageIndex.find(id);
    return it != PageIndex.end() ? it->second->PageNumber : 0;
}

int64_t CXPLPages::GetPageID(uint32_t n) const
{
    const CXPLPageLeaf* leaf = GetPage(n);
    return leaf != nullptr ? leaf->ID : 0;
}

CXPLPageLeaf* CXPLPages::GetPage(uint32_t n) const
{
    if (n == 0 || n >= PageList.size())
        return nullptr;
    return PageList[n];
}

const std::vector<int64_t>* CXPLPages::GetPageTemplates(uint32_t n) const
{
    const CXPLPageLeaf* leaf = GetPage(n);
    return leaf != nullptr ? leaf->Templates : nullptr;
}

// Needed after every shift of the list, because FindPageIndex answers with the number stored in
// the leaf and not with its position.
void CXPLPages::Renumber(size_t from)
{
    for (size_t i = from; i < PageList.size(); ++i) {
        if (PageList[i] != nullptr)
            PageList[i]->PageNumber = static_cast<uint32_t>(i);
    }
    PageCount = PageSet != nullptr ? PageSet->Count : 0;
}

int CXPLPages::InsertPage(uint32_t n, int64_t id, const CUnicodeString& location)
{
    // With three pages the list has four entries: n = 4 appends, n = 5 is refused.
    if (PageSet == nullptr || n == 0 || n > PageList.size())
        return 1;
    auto* leaf = new CXPLPageLeaf();
    leaf->ID = id;
    leaf->BaseLoc = location;
    leaf->PageNumber = n;
    const int rc = PageSet->InsertLeaf(n, leaf, nullptr);
    if (rc != 0) {
        // The tree did not take the leaf, so it is still owned here.
        delete leaf;
        return rc;
    }
    PageList.insert(PageList.begin() + n, leaf);
    Renumber(n);
    PageIndex[id] = leaf;
    return 0;
}

int CXPLPages::RemovePage(uint32_t n)
{
    if (PageSet == nullptr || n == 0 || n >= PageList.size())
        return 1;
    // The tree also gets the ID index, as nothing below takes the page's ID out of it. The list
    // entry goes only after success.
    const int rc = PageSet->RemoveLeaf(n, PageIndex);
    if (rc != 0)
        return rc;
    PageList.erase(PageList.begin() + n);
    Renumber(n);
    return 0;
}

int CXPLPages::RemapSections()
{
    if (PageSections == nullptr)
        return 0;
    return EosSiteCode(PageSections->Remap(PageIndex), kXPLPagesRemapSections);
}

int CXPLPages::RebuildSections()
{
    if (PageSections == nullptr)
        return 0;
    return EosSiteCode(PageSections->RebuildIndex(PageIndex), kXPLPagesRebuildSections);
}

int CXPLPages::Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    // A section list with no entries writes no element at all, not an empty one.
    if (mode != kXPLWriteModeWithoutSections && version >= kXPLVersionWithSections && PageSections != nullptr &&
        PageSections->Count() > 0) {
        int rc = writer->StartElement(L"PageSections", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLPagesWriteSectionsStart);
        rc = PageSections->Write(writer, mode, version);
        if (rc != 0)
            return EosSiteCode(rc, kXPLPagesWriteSections);
        rc = writer->EndElement(L"PageSections", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLPagesWriteSectionsEnd);
    }
    if (PageSet == nullptr)
        return kXPLPagesNoRoot;
    int rc = writer->StartElement(L"PageSet", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLPagesWriteRootStart);
    rc = PageSet->Write(writer, mode, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLPagesWriteRoot);
    rc = writer->EndElement(L"PageSet", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLPagesWriteRootEnd);
    return 0;
}
