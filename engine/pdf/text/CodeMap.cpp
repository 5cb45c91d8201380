#include "pdf/text/CodeMap.h"

#include <algorithm>

uint32_t CCodeMap::Map(uint32_t code)
{
    if (!m_attempted) {
        m_attempted = true;
        Load();
    }
    auto it = std::lower_bound(m_sources.begin(), m_sources.end(), code);
    if (it == m_sources.end() || *it != code)
        return 0;
    return m_targets[static_cast<size_t>(it - m_sources.begin())] & 0xFFFF;
}

void CCodeMap::SetRecords(const uint32_t* sources, const uint32_t* targets, int32_t count)
{
    m_sources.clear();
    m_targets.clear();
    if (sources && targets && count > 0) {
        m_sources.assign(sources, sources + count);
        m_targets.assign(targets, targets + count);
    }
    m_attempted = true;
}
