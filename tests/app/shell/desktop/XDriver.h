// A reader's keyboard and mouse on a display, through the X test extension:
// the events go through the X server into the program's own event path, as
// a person's would. Also what the display shows of a window, and the text
// the desktop's clipboard holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as
// names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace apptest {

// Waits for `done`, looking every 20 ms, at most `seconds`; whether it came.
inline bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class XDriver {
public:
    explicit XDriver(Display* display) : m_display(display) {}

    bool available() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }

    // The pointer to a point of the root (a window without a manager lies
    // at the root's origin); the keyboard then goes to the window under it.
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    void press(int button) { button_(button, true); }
    void release(int button) { button_(button, false); }
    void click(int x, int y, int button = 1) {
        moveTo(x, y);
        press(button);
        release(button);
    }
    // Presses at `from`, moves to `to` in steps and lets go there.
    void drag(int fromX, int fromY, int toX, int toY) {
        moveTo(fromX, fromY);
        press(1);
        constexpr int kSteps = 16;
        for (int i = 1; i <= kSteps; ++i) moveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
        release(1);
    }
    // A key by its X name ("Right", "Escape", "f"), with the modifiers'
    // names held ("Control_L", "Shift_L").
    void key(const std::string& name, const std::vector<std::string>& held = {}) {
        for (const auto& modifier : held) keyEvent(modifier, true);
        keyEvent(name, true);
        keyEvent(name, false);
        for (auto it = held.rbegin(); it != held.rend(); ++it) keyEvent(*it, false);
    }
    // Letters and digits typed one key each.
    void type(const std::string& text) {
        for (char c : text) key(std::string(1, c));
    }

    struct Picture {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;  // 0x00RRGGBB
        uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    };
    // What the display shows of `window`.
    std::optional<Picture> picture(Window window) const {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, window, &attributes)) return std::nullopt;
        XImage* image = XGetImage(m_display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        Picture shown;
        shown.width = attributes.width;
        shown.height = attributes.height;
        shown.pixels.resize(static_cast<size_t>(shown.width) * shown.height);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                shown.pixels[static_cast<size_t>(y) * shown.width + x] =
                    static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return shown;
    }

    // The text the desktop's clipboard holds (UTF-8), none when nobody owns
    // it or its owner does not answer within `seconds`.
    std::optional<std::string> clipboard(double seconds) const {
        const Atom selection = XInternAtom(m_display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        const Atom target = XInternAtom(m_display, "LECTRA_TEST_PASTE", False);
        if (XGetSelectionOwner(m_display, selection) == 0) return std::nullopt;
        Window own = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(m_display, selection, utf8, target, own, CurrentTime);
        XFlush(m_display);
        std::optional<std::string> text;
        const bool answered = WaitFor([&] {
            XEvent event;
            while (XCheckTypedWindowEvent(m_display, own, SelectionNotify, &event)) {
                if (event.xselection.property == 0) return true;  // refused
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(m_display, own, target, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                                       &count, &after, &data) == Success && data) {
                    text = std::string(reinterpret_cast<char*>(data), count);
                    XFree(data);
                }
                return true;
            }
            return false;
        }, seconds);
        XDestroyWindow(m_display, own);
        XFlush(m_display);
        return answered ? text : std::nullopt;
    }

private:
    void button_(int button, bool down) {
        XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    void keyEvent(const std::string& name, bool down) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    Display* m_display;
};

}  // namespace apptest
