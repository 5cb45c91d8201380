#include "drux/pages/XPLPageSections.h"

const __XPL_PAGESECTION* CXPLPageSections::GetSection(uint32_t i) const
{
    if (PageSections == nullptr || i >= PageSections->size())
        return nullptr;
    return &(*PageSections)[i];
}

int CXPLPageSections::RebuildIndex(const std::vector<int64_t>& pageIDs)
{
    NumberIndex.clear();
    for (size_t n = 1; n < pageIDs.size(); ++n)
        NumberIndex[static_cast<uint32_t>(n)] = pageIDs[n];
    return 0;
}
