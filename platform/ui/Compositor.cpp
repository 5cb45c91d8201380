// Draws a view tree as it is shown now: presentation geometry and alpha,
// backgrounds, corner radii and masks, borders, each view's own drawing,
// clipping, and layer transitions between their old and new pictures.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "core/Device.h"
#include "ui/Animator.h"

namespace plat {

namespace {

cairo_t* Cr(Gc& gc) { return static_cast<cairo_t*>(gc.native()); }

void RoundedRect(cairo_t* cr, Rect r, double radius) {
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The box the view and its visible subviews draw in, in the view's own space
// (origin at its bounds rectangle's top-left corner).
Rect SubtreeBox(const View& view) {
    Rect b = view.presentationBounds();
    Rect box(0, 0, b.size.width, b.size.height);
    if (view.layer().masksToBounds()) return box;
    for (const auto& child : view.subviews()) {
        if (!Compositor::isShown(*child)) continue;
        Rect inner = SubtreeBox(*child);
        Rect cb = child->presentationBounds();
        Point c = child->presentationCenter();
        Transform t = Transform::translation(-cb.size.width / 2, -cb.size.height / 2)
                          .concat(child->presentationTransform())
                          .concat(Transform::translation(c.x - b.origin.x, c.y - b.origin.y));
        box = box.unionWith(t.apply(inner));
    }
    return box;
}

// Adds to the clip the half-plane of the points x with x·n on the side of
// `t` that `beyond` says (x·n > t when true, x·n < t when false), as far
// as `reach` from the line: a quadrilateral no larger than it must be, as
// clip coordinates far out of the surface go wrong.
void ClipHalfPlane(cairo_t* cr, Point n, double t, bool beyond, double reach) {
    const double side = beyond ? reach : -reach;
    const Point base{n.x * t, n.y * t}, along{-n.y * reach, n.x * reach};
    cairo_new_path(cr);
    cairo_move_to(cr, base.x + along.x, base.y + along.y);
    cairo_line_to(cr, base.x - along.x, base.y - along.y);
    cairo_line_to(cr, base.x - along.x + n.x * side, base.y - along.y + n.y * side);
    cairo_line_to(cr, base.x + along.x + n.x * side, base.y + along.y + n.y * side);
    cairo_close_path(cr);
    cairo_clip(cr);
}

// A shade along n from the line x·n = from (alpha `near`) to x·n = to
// (alpha `far`), over the current clip.
void ShadeAlong(cairo_t* cr, Point n, double from, double to, double near, double far) {
    cairo_pattern_t* shade = cairo_pattern_create_linear(n.x * from, n.y * from, n.x * to, n.y * to);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, near);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, far);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
}

// A page curl at progress p (0 to 1) of the old picture `page`, w × h, in
// the view's space: the page folds along a line that sweeps from the lifted
// side (the unit vector `lift` points to it, tilted so that one corner
// leads) across to the other side. Before the fold the old page stays; the
// part beyond it turns over and lies back across the fold, bent (a point d
// beyond the fold shows kBend·d before it), showing the paper's back with
// the print faintly through it, shaded darkest at the bend; beyond the fold
// what lies beneath shows, under the curl's shadow. At p = 1 the whole
// page has turned off the view.
void DrawPageCurl(Gc& gc, const Image& page, double w, double h, double p, Point lift) {
    constexpr double kBend = 0.6;
    constexpr double kTilt = 0.3;  // radians
    cairo_t* cr = Cr(gc);
    const double along = std::cos(kTilt), across = std::sin(kTilt);
    // The tilt brings the bottom corner (of a side) or the right one (of
    // the top or bottom) first.
    const Point n = lift.x != 0 ? Point{lift.x * along, across} : Point{across, lift.y * along};
    double lowest = 0, highest = 0;
    for (Point c : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) {
        const double d = c.x * n.x + c.y * n.y;
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    const double t = highest - p * (highest - lowest);
    const double depth = highest - t;  // how far the turned part reaches beyond the fold
    const double reach = 2 * (w + h);  // farther than any point of the page from the fold
    auto clipToPage = [&] {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
    };
    // The page before the fold.
    gc.saveGState();
    clipToPage();
    ClipHalfPlane(cr, n, t, false, reach);
    gc.drawImage(Rect(0, 0, w, h), page, 1);
    gc.restoreGState();
    // The curl's shadow on what lies beneath.
    gc.saveGState();
    clipToPage();
    ClipHalfPlane(cr, n, t, true, reach);
    ShadeAlong(cr, n, t, t + std::min(36.0, std::max(8.0, depth * 0.4)), 0.45, 0);
    gc.restoreGState();
    // The turned part: the page's points beyond the fold, mirrored across it
    // and drawn kBend as deep.
    if (depth <= 0) return;
    gc.saveGState();
    clipToPage();
    const double m = 1 + kBend;
    cairo_matrix_t fold;
    cairo_matrix_init(&fold, 1 - m * n.x * n.x, -m * n.x * n.y, -m * n.x * n.y, 1 - m * n.y * n.y, m * t * n.x,
                      m * t * n.y);
    cairo_transform(cr, &fold);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    ClipHalfPlane(cr, n, t, true, reach);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.94);
    cairo_paint(cr);
    gc.drawImage(Rect(0, 0, w, h), page, 0.15);
    // Darkest at the bend, lightening towards the edge, which lies flatter.
    cairo_pattern_t* shade = cairo_pattern_create_linear(n.x * t, n.y * t, n.x * highest, n.y * highest);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(shade, 0.4, 0, 0, 0, 0.06);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.12);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    gc.restoreGState();
}

}  // namespace

// The view's layer and subtree are drawn in the view's own space, whose
// origin is the top-left corner of its bounds rectangle.
void Compositor::renderSubtree(const View& view, Gc& gc) {
    double alpha = view.presentationAlpha();
    if (!isShown(view) || alpha <= 0.001) return;
    cairo_t* cr = Cr(gc);
    Rect b = view.presentationBounds();
    Point c = view.presentationCenter();
    Transform t = view.presentationTransform();
    gc.saveGState();
    gc.translateCTM(c.x, c.y);
    if (!t.isIdentity()) gc.concatCTM(t);
    gc.translateCTM(-b.size.width / 2, -b.size.height / 2);
    if (alpha < 0.999) {
        // The group covers only what the subtree draws, not the whole target.
        Rect box = SubtreeBox(view).integral();
        cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
        cairo_clip(cr);
        cairo_push_group(cr);
    }
    drawLayer(view, gc, true);
    if (alpha < 0.999) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    gc.restoreGState();
}

void Compositor::drawPlain(const View& view, Gc& gc) {
    cairo_t* cr = Cr(gc);
    const Layer& layer = view.layer();
    Rect b = view.presentationBounds();
    Rect box(0, 0, b.size.width, b.size.height);
    double radius = layer.cornerRadius();
    gc.saveGState();
    if (layer.masksToBounds()) {
        cairo_new_path(cr);
        RoundedRect(cr, box, radius);
        cairo_clip(cr);
    }
    Color background = view.presentationBackgroundColor();
    if (!background.isClear()) {
        gc.setFillColor(background);
        gc.beginPath();
        RoundedRect(cr, box, radius);
        gc.fillPath();
    }
    gc.saveGState();
    gc.translateCTM(-b.origin.x, -b.origin.y);
    graphicsPushContext(&gc);
    const_cast<View&>(view).drawContent(gc);
    graphicsPopContext();
    gc.beginPath();
    for (const auto& child : view.subviews()) renderSubtree(*child, gc);
    gc.restoreGState();
    gc.restoreGState();
    if (layer.borderWidth() > 0) {
        gc.saveGState();
        gc.setStrokeColor(layer.borderColor());
        gc.setLineWidth(layer.borderWidth());
        gc.beginPath();
        double inset = layer.borderWidth() / 2;
        RoundedRect(cr, box.insetBy(inset, inset), std::max(0.0, radius - inset));
        gc.strokePath();
        gc.restoreGState();
    }
}

void Compositor::drawLayer(const View& view, Gc& gc, bool withTransitions) {
    cairo_t* cr = Cr(gc);
    const Layer& layer = view.layer();
    Rect b = view.presentationBounds();
    if (layer.m_mask) {
        cairo_push_group(cr);
        drawLayer(view, gc, false);
        cairo_pattern_t* content = cairo_pop_group(cr);
        cairo_push_group(cr);
        renderSubtree(*layer.m_mask, gc);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        cairo_pattern_destroy(content);
        return;
    }
    if (!withTransitions || layer.m_animations.empty()) {
        drawPlain(view, gc);
        return;
    }
    // One transition at a time is drawn: the newest key's.
    const auto& running = layer.m_animations.rbegin()->second;
    const Transition& a = *running.animation;
    double elapsed = Animator::shared().now() - running.start;
    double p = a.startProgress +
               (a.endProgress - a.startProgress) * Animator::curve(a.timingFunction, a.duration > 0 ? elapsed / a.duration : 1);
    double w = b.size.width, h = b.size.height;
    std::string sub = a.subtype;
    double dx = 0, dy = 0;
    if (sub == "fromLeft") dx = 1;
    else if (sub == "fromTop") dy = 1;
    else if (sub == "fromBottom") dy = -1;
    else dx = -1;  // fromRight, and the default
    auto drawBefore = [&](double ox, double oy, double alpha) {
        if (!running.before) return;
        gc.saveGState();
        gc.translateCTM(ox, oy);
        gc.drawImage(Rect(0, 0, w, h), *running.before, alpha);
        gc.restoreGState();
    };
    // A view hidden under its transition has no new picture: the old one
    // goes away over what lies beneath.
    auto drawAfter = [&](double ox, double oy) {
        if (view.isHidden()) return;
        gc.saveGState();
        gc.translateCTM(ox, oy);
        drawPlain(view, gc);
        gc.restoreGState();
    };
    const std::string& type = a.type;
    if (type == "fade") {
        drawAfter(0, 0);
        drawBefore(0, 0, 1 - p);
    } else if (type == "push") {
        drawBefore(dx * p * w, dy * p * h, 1);
        drawAfter(-dx * (1 - p) * w, -dy * (1 - p) * h);
    } else if (type == "moveIn") {
        drawBefore(0, 0, 1);
        drawAfter(-dx * (1 - p) * w, -dy * (1 - p) * h);
    } else if (type == "flipFromLeft" || type == "flipFromRight") {
        // The old picture narrows to its middle line, then the new widens.
        double s = std::fabs(std::cos(p * M_PI));
        gc.saveGState();
        gc.translateCTM(w / 2, 0);
        gc.scaleCTM(std::max(s, 1e-3), 1);
        gc.translateCTM(-w / 2, 0);
        if (p < 0.5) drawBefore(0, 0, 1);
        else drawAfter(0, 0);
        gc.restoreGState();
    } else if (type == "pageCurl") {
        // The page curls up from the side the subtype names and turns over
        // what lies beneath.
        drawAfter(0, 0);
        if (running.before) DrawPageCurl(gc, *running.before, w, h, p, Point{-dx, -dy});
    } else {
        // "reveal" and anything else: the old page slides away over the new.
        drawAfter(0, 0);
        drawBefore(dx * p * w, dy * p * h, 1);
    }
}

bool Compositor::isShown(const View& view) { return !view.isHidden() || !view.layer().m_animations.empty(); }

void Compositor::render(const View& view, Gc& gc) {
    double alpha = view.presentationAlpha();
    if (!isShown(view) || alpha <= 0.001) return;
    cairo_t* cr = Cr(gc);
    if (alpha < 0.999) cairo_push_group(cr);
    drawLayer(view, gc, true);
    if (alpha < 0.999) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
}

std::shared_ptr<const Image> Compositor::snapshot(const View& view, double scale) {
    Rect b = view.presentationBounds();
    // A view that paints all of itself opaquely gets an opaque bitmap, which
    // also takes the faster compositing paths.
    Color background = view.presentationBackgroundColor();
    bool opaque = !background.pattern && background.alpha >= 1 && view.presentationAlpha() >= 1 &&
                  view.layer().cornerRadius() == 0 && view.presentationTransform().isIdentity();
    ImageContext context(Size{std::max(1.0, b.size.width), std::max(1.0, b.size.height)}, opaque,
                         scale > 0 ? scale : Device::screenScale());
    const_cast<View&>(view).layoutIfNeeded();
    render(view, context.gc());
    return context.image();
}

void Compositor::renderIntoNative(const View& view, void* cairoContext, double deviceScale) {
    auto* cr = static_cast<cairo_t*>(cairoContext);
    cairo_save(cr);
    Gc gc(cr, deviceScale);
    const_cast<View&>(view).layoutIfNeeded();
    render(view, gc);
    cairo_restore(cr);
}

void Layer::renderInContext(Gc& gc) const { Compositor::render(*m_view, gc); }

}  // namespace plat
