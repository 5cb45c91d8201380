#include "epub/layout/EPKLayoutEnumeratorsImpl.h"

#include "epub/book/EKPageSlot.h"

bool CEPKLayoutEnumeratorsImpl::Next()
{
    if (!m_slot)
        return false;
    m_started = 1;
    // m_next is the entry the walk moves to, so that an entry added after
    // the walk reached the end is the next one.
    if (m_next < m_slot->entries.size()) {
        m_current = m_next++;
        return true;
    }
    m_current = m_slot->entries.size();
    return false;
}

void CEPKLayoutEnumeratorsImpl::GetCurrent(EKPageItem* item)
{
    if (!item || !m_slot || !m_started || m_current >= m_slot->entries.size())
        return;
    const EKPageEntry& entry = m_slot->entries[m_current];
    if (entry.item)
        *item = *entry.item;
}
