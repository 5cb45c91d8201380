// The strategy contract with its neutral answers, and the coordinate
// conversions of the fixed and reflow bases.
#include "engines/base/CMKDocStrategy.h"

#include <algorithm>
#include <cmath>

#include "ui/Draw.h"

// Gives format strategies a working default for the whole contract, so that they override just
// what their layout supports. The base answers null, false, zero or nothing for most requests, but
// does real work for the paging tests, the view size and the joining of two selections.
// CMKDocFixed builds its four conversions on pageScale, which gets the page's box from a virtual
// method and the crop type from cropsInfo, so those settings must be in place before a conversion.
// CMKDocFlow needs neither and hands coordinates back as they came.
CMKDocStrategy::~CMKDocStrategy() = default;

bool CMKDocStrategy::switchStrategy(const PageData&) { return false; }

std::shared_ptr<const plat::Image> CMKDocStrategy::getPageImage(const PageData&) { return nullptr; }

CMKDocEngineBuilder::PixelBuffer CMKDocStrategy::getPageImageBytesToWidthToHeight(const PageData&, int64_t*,
                                                                                   int64_t*) {
    return nullptr;
}

CMKDocStrategy::PageData CMKDocStrategy::getDocPageDatafromWithAction(const PageData&, int32_t) { return nullptr; }

bool CMKDocStrategy::canPageNext(const PageData& pageData) {
    return pageData && pageData->nPageNumber() <= nTotalNumber();
}

// Null page data answers false, since the pointer is tested before the page number is read.
bool CMKDocStrategy::canPagePrevious(const PageData& pageData) { return pageData && pageData->nPageNumber() > 1; }

// Ignores the page number and the fit type: a 300 × 400 view answers 300 × 400 for any page.
plat::Size CMKDocStrategy::getPageSizeToViewFromRectFitType(int64_t, plat::Rect viewRect, int32_t) {
    return viewRect.size;
}

void CMKDocStrategy::searchingFor(const std::shared_ptr<plat::Dict>&) {}

void CMKDocStrategy::stopSearching() {}

std::shared_ptr<plat::Array> CMKDocStrategy::getRectsfromPosition(const std::shared_ptr<plat::Dict>&) {
    return nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocStrategy::hitTestByLineFromStartToEnd(const PageData&, plat::Point,
                                                                                plat::Point) {
    return nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocStrategy::selectTextFromPageStartToEnd(const PageData&, plat::Point) {
    return nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocStrategy::selectTextToPageEndFromStart(const PageData&, plat::Point) {
    return nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocStrategy::getWordByPoint(const PageData&, plat::Point, plat::Point*,
                                                                  plat::Point*, bool) {
    return nullptr;
}

// Returns a new object even when both parts are null, and leaves the parts unchanged. "ab" and
// "cd" give "abcd", but "ab" with an empty second part gives no text at all rather than "ab".
std::shared_ptr<CMKPageTextObject> CMKDocStrategy::mergeTextInfoWithTextInfo(
    const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second) {
    auto merged = std::make_shared<CMKPageTextObject>();
    // Text only when both parts have some: a part without text means the
    // selection did not really cross the page.
    if (first && second && !first->strContent().empty() && !second->strContent().empty())
        merged->setStrContent(first->strContent() + second->strContent());
    return merged;
}

std::shared_ptr<plat::Array> CMKDocStrategy::getAnnObjectsfromPage(const PageData&) { return nullptr; }

void CMKDocStrategy::setDocZoomScale(double) {}

void CMKDocStrategy::setDocZoomScale(const PageData&) {}

plat::Point CMKDocStrategy::logicalToDevicePointWithViewRectAndPageNumber(plat::Point, plat::Rect, int64_t) {
    return plat::Point();
}

plat::Rect CMKDocStrategy::logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect, plat::Rect, int64_t) {
    return plat::Rect::zero();
}

plat::Point CMKDocStrategy::deviceToLogicalPointWithViewRectAndPageNumber(plat::Point, plat::Rect, int64_t) {
    return plat::Point();
}

plat::Rect CMKDocStrategy::deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect, plat::Rect, int64_t) {
    return plat::Rect::zero();
}

// ---- Fixed layout ------------------------------------------------------------------

plat::Rect CMKDocFixed::getPageRectByPageNumberPageNumber(int32_t, int64_t) { return plat::Rect::zero(); }

// Shared by the four conversions so that both directions use the same box and scale and undo each
// other. *box is written even when the answer is false and *scale may be, so callers must use them
// only after true.
bool CMKDocFixed::pageScale(plat::Rect viewRect, int64_t pageNumber, plat::Rect* box, double* scale) {
    // Read afresh on each call, so a changed crop type takes effect with the next conversion.
    int32_t cropsType = cropsInfo() ? cropsInfo()->eCropsType() : 0;
    *box = getPageRectByPageNumberPageNumber(cropsType, pageNumber);
    // The base page box is the zero rectangle, so a strategy that does not override it fails the
    // test below and its conversions answer zero.
    double pageWidth = box->width(), pageHeight = box->height();
    double viewWidth = viewRect.width(), viewHeight = viewRect.height();
    // An empty box or view has no scale that shows the page: no conversion.
    if (!(pageWidth > 0 && pageHeight > 0 && viewWidth > 0 && viewHeight > 0)) return false;
    *scale = std::min(pageWidth / viewWidth, pageHeight / viewHeight);
    // Sizes above zero can still give a useless scale: an infinite view width makes its ratio 0,
    // and the conversions to device coordinates would then divide by zero. The origin is checked
    // as well because it goes into every converted position.
    return std::isfinite(*scale) && *scale > 0 && std::isfinite(box->origin.x) && std::isfinite(box->origin.y);
}

// Moves the point to the box's origin first and divides afterwards, because the origin is in page
// units. With a 600 × 800 box at (50, 50) and a 300 × 400 view, s is 2, and (150, 250) becomes
// (50, 100).
plat::Point CMKDocFixed::logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                       int64_t pageNumber) {
    plat::Rect box;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &box, &s)) return plat::Point();
    return plat::Point{(point.x - box.origin.x) / s, (point.y - box.origin.y) / s};
}

plat::Rect CMKDocFixed::logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                     int64_t pageNumber) {
    plat::Rect box;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &box, &s)) return plat::Rect::zero();
    // Only the position is shifted by the box's origin; width and height are lengths and are just
    // scaled. With s = 2, a rectangle 80 wide becomes 40 wide wherever it lies.
    return plat::Rect((rect.origin.x - box.origin.x) / s, (rect.origin.y - box.origin.y) / s, rect.size.width / s,
                      rect.size.height / s);
}

plat::Point CMKDocFixed::deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                       int64_t pageNumber) {
    plat::Rect box;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &box, &s)) return plat::Point();
    // The exact reverse order of logicalToDevice: scale first, then add the origin. With s = 2 and
    // the origin at (50, 50), (50, 100) goes back to (150, 250).
    return plat::Point{point.x * s + box.origin.x, point.y * s + box.origin.y};
}

plat::Rect CMKDocFixed::deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                     int64_t pageNumber) {
    plat::Rect box;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &box, &s)) return plat::Rect::zero();
    // As in the other direction, the origin is added to the position alone. Adding it to the size
    // would make rectangles grow with the crop offset.
    return plat::Rect(rect.origin.x * s + box.origin.x, rect.origin.y * s + box.origin.y, rect.size.width * s,
                      rect.size.height * s);
}

// ---- Reflow --------------------------------------------------------------------------

plat::Point CMKDocFlow::logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect, int64_t) {
    return point;
}

// Does not look at the view rectangle, so an empty view still returns the rectangle as given,
// where the fixed layout would answer zero.
plat::Rect CMKDocFlow::logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect, int64_t) {
    return rect;
}

plat::Point CMKDocFlow::deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect, int64_t) {
    return point;
}

plat::Rect CMKDocFlow::deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect, int64_t) {
    return rect;
}
