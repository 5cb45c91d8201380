// Page cells and page groups: the cells a layout makes, where the cells lie
// for two page sizes, the zoom of a group, the separator from the resource
// bundle, the step inside a zoomed page, and a cell's snapshot with its part
// view, probed pixel by pixel.
#include <gtest/gtest.h>
#include <memory>
#include "views/CMKDocPageGroupView.h"
#include "views/CMKDocPageView.h"
#include "views/ScrollToNextRectObject.h"
#include "core/Env.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

class PageGroupTest : public ::testing::Test {
protected:
    PageGroupTest() { plat::Env::current().resources = LECTRA_BUILD_RESOURCES; }
    // A group of the tablet's 768 × 1024 reading view in `layout`, each cell
    // with PDF page data.
    std::shared_ptr<CMKDocPageGroupView> Group(int32_t layout, plat::Rect frame = plat::Rect(0, 0, 768, 1024)) {
        auto group = std::make_shared<CMKDocPageGroupView>(frame);
        group->setRcInitFrame(plat::Rect(0, 0, frame.width(), frame.height()));
        group->setLayout(layout);
        for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
            if (cell) cell->setDocPageDataType(CMKDocPageData::kDocFormatPDF);
        }
        return group;
    }
    plat::test::Harness harness;
};

TEST_F(PageGroupTest, LayoutsMakeMoveAndDropCells) {
    auto group = Group(0);
    group->setLayout(1);
    ASSERT_NE(nullptr, group->imageViewLeft());
    EXPECT_EQ(nullptr, group->imageViewRight());
    EXPECT_EQ(plat::Rect(0, 0, 768, 1024), group->imageViewLeft()->frame());
    EXPECT_EQ(1, group->imageViewLeft()->docPageData()->nFitType());
    EXPECT_EQ(plat::Rect(0, 0, 768, 1024), group->imageViewLeft()->docPageData()->rcPart());

    auto left = group->imageViewLeft();
    group->setLayout(2);
    auto right = group->imageViewRight();
    ASSERT_NE(nullptr, right);
    EXPECT_EQ(left, group->imageViewLeft()) << "the left cell is kept";
    EXPECT_EQ(plat::Rect(0, 0, 384, 1024), left->frame());
    EXPECT_EQ(plat::Rect(384, 0, 384, 1024), right->frame());
    EXPECT_EQ(0, left->docPageData()->nFitType());
    EXPECT_EQ(plat::Rect(0, 0, 384, 1024), left->docPageData()->rcPart());
    EXPECT_EQ(2u, group->subviews().size());

    // One page again drops the right cell; an unknown layout then keeps
    // both cells of layout 2 and sets fit type 0.
    group->setLayout(1);
    EXPECT_EQ(1, left->docPageData()->nFitType());
    right = nullptr;
    group->setLayout(2);
    right = group->imageViewRight();
    right->setDocPageDataType(CMKDocPageData::kDocFormatPDF);
    right->docPageData()->setNFitType(1);
    group->setLayout(5);
    EXPECT_EQ(5, group->nViewLayout());
    EXPECT_EQ(right, group->imageViewRight());
    EXPECT_EQ(plat::Rect(384, 0, 384, 1024), right->frame());
    EXPECT_EQ(0, left->docPageData()->nFitType());
    EXPECT_EQ(0, right->docPageData()->nFitType());

    // Back to one page: the right cell leaves the group.
    group->setLayout(0);
    EXPECT_EQ(nullptr, group->imageViewRight());
    EXPECT_EQ(1u, group->subviews().size());
}

TEST_F(PageGroupTest, CellsPlacedForPageSizes) {
    struct Row {
        int32_t layout;
        plat::Size left, right;
        plat::Rect bounds, leftFrame, rightFrame, cellOriginal;
    };
    const Row rows[] = {
        // Two pages of different heights, each centred in the taller one.
        {2, {300, 400}, {320, 380}, {0, 0, 620, 400}, {0, 0, 300, 400}, {300, 10, 320, 380}, {74, 312, 620, 400}},
        // A zero side: the other size serves both cells.
        {2, {0, 400}, {320, 380}, {0, 0, 640, 380}, {0, 0, 320, 380}, {320, 0, 320, 380}, {64, 322, 640, 380}},
        {3, {300, 0}, {0, 0}, {0, 0, 600, 0}, {0, 0, 300, 0}, {300, 0, 300, 0}, {84, 512, 600, 0}},
        // Pages wider than the view are not centred across.
        {3, {500, 1200}, {400, 1100}, {0, 0, 900, 1200}, {0, 0, 500, 1200}, {500, 50, 400, 1100},
         {0, 0, 900, 1200}},
        // One page: centred where it is smaller than the view.
        {0, {600, 800}, {0, 0}, {}, {0, 0, 600, 800}, {}, {84, 112, 600, 800}},
        {1, {768, 1400.4}, {0, 0}, {}, {0, 0, 768, 1401}, {}, {0, 0, 768, 1401}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "layout " << row.layout << " left " << row.left.width << "x"
                                        << row.left.height);
        auto group = Group(row.layout);
        group->setBaseRectfromSizeWithRightSize(row.left, row.right);
        auto left = group->imageViewLeft();
        EXPECT_EQ(row.leftFrame, left->frame());
        EXPECT_EQ(row.leftFrame, left->docPageData()->rcViewMinimumPage());
        EXPECT_EQ(row.cellOriginal, group->rcCellOriginal());
        if (row.layout >= 2) {
            EXPECT_EQ(row.bounds, group->bounds());
            EXPECT_EQ(row.rightFrame, group->imageViewRight()->frame());
            EXPECT_EQ(row.rightFrame, group->imageViewRight()->docPageData()->rcViewMinimumPage());
        }
    }
}

TEST_F(PageGroupTest, ZoomScalesCellsAndTheirPageRectangles) {
    auto group = Group(2);
    group->setBaseRectfromSizeWithRightSize({300, 400}, {320, 380});
    group->zoomToFitScale(1.5);
    EXPECT_EQ(plat::Rect(0, 0, 930, 600), group->bounds());
    EXPECT_EQ(plat::Rect(0, 0, 450, 600), group->imageViewLeft()->frame());
    EXPECT_EQ(plat::Rect(450, 15, 480, 570), group->imageViewRight()->frame());
    EXPECT_EQ(plat::Rect(450, 15, 480, 570), group->imageViewRight()->docPageData()->rcPage());
    // The zoom is of the unscaled frames, not of the last zoom.
    group->zoomToFitScale(1);
    EXPECT_EQ(plat::Rect(300, 10, 320, 380), group->imageViewRight()->docPageData()->rcPage());
    group->setIsDrawPart(true);
    EXPECT_TRUE(group->imageViewLeft()->docPageData()->bDrawPart());
    EXPECT_TRUE(group->imageViewRight()->docPageData()->bDrawPart());
}

TEST_F(PageGroupTest, SeparatorOnlyInLayoutTwoFromTheBundle) {
    auto group = Group(2, plat::Rect(0, 0, 1024, 768));
    group->setSperatedImage(false);
    auto separator = group->seperatedImageView();
    ASSERT_NE(nullptr, separator);
    EXPECT_EQ(plat::Rect(510.5, 0, 3, 768), separator->frame());
    EXPECT_EQ(group->subviews().back().get(), separator.get()) << "in front of the cells";
    ASSERT_NE(nullptr, separator->image()) << "reflowseperated.png from the bundle";
    EXPECT_EQ(3, separator->image()->pixelWidth());
    EXPECT_EQ(768, separator->image()->pixelHeight());
    uint32_t dark = separator->image()->pixel(1, 10);

    // The other variant replaces the view; the same flag keeps it.
    group->setSperatedImage(true);
    auto white = group->seperatedImageView();
    ASSERT_NE(nullptr, white);
    EXPECT_NE(separator, white);
    ASSERT_NE(nullptr, white->image());
    EXPECT_GT(white->image()->pixel(1, 10) & 0xFF, dark & 0xFF) << "the white variant is lighter";
    group->setSperatedImage(true);
    EXPECT_EQ(white, group->seperatedImageView());
    EXPECT_EQ(nullptr, separator->superview());

    group->setLayout(3);
    group->setSperatedImage(true);
    EXPECT_EQ(nullptr, group->seperatedImageView());
    EXPECT_EQ(nullptr, white->superview());
}

TEST_F(PageGroupTest, CountsImagesAndPartViews) {
    auto group = Group(0);
    group->setCount(3);
    group->setCount(0);
    EXPECT_EQ(3, group->count());
    group->waitingThread();  // nothing sets the loading flag: returns at once

    auto cell = group->imageViewLeft();
    EXPECT_FALSE(cell->hasImage());
    EXPECT_EQ(cell.get(), cell->getViewVisible());
    cell->drawBackgroundImage(plat::Image::solid(4, 4, plat::Color::rgba(1, 0, 0)));
    EXPECT_TRUE(cell->hasImage());
    cell->drawBackgroundImage(nullptr);
    EXPECT_FALSE(cell->hasImage());

    // A part view handed over from another thread appears once main runs.
    cell->drawTitledLayerImageDrawRect(plat::Image::solid(4, 4, plat::Color::rgba(0, 1, 0)),
                                       plat::Rect(10.5, 20, 100, 50.5));
    EXPECT_EQ(cell.get(), cell->getViewVisible());
    harness.settle();
    auto part = cell->viewVisible();
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(part.get(), cell->getViewVisible());
    EXPECT_EQ(plat::Rect(10.5, 20, 100, 50.5), part->frame());
    EXPECT_EQ(plat::Rect(0, 0, 100, 50.5), part->bounds());
    EXPECT_TRUE(part->clipsToBounds());
    EXPECT_TRUE(cell->hasImage());
    cell->drawTitledLayerImageOnMainThread(nullptr, plat::Rect(0, 0, 5, 5));
    EXPECT_EQ(nullptr, part->superview()) << "the previous part view goes";
    cell->removePartView();
    EXPECT_EQ(nullptr, cell->viewVisible());
    EXPECT_TRUE(cell->subviews().empty());
}

TEST_F(PageGroupTest, PageDataOfEachBookType) {
    auto cell = std::make_shared<CMKDocPageView>(plat::Rect(5, 5, 200, 300));
    struct Row {
        int32_t format;
        bool drux, txt, epub;
    };
    const Row rows[] = {{0, true, false, false}, {1, false, false, false}, {2, false, true, false},
                        {3, false, false, true}, {9, false, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        cell->setDocPageDataType(row.format);
        auto pageData = cell->docPageData();
        ASSERT_NE(nullptr, pageData);
        EXPECT_EQ(row.drux, dynamic_cast<CMKDRUXDocPageData*>(pageData.get()) != nullptr);
        EXPECT_EQ(row.txt, dynamic_cast<CMKTXTDocPageData*>(pageData.get()) != nullptr);
        EXPECT_EQ(row.epub, dynamic_cast<CMKEPubDocPageData*>(pageData.get()) != nullptr);
        EXPECT_EQ(1, pageData->nPageNumber());
        EXPECT_EQ(plat::Rect(0, 0, 200, 300), pageData->rcPage());
        EXPECT_EQ(plat::Rect(0, 0, 200, 300), pageData->rcPart());
        EXPECT_EQ(plat::Rect(0, 0, 200, 300), pageData->rcViewMinimumPage());
    }
}

TEST_F(PageGroupTest, NextRectangleInsideAZoomedPage) {
    struct Row {
        plat::Rect content;
        int32_t area;
        plat::Point point;
        plat::Rect expected;
    };
    const plat::Rect page(0, 0, 1000, 800);
    const Row rows[] = {
        {page, 1, {0, 0}, {300, 0, 300, 300}},     // 600 beyond: two steps of 300
        {page, 1, {590, 0}, {600, 0, 10, 300}},    // less than a window: all of it
        {page, 1, {600, 0}, {}},                   // nothing beyond: the page turns
        {page, 1, {599.5, 0}, {}},                 // below one point
        {page, 0, {600, 0}, {300, 0, 300, 300}},   // 600 to the left
        {page, 0, {250, 0}, {0, 0, 250, 300}},
        {page, 3, {0, 0}, {0, 250, 400, 250}},     // 500 below, windows of 300: two steps
        {page, 3, {0, 200}, {0, 350, 400, 150}},   // exactly a window beyond: two steps
        {page, 2, {0, 500}, {0, 250, 400, 250}},
        {{100, 50, 1000, 800}, 0, {100, 50}, {}},  // at the page's own left edge
        {page, 4, {0, 0}, {}},                     // no such direction
        {page, -1, {0, 0}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "area " << row.area << " at " << row.point.x << "," << row.point.y);
        EXPECT_EQ(row.expected, ScrollToNextRectObject::getNextRectAreaPointFrameWindow(row.content, row.area,
                                                                                        row.point,
                                                                                        plat::Rect(7, 9, 400, 300)));
    }
}

TEST_F(PageGroupTest, ViewsFittedIntoAParent) {
    auto parent = plat::View::make(plat::Rect(0, 0, 800, 600));
    auto left = plat::View::make(plat::Rect());
    auto right = plat::View::make(plat::Rect());
    EXPECT_FALSE(ScrollToNextRectObject::setViewFitToSizeRightParentViewLeftSizeRightSize(
        nullptr, right.get(), parent.get(), {1, 1}, {1, 1}));
    EXPECT_TRUE(ScrollToNextRectObject::setViewFitToSizeRightParentViewLeftSizeRightSize(
        left.get(), nullptr, parent.get(), {300, 400}, {0, 0}));
    EXPECT_EQ(plat::Rect(250, 100, 300, 400), left->frame());
    EXPECT_TRUE(ScrollToNextRectObject::setViewFitToSizeRightParentViewLeftSizeRightSize(
        left.get(), right.get(), parent.get(), {300, 400}, {350, 500}));
    EXPECT_EQ(plat::Rect(100, 100, 300, 400), left->frame());
    EXPECT_EQ(plat::Rect(400, 50, 350, 500), right->frame());
    EXPECT_EQ(plat::Rect(0, 0, 350, 500), right->bounds());
}

// A two-page group with red and blue pages and a green part view over the
// left page: the left cell's snapshot shows the part view where it lies and
// the page around it, at the screen's scale; written as a PNG for a look.
TEST_F(PageGroupTest, MergedImageOfACellWithItsPartView) {
    auto group = Group(2);
    group->setBaseRectfromSizeWithRightSize({300, 400}, {320, 380});
    group->setLayerZeroImageRight(plat::Image::solid(300, 400, plat::Color::rgba(1, 0, 0)),
                                  plat::Image::solid(320, 380, plat::Color::rgba(0, 0, 1)));
    auto left = group->imageViewLeft();
    EXPECT_FALSE(left->hasImage()) << "images are shown by main, later";
    harness.settle();
    ASSERT_TRUE(left->hasImage());
    left->drawTitledLayerImageOnMainThread(plat::Image::solid(100, 50, plat::Color::rgba(0, 1, 0)),
                                           plat::Rect(100, 200, 100, 50));
    auto merged = left->getMergeImage();
    ASSERT_NE(nullptr, merged);
    EXPECT_EQ(2.0, merged->scale());
    EXPECT_EQ(600, merged->pixelWidth());
    EXPECT_EQ(800, merged->pixelHeight());
    EXPECT_TRUE(merged->writePng(harness.outputFolder() + "/merged-left-cell.png"));
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {{10, 10, red},   {590, 790, red},  {199, 399, red},  {201, 401, green},
                            {398, 498, green}, {300, 450, green}, {402, 450, red}, {300, 502, red}};
    for (const Probe& probe : probes) {
        EXPECT_EQ(probe.colour, merged->pixel(probe.x, probe.y)) << probe.x << "," << probe.y;
    }
    auto rightMerged = group->imageViewRight()->getMergeImage();
    ASSERT_NE(nullptr, rightMerged);
    EXPECT_EQ(0xFF0000FFu, rightMerged->pixel(320, 380));
}

}  // namespace
