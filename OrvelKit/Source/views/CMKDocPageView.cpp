/*
 * Implements a page cell that stacks two images: its own page image and, above it, an optional
 * part view that is itself a cell of this class. A sharp image may come from another thread; it is
 * posted to the main loop, where the old part view is taken out and a new one put in. The cell
 * refers to its part view only weakly, so the part view relies on the view hierarchy to stay
 * alive.
 */
#include "views/CMKDocPageView.h"
#include "core/Device.h"
#include "ui/Draw.h"

CMKDocPageView::CMKDocPageView(plat::Rect frame) : plat::ImageView(frame) {
    setUserInteractionEnabled(true);
    setOpaque(false);
}

std::shared_ptr<CMKDocPageView> CMKDocPageView::initWithURLPagePassword(const plat::Str&, int64_t,
                                                                       const plat::Str&) {
    return std::make_shared<CMKDocPageView>(plat::Rect());
}

CMKDocPageView::~CMKDocPageView() { drawLayerDelegate_.reset(); }

void CMKDocPageView::setFrame(plat::Rect frame) { plat::View::setFrame(frame.integral()); }

void CMKDocPageView::drawBackgroundImage(std::shared_ptr<const plat::Image> image) {
    setImage(std::move(image));
    if (auto part = viewVisible_.lock()) bringSubviewToFront(part.get());
    setNeedsDisplay();
}

void CMKDocPageView::drawTitledLayerImageDrawRect(std::shared_ptr<const plat::Image> image, plat::Rect rect) {
    // The posted task holds the cell weakly: if the cell is gone when main gets to it, the image
    // is simply dropped.
    std::weak_ptr<CMKDocPageView> weakSelf = std::static_pointer_cast<CMKDocPageView>(shared_from_this());
    plat::MainLoop::main().post([weakSelf, image = std::move(image), rect]() mutable {
        if (auto self = weakSelf.lock()) self->drawTitledLayerImageOnMainThread(std::move(image), rect);
    });
}

void CMKDocPageView::drawTitledLayerImageOnMainThread(std::shared_ptr<const plat::Image> image, plat::Rect rect) {
    // The old part view must leave first, because viewVisible_ is overwritten below and would no
    // longer lead to it.
    removePartView();
    auto part = std::make_shared<CMKDocPageView>(rect);
    part->setClipsToBounds(true);
    addSubview(part);
    part->setBounds(plat::Rect(0, 0, part->frame().width(), part->frame().height()));
    part->drawBackgroundImage(std::move(image));
    viewVisible_ = part;
}

void CMKDocPageView::removePartView() {
    if (auto part = viewVisible_.lock()) part->removeFromSuperview();
    viewVisible_.reset();
}

CMKDocPageView* CMKDocPageView::getViewVisible() {
    auto part = viewVisible_.lock();
    return part ? part.get() : this;
}

bool CMKDocPageView::hasImage() const { return image() != nullptr || !viewVisible_.expired(); }

std::shared_ptr<const plat::Image> CMKDocPageView::getMergeImage() {
    double scale = plat::Device::screenScale();
    if (!(scale > 0)) scale = 1;
    plat::Rect rect = frame();
    // The negated comparisons also reject NaN, so no image context is opened for an empty or
    // undefined size.
    if (!(rect.width() > 0) || !(rect.height() > 0)) return nullptr;
    plat::ImageContext context(rect.size, false, scale);
    layer().renderInContext(context.gc());
    return context.image();
}

void CMKDocPageView::setPartRect(plat::Rect rect) {
    if (docPageData_) docPageData_->setRcPart(rect);
}

void CMKDocPageView::setDocPageDataType(int32_t docFormat) {
    std::shared_ptr<CMKDocPageData> pageData;
    switch (docFormat) {
        case CMKDocPageData::kDocFormatDRUX: pageData = std::make_shared<CMKDRUXDocPageData>(); break;
        case CMKDocPageData::kDocFormatTXT: pageData = std::make_shared<CMKTXTDocPageData>(); break;
        case CMKDocPageData::kDocFormatEPUB: pageData = std::make_shared<CMKEPubDocPageData>(); break;
        default: pageData = std::make_shared<CMKDocPageData>(); break;
    }
    pageData->setNFitType(0);
    pageData->setNPageNumber(1);
    // This is a snapshot of the frame's size; later frame changes do not reach these three
    // rectangles by themselves.
    plat::Rect own(0, 0, frame().width(), frame().height());
    pageData->setRcPage(own);
    pageData->setRcViewMinimumPage(own);
    pageData->setRcPart(own);
    docPageData_ = std::move(pageData);
}
