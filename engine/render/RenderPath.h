// CRenderPath: the back end's standalone path of single-precision points,
// replayed into a Cairo context for each draw or clip. Verbs are move, line,
// cubic and close: quadratics are raised to cubics when added, and ovals,
// arcs and rounded rectangles are built from cubics. Closed shapes run
// counter-clockwise on the screen (for a rectangle: left-top, left-bottom,
// right-bottom, right-top).
#pragma once

#include <cstdint>
#include <vector>

#include "render/RenderTypes.h"

class CRenderPath {
public:
    enum Verb : uint8_t { kMove = 0, kLine = 1, kCubic = 2, kClose = 3 };
    enum FillRule : uint8_t { kWinding = 0, kEvenOdd = 1 };

    // One flattened contour.
    struct Polyline {
        std::vector<CRenderPoint> points;
        bool closed = false;
    };

    void Reset();
    bool IsEmpty() const { return m_verbs.empty(); }

    // A move right after a move replaces it. A line or curve without a
    // contour first starts one at the last contour's start (or (0, 0)).
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void QuadTo(float cx, float cy, float x, float y);
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Closes the open contour; nothing on an empty path or after a close.
    void Close();

    void AddRect(const CRenderRect& rect);
    // The oval inscribed in the rectangle, starting at its right middle.
    void AddOval(const CRenderRect& oval);
    // The arc of the oval from start over sweep (degrees, growing clockwise
    // on the screen) as a new contour; nothing for an empty oval or a zero
    // sweep, the whole oval for a sweep of 360 or more either way.
    void AddArc(const CRenderRect& oval, float startDegrees, float sweepDegrees);
    // Radii are clamped to half the size; nothing when the half width is not
    // above 0; a plain rectangle when a radius is 0.
    void AddRoundRect(const CRenderRect& rect, float rx, float ry);
    void Append(const CRenderPath& other);
    void Transform(const CRenderMatrix& m);

    // The last point, including a trailing move; false when empty.
    bool GetLastPoint(CRenderPoint* point) const;
    // The bounds of every stored point, control points included; all zero
    // for an empty path.
    CRenderRect ControlBounds() const;
    // True when every coordinate is finite.
    bool IsFinite() const;
    // The rectangle the path is when it is one contour of four sides in
    // turn horizontal and vertical (with or without the line back to its
    // start, a close or none), from any corner either way round: its fill
    // covers that rectangle whatever the fill rule. False for any other path.
    bool AsRectangle(CRenderRect* rect) const;

    // The contours with their curves split into lines, no point further than
    // tolerance from the curve. Every contour starts with its move point.
    std::vector<Polyline> Flatten(double tolerance) const;

    FillRule GetFillRule() const { return m_fillRule; }
    void SetFillRule(FillRule rule) { m_fillRule = rule; }

    const std::vector<Verb>& Verbs() const { return m_verbs; }
    const std::vector<CRenderPoint>& Points() const { return m_points; }

private:
    void InjectMoveIfNeeded();
    void ArcSegments(float cx, float cy, float rx, float ry, double start, double sweep);

    std::vector<Verb> m_verbs;
    std::vector<CRenderPoint> m_points;
    CRenderPoint m_lastMove;
    FillRule m_fillRule = kWinding;
};
