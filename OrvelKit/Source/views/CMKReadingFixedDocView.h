// CMKReadingFixedDocView: the reading view of the fixed-layout strategy,
// where every page is an image of a fixed page that the reader zooms, pans
// and turns. It picks the pages of the current group for a page number in
// each layout (one page; two pages 1-2, 3-4, …; two pages with the first
// alone on the right), sets the zoom limits so that a page's larger side can
// reach 1024 points times the device's factor, folds a pinch into the page
// frames and keeps the groups prepared before and after the current one.
//
// Neighbouring groups are made on main with their page data and drawn by one
// operation each on the loading queue: the newest preparation runs first,
// the newest of the older ones waits behind the rest, and a backlog of more
// than three is dropped. A preparation holds its group weakly (a dropped
// group is not drawn) and is skipped once the controller closes the book.
//
// Main thread only, except the preparations (loadNextPageWithGetData,
// loadPreviousPageWithGetData, setNextReadingPageCellView,
// setPreviousReadingPageCellView, setCellViewBackground, isNeedLoading),
// which run on the loading queue and hand their view changes to main.
#pragma once
#include <memory>
#include "views/CMKDocView.h"
#include "support/CMKOperation.h"

class CMKReadingDocDelegate;

class CMKReadingFixedDocView : public CMKDocView, public CMKOperationDelegate, public CMKDocPageGroupViewDelegate {
public:
    // Turn status of the last drag or area scroll.
    static constexpr int32_t kTurnPrevious = 0;
    static constexpr int32_t kTurnNext = 1;
    static constexpr int32_t kTurnNone = 2;
    static constexpr int32_t kTurnByArea = 3;
    // The gap between neighbouring groups in the scroll content.
    static constexpr int64_t kGroupGap = 10;

    using CMKDocView::CMKDocView;

    // The zoom limit factor (2 for the model "iPad", else 4), the base
    // layout, then initFixedLayout.
    void initLayout() override;
    // Zoom limits, gap 10, turn status "no turn".
    void initFixedLayout();
    // The base layout alone (the reflow view's start).
    void initFlowLayout() { CMKDocView::initLayout(); }
    // Zoom scale 1 and the limits for the current group.
    void resetZoomScale() override;
    // Scales the current group's page frames by `scale`.
    void setViewScale(float scale) override;
    // The current group back at its unzoomed size, centred.
    void setToFitViewLayout() override;
    // Sets the current group's page numbers for `page` and answers the page
    // that heads the spread; `rect` is not used.
    virtual int64_t setPageCustomLayoutPageNumber(int64_t page, plat::Rect rect);
    void setPageCustomLayoutPageNumberRect(int64_t page, plat::Rect rect) override {
        setPageCustomLayoutPageNumber(page, rect);
    }
    void setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                std::shared_ptr<const plat::Image> right) override;
    void setPartViewImageRight(std::shared_ptr<const plat::Image> left,
                               std::shared_ptr<const plat::Image> right) override;
    void clearImageView() override;

    void layoutNextPage(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    void layoutPreviousPage(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    // White page backgrounds, posted to main.
    virtual void setCellViewBackground(const std::shared_ptr<CMKDocPageGroupView>& group);
    void setNextReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    void setPreviousReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    std::shared_ptr<CMKDocPageGroupView> getNextPageView() override { return nextPage_; }
    std::shared_ptr<CMKDocPageGroupView> getPreviousPageView() override { return previousPage_; }

    // ---- Neighbour groups and the loading queue ----------------------------------------------
    // Refits the current group and the prepared neighbours to the zoom and
    // makes a missing neighbour when the controller can turn that way.
    void setEdgeViewImage() override;
    // The group of the pages after (before) the current group, with its
    // drawing queued; null at the end (start) of the book.
    virtual std::shared_ptr<CMKDocPageGroupView> createNextPageView() { return createNeighbourView(true); }
    virtual std::shared_ptr<CMKDocPageGroupView> createPreviousPageView() { return createNeighbourView(false); }
    // One preparation, on the loading queue: with `getData` the pages are
    // chosen now (on main) from the current group, else the group has them.
    void loadNextPageWithGetData(const std::shared_ptr<CMKDocPageGroupView>& group, bool getData) override {
        loadNeighbourWithGetData(group, getData, true);
    }
    void loadPreviousPageWithGetData(const std::shared_ptr<CMKDocPageGroupView>& group, bool getData) override {
        loadNeighbourWithGetData(group, getData, false);
    }
    // Whether a queued preparation is still wanted: not while the book closes.
    bool isNeedLoading(const std::shared_ptr<plat::Object>& target) override;
    // Cancels what waits on the loading queue, then waits for what runs
    // (serving main's hand-offs meanwhile).
    void waitingOperation() override;
    // Cancels what waits (without waiting), takes the neighbours out of the
    // view and drops both prepared groups.
    void clearCachePages() override;

    // A pinch takes the neighbours out of the view (they stay prepared) and
    // bounces both ways; its end stops the forced bouncing.
    void scrollViewWillBeginZooming() override;
    void scrollViewDidEndZooming() override;

    // ---- Laying neighbours beside the current group and swapping them -------------------------
    // On every scroll: while a pinch runs only centres; outside a finished
    // drag, lays the neighbour the offset has moved into (left or upper when
    // the offset is negative, right or lower past the current group and its
    // gap). Horizontal turning is tried before vertical turning.
    void tilePages() override;
    // Lay the prepared next (previous) group beside the current one as the
    // right, left, lower or upper group. A previous group moves the current
    // group (and a right or lower one) and the offset along by its size and
    // the gap, so the picture does not jump. Nothing is laid while a group
    // with that tag is in the view; with no prepared group the controller is
    // told the book ends there, unless this drag already laid a group.
    void titleHorizontalFixedNextPage() { tileNeighbour(true, false, false); }
    void titleHorizontalFixedPreviousPage() { tileNeighbour(false, false, false); }
    void titleVerticalFixedNextPage() { tileNeighbour(true, true, false); }
    void titleVerticalFixedPreviousPage() { tileNeighbour(false, true, false); }
    // As the tiling, but the neighbour lies beneath the current group, in
    // place, for a page curl; the content widens to the neighbour.
    void foldHorizontalNextPage() { tileNeighbour(true, false, true); }
    void foldHorizontalPreviousPage() { tileNeighbour(false, false, true); }
    void foldVerticalNextPage() { tileNeighbour(true, true, true); }
    void foldVerticalPreviousPage() { tileNeighbour(false, true, true); }
    // After a turn: the laid neighbour becomes the current group at the
    // content's origin, the old current group the opposite prepared
    // neighbour (out of the view), the other neighbour is dropped until
    // setEdgeViewImage makes it. Without the laid neighbour nothing changes.
    void didDraggedHorizontalFixedNextPage() { swapToNeighbour(true, false); }
    void didDraggedHorizontalFixedPreviousPage() { swapToNeighbour(false, false); }
    void didDraggedVerticalFixedNextPage() { swapToNeighbour(true, true); }
    void didDraggedVerticalFixedPreviousPage() { swapToNeighbour(false, true); }
    // At the end of a turn: ends tiling for this drag, makes the swap the
    // offset calls for (a previous group counts as reached up to 5 points
    // short), prepares the new neighbours and reports the scroll.
    void didDraggedResetEdgeView() override;
    // Undoes a drag that did not turn: the current group back at its zoomed
    // frame, the offset back by a laid left or upper group, the laid groups
    // out of the view (still prepared).
    void didCanceledDraggedPages();
    // ---- Drags and flicks ------------------------------------------------------------------------
    // A drag start clears the drag-ended and laid marks and lets the
    // controller accept drags again.
    void scrollViewWillBeginDragging() override;
    // A drag that ends still: with more than a quarter of the view showing a
    // laid neighbour the page turns to it, else it springs back to the
    // current page (animated). A drag that will decelerate stops bouncing
    // and leaves the decision to the flick.
    void scrollViewDidEndDragging(bool decelerate) override;
    // A flick turns to any laid neighbour in view, whatever its share.
    void scrollViewWillBeginDecelerating() override;
    void scrollViewDidEndDecelerating() override;
    // The end of the turn's offset animation: a spring-back is undone, a
    // turn or an area scroll goes to the controller, which settles it.
    void scrollViewDidEndScrollingAnimation() override;
    // ---- Turns on request and tap areas -----------------------------------------------------
    // Turn one page with the controller's animation type: 0 slides at once,
    // 1 curls the current page off the neighbour laid beneath it, 2 scrolls
    // to it in 0.2 s and settles 0.5 s after the request. With neither
    // turning direction on the page turns at once. A missing page is
    // reported to the controller. Other types: the next page does nothing,
    // the previous page slides.
    void scrollToNextPage() { turnByRequest(true); }
    void scrollToPreviousPage() { turnByRequest(false); }
    // The end of a page curl: the swap its value names ("pageNext" or
    // "pagePrevious" under "scrollHorizontalPage" or "scrollVerticalPage").
    void animationDidStopFinished(plat::Transition* animation, bool finished);
    // A tap in area 0 (left), 1 (right), 2 (top) or 3 (bottom): moves a
    // zoomed page by up to a screenful towards it, or turns the page at its
    // edge. True when the tap did neither, so the scene may take it as a
    // plain tap.
    bool scrollViewByArea(int32_t area);
    // Withdraws the pending settle of an animated turn (a delayed perform
    // retains the view), then the base's teardown.
    void teardown() override;
    bool bTiledPage() const { return bTiledPage_; }
    void setBTiledPage(bool tiled) { bTiledPage_ = tiled; }

    int32_t turnstatus() const { return turnstatus_; }
    float maxZoomScale() const { return maxZoomScale_; }

protected:
    // Gives the cells of `group` the background `colour`, posted to main.
    void postCellBackground(const std::shared_ptr<CMKDocPageGroupView>& group, plat::Color colour);
    // Queues the preparation of a neighbour group at `priority`: the
    // group's loadNextPage (loadPreviousPage) with `getData`.
    void addNeighbourPreparation(plat::OperationQueue& queue, const std::shared_ptr<CMKDocPageGroupView>& group,
                                 bool next, bool getData, plat::QueuePriority priority);
    std::shared_ptr<CMKDocPageGroupView> previousPage_;
    std::shared_ptr<CMKDocPageGroupView> nextPage_;
    // 0 until a layout writes it: the fixed-page layout starts at "no
    // turn", the reflow view keeps 0 until the first drag or area tap.
    int32_t turnstatus_ = 0;
    bool bTiledPage_ = false;

private:
    void tileNeighbour(bool next, bool vertical, bool fold);
    void swapToNeighbour(bool next, bool vertical);
    // The turn status and offset a drag's end (or a flick, `flick`) aims
    // at; false when no laid neighbour is in view.
    bool chooseDragTarget(bool flick, int32_t& status, plat::Point& target);
    void turnByRequest(bool next);
    void startPageCurl(bool next, bool vertical);
    // The settle of an animated turn, 0.5 s after the request; the offset
    // animation's own end leaves the laid neighbour alone meanwhile.
    void settleRequestedTurn();
    bool requestedTurnPending_ = false;
    // The page data of a neighbouring spread; `found` when there is one.
    struct NeighbourPages {
        std::shared_ptr<CMKDocPageData> left, right;
        bool found = false;
    };
    // From the page data of a group's left and right page in `layout`.
    static NeighbourPages pagesAfter(const std::shared_ptr<CMKDocPageData>& left,
                                     const std::shared_ptr<CMKDocPageData>& right, int32_t layout,
                                     CMKReadingDocDelegate& controller);
    static NeighbourPages pagesBefore(const std::shared_ptr<CMKDocPageData>& left, int32_t layout,
                                      CMKReadingDocDelegate& controller);
    NeighbourPages pagesNextTo(const CMKDocPageGroupView& current, bool next, CMKReadingDocDelegate& controller) const;
    std::shared_ptr<CMKReadingFixedDocView> selfFixedView();
    // Refits a prepared neighbour to the zoom, or makes it when the
    // controller can turn that way from `current`.
    void keepNeighbourReady(std::shared_ptr<CMKDocPageGroupView>& neighbour, bool next,
                            const std::shared_ptr<CMKDocPageGroupView>& current);
    std::shared_ptr<CMKDocPageGroupView> createNeighbourView(bool next);
    std::shared_ptr<CMKDocPageGroupView> makeNeighbourGroup(const NeighbourPages& pages, bool next);
    void queueNeighbourDrawing(const std::shared_ptr<CMKDocPageGroupView>& group, bool next);
    void loadNeighbourWithGetData(const std::shared_ptr<CMKDocPageGroupView>& group, bool getData, bool next);
    bool choosePagesOnMain(const std::shared_ptr<CMKDocPageGroupView>& group, bool next);
    void fitNeighbourOnMain(const std::shared_ptr<CMKDocPageGroupView>& group);
    // The rectangle a neighbour's pages are drawn for.
    void setNeighbourPageRect(const std::shared_ptr<CMKDocPageGroupView>& group);
    void prepareNeighbourOnMain(const std::shared_ptr<CMKDocPageGroupView>& group);
    float maxZoomScale_ = 4.0f;
};
