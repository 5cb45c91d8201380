// CMKReadingFixedDocView: the reading view of the fixed-layout strategy,
// where every page is an image of a fixed page that the reader zooms, pans
// and turns. It picks the pages of the current group for a page number in
// each layout (one page; two pages 1-2, 3-4, …; two pages with the first
// alone on the right), sets the zoom limits so that a page's larger side can
// reach 1024 points times the device's factor, folds a pinch into the page
// frames and keeps the groups prepared before and after the current one.
//
// Main thread only, except setNextReadingPageCellView,
// setPreviousReadingPageCellView and setCellViewBackground, which run in a
// preparation on the loading queue and hand their view changes to main.
#pragma once
#include <memory>
#include "Scene/CMKDocView.h"

class CMKReadingFixedDocView : public CMKDocView {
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
    int64_t setPageCustomLayoutPageNumber(int64_t page, plat::Rect rect);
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
    void setCellViewBackground(const std::shared_ptr<CMKDocPageGroupView>& group);
    void setNextReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    void setPreviousReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    std::shared_ptr<CMKDocPageGroupView> getNextPageView() override { return nextPage_; }
    std::shared_ptr<CMKDocPageGroupView> getPreviousPageView() override { return previousPage_; }

    // A pinch takes the neighbours out of the view (they stay prepared) and
    // bounces both ways; its end stops the forced bouncing.
    void scrollViewWillBeginZooming() override;
    void scrollViewDidEndZooming() override;

    int32_t turnstatus() const { return turnstatus_; }
    float maxZoomScale() const { return maxZoomScale_; }

protected:
    std::shared_ptr<CMKDocPageGroupView> previousPage_;
    std::shared_ptr<CMKDocPageGroupView> nextPage_;
    int32_t turnstatus_ = kTurnNone;
    bool bTiledPage_ = false;

private:
    // The rectangle a neighbour's pages are drawn for.
    void setNeighbourPageRect(const std::shared_ptr<CMKDocPageGroupView>& group);
    void prepareNeighbourOnMain(const std::shared_ptr<CMKDocPageGroupView>& group);
    float maxZoomScale_ = 4.0f;
};
