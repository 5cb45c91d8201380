/*
 * Lays out one page cell or two side by side and keeps them in step with zooming. Layouts 0 and 1
 * use the left cell alone, 2 and 3 use both. The subview list keeps the cells alive while the
 * group holds them weakly, so methods lock them and allow for null.
 * setBaseRectfromSizeWithRightSize stores each page's unscaled frame in its page data, and
 * zoomToFitScale multiplies those stored frames, so the base sizes have to be set before zooming.
 * Page turns are passed on to a weakly held delegate.
 */
#include "views/CMKDocPageGroupView.h"
#include <algorithm>
#include "core/Files.h"
#include "ui/Draw.h"

CMKDocPageGroupView::CMKDocPageGroupView(plat::Rect frame) : plat::View(frame) {
    setUserInteractionEnabled(true);
    // Until base sizes are set, zoomToFitScale scales this starting frame.
    rcCellOriginal_ = frame;
    // The flag is written under the same lock that waitingThread reads it under.
    plat::LockGuard guard(conditionloadPages_);
    isloadingPages_ = false;
}

CMKDocPageGroupView::~CMKDocPageGroupView() {
    removeSeperatedImageView();
    // A cell may still be held elsewhere and outlive the group, so it is detached explicitly; one
    // that is already gone fails to lock and is skipped.
    for (auto* cell : {&imageViewLeft_, &imageViewRight_}) {
        if (auto view = cell->lock()) {
            view->setBackgroundColor(plat::Color::clear());
            view->removeFromSuperview();
        }
    }
}

std::shared_ptr<CMKDocPageView> CMKDocPageGroupView::makeCell(plat::Rect frame) {
    // Rounding to whole points can change the requested frame, for example a width of 187.5 to
    // 188. Callers therefore read the frame back from the cell.
    auto cell = std::make_shared<CMKDocPageView>(frame.integral());
    cell->setClipsToBounds(true);
    addSubview(cell);
    return cell;
}

// Existing cells are moved and missing ones made, so a cell keeps its page data across a change
// between layouts that both use it.
void CMKDocPageGroupView::layoutCells(int32_t layout, plat::Rect space, bool setFitType) {
    nViewLayout_ = layout;
    double width = space.width();
    double height = space.height();
    auto left = imageViewLeft_.lock();
    auto right = imageViewRight_.lock();
    if (layout == 0 || layout == 1) {
        plat::Rect frame(0, 0, width, height);
        if (left) {
            left->setFrame(frame);
            left->setPartRect(space);
        } else {
            left = makeCell(frame);
            imageViewLeft_ = left;
            left->setPartRect(left->frame());
        }
        if (right) {
            right->removeFromSuperview();
            // The local pointer is cleared as well, so the fit type loop below skips the removed
            // cell.
            imageViewRight_.reset();
            right.reset();
        }
    } else if (layout == 2 || layout == 3) {
        double half = width / 2;
        plat::Rect leftFrame(0, 0, half, height);
        if (left) {
            left->setFrame(leftFrame);
        } else {
            left = makeCell(leftFrame);
            imageViewLeft_ = left;
        }
        left->setPartRect(left->frame());
        plat::Rect rightFrame(half, 0, half, height);
        if (right) {
            right->setFrame(rightFrame);
        } else {
            right = makeCell(rightFrame);
            imageViewRight_ = right;
        }
        // The part rectangle is in the cell's own coordinates and starts at 0,0, although the cell
        // itself sits at x = half.
        right->setPartRect(plat::Rect(0, 0, right->frame().width(), right->frame().height()));
    }
    // A layout caused by scaling stops here and leaves the fit type chosen by setLayout. Only
    // layout 1 gets type 1; cells without page data yet are passed over.
    if (!setFitType) return;
    int32_t fitType = layout == 1 ? 1 : 0;
    for (const auto& cell : {left, right}) {
        if (cell && cell->docPageData()) cell->docPageData()->setNFitType(fitType);
    }
}

// The space is rcInitFrame_, so that has to hold the wanted size before this call.
void CMKDocPageGroupView::setLayout(int32_t layout) { layoutCells(layout, rcInitFrame_, true); }

void CMKDocPageGroupView::resetViewsBoundsByScaleView() { layoutCells(nViewLayout_, frame(), false); }

void CMKDocPageGroupView::setBaseRectfromSizeWithRightSize(plat::Size leftSize, plat::Size rightSize) {
    double W = rcInitFrame_.width();
    double H = rcInitFrame_.height();
    auto left = imageViewLeft_.lock();
    auto right = imageViewRight_.lock();
    auto place = [](const std::shared_ptr<CMKDocPageView>& cell, plat::Rect frame) {
        // The frame is read back from the cell and kept as the unscaled base that zoomToFitScale
        // multiplies.
        if (!cell) return;
        cell->setFrame(frame);
        if (auto pageData = cell->docPageData()) pageData->setRcViewMinimumPage(cell->frame());
    };
    if (nViewLayout_ == 0 || nViewLayout_ == 1) {
        // Centres a page smaller than the space: 300 in a width of 320 gives dx = 10. A larger
        // page starts at 0, never at a negative offset.
        double dx = leftSize.width < W ? (W - leftSize.width) / 2 : 0;
        double dy = leftSize.height < H ? (H - leftSize.height) / 2 : 0;
        setRcCellOriginal(plat::Rect(dx, dy, leftSize.width, leftSize.height));
        place(left, plat::Rect(0, 0, leftSize.width, leftSize.height));
    } else if (nViewLayout_ == 2 || nViewLayout_ == 3) {
        bool allSides = leftSize.width != 0 && leftSize.height != 0 && rightSize.width != 0 && rightSize.height != 0;
        if (allSides) {
            // G and K are the size of the pair, F and M that size or the space if larger. With
            // pages 300 x 400 and 200 x 500 in a 600 x 600 space, G and K are 500, the left cell
            // sits at (0, 50), the right at (300, 0), and the original rectangle is (50, 50, 500,
            // 500).
            double G = leftSize.width + rightSize.width;
            double K = std::max(leftSize.height, rightSize.height);
            double F = std::max(G, W);
            double M = std::max(K, H);
            setBounds(plat::Rect(0, 0, G, K));
            place(left, plat::Rect(0, (K - leftSize.height) / 2, leftSize.width, leftSize.height));
            place(right, plat::Rect(leftSize.width, (K - rightSize.height) / 2, rightSize.width, rightSize.height));
            setRcCellOriginal(plat::Rect((F - G) / 2, (M - K) / 2, G, K));
        } else {
            // A size with a zero side counts as no page, and the other page's size then serves
            // both halves. Left 0 x 0 and right 300 x 400 give two cells of 300 in a group 600
            // wide. If both are empty, the group gets no size.
            plat::Size size = rightSize.width != 0 && rightSize.height != 0 ? rightSize : leftSize;
            double G = 2 * size.width;
            setBounds(plat::Rect(0, 0, G, size.height));
            place(left, plat::Rect(0, 0, G / 2, size.height));
            place(right, plat::Rect(G / 2, 0, G / 2, size.height));
            setRcCellOriginal(
                plat::Rect((std::max(G, W) - G) / 2, (std::max(size.height, H) - size.height) / 2, G, size.height));
        }
    }
    if (left) left->setNeedsDisplay();
    if (right) right->setNeedsDisplay();
}

// The scale is absolute, not relative to the last zoom: 2 followed by 1.5 leaves a 300-point base
// at 450.
void CMKDocPageGroupView::zoomToFitScale(double scale) {
    setBounds(plat::Rect(0, 0, scale * rcCellOriginal_.width(), scale * rcCellOriginal_.height()));
    for (const auto& cell : {imageViewLeft_.lock(), imageViewRight_.lock()}) {
        if (!cell) continue;
        auto pageData = cell->docPageData();
        if (!pageData) continue;
        plat::Rect minimum = pageData->rcViewMinimumPage();
        cell->setFrame(plat::Rect(minimum.origin.x * scale, minimum.origin.y * scale, minimum.size.width * scale,
                                  minimum.size.height * scale));
        // Only the current rectangle takes the scaled frame; the minimum stays unscaled, or
        // successive zooms would multiply.
        pageData->setRcPage(cell->frame());
    }
}

void CMKDocPageGroupView::setIsDrawPart(bool drawPart) {
    for (const auto& cell : {imageViewLeft_.lock(), imageViewRight_.lock()}) {
        if (cell && cell->docPageData()) cell->docPageData()->setBDrawPart(drawPart);
    }
}

void CMKDocPageGroupView::setLayerZeroImageRight(std::shared_ptr<const plat::Image> leftImage,
                                                 std::shared_ptr<const plat::Image> rightImage) {
    // The queued task holds the group weakly, so it neither prolongs the group's life nor runs on
    // a destroyed one. shared_from_this needs a shared_ptr owner, so this cannot be called from
    // the constructor.
    std::weak_ptr<CMKDocPageGroupView> weakSelf = std::static_pointer_cast<CMKDocPageGroupView>(shared_from_this());
    plat::MainLoop::main().post([weakSelf, leftImage = std::move(leftImage), rightImage = std::move(rightImage)]() {
        if (auto self = weakSelf.lock()) self->setLayerZeroImageWaitMainThreadRight(leftImage, rightImage);
    });
}

// Works at once on the calling thread, so the caller must already be on the main thread;
// setLayerZeroImageRight gets there by posting.
void CMKDocPageGroupView::setLayerZeroImageWaitMainThreadRight(std::shared_ptr<const plat::Image> leftImage,
                                                               std::shared_ptr<const plat::Image> rightImage) {
    auto left = imageViewLeft_.lock();
    auto right = imageViewRight_.lock();
    if (left) left->setBackgroundColor(plat::Color::clear());
    if (right) right->setBackgroundColor(plat::Color::clear());
    if (left) left->drawBackgroundImage(std::move(leftImage));
    if ((nViewLayout_ == 2 || nViewLayout_ == 3) && right) right->drawBackgroundImage(std::move(rightImage));
    setBackgroundColor(plat::Color::clear());
}

void CMKDocPageGroupView::setSperatedImage(bool white) {
    // Of the two-cell layouts only 2 has a separator. Elsewhere the call removes it and does not
    // record the requested colour.
    if (nViewLayout_ != 2) {
        removeSeperatedImageView();
        return;
    }
    // The image is chosen only when the view is built, so a colour change drops the old view and
    // lets the block below make a new one.
    if (white != bSeperateWhite_) {
        bSeperateWhite_ = white;
        removeSeperatedImageView();
    }
    if (!seperatedImageView_) {
        plat::Rect groupFrame = frame();
        plat::Rect rect((groupFrame.width() - kSeparatorWidth) / 2, (groupFrame.height() - kSeparatorHeight) / 2,
                        kSeparatorWidth, kSeparatorHeight);
        auto separator = std::make_shared<plat::ImageView>(rect);
        separator->setBackgroundColor(plat::Color::clear());
        // Without the bundle or the picture, the separator is still added, as a clear view with no
        // image.
        if (auto bundle = plat::Bundle::named("OrvelKitResources")) {
            if (auto path = bundle->pathForResourceOfType(white ? "reflowseperated_white" : "reflowseperated", "png")) {
                separator->setImage(plat::Image::fromFile(*path));
            }
        }
        addSubview(separator);
        seperatedImageView_ = std::move(separator);
    }
    // Repeated on every call, because cells that makeCell added after the separator would
    // otherwise cover it.
    bringSubviewToFront(seperatedImageView_.get());
}

void CMKDocPageGroupView::removeSeperatedImageView() {
    if (!seperatedImageView_) return;
    seperatedImageView_->removeFromSuperview();
    // The null pointer is what tells setSperatedImage to build a new separator.
    seperatedImageView_.reset();
}

// Copies the layout space, bounds and separator colour only; cells, pages and the layout number
// remain this group's own.
void CMKDocPageGroupView::setOtherDatafrom(const CMKDocPageGroupView& other) {
    rcInitFrame_ = other.rcInitFrame_;
    setBounds(other.bounds());
    bSeperateWhite_ = other.bSeperateWhite_;
}

void CMKDocPageGroupView::loadPreviousPage(bool getData) {
    if (auto delegate = cellViewDelegate_.lock()) {
        delegate->loadPreviousPageWithGetData(std::static_pointer_cast<CMKDocPageGroupView>(shared_from_this()),
                                              getData);
    }
}

void CMKDocPageGroupView::loadNextPage(bool getData) {
    if (auto delegate = cellViewDelegate_.lock()) {
        delegate->loadNextPageWithGetData(std::static_pointer_cast<CMKDocPageGroupView>(shared_from_this()), getData);
    }
}

void CMKDocPageGroupView::setCount(int64_t count) {
    // Zero is ignored and keeps the earlier count; any other value refreshes the page view, even
    // when unchanged.
    if (count == 0) return;
    count_ = count;
    setPageView();
}

void CMKDocPageGroupView::waitingThread() {
    // Pending calls for this object are cancelled first, then the thread blocks until loading is
    // over. The wait is in a loop because a wake-up alone does not prove the flag is clear. Code
    // that clears it must signal the condition, or this never returns.
    plat::MainLoop::main().cancelPerforms(this);
    plat::LockGuard guard(conditionloadPages_);
    while (isloadingPages_) conditionloadPages_.wait();
}
