// The base of every resource unit: a model object with a unit ID by which
// other objects refer to it, the two segment values it takes from its
// resource part when it is registered, a pointer it only keeps for whoever
// sets it, and the unit kind by which resources keep, look up, create and
// write units. With it the base of every unit editor, whose shared bodies
// the editors of all unit classes reuse.
#pragma once

#include "drux/core/XEKBaseUnit.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;
class CXPLSingleResource;
class IEosXMLSAXWriter;

// Result codes of the units' call sites.
enum : int {
    kXPLUnitBindOwner = 20190075,
    kXPLUnitRegister = 20190089,
    kXPLUnitTemporaryIDWrite = 20200083,
    kXPLUnitIDWrite = 20200086,
};

class CXPLBaseUnit;

// The unit behind a kit face (its query 0); null for null.
CXPLBaseUnit* XPLUnitOf(IXEKUnknown* face);

class CXPLBaseUnit : public CXPLObject, public IXEKBaseUnit {
public:
    int32_t GetObjectKind() const override { return 6; }
    // Put to the security descriptor of the unit's context, with the unit's
    // segment and the argument as a number (256 for none); granted without
    // a descriptor. A unit never asks its owner.
    int RequestEdit(int kind, void* argument) override;

    // 0 the unit, 112 its editor's face (null without an editor); others
    // null. Unit classes add their own identifiers and fall back to this.
    void* QueryInterface(int32_t identifier) override;
    // The unit kind, 1 to 26.
    virtual int32_t GetUnitKind() const = 0;
    // Graphic units answer true.
    virtual bool IsGraphic() const { return false; }
    // Which element a unit of its kind is written as: the shading type of
    // shadings (0 axial, 1 radial, 2 triangle), the control type of form
    // controls (1 to 9); 0 for every other unit.
    virtual int32_t GetUnitSubtype() const { return 0; }
    // Appends the package paths of the parts that hold the unit's data;
    // nothing here.
    virtual void CollectPartPaths(std::vector<CUnicodeString>& paths) {}
    // The binding of the IDs by which the unit names other units of the
    // resources. It runs once the whole resource part has been read (see
    // CXPLSingleResource::BindUnits), so that a unit may name one defined
    // later in the part. Nothing here: 0.
    virtual int BindReferences(CXPLSingleResource* resource) { return 0; }
    // The segment under which the resource part's new data is encrypted
    // when written: units with data of their own (embedded font clusters)
    // or resources of their own (composite units) keep or pass it on.
    // Nothing here.
    virtual void TakeSaveSegmentID(int64_t segmentID) {}
    // The segments the resource part's data is read under, taken again
    // after a save stored the part under other keys; composite units pass
    // them on to their own resource.
    virtual void TakeReadSegmentIDs(int64_t readSegmentID, int64_t segmentID)
    {
        ReadSegmentID = readSegmentID;
        SegmentID = segmentID;
    }

    // ---- IXEKBaseUnit --------------------------------------------------------
    int32_t GetUnitType() override { return GetUnitKind(); }
    int64_t GetID() override { return ID; }
    void* GetAttachedPointer() override { return AttachedPointer; }
    void SetAttachedPointer(void* pointer) override { AttachedPointer = pointer; }

    // The end of a unit's element inside a collection: the unit takes the
    // segments of the collection's resource part and is registered there.
    // 5 without a collection; 20190089 for a generic failure.
    int AddToCollection(CXPLBaseUnitCollection* collection);
    // The start of a unit's element: takes the owner. 5 for none; 20190075
    // for a generic failure.
    int BindOwner(CXPLObject* owner);

    int64_t ID = 0;             // negative while temporary
    int64_t ReadSegmentID = 0;  // the segment the resource part inherits
    int64_t SegmentID = 0;      // the resource part's own segment
    void* AttachedPointer = nullptr;  // not owned
};

// The base of every unit editor.
class CXPLBaseUnitEditor : public CXPLEditorObject, public IXEKBaseUnitEditor {
public:
    explicit CXPLBaseUnitEditor(CXPLBaseUnit* unit) : CXPLEditorObject(unit) {}

    CXPLBaseUnit* GetUnit() const { return static_cast<CXPLBaseUnit*>(Object); }

    // A unit held in a resource part's collection is entered in the part's
    // list of changed units (when the part has an editor) before the notice
    // goes up.
    int NotifyStructureChanged() override;

    // 112 this face; others go to the unit's query.
    void* QueryInterface(int32_t identifier) override;
    // Moves (removes) the page targets of Goto operations; nothing here: 0.
    virtual int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) { return 0; }
    virtual int RemoveGotoPages(uint32_t first, uint32_t last) { return 0; }
    // Writes the unit's content inside its element.
    virtual int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) = 0;
    // Writes the attribute "ID": a stored ID as it is, a temporary one as the
    // context's highest unit ID minus it (so -1 becomes that ID + 1). 5 for
    // a null writer; a failure gives 20200086 (stored) or 20200083
    // (temporary).
    int WriteIDAttribute(IEosXMLSAXWriter* writer);
};
