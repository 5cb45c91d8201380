// The base of the resources through which pages, documents and composite
// units find their units by ID: one resource part (CXPLSingleResource) or an
// ordered list of parts (CXPLResourceCollection). Each resource may have a
// parent, and a unit is looked up in the asking resource first, then up the
// chain of parents: page resources, then the document's public resources.
//
// Resources are not locked themselves; they are reached under the lock of
// the page, document or composite unit that owns them.
//
// The kit sees a resource as IXEKResource (interface 72); references and
// clips find their units through it as IXPLResourceLookup.
#pragma once

#include "drux/core/XEKResource.h"
#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLObject.h"
#include "drux/pages/XPLResourceLookup.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLPage;
struct XPL_FONTSPEC;

// Result codes of the resources' call sites.
enum : int {
    kXPLResourceNoPartPaths = 21210132,
    kXPLResourceLoadPart = 21210324,
};

// The parse-log codes of the resources.
constexpr int64_t kXPLDiagInvalidResourcePart = 1170;

class CXPLResource : public CXPLObject, public IXEKResource, public IXPLResourceLookup {
public:
    int32_t GetObjectKind() const override { return 33; }
    // 0 the resource, 72 its IXEKResource; others null (a collection adds
    // 73).
    void* QueryInterface(int32_t identifier) override;

    // Stores the segment under which new parts are encrypted (see the two
    // classes for how it spreads).
    virtual void SetSaveSegmentID(int64_t segmentID) = 0;
    // Appends the package paths of every unit's data files, then of the
    // resource parts themselves.
    virtual void CollectPartPaths(std::vector<CUnicodeString>& paths) = 0;
    // The resource of the chain that holds the unit; null when none does.
    virtual CXPLResource* FindResourceOfUnit(int64_t id, int32_t kind) = 0;
    // The unit of that ID and kind (0 for any kind) in this resource only;
    // kinds outside 0 to 26 find nothing.
    CXPLBaseUnit* LookupUnit(int64_t id, int32_t kind) const override = 0;
    // Single: the number of units; collection: the number of parts.
    virtual uint32_t GetCount() const = 0;
    // Single: the unit at the index counting through the collections;
    // collection: the part at the index. Null out of range.
    virtual CXPLObject* GetItem(uint32_t index) const = 0;

    // The function units (kind 12) of this resource in ID order (for a
    // collection, part after part) whose name equals the given one without
    // regard to case: the first, or null.
    virtual CXPLBaseUnit* LookupFunctionByName(const wchar_t* name) const = 0;
    // Appends one font description per font unit (kind 10), each filled by
    // the font from a cleared record: in ID order, part after part.
    virtual void AppendFontDescs(std::vector<XPL_FONTSPEC>& descs) const = 0;

    // The font descriptions in a new[] array the caller frees with
    // delete[]; null and 0 without fonts.
    void GetFontDescs(XPL_FONTSPEC** descs, uint32_t* count) const;
    // The walk up the chain with LookupFunctionByName; a null or empty name
    // finds nothing.
    CXPLBaseUnit* FindFunctionByName(const wchar_t* name) const;

    CXPLBaseUnit* GetUnitByID(int64_t id, int32_t kind) const { return LookupUnit(id, kind); }
    // The embedded font cluster of the ID in this resource only.
    CXPLBaseUnit* LookupFontCluster(int64_t id) const;

    // The walk up the chain: the first resource whose LookupUnit finds the
    // unit answers; null at the end of the chain.
    CXPLBaseUnit* FindUnit(int64_t id, int32_t kind) const;
    CXPLBaseUnit* FindFontCluster(int64_t id) const { return FindUnit(id, 9); }

    // ---- IXEKResource ------------------------------------------------------------
    // Single: GetCount and the unit at the index; a collection counts
    // through its parts.
    uint32_t GetUnitCount() const override { return GetCount(); }
    CXPLBaseUnit* GetUnitAt(uint32_t index) const override;
    bool ContainsUnit(IXEKBaseUnit* unit) const override;
    bool ContainsUnitID(int64_t id) const override { return FindUnit(id, 0) != nullptr; }
    bool ContainsFont(IXEKFont* font) const override;
    // The location in the package of every part path (CollectPartPaths), in
    // a new array the caller frees with FreePartLocations; *count is the
    // number of paths the package located, the records beyond it stay zero.
    // 21210132 and a null array when there is no path at all.
    int GetPartLocations(XPLPartLocation** locations, uint32_t* count) override;
    void FreePartLocations(XPLPartLocation* locations) override { delete[] locations; }

    // ---- IXPLResourceLookup -------------------------------------------------------
    CXPLBaseUnit* FindUnit(int64_t id, int32_t kind) override
    {
        return static_cast<const CXPLResource*>(this)->FindUnit(id, kind);
    }
    CXPLDocContext* GetDocContext() override { return Context; }

    int64_t ReadSegmentID = 0;  // the segment of parts listed in none
    int64_t SegmentID = 0;      // the segment that applies to the resource
    CXPLResource* Parent = nullptr;  // not owned; the next resource of the chain
    CXPLPage* Page = nullptr;        // not owned; the page that starts the chain
};
