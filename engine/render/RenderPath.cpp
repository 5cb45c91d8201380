// Building, transforming and flattening the back end's standalone path.
#include "render/RenderPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Curves are split at most this many times in a row, so that a flattened
// curve has at most 1,024 lines whatever the tolerance or the coordinates.
constexpr int kMaxFlattenDepth = 10;
constexpr double kMinTolerance = 0.001;

// The distance is the cross product of p - a and b - a over the chord's length: with a (0, 0), b
// (4, 0) and p (1, 3) it is |1 * 0 - 3 * 4| / 4 = 3.
double DistanceToChord(CRenderPoint p, CRenderPoint a, CRenderPoint b) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double len = std::hypot(dx, dy);
    // A curve that ends where it starts has no chord. Dividing by 0 here would give a value that
    // is not a number, which FlattenCubic takes as flat, and the whole loop would shrink to one
    // point.
    if (len == 0) return std::hypot(double(p.x) - a.x, double(p.y) - a.y);
    return std::fabs((double(p.x) - a.x) * dy - (double(p.y) - a.y) * dx) / len;
}

CRenderPoint Mid(CRenderPoint a, CRenderPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Appends points up to and including p3 but not p0, which the caller must already have stored.
// Both control points near the chord mean one line is enough; otherwise the curve is halved and
// each half is judged again.
void FlattenCubic(CRenderPoint p0, CRenderPoint p1, CRenderPoint p2, CRenderPoint p3, double tolerance,
                  int depth, std::vector<CRenderPoint>& out) {
    double d = std::max(DistanceToChord(p1, p0, p3), DistanceToChord(p2, p0, p3));
    // A distance that is not a number counts as flat, so damaged coordinates
    // cannot make the split run to its depth bound on every curve.
    if (depth >= kMaxFlattenDepth || !(d > tolerance)) {
        out.push_back(p3);
        return;
    }
    // De Casteljau's halving: m lies on the curve and is the end of one half and the start of the
    // other. For (0, 0), (0, 4), (4, 4), (4, 0) the midpoints are a (0, 2), b (2, 4), c (4, 2),
    // then ab (1, 3), bc (3, 3), and m is (2, 3).
    CRenderPoint a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
    CRenderPoint ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
    // The half starting at p0 must go first, because the points are appended in drawing order.
    FlattenCubic(p0, a, ab, m, tolerance, depth + 1, out);
    FlattenCubic(m, bc, c, p3, tolerance, depth + 1, out);
}

}  // namespace

// The fill rule is not reset.
void CRenderPath::Reset() {
    m_verbs.clear();
    m_points.clear();
    m_lastMove = {};
}

void CRenderPath::MoveTo(float x, float y) {
    // A trailing move owns the last stored point, so overwriting that point keeps verbs and points
    // in step.
    if (!m_verbs.empty() && m_verbs.back() == kMove) {
        m_points.back() = {x, y};
    } else {
        m_verbs.push_back(kMove);
        m_points.push_back({x, y});
    }
    m_lastMove = {x, y};
}

// Keeps the rule that a line or cubic has an open contour before it, which lets Flatten use its
// last polyline unchecked. After a contour begun at (5, 5) is closed, LineTo(9, 5) stores a move
// to (5, 5) and then the line.
void CRenderPath::InjectMoveIfNeeded() {
    if (m_verbs.empty()) {
        MoveTo(0, 0);
    } else if (m_verbs.back() == kClose) {
        MoveTo(m_lastMove.x, m_lastMove.y);
    }
}

void CRenderPath::LineTo(float x, float y) {
    InjectMoveIfNeeded();
    m_verbs.push_back(kLine);
    m_points.push_back({x, y});
}

void CRenderPath::QuadTo(float cx, float cy, float x, float y) {
    // This has to run before the last point is read: an empty path has none, and after a close the
    // last stored point need not be the contour's start, where the curve begins.
    InjectMoveIfNeeded();
    // Degree elevation: the cubic with these control points is the same curve.
    CRenderPoint p0 = m_points.back();
    // Each inner control point lies two thirds of the way from an end to the quadratic's control
    // point: from (0, 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2).
    CubicTo(p0.x + 2.0f / 3 * (cx - p0.x), p0.y + 2.0f / 3 * (cy - p0.y), x + 2.0f / 3 * (cx - x),
            y + 2.0f / 3 * (cy - y), x, y);
}

void CRenderPath::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    InjectMoveIfNeeded();
    m_verbs.push_back(kCubic);
    m_points.push_back({c1x, c1y});
    m_points.push_back({c2x, c2y});
    m_points.push_back({x, y});
}

void CRenderPath::Close() {
    if (m_verbs.empty() || m_verbs.back() == kClose) return;
    // A close stores no point, so code that walks the points must not advance on it.
    m_verbs.push_back(kClose);
}

void CRenderPath::AddRect(const CRenderRect& r) {
    MoveTo(r.left, r.top);
    LineTo(r.left, r.bottom);
    LineTo(r.right, r.bottom);
    LineTo(r.right, r.top);
    Close();
}

// Expects the current point to be at angle start already, since it adds cubics alone. Angles are
// in radians and, with y growing downwards, a negative sweep turns counter-clockwise.
void CRenderPath::ArcSegments(float cx, float cy, float rx, float ry, double start, double sweep) {
    // One cubic covers at most a quarter turn. The small subtraction stops rounding from adding a
    // piece to an exact quarter; a sweep of 100 degrees gives 1.11 and so two pieces of 50.
    int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
    double step = sweep / n;
    // The length of the control arms for a unit circle, about 0.5523 for a quarter turn. It takes
    // the sign of the step, so the same formulas serve both directions.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = start;
    for (int i = 0; i < n; ++i) {
        double a1 = a0 + step;
        double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        CubicTo(static_cast<float>(cx + rx * (c0 - k * s0)), static_cast<float>(cy + ry * (s0 + k * c0)),
                static_cast<float>(cx + rx * (c1 + k * s1)), static_cast<float>(cy + ry * (s1 - k * c1)),
                static_cast<float>(cx + rx * c1), static_cast<float>(cy + ry * s1));
        a0 = a1;
    }
}

void CRenderPath::AddOval(const CRenderRect& oval) {
    float cx = (oval.left + oval.right) / 2, cy = (oval.top + oval.bottom) / 2;
    float rx = (oval.right - oval.left) / 2, ry = (oval.bottom - oval.top) / 2;
    MoveTo(oval.right, cy);
    ArcSegments(cx, cy, rx, ry, 0, -2 * std::numbers::pi);
    m_points.back() = {oval.right, cy};  // the contour ends exactly where it began
    Close();
}

void CRenderPath::AddArc(const CRenderRect& oval, float startDegrees, float sweepDegrees) {
    // Written as a negated comparison so that an oval with an edge that is not a number is refused
    // too.
    if (!(oval.left < oval.right && oval.top < oval.bottom) || sweepDegrees == 0 ||
        !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) {
        return;
    }
    // A full turn drops the start angle and the direction of the sweep, and its contour is closed;
    // a shorter arc is left open.
    if (std::fabs(sweepDegrees) >= 360) {
        AddOval(oval);
        return;
    }
    float cx = (oval.left + oval.right) / 2, cy = (oval.top + oval.bottom) / 2;
    float rx = (oval.right - oval.left) / 2, ry = (oval.bottom - oval.top) / 2;
    double start = startDegrees * std::numbers::pi / 180, sweep = sweepDegrees * std::numbers::pi / 180;
    MoveTo(static_cast<float>(cx + rx * std::cos(start)), static_cast<float>(cy + ry * std::sin(start)));
    ArcSegments(cx, cy, rx, ry, start, sweep);
}

void CRenderPath::AddRoundRect(const CRenderRect& r, float rx, float ry) {
    float w = r.right - r.left, h = r.bottom - r.top;
    // Sizes that are negative or not a number must leave here, since std::clamp needs an upper
    // bound that is not below the lower one.
    if (!(w / 2 > 0) || !(h > 0)) return;
    // A radius that is not finite becomes 0 and leads to the plain rectangle. On a 100 by 40
    // rectangle, radii of 30 and 30 become 30 and 20.
    rx = std::clamp(std::isfinite(rx) ? rx : 0.0f, 0.0f, w / 2);
    ry = std::clamp(std::isfinite(ry) ? ry : 0.0f, 0.0f, h / 2);
    if (rx == 0 || ry == 0) {
        AddRect(r);
        return;
    }
    // Leaves out a side with no length, as when the corners take up the full width or height.
    auto line = [this](float x, float y) {
        CRenderPoint last = m_points.back();
        if (last.x != x || last.y != y) LineTo(x, y);
    };
    const double q = -std::numbers::pi / 2;  // each corner turns a quarter, counter-clockwise
    MoveTo(r.right - rx, r.top);
    line(r.left + rx, r.top);
    // Corners follow in the order left-top, left-bottom, right-bottom, right-top, and each arc's
    // start angle is where the side before it ended.
    ArcSegments(r.left + rx, r.top + ry, rx, ry, -std::numbers::pi / 2, q);
    line(r.left, r.bottom - ry);
    ArcSegments(r.left + rx, r.bottom - ry, rx, ry, std::numbers::pi, q);
    line(r.right - rx, r.bottom);
    ArcSegments(r.right - rx, r.bottom - ry, rx, ry, std::numbers::pi / 2, q);
    line(r.right, r.top + ry);
    ArcSegments(r.right - rx, r.top + ry, rx, ry, 0, q);
    m_points.back() = {r.right - rx, r.top};
    Close();
}

void CRenderPath::Append(const CRenderPath& other) {
    // Appending to the vectors while reading them could move their storage under the loop, so a
    // path is appended to itself through a copy.
    if (&other == this) {
        CRenderPath copy = other;
        Append(copy);
        return;
    }
    size_t p = 0;
    for (Verb v : other.m_verbs) {
        switch (v) {
        case kMove: m_verbs.push_back(kMove); m_points.push_back(other.m_points[p++]); break;
        case kLine: m_verbs.push_back(kLine); m_points.push_back(other.m_points[p++]); break;
        case kCubic:
            m_verbs.push_back(kCubic);
            for (int i = 0; i < 3; ++i) m_points.push_back(other.m_points[p++]);
            break;
        case kClose: m_verbs.push_back(kClose); break;
        }
    }
    // A later line after a close must start at the appended contour's start. An empty path brings
    // no contour, so the old start stays.
    if (!other.m_verbs.empty()) m_lastMove = other.m_lastMove;
}

void CRenderPath::Transform(const CRenderMatrix& m) {
    for (CRenderPoint& p : m_points) p = m.Map(p);
    // Without this, a line added after a close would start at the untransformed position.
    m_lastMove = m.Map(m_lastMove);
}

bool CRenderPath::GetLastPoint(CRenderPoint* point) const {
    if (m_points.empty()) return false;
    if (point) *point = m_points.back();
    return true;
}

CRenderRect CRenderPath::ControlBounds() const {
    if (m_points.empty()) return {};
    // Starting from the first point rather than from zeros keeps the origin out of the bounds of a
    // path that lies away from it.
    CRenderRect r{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const CRenderPoint& p : m_points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

bool CRenderPath::IsFinite() const {
    return std::all_of(m_points.begin(), m_points.end(),
                       [](const CRenderPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// For (0, 0), (0, 5), (8, 5), (8, 0) the first side is vertical, so the sides are checked as x, y,
// x, y and the result is 0, 0, 8, 5. The rectangle is written on success alone.
bool CRenderPath::AsRectangle(CRenderRect* rect) const {
    size_t count = m_verbs.size();
    if (count > 0 && m_verbs[count - 1] == kClose) --count;
    // Moves and lines store one point, cubics three and closes none, so the point count rules out
    // most other shapes before the verbs are checked.
    if ((count != 4 && count != 5) || m_points.size() != count || m_verbs[0] != kMove) return false;
    for (size_t i = 1; i < count; ++i)
        if (m_verbs[i] != kLine) return false;
    if (count == 5 && (m_points[4].x != m_points[0].x || m_points[4].y != m_points[0].y)) return false;
    for (size_t i = 0; i < 4; ++i) {
        const CRenderPoint& a = m_points[i];
        const CRenderPoint& b = m_points[(i + 1) % 4];
        if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
        // Sides alternate: the first horizontal and the next vertical, or
        // the other way round.
        const bool horizontal = (i % 2 == 0) == (m_points[0].y == m_points[1].y);
        if (horizontal ? a.y != b.y : a.x != b.x) return false;
    }
    *rect = {std::min(m_points[0].x, m_points[2].x), std::min(m_points[0].y, m_points[2].y),
             std::max(m_points[0].x, m_points[2].x), std::max(m_points[0].y, m_points[2].y)};
    return true;
}

std::vector<CRenderPath::Polyline> CRenderPath::Flatten(double tolerance) const {
    // The negated test also raises a tolerance that is zero, negative or not a number.
    if (!(tolerance >= kMinTolerance)) tolerance = kMinTolerance;
    std::vector<Polyline> out;
    size_t p = 0;
    for (Verb v : m_verbs) {
        switch (v) {
        case kMove:
            out.emplace_back();
            out.back().points.push_back(m_points[p++]);
            break;
        case kLine: out.back().points.push_back(m_points[p++]); break;
        case kCubic: {
            // The polyline's last point is the current point, because lines and flattened cubics
            // both end by storing their end point.
            CRenderPoint start = out.back().points.back();
            FlattenCubic(start, m_points[p], m_points[p + 1], m_points[p + 2], tolerance, 0, out.back().points);
            p += 3;
            break;
        }
        // The start point is not repeated; a user of the polyline draws the closing side from the
        // flag.
        case kClose: out.back().closed = true; break;
        }
    }
    return out;
}
