// CMKReadingReflowDocView: the reading view of the reflow strategy, where
// the engine lays the text out into pages of the view's size and each page
// image fills its group. It keeps the fixed-page view's page turning (the
// neighbours prepared on the loading queue, laying and swapping groups,
// drags, flicks, curls and tap areas) and differs in its set-up (groups
// abut, zoom 0.1 to 6, no scroll indicators), in neighbour groups that
// choose their pages when their preparation runs, from the current group of
// that moment, in the order of the loading queue (a new preparation waits
// behind the others, the newest of which goes first; nothing is dropped),
// in clear page backgrounds, in the end of the book (no separator, the
// settings' background colour) and in a page number used as it is.
//
// A pinch does not zoom a reflowed page: the controller lays the book out
// again at the new scale; the view only lets the pinch happen and puts its
// scrolling back when it ends.
//
// Main thread only, except the preparations, as in the fixed-page view.
#pragma once
#include <memory>
#include "views/CMKReadingFixedDocView.h"

class CMKReadingReflowDocView : public CMKReadingFixedDocView {
public:
    using CMKReadingFixedDocView::CMKReadingFixedDocView;

    // The base layout, the current group's separator, no gap, the zoom
    // range, the scroll indicators off.
    void initLayout() override;
    // Zoom scale 1 between 0.1 and 6.
    void resetZoomScale() override;
    // Clear page backgrounds, posted to main.
    void setCellViewBackground(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    // The separator and, at the book's last page, the view's background,
    // then the images as the fixed-page view shows them.
    void setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                std::shared_ptr<const plat::Image> right) override;
    // An empty group whose pages its preparation chooses; made whenever
    // asked (the caller asks the controller first).
    std::shared_ptr<CMKDocPageGroupView> createNextPageView() override { return createReflowNeighbour(true); }
    std::shared_ptr<CMKDocPageGroupView> createPreviousPageView() override { return createReflowNeighbour(false); }
    // Both pages of the current group get `page` as their number and the
    // initial page rectangle; answers `page`. `rect` is not used.
    int64_t setPageCustomLayoutPageNumber(int64_t page, plat::Rect rect) override;
    // The end of a pinch: bouncing off, no content inset.
    void scrollViewDidEndZooming() override;

private:
    std::shared_ptr<CMKDocPageGroupView> createReflowNeighbour(bool next);
};
