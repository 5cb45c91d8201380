// The fixed-page reading view over the real page controller: the pages of
// a spread in each layout, the zoom limits per device, the rectangle a
// neighbour is drawn for, and what a pinch start changes.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "DocControllerTestSupport.h"
#include "Scene/CMKReadingFixedDocView.h"
#include "core/Device.h"
#include "testkit/Harness.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingController;

plat::test::HarnessOptions FixedViewOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    options.queueMode = plat::QueueMode::Manual;
    return options;
}

// A fixed view of the profile's screen over a PDF of ten pages.
struct FixedViewBench {
    explicit FixedViewBench(plat::DeviceProfile profile, int32_t layout = 0) : harness(FixedViewOptions(profile)) {
        const plat::Rect frame(0, 0, profile.screen.width, profile.screen.height);
        scene = std::make_shared<FakeScene>();
        scene->engine = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, 10, true);
        view = std::make_shared<CMKReadingFixedDocView>(frame);
        view->setNDocFormat(CMKDocEngine::kDocTypePDF);
        view->setRcInitFrame(frame);
        scene->view = view;
        scene->sceneView = harness.window();
        harness.window()->addSubview(view);
        controller = RecordingController::make();
        controller->setDelegate(scene);
        view->setReadingDocDelegate(controller);
        view->setLayout(layout);
    }
    ~FixedViewBench() {
        view->teardown();
        controller->teardown();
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
        if (auto right = group->imageViewRight()) EXPECT_EQ(right->docPageData()->nPageNumber(), c.right);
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
        if (auto left = partOf(group->imageViewLeft())) EXPECT_EQ(left->frame(), part);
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

}  // namespace
