// CToUnicodeCache, the four most recently used CID-to-Unicode maps of the
// character collections, loaded from the kit's resources on a miss.
#pragma once

#include <string>
#include <string_view>

#include "pdf/text/MostRecentSlots.h"
#include "pdf/text/PDFToUnicodeMap.h"

class CToUnicodeCache {
public:
    // The collection's map with one reference for the caller (who releases
    // it), or none when its file is missing; an empty name never matches.
    CPDFToUnicodeMap* Get(std::string_view collection);
    CPDFToUnicodeMap* GetSlot(size_t index) const { return m_slots.GetSlot(index); }

private:
    TMostRecentSlots<std::string, CPDFToUnicodeMap> m_slots;
};
