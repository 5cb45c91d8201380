// IXEKResource and IXEKResourceCollection: the kit's faces of a resource
// (one resource part, or the ordered parts of a document or page) and of a
// collection of resource parts. The resource belongs to its page, document
// or composite unit; a caller never destroys it.
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKBaseUnit;
class IXEKFont;

// Where a package entry lies in the package file.
struct XPLPartLocation {
    int64_t Offset = 0;
    int64_t Length = 0;
};

class IXEKResource : public IXEKUnknown {
public:
    // The number of units: a part's, or the sum over a collection's parts.
    virtual uint32_t GetUnitCount() const = 0;
    // The unit at the index, counting through the parts in order; null out
    // of range.
    virtual IXEKBaseUnit* GetUnitAt(uint32_t index) const = 0;
    // The unit of the ID and kind (0 for any kind) in this resource only.
    virtual IXEKBaseUnit* LookupUnit(int64_t id, int32_t kind) const = 0;
    // Whether the unit's ID, any kind, is found here or up the chain of
    // parent resources.
    virtual bool ContainsUnit(IXEKBaseUnit* unit) const = 0;
    virtual bool ContainsUnitID(int64_t id) const = 0;
    // Whether a font unit of the font's ID is found here or up the chain.
    virtual bool ContainsFont(IXEKFont* font) const = 0;
    // The package locations of the resource's parts and of its units' data
    // files, in a new array given back through FreePartLocations; *count is
    // the number the package located. 21210132 and null when there is no
    // part at all.
    virtual int GetPartLocations(XPLPartLocation** locations, uint32_t* count) = 0;
    virtual void FreePartLocations(XPLPartLocation* locations) = 0;
};

class IXEKResourceCollection : public IXEKUnknown {
public:
    // The number of resource parts, and the part at an index (null out of
    // range).
    virtual uint32_t GetResourceCount() const = 0;
    virtual IXEKResource* GetResourceAt(uint32_t index) const = 0;
};

class IXEKGraphicUnit;

// The kit's face of a resource's editor (a part's, or a collection's, which
// hands the work to its last part). The created units belong to the
// resource; a caller never destroys them.
class IXEKResourceEditor : public IXEKUnknown {
public:
    // A new unit of the creation code with the next unit ID, added to the
    // resource: 7 colour space, 8 drawing parameters, 10 font, 11 script,
    // 12 function; null for any other code or when it cannot be added.
    virtual IXEKBaseUnit* CreateResourceUnit(int32_t code) = 0;
    // 13 text, 14 path, 16 image, 17 audio, 18 video, 19 composite unit,
    // 21 axial, 22 radial and 23 triangle shading, 24 pattern; null
    // otherwise.
    virtual IXEKGraphicUnit* CreateGraphicUnit(int32_t code) = 0;
    // 1 button, 2 image field, 3 check box, 4 radio group, 6 text field,
    // 8 drop-down list, 9 list box; null otherwise.
    virtual IXEKBaseUnit* CreateControl(int32_t code) = 0;
    // Removes the unit of the kind and ID, destroying it; its data files
    // leave the package at the next save. 1 when removed, else 0.
    virtual int RemoveUnitWithFiles(int32_t kind, int64_t id) = 0;
};

// The kit's face of the editor of a collection of resource parts.
class IXEKResourceCollectionEditor : public IXEKUnknown {
public:
    // A new, empty resource part at the index (the end for an index past
    // it), named in the collection's folder; null when none can be made.
    virtual IXEKResource* InsertResource(uint32_t index) = 0;
    virtual IXEKResource* AppendResource() = 0;
    // Takes the part at the index out of the collection and destroys it: 5
    // when there is none.
    virtual int RemoveResource(uint32_t index) = 0;
};
