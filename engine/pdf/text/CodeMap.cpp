#include "pdf/text/CodeMap.h"

#include <algorithm>
#include <utility>

#include "pdf/text/TextResourceFile.h"

namespace {

constexpr size_t kRecordSize = 12;
constexpr size_t kMaxTableBytes = size_t(1) << 20;

// Four hexadecimal digits, high first; false for any other character.
bool ReadHex4(const uint8_t* at, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = at[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return false;
        value = (value << 4) | digit;
    }
    return true;
}

}  // namespace

void CCodeMap::Load()
{
    std::vector<uint8_t> bytes;
    if (!m_file || !ReadResourceFile(GetTextResourceFolder(), kCodeConvertFolder, m_file, "",
                                     kMaxTableBytes, bytes))
        return;
    std::vector<std::pair<uint32_t, uint32_t>> records;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        uint32_t source = 0, target = 0;
        if (ReadHex4(&bytes[at], source) && ReadHex4(&bytes[at + 5], target))
            records.emplace_back(source, target);
    }
    // Bisection needs ascending sources; a file out of order still maps.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [source, target] : records) {
        m_sources.push_back(source);
        m_targets.push_back(target);
    }
}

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
