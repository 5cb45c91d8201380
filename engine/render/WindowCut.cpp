// Polygon and polyline clipping against a rectangle.
#include "render/WindowCut.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cuts flattened paths to a rectangle, working in doubles and narrowing to float only on output.
// CutPathToWindow sends each fill contour through ClipPolygon, which trims it against the four
// sides in turn, and each stroke segment through ClipSegment, which yields separate open pieces.
// IsWithinCairoRange and MapBounds are independent helpers for testing and mapping bounds.
struct P {
    double x, y;
};

// One Sutherland-Hodgman pass: keeps the side of the line where inside()
// holds, cutting the edges that cross it.
template <class Inside, class Cross>
std::vector<P> ClipPass(const std::vector<P>& in, Inside inside, Cross cross) {
    std::vector<P> out;
    if (in.empty()) return out;
    // Starting from the last point makes the closing edge the first one tested, so the contour
    // needs no repeated start point.
    P prev = in.back();
    bool prevIn = inside(prev);
    for (const P& cur : in) {
        bool curIn = inside(cur);
        // The crossing goes out before the current point to keep the contour's order: an entering
        // edge adds crossing and end, a leaving edge only the crossing.
        if (curIn != prevIn) out.push_back(cross(prev, cur));
        if (curIn) out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

std::vector<P> ClipPolygon(std::vector<P> poly, const CRenderRect& w) {
    // Called only for edges whose ends lie on different sides of the line, so the divisor is never
    // zero. From (0, 0) to (10, 20) at x = 5 this gives y = 10.
    auto atX = [](P a, P b, double x) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    auto atY = [](P a, P b, double y) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    poly = ClipPass(poly, [&](P p) { return p.x >= w.left; }, [&](P a, P b) { return atX(a, b, w.left); });
    poly = ClipPass(poly, [&](P p) { return p.x <= w.right; }, [&](P a, P b) { return atX(a, b, w.right); });
    poly = ClipPass(poly, [&](P p) { return p.y >= w.top; }, [&](P a, P b) { return atY(a, b, w.top); });
    poly = ClipPass(poly, [&](P p) { return p.y <= w.bottom; }, [&](P a, P b) { return atY(a, b, w.bottom); });
    return poly;
}

// The part of segment a-b inside the window, if any, cut edge by edge with
// each crossing computed on the edge itself (a parameter along a segment
// billions of pixels long would lose the window's few pixels).
bool ClipSegment(P& a, P& b, const CRenderRect& w) {
    auto atX = [](P p, P q, double x) { return P{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
    auto atY = [](P p, P q, double y) { return P{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
    struct Edge {
        bool vertical;
        double at;
        bool keepAbove;  // keep coordinates >= at
    } edges[4] = {{true, w.left, true}, {true, w.right, false}, {false, w.top, true}, {false, w.bottom, false}};
    for (const Edge& e : edges) {
        auto inside = [&](P p) {
            double v = e.vertical ? p.x : p.y;
            return e.keepAbove ? v >= e.at : v <= e.at;
        };
        bool ia = inside(a), ib = inside(b);
        // An earlier edge may already have moved a or b by now, so callers must pass copies and
        // ignore them on false.
        if (!ia && !ib) return false;
        if (ia && ib) continue;
        // Later edges work on the shortened segment. In a window from 0 to 100 on both axes, (-50,
        // 0)-(150, 100) is cut at the left to start at (0, 25), then at the right to end at (100,
        // 75).
        P cross = e.vertical ? atX(a, b, e.at) : atY(a, b, e.at);
        (ia ? b : a) = cross;
    }
    return true;
}

}  // namespace

bool IsWithinCairoRange(const CRenderRect& b) {
    const double s = kCairoSafeCoordinate;
    // The limits themselves count as inside, and a NaN coordinate makes the answer false.
    return b.left >= -s && b.top >= -s && b.right <= s && b.bottom <= s;
}

CRenderRect MapBounds(const CRenderMatrix& m, const CRenderRect& r) {
    double l = INFINITY, t = INFINITY, rr = -INFINITY, b = -INFINITY;
    // An affine map sends a rectangle to a parallelogram, so its four corners give the extremes.
    // With xx = 0, xy = -1, yx = 1, yy = 0 and no offset, (0, 0, 10, 20) maps to (-20, 0, 0, 10).
    for (double x : {double(r.left), double(r.right)}) {
        for (double y : {double(r.top), double(r.bottom)}) {
            double px = m.xx * x + m.xy * y + m.x0, py = m.yx * x + m.yy * y + m.y0;
            l = std::min(l, px);
            rr = std::max(rr, px);
            t = std::min(t, py);
            b = std::max(b, py);
        }
    }
    return {float(l), float(t), float(rr), float(b)};
}

CRenderPath CutPathToWindow(const CRenderPath& path, const CRenderRect& window, bool forStroke, double tolerance) {
    CRenderPath out;
    out.SetFillRule(path.GetFillRule());
    for (const CRenderPath::Polyline& line : path.Flatten(tolerance)) {
        std::vector<P> pts;
        pts.reserve(line.points.size());
        for (const CRenderPoint& q : line.points) pts.push_back({q.x, q.y});
        if (pts.empty()) continue;
        if (!forStroke) {
            // Every contour of a fill is closed.
            std::vector<P> poly = ClipPolygon(pts, window);
            if (poly.size() < 3) continue;
            out.MoveTo(float(poly[0].x), float(poly[0].y));
            for (size_t i = 1; i < poly.size(); ++i) out.LineTo(float(poly[i].x), float(poly[i].y));
            out.Close();
            continue;
        }
        // The closing segment is made explicit so that it is cut like the others.
        if (line.closed) pts.push_back(pts.front());
        // open means the last piece ended at an uncut point, so the next may continue it; whole
        // means nothing in this contour has been cut or dropped.
        bool open = false, whole = true;
        P last{0, 0};
        for (size_t i = 1; i < pts.size(); ++i) {
            P a = pts[i - 1], b = pts[i];
            P ca = a, cb = b;
            if (!ClipSegment(ca, cb, window)) {
                whole = false;
                open = false;
                continue;
            }
            // Exact comparison works because ClipSegment leaves an end that is inside untouched.
            bool cut = ca.x != a.x || ca.y != a.y || cb.x != b.x || cb.y != b.y;
            whole = whole && !cut;
            // With the window 0 to 100, the line (50, 50), (150, 50), (150, 80), (50, 80) gives
            // two figures: (50, 50)-(100, 50) and (100, 80)-(50, 80).
            if (!open || ca.x != last.x || ca.y != last.y) out.MoveTo(float(ca.x), float(ca.y));
            out.LineTo(float(cb.x), float(cb.y));
            last = cb;
            open = cb.x == b.x && cb.y == b.y;
        }
        // Closing an uncut contour keeps the join at its start point; closing a cut one would
        // stroke a line between its loose ends.
        if (line.closed && whole && pts.size() > 1) out.Close();
    }
    return out;
}
