// The stroker: each flattened contour is offset by half the width on both
// sides, with joins at its corners and caps at its ends.
//
// An open contour becomes one closed outline: its left side forward, the end
// cap, its right side backward, the start cap. A closed contour becomes two
// loops running in opposite directions, so that the non-zero rule fills the
// band between them and leaves the inside empty. On the inner side of a turn
// the outline runs back through the corner point; that region lies inside
// the stroke, so the non-zero fill covers it either way.
#include "render/RenderStroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Segments shorter than this have no usable direction and are merged away.
constexpr double kMinSegment = 1e-6;
// The most lines one round join or cap is made of.
constexpr int kMaxArcSteps = 256;

struct V {
    double x, y;
    V operator+(V o) const { return {x + o.x, y + o.y}; }
    V operator-(V o) const { return {x - o.x, y - o.y}; }
    V operator*(double s) const { return {x * s, y * s}; }
};

double Cross(V a, V b) { return a.x * b.y - a.y * b.x; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y; }

class Outline {
public:
    Outline(CRenderPath& out, double width, CRenderPaint::Cap cap, CRenderPaint::Join join, double miter,
            double tolerance)
        : m_out(out), m_h(width / 2), m_cap(cap), m_join(join), m_miter(miter), m_tolerance(tolerance) {}

    void Contour(std::vector<V> pts, bool closed) {
        if (pts.empty()) return;
        if (closed && pts.size() > 1 && Length(pts.back() - pts.front()) < kMinSegment) pts.pop_back();
        if (pts.size() < 2) {
            DrawDot(pts.front());
            return;
        }
        if (closed) {
            Side(pts, true, true);
            m_out.Close();
            std::reverse(pts.begin(), pts.end());
            Side(pts, true, true);
            m_out.Close();
            return;
        }
        Side(pts, false, true);
        size_t n = pts.size();
        Cap(pts[n - 1], Direction(pts[n - 2], pts[n - 1]));
        std::reverse(pts.begin(), pts.end());
        Side(pts, false, false);
        Cap(pts[n - 1], Direction(pts[n - 2], pts[n - 1]));
        m_out.Close();
    }

    // A contour whose segments all have no length: a round cap draws a
    // disc, a square cap a square; butt caps draw nothing.
    void DrawDot(V p) {
        if (m_cap == CRenderPaint::kRoundCap) {
            Move(p + V{m_h, 0});
            Arc(p, 0, -2 * std::numbers::pi);
            m_out.Close();
        } else if (m_cap == CRenderPaint::kSquareCap) {
            m_out.AddRect({F(p.x - m_h), F(p.y - m_h), F(p.x + m_h), F(p.y + m_h)});
        }
    }

private:
    static float F(double v) { return static_cast<float>(v); }
    static double Length(V v) { return std::hypot(v.x, v.y); }
    static V Direction(V a, V b) {
        V d = b - a;
        double len = Length(d);
        return {d.x / len, d.y / len};
    }
    static V Normal(V d) { return {-d.y, d.x}; }

    void Move(V p) { m_out.MoveTo(F(p.x), F(p.y)); }
    void Line(V p) { m_out.LineTo(F(p.x), F(p.y)); }

    // Points around centre at distance h, from angle start over sweep.
    void Arc(V centre, double start, double sweep) {
        double step = m_h > m_tolerance ? 2 * std::acos(1 - m_tolerance / m_h) : std::numbers::pi / 2;
        int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step)), 1, kMaxArcSteps);
        for (int i = 1; i <= n; ++i) {
            double a = start + sweep * i / n;
            Line(centre + V{std::cos(a), std::sin(a)} * m_h);
        }
    }

    // The left side (the side of the normal (-dy, dx)) of the points.
    void Side(const std::vector<V>& pts, bool closed, bool startContour) {
        size_t n = pts.size();
        size_t segments = closed ? n : n - 1;
        V first = Direction(pts[0], pts[1]);
        V start = pts[0] + Normal(first) * m_h;
        if (startContour) Move(start); else Line(start);
        for (size_t i = 0; i < segments; ++i) {
            V a = pts[i], b = pts[(i + 1) % n];
            V d = Direction(a, b);
            Line(b + Normal(d) * m_h);
            if (closed || i + 1 < segments) Join(b, d, Direction(b, pts[(i + 2) % n]));
        }
    }

    void Join(V pivot, V dA, V dB) {
        V nA = Normal(dA), nB = Normal(dB);
        double turn = Cross(dA, dB);
        double along = Dot(dA, dB);
        if (std::fabs(turn) < 1e-12 && along > 0) return;  // straight on
        if (turn > 0) {
            // Inner side: back through the corner.
            Line(pivot);
            Line(pivot + nB * m_h);
            return;
        }
        if (m_join == CRenderPaint::kRoundJoin) {
            double sweep = std::fabs(turn) < 1e-12 ? -std::numbers::pi : std::atan2(Cross(nA, nB), Dot(nA, nB));
            Arc(pivot, std::atan2(nA.y, nA.x), sweep);
            return;
        }
        if (m_join == CRenderPaint::kMiterJoin) {
            double c = Dot(nA, nB);
            // The miter is as long as the width times 1 / sin(half the angle
            // between the segments).
            if (1 + c > 1e-12 && 1 / std::sqrt((1 + c) / 2) <= m_miter) {
                Line(pivot + (nA + nB) * (m_h / (1 + c)));
            }
        }
        Line(pivot + nB * m_h);
    }

    // From the left side's end to the right side's start at p, the contour
    // heading in direction d.
    void Cap(V p, V d) {
        V n = Normal(d);
        switch (m_cap) {
        case CRenderPaint::kRoundCap:
            Arc(p, std::atan2(n.y, n.x), -std::numbers::pi);
            break;
        case CRenderPaint::kSquareCap:
            Line(p + n * m_h + d * m_h);
            Line(p - n * m_h + d * m_h);
            Line(p - n * m_h);
            break;
        default:
            Line(p - n * m_h);
            break;
        }
    }

    CRenderPath& m_out;
    double m_h;
    CRenderPaint::Cap m_cap;
    CRenderPaint::Join m_join;
    double m_miter;
    double m_tolerance;
};

}  // namespace

CRenderPath CRenderStroker::Stroke(const CRenderPath& path, double width, CRenderPaint::Cap cap,
                                   CRenderPaint::Join join, double miterLimit, double tolerance) {
    CRenderPath out;
    out.SetFillRule(CRenderPath::kWinding);
    if (!(width > 0) || !std::isfinite(width) || !path.IsFinite()) return out;
    if (!(tolerance > 0)) tolerance = kDefaultTolerance;
    Outline outline(out, width, cap, join, miterLimit, tolerance);
    for (const CRenderPath::Polyline& poly : path.Flatten(tolerance)) {
        std::vector<V> pts;
        pts.reserve(poly.points.size());
        for (const CRenderPoint& p : poly.points) {
            V v{p.x, p.y};
            if (!pts.empty() && std::hypot(v.x - pts.back().x, v.y - pts.back().y) < kMinSegment) continue;
            pts.push_back(v);
        }
        // A contour that is a lone move draws nothing; one whose segments
        // have no length is a dot.
        if (pts.size() == 1 && poly.points.size() == 1) continue;
        outline.Contour(std::move(pts), poly.closed);
    }
    return out;
}
