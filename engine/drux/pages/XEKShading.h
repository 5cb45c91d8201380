// The kit's faces of the shading units and of their editors: IXEKShading
// (identifier 79) shared by the three kinds, IXEKAxialShd (23),
// IXEKRadialShd (67) and IXEKTriShd (88), and the editors' IXEKShadingEditor
// (164), IXEKAxialShdEditor (111), IXEKRadialShdEditor (153) and
// IXEKTriShdEditor (173).
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/ColorValue.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKColorSpace;

// Results of the sample-point getters.
enum : int {
    kXPLShadingNoSamplePoint = 21360105,
    kXPLShadingNullSamplePoint = 21360108,
};

class IXEKShading : public IXEKUnknown {
public:
    // 0 axial, 1 radial, 2 triangle.
    virtual int32_t GetShadingType() = 0;
    // The bound colour space, or null.
    virtual IXEKColorSpace* GetColorSpace() = 0;
};

class IXEKAxialShd : public IXEKUnknown {
public:
    virtual int32_t GetMapType() = 0;
    virtual double GetMapUnit() = 0;
    virtual int32_t GetExtend() = 0;
    virtual __DK_POS GetStartPoint() = 0;
    virtual __DK_POS GetEndPoint() = 0;
    virtual void GetStartColorARGB(DKColorARGB* color) = 0;
    virtual void GetStartColorValue(DKColorValue* color) = 0;
    virtual void GetEndColorARGB(DKColorARGB* color) = 0;
    virtual void GetEndColorValue(DKColorValue* color) = 0;
    // 0 without sample points.
    virtual uint32_t GetSamplePointCount() = 0;
    // 0 and the point's position and colour; 21360105 for an index not
    // below the count, 21360108 for a null entry.
    virtual int GetSamplePointARGB(uint32_t index, double* position, DKColorARGB* color) = 0;
    virtual int GetSamplePointValue(uint32_t index, double* position, DKColorValue* color) = 0;
};

class IXEKRadialShd : public IXEKUnknown {
public:
    virtual int32_t GetMapType() = 0;
    virtual double GetMapUnit() = 0;
    virtual double GetEccentricity() = 0;
    // Degrees.
    virtual double GetAngle() = 0;
    // Index 0 is the start ellipse, any other the end ellipse. An ellipse
    // the shading lacks answers centre (0, 0), radius 0, no extend, black.
    virtual __DK_POS GetEllipseCenter(uint32_t index) = 0;
    virtual double GetEllipseRadius(uint32_t index) = 0;
    virtual int32_t GetEllipseExtend(uint32_t index) = 0;
    virtual void GetEllipseColorARGB(uint32_t index, DKColorARGB* color) = 0;
    virtual void GetEllipseColorValue(uint32_t index, DKColorValue* color) = 0;
    virtual uint32_t GetSamplePointCount() = 0;
    virtual int GetSamplePointARGB(uint32_t index, double* position, DKColorARGB* color) = 0;
    virtual int GetSamplePointValue(uint32_t index, double* position, DKColorValue* color) = 0;
};

class IXEKTriShd : public IXEKUnknown {
public:
    // An index above 2 is taken as 2; a corner the shading lacks is at
    // (0, 0).
    virtual __DK_POS GetVertexPosition(uint32_t index) = 0;
    // An index above 2 leaves the output untouched; a corner the shading
    // lacks is black.
    virtual void GetVertexColorARGB(uint32_t index, DKColorARGB* color) = 0;
    virtual void GetVertexColorValue(uint32_t index, DKColorValue* color) = 0;
};

class IXEKShadingEditor : public IXEKUnknown {};

class IXEKAxialShdEditor : public IXEKUnknown {
public:
    // Every setter sends the change notice and answers 0.
    virtual int SetMapType(int32_t mapType) = 0;    // 0 when above 2
    virtual int SetMapUnit(double mapUnit) = 0;
    virtual int SetExtend(int32_t extend) = 0;      // 0 when above 3
    virtual int SetStartPoint(const __DK_POS& point) = 0;
    virtual int SetEndPoint(const __DK_POS& point) = 0;
    virtual int SetStartColor(const DKColorValue& color) = 0;
    virtual int SetEndColor(const DKColorValue& color) = 0;
    // A new stop at the index (appended for an index out of range), its
    // position kept between its neighbours'. 0.
    virtual int InsertSamplePoint(const DKColorValue& color, int32_t index, double position) = 0;
    // Every stop (when removeAll) or the one at the index: 21370106 for an
    // index out of range, else 0.
    virtual int RemoveSamplePoint(bool removeAll, int32_t index) = 0;
};

class IXEKRadialShdEditor : public IXEKUnknown {
public:
    virtual int SetMapType(int32_t mapType) = 0;
    virtual int SetMapUnit(double mapUnit) = 0;
    virtual int SetEccentricity(double eccentricity) = 0;
    virtual int SetAngle(double degrees) = 0;
    // Index 0 or 1; a missing ellipse is made first (the shading then has
    // two). 21370274, 21370284, 21370294, 21370313 for an index above 1.
    virtual int SetEllipseCenter(uint32_t index, double x, double y) = 0;
    virtual int SetEllipseRadius(uint32_t index, double radius) = 0;
    virtual int SetEllipseExtend(uint32_t index, bool extend) = 0;
    virtual int SetEllipseColor(uint32_t index, const DKColorValue& color) = 0;
    virtual int InsertSamplePoint(const DKColorValue& color, int32_t index, double position) = 0;
    virtual int RemoveSamplePoint(bool removeAll, int32_t index) = 0;
};

class IXEKTriShdEditor : public IXEKUnknown {
public:
    // Index 0 to 2; missing corners are made first (the shading then has
    // three). 21370422 and 21370413 for an index above 2.
    virtual int SetVertexPosition(uint32_t index, double x, double y) = 0;
    virtual int SetVertexColor(uint32_t index, const DKColorValue& color) = 0;
};
