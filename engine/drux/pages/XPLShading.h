// The base of the shading units (axial, radial, triangle): the colour space
// their colours are given in and the function that may map positions to
// colours, both named by ID and bound when the unit's element ends, and the
// normalisation of colour stops that axial and radial shadings share.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"

#include <cstdint>
#include <vector>

class CXPLColorSpace;
class CXPLFunction;
class CXPLParseLog;
class CXPLResource;
struct __XPL_SAMPLEPOINT;

// Findings and results of the shadings' end checks.
enum : int {
    kXPLShadingBadColorSpace = 1070,
    kXPLShadingTooFewData = 1071,
    kXPLShadingRedundantData = 1072,
    kXPLShadingBadEccentricity = 1073,
    kXPLShadingBadFunction = 1074,
    kXPLShadingBadSamplePoint = 1075,
    kXPLShadingNullStop = 21360159,
    kXPLShadingRadialStops = 21360615,
    kXPLShadingTriangleRegister = 21360811,
};

class CXPLShading : public CXPLGraphicUnit {
public:
    int32_t GetUnitKind() const override { return kXPLUnitShading; }
    // No box of its own: a shading fills the area it is drawn into.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override { return false; }

    // Looks the colour space (kind 7) and the function (kind 12, when an ID
    // is given) up the chain from the resource: a missing colour space
    // gives warning 1070 and ID 0; a missing function, one whose argument
    // count is not 1 plus the colour space's component count, or one that
    // failed its own check gives notice 1074, and the shading has none. 5
    // without a resource, else 0.
    int BindResources(CXPLResource* resource);
    // Walks the stops with a running position from 0: a position below it
    // is raised to it, one above 1 lowered to 1; each stop's colour is
    // converted through the colour space and freed; any correction above
    // 1e-4 gives one warning 1075 at the end. 21360159 for a null stop,
    // else 0.
    int NormalizeStops(std::vector<__XPL_SAMPLEPOINT*>* stops);
    // The number of colour components of a colour space type: 1, 3, 4, 3,
    // 4, 5 for the types 1 to 6, 0 for any other.
    static int32_t ComponentCount(int32_t type);

    int64_t ColorSpace = 0;  // ID; 0 when it names nothing
    int64_t Function = 0;    // ID; 0 when absent
    CXPLColorSpace* ColorSpaceUnit = nullptr;  // not owned
    CXPLFunction* FunctionUnit = nullptr;      // not owned

protected:
    // The parse log of the unit's context; null without one.
    CXPLParseLog* Log() const;
};
