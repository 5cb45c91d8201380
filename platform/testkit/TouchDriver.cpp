// The touch driver.
#include "testkit/TouchDriver.h"

#include <algorithm>
#include <cmath>

#include "testkit/Harness.h"
#include "ui/View.h"

namespace plat::test {

namespace {
// The target interval between moves; moveSteps and pinch round a gesture's duration to a whole
// number of these.
constexpr double kFrame = 1.0 / 60.0;

RawEvent Pointer(RawEvent::Kind kind, Point at) {
    RawEvent e;
    e.kind = kind;
    e.location = at;
    return e;
}
}  // namespace

// Only references are kept, so the harness and the window must outlive the driver.
TouchDriver::TouchDriver(Harness& harness, Window& window) : m_harness(harness), m_window(window) {}

void TouchDriver::tap(Point at) {
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerDown, at));
    m_harness.advance(Seconds(0.05));
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerUp, at));
    m_harness.settle();
}

// The first tap settles fully before the 0.1 s gap starts, so the time between the two taps is the
// gap plus whatever settling took on the clock.
void TouchDriver::doubleTap(Point at) {
    tap(at);
    m_harness.advance(Seconds(0.1));
    tap(at);
}

void TouchDriver::longPress(Point at, double seconds) {
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerDown, at));
    m_harness.advance(Seconds(seconds));
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerUp, at));
    m_harness.settle();
}

// Sends only the moves; the caller sends the down before and the up after. A duration of 0.5 s
// gives 30 steps and 0.1 s gives 6, while a very short or zero one still gives a single step that
// goes straight to the end point.
void TouchDriver::moveSteps(Point from, Point to, double seconds) {
    int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    // Counting from 1 skips the start point, which the down event already reported, and makes the
    // last fraction 1, so the final move arrives at the end point.
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        // The clock moves before the event, so each position is reported at the end of its
        // interval. Dividing by steps rather than using kFrame keeps the total at the requested
        // duration after rounding.
        m_harness.advance(Seconds(seconds / steps));
        m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerMove,
                                      Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}));
    }
}

void TouchDriver::drag(Point from, Point to, double seconds) {
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerDown, from));
    moveSteps(from, to, seconds);
    // The still time separates the last move from the lift; flick leaves it out, and that is the
    // only difference between the two gestures.
    m_harness.advance(Seconds(0.15));
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerUp, to));
    m_harness.settle();
}

void TouchDriver::flick(Point from, Point to, double seconds) {
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerDown, from));
    moveSteps(from, to, seconds);
    m_window.sendRawEvent(Pointer(RawEvent::Kind::PointerUp, to));
    m_harness.settle();
}

void TouchDriver::pinch(Point c, double fromDistance, double toDistance, double seconds) {
    // Places both fingers on a horizontal line, half the distance to each side of the centre. The
    // ids 11 and 12 stay the same through all phases, so that each touch can be followed from
    // start to end.
    auto fingers = [&](double d) {
        return std::vector<std::pair<int, Point>>{{11, Point{c.x - d / 2, c.y}}, {12, Point{c.x + d / 2, c.y}}};
    };
    m_window.sendTouches(TouchPhase::Began, fingers(fromDistance));
    int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    for (int i = 1; i <= steps; ++i) {
        m_harness.advance(Seconds(seconds / steps));
        // The distance changes linearly: from 100 to 200 over 0.4 s takes 24 steps, and step 12
        // reports 150.
        m_window.sendTouches(TouchPhase::Moved, fingers(fromDistance + (toDistance - fromDistance) * i / steps));
    }
    m_window.sendTouches(TouchPhase::Ended, fingers(toDistance));
    m_harness.settle();
}

void TouchDriver::type(const std::string& text) {
    RawEvent e;
    e.kind = RawEvent::Kind::Text;
    e.text = text;
    m_window.sendRawEvent(e);
    m_harness.settle();
}

void TouchDriver::key(const std::string& name, unsigned modifiers) {
    RawEvent e;
    e.kind = RawEvent::Kind::Key;
    e.key = name;
    e.modifiers = modifiers;
    m_window.sendRawEvent(e);
    m_harness.settle();
}

void TouchDriver::rightClick(Point at) {
    // One event serves for both press and release, so the up carries the same button and location
    // as the down.
    RawEvent e = Pointer(RawEvent::Kind::PointerDown, at);
    e.button = 3;
    m_window.sendRawEvent(e);
    m_harness.advance(Seconds(0.05));
    e.kind = RawEvent::Kind::PointerUp;
    m_window.sendRawEvent(e);
    m_harness.settle();
}

void TouchDriver::wheel(Point at, double steps, unsigned modifiers) {
    RawEvent e = Pointer(RawEvent::Kind::Scroll, at);
    e.delta = Point{0, steps};
    e.modifiers = modifiers;
    m_window.sendRawEvent(e);
    m_harness.settle();
}

}  // namespace plat::test
