#include "drux/text/XPLStructureRoot.h"

CXPLStructureRoot::~CXPLStructureRoot() = default;

int CXPLStructureRoot::RebuildStructure()
{
    return 0;
}

int CXPLStructureRoot::CollectPageComponents(int64_t pageID, std::vector<CXPLFragmentComponent*>& components) const
{
    const auto [first, last] = m_pageComponents.equal_range(pageID);
    for (auto it = first; it != last; ++it)
        components.push_back(it->second);
    return 0;
}

void CXPLStructureRoot::AddPageComponent(int64_t pageID, CXPLFragmentComponent* component)
{
    if (component != nullptr)
        m_pageComponents.emplace(pageID, component);
}

void CXPLStructureRoot::RemovePageComponent(CXPLFragmentComponent* component)
{
    for (auto it = m_pageComponents.begin(); it != m_pageComponents.end();) {
        if (it->second == component)
            it = m_pageComponents.erase(it);
        else
            ++it;
    }
}
