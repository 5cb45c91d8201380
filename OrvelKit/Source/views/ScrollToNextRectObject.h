// ScrollToNextRectObject: two geometry helpers of the reading views: where
// the window moves next inside a zoomed page when the reader taps near an
// edge, and how one or two views are fitted into a parent view.
#pragma once
#include <cstdint>
#include "core/Geometry.h"
namespace plat {
class View;
}

class ScrollToNextRectObject {
public:
    // Directions of getNextRectAreaPointFrameWindow.
    enum : int32_t { kAreaLeft = 0, kAreaRight = 1, kAreaUp = 2, kAreaDown = 3 };
    // The window's next origin with the step: `content` is the page's frame
    // in the scroll view, `point` the scroll offset, `window` gives the
    // window's size. The origin is where the window moves; the extent along
    // the direction is the distance moved, across it the window's. When less
    // than one point of content lies beyond the window (the page turns
    // instead), or for a direction outside 0 to 3: the zero rectangle. The
    // remaining content is crossed in equal steps no longer than the window.
    static plat::Rect getNextRectAreaPointFrameWindow(plat::Rect content, int32_t area, plat::Point point,
                                                      plat::Rect window);
    // Centres `left` in `parent` at `leftSize`, or, with `right`, places the
    // two so that they meet at the parent's centre line; each placed view's
    // bounds become (0, 0, its size). False without a left view or parent.
    static bool setViewFitToSizeRightParentViewLeftSizeRightSize(plat::View* left, plat::View* right,
                                                                 plat::View* parent, plat::Size leftSize,
                                                                 plat::Size rightSize);
};
