// The base of the shading units (axial, radial, triangle): the colour space
// their colours are given in and the function that may map positions to
// colours, both named by ID and bound when the unit's element ends, the
// normalisation of colour stops that axial and radial shadings share, and
// what both need to draw: the colour ramp of their start colour, stops and
// end colour, and the colour callback through which the output system
// samples the function.
#pragma once

#include "drux/pages/XEKShading.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "render/CPKOutputSystem.h"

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
    kXPLShadingCallbackArguments = 21360197,
    kXPLShadingCallbackCount = 21360198,
    kXPLShadingCallbackEvaluate = 21360220,
    kXPLShadingCallbackResult = 21360229,
};

// The output system's colour callback for a shading with a function (the
// user datum): the function maps each stop's position to the components of
// the colour space type `type` (3 when the shading has none), which are
// written into the stops as 8-bit colours with the unit's alpha. Gray is
// spread to red, green and blue, CMYK converted as the colour spaces do;
// ARGB and ACMYK take alpha from their first output. 21360197 without a
// function or stops, 21360198 when the function's argument count is not 1
// plus the type's component count, 8 when no argument list can be made,
// 21360220 for a generic failure of the evaluation, 21360229 when an
// output is not a real; 0 when the colours are written.
int XPLShadingColorCallback(void* function, int32_t type, CPKColorStop* stops, int32_t count, float alpha);

// A channel value (0 to 1 times 255) as a byte: 0 below 0 and for NaN, 255
// above 255, else truncated.
uint8_t XPLShadingChannelByte(double value);
// The colour's alpha byte times the alpha (truncated, kept within 0 to
// 255); the colour unchanged when the alpha is within 1e-4 of 1.
uint32_t XPLShadingApplyAlpha(uint32_t argb, float alpha);

class CXPLShading : public CXPLGraphicUnit, public IXEKShading {
public:
    int32_t GetUnitKind() const override { return kXPLUnitShading; }
    // No box of its own: a shading fills the area it is drawn into. The
    // radial and triangle shadings answer their own.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override { return false; }
    // 52 IXEKGraphicUnit, 79 IXEKShading, 164 the editor's IXEKShadingEditor
    // (made on demand), then the graphic unit's answers. Each kind answers
    // its own identifiers first.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKShading --------------------------------------------------------
    int32_t GetShadingType() override { return GetUnitSubtype(); }
    IXEKColorSpace* GetColorSpace() override;

    // The bound colour space; null when there is none.
    virtual CXPLColorSpace* GetBoundColorSpace() const { return ColorSpaceUnit; }
    // The number of inputs of the colour function: the position alone.
    virtual int32_t GetInputCount() const { return 1; }
    // The owning slot of the colour stops: null for kinds without stops.
    virtual std::vector<__XPL_SAMPLEPOINT*>** SamplePointSlot() { return nullptr; }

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

    // ---- Colour stops, shared by the axial and radial shadings ---------------
    // The stop's position (0 without such a stop); a new position is kept
    // between those of its neighbours (0 before the first, 1 after the
    // last) and ignored without such a stop.
    double GetSamplePosition(uint32_t index);
    void SetSamplePosition(uint32_t index, double position);
    // The stop's colour; a black, transparent default without such a stop.
    const __DK_COLOR& GetSampleColor(uint32_t index);
    void SetSampleColor(uint32_t index, const __DK_COLOR& color);

protected:
    // The parse log of the unit's context; null without one.
    CXPLParseLog* Log() const;
    // The stop at the index, or null.
    __XPL_SAMPLEPOINT* SamplePointAt(uint32_t index);
    uint32_t CountSamplePoints();
    int SamplePointARGB(uint32_t index, double* position, DKColorARGB* color);
    int SamplePointValue(uint32_t index, double* position, DKColorValue* color);
    // The colour ramp handed to the output system: the start colour at 0,
    // the stops, the end colour at 1, each with the unit's alpha applied.
    std::vector<CPKColorStop> BuildStops(const __DK_COLOR& start, const __DK_COLOR& end);
    // The sampler of the bound function, filled into `sampler`; null
    // without a function.
    const CPKColorSampler* BuildSampler(CPKColorSampler& sampler) const;
};
