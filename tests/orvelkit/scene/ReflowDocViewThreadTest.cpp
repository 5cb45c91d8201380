// The reflow view turned quickly while its neighbours are prepared on the
// loading queue and the controller draws on its own worker (run under
// ThreadSanitizer too): no view is touched off main (the platform's
// main-thread checks are on), and once the work has settled every group
// shows the picture of its own page.
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include "DocControllerTestSupport.h"
#include "views/CMKReadingReflowDocView.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"

namespace {

plat::test::HarnessOptions ReflowThreadsOptions() {
    plat::test::HarnessOptions options;
    options.profile = plat::DeviceProfile::phone568();
    return options;
}

// A reflow view on a phone over a forty-page book whose pages take a
// moment to draw off main, its first page drawn.
struct ReflowThreadsStage {
    ReflowThreadsStage() : harness(ReflowThreadsOptions()) {
        const plat::Rect frame(0, 0, 320, 568);
        scene = std::make_shared<scenetest::FakeScene>();
        engine = std::make_shared<scenetest::FakeEngine>(CMKDocEngine::kDocTypeTXT, 40, false);
        // Slow enough that main's work and the preparations overlap.
        engine->onRender = [](const std::shared_ptr<CMKDocPageData>&) {
            if (!plat::MainLoop::main().isMainThread()) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        };
        scene->engine = engine;
        view = std::make_shared<CMKReadingReflowDocView>(frame);
        controller = scenetest::RecordingController::make();
        scenetest::PlaceReadingView(scene, view, controller, harness.window(), CMKDocEngine::kDocTypeTXT);
        view->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(controller));
        view->setLayout(0);
        controller->setCanDragPage();
        controller->drawPageImage();
    }
    ~ReflowThreadsStage() {
        view->teardown();
        controller->teardown();
    }
    // Waits until the next group (and the previous one unless at the first
    // page) has its picture.
    bool neighboursDrawn(bool firstPage = false) {
        return harness.runUntil(
            [&] {
                auto next = view->getNextPageView();
                auto previous = view->getPreviousPageView();
                return next && next->imageViewLeft()->hasImage() &&
                       (firstPage || (previous && previous->imageViewLeft()->hasImage()));
            },
            plat::Seconds(10));
    }
    // Each group shows the picture of the page its page data name; answers
    // the current page.
    int64_t expectEveryGroupShowsItsOwnPage() {
        int64_t page = 0;
        EXPECT_TRUE(view->getCurrentReadingPageView() && view->getNextPageView());
        for (const auto& group : {view->getCurrentReadingPageView(), view->getNextPageView(), view->getPreviousPageView()}) {
            if (!group) continue;
            auto cell = group->imageViewLeft();
            EXPECT_TRUE(cell->docPageData() && cell->hasImage());
            if (!cell->docPageData() || !cell->hasImage()) continue;
            EXPECT_EQ(cell->image()->pixel(2, 2), scenetest::PagePixel(cell->docPageData()->nPageNumber()));
            if (group == view->getCurrentReadingPageView()) page = cell->docPageData()->nPageNumber();
        }
        return page;
    }
    plat::test::Harness harness;
    std::shared_ptr<scenetest::FakeScene> scene;
    std::shared_ptr<scenetest::FakeEngine> engine;
    std::shared_ptr<CMKReadingReflowDocView> view;
    std::shared_ptr<scenetest::RecordingController> controller;
};

// Flicks by a finger: the harness lets the queues finish between a finger's
// events, so every flick finds its neighbour prepared and turns.
TEST(ReflowDocViewThreads, TwentyFlicksTurnTwentyPagesAndEveryGroupShowsItsOwnPage) {
    ReflowThreadsStage stage;
    plat::test::TouchDriver touch(stage.harness, *stage.harness.window());
    for (int flick = 0; flick < 20; ++flick) {
        touch.flick(plat::Point(280, 300), plat::Point(100, 300));
        stage.harness.advance(plat::Seconds(0.25));
    }
    stage.harness.advance(plat::Seconds(1));
    ASSERT_TRUE(stage.neighboursDrawn());
    stage.harness.settle();
    const int64_t page = stage.expectEveryGroupShowsItsOwnPage();
    EXPECT_EQ(page, 21) << "every flick turned a page";
    EXPECT_EQ(stage.controller->currentDocPageData()->nPageNumber(), page);
}

// Turns a couple of milliseconds apart, main's loop running between them
// while the preparations of the groups made by the turns before run: a turn
// may find its neighbour still unprepared and stay on its page, but no group
// ends up showing another page's picture.
TEST(ReflowDocViewThreads, FastTurnsWhilePreparationsRunLeaveEveryGroupShowingItsOwnPage) {
    ReflowThreadsStage stage;
    ASSERT_TRUE(stage.neighboursDrawn(true));
    for (int turn = 0; turn < 20; ++turn) {
        stage.view->setBDraggedEnd(false);
        stage.view->scrollToNextPage();
        stage.harness.runUntil([] { return false; }, plat::Seconds(0.002));
    }
    stage.view->setBDraggedEnd(false);
    stage.view->scrollToPreviousPage();
    auto shown = stage.view->getCurrentReadingPageView()->imageViewLeft()->docPageData();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(stage.neighboursDrawn(shown->nPageNumber() == 1));
    stage.harness.settle();
    const int64_t page = stage.expectEveryGroupShowsItsOwnPage();
    EXPECT_GE(page, 1);
    EXPECT_LE(page, 20);
}

}  // namespace
