// The fixed-page reading view's neighbour preparations on their own thread
// (run under ThreadSanitizer too) while main zooms, changes the layout and
// clears the cache: no view is touched off main (the platform's main-thread
// checks are on), nothing prepared for a dropped group is shown, and the
// neighbour finally prepared shows its own pages.
#include <gtest/gtest.h>
#include <memory>
#include "DocControllerTestSupport.h"
#include "views/CMKReadingFixedDocView.h"
#include "testkit/Harness.h"

namespace {

// The current group of `view` shows the spread of `page` with fresh page
// data sized to its cells.
void FixedThreadsShowSpread(CMKReadingFixedDocView& view, int64_t page) {
    auto group = view.getCurrentReadingPageView();
    for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
        if (!cell) continue;
        auto data = std::make_shared<CMKDocPageData>();
        data->setRcViewMinimumPage(cell->frame());
        data->setRcPage(cell->frame());
        cell->setDocPageData(data);
    }
    view.setPageCustomLayoutPageNumber(page, plat::Rect());
}

TEST(FixedDocViewThreads, PreparationsRunWhileMainZoomsChangesTheLayoutAndClearsTheCache) {
    plat::test::Harness harness;
    const plat::Rect frame(0, 0, 768, 1024);
    auto scene = std::make_shared<scenetest::FakeScene>();
    auto engine = std::make_shared<scenetest::FakeEngine>(CMKDocEngine::kDocTypePDF, 40, true);
    scene->engine = engine;
    auto view = std::make_shared<CMKReadingFixedDocView>(frame);
    view->setNDocFormat(CMKDocEngine::kDocTypePDF);
    view->setRcInitFrame(frame);
    scene->view = view;
    scene->sceneView = harness.window();
    harness.window()->addSubview(view);
    auto controller = scenetest::RecordingController::make();
    controller->setDelegate(scene);
    view->setReadingDocDelegate(controller);
    view->setLayout(2);
    FixedThreadsShowSpread(*view, 11);

    for (int round = 0; round < 40; ++round) {
        view->setEdgeViewImage();
        // A pinch folded into the page frames, and back.
        view->setDScale(1 + (round % 3) * 0.5);
        view->setViewScale(static_cast<float>(view->dScale()));
        if (round % 2 == 1) view->setToFitViewLayout();
        if (round % 5 == 4) {
            view->clearCachePages();
            view->setLayout(round % 10 == 4 ? 0 : 2);
            FixedThreadsShowSpread(*view, 3 + round % 30);
        }
        if (round % 3 == 2) view->clearCachePages();
        harness.runUntil([] { return false; }, plat::Seconds(0.002));
    }
    view->waitingOperation();
    EXPECT_EQ(view->getPageLoadingQueue()->operationCount(), 0u);
    harness.settle();

    // Prepared from scratch, the next group shows the pages after the spread.
    view->setLayout(2);
    FixedThreadsShowSpread(*view, 21);
    view->clearCachePages();
    view->setEdgeViewImage();
    auto next = view->getNextPageView();
    ASSERT_TRUE(next);
    ASSERT_TRUE(harness.runUntil(
        [&] { return next->imageViewLeft()->hasImage() && next->imageViewRight()->hasImage(); }, plat::Seconds(10)));
    view->waitingOperation();
    harness.settle();
    for (const auto& cell : {next->imageViewLeft(), next->imageViewRight()}) {
        const int64_t page = cell->docPageData()->nPageNumber();
        EXPECT_EQ(cell->image()->pixel(2, 2), scenetest::PagePixel(page)) << page;
    }
    EXPECT_EQ(next->imageViewLeft()->docPageData()->nPageNumber(), 23);
    bool preparedOffMain = false;
    for (const auto& render : engine->renders()) preparedOffMain |= !render.onMain;
    EXPECT_TRUE(preparedOffMain) << "the loading queue drew the neighbours";
    view->teardown();
    controller->teardown();
}

}  // namespace
