// The engine's requests of its current strategy, the scales and the switch
// between the fixed and the reflow strategy.
#include "engines/base/CMKDocEngine.h"

// Passes text selection, search, annotation, coordinate and zoom requests on to whichever layout
// strategy is current, so callers need not know whether the book is shown fixed or reflowed.
// fixed_ and flow_ hold the layouts the book has, and setCurrentStrategy and switchStrategy point
// currentStrategy_ at one of those two. Without a current strategy a request answers null or zero,
// or does nothing. Scales are stored in the strategies, not in the engine, so a scale set on one
// layout does not touch the other.
std::shared_ptr<CMKPageTextObject> CMKDocEngine::hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                              plat::Point start, plat::Point end) {
    return currentStrategy_ ? currentStrategy_->hitTestByLineFromStartToEnd(pageData, start, end) : nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocEngine::selectTextFromPageStartToEnd(const PageData& pageData,
                                                                               plat::Point end) {
    return currentStrategy_ ? currentStrategy_->selectTextFromPageStartToEnd(pageData, end) : nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocEngine::selectTextToPageEndFromStart(const PageData& pageData,
                                                                               plat::Point start) {
    return currentStrategy_ ? currentStrategy_->selectTextToPageEndFromStart(pageData, start) : nullptr;
}

// Null here means that there is no current strategy. The base strategy's own merge returns an
// object even when it had no text to join, so the two cases can be told apart.
std::shared_ptr<CMKPageTextObject> CMKDocEngine::mergeTextInfoWithTextInfo(
    const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second) {
    return currentStrategy_ ? currentStrategy_->mergeTextInfoWithTextInfo(first, second) : nullptr;
}

std::shared_ptr<CMKPageTextObject> CMKDocEngine::getWordByPoint(const PageData& pageData, plat::Point point,
                                                                plat::Point* start, plat::Point* end, bool selectAll) {
    // *start and *end are not written on this path, so a caller must check the result before it
    // reads them.
    if (!currentStrategy_) return nullptr;
    return currentStrategy_->getWordByPoint(pageData, point, start, end, selectAll);
}

void CMKDocEngine::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    if (currentStrategy_) currentStrategy_->searchingFor(search);
}

std::shared_ptr<plat::Array> CMKDocEngine::getRectsfromPosition(const std::shared_ptr<plat::Dict>& position) {
    return currentStrategy_ ? currentStrategy_->getRectsfromPosition(position) : nullptr;
}

std::shared_ptr<plat::Array> CMKDocEngine::getAnnObjectsfromPage(const PageData& pageData) {
    return currentStrategy_ ? currentStrategy_->getAnnObjectsfromPage(pageData) : nullptr;
}

plat::Point CMKDocEngine::logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                        int64_t pageNumber) {
    // The zero point is also a real position, so the answer alone does not tell a caller that no
    // strategy was there to convert.
    if (!currentStrategy_) return plat::Point();
    return currentStrategy_->logicalToDevicePointWithViewRectAndPageNumber(point, viewRect, pageNumber);
}

plat::Rect CMKDocEngine::logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                      int64_t pageNumber) {
    if (!currentStrategy_) return plat::Rect::zero();
    return currentStrategy_->logicalToDeviceRectWithViewRectAndPageNumber(rect, viewRect, pageNumber);
}

plat::Point CMKDocEngine::deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                        int64_t pageNumber) {
    if (!currentStrategy_) return plat::Point();
    return currentStrategy_->deviceToLogicalPointWithViewRectAndPageNumber(point, viewRect, pageNumber);
}

plat::Rect CMKDocEngine::deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                      int64_t pageNumber) {
    if (!currentStrategy_) return plat::Rect::zero();
    return currentStrategy_->deviceToLogicalRectWithViewRectAndPageNumber(rect, viewRect, pageNumber);
}

void CMKDocEngine::setDocZoomScale(double zoom) {
    if (currentStrategy_) currentStrategy_->setDocZoomScale(zoom);
}

// Takes the page data by shared pointer, so a strategy can write the zoom it works out into the
// caller's own object.
void CMKDocEngine::setDocZoomScale(const PageData& pageData) {
    if (currentStrategy_) currentStrategy_->setDocZoomScale(pageData);
}

// ---- Scales ----------------------------------------------------------------------------

void CMKDocEngine::setStrategyScale(double scale) {
    if (currentStrategy_) currentStrategy_->setDScale(scale);
}

void CMKDocEngine::setCurrentPageScale(double factor) {
    if (currentStrategy_) currentStrategy_->setDScale(currentStrategy_->dScale() * factor);
}

// Reaches the reflow layout even while the fixed one is current, so its scale can be set before a
// switch.
void CMKDocEngine::setFlowScale(double scale) {
    if (flow_) flow_->setDScale(scale);
}

void CMKDocEngine::setFixedScale(double scale) {
    if (fixed_) fixed_->setDScale(scale);
}

// ---- Strategies ------------------------------------------------------------------------

bool CMKDocEngine::hasFixedStrategy() const { return fixed_ != nullptr; }

bool CMKDocEngine::hasReflowStrategy() const { return flow_ != nullptr; }

// The null test matters when the book has no fixed layout: two null pointers compare equal and
// would report fixed. With no current strategy the answer is therefore kStrategyFlow.
int64_t CMKDocEngine::getCurrentStrategy() const {
    return currentStrategy_ && currentStrategy_ == fixed_ ? kStrategyFixed : kStrategyFlow;
}

// Asking for a layout the book does not have, or for an unknown value, leaves the current strategy
// as it was. Callers that need to know can compare with getCurrentStrategy afterwards.
void CMKDocEngine::setCurrentStrategy(int64_t strategy) {
    if (strategy == kStrategyFixed && fixed_) currentStrategy_ = fixed_;
    if (strategy == kStrategyFlow && flow_) currentStrategy_ = flow_;
}

// Needs both layouts: with only one it returns false before anything is touched, so true means
// that the current strategy did change.
bool CMKDocEngine::switchStrategy(const PageData& pageData) {
    if (!flow_ || !fixed_) return false;
    // The strategy being left works out where the other one opens; whether
    // it managed does not stop the switch.
    if (currentStrategy_) currentStrategy_->switchStrategy(pageData);
    // Must come after the call above, which has to reach the layout being left. With no current
    // strategy the comparison fails and the fixed layout is chosen.
    if (currentStrategy_ == fixed_)
        currentStrategy_ = flow_;
    else
        currentStrategy_ = fixed_;
    return true;
}
