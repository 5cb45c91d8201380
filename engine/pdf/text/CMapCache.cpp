#include "pdf/text/CMapCache.h"

#include <algorithm>

#include "pdf/text/TextResourceFile.h"

CPDFCMap* CCMapCache::Get(std::string_view collection, std::string_view name, const uint8_t* data,
                          size_t size)
{
    std::vector<std::string> chain;
    return GetChained(collection, name, data, size, chain);
}

CPDFCMap* CCMapCache::GetChained(std::string_view collection, std::string_view name,
                                 const uint8_t* data, size_t size, std::vector<std::string>& chain)
{
    const bool embedded = data != nullptr;
    if (!IsSafeResourceName(name))
        return embedded ? CPDFCMap::CreateChained(this, collection, name, data, size,
                                                  chain)
                        : nullptr;
    CPDFCMap* hit = m_slots.Find([&](const Key& key) {
        return key.collection == collection && key.name == name && key.embedded == embedded &&
               (!embedded || (key.data.size() == size &&
                              std::equal(key.data.begin(), key.data.end(), data)));
    });
    if (hit)
        return hit;
    CPDFCMap* map = CPDFCMap::CreateChained(this, collection, name, data, size, chain);
    if (!map)
        return nullptr;
    Key key{std::string(collection), std::string(name), embedded, {}};
    if (embedded)
        key.data.assign(data, data + size);
    m_slots.Insert(std::move(key), map);
    map->AddRef();
    return map;
}
