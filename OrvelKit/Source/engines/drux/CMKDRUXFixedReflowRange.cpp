// The DRUX fixed strategy's side of a switch to the reflow layout: the
// reflowed page that begins with the fixed page's first structure element.
#include <algorithm>

#include "support/CMKLock.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "shared/CMKSettingData.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "render/DKBitmapBuffer.h"

namespace {

// Text scales of the reflowed page.
constexpr double kDRUXFixedMinTextScale = 0.5;
constexpr double kDRUXFixedMaxTextScale = 5.0;
constexpr double kDRUXFixedTextGamma = 1.5;

}  // namespace

void CMKDRUXFixed::setBaseReflowRenderOptionRcPaintWithbTextGamma(__DK_FLOWRENDEROPTION* option,
                                                                  const __DK_BOX& paint, bool textGamma) {
    if (!option) return;
    option->nOutputType = 1;
    option->nDPI = static_cast<int32_t>(CMKSettingData::sharedSetting()->appDPI());
    option->rcPaint = paint;
    // A scale that is not a number counts as the smallest.
    double scale = dScale();
    if (!(scale >= kDRUXFixedMinTextScale)) scale = kDRUXFixedMinTextScale;
    scale = std::min(scale, kDRUXFixedMaxTextScale);
    setDScale(scale);
    option->dScale = scale;
    option->nRenderFlags = kRenderFlags;
    if (textGamma) option->stGamma.Gamma = kDRUXFixedTextGamma;
}

bool CMKDRUXFixed::switchStrategy(const PageData& pageData) {
    auto* page = dynamic_cast<CMKDRUXDocPageData*>(pageData.get());
    if (!structure_ || !page) return false;
    __DK_BOX paint{};
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(page->rcPage().size, &paint, &width, &height,
                                                                        0);
    __DK_BITMAPBUFFER_DEV device{};
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, width, height, false);
    __DK_FLOWRENDEROPTION request;
    request.pDevice = &device;
    request.bLayoutOnly = true;
    setBaseReflowRenderOptionRcPaintWithbTextGamma(&request, paint, false);

    // The structure's layout state is shared with the drawing queue.
    CMKLock::RenderHold render;
    const int64_t number = std::clamp<int64_t>(page->nPageNumber(), INT32_MIN, INT32_MAX);
    __DK_FLOWPOSITION first;
    if (structure_->GetPagePosition(static_cast<int32_t>(number), &first) == 0) {
        page->setPosStart(first);
        page->setPosEnd(first);
    }
    request.posStart = page->posStart();
    request.dStartOffset = paint.y0;
    request.nAlignMode = 2;
    __DK_FLOWRENDERRESULT result;
    if (structure_->RenderPage(&request, &result) == 0) {
        page->setRenderResult(result);
        page->setPosStart(result.posStart);
        page->setPosEnd(result.posEnd);
    }
    return true;
}
