/*
 * Lays out, zooms and fills the page groups of a fixed-layout book. The current group's cells get
 * page numbers, images and frames, and each cell's page data carries the matching page rectangle,
 * which has to be renewed whenever the frame changes. Neighbouring groups are laid out by the base
 * class, then by the controller, and last get a page rectangle chosen by their zoomed size.
 * Changes to a neighbour's background and separator are posted to the main loop, while zooming
 * takes the neighbours out of the view.
 */
#include "Scene/CMKReadingFixedDocView.h"
#include <algorithm>
#include "Scene/CMKDocController.h"
#include "core/Runtime.h"

void CMKReadingFixedDocView::initLayout() {
    // Set before initFixedLayout, whose resetZoomScale works out the maximum zoom from it.
    maxZoomScale_ = deviceString() == "iPad" ? 2.0f : 4.0f;
    CMKDocView::initLayout();
    initFixedLayout();
}

void CMKReadingFixedDocView::initFixedLayout() {
    resetZoomScale();
    setNDisOfTwoPage(kGroupGap);
    turnstatus_ = kTurnNone;
}

void CMKReadingFixedDocView::resetZoomScale() {
    auto current = getCurrentReadingPageView();
    const plat::Rect zoomed = getZoomedFrameFromOriginal(current ? current->rcCellOriginal() : plat::Rect());
    const plat::Size size = frame().size;
    setZoomScale(1);
    // Without a current group the zoomed size is empty, and the method ends here with scale 1 and
    // the limits unchanged. The test also keeps the divisions below from dividing by zero.
    if (zoomed.size.width <= 0 || zoomed.size.height <= 0 || size.width <= 0 || size.height <= 0) return;
    float ratio;
    float maximum;
    // Layout 1 measures the page by its width alone; the other layouts use whichever direction is
    // larger. With maxZoomScale_ at 4, a page of 800 by 1200 gets a maximum of 4096 / 800 = 5.12
    // in layout 1 and 4096 / 1200, about 3.41, elsewhere.
    if (nViewLayout() == 1) {
        ratio = static_cast<float>(zoomed.size.width / size.width);
        maximum = static_cast<float>(1024 * maxZoomScale_ / zoomed.size.width);
    } else {
        ratio = static_cast<float>(std::max(zoomed.size.width / size.width, zoomed.size.height / size.height));
        maximum = static_cast<float>(1024 * maxZoomScale_ / std::max(zoomed.size.width, zoomed.size.height));
    }
    // Lets a page larger than the view shrink until it fits: at twice the view's size the minimum
    // is 0.5. A page at half the size would give 2, which is capped at 1 so that the minimum never
    // exceeds the scale just set.
    setMinimumZoomScale(std::min(1.0f / ratio, 1.0f));
    setMaximumZoomScale(maximum);
}

// Turns a page number into the numbers of the left and right cell and returns the page the group
// starts with. Pages count from 1, smaller numbers are taken as 1, and −1 marks a side without a
// page.
int64_t CMKReadingFixedDocView::setPageCustomLayoutPageNumber(int64_t page, plat::Rect) {
    if (page < 1) page = 1;
    int64_t result = page, left = -1, right = -1;
    const bool odd = page % 2 == 1;
    switch (nViewLayout()) {
    case 0:
    case 1:
        left = page;
        break;
    case 2:
        // Pairs start with an odd page: 5 and 6 both give left 5, right 6 and the result 5.
        left = odd ? page : page - 1;
        right = left + 1;
        result = left;
        break;
    case 3:
        // Page 1 stands alone on the right, so later pairs start with an even page: 4 and 5 both
        // give left 4, right 5 and the result 4.
        if (page == 1) {
            right = 1;
        } else {
            left = odd ? page - 1 : page;
            right = left + 1;
            result = left;
        }
        break;
    default:
        break;
    }
    if (auto current = getCurrentReadingPageView()) {
        for (const auto& [cell, number] : {std::pair{current->imageViewLeft(), left}, {current->imageViewRight(), right}}) {
            // A cell without page data has nowhere to keep the number and is passed over; the
            // returned page does not depend on it.
            if (!cell || !cell->docPageData()) continue;
            cell->docPageData()->setNPageNumber(number);
            cell->docPageData()->setRcPage(cell->frame());
        }
    }
    return result;
}

void CMKReadingFixedDocView::setViewScale(float scale) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    for (const auto& cell : {current->imageViewLeft(), current->imageViewRight()}) {
        if (!cell) continue;
        const plat::Rect f = cell->frame();
        const plat::Rect scaled(f.origin.x * scale, f.origin.y * scale, f.size.width * scale, f.size.height * scale);
        cell->setFrame(scaled);
        cell->setBounds(plat::Rect(0, 0, scaled.size.width, scaled.size.height));
        // The page rectangle follows the cell's new frame, so that both describe the same area.
        if (auto data = cell->docPageData()) data->setRcPage(scaled);
    }
    const plat::Rect f = current->frame();
    // The group moves to the origin, and its new size then becomes the content size. The offset is
    // noted before that size changes.
    current->setFrame(plat::Rect(0, 0, f.size.width * scale, f.size.height * scale));
    setPtOffset(contentOffset());
    setContentSize(current->frame().size);
}

void CMKReadingFixedDocView::setToFitViewLayout() {
    // The scale is reset first because zoomToFitScale below is given dScale().
    setDScale(1.0);
    auto current = getCurrentReadingPageView();
    if (current) {
        current->setFrame(current->rcCellOriginal());
        current->zoomToFitScale(dScale());
        setContentSize(current->rcCellOriginal().size);
    }
    centerImage();
}

void CMKReadingFixedDocView::setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                                    std::shared_ptr<const plat::Image> right) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    current->setLayerZeroImageWaitMainThreadRight(std::move(left), std::move(right));
    // Read after the images are set, so the page rectangles take the frames the cells have at that
    // point.
    for (const auto& cell : {current->imageViewLeft(), current->imageViewRight()})
        if (cell && cell->docPageData()) cell->docPageData()->setRcPage(cell->frame());
}

void CMKReadingFixedDocView::setPartViewImageRight(std::shared_ptr<const plat::Image> left,
                                                   std::shared_ptr<const plat::Image> right) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    auto draw = [](const std::shared_ptr<CMKDocPageView>& cell, std::shared_ptr<const plat::Image> image) {
        // The part's rectangle lives in the page data, so a cell without it cannot place the image
        // and is skipped.
        if (!cell || !cell->docPageData()) return;
        cell->drawTitledLayerImageDrawRect(std::move(image), cell->docPageData()->rcPart());
        cell->setNeedsDisplay();
    };
    // One-page layouts use the left cell only and ignore the right image; a layout outside 0 to 3
    // draws nothing.
    if (nViewLayout() == 0 || nViewLayout() == 1) {
        draw(current->imageViewLeft(), std::move(left));
    } else if (nViewLayout() == 2 || nViewLayout() == 3) {
        draw(current->imageViewLeft(), std::move(left));
        draw(current->imageViewRight(), std::move(right));
    }
}

void CMKReadingFixedDocView::clearImageView() {
    clearCachePages();
    clearEdgeImage();
    CMKDocView::clearImageView();
}

// The group must not be null; both callers test it first. In a view of 1000 by 800, a group zoomed
// to 1500 by 700 takes the kept zoom, and one of 1500 by 1000 takes the initial rectangle. Both
// cells get the same rectangle.
void CMKReadingFixedDocView::setNeighbourPageRect(const std::shared_ptr<CMKDocPageGroupView>& group) {
    const plat::Rect zoomed = getZoomedFrameFromOriginal(group->rcCellOriginal());
    const plat::Rect init = rcInitFrame();
    // Only a group larger than the view both ways is drawn at the unzoomed
    // page size (its sharp part comes later); otherwise at the kept zoom.
    const plat::Rect rect = (zoomed.size.width <= init.size.width || zoomed.size.height <= init.size.height)
                                ? getKeepZoomedDocPageRect()
                                : getIntialDocPageRect();
    for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()})
        if (cell && cell->docPageData()) cell->docPageData()->setRcPage(rect);
}

void CMKReadingFixedDocView::layoutNextPage(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    CMKDocView::layoutNextPage(group);
    if (auto controller = readingDocDelegate()) controller->setPageCellFrame(group);
    // Comes last, so that its page rectangles replace any set by the two steps before it.
    setNeighbourPageRect(group);
}

void CMKReadingFixedDocView::layoutPreviousPage(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    CMKDocView::layoutPreviousPage(group);
    if (auto controller = readingDocDelegate()) controller->setPageCellFrame(group);
    setNeighbourPageRect(group);
}

void CMKReadingFixedDocView::setCellViewBackground(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    // The posted task holds the group weakly: waiting in the queue does not keep it alive, and a
    // group freed in the meantime is skipped.
    std::weak_ptr<CMKDocPageGroupView> weakGroup = group;
    plat::MainLoop::main().post([weakGroup] {
        auto target = weakGroup.lock();
        if (!target) return;
        for (const auto& cell : {target->imageViewLeft(), target->imageViewRight()})
            if (cell) cell->setBackgroundColor(plat::Color::whiteColor());
    });
}

void CMKReadingFixedDocView::prepareNeighbourOnMain(const std::shared_ptr<CMKDocPageGroupView>& group) {
    setCellViewBackground(group);
    // The separator depends on the strategy; both are asked on main, where
    // the controller and the group live.
    std::weak_ptr<CMKDocPageGroupView> weakGroup = group;
    std::weak_ptr<CMKDocController> weakController = readingDocDelegate();
    plat::MainLoop::main().post([weakGroup, weakController] {
        auto target = weakGroup.lock();
        auto controller = weakController.lock();
        // Either may be gone by the time the task runs; the separator needs both.
        if (!target || !controller) return;
        // Strategy 1 alone shows a separator. The other branch removes it, so a group that had one
        // does not carry it into another strategy.
        if (controller->getDocStrategy() == 1)
            target->setSperatedImage(controller->isShowWhiteSeperate());
        else
            target->removeSeperatedImageView();
    });
}

void CMKReadingFixedDocView::setNextReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    // This only queues the work, so the base call below must not count on the background or
    // separator being in place.
    prepareNeighbourOnMain(group);
    CMKDocView::setNextReadingPageCellView(group);
}

void CMKReadingFixedDocView::setPreviousReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    prepareNeighbourOnMain(group);
    CMKDocView::setPreviousReadingPageCellView(group);
}

void CMKReadingFixedDocView::scrollViewWillBeginZooming() {
    CMKDocView::scrollViewWillBeginZooming();
    // The neighbours leave the view for the zoom, so that only the current group is scaled;
    // directions without a neighbour are null and skipped.
    for (const auto& neighbour :
         {getLeftReadingPageView(), getRightReadingPageView(), getUpReadingPageView(), getDownReadingPageView()})
        if (neighbour) neighbour->removeFromSuperview();
    setAlwaysBounceVertical(true);
    setAlwaysBounceHorizontal(true);
    setBounces(true);
}

void CMKReadingFixedDocView::scrollViewDidEndZooming() {
    CMKDocView::scrollViewDidEndZooming();
    // Takes back the constant bouncing that was switched on for the zoom, before the controller is
    // told to reset its drag state.
    setAlwaysBounceVertical(false);
    setAlwaysBounceHorizontal(false);
    if (auto controller = readingDocDelegate()) controller->resetDragStatus();
}
