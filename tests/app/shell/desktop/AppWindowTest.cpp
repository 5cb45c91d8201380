// lectra in the desktop shell, under a virtual X server: a launch with a
// display shows the launch page in a window of the device's size, and the
// program ends cleanly when that window is closed (as a window manager
// closes it) or on SIGTERM, leaving a library that the next launch lists
// whole. Skipped (with the reason) when no display can be opened.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/AppProcess.h"
#include "core/Files.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as
// names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using apptest::AppProcess;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The viewable top-level window titled `title`, searched for at most
// `seconds` (there is no window manager: top-level windows are the root's
// children).
std::optional<Window> FindWindow(Display* display, const std::string& title, double seconds) {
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
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    if (title == name) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found || std::chrono::steady_clock::now() > end) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Asks the window to close, as a window manager does for the user.
void CloseWindow(Display* display, Window window) {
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

// A data folder with one book in Documents.
struct WindowHome {
    WindowHome() : folder("lectra-window-") {
        home = folder.path() + "/home";
        plat::fs::createDirectories(home + "/Documents", 0755);
        EXPECT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub",
                                       home + "/Documents/engine.epub"));
    }
    // The library as the next launch lists it.
    std::string List() const {
        AppProcess list({"--home", home, "--list"}, folder.path());
        EXPECT_EQ(0, list.Wait(120)) << list.Errors();
        return list.Output();
    }
    plat::fs::TempFolder folder;
    std::string home;
};

TEST(AppWindow, TheLaunchShowsAWindowOfTheDevicesSizeAndClosingItEndsTheProgram) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    WindowHome h;
    const struct {
        const char* profile;
        int width, height;
    } devices[] = {{"tablet", 768, 1024}, {"phone-667", 375, 667}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.profile);
        AppProcess app({"--home", h.home, "--profile", device.profile}, h.folder.path());
        ASSERT_GT(app.pid, 0);
        auto window = FindWindow(display.get(), "Lectra", 120);
        ASSERT_TRUE(window) << app.Errors();
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display.get(), *window, &attributes));
        EXPECT_EQ(device.width, attributes.width);
        EXPECT_EQ(device.height, attributes.height);
        EXPECT_EQ(-1, app.Wait(0.3)) << "it ended with its window still open";
        CloseWindow(display.get(), *window);
        EXPECT_EQ(0, app.Wait(120)) << app.Errors();
        EXPECT_FALSE(FindWindow(display.get(), "Lectra", 0));
    }
    const std::string listed = h.List();
    EXPECT_EQ(0u, listed.find("engine\t2\tEngine Book\tAnn Author\tCovers/")) << listed;
}

TEST(AppWindow, SigtermClosesTheWindowAndEndsTheProgramCleanly) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    WindowHome h;
    AppProcess app({"--home", h.home}, h.folder.path());
    ASSERT_GT(app.pid, 0);
    ASSERT_TRUE(FindWindow(display.get(), "Lectra", 120)) << app.Errors();
    ASSERT_EQ(0, kill(app.pid, SIGTERM));
    EXPECT_EQ(0, app.Wait(120)) << app.Errors();
    EXPECT_FALSE(FindWindow(display.get(), "Lectra", 0));
    const std::string listed = h.List();
    EXPECT_EQ(0u, listed.find("engine\t2\tEngine Book\t")) << listed;
}

}  // namespace
