// One resource part of a document: its unit collections, the maps by which
// its units are found by ID (one for all units, one per unit kind), the
// security segments the part was read with, and the list of units changed
// since the part was last written.
//
// What is held here is what unit collections register into and report to;
// reading and writing the part, and the resource collection that groups the
// parts of a document, come with the resource model.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <vector>

class CXPLBaseUnitCollection;

using XPLUnitMap = std::map<int64_t, CXPLBaseUnit*>;

class CXPLSingleResource : public CXPLObject {
public:
    // With an empty map of all units.
    CXPLSingleResource();
    // Destroys the collections (and with them the units), then the maps.
    ~CXPLSingleResource() override;

    int32_t GetObjectKind() const override { return 33; }
    CXPLEditorObject* GetEditor() override;

    // The map of a unit kind (1 to 26), made when `make` is set and it is
    // missing; null for any other kind, or when missing and not made.
    XPLUnitMap* GetKindMap(int32_t kind, bool make);
    // The folder of the resource part, ending in "/": the base of the paths
    // its units name.
    const CUnicodeString& GetBaseLoc() const { return BaseLoc; }
    // The unit registered in this part with the ID and of the kind (0 for
    // any kind); null when there is none.
    CXPLBaseUnit* FindUnit(int64_t id, int32_t kind) const;
    // The end of the part: every unit of every collection, in document
    // order, binds the IDs by which it names other units. 0.
    int BindUnits();

    XPLUnitMap* Units = nullptr;  // owned; the units are the collections'
    XPLUnitMap* KindUnits[kXPLUnitKindLast + 1] = {};  // owned; index 0 unused
    CUnicodeString BaseLoc;
    int64_t ReadSegmentID = 0;  // the segment the part inherits
    int64_t SegmentID = 0;      // the part's own segment
    std::vector<CXPLBaseUnitCollection*>* Collections = nullptr;  // owned, with the collections
    std::vector<CXPLBaseUnit*> ChangedUnits;  // not owned
};

class CXPLSingleResourceEditor : public CXPLEditorObject {
public:
    explicit CXPLSingleResourceEditor(CXPLSingleResource* resource) : CXPLEditorObject(resource) {}

    // Appends the unit to the part's changed units unless it is there
    // already: 5 for null, else 0.
    int MarkUnitChanged(CXPLBaseUnit* unit);
};
