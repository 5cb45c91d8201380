// The axial shading: colours blended along the line from a start point to
// an end point, with optional colour stops between them.
#pragma once

#include "drux/pages/XPLShading.h"
#include "drux/schema/Enumerations.h"
#include "foundation/ColorValue.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

struct __DK_COLORDATA;
struct __XPL_SAMPLEPOINT;

class CXPLAxialShd : public CXPLShading {
public:
    CXPLAxialShd() = default;
    // Frees the stops and the colours as read.
    ~CXPLAxialShd() override;

    int32_t GetUnitSubtype() const override { return 0; }

    // The end of an "AxialShd" element: binds the colour space and the
    // function, converts and frees the start and end colours, normalises
    // the stops and registers the unit. 5 without a collection.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    DK_SHADINGMAP_TYPE MapType = DK_SHADINGMAP_TYPE(0);
    double MapUnit = 0;
    DK_SHADINGEXTEND_TYPE Extend = DK_SHADINGEXTEND_TYPE(0);
    __DK_POS StartPoint{0, 0};
    __DK_POS EndPoint{0, 0};
    __DK_COLOR StartValue;
    __DK_COLOR EndValue;
    std::vector<__XPL_SAMPLEPOINT*>* SamplePoints = nullptr;  // owned, with the stops
    __DK_COLORDATA* StartColor = nullptr;  // owned until converted
    __DK_COLORDATA* EndColor = nullptr;    // owned until converted
};
