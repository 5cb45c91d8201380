// The radial shading: colours blended between two ellipses, with optional
// colour stops between them.
#pragma once

#include "drux/pages/XPLShading.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>
#include <vector>

struct __XPL_SAMPLEPOINT;
struct __XPL_SHDELLIPSE;

class CXPLRadialShd : public CXPLShading, public IXEKRadialShd {
public:
    CXPLRadialShd() = default;
    // Frees the ellipses and the stops.
    ~CXPLRadialShd() override;

    int32_t GetUnitSubtype() const override { return 1; }
    // The CXPLRadialShdEditor, made on first request.
    CXPLEditorObject* GetEditor() override;
    // 67 IXEKRadialShd, 153 the editor's IXEKRadialShdEditor, then the
    // shading's answers.
    void* QueryInterface(int32_t identifier) override;
    std::vector<__XPL_SAMPLEPOINT*>** SamplePointSlot() override { return &SamplePoints; }
    // With two ellipses, the union of the squares centre +- radius; else an
    // empty box at the origin. Always true.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // Fills the record of a radial gradient: the centres under the CTM, the
    // map unit scaled as the distance of the centres is (at least one
    // device pixel for Repeat and Reflect), the radii times the CTM's scale,
    // the angle plus its rotation. Nothing when invisible, with fewer than
    // two ellipses, or under a CTM that shears or scales unequally.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKRadialShd --------------------------------------------------------
    int32_t GetMapType() override { return static_cast<int32_t>(MapType); }
    double GetMapUnit() override { return MapUnit; }
    double GetEccentricity() override { return Eccentricity; }
    double GetAngle() override { return Angle; }
    __DK_POS GetEllipseCenter(uint32_t index) override;
    double GetEllipseRadius(uint32_t index) override;
    int32_t GetEllipseExtend(uint32_t index) override;
    void GetEllipseColorARGB(uint32_t index, DKColorARGB* color) override;
    void GetEllipseColorValue(uint32_t index, DKColorValue* color) override;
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
    // The attribute accessors of animations and Set operations. The
    // ellipse setters act on ellipse 0 or 1 when the shading holds it and
    // do nothing for any other index; the colour getter reads ellipse 0 for
    // index 0 and ellipse 1 for any other (black when it is missing).
    void SetMapUnit(double unit) { MapUnit = unit; }
    void SetEccentricity(double eccentricity) { Eccentricity = eccentricity; }
    void SetAngle(double angle) { Angle = angle; }
    void SetEllipseRadius(uint32_t index, double radius);
    void SetEllipseCenter(uint32_t index, __DK_POS center);
    void SetEllipseExtend(uint32_t index, bool extend);
    const __DK_COLOR& GetEllipseColorRef(uint32_t index) const;
    void SetEllipseColor(uint32_t index, const __DK_COLOR& color);
    // The ellipses the accessors reach: at most two.
    uint32_t CountEllipses() const;
    // The ellipse of the index (0 start, any other the end), or null when
    // the shading lacks it.
    __XPL_SHDELLIPSE* EllipseAt(uint32_t index) const;
    // The ellipse of the index (0 or 1), made with the ones before it
    // (centre (0, 0), radius 0, black) when the shading lacks it; null for
    // an index above 1.
    __XPL_SHDELLIPSE* EnsureEllipse(uint32_t index);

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
