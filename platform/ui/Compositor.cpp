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
    } else {
        // "pageCurl" and anything else: the old page slides away over the new.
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
