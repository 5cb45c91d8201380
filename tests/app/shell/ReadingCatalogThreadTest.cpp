// A plain-text book's contents generated on the engine's outline thread while
// the main thread reloads the list and the reader closes the contents
// screen: the reports reach the screen on the main thread only, and the
// generation ends with every chapter listed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ReadingScreenHarness.h"
#include "core/Files.h"
#include "core/Notify.h"
#include "core/Runtime.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingCatalogViewController.h"
#include "shell/ReadingContentsViewController.h"
#include "shell/ReadingViewController.h"

namespace readingcatalogthread_test {
namespace {

using app::shell::ReadingCatalogViewController;

constexpr int kLargeBookChapters = 1500;

// A large plain-text book: kLargeBookChapters headings the engine finds,
// each over a few paragraphs, so that the build reports its progress many
// times (once every 20 headings).
std::string LargeChapterBook() {
    std::string text;
    for (int chapter = 1; chapter <= kLargeBookChapters; ++chapter) {
        text += "第" + std::to_string(chapter) + "章 潮汐\n";
        for (int line = 0; line < 8; ++line)
            text += "潮水每天两次涨落，守灯人在本子上记下时刻和高度，一页接着一页，一年接着一年。\n";
    }
    return text;
}

class CatalogGenerationThreadTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    CatalogGenerationThreadTest() : LaunchedApplicationTest(plat::DeviceProfile::tablet()) {}

    void SetUp() override {
        book_ = folder_.path() + "/large.txt";
        ASSERT_TRUE(plat::fs::writeAtomic(book_, LargeChapterBook()));
        app::shell::AppDelegate::RegisterPlatformServices();
        LaunchedApplicationTest::SetUp();
    }

    plat::fs::TempFolder folder_{"lectra-catalog-thread-"};
    std::string book_;
};

TEST_F(CatalogGenerationThreadTest, ReportsReachTheListWhileMainReloadsItAndTheScreenCloses) {
    auto open = application_->Launch()->OpenInHomePageAsync(book_, "");
    ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }, 60));
    ASSERT_EQ(0, open.result());
    home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
    ASSERT_TRUE(home_);
    ASSERT_TRUE(AdvanceUntil([&] { return PageShown(); }, 60));
    auto screen = Screen();
    ASSERT_TRUE(screen);

    home_->OnAction2(nullptr);
    harness_.advance(plat::Seconds(0.5));
    auto contents = screen->contentsScreen();
    ASSERT_TRUE(contents);
    auto* catalogue = dynamic_cast<ReadingCatalogViewController*>(contents->catalogueNav()->topViewController());
    ASSERT_TRUE(catalogue);

    // Every report the screen hears, counted where it is handled.
    int reports = 0;
    bool offMain = false;
    plat::ObserverToken counter(plat::NotificationCenter::defaultCenter().addObserver(
        std::string(ReadingCatalogViewController::kProgressNotification), nullptr, [&](const plat::Notification&) {
            ++reports;
            if (!plat::MainLoop::main().isMainThread()) offMain = true;
        }));

    catalogue->GenerateButton->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    ASSERT_EQ(ReadingCatalogViewController::kGenerating, catalogue->GenerateState);
    // The main thread runs what is posted to it and reloads the list, not
    // waiting for the build; after a few reports the reader closes the
    // contents screen, and the build goes on to its end.
    bool closed = false;
    double lastProgress = 0;
    bool progressOrdered = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (catalogue->GenerateState == ReadingCatalogViewController::kGenerating &&
           std::chrono::steady_clock::now() < limit) {
        plat::MainLoop::main().runPending();
        catalogue->TableView->reloadData();
        if (catalogue->Progress < lastProgress) progressOrdered = false;
        lastProgress = catalogue->Progress;
        if (!closed && reports >= 3) {
            contents->DismissContents();
            closed = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    harness_.settle();
    plat::MainLoop::main().runPending();
    EXPECT_TRUE(closed) << "the build ended before three reports";
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(progressOrdered);
    EXPECT_GE(reports, kLargeBookChapters / 20 - 1);
    EXPECT_EQ(ReadingCatalogViewController::kGenerated, catalogue->GenerateState);
    EXPECT_EQ(static_cast<size_t>(kLargeBookChapters), catalogue->OutlineCount());
    EXPECT_EQ(kLargeBookChapters, catalogue->TableView->numberOfRowsInSection(0));
    EXPECT_FALSE(catalogue->ClearButton->isHidden());
    EXPECT_EQ(nullptr, screen->presentedViewController());
}

}  // namespace
}  // namespace readingcatalogthread_test
