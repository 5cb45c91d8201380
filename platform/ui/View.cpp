// Views: geometry, the tree, conversions, hit testing, autoresizing, frame
// observation and the responder chain.
#include "ui/View.h"

#include <algorithm>
#include <cmath>

#include "ui/Animator.h"
#include "ui/Controls.h"

namespace plat {

namespace {
uint64_t g_nextSerial = 1;
// Not an owning pointer. The destructors of Responder and View clear it when the object it points
// to goes away.
Responder* g_firstResponder = nullptr;
}  // namespace

// Responder ------------------------------------------------------------

Responder::~Responder() {
    if (g_firstResponder == this) g_firstResponder = nullptr;
}

// The current holder is asked to resign first, and if it refuses, nothing changes. A responder
// that already holds the place is not asked to resign to itself.
bool Responder::becomeFirstResponder() {
    PLAT_ASSERT_MAIN();
    if (!canBecomeFirstResponder()) return false;
    if (g_firstResponder && g_firstResponder != this && !g_firstResponder->resignFirstResponder()) return false;
    g_firstResponder = this;
    return true;
}

// This base version agrees every time; an override that returns false keeps becomeFirstResponder
// from moving the focus away.
bool Responder::resignFirstResponder() {
    PLAT_ASSERT_MAIN();
    if (g_firstResponder == this) g_firstResponder = nullptr;
    return true;
}

bool Responder::isFirstResponder() const { return g_firstResponder == this; }

Responder* Responder::firstResponder() { return g_firstResponder; }

// By default a responder handles nothing itself and passes the question to the next one. The chain
// ends with false where nextResponder gives null. Actions and keys below travel the same way.
bool Responder::canPerformActionWithSender(const std::string& action, const Object* sender) const {
    Responder* next = nextResponder();
    return next ? next->canPerformActionWithSender(action, sender) : false;
}

bool Responder::performAction(const std::string& action, const Object* sender) {
    Responder* next = nextResponder();
    return next ? next->performAction(action, sender) : false;
}

bool Responder::pressKey(const RawEvent& key) {
    Responder* next = nextResponder();
    return next ? next->pressKey(key) : false;
}

// The four touch handlers pass the touches up the chain unchanged, and at its end they are
// dropped. An override that does not call on to this one stops them there.
void Responder::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBeganWithEvent(touches, event);
}
void Responder::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMovedWithEvent(touches, event);
}
void Responder::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEndedWithEvent(touches, event);
}
void Responder::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelledWithEvent(touches, event);
}

// View ------------------------------------------------------------------

View::View() : View(Rect()) {}

// The frame is not stored but split into bounds and centre: (10, 20, 100, 50) gives bounds (0, 0,
// 100, 50) and the centre (60, 45). A frame with a negative size is standardized first.
View::View(Rect frame) : m_serial(g_nextSerial++) {
    Rect f = frame.standardized();
    m_bounds = Rect(0, 0, f.size.width, f.size.height);
    m_center = Point{f.midX(), f.midY()};
}

View::~View() {
    if (g_firstResponder == this) g_firstResponder = nullptr;
    Animator::shared().forget(this);
    // Subviews and recognizers are shared and may outlive this view, so their raw pointers back to
    // it are cleared.
    for (auto& child : m_subviews) child->m_superview = nullptr;
    for (auto& recognizer : m_recognizers) recognizer->m_view = nullptr;
}

// Puts the bounds size around zero, applies the transform there and moves the result to the
// centre, so the transform acts about the centre. Bounds of 100 by 50 with the centre (60, 45)
// give (10, 20, 100, 50). The bounds origin plays no part, so scrolling leaves the frame alone.
Rect View::frame() const {
    Rect local(-m_bounds.size.width / 2, -m_bounds.size.height / 2, m_bounds.size.width, m_bounds.size.height);
    Rect r = m_transform.isIdentity() ? local : m_transform.apply(local);
    return r.offsetBy(m_center.x, m_center.y);
}

void View::setFrame(Rect frame) {
    PLAT_ASSERT_MAIN();
    Rect old = this->frame();
    Rect f = frame.standardized();
    Animator& a = Animator::shared();
    // The old values are read before the members change, because the animator is given both old
    // and new. The other animated setters follow the same order.
    Point oldCenter = presentationCenter();
    Rect oldBounds = presentationBounds();
    // Under a transform the size of the frame is not that of the bounds, so the bounds keep their
    // size and only the centre moves.
    if (m_transform.isIdentity()) {
        m_bounds.size = f.size;
    }
    m_center = Point{f.midX(), f.midY()};
    a.changed(this, AnimProp::Center, oldCenter, m_center);
    a.changed(this, AnimProp::Bounds, oldBounds, m_bounds);
    frameChanged(old, true);
}

// The centre stays, so the frame grows to both sides: widening the bounds from 100 to 120 moves
// the left edge by -10. Subviews are then resized by their masks.
void View::setBounds(Rect bounds) {
    PLAT_ASSERT_MAIN();
    Rect old = frame();
    Rect oldBounds = presentationBounds();
    m_bounds = bounds.standardized();
    Animator::shared().changed(this, AnimProp::Bounds, oldBounds, m_bounds);
    frameChanged(old, true);
}

// Moves the content and not the view: subviews shift through ToSuper and FromSuper, while the
// frame stays the same, so frameChanged is not called.
void View::setBoundsOrigin(Point origin) {
    Rect oldBounds = presentationBounds();
    m_bounds.origin = origin;
    Animator::shared().changed(this, AnimProp::Bounds, oldBounds, m_bounds);
    m_needsDisplay = true;
}

void View::setCenter(Point center) {
    PLAT_ASSERT_MAIN();
    Rect old = frame();
    Point oldCenter = presentationCenter();
    m_center = center;
    Animator::shared().changed(this, AnimProp::Center, oldCenter, m_center);
    // Moving the centre cannot change the size, so the subviews are not resized.
    frameChanged(old, false);
}

void View::setTransform(Transform transform) {
    PLAT_ASSERT_MAIN();
    Rect old = frame();
    Transform oldTransform = presentationTransform();
    m_transform = transform;
    Animator::shared().changed(this, oldTransform, m_transform);
    // A transform may change the size of the frame but not the bounds in which the subviews lie,
    // so they are not resized.
    frameChanged(old, false);
}

void View::setAlpha(double alpha) {
    PLAT_ASSERT_MAIN();
    double old = presentationAlpha();
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    Animator::shared().changed(this, old, m_alpha);
}

void View::setHidden(bool hidden) {
    PLAT_ASSERT_MAIN();
    m_hidden = hidden;
}

void View::setBackgroundColor(Color color) {
    PLAT_ASSERT_MAIN();
    Color old = presentationBackgroundColor();
    m_backgroundColor = std::move(color);
    Animator::shared().changed(this, old, m_backgroundColor);
}

void View::setOpaque(bool opaque) {
    PLAT_ASSERT_MAIN();
    m_opaque = opaque;
}
void View::setClipsToBounds(bool clips) {
    PLAT_ASSERT_MAIN();
    m_layer.m_masksToBounds = clips;
}
void View::setTag(int64_t tag) {
    PLAT_ASSERT_MAIN();
    m_tag = tag;
}
void View::setUserInteractionEnabled(bool enabled) {
    PLAT_ASSERT_MAIN();
    m_userInteraction = enabled;
}
void View::setMultipleTouchEnabled(bool enabled) {
    PLAT_ASSERT_MAIN();
    m_multipleTouch = enabled;
}
void View::setAutoresizingMask(unsigned mask) {
    PLAT_ASSERT_MAIN();
    m_autoresizingMask = mask;
}
void View::setAutoresizesSubviews(bool on) {
    PLAT_ASSERT_MAIN();
    m_autoresizesSubviews = on;
}
void View::setContentMode(ContentMode mode) {
    PLAT_ASSERT_MAIN();
    m_contentMode = mode;
}

// Called by the setters after the change, with the frame from before it. An unchanged frame ends
// the call early. Subviews are resized before the observers run, so these find the children in
// their new places.
void View::frameChanged(Rect oldFrame, bool resizeSubviews) {
    Rect now = frame();
    if (now == oldFrame) return;
    m_needsDisplay = true;
    if (resizeSubviews && m_autoresizesSubviews && oldFrame.size != now.size) resizeSubviewsFrom(oldFrame.size);
    if (oldFrame.size != now.size) m_needsLayout = true;
    // Observers may remove themselves while being told.
    auto observers = m_frameObservers;
    // Goes through a copy and looks each token up again, so an observer that an earlier one
    // removed is not called, and one added meanwhile waits for the next change.
    for (auto& [token, observer] : observers)
        if (m_frameObservers.count(token)) observer(this, oldFrame, now);
}

// Spreads a change of this view's size over each subview's flexible parts,
// in proportion to their sizes, as the mask bits say.
void View::resizeSubviewsFrom(Size oldSize) {
    Size newSize = m_bounds.size;
    double dw = newSize.width - oldSize.width, dh = newSize.height - oldSize.height;
    for (auto& child : m_subviews) {
        unsigned mask = child->m_autoresizingMask;
        if (!mask) continue;
        Rect f = child->frame();
        // Divides delta among up to three flexible parts by their sizes. If a parent grows from
        // 200 to 260 and a child has a left margin of 50, a width of 100 and a right margin of 50,
        // with width and right margin flexible, the width gets 60 * 100 / 150 = 40, the right
        // margin 20 and the left margin 0.
        auto share = [](double delta, bool a, double sa, bool b, double sb, bool c, double sc, double& da, double& db,
                        double& dc) {
            double total = (a ? sa : 0) + (b ? sb : 0) + (c ? sc : 0);
            int count = int(a) + int(b) + int(c);
            da = db = dc = 0;
            if (!count) return;
            // Parts with no size in total give no proportion and would mean dividing by zero, so
            // they share equally; a child of width 0 with just a flexible width gets all of delta.
            if (total <= 0) {
                da = a ? delta / count : 0, db = b ? delta / count : 0, dc = c ? delta / count : 0;
                return;
            }
            da = a ? delta * sa / total : 0, db = b ? delta * sb / total : 0, dc = c ? delta * sc / total : 0;
        };
        double left, width, right;
        // The child still has its old frame, so its right margin is measured against the old
        // width.
        share(dw, mask & kFlexibleLeftMargin, f.minX(), mask & kFlexibleWidth, f.size.width,
              mask & kFlexibleRightMargin, oldSize.width - f.maxX(), left, width, right);
        double top, height, bottom;
        share(dh, mask & kFlexibleTopMargin, f.minY(), mask & kFlexibleHeight, f.size.height,
              mask & kFlexibleBottomMargin, oldSize.height - f.maxY(), top, height, bottom);
        // The right and bottom shares need no use here, as they follow from the other parts.
        // setFrame passes the change on to the child's own subviews.
        child->setFrame(Rect(f.origin.x + left, f.origin.y + top, std::max(0.0, f.size.width + width),
                             std::max(0.0, f.size.height + height)));
    }
}

void View::attach(std::shared_ptr<View> view, size_t index) {
    PLAT_ASSERT_MAIN();
    // Refuses null, the view itself and any of its ancestors, since a cycle would make the walks
    // up and down the tree endless.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    auto keep = view;
    // A view moved into another window (or none) ends the editing in it; a
    // move within one window keeps its first responder.
    if (Window* from = view->window(); from && from != window()) view->endEditing(true);
    view->detach();
    if (view.get() == this || isDescendantOfView(view.get())) return;  // the responder's notice moved things
    // Clamped after detach, because taking the view out of this same parent shortens the list:
    // addSubview on one of three children passes 3, and 2 is then the end.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<ptrdiff_t>(index), view);
    view->m_superview = this;
    // The links are complete before the hooks run, so superview and window already give the new
    // place.
    view->didMoveToSuperview();
    view->notifyWindow(window());
}

// Tells the view first and then its whole subtree. didMoveToWindow takes no argument, so an
// override asks window() where it is now.
void View::notifyWindow(Window* window) {
    didMoveToWindow();
    for (auto& child : m_subviews) child->notifyWindow(window);
}

void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), m_subviews.size()); }

void View::insertSubviewAtIndex(std::shared_ptr<View> view, int64_t index) {
    // A negative index is raised to 0 before the cast, which would otherwise make it huge and put
    // the view last. Too large an index is clamped in attach.
    attach(std::move(view), static_cast<size_t>(std::max<int64_t>(0, index)));
}

void View::insertSubviewBelowSubview(std::shared_ptr<View> view, View* sibling) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    if (view.get() == sibling) return;
    // With an unknown sibling the view goes to the front, as in addSubview.
    if (it == m_subviews.end()) {
        addSubview(std::move(view));
        return;
    }
    // Taking the view out first may shift the sibling.
    auto keep = view;
    if (view->m_superview) view->detach();
    // Looked up again after the detach. To put A below C in [A, B, C], C is at 2 before and at 1
    // once A is out; inserting at 1 gives [B, A, C], where the old index would give [B, C, A].
    it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    attach(std::move(keep), static_cast<size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAboveSubview(std::shared_ptr<View> view, View* sibling) {
    if (view.get() == sibling) return;
    auto keep = view;
    if (view->m_superview) view->detach();
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    // One place after the sibling in the list is just above it on screen. An unknown sibling puts
    // the view at the very front.
    attach(std::move(keep), it == m_subviews.end() ? m_subviews.size() : static_cast<size_t>(it - m_subviews.begin()) + 1);
}

void View::removeFromSuperview() {
    PLAT_ASSERT_MAIN();
    if (!m_superview) return;
    auto keep = shared_from_this();  // lives until the end of this call
    // The end-of-editing notices come while the field is still in place, so
    // that a delegate can still tell which row or screen it belonged to.
    endEditing(true);
    // Does nothing if a notice from endEditing has already taken the view out.
    detach();
}

// Cuts the links and then tells the view and its subtree. It does not end editing; attach and
// removeFromSuperview see to that before calling it.
void View::detach() {
    View* parent = m_superview;
    if (!parent) return;
    // The parent's list may hold the last reference, and the hooks below still need the view.
    // shared_from_this requires that a shared_ptr owns it.
    auto keep = shared_from_this();
    auto& list = parent->m_subviews;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& v) { return v.get() == this; }), list.end());
    m_superview = nullptr;
    didMoveToSuperview();
    notifyWindow(nullptr);
}

// Returns true when neither this view nor anything below it is first responder at the end. With
// force, a refusal to resign is overridden.
bool View::endEditing(bool force) {
    PLAT_ASSERT_MAIN();
    auto* first = dynamic_cast<View*>(g_firstResponder);
    if (!first || !first->isDescendantOfView(this)) return true;
    auto keepFirst = first->weak_from_this().lock();  // its notices may take it out of every tree
    first->resignFirstResponder();
    if (force && g_firstResponder == first) g_firstResponder = nullptr;
    // Read again, because a notice may have made another view below this one first responder, and
    // then the result is false.
    first = dynamic_cast<View*>(g_firstResponder);
    return !first || !first->isDescendantOfView(this);
}

// The last subview is the front one, and hitTestWithEvent tries it first.
void View::bringSubviewToFront(View* view) {
    PLAT_ASSERT_MAIN();
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end()) return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
}

void View::sendSubviewToBack(View* view) {
    PLAT_ASSERT_MAIN();
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end()) return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
}

// A view counts as its own descendant, which attach and endEditing rely on. Null gives false.
bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->m_superview)
        if (v == view) return true;
    return false;
}

// Searches depth first, this view before its subviews and those from back to front; the first
// match wins.
View* View::viewWithTag(int64_t tag) {
    if (m_tag == tag) return this;
    for (auto& child : m_subviews)
        if (View* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

// Climbs to the root of the tree and gives null if that is not a Window. A window gives itself.
Window* View::window() const {
    const View* v = this;
    while (v->m_superview) v = v->m_superview;
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

namespace {

// Maps a point of `view`'s bounds coordinates into its superview's.
Point ToSuper(const View* view, Point p) {
    // With bounds of 100 by 50 at origin (0, 30), the centre (60, 45) and no transform, the point
    // (10, 40) becomes (-40, -15) from the middle and (20, 30) in the superview.
    Rect b = view->bounds();
    Point local{p.x - b.origin.x - b.size.width / 2, p.y - b.origin.y - b.size.height / 2};
    Point t = view->transform().apply(local);
    return Point{t.x + view->center().x, t.y + view->center().y};
}

// Undoes the steps of ToSuper in reverse order, with the inverted transform.
Point FromSuper(const View* view, Point p) {
    Rect b = view->bounds();
    Point local{p.x - view->center().x, p.y - view->center().y};
    Point t = view->transform().inverted().apply(local);
    return Point{t.x + b.origin.x + b.size.width / 2, t.y + b.origin.y + b.size.height / 2};
}

// To the coordinates of the tree's root.
Point ToRoot(const View* view, Point p) {
    // Stops at the root, whose own centre and transform are not applied, so the result is in the
    // root's bounds coordinates.
    for (const View* v = view; v && v->superview(); v = v->superview()) p = ToSuper(v, p);
    return p;
}

Point FromRoot(const View* view, Point p) {
    // The views are collected from the bottom up but applied from the top down, as each step needs
    // a point in the coordinates of the superview.
    std::vector<const View*> chain;
    for (const View* v = view; v && v->superview(); v = v->superview()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = FromSuper(*it, p);
    return p;
}

}  // namespace

// Goes by way of the root, so the two views need not be above or below each other. A null view
// means the root's coordinates, here and in convertPointFromView.
Point View::convertPointToView(Point point, const View* view) const {
    Point root = ToRoot(this, point);
    return view ? FromRoot(view, root) : root;
}

Point View::convertPointFromView(Point point, const View* view) const {
    Point root = view ? ToRoot(view, point) : point;
    return FromRoot(this, root);
}

Rect View::convertRectToView(Rect rect, const View* view) const {
    if (rect.isNull()) return rect;
    // Two opposite corners are converted and put in order again, because a transform that flips
    // may swap them. convertRectFromView does the same.
    Point a = convertPointToView(Point{rect.minX(), rect.minY()}, view);
    Point b = convertPointToView(Point{rect.maxX(), rect.maxY()}, view);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect View::convertRectFromView(Rect rect, const View* view) const {
    if (rect.isNull()) return rect;
    Point a = convertPointFromView(Point{rect.minX(), rect.minY()}, view);
    Point b = convertPointFromView(Point{rect.maxX(), rect.maxY()}, view);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool View::pointInsideWithEvent(Point point, const Event*) const { return m_bounds.contains(point); }

View* View::hitTestWithEvent(Point point, const Event* event) {
    // Such a view takes its whole subtree out of hit testing.
    if (m_hidden || !m_userInteraction || m_alpha < 0.01) return nullptr;
    // Subviews are not tried for a point outside this view, so a part that sticks out of it gets
    // no hits unless pointInsideWithEvent is overridden.
    if (!pointInsideWithEvent(point, event)) return nullptr;
    // From the front to the back, so that the topmost of overlapping subviews wins. When none is
    // hit, this view itself is the answer.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View* child = it->get();
        if (View* hit = child->hitTestWithEvent(FromSuper(child, point), event)) return hit;
    }
    return this;
}

void View::drawRect(Rect) {}

void View::drawContent(Gc&) { drawRect(m_bounds); }

void View::setNeedsDisplay() { m_needsDisplay = true; }
// The rectangle is not used: the whole view is marked.
void View::setNeedsDisplayInRect(Rect) { m_needsDisplay = true; }
void View::setNeedsLayout() { m_needsLayout = true; }

void View::layoutIfNeeded() {
    if (m_needsLayout) {
        // Cleared before the call, so that a setNeedsLayout made during layoutSubviews is kept for
        // the next pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Walks a copy, since the layout of a child may change the list; the copy also keeps the
    // children alive. Parents come first, so a child resized by its parent is laid out in the same
    // pass.
    for (auto& child : std::vector<std::shared_ptr<View>>(m_subviews)) child->layoutIfNeeded();
}

void View::layoutSubviews() {}

Size View::sizeThatFits(Size) const { return m_bounds.size; }

void View::sizeToFit() {
    Rect f = frame();
    f.size = sizeThatFits(f.size);
    setFrame(f);
}

std::string View::description() const { return "<View " + std::to_string(m_serial) + ">"; }

// The returned token is what removeFrameObserver needs. Tokens count up and are not reused, and
// removing an unknown one does nothing.
uint64_t View::observeFrame(FrameObserver observer) {
    PLAT_ASSERT_MAIN();
    uint64_t token = m_nextObserver++;
    m_frameObservers[token] = std::move(observer);
    return token;
}

void View::removeFrameObserver(uint64_t token) { m_frameObservers.erase(token); }

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    PLAT_ASSERT_MAIN();
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it is first taken from its old one. Adding it
    // twice to the same view has no effect.
    if (recognizer->m_view && recognizer->m_view != this) recognizer->m_view->removeGestureRecognizer(recognizer.get());
    if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) != m_recognizers.end()) return;
    recognizer->m_view = this;
    m_recognizers.push_back(std::move(recognizer));
}

// The pointer back to the view is cleared before the erase, which may drop the last reference to
// the recognizer.
void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
    PLAT_ASSERT_MAIN();
    auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(), [&](auto& r) { return r.get() == recognizer; });
    if (it == m_recognizers.end()) return;
    (*it)->m_view = nullptr;
    m_recognizers.erase(it);
}

// The step by which the defaults of Responder climb: to the view's controller if it has one,
// otherwise to the superview. A root without a controller ends the chain.
Responder* View::nextResponder() const {
    if (m_viewController) return m_viewController;
    return m_superview;
}

}  // namespace plat
