// CMKDocView: the reading view, the scroll view in which the scene shows a
// book's page groups, with a fixed-layout and a reflow variant. The page
// controller is its delegate and its scroll-view delegate; this header holds
// what the controller asks of it. The base keeps the view's own state (book
// type, layout, scale, initial frame, part flag), creates the current page
// group, maps points to the cells under them, adjusts the brightness by a
// vertical swipe and owns the loading queue on which the fixed view prepares
// neighbouring pages. The page turning, page loading and edge work of the
// two variants override the rest, whose base versions do nothing and answer
// nothing.
//
// Page groups are subviews of the reading view found by their tag: the
// current group kTagCurrentCell, its neighbours kTagLeftCell/kTagRightCell
// (horizontal turning) and kTagUpCell/kTagDownCell (vertical turning).
//
// A reading view is a view: every operation is for the main thread, except
// the operations of the loading queue, which run one at a time on its thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "views/CMKDocPageGroupView.h"
#include "views/CMKDocPageView.h"
#include "views/CMKReadingDocDelegate.h"
#include "views/CMKScrollView.h"
#include "core/Geometry.h"
#include "core/Threads.h"

class CMKDocView : public CMKScrollView {
public:
    // Tags of the page groups among the view's subviews.
    static constexpr int64_t kTagUpCell = 100024;
    static constexpr int64_t kTagDownCell = 100025;
    static constexpr int64_t kTagCurrentCell = 100026;
    static constexpr int64_t kTagLeftCell = 100027;
    static constexpr int64_t kTagRightCell = 100028;

    // Subviews resize with the view, which resizes with its superview;
    // touches and scrolling on, redrawn on resize, clear background.
    explicit CMKDocView(plat::Rect frame);
    // Runs teardown.
    ~CMKDocView() override;
    // Cancels what waits on the loading queue and waits for what runs (the
    // wait on main serves invokeAndWait). On main and under no lock: the
    // scene calls it before it takes the render lock, so a preparation that
    // needs the lock can end.
    virtual void teardown();

    // The reading controller: asked for page data, the separator and the
    // strategy, told of brightness changes. Not kept alive by the view; a
    // request while there is none does nothing.
    std::shared_ptr<CMKReadingDocDelegate> readingDocDelegate() const { return readingDocDelegate_.lock(); }
    void setReadingDocDelegate(std::weak_ptr<CMKReadingDocDelegate> delegate) {
        readingDocDelegate_ = std::move(delegate);
    }

    // ---- Creation and layout -------------------------------------------------------------------
    // Creates the loading queue when there is none, then creates the current
    // page group or refits it to the initial frame.
    void setImageViewScaleView();
    // The current group, scale 1, the group's layout and the background
    // (the settings' colour or pattern in reflow, else clear).
    virtual void initLayout();
    int32_t getLayout() const { return nViewLayout_; }
    // Stores the layout only (setLayout also lays the view out).
    void setNViewLayout(int32_t layout) { nViewLayout_ = layout; }
    // Removes the edge groups, then the current group.
    virtual void clearImageView();
    // Gives `group` the current group's initial frame, bounds and separator
    // flag; the fixed view's versions do more.
    virtual void layoutPreviousPage(const std::shared_ptr<CMKDocPageGroupView>& group);
    virtual void layoutNextPage(const std::shared_ptr<CMKDocPageGroupView>& group);
    // Removes every neighbouring group and gives the current group its
    // zoomed frame again; the content offset moves back by the space a
    // removed left or upper group and its gap took, so nothing visible
    // jumps, and the content is the current group alone.
    void clearEdgeImage();
    bool bHorizontalTurnPage() const { return bHorizontalTurnPage_; }
    void setBHorizontalTurnPage(bool on) { bHorizontalTurnPage_ = on; }
    bool bVerticalTurnPage() const { return bVerticalTurnPage_; }
    void setBVerticalTurnPage(bool on) { bVerticalTurnPage_ = on; }
    bool bLockedPageDirection() const { return bLockedPageDirection_; }
    void setBLockedPageDirection(bool on) { bLockedPageDirection_ = on; }

    // ---- Offset animation, locked position and direction lock ------------------------------------
    // Moves the content offset to `offset` in a 0.2 s animation, counted
    // until its completion (which keeps the view alive) runs endAnimation.
    void setOffsetAnimation(plat::Point offset);
    // One animation fewer; outside a pinch, the locked position and the end
    // of a scrolling animation.
    void endAnimation();
    // The offset animations started and not yet ended.
    int64_t getOffsestCount() const { return offsetAnimationCount_; }
    plat::Point ptWhenDragging() const { return ptWhenDragging_; }
    void setPtWhenDragging(plat::Point offset) { ptWhenDragging_ = offset; }
    bool bDraggedEnd() const { return bDraggedEnd_; }
    void setBDraggedEnd(bool ended) { bDraggedEnd_ = ended; }
    bool bBeganZooming() const { return bBeganZooming_; }
    void setBBeganZooming(bool zooming) { bBeganZooming_ = zooming; }
    int64_t nDisOfTwoPage() const { return nDisOfTwoPage_; }
    void setNDisOfTwoPage(int64_t gap) { nDisOfTwoPage_ = gap; }
    plat::Point ptOffset() const { return ptOffset_; }
    void setPtOffset(plat::Point offset) { ptOffset_ = offset; }
    // Ask the controller to fill `group` with the page after or before the
    // current one. Safe on the loading queue's thread (the controller does
    // its view work on main).
    virtual void setNextReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group);
    virtual void setPreviousReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group);

    // ---- Hit mapping ---------------------------------------------------------------------------
    // A point of the superview in the coordinates of the cell under it.
    plat::Point convertPointFromSuperView(plat::Point point);
    // The page number of the cell under a point of the superview, or under
    // a point of the current group; 0 when there is no cell.
    int64_t getPageNumberfromPoint(plat::Point point);
    int64_t getPageNumberfromAnimationViewPoint(plat::Point point);
    // The left cell when it shows `page`, else the right cell.
    std::shared_ptr<CMKDocPageView> getImageViewByNumber(int64_t page);
    // The frame of getImageViewByNumber's cell in the group.
    plat::Rect getRectFromPageNumber(int64_t page);
    plat::Rect getImageViewFirstRect();
    plat::Rect getImageViewSecondRect();
    // The cell of `group` that shows a reflow position: a paragraph and
    // element index (DRUX) or character offsets (plain text); PDF and EPUB
    // always answer the left cell.
    std::shared_ptr<CMKDocPageView> getImageViewByReflowPos(const std::shared_ptr<CMKDocPageGroupView>& group,
                                                           int64_t paraIndex, int64_t elemIndex);
    // The display name of the device model, from the device profile's
    // machine string; an unknown string is logged and passed through.
    static std::string deviceString();

    // ---- The brightness swipe --------------------------------------------------------------------
    void touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesCancelledWithEvent(const plat::TouchSet&, const plat::Event&) override {}

    // ---- State ----------------------------------------------------------------------------
    int32_t nDocFormat() const { return nDocFormat_; }
    virtual void setNDocFormat(int32_t format) { nDocFormat_ = format; }
    int32_t nViewLayout() const { return nViewLayout_; }
    // Stores the view layout (0 and 1 one page, 2 and 3 two pages side by
    // side) and runs initLayout.
    virtual void setLayout(int32_t layout);
    double dScale() const { return dScale_; }
    virtual void setDScale(double scale) { dScale_ = scale; }
    plat::Rect rcInitFrame() const { return rcInitFrame_; }
    virtual void setRcInitFrame(plat::Rect rect) { rcInitFrame_ = rect; }
    bool bDrawPart() const { return bDrawPart_; }
    virtual void setBDrawPart(bool drawPart) { bDrawPart_ = drawPart; }
    plat::Point ptOffsetOfCurrent() const { return ptOffsetOfCurrent_; }
    virtual void setPtOffsetOfCurrent(plat::Point offset) { ptOffsetOfCurrent_ = offset; }

    // ---- Page geometry ---------------------------------------------------------------------
    // The initial frame, half as wide in the two-page layouts 2 and 3.
    virtual plat::Rect getIntialDocPageRect() const;
    // The initial frame scaled by the view's scale, half as wide in layouts
    // 2 and 3.
    virtual plat::Rect getKeepZoomedDocPageRect() const;
    // `rect`'s size scaled by the view's scale, centred in the initial frame
    // in each direction where it is smaller, else at 0 (`rect`'s origin is
    // not used).
    virtual plat::Rect getZoomedFrameFromOriginal(plat::Rect rect) const;

    // ---- Page groups and cells -------------------------------------------------------------
    virtual std::shared_ptr<CMKDocPageGroupView> getCurrentReadingPageView() { return groupForTag(kTagCurrentCell); }
    std::shared_ptr<CMKDocPageGroupView> getLeftReadingPageView() { return groupForTag(kTagLeftCell); }
    std::shared_ptr<CMKDocPageGroupView> getRightReadingPageView() { return groupForTag(kTagRightCell); }
    std::shared_ptr<CMKDocPageGroupView> getUpReadingPageView() { return groupForTag(kTagUpCell); }
    std::shared_ptr<CMKDocPageGroupView> getDownReadingPageView() { return groupForTag(kTagDownCell); }
    virtual std::shared_ptr<CMKDocPageGroupView> getPreviousPageView() { return nullptr; }
    virtual std::shared_ptr<CMKDocPageGroupView> getNextPageView() { return nullptr; }
    // The left and right cell of the current page group.
    virtual std::shared_ptr<CMKDocPageView> getImageViewFirst();
    virtual std::shared_ptr<CMKDocPageView> getImageViewSecond();
    // The view that zooms and animates: the current group.
    virtual std::shared_ptr<plat::View> getAnimationView() { return getCurrentReadingPageView(); }
    // The cell under a point of the current group: the left cell, or the
    // right one in a two-page layout right of the left cell's width.
    virtual std::shared_ptr<CMKDocPageView> getReadingDocPageByAniPoint(plat::Point point);
    // Lays the current page group out for a page within `rect` (fixed view).
    virtual void setPageCustomLayoutPageNumberRect(int64_t, plat::Rect) {}
    // Shows the images in the current page group's cells (an absent side is
    // null).
    virtual void setImageViewImageRight(std::shared_ptr<const plat::Image>, std::shared_ptr<const plat::Image>) {}
    // Shows part images over the current cells; removePartView removes them.
    virtual void setPartViewImageRight(std::shared_ptr<const plat::Image>, std::shared_ptr<const plat::Image>) {}
    // The current cells drop their sharp parts.
    virtual void removePartView();
    // Notes the content offset, then setDrawPartRect.
    virtual void setDrawPartStatus();
    // Part drawing is on when the current group is larger than the view in
    // both directions; each page's rcPart is then the part of it the view
    // shows (in the page's own coordinates), else the group's frame.
    void setDrawPartRect();
    // Tells the current group's cells whether part drawing is on.
    void setIsDrawPart();
    // Centres the current group where it is smaller than the initial frame
    // (scrolled to 0 in that direction) and pins it to 0 where it is not.
    void centerImage();

    // ---- Page loading -------------------------------------------------------------------------
    virtual void clearCachePages() {}
    virtual plat::OperationQueue* getPageLoadingQueue() { return loadingQueue_.get(); }
    virtual void waitingOperation() {}

    // ---- Turning, edges and zoom state ---------------------------------------------------------
    virtual void setEdgeViewImage() {}
    // Snapshots the settings' horizontal, vertical and reversed turning.
    virtual void updateTurnPageStatus();
    virtual void didDraggedResetEdgeView() {}
    virtual void resetZoomScale() {}
    virtual void setToFitViewLayout() {}
    virtual void setViewScale(float) {}
    // Moves the current group to the origin, then centerImage.
    virtual void resetImageViewScaleFrame();
    virtual void tilePages() {}
    // With reversed turning on, outside a finished drag and a pinch, keeps
    // the content at the locked x; vertical movement stays free.
    virtual void disableHorizontalDragging();
    // Locks the current content offset.
    virtual void setLockedPosition() { ptWhenDragging_ = contentOffset(); }
    virtual bool getIsZooming() { return bBeganZooming_; }
    // Zooms, animated, to `scale`, or to the rectangle of `width` × `height`
    // centred on `point`.
    virtual void zoomToRectByScale(double scale);
    virtual void zoomToRectBydoubleTapWidthHeight(plat::Point point, double width, double height);

    // ---- The view's own handling of each scroll event -----------------------------------------
    virtual void scrollViewWillBeginZooming() { bBeganZooming_ = true; }
    virtual void scrollViewDidEndZooming() { bBeganZooming_ = false; }
    // Drags and decelerations recompute the visible parts; a drag start
    // also clears the drag-ended mark.
    virtual void scrollViewWillBeginDragging();
    virtual void scrollViewDidEndDragging(bool) { setDrawPartStatus(); }
    virtual void scrollViewWillBeginDecelerating() { setDrawPartStatus(); }
    virtual void scrollViewDidEndScrollingAnimation() {}
    virtual void scrollViewDidEndDecelerating() { setDrawPartStatus(); }

protected:
    // Counts an animation that is not an offset animation (a page curl) in
    // getOffsestCount, or uncounts it at its end.
    void addToAnimationCount(int64_t delta) { offsetAnimationCount_ += delta; }
    // The page group among the subviews with `tag`, or null.
    std::shared_ptr<CMKDocPageGroupView> groupForTag(int64_t tag) const;

private:
    std::unique_ptr<plat::OperationQueue> loadingQueue_;
    std::weak_ptr<CMKReadingDocDelegate> readingDocDelegate_;
    bool bHorizontalTurnPage_ = false;
    bool bVerticalTurnPage_ = false;
    bool bLockedPageDirection_ = false;
    int64_t offsetAnimationCount_ = 0;
    plat::Point ptWhenDragging_;
    plat::Point ptOffset_;
    bool bDraggedEnd_ = false;
    bool bBeganZooming_ = false;
    int64_t nDisOfTwoPage_ = 0;
    // The swipe's first touch and the brightness it chose (0: none).
    plat::Point gestureStart_;
    double newLightDegree_ = 0;
    int32_t nDocFormat_ = 0;
    int32_t nViewLayout_ = 0;
    double dScale_ = 1.0;
    plat::Rect rcInitFrame_;
    bool bDrawPart_ = false;
    plat::Point ptOffsetOfCurrent_;
};
