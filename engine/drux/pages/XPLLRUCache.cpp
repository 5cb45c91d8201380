#include "drux/pages/XPLLRUCache.h"

void CXPLLRUCache::Touch(IXPLCacheable* object)
{
    if (object == nullptr)
        return;
    auto found = m_members.find(object);
    if (found != m_members.end()) {
        m_order.splice(m_order.end(), m_order, found->second);
        return;
    }
    m_order.push_back(object);
    m_members.emplace(object, std::prev(m_order.end()));
    m_total += object->GetCacheSize();
}

void CXPLLRUCache::Trim(uint64_t budget)
{
    while (m_total > budget && !m_order.empty()) {
        IXPLCacheable* oldest = m_order.front();
        const uint64_t size = oldest->GetCacheSize();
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
