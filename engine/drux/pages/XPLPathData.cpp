/*
 * Turns the segment records of a path into its add operations and works out where an arc lies.
 * Each AppendTo receives the current point, hands its operands to the path and leaves the current
 * point where its segment ends, a true close excepted. Records must therefore be appended in
 * document order, as a curve without a first control point and a false close read what the record
 * before them left. An arc keeps its end point, radii and flags until it is output or measured;
 * the start point given then fixes its centre, once.
 */
#include "drux/pages/XPLPathData.h"

#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLTolerance.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/Geometry2D.h"
#include "foundation/TextForms.h"
#include "render/DKOutput.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxEnlargeSteps = 8;

}  // namespace

// The record owns both optional control points; either may be null.
CXPLPathCubicBezierData::~CXPLPathCubicBezierData()
{
    delete Point1;
    delete Point2;
}

int XPLConvertText(CXPLPathStartData* target, const XMLSAXValue& value)
{
    if (target == nullptr)
        return kXPLBadArgument;
    // Read into a fresh position, so that a refused text leaves the segment's
    // point whole rather than half written.
    __DK_POS point = target->Point;
    const int rc = XPLConvertText(&point, value);
    if (rc == kXPLOK)
        target->SetPoint(point);
    return rc;
}

// ---- Appending the records to a path ---------------------------------------------

int CXPLPathStartData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    current = Point;
    return path->AddStart(Point.x, Point.y);
}

int CXPLPathCurrentData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    current = Point;
    return path->AddCurrent(Point.x, Point.y);
}

int CXPLPathLineData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    current = Point;
    return path->AddLine(Point.x, Point.y);
}

int CXPLPathQuadraticBezierData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    current = Point2;
    return path->AddQuadraticBezier(Point1.x, Point1.y, Point2.x, Point2.y);
}

int CXPLPathCubicBezierData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    // A missing first control point lies on the current point, a missing
    // second one on the end point.
    const __DK_POS first = Point1 != nullptr ? *Point1 : current;
    const __DK_POS second = Point2 != nullptr ? *Point2 : Point3;
    // Set only after the first control point was taken from it; the other order would put a
    // missing first point on the curve's end.
    current = Point3;
    return path->AddCubicBezier(first.x, first.y, second.x, second.y, Point3.x, Point3.y);
}

int CXPLPathCloseData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    // A close whose content is false starts a new figure where the path is.
    if (Closed)
        return path->AddClose(true);
    // After a line to (5, 5), for example, this appends a start at (5, 5) and leaves the previous
    // figure open.
    return path->AddStart(current.x, current.y);
}

int CXPLPathRectData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    // The current point moves to this corner even when AddRect refuses the rectangle.
    current = {Box.x0, Box.y0};
    return path->AddRect(Box.x0, Box.y0, std::fabs(Box.x1 - Box.x0), std::fabs(Box.y1 - Box.y0));
}

int CXPLPathEllipseData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    current = CXPLPath::EllipseStartPoint(Center.x, Center.y, Radius, Angle);
    return path->AddEllipse(Center.x, Center.y, Radius, Eccentricity, Angle);
}

// ---- Arcs ----------------------------------------------------------------------

CXPLPathArcData::CXPLPathArcData(const double* operands)
{
    // Operand order is x, y, rx, ry, angle, large, sweep. With the end point first,
    // NextCurrentPoint can read an arc like a line.
    EndPoint = {operands[0], operands[1]};
    Rx = std::fabs(operands[2]);
    Ry = std::fabs(operands[3]);
    RotationAngle = operands[4];
    LargeArc = operands[5] != 0;
    SweepDirection = operands[6] != 0;
}

int CXPLPathArcData::AppendTo(CXPLPath* path, __DK_POS& current)
{
    // A size list overrides the radii: "5" alone gives 5 and 5, "5" and "3" give 5 and 3. Without
    // a first text the radii stay as they are.
    if (EllipseSize.kind == DK_ARRAY::kList && EllipseSize.Count() >= 1) {
        if (const wchar_t* first = EllipseSize.GetItem(0)->GetText(); first != nullptr) {
            Rx = Ry = std::fabs(ParseDouble(first));
            if (EllipseSize.Count() >= 2) {
                if (const wchar_t* second = EllipseSize.GetItem(1)->GetText(); second != nullptr)
                    Ry = std::fabs(ParseDouble(second));
            }
        }
    }
    current = EndPoint;
    return path->AddArc(LargeArc, SweepDirection, Rx, Ry, RotationAngle, EndPoint.x, EndPoint.y);
}

void CXPLPathArcData::ComputeCentre(double x1, double y1)
{
    if (CentreComputed)
        return;
    // Set before the radius check, so the result belongs to the first start point passed; later
    // calls with another one change nothing.
    CentreComputed = true;
    if (std::fabs(Rx) < kXPLEpsilon || std::fabs(Ry) < kXPLEpsilon)
        return;
    const double x2 = EndPoint.x;
    const double y2 = EndPoint.y;
    const double phi = std::fmod(RotationAngle, 360.0) * std::numbers::pi / 180.0;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes.
    const double x1p = c * (x1 - x2) / 2 + s * (y1 - y2) / 2;
    const double y1p = c * (y1 - y2) / 2 - s * (x1 - x2) / 2;
    // Radii too small for the chord grow until the end point lies on the
    // ellipse. One step reaches it in exact arithmetic; the bound keeps a
    // value that rounding holds just above 1 from looping.
    double lambda = x1p * x1p / (Rx * Rx) + y1p * y1p / (Ry * Ry);
    for (int step = 0; step < kMaxEnlargeSteps && lambda > 1 && std::fabs(lambda - 1) > kXPLEpsilon; ++step) {
        // With radii 1 and a chord from (0, 0) to (4, 0), lambda is 4, so both radii double and
        // lambda becomes 1.
        const double root = std::sqrt(lambda);
        Rx *= root;
        Ry *= root;
        lambda = x1p * x1p / (Rx * Rx) + y1p * y1p / (Ry * Ry);
    }
    const double rx2 = Rx * Rx;
    const double ry2 = Ry * Ry;
    const double n = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double d = ry2 * x1p * x1p + rx2 * y1p * y1p;
    // Zero puts the centre on the chord's middle; it also avoids a root of a negative n and a
    // division by zero when start and end coincide.
    double k = n < 0 || d == 0 ? 0 : std::sqrt(n / d);
    // Two centres fit; the flags choose. From (0, 0) to (2, 0) with both radii the root of 2,
    // equal flags give (1, -1), differing ones (1, 1).
    if (LargeArc == SweepDirection)
        k = -k;
    const double cxp = k * Rx * y1p / Ry;
    const double cyp = -k * Ry * x1p / Rx;
    const double ux = (x1p - cxp) / Rx;
    const double uy = (y1p - cyp) / Ry;
    const double vx = (-x1p - cxp) / Rx;
    const double vy = (-y1p - cyp) / Ry;
    StartAngle = VectorAngle(1, 0, ux, uy);
    Sweep = VectorAngle(ux, uy, vx, vy);
    // The sweep's sign must match the direction flag: 90 degrees without the flag becomes -270.
    if (SweepDirection && Sweep < 0)
        Sweep += 2 * std::numbers::pi;
    else if (!SweepDirection && Sweep > 0)
        Sweep -= 2 * std::numbers::pi;
    const double cx = c * cxp - s * cyp + (x1 + x2) / 2;
    const double cy = s * cxp + c * cyp + (y1 + y2) / 2;
    EllipseMatrix = {float(c), float(s), float(-s), float(c), float(cx), float(cy)};
}

void CXPLPathArcData::AddToOutputPath(IDKOutputPath* path, const __DK_POS& start, const __DK_MATRIX& ctm)
{
    if (std::fabs(start.x - EndPoint.x) <= kXPLEpsilon && std::fabs(start.y - EndPoint.y) <= kXPLEpsilon)
        return;
    ComputeCentre(start.x, start.y);
    __DK_POS end = EndPoint;
    TransformDKPos(ctm, end);
    // Without usable radii no ellipse matrix was computed, so the arc is drawn as a line.
    if (std::fabs(Rx) < kXPLEpsilon || std::fabs(Ry) < kXPLEpsilon) {
        path->LineTo(end.x, end.y);
        return;
    }
    __DK_MATRIX m;
    MultiplyDKMatrix(EllipseMatrix, ctm, m);
    // The oval is centred on the origin with unscaled radii; the combined matrix rotates, places
    // and maps it.
    const __DK_BOX oval{-Rx, -Ry, Rx, Ry};
    path->AddArc(&oval, &m, StartAngle * 180 / std::numbers::pi, Sweep * 180 / std::numbers::pi);
    path->MoveTo(end.x, end.y);
}

void CXPLPathArcData::AddToBox(const __DK_POS& start, __DK_BOX& box)
{
    // Tested before the matrix is used; here only the end point joins the box.
    if (std::fabs(Rx) < kXPLEpsilon || std::fabs(Ry) < kXPLEpsilon) {
        box = UnionDKBox(box, {EndPoint.x, EndPoint.y, EndPoint.x, EndPoint.y});
        return;
    }
    if (std::fabs(start.x - EndPoint.x) <= kXPLEpsilon && std::fabs(start.y - EndPoint.y) <= kXPLEpsilon)
        return;
    ComputeCentre(start.x, start.y);
    box = UnionDKBox(box, TransformDKBox(EllipseMatrix, {-Rx, -Ry, Rx, Ry}));
}
