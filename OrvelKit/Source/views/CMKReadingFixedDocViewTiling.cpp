// CMKReadingFixedDocView: turning pages by moving groups. While the reader
// drags, the prepared neighbour is laid beside the current group (or beneath
// it for a page curl); when the turn ends the groups are re-tagged, so a
// turned page is never drawn again; a drag that does not turn is undone.
#include <algorithm>
#include "views/CMKReadingFixedDocView.h"
#include "views/ScrollToNextRectObject.h"
#include "core/Runtime.h"
#include "ui/View.h"
#include "shared/CMKSettingData.h"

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

// The scroll callback that drives laying. It only picks the direction; tileNeighbour ignores a
// direction whose group is already in the view, so repeated calls during one drag lay a group
// once.
void CMKReadingFixedDocView::tilePages() {
    if (bBeganZooming()) {
        centerImage();
        return;
    }
    // didDraggedResetEdgeView sets this mark before it swaps, so offset changes made while a turn
    // settles lay no further groups. The next drag start clears it.
    if (bDraggedEnd()) return;
    auto current = getCurrentReadingPageView();
    if (!current) return;
    auto settings = CMKSettingData::sharedSetting();
    const plat::Point offset = contentOffset();
    // The far limit is the end of the zoomed page plus the gap, but at least the view's own
    // extent. With a view 768 wide and a gap of 10, a page zoomed to end at 1000 lays the next
    // group once the offset passes 242 (242 + 768 = 1010); a page ending at 600 does so at any
    // offset above 0.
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

// The one body behind the tile and fold methods. It lays the group if its tag is free, then shows
// what is laid, then reports the book's end if there was nothing to lay. `next` and `vertical`
// choose the tag, `fold` chooses beneath instead of beside.
void CMKReadingFixedDocView::tileNeighbour(bool next, bool vertical, bool fold) {
    const int64_t tag = next ? (vertical ? kTagDownCell : kTagRightCell) : (vertical ? kTagUpCell : kTagLeftCell);
    const int64_t oppositeTag =
        next ? (vertical ? kTagUpCell : kTagLeftCell) : (vertical ? kTagDownCell : kTagRightCell);
    std::shared_ptr<CMKDocPageGroupView>& neighbour = next ? nextPage_ : previousPage_;
    auto current = getCurrentReadingPageView();
    // Looked up before laying, so it stays null for a group that this call adds. The unhiding
    // further down therefore reaches only a group that was in the view already.
    auto found = groupForTag(tag);
    const double gap = static_cast<double>(nDisOfTwoPage());
    if (!found && neighbour && current) {
        neighbour->setTag(tag);
        if (fold)
            insertSubviewBelowSubview(neighbour, current.get());
        else
            addSubview(neighbour);
        // Keeps the book's end from being reported for the rest of this drag, even if the other
        // direction has no prepared group.
        bTiledPage_ = true;
        plat::Rect frame = getZoomedFrameFromOriginal(neighbour->rcCellOriginal());
        const plat::Size size = contentSize();
        if (fold) {
            // Both groups share the same place in a fold, so neither the current frame nor the
            // offset moves; the curl uncovers the neighbour where it lies.
            neighbour->setFrame(frame);
            neighbour->zoomToFitScale(dScale());
            setContentSize(plat::Size(frame.maxX(), size.height));
        } else if (next) {
            // Measured from the current group's actual frame, not its original rectangle, because
            // a previous group laid earlier in the drag may have pushed it along. With the current
            // group ending at 768 and a gap of 10, a neighbour whose zoomed frame begins at 0
            // lands at 778.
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
            // Example: a previous group ending at 768 with a gap of 10 gives 778. At an offset of
            // -20 the current group showed 20 points into the view; it moves from 0 to 778 and the
            // offset becomes 758, so it still shows at 20.
            const double pushed = fixedTilingMax(frame, vertical) + gap;
            const plat::Rect currentFrame = fixedTilingShifted(
                getZoomedFrameFromOriginal(current->rcCellOriginal()), vertical, pushed);
            current->setFrame(currentFrame);
            double end = fixedTilingMax(currentFrame, vertical);
            // A next group laid earlier in the same drag has to follow the pushed current group,
            // or the two would overlap. The content then ends at that group instead of the current
            // one.
            if (auto opposite = groupForTag(oppositeTag)) {
                const plat::Rect oppositeFrame =
                    fixedTilingShifted(getZoomedFrameFromOriginal(opposite->rcCellOriginal()), vertical,
                                       fixedTilingMax(currentFrame, vertical) + gap);
                opposite->setFrame(oppositeFrame);
                end = fixedTilingMax(oppositeFrame, vertical);
            }
            // The content is lengthened before the offset is moved, so the pushed offset falls
            // inside it.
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

// Turns the page by exchanging tags and ownership. The arriving group keeps its drawn pages and
// merely becomes the current one, so the order of lookups, re-tagging and removal matters.
void CMKReadingFixedDocView::swapToNeighbour(bool next, bool vertical) {
    const int64_t arrivingTag =
        next ? (vertical ? kTagDownCell : kTagRightCell) : (vertical ? kTagUpCell : kTagLeftCell);
    const int64_t leavingTag = next ? (vertical ? kTagUpCell : kTagLeftCell) : (vertical ? kTagDownCell : kTagRightCell);
    auto arriving = groupForTag(arrivingTag);
    // Without the laid neighbour there is nothing to turn to: re-tagging the
    // current group anyway would leave the view without a current page.
    if (!arriving) return;
    removePartView();
    // Both groups are fetched before any tag changes. Once the arriving group is tagged current
    // and the old current group carries the leaving tag, a lookup by tag could give a different
    // group.
    auto other = groupForTag(leavingTag);
    auto current = getCurrentReadingPageView();
    arriving->setTag(kTagCurrentCell);
    if (current) current->setTag(leavingTag);
    const plat::Rect frame = getZoomedFrameFromOriginal(arriving->rcCellOriginal());
    arriving->setFrame(frame);
    arriving->zoomToFitScale(dScale());
    const plat::Size size = contentSize();
    setContentSize(vertical ? plat::Size(size.width, frame.maxY()) : plat::Size(frame.maxX(), size.height));
    // A next group was laid past the old current one and has just been moved to the origin, so the
    // offset must go back to 0 on the turning axis. A previous group already lay at the origin,
    // and the offset stays.
    if (next) {
        const plat::Point offset = contentOffset();
        setContentOffset(vertical ? plat::Point(offset.x, 0) : plat::Point(0, offset.y));
    }
    // The old current group survives its removal because the local pointer holds it until
    // previousPage_ or nextPage_ takes it over. That assignment also lets go of the group formerly
    // prepared on that side.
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
    // A page curl hides the current group when it starts. The mark must be cleared here, since
    // tileNeighbour does not unhide a group it lays afresh and the turned page would come back
    // invisible.
    if (current) current->setHidden(false);
    // Told last, when the tags, the prepared groups and the offset already describe the new page.
    if (auto controller = readingDocDelegate()) {
        controller->updatePageNumber();
        controller->didDraggedCleanOperation();
    }
}

void CMKReadingFixedDocView::didDraggedResetEdgeView() {
    // Set before the swap, so that tilePages stays out while the offset and the groups change
    // below.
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
        // The previous test reaches to the end of the current group, so it also holds for an
        // offset resting on that group. This method therefore presumes a decided turn; a
        // spring-back goes through didCanceledDraggedPages. With groups at 0-768, 778-1546 and
        // 1556-2324, offset 0 picks the previous group, and offset 1556 (edge 2324, past 1556) the
        // next.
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
    // Runs whether or not a swap happened: it refits the groups that stayed and makes the
    // neighbour the swap dropped.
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
            // The distance by which laying the previous group pushed everything. If that group
            // ends at 768 with a gap of 10, an offset that sprang back to 778 returns to 0,
            // matching the current group's return to its own frame.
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
    // Lets a drag that starts at the edge of the book report the end again, which a group laid in
    // an earlier drag had silenced.
    bTiledPage_ = false;
    if (auto controller = readingDocDelegate()) controller->resetDragStatus();
}

// Reads only the laid frames and the offset. The previous group is examined first, so it wins if
// both neighbours are in view. On false, `status` and `target` are left as the caller set them.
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
        // With a view 768 wide the threshold is 192. A previous group ending at 768 is turned to
        // while the offset is below 576; at exactly 576 just a quarter shows and the drag springs
        // back.
        if (flick || fixedTilingMax(beforeFrame, vertical) > along + threshold) {
            status = kTurnPrevious;
            // A previous group longer than the view is entered at its end, as when reading
            // backwards: one ending at 1000 in a view of 768 gives 232. A shorter one is shown
            // from the content's origin.
            aim = extent > length(beforeFrame) ? 0 : fixedTilingMax(beforeFrame, vertical) - extent;
        } else {
            status = kTurnNone;
            aim = fixedTilingMax(beforeFrame, vertical) + gap;
        }
    } else if (after && start(after->frame()) < along + extent) {
        const plat::Rect afterFrame = after->frame();
        // With the next group at 778 and a view 768 wide, a drag turns once the offset passes 202,
        // because 202 + 768 equals 778 + 192.
        if (flick || along + extent > start(afterFrame) + threshold) {
            status = kTurnNext;
            // A group shorter than the view can have a frame that starts further in than the gap.
            // Aiming at the gap's end keeps that margin on screen instead of pushing the page
            // against the edge.
            aim = extent > length(afterFrame) ? fixedTilingMax(currentFrame, vertical) + gap : start(afterFrame);
        } else {
            status = kTurnNone;
            // The spring-back shows the end of a current page longer than the view, which is where
            // the drag left it: ending at 1000 in a view of 768 it aims at 232. A shorter page
            // goes back to its start, behind the previous group if one is laid.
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
    // With no neighbour in view nothing is animated and turnstatus_ keeps its value, whereas a
    // flick in the same case sets it to "no turn".
    if (!chooseDragTarget(false, status, target)) return;
    // Stored before the animation starts, since scrollViewDidEndScrollingAnimation reads it to
    // choose between undoing and settling.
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
    // An animated turn on request settles on its own, 0.5 s after it began.
    if (requestedTurnPending_) return;
    // This must not be reached while a requested turn is pending: a "no turn" left from the last
    // drag would take the laid neighbour away before settleRequestedTurn could swap to it.
    if (turnstatus_ == kTurnNone)
        didCanceledDraggedPages();
    else if (controller)
        controller->dragScrolledPage();
    // Sent after a spring-back as well as after a turn.
    if (controller) controller->didTurnPage();
}

// ---- Turns on request and tap areas -------------------------------------------------------------

namespace {

// The key under which the curl stores its value carries the axis, and the value carries the
// direction. animationDidStopFinished recovers both from the animation alone.
constexpr const char* kFixedCurlHorizontalKey = "scrollHorizontalPage";
constexpr const char* kFixedCurlVerticalKey = "scrollVerticalPage";
constexpr const char* kFixedSettleSelector = "settleRequestedTurn";

// The curl's delegate: the animation retains it while it runs, so it holds
// the view weakly and a curl whose view is gone ends without a swap.
class FixedCurlEnd : public plat::Transition::Delegate {
public:
    explicit FixedCurlEnd(std::weak_ptr<CMKReadingFixedDocView> view) : view_(std::move(view)) {}
    void animationDidStopFinished(plat::Transition* animation, bool finished) override {
        if (auto view = view_.lock()) view->animationDidStopFinished(animation, finished);
    }

private:
    std::weak_ptr<CMKReadingFixedDocView> view_;
};

}  // namespace

void CMKReadingFixedDocView::turnByRequest(bool next) {
    auto controller = readingDocDelegate();
    auto settings = CMKSettingData::sharedSetting();
    // The controller's type takes precedence; the stored setting serves only when there is no
    // controller.
    int32_t type = controller ? controller->getPageAnimationType() : settings->animationType();
    const bool horizontal = settings->bEnableHorizontalPage();
    const bool vertical = !horizontal && settings->bEnableVerticalPage();
    // Laying a missing neighbour reports the book's end already; the
    // reader is told once.
    const bool reportedByLaying = !(next ? nextPage_ : previousPage_) && !bTiledPage_;
    // Speaks up only when laying stayed silent, for instance when the neighbour is missing but
    // bTiledPage_ is still set from an earlier laying.
    auto report = [&controller, next, reportedByLaying] {
        if (!controller || reportedByLaying) return;
        if (next)
            controller->alreadyLastPage();
        else
            controller->alreadyFirstPage();
    };
    const double gap = static_cast<double>(nDisOfTwoPage());
    const int64_t tag = next ? (vertical ? kTagDownCell : kTagRightCell) : (vertical ? kTagUpCell : kTagLeftCell);
    // Where the content moves to show the laid neighbour.
    auto target = [&]() {
        const plat::Point offset = contentOffset();
        auto current = getCurrentReadingPageView();
        auto laid = groupForTag(tag);
        const double extent = vertical ? rcInitFrame().size.height : rcInitFrame().size.width;
        // Valid only after the laying, which may have moved the current frame, and after the tag
        // lookup has found the group, since `laid` is used unchecked. A previous group ending at
        // 1000 in a view of 768 gives 232, one ending at 600 gives 0.
        const double aim = next ? fixedTilingMax(current->frame(), vertical) + gap
                                : std::max(fixedTilingMax(laid->frame(), vertical) - extent, 0.0);
        return vertical ? plat::Point(offset.x, aim) : plat::Point(aim, offset.y);
    };
    // The swap is called directly here because didDraggedResetEdgeView swaps only when a turning
    // direction is on. The groups are laid and tagged as for horizontal turning.
    if (!horizontal && !vertical) {
        tileNeighbour(next, false, false);
        if (!groupForTag(tag)) return report();
        setContentOffset(target());
        swapToNeighbour(next, false);
        setEdgeViewImage();
        if (controller) controller->didScrollPageRect();
        return;
    }
    if (type < 0 || type > 2) {
        if (next) return;
        type = 0;
    }
    tileNeighbour(next, vertical, type == 1);
    if (!groupForTag(tag)) return report();
    if (type == 0) {
        // The offset has to be in place first, as didDraggedResetEdgeView decides from it which
        // group was reached.
        setContentOffset(target());
        didDraggedResetEdgeView();
    } else if (type == 1) {
        startPageCurl(next, vertical);
    } else {
        // Raised before the animation starts, so the animation's end finds it set and leaves the
        // settling to the delayed call.
        requestedTurnPending_ = true;
        setOffsetAnimation(target());
        std::weak_ptr<CMKReadingFixedDocView> weakSelf = selfFixedView();
        // Registered under this view and kFixedSettleSelector, the same pair teardown cancels by;
        // the two must stay in step.
        plat::MainLoop::main().performAfter(shared_from_this(), plat::PerformKey{kFixedSettleSelector},
                                            plat::Seconds(0.5), [weakSelf] {
                                                if (auto self = weakSelf.lock()) self->settleRequestedTurn();
                                            });
    }
}

void CMKReadingFixedDocView::settleRequestedTurn() {
    // Lowered first, so that later offset animations are handled by
    // scrollViewDidEndScrollingAnimation again.
    requestedTurnPending_ = false;
    didDraggedResetEdgeView();
}

void CMKReadingFixedDocView::teardown() {
    plat::MainLoop::main().cancelPerforms(this, plat::PerformKey{kFixedSettleSelector});
    requestedTurnPending_ = false;
    CMKDocView::teardown();
}

void CMKReadingFixedDocView::startPageCurl(bool next, bool vertical) {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    // Balanced by the -1 in animationDidStopFinished. Touches and scrolling stay off for the
    // length of the curl, so no drag can move or re-tag the groups meanwhile.
    addToAnimationCount(1);
    setUserInteractionEnabled(false);
    setScrollEnabled(false);
    auto curl = plat::Transition::animation();
    curl->type = "pageCurl";
    curl->duration = 0.35;
    curl->fillMode = "forwards";
    curl->endProgress = 0.99;
    curl->subtype = next ? "fromRight" : "fromLeft";
    curl->delegate = std::make_shared<FixedCurlEnd>(selfFixedView());
    curl->setValueForKey(plat::Value::fromUtf8(next ? "pageNext" : "pagePrevious"),
                         vertical ? kFixedCurlVerticalKey : kFixedCurlHorizontalKey);
    // The previous page's curl is kept under a key, the next page's not.
    current->layer().addAnimationForKey(curl, next ? "" : "animation");
    // This is the state the curl leads to: with the current group hidden, the neighbour beneath it
    // shows. swapToNeighbour shows the group again once it is out of the view.
    current->setHidden(true);
}

// The finished flag is ignored. An interrupted curl swaps as well, because the current group is
// already hidden by then.
void CMKReadingFixedDocView::animationDidStopFinished(plat::Transition* animation, bool) {
    // Restored before the early returns, so that an animation without a usable value cannot leave
    // the view locked.
    setUserInteractionEnabled(true);
    setScrollEnabled(true);
    if (!animation) return;
    bool vertical = false;
    std::string value = animation->valueForKey(kFixedCurlHorizontalKey).toUtf8();
    // Nothing under the horizontal key means the curl was started for vertical turning.
    if (value.empty()) {
        value = animation->valueForKey(kFixedCurlVerticalKey).toUtf8();
        vertical = true;
    }
    if (value != "pageNext" && value != "pagePrevious") return;
    addToAnimationCount(-1);
    // Swaps by the stored direction and not by the offset, which a fold does not move.
    swapToNeighbour(value == "pageNext", vertical);
    setEdgeViewImage();
}

bool CMKReadingFixedDocView::scrollViewByArea(int32_t area) {
    // Makes the end of an area scroll go to the controller; a "no turn" left from a drag would
    // have it undone as a spring-back.
    turnstatus_ = kTurnByArea;
    auto settings = CMKSettingData::sharedSetting();
    const bool sideways = area == ScrollToNextRectObject::kAreaLeft || area == ScrollToNextRectObject::kAreaRight;
    const bool mayScroll = !(settings->bDirectionReverse() && sideways);
    auto current = getCurrentReadingPageView();
    plat::Rect next;
    if (current && nViewLayout() >= 0 && nViewLayout() <= 3)
        next = ScrollToNextRectObject::getNextRectAreaPointFrameWindow(current->frame(), area, contentOffset(),
                                                                       rcInitFrame());
    // A zero width means there is no room left to scroll that way, and the tap goes on to turn a
    // page. The same happens without a current group or with a layout outside 0 to 3.
    if (next.size.width != 0) {
        // With bDirectionReverse on, a left or right tap on a page that still has room neither
        // scrolls nor turns, yet it answers false and so counts as used.
        if (mayScroll) {
            setOffsetAnimation(next.origin);
            if (auto controller = readingDocDelegate()) controller->didScrollPageRect();
        }
        return false;
    }
    if (settings->bEnableVerticalPage() && !settings->bEnableHorizontalPage()) {
        if (area == ScrollToNextRectObject::kAreaUp)
            scrollToPreviousPage();
        else if (area == ScrollToNextRectObject::kAreaDown)
            scrollToNextPage();
        else
            return true;
        return false;
    }
    // In layout 1 a left tap at the page's edge turns nothing but is still used up. Otherwise
    // bEnablePageLelf decides whether it goes forward or back.
    if (area == ScrollToNextRectObject::kAreaLeft) {
        if (nViewLayout() != 1) {
            if (settings->bEnablePageLelf())
                scrollToNextPage();
            else
                scrollToPreviousPage();
        }
        return false;
    }
    // Forward whatever the layout and bEnablePageLelf say. Only top and bottom taps get past this:
    // they answer true with horizontal turning on, and false with neither direction on.
    if (area == ScrollToNextRectObject::kAreaRight) {
        scrollToNextPage();
        return false;
    }
    // The top and bottom areas turn nothing sideways.
    return settings->bEnableHorizontalPage();
}
