#include "pdf/text/NameTable.h"

#include <utility>

namespace {

constexpr size_t kInitialCapacity = 31;

}  // namespace

uint32_t HashGlyphName(std::string_view name)
{
    uint32_t hash = 0;
    for (char c : name)
        hash = hash * 17u + static_cast<uint8_t>(c);
    return hash;
}

CNameTable::CNameTable() : m_slots(kInitialCapacity) {}

void CNameTable::Place(Slot&& slot)
{
    size_t at = HashGlyphName(slot.name) % m_slots.size();
    while (m_slots[at].used && m_slots[at].name != slot.name)
        at = (at + 1) % m_slots.size();
    m_slots[at] = std::move(slot);
}

void CNameTable::Grow(size_t capacity)
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots = std::vector<Slot>(capacity);
    for (Slot& slot : old)
        if (slot.used)
            Place(std::move(slot));
}

void CNameTable::Reserve(size_t count)
{
    // Insertion k (from 0) finds the fill count at m_fill + k and grows the
    // table while that is at least half the capacity.
    size_t capacity = m_slots.size();
    for (size_t fill = m_fill; fill < m_fill + count; ++fill)
        if (fill >= capacity / 2)
            capacity = 2 * capacity + 1;
    if (capacity != m_slots.size())
        Grow(capacity);
}

void CNameTable::Insert(std::string_view name, int32_t value)
{
    if (m_fill >= m_slots.size() / 2)
        Grow(2 * m_slots.size() + 1);
    Place(Slot{std::string(name), value, true});
    // The fill count follows insertions, also of a name already present, so
    // a table fed duplicates grows a little early; it never fills up.
    ++m_fill;
}

int32_t CNameTable::Lookup(std::string_view name) const
{
    size_t at = HashGlyphName(name) % m_slots.size();
    for (size_t probes = 0; probes < m_slots.size(); ++probes) {
        const Slot& slot = m_slots[at];
        if (!slot.used)
            return 0;
        if (slot.name == name)
            return slot.value;
        at = (at + 1) % m_slots.size();
    }
    return 0;
}
