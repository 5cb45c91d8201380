/*
 * Works out where a window scrolls next over larger content, and where one or two views sit in a
 * parent. The first helper measures the content left beyond the window in one direction, divides
 * it into steps and answers with a rectangle, touching no view. The second writes frames and
 * bounds straight into the views it is given. They share no state.
 */
#include "views/ScrollToNextRectObject.h"
#include <cmath>
#include "ui/View.h"

plat::Rect ScrollToNextRectObject::getNextRectAreaPointFrameWindow(plat::Rect content, int32_t area,
                                                                   plat::Point point, plat::Rect window) {
    double windowWidth = window.size.width;
    double windowHeight = window.size.height;
    double extent = 0;
    double windowSide = 0;
    switch (area) {
        case kAreaLeft:
            extent = point.x - content.origin.x;
            windowSide = windowWidth;
            break;
        case kAreaRight:
            // The offset is the window's left edge, so the window's own width is taken off too:
            // content from 0 to 300, offset 50 and window 100 leave 150.
            extent = content.origin.x + content.size.width - point.x - windowWidth;
            windowSide = windowWidth;
            break;
        case kAreaUp:
            extent = point.y - content.origin.y;
            windowSide = windowHeight;
            break;
        case kAreaDown:
            extent = content.origin.y + content.size.height - point.y - windowHeight;
            windowSide = windowHeight;
            break;
        default: return plat::Rect();
    }
    // Also refuses NaN.
    if (!(extent >= 1)) return plat::Rect();
    double step = extent;
    // An extent of 250 with a window of 100 gives 250 / 3, about 83.3, and the following calls
    // find the same step again until the edge is reached. A window side of zero skips the division
    // and crosses everything at once.
    if (windowSide > 0 && extent >= windowSide) {
        double steps = std::trunc(extent / windowSide);
        step = extent / (steps + 1);
    }
    switch (area) {
        case kAreaLeft: return plat::Rect(point.x - step, point.y, step, windowHeight);
        case kAreaRight: return plat::Rect(point.x + step, point.y, step, windowHeight);
        case kAreaUp: return plat::Rect(point.x, point.y - step, windowWidth, step);
        // Only the downward direction gets here, since the first switch has returned for unknown
        // values.
        default: return plat::Rect(point.x, point.y + step, windowWidth, step);
    }
}

bool ScrollToNextRectObject::setViewFitToSizeRightParentViewLeftSizeRightSize(plat::View* left, plat::View* right,
                                                                            plat::View* parent,
                                                                            plat::Size leftSize,
                                                                            plat::Size rightSize) {
    if (!left || !parent) return false;
    plat::Size parentSize = parent->frame().size;
    if (!right) {
        // A view larger than its parent gets a negative origin and overhangs equally on both
        // sides.
        left->setFrame(plat::Rect((parentSize.width - leftSize.width) / 2, (parentSize.height - leftSize.height) / 2,
                                  leftSize.width, leftSize.height));
        left->setBounds(plat::Rect(0, 0, leftSize.width, leftSize.height));
        return true;
    }
    // In a parent of 800 x 600, a left size of 300 x 400 lands at (100, 100) and a right size of
    // 200 x 500 at (400, 50).
    left->setFrame(plat::Rect(parentSize.width / 2 - leftSize.width, (parentSize.height - leftSize.height) / 2,
                              leftSize.width, leftSize.height));
    left->setBounds(plat::Rect(0, 0, leftSize.width, leftSize.height));
    right->setFrame(plat::Rect(parentSize.width / 2, (parentSize.height - rightSize.height) / 2, rightSize.width,
                               rightSize.height));
    right->setBounds(plat::Rect(0, 0, rightSize.width, rightSize.height));
    return true;
}
