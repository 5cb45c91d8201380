// The base of every resource unit: a model object with a unit ID, the two
// segment values it takes from its resource part when it is registered, and
// the unit kind by which resources keep, look up and create units.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>

class CXPLBaseUnit : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 6; }
    // The unit kind, 1 to 26.
    virtual int32_t GetUnitKind() const = 0;

    int64_t ID = 0;  // negative while temporary
    int64_t ReadSegmentID = 0;
    int64_t SegmentID = 0;
};
