/*
 * Looks among the kept maps first and loads only on a miss; a failed load is not kept, so the next
 * call tries again.
 */
#include "pdf/text/ToUnicodeCache.h"

CPDFToUnicodeMap* CToUnicodeCache::Get(std::string_view collection)
{
    if (collection.empty())
        return nullptr;
    if (CPDFToUnicodeMap* hit = m_slots.Find([&](const std::string& key) { return key == collection; }))
        return hit;
    CPDFToUnicodeMap* map = CPDFToUnicodeMap::LoadCIDToUnicode(collection);
    if (!map)
        return nullptr;
    m_slots.Insert(std::string(collection), map);
    map->AddRef();
    return map;
}
