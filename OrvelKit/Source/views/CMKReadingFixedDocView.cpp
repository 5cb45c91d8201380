/*
 * Fits the current page group to the view, sets the zoom limits and keeps the page groups on
 * either side prepared ahead of a turn. setEdgeViewImage starts that preparation: a missing
 * neighbour gets its page data and layout at once, is kept in nextPage_ or previousPage_, and has
 * its drawing put on the loading queue. Queued operations hold their group weakly, so dropping a
 * group is enough to have its waiting work skipped. The page data of a group are set before its
 * layout and its drawing, which both rely on them. Changes to the groups' views that start on the
 * queue's thread are passed to main.
 */
#include "views/CMKReadingFixedDocView.h"
#include <algorithm>
#include "core/Runtime.h"

// The zoom factor is set first because initFixedLayout ends up in resetZoomScale, which reads it.
// The base layout comes before that too: it supplies the current group and the scale of 1 from
// which the limits are worked out.
void CMKReadingFixedDocView::initLayout() {
    maxZoomScale_ = deviceString() == "iPad" ? 2.0f : 4.0f;
    CMKDocView::initLayout();
    initFixedLayout();
}

void CMKReadingFixedDocView::initFixedLayout() {
    resetZoomScale();
    setNDisOfTwoPage(kGroupGap);
    turnstatus_ = kTurnNone;
}

// Derives the zoom limits from the current group's original frame at the view's scale. The zoom
// goes back to 1 in every case, but without a current group, or with an empty size on either side,
// the old limits stay, as the divisions below need positive sizes.
void CMKReadingFixedDocView::resetZoomScale() {
    auto current = getCurrentReadingPageView();
    const plat::Rect zoomed = getZoomedFrameFromOriginal(current ? current->rcCellOriginal() : plat::Rect());
    const plat::Size size = frame().size;
    setZoomScale(1);
    if (zoomed.size.width <= 0 || zoomed.size.height <= 0 || size.width <= 0 || size.height <= 0) return;
    float ratio;
    float maximum;
    // Layout 1 measures the width alone, so a tall page does not lower its minimum. A 600 × 1800
    // page in a 600 × 900 view has ratio 1 and minimum 1 here; in the other layouts the height
    // gives ratio 2 and minimum 0.5.
    if (nViewLayout() == 1) {
        ratio = static_cast<float>(zoomed.size.width / size.width);
        maximum = static_cast<float>(1024 * maxZoomScale_ / zoomed.size.width);
    } else {
        ratio = static_cast<float>(std::max(zoomed.size.width / size.width, zoomed.size.height / size.height));
        maximum = static_cast<float>(1024 * maxZoomScale_ / std::max(zoomed.size.width, zoomed.size.height));
    }
    // The minimum never exceeds 1: a page half as large as the view has ratio 0.5, whose inverse 2
    // is cut to 1, so the zoom of 1 set above stays within it.
    setMinimumZoomScale(std::min(1.0f / ratio, 1.0f));
    setMaximumZoomScale(maximum);
}

// Works out which pages stand left and right when `page` is shown, writes them to the current
// cells and returns the first page of that spread. A page below 1 counts as 1, the rectangle is
// not used, and -1 marks a side without a page.
int64_t CMKReadingFixedDocView::setPageCustomLayoutPageNumber(int64_t page, plat::Rect) {
    if (page < 1) page = 1;
    int64_t result = page, left = -1, right = -1;
    const bool odd = page % 2 == 1;
    switch (nViewLayout()) {
    case 0:
    case 1:
        left = page;
        break;
    // Spreads start on odd pages: page 6 gives left 5 and right 6, and 5 is returned.
    case 2:
        left = odd ? page : page - 1;
        right = left + 1;
        result = left;
        break;
    // Page 1 stands alone on the right, and later spreads start on even pages: pages 6 and 7 both
    // give left 6 and right 7, and 6 is returned.
    case 3:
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
        // The numbers live in the page data, so a cell without any is passed over. The page
        // rectangle is refreshed along with the number, from the frame the cell has now.
        for (const auto& [cell, number] : {std::pair{current->imageViewLeft(), left}, {current->imageViewRight(), right}}) {
            if (!cell || !cell->docPageData()) continue;
            cell->docPageData()->setNPageNumber(number);
            cell->docPageData()->setRcPage(cell->frame());
        }
    }
    return result;
}

// Multiplies the present frames by `scale`, so calls add up: 2 followed by 2 gives four times the
// size. The view's own dScale is not changed.
void CMKReadingFixedDocView::setViewScale(float scale) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    for (const auto& cell : {current->imageViewLeft(), current->imageViewRight()}) {
        if (!cell) continue;
        const plat::Rect f = cell->frame();
        // The origin is scaled with the size to keep the two cells side by side: at 1.5, a right
        // cell at x 300 and 300 wide moves to x 450 and becomes 450 wide.
        const plat::Rect scaled(f.origin.x * scale, f.origin.y * scale, f.size.width * scale, f.size.height * scale);
        cell->setFrame(scaled);
        cell->setBounds(plat::Rect(0, 0, scaled.size.width, scaled.size.height));
        if (auto data = cell->docPageData()) data->setRcPage(scaled);
    }
    const plat::Rect f = current->frame();
    current->setFrame(plat::Rect(0, 0, f.size.width * scale, f.size.height * scale));
    // The offset is noted before the content size changes, so that it is the one from before the
    // new size took effect.
    setPtOffset(contentOffset());
    setContentSize(current->frame().size);
}

// The scale is reset first because zoomToFitScale is given it below. Centring comes last, since it
// depends on the group's final frame.
void CMKReadingFixedDocView::setToFitViewLayout() {
    setDScale(1.0);
    auto current = getCurrentReadingPageView();
    if (current) {
        current->setFrame(current->rcCellOriginal());
        current->zoomToFitScale(dScale());
        setContentSize(current->rcCellOriginal().size);
    }
    centerImage();
}

// A null image stands for an absent side. Once the images are handed over, each page's rectangle
// is set to its cell's frame, which replaces the unzoomed size a neighbour may have been prepared
// with.
void CMKReadingFixedDocView::setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                                    std::shared_ptr<const plat::Image> right) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    current->setLayerZeroImageWaitMainThreadRight(std::move(left), std::move(right));
    for (const auto& cell : {current->imageViewLeft(), current->imageViewRight()})
        if (cell && cell->docPageData()) cell->docPageData()->setRcPage(cell->frame());
}

// Draws each image into the rcPart of its page, so setDrawPartRect must have brought those parts
// up to date. In layouts 0 and 1 the right image is ignored; a layout outside 0 to 3 draws
// nothing.
void CMKReadingFixedDocView::setPartViewImageRight(std::shared_ptr<const plat::Image> left,
                                                   std::shared_ptr<const plat::Image> right) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    auto draw = [](const std::shared_ptr<CMKDocPageView>& cell, std::shared_ptr<const plat::Image> image) {
        if (!cell || !cell->docPageData()) return;
        cell->drawTitledLayerImageDrawRect(std::move(image), cell->docPageData()->rcPart());
        cell->setNeedsDisplay();
    };
    if (nViewLayout() == 0 || nViewLayout() == 1) {
        draw(current->imageViewLeft(), std::move(left));
    } else if (nViewLayout() == 2 || nViewLayout() == 3) {
        draw(current->imageViewLeft(), std::move(left));
        draw(current->imageViewRight(), std::move(right));
    }
}

// The base call must come last: it removes the current group, whose frame both earlier steps still
// restore.
void CMKReadingFixedDocView::clearImageView() {
    clearCachePages();
    clearEdgeImage();
    CMKDocView::clearImageView();
}

// Sets the page rectangle at which a neighbour is drawn. With an initial frame and a page of 600 ×
// 800 in layout 0, scale 1.5 gives 900 × 1200, larger both ways, so 600 × 800 is used. A 600 × 400
// page becomes 900 × 600, which is still lower than the view, so the kept zoom of 900 × 1200 is
// used. Cells without page data are skipped.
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

// The page rectangle is set after the base layout and the controller's sizing, so the value from
// setNeighbourPageRect is the one that remains. Without a controller the cells keep the base
// layout.
void CMKReadingFixedDocView::layoutNextPage(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    CMKDocView::layoutNextPage(group);
    if (auto controller = readingDocDelegate()) controller->setPageCellFrame(group);
    setNeighbourPageRect(group);
}

void CMKReadingFixedDocView::layoutPreviousPage(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    CMKDocView::layoutPreviousPage(group);
    if (auto controller = readingDocDelegate()) controller->setPageCellFrame(group);
    setNeighbourPageRect(group);
}

void CMKReadingFixedDocView::setCellViewBackground(const std::shared_ptr<CMKDocPageGroupView>& group) {
    postCellBackground(group, plat::Color::whiteColor());
}

void CMKReadingFixedDocView::postCellBackground(const std::shared_ptr<CMKDocPageGroupView>& group,
                                                plat::Color colour) {
    if (!group) return;
    // Called from the loading queue too: the group's cells are found and
    // changed on main, without waiting.
    std::weak_ptr<CMKDocPageGroupView> weakGroup = group;
    // The block holds the group weakly, so a pending colour change does not keep a dropped group
    // alive.
    plat::MainLoop::main().post([weakGroup, colour] {
        auto target = weakGroup.lock();
        if (!target) return;
        for (const auto& cell : {target->imageViewLeft(), target->imageViewRight()})
            if (cell) cell->setBackgroundColor(colour);
    });
}

// Posts two separate blocks and waits for neither, so a caller on the loading queue goes on while
// main may not have run them yet. Without a controller the background is still set, but the
// separator is left as it is.
void CMKReadingFixedDocView::prepareNeighbourOnMain(const std::shared_ptr<CMKDocPageGroupView>& group) {
    setCellViewBackground(group);
    // The separator depends on the strategy; both are asked on main, where
    // the controller and the group live.
    std::weak_ptr<CMKDocPageGroupView> weakGroup = group;
    std::weak_ptr<CMKReadingDocDelegate> weakController = readingDocDelegate();
    plat::MainLoop::main().post([weakGroup, weakController] {
        auto target = weakGroup.lock();
        auto controller = weakController.lock();
        if (!target || !controller) return;
        if (controller->getDocStrategy() == 1)
            target->setSperatedImage(controller->isShowWhiteSeperate());
        else
            target->removeSeperatedImageView();
    });
}

// The background and separator are posted before the base asks the controller for the page.
// loadNeighbourWithGetData calls this on its way to drawing the group.
void CMKReadingFixedDocView::setNextReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    prepareNeighbourOnMain(group);
    CMKDocView::setNextReadingPageCellView(group);
}

void CMKReadingFixedDocView::setPreviousReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    prepareNeighbourOnMain(group);
    CMKDocView::setPreviousReadingPageCellView(group);
}

// Takes the neighbours off the view so that the pinch has only the current group to deal with.
// nextPage_ and previousPage_ are not reset, so a group held there can be refitted to the new
// scale by setEdgeViewImage instead of being made again.
void CMKReadingFixedDocView::scrollViewWillBeginZooming() {
    CMKDocView::scrollViewWillBeginZooming();
    for (const auto& neighbour :
         {getLeftReadingPageView(), getRightReadingPageView(), getUpReadingPageView(), getDownReadingPageView()})
        if (neighbour) neighbour->removeFromSuperview();
    setAlwaysBounceVertical(true);
    setAlwaysBounceHorizontal(true);
    setBounces(true);
}

// The base clears the zooming mark first, so getIsZooming already answers false while the
// controller resets its drag state.
void CMKReadingFixedDocView::scrollViewDidEndZooming() {
    CMKDocView::scrollViewDidEndZooming();
    setAlwaysBounceVertical(false);
    setAlwaysBounceHorizontal(false);
    if (auto controller = readingDocDelegate()) controller->resetDragStatus();
}

// ---- Neighbour pages and the loading queue ----------------------------------------------------

std::shared_ptr<CMKReadingFixedDocView> CMKReadingFixedDocView::selfFixedView() {
    // Needs a shared owner of the view, so it cannot be used in the constructor or the destructor.
    return std::static_pointer_cast<CMKReadingFixedDocView>(shared_from_this());
}

// Steps forward from the last page shown. In layout 2, spread 5 and 6 leads to 7 and then 8; in
// layout 3, page 1 alone on the right leads to 2 and 3. The left page alone decides `found`, as
// the book may end there and leave the right one null.
CMKReadingFixedDocView::NeighbourPages CMKReadingFixedDocView::pagesAfter(
    const std::shared_ptr<CMKDocPageData>& left, const std::shared_ptr<CMKDocPageData>& right, int32_t layout,
    CMKReadingDocDelegate& controller) {
    NeighbourPages pages;
    if (layout == 2 || layout == 3) {
        // From the spread's last page: its right page, or its left one when
        // it has no right page.
        pages.left = controller.getNextPageDatafrom(right ? right : left);
        if (pages.left) pages.right = controller.getNextPageDatafrom(pages.left);
    } else {
        pages.left = controller.getNextPageDatafrom(left);
    }
    pages.found = pages.left != nullptr;
    return pages;
}

// Steps backward from the left page and fills the spread from right to left. In layout 2, spread 7
// and 8 gives right 6 and then left 5; in layout 3, spread 2 and 3 gives right 1 and no left page,
// which still counts as found.
CMKReadingFixedDocView::NeighbourPages CMKReadingFixedDocView::pagesBefore(
    const std::shared_ptr<CMKDocPageData>& left, int32_t layout, CMKReadingDocDelegate& controller) {
    NeighbourPages pages;
    if (layout == 2 || layout == 3) {
        // The spread before ends on the right; its left page may be missing
        // (the first spread of layout 3).
        pages.right = controller.getPreviousPageDatafrom(left);
        if (pages.right) pages.left = controller.getPreviousPageDatafrom(pages.right);
        pages.found = pages.right != nullptr;
    } else {
        pages.left = controller.getPreviousPageDatafrom(left);
        pages.found = pages.left != nullptr;
    }
    return pages;
}

// Reads the page data straight from the current cells, so it belongs on main; choosePagesOnMain
// takes the same steps from copies for the loading queue.
CMKReadingFixedDocView::NeighbourPages CMKReadingFixedDocView::pagesNextTo(const CMKDocPageGroupView& current,
                                                                           bool next,
                                                                           CMKReadingDocDelegate& controller) const {
    auto left = current.imageViewLeft();
    auto right = current.imageViewRight();
    auto leftData = left ? left->docPageData() : nullptr;
    if (!next) return pagesBefore(leftData, nViewLayout(), controller);
    return pagesAfter(leftData, right ? right->docPageData() : nullptr, nViewLayout(), controller);
}

// The current group is fitted and centred before the neighbours are looked at, with a content size
// that covers this group alone.
void CMKReadingFixedDocView::setEdgeViewImage() {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    const plat::Rect zoomed = getZoomedFrameFromOriginal(current->rcCellOriginal());
    current->setFrame(zoomed);
    current->zoomToFitScale(dScale());
    setContentSize(zoomed.size);
    centerImage();
    keepNeighbourReady(nextPage_, true, current);
    keepNeighbourReady(previousPage_, false, current);
}

// `neighbour` is a reference to nextPage_ or previousPage_, so the new group is stored directly in
// the view. A group already there is only refitted to the present scale; its pages are not chosen
// or drawn again. When there is no page that way the member stays null, and the next call asks
// again.
void CMKReadingFixedDocView::keepNeighbourReady(std::shared_ptr<CMKDocPageGroupView>& neighbour, bool next,
                                                const std::shared_ptr<CMKDocPageGroupView>& current) {
    if (neighbour) {
        neighbour->setFrame(getZoomedFrameFromOriginal(neighbour->rcCellOriginal()));
        neighbour->zoomToFitScale(dScale());
        return;
    }
    auto controller = readingDocDelegate();
    if (!controller || !(next ? controller->canPageNextfrom(current) : controller->canPagePreviousfrom(current)))
        return;
    neighbour = next ? createNextPageView() : createPreviousPageView();
    if (neighbour)
        controller->setPageDataForTag(neighbour,
                                      next ? CMKReadingDocDelegate::kTagNext : CMKReadingDocDelegate::kTagPrevious);
}

// The order matters: the page data go in before the layout, because setNeighbourPageRect skips
// cells without them, and before the queueing, because the preparation is told not to fetch any.
// The caller must keep the returned group, as the queue does not hold it.
std::shared_ptr<CMKDocPageGroupView> CMKReadingFixedDocView::makeNeighbourGroup(const NeighbourPages& pages,
                                                                                 bool next) {
    auto controller = readingDocDelegate();
    auto group = std::make_shared<CMKDocPageGroupView>(rcInitFrame());
    group->setNDocFormat(nDocFormat());
    group->setBackgroundColor(plat::Color::whiteColor());
    group->setCellViewDelegate(std::weak_ptr<CMKDocPageGroupViewDelegate>(selfFixedView()));
    group->setReadingViewDelegate(controller);
    group->setRcInitFrame(rcInitFrame());
    group->setLayout(nViewLayout());
    if (auto left = group->imageViewLeft()) left->setDocPageData(pages.left);
    if (auto right = group->imageViewRight()) right->setDocPageData(pages.right);
    if (next)
        layoutNextPage(group);
    else
        layoutPreviousPage(group);
    queueNeighbourDrawing(group, next);
    return group;
}

// The count is taken before the new preparation is added. With three queued, none is dropped and
// the new one becomes the fourth; with four queued, all four are cancelled before it is added.
// Without a queue the group exists but its drawing is not requested.
void CMKReadingFixedDocView::queueNeighbourDrawing(const std::shared_ptr<CMKDocPageGroupView>& group, bool next) {
    plat::OperationQueue* queue = getPageLoadingQueue();
    if (!queue) return;
    // A new preparation runs before the older ones; the newest of those
    // waits behind the rest, and a backlog of more than three is dropped.
    auto waiting = queue->operations();
    if (waiting.size() > 1) waiting.back()->setQueuePriority(plat::QueuePriority::Normal);
    waiting = queue->operations();
    if (waiting.size() > 3)
        for (const auto& operation : waiting) operation->cancel();
    // The page data were set when the group was made.
    addNeighbourPreparation(*queue, group, next, false, plat::QueuePriority::VeryHigh);
}

// `getData` is false when the group's cells already have their page data, and true when the pages
// must first be chosen from the current group.
void CMKReadingFixedDocView::addNeighbourPreparation(plat::OperationQueue& queue,
                                                     const std::shared_ptr<CMKDocPageGroupView>& group, bool next,
                                                     bool getData, plat::QueuePriority priority) {
    // The group is held weakly: a group dropped before its turn is not
    // prepared.
    auto operation = std::make_shared<CMKOperation>(
        std::weak_ptr<plat::Object>(group),
        [next, getData](const std::shared_ptr<plat::Object>& target, const std::shared_ptr<plat::Object>&) {
            auto cell = std::dynamic_pointer_cast<CMKDocPageGroupView>(target);
            if (!cell) return;
            if (next)
                cell->loadNextPage(getData);
            else
                cell->loadPreviousPage(getData);
        },
        std::weak_ptr<plat::Object>());
    // The delegate and priority are set before the operation is added, since the queue may start
    // it at once.
    operation->setOperationDelegate(std::weak_ptr<CMKOperationDelegate>(selfFixedView()));
    operation->setQueuePriority(priority);
    queue.add(operation);
}

// Returns null without a current group, a controller or a page in that direction, and then queues
// nothing.
std::shared_ptr<CMKDocPageGroupView> CMKReadingFixedDocView::createNeighbourView(bool next) {
    auto current = getCurrentReadingPageView();
    auto controller = readingDocDelegate();
    if (!current || !controller) return nullptr;
    const NeighbourPages pages = pagesNextTo(*current, next, *controller);
    return pages.found ? makeNeighbourGroup(pages, next) : nullptr;
}

// Returns true only when the group has received its page data. The blocks may capture locals by
// reference because this thread waits for each of them to finish.
bool CMKReadingFixedDocView::choosePagesOnMain(const std::shared_ptr<CMKDocPageGroupView>& group, bool next) {
    // The current group and its page data are main-thread state: they are
    // read there, without a lock held. The pages next to them are stepped
    // here from copies, so main does not wait for the engine's layout, and
    // given to the group on main.
    std::shared_ptr<CMKDocPageData> left, right;
    std::shared_ptr<CMKReadingDocDelegate> controller;
    int32_t layout = 0;
    std::weak_ptr<plat::Object> weakSelf = weak_from_this();
    auto& loop = plat::MainLoop::main();
    loop.invokeAndWait([&] {
        auto self = std::static_pointer_cast<CMKReadingFixedDocView>(weakSelf.lock());
        if (!self) return;
        auto current = self->getCurrentReadingPageView();
        if (!current) return;
        controller = self->readingDocDelegate();
        if (next) current->setBackgroundColor(plat::Color::clear());
        // Stepping from copies means the result follows the page shown when this block ran, even
        // if main turns the page before the second block.
        auto copy = [](const std::shared_ptr<CMKDocPageView>& cell) -> std::shared_ptr<CMKDocPageData> {
            auto data = cell ? cell->docPageData() : nullptr;
            return data ? CMKDocPageData::initWithPageData(*data) : nullptr;
        };
        left = copy(current->imageViewLeft());
        right = copy(current->imageViewRight());
        layout = self->nViewLayout();
    });
    // One test covers three cases: the controller also stays null when the view or its current
    // group is gone.
    if (!controller) return false;
    const NeighbourPages pages =
        next ? pagesAfter(left, right, layout, *controller) : pagesBefore(left, layout, *controller);
    if (!pages.found) return false;
    // Stays false if the view has gone by the time the second block runs, so the caller does not
    // go on to draw.
    bool given = false;
    loop.invokeAndWait([&] {
        if (!weakSelf.lock()) return;
        if (auto cell = group->imageViewLeft()) cell->setDocPageData(pages.left);
        if (auto cell = group->imageViewRight()) cell->setDocPageData(pages.right);
        given = true;
    });
    return given;
}

// The scale is read when the block runs, not when it is posted, so a zoom in between is taken into
// account.
void CMKReadingFixedDocView::fitNeighbourOnMain(const std::shared_ptr<CMKDocPageGroupView>& group) {
    std::weak_ptr<plat::Object> weakSelf = weak_from_this();
    std::weak_ptr<CMKDocPageGroupView> weakGroup = group;
    plat::MainLoop::main().post([weakSelf, weakGroup] {
        auto self = std::static_pointer_cast<CMKReadingFixedDocView>(weakSelf.lock());
        auto target = weakGroup.lock();
        if (self && target) target->zoomToFitScale(self->dScale());
    });
}

// Chooses the pages if asked to, has them drawn and then posts the fit to the view's scale. When
// no page was found it stops before drawing, and the group stays as it was.
void CMKReadingFixedDocView::loadNeighbourWithGetData(const std::shared_ptr<CMKDocPageGroupView>& group,
                                                      bool getData, bool next) {
    if (!group) return;
    if (getData && !choosePagesOnMain(group, next)) return;
    if (next)
        setNextReadingPageCellView(group);
    else
        setPreviousReadingPageCellView(group);
    fitNeighbourOnMain(group);
}

// Once the controller is gone the answer is no, so queued work is then no longer wanted.
bool CMKReadingFixedDocView::isNeedLoading(const std::shared_ptr<plat::Object>& target) {
    auto controller = readingDocDelegate();
    return controller && controller->isNeedLoadingPage(target);
}

// Unlike clearCachePages, this returns only after a preparation that was already running has
// ended.
void CMKReadingFixedDocView::waitingOperation() {
    plat::OperationQueue* queue = getPageLoadingQueue();
    if (!queue) return;
    // Cancelled first: a waiting preparation may ask main for something,
    // and main is about to wait.
    queue->cancelAll();
    queue->waitUntilAllFinished();
}

// Cancels without waiting, so a preparation already running may still finish. Clearing both
// members drops the view's hold on the neighbours and makes the next setEdgeViewImage build them
// afresh. The content offset is not adjusted here.
void CMKReadingFixedDocView::clearCachePages() {
    if (plat::OperationQueue* queue = getPageLoadingQueue()) queue->cancelAll();
    if (auto current = getCurrentReadingPageView())
        current->setFrame(getZoomedFrameFromOriginal(current->rcCellOriginal()));
    for (const auto& neighbour :
         {getLeftReadingPageView(), getRightReadingPageView(), getUpReadingPageView(), getDownReadingPageView()})
        if (neighbour) neighbour->removeFromSuperview();
    previousPage_.reset();
    nextPage_.reset();
}
