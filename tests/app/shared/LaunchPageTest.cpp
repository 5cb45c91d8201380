// The launch page's home pages: each open event stacks a fresh one, and a
// book opened in one completes with the code of its reading view's open,
// after the push and the open: 4 without an open handler, the handler's
// code with one, 5 when no page could be pushed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shared/MainApplication.h"
#include "shared/ReadingView.h"
#include "testkit/Harness.h"
#include "tk/Element.h"
#include "tk/Page.h"

namespace launchpage_test {

using app::HomePage;
using app::LaunchPage;

// What the reading screen's renderer does: it installs the open handler on
// the reading view it gets. The handler answers `code` and notes what it
// was asked and whether its home page was then the top page, pushed to the
// end of its transition.
struct OpenLog {
    int32_t code = 0;
    std::vector<std::string> opens;
    std::thread::id openedOn;
};

OpenLog& Log() {
    static OpenLog log;
    return log;
}

class OpeningRenderer : public plat::tk::Renderer {
protected:
    void OnElementChanged(std::shared_ptr<plat::tk::Element>, std::shared_ptr<plat::tk::Element> element) override {
        auto view = std::dynamic_pointer_cast<app::ReadingView>(element);
        if (!view) return;
        std::weak_ptr<app::ReadingView> weak = view;
        view->SetOpenHandler([weak](const std::string& path, const std::string& option) {
            auto application = plat::tk::Application::Current();
            auto top = application->navigation()->NavigationStack().back();
            auto home = std::dynamic_pointer_cast<HomePage>(top);
            bool onTop = home && home->FindByName<app::ReadingView>("readingView") == weak.lock();
            Log().opens.push_back(path + "|" + option + (onTop ? " on top" : " not on top"));
            Log().openedOn = std::this_thread::get_id();
            return Log().code;
        });
    }
};

struct LaunchFixture {
    plat::test::Harness h;
    std::shared_ptr<app::MainApplication> application = std::make_shared<app::MainApplication>("startup");
    std::shared_ptr<LaunchPage> launch = application->Launch();

    LaunchFixture() {
        Log() = OpenLog();
        plat::tk::ApplicationDelegate delegate;
        delegate.LoadApplication(application);
    }
    const std::vector<std::shared_ptr<plat::tk::Page>>& stack() const {
        return launch->navigation()->NavigationStack();
    }
    void endTransition() { h.advance(plat::Seconds(plat::tk::Navigation::kTransition + 0.01)); }
};

TEST(LaunchPageHome, EachOpenEventStacksAFreshHomePage) {
    LaunchFixture f;
    ASSERT_EQ(f.stack().size(), 1u);
    std::vector<std::shared_ptr<plat::tk::Page>> seen;
    for (size_t n = 1; n <= 3; ++n) {
        auto open = f.launch->OnOpenHome(nullptr);
        ASSERT_EQ(f.stack().size(), n + 1);
        auto home = std::dynamic_pointer_cast<HomePage>(f.stack().back());
        ASSERT_TRUE(home);
        EXPECT_FALSE(home->openedPath());
        for (const auto& earlier : seen) EXPECT_NE(earlier, home);
        seen.push_back(home);
        // The event ends with the push's animation.
        EXPECT_FALSE(open.isReady());
        f.endTransition();
        ASSERT_TRUE(open.isReady());
        open.result();
    }
    EXPECT_EQ(f.stack().front(), f.launch);

    // Two events at once still give two pages.
    auto first = f.launch->OnOpenHome(nullptr);
    auto second = f.launch->OnOpenHome(nullptr);
    EXPECT_EQ(f.stack().size(), 6u);
    f.endTransition();
    EXPECT_TRUE(first.isReady() && second.isReady());
}

TEST(LaunchPageHome, AnOpenWithoutAHandlerCompletesWithFourAfterThePushAndTheOpen) {
    LaunchFixture f;
    auto open = f.launch->OpenInHomePageAsync("/books/a.epub", "option");
    // Queued for the main thread: nothing is pushed during the call.
    EXPECT_FALSE(open.isReady());
    EXPECT_EQ(f.stack().size(), 1u);
    f.h.settle();
    ASSERT_EQ(f.stack().size(), 2u);
    auto home = std::dynamic_pointer_cast<HomePage>(f.stack().back());
    ASSERT_TRUE(home);
    // The book opens once the push has ended, not before.
    EXPECT_FALSE(open.isReady());
    EXPECT_FALSE(home->openedPath());
    f.endTransition();
    ASSERT_TRUE(open.isReady());
    EXPECT_EQ(open.result(), app::ReadingView::kNoOpenHandler);
    EXPECT_EQ(home->openedPath(), std::string("/books/a.epub"));
}

TEST(LaunchPageHome, AnOpenCompletesWithTheHandlersCode) {
    LaunchFixture f;
    plat::tk::Renderers::add<app::ReadingView, OpeningRenderer>();
    int n = 0;
    for (int32_t code : {0, 1, 2, 4, 5, -1}) {
        SCOPED_TRACE(code);
        Log().code = code;
        const std::string path = "/books/b" + std::to_string(++n) + ".drux";
        auto open = f.launch->OpenInHomePageAsync(path, "the option");
        f.h.settle();
        EXPECT_TRUE(Log().opens.empty());
        f.endTransition();
        ASSERT_TRUE(open.isReady());
        EXPECT_EQ(open.result(), code);
        EXPECT_EQ(Log().opens, std::vector<std::string>{path + "|the option on top"});
        Log().opens.clear();
    }
    // Every open stacked its own page.
    EXPECT_EQ(f.stack().size(), 7u);

    // The presenting page's open ends with the same open.
    Log().code = 0;
    auto shown = f.launch->OpenAsync("/books/c.pdf", "");
    f.h.settle();
    f.endTransition();
    ASSERT_TRUE(shown.isReady());
    shown.result();
    EXPECT_EQ(Log().opens, std::vector<std::string>{"/books/c.pdf| on top"});
}

// An open asked for on another thread: the page is made, pushed and opened
// on the main thread all the same (this runs under ThreadSanitizer in CI).
TEST(LaunchPageHome, AnOpenFromAnotherThreadRunsOnTheMainThread) {
    LaunchFixture f;
    plat::tk::Renderers::add<app::ReadingView, OpeningRenderer>();
    Log().code = 2;
    const auto mainThread = std::this_thread::get_id();
    plat::Task<int32_t> open;
    std::thread caller([&] { open = f.launch->OpenInHomePageAsync("/books/d.epub", "x"); });
    caller.join();
    EXPECT_FALSE(open.isReady());
    EXPECT_EQ(f.stack().size(), 1u);
    f.h.settle();
    ASSERT_EQ(f.stack().size(), 2u);
    f.endTransition();
    ASSERT_TRUE(open.isReady());
    EXPECT_EQ(open.result(), 2);
    EXPECT_EQ(Log().opens, std::vector<std::string>{"/books/d.epub|x on top"});
    EXPECT_EQ(Log().openedOn, mainThread);
}

TEST(LaunchPageHome, ALaunchPageWithoutANavigationAnswersFiveAndPushesNothing) {
    plat::test::Harness h;
    auto launch = std::make_shared<LaunchPage>();
    auto open = launch->OpenInHomePageAsync("/books/a.epub", "");
    h.advance(plat::Seconds(1));
    ASSERT_TRUE(open.isReady());
    EXPECT_EQ(open.result(), 5);
    EXPECT_FALSE(launch->navigation());

    auto event = launch->OnOpenHome(nullptr);
    ASSERT_TRUE(event.isReady());
    event.result();
}

}  // namespace launchpage_test
