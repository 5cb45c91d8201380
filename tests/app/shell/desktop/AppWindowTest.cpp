// lectra in the desktop shell, under a virtual X server: a launch with a
// display shows the launch page in a window of the device's size, and the
// program ends cleanly when that window is closed (as a window manager
// closes it) or on SIGTERM, leaving a library that the next launch lists
// whole; a book given with --screenshot is written as the display shows the
// window once its first page is there. Skipped (with the reason) when no
// display is set; a display that is set and does not answer fails them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/AppPictures.h"
#include "app/shell/AppProcess.h"
#include "core/Files.h"
#include "testkit/Display.h"
#include "ui/Draw.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as
// names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using apptest::AppProcess;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The program's windows come and go while the tree is searched (the toolkit
// makes and destroys windows of its own), so a child listed by the query can
// be gone when its attributes are asked for. Xlib's default handler answers
// the BadWindow that gives by ending this test program; during the search such
// an error only means "not this window", and the call that met it fails.
int IgnoreWindowGone(Display*, XErrorEvent*) { return 0; }

// The viewable top-level window titled `title`, searched for at most
// `seconds` (there is no window manager: top-level windows are the root's
// children).
std::optional<Window> FindWindow(Display* display, const std::string& title, double seconds) {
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
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    DisplayHandle display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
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
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    DisplayHandle display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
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

// ---- Links -------------------------------------------------------------------------------------------

// A reader's click on a link of an EPUB book, through the X test
// extension: links.epub of the EPUB fixture writer shows its links in blue
// on its contents page, and a click on the first ("Begin Reading", to chapter 3) turns
// the window to that chapter's page, with the ink lectra-read draws for the
// book's page 3 (not page 2, which a turn would show).

// The window as the display shows it (scale 1), or null.
std::shared_ptr<const plat::Image> LinkGrab(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return nullptr;
    std::shared_ptr<const plat::Image> copy;
    if (image->bits_per_pixel == 32)
        copy = plat::Image::copy(reinterpret_cast<const uint8_t*>(image->data), image->width, image->height,
                                 image->bytes_per_line, true);
    XDestroyImage(image);
    return copy;
}

// Where the page shows between the bars, in points of the window.
constexpr double kLinkPageTop = 72, kLinkPageBottom = 928;

// The box of the first run of blue link text from the top of the page: the
// blue pixels of the rows from the first one down to 30 points below it.
std::optional<apptest::PixelBox> FirstBlueRun(const plat::Image& image) {
    auto blue = [&](int x, int y) {
        const uint32_t p = apptest::PixelWord(apptest::PixelRow(image, y), x);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return b > 150 && r < 90 && g < 90;
    };
    int first = -1;
    for (int y = static_cast<int>(kLinkPageTop); y < static_cast<int>(kLinkPageBottom) && first < 0; ++y)
        for (int x = 0; x < image.pixelWidth() && first < 0; ++x)
            if (blue(x, y)) first = y;
    if (first < 0) return std::nullopt;
    apptest::PixelBox box;
    for (int y = first; y < first + 30 && y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (!blue(x, y)) continue;
            ++box.count;
            box.left = std::min<double>(box.left, x);
            box.right = std::max<double>(box.right, x + 1);
            box.top = std::min<double>(box.top, y);
            box.bottom = std::max<double>(box.bottom, y + 1);
        }
    return box;
}

// Presses and lets go of the first button at a point of the window.
void LinkClick(Display* display, Window window, double x, double y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), static_cast<int>(x), static_cast<int>(y),
                          &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// The window's picture once `done` holds for it, grabbed every 100 ms for
// at most `seconds`; the last one grabbed otherwise.
template <typename Done>
std::shared_ptr<const plat::Image> LinkWaitFor(Display* display, Window window, double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::shared_ptr<const plat::Image> shown;
    for (;;) {
        shown = LinkGrab(display, window);
        if ((shown && done(*shown)) || std::chrono::steady_clock::now() > end) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(AppWindow, AClickOnALinkIntoTheBookTurnsTheWindowToItsTargetPage) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    DisplayHandle display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display.get(), &event, &error, &major, &minor)) << "no X test extension";
    plat::fs::TempFolder folder("lectra-link-");
    const std::string book = folder.path() + "/links.epub";
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/links.epub", book));

    // What page 2 and page 3 look like, as lectra-read draws them on the
    // tablet and the display shows them.
    auto pictureOf = [&](const char* page) -> std::shared_ptr<const plat::Image> {
        const std::string out = folder.path() + "/page" + page + ".png";
        const std::string command = std::string(LECTRA_READ_COMMAND) + " '" + book + "' --page " + page +
                                    " --view 768x1024@2 --home '" + folder.path() + "/read-home' -o '" + out +
                                    "' > /dev/null 2>&1 < /dev/null";
        if (std::system(command.c_str()) != 0) return nullptr;
        auto drawn = plat::Image::fromFile(out);
        return drawn ? apptest::Halved(*drawn) : nullptr;
    };
    auto third = pictureOf("3"), second = pictureOf("2");
    ASSERT_TRUE(third && second);
    const auto inkOf = [](const plat::Image& image) {
        return apptest::BoxOf(image, 1, apptest::PixelKind::Ink, kLinkPageTop, kLinkPageBottom);
    };
    const apptest::PixelBox expected = inkOf(*third), turned = inkOf(*second);
    ASSERT_GT(expected.count, 1.5 * turned.count) << "page 3 shows more text than page 2";

    AppProcess app({"--home", folder.path() + "/home", book}, folder.path());
    ASSERT_GT(app.pid, 0);
    auto window = FindWindow(display.get(), "Lectra", 120);
    ASSERT_TRUE(window) << app.Errors();
    // The contents page, its links drawn.
    auto contents = LinkWaitFor(display.get(), *window, 120, [](const plat::Image& image) {
        auto run = FirstBlueRun(image);
        return run && run->count > 200;
    });
    ASSERT_TRUE(contents);
    auto link = FirstBlueRun(*contents);
    ASSERT_TRUE(link) << app.Errors();
    const apptest::PixelBox before = inkOf(*contents);

    LinkClick(display.get(), *window, (link->left + link->right) / 2, (link->top + link->bottom) / 2);
    auto after = LinkWaitFor(display.get(), *window, 60, [&](const plat::Image& image) {
        const apptest::PixelBox now = inkOf(image);
        return !FirstBlueRun(image) && now.count > expected.count * 0.75 && now.count < expected.count * 1.25;
    });
    ASSERT_TRUE(after);
    EXPECT_FALSE(FirstBlueRun(*after)) << "the contents page is still shown";
    const apptest::PixelBox shown = inkOf(*after);
    EXPECT_NE(before.count, shown.count);
    apptest::ExpectSameBox(shown, expected, 0.6);

    CloseWindow(display.get(), *window);
    EXPECT_EQ(0, app.Wait(120)) << app.Errors();
}

// Each of the main job's books, opened from the command line with
// --screenshot, is written as the display shows the window: the tablet's
// 768 × 1024 pixels, the book's first page between the bars with the ink
// and colour lectra-read draws for it on that screen (at the tablet's
// scale, where the page is laid out and drawn, then halved as the window
// shows it on a display of scale 1), in the same places; the window's
// scaling smooths text less than a mean of four, so the amount of ink is
// only roughly the same.
TEST(AppWindow, TheScreenshotIsTheWindowAsTheDisplayShowsItWithTheBooksFirstPage) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    DisplayHandle display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
    plat::fs::TempFolder folder("lectra-window-shot-");
    const auto books = apptest::MainJobBooks(folder.path());
    ASSERT_EQ(4u, books.size());
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(books[i]);
        const std::string out = folder.path() + "/shot-" + std::to_string(i) + ".png";
        AppProcess app({"--home", folder.path() + "/home-" + std::to_string(i), "--screenshot", out, books[i]},
                       folder.path());
        ASSERT_EQ(0, app.Wait(180)) << app.Errors();
        EXPECT_FALSE(FindWindow(display.get(), "Lectra", 0)) << "the window stayed";
        auto shown = plat::Image::fromFile(out);
        ASSERT_TRUE(shown);
        EXPECT_EQ(768, shown->pixelWidth());
        EXPECT_EQ(1024, shown->pixelHeight());
        auto drawn = apptest::LectraReadPicture(books[i], "768x1024@2", folder.path());
        ASSERT_TRUE(drawn);
        auto expected = apptest::Halved(*drawn);
        constexpr double kPageTop = 72, kPageBottom = 928;
        ASSERT_GT(apptest::BoxOf(*expected, 1, apptest::PixelKind::Ink, kPageTop, kPageBottom).count, 50);
        for (auto kind : {apptest::PixelKind::Ink, apptest::PixelKind::Colour}) {
            SCOPED_TRACE(kind == apptest::PixelKind::Ink ? "ink" : "colour");
            apptest::ExpectSameBox(apptest::BoxOf(*shown, 1, kind, kPageTop, kPageBottom),
                                   apptest::BoxOf(*expected, 1, kind, kPageTop, kPageBottom), 0.6);
        }
    }
}

}  // namespace
