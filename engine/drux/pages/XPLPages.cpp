#include "drux/pages/XPLPages.h"

#include <utility>

CXPLPages::~CXPLPages()
{
    delete PageSections;
    PageSections = nullptr;
    delete PageSet;
    PageSet = nullptr;
}

int CXPLPages::BuildIndex()
{
    PageList.clear();
    PageIndex.clear();
    PageCount = PageSet != nullptr ? PageSet->Count : 0;
    PageList.reserve(static_cast<size_t>(PageCount) + 1);
    PageList.push_back(nullptr);
    if (PageSet == nullptr)
        return 0;
    // Each stack entry is a set and the position of its next child.
    std::vector<std::pair<const CXPLPageSet*, size_t>> stack;
    stack.emplace_back(PageSet, 0);
    while (!stack.empty()) {
        auto& [set, next] = stack.back();
        if (set->Children == nullptr || next >= set->Children->size()) {
            stack.pop_back();
            continue;
        }
        CXPLPageNode* node = (*set->Children)[next++];
        if (node == nullptr)
            continue;
        if (node->IsSet()) {
            stack.emplace_back(static_cast<const CXPLPageSet*>(node), 0);
            continue;
        }
        auto* leaf = static_cast<CXPLPageLeaf*>(node);
        leaf->PageNumber = static_cast<uint32_t>(PageList.size());
        PageList.push_back(leaf);
        PageIndex[leaf->ID] = leaf;
    }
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

int CXPLPages::RebuildSections()
{
    if (PageSections == nullptr)
        return 0;
    std::vector<int64_t> ids(PageList.size(), 0);
    for (size_t n = 1; n < PageList.size(); ++n)
        ids[n] = PageList[n] != nullptr ? PageList[n]->ID : 0;
    return PageSections->RebuildIndex(ids);
}
