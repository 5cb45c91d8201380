// CMKReadingFixedDocView: turning pages by moving groups. While the reader
// drags, the prepared neighbour is laid beside the current group (or beneath
// it for a page curl); when the turn ends the groups are re-tagged, so a
// turned page is never drawn again; a drag that does not turn is undone.
#include <algorithm>
#include "Scene/CMKDocController.h"
#include "Scene/CMKReadingFixedDocView.h"
#include "Shared/CMKSettingData.h"

namespace {

// Moves `rect` along the turning axis.
plat::Rect fixedTilingShifted(plat::Rect rect, bool vertical, double by) {
    if (vertical)
        rect.origin.y += by;
    else
        rect.origin.x += by;
    return rect;
}

double fixedTilingMax(const plat::Rect& rect, bool vertical) { return vertical ? rect.maxY() : rect.maxX(); }

}  // namespace

void CMKReadingFixedDocView::tilePages() {
    if (bBeganZooming()) {
        centerImage();
        return;
    }
    if (bDraggedEnd()) return;
    auto current = getCurrentReadingPageView();
    if (!current) return;
    auto settings = CMKSettingData::sharedSetting();
    const plat::Point offset = contentOffset();
    const plat::Rect zoomed = getZoomedFrameFromOriginal(current->rcCellOriginal());
    const double gap = static_cast<double>(nDisOfTwoPage());
    const plat::Size visible = rcInitFrame().size;
    if (settings->bEnableHorizontalPage()) {
        if (offset.x < 0)
            titleHorizontalFixedPreviousPage();
        else if (offset.x + visible.width > std::max(zoomed.maxX() + gap, visible.width))
            titleHorizontalFixedNextPage();
    } else if (settings->bEnableVerticalPage()) {
        if (offset.y < 0)
            titleVerticalFixedPreviousPage();
        else if (offset.y + visible.height > std::max(zoomed.maxY() + gap, visible.height))
            titleVerticalFixedNextPage();
    }
    current->setRcCellOriginal(current->rcCellOriginal().integral());
}

void CMKReadingFixedDocView::tileNeighbour(bool next, bool vertical, bool fold) {
    const int64_t tag = next ? (vertical ? kTagDownCell : kTagRightCell) : (vertical ? kTagUpCell : kTagLeftCell);
    const int64_t oppositeTag =
        next ? (vertical ? kTagUpCell : kTagLeftCell) : (vertical ? kTagDownCell : kTagRightCell);
    std::shared_ptr<CMKDocPageGroupView>& neighbour = next ? nextPage_ : previousPage_;
    auto current = getCurrentReadingPageView();
    auto found = groupForTag(tag);
    const double gap = static_cast<double>(nDisOfTwoPage());
    if (!found && neighbour && current) {
        neighbour->setTag(tag);
        if (fold)
            insertSubviewBelowSubview(neighbour, current.get());
        else
            addSubview(neighbour);
        bTiledPage_ = true;
        plat::Rect frame = getZoomedFrameFromOriginal(neighbour->rcCellOriginal());
        const plat::Size size = contentSize();
        if (fold) {
            neighbour->setFrame(frame);
            neighbour->zoomToFitScale(dScale());
            setContentSize(plat::Size(frame.maxX(), size.height));
        } else if (next) {
            frame = fixedTilingShifted(frame, vertical, fixedTilingMax(current->frame(), vertical) + gap);
            neighbour->setFrame(frame);
            neighbour->zoomToFitScale(dScale());
            setContentSize(vertical ? plat::Size(size.width, frame.maxY()) : plat::Size(frame.maxX(), size.height));
        } else {
            // The previous group goes at the content's origin and pushes the
            // current group (and a laid next group) along; the offset moves
            // with them, so what the reader sees stays where it was.
            const plat::Point offset = contentOffset();
            neighbour->setFrame(frame);
            neighbour->zoomToFitScale(dScale());
            const double pushed = fixedTilingMax(frame, vertical) + gap;
            const plat::Rect currentFrame = fixedTilingShifted(
                getZoomedFrameFromOriginal(current->rcCellOriginal()), vertical, pushed);
            current->setFrame(currentFrame);
            double end = fixedTilingMax(currentFrame, vertical);
            if (auto opposite = groupForTag(oppositeTag)) {
                const plat::Rect oppositeFrame =
                    fixedTilingShifted(getZoomedFrameFromOriginal(opposite->rcCellOriginal()), vertical,
                                       fixedTilingMax(currentFrame, vertical) + gap);
                opposite->setFrame(oppositeFrame);
                end = fixedTilingMax(oppositeFrame, vertical);
            }
            setContentSize(vertical ? plat::Size(size.width, end) : plat::Size(end, size.height));
            setContentOffset(vertical ? plat::Point(offset.x, pushed + offset.y)
                                      : plat::Point(pushed + offset.x, offset.y));
        }
    }
    if (found) found->setHidden(false);
    if (current) current->setHidden(false);
    if (!next && !fold)
        if (auto opposite = groupForTag(oppositeTag)) opposite->setHidden(false);
    if (!neighbour && !bTiledPage_) {
        if (auto controller = readingDocDelegate()) {
            if (next)
                controller->alreadyLastPage();
            else
                controller->alreadyFirstPage();
        }
    }
}

void CMKReadingFixedDocView::swapToNeighbour(bool next, bool vertical) {
    const int64_t arrivingTag =
        next ? (vertical ? kTagDownCell : kTagRightCell) : (vertical ? kTagUpCell : kTagLeftCell);
    const int64_t leavingTag = next ? (vertical ? kTagUpCell : kTagLeftCell) : (vertical ? kTagDownCell : kTagRightCell);
    auto arriving = groupForTag(arrivingTag);
    // Without the laid neighbour there is nothing to turn to: re-tagging the
    // current group anyway would leave the view without a current page.
    if (!arriving) return;
    removePartView();
    auto other = groupForTag(leavingTag);
    auto current = getCurrentReadingPageView();
    arriving->setTag(kTagCurrentCell);
    if (current) current->setTag(leavingTag);
    const plat::Rect frame = getZoomedFrameFromOriginal(arriving->rcCellOriginal());
    arriving->setFrame(frame);
    arriving->zoomToFitScale(dScale());
    const plat::Size size = contentSize();
    setContentSize(vertical ? plat::Size(size.width, frame.maxY()) : plat::Size(frame.maxX(), size.height));
    if (next) {
        const plat::Point offset = contentOffset();
        setContentOffset(vertical ? plat::Point(offset.x, 0) : plat::Point(0, offset.y));
    }
    if (current) current->removeFromSuperview();
    if (other) other->removeFromSuperview();
    if (next) {
        previousPage_ = current;
        nextPage_.reset();
    } else {
        nextPage_ = current;
        previousPage_.reset();
    }
    arriving->setHidden(false);
    if (current) current->setHidden(false);
    if (auto controller = readingDocDelegate()) {
        controller->updatePageNumber();
        controller->didDraggedCleanOperation();
    }
}

void CMKReadingFixedDocView::didDraggedResetEdgeView() {
    setBDraggedEnd(true);
    auto settings = CMKSettingData::sharedSetting();
    const bool horizontal = settings->bEnableHorizontalPage();
    auto current = getCurrentReadingPageView();
    if (current && (horizontal || settings->bEnableVerticalPage())) {
        const bool vertical = !horizontal;
        auto before = groupForTag(vertical ? kTagUpCell : kTagLeftCell);
        auto after = groupForTag(vertical ? kTagDownCell : kTagRightCell);
        const double offset = vertical ? contentOffset().y : contentOffset().x;
        const double edge = offset + (vertical ? rcInitFrame().size.height : rcInitFrame().size.width);
        const double currentEnd = fixedTilingMax(current->frame(), vertical);
        const double gap = static_cast<double>(nDisOfTwoPage());
        // A previous group counts as reached up to 5 points short of it.
        const bool previousReached = offset >= -5 && offset < currentEnd;
        if (before && after) {
            if (previousReached)
                swapToNeighbour(false, vertical);
            else if (edge > currentEnd + gap)
                swapToNeighbour(true, vertical);
        } else if (after) {
            if (edge >= currentEnd) swapToNeighbour(true, vertical);
        } else if (before) {
            if (previousReached) swapToNeighbour(false, vertical);
        }
    }
    setEdgeViewImage();
    if (auto controller = readingDocDelegate()) controller->didScrollPageRect();
}

void CMKReadingFixedDocView::didCanceledDraggedPages() {
    auto settings = CMKSettingData::sharedSetting();
    const bool horizontal = settings->bEnableHorizontalPage();
    if (!horizontal && !settings->bEnableVerticalPage()) return;
    const bool vertical = !horizontal;
    auto before = groupForTag(vertical ? kTagUpCell : kTagLeftCell);
    auto after = groupForTag(vertical ? kTagDownCell : kTagRightCell);
    if (auto current = getCurrentReadingPageView()) {
        const plat::Rect frame = getZoomedFrameFromOriginal(current->rcCellOriginal());
        current->setFrame(frame);
        if (!vertical) current->zoomToFitScale(dScale());
        if (before) {
            const double back = fixedTilingMax(before->frame(), vertical) + static_cast<double>(nDisOfTwoPage());
            const plat::Point offset = contentOffset();
            setContentOffset(vertical ? plat::Point(offset.x, offset.y - back) : plat::Point(offset.x - back, offset.y));
        }
        const plat::Size size = contentSize();
        setContentSize(vertical ? plat::Size(size.width, frame.maxY()) : plat::Size(frame.maxX(), size.height));
    }
    if (before) before->removeFromSuperview();
    if (after) after->removeFromSuperview();
}

// ---- Drags and flicks ---------------------------------------------------------------------------

void CMKReadingFixedDocView::scrollViewWillBeginDragging() {
    CMKDocView::scrollViewWillBeginDragging();
    bTiledPage_ = false;
    if (auto controller = readingDocDelegate()) controller->resetDragStatus();
}

bool CMKReadingFixedDocView::chooseDragTarget(bool flick, int32_t& status, plat::Point& target) {
    auto settings = CMKSettingData::sharedSetting();
    const bool vertical = !settings->bEnableHorizontalPage();
    if (vertical && !settings->bEnableVerticalPage()) return false;
    auto current = getCurrentReadingPageView();
    if (!current) return false;
    auto before = groupForTag(vertical ? kTagUpCell : kTagLeftCell);
    auto after = groupForTag(vertical ? kTagDownCell : kTagRightCell);
    const plat::Point offset = contentOffset();
    const double along = vertical ? offset.y : offset.x;
    const double extent = vertical ? rcInitFrame().size.height : rcInitFrame().size.width;
    // A drag turns once more than a quarter of the view shows the neighbour;
    // a flick turns whatever it shows.
    const double threshold = flick ? 0 : (vertical ? frame().size.height : frame().size.width) / 4;
    const double gap = static_cast<double>(nDisOfTwoPage());
    auto length = [vertical](const plat::Rect& rect) { return vertical ? rect.size.height : rect.size.width; };
    auto start = [vertical](const plat::Rect& rect) { return vertical ? rect.origin.y : rect.origin.x; };
    const plat::Rect currentFrame = current->frame();
    double aim = 0;
    if (before && along < fixedTilingMax(before->frame(), vertical) + gap) {
        const plat::Rect beforeFrame = before->frame();
        if (flick || fixedTilingMax(beforeFrame, vertical) > along + threshold) {
            status = kTurnPrevious;
            aim = extent > length(beforeFrame) ? 0 : fixedTilingMax(beforeFrame, vertical) - extent;
        } else {
            status = kTurnNone;
            aim = fixedTilingMax(beforeFrame, vertical) + gap;
        }
    } else if (after && start(after->frame()) < along + extent) {
        const plat::Rect afterFrame = after->frame();
        if (flick || along + extent > start(afterFrame) + threshold) {
            status = kTurnNext;
            aim = extent > length(afterFrame) ? fixedTilingMax(currentFrame, vertical) + gap : start(afterFrame);
        } else {
            status = kTurnNone;
            if (extent < length(currentFrame))
                aim = fixedTilingMax(currentFrame, vertical) - extent;
            else
                aim = before ? fixedTilingMax(before->frame(), vertical) + gap : 0;
        }
    } else {
        return false;
    }
    target = vertical ? plat::Point(offset.x, aim) : plat::Point(aim, offset.y);
    return true;
}

void CMKReadingFixedDocView::scrollViewDidEndDragging(bool decelerate) {
    CMKDocView::scrollViewDidEndDragging(decelerate);
    if (decelerate) {
        setBounces(false);
        return;
    }
    int32_t status = turnstatus_;
    plat::Point target;
    if (!chooseDragTarget(false, status, target)) return;
    turnstatus_ = status;
    setOffsetAnimation(target);
}

void CMKReadingFixedDocView::scrollViewWillBeginDecelerating() {
    CMKDocView::scrollViewWillBeginDecelerating();
    int32_t status = turnstatus_;
    plat::Point target;
    if (!chooseDragTarget(true, status, target)) {
        // No neighbour in view: the deceleration runs on.
        turnstatus_ = kTurnNone;
        return;
    }
    turnstatus_ = status;
    // Stop the deceleration where it is, then turn.
    setContentOffsetAnimated(contentOffset(), false);
    setOffsetAnimation(target);
}

void CMKReadingFixedDocView::scrollViewDidEndDecelerating() {
    CMKDocView::scrollViewDidEndDecelerating();
    if (auto controller = readingDocDelegate()) controller->resetDragStatus();
}

void CMKReadingFixedDocView::scrollViewDidEndScrollingAnimation() {
    auto controller = readingDocDelegate();
    if (turnstatus_ == kTurnNone)
        didCanceledDraggedPages();
    else if (controller)
        controller->dragScrolledPage();
    if (controller) controller->didTurnPage();
}
