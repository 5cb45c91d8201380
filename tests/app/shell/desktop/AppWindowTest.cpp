// lectra in the desktop shell, under a virtual X server: a launch with a
// display shows the launch page in a window of the device's size, and the
// program ends cleanly when that window is closed (as a window manager
// closes it) or on SIGTERM, leaving a library that the next launch lists
// whole; a book given with --screenshot is written as the display shows the
// window once its first page is there; and a reader drives the reading
// screen with the keyboard and the mouse through the X server (the X test
// extension), checked by the window's pixels and by the reading state the
// program reports (--report). Skipped (with the reason) when no display is
// set; a display that is set and does not answer fails them.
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
#include "app/shell/desktop/AppWindows.h"
#include "app/shell/desktop/XDriver.h"

namespace {

using apptest::AppProcess;
using apptest::CloseWindow;
using apptest::DisplayHandle;
using apptest::FindWindow;
using apptest::WindowTitle;

// The pixels of rows [top, bottom) and columns [left, right) of `image` (a
// picture at one pixel a point) lighter than a light grey.
int LightPixels(const plat::Image& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom && y < image.pixelHeight(); ++y) {
        const uint8_t* row = apptest::PixelRow(image, y);
        for (int x = left; x < right && x < image.pixelWidth(); ++x) {
            const uint32_t p = apptest::PixelWord(row, x);
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++count;
        }
    }
    return count;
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
        // From just below the top bar, so that the first line of reflowed
        // text counts: it shows there, as lectra-read draws it.
        constexpr double kPageTop = 50, kPageBottom = 928;
        ASSERT_GT(apptest::BoxOf(*expected, 1, apptest::PixelKind::Ink, kPageTop, kPageBottom).count, 50);
        for (auto kind : {apptest::PixelKind::Ink, apptest::PixelKind::Colour}) {
            SCOPED_TRACE(kind == apptest::PixelKind::Ink ? "ink" : "colour");
            apptest::ExpectSameBox(apptest::BoxOf(*shown, 1, kind, kPageTop, kPageBottom),
                                   apptest::BoxOf(*expected, 1, kind, kPageTop, kPageBottom), 0.6);
        }
        // The information bar tells the book's chapter and percent at once:
        // its light text on its dark ground.
        EXPECT_GT(LightPixels(*shown, 0, 940, 768, 966), 60) << "the information bar is filled";
    }
}

// ---- A reader at the window -------------------------------------------------------------------------

// The field NAME of a --report line ("" when it has none).
std::string StateField(const std::string& line, const std::string& name) {
    const std::string key = "\t" + name + "=";
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return line.substr(from, line.find('\t', from) - from);
}

// lectra started with --report on a data folder, its window, and a reader's
// keyboard and mouse on it.
struct ReaderAtTheWindow {
    ReaderAtTheWindow(Display* on, const std::string& home, const std::string& folder,
                      const std::vector<std::string>& more = {})
        : display(on), input(on) {
        std::vector<std::string> arguments{"--home", home, "--report"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        app = std::make_unique<AppProcess>(arguments, folder);
        window = FindWindow(display, "Lectra", 120);
        // The keyboard goes to the window under the pointer.
        if (window) input.moveTo(384, 512);
    }
    // The last state the program reported.
    std::string State() const {
        const std::string out = app->Output();
        const size_t end = out.rfind('\n');
        if (end == std::string::npos) return "";
        const size_t start = out.rfind('\n', end - 1);
        return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
    }
    std::string Field(const std::string& name) const { return StateField(State(), name); }
    // Waits (a loaded machine may take long) until the reported field is
    // `value`.
    bool WaitField(const std::string& name, const std::string& value, double seconds = 90) const {
        return apptest::WaitFor([&] { return Field(name) == value; }, seconds);
    }
    std::optional<apptest::XDriver::Picture> Picture() const { return input.picture(*window); }
    // Waits until the window shows `colour` (within a tolerance) at (x, y).
    bool WaitColour(int x, int y, uint32_t colour, int tolerance, double seconds = 60) const {
        return apptest::WaitFor([&] {
            auto shown = Picture();
            if (!shown || x >= shown->width || y >= shown->height) return false;
            const uint32_t p = shown->at(x, y);
            for (int shift : {16, 8, 0})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
                    tolerance)
                    return false;
            return true;
        }, seconds);
    }

    Display* display;
    apptest::XDriver input;
    std::unique_ptr<AppProcess> app;
    std::optional<Window> window;
};

// Pixels of a box of the picture whose every channel is within `tolerance`
// of `colour`.
int PixelsNear(const apptest::XDriver::Picture& shown, int left, int top, int right, int bottom, uint32_t colour,
               int tolerance) {
    int count = 0;
    for (int y = top; y < bottom && y < shown.height; ++y)
        for (int x = left; x < right && x < shown.width; ++x) {
            const uint32_t p = shown.at(x, y);
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                        static_cast<int>((colour >> shift) & 0xFF)) <= tolerance;
            count += near;
        }
    return count;
}

// A display with the X test extension, a folder, and the main job's books
// written into it.
class AppReader : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
        display.reset(XOpenDisplay(nullptr));
        ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
        ASSERT_TRUE(apptest::XDriver(display.get()).available()) << "the display has no X test extension";
        books = apptest::MainJobBooks(folder.path());
        ASSERT_EQ(4u, books.size());
    }
    DisplayHandle display;
    plat::fs::TempFolder folder{"lectra-window-reader-"};
    std::vector<std::string> books;
};

// The DRUX sample opened with a click in the library page, then read,
// searched, selected and copied as a reader does, with keys and the mouse.
TEST_F(AppReader, TurnsSearchesSelectsAndCopiesWithTheKeyboardAndTheMouse) {
    const std::string home = folder.path() + "/home";
    plat::fs::createDirectories(home + "/Documents", 0755);
    ASSERT_TRUE(plat::fs::copyFile(books[0], home + "/Documents/sample.drux"));
    ReaderAtTheWindow reader(display.get(), home, folder.path());
    ASSERT_TRUE(reader.window) << reader.app->Errors();
    auto& input = reader.input;

    // The library lists the book; a click on its cover opens it, the bars
    // up and the information bar filled at once.
    ASSERT_TRUE(apptest::WaitFor([&] {
        auto shown = reader.Picture();
        // The page's brown head and light ground, and a cover on it.
        return shown && PixelsNear(*shown, 200, 10, 300, 40, 0x7A532D, 8) > 2000 &&
               PixelsNear(*shown, 300, 400, 700, 600, 0xF5F1EB, 8) > 70000 &&
               PixelsNear(*shown, 42, 80, 162, 246, 0xF5F1EB, 8) < 2000;
    }, 90)) << "the library does not show the book's cover";
    input.click(100, 160);
    ASSERT_TRUE(reader.WaitField("page", "1")) << reader.State();
    ASSERT_TRUE(reader.WaitField("info", "Sample|0.0%|1/3")) << reader.State();
    EXPECT_EQ("shown", reader.Field("bars"));
    EXPECT_EQ("Sample", reader.Field("title"));
    // The window bears the book's whole title.
    EXPECT_TRUE(apptest::WaitFor([&] { return WindowTitle(display.get(), *reader.window) == "Sample \u2014 Lectra"; }, 30))
        << WindowTitle(display.get(), *reader.window);

    // The first Right after the open turns the page, and the information
    // bar follows it; Left and Home go back.
    input.key("Right");
    ASSERT_TRUE(reader.WaitField("page", "2")) << "the first Right was lost: " << reader.State();
    ASSERT_TRUE(reader.WaitField("info", "Sample|66.7%|2/3")) << reader.State();
    input.key("space");
    ASSERT_TRUE(reader.WaitField("page", "3")) << reader.State();
    input.key("Home");
    ASSERT_TRUE(reader.WaitField("page", "1")) << reader.State();

    // The first drag of the slider moves the book: to its end.
    input.drag(30, 996, 760, 996);
    ASSERT_TRUE(reader.WaitField("page", "3")) << "the first drag was lost: " << reader.State();

    // Search: Control+F, the word typed and Return list the hits in a sheet
    // that stays inside the window; a click on the first hit opens its page.
    input.key("f", {"Control_L"});
    ASSERT_TRUE(reader.WaitField("sheet", "search")) << reader.State();
    input.type("lamp");
    input.key("Return");
    ASSERT_TRUE(reader.WaitField("hits", "2")) << reader.State();
    {
        auto shown = reader.Picture();
        ASSERT_TRUE(shown);
        // The sheet's ground inside it; the dimmed page beside it.
        EXPECT_GT(PixelsNear(*shown, 120, 700, 640, 800, 0xEEE6DB, 12), 10000) << "the sheet's foot";
        EXPECT_EQ(0, PixelsNear(*shown, 670, 210, 740, 820, 0xEEE6DB, 12)) << "nothing of the sheet beside it";
    }
    input.click(300, 360);
    ASSERT_TRUE(reader.WaitField("sheet", "none")) << reader.State();
    ASSERT_TRUE(reader.WaitField("page", "2")) << reader.State();

    // Escape closes the search sheet and the contents sheet; clicks on the
    // contents sheet and beside it never turn the page.
    input.key("f", {"Control_L"});
    ASSERT_TRUE(reader.WaitField("sheet", "search")) << reader.State();
    input.key("Left");  // the field's own key: no turn
    input.key("Escape");
    ASSERT_TRUE(reader.WaitField("sheet", "none")) << reader.State();
    EXPECT_EQ("2", reader.Field("page"));
    input.key("F9");
    ASSERT_TRUE(reader.WaitField("sheet", "contents")) << reader.State();
    input.click(384, 640);
    input.click(720, 512);
    input.key("Right");
    input.key("Escape");
    ASSERT_TRUE(reader.WaitField("sheet", "none")) << reader.State();
    EXPECT_EQ("2", reader.Field("page")) << "a click or a key on the sheet turned the page";

    // A right click on a word selects it and shows its menu; Copy puts the
    // word on the desktop's clipboard.
    const int wordX = 130, wordY = 169;  // "lamp" in "The lamp is lit at dusk."
    input.click(wordX, wordY, 3);
    ASSERT_TRUE(reader.WaitField("menu", "Copy")) << reader.State();
    // The state names the menu once it is shown; the window paints it at
    // its next frame, so the picture is read until the menu is there.
    EXPECT_TRUE(apptest::WaitFor([&] {
        auto shown = reader.Picture();
        return shown && PixelsNear(*shown, wordX - 40, wordY - 90, wordX + 40, wordY - 40, 0x1F1F1F, 16) > 500;
    }, 30)) << "the menu is drawn above the word";
    input.click(wordX + 5, wordY - 66);
    ASSERT_TRUE(reader.WaitField("menu", "none")) << reader.State();
    std::optional<std::string> copied;
    EXPECT_TRUE(apptest::WaitFor([&] { return (copied = input.clipboard(5)) == std::string("lamp"); }, 30))
        << copied.value_or("(nothing on the clipboard)");

    // A long press shows it too; Escape hides it.
    input.moveTo(wordX, wordY);
    input.press(1);
    const bool menuShown = reader.WaitField("menu", "Copy");
    input.release(1);
    EXPECT_TRUE(menuShown) << reader.State();
    input.key("Escape");
    EXPECT_TRUE(reader.WaitField("menu", "none")) << reader.State();

    CloseWindow(display.get(), *reader.window);
    EXPECT_EQ(0, reader.app->Wait(120)) << reader.app->Errors();
}

// A reflowed book turned on its side and back: laid out again for the
// window each time, the bars at its edges, the day background kept, its
// first line below the top bar.
TEST_F(AppReader, TurningTheDeviceKeepsTheLayoutAndTheBackground) {
    ReaderAtTheWindow reader(display.get(), folder.path() + "/home", folder.path(), {books[3]});
    ASSERT_TRUE(reader.window) << reader.app->Errors();
    ASSERT_TRUE(reader.WaitField("page", "1")) << reader.State();
    constexpr uint32_t kDay = 0xBFBEBA, kBar = 0x383838;
    const struct {
        const char* key;
        int width, height;
    } turns[] = {{"r", 1024, 768}, {"r", 768, 1024}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(testing::Message() << turn.width << " x " << turn.height);
        reader.input.key(turn.key);
        ASSERT_TRUE(reader.WaitField("window", std::to_string(turn.width) + "x" + std::to_string(turn.height)))
            << reader.State();
        XWindowAttributes attributes;
        ASSERT_TRUE(apptest::WaitFor([&] {
            return XGetWindowAttributes(display.get(), *reader.window, &attributes) && attributes.width == turn.width &&
                   attributes.height == turn.height;
        }, 60));
        // The page's day background at its far side, the bottom bars across
        // the foot.
        EXPECT_TRUE(reader.WaitColour(turn.width - 20, turn.height / 2, kDay, 4)) << "the background";
        EXPECT_TRUE(reader.WaitColour(turn.width - 10, turn.height - 30, kBar, 24)) << "the bottom bar";
        // The text reaches across the page: laid out again for its width.
        auto shown = reader.Picture();
        ASSERT_TRUE(shown);
        int rightmostInk = 0;
        for (int y = 100; y < 400; ++y)
            for (int x = 0; x < shown->width; ++x)
                if ((shown->at(x, y) & 0xFF) < 60) rightmostInk = std::max(rightmostInk, x);
        EXPECT_GT(rightmostInk, turn.width - 120) << "the lines fill the width";
        // The heading's first line below the 48-point top bar.
        EXPECT_GT(PixelsNear(*shown, 30, 50, 300, 100, 0x000000, 60), 100) << "the first line shows";
    }
    CloseWindow(display.get(), *reader.window);
    EXPECT_EQ(0, reader.app->Wait(120)) << reader.app->Errors();
}

// ---- Links ------------------------------------------------------------------------------------------

// The box of the first run of blue link text from the top of the page, in
// the window's points: the blue pixels of the rows from the first one down
// to 30 points below it.
std::optional<apptest::PixelBox> FirstBlueRun(const apptest::XDriver::Picture& shown, int top, int bottom) {
    auto blue = [&](int x, int y) {
        const uint32_t p = shown.at(x, y);
        return (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90;
    };
    int first = -1;
    for (int y = top; y < std::min(bottom, shown.height) && first < 0; ++y)
        for (int x = 0; x < shown.width && first < 0; ++x)
            if (blue(x, y)) first = y;
    if (first < 0) return std::nullopt;
    apptest::PixelBox box;
    for (int y = first; y < first + 30 && y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            if (!blue(x, y)) continue;
            ++box.count;
            box.left = std::min<double>(box.left, x);
            box.right = std::max<double>(box.right, x + 1);
            box.top = std::min<double>(box.top, y);
            box.bottom = std::max<double>(box.bottom, y + 1);
        }
    return box;
}

// A reader clicks the first link of links.epub (a book of the EPUB fixture
// writer), "Begin Reading" on its contents page: the window turns to
// chapter 3, with the ink lectra-read draws for the book's page 3 (not
// page 2, which a turn would show).
TEST_F(AppReader, AClickOnALinkIntoTheBookTurnsToItsTargetPage) {
    const std::string book = folder.path() + "/links.epub";
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/links.epub", book));
    constexpr int kPageTop = 50, kPageBottom = 928;
    auto inkOf = [](const plat::Image& image) {
        return apptest::BoxOf(image, 1, apptest::PixelKind::InkOnItsGround, kPageTop, kPageBottom);
    };
    auto pageOf = [&](const char* page) -> std::optional<apptest::PixelBox> {
        const std::string out = folder.path() + "/links-page" + page + ".png";
        const std::string command = std::string(LECTRA_READ_COMMAND) + " '" + book + "' --page " + page +
                                    " --view 768x1024@2 --home '" + folder.path() + "/links-read' -o '" + out +
                                    "' > /dev/null 2>&1 < /dev/null";
        auto drawn = std::system(command.c_str()) == 0 ? plat::Image::fromFile(out) : nullptr;
        if (!drawn) return std::nullopt;
        return inkOf(*apptest::Halved(*drawn));
    };
    const auto expected = pageOf("3"), turned = pageOf("2");
    ASSERT_TRUE(expected && turned);
    ASSERT_GT(expected->count, 1.5 * turned->count) << "page 3 shows more text than page 2";
    auto inkShown = [&](const apptest::XDriver::Picture& shown) {
        return inkOf(*plat::Image::copy(reinterpret_cast<const uint8_t*>(shown.pixels.data()), shown.width,
                                        shown.height, shown.width * 4, true));
    };

    ReaderAtTheWindow reader(display.get(), folder.path() + "/links-home", folder.path(), {book});
    ASSERT_TRUE(reader.window) << reader.app->Errors();
    ASSERT_TRUE(reader.WaitField("page", "1")) << reader.State();
    std::optional<apptest::PixelBox> link;
    ASSERT_TRUE(apptest::WaitFor([&] {
        auto shown = reader.Picture();
        link = shown ? FirstBlueRun(*shown, kPageTop, kPageBottom) : std::nullopt;
        return link && link->count > 200;
    }, 60)) << "the contents page shows its links";

    reader.input.click(static_cast<int>((link->left + link->right) / 2), static_cast<int>((link->top + link->bottom) / 2));
    ASSERT_TRUE(reader.WaitField("page", "3")) << reader.State();
    std::optional<apptest::XDriver::Picture> shown;
    EXPECT_TRUE(apptest::WaitFor([&] {
        shown = reader.Picture();
        if (!shown || FirstBlueRun(*shown, kPageTop, kPageBottom)) return false;
        const double count = inkShown(*shown).count;
        return count > expected->count * 0.75 && count < expected->count * 1.25;
    }, 60)) << "the page drawn is chapter 3's";
    ASSERT_TRUE(shown);
    apptest::ExpectSameBox(inkShown(*shown), *expected, 0.6);

    CloseWindow(display.get(), *reader.window);
    EXPECT_EQ(0, reader.app->Wait(120)) << reader.app->Errors();
}

}  // namespace
