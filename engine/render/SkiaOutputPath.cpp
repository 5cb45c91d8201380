// The output path: figure handling, shapes, reversing, widening, flattening,
// rectangle snapping and pixel hit tests.
#include "render/SkiaOutputPath.h"

#include <cmath>
#include <numbers>

#include "foundation/Geometry2D.h"
#include "render/PixelTest.h"
#include "render/RenderGeometry.h"
#include "render/RenderStroker.h"
#include "render/SkiaOutputPen.h"

namespace {

// The code builds, reworks and tests the path in m_path, while m_figureDone tells AddLine and
// AddBezier how to go on. When it is true they begin a new figure with a move; when it is false
// they continue from the last point, adding a connecting line if the gap on either axis exceeds
// this tolerance. Reverse, Widen and SnapRectangle read the existing path and then replace it with
// a new one. The hit tests leave the path unchanged and answer for whole pixels.
constexpr double kJoinTolerance = 0.0001;
// A line counts as axis-aligned when one of its coordinate differences is at
// most this (2^-12).
constexpr float kAxisTolerance = 1.0f / 4096;

float F(double v) { return static_cast<float>(v); }

}  // namespace

// The figure state is copied too, so a clone taken in mid-figure goes on joining segments as the
// original would. A null source leaves the path empty.
CSkiaOutputPath::CSkiaOutputPath(const CSkiaOutputPath* other) {
    if (other) {
        m_path = other->m_path;
        m_figureDone = other->m_figureDone;
    }
}

// An empty path answers (0, 0), which cannot be told from a real last point at the origin.
__DK_POS CSkiaOutputPath::GetLastPoint() {
    CRenderPoint p;
    return m_path.GetLastPoint(&p) ? SkPointToDKPos(p) : __DK_POS{0, 0};
}

// Clearing the flag makes a following AddLine from this same point continue the figure instead of
// adding a second move.
void CSkiaOutputPath::MoveTo(double x, double y) {
    m_path.MoveTo(F(x), F(y));
    m_figureDone = false;
}

void CSkiaOutputPath::LineTo(double x, double y) {
    m_path.LineTo(F(x), F(y));
    m_figureDone = false;
}

void CSkiaOutputPath::QuadTo(const __DK_POS& c, const __DK_POS& p) {
    m_path.QuadTo(F(c.x), F(c.y), F(p.x), F(p.y));
    m_figureDone = false;
}

void CSkiaOutputPath::CubicTo(const __DK_POS& c1, const __DK_POS& c2, const __DK_POS& p) {
    m_path.CubicTo(F(c1.x), F(c1.y), F(c2.x), F(c2.y), F(p.x), F(p.y));
    m_figureDone = false;
}

// The matrix applies to the added shape alone, through a copy; what m_path already holds stays
// where it is.
void CSkiaOutputPath::AddThrough(const CRenderPath& shape, const __DK_MATRIX* matrix) {
    if (matrix && !IsDKMatrixNearIdentity(*matrix)) {
        CRenderPath moved = shape;
        moved.Transform(DKMatrixToSkMatrix(*matrix));
        m_path.Append(moved);
    } else {
        m_path.Append(shape);
    }
}

void CSkiaOutputPath::AddArc(const __DK_BOX* oval, const __DK_MATRIX* matrix, double start, double sweep) {
    if (oval) {
        CRenderPath arc;
        arc.AddArc(DKBoxToSkRect(*oval), F(start), F(sweep));
        AddThrough(arc, matrix);
    }
    // The figure stays open even when oval is null, so the next AddLine joins on to the last
    // point.
    m_figureDone = false;
}

void CSkiaOutputPath::Reset() {
    m_path.Reset();
    m_figureDone = true;
}

// The move to the origin is only a placeholder: the flag stays true, so the next AddLine or
// AddBezier moves to its own start. A direct LineTo would run from the origin.
void CSkiaOutputPath::BeginFigure() {
    m_path.MoveTo(0, 0);
    m_figureDone = true;
}

void CSkiaOutputPath::CloseFigure() {
    m_path.Close();
    m_figureDone = true;
}

// Leaves m_figureDone alone; the callers clear it once their segment is added. With the last point
// at (10, 10), a start at (10.00005, 10) adds nothing, while a start at (12, 10) adds a line to
// it.
void CSkiaOutputPath::StartSegmentAt(double x, double y) {
    if (m_figureDone) {
        m_path.MoveTo(F(x), F(y));
        return;
    }
    __DK_POS last = GetLastPoint();
    // The new start is narrowed to float before comparing because the stored point was. Otherwise
    // 100000.1, stored as about 100000.1016, would differ from itself by more than the tolerance.
    if (std::fabs(last.x - F(x)) > kJoinTolerance || std::fabs(last.y - F(y)) > kJoinTolerance) {
        m_path.LineTo(F(x), F(y));
    }
}

void CSkiaOutputPath::AddLine(double x0, double y0, double x1, double y1) {
    StartSegmentAt(x0, y0);
    m_path.LineTo(F(x1), F(y1));
    m_figureDone = false;
}

void CSkiaOutputPath::AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                                double y3) {
    StartSegmentAt(x0, y0);
    m_path.CubicTo(F(x1), F(y1), F(x2), F(y2), F(x3), F(y3));
    m_figureDone = false;
}

void CSkiaOutputPath::AddEllipse(double x, double y, double width, double height) {
    m_path.AddOval({F(x), F(y), F(x + width), F(y + height)});
    m_figureDone = true;
}

void CSkiaOutputPath::AddRect(double x, double y, double width, double height) {
    m_path.AddRect({F(x), F(y), F(x + width), F(y + height)});
    m_figureDone = true;
}

void CSkiaOutputPath::AddRoundRect(const __DK_BOX* box, const __DK_MATRIX* matrix, double rx, double ry) {
    if (box) {
        CRenderPath shape;
        shape.AddRoundRect(DKBoxToSkRect(*box), F(rx), F(ry));
        AddThrough(shape, matrix);
    }
    m_figureDone = true;
}

// Turns everything already in the path about the origin; segments added later are not affected.
void CSkiaOutputPath::Rotate(float degrees) {
    double r = degrees * std::numbers::pi / 180;
    double c = std::cos(r), s = std::sin(r);
    m_path.Transform({c, s, -s, c, 0, 0});
}

void CSkiaOutputPath::AppendPath(IDKOutputPath* other) {
    auto* path = dynamic_cast<CSkiaOutputPath*>(other);
    if (path) m_path.Append(path->m_path);
    // Set even when nothing was appended, so the next AddLine starts a new figure in either case.
    m_figureDone = true;
}

// Modes other than 0 and 1 leave the fill rule as it is.
void CSkiaOutputPath::SetFillMode(int mode) {
    if (mode == 0) m_path.SetFillRule(CRenderPath::kEvenOdd);
    if (mode == 1) m_path.SetFillRule(CRenderPath::kWinding);
}

int CSkiaOutputPath::GetBounds(__DK_BOX* box, double penWidth) {
    // Written as a negation so that a NaN width is refused along with negative ones.
    if (!box || !(penWidth >= 0)) return 0;
    CRenderRect r = m_path.ControlBounds();
    // Half the pen width goes on each side, so a width of 4 grows the box by 2 all round. The box
    // covers control points, so it can be larger than the curve itself, and mitre tips are not
    // allowed for.
    double h = penWidth / 2;
    *box = {r.left - h, r.top - h, r.right + h, r.bottom + h};
    return 1;
}

IDKOutputPath* CSkiaOutputPath::Clone() { return new CSkiaOutputPath(this); }

// Splits the path into contours, then writes them back last to first, each from its end to its
// start. A closed contour (0, 0), (10, 0), (10, 10) becomes (10, 10), (10, 0), (0, 0) and is
// closed again.
void CSkiaOutputPath::Reverse() {
    // The contours of the path, each a start point, its segments and
    // whether it was closed.
    struct Segment {
        CRenderPath::Verb verb;
        CRenderPoint pts[3];  // the points after the start, in order
        CRenderPoint start;
    };
    struct Contour {
        std::vector<Segment> segments;
        bool closed = false;
    };
    std::vector<Contour> contours;
    const std::vector<CRenderPoint>& pts = m_path.Points();
    size_t i = 0;
    CRenderPoint current{};
    // Segments go into the latest contour, so the verbs must begin with a move. Each segment keeps
    // its own start because the stored points hold only what follows it.
    for (CRenderPath::Verb v : m_path.Verbs()) {
        switch (v) {
        case CRenderPath::kMove:
            contours.emplace_back();
            current = pts[i++];
            break;
        case CRenderPath::kLine:
            contours.back().segments.push_back({v, {pts[i]}, current});
            current = pts[i++];
            break;
        case CRenderPath::kCubic:
            contours.back().segments.push_back({v, {pts[i], pts[i + 1], pts[i + 2]}, current});
            current = pts[i + 2];
            i += 3;
            break;
        case CRenderPath::kClose:
            contours.back().closed = true;
            break;
        }
    }
    // The points and verbs read above are references into m_path, so it may be emptied only now
    // that the contours hold copies.
    m_path.Reset();
    m_figureDone = true;
    for (auto c = contours.rbegin(); c != contours.rend(); ++c) {
        bool added = false;
        for (auto s = c->segments.rbegin(); s != c->segments.rend(); ++s) {
            CRenderPoint end = s->verb == CRenderPath::kLine ? s->pts[0] : s->pts[2];
            // The end of the last segment becomes the contour's new start. A contour without
            // segments writes nothing, so stray moves disappear.
            if (!added) m_path.MoveTo(end.x, end.y);
            if (s->verb == CRenderPath::kLine) {
                m_path.LineTo(s->start.x, s->start.y);
            } else {
                // A cubic runs backwards when its two control points change places as well as its
                // ends.
                m_path.CubicTo(s->pts[1].x, s->pts[1].y, s->pts[0].x, s->pts[0].y, s->start.x, s->start.y);
            }
            added = true;
        }
        // Reaching the contour's first point closes it when it was closed.
        if (c->closed && added) {
            m_path.Close();
            m_figureDone = true;
        } else {
            // The last pass decides the final flag, and that pass handles the contour that came
            // first in the old path.
            m_figureDone = false;
        }
    }
}

// Turns the path into the area its stroke would cover. A null pen or one of another class changes
// nothing.
void CSkiaOutputPath::Widen(IDKOutputPen* pen) {
    auto* p = dynamic_cast<CSkiaOutputPen*>(pen);
    if (!p) return;
    const CRenderPaint& paint = p->GetPaint();
    // A hairline has no outline: the path stays as it is.
    if (!(paint.GetStrokeWidth() > 0)) return;
    CRenderPath outline = CRenderStroker::Stroke(m_path, paint.GetStrokeWidth(), paint.GetCap(),
                                                 paint.GetJoin(), paint.GetMiterLimit());
    // Appending the original path keeps the interior that a stroke-and-fill pen also paints;
    // m_path must still be the old one here.
    if (paint.GetStyle() == CRenderPaint::kStrokeAndFill) outline.Append(m_path);
    m_path = outline;
}

// Each entry of starts is the index in points where a figure begins, and the figure runs to the
// next entry or to the end of points. A closed triangle of three points followed by an open line
// gives starts 0 and 4. An empty path also returns 1, with both lists empty.
int CSkiaOutputPath::Flatten(std::vector<__DK_POS>* points, std::vector<uint32_t>* starts, double flatness) {
    if (!points || !starts) return 0;
    points->clear();
    starts->clear();
    for (const CRenderPath::Polyline& poly : m_path.Flatten(flatness)) {
        starts->push_back(static_cast<uint32_t>(points->size()));
        for (const CRenderPoint& p : poly.points) points->push_back(SkPointToDKPos(p));
        // A closed figure keeps its closing segment: it ends where it began.
        if (poly.closed && poly.points.size() > 1) {
            const CRenderPoint& first = poly.points.front();
            const CRenderPoint& last = poly.points.back();
            // The exact comparison avoids repeating the first point when the polyline already ends
            // on it.
            if (first.x != last.x || first.y != last.y) points->push_back(SkPointToDKPos(first));
        }
    }
    return 1;
}

void CSkiaOutputPath::Transform(const __DK_MATRIX* matrix) {
    if (!matrix || IsDKMatrixNearIdentity(*matrix)) return;
    m_path.Transform(DKMatrixToSkMatrix(*matrix));
}

// Replaces an axis-aligned rectangle by one snapped to pixels and returns 1; otherwise it returns
// 0 with the path untouched. For (0, 0), (10.2, 0), (10.2, 5.3), (0, 5.3), (0, 0) and a close, the
// first line is skipped, so first is (10.2, 0). Three lines are then examined, the second ending
// at the opposite corner (0, 5.3).
int CSkiaOutputPath::SnapRectangle() {
    const std::vector<CRenderPath::Verb>& verbs = m_path.Verbs();
    const std::vector<CRenderPoint>& pts = m_path.Points();
    size_t v = 0, p = 0;
    auto pointsOf = [](CRenderPath::Verb verb) { return verb == CRenderPath::kCubic ? 3 : verb == CRenderPath::kClose ? 0 : 1; };
    CRenderPoint current{};
    while (v < verbs.size() && verbs[v] == CRenderPath::kMove) current = pts[p++], ++v;
    // The first segment after the moves is passed over.
    if (v >= verbs.size() || verbs[v] == CRenderPath::kClose) return 0;
    // A cubic has three points, so the step depends on the verb; the last of them is where the
    // examined sides begin.
    p += pointsOf(verbs[v]);
    current = pts[p - 1];
    ++v;

    CRenderPoint first = current, corner{};
    int examined = 0;
    int lastAxis = -1;  // 0 horizontal, 1 vertical
    bool recognised = false;
    while (v < verbs.size()) {
        CRenderPath::Verb verb = verbs[v];
        if (verb == CRenderPath::kClose) {
            // With a close, three examined lines are enough: the skipped segment stands for the
            // fourth side, and its own direction is not checked.
            recognised = examined == 3;
            break;
        }
        if (verb != CRenderPath::kLine || examined == 4) return 0;
        CRenderPoint next = pts[p++];
        ++v;
        float dx = std::fabs(next.x - current.x), dy = std::fabs(next.y - current.y);
        int axis;
        // Exactly one of the two differences may exceed the tolerance, which turns away both
        // slanted lines and lines of almost no length.
        if (dx <= kAxisTolerance && dy > kAxisTolerance) axis = 1;
        else if (dy <= kAxisTolerance && dx > kAxisTolerance) axis = 0;
        else return 0;
        // Sides have to alternate between horizontal and vertical, so a side split by an extra
        // point in its middle is not recognised.
        if (axis == lastAxis) return 0;
        lastAxis = axis;
        current = next;
        // Two sides on from first lies the diagonally opposite corner, and these two points fix
        // the whole box.
        if (++examined == 2) corner = current;
        if (examined == 4) {
            // Without a close, the fourth line has to come back to first, within the tolerance on
            // each axis.
            if (std::fabs(current.x - first.x) > kAxisTolerance || std::fabs(current.y - first.y) > kAxisTolerance)
                return 0;
            recognised = true;
            break;
        }
    }
    if (!recognised) return 0;
    // Only moves may come before a close or the end.
    for (++v; v < verbs.size() && verbs[v] != CRenderPath::kClose; ++v) {
        if (verbs[v] != CRenderPath::kMove) return 0;
    }
    __DK_BOX box{first.x, first.y, corner.x, corner.y};
    // first may be any of the four corners, so the box can have its edges swapped until this call.
    NormalizeDKBox(box);
    SnapBoxToPixels(&box);
    // The first change to the path, made after the last test that can return 0. first is a copy,
    // so it can still be used for the move below.
    m_path.Reset();
    m_path.AddRect(DKBoxToSkRect(box));
    m_path.MoveTo(first.x, first.y);
    return 1;
}

// The point is rounded to a whole pixel before the test, and the null paint asks about the filled
// area rather than a stroke.
int CSkiaOutputPath::Contains(double x, double y) {
    return IsPixelCovered(m_path, nullptr, RoundHalfAway(x), RoundHalfAway(y)) ? 1 : 0;
}

int CSkiaOutputPath::OutlineContains(IDKOutputPen* pen, double x, double y) {
    auto* p = dynamic_cast<CSkiaOutputPen*>(pen);
    // Without a pen the outline is the hairline of a default stroke paint,
    // made once for the process.
    static const CRenderPaint kHairline = [] {
        CRenderPaint paint;
        paint.SetStyle(CRenderPaint::kStroke);
        return paint;
    }();
    // A pen of another class fails the cast and is treated like no pen at all.
    const CRenderPaint& paint = p ? p->GetPaint() : kHairline;
    return IsPixelCovered(m_path, &paint, RoundHalfAway(x), RoundHalfAway(y)) ? 1 : 0;
}
