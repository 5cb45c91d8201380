#include "views/CMKReadingReflowDocView.h"
#include "engines/base/CMKDocEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Runtime.h"

void CMKReadingReflowDocView::initLayout() {
    initFlowLayout();
    auto controller = readingDocDelegate();
    if (auto current = getCurrentReadingPageView())
        current->setSperatedImage(controller && controller->isShowWhiteSeperate());
    setNDisOfTwoPage(0);
    resetZoomScale();
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
}

void CMKReadingReflowDocView::resetZoomScale() {
    setZoomScale(1);
    setMinimumZoomScale(0.1);
    setMaximumZoomScale(6);
}

void CMKReadingReflowDocView::setCellViewBackground(const std::shared_ptr<CMKDocPageGroupView>& group) {
    postCellBackground(group, plat::Color::clear());
}

void CMKReadingReflowDocView::setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                                     std::shared_ptr<const plat::Image> right) {
    auto current = getCurrentReadingPageView();
    auto controller = readingDocDelegate();
    if (current && controller && controller->getDocStrategy() == CMKDocEngine::kStrategyFlow) {
        current->setSperatedImage(controller->isShowWhiteSeperate());
        if (!controller->canPageNext()) {
            // The last page ends the text: no separator after it, and the
            // reader's background behind whatever the page leaves empty.
            current->removeSeperatedImageView();
            const auto colour = CMKSettingData::sharedSetting()->backgroundColor();
            setBackgroundColor(colour ? *colour : plat::Color::clear());
        }
    } else if (current) {
        current->removeSeperatedImageView();
    }
    CMKReadingFixedDocView::setImageViewImageRight(std::move(left), std::move(right));
}

int64_t CMKReadingReflowDocView::setPageCustomLayoutPageNumber(int64_t page, plat::Rect) {
    auto current = getCurrentReadingPageView();
    if (!current) return page;
    const plat::Rect initial = getIntialDocPageRect();
    for (const auto& cell : {current->imageViewLeft(), current->imageViewRight()}) {
        auto data = cell ? cell->docPageData() : nullptr;
        if (!data) continue;
        data->setNPageNumber(page);
        data->setRcPage(initial);
    }
    auto left = current->imageViewLeft();
    return left && left->docPageData() ? left->docPageData()->nPageNumber() : page;
}

void CMKReadingReflowDocView::scrollViewDidEndZooming() {
    CMKDocView::scrollViewDidEndZooming();
    setBounces(false);
    setContentInset(plat::ScrollView::Insets{});
}

std::shared_ptr<CMKDocPageGroupView> CMKReadingReflowDocView::createReflowNeighbour(bool next) {
    auto self = std::static_pointer_cast<CMKReadingReflowDocView>(shared_from_this());
    auto group = std::make_shared<CMKDocPageGroupView>(rcInitFrame());
    group->setNDocFormat(nDocFormat());
    group->setBackgroundColor(plat::Color::clear());
    group->setCellViewDelegate(std::weak_ptr<CMKDocPageGroupViewDelegate>(self));
    group->setReadingViewDelegate(readingDocDelegate());
    group->setRcInitFrame(rcInitFrame());
    group->setLayout(nViewLayout());
    if (next)
        layoutNextPage(group);
    else
        layoutPreviousPage(group);
    // Without pages the group has no size yet; a reflowed page fills the
    // view, so until its preparation sizes it, it is the view's size (laid
    // early by a fast drag, it shows as a blank page, not as nothing).
    if (group->rcCellOriginal().size.width <= 0 || group->rcCellOriginal().size.height <= 0)
        group->setRcCellOriginal(plat::Rect(plat::Point(), rcInitFrame().size));

    plat::OperationQueue* queue = getPageLoadingQueue();
    if (!queue) return group;
    // The newest of the waiting preparations goes first, the new one after
    // the rest; none is dropped, so every group made gets its pages.
    auto waiting = queue->operations();
    if (waiting.size() > 1) waiting.back()->setQueuePriority(plat::QueuePriority::VeryHigh);
    // Its pages are chosen when the preparation runs.
    addNeighbourPreparation(*queue, group, next, true, plat::QueuePriority::Normal);
    return group;
}
