// CCMapCache, the four most recently used encoding CMaps, keyed by
// character collection and CMap name; an embedded CMap matches only a slot
// made from the same bytes, so two documents' embedded CMaps of one name are
// never mixed up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/text/MostRecentSlots.h"
#include "pdf/text/PDFCMap.h"

class CCMapCache {
public:
    // The CMap with one reference for the caller (who releases it), made by
    // CPDFCMap::Create on a miss; none when it cannot be made. A CMap whose
    // name is not a plain resource name is made from its data uncached.
    CPDFCMap* Get(std::string_view collection, std::string_view name, const uint8_t* data,
                  size_t size);
    CPDFCMap* GetSlot(size_t index) const { return m_slots.GetSlot(index); }

private:
    friend class CPDFCMap;
    struct Key {
        std::string collection;
        std::string name;
        bool embedded = false;
        std::vector<uint8_t> data;
    };
    CPDFCMap* GetChained(std::string_view collection, std::string_view name, const uint8_t* data,
                         size_t size, std::vector<std::string>& chain);

    TMostRecentSlots<Key, CPDFCMap> m_slots;
};
