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

struct Window::Impl {
    std::map<int, std::unique_ptr<Touch>> touches;
    Point lastTapLocation;
    double lastTapTime = -1;
    int64_t lastTapCount = 0;
    enum class Mode { None, Touch, Pinch } mode = Mode::None;
    Point press;
};

Window::Window() : Window(Rect()) {}

Window::Window(Rect frame) : View(frame), m(std::make_unique<Impl>()) {}

Window::~Window() {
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

void Window::sendRawEvent(const RawEvent& e) {
    PLAT_ASSERT_MAIN();
    auto pinchPoints = [&](Point pointer) {
        double spread = std::max(5.0, kPinchSpread + (pointer.x - m->press.x) - (pointer.y - m->press.y));
        return std::vector<std::pair<int, Point>>{{kPinchA, Point{m->press.x + spread, m->press.y}},
                                                  {kPinchB, Point{m->press.x - spread, m->press.y}}};
    };
    auto tapAt = [&](Point p) {
        sendTouches(TouchPhase::Began, {{kPointerTouch, p}});
        sendTouches(TouchPhase::Ended, {{kPointerTouch, p}});
    };
    Size size = bounds().size;
    switch (e.kind) {
    case RawEvent::Kind::PointerDown:
        if (m->mode != Impl::Mode::None) return;
        if (e.button == 3 || (e.modifiers & RawEvent::kControl)) {
            m->mode = Impl::Mode::Pinch;
            m->press = e.location;
            sendTouches(TouchPhase::Began, pinchPoints(e.location));
        } else if (e.button == 1) {
            m->mode = Impl::Mode::Touch;
            sendTouches(TouchPhase::Began, {{kPointerTouch, e.location}});
        }
        break;
    case RawEvent::Kind::PointerMove:
        if (m->mode == Impl::Mode::Touch) sendTouches(TouchPhase::Moved, {{kPointerTouch, e.location}});
        else if (m->mode == Impl::Mode::Pinch) sendTouches(TouchPhase::Moved, pinchPoints(e.location));
        break;
    case RawEvent::Kind::PointerUp:
        if (m->mode == Impl::Mode::Touch) sendTouches(TouchPhase::Ended, {{kPointerTouch, e.location}});
        else if (m->mode == Impl::Mode::Pinch) sendTouches(TouchPhase::Ended, pinchPoints(e.location));
        m->mode = Impl::Mode::None;
        break;
    case RawEvent::Kind::Scroll: {
        View* hit = hitTestWithEvent(e.location, nullptr);
        ScrollView* scroll = nullptr;
        for (View* v = hit; v && !scroll; v = v->superview()) {
            auto* s = dynamic_cast<ScrollView*>(v);
            if (s && s->isScrollEnabled()) scroll = s;
        }
        if (!scroll) break;
        if (e.modifiers & RawEvent::kControl) {
            scroll->setZoomScale(scroll->zoomScale() * std::exp(-e.delta.y * 0.1));
        } else {
            Point o = scroll->contentOffset();
            scroll->setContentOffsetAnimated(Point{o.x + e.delta.x * 40, o.y + e.delta.y * 40}, true);
        }
        break;
    }
    case RawEvent::Kind::Key:
        if (e.key == "Left" || e.key == "Page_Up") tapAt(Point{size.width * 0.125, size.height / 2});
        else if (e.key == "Right" || e.key == "Page_Down") tapAt(Point{size.width * 0.875, size.height / 2});
        else if (e.key == "Up") tapAt(Point{size.width / 2, size.height * 0.125});
        else if (e.key == "Down") tapAt(Point{size.width / 2, size.height * 0.875});
        else if (e.key == "space") tapAt(Point{size.width / 2, size.height / 2});
        else if (onKey) onKey(e.key);
        break;
    case RawEvent::Kind::Text:
        if (TextInput* field = typingTarget()) field->insertText(e.text);
        else if (onText) onText(e.text);
        break;
    }
}

}  // namespace plat
