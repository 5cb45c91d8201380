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
