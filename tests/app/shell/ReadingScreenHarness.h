// The application as it launches, headless, with the reading SDK started,
// for the suites of the reading screen: a fixture that launches the
// application delegate (its record store started) on a device profile,
// finds the reading screen of the home page a book was opened in, and
// closes that home page again, the screen's close (its saves) run to its
// end. A suite's SetUp writes its books, then calls this SetUp.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "director/CMKDirector.h"
#include "views/CMKDocPageGroupView.h"
#include "views/CMKDocPageView.h"
#include "views/CMKDocView.h"
#include "scene/CMKScene.h"
#include "app/shared/AppTestSupport.h"
#include "core/Device.h"
#include "core/Files.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shared/MainApplication.h"
#include "shared/ReadingView.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingContentsViewController.h"
#include "shell/ReadingViewController.h"
#include "shell/ReadingViewRenderer.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "tk/Application.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace readingscreen_support {

// The main job's sample books, written by the build's generators: the DRUX
// book from lectra-render's plain-text sample, the PDF book from
// lectra-read's description. Each answers whether the generator succeeded.
inline bool WriteSampleDruxBook(const std::string& path) {
    return std::system((std::string(LECTRA_DRUXGEN_COMMAND) + " '" + LECTRA_RENDER_SAMPLES + "/sample-book.txt' '" +
                        path + "' > /dev/null")
                           .c_str()) == 0;
}
inline bool WriteSamplePdfBook(const std::string& path) {
    return std::system((std::string(LECTRA_PDFGEN_COMMAND) + " '" + LECTRA_READ_SAMPLES + "/sample-book.pdfgen' '" +
                        path + "' > /dev/null")
                           .c_str()) == 0;
}

// One book of each kind the suites open, written into `folder` under fixed
// names: the two generated samples, lectra-read's plain text and the EPUB
// fixture. Answers whether all four were written.
struct SampleBookPaths {
    std::string drux, pdf, txt, epub;
};
inline bool WriteFourSampleBooks(const std::string& folder, SampleBookPaths& books) {
    books.drux = folder + "/drux-book.drux";
    books.pdf = folder + "/pdf-book.pdf";
    books.txt = folder + "/text-book.txt";
    books.epub = folder + "/epub-book.epub";
    const bool drux = WriteSampleDruxBook(books.drux);
    const bool pdf = WriteSamplePdfBook(books.pdf);
    const bool txt = plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt", books.txt);
    const bool epub = plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub", books.epub);
    return drux && pdf && txt && epub;
}

// The key window as it shows now, written as the PNG `path` and read back.
inline std::shared_ptr<const plat::Image> WindowPicture(const std::string& path) {
    auto shot = plat::Compositor::snapshot(*plat::Application::sharedApplication().keyWindow());
    if (!shot || !shot->writePng(path)) return nullptr;
    return plat::Image::fromFile(path);
}

// The pixels of `image`, a picture of the window, within `box`, a rectangle
// of `view`, that are near `colour`, counted.
inline int PixelsNear(const plat::Image& image, const plat::View& view, plat::Rect box, uint32_t colour,
                      int tolerance) {
    const plat::Rect inWindow = view.convertRectToView(box, nullptr);
    const double scale = image.pixelWidth() / plat::Device::screenBounds().size.width;
    int count = 0;
    for (int y = static_cast<int>(inWindow.minY() * scale); y < static_cast<int>(inWindow.maxY() * scale); ++y)
        for (int x = static_cast<int>(inWindow.minX() * scale); x < static_cast<int>(inWindow.maxX() * scale); ++x)
            if (plat::test::ColorNear(image.pixel(x, y), colour, tolerance)) ++count;
    return count;
}

class LaunchedApplicationTest : public ::testing::Test {
protected:
    explicit LaunchedApplicationTest(plat::DeviceProfile profile)
        : harness_(Options(std::move(profile))), sdk_(LECTRA_BUILD_RESOURCES) {}

    static plat::test::HarnessOptions Options(plat::DeviceProfile profile) {
        plat::test::HarnessOptions options;
        options.profile = std::move(profile);
        return options;
    }

    void SetUp() override {
        ASSERT_TRUE(sdk_.started()) << sdk_.error();
        ASSERT_TRUE(delegate_.applicationDidFinishLaunchingWithOptions(plat::Dict()));
        apptest::AwaitTask(harness_, *delegate_.StoresStart());
        application_ = std::dynamic_pointer_cast<app::MainApplication>(plat::tk::Application::Current());
        ASSERT_TRUE(application_);
    }

    void TearDown() override {
        CloseHome();
        delegate_.applicationWillTerminate();
    }

    // Advances the loop clock in small steps until `done` (at most `seconds`).
    bool AdvanceUntil(const std::function<bool()>& done, double seconds = 20) {
        for (double waited = 0; waited < seconds; waited += 0.1) {
            if (done()) return true;
            harness_.advance(plat::Seconds(0.1));
        }
        return done();
    }

    // The reading screen's renderer and controller on the home page.
    app::shell::ReadingViewRenderer* Renderer() const {
        auto view = home_ ? home_->FindByName<app::ReadingView>("readingView") : nullptr;
        return view ? dynamic_cast<app::shell::ReadingViewRenderer*>(view->renderer()) : nullptr;
    }
    std::shared_ptr<app::shell::ReadingViewController> Screen() const {
        auto* renderer = Renderer();
        return renderer ? renderer->Controller() : nullptr;
    }

    static std::shared_ptr<CMKScene> ActiveScene() {
        auto director = CMKDirector::existingDirector();
        return director ? director->getActiveScene() : nullptr;
    }

    // Whether the active scene shows its current page drawn.
    static bool PageShown() {
        auto scene = ActiveScene();
        auto view = scene ? scene->getActiveDocView() : nullptr;
        auto group = view ? view->getCurrentReadingPageView() : nullptr;
        auto cell = group ? group->imageViewLeft() : nullptr;
        return cell && cell->docPageData() && cell->hasImage();
    }

    // Opens `path` from the launch page in a home page, as the library's
    // "openBook" does, and waits for its first page to show.
    std::shared_ptr<app::shell::ReadingViewController> OpenInHomePage(const std::string& path) {
        auto open = application_->Launch()->OpenInHomePageAsync(path, "");
        EXPECT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
        EXPECT_EQ(open.result(), 0);
        home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
        auto screen = Screen();
        EXPECT_TRUE(AdvanceUntil([&] { return screen && screen->scene() && PageShown(); }));
        harness_.advance(plat::Seconds(1));
        return screen;
    }

    // Opens `path` in a new home page, closing the one open, and waits for
    // its first page to show.
    void OpenBook(const std::string& path) {
        CloseHome();
        auto open = application_->Launch()->OpenInHomePageAsync(path, "");
        ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
        ASSERT_EQ(0, open.result()) << path;
        home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
        ASSERT_TRUE(home_);
        ASSERT_TRUE(AdvanceUntil([&] { return PageShown(); })) << path;
        harness_.advance(plat::Seconds(1));
    }

    // The home page's contents button, then the contents screen it showed.
    std::shared_ptr<app::shell::ReadingContentsViewController> ShowContents() {
        home_->OnAction2(nullptr);
        harness_.advance(plat::Seconds(0.5));
        return Screen() ? Screen()->contentsScreen() : nullptr;
    }

    // Closes the home page; its reading screen saves the reading state and
    // then lets its scene go.
    void CloseHome() {
        if (!home_) return;
        auto screen = Screen();
        auto close = home_->OnClose(nullptr);
        AdvanceUntil([&] { return close.isReady(); });
        home_.reset();
        AdvanceUntil([&] { return !screen || !screen->scene(); });
        harness_.advance(plat::Seconds(0.5));
    }

    plat::test::Harness harness_;
    testsupport::StartedSdk sdk_;
    app::shell::AppDelegate delegate_;
    std::shared_ptr<app::MainApplication> application_;
    std::shared_ptr<app::HomePage> home_;
};

}  // namespace readingscreen_support
