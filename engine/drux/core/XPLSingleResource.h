// One resource part of a document: its unit collections, the maps by which
// its units are found by ID (one for all units, one per unit kind), the
// folder its units' data paths are resolved against, the security segments
// the part was read with, and the list of units changed since the part was
// last written. LoadPart reads the part through the resource schema.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLResource.h"
#include "drux/core/XPLResourceEditor.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <vector>

class CXPLBaseUnitCollection;

using XPLUnitMap = std::map<int64_t, CXPLBaseUnit*>;

class CXPLSingleResource : public CXPLResource {
public:
    // With an empty map of all units, no owner and no path.
    CXPLSingleResource();
    // Takes the owner (and its document context), the package path of the
    // part and the parent resource.
    CXPLSingleResource(CXPLObject* owner, const CUnicodeString& partPath, CXPLResource* parent);
    // Destroys the collections (and with them the units), then the maps.
    ~CXPLSingleResource() override;

    CXPLEditorObject* GetEditor() override;

    // ---- CXPLResource ----------------------------------------------------------
    // Keeps the segment and hands it on to the own resource of every
    // composite unit among the units.
    void SetSaveSegmentID(int64_t segmentID) override;
    // The segments the part and its units' data are read under (a save
    // stored them under other keys), handed to every unit.
    void RebindSegments(int64_t readSegmentID, int64_t segmentID);
    // Each unit's data paths in ID order, then the part's own path.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;
    CXPLResource* FindResourceOfUnit(int64_t id, int32_t kind) override;
    CXPLBaseUnit* LookupUnit(int64_t id, int32_t kind) const override;
    CXPLBaseUnit* LookupFunctionByName(const wchar_t* name) const override;
    void AppendFontDescs(std::vector<XPL_FONTSPEC>& descs) const override;
    uint32_t GetCount() const override;
    CXPLObject* GetItem(uint32_t index) const override;

    // The map of a unit kind (1 to 26), made when `make` is set and it is
    // missing; null for any other kind, or when missing and not made.
    XPLUnitMap* GetKindMap(int32_t kind, bool make);
    // 0 the map of all units, 1 to 26 that kind's map (null while not made),
    // anything else null.
    XPLUnitMap* GetUnitMap(int32_t kind);
    // The folder of the part's data paths: on the first call the part's
    // "BaseLoc" is made absolute against the folder of the part path and
    // ends in "/" (unless it ends in "/" or "\" already).
    const CUnicodeString& GetBaseLoc() const;
    // Sets the text as it stands; whether it was resolved is left alone.
    void SetBaseLoc(const CUnicodeString& baseLoc) { BaseLoc = baseLoc; }
    void SetPartPath(const CUnicodeString& path) { PartPath = path; }
    // Reads the part through the resource schema: the parse log takes the
    // part's name; a part that cannot be parsed gets warning 1170 and its
    // failure (21210324 for a generic one); else the base location is
    // resolved and 0.
    int LoadPart();
    // The end of the part: every unit of every collection, in document
    // order, binds the IDs by which it names other units. 0.
    int BindUnits();

    CUnicodeString PartPath;
    int64_t SaveSegmentID = 0;
    XPLUnitMap* Units = nullptr;  // owned; the units are the collections'
    XPLUnitMap* KindUnits[kXPLUnitKindLast + 1] = {};  // owned; index 0 unused
    // Resolved on first request, which may come through a const resource.
    mutable CUnicodeString BaseLoc;
    mutable bool BaseLocResolved = false;
    std::vector<CXPLBaseUnitCollection*>* Collections = nullptr;  // owned, with the collections
    // Units whose data files are written at the next save (not owned).
    std::vector<CXPLBaseUnit*> PendingUnits;
    // The package paths of the data files of removed units, deleted at the
    // next save.
    std::vector<CUnicodeString> DeletedPaths;
    // The resource parts of their own that composite units loaded below
    // this part while it was the top of the chain.
    uint32_t NestedPartLoads = 0;
    // The code of the last LoadPart when it failed (the part is then empty
    // or holds what was read before the failure); 0 otherwise.
    int LoadCode = 0;
};
