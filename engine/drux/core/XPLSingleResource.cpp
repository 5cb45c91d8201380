/*
 * Answers for the units of one resource part: finds them by ID, kind or function name, counts them
 * and hands them their segments. Loading parses the part, then binds the references between units,
 * then fixes the base folder; a failed parse stops before the last two. The units belong to the
 * collections, and the maps hold plain pointers to them for lookup. Counting and indexing walk the
 * collections, while segments and part paths go by the map of all units. The search for the
 * resource that holds a unit climbs to the parent on a miss.
 */
#include "drux/core/XPLSingleResource.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLFunction.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"

#include <algorithm>
#include <cwctype>
#include <string>

CXPLSingleResource::CXPLSingleResource() : Units(new XPLUnitMap()) {}

CXPLSingleResource::CXPLSingleResource(CXPLObject* owner, const CUnicodeString& partPath,
                                       CXPLResource* parent)
    : CXPLSingleResource()
{
    if (owner != nullptr)
        SetOwner(owner);
    PartPath = partPath;
    Parent = parent;
}

CXPLSingleResource::~CXPLSingleResource()
{
    // The units die here with their collections. The maps hold only pointers to them, so deleting
    // the maps afterwards touches no unit.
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
    // Kind 0 is refused, because the map of all units is a separate field; GetUnitMap is the call
    // that accepts 0.
    if (kind < 1 || kind > kXPLUnitKindLast)
        return nullptr;
    XPLUnitMap*& map = KindUnits[kind];
    if (map == nullptr && make)
        map = new XPLUnitMap();
    return map;
}

XPLUnitMap* CXPLSingleResource::GetUnitMap(int32_t kind)
{
    return kind == 0 ? Units : GetKindMap(kind, false);
}

// Makes no map and does not ask the parent. An unknown kind, a kind without a map and an unknown
// ID all give null.
CXPLBaseUnit* CXPLSingleResource::LookupUnit(int64_t id, int32_t kind) const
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

// The nearest resource wins: for an ID held both here and in the parent, this resource is the
// answer.
CXPLResource* CXPLSingleResource::FindResourceOfUnit(int64_t id, int32_t kind)
{
    if (LookupUnit(id, kind) != nullptr)
        return this;
    return Parent != nullptr ? Parent->FindResourceOfUnit(id, kind) : nullptr;
}

void CXPLSingleResource::SetSaveSegmentID(int64_t segmentID)
{
    SaveSegmentID = segmentID;
    if (Units == nullptr)
        return;
    for (const auto& [id, unit] : *Units) {
        if (unit != nullptr)
            unit->TakeSaveSegmentID(segmentID);
    }
}

void CXPLSingleResource::RebindSegments(int64_t readSegmentID, int64_t segmentID)
{
    ReadSegmentID = readSegmentID;
    SegmentID = segmentID;
    if (Units == nullptr)
        return;
    for (const auto& [id, unit] : *Units) {
        if (unit != nullptr)
            unit->TakeReadSegmentIDs(readSegmentID, segmentID);
    }
}

void CXPLSingleResource::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (Units != nullptr) {
        for (const auto& [id, unit] : *Units) {
            if (unit != nullptr)
                unit->CollectPartPaths(paths);
        }
    }
    if (!PartPath.IsEmpty())
        paths.push_back(PartPath);
}

// Counts the entries of the collections, not of the ID map, so null entries and units sharing an
// ID count one each.
uint32_t CXPLSingleResource::GetCount() const
{
    size_t count = 0;
    if (Collections != nullptr) {
        for (const CXPLBaseUnitCollection* collection : *Collections) {
            if (collection != nullptr && collection->Units != nullptr)
                count += collection->Units->size();
        }
    }
    return static_cast<uint32_t>(count);
}

// The index runs through the collections as if they were one list. With collections of 3 and 2
// units, index 4 passes the first, leaves 1, and gives the second unit of the second collection.
// An index past the end gives null.
CXPLObject* CXPLSingleResource::GetItem(uint32_t index) const
{
    if (Collections == nullptr)
        return nullptr;
    size_t remaining = index;
    for (const CXPLBaseUnitCollection* collection : *Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        if (remaining < collection->Units->size())
            return (*collection->Units)[remaining];
        // Reached only when the remainder is at least this size, so the unsigned value cannot
        // wrap.
        remaining -= collection->Units->size();
    }
    return nullptr;
}

const CUnicodeString& CXPLSingleResource::GetBaseLoc() const
{
    // The folder is taken from PartPath as it stands at the first call, so the path must be set
    // before then.
    if (!BaseLocResolved) {
        CUnicodeString folder;
        GetFileDirectory(PartPath, folder);
        MakeAbsolutePath(BaseLoc, folder);
        const uint32_t length = BaseLoc.GetLength();
        // An empty location gives 0 here and so gets the slash as well.
        const wchar_t last = length > 0 ? BaseLoc.GetBuffer()[length - 1] : 0;
        if (last != L'/' && last != L'\\')
            BaseLoc += L"/";
        BaseLocResolved = true;
    }
    return BaseLoc;
}

int CXPLSingleResource::LoadPart()
{
    LoadCode = 0;
    if (Context == nullptr)
        return LoadCode = 5;
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLXMLElementParser* schema =
        Context->SchemaSet != nullptr ? Context->SchemaSet->GetResourceSchema() : nullptr;
    // Starts as a failure, so that a missing schema takes the same path as a part that cannot be
    // parsed.
    int rc = 1;
    if (schema != nullptr) {
        CXPLParserSAXHandler handler(schema, static_cast<CXPLSingleResource*>(this), &Context->ParseLog);
        const XPLCryptInfo crypt = Context->GetPartCryptInfo(0, PartPath, ReadSegmentID);
        rc = Context->ParsePart(PartPath, crypt, &handler, &handler);
    }
    if (rc != 0) {
        Context->ParseLog.AddWarning(kXPLDiagInvalidResourcePart, nullptr);
        return LoadCode = EosSiteCode(rc, kXPLResourceLoadPart);
    }
    // Binding waits for the whole part, since a unit may name another that stands later in it.
    BindUnits();
    // Called for its effect: the base folder is resolved and kept now, and the result is not
    // needed.
    GetBaseLoc();
    return 0;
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

CXPLBaseUnit* CXPLSingleResource::LookupFunctionByName(const wchar_t* name) const
{
    const XPLUnitMap* functions = KindUnits[kXPLUnitFunction];
    if (name == nullptr || functions == nullptr)
        return nullptr;
    const std::wstring wanted(name);
    // The map runs in ID order, so of several functions with the same name the one with the lowest
    // ID is found.
    for (const auto& [id, unit] : *functions) {
        const auto* function = static_cast<const CXPLFunction*>(unit);
        const CUnicodeString& own = function->Name;
        // Equal lengths are required first, which lets the loop below index both texts with one
        // counter.
        if (own.GetLength() != wanted.size())
            continue;
        bool same = true;
        for (uint32_t i = 0; i < own.GetLength() && same; ++i)
            same = std::towlower(static_cast<wint_t>(own[i])) == std::towlower(static_cast<wint_t>(wanted[i]));
        if (same)
            return unit;
    }
    return nullptr;
}

void CXPLSingleResource::AppendFontDescs(std::vector<XPL_FONTSPEC>& descs) const
{
    const XPLUnitMap* fonts = KindUnits[kXPLUnitFont];
    if (fonts == nullptr)
        return;
    // Adds to what the caller's list already holds, in ID order. The cast relies on this map
    // holding font units only.
    for (const auto& [id, unit] : *fonts) {
        XPL_FONTSPEC desc;
        static_cast<const CXPLFont*>(unit)->FillFontDesc(&desc);
        descs.push_back(desc);
    }
}
