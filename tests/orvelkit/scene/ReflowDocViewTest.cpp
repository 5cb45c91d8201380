// The reflow reading view over the real page controller and the
// colour-coded fake engine in its reflow strategy: its set-up on every
// device, the page number it keeps as given, the end of the book, groups
// that choose their pages when they are prepared, the order of the loading
// queue, groups laid edge to edge, and the end of a pinch.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "DocControllerTestSupport.h"
#include "views/CMKReadingReflowDocView.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "testkit/Harness.h"
#include "ui/View.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingController;

// A reflow view of the profile's screen over a plain-text book of `pages`
// pages, the current group showing `page`.
struct ReflowViewBench {
    // Steps run in this order because each needs the one before: the view must be placed and given
    // its layout before show() can walk the cells that the current group then has.
    explicit ReflowViewBench(plat::DeviceProfile profile, int32_t layout = 0, int64_t page = 5, int64_t pages = 10)
        : harness(scenetest::ManualQueueOptions(profile)) {
        const plat::Rect frame(0, 0, profile.screen.width, profile.screen.height);
        scene = std::make_shared<FakeScene>();
        engine = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypeTXT, pages, false);
        scene->engine = engine;
        view = std::make_shared<CMKReadingReflowDocView>(frame);
        controller = RecordingController::make();
        scenetest::PlaceReadingView(scene, view, controller, harness.window(), CMKDocEngine::kDocTypeTXT);
        view->setLayout(layout);
        show(page);
    }
    // Both teardown calls come before any member is destroyed, so the view and controller are shut
    // down while the scene, engine and harness still exist.
    ~ReflowViewBench() {
        view->teardown();
        controller->teardown();
    }
    // The current group shows `page` (and the page after it on the right in
    // a two-page layout), as the controller's drawing leaves it.
    void show(int64_t page) {
        auto group = view->getCurrentReadingPageView();
        // The number advances just for cells that exist: starting at 5, a group with two cells
        // gets 5 and 6, while a group without a right cell gets 5 alone.
        for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
            if (!cell) continue;
            auto data = std::make_shared<CMKDocPageData>();
            data->setRcPage(cell->frame());
            data->setNPageNumber(page++);
            cell->setDocPageData(data);
        }
        // The group is handed to the controller after its cells have their page data, so what the
        // controller reads from it is the new page and not the one shown before.
        controller->setPageDataForTag(group, CMKDocController::kTagCurrent);
        controller->setPageCellFrame(group);
    }
    // The page numbers a group shows, left and right (0 without page data).
    static std::string pagesOf(const std::shared_ptr<CMKDocPageGroupView>& group) {
        // A missing cell and a cell without page data both read as 0, so "8,0" fits a one-page
        // group, and "0,0" a group that is not prepared yet.
        if (!group) return "none";
        auto number = [](const std::shared_ptr<CMKDocPageView>& cell) -> int64_t {
            return cell && cell->docPageData() ? cell->docPageData()->nPageNumber() : 0;
        };
        return std::to_string(number(group->imageViewLeft())) + "," + std::to_string(number(group->imageViewRight()));
    }
    void runLoadingQueue() {
        // Preparations wait on the queue until this loop steps through them, which lets a test
        // change the current page in between. Settling afterwards lets the work they leave behind
        // finish before anything is compared.
        while (view->getPageLoadingQueue()->step()) {
        }
        harness.settle();
    }
    // Declared first, so it is built before the objects that use its window and, as members are
    // destroyed in reverse order, outlives them.
    plat::test::Harness harness;
    std::shared_ptr<FakeScene> scene;
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<CMKReadingReflowDocView> view;
    std::shared_ptr<RecordingController> controller;
};

TEST(ReflowDocView, EveryDeviceGetsNoGapTheSameZoomRangeAndNoScrollIndicators) {
    for (const auto& profile :
         {plat::DeviceProfile::tablet(), plat::DeviceProfile::tablet1366(), plat::DeviceProfile::phone568()}) {
        SCOPED_TRACE(profile.name);
        ReflowViewBench bench(profile, 2);
        EXPECT_EQ(bench.view->nDisOfTwoPage(), 0);
        EXPECT_EQ(bench.view->zoomScale(), 1.0);
        // 0.1 has no exact binary form, so this limit is compared with a tolerance, while 1.0 and
        // 6.0 are exact.
        EXPECT_DOUBLE_EQ(bench.view->minimumZoomScale(), 0.1);
        EXPECT_EQ(bench.view->maximumZoomScale(), 6.0);
        EXPECT_FALSE(bench.view->showsHorizontalScrollIndicator());
        EXPECT_FALSE(bench.view->showsVerticalScrollIndicator());
        // No drag or area tap has written the turn status yet.
        EXPECT_EQ(bench.view->turnstatus(), 0);
        // The separator has to exist and also be attached to a parent; a detached one counts as
        // hidden, as it does in the last-page test below.
        auto separator = bench.view->getCurrentReadingPageView()->seperatedImageView();
        EXPECT_TRUE(separator && separator->superview());
        // A page of another size does not change the range.
        bench.view->getCurrentReadingPageView()->setRcCellOriginal(plat::Rect(0, 0, 2000, 3000));
        // Recomputes the range with a 2000 by 3000 page in place; a maximum derived from the page
        // size would no longer be 6.
        bench.view->resetZoomScale();
        EXPECT_EQ(bench.view->maximumZoomScale(), 6.0);
    }
}

TEST(ReflowDocView, APageNumberGoesUnchangedIntoBothPagesOfTheGroup) {
    ReflowViewBench bench(plat::DeviceProfile::tablet(), 2);
    auto group = bench.view->getCurrentReadingPageView();
    // Zero, an even and an odd number: rounding to the start of a spread, or adding one for the
    // right page, would change at least one of them.
    for (int64_t page : {0, 6, 7}) {
        SCOPED_TRACE(page);
        // A rectangle unlike the expected one, so the comparison below passes for the left cell
        // only if the call really replaces it. The rectangle passed in the call is not the one
        // that ends up in the page data.
        group->imageViewLeft()->docPageData()->setRcPage(plat::Rect(1, 2, 3, 4));
        EXPECT_EQ(bench.view->setPageCustomLayoutPageNumber(page, plat::Rect(10, 10, 10, 10)), page);
        for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
            EXPECT_EQ(cell->docPageData()->nPageNumber(), page);
            EXPECT_EQ(cell->docPageData()->rcPage(), bench.view->getIntialDocPageRect());
        }
    }
}

// Restores the reader's background colour after a test.
struct ReflowBackgroundColour {
    explicit ReflowBackgroundColour(std::optional<plat::Color> colour) {
        CMKSettingData::sharedSetting()->setBackgroundColor(colour);
    }
    // The setting is shared by the whole process, so it is cleared even when a test leaves early.
    // It goes back to no colour, not to whatever was set before.
    ~ReflowBackgroundColour() { CMKSettingData::sharedSetting()->setBackgroundColor(std::nullopt); }
};

TEST(ReflowDocView, TheLastPageLosesItsSeparatorAndShowsTheReadersBackground) {
    const plat::Color sepia = plat::Color::rgba(0.9, 0.85, 0.7);
    struct Case {
        bool flow;
        int64_t page;  // of ten, on the left of the spread
        std::optional<plat::Color> colour;
        bool separator;
        plat::Color background;
    };
    const plat::Color unchanged = plat::Color::blackColor();
    // With ten pages in spreads of two, page 5 shows 5 and 6 and is not the end, while page 9
    // shows 9 and 10 and is. At the end the background becomes the reader's colour, or clear when
    // none is set. The fixed strategy has no separator even at page 5 and leaves the background
    // alone.
    const Case cases[] = {
        {true, 5, sepia, true, unchanged},
        {true, 9, sepia, false, sepia},
        {true, 9, std::nullopt, false, plat::Color::clear()},
        {false, 5, sepia, false, unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flow ? "reflow" : "fixed") + " page " + std::to_string(c.page) +
                     (c.colour ? " coloured" : ""));
        // Set before the bench is built and, being declared first, cleared after the bench is
        // gone, so the view sees one colour for its whole life.
        ReflowBackgroundColour colour(c.colour);
        ReflowViewBench bench(plat::DeviceProfile::tablet(), 2, c.page);
        bench.engine->setCurrentStrategy(c.flow ? CMKDocEngine::kStrategyFlow : CMKDocEngine::kStrategyFixed);
        // Black is none of the colours the end of the book can produce, so a background that was
        // left alone can be told from one that was set.
        bench.view->setBackgroundColor(unchanged);
        auto group = bench.view->getCurrentReadingPageView();
        // The strategy and background must be in place by now, since this call is what decides on
        // the separator and the background.
        bench.view->setImageViewImageRight(plat::Image::solid(8, 8, scenetest::PageColour(c.page)),
                                           plat::Image::solid(8, 8, scenetest::PageColour(c.page + 1)));
        auto separator = group->seperatedImageView();
        EXPECT_EQ(separator && separator->superview(), c.separator);
        EXPECT_EQ(bench.view->backgroundColor(), c.background);
        for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
            EXPECT_TRUE(cell->hasImage());
            EXPECT_EQ(cell->docPageData()->rcPage(), cell->frame());
        }
    }
}

TEST(ReflowDocView, NeighboursAreMadeEmptyAndTakeThePagesBesideTheCurrentGroupWhenPrepared) {
    ReflowViewBench bench(plat::DeviceProfile::phone568(), 0, 5);
    bench.view->setEdgeViewImage();
    auto next = bench.view->getNextPageView();
    auto previous = bench.view->getPreviousPageView();
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(ReflowViewBench::pagesOf(next), "0,0");
    EXPECT_EQ(ReflowViewBench::pagesOf(previous), "0,0");
    // Sized as a page that fills the view until prepared.
    EXPECT_EQ(next->rcCellOriginal(), plat::Rect(0, 0, 320, 568));
    // One waiting preparation for each neighbour; neither has run, which is why both groups still
    // read "0,0".
    EXPECT_EQ(bench.view->getPageLoadingQueue()->operationCount(), 2u);
    // Painted black so that the clear background expected later can come only from the
    // preparation.
    for (const auto& cell : {next->imageViewLeft(), previous->imageViewLeft()})
        cell->setBackgroundColor(plat::Color::blackColor());

    // The current page moves before the preparations run: they follow it.
    bench.show(7);
    // The groups were made around page 5 but are prepared around page 7, so they take 8 and 6
    // instead of 6 and 4.
    bench.runLoadingQueue();
    EXPECT_EQ(ReflowViewBench::pagesOf(next), "8,0");
    EXPECT_EQ(ReflowViewBench::pagesOf(previous), "6,0");
    for (const auto& group : {next, previous}) {
        auto cell = group->imageViewLeft();
        ASSERT_TRUE(cell->hasImage());
        // The fake engine gives each page its own colour, so this ties the picture to the number
        // in the page data; a right number over another page's picture would fail.
        EXPECT_EQ(cell->image()->pixel(2, 2), scenetest::PagePixel(cell->docPageData()->nPageNumber()));
        EXPECT_EQ(cell->backgroundColor(), plat::Color::clear());
    }
    EXPECT_EQ(bench.view->getCurrentReadingPageView()->backgroundColor(), plat::Color::clear());

    // A group whose page is gone by the time it is prepared stays empty.
    bench.view->clearCachePages();
    // At page 9 there is still a page 10, so a next group is made. Moving to page 10 before the
    // queue runs leaves that group asking for page 11 of ten.
    bench.show(9);
    bench.view->setEdgeViewImage();
    next = bench.view->getNextPageView();
    ASSERT_TRUE(next);
    bench.show(10);
    bench.runLoadingQueue();
    EXPECT_EQ(ReflowViewBench::pagesOf(next), "0,0");
    EXPECT_FALSE(next->imageViewLeft()->hasImage());
    // At the last page no next group is made at all.
    bench.view->clearCachePages();
    // The current group still shows page 10 here, so there is no following page from the start.
    bench.view->setEdgeViewImage();
    EXPECT_FALSE(bench.view->getNextPageView());
}

TEST(ReflowDocView, ANewPreparationGoesLastTheNewestWaitingOneFirstAndNoneIsDropped) {
    for (int waiting : {0, 1, 3, 5}) {
        SCOPED_TRACE(std::to_string(waiting) + " waiting");
        ReflowViewBench bench(plat::DeviceProfile::phone568());
        plat::OperationQueue* queue = bench.view->getPageLoadingQueue();
        // Keeps the waiting operations alive so their priority and cancelled state can be read one
        // by one afterwards.
        std::vector<std::shared_ptr<plat::Operation>> earlier;
        for (int i = 0; i < waiting; ++i) {
            earlier.push_back(plat::InvocationOperation::make([] {}));
            queue->add(earlier.back());
        }
        ASSERT_TRUE(bench.view->createNextPageView());
        auto operations = queue->operations();
        // Also shows that the bench itself leaves the queue empty: with none waiting, exactly one
        // operation is found.
        ASSERT_EQ(operations.size(), earlier.size() + 1);
        EXPECT_EQ(operations.back()->queuePriority(), plat::QueuePriority::Normal);
        for (int i = 0; i < waiting; ++i) {
            // Only the last added of at least two waiting operations is raised. With three
            // waiting, index 2 becomes very high and 0 and 1 stay normal; with one waiting,
            // nothing changes.
            const bool raised = waiting > 1 && i == waiting - 1;
            EXPECT_EQ(earlier[i]->queuePriority(),
                      raised ? plat::QueuePriority::VeryHigh : plat::QueuePriority::Normal) << i;
            EXPECT_FALSE(earlier[i]->isCancelled()) << i;
        }
        for (const auto& operation : operations) EXPECT_FALSE(operation->isCancelled());
    }
}

TEST(ReflowDocView, NeighboursAreLaidEdgeToEdge) {
    ReflowViewBench bench(plat::DeviceProfile::phone568(), 0, 5);
    bench.view->setEdgeViewImage();
    bench.runLoadingQueue();
    auto current = bench.view->getCurrentReadingPageView();
    // One point to the right is enough for tiling to bring in the next group. It starts at 320,
    // where the current one ends, so the content is 2 × 320 = 640 wide.
    bench.view->setContentOffset(plat::Point(1, 0));
    bench.view->tilePages();
    auto right = bench.view->getRightReadingPageView();
    ASSERT_TRUE(right);
    EXPECT_EQ(right->frame(), plat::Rect(320, 0, 320, 568));
    EXPECT_EQ(bench.view->contentSize().width, 640);

    // One point to the left brings in the previous group at 0. The other two move right by 320,
    // and the offset moves with them, from -1 to 319, so what is on screen does not jump.
    bench.view->setContentOffset(plat::Point(-1, 0));
    bench.view->tilePages();
    ASSERT_TRUE(bench.view->getLeftReadingPageView());
    EXPECT_EQ(bench.view->getLeftReadingPageView()->frame(), plat::Rect(0, 0, 320, 568));
    EXPECT_EQ(current->frame(), plat::Rect(320, 0, 320, 568));
    EXPECT_EQ(right->frame(), plat::Rect(640, 0, 320, 568));
    EXPECT_EQ(bench.view->contentOffset(), plat::Point(319, 0));
}

TEST(ReflowDocView, APinchEndStopsBouncingAndClearsTheInsetButLeavesTheDirections) {
    ReflowViewBench bench(plat::DeviceProfile::phone568());
    // Starts with an inset on all four sides, so the zero sum after the pinch shows that it was
    // cleared.
    bench.view->setContentInset(plat::ScrollView::Insets{5, 6, 7, 8});
    bench.view->scrollViewWillBeginZooming();
    // Bouncing is on during the pinch, which makes the later false the work of the end call and
    // not a state the view already had.
    EXPECT_TRUE(bench.view->bounces());
    EXPECT_TRUE(bench.view->alwaysBounceVertical());
    bench.view->scrollViewDidEndZooming();
    EXPECT_FALSE(bench.view->getIsZooming());
    EXPECT_FALSE(bench.view->bounces());
    const auto inset = bench.view->contentInset();
    EXPECT_EQ(inset.top + inset.left + inset.bottom + inset.right, 0);
    // The controller is not asked to set the bounce directions again.
    EXPECT_TRUE(bench.view->alwaysBounceVertical());
    EXPECT_TRUE(bench.view->alwaysBounceHorizontal());
}

}  // namespace
