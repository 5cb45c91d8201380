// IXEKClip and IXEKClipEditor: the kit's faces of a graphic reference's
// clip (identifier 28) and of its editor (identifier 116).
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKBaseUnit;
class IXEKDrawParam;
class IXEKPath;
class CXPLText;

class IXEKClip : public IXEKUnknown {
public:
    virtual uint32_t GetAreaCount() = 0;
    // 5 when the index is not below the count; else the area's bound unit
    // (null when unbound), a copy of its matrix and its bound drawing
    // parameter (null when none), and 0. Any out pointer may be null.
    virtual int GetArea(uint32_t index, IXEKBaseUnit** unit, __DK_MATRIX* matrix, IXEKDrawParam** drawParam) = 0;
};

class IXEKClipEditor : public IXEKUnknown {
public:
    // Appends an area of the unit placed by the matrix and stroked with the
    // drawing parameter (may be null): 5 for a null unit, else 0.
    virtual int AddPathArea(IXEKPath* path, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam) = 0;
    virtual int AddTextArea(CXPLText* text, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam) = 0;
    // 5 when the index is not below the count.
    virtual int RemoveArea(uint32_t index) = 0;
    virtual void RemoveAllAreas() = 0;
};
