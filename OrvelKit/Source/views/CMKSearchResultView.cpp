/*
 * Marks rectangles on another view through a tagged overlay. A show call removes the overlay it
 * finds by tag, then builds a new one, hands it the rectangles and adds it. The tag is the link
 * between calls, since no pointer to the overlay is kept here.
 */
#include "views/CMKSearchResultView.h"

#include "core/Assert.h"
#include "ui/Draw.h"

CMKSearchResultView::CMKSearchResultView(plat::Rect frame) : plat::View(frame), dataArray_(plat::Array::make()) {
    setBackgroundColor(plat::Color::clear());
}

void CMKSearchResultView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    if (!gc || !dataArray_) return;
    const plat::Point origin = frame().origin;
    gc->setRGBFillColor(0, 0, 1, 0.36);
    // A rectangle at (120, 300) under an overlay framed at (100, 280) is filled at (20, 20).
    for (const plat::Value& value : dataArray_->items())
        gc->fillRect(value.toRect().offsetBy(-origin.x, -origin.y));
}

void CMKSearchResultView::showInView(const std::shared_ptr<plat::View>& view) {
    if (!view) return;
    view->addSubview(std::static_pointer_cast<plat::View>(shared_from_this()));
    setNeedsDisplay();
}

void CMKSearchResultObject::showSearchResultRectInViewBShow(const std::shared_ptr<plat::Array>& rects,
                                                            plat::Rect rect, const std::shared_ptr<plat::View>& view,
                                                            bool show) {
    PLAT_ASSERT_MAIN();
    if (!view) return;
    // Removal comes before the `show` test, so a repeated call replaces the overlay and `show`
    // false just clears it.
    removeSearchResult(view);
    if (!show) return;
    auto overlay = std::make_shared<CMKSearchResultView>(rect);
    overlay->setTag(CMKSearchResultView::kTag);
    overlay->setDataArray(rects ? rects : plat::Array::make());
    overlay->showInView(view);
    view->bringSubviewToFront(overlay.get());
}

void CMKSearchResultObject::removeSearchResult(const std::shared_ptr<plat::View>& view) {
    PLAT_ASSERT_MAIN();
    if (!view) return;
    if (plat::View* overlay = view->viewWithTag(CMKSearchResultView::kTag)) overlay->removeFromSuperview();
}
