// The page controller on the virtual clock with its drawing queue in manual
// mode: the queue's collapse of bursts, the drawings and what they ask of
// the reading view, the requests for sharp part drawings, page data and
// turning, scroll, zoom and tap handling, video, positions and page breaks.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include "DocControllerTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "testkit/Fakes.h"
#include "testkit/Harness.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingController;
using scenetest::RecordingDocView;
using scenetest::WantedDrawings;

// In manual mode a queued operation stays where it is until the test steps the queue, so a test
// can count the waiting drawings and read their priority before any of them runs.
plat::test::HarnessOptions ManualQueues() {
    plat::test::HarnessOptions options;
    options.queueMode = plat::QueueMode::Manual;
    return options;
}

// Fixture around one controller with a fake engine, a recording view and a fake scene. It starts
// with a fixed-layout PDF of 10 pages in layout 0; a test that needs another book calls Open
// again, which replaces all four objects.
class DocControllerTest : public ::testing::Test {
protected:
    // The harness is initialised before the body runs, so the queue mode is already manual when
    // Open makes the first controller.
    DocControllerTest() : harness(ManualQueues()) { Open(CMKDocEngine::kDocTypePDF, 10, true, 0); }
    // The body runs before the members are destroyed, so the controller is torn down while its
    // scene, view and engine still live. The pointer can be null, because a test may release the
    // controller itself, and teardown may already have been called by the test.
    ~DocControllerTest() override {
        if (controller) controller->teardown();
    }
    // A book of `pages` pages in a 768 × 1024 reading view of `layout`.
    void Open(int32_t type, int64_t pages, bool fixed, int32_t layout) {
        // The old controller stops its work before the engine, view and scene it uses are replaced
        // below. On the first call, from the constructor, there is none yet.
        if (controller) controller->teardown();
        engine = std::make_shared<FakeEngine>(type, pages, fixed);
        view = std::make_shared<RecordingDocView>(plat::Rect(0, 0, 768, 1024), layout, type);
        scene = std::make_shared<FakeScene>();
        // The scene has its own pointers to the engine and the view. A test can therefore clear
        // scene->engine or scene->view to see how the controller does without them, while the
        // fixture's pointers keep the objects alive for checks.
        scene->engine = engine;
        scene->view = view;
        scene->sceneView = plat::View::make(plat::Rect(0, 0, 768, 1024));
        scene->sceneView->addSubview(view);
        controller = RecordingController::make();
        // The delegate is set last, when the scene already has its engine and view, so that
        // whatever the controller asks of it from here on finds both.
        controller->setDelegate(scene);
    }
    // Runs what waits on the drawing queue.
    void RunDrawings() {
        // Steps until the queue reports nothing left, so a drawing queued by another drawing in
        // the meantime is run as well. Cancelled requests must be gone before this is called if
        // they are not to count.
        while (controller->drawPartPageQueue().step()) {
        }
    }
    // Only the page number is set. The rectangle keeps its default, which lets a test see that the
    // controller fills it in, as CleanCacheLaysTheCurrentPageOutAgain does.
    std::shared_ptr<CMKDocPageData> PageAt(int64_t page) {
        auto pageData = std::make_shared<CMKDocPageData>();
        pageData->setNPageNumber(page);
        return pageData;
    }
    // Zooms the fixed page in by `scale` with the part flag as given.
    void ZoomIn(double scale, bool drawPart) {
        // The flag must be set before the zoom ends, because it decides what is asked for: a
        // whole-page drawing after 0.2 s without it, a part drawing after 0.7 s with it. It is set
        // again below so that the test goes on with the flag as given, whatever the call did to
        // it. The scale multiplies the zoom reached so far: 1.5 twice gives 2.25.
        view->setBDrawPart(drawPart);
        controller->scrollViewDidEndZoomingWithViewAtScale(view.get(), nullptr, scale);
        view->setBDrawPart(drawPart);
    }

    // Declared first, so it is built before and destroyed after the engine, view, scene and
    // controller, which run on its clock and queues.
    plat::test::Harness harness;
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<RecordingDocView> view;
    std::shared_ptr<FakeScene> scene;
    std::shared_ptr<RecordingController> controller;
};

// Five requests are made in this test, now or delayed, and one drawing runs at the end. The
// priority tells which kind of request is left: Normal for a whole page, High for a part.
TEST_F(DocControllerTest, QueueKeepsOnlyTheLastRequest) {
    controller->drawScalePage();
    controller->drawScalePage();
    auto wanted = WantedDrawings(*controller);
    ASSERT_EQ(1u, wanted.size());
    EXPECT_EQ(plat::QueuePriority::Normal, wanted[0]->queuePriority());

    // A part request also takes the place of a waiting whole-page request, not only of its own
    // kind: the count stays at one while the priority changes to High.
    controller->delayDrawingFastMoving();
    wanted = WantedDrawings(*controller);
    ASSERT_EQ(1u, wanted.size());
    EXPECT_EQ(plat::QueuePriority::High, wanted[0]->queuePriority());

    // A delayed whole-page request is withdrawn by the next one queued now.
    ZoomIn(1.5, false);
    // The request of the zoom end is not on the queue yet. It is a delayed call on the main loop,
    // so it has to be counted there and not among the wanted drawings.
    EXPECT_EQ(1u, plat::MainLoop::main().pendingPerforms(controller.get()));
    controller->drawScalePage();
    EXPECT_EQ(0u, plat::MainLoop::main().pendingPerforms(controller.get()));
    // Nothing has been drawn up to here, because the queue is manual. The count of one below
    // therefore covers every request made since the start of the test.
    RunDrawings();
    EXPECT_EQ(1, scene->donePageDrawings.load()) << "one drawing of the burst ran";
    controller->cancelDrawPartQueueOperation();
    EXPECT_TRUE(WantedDrawings(*controller).empty());
}

TEST_F(DocControllerTest, FixedDrawingAsksForAPartDrawingLaterDespiteAWithdrawal) {
    // Called directly, the drawing runs on the calling thread: it is counted as done in the next
    // line without a step of the queue.
    controller->drawPageImage();
    EXPECT_EQ(1, scene->donePageDrawings.load());
    auto calls = view->take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setPageCustomLayoutPageNumber:1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setImageViewImage"), calls.end());
    ASSERT_NE(nullptr, view->shownLeft);
    // The fake engine's images can be told apart by page, so comparing one pixel with PagePixel(1)
    // shows that the image really comes from page 1.
    EXPECT_EQ(scenetest::PagePixel(1), view->shownLeft->pixel(2, 2));
    EXPECT_EQ(0, controller->annotationShows.load()) << "fixed layout shows annotations after part drawings";

    // The 0.6 s request survives a withdrawal of the delayed part requests.
    plat::MainLoop::main().cancelPerforms(controller.get(), plat::PerformKey{"delayDrawingFastMoving"});
    // The two steps close in on the 0.6 s: at 0.59 s nothing may be queued, at 0.61 s the part
    // drawing must be.
    harness.advance(plat::Seconds(0.59));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    harness.advance(plat::Seconds(0.02));
    auto wanted = WantedDrawings(*controller);
    ASSERT_EQ(1u, wanted.size());
    EXPECT_EQ(plat::QueuePriority::High, wanted[0]->queuePriority());
}

// Drawn for a rectangle past the largest page image (32,767 pixels a side):
// the zoom is kept, the page is drawn at the largest scale that fits, and
// its visible part is asked for at once, not after 0.6 s.
TEST_F(DocControllerTest, APageZoomedPastTheLargestImageIsDrawnSmallerWithItsPartAtOnce) {
    // A page as wide as the view and 30 points high: zoomed, it is not taller
    // than the view, so it is drawn for the view's own rectangle zoomed.
    engine->pageSize = plat::Size{768, 30};
    ZoomIn(30, true);
    // The zoom itself leaves a delayed part drawing behind. Both the queue and the delayed calls
    // are emptied, and the engine's records too, so that the single render and the single request
    // found below can come only from the drawPageImage call.
    controller->cancelDrawPartQueueOperation();
    plat::MainLoop::main().cancelPerforms(controller.get());
    engine->clearRecords();
    controller->drawPageImage();
    auto renders = engine->renders();
    ASSERT_EQ(1u, renders.size());
    // The cell's page is 768 × 1024 points at 30 times, 2 pixels a point.
    EXPECT_EQ(plat::Rect(0, 0, 768 * 30, 1024 * 30), view->group()->imageViewLeft()->docPageData()->rcPage());
    plat::Rect drawnRect = renders[0].rcPage;
    // The height must use the limit almost fully; up to 2 pixels may be lost to rounding. 32,767 /
    // 61,440 is about 0.533, which makes the drawn rectangle about 12,288 × 16,383 points.
    EXPECT_LE(drawnRect.size.height * 2, 32767);
    EXPECT_GE(drawnRect.size.height * 2, 32765);
    // Width and height have to shrink by the same factor, so the ratio stays 0.75. Cutting only
    // the height would distort the page when the image is stretched over the cell.
    EXPECT_NEAR(768.0 / 1024.0, drawnRect.size.width / drawnRect.size.height, 0.001);
    auto wanted = WantedDrawings(*controller);
    ASSERT_EQ(1u, wanted.size()) << "the sharp part at once";
    EXPECT_EQ(plat::QueuePriority::High, wanted[0]->queuePriority());
    // Running the queued request must lead to a part image in the view, so the request made at
    // once is a usable one and not merely queued.
    RunDrawings();
    auto calls = view->take();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "setPartViewImage"));

    // At a zoom that fits, the page is drawn whole at its size.
    Open(CMKDocEngine::kDocTypePDF, 10, true, 0);
    engine->pageSize = plat::Size{768, 30};
    // 1024 points at 15 times and 2 pixels a point are 30,720 pixels, just under the limit of
    // 32,767, so no smaller scale is needed.
    ZoomIn(15, true);
    controller->cancelDrawPartQueueOperation();
    engine->clearRecords();
    controller->drawPageImage();
    ASSERT_EQ(1u, engine->renders().size());
    EXPECT_EQ(plat::Rect(0, 0, 768 * 15, 1024 * 15), engine->renders()[0].rcPage);
    // The clock has not moved since the drawing, so this says only that no part was asked for at
    // once. The usual request after 0.6 s is not covered here.
    EXPECT_TRUE(WantedDrawings(*controller).empty());
}

TEST_F(DocControllerTest, ReflowDrawingShowsAnnotationsAtOnceAndAsksForNoPart) {
    Open(CMKDocEngine::kDocTypeEPUB, 10, false, 0);
    controller->drawPageImage();
    // Reflowed pages get no later part drawing that could show the annotations, so the page
    // drawing has to do it itself. In fixed layout the same count is still 0 at this point.
    EXPECT_EQ(1, controller->annotationShows.load());
    auto calls = view->take();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "setPageCustomLayoutPageNumber:1"), calls.end());
    // One second is well past the 0.6 s after which a fixed-layout page would have asked for its
    // part.
    harness.advance(plat::Seconds(1.0));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
}

TEST_F(DocControllerTest, PartImagesOnlyForAZoomedPageAtRest) {
    struct Row {
        const char* name;
        bool zoomed;
        double scrollDuringRender;
        bool shown;
    };
    // The sharp part is made for one scroll offset. A move of half a point during the render is
    // tolerated, one of 2 points makes the image useless because it would lie in the wrong place.
    // The exact limit between the two is left open by these rows.
    const Row rows[] = {
        {"zoomed, at rest", true, 0, true},
        {"zoomed, moved 0.5 point", true, 0.5, true},
        {"zoomed, scrolled 2 points", true, 2, false},
        {"not zoomed", false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(CMKDocEngine::kDocTypePDF, 10, true, 0);
        // The page is drawn first so that the cell has page data from which a part can be drawn.
        controller->drawPageImage();
        if (row.zoomed) ZoomIn(2, true);
        // ZoomIn has set the flag for the zoomed rows already. It is set here for the row without
        // zoom too, so that this row fails to show a part because of its zoom and not because of
        // the flag.
        view->setBDrawPart(true);
        // Larger than the 768 × 1024 view, so the offset has room to move when the hook scrolls.
        view->setContentSize(plat::Size{2000, 2000});
        // The hook is called in the middle of the render, so the view moves after the drawing was
        // started and before its image could be shown, as it does when a reader scrolls meanwhile.
        engine->onRender = [this, &row](const std::shared_ptr<CMKDocPageData>&) {
            plat::Point offset = view->contentOffset();
            view->setContentOffset(plat::Point{offset.x + row.scrollDuringRender, offset.y});
        };
        // take() hands over the recorded calls and empties the list, so the calls read after the
        // part drawing do not include those of the page drawing and the zoom.
        view->take();
        int shows = controller->annotationShows.load();
        controller->delayDrawingFastMoving();
        RunDrawings();
        auto calls = view->take();
        bool shown = std::find(calls.begin(), calls.end(), "setPartViewImage") != calls.end();
        EXPECT_EQ(row.shown, shown);
        // The annotations are shown by work that may still be waiting for the main loop, so that
        // work is let through before the count is compared.
        harness.settle();
        EXPECT_EQ(shows + 1, controller->annotationShows.load()) << "annotations are shown in every case";
        engine->onRender = nullptr;
    }
}

TEST_F(DocControllerTest, PartDrawingInReflowDoesNothing) {
    Open(CMKDocEngine::kDocTypeEPUB, 10, false, 0);
    // The part flag is on, so the book's type alone has to stop the drawing. The controller must
    // return before it asks the engine for a render or the view for anything.
    view->setBDrawPart(true);
    controller->drawPartPageImage();
    EXPECT_TRUE(engine->renders().empty());
    EXPECT_TRUE(view->take().empty());
}

TEST_F(DocControllerTest, TwoPageLayoutShowsTheNextPageOnTheRight) {
    struct Row {
        int64_t current;
        int64_t right;
    };
    // The last but one page has the last on its right; the last page none.
    const Row rows[] = {{2, 3}, {9, 10}, {10, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.current);
        Open(CMKDocEngine::kDocTypePDF, 10, true, 2);
        controller->setCurrentDocPageData(PageAt(row.current));
        controller->drawPageImage();
        auto right = view->group()->imageViewRight();
        ASSERT_NE(nullptr, right);
        if (row.right == 0) {
            // Both the cell's data and the shown image must be empty, or an earlier page could
            // stay visible beside the last one.
            EXPECT_EQ(nullptr, right->docPageData());
            EXPECT_EQ(nullptr, view->shownRight);
            continue;
        }
        ASSERT_NE(nullptr, right->docPageData());
        EXPECT_EQ(row.right, right->docPageData()->nPageNumber());
        ASSERT_NE(nullptr, view->shownRight);
        EXPECT_EQ(scenetest::PagePixel(row.right), view->shownRight->pixel(1, 1));
        // Before the end the left page stays current; at the end the right
        // one (the left cannot turn on).
        EXPECT_EQ(row.right == 10 ? 10 : row.current, controller->currentDocPageData()->nPageNumber());
        // The table of page groups, asked by tag and side, must agree with the cell on the screen.
        EXPECT_EQ(row.right, controller->pageDataForTag("Current", "Right")->nPageNumber());
    }
}

TEST_F(DocControllerTest, StepsAndRendersFromCopiesOffTheCellsData) {
    Open(CMKDocEngine::kDocTypePDF, 10, true, 2);
    controller->drawPageImage();
    auto left = view->group()->imageViewLeft();
    ASSERT_NE(nullptr, left->docPageData());
    // This compares pointers: the controller and the left cell share one object, so a change
    // through either is seen by both. The drawing must therefore work on copies and leave this
    // object as it is.
    EXPECT_EQ(controller->currentDocPageData(), left->docPageData()) << "the left cell shows the current page";
    for (const auto& render : engine->renders()) {
        // Both renders are whole pages in the rectangle the left cell has. Two pages are shown, so
        // exactly two renders are expected, without a repeat.
        EXPECT_FALSE(render.drawPart);
        EXPECT_EQ(left->docPageData()->rcPage(), render.rcPage);
    }
    EXPECT_EQ(2u, engine->renders().size());
}

// A page turned on main while the worker renders: the images of the page
// that was drawn are not shown over the page that the cell now holds.
TEST_F(DocControllerTest, ImagesOfPagesACellNoLongerShowsAreDropped) {
    controller->drawPageImage();
    view->take();
    auto cell = view->group()->imageViewLeft();
    auto turned = PageAt(7);
    // Changing the cell from inside the render gives the critical order without threads: page 4 is
    // being drawn when the cell already holds page 7.
    engine->onRender = [&](const std::shared_ptr<CMKDocPageData>&) { cell->setDocPageData(turned); };
    // Page 4 is requested through the queue, so that the drawing takes the worker's path, on which
    // its images are shown by a separate step.
    controller->setCurrentDocPageData(PageAt(4));
    controller->drawScalePage();
    RunDrawings();
    harness.settle();
    auto calls = view->take();
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "setImageViewImage"));
    // The image from the first drawing is still there. Neither page 4 nor an empty image may
    // replace it.
    EXPECT_EQ(scenetest::PagePixel(1), view->shownLeft->pixel(1, 1)) << "page 1 stays shown";
    // The second drawing is counted as done although its images were dropped: the check comes
    // after the rendering, when the images are about to be shown.
    EXPECT_EQ(2, scene->donePageDrawings.load());
}

TEST_F(DocControllerTest, CanTurnAnswersFromTheTable) {
    // Before the first drawing no page group is recorded, so both questions must be answered with
    // false instead of reaching for missing page data.
    EXPECT_FALSE(controller->canPagePrevious()) << "no entries at all";
    EXPECT_FALSE(controller->canPageNext()) << "the engine is asked about no page";
    controller->setCurrentDocPageData(PageAt(1));
    controller->drawPageImage();
    EXPECT_FALSE(controller->canPagePrevious()) << "the current entry's left page is page 1";
    controller->setCurrentDocPageData(PageAt(5));
    controller->drawPageImage();
    EXPECT_TRUE(controller->canPagePrevious());
    EXPECT_TRUE(controller->canPageNext());
    controller->setCurrentDocPageData(PageAt(10));
    controller->drawPageImage();
    EXPECT_FALSE(controller->canPageNext());
    auto group = view->group();
    // The variants that take a group answer for that group's pages. It is the visible group here
    // and shows page 10, so there is a way back and none forward; a null group has neither.
    EXPECT_FALSE(controller->canPageNextfrom(group));
    EXPECT_TRUE(controller->canPagePreviousfrom(group));
    EXPECT_FALSE(controller->canPagePreviousfrom(nullptr));
    // Only page groups are recorded.
    controller->setPageDataForTag(plat::View::make(plat::Rect()), "Next");
    EXPECT_EQ(nullptr, controller->pageDataForTag("Next", "Left"));
    // Without an engine the number of pages is unknown, and the answer is again false.
    scene->engine = nullptr;
    EXPECT_FALSE(controller->canPageNext());
}

TEST_F(DocControllerTest, CleanCacheLaysTheCurrentPageOutAgain) {
    struct Row {
        int32_t type;
        std::shared_ptr<plat::Array> breaks;
        int32_t action;
    };
    // Plain text whose breaks are known is stepped with action 4. If there are no breaks, or the
    // list starts with -1, action 2 is used, and EPUB uses 2 even with a list of breaks.
    const Row rows[] = {
        {CMKDocEngine::kDocTypeTXT, std::make_shared<plat::Array>(plat::Array{plat::Value(-1)}), 2},
        {CMKDocEngine::kDocTypeTXT, std::make_shared<plat::Array>(plat::Array{plat::Value(0), plat::Value(812)}), 4},
        {CMKDocEngine::kDocTypeTXT, nullptr, 2},
        {CMKDocEngine::kDocTypeEPUB, std::make_shared<plat::Array>(plat::Array{plat::Value(0)}), 2},
    };
    auto settings = CMKSettingData::sharedSetting();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        Open(row.type, 10, false, 0);
        settings->setPagesBreakInfo(row.breaks);
        controller->setCurrentDocPageData(PageAt(3));
        // The engine may have been given its settings already when the book was opened, so the
        // count is compared with its value before the cleaning. Only plain text gets them once
        // more.
        int updates = engine->settingsUpdates.load();
        engine->clearRecords();
        controller->cleanCachePageData();
        EXPECT_EQ(1, engine->cacheCleans.load());
        EXPECT_EQ(row.type == CMKDocEngine::kDocTypeTXT ? updates + 1 : updates, engine->settingsUpdates.load());
        auto steps = engine->steps();
        ASSERT_EQ(1u, steps.size());
        EXPECT_EQ(row.action, steps[0].action);
        // Cleaning the cache must not move the reader: page 3 stays current, and only its
        // rectangle is set, to the page size from the settings.
        EXPECT_EQ(3, controller->currentDocPageData()->nPageNumber());
        plat::Size pageSize = settings->pageSize();
        EXPECT_EQ(plat::Rect(0, 0, pageSize.width, pageSize.height), controller->currentDocPageData()->rcPage());
    }
    // Without current page data it makes one from the view.
    controller->setCurrentDocPageData(nullptr);
    controller->cleanCachePageData();
    ASSERT_NE(nullptr, controller->currentDocPageData());
    EXPECT_EQ(1, controller->currentDocPageData()->nPageNumber());
}

TEST_F(DocControllerTest, PageBreaksRunOnlyForPlainTextAndEpub) {
    auto settings = CMKSettingData::sharedSetting();
    const int32_t types[] = {CMKDocEngine::kDocTypeDRUX, CMKDocEngine::kDocTypePDF, CMKDocEngine::kDocTypeTXT,
                             CMKDocEngine::kDocTypeEPUB};
    for (int32_t type : types) {
        SCOPED_TRACE(type);
        Open(type, 10, false, 0);
        // The first call is made with page breaks switched off and must do nothing. The expected
        // total of 1 below is therefore reached by the second call alone.
        settings->setBEnablePagesBreak(false);
        controller->startProcessPagesBreak();
        settings->setBEnablePagesBreak(true);
        settings->setPagesBreakInfo(std::make_shared<plat::Array>(plat::Array{plat::Value(5)}));
        controller->startProcessPagesBreak();
        // A run works beside the test, and teardown joins it. Reading the count before this could
        // miss a run that is still on its way.
        controller->teardown();
        bool runs = type == CMKDocEngine::kDocTypeTXT || type == CMKDocEngine::kDocTypeEPUB;
        EXPECT_EQ(runs ? 1 : 0, engine->pagesBreakRuns.load());
        // For the other types the list with the value 5 must survive, since no new breaks will be
        // worked out to replace it.
        EXPECT_EQ(runs, settings->pagesBreakInfo() == nullptr) << "the old breaks are dropped when a run starts";
    }
}

TEST_F(DocControllerTest, LayoutResetCancelsPreparationsBeforeItWaits) {
    // The block stays waiting, as the queues are manual. A layout change that waited for the queue
    // first would run the block or wait on it; cancelling first empties the queue with the block
    // unrun.
    plat::OperationQueue loading("page loading", 1);
    view->loadingQueue = &loading;
    bool ran = false;
    loading.addBlock([&ran] { ran = true; });
    // Zoomed first, so that the scale, the zoom flag and the content size have something to be
    // reset from.
    ZoomIn(2, false);
    controller->setViewlayoutWithLayout(plat::Rect(0, 0, 1024, 768), 2);
    EXPECT_FALSE(ran) << "the waiting preparation was cancelled, not run";
    EXPECT_EQ(0u, loading.operationCount());
    EXPECT_EQ(plat::Rect(0, 0, 1024, 768), view->rcInitFrame());
    EXPECT_EQ(2, view->nViewLayout());
    EXPECT_EQ(1.0, controller->dZoomToRectScale());
    EXPECT_FALSE(controller->bZoomToRect());
    EXPECT_EQ(1.0, view->zoomScale());
    EXPECT_EQ((plat::Size{1024, 768}), view->contentSize());
    // The queue is a local object of this test, while the view lives on until the fixture goes and
    // the controller's teardown may use it. The pointer must not outlast the queue.
    view->loadingQueue = nullptr;

    // Page dragging follows the settings.
    auto settings = CMKSettingData::sharedSetting();
    settings->setBEnableHorizontalPage(false);
    settings->setBEnableVerticalPage(true);
    // Bouncing is allowed if at least one direction is enabled, and the constant bounce only in
    // that direction. With both switched off, as set further down, the view must not bounce at
    // all. resetDragStatus and setCanDragPage both apply the settings.
    controller->resetDragStatus();
    EXPECT_TRUE(view->bounces());
    EXPECT_TRUE(view->alwaysBounceVertical());
    EXPECT_FALSE(view->alwaysBounceHorizontal());
    settings->setBEnableVerticalPage(false);
    controller->setCanDragPage();
    EXPECT_FALSE(view->bounces());
    EXPECT_FALSE(view->alwaysBounceVertical());
}

// Each reset page data is a new object: laying one out elsewhere (a page
// break run, a cover) never moves the reader.
TEST_F(DocControllerTest, ResetPageDataIsNewEachTime) {
    controller->setCurrentPageData();
    auto current = controller->currentDocPageData();
    ASSERT_NE(nullptr, current);
    auto first = controller->getResetPageData();
    auto second = controller->getResetPageData();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_NE(current, first);
    // Page 9 is written into one object; the current page and the second object must both stay at
    // page 1. If one object were handed out twice, the number would show up there.
    first->setNPageNumber(9);
    EXPECT_EQ(1, current->nPageNumber());
    EXPECT_EQ(1, second->nPageNumber());
    EXPECT_EQ(plat::Rect(0, 0, 768, 1024), second->rcPage());
    // The rectangle comes from the view, so without a view there is no page data and the caller
    // gets null.
    scene->view = nullptr;
    EXPECT_EQ(nullptr, controller->getResetPageData());
}

// A neighbouring group that a reading view prepared: its cells get images
// of their own pages, and reflowed pages the separator (white by day, the
// dark one at night); fixed-layout pages none.
TEST_F(DocControllerTest, NeighbouringGroupsGetTheirImagesAndSeparator) {
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    struct Row {
        bool fixed;
        bool night;
        bool separator;
    };
    const Row rows[] = {{false, false, true}, {false, true, true}, {true, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.fixed ? "fixed" : "reflow") << (row.night ? " night" : " day"));
        Open(row.fixed ? CMKDocEngine::kDocTypePDF : CMKDocEngine::kDocTypeEPUB, 10, row.fixed, 2);
        CMKSettingData::sharedSetting()->setBNightMode(row.night);
        // The group is put together by hand with its frame, layout 2 and the pages 5 and 6, so it
        // is not the visible group and its images can come only from the call under test.
        auto group = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
        group->setRcInitFrame(plat::Rect(0, 0, 768, 1024));
        group->setLayout(2);
        view->getAnimationView()->addSubview(group);
        group->imageViewLeft()->setDocPageData(PageAt(5));
        group->imageViewRight()->setDocPageData(PageAt(6));
        controller->toNextDocPageCellView(false, group);
        // The visible page is not redrawn for a neighbour: the view hears of the turn status and
        // of nothing else.
        EXPECT_EQ((std::vector<std::string>{"updateTurnPageStatus"}), view->take());
        EXPECT_EQ(nullptr, group->imageViewLeft()->image()) << "shown by main, later";
        harness.settle();
        ASSERT_NE(nullptr, group->imageViewLeft()->image());
        ASSERT_NE(nullptr, group->imageViewRight()->image());
        EXPECT_EQ(scenetest::PagePixel(5), group->imageViewLeft()->image()->pixel(1, 1));
        EXPECT_EQ(scenetest::PagePixel(6), group->imageViewRight()->image()->pixel(1, 1));
        EXPECT_EQ(row.separator, group->seperatedImageView() != nullptr);
        if (row.separator) { EXPECT_EQ(!row.night, group->bSeperateWhite()); }
    }
    // The settings object is shared by the whole process, so night mode is switched off again for
    // the tests that follow.
    CMKSettingData::sharedSetting()->setBNightMode(false);
}

// Which cell of a two-page group becomes current after the visible group
// changed: fixed layout takes the left page while it can turn on; reflow
// the left while it can turn on, else the right when it has a page.
TEST_F(DocControllerTest, PageNumberAfterATurnInTwoPageLayouts) {
    struct Row {
        bool fixed;
        int64_t left, right;  // 0: no page data
        int64_t current;
    };
    // Of the pair 9 and 10 the right page becomes current, because the group already shows the
    // last page. In the last row page 10 cannot turn on either, but there is no right page to
    // take, so the left one stays current.
    const Row rows[] = {
        {true, 3, 4, 3}, {true, 9, 10, 10}, {false, 3, 4, 3}, {false, 9, 10, 10}, {false, 10, 0, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.fixed ? "fixed " : "reflow ") << row.left << "+" << row.right);
        Open(row.fixed ? CMKDocEngine::kDocTypePDF : CMKDocEngine::kDocTypeEPUB, 10, row.fixed, 2);
        auto group = view->group();
        group->imageViewLeft()->setDocPageData(PageAt(row.left));
        group->imageViewRight()->setDocPageData(row.right ? PageAt(row.right) : nullptr);
        controller->updatePageNumber();
        ASSERT_NE(nullptr, controller->currentDocPageData());
        EXPECT_EQ(row.current, controller->currentDocPageData()->nPageNumber());
    }
    // A group without page data is drawn from scratch.
    Open(CMKDocEngine::kDocTypePDF, 10, true, 0);
    view->take();
    // The new group's cells are empty, so there is no number to read. The old pages are cleared
    // first and then one page drawing is made.
    controller->updatePageNumber();
    auto calls = view->take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("clearCachePages", calls[0]);
    EXPECT_EQ(1, scene->donePageDrawings.load());
}

// ---- Scroll events, zoom and taps ---------------------------------------------------------------

TEST_F(DocControllerTest, ScrollEventsReachTheViewInOrder) {
    using Calls = std::vector<std::string>;
    // take() is called after each event, so every comparison covers the calls of that event alone,
    // in their order.
    controller->scrollViewWillBeginZoomingWithView(view.get(), nullptr);
    EXPECT_EQ((Calls{"removePartView", "scrollViewWillBeginZooming"}), view->take());
    controller->scrollViewDidScroll(view.get());
    EXPECT_EQ((Calls{"tilePages", "disableHorizontalDragging"}), view->take());
    controller->scrollViewWillBeginDragging(view.get());
    EXPECT_EQ((Calls{"setLockedPosition", "scrollViewWillBeginDragging"}), view->take());
    // The flag is set when a drag begins and cleared when it ends, so a tap that belongs to the
    // drag is not treated as a tap on the page.
    EXPECT_TRUE(controller->isIngoreSingleTap());
    controller->scrollViewDidEndDraggingWillDecelerate(view.get(), true);
    EXPECT_EQ((Calls{"setLockedPosition", "disableHorizontalDragging", "scrollViewDidEndDragging:1"}), view->take());
    EXPECT_FALSE(controller->isIngoreSingleTap());
    controller->scrollViewWillBeginDecelerating(view.get());
    EXPECT_EQ((Calls{"disableHorizontalDragging", "scrollViewWillBeginDecelerating"}), view->take());
    controller->scrollViewDidEndScrollingAnimation(view.get());
    EXPECT_EQ((Calls{"setLockedPosition", "scrollViewDidEndScrollingAnimation"}), view->take());
    controller->scrollViewDidEndDecelerating(view.get());
    EXPECT_EQ((Calls{"scrollViewDidEndDecelerating"}), view->take());

    // While the view zooms, drags and decelerations stop early.
    view->zooming = true;
    controller->scrollViewWillBeginDragging(view.get());
    controller->scrollViewDidEndDraggingWillDecelerate(view.get(), false);
    controller->scrollViewWillBeginDecelerating(view.get());
    controller->scrollViewDidEndScrollingAnimation(view.get());
    // The four events together leave only these two calls. Neither dragging nor deceleration is
    // passed on to the view's own handlers while a zoom is under way.
    EXPECT_EQ((Calls{"setLockedPosition", "setLockedPosition"}), view->take());
    EXPECT_EQ(controller->viewForZoomingInScrollView(view.get()), view->getAnimationView().get());
}

TEST_F(DocControllerTest, DragAndDecelerationEndsAskForAPartDrawingLater) {
    view->setBDrawPart(true);
    // A drag that ends without deceleration: at +0.6 s.
    controller->scrollViewDidEndDraggingWillDecelerate(view.get(), false);
    // 0.5 s is before the 0.6 s are up, and the next step reaches 0.65 s. The queue is then
    // emptied so that the second half of the test starts without a request.
    harness.advance(plat::Seconds(0.5));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    harness.advance(plat::Seconds(0.15));
    ASSERT_EQ(1u, WantedDrawings(*controller).size());
    controller->cancelDrawPartQueueOperation();

    // A drag that decelerates asks at the deceleration's end.
    controller->scrollViewDidEndDraggingWillDecelerate(view.get(), true);
    harness.advance(plat::Seconds(1));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    controller->scrollViewDidEndDecelerating(view.get());
    harness.advance(plat::Seconds(0.3));
    controller->didScrollPageRect();  // withdraws the first and asks again
    // It is now 0.8 s since the deceleration ended, so the first request would have come at 0.6 s
    // had it not been withdrawn. The second is only 0.5 s old and comes with the next step, at
    // 0.65 s.
    harness.advance(plat::Seconds(0.5));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    harness.advance(plat::Seconds(0.15));
    ASSERT_EQ(1u, WantedDrawings(*controller).size());
    EXPECT_EQ(plat::QueuePriority::High, WantedDrawings(*controller)[0]->queuePriority());
}

TEST_F(DocControllerTest, PinchesMultiplyTheZoomAndSnapBackAtTheMinimum) {
    view->take();
    ZoomIn(1.5, false);
    ZoomIn(1.5, false);
    EXPECT_DOUBLE_EQ(2.25, controller->dZoomToRectScale());
    EXPECT_DOUBLE_EQ(2.25, view->dScale());
    EXPECT_TRUE(controller->bZoomToRect());
    auto calls = view->take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("removePartView", calls[0]);
    // Without the part flag a whole-page drawing follows at +0.2 s.
    harness.advance(plat::Seconds(0.25));
    // Two pinches were made, but the second withdrew the delayed drawing of the first, so one
    // request arrives. It is due 0.2 s after the last pinch.
    ASSERT_EQ(1u, WantedDrawings(*controller).size());
    EXPECT_EQ(plat::QueuePriority::Normal, WantedDrawings(*controller)[0]->queuePriority());
    controller->cancelDrawPartQueueOperation();
    // With it, a part drawing at +0.7 s.
    ZoomIn(1.2, true);
    // 0.65 s is just before the 0.7 s at which the part drawing is due; the next step reaches 0.75
    // s.
    harness.advance(plat::Seconds(0.65));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    harness.advance(plat::Seconds(0.1));
    ASSERT_EQ(1u, WantedDrawings(*controller).size());
    EXPECT_EQ(plat::QueuePriority::High, WantedDrawings(*controller)[0]->queuePriority());

    view->take();
    int shows = controller->annotationShows.load();
    // Ending at the minimum scale does not multiply: the zoom of 2.25 × 1.2 = 2.7 goes straight
    // back to 1. The part drawing found above is still waiting on the queue and must be cancelled,
    // since it was meant for the zoomed page.
    controller->scrollViewDidEndZoomingWithViewAtScale(view.get(), nullptr, view->minimumZoomScale());
    EXPECT_EQ(1.0, controller->dZoomToRectScale());
    EXPECT_FALSE(controller->bZoomToRect());
    EXPECT_EQ(1.0, view->dScale());
    EXPECT_TRUE(WantedDrawings(*controller).empty()) << "queued drawings are cancelled";
    EXPECT_EQ((std::vector<std::string>{"removePartView", "setDScale:1.000000", "resetZoomScale", "setToFitViewLayout",
                                        "scrollViewDidEndZooming", "setLockedPosition"}),
              view->take());
    EXPECT_EQ(shows + 1, controller->annotationShows.load());
}

TEST_F(DocControllerTest, DoubleTapZoomsInAroundThePointOrBackOut) {
    view->take();
    controller->doubleTap(plat::Point{100, 200});
    // Half the view's 768 × 1024 is 384 × 512, the part that fills the view at twice the size. The
    // tapped point is passed on as it is.
    EXPECT_EQ((std::vector<std::string>{"zoomToRectBydoubleTap:100.000000,200.000000 384.000000x512.000000"}),
              view->take());
    EXPECT_TRUE(controller->bZoomToRect()) << "the flag flips at once";
    // The recording view only notes the zoom call. ZoomIn supplies the end of the zoom that brings
    // the scale to 2, from which the next double tap has to go back: 1 / 2 gives the 0.5 below.
    ZoomIn(2, false);
    view->take();
    // The double tap back out must also end the deletion mode of the selection.
    controller->selectionController()->setBEnableDeleting(true);
    controller->doubleTap(plat::Point{100, 200});
    EXPECT_EQ((std::vector<std::string>{"zoomToRectByScale:0.500000"}), view->take());
    EXPECT_FALSE(controller->bZoomToRect());
    EXPECT_FALSE(controller->selectionController()->bEnableDeleting());
}

TEST_F(DocControllerTest, ReflowZoomEndStartsThePageBreaksLater) {
    Open(CMKDocEngine::kDocTypeTXT, 10, false, 0);
    auto settings = CMKSettingData::sharedSetting();
    // Switched off to begin with, so that the check below proves the zoom end itself switched page
    // breaks on. The old list is there because a change of text size makes it useless.
    settings->setBEnablePagesBreak(false);
    settings->setPagesBreakInfo(std::make_shared<plat::Array>(plat::Array{plat::Value(0)}));
    controller->scrollViewDidEndZoomingWithViewAtScale(view.get(), nullptr, 1.25);
    EXPECT_TRUE(settings->bEnablePagesBreak());
    auto calls = view->take();
    // Only the first four calls are compared: the view is reset and running work is waited for
    // before the cached pages are cleared. The fifth and later ones belong to the drawing that
    // follows.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"resetZoomScale", "scrollViewDidEndZooming", "waitingOperation",
                                        "clearCachePages"}),
              std::vector<std::string>(calls.begin(), calls.begin() + 4));
    EXPECT_EQ(1, scene->donePageDrawings.load()) << "drawn again at once";
    // The run is not started by the zoom end itself but a little later: not yet at 0.15 s, and by
    // 0.25 s. The page is on the screen before that work begins.
    harness.advance(plat::Seconds(0.15));
    EXPECT_EQ(0, engine->pagesBreakRuns.load());
    harness.advance(plat::Seconds(0.1));
    controller->teardown();  // joins the run
    EXPECT_EQ(1, engine->pagesBreakRuns.load());

    // While a run goes on the flag is switched off instead.
    Open(CMKDocEngine::kDocTypeEPUB, 10, false, 0);
    // The flag was left on by the first half, so finding it off shows that the zoom end changed
    // it. No second run may be scheduled beside the one going on, not even after a full second.
    engine->setEGeneratePageBreak(CMKDocEngine::kPagesBreakRunning);
    controller->scrollViewDidEndZoomingWithViewAtScale(view.get(), nullptr, 1.25);
    EXPECT_FALSE(settings->bEnablePagesBreak());
    harness.advance(plat::Seconds(1));
    EXPECT_EQ(0, engine->pagesBreakRuns.load());
}

TEST_F(DocControllerTest, TapsAndTheirFlags) {
    EXPECT_FALSE(controller->hitOnText(plat::Point{1, 1}));
    controller->scrollViewWillBeginDragging(view.get());
    // The flag is used up by the first tap, so the second one, at the same point, is let through
    // again.
    EXPECT_TRUE(controller->hitOnText(plat::Point{1, 1})) << "the tap after a drag is swallowed";
    EXPECT_FALSE(controller->hitOnText(plat::Point{1, 1}));
    controller->setBOpenNote(true);
    // An open note takes taps for as long as its flag is set; unlike the flag of a drag, it has to
    // be cleared by a call.
    EXPECT_TRUE(controller->hitOnText(plat::Point{1, 1}));
    controller->setBOpenNote(false);

    plat::NotificationCenter::defaultCenter().post(plat::MenuController::kWillHideMenu);
    EXPECT_TRUE(controller->isControllerIgnoreTap());
    // Despite its name this call clears the flag: it was set when the menu was about to hide, and
    // is false afterwards.
    controller->setControllerIgnoreTap();
    EXPECT_FALSE(controller->isControllerIgnoreTap());
    controller->scrollViewWillBeginDragging(view.get());
    // Once the menu has gone, the flag that a drag set is cleared too, so the next tap counts.
    plat::NotificationCenter::defaultCenter().post(plat::MenuController::kDidHideMenu);
    EXPECT_FALSE(controller->isIngoreSingleTap());

    struct Row {
        double factor;
        int32_t layout;
        int32_t animation;
    };
    CMKSettingData::sharedSetting()->setAnimationType(1);
    // The type from the settings, 1, is used only for an unzoomed page in layout 0. Another layout
    // or a zoom of 2 gives type 2 in its place.
    const Row rows[] = {{1.0, 0, 1}, {1.0, 1, 2}, {2.0, 0, 2}};
    for (const Row& row : rows) {
        Open(CMKDocEngine::kDocTypePDF, 10, true, row.layout);
        if (row.factor > 1) ZoomIn(row.factor, false);
        EXPECT_EQ(row.animation, controller->getPageAnimationType()) << row.factor << " " << row.layout;
    }
}

TEST_F(DocControllerTest, LongTapSelectsAndShowsTheMenuOfWhatIsThere) {
    auto selection = controller->selection();
    // The fake selection finds text only inside this rectangle: a tap at 10,10 hits it and leads
    // to the text menu, one at 500,500 misses it and leads to the menu for empty space.
    selection->textAt = plat::Rect(0, 0, 100, 100);
    selection->setBEnableSelection(false);
    controller->longTap(plat::Point{10, 10});
    EXPECT_TRUE(selection->menus.empty()) << "selection switched off";
    selection->setBEnableSelection(true);
    selection->setBEnableDeleting(true);
    controller->longTap(plat::Point{10, 10});
    // A long tap starts a new selection, so the deletion mode of an earlier one has to end.
    EXPECT_FALSE(selection->bEnableDeleting());
    controller->longTap(plat::Point{500, 500});
    EXPECT_EQ((std::vector<std::string>{"text", "space"}), selection->menus);

    // A tap while text is selected is used up; in deletion mode it also
    // drops the selected text.
    controller->longTap(plat::Point{10, 10});
    EXPECT_TRUE(controller->hitOnText(plat::Point{1, 1}));
    // The first tap leaves the selected text in place. Only the tap in deletion mode drops it and
    // ends the mode, after which a tap has nothing to use up and returns false.
    EXPECT_TRUE(selection->getSelectText().has_value());
    selection->setBEnableDeleting(true);
    EXPECT_TRUE(controller->hitOnText(plat::Point{1, 1}));
    EXPECT_FALSE(selection->getSelectText().has_value());
    EXPECT_FALSE(selection->bEnableDeleting());
    EXPECT_FALSE(controller->hitOnText(plat::Point{1, 1}));
}

// ---- Video ---------------------------------------------------------------------------------------------

TEST_F(DocControllerTest, AVideoPlaysOnceAndAnotherReplacesIt) {
    plat::test::FakeMoviePlayer::install();
    Open(CMKDocEngine::kDocTypeDRUX, 10, true, 0);
    controller->drawPageImage();
    std::string file = plat::fs::join(harness.sandbox().caches(), "3.mp4");
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the controller looks for it. It lies in the caches folder, the place from which
    // a video is accepted.
    std::ofstream(file) << "movie";
    engine->videoPath = plat::str::fromUtf8(file);
    engine->hitObject = std::make_shared<plat::Dict>();
    engine->hitObject->set("type", 2);
    engine->hitObject->set("id", 3);

    ASSERT_TRUE(controller->hitTestDocPageObject(plat::Point{50, 60}));
    auto first = controller->movieController();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(3, first->movieID());
    EXPECT_EQ(plat::Rect(10, 20, 30, 40), first->rectInPage());
    // Kept here because the controller lets go of its first movie later; the view is needed then
    // to see that it was taken off the page.
    auto firstView = first->moviePlayer()->view();
    EXPECT_EQ(view->getAnimationView().get(), firstView->superview());

    EXPECT_TRUE(controller->hitTestDocPageObject(plat::Point{50, 60})) << "the same video goes on";
    EXPECT_EQ(first, controller->movieController());

    // The path is the same as before and only the id differs, so it is the id that decides whether
    // a tap means the running video or another one.
    engine->hitObject->set("id", 4);
    ASSERT_TRUE(controller->hitTestDocPageObject(plat::Point{50, 60}));
    EXPECT_NE(first, controller->movieController());
    EXPECT_EQ(nullptr, firstView->superview()) << "the first player is released";
    EXPECT_EQ(4, controller->movieController()->movieID());

    controller->pausePlayVideo();
    EXPECT_TRUE(controller->movieController()->isPaused());
    // Pausing keeps the movie controller, so playing could go on; scrolling gives it up
    // altogether.
    controller->scrollViewDidScroll(view.get());
    EXPECT_EQ(nullptr, controller->movieController()) << "scrolling stops the video";
}

// A drawing of the video's page as it is leaves the video playing: the
// sharp drawing asked for 0.6 s after each page drawing, and a redraw at the
// same zoom and layout. A drawing of another page, at another zoom or in
// another frame stops it and takes its view away.
TEST_F(DocControllerTest, AVideoPlaysOnThroughDrawingsOfItsPageAsItIs) {
    plat::test::FakeMoviePlayer::install();
    // The functions read the fixture's members when they are called, not when the table is built.
    // They therefore act on the controller and view that Open makes for their own row.
    const struct {
        const char* name;
        std::function<void()> change;
        bool plays;
    } rows[] = {
        {"the sharp drawing after the page drawing", [] {}, true},
        {"the page drawn again", [this] { controller->drawPageImage(); }, true},
        {"the page drawn again from the queue",
         [this] {
             controller->drawScalePage();
             RunDrawings();
         },
         true},
        {"the next page",
         [this] {
             controller->setCurrentDocPageData(PageAt(2));
             controller->drawPageImage();
         },
         false},
        {"zoomed in",
         [this] {
             view->setDScale(2);
             controller->drawPageImage();
         },
         false},
        {"another frame",
         [this] {
             // The new frame alone is enough to stop the video, as its place on the page was
             // worked out for the old one. The page number and the layout stay the same.
             controller->setViewlayoutWithLayout(plat::Rect(0, 0, 600, 800), 0);
             controller->drawPageImage();
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Open(CMKDocEngine::kDocTypeDRUX, 10, true, 0);
        controller->drawPageImage();
        std::string file = plat::fs::join(harness.sandbox().caches(), "3.mp4");
        std::ofstream(file) << "movie";
        engine->videoPath = plat::str::fromUtf8(file);
        engine->hitObject = std::make_shared<plat::Dict>();
        engine->hitObject->set("type", 2);
        engine->hitObject->set("id", 3);
        // The reader plays the video before the page's sharp part is drawn.
        ASSERT_TRUE(controller->hitTestDocPageObject(plat::Point{50, 60}));
        auto movie = controller->movieController();
        ASSERT_NE(nullptr, movie);
        // Player and view are held separately, because in the rows that stop the video the movie
        // controller is gone by the time they are checked.
        auto player = movie->moviePlayer();
        auto movieView = player->view();
        row.change();
        // 0.61 s is enough for the part drawing due at 0.6 s to be queued, and the next line runs
        // it. Each row thus goes through a sharp drawing as well as its own change.
        harness.advance(plat::Seconds(0.61));
        RunDrawings();
        harness.settle();
        if (row.plays) {
            EXPECT_EQ(movie, controller->movieController());
            EXPECT_TRUE(movie->isPlaying());
            EXPECT_EQ(view->getAnimationView().get(), movieView->superview());
        } else {
            EXPECT_EQ(nullptr, controller->movieController());
            EXPECT_EQ(plat::MoviePlaybackState::Stopped, player->playbackState());
            EXPECT_EQ(nullptr, movieView->superview());
        }
    }
}

TEST_F(DocControllerTest, AVideoOutsideTheCachesFolderOrOfAnotherKindIsRefused) {
    Open(CMKDocEngine::kDocTypeDRUX, 10, true, 0);
    controller->drawPageImage();
    std::string outside = plat::fs::join(harness.sandbox().documents(), "3.mp4");
    std::ofstream(outside) << "movie";
    engine->hitObject = std::make_shared<plat::Dict>();
    engine->hitObject->set("type", 2);
    engine->hitObject->set("id", 3);
    // The file exists, and type and id are those of a video that plays in the tests above, so only
    // its folder can be the reason for the refusal.
    engine->videoPath = plat::str::fromUtf8(outside);
    EXPECT_FALSE(controller->hitTestDocPageObject(plat::Point{50, 60}));
    engine->videoPath = std::nullopt;
    EXPECT_FALSE(controller->hitTestDocPageObject(plat::Point{50, 60}));
    engine->hitObject->set("type", 1);
    EXPECT_FALSE(controller->hitTestDocPageObject(plat::Point{50, 60}));
    EXPECT_EQ(nullptr, controller->movieController());

    // The file now lies in the caches folder and the object is a video, so everything is in order
    // except the type of the book.
    Open(CMKDocEngine::kDocTypePDF, 10, true, 0);
    std::string inside = plat::fs::join(harness.sandbox().caches(), "3.mp4");
    std::ofstream(inside) << "movie";
    engine->hitObject = std::make_shared<plat::Dict>();
    engine->hitObject->set("type", 2);
    engine->hitObject->set("id", 3);
    engine->videoPath = plat::str::fromUtf8(inside);
    controller->drawPageImage();
    EXPECT_FALSE(controller->hitTestDocPageObject(plat::Point{50, 60})) << "only DRUX books have page objects";
}

// ---- Positions -------------------------------------------------------------------------------------------

TEST_F(DocControllerTest, BookmarksTranslatedByTypeAndStrategy) {
    struct Row {
        int32_t type;
        bool fixed;
        int64_t para, elem;
        std::vector<std::string> keys;
    };
    // Plain text is placed by its paragraph index alone, passed on as startOffset. PDF and EPUB
    // get all three numbers, even zeros. A reflowed DRUX book gets them only if an index is not
    // zero, as in 2,0; with 0,0, or in fixed layout, the page is enough.
    const Row rows[] = {
        {CMKDocEngine::kDocTypeTXT, false, 812, 0, {"startOffset"}},
        {CMKDocEngine::kDocTypePDF, true, 0, 0, {"elem", "page", "para"}},
        {CMKDocEngine::kDocTypeEPUB, false, 2, 5, {"elem", "page", "para"}},
        {CMKDocEngine::kDocTypeDRUX, false, 2, 0, {"elem", "page", "para"}},
        {CMKDocEngine::kDocTypeDRUX, false, 0, 0, {"page"}},
        {CMKDocEngine::kDocTypeDRUX, true, 2, 5, {"page"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << (row.fixed ? " fixed" : " reflow") << " " << row.para
                                        << "," << row.elem);
        Open(row.type, 10, row.fixed, 0);
        auto bookmark = std::make_shared<plat::Dict>();
        // The flag marks the dictionary as a bookmark to be translated. The position at the end of
        // the test lacks it and reaches the engine as the very same object.
        bookmark->set(kCMKBookMarkFlag, true);
        bookmark->set(kCMKBookMarkPageNo, 6);
        bookmark->set(kCMKBookMarkParaIndex, row.para);
        bookmark->set(kCMKBookMarkElemIndex, row.elem);
        controller->gotoPosition(bookmark);
        ASSERT_NE(nullptr, engine->lastGoto);
        std::vector<std::string> keys;
        for (const auto& [key, value] : engine->lastGoto->items()) keys.push_back(key);
        // The order is compared too, so the rows list the keys in the order in which items()
        // returns them.
        EXPECT_EQ(row.keys, keys);
        if (engine->lastGoto->has("page")) { EXPECT_EQ(6, engine->lastGoto->get("page").toInt()); }
        if (engine->lastGoto->has("startOffset")) { EXPECT_EQ(812, engine->lastGoto->get("startOffset").toInt()); }
        EXPECT_EQ(1, scene->donePageDrawings.load()) << "drawn on the calling thread";
    }
    // Anything else goes to the engine as it is.
    auto position = std::make_shared<plat::Dict>();
    position->set("page", 4);
    controller->gotoPosition(position);
    EXPECT_EQ(position, engine->lastGoto);
}

TEST_F(DocControllerTest, CurrentPositionAsksForTheBookmarkAtTheReflowIndexes) {
    struct Row {
        int32_t type;
        bool fixed;
        int questions;
    };
    // Only the fixed DRUX book is asked nothing, in line with gotoPosition, which sends it the
    // page alone. In the other rows the engine is asked twice.
    const Row rows[] = {{CMKDocEngine::kDocTypeDRUX, true, 0}, {CMKDocEngine::kDocTypeDRUX, false, 2},
                        {CMKDocEngine::kDocTypePDF, true, 2}};
    for (const Row& row : rows) {
        Open(row.type, 10, row.fixed, 0);
        auto position = std::make_shared<plat::Dict>();
        controller->getCurrentPosition(position);
        EXPECT_EQ(row.questions, engine->indexQuestions.load()) << row.type << " " << row.fixed;
        // The caller's dictionary is filled in place. The page and the bookmark key must be there
        // for every type, including the one for which no indexes were asked.
        EXPECT_TRUE(position->has("hasBookMark"));
        EXPECT_EQ(1, position->get(kCMKPosPage).toInt());
    }
}

TEST_F(DocControllerTest, AThumbnailLeavesTheCropsAsTheyWere) {
    auto crops = std::make_shared<CMKBookCropsInfo>();
    crops->setECropsType(2);
    controller->setCropsInfo(crops);
    // It starts as a pointer that is not null, so finding null afterwards proves that the hook ran
    // and saw no crops.
    std::shared_ptr<CMKBookCropsInfo> seenDuringRender = crops;
    engine->onRender = [&](const std::shared_ptr<CMKDocPageData>&) { seenDuringRender = engine->cropsInfo(); };
    auto image = controller->getPageImageFromSize(3, plat::Size{90, 120});
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(nullptr, seenDuringRender) << "drawn without crops";
    // The same object has to be back, or the pages drawn after the thumbnail would lose the
    // reader's crops.
    EXPECT_EQ(crops, engine->cropsInfo());
    auto renders = engine->renders();
    ASSERT_EQ(1u, renders.size());
    EXPECT_EQ(3, renders[0].page);
    EXPECT_EQ(plat::Rect(0, 0, 90, 120), renders[0].rcPage);
    scene->engine = nullptr;
    EXPECT_EQ(nullptr, controller->getPageImageFromSize(3, plat::Size{90, 120}));
    EXPECT_EQ(plat::Rect(), controller->getPageRectFromCropsType(3, 1));
}

TEST_F(DocControllerTest, HighlightCarriesTheVisiblePagesAfterASecond) {
    Open(CMKDocEngine::kDocTypePDF, 10, true, 2);
    controller->drawPageImage();
    auto position = std::make_shared<plat::Dict>();
    position->set("page", 1);
    controller->highlightPosition(position);
    // The clock is not advanced, so the page data must be in the caller's dictionary when the call
    // returns. Page 1 is shown in a two-page layout, so the second entry is page 2.
    auto pages = position->get("PageDatas").array();
    ASSERT_NE(nullptr, pages);
    ASSERT_EQ(2u, pages->size());
    EXPECT_EQ(2, pages->at(1).object<CMKDocPageData>()->nPageNumber());
}

TEST_F(DocControllerTest, TeardownWithdrawsEverythingAndRefusesWork) {
    // Work is left waiting in both places, on the drawing queue and among the delayed calls, so
    // that teardown has to empty each of them.
    controller->drawScalePage();
    ZoomIn(2, true);
    EXPECT_GT(plat::MainLoop::main().pendingPerforms(controller.get()), 0u);
    std::weak_ptr<RecordingController> weak = controller;
    controller->teardown();
    EXPECT_EQ(0u, plat::MainLoop::main().pendingPerforms(controller.get()));
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    EXPECT_FALSE(controller->isNeedLoading(nullptr));
    EXPECT_FALSE(controller->isNeedLoadingPage(nullptr));
    // A request after teardown must not be queued, since it would run for a controller that is
    // already being given up.
    controller->drawScalePage();
    EXPECT_TRUE(WantedDrawings(*controller).empty());
    // This is the fixture's own pointer, and the last one if nothing else holds on. The weak
    // pointer then shows whether some delayed call or drawing still keeps the controller alive.
    controller.reset();
    harness.advance(plat::Seconds(1));  // the 0.6 s call holds it weakly
    EXPECT_TRUE(weak.expired());
}

}  // namespace
