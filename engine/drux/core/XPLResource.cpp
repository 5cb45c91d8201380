/*
 * Answers the questions that are the same for one part and for a list of parts, building on the
 * virtual calls that each of the two fills in. Lookups by ID or name walk from this resource along
 * Parent and stop at the first hit, so a unit near the start of the chain hides one with the same
 * ID further up. Package locations and font descriptions are gathered in a vector first and then
 * handed out as an array that the caller frees.
 */
#include "drux/core/XPLResource.h"

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLDocContext.h"
#include "drux/text/fonts/XEKFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "package/xda/XDAContainer.h"

#include <algorithm>
#include <memory>

void* CXPLResource::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLResource*>(this);
    case kXEKIIDResource:
        return static_cast<IXEKResource*>(this);
    default:
        return nullptr;
    }
}

CXPLBaseUnit* CXPLResource::GetUnitAt(uint32_t index) const
{
    // GetItem answers a general object, so the cast gives null both for an index out of range and
    // for an item that is not a unit.
    return dynamic_cast<CXPLBaseUnit*>(GetItem(index));
}

bool CXPLResource::ContainsUnit(IXEKBaseUnit* unit) const
{
    return unit != nullptr && ContainsUnitID(unit->GetID());
}

bool CXPLResource::ContainsFont(IXEKFont* font) const
{
    // The font's unit face carries its ID.
    auto* unit = dynamic_cast<IXEKBaseUnit*>(font);
    return unit != nullptr && FindUnit(unit->GetID(), kXPLUnitFont) != nullptr;
}

CXPLBaseUnit* CXPLResource::LookupFontCluster(int64_t id) const
{
    return LookupUnit(id, kXPLUnitEmbeddedFontCluster);
}

CXPLBaseUnit* CXPLResource::FindUnit(int64_t id, int32_t kind) const
{
    for (const CXPLResource* resource = this; resource != nullptr; resource = resource->Parent) {
        if (CXPLBaseUnit* unit = resource->LookupUnit(id, kind))
            return unit;
    }
    return nullptr;
}

int CXPLResource::GetPartLocations(XPLPartLocation** locations, uint32_t* count)
{
    if (locations == nullptr || count == nullptr)
        return 5;
    *locations = nullptr;
    *count = 0;
    std::vector<CUnicodeString> paths;
    CollectPartPaths(paths);
    if (paths.empty())
        return kXPLResourceNoPartPaths;
    auto records = std::make_unique<XPLPartLocation[]>(paths.size());
    druxns::IEosContainer* container = Context != nullptr ? Context->GetContainer() : nullptr;
    uint32_t found = 0;
    if (container != nullptr) {
        for (const CUnicodeString& path : paths) {
            // The slot moves on only when a path was located; after a failed one it is cleared and
            // used again. With three paths of which the second is not found, records 0 and 1 are
            // filled, record 2 stays empty and the count is 2.
            XPLPartLocation& record = records[found];
            if (container->GetEntryLocation(path.GetBuffer(), &record.Offset, &record.Length) == 0)
                ++found;
            else
                record = XPLPartLocation();
        }
    }
    *locations = records.release();
    *count = found;
    return 0;
}

CXPLBaseUnit* CXPLResource::FindFunctionByName(const wchar_t* name) const
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    for (const CXPLResource* resource = this; resource != nullptr; resource = resource->Parent) {
        if (CXPLBaseUnit* unit = resource->LookupFunctionByName(name))
            return unit;
    }
    return nullptr;
}

void CXPLResource::GetFontDescs(XPL_FONTSPEC** descs, uint32_t* count) const
{
    if (descs == nullptr || count == nullptr)
        return;
    std::vector<XPL_FONTSPEC> found;
    AppendFontDescs(found);
    *descs = nullptr;
    *count = static_cast<uint32_t>(found.size());
    if (found.empty())
        return;
    *descs = new XPL_FONTSPEC[found.size()];
    std::copy(found.begin(), found.end(), *descs);
}
