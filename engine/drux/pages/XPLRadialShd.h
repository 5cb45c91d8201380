// The radial shading: colours blended between two ellipses, with optional
// colour stops between them.
#pragma once

#include "drux/pages/XPLShading.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>
#include <vector>

struct __XPL_SAMPLEPOINT;
struct __XPL_SHDELLIPSE;

class CXPLRadialShd : public CXPLShading {
public:
    CXPLRadialShd() = default;
    // Frees the ellipses and the stops.
    ~CXPLRadialShd() override;

    int32_t GetUnitSubtype() const override { return 1; }

    // The end of a "RadialShd" element: binds the colour space and the
    // function; an eccentricity outside 0 to 1 becomes 0 (warning 1073);
    // fewer than two ellipses give warning 1071 and 1071, more than two
    // warning 1072; the colours of the first two are converted and freed,
    // the stops normalised (a generic failure there is 21360615), and the
    // unit registered. 5 without a collection.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    DK_SHADINGMAP_TYPE MapType = DK_SHADINGMAP_TYPE(0);
    double MapUnit = 0;
    double Eccentricity = 0;
    double Angle = 0;
    std::vector<__XPL_SHDELLIPSE*>* Ellipses = nullptr;       // owned, with the ellipses
    std::vector<__XPL_SAMPLEPOINT*>* SamplePoints = nullptr;  // owned, with the stops
};
