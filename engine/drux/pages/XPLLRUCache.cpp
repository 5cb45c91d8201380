/*
 * Keeps the members in a list from least to most recent, beside a map that gives each one's place
 * and recorded size, so that touching, trimming and forgetting need no walk through the list.
 */
#include "drux/pages/XPLLRUCache.h"

void CXPLLRUCache::Touch(IXPLCacheable* object)
{
    if (object == nullptr)
        return;
    auto found = m_members.find(object);
    if (found != m_members.end()) {
        m_order.splice(m_order.end(), m_order, found->second.Position);
        return;
    }
    m_order.push_back(object);
    const uint64_t size = object->GetCacheSize();
    m_members.emplace(object, Member{std::prev(m_order.end()), size});
    m_total += size;
}

void CXPLLRUCache::Trim(uint64_t budget)
{
    // With sizes 40, 30 and 50 and a budget of 80, just the 40 goes, since 80 does not exceed 80.
    // A member leaves both containers before its Unload runs.
    while (m_total > budget && !m_order.empty()) {
        IXPLCacheable* oldest = m_order.front();
        auto found = m_members.find(oldest);
        const uint64_t size = found != m_members.end() ? found->second.Size : 0;
        m_total = size <= m_total ? m_total - size : 0;
        m_order.pop_front();
        m_members.erase(oldest);
        oldest->Unload();
    }
}

void CXPLLRUCache::Clear()
{
    m_order.clear();
    m_members.clear();
    m_total = 0;
}

void CXPLLRUCache::Forget(const IXPLCacheable* object)
{
    auto found = m_members.find(object);
    if (found == m_members.end())
        return;
    const uint64_t size = found->second.Size;
    m_total = size <= m_total ? m_total - size : 0;
    m_order.erase(found->second.Position);
    m_members.erase(found);
}
