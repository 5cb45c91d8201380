// The scroll view: offset limits, dragging with rubber-banding, deceleration
// with a fixed physics step, animated scrolling, and zooming.
#include <algorithm>
#include <cmath>

#include "ui/Animator.h"

namespace plat {

namespace {
// Keeps the scroll position in the bounds origin and moves it from four sources: direct calls, the
// pan recognizer, the pinch recognizer and the Animator's calls to step. A pan records its start
// offset, follows the finger and on release hands a velocity to step, which slows it down or
// springs it back inside the limits. Timed scrolling shares that stepper, so stopMotion runs
// before a new motion takes over. The limits come from the content size, insets and bounds at the
// moment of asking, and zooming rewrites the content size they use.
constexpr double kDecelerationPerMs = 0.998;  // the velocity kept per millisecond
// Used at both ends of a deceleration: a release must be faster than this to start one, and one
// inside the limits ends once it is slower.
constexpr double kStopSpeed = 8;             // points per second
constexpr double kScrollAnimation = 0.3;     // seconds
}  // namespace

ScrollViewDelegate::~ScrollViewDelegate() = default;

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
    // Both callbacks hold a plain pointer to this view. The casts hold because each handler is
    // given to a recognizer of exactly that type.
    m_pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer* r) {
        handlePan(static_cast<PanGestureRecognizer*>(r));
    });
    // The view's own touch handlers keep their touches while it pans.
    m_pan->setCancelsTouchesInView(false);
    m_pinch = std::make_shared<PinchGestureRecognizer>([this](GestureRecognizer* r) {
        handlePinch(static_cast<PinchGestureRecognizer*>(r));
    });
    m_pinch->setCancelsTouchesInView(false);
    addGestureRecognizer(m_pan);
    addGestureRecognizer(m_pinch);
}

// The animator was handed a raw pointer, so it has to forget the view before the memory goes.
ScrollView::~ScrollView() { Animator::shared().removeStepper(this); }

Point ScrollView::minOffset() const { return Point{-m_inset.left, -m_inset.top}; }

// Content 1000 high with a bottom inset of 20 in a view 480 high gives 540. Content shorter than
// the view would give a limit below the minimum; taking the larger one pins the offset to the
// minimum and keeps the low <= high order that std::clamp requires.
Point ScrollView::maxOffset() const {
    Size b = bounds().size;
    Point lo = minOffset();
    return Point{std::max(lo.x, m_contentSize.width + m_inset.right - b.width),
                 std::max(lo.y, m_contentSize.height + m_inset.bottom - b.height)};
}

Point ScrollView::clampOffset(Point p) const {
    Point lo = minOffset(), hi = maxOffset();
    return Point{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// Takes the offset as given, without clamping, because rubber-banding and the spring need
// positions outside the limits. An unchanged offset returns early, so the delegate hears of real
// moves only.
void ScrollView::setContentOffset(Point offset) {
    PLAT_ASSERT_MAIN();
    if (offset == contentOffset()) return;
    setBoundsOrigin(offset);
    if (auto d = m_delegate.lock()) d->scrollViewDidScroll(this);
}

// The target isn't clamped here; callers that need it inside the limits clamp first, as
// scrollRectToVisibleAnimated does. The direct path stops motion too, otherwise the next step
// would overwrite the offset just set.
void ScrollView::setContentOffsetAnimated(Point offset, bool animated) {
    PLAT_ASSERT_MAIN();
    if (!animated || !View::areAnimationsEnabled()) {
        stopMotion();
        setContentOffset(offset);
        return;
    }
    stopMotion();
    m_animating = true;
    m_animFrom = contentOffset();
    m_animTo = offset;
    m_animTime = 0;
    m_animDuration = kScrollAnimation;
    Animator::shared().addStepper(this);
}

// Changes the limits but not the offset, which may now lie outside them until something clamps it
// or a motion runs.
void ScrollView::setContentSize(Size size) {
    PLAT_ASSERT_MAIN();
    m_contentSize = size;
}

void ScrollView::setContentInset(Insets inset) {
    PLAT_ASSERT_MAIN();
    m_inset = inset;
}

// Moves as little as possible. With bounds 0 to 480 and a rect from 500 to 600, y becomes 600 -
// 480 = 120. The top and left tests come second and compare with the adjusted offset, so a rect
// larger than the view shows its top left part.
void ScrollView::scrollRectToVisibleAnimated(Rect rect, bool animated) {
    Rect b = bounds();
    Point o = b.origin;
    if (rect.maxX() > b.maxX()) o.x = rect.maxX() - b.size.width;
    if (rect.minX() < o.x) o.x = rect.minX();
    if (rect.maxY() > b.maxY()) o.y = rect.maxY() - b.size.height;
    if (rect.minY() < o.y) o.y = rect.minY();
    setContentOffsetAnimated(clampOffset(o), animated);
}

// Affects dragging alone: offsets set by code and pinching go on working.
void ScrollView::setScrollEnabled(bool enabled) {
    PLAT_ASSERT_MAIN();
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

// Ends either kind of motion without telling the delegate; the end callbacks come from step, when
// a motion runs its full course.
void ScrollView::stopMotion() {
    m_decelerating = false;
    m_animating = false;
    m_velocity = Point();
    Animator::shared().removeStepper(this);
}

void ScrollView::handlePan(PanGestureRecognizer* pan) {
    auto delegate = m_delegate.lock();
    switch (pan->state()) {
    case GestureState::Began:
        // A touch catches a moving view: motion has to stop before the start offset is read, or
        // step would keep shifting the view under the finger.
        stopMotion();
        m_dragging = m_tracking = true;
        m_panStartOffset = contentOffset();
        if (delegate) delegate->scrollViewWillBeginDragging(this);
        [[fallthrough]];
    case GestureState::Changed: {
        Point t = pan->translationInView(nullptr);
        Point wanted{m_panStartOffset.x - t.x, m_panStartOffset.y - t.y};
        Point lo = minOffset(), hi = maxOffset();
        Size b = bounds().size;
        // An axis whose content and insets fit the view stays where it is, unless it is set to
        // bounce regardless.
        bool canX = m_contentSize.width + m_inset.left + m_inset.right > b.width || m_alwaysBounceHorizontal;
        bool canY = m_contentSize.height + m_inset.top + m_inset.bottom > b.height || m_alwaysBounceVertical;
        // Past the content the offset follows the finger at half speed.
        auto band = [&](double v, double low, double high) {
            // With a high limit of 540, a wanted offset of 640 gives 540 + 100 / 2 = 590, or 540
            // flat when bouncing is off.
            if (v < low) return m_bounces ? low - (low - v) / 2 : low;
            if (v > high) return m_bounces ? high + (v - high) / 2 : high;
            return v;
        };
        Point next{canX ? band(wanted.x, lo.x, hi.x) : contentOffset().x,
                   canY ? band(wanted.y, lo.y, hi.y) : contentOffset().y};
        setContentOffset(next);
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        m_dragging = m_tracking = false;
        // A cancelled pan gets no velocity, yet it can still decelerate below if it was let go
        // outside the limits and must spring back. The sign flips because the offset runs against
        // the finger.
        Point v = pan->state() == GestureState::Ended ? pan->velocityInView(nullptr) : Point();
        m_velocity = Point{-v.x, -v.y};
        Size b = bounds().size;
        if (m_contentSize.width + m_inset.left + m_inset.right <= b.width && !m_alwaysBounceHorizontal) m_velocity.x = 0;
        if (m_contentSize.height + m_inset.top + m_inset.bottom <= b.height && !m_alwaysBounceVertical) m_velocity.y = 0;
        bool outside = clampOffset(contentOffset()) != contentOffset();
        bool decelerate = outside || std::hypot(m_velocity.x, m_velocity.y) > kStopSpeed;
        if (delegate) delegate->scrollViewDidEndDraggingWillDecelerate(this, decelerate);
        if (decelerate) {
            m_decelerating = true;
            if (delegate) delegate->scrollViewWillBeginDecelerating(this);
            Animator::shared().addStepper(this);
        }
        break;
    }
    default: break;
    }
}

void ScrollView::step(double dt) {
    if (m_animating) {
        m_animTime += dt;
        double p = Animator::curve(AnimationCurve::EaseInOut, m_animTime / m_animDuration);
        setContentOffset(Point{m_animFrom.x + (m_animTo.x - m_animFrom.x) * p,
                               m_animFrom.y + (m_animTo.y - m_animFrom.y) * p});
        // Summed steps can fall a rounding error short of the duration; the tolerance avoids one
        // more step. The flag and the stepper are cleared before the delegate is told, so that a
        // new animation it starts from there isn't undone.
        if (m_animTime >= m_animDuration - 1e-9) {
            m_animating = false;
            Animator::shared().removeStepper(this);
            if (auto d = m_delegate.lock()) d->scrollViewDidEndScrollingAnimation(this);
        }
        return;
    }
    // Reached when a motion was called off after its stepper was added, for instance from a
    // delegate callback.
    if (!m_decelerating) {
        Animator::shared().removeStepper(this);
        return;
    }
    Point o = contentOffset();
    Point target = clampOffset(o);
    Point next = o;
    // The decay is exponential in time: a step of 1/60 s keeps 0.998^16.7, about 0.967 of the
    // velocity.
    double keep = std::pow(kDecelerationPerMs, dt * 1000);
    auto axis = [&](double& pos, double& v, double bound, double current) {
        // The bound is the clamped current offset, so it differs from the current one just when
        // this axis is outside. A step that overshoots from inside is therefore pulled back from
        // the next step on.
        if (current != bound) {
            // Outside the content: spring back, braking hard.
            v *= 0.5;
            pos = current + v * dt;
            // At 1/60 s this covers a fifth of the remaining distance: 50 points out at rest
            // becomes 40, then 32. The approach never quite arrives by itself, hence the snap
            // within half a point.
            pos += (bound - pos) * std::min(1.0, dt * 12);
            if (std::fabs(pos - bound) < 0.5) pos = bound, v = 0;
            return;
        }
        pos = current + v * dt;
        v *= keep;
    };
    axis(next.x, m_velocity.x, target.x, o.x);
    axis(next.y, m_velocity.y, target.y, o.y);
    if (!m_bounces) {
        Point clamped = clampOffset(next);
        if (clamped.x != next.x) m_velocity.x = 0;
        if (clamped.y != next.y) m_velocity.y = 0;
        next = clamped;
    }
    setContentOffset(next);
    // Low speed alone doesn't end the motion, since a view still outside has to finish its spring.
    bool inside = clampOffset(next) == next;
    if (inside && std::hypot(m_velocity.x, m_velocity.y) < kStopSpeed) {
        m_decelerating = false;
        m_velocity = Point();
        Animator::shared().removeStepper(this);
        if (auto d = m_delegate.lock()) d->scrollViewDidEndDecelerating(this);
    }
}

// The anchor is in this view's own coordinates, offset included. From scale 1 to 2 with anchor y
// 300 and offset 200, the anchor sits 100 below the view's top; its content point moves to 600, so
// the offset becomes 500. The result isn't clamped; callers do that when the gesture or call ends.
// A scale of zero or less is refused because the next call divides by the stored one.
void ScrollView::applyZoom(double scale, Point anchor) {
    auto delegate = m_delegate.lock();
    View* zoomView = delegate ? delegate->viewForZoomingInScrollView(this) : nullptr;
    if (!zoomView || scale <= 0) return;
    double old = m_zoomScale;
    Point o = contentOffset();
    // Keep the content point under the anchor where it is.
    Point content{(anchor.x) / old, (anchor.y) / old};
    m_zoomScale = scale;
    Size base = zoomView->bounds().size;
    zoomView->setTransform(Transform::scale(scale, scale));
    // Scaling works about the centre, so the centre moves to half the scaled size to keep the
    // zoomed view's top left corner at the content origin.
    zoomView->setCenter(Point{base.width * scale / 2, base.height * scale / 2});
    m_contentSize = Size{base.width * scale, base.height * scale};
    Point view{anchor.x - o.x, anchor.y - o.y};
    setBoundsOrigin(Point{content.x * scale - view.x, content.y * scale - view.y});
    if (delegate) {
        delegate->scrollViewDidZoom(this);
        delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::setZoomScale(double scale) { setZoomScaleAnimated(scale, false); }

void ScrollView::setZoomScaleAnimated(double scale, bool) {
    PLAT_ASSERT_MAIN();
    // Should the maximum be below the minimum, the minimum counts for both, which keeps the
    // clamp's range valid.
    scale = std::clamp(scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
    Rect b = bounds();
    applyZoom(scale, Point{b.midX(), b.midY()});
    setBoundsOrigin(clampOffset(contentOffset()));
}

// The rect is in unscaled content coordinates. A 160 by 120 rect in a 320 by 480 view allows
// factors 2 and 4; the smaller one shows all of it. The scale is read back afterwards because the
// zoom limits may have changed it.
void ScrollView::zoomToRectAnimated(Rect rect, bool animated) {
    Rect b = bounds();
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    double scale = std::min(b.size.width / rect.size.width, b.size.height / rect.size.height);
    setZoomScaleAnimated(scale, animated);
    double s = m_zoomScale;
    setContentOffset(clampOffset(Point{rect.midX() * s - b.size.width / 2, rect.midY() * s - b.size.height / 2}));
}

void ScrollView::handlePinch(PinchGestureRecognizer* pinch) {
    auto delegate = m_delegate.lock();
    View* zoomView = delegate ? delegate->viewForZoomingInScrollView(this) : nullptr;
    if (!zoomView) return;
    switch (pinch->state()) {
    case GestureState::Began:
        stopMotion();
        m_zooming = true;
        m_pinchStartScale = m_zoomScale;
        delegate->scrollViewWillBeginZoomingWithView(this, zoomView);
        [[fallthrough]];
    case GestureState::Changed: {
        double scale = m_pinchStartScale * pinch->scale();
        double lo = m_minZoom, hi = std::max(m_minZoom, m_maxZoom);
        // Past a limit the excess is damped by a power: with a maximum of 4, a raw scale of 8
        // gives 4 * 2^0.3, about 4.9. At the limit itself the factor is 1, so there is no jump.
        if (!m_bouncesZoom) scale = std::clamp(scale, lo, hi);
        else if (scale > hi) scale = hi * std::pow(scale / hi, 0.3);
        else if (scale < lo) scale = lo * std::pow(scale / lo, 0.3);
        applyZoom(scale, pinch->locationInView(this));
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        // Starts from the scale on show, which may be past a limit while bouncing, and settles it.
        // The offset is clamped last, because applyZoom changes the content size its limits depend
        // on.
        double scale = std::clamp(m_zoomScale, m_minZoom, std::max(m_minZoom, m_maxZoom));
        if (scale != m_zoomScale) applyZoom(scale, pinch->locationInView(this));
        setBoundsOrigin(clampOffset(contentOffset()));
        m_zooming = false;
        delegate->scrollViewDidEndZoomingWithViewAtScale(this, zoomView, m_zoomScale);
        break;
    }
    default: break;
    }
}

}  // namespace plat
