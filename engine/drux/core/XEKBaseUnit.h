// IXEKBaseUnit and IXEKBaseUnitEditor: the kit's faces of a resource unit
// and of its editor.
#pragma once

#include "drux/core/XEKUnknown.h"

class IXEKBaseUnit : public IXEKUnknown {
public:
    // The unit kind, 1 to 26.
    virtual int32_t GetUnitType() = 0;
    virtual int64_t GetID() = 0;
    // A value the unit only keeps for whoever sets it.
    virtual void* GetAttachedPointer() = 0;
    virtual void SetAttachedPointer(void* pointer) = 0;
};

class IXEKBaseUnitEditor : public IXEKUnknown {};
