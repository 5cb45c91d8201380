// Drives a window the way a finger would, through the shell's raw-input path,
// with the virtual clock advancing between events (1/60 s per move).
#pragma once

#include <string>

#include "core/Geometry.h"
#include "core/Runtime.h"

namespace plat {
class Window;
}

namespace plat::test {

class Harness;

class TouchDriver {
public:
    TouchDriver(Harness& harness, Window& window);
    // Down, 0.05 s, up.
    void tap(Point at);
    void doubleTap(Point at);
    void longPress(Point at, double seconds = 0.6);
    // Moves evenly over `seconds`, holds still 0.15 s, lifts: no flick.
    void drag(Point from, Point to, double seconds = 0.5);
    // Moves over `seconds` and lifts while moving.
    void flick(Point from, Point to, double seconds = 0.1);
    // Two fingers around `centre`, from one distance apart to another.
    void pinch(Point centre, double fromDistance, double toDistance, double seconds = 0.4);
    void type(const std::string& text);
    // A key with its modifiers (RawEvent::kShift, kControl, kAlt).
    void key(const std::string& name, unsigned modifiers = 0);
    // The right button pressed and let go at once.
    void rightClick(Point at);
    // One step of the wheel, `steps` down (negative: up), with modifiers.
    void wheel(Point at, double steps, unsigned modifiers = 0);

private:
    void moveSteps(Point from, Point to, double seconds);
    Harness& m_harness;
    Window& m_window;
};

}  // namespace plat::test
