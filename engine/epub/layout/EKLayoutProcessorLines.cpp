// The inline side of the chapter layout: runs of pending inline content laid
// out through the layout slot, lines placed down the pages with the page and
// position maps, ruby collection, and the sizing of images and SVG drawings.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "epub/book/E2DBookCallBack.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKContentProvider.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EKLayoutSlot.h"
#include "epub/layout/EKProviderItem.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "reflow/BlockLayout.h"

namespace {

constexpr double kTolerance = 0.0001;
// Flags of the HTML block processor: Han-Latin spacing, compressed
// punctuation and compressed line starts.
constexpr int32_t kBlockFlags = kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation | kVeskFlagCompressLineStart;

int32_t ToInt(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(value);
}

// a * b / c in 64 bits, 0 for a divisor of 0, clamped to 32 bits.
int32_t Scaled(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    const int64_t value = static_cast<int64_t>(a) * b / c;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t CEKLayoutProcessor::LayoutRun(EKLayoutSlot& slot, EKFlowState& flow, double* height)
{
    if (height)
        *height = 0;
    const double width = flow.x1 - flow.x0;
    if (!slot.provider || !slot.processor || width <= 1 || flow.pending.empty())
        return 0;
    IHTMLBlockProcessor* processor = slot.processor;
    processor->SetRect({0, 0, width, DBL_MAX});
    processor->SetFlags(kBlockFlags);
    const int32_t language = GetLayoutParam().hyphenationLanguage;
    processor->SetHyphenationLanguage(language >= 1 && language <= 4 ? language : kHyphenationNone);

    IHTMLBlockLayoutEnumerator* enumerator = nullptr;
    for (const bool firstAttempt : {true, false}) {
        slot.provider->SetContent(&flow.pending, firstAttempt, flow.floatArea.get(), 0, 0, width,
                                  flow.contentHeight);
        const int32_t status = processor->Layout();
        enumerator = processor->GetLayoutEnumerator();
        if ((status == kVeskLayoutDone || status == kVeskLayoutFull) && enumerator)
            break;
        enumerator = nullptr;
    }
    if (!enumerator)
        return 0;
    if (height)
        *height = enumerator->GetBottom();
    return enumerator->GetLineCount();
}

void CEKLayoutProcessor::RecordPosition(EKFlowState& flow, int32_t elementIndex, int32_t subIndex, double x, double y)
{
    if (m_currentChapter < 1 || static_cast<size_t>(m_currentChapter) > m_chapters.size())
        return;
    EKChapterLayout& record = m_chapters[static_cast<size_t>(m_currentChapter) - 1];
    EKLineLocation location;
    location.chapter = m_currentChapter;
    location.page = flow.page;
    location.x = PixelsToMillimetres(x);
    location.y = PixelsToMillimetres(y);
    record.positions.emplace(PositionKey(elementIndex, subIndex), location);
}

void CEKLayoutProcessor::FlushLines(EKLayoutSlot& slot, EKFlowState& flow, bool measureHeight, double* rightEdge)
{
    if (flow.pending.empty())
        return;
    double height = 0;
    const int32_t lines = LayoutRun(slot, flow, &height);
    if (measureHeight) {
        flow.y += height;
        flow.pending.clear();
        return;
    }
    CarryY(flow);
    flow.lineTop = flow.lineBottom = 0;
    flow.lineStarted = false;
    IHTMLBlockLayoutEnumerator* enumerator = slot.processor ? slot.processor->GetLayoutEnumerator() : nullptr;
    if (lines == 0 || !enumerator) {
        flow.pending.clear();
        return;
    }

    EKChapterLayout* record = nullptr;
    if (m_currentChapter >= 1 && static_cast<size_t>(m_currentChapter) <= m_chapters.size())
        record = &m_chapters[static_cast<size_t>(m_currentChapter) - 1];
    const EKProviderItem* previousItem = nullptr;
    int32_t lastPageStart = 0;
    bool runStarted = false;
    double runLineTop = 0, runLineBottom = 0;

    enumerator->Reset();
    while (enumerator->Next()) {
        BlockItem element;
        enumerator->GetCurrent(&element);
        BlockLine line;
        enumerator->GetLineOfCurrent(&line);
        const EKProviderItem* item = slot.provider->GetItem(element.position);
        const bool newItem = item != previousItem;
        previousItem = item;

        const bool object = element.kind == 3 || element.kind == kElementImage;
        const double top = object ? element.box.Y0 : line.top;
        const double bottom = object ? element.box.Y1 : line.bottom;
        if (rightEdge)
            *rightEdge = std::max(*rightEdge, flow.x0 + (object ? element.box.X1 : line.right));
        if (!flow.lineStarted) {
            flow.lineTop = top;
            flow.lineBottom = bottom;
            flow.lineStarted = true;
        } else {
            flow.lineBottom = std::max(flow.lineBottom, bottom);
        }
        bool pageBreak = false;
        if (flow.y + flow.lineBottom - flow.lineTop >= flow.contentHeight + kTolerance) {
            ++flow.page;
            pageBreak = true;
            if (!m_measure && m_context.callback)
                m_context.callback->EnsurePages(flow.page, m_currentChapter);
            flow.lineTop = top;
            flow.lineBottom = bottom;
            flow.y = 0;
            flow.pendingMargin = 0;
        }
        if (m_measure) {
            // Placed content ends margin collapsing, as in a full layout.
            flow.pendingMargin = 0;
            continue;
        }
        if (!item)
            continue;

        const double dy = flow.marginTop + flow.y - flow.lineTop;
        const double dx = flow.x0;
        const bool sameLine = std::fabs(top - runLineTop) <= kTolerance && std::fabs(bottom - runLineBottom) <= kTolerance;
        if (pageBreak || newItem || !runStarted || !sameLine) {
            if (flow.firstContent && !flow.firstContent->set) {
                flow.firstContent->set = true;
                flow.firstContent->page = flow.page;
                flow.firstContent->y = flow.y;
            }
            flow.pendingMargin = 0;
            runStarted = true;
            runLineTop = top;
            runLineBottom = bottom;
        }
        if (newItem && record) {
            double x, y;
            if (object) {
                x = element.box.X0 + dx;
                y = element.box.Y0 + dy;
            } else {
                x = element.x + dx;
                y = element.y + dy - (line.bottom - line.top);
            }
            RecordPosition(flow, item->elementIndex, 0, x, y);
        }
        if (flow.page != lastPageStart && record) {
            lastPageStart = flow.page;
            if (!record->pages.count(flow.page)) {
                const int64_t offset = element.position - item->firstStream;
                const int32_t sub = offset > 0 ? static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX)) : 0;
                record->pages[flow.page] = __EKFLOWPOSITION{item->elementIndex, sub};
                if (sub >= 1) {
                    const double x = (object ? element.box.X0 : element.x) + dx;
                    const double y = object ? element.box.Y0 + dy : element.y + dy - (line.bottom - line.top);
                    RecordPosition(flow, item->elementIndex, sub, x, y);
                }
            }
        }
    }
    enumerator->Rewind();
    flow.y += flow.lineBottom - flow.lineTop;
    flow.lineTop = flow.lineBottom = 0;
    flow.lineStarted = false;
    flow.pending.clear();
}

size_t CEKLayoutProcessor::CollectRuby(size_t start, EKFlowState& flow)
{
    if (!flow.content)
        return start;
    const auto& elements = flow.content->elements;
    int32_t depth = 0;
    size_t i = start;
    for (; i < elements.size(); ++i) {
        EKContentElement* element = elements[i].get();
        if (!element)
            continue;
        switch (element->kind) {
        case kEKContentRubyStart:
            ++depth;
            flow.pending.push_back(element);
            break;
        case kEKContentRubyEnd:
            flow.pending.push_back(element);
            if (--depth <= 0)
                return i;
            break;
        case kEKContentText:
        case kEKContentRubyPartStart:
        case kEKContentRubyPartEnd:
            flow.pending.push_back(element);
            break;
        default:
            break;
        }
    }
    return i > start ? i - 1 : start;
}

void CEKLayoutProcessor::MakeLinkRecord(const EKHyperlink* link, EKProviderItem* item)
{
    if (m_measure || !item)
        return;
    item->linkTarget = nullptr;
    item->linkText = nullptr;
    if (link && !link->targetResource && !link->href.IsEmpty())
        item->linkText = link->href.GetBuffer();
}

void CEKLayoutProcessor::ComputeImageSize(const EKImageRef* image, const EKStyle* style, int32_t* width,
                                          int32_t* height, bool* fromImage, int32_t availableWidth,
                                          int32_t availableHeight)
{
    int32_t w = 0, h = 0;
    if (style && style->box) {
        if (style->box->width.IsSet())
            w = ToInt(ResolveLength(style->box->width, style, availableWidth));
        if (style->box->height.IsSet())
            h = ToInt(ResolveLength(style->box->height, style, availableHeight));
    }
    *fromImage = false;
    if (w > 0 && h > 0) {
        *width = w;
        *height = h;
        return;
    }
    *fromImage = true;
    *width = w;
    *height = h;
    int32_t naturalWidth = 0, naturalHeight = 0;
    if (!image || !m_context.callback || !m_context.callback->GetImageSize(image->imageId, &naturalWidth, &naturalHeight))
        return;
    const double scale = GetLayoutParam().scale;
    naturalWidth = ToInt(naturalWidth * scale);
    naturalHeight = ToInt(naturalHeight * scale);
    if (w <= 0 && h <= 0) {
        w = naturalWidth;
        h = naturalHeight;
    } else if (w <= 0) {
        w = Scaled(naturalWidth, h, naturalHeight);
    } else {
        h = Scaled(naturalHeight, w, naturalWidth);
    }
    *width = w;
    *height = h;
}

void CEKLayoutProcessor::ClampImageSize(const EKImageRef* image, const EKStyle* style, int32_t* width,
                                        int32_t* height, int32_t availableWidth, int32_t availableHeight)
{
    if (image && m_context.callback && !image->path.IsEmpty())
        m_context.callback->RegisterImage(m_currentChapter, image->path.GetBuffer(), image->imageId);
    bool fromImage = false;
    int32_t w = 0, h = 0;
    ComputeImageSize(image, style, &w, &h, &fromImage, availableWidth, availableHeight);
    const int32_t a = availableWidth, b = availableHeight;
    if (w < 1 || h < 1 || a < 1 || b < 1) {
        *width = *height = 1;
        return;
    }
    if (w > a || h > b) {
        if (fromImage) {
            if (b >= h || (a < w && static_cast<int64_t>(a) * h < static_cast<int64_t>(w) * b)) {
                h = Scaled(h, a, w);
                w = a;
            } else {
                w = Scaled(w, b, h);
                h = b;
            }
        } else {
            w = std::min(w, a);
            h = std::min(h, b);
        }
    }
    *width = std::max(w, 1);
    *height = std::max(h, 1);
}

void CEKLayoutProcessor::FitObjectBox(const EKSVGGroup* svg, int32_t* width, int32_t* height, int32_t availableWidth,
                                      int32_t availableHeight, const EKStyle* style)
{
    *width = *height = 1;
    if (!svg)
        return;
    const int32_t a = availableWidth, b = availableHeight;
    int32_t w = svg->width.IsSet() ? ToInt(ResolveLength(svg->width, style, a)) : 0;
    int32_t h = svg->height.IsSet() ? ToInt(ResolveLength(svg->height, style, b)) : 0;
    const __DK_BOX view = svg->view ? svg->view->viewBox : __DK_BOX{0, 0, double(a), double(b)};
    const int32_t viewWidth = ToInt(std::fabs(view.x1 - view.x0));
    const int32_t viewHeight = ToInt(std::fabs(view.y1 - view.y0));
    const bool fromView = w <= 0 || h <= 0;
    if (w <= 0 && h <= 0) {
        w = viewWidth;
        h = viewHeight;
    } else if (w <= 0) {
        w = Scaled(viewWidth, h, viewHeight);
    } else if (h <= 0) {
        h = Scaled(viewHeight, w, viewWidth);
    }
    if (w < 1 || h < 1 || a < 1 || b < 1) {
        w = h = 1;
    } else if (w > a || h > b) {
        if (fromView) {
            if (b >= h || (a < w && static_cast<int64_t>(a) * h < static_cast<int64_t>(w) * b)) {
                h = std::max(Scaled(h, a, w), 1);
                w = a;
            } else {
                w = std::max(Scaled(w, b, h), 1);
                h = b;
            }
        } else {
            w = std::min(w, a);
            h = std::min(h, b);
        }
    }
    *width = w;
    *height = h;
    for (const auto& image : svg->images) {
        int32_t imageWidth = 0, imageHeight = 0;
        ClampImageSize(image.get(), nullptr, &imageWidth, &imageHeight, w, h);
    }
}

void CEKLayoutProcessor::FitImage(const __DK_BOX& viewBox, int32_t alignX, int32_t alignY, bool slice,
                                  bool hasAspect, const __DK_BOX& target, double* scale, double* offsetX,
                                  double* offsetY)
{
    const double vw = viewBox.x1 - viewBox.x0;
    const double vh = viewBox.y1 - viewBox.y0;
    const double tw = target.x1 - target.x0;
    const double th = target.y1 - target.y0;
    double s = 1;
    if (vw > 0 && vh > 0 && th > 0) {
        const bool widthRules = slice && hasAspect ? tw / th > vw / vh : tw / th < vw / vh;
        s = widthRules ? tw / vw : th / vh;
    }
    if (scale)
        *scale = s;
    if (!hasAspect)
        return;
    const auto offset = [s](int32_t align, double t0, double t1, double v0, double v1) {
        if (align == kEKAlignMax)
            return t1 - s * v1;
        if (align == kEKAlignMin)
            return t0 - s * v0;
        return (t0 + t1 - s * (v0 + v1)) / 2;
    };
    if (offsetX)
        *offsetX = offset(alignX, target.x0, target.x1, viewBox.x0, viewBox.x1);
    if (offsetY)
        *offsetY = offset(alignY, target.y0, target.y1, viewBox.y0, viewBox.y1);
}
