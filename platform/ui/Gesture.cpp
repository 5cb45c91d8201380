// Gesture recognisers and the arena that settles which of them recognise:
// failure requirements, exclusivity between recognisers sharing touches, and
// cancelling the touches of views whose recogniser took over.
#include <algorithm>
#include <cmath>

#include "ui/GestureArena.h"

namespace plat {

namespace {

constexpr double kSlop = 10;  // points a tap may move, and a pan must

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point Centroid(const std::vector<Touch*>& touches) {
    Point c;
    // An empty list returns here, since dividing by a size of zero below would give NaN
    // coordinates.
    if (touches.empty()) return c;
    for (Touch* t : touches) {
        Point p = t->locationInView(nullptr);
        c.x += p.x, c.y += p.y;
    }
    c.x /= touches.size(), c.y /= touches.size();
    return c;
}

// Recognisers the arena is following, held weakly so that being listed keeps none of them alive.
// The vector is allocated once and not destroyed at exit, so code running during static
// destruction can still reach it.
std::vector<std::weak_ptr<GestureRecognizer>>& Active() {
    static auto* list = new std::vector<std::weak_ptr<GestureRecognizer>>();
    return *list;
}

// True while resolve() runs. A state change made meanwhile, for example by an action, just marks
// its recogniser as pending and leaves it to the running loop instead of starting a nested one.
bool g_resolving = false;

}  // namespace

GestureRecognizerDelegate::~GestureRecognizerDelegate() = default;

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) m_actions.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() {
    if (m_timer) MainLoop::main().invalidate(m_timer);
}

void GestureRecognizer::addTarget(Action action) {
    if (action) m_actions.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
    PLAT_ASSERT_MAIN();
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (enabled) return;
    // Disabling settles the gesture at once: one under way is cancelled, and an undecided one
    // fails, so that recognisers waiting for its failure are no longer held up.
    if (m_state == GestureState::Began || m_state == GestureState::Changed) setState(GestureState::Cancelled);
    else if (m_state == GestureState::Possible) setState(GestureState::Failed);
    m_touches.clear();
}

void GestureRecognizer::requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other) {
    // The recogniser itself is refused: when it tried to start, its own Began or Ended state would
    // count as a rival's success and make it fail.
    if (other && other.get() != this) m_mustFail.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const {
    // Once the last touch has gone there is no centroid to take, so the last stored window
    // location answers instead. This lets an action still read a location when the gesture ends.
    Point window = m_touches.empty() ? m_lastLocation : Centroid(m_touches);
    if (!view) return window;
    return view->convertPointFromView(window, nullptr);
}

Point GestureRecognizer::locationOfTouchInView(int64_t index, const View* view) const {
    if (index < 0 || static_cast<size_t>(index) >= m_touches.size()) return Point();
    return m_touches[static_cast<size_t>(index)]->locationInView(view);
}

// Keeps the touches in order of arrival and without duplicates, because subclasses compare their
// number with limits and a pinch measures between the first two.
void GestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event&) {
    for (Touch* t : touches)
        if (std::find(m_touches.begin(), m_touches.end(), t) == m_touches.end()) m_touches.push_back(t);
    m_lastLocation = Centroid(m_touches);
    // From here on the arena's list covers this recogniser, which dropTouch() relies on to find
    // the touch pointers it holds.
    GestureArena::track(this);
}

void GestureRecognizer::touchesMovedWithEvent(const TouchSet&, const Event&) { m_lastLocation = Centroid(m_touches); }

void GestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    // Taken before the touches are erased; afterwards the centroid of an empty list would
    // overwrite the location of the lift.
    m_lastLocation = Centroid(m_touches);
    for (Touch* t : touches) std::erase(m_touches, t);
}

void GestureRecognizer::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    touchesEndedWithEvent(touches, event);
    if (m_state == GestureState::Began || m_state == GestureState::Changed) setState(GestureState::Cancelled);
    else if (m_state == GestureState::Possible) setState(GestureState::Failed);
}

void GestureRecognizer::reset() {
    // A new session number tells recognisers that recorded this one as a blocker that it has
    // started over since, so its fresh Possible state does not keep them waiting.
    ++m_session;
    m_blockers.clear();
    if (m_timer) MainLoop::main().invalidate(m_timer);
    m_timer = 0;
    // Written directly rather than through setState(), because starting over is not a change for
    // the arena to report.
    m_state = GestureState::Possible;
    m_waiting = false;
    m_touches.clear();
}

// Outside a running resolve(), the arena settles the change before this returns: actions may have
// run, and a finished recogniser without touches may already be reset to Possible. Callers should
// not count on the state they just set.
void GestureRecognizer::setState(GestureState state) {
    m_state = state;
    GestureArena::changed(this);
}

// Tap -------------------------------------------------------------------

TapGestureRecognizer::TapGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

void TapGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBeganWithEvent(touches, event);
    if (m_timer) {  // the next tap came in time
        MainLoop::main().invalidate(m_timer);
        m_timer = 0;
    }
    Point p = Centroid(m_touches);
    // During the first tap each further finger moves the start to the new centroid, so adding a
    // finger is not taken for movement. Later taps are compared with that start: one landing 15
    // points away is accepted, one 25 points away fails.
    if (m_taps == 0) m_start = p;
    else if (Distance(p, m_start) > 2 * kSlop) setState(GestureState::Failed);
    // Fingers rarely lift together, so the peak count is kept. In a two-finger tap the last lift
    // comes with one finger left, yet the tap still counts as two.
    m_maxTouches = std::max(m_maxTouches, m_touches.size());
}

void TapGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMovedWithEvent(touches, event);
    if (state() == GestureState::Possible && Distance(Centroid(m_touches), m_start) > kSlop)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEndedWithEvent(touches, event);
    if (state() != GestureState::Possible || !m_touches.empty()) return;
    if (static_cast<int64_t>(m_maxTouches) != numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    // Each tap of a series is judged on its own finger count.
    m_maxTouches = 0;
    if (++m_taps >= numberOfTapsRequired) {
        setState(GestureState::Recognized);
        return;
    }
    // Wait for the next tap; without it in time, this fails.
    std::weak_ptr<GestureRecognizer> self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // While this timer runs, the recogniser holds no touches but still counts as undecided. A
    // single tap that requires a double tap to fail therefore waits after the first lift, and is
    // reported when the timer fails the double tap. The weak pointer keeps the timer from
    // prolonging the recogniser's life.
    m_timer = MainLoop::main().after(Seconds(kTapInterval), [self] {
        auto me = self.lock();
        if (!me || me->state() != GestureState::Possible) return;
        // Cleared before the state changes, because the arena reads a nonzero timer as a gesture
        // still in progress.
        me->m_timer = 0;
        me->setState(GestureState::Failed);
    });
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    m_taps = 0;
    m_maxTouches = 0;
}

// Long press ---------------------------------------------------------------

LongPressGestureRecognizer::LongPressGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

void LongPressGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBeganWithEvent(touches, event);
    if (static_cast<int64_t>(m_touches.size()) > numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    m_start = Centroid(m_touches);
    // Another finger within the limit restarts the full wait, so the press is timed from the last
    // finger to land.
    if (m_timer) MainLoop::main().invalidate(m_timer);
    std::weak_ptr<GestureRecognizer> self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    m_timer = MainLoop::main().after(Seconds(minimumPressDuration), [this, self] {
        auto me = self.lock();
        if (!me) return;
        m_timer = 0;
        // The finger count must match exactly when the time is up. With one finger of a required
        // two the recogniser stays Possible, and a second finger starts a new wait.
        if (state() == GestureState::Possible &&
            static_cast<int64_t>(m_touches.size()) == numberOfTouchesRequired)
            setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMovedWithEvent(touches, event);
    // The movement limit applies until the press is recognised; after that, moves are reported as
    // changes however far they go.
    if (state() == GestureState::Possible && Distance(Centroid(m_touches), m_start) > allowableMovement)
        setState(GestureState::Failed);
    else if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Changed);
}

void LongPressGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEndedWithEvent(touches, event);
    if (!m_touches.empty()) return;
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void LongPressGestureRecognizer::reset() { GestureRecognizer::reset(); }

// Pan ----------------------------------------------------------------------

PanGestureRecognizer::PanGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

Point PanGestureRecognizer::translationInView(const View* view) const {
    // Both points are stored in window coordinates and converted separately before subtracting, so
    // a view's own scale or rotation shows in the result.
    Point a = m_start, b = m_current;
    if (view) {
        a = view->convertPointFromView(a, nullptr);
        b = view->convertPointFromView(b, nullptr);
    }
    return Point{b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslationInView(Point translation, const View* view) {
    Point current = view ? view->convertPointFromView(m_current, nullptr) : m_current;
    // Moves the start instead of storing an offset, so that current minus start equals the
    // requested value. With the current x at 130, a translation of 20 puts the start at 110, and a
    // translation of 0 puts it at 130, which makes later readings incremental.
    Point start{current.x - translation.x, current.y - translation.y};
    m_start = view ? view->convertPointToView(start, nullptr) : start;
}

Point PanGestureRecognizer::velocityInView(const View*) const { return m_velocity; }

void PanGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBeganWithEvent(touches, event);
    if (static_cast<int64_t>(m_touches.size()) > maximumNumberOfTouches) {
        // Too many fingers rule out a pan that has not begun, but do not stop one already under
        // way.
        if (state() == GestureState::Possible) setState(GestureState::Failed);
        return;
    }
    // An added finger makes the centroid jump: with fingers at x 100 and 200 it goes from 100 to
    // 150. Measuring anew from there keeps those 50 points from passing as a drag or as speed.
    m_start = m_current = Centroid(m_touches);
    m_velocity = Point();
    m_lastTime = event.timestamp();
}

void PanGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMovedWithEvent(touches, event);
    Point p = Centroid(m_touches);
    double dt = event.timestamp() - m_lastTime;
    // Two events with the same timestamp would divide by zero, so the speed is then left alone.
    // Otherwise the new sample weighs 0.8 and the old value 0.2: a sample of 200 after a speed of
    // 100 gives 180.
    if (dt > 0) {
        Point v{(p.x - m_current.x) / dt, (p.y - m_current.y) / dt};
        // Smoothed over the last few samples, as a finger's speed is read.
        m_velocity = Point{0.8 * v.x + 0.2 * m_velocity.x, 0.8 * v.y + 0.2 * m_velocity.y};
        m_lastTime = event.timestamp();
    }
    m_current = p;
    if (state() == GestureState::Possible) {
        if (static_cast<int64_t>(m_touches.size()) >= minimumNumberOfTouches && Distance(p, m_start) > kSlop)
            setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEndedWithEvent(touches, event);
    // The last time comes from the latest move that advanced the clock. A lift 0.05 after it keeps
    // the speed, a lift 0.2 after it clears it. This has to precede the Ended state, whose actions
    // may read the velocity.
    if (event.timestamp() - m_lastTime > 0.1) m_velocity = Point();  // held still before lifting
    if (!m_touches.empty()) return;
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // The arena resets a recogniser after reporting its end, so actions have seen the final
    // velocity by now.
    m_velocity = Point();
}

// Pinch --------------------------------------------------------------------

PinchGestureRecognizer::PinchGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

double PinchGestureRecognizer::distance() const {
    // Uses the two touches that have been held longest; further fingers do not affect the
    // distance.
    if (m_touches.size() < 2) return 0;
    return Distance(m_touches[0]->locationInView(nullptr), m_touches[1]->locationInView(nullptr));
}

void PinchGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBeganWithEvent(touches, event);
    // The second finger sets the distance that counts as scale 1. If one finger lifts before the
    // pinch begins and another lands, the baseline is taken again.
    if (m_touches.size() == 2 && state() == GestureState::Possible) {
        m_startDistance = distance();
        m_scale = 1;
        m_lastTime = event.timestamp();
    }
}

void PinchGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMovedWithEvent(touches, event);
    // Without a positive starting distance, as when both fingers began at the same point, the
    // division below has no meaning.
    if (m_touches.size() < 2 || m_startDistance <= 0) return;
    // Fingers that start 100 points apart and reach 150 give a scale of 1.5. The velocity is the
    // change in that scale over time, not in points.
    double scale = distance() / m_startDistance;
    double dt = event.timestamp() - m_lastTime;
    if (dt > 0) m_velocity = (scale - m_scale) / dt;
    m_lastTime = event.timestamp();
    m_scale = scale;
    if (state() == GestureState::Possible) {
        // A change of more than two percent either way begins the pinch: from 100 points, 101 is
        // still undecided, while 105 or 95 begins it.
        if (std::fabs(m_scale - 1) > 0.02) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEndedWithEvent(touches, event);
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        // A running pinch ends as soon as one of its last two fingers lifts. An undecided one
        // fails when all have lifted, so a remaining finger can still be joined by another.
        if (m_touches.size() < 2) setState(GestureState::Ended);
    } else if (state() == GestureState::Possible && m_touches.empty()) {
        setState(GestureState::Failed);
    }
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    m_scale = 1;
    // Zero makes moves be ignored until two fingers have landed again.
    m_startDistance = 0;
    m_velocity = 0;
}

// The arena ----------------------------------------------------------------

void GestureArena::track(GestureRecognizer* recognizer) {
    // Adding is idempotent, so callers need not check first. The recogniser must be owned by a
    // shared_ptr, or shared_from_this() throws.
    auto& active = Active();
    for (auto& w : active)
        if (w.lock().get() == recognizer) return;
    active.push_back(std::static_pointer_cast<GestureRecognizer>(recognizer->shared_from_this()));
}

void GestureArena::changed(GestureRecognizer* recognizer) {
    // Set before resolving, because the loop passes over recognisers without a pending report.
    recognizer->m_pendingReport = true;
    track(recognizer);
    if (!g_resolving) resolve();
}

bool GestureArena::simultaneous(GestureRecognizer* a, GestureRecognizer* b) {
    // A yes from either delegate is enough. A missing delegate, or one that gives no answer,
    // counts as no.
    auto ask = [](GestureRecognizer* r, GestureRecognizer* other) {
        auto d = r->m_delegate.lock();
        return d && d->gestureRecognizerShouldRecognizeSimultaneously(r, other).value_or(false);
    };
    if (ask(a, b) || ask(b, a)) return true;
    // A scroll view pans and zooms at once.
    auto* sv = dynamic_cast<ScrollView*>(a->m_view);
    return sv && a->m_view == b->m_view &&
           ((a == sv->panGestureRecognizer() && b == sv->pinchGestureRecognizer()) ||
            (b == sv->panGestureRecognizer() && a == sv->pinchGestureRecognizer()));
}

bool GestureArena::shareTouches(GestureRecognizer* a, GestureRecognizer* b) {
    // Compares touch pointers; a recogniser whose touches have all lifted shares with none.
    for (Touch* t : a->m_touches)
        if (std::find(b->m_touches.begin(), b->m_touches.end(), t) != b->m_touches.end()) return true;
    return false;
}

void GestureArena::report(GestureRecognizer* r) {
    // Cleared before the actions run, so a state change made by an action marks the recogniser as
    // pending again for the next round.
    r->m_pendingReport = false;
    // An action may release the last outside reference, so this one keeps the recogniser alive
    // until all have run. The actions are copied because one of them may call addTarget(), which
    // could reallocate the vector being walked.
    auto keep = r->shared_from_this();
    auto actions = r->m_actions;
    for (auto& action : actions) action(r);
}

void GestureArena::resolve() {
    if (g_resolving) return;
    g_resolving = true;
    auto& active = Active();
    bool progress = true;
    int rounds = 0;
    // Settling one recogniser can unblock or defeat another, so rounds repeat until one changes
    // nothing. The cap of 99 rounds stops actions that keep changing states from looping forever.
    while (progress && ++rounds < 100) {
        progress = false;
        // Works on a snapshot of strong references: actions and delegates may add to the active
        // list or drop recognisers while the round goes on.
        std::vector<std::shared_ptr<GestureRecognizer>> list;
        for (auto& w : active)
            if (auto r = w.lock()) list.push_back(r);
        for (auto& r : list) {
            if (!r->m_pendingReport) continue;
            GestureState s = r->m_state;
            // Reaching Ended without having started covers gestures that succeed in one step, and
            // those that ended while still waiting for another to fail.
            bool starting = (s == GestureState::Began || s == GestureState::Ended) && !r->m_started;
            if (starting) {
                bool blocked = false, beaten = false;
                if (!r->m_waiting) {
                    // The blockers are fixed at the first attempt to start, each with its session
                    // number, and kept through the wait. Collecting them again later could pick up
                    // a rival's next gesture.
                    r->m_blockers.clear();
                    // Idle ones (failed and started over) are not part of it.
                    for (auto& w : r->m_mustFail)
                        if (auto other = w.lock())
                            if (other->m_state != GestureState::Possible || !other->m_touches.empty() ||
                                other->m_timer || other->m_waiting)
                                r->m_blockers.emplace_back(other, other->m_session);
                }
                for (auto& [w, session] : r->m_blockers) {
                    auto other = w.lock();
                    // A recogniser that started over since is out of this
                    // gesture: it failed (a success would have beaten us).
                    if (!other || other->m_session != session) continue;
                    bool undecided = other->m_state == GestureState::Possible &&
                                     (!other->m_touches.empty() || other->m_timer);
                    // A rival that is itself waiting has not been decided either, whatever its
                    // state says.
                    if (undecided || other->m_waiting) blocked = true;
                    else if (other->m_state != GestureState::Possible && other->m_state != GestureState::Failed &&
                             other->m_state != GestureState::Cancelled)
                        beaten = true;
                }
                // Checked before blocked: one rival's success settles the matter even if others
                // are undecided.
                if (beaten) {
                    r->m_state = GestureState::Failed;
                    r->m_waiting = false;
                    r->m_pendingReport = false;
                    progress = true;
                    continue;
                }
                if (blocked) {
                    // The pending flag stays set, so later rounds and later calls look at this
                    // recogniser again. No progress is noted, or the loop would spin on a wait
                    // that events or timers must end.
                    r->m_waiting = true;
                    continue;
                }
                // Asked after the required failures have been settled, so the delegate is not
                // consulted about a gesture that another has already beaten. No answer counts as
                // yes.
                auto delegate = r->m_delegate.lock();
                if (delegate && !delegate->gestureRecognizerShouldBegin(r.get()).value_or(true)) {
                    r->m_state = GestureState::Failed;
                    r->m_waiting = false;
                    r->m_pendingReport = false;
                    progress = true;
                    continue;
                }
                r->m_waiting = false;
                r->m_started = true;
                // Recognisers sharing its touches that are still deciding lose.
                for (auto& other : list)
                    if (other != r && other->m_state == GestureState::Possible && !other->m_waiting &&
                        shareTouches(r.get(), other.get()) && !simultaneous(r.get(), other.get())) {
                        // Also marked as pending, so that its failure is processed and those
                        // waiting for it are looked at in the next round.
                        other->m_state = GestureState::Failed;
                        other->m_pendingReport = true;
                    }
                // The views lose their touches before the actions run, so an action does not find
                // them still tracking.
                if (r->m_cancelsTouches) Window::cancelViewTouches(r->m_touches);
                report(r.get());
                progress = true;
            } else if (s == GestureState::Failed) {
                r->m_pendingReport = false;
                r->m_waiting = false;
                progress = true;
            } else if (r->m_started) {
                report(r.get());
                progress = true;
            } else if (s == GestureState::Cancelled) {
                // Cancelled before it started: no action heard of this gesture, so none is told of
                // its end.
                r->m_pendingReport = false;
                progress = true;
            }
        }
    }
    // Recognisers that are done and hold no touches start over.
    std::vector<std::shared_ptr<GestureRecognizer>> finished;
    // A finished recogniser that still holds a touch is left as it is. A pinch that ended with one
    // finger down stays Ended, so that finger's moves do not begin a new gesture.
    for (auto& w : active) {
        auto r = w.lock();
        if (!r || r->m_waiting || r->m_pendingReport || !r->m_touches.empty()) continue;
        GestureState s = r->m_state;
        if (s == GestureState::Failed || s == GestureState::Cancelled || s == GestureState::Ended) finished.push_back(r);
    }
    for (auto& r : finished) {
        r->reset();
        r->m_started = false;
    }
    // Recognisers with touches, a running timer or a wait stay listed. The timer matters between
    // the taps of a double tap, when no touch is held.
    std::erase_if(active, [](const std::weak_ptr<GestureRecognizer>& w) {
        auto r = w.lock();
        return !r || (r->m_state == GestureState::Possible && r->m_touches.empty() && !r->m_timer && !r->m_waiting);
    });
    g_resolving = false;
}

// Recognisers hold plain Touch pointers, so this must run before a Touch is destroyed. It changes
// no state and reports nothing.
void GestureArena::dropTouch(Touch* touch) {
    for (auto& w : Active())
        if (auto r = w.lock()) std::erase(r->m_touches, touch);
}

void GestureArena::clear() { Active().clear(); }

}  // namespace plat
