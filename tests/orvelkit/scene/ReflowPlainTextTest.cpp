// A plain-text book read on a phone through the reflow view, the page
// controller and the plain-text engine, turned by a finger: what the screen
// shows after each flick is the engine's own picture of that page.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "../TXTTestSupport.h"
#include "DocControllerTestSupport.h"
#include "views/CMKReadingReflowDocView.h"
#include "testkit/TouchDriver.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace {

TEST(ReflowDocViewPlainText, ThreeFlicksForwardAndOneBackShowPagesTwoThreeFourAndThree) {
    txttest::TxtSession session(plat::DeviceProfile::phone667());
    auto engine = session.Open(txttest::TxtFixture("river-utf8.txt"));
    // The pages as the engine lays them out for the whole screen.
    const auto pages = txttest::TxtPagesForward(*engine, 6);
    ASSERT_GE(pages.size(), 5u);

    auto& harness = session.harness;
    const plat::Rect frame(0, 0, 375, 667);
    auto scene = std::make_shared<scenetest::FakeScene>();
    scene->engine = engine;
    auto view = std::make_shared<CMKReadingReflowDocView>(frame);
    auto controller = CMKDocController::create();
    scenetest::PlaceReadingView(scene, view, controller, harness.window(), CMKDocEngine::kDocTypeTXT);
    view->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(controller));
    view->setLayout(0);
    controller->setCanDragPage();
    controller->drawPageImage();

    // The prepared next group has its picture before the finger moves.
    auto nextReady = [&] {
        auto next = view->getNextPageView();
        return next && next->imageViewLeft() && next->imageViewLeft()->hasImage();
    };
    auto previousReady = [&] {
        auto previous = view->getPreviousPageView();
        return previous && previous->imageViewLeft() && previous->imageViewLeft()->hasImage();
    };
    plat::test::TouchDriver touch(harness, *harness.window());
    struct Step {
        bool forward;
        size_t page;  // index into `pages`
    };
    for (const auto& step : {Step{true, 1}, Step{true, 2}, Step{true, 3}, Step{false, 2}}) {
        SCOPED_TRACE(std::string(step.forward ? "forward to page " : "back to page ") +
                     std::to_string(step.page + 1));
        const size_t from = step.forward ? step.page - 1 : step.page + 1;
        ASSERT_TRUE(harness.runUntil([&] { return nextReady() && (from == 0 || previousReady()); },
                                     plat::Seconds(10)));
        if (step.forward)
            touch.flick(plat::Point(300, 330), plat::Point(120, 330));
        else
            touch.flick(plat::Point(80, 330), plat::Point(260, 330));
        harness.advance(plat::Seconds(1));
        harness.settle();
        auto current = view->getCurrentReadingPageView();
        ASSERT_TRUE(current);
        auto data = current->imageViewLeft()->docPageData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->nPageNumber(), pages[step.page]->startOffset());
        EXPECT_EQ(view->contentOffset(), plat::Point(0, 0));
        EXPECT_EQ(current->frame(), frame);

        EXPECT_FALSE(harness.snap("reflow-plain-text-" + std::to_string(step.page + 1)).empty());
        auto screen = plat::Compositor::snapshot(*harness.window());
        auto own = engine->getPageImage(pages[step.page]);
        ASSERT_TRUE(screen && own);
        ASSERT_EQ(screen->pixelWidth(), own->pixelWidth());
        ASSERT_EQ(screen->pixelHeight(), own->pixelHeight());
        const auto seen = scenetest::CompareScreen(*screen, *own);
        EXPECT_GT(seen.ink, 100) << "the page has text";
        EXPECT_EQ(seen.differ, 0) << "the screen shows the page as the engine draws it";
        // And not the page before or after it.
        const auto other = scenetest::CompareScreen(*screen, *engine->getPageImage(pages[step.page + 1]));
        EXPECT_GT(other.differ, 100);
    }
    view->teardown();
    controller->teardown();
    engine->closeBook();
}

}  // namespace
