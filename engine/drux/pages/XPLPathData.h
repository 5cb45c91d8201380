// The segment records of a path as its segment elements are read: a start,
// a current point, a line, quadratic and cubic Bezier curves, an arc, a
// close, a rectangle and an ellipse. A path keeps them, in document order,
// until it is built into its drawing form: each record then appends its
// command to the path and hands the current point on to the next one.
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

class CXPLPath;
class IDKOutputPath;

class CXPLPathData : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 32; }
    // The record's editor, which writes its element's content (made on
    // first request).
    CXPLEditorObject* GetEditor() override;
    virtual int32_t GetSegmentType() const = 0;
    // Appends the record's command to the path through the path's add
    // operations and moves the current point to the record's end point;
    // answers the add operation's result.
    virtual int AppendTo(CXPLPath* path, __DK_POS& current) = 0;
};

class CXPLPathStartData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentStart; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;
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
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    __DK_POS Point{0, 0};
};

class CXPLPathLineData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentLine; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    __DK_POS Point{0, 0};
};

class CXPLPathQuadraticBezierData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentQuadraticBezier; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    __DK_POS Point1{0, 0};
    __DK_POS Point2{0, 0};
};

// The two control points are optional: a missing first one starts at the
// current point, a missing second one lies on the end point.
class CXPLPathCubicBezierData : public CXPLPathData {
public:
    ~CXPLPathCubicBezierData() override;
    int32_t GetSegmentType() const override { return kXPLSegmentCubicBezier; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    __DK_POS* Point1 = nullptr;  // owned
    __DK_POS* Point2 = nullptr;  // owned
    __DK_POS Point3{0, 0};
};

// An elliptical arc from the current point to EndPoint. Drawing and
// measuring convert it once into its centre form: the radii in use (enlarged
// when too small for the chord), the start angle and sweep in radians and
// the matrix that places the unit ellipse's axes at the centre.
class CXPLPathArcData : public CXPLPathData {
public:
    CXPLPathArcData() = default;
    // The record of an arc command's seven operands (x y rx ry angle large
    // sweep): the radii as their magnitudes, the flags set when not 0.
    explicit CXPLPathArcData(const double* operands);

    int32_t GetSegmentType() const override { return kXPLSegmentArc; }
    // Takes the radii from EllipseSize (one word for both, a second word for
    // ry; the radii stay as they are otherwise), then adds the arc.
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    // Computes the centre form for an arc starting at (x1, y1), once: nothing
    // when a radius is below 1e-4 in magnitude.
    void ComputeCentre(double x1, double y1);
    // Adds the arc from `start` (unit space) to the output path under the
    // matrix: nothing when the end lies on the start, a line for radii below
    // 1e-4, else the ellipse's arc followed by a move to the end point.
    void AddToOutputPath(IDKOutputPath* path, const __DK_POS& start, const __DK_MATRIX& ctm);
    // Widens the box by the end point (radii below 1e-4) or by the box of
    // the whole ellipse; nothing when the end lies on the start.
    void AddToBox(const __DK_POS& start, __DK_BOX& box);

    __DK_POS EndPoint{0, 0};
    DK_ARRAY EllipseSize;  // one radius, or the two radii, in brackets
    double RotationAngle = 0;  // degrees
    bool LargeArc = false;
    bool SweepDirection = true;
    bool CentreComputed = false;
    double Rx = 0;
    double Ry = 0;
    double StartAngle = 0;  // radians
    double Sweep = 0;       // radians
    __DK_MATRIX EllipseMatrix{1, 0, 0, 1, 0, 0};
};

class CXPLPathCloseData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentClose; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    bool Closed = false;
};

class CXPLPathRectData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentRect; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    __DK_BOX Box{0, 0, 0, 0};
};

class CXPLPathEllipseData : public CXPLPathData {
public:
    int32_t GetSegmentType() const override { return kXPLSegmentEllipse; }
    int AppendTo(CXPLPath* path, __DK_POS& current) override;

    __DK_POS Center{0, 0};
    double Radius = 0;
    double Eccentricity = 0;
    double Angle = 0;  // degrees
};
