// A unit collection: the ordered units of one kind inside one resource part
// (font clusters with fonts, image-file clusters with images, and audio
// with video share a collection), which it owns, and registers by ID in the
// part. Its editor adds, removes and orders the units, moves video posters
// into a collection of their own, passes page changes to the units' Goto
// operations, and writes the collection as one element of the part.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnit;
class CXPLBaseUnitEditor;
class CXPLSingleResource;
class IEosXMLSAXWriter;

// Result codes of the collections' call sites.
enum : int {
    kXPLCollectionBindResource = 20190117,
    kXPLCollectionNoResource = 20190141,
    kXPLCollectionNoUnitMap = 20190144,
    kXPLCollectionNoKindMap = 20190152,
    kXPLCollectionShiftNoEditor = 20200129,
    kXPLCollectionShift = 20200130,
    kXPLCollectionRemoveNoEditor = 20200144,
    kXPLCollectionRemove = 20200145,
    kXPLCollectionUnitNoEditor = 20200264,
    kXPLCollectionUnitStart = 20200265,
    kXPLCollectionUnitContent = 20200266,
    kXPLCollectionUnitEnd = 20200267,
    kXPLCollectionBadKind = 20200353,
    kXPLCollectionStart = 20200358,
    kXPLCollectionBadFont = 20200374,
    kXPLCollectionBadImage = 20200397,
    kXPLCollectionBadMedia = 20200417,
    kXPLCollectionBadShading = 20200442,
    kXPLCollectionBadControl = 20200487,
    kXPLCollectionEnd = 20200503,
};

// The warning recorded for a second unit with an ID already registered.
constexpr int64_t kXPLDiagDuplicateUnitID = 1171;

class CXPLBaseUnitCollection : public CXPLObject {
public:
    CXPLBaseUnitCollection() = default;
    // Takes its units out of the resource part's maps (a collection dropped
    // while its part is read leaves no unit behind that lookups would
    // find), then destroys every unit and the list.
    ~CXPLBaseUnitCollection() override;

    int32_t GetObjectKind() const override { return 7; }
    CXPLEditorObject* GetEditor() override;

    // Records the resource part only.
    void SetResource(CXPLSingleResource* resource) { Resource = resource; }
    // The start of a collection's element in a resource part: records the
    // part and takes it as owner; 20190117 for a generic failure.
    int BindResource(CXPLSingleResource* resource);
    // The kind of the last unit; 0 when empty.
    int32_t GetKind() const;
    bool IsEmpty() const { return Units == nullptr || Units->empty(); }
    // Enters the unit in the part's map of all units and in the map of its
    // kind: 5 for null, 20190141 without a part, 20190144 when the part has
    // no map, 20190152 for a kind without a map. A unit whose ID is
    // registered already is left out of both maps (lookups find the first
    // one) and warning 1171 with the ID goes to the parse log: 0.
    int RegisterUnit(CXPLBaseUnit* unit);
    // Takes every unit of the collection out of the part's map of all units
    // and the map of its kind, where the entry is that unit.
    void UnregisterUnits();
    // The first unit with the ID appends the paths of its data parts.
    void CollectUnitPartPaths(int64_t id, std::vector<CUnicodeString>& paths) const;

    CXPLSingleResource* Resource = nullptr;          // not owned
    std::vector<CXPLBaseUnit*>* Units = nullptr;     // owned, with the units
};

class CXPLBaseUnitCollectionEditor : public CXPLEditorObject {
public:
    explicit CXPLBaseUnitCollectionEditor(CXPLBaseUnitCollection* collection)
        : CXPLEditorObject(collection)
    {
    }

    CXPLBaseUnitCollection* GetCollection() const
    {
        return static_cast<CXPLBaseUnitCollection*>(Object);
    }

    // Appends the unit (taken over; not registered): 5 for null.
    int AddUnit(CXPLBaseUnit* unit);
    // Takes the first unit with the ID out of the list and destroys it when
    // asked; false (and no change notice) when no unit has the ID.
    bool RemoveUnit(int64_t id, bool destroy);
    // In an image collection the image-file clusters go before the images,
    // in a font collection the embedded-font clusters before the fonts,
    // each group in its order; other kinds keep their order.
    void SortClustersFirst();
    // For an audio or video collection: a new collection (owned by this
    // one, over the same resource part) holding the image units that this
    // collection's videos show as posters, taken out of the image
    // collections among `collections` that have an editor; null when there
    // are none.
    CXPLBaseUnitCollection* ExtractVideoPosters(const std::vector<CXPLBaseUnitCollection*>& collections);
    // Passes a page shift (removal) to the editor of every unit of a graphic
    // collection: 20200129 (20200144) when an editor is refused, 20200130
    // (20200145) for a generic failure.
    int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale);
    int RemoveGotoPages(uint32_t first, uint32_t last);
    // The collection moves into another document: every unit whose editor
    // can be had moves with it and is registered again.
    void AttachContext(CXPLDocContext& context) override;
    // Writes the collection as one element, or nothing when the subset or
    // the version does not have it: 5 for a null writer, 20200353 for an
    // empty collection or a kind without an element.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

private:
    // Runs the step on the editor of every unit of a graphic collection (a
    // collection whose first unit is graphic; nothing otherwise): the first
    // code for an editor that cannot be had, the second for a generic
    // failure of a step; any other failure is answered as it is.
    int ForEachGraphicUnit(int noEditorCode, int failureCode,
                           int (*step)(CXPLBaseUnitEditor*, const void*), const void* arguments);
};
