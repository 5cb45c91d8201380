#include "drux/core/XPLSingleResource.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLOwnedList.h"

#include <algorithm>

CXPLSingleResource::CXPLSingleResource() : Units(new XPLUnitMap()) {}

CXPLSingleResource::~CXPLSingleResource()
{
    XPLDeleteOwnedList(Collections);
    delete Units;
    for (XPLUnitMap*& map : KindUnits) {
        delete map;
        map = nullptr;
    }
}

CXPLEditorObject* CXPLSingleResource::GetEditor()
{
    return EnsureEditor<CXPLSingleResourceEditor>(this);
}

XPLUnitMap* CXPLSingleResource::GetKindMap(int32_t kind, bool make)
{
    if (kind < 1 || kind > kXPLUnitKindLast)
        return nullptr;
    XPLUnitMap*& map = KindUnits[kind];
    if (map == nullptr && make)
        map = new XPLUnitMap();
    return map;
}

int CXPLSingleResourceEditor::MarkUnitChanged(CXPLBaseUnit* unit)
{
    if (unit == nullptr)
        return 5;
    auto* resource = static_cast<CXPLSingleResource*>(Object);
    std::vector<CXPLBaseUnit*>& changed = resource->ChangedUnits;
    if (std::find(changed.begin(), changed.end(), unit) == changed.end())
        changed.push_back(unit);
    return 0;
}

CXPLBaseUnit* CXPLSingleResource::FindUnit(int64_t id, int32_t kind) const
{
    const XPLUnitMap* map = nullptr;
    if (kind == 0)
        map = Units;
    else if (kind > 0 && kind <= kXPLUnitKindLast)
        map = KindUnits[kind];
    if (map == nullptr)
        return nullptr;
    auto found = map->find(id);
    return found != map->end() ? found->second : nullptr;
}

int CXPLSingleResource::BindUnits()
{
    if (Collections == nullptr)
        return 0;
    for (CXPLBaseUnitCollection* collection : *Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        for (CXPLBaseUnit* unit : *collection->Units) {
            if (unit != nullptr)
                unit->BindReferences(this);
        }
    }
    return 0;
}
