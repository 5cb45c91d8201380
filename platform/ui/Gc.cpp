// The drawing context over cairo, bitmap contexts and the per-thread stack
// of current contexts.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Device.h"
#include "ui/Draw.h"

namespace plat {

namespace {

// Wraps a cairo context as a drawing object with separate fill and stroke colours and a global
// alpha, and provides bitmaps to draw into. Colours wait in members until a paint call hands one
// to cairo through applySource, whereas line style, blend mode, clip, matrix and path are set in
// cairo at once. Saving and restoring state must therefore move both halves together. Images pass
// through DrawPart, whole or as up to nine parts. An ImageContext owns the cairo context and
// surface behind its Gc, and makes that Gc the thread's current one from construction to
// destruction.
cairo_t* Cr(void* p) { return static_cast<cairo_t*>(p); }

// The stack holds plain pointers and owns nothing, so whoever pushes a Gc must keep it alive until
// it is popped. The last entry is the current context.
thread_local std::vector<Gc*> t_contexts;

cairo_operator_t Operator(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    }
    // Reached by a value that matches no case above; it blends as Normal does.
    return CAIRO_OPERATOR_OVER;
}

// A cairo surface over an image's pixels (read only use).
cairo_surface_t* SurfaceOf(const Image& image) {
    // The surface borrows the pixels instead of copying them, so the image must outlive it, and
    // the caller has to destroy the surface. The const_cast is there because cairo takes a
    // writable pointer. RGB24 makes cairo ignore the fourth byte of each pixel, while ARGB32 reads
    // it as alpha, with the colours premultiplied.
    return cairo_image_surface_create_for_data(const_cast<uint8_t*>(image.pixels()),
                                               image.isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                               image.pixelWidth(), image.pixelHeight(), image.stride());
}

// Draws pixel rectangle (sx, sy, sw, sh) of `surface` into `dst` (points);
// the part's own edges are extended, so a stretched part never bleeds its
// neighbours in.
void DrawPart(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, const Rect& dst,
              double alpha, cairo_filter_t filter) {
    // The divisions below need a non-zero source size, and a zero scale would put the cairo
    // context into a lasting error state. The nine-part caller relies on this test to drop its
    // empty parts.
    if (sw <= 0 || sh <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
    // The whole surface needs no sub-surface. Taking a reference instead keeps ownership equal in
    // both cases, so the one destroy at the end balances either.
    bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(surface) &&
                 sh == cairo_image_surface_get_height(surface);
    cairo_surface_t* part = whole ? cairo_surface_reference(surface) : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
    // The paint below has no bounds of its own, and padded edges reach out without end, so this
    // clip is what confines the part to `dst`.
    cairo_clip(cr);
    cairo_translate(cr, dst.origin.x, dst.origin.y);
    // From here one unit is one source pixel. With a context scale of 2, a 20 pixel part drawn 10
    // points wide is scaled by 10 / 20 = 0.5, which gives a total of 1.
    cairo_scale(cr, dst.size.width / sw, dst.size.height / sh);
    cairo_set_source_surface(cr, part, 0, 0);
    // Pixel for pixel at a whole-pixel offset, a plain copy does; otherwise
    // filter, with the edges extended so they do not fade.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The test looks at the final matrix, with the context's own scale included. In a context
    // scaled by 2, a 20 pixel image drawn 10 points wide at x = 5 has xx = 1 and x0 = 10, so it is
    // exact; at x = 5.25 x0 is 10.5 and it is filtered.
    bool exact = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                 m.y0 == std::floor(m.y0);
    cairo_pattern_set_filter(cairo_get_source(cr), exact ? CAIRO_FILTER_NEAREST : filter);
    cairo_pattern_set_extend(cairo_get_source(cr), exact ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    if (alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

}  // namespace

// The cairo context is borrowed: the destructor does not release it, and ImageContext destroys the
// ones it creates. Cairo's own default line width is 2, so 1 has to be set here.
Gc::Gc(void* cairo, double scale) : m_cr(cairo), m_scale(scale) {
    cairo_set_line_width(Cr(m_cr), 1.0);
    cairo_set_miter_limit(Cr(m_cr), 10.0);
}

Gc::~Gc() = default;

void* Gc::native() const { return m_cr; }

// Cairo saves its matrix, clip, line style and operator, but knows nothing of the two colours and
// the alpha kept here. They go on a stack of their own that must stay as deep as cairo's. The
// current path belongs to neither and survives a restore.
void Gc::saveGState() {
    cairo_save(Cr(m_cr));
    m_saved.push_back(Saved{m_fill, m_stroke, m_alpha});
}

void Gc::restoreGState() {
    // An unmatched restore is ignored. Passed on to cairo, it would put the context into an error
    // state in which later drawing does nothing.
    if (m_saved.empty()) return;
    m_fill = m_saved.back().fill;
    m_stroke = m_saved.back().stroke;
    m_alpha = m_saved.back().alpha;
    m_saved.pop_back();
    cairo_restore(Cr(m_cr));
}

void Gc::translateCTM(double x, double y) { cairo_translate(Cr(m_cr), x, y); }
void Gc::scaleCTM(double sx, double sy) {
    // A zero factor makes the matrix impossible to invert, which cairo treats as a lasting error,
    // so the call is dropped and the old matrix stays.
    if (sx != 0 && sy != 0) cairo_scale(Cr(m_cr), sx, sy);
}
void Gc::rotateCTM(double radians) { cairo_rotate(Cr(m_cr), radians); }

void Gc::concatCTM(const Transform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // A zero determinant means the transform flattens the plane and has no inverse; it is skipped
    // for the same reason as a zero scale. Otherwise `t` applies to coordinates first and the
    // existing matrix after it.
    if (t.a * t.d - t.b * t.c != 0) cairo_transform(Cr(m_cr), &m);
}

Transform Gc::getCTM() const {
    cairo_matrix_t m;
    cairo_get_matrix(Cr(m_cr), &m);
    // Cairo names its fields by row and column, so b is yx and c is xy, matching the order in
    // concatCTM. The result includes the base scale an ImageContext applied: a fresh one at scale
    // 2 returns a = d = 2.
    return Transform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void Gc::setLineWidth(double width) { cairo_set_line_width(Cr(m_cr), std::max(0.0, width)); }

void Gc::setLineCap(LineCap cap) {
    cairo_set_line_cap(Cr(m_cr), cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                 : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
}

void Gc::setLineJoin(LineJoin join) {
    cairo_set_line_join(Cr(m_cr), join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                  : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
}

void Gc::setMiterLimit(double limit) { cairo_set_miter_limit(Cr(m_cr), limit); }

void Gc::setLineDash(double phase, const std::vector<double>& lengths) {
    double total = 0;
    for (double l : lengths) total += l < 0 ? 0 : l;
    // Cairo rejects negative dash lengths and patterns that are all zero, and the error sticks to
    // the context. Lengths of {-1, 3} therefore become {0, 3}, while {0, 0} or an empty list
    // switches to a solid line.
    if (lengths.empty() || total <= 0) {
        cairo_set_dash(Cr(m_cr), nullptr, 0, 0);
        return;
    }
    std::vector<double> clean;
    for (double l : lengths) clean.push_back(std::max(0.0, l));
    cairo_set_dash(Cr(m_cr), clean.data(), static_cast<int>(clean.size()), phase);
}

void Gc::setStrokeColor(const Color& color) { m_stroke = color; }
void Gc::setFillColor(const Color& color) { m_fill = color; }
void Gc::setRGBFillColor(double r, double g, double b, double a) { m_fill = Color::rgba(r, g, b, a); }
void Gc::setRGBStrokeColor(double r, double g, double b, double a) { m_stroke = Color::rgba(r, g, b, a); }
// Stored, not applied: it is multiplied in when something is painted, so it also affects colours
// set earlier. A colour with alpha 0.5 under a global alpha of 0.5 paints at 0.25.
void Gc::setAlpha(double alpha) { m_alpha = std::clamp(alpha, 0.0, 1.0); }
void Gc::setBlendMode(BlendMode mode) { cairo_set_operator(Cr(m_cr), Operator(mode)); }

void Gc::setShouldAntialias(bool on) {
    cairo_set_antialias(Cr(m_cr), on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Gc::setInterpolationQuality(int quality) { (void)quality; }

// Cairo has a single source for fills and strokes, so the paint methods call this just before
// painting to load the colour they need.
void Gc::applySource(const Color& color) {
    cairo_t* cr = Cr(m_cr);
    if (color.pattern) {
        const Image& image = *color.pattern;
        cairo_surface_t* surface = SurfaceOf(image);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // A pattern matrix maps user space to pattern space, the reverse of a drawing matrix. For
        // an image of scale 2, point 10 reads pixel 20, so tiles keep their size in points. There
        // is no offset, so tiling starts at the user-space origin and not at the filled shape.
        cairo_matrix_init_scale(&m, image.scale(), image.scale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        // The context holds the pattern and the pattern holds the surface, so these two calls drop
        // only the local references.
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(surface);
        return;
    }
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * m_alpha);
}

void Gc::beginPath() { cairo_new_path(Cr(m_cr)); }
void Gc::moveToPoint(double x, double y) { cairo_move_to(Cr(m_cr), x, y); }

void Gc::addLineToPoint(double x, double y) {
    if (!cairo_has_current_point(Cr(m_cr))) cairo_move_to(Cr(m_cr), x, y);
    else cairo_line_to(Cr(m_cr), x, y);
}

void Gc::addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (!cairo_has_current_point(Cr(m_cr))) cairo_move_to(Cr(m_cr), c1x, c1y);
    cairo_curve_to(Cr(m_cr), c1x, c1y, c2x, c2y, x, y);
}

// Cairo has only cubic curves. The same curve results when each cubic control point lies two
// thirds of the way from an end point to the quadratic control point: from (0,0) by (3,3) to (6,0)
// they are (2,2) and (4,2).
void Gc::addQuadCurveToPoint(double cx, double cy, double x, double y) {
    double x0, y0;
    // With no current point cairo would report (0,0) as the start, so the curve begins at its
    // control point instead.
    if (!cairo_has_current_point(Cr(m_cr))) cairo_move_to(Cr(m_cr), cx, cy);
    cairo_get_current_point(Cr(m_cr), &x0, &y0);
    cairo_curve_to(Cr(m_cr), x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
}

// A current point is joined to the start of the arc by a straight line. Cairo shifts `end` by full
// turns to suit the direction: from 0 to a quarter turn, clockwise draws that quarter and the
// other direction draws the remaining three.
void Gc::addArc(double x, double y, double radius, double start, double end, bool clockwise) {
    // In a y-down context, angles grow clockwise on screen: cairo_arc.
    if (clockwise) cairo_arc(Cr(m_cr), x, y, radius, start, end);
    else cairo_arc_negative(Cr(m_cr), x, y, radius, start, end);
}

// The path starts one radius past the top left corner so that the last arc can end there. For a
// 100 by 50 rectangle at the origin with radius 10, it starts at (10,0), runs to (90,0), curves to
// (100,10) and so on round. Each arc takes its incoming direction from the current point the
// previous one left.
void Gc::addRoundedRect(const Rect& rect, double radius) {
    moveToPoint(rect.minX() + radius, rect.minY());
    addArcToPoint(rect.maxX(), rect.minY(), rect.maxX(), rect.maxY(), radius);
    addArcToPoint(rect.maxX(), rect.maxY(), rect.minX(), rect.maxY(), radius);
    addArcToPoint(rect.minX(), rect.maxY(), rect.minX(), rect.minY(), radius);
    addArcToPoint(rect.minX(), rect.minY(), rect.maxX(), rect.minY(), radius);
    closePath();
}

// Rounds the corner at (x1, y1) between the current point and (x2, y2): a line to where the circle
// touches the first side, then the arc to where it touches the second. The current point ends at
// that second tangent point, not at (x2, y2).
void Gc::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
    cairo_t* cr = Cr(m_cr);
    double x0, y0;
    if (!cairo_has_current_point(cr)) cairo_move_to(cr, x1, y1);
    cairo_get_current_point(cr, &x0, &y0);
    // Unit vectors from the corner towards both ends.
    double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A side of no length has no direction to divide out, and without a radius there is no arc, so
    // the corner stays sharp.
    if (la == 0 || lb == 0 || radius <= 0) {
        cairo_line_to(cr, x1, y1);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double cross = ax * by - ay * bx;
    // Sides in opposite directions have a bisector of length zero, and sides in the same direction
    // an angle of zero; both would lead to a division by zero below.
    if (std::fabs(cross) < 1e-12) {  // collinear: a straight line to the corner
        cairo_line_to(cr, x1, y1);
        return;
    }
    // Rounding can carry the dot product slightly past 1 or -1, where acos returns NaN; hence the
    // clamp.
    double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
    // Distance from the corner to each tangent point. At a right angle tan(45 degrees) is 1, so it
    // equals the radius, and the centre lies about 1.414 radii from the corner.
    double distance = radius / std::tan(angle / 2);
    double t1x = x1 + ax * distance, t1y = y1 + ay * distance;
    double t2x = x1 + bx * distance, t2y = y1 + by * distance;
    // The centre lies along the bisector, at radius/sin(angle/2).
    double mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
    double centreDistance = radius / std::sin(angle / 2);
    double cx = x1 + mx / ml * centreDistance, cy = y1 + my / ml * centreDistance;
    double a1 = std::atan2(t1y - cy, t1x - cx), a2 = std::atan2(t2y - cy, t2x - cx);
    cairo_line_to(cr, t1x, t1y);
    // The sign of the cross product tells which way the path turns, and so which way round is the
    // short arc. The top left corner of addRoundedRect has a negative cross and runs from 180 to
    // -90 degrees; cairo_arc raises the latter to 270, giving a quarter circle.
    if (cross > 0) cairo_arc_negative(cr, cx, cy, radius, a1, a2);
    else cairo_arc(cr, cx, cy, radius, a1, a2);
}

void Gc::addRect(const Rect& r) {
    Rect s = r.standardized();
    cairo_rectangle(Cr(m_cr), s.origin.x, s.origin.y, s.size.width, s.size.height);
}

void Gc::addRects(const std::vector<Rect>& rects) {
    for (const Rect& r : rects) addRect(r);
}

void Gc::addEllipseInRect(const Rect& r) {
    Rect s = r.standardized();
    // A side of zero would scale the matrix to something without an inverse, so an empty rectangle
    // adds nothing to the path.
    if (s.size.width <= 0 || s.size.height <= 0) return;
    cairo_t* cr = Cr(m_cr);
    cairo_save(cr);
    cairo_translate(cr, s.midX(), s.midY());
    // A unit circle is stretched to the ellipse: a 40 by 20 rectangle scales by 20 and 10. Path
    // points are transformed as they are added, so restoring the matrix keeps the shape, and a
    // later stroke has an even width.
    cairo_scale(cr, s.size.width / 2, s.size.height / 2);
    // Without a new sub-path, cairo would draw a line from the current point to the start of the
    // ellipse.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Gc::closePath() { cairo_close_path(Cr(m_cr)); }

bool Gc::isPathEmpty() const {
    // Cairo hands out a copy of the whole path, which must be destroyed here; the cost grows with
    // the length of the path.
    cairo_path_t* path = cairo_copy_path(Cr(m_cr));
    bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

Point Gc::getPathCurrentPoint() const {
    double x = 0, y = 0;
    if (cairo_has_current_point(Cr(m_cr))) cairo_get_current_point(Cr(m_cr), &x, &y);
    return Point{x, y};
}

Rect Gc::getPathBoundingBox() const {
    // For an empty path cairo reports zeros, which could not be told from a single point at the
    // origin, so the null rectangle marks that case.
    if (isPathEmpty()) return Rect::null();
    double x0, y0, x1, y1;
    cairo_path_extents(Cr(m_cr), &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Painting uses the path up, as do the fill methods; the next shape starts from an empty path.
void Gc::strokePath() {
    applySource(m_stroke);
    cairo_stroke(Cr(m_cr));
}

void Gc::fillPath() {
    applySource(m_fill);
    cairo_set_fill_rule(Cr(m_cr), CAIRO_FILL_RULE_WINDING);
    cairo_fill(Cr(m_cr));
}

void Gc::eoFillPath() {
    applySource(m_fill);
    cairo_set_fill_rule(Cr(m_cr), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(Cr(m_cr));
    // The winding rule is put back so that the even-odd choice does not reach later fills that set
    // no rule, such as the one in clearRect.
    cairo_set_fill_rule(Cr(m_cr), CAIRO_FILL_RULE_WINDING);
}

void Gc::drawPath(PathMode mode) {
    cairo_t* cr = Cr(m_cr);
    bool fill = mode != PathMode::Stroke;
    bool stroke = mode == PathMode::Stroke || mode == PathMode::FillStroke || mode == PathMode::EOFillStroke;
    bool evenOdd = mode == PathMode::EOFill || mode == PathMode::EOFillStroke;
    if (fill) {
        applySource(m_fill);
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // The fill must keep the path when a stroke follows, as a plain fill would leave nothing
        // to stroke. Filling first puts the stroke on top, with its inner half over the filled
        // area.
        if (stroke) cairo_fill_preserve(cr);
        else cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    if (stroke) strokePath();
}

void Gc::fillRect(const Rect& r) {
    cairo_new_path(Cr(m_cr));
    addRect(r);
    fillPath();
}

// The rectangles are filled as one path, so a translucent colour is not blended twice where they
// overlap. A path under construction is discarded, as it is by the other fill and stroke shape
// helpers.
void Gc::fillRects(const std::vector<Rect>& rects) {
    cairo_new_path(Cr(m_cr));
    addRects(rects);
    fillPath();
}

void Gc::strokeRect(const Rect& r) {
    cairo_new_path(Cr(m_cr));
    addRect(r);
    strokePath();
}

void Gc::strokeRectWithWidth(const Rect& r, double width) {
    saveGState();
    setLineWidth(width);
    strokeRect(r);
    restoreGState();
}

// The operator changes only between save and restore, so the mode chosen with setBlendMode returns
// afterwards. Neither the fill colour nor the global alpha matters, but the current clip still
// limits the area.
void Gc::clearRect(const Rect& r) {
    cairo_t* cr = Cr(m_cr);
    cairo_save(cr);
    cairo_new_path(cr);
    addRect(r);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Gc::fillEllipseInRect(const Rect& r) {
    cairo_new_path(Cr(m_cr));
    addEllipseInRect(r);
    fillPath();
}

void Gc::strokeEllipseInRect(const Rect& r) {
    cairo_new_path(Cr(m_cr));
    addEllipseInRect(r);
    strokePath();
}

void Gc::strokeLineSegments(const std::vector<Point>& points) {
    cairo_new_path(Cr(m_cr));
    // Points are taken in pairs, each an unconnected segment. A last point without a partner is
    // left out: five points give two segments. Writing `i + 1 < size` also avoids an unsigned wrap
    // on an empty list.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        cairo_move_to(Cr(m_cr), points[i].x, points[i].y);
        cairo_line_to(Cr(m_cr), points[i + 1].x, points[i + 1].y);
    }
    strokePath();
}

// The path is used up and intersected with the existing clip, so clips can only shrink. To widen
// one again, call saveGState before clipping and restoreGState after.
void Gc::clip() {
    cairo_set_fill_rule(Cr(m_cr), CAIRO_FILL_RULE_WINDING);
    cairo_clip(Cr(m_cr));
}

void Gc::eoClip() {
    cairo_set_fill_rule(Cr(m_cr), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(Cr(m_cr));
    cairo_set_fill_rule(Cr(m_cr), CAIRO_FILL_RULE_WINDING);
}

void Gc::clipToRect(const Rect& r) {
    cairo_new_path(Cr(m_cr));
    addRect(r);
    clip();
}

// The clip becomes the union of the rectangles within the old clip. An empty list gives an empty
// path, which clips away everything.
void Gc::clipToRects(const std::vector<Rect>& rects) {
    cairo_new_path(Cr(m_cr));
    addRects(rects);
    clip();
}

// The extents are in user space, so under a rotated matrix the box can be larger than the clip
// itself.
Rect Gc::getClipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(Cr(m_cr), &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Gc::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end, unsigned options) {
    if (stops.empty()) return;
    cairo_t* cr = Cr(m_cr);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& stop : stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green,
                                          stop.color.blue, stop.color.alpha * m_alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    // Without the options the gradient stops at the lines through its ends,
    // perpendicular to its axis.
    double dx = end.x - start.x, dy = end.y - start.y;
    double length = std::hypot(dx, dy);
    // A gradient of no length has no axis to build the band from, and would divide by zero here.
    if (length > 0 && (options & 3) != 3) {
        // (ux, uy) runs along the axis and (px, py) across it. From (0,0) to (100,0) without
        // options, the clip band spans x from 0 to 100 and y from -1e6 to 1e6; drawing before the
        // start moves its left edge to -1e6. There the padded pattern shows its end colours.
        double big = 1e6, ux = dx / length, uy = dy / length, px = -uy, py = ux;
        double from = (options & kGradientDrawsBeforeStart) ? -big : 0;
        double to = (options & kGradientDrawsAfterEnd) ? length + big : length;
        cairo_new_path(cr);
        cairo_move_to(cr, start.x + ux * from + px * big, start.y + uy * from + py * big);
        cairo_line_to(cr, start.x + ux * to + px * big, start.y + uy * to + py * big);
        cairo_line_to(cr, start.x + ux * to - px * big, start.y + uy * to - py * big);
        cairo_line_to(cr, start.x + ux * from - px * big, start.y + uy * from - py * big);
        cairo_close_path(cr);
        cairo_clip(cr);
    }
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void Gc::drawImage(const Rect& rect, const Image& image) { drawImage(rect, image, 1.0); }

void Gc::drawImage(const Rect& rect, const Image& image, double alpha) {
    cairo_t* cr = Cr(m_cr);
    Rect dst = rect.standardized();
    cairo_surface_t* surface = SurfaceOf(image);
    double a = alpha * m_alpha;
    double s = image.scale();
    double W = image.pixelWidth(), H = image.pixelHeight();
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    if (image.leftCapWidth() == 0 && image.topCapHeight() == 0) {
        DrawPart(cr, surface, 0, 0, W, H, dst, a, filter);
    } else {
        // Nine parts: caps drawn at their size, the middle stretched.
        double l = std::min<double>(image.leftCapWidth() * s, W);
        double t = std::min<double>(image.topCapHeight() * s, H);
        // The middle is one pixel just after the cap, and the rest becomes the far cap. A 21 pixel
        // wide image at scale 1 with a left cap of 10 splits at 0, 10, 11 and 21. With no left cap
        // the middle takes the full width, and with a cap as wide as the image it takes none.
        double midW = l > 0 && l < W ? 1 : (l > 0 ? 0 : W);
        double midH = t > 0 && t < H ? 1 : (t > 0 ? 0 : H);
        double r = image.leftCapWidth() ? std::max(0.0, W - l - midW) : 0;
        double b = image.topCapHeight() ? std::max(0.0, H - t - midH) : 0;
        double xs[4] = {0, l, l + midW, W};
        double ys[4] = {0, t, t + midH, H};
        // Caps go back from pixels to points and are limited by the space available, the left one
        // first. At a width of 100 the caps take 10 each and the middle 80; at 15 the left keeps
        // 10, the right is squeezed into 5 and the middle vanishes.
        double dl = std::min(l / s, dst.size.width), dr = std::min(r / s, dst.size.width - dl);
        double dt = std::min(t / s, dst.size.height), db = std::min(b / s, dst.size.height - dt);
        double dxs[4] = {dst.minX(), dst.minX() + dl, dst.maxX() - dr, dst.maxX()};
        double dys[4] = {dst.minY(), dst.minY() + dt, dst.maxY() - db, dst.maxY()};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                DrawPart(cr, surface, xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j],
                         Rect(dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]), a, filter);
    }
    cairo_surface_destroy(surface);
}

void Gc::drawTiledImage(const Rect& rect, const Image& image) {
    Color saved = m_fill;
    // The shared pointer has an empty deleter because the caller owns the image. The fill colour
    // is swapped only to reuse the pattern path of fillRect, then put back.
    m_fill = Color::colorWithPatternImage(std::shared_ptr<const Image>(&image, [](const Image*) {}));
    fillRect(rect);
    m_fill = saved;
}

void Gc::drawText(const Str& text, Point origin, const Font& font, const Color& color) {
    TextLayout layout(text, font);
    layout.setColor(color);
    layout.draw(*this, origin);
}

Gc* graphicsGetCurrentContext() { return t_contexts.empty() ? nullptr : t_contexts.back(); }
void graphicsPushContext(Gc* gc) { t_contexts.push_back(gc); }
void graphicsPopContext() {
    if (!t_contexts.empty()) t_contexts.pop_back();
}

ImageContext::ImageContext(Size size, bool opaque, double scale) {
    m_scale = scale > 0 ? scale : Device::screenScale();
    m_opaque = opaque;
    // Sizes round up so a partly covered pixel is kept, and the small subtraction absorbs
    // floating-point noise: 20.2 gives 21 pixels, but 20.0000000001 gives 20. An empty size still
    // yields one pixel.
    int w = std::max(1, static_cast<int>(std::ceil(size.width * m_scale - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * m_scale - 1e-9)));
    auto* surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    m_surface = surface;
    cairo_t* cr = cairo_create(surface);
    // Callers draw in points from here on; the scale turns them into pixels.
    cairo_scale(cr, m_scale, m_scale);
    m_gc.reset(new Gc(cr, m_scale));
    graphicsPushContext(m_gc.get());
}

ImageContext::ImageContext(uint8_t* pixels, int width, int height, int stride, bool opaque, bool yUp) {
    m_scale = 1;
    m_opaque = opaque;
    // The bitmap belongs to the caller and must outlive this object. `stride` counts bytes per row
    // and must be one cairo accepts for the format.
    auto* surface = cairo_image_surface_create_for_data(pixels, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                        width, height, stride);
    m_surface = surface;
    cairo_t* cr = cairo_create(surface);
    if (yUp) {
        // The later call applies to coordinates first, so y is negated and then moved down by the
        // height: at height 100, y = 30 lands on row 70. In the other order everything would fall
        // above the bitmap.
        cairo_translate(cr, 0, height);
        cairo_scale(cr, 1, -1);
    }
    m_gc.reset(new Gc(cr, 1));
    graphicsPushContext(m_gc.get());
}

ImageContext::~ImageContext() {
    // Popped by identity: contexts end in reverse order of creation.
    if (graphicsGetCurrentContext() == m_gc.get()) graphicsPopContext();
    // The Gc does not release its cairo context, so it is destroyed here, while m_gc still exists
    // to supply the pointer.
    cairo_destroy(Cr(m_gc->native()));
    // Finishes any pending drawing, so that a bitmap supplied by the caller holds the final
    // pixels.
    cairo_surface_flush(static_cast<cairo_surface_t*>(m_surface));
    cairo_surface_destroy(static_cast<cairo_surface_t*>(m_surface));
}

std::shared_ptr<const Image> ImageContext::image() const {
    auto* surface = static_cast<cairo_surface_t*>(m_surface);
    // Cairo may still hold back drawing, so it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surface);
    return Image::copy(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                       cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), m_opaque,
                       m_scale);
}

}  // namespace plat
