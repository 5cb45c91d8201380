// The reading screen, headless, in the application as it launches: a book of
// each kind opened from the launch page in a home page (its first page drawn
// as lectra-read draws it, the title, strategy and switchable messages), the
// password road, the progress, percent, night, bookmark and strategy
// operations, and the brightness the reader sets by a swipe kept across a
// close.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "director/CMKDirector.h"
#include "ReadingScreenHarness.h"
#include "views/CMKDocPageGroupView.h"
#include "views/CMKDocPageView.h"
#include "views/CMKDocView.h"
#include "scene/CMKScene.h"
#include "app/shared/AppTestSupport.h"
#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "orvelkit/DRUXReflowBook.h"
#include "shared/HomePage.h"
#include "shared/BridgeNames.h"
#include "shared/LaunchPage.h"
#include "shared/LibraryService.h"
#include "shared/MainApplication.h"
#include "shared/ReadingCompanion.h"
#include "shared/ReadingMessages.h"
#include "shared/ReadingView.h"
#include "shared/WebViewer.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingViewController.h"
#include "shell/ReadingViewRenderer.h"
#include "shell/WebViewerRenderer.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"
#include "ui/Controls.h"
#include "ui/Draw.h"
#include "ui/View.h"
#include "ui/Web.h"

namespace readingscreen_test {

using app::shell::ReadingViewController;
using app::shell::ReadingViewRenderer;
using plat::tk::MessageCentre;

// The books, written once for the suite by the build's generators.
struct SuiteBooks : readingscreen_support::SampleBookPaths {
    plat::fs::TempFolder folder{"lectra-reading-screen-"};
    std::string reflow;
    bool made = false;
};

SuiteBooks& Books() {
    static SuiteBooks books;
    if (books.made) return books;
    books.made = true;
    EXPECT_TRUE(readingscreen_support::WriteFourSampleBooks(books.folder.path(), books));
    books.reflow = books.folder.path() + "/reflow-book.drux";
    const std::wstring wide(books.reflow.begin(), books.reflow.end());
    EXPECT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), wide));
    return books;
}

// What the reading screen sends, in order.
struct ScreenMessages {
    ScreenMessages() {
        using S = app::ReadingScreenSender;
        MessageCentre::Subscribe<S, std::string>(this, app::BookTitleMessage,
                                                 [this](S&, const std::string& t) { titles.push_back(t); });
        MessageCentre::Subscribe<S, int32_t>(this, app::StrategyMessage,
                                             [this](S&, const int32_t& s) { strategies.push_back(s); });
        MessageCentre::Subscribe<S, bool>(this, app::StrategySwitchableMessage,
                                          [this](S&, const bool& s) { switchable.push_back(s); });
        MessageCentre::Subscribe<S, bool>(this, app::BarsVisibleMessage,
                                          [this](S&, const bool& b) { bars.push_back(b); });
        MessageCentre::Subscribe<S, bool>(this, app::BookmarkStateMessage,
                                          [this](S&, const bool& b) { bookmarks.push_back(b); });
        MessageCentre::Subscribe<S, double>(this, app::ReadingProgressMessage,
                                            [this](S&, const double& p) { progress.push_back(p); });
        MessageCentre::Subscribe<S, std::vector<std::string>>(
            this, app::ReadingPositionMessage,
            [this](S&, const std::vector<std::string>& texts) { positions.push_back(texts); });
    }
    ~ScreenMessages() {
        using S = app::ReadingScreenSender;
        MessageCentre::Unsubscribe<S, std::string>(this, app::BookTitleMessage);
        MessageCentre::Unsubscribe<S, int32_t>(this, app::StrategyMessage);
        MessageCentre::Unsubscribe<S, bool>(this, app::StrategySwitchableMessage);
        MessageCentre::Unsubscribe<S, bool>(this, app::BarsVisibleMessage);
        MessageCentre::Unsubscribe<S, bool>(this, app::BookmarkStateMessage);
        MessageCentre::Unsubscribe<S, double>(this, app::ReadingProgressMessage);
        MessageCentre::Unsubscribe<S, std::vector<std::string>>(this, app::ReadingPositionMessage);
    }
    size_t count() const {
        return titles.size() + strategies.size() + switchable.size() + bars.size() + bookmarks.size() +
               progress.size() + positions.size();
    }

    std::vector<std::string> titles;
    std::vector<int32_t> strategies;
    std::vector<bool> switchable, bars, bookmarks;
    std::vector<double> progress;
    std::vector<std::vector<std::string>> positions;
};

// Dark pixels of a picture: text and lines, not the page or its background.
struct Ink {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Pixel (x, y) of `image` read straight from its buffer (0xAARRGGBB): the
// screen's pictures are large and are scanned whole several times a test.
uint32_t WordAt(const plat::Image& image, int x, int y) {
    const uint8_t* row = image.pixels() + static_cast<size_t>(y) * static_cast<size_t>(image.stride());
    uint32_t word;
    std::memcpy(&word, row + 4 * static_cast<size_t>(x), 4);
    return word;
}

// Pixels darker than a level of lightness (96 of 255 by default).
// OnItsGround sets the level instead at the share 96 / 255 of the lightness
// most of the picture's pixels have, so that a pixel counts when dark text
// covers more than 62 % of it whatever the ground: on a grey ground a fixed
// level counts more of a thin glyph's anti-aliased edge than on white.
enum class InkLevel { Fixed, OnItsGround };

Ink InkOf(const plat::Image& image, InkLevel kind = InkLevel::Fixed) {
    Ink ink;
    const int width = image.pixelWidth();
    const auto lightness = [](uint32_t p) {
        return int((p >> 16) & 0xFF) * 299 + int((p >> 8) & 0xFF) * 587 + int(p & 0xFF) * 114;
    };
    int level = 96 * 1000;
    if (kind == InkLevel::OnItsGround) {
        std::vector<int> counts(256, 0);
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < width; ++x) ++counts[static_cast<size_t>(lightness(WordAt(image, x, y)) / 1000)];
        const int ground = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        level = (ground * 1000 + 999) * 96 / 255;
    }
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < width; ++x) {
            if (lightness(WordAt(image, x, y)) >= level) continue;
            ++ink.count;
            if (x < ink.left) ink.left = x;
            if (y < ink.top) ink.top = y;
            if (x > ink.right) ink.right = x;
            ink.bottom = y;
        }
    return ink;
}

// The application launched in the harness with the SDK started, and the
// reading screen of the book last opened.
class ReadingScreenTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit ReadingScreenTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        Books();
        // The services lectra registers before the launch: the library page
        // enters and opens books through them.
        app::shell::AppDelegate::RegisterPlatformServices();
        LaunchedApplicationTest::SetUp();
    }

    // Opens `path` from the launch page in a new home page: the open's code.
    int32_t Open(const std::string& path, const std::string& password = "") {
        auto open = application_->Launch()->OpenInHomePageAsync(path, password);
        EXPECT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
        const int32_t code = open.result();
        home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
        EXPECT_TRUE(home_);
        if (code == 0) {
            // The scene opens 0.3 s later; then the first page is drawn.
            EXPECT_TRUE(AdvanceUntil([&] { return PageShown(); })) << path;
            harness_.advance(plat::Seconds(1));
        }
        return code;
    }


    // Opens `path` as the library page does: the book entered in the library
    // from Documents, then the page's "openBook" with its name, posted with
    // the view's token to the launch page's web viewer.
    void OpenFromLibraryPage(const std::string& path) {
        auto launch = application_->Launch();
        auto* web = dynamic_cast<app::shell::WebViewerRenderer*>(launch->Viewer()->renderer());
        ASSERT_TRUE(web);
        auto view = std::dynamic_pointer_cast<plat::HeadlessWebView>(web->webView());
        ASSERT_TRUE(view);
        const std::string copy = plat::Sandbox::current().documents() + "/" + plat::fs::fileName(path);
        ASSERT_TRUE(plat::fs::copyFile(path, copy));
        const std::string name = app::LibraryService::FileNameWithoutExtension(copy);
        apptest::AwaitTask(harness_, app::LibraryService::Instance()->ImportBook(name, copy));
        const std::string body = R"({"command":"openBook","argument":")" + name + R"(","token":")" + web->token() +
                                 R"("})";
        ASSERT_TRUE(view->deliver(app::bridge::kBridgeHandlerName, body, view->url()));
        ASSERT_TRUE(AdvanceUntil([&] {
            home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
            return home_ && PageShown();
        })) << path;
        harness_.advance(plat::Seconds(1));
    }

    // The page the open book is at.
    int64_t ScenePage() const {
        auto position = plat::Dict::make();
        Screen()->scene()->getCurrentPosition(position);
        return position->get("page").toInt();
    }

    // The reading screen's view as the window shows it, without the home
    // page's bars.
    std::shared_ptr<const plat::Image> ScreenPicture() const {
        auto screen = Screen();
        if (!screen) return nullptr;
        return plat::Compositor::snapshot(*screen->view());
    }

    void OpensEachBookAsLectraReadDrawsIt();

    plat::Window& KeyWindow() { return *plat::Application::sharedApplication().keyWindow(); }
};
// lectra-read's picture of `book` on the profile's screen.
std::shared_ptr<const plat::Image> LectraReadPicture(const std::string& book, const plat::DeviceProfile& profile,
                                                     const std::string& folder) {
    const std::string out = folder + "/lectra-read.png";
    char view[64];
    std::snprintf(view, sizeof view, "%dx%d@%d", static_cast<int>(profile.screen.width),
                  static_cast<int>(profile.screen.height), static_cast<int>(profile.scale));
    const std::string command = std::string(LECTRA_READ_COMMAND) + " '" + book + "' --view " + view + " --home '" +
                                folder + "/read-home' -o '" + out + "' > /dev/null 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    return plat::Image::fromFile(out);
}

class ReadingScreenOnPhone : public ReadingScreenTest {
protected:
    ReadingScreenOnPhone() : ReadingScreenTest(plat::DeviceProfile::phone667()) {}
};

// Each book, opened from the library page, opens at its first page, drawn
// with the ink lectra-read draws for the same book on the same screen, and
// the home page hears its title (the file name for a book without one), its
// strategy and whether it switches.
void ReadingScreenTest::OpensEachBookAsLectraReadDrawsIt() {
    const SuiteBooks& books = Books();
    const struct {
        std::string path, title;
        int32_t strategy;
        bool switchable;  // a reflowed book answers that it can switch
    } cases[] = {
        {books.drux, "Sample", 0, false},
        {books.pdf, "pdf-book.pdf", 0, false},
        {books.txt, "text-book.txt", 1, true},
        {books.epub, "Engine Book", 1, true},
    };
    const plat::DeviceProfile& profile = plat::Device::profile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScreenMessages seen;
        OpenFromLibraryPage(c.path);
        ASSERT_TRUE(Screen());
        if (c.strategy == 0) { EXPECT_EQ(1, ScenePage()) << "a fixed-layout book opens at its page 1"; }
        EXPECT_EQ(std::vector<std::string>{c.title}, seen.titles);
        EXPECT_EQ(std::vector<int32_t>{c.strategy}, seen.strategies);
        EXPECT_EQ(std::vector<bool>{c.switchable}, seen.switchable);
        EXPECT_EQ(c.title, ReadingViewRenderer::LastTitle());

        auto shown = ScreenPicture();
        ASSERT_TRUE(shown);
        shown->writePng(harness_.outputFolder() + "/" + plat::fs::fileName(c.path) + ".png");
        auto expected = LectraReadPicture(c.path, profile, harness_.outputFolder());
        ASSERT_TRUE(expected);
        ASSERT_EQ(expected->pixelWidth(), shown->pixelWidth());
        ASSERT_EQ(expected->pixelHeight(), shown->pixelHeight());
        const Ink a = InkOf(*shown, InkLevel::OnItsGround), b = InkOf(*expected, InkLevel::OnItsGround);
        ASSERT_GT(b.count, 50);
        EXPECT_NEAR(a.count, b.count, b.count / 10 + 20);
        EXPECT_NEAR(a.left, b.left, 4);
        EXPECT_NEAR(a.top, b.top, 4);
        EXPECT_NEAR(a.right, b.right, 4);
        EXPECT_NEAR(a.bottom, b.bottom, 4);
        CloseHome();
    }
}

TEST_F(ReadingScreenTest, EachBookOpensAtItsFirstPageAsLectraReadDrawsIt) { OpensEachBookAsLectraReadDrawsIt(); }

TEST_F(ReadingScreenOnPhone, EachBookOpensAtItsFirstPageAsLectraReadDrawsIt) { OpensEachBookAsLectraReadDrawsIt(); }

// The colour of the pixel at (x, y) points of a picture at the screen's scale.
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const plat::Image& image, double x, double y) {
    const double scale = plat::Device::profile().scale;
    const uint32_t p = image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
int PixelsNear(const plat::Image& image, Rgb colour, int tolerance) {
    int count = 0;
    const int width = image.pixelWidth();
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = WordAt(image, x, y);
            Rgb c{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
            if (Near(c, colour, tolerance)) ++count;
        }
    return count;
}
std::string PositionText(const std::shared_ptr<plat::Dict>& position, const char* key) {
    return plat::str::toUtf8(position->get(key).toStr());
}

// An empty password opens without a key; the right one opens with it and
// marks the record protected; a wrong one answers the mapped code, and a
// scene open with it (the screen's delayed step) marks the record, leaves no
// scene behind, and every later operation does nothing.
TEST_F(ReadingScreenTest, PasswordsOpenWithAKeyOrLeaveNoScene) {
    const std::string locked = std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r4_aes_128.pdf";
    ASSERT_EQ(0, Open(Books().txt, ""));
    ASSERT_TRUE(Screen()->scene());
    EXPECT_EQ(0, Screen()->fileRecord().IsProtected);
    EXPECT_TRUE(Screen()->fileRecord().Password.empty());
    EXPECT_EQ(Books().txt, Screen()->fileRecord().Path);
    CloseHome();

    ASSERT_EQ(0, Open(locked, "user"));
    ASSERT_TRUE(Screen()->scene());
    EXPECT_EQ(1, Screen()->fileRecord().IsProtected);
    EXPECT_EQ("user", Screen()->fileRecord().Password.reveal());
    CloseHome();

    // No password for a book that needs one: the title step answers 2.
    EXPECT_EQ(2, Open(locked, ""));
    CloseHome();

    const size_t before = MessageCentre::subscriptionCount();
    EXPECT_EQ(4, Open(locked, "wrong"));
    auto screen = Screen();
    ASSERT_TRUE(screen);
    harness_.advance(plat::Seconds(1));
    EXPECT_FALSE(screen->scene()) << "nothing is opened after a failed title step";
    EXPECT_EQ(0, screen->fileRecord().IsProtected);
    // The delayed open with the wrong password.
    auto open = screen->OpenBookAfter();
    ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
    open.result();
    EXPECT_EQ(1, screen->fileRecord().IsProtected) << "set before the result is looked at";
    EXPECT_FALSE(screen->scene());
    EXPECT_FALSE(screen->sceneDelegate());
    EXPECT_FALSE(ActiveScene());
    EXPECT_FALSE(screen->busyIndicator()->isAnimating());

    {
        ScreenMessages seen;
        screen->ToggleBookmark();
        screen->SwitchStrategy();
        screen->GotoPercent(0.5);
        screen->GotoPercent(0.5);
        screen->SendPositionTexts();
        screen->SendBookmarkState();
        screen->ToggleNightMode();
        EXPECT_EQ("", screen->CurrentChapterText());
        EXPECT_EQ(0u, seen.count());
        // Without a scene the progress is 0.
        screen->UpdateProgress(nullptr);
        EXPECT_EQ(std::vector<double>{0.0}, seen.progress);
        EXPECT_EQ(1u, seen.count());
    }
    // The close only lets the subscriptions go.
    CloseHome();
    EXPECT_FALSE(Renderer());
    EXPECT_EQ(before, MessageCentre::subscriptionCount());
}

// The progress of a position: its percent, else one over its page count (0
// for a count of 0), else 0; nothing while the bars are hidden.
TEST_F(ReadingScreenTest, TheProgressOfAPositionAndNoneWhileTheBarsAreHidden) {
    ASSERT_EQ(0, Open(Books().txt));
    auto screen = Screen();
    const struct {
        const char* name;
        std::vector<std::pair<const char*, plat::Value>> entries;
        double progress;
    } cases[] = {
        {"percent", {{"percent", 0.5}, {"totalNumber", int64_t{4}}}, 0.5},
        {"count of 4", {{"totalNumber", int64_t{4}}}, 0.25},
        {"count of 0", {{"totalNumber", int64_t{0}}}, 0.0},
        {"neither", {}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto position = plat::Dict::make();
        for (const auto& [key, value] : c.entries) position->set(key, value);
        ScreenMessages seen;
        screen->UpdateProgress(position);
        ASSERT_EQ(1u, seen.progress.size());
        EXPECT_FLOAT_EQ(c.progress, seen.progress[0]);
        EXPECT_EQ(1u, seen.positions.size());
        // The home page's slider has given the report back, which arms the
        // screen for the reader's next jump.
        EXPECT_TRUE(screen->progressArmed());
    }
    ScreenMessages seen;
    screen->SetBarsVisible(false);
    auto position = plat::Dict::make();
    position->set("percent", 0.5);
    screen->UpdateProgress(position);
    screen->UpdateProgress(nullptr);
    EXPECT_EQ(std::vector<bool>{false}, seen.bars);
    EXPECT_TRUE(seen.progress.empty());
    EXPECT_TRUE(seen.positions.empty());
}

// The first percent after a progress report is the slider giving that
// report back: the home page's slider does so as it takes the report, so the
// reader's first drag after it jumps; a report nothing gave back leaves the
// next percent ignored.
TEST_F(ReadingScreenTest, TheFirstPercentAfterAProgressReportIsIgnored) {
    ASSERT_EQ(0, Open(Books().txt));
    auto screen = Screen();
    screen->UpdateProgress(nullptr);
    auto start = plat::Dict::make();
    screen->scene()->getCurrentPosition(start);
    auto slider = home_->FindByName<plat::Slider>("positionSlider");
    ASSERT_TRUE(slider);
    {
        ScreenMessages seen;
        slider->setValue(0.6f);
        slider->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        harness_.advance(plat::Seconds(1));
        auto after = plat::Dict::make();
        screen->scene()->getCurrentPosition(after);
        EXPECT_GT(after->get("percent").toDouble(), 0.4) << "the reader's first drag after the open is taken";
        EXPECT_EQ(std::vector<bool>{true}, seen.bars);
    }
    screen->GotoPercent(0.0);
    harness_.advance(plat::Seconds(1));
    screen->scene()->getCurrentPosition(start);

    // Without the home page's slider, the report comes back from nothing.
    MessageCentre::Unsubscribe<app::ReadingScreenSender, double>(home_.get(), app::ReadingProgressMessage);
    screen->UpdateProgress(nullptr);
    EXPECT_FALSE(screen->progressArmed());
    ScreenMessages seen;
    screen->GotoPercent(0.6);
    harness_.advance(plat::Seconds(1));
    auto after = plat::Dict::make();
    screen->scene()->getCurrentPosition(after);
    EXPECT_EQ(PositionText(start, "percent"), PositionText(after, "percent"));
    EXPECT_EQ(0u, seen.count());
    EXPECT_TRUE(screen->progressArmed());

    screen->GotoPercent(0.6);
    harness_.advance(plat::Seconds(1));
    screen->scene()->getCurrentPosition(after);
    EXPECT_GT(after->get("percent").toDouble(), 0.4);
    EXPECT_EQ(std::vector<bool>{true}, seen.bars);
    EXPECT_EQ(std::vector<bool>{false}, seen.bookmarks);
    ASSERT_EQ(1u, seen.positions.size());
    EXPECT_EQ(PositionText(after, "page"), seen.positions[0][2]);
}

// A percent the home page sends that is not one between 0 and 1 keeps each
// book on its pages, the percent it then reports between 0 and 1.
TEST_F(ReadingScreenTest, APercentOffTheBookKeepsItOnItsPages) {
    const double percents[] = {std::nan(""), -1, 1e300, INFINITY, -INFINITY, 1.5};
    for (const std::string& book : {Books().drux, Books().pdf, Books().txt, Books().epub}) {
        SCOPED_TRACE(book);
        ASSERT_EQ(0, Open(book));
        auto screen = Screen();
        for (double percent : percents) {
            SCOPED_TRACE(percent);
            screen->GotoPercent(percent);
            screen->GotoPercent(percent);
            harness_.advance(plat::Seconds(0.5));
            ASSERT_TRUE(screen->scene());
            auto at = plat::Dict::make();
            screen->scene()->getCurrentPosition(at);
            const double reached = at->get("percent").toDouble();
            EXPECT_TRUE(reached >= 0 && reached <= 1) << reached;
            EXPECT_GE(at->get("page").toInt(), 0);
            // An EPUB book still being laid out counts 0 pages.
            if (const int64_t count = at->get("totalNumber").toInt(); count > 0) {
                EXPECT_LE(at->get("page").toInt(), count);
            }
        }
        CloseHome();
    }
}

// Day: the page's background is (191, 190, 186) under dark text; night:
// text of that colour on (101, 81, 69).
TEST_F(ReadingScreenTest, NightModeColoursThePage) {
    ASSERT_EQ(0, Open(Books().txt));
    auto screen = Screen();
    const Rgb day{191, 190, 186}, night{101, 81, 69};
    auto picture = ScreenPicture();
    EXPECT_TRUE(Near(PixelAt(*picture, 4, 4), day, 2));
    EXPECT_GT(InkOf(*picture).count, 1000);

    screen->ToggleNightMode();
    EXPECT_TRUE(screen->nightMode());
    ASSERT_TRUE(AdvanceUntil([&] { return Near(PixelAt(*ScreenPicture(), 4, 4), night, 2); }, 5));
    picture = ScreenPicture();
    EXPECT_LT(PixelsNear(*picture, Rgb{0, 0, 0}, 40), 50) << "no black text on the dark page";
    EXPECT_GT(PixelsNear(*picture, day, 6), 1000) << "the text takes the light colour";

    screen->ToggleNightMode();
    ASSERT_TRUE(AdvanceUntil([&] { return Near(PixelAt(*ScreenPicture(), 4, 4), day, 2); }, 5));
    EXPECT_GT(InkOf(*ScreenPicture()).count, 1000);
}

// A turn by a tap at the page's side (as a key's is) leaves the bars up and
// tells them nothing: they follow the page all the same.
TEST_F(ReadingScreenTest, TheBarsFollowAPageTurnedWhileTheyAreUp) {
    ASSERT_EQ(0, Open(Books().drux));
    auto screen = Screen();
    ASSERT_TRUE(screen->barsVisible());
    ScreenMessages seen;
    plat::test::TouchDriver touch(harness_, KeyWindow());
    const plat::Size size = KeyWindow().bounds().size;
    touch.tap(plat::Point{size.width * 0.9, size.height / 2});
    ASSERT_TRUE(AdvanceUntil([&] { return !seen.positions.empty() && seen.positions.back()[2] == "2"; }, 10))
        << (seen.positions.empty() ? "nothing told" : seen.positions.back()[2]);
    EXPECT_TRUE(screen->barsVisible());
    EXPECT_TRUE(seen.bars.empty());
    ASSERT_FALSE(seen.progress.empty());
    EXPECT_NEAR(2.0 / 3.0, seen.progress.back(), 1e-6);
}

// A plain-text book with nothing to read opens to a page that says so, in
// ink over the day background, and tells the bars it holds no text.
TEST_F(ReadingScreenTest, ABookWithNothingToReadOpensToAPageThatSaysSo) {
    const std::string path = plat::Sandbox::current().tmp() + "/blank.txt";
    ASSERT_TRUE(plat::fs::writeAtomic(path, std::string(2000, '\0') + "\r\n \n"));
    auto open = application_->Launch()->OpenInHomePageAsync(path, "");
    ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
    ASSERT_EQ(0, open.result());
    home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
    auto screen = Screen();
    ASSERT_TRUE(AdvanceUntil([&] {
        return screen && screen->scene() && !(screen->busyIndicator() && screen->busyIndicator()->isAnimating());
    }));
    harness_.advance(plat::Seconds(1));
    EXPECT_FALSE(screen->scene()->holdsText());
    auto scene = ActiveScene();
    ASSERT_TRUE(scene);
    auto* notice = dynamic_cast<plat::Label*>(scene->getView()->viewWithTag(CMKScene::kNoTextNoticeTag));
    ASSERT_TRUE(notice);
    EXPECT_EQ(u"This book holds no text that can be shown.", notice->text());
    auto picture = ScreenPicture();
    EXPECT_TRUE(Near(PixelAt(*picture, 4, 200), Rgb{191, 190, 186}, 2));
    EXPECT_GT(InkOf(*picture).count, 200) << "the notice is drawn";
}

// A bookmark on the current page: added, reported, then taken away again.
TEST_F(ReadingScreenTest, TogglingTheBookmarkOfThePage) {
    ASSERT_EQ(0, Open(Books().pdf));
    auto screen = Screen();
    auto marks = [&] {
        auto list = screen->scene()->getBookMarks();
        return list ? list->size() : 0u;
    };
    ScreenMessages seen;
    screen->SendBookmarkState();
    EXPECT_EQ(std::vector<bool>{false}, seen.bookmarks);
    EXPECT_EQ(0u, marks());
    screen->ToggleBookmark();
    EXPECT_EQ(1u, marks());
    screen->SendBookmarkState();
    screen->ToggleBookmark();
    EXPECT_EQ(0u, marks());
    screen->SendBookmarkState();
    EXPECT_EQ((std::vector<bool>{false, true, true, false, false}), seen.bookmarks);

    // With a bookmark on an earlier page, the one taken away is the current
    // page's, not the first of the list.
    auto go = [&](int64_t page) {
        auto position = plat::Dict::make();
        position->set("page", page);
        screen->scene()->gotoPosition(position);
    };
    ASSERT_TRUE(screen->scene()->addBookMark());
    go(2);
    screen->ToggleBookmark();
    ASSERT_EQ(2u, marks());
    screen->ToggleBookmark();
    auto left = screen->scene()->getBookMarks();
    ASSERT_TRUE(left);
    ASSERT_EQ(1u, left->size());
    EXPECT_EQ(1, left->at(0).dict()->get("pageNo").toInt());
}

// A DRUX book with both strategies switches between its fixed pages and its
// reflowed text; each switch reports the strategy it is in (the first open
// reports the one the restored state chose).
TEST_F(ReadingScreenOnPhone, SwitchingTheStrategyOfADruxBookWithBoth) {
    ScreenMessages seen;
    ASSERT_EQ(0, Open(Books().reflow));
    auto screen = Screen();
    const int32_t first = screen->scene()->getDocStrategy();
    const int32_t other = first == 1 ? 0 : 1;
    EXPECT_EQ(std::vector<int32_t>{first}, seen.strategies);
    EXPECT_EQ(std::vector<bool>{true}, seen.switchable);

    screen->SwitchStrategy();
    harness_.advance(plat::Seconds(1));
    EXPECT_EQ(other, screen->scene()->getDocStrategy());
    screen->SwitchStrategy();
    harness_.advance(plat::Seconds(1));
    EXPECT_EQ(first, screen->scene()->getDocStrategy());
    EXPECT_EQ((std::vector<int32_t>{first, other, first}), seen.strategies);
    EXPECT_EQ((std::vector<bool>{true, true, true}), seen.switchable);
    EXPECT_LE(2u, seen.positions.size()) << "the bars follow each switch";
}

// A fresh home reads at full brightness; a swipe down to 0.6 is kept, and the
// next open of a book lays an overlay of alpha 0.4 over its page.
TEST_F(ReadingScreenTest, TheBrightnessSetBySwipeIsKeptAcrossAClose) {
    EXPECT_EQ(1.0, ReadingViewController::StoredLightDegree());
    ASSERT_EQ(0, Open(Books().txt));
    const Rgb day{191, 190, 186};
    EXPECT_TRUE(Near(PixelAt(*ScreenPicture(), 4, 4), day, 2));
    ASSERT_TRUE(ActiveScene()->backgroundView());
    EXPECT_NEAR(0.0, ActiveScene()->backgroundView()->backgroundColor().alpha, 1e-6);

    // 205 points down a 1024-point screen: 1 - 410/1024.
    const double height = plat::Device::profile().screen.height;
    plat::test::TouchDriver(harness_, KeyWindow()).drag(plat::Point(400, 300), plat::Point(400, 505));
    harness_.advance(plat::Seconds(1));
    const double degree = 1 - 410 / height;
    EXPECT_NEAR(degree, ReadingViewController::StoredLightDegree(), 1e-4);
    CloseHome();

    ASSERT_EQ(0, Open(Books().txt));
    EXPECT_NEAR(1 - degree, ActiveScene()->backgroundView()->backgroundColor().alpha, 1e-4);
    const Rgb dimmed{static_cast<int>(191 * degree), static_cast<int>(190 * degree), static_cast<int>(186 * degree)};
    EXPECT_TRUE(Near(PixelAt(*ScreenPicture(), 4, 4), dimmed, 2));
}

// What the brightness file holds is read with care: a damaged file, or a
// value outside 0 to 1, reads as full brightness and is never stored.
TEST_F(ReadingScreenTest, TheStoredBrightnessOfADamagedFileIsFull) {
    const std::string file = plat::Sandbox::current().library() + "/ReaderSettings.plist";
    for (const char* bytes : {"not a list", "<plist><dict><key>LightDegree</key><string>x</string></dict></plist>",
                              "<plist><dict><key>LightDegree</key><real>7</real></dict></plist>"}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(plat::fs::writeAtomic(file, bytes));
        EXPECT_EQ(1.0, ReadingViewController::StoredLightDegree());
    }
    EXPECT_FALSE(ReadingViewController::StoreLightDegree(-0.5));
    EXPECT_TRUE(ReadingViewController::StoreLightDegree(0.25));
    EXPECT_EQ(0.25, ReadingViewController::StoredLightDegree());
}

// The renderer's codes for the shared logic, and the screen it made going
// with the home page that holds it.
TEST_F(ReadingScreenTest, TheRendererMapsTheOpenCodesAndLetsItsScreenGoWithThePage) {
    const std::pair<int32_t, int32_t> codes[] = {{0, 0}, {1, 4}, {2, 2}, {3, 3}, {4, 5}, {100, 5}, {-1, 5}};
    for (const auto& [result, code] : codes) EXPECT_EQ(code, ReadingViewRenderer::MapOpenResult(result)) << result;

    ASSERT_EQ(0, Open(Books().epub));
    std::weak_ptr<ReadingViewController> screen = Screen();
    ASSERT_TRUE(ActiveScene());
    EXPECT_TRUE(Screen()->view()->superview());
    // The screen's own parts: its background, the busy indicator centred
    // (stopped once the book is shown), the companion handed over, and the
    // record's opening time.
    EXPECT_TRUE(Near(Rgb{static_cast<int>(Screen()->view()->backgroundColor().red * 255 + 0.5),
                         static_cast<int>(Screen()->view()->backgroundColor().green * 255 + 0.5),
                         static_cast<int>(Screen()->view()->backgroundColor().blue * 255 + 0.5)},
                     Rgb{111, 113, 120}, 0));
    auto busy = Screen()->busyIndicator();
    EXPECT_EQ(plat::Rect(768 / 2 - 15, 1024 / 2 - 15, 30, 30), busy->frame());
    EXPECT_EQ(45u, busy->autoresizingMask());
    EXPECT_TRUE(busy->hidesWhenStopped());
    EXPECT_FALSE(busy->isAnimating());
    EXPECT_TRUE(app::ReadingCompanion::Current());
    const std::string opened = Screen()->fileRecord().OpenedAt;
    EXPECT_EQ(19u, opened.size()) << opened;
    EXPECT_EQ("2026-01-01 08:00:", opened.substr(0, 17)) << "local time, a blank between date and time";
    CloseHome();
    EXPECT_FALSE(screen.lock()) << "the screen went with its page";
    EXPECT_FALSE(ActiveScene());
    EXPECT_FALSE(app::ReadingCompanion::Current());
}

}  // namespace readingscreen_test
