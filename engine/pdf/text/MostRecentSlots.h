// TMostRecentSlots, the four-slot most-recently-used list that the CMap and
// CID-to-Unicode caches keep their reference-counted maps in: slot 0 is the
// most recently used, and a new map pushes out (releases) the last.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

template <typename Key, typename Map>
class TMostRecentSlots {
public:
    static constexpr size_t kSlots = 4;

    TMostRecentSlots() = default;
    TMostRecentSlots(const TMostRecentSlots&) = delete;
    TMostRecentSlots& operator=(const TMostRecentSlots&) = delete;
    ~TMostRecentSlots() { Clear(); }

    // The map of the first slot whose key matches, moved to slot 0 and
    // given one more reference for the caller; null when none matches.
    template <typename Match>
    Map* Find(Match&& match)
    {
        for (size_t k = 0; k < kSlots; ++k) {
            if (m_slots[k].map && match(m_slots[k].key)) {
                Slot hit = std::move(m_slots[k]);
                for (size_t i = k; i > 0; --i)
                    m_slots[i] = std::move(m_slots[i - 1]);
                m_slots[0] = std::move(hit);
                m_slots[0].map->AddRef();
                return m_slots[0].map;
            }
        }
        return nullptr;
    }

    // Puts map (whose reference the slots take over) into slot 0, releasing
    // the map of the last slot.
    void Insert(Key key, Map* map)
    {
        if (m_slots[kSlots - 1].map)
            m_slots[kSlots - 1].map->Release();
        for (size_t i = kSlots - 1; i > 0; --i)
            m_slots[i] = std::move(m_slots[i - 1]);
        m_slots[0] = Slot{std::move(key), map};
    }

    void Clear()
    {
        for (Slot& slot : m_slots) {
            if (slot.map)
                slot.map->Release();
            slot = Slot{};
        }
    }

    Map* GetSlot(size_t index) const { return index < kSlots ? m_slots[index].map : nullptr; }

private:
    struct Slot {
        Key key{};
        Map* map = nullptr;
    };
    std::array<Slot, kSlots> m_slots{};
};
