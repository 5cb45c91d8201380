// The fixed-page reading view over the real page controller: the pages of
// a spread in each layout, the zoom limits per device, the rectangle a
// neighbour is drawn for, and what a pinch start changes.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "DocControllerTestSupport.h"
#include "views/CMKReadingFixedDocView.h"
#include "views/ScrollToNextRectObject.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Runtime.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "ui/View.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingController;

// A fixed view of the profile's screen over a PDF (of ten pages unless told).
struct FixedViewBench {
    explicit FixedViewBench(plat::DeviceProfile profile, int32_t layout = 0, int64_t pages = 10)
        : harness(scenetest::ManualQueueOptions(profile)) {
        const plat::Rect frame(0, 0, profile.screen.width, profile.screen.height);
        scene = std::make_shared<FakeScene>();
        scene->engine = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, pages, true);
        view = std::make_shared<CMKReadingFixedDocView>(frame);
        controller = RecordingController::make();
        scenetest::PlaceReadingView(scene, view, controller, harness.window(), CMKDocEngine::kDocTypePDF);
        view->setLayout(layout);
    }
    ~FixedViewBench() {
        if (view) view->teardown();
        if (controller) controller->teardown();
    }
    plat::test::Harness harness;
    std::shared_ptr<FakeScene> scene;
    std::shared_ptr<CMKReadingFixedDocView> view;
    std::shared_ptr<RecordingController> controller;
};

TEST(FixedDocView, EachLayoutPicksTheSpreadOfAPage) {
    struct Case {
        int32_t layout;
        int64_t page, left, right, result;
    };
    const Case cases[] = {
        {0, 0, 1, -1, 1},  {0, -5, 1, -1, 1}, {1, 4, 4, -1, 4}, {2, 6, 5, 6, 5},  {2, 7, 7, 8, 7},
        {2, 10, 9, 10, 9}, {3, 1, -1, 1, 1},  {3, 2, 2, 3, 2},  {3, 3, 2, 3, 2},  {3, 10, 10, 11, 10},
    };
    FixedViewBench bench(plat::DeviceProfile::tablet());
    for (const auto& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + " page " + std::to_string(c.page));
        bench.view->setLayout(c.layout);
        auto group = bench.view->getCurrentReadingPageView();
        for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()})
            if (cell) cell->setDocPageData(std::make_shared<CMKDocPageData>());
        EXPECT_EQ(bench.view->setPageCustomLayoutPageNumber(c.page, plat::Rect()), c.result);
        EXPECT_EQ(group->imageViewLeft()->docPageData()->nPageNumber(), c.left);
        EXPECT_EQ(group->imageViewLeft()->docPageData()->rcPage(), group->imageViewLeft()->frame());
        if (auto right = group->imageViewRight()) { EXPECT_EQ(right->docPageData()->nPageNumber(), c.right); }
        EXPECT_EQ(bench.view->nDisOfTwoPage(), 10);
        EXPECT_EQ(bench.view->turnstatus(), CMKReadingFixedDocView::kTurnNone);
    }
}

TEST(FixedDocView, TheLargerSideZoomsTo2048PointsOnTheTabletAnd4096Elsewhere) {
    struct Case {
        plat::DeviceProfile profile;
        double largest;
    };
    for (const auto& c : {Case{plat::DeviceProfile::tablet(), 2048}, Case{plat::DeviceProfile::tablet1366(), 4096},
                          Case{plat::DeviceProfile::phone568(), 4096}}) {
        SCOPED_TRACE(c.profile.name);
        FixedViewBench bench(c.profile);
        auto group = bench.view->getCurrentReadingPageView();
        group->setRcCellOriginal(plat::Rect(0, 0, c.profile.screen.width, c.profile.screen.height));
        bench.view->resetZoomScale();
        EXPECT_NEAR(bench.view->maximumZoomScale() * c.profile.screen.height, c.largest, 0.01);
        EXPECT_EQ(bench.view->minimumZoomScale(), 1.0);
    }
}

TEST(FixedDocView, FitToWidthHasAMinimumOfOneOrTheWidthsRatio) {
    FixedViewBench bench(plat::DeviceProfile::tablet(), 1);
    auto group = bench.view->getCurrentReadingPageView();
    for (const auto& [width, minimum] : {std::pair{600.0, 1.0}, std::pair{1536.0, 0.5}}) {
        group->setRcCellOriginal(plat::Rect(0, 0, width, 1024));
        bench.view->resetZoomScale();
        EXPECT_EQ(bench.view->minimumZoomScale(), minimum) << width;
        EXPECT_NEAR(bench.view->maximumZoomScale(), 2048 / width, 1e-5) << width;
    }
}

TEST(FixedDocView, ANeighbourLargerBothWaysIsDrawnAtThePageSizeElseAtTheKeptZoom) {
    FixedViewBench bench(plat::DeviceProfile::tablet());
    bench.view->setDScale(2);
    struct Case {
        plat::Size page;  // as the engine fits it into the view
        plat::Rect expected;
    };
    auto engine = std::static_pointer_cast<FakeEngine>(bench.scene->engine);
    for (const auto& c : {Case{{768, 400}, {0, 0, 1536, 2048}}, Case{{768, 1024}, {0, 0, 768, 1024}}}) {
        SCOPED_TRACE(c.page.height);
        engine->pageSize = c.page;
        auto neighbour = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
        neighbour->setLayout(0);
        neighbour->imageViewLeft()->setDocPageData(std::make_shared<CMKDocPageData>());
        bench.view->layoutNextPage(neighbour);
        EXPECT_EQ(neighbour->rcCellOriginal().size, c.page);
        EXPECT_EQ(neighbour->imageViewLeft()->docPageData()->rcPage(), c.expected);
    }
}

TEST(FixedDocView, APinchStartWithoutNeighboursChangesOnlyBouncing) {
    FixedViewBench bench(plat::DeviceProfile::tablet());
    bench.view->setBounces(false);
    const auto subviews = bench.view->subviews();
    const plat::Point offset = bench.view->contentOffset();
    bench.view->scrollViewWillBeginZooming();
    EXPECT_TRUE(bench.view->getIsZooming());
    EXPECT_TRUE(bench.view->bounces());
    EXPECT_TRUE(bench.view->alwaysBounceVertical());
    EXPECT_TRUE(bench.view->alwaysBounceHorizontal());
    EXPECT_EQ(bench.view->subviews(), subviews);
    EXPECT_EQ(bench.view->contentOffset(), offset);
    bench.view->scrollViewDidEndZooming();
    EXPECT_FALSE(bench.view->alwaysBounceVertical());
    EXPECT_TRUE(bench.view->bounces());
}


// Fresh page data for each cell of the current group, sized to the cell.
void GiveFixedCellsPageData(CMKDocPageGroupView& group, plat::Rect part = plat::Rect()) {
    for (const auto& cell : {group.imageViewLeft(), group.imageViewRight()}) {
        if (!cell) continue;
        auto data = std::make_shared<CMKDocPageData>();
        data->setRcViewMinimumPage(cell->frame());
        data->setRcPage(cell->frame());
        data->setRcPart(part);
        cell->setDocPageData(data);
    }
}

TEST(FixedDocView, ImagesGoToBothCellsAndSharpPartsToTheCellsOfTheLayout) {
    FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
    auto group = bench.view->getCurrentReadingPageView();
    GiveFixedCellsPageData(*group);
    // The page frame the engine drew for may differ from where the cell now is.
    group->imageViewLeft()->docPageData()->setRcPage(plat::Rect(1, 2, 3, 4));
    bench.view->setImageViewImageRight(plat::Image::solid(4, 4, scenetest::PageColour(1)),
                                       plat::Image::solid(4, 4, scenetest::PageColour(2)));
    for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
        EXPECT_TRUE(cell->hasImage());
        EXPECT_EQ(cell->docPageData()->rcPage(), cell->frame());
    }

    struct Case {
        int32_t layout;      // laid out
        int32_t storedAs;    // the layout value the view then holds
        bool left, right;    // which cells get a sharp part
    };
    const plat::Rect part(10, 20, 30, 40);
    for (const auto& c : {Case{0, 0, true, false}, Case{1, 1, true, false}, Case{2, 2, true, true},
                          Case{3, 3, true, true}, Case{2, 5, false, false}}) {
        SCOPED_TRACE("layout " + std::to_string(c.storedAs));
        bench.view->setLayout(c.layout);
        bench.view->setNViewLayout(c.storedAs);
        group = bench.view->getCurrentReadingPageView();
        bench.view->removePartView();
        GiveFixedCellsPageData(*group, part);
        bench.view->setPartViewImageRight(plat::Image::solid(4, 4, scenetest::PageColour(3)),
                                          plat::Image::solid(4, 4, scenetest::PageColour(4)));
        bench.harness.settle();
        auto partOf = [](const std::shared_ptr<CMKDocPageView>& cell) { return cell ? cell->viewVisible() : nullptr; };
        EXPECT_EQ(partOf(group->imageViewLeft()) != nullptr, c.left);
        EXPECT_EQ(partOf(group->imageViewRight()) != nullptr, c.right);
        if (auto left = partOf(group->imageViewLeft())) { EXPECT_EQ(left->frame(), part); }
    }
}

TEST(FixedDocView, APinchScalesThePageFramesAndFittingTakesThemBack) {
    FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
    auto group = bench.view->getCurrentReadingPageView();
    group->setFrame(plat::Rect(0, 0, 600, 400));
    group->setRcCellOriginal(plat::Rect(0, 0, 600, 400));
    group->imageViewLeft()->setFrame(plat::Rect(0, 0, 300, 400));
    group->imageViewRight()->setFrame(plat::Rect(300, 0, 300, 400));
    GiveFixedCellsPageData(*group);
    bench.view->setContentSize(plat::Size{1200, 800});
    bench.view->setContentOffset(plat::Point{40, 30});

    bench.view->setViewScale(2);
    EXPECT_EQ(group->frame(), plat::Rect(0, 0, 1200, 800));
    EXPECT_EQ(bench.view->contentSize(), (plat::Size{1200, 800}));
    EXPECT_EQ(bench.view->ptOffset(), (plat::Point{40, 30}));
    const plat::Rect scaled[] = {{0, 0, 600, 800}, {600, 0, 600, 800}};
    const std::shared_ptr<CMKDocPageView> cells[] = {group->imageViewLeft(), group->imageViewRight()};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cells[i]->frame(), scaled[i]);
        EXPECT_EQ(cells[i]->bounds(), plat::Rect(0, 0, 600, 800));
        EXPECT_EQ(cells[i]->docPageData()->rcPage(), scaled[i]);
    }

    bench.view->setDScale(2);
    bench.view->setToFitViewLayout();
    EXPECT_EQ(bench.view->dScale(), 1.0);
    // Smaller than the 768 × 1024 view both ways: centred, scrolled to 0.
    EXPECT_EQ(group->frame(), plat::Rect(84, 312, 600, 400));
    EXPECT_EQ(bench.view->contentSize(), (plat::Size{600, 400}));
    EXPECT_EQ(bench.view->contentOffset(), (plat::Point{0, 0}));
    EXPECT_EQ(cells[0]->frame(), plat::Rect(0, 0, 300, 400));
    EXPECT_EQ(cells[1]->frame(), plat::Rect(300, 0, 300, 400));
}

TEST(FixedDocView, ClearingTheViewRemovesEveryGroup) {
    FixedViewBench bench(plat::DeviceProfile::tablet());
    for (int64_t tag : {CMKDocView::kTagLeftCell, CMKDocView::kTagDownCell}) {
        auto edge = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
        edge->setTag(tag);
        bench.view->addSubview(edge);
    }
    bench.view->clearImageView();
    for (int64_t tag : {CMKDocView::kTagLeftCell, CMKDocView::kTagDownCell, CMKDocView::kTagCurrentCell})
        EXPECT_EQ(bench.view->viewWithTag(tag), nullptr) << tag;
}

// A neighbour's backgrounds and separator are view changes: they reach the
// group through main, not where the preparation runs. The white background
// shows until the page image comes.
TEST(FixedDocView, PreparingANeighbourChangesItsViewsOnMain) {
    for (bool flow : {false, true}) {
        SCOPED_TRACE(flow ? "reflow strategy" : "fixed strategy");
        FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
        bench.scene->engine->setCurrentStrategy(flow ? CMKDocEngine::kStrategyFlow : CMKDocEngine::kStrategyFixed);
        auto neighbour = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
        neighbour->setRcInitFrame(plat::Rect(0, 0, 768, 1024));
        neighbour->setLayout(2);
        neighbour->setSperatedImage(true);
        GiveFixedCellsPageData(*neighbour);
        int64_t page = 3;
        for (const auto& cell : {neighbour->imageViewLeft(), neighbour->imageViewRight()}) {
            cell->setBackgroundColor(plat::Color::blackColor());
            cell->docPageData()->setNPageNumber(page++);
        }
        bench.view->setCellViewBackground(neighbour);
        EXPECT_EQ(neighbour->imageViewLeft()->backgroundColor(), plat::Color::blackColor());
        bench.harness.settle();
        for (const auto& cell : {neighbour->imageViewLeft(), neighbour->imageViewRight()})
            EXPECT_EQ(cell->backgroundColor(), plat::Color::whiteColor());

        bench.view->setNextReadingPageCellView(neighbour);
        bench.harness.settle();
        for (const auto& cell : {neighbour->imageViewLeft(), neighbour->imageViewRight()})
            EXPECT_TRUE(cell->hasImage());
        EXPECT_EQ(neighbour->seperatedImageView() && neighbour->seperatedImageView()->superview(), flow);
    }
}

// The current group shows the spread of `page` with fresh page data.
void ShowFixedSpread(FixedViewBench& bench, int32_t layout, int64_t page) {
    bench.view->clearCachePages();
    bench.view->setLayout(layout);
    GiveFixedCellsPageData(*bench.view->getCurrentReadingPageView());
    bench.view->setPageCustomLayoutPageNumber(page, plat::Rect());
}

// The page numbers a group shows, left and right; 0 for a side without page
// data, "none" without a group.
std::string FixedSpreadOf(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return "none";
    auto number = [](const std::shared_ptr<CMKDocPageView>& cell) -> int64_t {
        return cell && cell->docPageData() ? cell->docPageData()->nPageNumber() : 0;
    };
    return std::to_string(number(group->imageViewLeft())) + "," + std::to_string(number(group->imageViewRight()));
}

TEST(FixedDocView, NeighbourGroupsShowTheSpreadsBeforeAndAfter) {
    struct Case {
        int32_t layout;
        int64_t pages, page;
        const char* previous;
        const char* next;
    };
    const Case cases[] = {
        {0, 10, 1, "none", "2,0"},  {0, 10, 10, "9,0", "none"}, {1, 10, 4, "3,0", "5,0"},
        {2, 10, 5, "3,4", "7,8"},   {2, 7, 6, "3,4", "7,0"},    {2, 10, 10, "7,8", "none"},
        {3, 10, 2, "0,1", "4,5"},   {3, 10, 1, "none", "2,3"},  {3, 10, 9, "6,7", "10,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + " page " + std::to_string(c.page) + " of " +
                     std::to_string(c.pages));
        FixedViewBench bench(plat::DeviceProfile::tablet(), c.layout, c.pages);
        ShowFixedSpread(bench, c.layout, c.page);
        bench.view->setEdgeViewImage();
        EXPECT_EQ(FixedSpreadOf(bench.view->getPreviousPageView()), c.previous);
        EXPECT_EQ(FixedSpreadOf(bench.view->getNextPageView()), c.next);
        // One drawing queued per group made, none for a missing one; the
        // controller knows the page data of each.
        const size_t made = (bench.view->getPreviousPageView() ? 1 : 0) + (bench.view->getNextPageView() ? 1 : 0);
        EXPECT_EQ(bench.view->getPageLoadingQueue()->operationCount(), made);
        for (const auto& [tag, group] : {std::pair{CMKDocController::kTagNext, bench.view->getNextPageView()},
                                         std::pair{CMKDocController::kTagPrevious, bench.view->getPreviousPageView()}})
            if (group && group->imageViewRight() && group->imageViewRight()->docPageData()) {
                EXPECT_EQ(bench.controller->pageDataForTag(tag, CMKDocController::kSideRight),
                          group->imageViewRight()->docPageData());
            }
        // The groups are prepared, not shown.
        for (const auto& group : {bench.view->getPreviousPageView(), bench.view->getNextPageView()})
            if (group) { EXPECT_EQ(group->superview(), nullptr); }
    }
}

TEST(FixedDocView, AQueuedPreparationDrawsItsGroupUnlessTheBookCloses) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "open");
        FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
        ShowFixedSpread(bench, 2, 3);
        bench.view->setEdgeViewImage();
        auto next = bench.view->getNextPageView();
        ASSERT_TRUE(next);
        if (closing) bench.controller->teardown();
        while (bench.view->getPageLoadingQueue()->step()) {
        }
        bench.harness.settle();
        for (const auto& cell : {next->imageViewLeft(), next->imageViewRight()}) {
            EXPECT_EQ(cell->hasImage(), !closing);
            if (!closing) plat::test::ExpectColor(*cell->image(), 2, 2, scenetest::PagePixel(cell->docPageData()->nPageNumber()), 2);
        }
    }
}

TEST(FixedDocView, TheNewestPreparationGoesFirstAndABacklogIsDropped) {
    struct Case {
        int waiting;
        int lowered;  // the index of the waiting operation lowered to normal, or -1
        bool allCancelled;
    };
    for (const auto& c : {Case{1, -1, false}, Case{2, 1, false}, Case{3, 2, false}, Case{4, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.waiting) + " waiting");
        FixedViewBench bench(plat::DeviceProfile::tablet());
        ShowFixedSpread(bench, 0, 4);
        plat::OperationQueue* queue = bench.view->getPageLoadingQueue();
        std::vector<std::shared_ptr<plat::Operation>> earlier;
        for (int i = 0; i < c.waiting; ++i) {
            earlier.push_back(plat::InvocationOperation::make([] {}));
            earlier.back()->setQueuePriority(plat::QueuePriority::VeryHigh);
            queue->add(earlier.back());
        }
        ASSERT_TRUE(bench.view->createNextPageView());
        auto operations = queue->operations();
        ASSERT_EQ(operations.size(), earlier.size() + 1);
        EXPECT_EQ(operations.back()->queuePriority(), plat::QueuePriority::VeryHigh);
        EXPECT_FALSE(operations.back()->isCancelled());
        for (int i = 0; i < c.waiting; ++i) {
            EXPECT_EQ(earlier[i]->queuePriority(),
                      i == c.lowered ? plat::QueuePriority::Normal : plat::QueuePriority::VeryHigh) << i;
            EXPECT_EQ(earlier[i]->isCancelled(), c.allCancelled) << i;
        }
    }
}

TEST(FixedDocView, ClearingTheCacheDropsTheNeighboursWithoutWaitingAndWaitingEmptiesTheQueue) {
    FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
    ShowFixedSpread(bench, 2, 5);
    bench.view->setEdgeViewImage();
    auto next = bench.view->getNextPageView();
    auto previous = bench.view->getPreviousPageView();
    ASSERT_TRUE(next && previous);
    next->setTag(CMKDocView::kTagRightCell);
    bench.view->addSubview(next);
    plat::OperationQueue* queue = bench.view->getPageLoadingQueue();
    const auto queued = queue->operations();

    bench.view->clearCachePages();
    EXPECT_FALSE(bench.view->getNextPageView());
    EXPECT_FALSE(bench.view->getPreviousPageView());
    EXPECT_EQ(next->superview(), nullptr);
    EXPECT_EQ(bench.view->getCurrentReadingPageView()->superview(), bench.view.get());
    // Cancelled, still in the (manual) queue: nothing waited for them.
    EXPECT_EQ(queue->operationCount(), queued.size());
    for (const auto& operation : queued) EXPECT_TRUE(operation->isCancelled());

    bench.view->setEdgeViewImage();
    next = bench.view->getNextPageView();
    bench.view->waitingOperation();
    EXPECT_EQ(queue->operationCount(), 0u);
    bench.harness.settle();
    EXPECT_FALSE(next->imageViewLeft()->hasImage());
}

// What the reader sees: a two-page spread zoomed to twice its size and
// scrolled to its middle shows the sharp part of each page over exactly its
// own half of the screen; the group prepared for the next spread shows its
// two pages.
TEST(FixedDocView, PicturesOfAZoomedSpreadWithItsSharpPartsAndOfThePreparedNextGroup) {
    FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
    ShowFixedSpread(bench, 2, 3);
    bench.view->setEdgeViewImage();
    while (bench.view->getPageLoadingQueue()->step()) {
    }
    bench.harness.settle();
    auto next = bench.view->getNextPageView();
    ASSERT_TRUE(next);

    bench.view->setImageViewImageRight(plat::Image::solid(8, 8, scenetest::PageColour(3)),
                                       plat::Image::solid(8, 8, scenetest::PageColour(4)));
    bench.view->setDScale(2);
    bench.view->setViewScale(2);
    bench.view->setContentOffset(plat::Point{384, 512});
    bench.view->setDrawPartStatus();
    // The sharp parts in another colour than the pages under them.
    bench.view->setPartViewImageRight(plat::Image::solid(8, 8, scenetest::PageColour(13)),
                                      plat::Image::solid(8, 8, scenetest::PageColour(14)));
    bench.harness.settle();
    EXPECT_FALSE(bench.harness.snap("zoomed-spread-with-parts").empty());
    auto picture = plat::Compositor::snapshot(*bench.harness.window());
    struct Probe {
        int x, y;  // points
        int64_t colourOf;
    };
    for (const auto& p : {Probe{10, 10, 13}, Probe{380, 1000, 13}, Probe{388, 10, 14}, Probe{760, 1000, 14}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        plat::test::ExpectColor(*picture, p.x * 2, p.y * 2, scenetest::PagePixel(p.colourOf), 2);
    }

    bench.view->removeFromSuperview();
    bench.harness.window()->addSubview(next);
    bench.harness.settle();
    EXPECT_FALSE(bench.harness.snap("prepared-next-group").empty());
    picture = plat::Compositor::snapshot(*bench.harness.window());
    for (const auto& p : {Probe{10, 10, 5}, Probe{370, 1000, 5}, Probe{398, 10, 6}, Probe{760, 1000, 6}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        plat::test::ExpectColor(*picture, p.x * 2, p.y * 2, scenetest::PagePixel(p.colourOf), 2);
    }
}

// A pinch with two fingers goes through the scroll view to the controller
// and back into the view: the pages are scaled, the neighbours prepared for
// the new zoom within the device's limit, and the sharp part of the zoomed
// spread is drawn 0.7 s after the fingers lift.
TEST(FixedDocView, APinchZoomsThePagesAndDrawsTheirSharpPartsLater) {
    FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
    bench.view->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(bench.controller));
    ShowFixedSpread(bench, 2, 3);
    bench.view->setImageViewImageRight(plat::Image::solid(8, 8, scenetest::PageColour(3)),
                                       plat::Image::solid(8, 8, scenetest::PageColour(4)));
    plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
    touch.pinch(plat::Point{384, 512}, 100, 250, 0.4);
    bench.harness.advance(plat::Seconds(0.1));
    // Two and a half times apart, held at the tablet's limit: 1024 points
    // high become 2048.
    EXPECT_DOUBLE_EQ(bench.view->dScale(), 2.0);
    EXPECT_FALSE(bench.view->getIsZooming());
    EXPECT_TRUE(bench.view->bDrawPart()) << "larger than the view both ways";
    EXPECT_EQ(FixedSpreadOf(bench.view->getNextPageView()), "5,6");
    EXPECT_EQ(FixedSpreadOf(bench.view->getPreviousPageView()), "1,2");
    auto group = bench.view->getCurrentReadingPageView();
    EXPECT_NEAR(group->frame().size.width, 768 * bench.view->dScale(), 2);

    bench.harness.advance(plat::Seconds(0.5));
    EXPECT_TRUE(scenetest::WantedDrawings(*bench.controller).empty()) << "not before 0.7 s";
    bench.harness.advance(plat::Seconds(0.15));
    auto drawings = scenetest::WantedDrawings(*bench.controller);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0]->queuePriority(), plat::QueuePriority::High);
    while (bench.controller->drawPartPageQueue().step()) {
    }
    bench.harness.settle();
    for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
        auto part = cell->viewVisible();
        ASSERT_TRUE(part);
        EXPECT_EQ(part->frame(), cell->docPageData()->rcPart());
    }
}

// A preparation that fetches its pages when it runs (as the reflow view's
// do) chooses them from the current group at that moment; past the last
// spread it leaves the group alone and draws nothing.
TEST(FixedDocView, APreparationThatFetchesItsPagesTakesThemFromTheCurrentGroup) {
    struct Case {
        int64_t page;
        bool next;
        const char* shows;
    };
    for (const auto& c : {Case{5, true, "7,8"}, Case{5, false, "3,4"}, Case{9, true, "0,0"}, Case{1, false, "0,0"}}) {
        SCOPED_TRACE(std::to_string(c.page) + (c.next ? " next" : " previous"));
        FixedViewBench bench(plat::DeviceProfile::tablet(), 2);
        ShowFixedSpread(bench, 2, c.page);
        auto current = bench.view->getCurrentReadingPageView();
        current->setBackgroundColor(plat::Color::blackColor());
        auto group = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
        group->setRcInitFrame(plat::Rect(0, 0, 768, 1024));
        group->setLayout(2);
        group->setCellViewDelegate(std::weak_ptr<CMKDocPageGroupViewDelegate>(bench.view));
        if (c.next)
            group->loadNextPage(true);
        else
            group->loadPreviousPage(true);
        bench.harness.settle();
        EXPECT_EQ(FixedSpreadOf(group), c.shows);
        const bool found = std::string(c.shows) != "0,0";
        EXPECT_EQ(group->imageViewRight()->hasImage(), found);
        // A next preparation clears the current group's background first.
        EXPECT_EQ(current->backgroundColor() == plat::Color::clear(), c.next);
    }
}

}  // namespace

// ---- Laying neighbours beside the current group and swapping them ------------------------------

namespace {

// A 320 × 480 screen, where a page of that size fits exactly (gap 10).
plat::DeviceProfile FixedTilingScreen() {
    auto profile = plat::DeviceProfile::phone568();
    profile.screen = plat::Size(320, 480);
    return profile;
}

// Sets the turning directions for one test and puts the defaults back.
struct FixedTurningDirections {
    FixedTurningDirections(bool horizontal, bool vertical) {
        auto settings = CMKSettingData::sharedSetting();
        settings->setBEnableHorizontalPage(horizontal);
        settings->setBEnableVerticalPage(vertical);
    }
    ~FixedTurningDirections() {
        auto settings = CMKSettingData::sharedSetting();
        settings->setBEnableHorizontalPage(true);
        settings->setBEnableVerticalPage(false);
    }
};

// A one-page view of the tiling screen at `page` of ten, with its prepared
// neighbours; every group is a page of `pageSize` at scale 1.
struct FixedTilingBench : FixedViewBench {
    explicit FixedTilingBench(int64_t page, plat::Size pageSize = plat::Size(320, 480))
        : FixedViewBench(FixedTilingScreen()) {
        ShowFixedSpread(*this, 0, page);
        view->setEdgeViewImage();
        for (const auto& group : {view->getCurrentReadingPageView(), view->getPreviousPageView(), view->getNextPageView()})
            if (group) group->setRcCellOriginal(plat::Rect(plat::Point(), pageSize));
    }
    // Scrolls to `offset` and lets the view tile as the controller does on
    // every scroll.
    void scrollTo(plat::Point offset) {
        view->setContentOffset(offset);
        view->tilePages();
    }
    std::string current() { return FixedSpreadOf(view->getCurrentReadingPageView()); }
    size_t groupsInView() {
        size_t groups = 0;
        for (const auto& subview : view->subviews())
            if (std::dynamic_pointer_cast<CMKDocPageGroupView>(subview)) ++groups;
        return groups;
    }
};

}  // namespace

TEST(FixedDocViewTiling, TheNextGroupIsLaidOnlyOnceTheOffsetPassesTheCurrentGroupAndItsGap) {
    FixedTurningDirections directions(true, false);
    FixedTilingBench bench(5);
    bench.scrollTo(plat::Point(10, 0));
    EXPECT_FALSE(bench.view->getRightReadingPageView());
    bench.scrollTo(plat::Point(11, 0));
    auto right = bench.view->getRightReadingPageView();
    ASSERT_TRUE(right);
    EXPECT_EQ(right, bench.view->getNextPageView());
    EXPECT_EQ(right->frame(), plat::Rect(330, 0, 320, 480));
    EXPECT_EQ(bench.view->contentSize().width, 650);
    EXPECT_TRUE(bench.view->bTiledPage());
    // A drag lays one group a side: scrolling on leaves the laid one alone.
    bench.scrollTo(plat::Point(200, 0));
    EXPECT_EQ(bench.view->getRightReadingPageView(), right);
    EXPECT_EQ(right->frame(), plat::Rect(330, 0, 320, 480));
}

TEST(FixedDocViewTiling, TheBooksEndsAreReportedOnEveryScrollUntilAGroupWasLaid) {
    FixedTurningDirections directions(true, false);
    {
        FixedTilingBench bench(1);
        ASSERT_FALSE(bench.view->getPreviousPageView());
        for (double x : {-1.0, -2.0, -3.0}) bench.scrollTo(plat::Point(x, 0));
        EXPECT_EQ(bench.scene->firstPageReports, 3);
        EXPECT_FALSE(bench.view->getLeftReadingPageView());
        // Once this drag has laid the next group, the start is not reported.
        bench.scrollTo(plat::Point(11, 0));
        ASSERT_TRUE(bench.view->getRightReadingPageView());
        bench.scrollTo(plat::Point(-1, 0));
        EXPECT_EQ(bench.scene->firstPageReports, 3);
    }
    {
        FixedTilingBench bench(10);
        ASSERT_FALSE(bench.view->getNextPageView());
        for (double x : {11.0, 12.0}) bench.scrollTo(plat::Point(x, 0));
        EXPECT_EQ(bench.scene->lastPageReports, 2);
        EXPECT_EQ(bench.scene->firstPageReports, 0);
    }
}

TEST(FixedDocViewTiling, LayingThePreviousGroupPushesTheOthersAndTheOffsetSoNothingJumps) {
    FixedTurningDirections directions(true, false);
    FixedTilingBench bench(5);
    auto current = bench.view->getCurrentReadingPageView();
    bench.scrollTo(plat::Point(-30, 0));
    auto left = bench.view->getLeftReadingPageView();
    ASSERT_TRUE(left);
    EXPECT_EQ(left, bench.view->getPreviousPageView());
    EXPECT_EQ(left->frame(), plat::Rect(0, 0, 320, 480));
    EXPECT_EQ(current->frame(), plat::Rect(330, 0, 320, 480));
    EXPECT_EQ(bench.view->contentOffset(), plat::Point(300, 0));
    EXPECT_EQ(bench.view->contentSize().width, 650);

    // With the next group already laid, it moves along too.
    FixedTilingBench both(5);
    both.scrollTo(plat::Point(11, 0));
    both.scrollTo(plat::Point(-30, 0));
    ASSERT_TRUE(both.view->getLeftReadingPageView());
    EXPECT_EQ(both.view->getCurrentReadingPageView()->frame(), plat::Rect(330, 0, 320, 480));
    EXPECT_EQ(both.view->getRightReadingPageView()->frame(), plat::Rect(660, 0, 320, 480));
    EXPECT_EQ(both.view->contentSize().width, 980);
    EXPECT_EQ(both.view->contentOffset(), plat::Point(300, 0));
}

TEST(FixedDocViewTiling, FoldingPutsTheNeighbourBeneathTheCurrentGroupInPlace) {
    FixedTurningDirections directions(true, false);
    for (bool next : {true, false}) {
        SCOPED_TRACE(next ? "next" : "previous");
        FixedTilingBench bench(5);
        auto current = bench.view->getCurrentReadingPageView();
        bench.view->setContentSize(plat::Size(320, 480));
        if (next)
            bench.view->foldHorizontalNextPage();
        else
            bench.view->foldHorizontalPreviousPage();
        auto neighbour = next ? bench.view->getRightReadingPageView() : bench.view->getLeftReadingPageView();
        ASSERT_TRUE(neighbour);
        EXPECT_EQ(neighbour->frame(), plat::Rect(0, 0, 320, 480));
        EXPECT_EQ(current->frame(), plat::Rect(0, 0, 320, 480));
        EXPECT_EQ(bench.view->contentSize(), plat::Size(320, 480));
        const auto& subviews = bench.view->subviews();
        const auto below = std::find(subviews.begin(), subviews.end(), neighbour);
        const auto above = std::find(subviews.begin(), subviews.end(), current);
        ASSERT_TRUE(below != subviews.end() && above != subviews.end());
        EXPECT_LT(below - subviews.begin(), above - subviews.begin());
    }
}

TEST(FixedDocViewTiling, ANextTurnReTagsTheGroupsAndLeavesTheNextOneToBePrepared) {
    FixedTurningDirections directions(true, false);
    FixedTilingBench bench(5);
    auto old = bench.view->getCurrentReadingPageView();
    auto next = bench.view->getNextPageView();
    // Without a laid neighbour a swap changes nothing (the page stays shown).
    bench.view->didDraggedHorizontalFixedNextPage();
    EXPECT_EQ(bench.view->getCurrentReadingPageView(), old);
    EXPECT_EQ(bench.view->getNextPageView(), next);

    bench.scrollTo(plat::Point(11, 0));
    bench.view->setContentOffset(plat::Point(330, 7));
    bench.view->didDraggedHorizontalFixedNextPage();
    EXPECT_EQ(bench.view->getCurrentReadingPageView(), next);
    EXPECT_EQ(next->frame(), plat::Rect(0, 0, 320, 480));
    EXPECT_EQ(bench.view->contentOffset(), plat::Point(0, 7));
    EXPECT_EQ(bench.view->contentSize().width, 320);
    EXPECT_EQ(bench.view->getPreviousPageView(), old);
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_FALSE(bench.view->getNextPageView());
    EXPECT_EQ(bench.groupsInView(), 1u);
    EXPECT_EQ(bench.current(), "6,0");
    EXPECT_EQ(bench.controller->pageDataForTag(CMKDocController::kTagCurrent, CMKDocController::kSideLeft),
              next->imageViewLeft()->docPageData());
    bench.view->setEdgeViewImage();
    EXPECT_EQ(FixedSpreadOf(bench.view->getNextPageView()), "7,0");
}

TEST(FixedDocViewTiling, AFinishedTurnSettlesByTheOffset) {
    FixedTurningDirections directions(true, false);
    struct Case {
        bool left, right;  // the groups laid during the drag
        double offset;
        const char* shown;
    };
    // Laying the left group moves the current group to 330 (its end to 650).
    const Case cases[] = {
        {true, true, -5, "4,0"},  {true, true, -6, "5,0"},  {true, true, 661, "6,0"},
        {false, true, 0, "6,0"},  {false, true, -1, "5,0"}, {true, false, -5, "4,0"},
        {true, false, -6, "5,0"}, {false, false, 0, "5,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.right) + " at " + std::to_string(c.offset));
        FixedTilingBench bench(5);
        if (c.right) bench.scrollTo(plat::Point(11, 0));
        if (c.left) bench.scrollTo(plat::Point(-30, 0));
        bench.view->setContentOffset(plat::Point(c.offset, 0));
        bench.view->didDraggedResetEdgeView();
        EXPECT_TRUE(bench.view->bDraggedEnd());
        EXPECT_EQ(bench.current(), c.shown);
        // No more tiling in this drag.
        const size_t groups = bench.groupsInView();
        bench.scrollTo(plat::Point(-40, 0));
        EXPECT_EQ(bench.groupsInView(), groups);
    }
}

TEST(FixedDocViewTiling, CancellingAVerticalDragTakesTheOffsetBackByTheUpperGroup) {
    FixedTurningDirections directions(false, true);
    FixedTilingBench bench(5);
    auto current = bench.view->getCurrentReadingPageView();
    bench.scrollTo(plat::Point(0, -30));
    auto up = bench.view->getUpReadingPageView();
    ASSERT_TRUE(up);
    EXPECT_EQ(current->frame(), plat::Rect(0, 490, 320, 480));
    EXPECT_EQ(bench.view->contentOffset(), plat::Point(0, 460));
    bench.view->didCanceledDraggedPages();
    EXPECT_EQ(bench.view->contentOffset(), plat::Point(0, -30));
    EXPECT_EQ(current->frame(), plat::Rect(0, 0, 320, 480));
    EXPECT_EQ(bench.view->contentSize().height, 480);
    EXPECT_EQ(up->superview(), nullptr);
    EXPECT_EQ(bench.view->getPreviousPageView(), up);
    EXPECT_EQ(bench.groupsInView(), 1u);
}

TEST(FixedDocViewTiling, ADragTurnsPastAQuarterOfTheViewAFlickAlwaysAndOtherwiseSpringsBack) {
    FixedTurningDirections directions(true, false);
    struct Case {
        double released;
        bool flick;
        int32_t status;
        const char* shown;
    };
    // The next group lies at 330; a quarter of the view is 80.
    const Case cases[] = {
        {91, false, CMKReadingFixedDocView::kTurnNext, "6,0"},
        {90, false, CMKReadingFixedDocView::kTurnNone, "5,0"},
        {20, true, CMKReadingFixedDocView::kTurnNext, "6,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.released) + (c.flick ? " flicked" : " held"));
        FixedTilingBench bench(5);
        bench.view->scrollViewWillBeginDragging();
        bench.scrollTo(plat::Point(c.released, 0));
        ASSERT_TRUE(bench.view->getRightReadingPageView());
        bench.view->scrollViewDidEndDragging(c.flick);
        if (c.flick) bench.view->scrollViewWillBeginDecelerating();
        EXPECT_EQ(bench.view->turnstatus(), c.status);
        EXPECT_EQ(bench.view->getOffsestCount(), 1);
        bench.harness.advance(plat::Seconds(0.5));
        bench.harness.settle();
        EXPECT_EQ(bench.view->getOffsestCount(), 0);
        EXPECT_EQ(bench.current(), c.shown);
        EXPECT_EQ(bench.view->contentOffset(), plat::Point(0, 0));
        EXPECT_EQ(bench.groupsInView(), 1u);
    }
    // With no laid group in view, neither a drag's end nor a flick moves.
    FixedTilingBench bench(5);
    bench.view->scrollViewWillBeginDragging();
    bench.view->setContentOffset(plat::Point(5, 0));
    bench.view->scrollViewDidEndDragging(false);
    EXPECT_EQ(bench.view->turnstatus(), CMKReadingFixedDocView::kTurnNone);
    bench.view->scrollViewWillBeginDecelerating();
    EXPECT_EQ(bench.view->getOffsestCount(), 0);
    EXPECT_EQ(bench.view->contentOffset(), plat::Point(5, 0));
}

// Sets the page animation type for one test and puts the slide back.
struct FixedAnimationType {
    explicit FixedAnimationType(int32_t type) { CMKSettingData::sharedSetting()->setAnimationType(type); }
    ~FixedAnimationType() { CMKSettingData::sharedSetting()->setAnimationType(0); }
};

TEST(FixedDocViewTiling, ARequestedTurnSlidesCurlsOrScrollsAndReportsAMissingPage) {
    FixedTurningDirections directions(true, false);
    {
        FixedAnimationType slide(0);
        FixedTilingBench last(10);
        last.view->scrollToNextPage();
        EXPECT_EQ(last.scene->lastPageReports, 1);
        EXPECT_EQ(last.current(), "10,0");
        EXPECT_EQ(last.view->contentOffset(), plat::Point(0, 0));
        FixedTilingBench bench(5);
        bench.view->scrollToNextPage();
        EXPECT_EQ(bench.current(), "6,0");
        bench.view->setBDraggedEnd(false);
        bench.view->scrollToPreviousPage();
        EXPECT_EQ(bench.current(), "5,0");
        EXPECT_EQ(bench.view->contentOffset(), plat::Point(0, 0));
    }
    {
        // The animated scroll settles half a second after the request, not
        // when its 0.2 s scroll ends.
        FixedAnimationType scroll(2);
        FixedTilingBench bench(5);
        bench.view->scrollToNextPage();
        bench.harness.advance(plat::Seconds(0.3));
        EXPECT_EQ(bench.current(), "5,0");
        EXPECT_EQ(bench.view->contentOffset(), plat::Point(330, 0));
        bench.harness.advance(plat::Seconds(0.3));
        EXPECT_EQ(bench.current(), "6,0");
        EXPECT_EQ(bench.view->contentOffset(), plat::Point(0, 0));
    }
    {
        // On a zoomed page the turn is an animated scroll whatever the
        // setting: no curl, and the swap half a second after the request.
        FixedAnimationType curl(1);
        FixedTilingBench bench(5);
        bench.controller->scrollViewDidEndZoomingWithViewAtScale(bench.view.get(), nullptr, 1.5);
        ASSERT_EQ(bench.controller->getPageAnimationType(), 2);
        auto current = bench.view->getCurrentReadingPageView();
        bench.view->scrollToNextPage();
        EXPECT_FALSE(current->isHidden());
        EXPECT_EQ(current->layer().animationForKey(""), nullptr);
        bench.harness.advance(plat::Seconds(0.3));
        EXPECT_EQ(bench.current(), "5,0");
        bench.harness.advance(plat::Seconds(0.3));
        EXPECT_EQ(bench.current(), "6,0");
    }
    for (bool next : {true, false}) {
        SCOPED_TRACE(next ? "curl forward" : "curl back");
        FixedAnimationType curl(1);
        FixedTilingBench bench(5);
        auto current = bench.view->getCurrentReadingPageView();
        next ? bench.view->scrollToNextPage() : bench.view->scrollToPreviousPage();
        EXPECT_TRUE(current->isHidden());
        EXPECT_EQ(bench.view->getOffsestCount(), 1);
        EXPECT_EQ(current->layer().animationForKey("animation") != nullptr, !next);
        bench.harness.advance(plat::Seconds(0.5));
        bench.harness.settle();
        EXPECT_EQ(bench.current(), next ? "6,0" : "4,0");
        EXPECT_FALSE(current->isHidden());
        EXPECT_EQ(bench.view->getOffsestCount(), 0);
    }
    {
        // Neither direction on: the page turns at once.
        FixedTurningDirections neither(false, false);
        FixedAnimationType scroll(2);
        FixedTilingBench bench(5);
        bench.view->scrollToNextPage();
        EXPECT_EQ(bench.current(), "6,0");
    }
}

// What the screen shows while page 5 turns to page 6 of the colour-coded
// engine, by slide, curl and animated scroll: in the middle of a curl (and
// of a scroll) the old page covers the left of the screen and the new one
// shows at the right; at the end the new page covers it all. The mid-curl
// picture is written as a PNG.
TEST(FixedDocViewTiling, TheScreenShowsBothPagesInMidTurnAndTheNewOneAfter) {
    FixedTurningDirections directions(true, false);
    struct Case {
        int32_t type;
        const char* name;
        double middle;  // seconds after the request when both pages show; 0: none
    };
    for (const auto& c : {Case{0, "slide", 0}, Case{1, "curl", 0.175}, Case{2, "scroll", 0.1}}) {
        SCOPED_TRACE(c.name);
        FixedAnimationType animation(c.type);
        FixedTilingBench bench(5);
        bench.view->setImageViewImageRight(plat::Image::solid(8, 8, scenetest::PageColour(5)), nullptr);
        while (bench.view->getPageLoadingQueue()->step()) {
        }
        bench.harness.settle();
        ASSERT_TRUE(bench.view->getNextPageView()->imageViewLeft()->hasImage());
        // Screen pixels (scale 2) near the left and the right edge.
        auto expectScreen = [&](const std::string& snap, int64_t left, int64_t right) {
            if (!snap.empty()) { EXPECT_FALSE(bench.harness.snap(snap).empty()); }
            auto screen = plat::Compositor::snapshot(*bench.harness.window());
            for (int y : {40, 900}) {
                plat::test::ExpectColor(*screen, 40, y, scenetest::PagePixel(left), 2);
                plat::test::ExpectColor(*screen, 600, y, scenetest::PagePixel(right), 2);
            }
        };
        expectScreen("", 5, 5);
        bench.view->scrollToNextPage();
        if (c.middle > 0) {
            bench.harness.advance(plat::Seconds(c.middle));
            expectScreen(c.type == 1 ? "fixed-mid-curl" : "", 5, 6);
        }
        bench.harness.advance(plat::Seconds(0.6));
        bench.harness.settle();
        EXPECT_EQ(bench.current(), "6,0");
        expectScreen("", 6, 6);
    }
}

TEST(FixedDocViewTiling, ATapAreaMovesAZoomedPageByEqualStepsAndTurnsAtItsEdge) {
    FixedTurningDirections directions(true, false);
    struct Case {
        double offset;
        double expected;  // the offset after the tap; < 0: the page turned
    };
    for (const auto& c : {Case{0, 680.0 / 3}, Case{580, 680}, Case{679.5, -1}}) {
        SCOPED_TRACE(c.offset);
        FixedTilingBench bench(5, plat::Size(1000, 480));
        bench.view->getCurrentReadingPageView()->setFrame(plat::Rect(0, 0, 1000, 480));
        bench.view->setContentSize(plat::Size(1000, 480));
        bench.view->setContentOffset(plat::Point(c.offset, 0));
        EXPECT_FALSE(bench.view->scrollViewByArea(ScrollToNextRectObject::kAreaRight));
        bench.harness.advance(plat::Seconds(0.5));
        bench.harness.settle();
        if (c.expected >= 0) {
            EXPECT_NEAR(bench.view->contentOffset().x, c.expected, 0.01);
            EXPECT_EQ(bench.current(), "5,0");
        } else {
            EXPECT_EQ(bench.current(), "6,0");
        }
    }
    {
        FixedTilingBench bench(5, plat::Size(1000, 480));
        bench.view->getCurrentReadingPageView()->setFrame(plat::Rect(0, 0, 1000, 480));
        CMKSettingData::sharedSetting()->setBDirectionReverse(true);
        EXPECT_FALSE(bench.view->scrollViewByArea(ScrollToNextRectObject::kAreaRight));
        CMKSettingData::sharedSetting()->setBDirectionReverse(false);
        EXPECT_EQ(bench.view->getOffsestCount(), 0);
        EXPECT_EQ(bench.view->turnstatus(), CMKReadingFixedDocView::kTurnByArea);
    }
    FixedTurningDirections vertical(false, true);
    FixedTilingBench bench(5);
    EXPECT_TRUE(bench.view->scrollViewByArea(ScrollToNextRectObject::kAreaLeft));
    EXPECT_TRUE(bench.view->scrollViewByArea(ScrollToNextRectObject::kAreaRight));
    EXPECT_EQ(bench.current(), "5,0");
}

// A turn's later end never reaches a torn-down view: teardown withdraws the
// animated turn's settle, and a running curl does not keep the view alive.
TEST(FixedDocViewTiling, ATurnsLaterEndIsWithdrawnByTeardownAndACurlHoldsNoView) {
    FixedTurningDirections directions(true, false);
    {
        FixedAnimationType scroll(2);
        FixedTilingBench bench(5);
        bench.view->scrollToNextPage();
        EXPECT_EQ(plat::MainLoop::main().pendingPerforms(bench.view.get()), 1u);
        bench.view->teardown();
        EXPECT_EQ(plat::MainLoop::main().pendingPerforms(bench.view.get()), 0u);
        bench.harness.advance(plat::Seconds(0.6));
        EXPECT_EQ(bench.current(), "5,0");
    }
    FixedAnimationType curl(1);
    FixedTilingBench bench(5);
    const long holders = bench.view.use_count();
    bench.view->scrollToNextPage();
    EXPECT_EQ(bench.view->getOffsestCount(), 1);
    EXPECT_EQ(bench.view.use_count(), holders);
}

// Through the scroll view and the page controller, as a finger does it.
TEST(FixedDocViewTiling, AFingerTurnsThePageByADragOrAFlickAndASmallDragSpringsBack) {
    FixedTurningDirections directions(true, false);
    struct Case {
        double distance;
        bool flick;
        const char* shown;
    };
    // The next group lies at 330 and a quarter of the view is 80: a finger
    // held still at 91 turns, at 90 springs back; a flick far short of the
    // quarter turns (the offset follows the finger at half speed until the
    // next group is laid at 11, and at its own speed after).
    for (const auto& c : {Case{91, false, "6,0"}, Case{90, false, "5,0"}, Case{30, true, "6,0"},
                          Case{-150, false, "4,0"}}) {
        SCOPED_TRACE(std::to_string(c.distance) + (c.flick ? " flicked" : " held"));
        FixedTilingBench bench(5);
        bench.view->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(bench.controller));
        bench.view->setAlwaysBounceHorizontal(true);
        plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
        const plat::Point from(200, 240), to(200 - c.distance, 240);
        if (c.flick)
            touch.flick(from, to);
        else
            touch.drag(from, to);
        bench.harness.advance(plat::Seconds(1));
        bench.harness.settle();
        EXPECT_EQ(bench.current(), c.shown);
        EXPECT_EQ(bench.view->contentOffset().x, 0);
        EXPECT_EQ(bench.groupsInView(), 1u);
    }
}

// A turn never shows another page's picture: a neighbour laid and swapped
// in before its drawing ran gets its own page's picture when the drawing
// runs, whatever its tag is by then; the group that left is not drawn over.
TEST(FixedDocViewTiling, AGroupTurnedToBeforeItWasDrawnGetsItsOwnPictureLater) {
    FixedTurningDirections directions(true, false);
    FixedTilingBench bench(5);
    bench.view->setImageViewImageRight(plat::Image::solid(8, 8, scenetest::PageColour(5)), nullptr);
    auto old = bench.view->getCurrentReadingPageView();
    auto next = bench.view->getNextPageView();
    ASSERT_FALSE(next->imageViewLeft()->hasImage());
    bench.scrollTo(plat::Point(11, 0));
    bench.view->setContentOffset(plat::Point(330, 0));
    bench.view->didDraggedResetEdgeView();
    ASSERT_EQ(bench.view->getCurrentReadingPageView(), next);
    EXPECT_FALSE(next->imageViewLeft()->hasImage());
    auto after = bench.view->getNextPageView();
    ASSERT_TRUE(after);

    while (bench.view->getPageLoadingQueue()->step()) {
    }
    bench.harness.settle();
    struct Shown {
        std::shared_ptr<CMKDocPageGroupView> group;
        int64_t page;
    };
    for (const auto& shown : {Shown{next, 6}, Shown{old, 5}, Shown{after, 7}}) {
        SCOPED_TRACE(shown.page);
        auto cell = shown.group->imageViewLeft();
        EXPECT_EQ(cell->docPageData()->nPageNumber(), shown.page);
        ASSERT_TRUE(cell->hasImage());
        EXPECT_EQ(cell->image()->pixel(2, 2), scenetest::PagePixel(shown.page));
    }
    EXPECT_EQ(bench.view->getCurrentReadingPageView(), next);
    EXPECT_EQ(bench.view->getPreviousPageView(), old);
}

// A scene let go in the middle of a turn: the view, the controller and the
// scene are released while a curl or an animated turn runs and its settle
// waits; the ends that come later touch nothing freed (the address
// sanitizer watches) and turn nothing.
TEST(FixedDocViewTiling, ASceneReleasedInMidTurnIsNotTouchedByTheTurnsEnd) {
    FixedTurningDirections directions(true, false);
    for (int32_t type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "curl" : "animated scroll");
        FixedAnimationType animation(type);
        FixedTilingBench bench(5);
        bench.view->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(bench.controller));
        bench.view->scrollToNextPage();
        bench.harness.advance(plat::Seconds(0.1));
        std::weak_ptr<CMKReadingFixedDocView> weakView = bench.view;
        std::weak_ptr<CMKDocController> weakController = bench.controller;
        bench.view->teardown();
        bench.controller->teardown();
        bench.view->removeFromSuperview();
        bench.view.reset();
        bench.controller.reset();
        bench.scene.reset();
        bench.harness.advance(plat::Seconds(1));
        bench.harness.settle();
        EXPECT_TRUE(weakView.expired());
        EXPECT_TRUE(weakController.expired());
    }
}
