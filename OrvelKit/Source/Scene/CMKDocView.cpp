/*
 * Computes the page rectangles of a reading view from its initial frame, scale and layout, and
 * finds the two cells of the current page group. The geometry methods only read that state, so
 * frame, scale and layout must be set before they are called. The cell getters go through the
 * virtual getCurrentReadingPageView, so a variant need only override that.
 */
#include "Scene/CMKDocView.h"

CMKDocView::~CMKDocView() = default;

plat::Rect CMKDocView::getIntialDocPageRect() const {
    plat::Rect rect = rcInitFrame_;
    if (nViewLayout_ == 2 || nViewLayout_ == 3) rect.size.width /= 2;
    return rect;
}

plat::Rect CMKDocView::getKeepZoomedDocPageRect() const {
    plat::Rect rect(rcInitFrame_.origin.x * dScale_, rcInitFrame_.origin.y * dScale_,
                    rcInitFrame_.size.width * dScale_, rcInitFrame_.size.height * dScale_);
    if (nViewLayout_ == 2 || nViewLayout_ == 3) rect.size.width /= 2;
    return rect;
}

plat::Rect CMKDocView::getZoomedFrameFromOriginal(plat::Rect rect) const {
    plat::Rect zoomed(rect.origin.x * dScale_, rect.origin.y * dScale_, rect.size.width * dScale_,
                      rect.size.height * dScale_);
    // A direction in which the page is smaller drops its scaled origin and is centred: a width of
    // 800 at scale 0.5 gives 400, which in a frame 1000 wide starts at 300.
    if (zoomed.size.width < rcInitFrame_.size.width) zoomed.origin.x = (rcInitFrame_.size.width - zoomed.size.width) / 2;
    if (zoomed.size.height < rcInitFrame_.size.height)
        zoomed.origin.y = (rcInitFrame_.size.height - zoomed.size.height) / 2;
    return zoomed;
}

std::shared_ptr<CMKDocPageView> CMKDocView::getImageViewFirst() {
    auto group = getCurrentReadingPageView();
    return group ? group->imageViewLeft() : nullptr;
}

std::shared_ptr<CMKDocPageView> CMKDocView::getImageViewSecond() {
    auto group = getCurrentReadingPageView();
    return group ? group->imageViewRight() : nullptr;
}
