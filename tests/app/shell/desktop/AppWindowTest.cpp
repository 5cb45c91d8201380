// lectra in the desktop shell, under a virtual X server: a launch with a
// display shows the launch page in a window of the device's size, and the
// program ends cleanly when that window is closed (as a window manager
// closes it) or on SIGTERM, leaving a library that the next launch lists
// whole; a book given with --screenshot is written as the display shows the
// window once its first page is there. Skipped (with the reason) when no
// display is set; a display that is set and does not answer fails them.
#include <gtest/gtest.h>
#include <signal.h>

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
#include "app/shell/desktop/AppWindows.h"

namespace {

using apptest::AppProcess;

using apptest::CloseWindow;
using apptest::DisplayHandle;
using apptest::FindWindow;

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
