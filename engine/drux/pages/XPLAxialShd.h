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

class CXPLAxialShd : public CXPLShading, public IXEKAxialShd {
public:
    CXPLAxialShd() = default;
    // Frees the stops and the colours as read.
    ~CXPLAxialShd() override;

    int32_t GetUnitSubtype() const override { return 0; }
    // The CXPLAxialShdEditor, made on first request.
    CXPLEditorObject* GetEditor() override;
    // 23 IXEKAxialShd, 111 the editor's IXEKAxialShdEditor, then the
    // shading's answers.
    void* QueryInterface(int32_t identifier) override;
    std::vector<__XPL_SAMPLEPOINT*>** SamplePointSlot() override { return &SamplePoints; }

    // Fills the record of an axial gradient: the points under the CTM, the
    // map unit scaled as the axis is (a period of Repeat and Reflect is at
    // least one device pixel), the colour ramp with the unit's alpha and,
    // with a function, the colour callback. Nothing when invisible.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKAxialShd --------------------------------------------------------
    int32_t GetMapType() override { return static_cast<int32_t>(MapType); }
    double GetMapUnit() override { return MapUnit; }
    int32_t GetExtend() override { return static_cast<int32_t>(Extend); }
    __DK_POS GetStartPoint() override { return StartPoint; }
    __DK_POS GetEndPoint() override { return EndPoint; }
    void GetStartColorARGB(DKColorARGB* color) override;
    void GetStartColorValue(DKColorValue* color) override;
    void GetEndColorARGB(DKColorARGB* color) override;
    void GetEndColorValue(DKColorValue* color) override;
    uint32_t GetSamplePointCount() override { return CountSamplePoints(); }
    int GetSamplePointARGB(uint32_t index, double* position, DKColorARGB* color) override
    {
        return SamplePointARGB(index, position, color);
    }
    int GetSamplePointValue(uint32_t index, double* position, DKColorValue* color) override
    {
        return SamplePointValue(index, position, color);
    }

    // 0 for a map type above 2.
    void SetMapType(int32_t mapType);
    // 0 for extend bits above 3.
    void SetExtend(int32_t extend);
    // The attribute accessors of animations and Set operations.
    void SetMapUnit(double unit) { MapUnit = unit; }
    void SetStartPoint(const __DK_POS& point) { StartPoint = point; }
    void SetEndPoint(const __DK_POS& point) { EndPoint = point; }
    const __DK_COLOR& GetStartColorRef() const { return StartValue; }
    void SetStartColor(const __DK_COLOR& color) { StartValue = color; }
    const __DK_COLOR& GetEndColorRef() const { return EndValue; }
    void SetEndColor(const __DK_COLOR& color) { EndValue = color; }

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
