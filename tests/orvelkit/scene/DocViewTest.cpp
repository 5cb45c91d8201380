// The base reading view over the real page controller: the current page
// group found by its tag, points mapped to the page under them, the cell of
// a reflow position, the brightness swipe driven by touches, and the device
// model name.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "DocControllerTestSupport.h"
#include "views/CMKDocView.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Runtime.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "ui/View.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingController;

// A scene that records the brightness the controller passes on.
class BrightnessScene : public FakeScene {
public:
    // Values are appended in call order, so the last entry is the brightness the swipe ended on.
    void setLightDegree(double degree) override { shown.push_back(degree); }
    void saveLightDegree(double degree) override { saved.push_back(degree); }
    std::vector<double> shown;
    std::vector<double> saved;
};

// In manual mode queued operations wait until they are stepped, so no background drawing runs in
// the middle of a check.
plat::test::HarnessOptions DocViewOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    options.queueMode = plat::QueueMode::Manual;
    return options;
}

// A 320 × 480 screen, the height the brightness figures are given for.
plat::DeviceProfile Screen480() {
    auto profile = plat::DeviceProfile::phone568();
    profile.screen = plat::Size(320, 480);
    return profile;
}

// Fixture with one view, one controller and one recording scene. A test calls Open first, since
// the pointers are null until then, and changes the layout later through the view itself.
class DocViewTest : public ::testing::Test {
protected:
    // The harness takes its profile at construction, so a derived fixture that needs another
    // screen has to pass it here.
    explicit DocViewTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : harness(DocViewOptions(std::move(profile))) {}
    // Both pointers are checked because a test may never call Open, or may drop the controller
    // itself, as the hand-off test does. The view is torn down before the controller it uses as
    // its delegate.
    ~DocViewTest() override {
        if (view) view->teardown();
        if (controller) controller->teardown();
    }
    // A reading view of `frame` in the window, laid out in `layout`, over the
    // real controller of a PDF of ten pages.
    void Open(plat::Rect frame, int32_t layout, int32_t format = CMKDocEngine::kDocTypePDF) {
        // The scene gets the engine and the view, the controller gets the scene, and the view gets
        // the controller. The layout is set last, when frame, format and delegates are in place.
        scene = std::make_shared<BrightnessScene>();
        scene->engine = std::make_shared<FakeEngine>(format, 10, true);
        view = std::make_shared<CMKDocView>(frame);
        view->setNDocFormat(format);
        view->setRcInitFrame(plat::Rect(0, 0, frame.width(), frame.height()));
        scene->view = view;
        scene->sceneView = harness.window();
        harness.window()->addSubview(view);
        controller = RecordingController::make();
        controller->setDelegate(scene);
        view->setReadingDocDelegate(controller);
        view->setLayout(layout);
    }
    // Gives the current group's cells the pages `left` and `right`.
    void ShowPages(int64_t left, int64_t right) {
        // A failed ASSERT here leaves this helper but not the test that called it. Layouts 0 and 1
        // have no right cell, and there the number `right` is dropped.
        auto group = view->getCurrentReadingPageView();
        ASSERT_TRUE(group);
        group->imageViewLeft()->setDocPageData(PageAt(left));
        if (auto cell = group->imageViewRight()) cell->setDocPageData(PageAt(right));
    }
    // Each call makes new page data, so a part rectangle or draw flag set in one case does not
    // reach the next.
    static std::shared_ptr<CMKDocPageData> PageAt(int64_t page) {
        auto pageData = std::make_shared<CMKDocPageData>();
        pageData->setNPageNumber(page);
        return pageData;
    }

    // Declared first and therefore destroyed last: scene, view and controller are released while
    // the harness still exists.
    plat::test::Harness harness;
    std::shared_ptr<BrightnessScene> scene;
    std::shared_ptr<CMKDocView> view;
    std::shared_ptr<RecordingController> controller;
};

// Follows one group object through its life: found after the first layout, refitted by the second,
// and gone after clearImageView.
TEST_F(DocViewTest, TheCurrentGroupIsMadeOnceFoundByItsTagAndRefittedOnALayoutChange) {
    Open(plat::Rect(0, 0, 768, 1024), 2);
    auto group = view->getCurrentReadingPageView();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->tag(), CMKDocView::kTagCurrentCell);
    // In the base view the animation view is the current group itself.
    EXPECT_EQ(view->getAnimationView(), group);
    EXPECT_NE(view->getPageLoadingQueue(), nullptr);
    // Layout 2 halves the 768 points of width into two cells of 384.
    EXPECT_EQ(view->getImageViewFirstRect(), plat::Rect(0, 0, 384, 1024));
    EXPECT_EQ(view->getImageViewSecondRect(), plat::Rect(384, 0, 384, 1024));
    // Asking for a neighbour does not make one, so all four sides are null while no group has been
    // laid there.
    EXPECT_EQ(view->getLeftReadingPageView(), nullptr);
    EXPECT_EQ(view->getRightReadingPageView(), nullptr);
    EXPECT_EQ(view->getUpReadingPageView(), nullptr);
    EXPECT_EQ(view->getDownReadingPageView(), nullptr);

    // A new frame and layout refit the same group: one cell filling it.
    view->setDScale(3);
    view->setRcInitFrame(plat::Rect(0, 0, 600, 800));
    view->setLayout(0);
    EXPECT_EQ(view->getCurrentReadingPageView(), group);
    EXPECT_EQ(group->frame(), plat::Rect(0, 0, 600, 800));
    // The scale of 3 set before the layout change is back at 1, so a new layout also ends any
    // zoom.
    EXPECT_EQ(view->dScale(), 1.0);
    EXPECT_EQ(view->getImageViewFirstRect(), plat::Rect(0, 0, 600, 800));
    // One cell fills the group in layout 0, so the second cell is null and its rectangle is empty
    // rather than left over from the spread.
    EXPECT_EQ(view->getImageViewSecond(), nullptr);
    EXPECT_EQ(view->getImageViewSecondRect(), plat::Rect());

    // A neighbour takes the current group's frame and separator flag.
    auto next = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 10, 10));
    // The neighbour starts at 10 × 10 and comes out with the current group's 600 × 800.
    view->layoutNextPage(next);
    EXPECT_EQ(next->rcInitFrame(), plat::Rect(0, 0, 600, 800));

    // After clearing, the getter returns null and makes no new group, and a point lookup without a
    // group answers 0, which is no page number.
    view->clearImageView();
    EXPECT_EQ(view->getCurrentReadingPageView(), nullptr);
    EXPECT_EQ(view->getPageNumberfromAnimationViewPoint(plat::Point(10, 10)), 0);
}

TEST_F(DocViewTest, PointsMapToThePageUnderThem) {
    struct Case {
        int32_t layout;
        double x;
        int64_t page;
    };
    // In a spread the left cell includes its right edge: x = 384 still gives page 5 and 384.5
    // gives page 6. In layouts 0 and 1 the single cell spans the whole width, so 384.5 and even
    // 767 give page 5.
    const Case cases[] = {
        {2, 384, 5}, {2, 384.5, 6}, {2, 0, 5}, {3, 767, 6}, {0, 384.5, 5}, {1, 767, 5},
    };
    Open(plat::Rect(0, 0, 768, 1024), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + " x " + std::to_string(c.x));
        view->setLayout(c.layout);
        // The pages are given after the layout, because the right cell exists only in the two-page
        // layouts.
        ShowPages(5, 6);
        EXPECT_EQ(view->getPageNumberfromAnimationViewPoint(plat::Point(c.x, 500)), c.page);
    }

    // From the superview's coordinates, with the view placed off the origin.
    view->setLayout(2);
    ShowPages(5, 6);
    // With the view at (10, 20), superview x 394 is 394 - 10 = 384 in the view, the last point of
    // the left cell, and 394.5 falls into the right one. In the same way (410, 27) becomes (16,
    // 7).
    view->setFrame(plat::Rect(10, 20, 768, 1024));
    EXPECT_EQ(view->getPageNumberfromPoint(plat::Point(394, 520)), 5);
    EXPECT_EQ(view->getPageNumberfromPoint(plat::Point(394.5, 520)), 6);
    EXPECT_EQ(view->convertPointFromSuperView(plat::Point(410, 27)), plat::Point(16, 7));
    EXPECT_EQ(view->getImageViewByNumber(5), view->getImageViewFirst());
    // Page 9 is in neither cell. A number that is not the first cell's gives the second cell, so a
    // result here does not prove that the page is shown.
    EXPECT_EQ(view->getImageViewByNumber(9), view->getImageViewSecond());
    EXPECT_EQ(view->getRectFromPageNumber(6), plat::Rect(384, 0, 384, 1024));
}

// Only the left cell is given page data, so the choice rests on whether the position lies in the
// left page's range. Outside that range the right cell is the answer.
TEST_F(DocViewTest, AReflowPositionPicksTheCellThatShowsIt) {
    struct Case {
        int32_t format;
        uint32_t startPara, endPara, endElem;  // DRUX left page
        int64_t startOffset, endOffset;        // plain-text left page
        int64_t a, b;
        bool right;
    };
    // For DRUX, a is a paragraph and b an element, and the end is exclusive: with an end of (7,
    // 3), position (7, 2) is left and (7, 3) is right. The element counts only in the last
    // paragraph, so (6, 99) is still left. For plain text both a and b must lie in 100 to 200: 99
    // as a or 201 as b gives the right cell. PDF and EPUB give the left cell even for positions
    // outside the ranges.
    const Case cases[] = {
        {CMKDocEngine::kDocTypeDRUX, 0, 7, 3, 0, 0, 7, 2, false},
        {CMKDocEngine::kDocTypeDRUX, 0, 7, 3, 0, 0, 7, 3, true},
        {CMKDocEngine::kDocTypeDRUX, 0, 7, 3, 0, 0, 8, 0, true},
        {CMKDocEngine::kDocTypeDRUX, 0, 7, 3, 0, 0, 6, 99, false},
        {CMKDocEngine::kDocTypeDRUX, 5, 9, 0, 0, 0, 4, 9, true},
        {CMKDocEngine::kDocTypeTXT, 0, 0, 0, 100, 200, 150, 180, false},
        {CMKDocEngine::kDocTypeTXT, 0, 0, 0, 100, 200, 99, 150, true},
        {CMKDocEngine::kDocTypeTXT, 0, 0, 0, 100, 200, 150, 201, true},
        {CMKDocEngine::kDocTypePDF, 5, 9, 0, 100, 200, 0, 0, false},
        {CMKDocEngine::kDocTypeEPUB, 5, 9, 0, 100, 200, 1000, 1000, false},
    };
    Open(plat::Rect(0, 0, 768, 1024), 2);
    auto group = view->getCurrentReadingPageView();
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " position " + std::to_string(c.a) + "," +
                     std::to_string(c.b));
        // The view's format decides how a and b are read, so it has to change together with the
        // class of page data put into the cell.
        view->setNDocFormat(c.format);
        std::shared_ptr<CMKDocPageData> left;
        if (c.format == CMKDocEngine::kDocTypeTXT) {
            auto text = std::make_shared<CMKTXTDocPageData>();
            text->setStartOffset(c.startOffset);
            // A text page keeps its end in the current offset, so this setter closes the range
            // that setStartOffset opened.
            text->setCurrentOffset(c.endOffset);
            left = text;
        } else {
            auto drux = std::make_shared<CMKDRUXDocPageData>();
            __DK_FLOWRENDERRESULT result;
            result.posStart = __DK_FLOWPOSITION(c.startPara, 0);
            result.posEnd = __DK_FLOWPOSITION(c.endPara, c.endElem);
            drux->setRenderResult(result);
            left = drux;
        }
        group->imageViewLeft()->setDocPageData(left);
        EXPECT_EQ(view->getImageViewByReflowPos(group, c.a, c.b),
                  c.right ? group->imageViewRight() : group->imageViewLeft());
    }
}

// Checks the rectangle of each page that is on screen when the group is zoomed. The view is 768 ×
// 1024, and each part is given in its own page's coordinates.
TEST_F(DocViewTest, TheVisiblePartOfAZoomedPageIsDrawnOnlyWhenTheGroupIsLargerBothWays) {
    const plat::Rect kept(1, 2, 3, 4);  // an earlier right part
    struct Case {
        const char* name;
        int32_t layout;
        plat::Size cell;
        plat::Point offset;
        bool drawPart;
        plat::Rect left, right;
    };
    // In the split case each page is 768 wide. From offset 600 the left page shows its last 768 -
    // 600 = 168 points, and the right page fills the other 768 - 168 = 600 from its own x 0. In
    // the clamped case x 2000 is held at the page width of 1536. A group 1000 high is lower than
    // the view, so no part is drawn and the rectangle is the whole cell.
    const Case cases[] = {
        {"one page", 0, {1536, 2048}, {400, 600}, true, {400, 600, 768, 1024}, kept},
        {"one page, clamped", 0, {1536, 2048}, {2000, 600}, true, {1536, 600, 768, 1024}, kept},
        {"not taller", 0, {1536, 1000}, {400, 0}, false, {0, 0, 1536, 1000}, {0, 0, 1536, 1000}},
        {"split", 2, {1536, 2048}, {600, 100}, true, {600, 100, 168, 1024}, {0, 100, 600, 1024}},
        {"inside the left", 3, {1536, 2048}, {0, 100}, true, {0, 100, 768, 1024}, {}},
        {"touching the left", 2, {1536, 2048}, {768, 100}, true, {}, {0, 100, 768, 1024}},
        {"in neither page", 2, {1536, 2048}, {900, 100}, true, {0, 0, 768, 1024}, kept},
    };
    Open(plat::Rect(0, 0, 768, 1024), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setLayout(c.layout);
        ShowPages(1, 2);
        auto group = view->getCurrentReadingPageView();
        group->setFrame(plat::Rect(0, 0, c.cell.width, c.cell.height));
        if (c.layout >= 2) {
            // The cells are sized by hand to halves of the zoomed group, since the parts are
            // worked out from the cells' frames.
            group->imageViewLeft()->setFrame(plat::Rect(0, 0, c.cell.width / 2, c.cell.height));
            group->imageViewRight()->setFrame(plat::Rect(c.cell.width / 2, 0, c.cell.width / 2, c.cell.height));
            // The old part is set again for each spread, so a case that expects it back shows that
            // the right page was left alone.
            group->imageViewRight()->docPageData()->setRcPart(kept);
        } else {
            group->imageViewLeft()->setFrame(plat::Rect(0, 0, c.cell.width, c.cell.height));
        }
        // setDrawPartRect works from this stored offset. The scroll view's own content offset is
        // not moved in this test, so the order of the two calls matters.
        view->setPtOffset(c.offset);
        view->setDrawPartRect();
        EXPECT_EQ(view->bDrawPart(), c.drawPart);
        EXPECT_EQ(group->imageViewLeft()->docPageData()->bDrawPart(), c.drawPart);
        EXPECT_EQ(group->imageViewLeft()->docPageData()->rcPart(), c.left);
        // A one-page layout has no right cell, so the table's right column is not read for it.
        if (c.layout >= 2) { EXPECT_EQ(group->imageViewRight()->docPageData()->rcPart(), c.right); }
    }
}

TEST_F(DocViewTest, ZoomedFramesAndCentringOfTheCurrentGroup) {
    Open(plat::Rect(0, 0, 768, 1024), 0);
    view->setDScale(0.5);
    // The origin (50, 50) is ignored and the scaled size is centred: 768 × 0.5 = 384 leaves (768 -
    // 384) / 2 = 192 at the side, and 1024 gives 256 at the top. At scale 2 the page is larger
    // than the view and starts at 0 instead of at a negative origin.
    EXPECT_EQ(view->getZoomedFrameFromOriginal(plat::Rect(50, 50, 768, 1024)), plat::Rect(192, 256, 384, 512));
    view->setDScale(2);
    EXPECT_EQ(view->getZoomedFrameFromOriginal(plat::Rect(50, 50, 768, 1024)), plat::Rect(0, 0, 1536, 2048));

    auto group = view->getCurrentReadingPageView();
    struct Case {
        double width;
        double x;
    };
    // The x of 5 is replaced by half the free width with the fraction dropped: 700 gives 34, and
    // 701 gives 33.5, kept as 33. A width of 1536 leaves no room and gives 0.
    for (const auto& c : {Case{700, 34}, Case{701, 33}, Case{1536, 0}}) {
        SCOPED_TRACE(c.width);
        group->setFrame(plat::Rect(5, 0, c.width, 2048));
        view->centerImage();
        EXPECT_EQ(group->frame(), plat::Rect(c.x, 0, c.width, 2048));
    }
}

// Records the animation count at each end of a scrolling animation.
class AnimationEndsView : public CMKDocView {
public:
    using CMKDocView::CMKDocView;
    // The count is read at the moment the end is reported. The call is not passed on to the base
    // view.
    void scrollViewDidEndScrollingAnimation() override { countsAtEnd.push_back(getOffsestCount()); }
    std::vector<int64_t> countsAtEnd;
};

TEST_F(DocViewTest, OverlappingOffsetAnimationsAreCountedUntilTheirCompletionsRun) {
    Open(plat::Rect(0, 0, 768, 1024), 0);
    auto animated = std::make_shared<AnimationEndsView>(plat::Rect(0, 0, 768, 1024));
    harness.window()->addSubview(animated);
    // A width of 3000 leaves room for the furthest offset used: 1556 + 768 = 2324.
    animated->setContentSize(plat::Size(3000, 1024));
    animated->setOffsetAnimation(plat::Point(778, 0));
    harness.advance(plat::Seconds(0.1));
    // The second animation of the offset cuts the first short; the first's
    // end runs while the second is still counted.
    animated->setOffsetAnimation(plat::Point(1556, 0));
    // Two animations were started and one has ended, so the count stands at 2 - 1 = 1. A plain
    // flag would already say that nothing is running.
    EXPECT_EQ(animated->countsAtEnd, std::vector<int64_t>{1});
    harness.advance(plat::Seconds(0.5));
    EXPECT_EQ(animated->countsAtEnd, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(animated->getOffsestCount(), 0);
    // Outside a pinch the end locks the offset reached.
    EXPECT_EQ(animated->ptWhenDragging(), plat::Point(1556, 0));

    // During a pinch the end only counts.
    animated->scrollViewWillBeginZooming();
    animated->setOffsetAnimation(plat::Point(0, 0));
    harness.advance(plat::Seconds(0.5));
    EXPECT_EQ(animated->getOffsestCount(), 0);
    // The end report is skipped during a pinch, so still two entries, and the locked point stays
    // at 1556 although the view has scrolled to 0.
    EXPECT_EQ(animated->countsAtEnd.size(), 2u);
    EXPECT_EQ(animated->ptWhenDragging(), plat::Point(1556, 0));

    // The completion keeps the view alive until it has run.
    animated->scrollViewDidEndZooming();
    animated->setOffsetAnimation(plat::Point(778, 0));
    std::weak_ptr<AnimationEndsView> weak = animated;
    // The window's reference goes here and the test's own on the next line, so what keeps the view
    // alive after that is the pending completion.
    animated->removeFromSuperview();
    animated.reset();
    EXPECT_FALSE(weak.expired());
    harness.advance(plat::Seconds(0.5));
    EXPECT_TRUE(weak.expired());
}

// The lock holds x and leaves y free: from a locked 778, a move to (700, 30) ends at (778, 30). A
// finished drag, a pinch or normal turning lets x stay at 700.
TEST_F(DocViewTest, ReversedTurningLocksTheContentsXOutsideAFinishedDragAndAPinch) {
    struct Case {
        const char* name;
        bool reverse, draggedEnd, zooming;
        plat::Point expected;
    };
    const Case cases[] = {
        {"locked", true, false, false, {778, 30}},
        {"drag marked as ended", true, true, false, {700, 30}},
        {"pinch", true, false, true, {700, 30}},
        {"reversed turning off", false, false, false, {700, 30}},
    };
    Open(plat::Rect(0, 0, 768, 1024), 0);
    view->setContentSize(plat::Size(3000, 3000));
    auto settings = CMKSettingData::sharedSetting();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setBDirectionReverse(c.reverse);
        // The flag left by the previous case is cleared before the position is locked. The case's
        // own flags are set afterwards and apply to the move being checked.
        view->setBDraggedEnd(false);
        view->setContentOffset(plat::Point(778, 0));
        view->setLockedPosition();
        view->setBDraggedEnd(c.draggedEnd);
        view->setBBeganZooming(c.zooming);
        view->setContentOffset(plat::Point(700, 30));
        view->disableHorizontalDragging();
        EXPECT_EQ(view->contentOffset(), c.expected);
    }
    // The settings object is shared, so reversed turning is switched off again for the tests that
    // run later.
    settings->setBDirectionReverse(false);
}

// A left or upper neighbour takes its own size plus the gap of 10 in front of the current group,
// so removing it must take the same off the offset: 778 - (768 + 10) = 0 and 1034 - (1024 + 10) =
// 0. A right or lower one lies behind and costs nothing.
TEST_F(DocViewTest, RemovingTheNeighboursMovesTheOffsetBackByWhatTheLeftOrUpperOneTook) {
    struct Case {
        const char* name;
        int64_t tag;
        plat::Rect neighbour;
        plat::Point before, after;
    };
    const Case cases[] = {
        {"left", CMKDocView::kTagLeftCell, {0, 0, 768, 1024}, {778, 0}, {0, 0}},
        {"right", CMKDocView::kTagRightCell, {778, 0, 768, 1024}, {500, 0}, {500, 0}},
        {"upper", CMKDocView::kTagUpCell, {0, 0, 768, 1024}, {0, 1034}, {0, 0}},
        {"lower", CMKDocView::kTagDownCell, {0, 1034, 768, 1024}, {0, 40}, {0, 40}},
    };
    Open(plat::Rect(0, 0, 768, 1024), 0);
    view->setNDisOfTwoPage(10);
    auto current = view->getCurrentReadingPageView();
    current->setRcCellOriginal(plat::Rect(0, 0, 768, 1024));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto neighbour = std::make_shared<CMKDocPageGroupView>(c.neighbour);
        neighbour->setTag(c.tag);
        view->addSubview(neighbour);
        // clearEdgeImage shrinks the content to 768 × 1024, so each case widens it again. The
        // offsets need 778 + 768 = 1546 across and 1034 + 1024 = 2058 down.
        view->setContentSize(plat::Size(2000, 2100));
        view->setContentOffset(c.before);
        view->clearEdgeImage();
        EXPECT_EQ(neighbour->superview(), nullptr);
        EXPECT_EQ(view->contentOffset(), c.after);
        EXPECT_EQ(view->contentSize(), plat::Size(768, 1024));
        EXPECT_EQ(view->getCurrentReadingPageView(), current);
    }
}

TEST_F(DocViewTest, ANeighbourIsHandedToTheControllerWhileThereIsOne) {
    Open(plat::Rect(0, 0, 768, 1024), 0);
    auto settings = CMKSettingData::sharedSetting();
    settings->setBEnableHorizontalPage(true);
    settings->setBDirectionReverse(true);
    auto next = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
    next->setLayout(0);
    // The controller fills the group, taking the turning snapshot first.
    view->setNextReadingPageCellView(next);
    // The turning direction is copied from the settings into the view at the hand-off, and these
    // flags show that copy.
    EXPECT_TRUE(view->bHorizontalTurnPage());
    EXPECT_TRUE(view->bLockedPageDirection());
    settings->setBEnableHorizontalPage(false);
    // Changing the setting is followed by another hand-off, here of a previous page, because that
    // is when the view's copy is taken again.
    view->setPreviousReadingPageCellView(next);
    EXPECT_FALSE(view->bHorizontalTurnPage());

    // With the controller gone a hand-off does nothing.
    controller->teardown();
    controller.reset();
    settings->setBEnableHorizontalPage(true);
    view->setNextReadingPageCellView(next);
    // The setting is on again, yet the copy still says false, which shows that no snapshot was
    // taken without a controller.
    EXPECT_FALSE(view->bHorizontalTurnPage());
    settings->setBDirectionReverse(false);
}

// Sets up the state in which the swipe works: gesture on and vertical paging off, starting at a
// brightness of 0.5.
class DocViewBrightnessTest : public DocViewTest {
protected:
    DocViewBrightnessTest() : DocViewTest(Screen480()) {
        settings = CMKSettingData::sharedSetting();
        settings->setViewDegree(0.5);
        settings->setBEnableVerticalPage(false);
        settings->setBEnableAjustLightDegreeByGesture(true);
        Open(plat::Rect(0, 0, 320, 480), 0);
        // Room to pan, so that a pan during the swipe would show.
        view->setContentSize(plat::Size(320, 2000));
    }
    // The touches enter at the window and reach the view the way a finger's would. Settling
    // afterwards lets the end of the touch be handled before a test checks anything.
    void Swipe(plat::Point from, plat::Point to) {
        plat::test::TouchDriver(harness, *harness.window()).drag(from, to);
        harness.settle();
    }
    std::shared_ptr<CMKSettingData> settings;
};

TEST_F(DocViewBrightnessTest, ASteepSwipeFollowsTheFingerAndStoresTheBrightnessAtTheEnd) {
    struct Case {
        plat::Point from, to;
        double stored;
    };
    // Brightness moves by two screen heights' worth, 2 / 480 per point, and only the vertical
    // distance counts, so (40, -100) gives the same as (0, -100): 0.5 + 200 / 480, about 0.917.
    // Going up 150 points would give 1.125 and is held at 1.0. Going down 300 would give -0.75 and
    // is held at 0.2.
    const Case cases[] = {
        {{160, 300}, {160, 200}, 0.5 + 200.0 / 480},  // 100 points up
        {{160, 300}, {200, 200}, 0.5 + 200.0 / 480},  // steep, not vertical
        {{160, 400}, {160, 250}, 1.0},                // past 120 points
        {{160, 100}, {160, 400}, 0.2},                // down, never below 0.2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.y) + " → " + std::to_string(c.to.y));
        // Each swipe starts from the stored brightness, so the result of the last case has to be
        // undone.
        settings->setViewDegree(0.5);
        scene->shown.clear();
        scene->saved.clear();
        Swipe(c.from, c.to);
        EXPECT_NEAR(settings->viewDegree(), c.stored, 1e-6);
        // Saving happens once per swipe, while showing may happen many times on the way. The last
        // value shown must be the one saved.
        ASSERT_EQ(scene->saved.size(), 1u);
        EXPECT_NEAR(scene->saved[0], c.stored, 1e-6);
        ASSERT_FALSE(scene->shown.empty());
        EXPECT_NEAR(scene->shown.back(), c.stored, 1e-6);
        // The content is 2000 high and could pan, so an offset of 0 shows that the swipe did not
        // scroll the page as well.
        EXPECT_EQ(view->contentOffset(), plat::Point(0, 0));
        EXPECT_TRUE(view->isScrollEnabled());
        EXPECT_TRUE(view->delaysContentTouches());
    }
}

TEST_F(DocViewBrightnessTest, AFlatSwipeOrASwitchedOffGestureChangesNothing) {
    struct Case {
        const char* name;
        plat::Point from, to;
        bool verticalPaging, gesture;
    };
    // The second swipe goes 200 across and 50 up, about 14 degrees. The last two are vertical and
    // steep enough, so there it is the setting alone that stops the gesture.
    const Case cases[] = {
        {"horizontal", {100, 300}, {250, 300}, false, true},
        {"flatter than 30 degrees", {50, 300}, {250, 250}, false, true},
        {"vertical paging", {160, 300}, {160, 200}, true, true},
        {"switch off", {160, 300}, {160, 200}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setViewDegree(0.5);
        settings->setBEnableVerticalPage(c.verticalPaging);
        settings->setBEnableAjustLightDegreeByGesture(c.gesture);
        Swipe(c.from, c.to);
        // The comparison is exact because the value must not be written at all.
        EXPECT_EQ(settings->viewDegree(), 0.5);
        EXPECT_TRUE(scene->shown.empty());
        EXPECT_TRUE(scene->saved.empty());
        EXPECT_TRUE(view->isScrollEnabled());
    }
}

TEST_F(DocViewBrightnessTest, AnEndWithoutAChangeStoresNothingButTurnsScrollingBackOn) {
    // Both switches are put off by hand, since a tap changes no brightness. The end of the touch
    // has to put them back on regardless, or the page would stay locked against panning.
    view->setScrollEnabled(false);
    view->setDelaysContentTouches(false);
    plat::test::TouchDriver(harness, *harness.window()).tap(plat::Point(160, 240));
    harness.settle();
    EXPECT_TRUE(scene->saved.empty());
    EXPECT_EQ(settings->viewDegree(), 0.5);
    EXPECT_TRUE(view->isScrollEnabled());
    EXPECT_TRUE(view->delaysContentTouches());
}

std::vector<std::string> gDocViewLogged;
// The hook is a free function, so the messages go into a global. Each one is copied, because a
// string_view does not own its text.
void DocViewTestLogHook(std::string_view message) { gDocViewLogged.emplace_back(message); }

TEST(DocViewDeviceTest, TheProfilesMachineStringIsNamedByTheTableAndAnUnknownOneIsLoggedAndPassedOn) {
    struct Case {
        plat::DeviceProfile profile;
        std::string machine, name;
        bool logged;
    };
    // An empty machine keeps the profile's own string. A string the table does not know comes back
    // unchanged as the name, and the log then carries one message ending in it.
    const Case cases[] = {
        {plat::DeviceProfile::tablet(), "", "iPad", false},  // the default tablet, "iPad1,1"
        {plat::DeviceProfile::phone568(), "iPhone1,1", "iPhone 1G", false},
        {plat::DeviceProfile::phone568(), "iPhone3,2", "Verizon iPhone 4", false},
        {plat::DeviceProfile::phone568(), "iPod4,1", "iPod Touch 4G", false},
        {plat::DeviceProfile::tablet(), "iPad2,3", "iPad 2 (CDMA)", false},
        {plat::DeviceProfile::tablet(), "x86_64", "Simulator", false},
        {plat::DeviceProfile::tablet1366(), "", "iPad6,7", true},  // later tablets are not "iPad"
        {plat::DeviceProfile::phone568(), "", "iPhone6,1", true},
    };
    for (const auto& c : cases) {
        auto profile = c.profile;
        if (!c.machine.empty()) profile.machine = c.machine;
        SCOPED_TRACE(profile.machine);
        // deviceString is static and takes no argument, so the device it names is the one this
        // harness was built for. Each case therefore needs its own.
        plat::test::Harness harness(DocViewOptions(profile));
        gDocViewLogged.clear();
        // The hook goes in after the harness is built and the old one is put back right after the
        // call, so the list holds what deviceString itself logged.
        auto previous = plat::SetLogHook(DocViewTestLogHook);
        EXPECT_EQ(CMKDocView::deviceString(), c.name);
        plat::SetLogHook(previous);
        EXPECT_EQ(gDocViewLogged, c.logged ? std::vector<std::string>{"NOTE: Unknown device type: " + c.name}
                                           : std::vector<std::string>{});
    }
}

}  // namespace
