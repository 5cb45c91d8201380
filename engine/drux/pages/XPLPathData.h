// The segment records of a path as its segment elements are read: a start,
// a current point, a line, quadratic and cubic Bezier curves, an arc, a
// close, a rectangle and an ellipse. A path keeps them, in document order,
// until it is built into its drawing form.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/DKTypes.h"

#include <cstdint>

struct XMLSAXValue;

// The segment kinds (CXPLPathData::GetSegmentType), also the command codes
// of a built path.
enum : int32_t {
    kXPLSegmentStart = 1,
    kXPLSegmentCurrent = 2,
    kXPLSegmentLine = 3,
    kXPLSegmentQuadraticBezier = 4,
    kXPLSegmentCubicBezier = 5,
    kXPLSegmentArc = 6,
    kXPLSegmentClose = 7,
    kXPLSegmentRect = 8,
    kXPLSegmentEllipse = 9,
};

class CXPLPathData : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 32; }
    virtual int32_t GetSegmentType() const = 0;
};

class CXPLPathStartData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentStart; }
    void SetPoint(const __DK_POS& point) { Point = point; }

    __DK_POS Point{0, 0};
};

// The text form of a start segment: a position ("x y"). On success the
// point becomes the segment's start point; a refused text (1) leaves the
// point as it was.
int XPLConvertText(CXPLPathStartData* target, const XMLSAXValue& value);

class CXPLPathCurrentData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentCurrent; }

    __DK_POS Point{0, 0};
};

class CXPLPathLineData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentLine; }

    __DK_POS Point{0, 0};
};

class CXPLPathQuadraticBezierData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentQuadraticBezier; }

    __DK_POS Point1{0, 0};
    __DK_POS Point2{0, 0};
};

// The two control points are optional: a missing first one starts at the
// current point, a missing second one lies on the end point.
class CXPLPathCubicBezierData : public CXPLPathData {
public:
    ~CXPLPathCubicBezierData() override;
    int32_t GetSegmentType() const override { return kXPLSegmentCubicBezier; }

    __DK_POS* Point1 = nullptr;  // owned
    __DK_POS* Point2 = nullptr;  // owned
    __DK_POS Point3{0, 0};
};

class CXPLPathArcData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentArc; }

    __DK_POS EndPoint{0, 0};
    DK_ARRAY EllipseSize;  // one radius, or the two radii, in brackets
    double RotationAngle = 0;  // degrees
    bool LargeArc = false;
    bool SweepDirection = true;
};

class CXPLPathCloseData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentClose; }

    bool Closed = false;
};

class CXPLPathRectData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentRect; }

    __DK_BOX Box{0, 0, 0, 0};
};

class CXPLPathEllipseData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentEllipse; }

    __DK_POS Center{0, 0};
    double Radius = 0;
    double Eccentricity = 0;
    double Angle = 0;  // degrees
};
