// The program's windows on the test's X server, through Xlib: a top-level
// window found by its title, and closed as a window manager closes it.
// Include it last: Xlib defines macros (None, Bool, Status) that other
// headers use as names.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace apptest {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The program's windows come and go while the tree is searched (the toolkit
// makes and destroys windows of its own), so a child listed by the query can
// be gone when its attributes are asked for. Xlib's default handler answers
// the BadWindow that gives by ending this test program; during the search such
// an error only means "not this window", and the call that met it fails.
inline int IgnoreWindowGone(Display*, XErrorEvent*) { return 0; }

// A window's title as the toolkit sets it for the desktop (_NET_WM_NAME, in
// UTF-8), else its plain name.
inline std::string WindowTitle(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The viewable top-level window titled `title`, or titled with a book's
// title before it ("Sample — Lectra"), searched for at most `seconds`
// (there is no window manager: top-level windows are the root's children).
inline std::optional<Window> FindWindow(Display* display, const std::string& title, double seconds) {
    struct ErrorsIgnored {
        explicit ErrorsIgnored(Display* on) : display(on), previous(XSetErrorHandler(IgnoreWindowGone)) {}
        ~ErrorsIgnored() {
            XSync(display, False);
            XSetErrorHandler(previous);
        }
        Display* display;
        int (*previous)(Display*, XErrorEvent*);
    } ignored(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                    continue;
                const std::string shown = WindowTitle(display, children[i]);
                const std::string after = " \u2014 " + title;
                if (shown == title || (shown.size() > after.size() &&
                                       shown.compare(shown.size() - after.size(), after.size(), after) == 0))
                    found = children[i];
            }
            if (children) XFree(children);
        }
        if (found || std::chrono::steady_clock::now() > end) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Asks the window to close, as a window manager does for the user.
inline void CloseWindow(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace apptest
