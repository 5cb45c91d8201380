// CMKDocView: the reading view, the scroll view in which the scene shows a
// book's page groups, with a fixed-layout and a reflow variant. The page
// controller is its delegate and its scroll-view delegate; this header holds
// what the controller asks of it. The base keeps the view's own state (book
// type, layout, scale, initial frame, part flag) and its page geometry; the
// page turning, page loading and edge work of the two variants override the
// rest, whose base versions do nothing and answer nothing.
//
// A reading view is a view: every operation is for the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include "Scene/CMKDocPageGroupView.h"
#include "Scene/CMKDocPageView.h"
#include "Scene/CMKScrollView.h"
#include "core/Geometry.h"

namespace plat {
class OperationQueue;
}

class CMKDocView : public CMKScrollView {
public:
    using CMKScrollView::CMKScrollView;
    ~CMKDocView() override;

    // ---- State ----------------------------------------------------------------------------
    int32_t nDocFormat() const { return nDocFormat_; }
    virtual void setNDocFormat(int32_t format) { nDocFormat_ = format; }
    int32_t nViewLayout() const { return nViewLayout_; }
    // The view layout (0 and 1 one page, 2 and 3 two pages side by side).
    virtual void setLayout(int32_t layout) { nViewLayout_ = layout; }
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
    // `rect` scaled by the view's scale and centred in the initial frame in
    // each direction where it is smaller.
    virtual plat::Rect getZoomedFrameFromOriginal(plat::Rect rect) const;

    // ---- Page groups and cells -------------------------------------------------------------
    virtual std::shared_ptr<CMKDocPageGroupView> getCurrentReadingPageView() { return nullptr; }
    virtual std::shared_ptr<CMKDocPageGroupView> getPreviousPageView() { return nullptr; }
    virtual std::shared_ptr<CMKDocPageGroupView> getNextPageView() { return nullptr; }
    // The left and right cell of the current page group.
    virtual std::shared_ptr<CMKDocPageView> getImageViewFirst();
    virtual std::shared_ptr<CMKDocPageView> getImageViewSecond();
    // The zoomed content view that holds the page groups.
    virtual std::shared_ptr<plat::View> getAnimationView() { return nullptr; }
    // The cell under a point of the animation view.
    virtual std::shared_ptr<CMKDocPageView> getReadingDocPageByAniPoint(plat::Point) { return nullptr; }
    // Lays the current page group out for a page within `rect` (fixed view).
    virtual void setPageCustomLayoutPageNumberRect(int64_t, plat::Rect) {}
    // Shows the images in the current page group's cells (an absent side is
    // null).
    virtual void setImageViewImageRight(std::shared_ptr<const plat::Image>, std::shared_ptr<const plat::Image>) {}
    // Shows part images over the current cells; removePartView removes them.
    virtual void setPartViewImageRight(std::shared_ptr<const plat::Image>, std::shared_ptr<const plat::Image>) {}
    virtual void removePartView() {}
    // Notes the content offset and the visible part.
    virtual void setDrawPartStatus() {}

    // ---- Page loading -------------------------------------------------------------------------
    virtual void clearCachePages() {}
    virtual plat::OperationQueue* getPageLoadingQueue() { return nullptr; }
    virtual void waitingOperation() {}

    // ---- Turning, edges and zoom state ---------------------------------------------------------
    virtual void setEdgeViewImage() {}
    virtual void updateTurnPageStatus() {}
    virtual void didDraggedResetEdgeView() {}
    virtual void resetZoomScale() {}
    virtual void setToFitViewLayout() {}
    virtual void setViewScale(float) {}
    virtual void resetImageViewScaleFrame() {}
    virtual void tilePages() {}
    virtual void disableHorizontalDragging() {}
    virtual void setLockedPosition() {}
    virtual bool getIsZooming() { return false; }
    virtual void zoomToRectByScale(double) {}
    virtual void zoomToRectBydoubleTapWidthHeight(plat::Point, double, double) {}

    // ---- The view's own handling of each scroll event -----------------------------------------
    virtual void scrollViewWillBeginZooming() {}
    virtual void scrollViewDidEndZooming() {}
    virtual void scrollViewWillBeginDragging() {}
    virtual void scrollViewDidEndDragging(bool) {}
    virtual void scrollViewWillBeginDecelerating() {}
    virtual void scrollViewDidEndScrollingAnimation() {}
    virtual void scrollViewDidEndDecelerating() {}

private:
    int32_t nDocFormat_ = 0;
    int32_t nViewLayout_ = 0;
    double dScale_ = 1.0;
    plat::Rect rcInitFrame_;
    bool bDrawPart_ = false;
    plat::Point ptOffsetOfCurrent_;
};
