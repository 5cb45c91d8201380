// The window: routes touches to views (first) and to the recognisers of the
// touched view and its ancestors (then), and maps raw pointer, wheel and key
// input into touches the way the desktop shell and the touch driver feed it.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ui/Animator.h"
#include "ui/Controls.h"
#include "ui/GestureArena.h"

namespace plat {

namespace {

Window* g_keyWindow = nullptr;
std::set<Touch*> g_cancelledForView;

constexpr int kPointerTouch = 1;
constexpr int kPinchA = 2, kPinchB = 3;
constexpr double kPinchSpread = 40;

bool Eligible(const GestureRecognizer* r) {
    return r->isEnabled() && (r->state() == GestureState::Possible || r->state() == GestureState::Began ||
                              r->state() == GestureState::Changed);
}

}  // namespace

Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(m_previous, nullptr) : m_previous;
}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (Touch* t : m_touches)
        if (t->view() == view) out.push_back(t);
    return out;
}

namespace {

// The keys that move the caret or the selection in a text: a field being
// typed in keeps them, so that none of them turns a page behind it.
bool IsEditingKey(const std::string& key) {
    static const char* const kKeys[] = {"Left",   "Right",     "Up",    "Down", "Home", "End",
                                        "Page_Up", "Page_Down", "Delete", "Tab",  "KP_Delete"};
    return std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) != std::end(kKeys);
}

bool IsInside(const Responder* responder, const View* root) {
    if (auto* view = dynamic_cast<const View*>(responder)) return view->isDescendantOfView(root);
    if (auto* controller = dynamic_cast<const ViewController*>(responder))
        return controller->isViewLoaded() && const_cast<ViewController*>(controller)->view()->isDescendantOfView(root);
    return false;
}

// The frontmost shown view (the last subviews first, the deepest first)
// whose view controller can become first responder.
ViewController* FrontmostKeyController(const View& view) {
    if (view.isHidden()) return nullptr;
    const auto& children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (ViewController* found = FrontmostKeyController(**it)) return found;
    ViewController* own = view.viewController();
    return own && own->canBecomeFirstResponder() ? own : nullptr;
}

// How long a right click holds its touch: past the longest long press of
// the views under it, so that it is one.
double ContextPressSeconds(const View* hit) {
    double longest = 0.5;
    for (const View* v = hit; v; v = v->superview())
        for (const auto& r : v->gestureRecognizers())
            if (auto* press = dynamic_cast<const LongPressGestureRecognizer*>(r.get()))
                longest = std::max(longest, press->minimumPressDuration);
    return longest + 0.05;
}

// A wheel turn with Control held is a pinch that ends once the wheel has
// rested this long.
constexpr double kWheelPinchRest = 0.3;
// Each wheel step spreads the fingers by this factor.
constexpr double kWheelPinchStep = 0.1;
// Keys pressed one after another become taps this far apart, so that two
// quick presses are never a double tap.
constexpr double kKeyTapStagger = 24;

}  // namespace

struct Window::Impl {
    std::map<int, std::unique_ptr<Touch>> touches;
    Point lastTapLocation;
    double lastTapTime = -1;
    int64_t lastTapCount = 0;
    enum class Mode { None, Touch, Pinch, ContextPress } mode = Mode::None;
    Point press;
    // The right click's held touch, ended by its timer.
    TimerId contextRelease = 0;
    // The wheel's pinch: its centre, the fingers' spread and the timer
    // that ends it.
    bool wheelPinching = false;
    Point wheelCentre;
    double wheelSpread = 0;
    TimerId wheelRest = 0;
    // Every other key tap lies a little lower.
    bool keyTapStaggered = false;
};

Window::Window() : Window(Rect()) {}

Window::Window(Rect frame) : View(frame), m(std::make_unique<Impl>()) {}

Window::~Window() {
    if (m->contextRelease) MainLoop::main().invalidate(m->contextRelease);
    if (m->wheelRest) MainLoop::main().invalidate(m->wheelRest);
    // A window that closes ends the editing in it, as a removed view does.
    endEditing(true);
    if (g_keyWindow == this) g_keyWindow = nullptr;
    for (auto& [id, touch] : m->touches) {
        GestureArena::dropTouch(touch.get());
        g_cancelledForView.erase(touch.get());
    }
}

TextInput* Window::typingTarget() const {
    auto* input = dynamic_cast<TextInput*>(Responder::firstResponder());
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    if (!input || !view || !view->isDescendantOfView(this)) return nullptr;
    if (auto* control = dynamic_cast<Control*>(view); control && !control->isEnabled()) return nullptr;
    for (const View* v = view; v; v = v->superview())
        if (v->isHidden()) return nullptr;
    return input;
}

void Window::makeKeyAndVisible() {
    PLAT_ASSERT_MAIN();
    g_keyWindow = this;
    setHidden(false);
}

bool Window::isKeyWindow() const { return g_keyWindow == this; }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    PLAT_ASSERT_MAIN();
    if (m_root && m_root->isViewLoaded()) m_root->view()->removeFromSuperview();
    m_root = std::move(controller);
    if (!m_root) return;
    auto view = m_root->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    m_root->viewWillAppear(false);
    addSubview(view);
    m_root->viewDidAppear(false);
}

size_t Window::liveTouches() const { return m->touches.size(); }

void Window::cancelViewTouches(const std::vector<Touch*>& touches) {
    std::map<View*, TouchSet> byView;
    for (Touch* t : touches)
        if (t->view() && g_cancelledForView.insert(t).second) byView[t->view()].push_back(t);
    for (auto& [view, set] : byView) {
        Event event;
        event.m_touches = set;
        event.m_timestamp = MainLoop::main().now().count();
        auto keep = view->shared_from_this();
        view->touchesCancelledWithEvent(set, event);
    }
}

void Window::sendTouches(TouchPhase phase, const std::vector<std::pair<int, Point>>& list) {
    PLAT_ASSERT_MAIN();
    double now = MainLoop::main().now().count();
    TouchSet changed;
    for (const auto& [id, location] : list) {
        if (phase == TouchPhase::Began) {
            if (m->touches.count(id)) continue;
            auto touch = std::make_unique<Touch>();
            touch->m_id = id;
            touch->m_location = touch->m_previous = location;
            touch->m_window = this;
            touch->m_timestamp = now;
            touch->m_phase = TouchPhase::Began;
            touch->m_view = hitTestWithEvent(convertPointFromView(location, nullptr), nullptr);
            bool again = now - m->lastTapTime <= TapGestureRecognizer::kTapInterval &&
                         std::hypot(location.x - m->lastTapLocation.x, location.y - m->lastTapLocation.y) <= 20;
            touch->m_tapCount = again ? m->lastTapCount + 1 : 1;
            for (View* v = touch->m_view; v; v = v->superview())
                for (auto& r : v->gestureRecognizers()) {
                    auto d = r->m_delegate.lock();
                    if (d && !d->gestureRecognizerShouldReceiveTouch(r.get(), touch.get()).value_or(true)) continue;
                    touch->m_recognizers.push_back(r.get());
                }
            changed.push_back(touch.get());
            m->touches[id] = std::move(touch);
        } else {
            auto it = m->touches.find(id);
            if (it == m->touches.end()) continue;
            Touch* touch = it->second.get();
            touch->m_previous = touch->m_location;
            touch->m_location = location;
            touch->m_timestamp = now;
            touch->m_phase = phase;
            changed.push_back(touch);
        }
    }
    if (changed.empty()) return;
    // A touch that begins outside the edit menu hides it, and goes on to
    // what it touched (the menu's owner learns of the hiding first).
    if (phase == TouchPhase::Began) {
        MenuController& menu = MenuController::sharedMenuController();
        View* shown = menu.menuView();
        const bool outside = shown && std::any_of(changed.begin(), changed.end(), [&](Touch* t) {
            return !t->m_view || !t->m_view->isDescendantOfView(shown);
        });
        if (outside) menu.setMenuVisibleAnimated(false, true);
    }
    Event event;
    event.m_timestamp = now;
    for (auto& [id, touch] : m->touches) event.m_touches.push_back(touch.get());
    auto keep = shared_from_this();

    // Views first, so that a handler can switch a recogniser off before the
    // same move reaches it.
    std::map<View*, TouchSet> byView;
    std::vector<View*> order;
    for (Touch* t : changed) {
        if (!t->m_view || g_cancelledForView.count(t)) continue;
        if (!byView.count(t->m_view)) order.push_back(t->m_view);
        byView[t->m_view].push_back(t);
    }
    for (View* view : order) {
        auto hold = view->shared_from_this();
        const TouchSet& set = byView[view];
        switch (phase) {
        case TouchPhase::Began: view->touchesBeganWithEvent(set, event); break;
        case TouchPhase::Moved: case TouchPhase::Stationary: view->touchesMovedWithEvent(set, event); break;
        case TouchPhase::Ended: view->touchesEndedWithEvent(set, event); break;
        case TouchPhase::Cancelled: view->touchesCancelledWithEvent(set, event); break;
        }
    }

    // Then the recognisers, innermost view's first.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (Touch* t : changed)
        for (GestureRecognizer* r : t->m_recognizers) {
            auto shared = std::static_pointer_cast<GestureRecognizer>(r->shared_from_this());
            if (std::find(recognizers.begin(), recognizers.end(), shared) == recognizers.end())
                recognizers.push_back(shared);
        }
    std::set<GestureRecognizer*> delivered;
    auto deliver = [&] {
        for (auto& r : recognizers) {
            if (delivered.count(r.get()) || !Eligible(r.get()) || r->m_waiting || !r->view()) continue;
            TouchSet mine;
            for (Touch* t : changed)
                if (std::find(t->m_recognizers.begin(), t->m_recognizers.end(), r.get()) != t->m_recognizers.end())
                    mine.push_back(t);
            if (mine.empty()) continue;
            delivered.insert(r.get());
            switch (phase) {
            case TouchPhase::Began: r->touchesBeganWithEvent(mine, event); break;
            case TouchPhase::Moved: case TouchPhase::Stationary: r->touchesMovedWithEvent(mine, event); break;
            case TouchPhase::Ended: r->touchesEndedWithEvent(mine, event); break;
            case TouchPhase::Cancelled: r->touchesCancelledWithEvent(mine, event); break;
            }
        }
        GestureArena::resolve();
    };
    deliver();
    // A new touch can settle an earlier gesture (a second tap far away fails
    // a double tap, which lets the waiting single tap fire and start over):
    // recognisers that became ready meanwhile get the new touch too.
    if (phase == TouchPhase::Began) deliver();

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* t : changed) {
            if (phase == TouchPhase::Ended) {
                m->lastTapLocation = t->m_location;
                m->lastTapTime = now;
                m->lastTapCount = t->m_tapCount;
            }
            GestureArena::dropTouch(t);
            g_cancelledForView.erase(t);
            m->touches.erase(t->m_id);
        }
        GestureArena::resolve();
    }
}

Responder* Window::keyResponder() const {
    Responder* first = Responder::firstResponder();
    if (ViewController* sheet = topPresentedViewController()) {
        if (first && sheet->isViewLoaded() && IsInside(first, sheet->view().get())) return first;
        return sheet;
    }
    if (first && IsInside(first, this)) return first;
    if (ViewController* front = FrontmostKeyController(*this)) return front;
    return m_root.get();
}

ViewController* Window::topPresentedViewController() const {
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it)
        if (auto* holder = dynamic_cast<PresentationView*>(it->get()); holder && !holder->isHidden())
            if (ViewController* shown = holder->presentedViewController()) return shown;
    return nullptr;
}

void Window::pinchAt(Point centre, double factor) {
    PLAT_ASSERT_MAIN();
    if (m->mode != Impl::Mode::None || !(factor > 0)) return;
    const double from = 2 * kPinchSpread;
    const double to = std::max(2.0, from * factor);
    auto fingers = [&](double d) {
        return std::vector<std::pair<int, Point>>{{kPinchA, Point{centre.x - d / 2, centre.y}},
                                                  {kPinchB, Point{centre.x + d / 2, centre.y}}};
    };
    sendTouches(TouchPhase::Began, fingers(from));
    // In steps, as fingers move: the recogniser begins once they have
    // moved, then follows them.
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) sendTouches(TouchPhase::Moved, fingers(from + (to - from) * i / kSteps));
    sendTouches(TouchPhase::Ended, fingers(to));
}

void Window::sendRawEvent(const RawEvent& e) {
    PLAT_ASSERT_MAIN();
    auto pinchPoints = [&](Point pointer) {
        double spread = std::max(5.0, kPinchSpread + (pointer.x - m->press.x) - (pointer.y - m->press.y));
        return std::vector<std::pair<int, Point>>{{kPinchA, Point{m->press.x + spread, m->press.y}},
                                                  {kPinchB, Point{m->press.x - spread, m->press.y}}};
    };
    Size size = bounds().size;
    // A key's tap: every other one a little lower, so that quick presses
    // stay single taps.
    auto keyTapAt = [&](Point p) {
        if (m->mode != Impl::Mode::None) return;
        if (m->keyTapStaggered) p.y += kKeyTapStagger;
        m->keyTapStaggered = !m->keyTapStaggered;
        sendTouches(TouchPhase::Began, {{kPointerTouch, p}});
        sendTouches(TouchPhase::Ended, {{kPointerTouch, p}});
    };
    switch (e.kind) {
    case RawEvent::Kind::PointerDown:
        // A click while a right click's touch is still held lifts that
        // touch first.
        if (m->mode == Impl::Mode::ContextPress) {
            if (m->contextRelease) MainLoop::main().invalidate(m->contextRelease);
            m->contextRelease = 0;
            m->mode = Impl::Mode::None;
            sendTouches(TouchPhase::Ended, {{kPointerTouch, m->press}});
        }
        if (m->mode != Impl::Mode::None) return;
        if (e.button == 1 && (e.modifiers & RawEvent::kControl)) {
            m->mode = Impl::Mode::Pinch;
            m->press = e.location;
            sendTouches(TouchPhase::Began, pinchPoints(e.location));
        } else if (e.button == 1) {
            m->mode = Impl::Mode::Touch;
            sendTouches(TouchPhase::Began, {{kPointerTouch, e.location}});
        } else if (e.button == 3) {
            // A right click is a long press where it falls: the touch is
            // held until the press has been recognised, whatever the button
            // does meanwhile.
            m->mode = Impl::Mode::ContextPress;
            m->press = e.location;
            const double hold = ContextPressSeconds(hitTestWithEvent(e.location, nullptr));
            sendTouches(TouchPhase::Began, {{kPointerTouch, e.location}});
            std::weak_ptr<View> self = std::static_pointer_cast<View>(shared_from_this());
            m->contextRelease = MainLoop::main().after(Seconds(hold), [self, this] {
                if (self.expired()) return;
                m->contextRelease = 0;
                if (m->mode != Impl::Mode::ContextPress) return;
                m->mode = Impl::Mode::None;
                sendTouches(TouchPhase::Ended, {{kPointerTouch, m->press}});
            });
        }
        break;
    case RawEvent::Kind::PointerMove:
        if (m->mode == Impl::Mode::Touch) sendTouches(TouchPhase::Moved, {{kPointerTouch, e.location}});
        else if (m->mode == Impl::Mode::Pinch) sendTouches(TouchPhase::Moved, pinchPoints(e.location));
        break;
    case RawEvent::Kind::PointerUp:
        if (m->mode == Impl::Mode::ContextPress) break;  // its timer lifts it
        if (m->mode == Impl::Mode::Touch) sendTouches(TouchPhase::Ended, {{kPointerTouch, e.location}});
        else if (m->mode == Impl::Mode::Pinch) sendTouches(TouchPhase::Ended, pinchPoints(e.location));
        m->mode = Impl::Mode::None;
        break;
    case RawEvent::Kind::Scroll: {
        if (e.modifiers & RawEvent::kControl) {
            // A pinch about the pointer, as long as the wheel turns: the
            // scroll view under it zooms as for two fingers, and hears of
            // the zoom's end when the wheel has rested.
            if (m->mode != Impl::Mode::None && !m->wheelPinching) break;
            auto fingers = [&](double d) {
                return std::vector<std::pair<int, Point>>{{kPinchA, Point{m->wheelCentre.x - d / 2, m->wheelCentre.y}},
                                                          {kPinchB, Point{m->wheelCentre.x + d / 2, m->wheelCentre.y}}};
            };
            if (!m->wheelPinching) {
                m->wheelPinching = true;
                m->mode = Impl::Mode::Pinch;
                m->wheelCentre = e.location;
                m->wheelSpread = 2 * kPinchSpread;
                sendTouches(TouchPhase::Began, fingers(m->wheelSpread));
            }
            m->wheelSpread = std::clamp(m->wheelSpread * std::exp(-e.delta.y * kWheelPinchStep), 2.0, 4000.0);
            sendTouches(TouchPhase::Moved, fingers(m->wheelSpread));
            if (m->wheelRest) MainLoop::main().invalidate(m->wheelRest);
            std::weak_ptr<View> self = std::static_pointer_cast<View>(shared_from_this());
            m->wheelRest = MainLoop::main().after(Seconds(kWheelPinchRest), [self, this, fingers] {
                if (self.expired()) return;
                m->wheelRest = 0;
                m->wheelPinching = false;
                m->mode = Impl::Mode::None;
                sendTouches(TouchPhase::Ended, fingers(m->wheelSpread));
            });
            break;
        }
        View* hit = hitTestWithEvent(e.location, nullptr);
        ScrollView* scroll = nullptr;
        for (View* v = hit; v && !scroll; v = v->superview()) {
            auto* s = dynamic_cast<ScrollView*>(v);
            if (s && s->isScrollEnabled()) scroll = s;
        }
        if (!scroll) break;
        Point o = scroll->contentOffset();
        scroll->setContentOffsetAnimated(Point{o.x + e.delta.x * 40, o.y + e.delta.y * 40}, true);
        break;
    }
    case RawEvent::Kind::Key: {
        MenuController& menu = MenuController::sharedMenuController();
        if (e.key == "Escape" && menu.isMenuVisible()) {
            menu.setMenuVisibleAnimated(false, true);
            break;
        }
        if (TextInput* field = typingTarget()) {
            if (e.key == "Return" || e.key == "KP_Enter") {
                field->insertText("\n");
                break;
            }
            if (IsEditingKey(e.key) && !(e.modifiers & RawEvent::kControl)) break;
        }
        if (Responder* responder = keyResponder(); responder && responder->pressKey(e)) break;
        const bool shift = e.modifiers & RawEvent::kShift;
        const bool forward = e.key == "Right" || e.key == "Page_Down" || e.key == "Down" || (e.key == "space" && !shift);
        const bool back = e.key == "Left" || e.key == "Page_Up" || e.key == "Up" || (e.key == "space" && shift);
        if (ViewController* sheet = topPresentedViewController()) {
            // Nothing reaches the screen under a presented one.
            if (e.key == "Escape") sheet->dismissViewControllerAnimatedCompletion(true, nullptr);
            else if (!forward && !back && onKey) onKey(e.key);
            break;
        }
        if (forward) keyTapAt(Point{size.width * 0.875, size.height / 2});
        else if (back) keyTapAt(Point{size.width * 0.125, size.height / 2});
        else if (onKey) onKey(e.key);
        break;
    }
    case RawEvent::Kind::Text:
        if (TextInput* field = typingTarget()) field->insertText(e.text);
        else if (onText) onText(e.text);
        break;
    }
}

}  // namespace plat
