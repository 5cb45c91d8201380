// The EPUB reflow strategy's pages and positions: drawing a page, the
// neighbouring pages across chapters, and the position dictionary in both
// directions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "support/CMKBitMap.h"
#include "support/CMKLock.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubPage.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "epub/book/EPKBook.h"
#include "epub/render/EPKPage.h"
#include "render/DKBitmapBuffer.h"

namespace {

// The render flags every page is drawn with.
constexpr int32_t kEPubPositionsRenderFlags = 14;
// The output kind of a bitmap in memory.
constexpr int32_t kEPubPositionsBitmapOutput = 1;
// A render that answers this has drawn the page all the same.
constexpr int kEPubPositionsRenderPartial = 51;

// A page number the kit can take (1 to the largest 32-bit value), or 0.
int32_t EPubPositionsKitPage(int64_t page) {
    return page >= 1 && page <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(page) : 0;
}

// A 64-bit number as the kit's 32-bit position field: flow indices are
// never negative, so a stored one below 0 names the chapter's start (and
// keeps the kit's position keys within range); above the largest 32-bit
// value, saturated.
int32_t EPubPositionsIndex(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// Page data of the EPUB kind carrying the given one's state.
std::shared_ptr<CMKEPubDocPageData> EPubPositionsCopy(const CMKDocPageData& source) {
    auto copy = std::make_shared<CMKEPubDocPageData>();
    copy->copyDatafrom(source);
    return copy;
}

// Kit text of a string, up to its first U+0000.
std::wstring EPubPositionsWide(const plat::Str& text) {
    std::u32string wide = plat::str::toUtf32(text);
    std::wstring out(wide.begin(), wide.end());
    return out.substr(0, out.find(L'\0'));
}

}  // namespace

double CMKEPubPage::percentOfDictionary(const plat::Dict& position) {
    double value = position.get(kCMKPosPercent).toDouble(0);
    // What is not a fraction of the book is its start; others are kept
    // within it.
    if (!std::isfinite(value)) return 0;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

std::shared_ptr<plat::Array> CMKEPubPage::usablePagesBreakInfo() const {
    auto info = CMKSettingData::sharedSetting()->pagesBreakInfo();
    return pagesBreakInfoFits(info.get(), nTotalNumber()) ? info : nullptr;
}

bool CMKEPubPage::pagesBreakInfoFits(const plat::Array* info, int64_t chapters) {
    if (!info || chapters < 1 || info->size() != static_cast<size_t>(chapters)) return false;
    int64_t before = 0;
    for (const plat::Value& entry : info->items()) {
        int64_t value = 0;
        if (entry.kind() == plat::Value::Kind::Int) {
            value = entry.toInt();
        } else if (entry.kind() == plat::Value::Kind::Double) {
            double number = entry.toDouble();
            if (!(number >= 0 && number <= 9.0e15) || number != std::floor(number)) return false;
            value = static_cast<int64_t>(number);
        } else {
            return false;
        }
        if (value < before) return false;
        before = value;
    }
    return before >= 1;
}

// ---- Drawing -----------------------------------------------------------------------------

CMKDocEngineBuilder::PixelBuffer CMKEPubPage::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                              int64_t* width, int64_t* height) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data) return nullptr;
    CMKLock::RenderHold render;
    if (!book_) return nullptr;
    CMKLock::EPUBHold epub;
    const int64_t number = data->nPageNumber();
    if (!isChapterParsedLocked(number)) setParsedChapterLocked(number, data->rcPage().size);
    IEPKChapter* chapter = chapterOf(number);
    int32_t page = EPubPositionsKitPage(data->nPageNumberOfChapter());
    __EKPAGELOCATION location;
    IEPKPage* handle = chapter && page ? chapter->GetPageByNumber(page, &location) : nullptr;
    if (!handle) {
        // A chapter the book cannot show has one page: its notice.
        if (chapter && page == 1 && location.result != 0)
            return drawPageLocked(nullptr, troubleOfCode(location.result), *data, width, height);
        return nullptr;
    }
    CMKDocEngineBuilder::PixelBuffer pixels = drawPageLocked(handle, ChapterTrouble::kNone, *data, width, height);
    chapter->ReleasePage(handle);
    return pixels;
}

CMKDocEngineBuilder::PixelBuffer CMKEPubPage::drawPageLocked(IEPKPage* page, ChapterTrouble trouble,
                                                            CMKEPubDocPageData& pageData, int64_t* width,
                                                            int64_t* height) {
    const plat::Size size = pageData.rcPage().size;
    if (!(size.width > 0 && size.width <= CMKBitMap::kMaxSide && size.height > 0 &&
          size.height <= CMKBitMap::kMaxSide))
        return nullptr;
    __DK_BOX box{};
    int64_t pixelsWide = 0, pixelsHigh = 0;
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(size, &box, &pixelsWide, &pixelsHigh, 3);
    if (width) *width = pixelsWide;
    if (height) *height = pixelsHigh;
    setLayoutParamLocked(box, dScale());
    pageData.setDDocZoomScale(dScale());
    if (pixelsWide < 1 || pixelsHigh < 1 || pixelsWide > CMKBitMap::kMaxSide || pixelsHigh > CMKBitMap::kMaxSide)
        return nullptr;

    auto setting = CMKSettingData::sharedSetting();
    const double dpi = setting->appDPI() >= 1 ? static_cast<double>(setting->appDPI()) : 96.0;
    EKRenderRequest request;
    request.deviceKind = kEPubPositionsBitmapOutput;
    request.area.right = pixel2MMWithAppDPI(box.x1 - box.x0, dpi);
    request.area.bottom = pixel2MMWithAppDPI(box.y1 - box.y0, dpi);
    request.flags = kEPubPositionsRenderFlags;
    const std::optional<plat::Color> background = setting->backgroundColor();
    const size_t bytes = static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * 4;

    // The shared bitmap is grown, painted, drawn into and copied out under
    // one hold, so that no other page lands in it meanwhile.
    CMKBitMap::Hold hold;
    if (!CMKBitMap::reSizeMap(plat::Size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)}))
        return nullptr;
    uint8_t* pixels = CMKDocEngineBuilder::getPageImageByte();
    if (!pixels) return nullptr;
    CMKDocEngineBuilder::setEnvironmentBackgroundImageData(&pixels, pixelsWide, pixelsHigh, static_cast<int64_t>(bytes),
                                                           background ? &*background : nullptr,
                                                           setting->backgroundImage(), setting->bStretch());
    if (page) {
        __DK_BITMAPBUFFER_DEV device;
        CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, pixelsWide, pixelsHigh, true);
        if (!device.pbyBuffer) return nullptr;
        request.device = &device;
        const int result = page->Render(&request);
        if (result != 0 && result != kEPubPositionsRenderPartial) return nullptr;
    } else {
        drawNoticeLocked(trouble, pixels, pixelsWide, pixelsHigh, box);
    }
    CMKDocEngineBuilder::PixelBuffer copy(new (std::nothrow) uint8_t[bytes]);
    if (copy) std::memcpy(copy.get(), pixels, bytes);
    return copy;
}

std::shared_ptr<const plat::Image> CMKEPubPage::getPageImage(const PageData& pageData) {
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::PixelBuffer pixels = getPageImageBytesToWidthToHeight(pageData, &width, &height);
    CMKLock::RenderHold render;
    if (!pixels) return nullptr;
    return CMKDocEngineBuilder::createImageByARGBDataWidthHeight(std::move(pixels), width, height);
}

// ---- Neighbouring pages ------------------------------------------------------------------

bool CMKEPubPage::canPageNext(const PageData& pageData) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data) return false;
    CMKLock::EPUBHold hold;
    return canPageNextLocked(data->nPageNumber(), data->nPageNumberOfChapter());
}

bool CMKEPubPage::canPageNextLocked(int64_t chapter, int64_t page) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return false;
    int32_t next = page < std::numeric_limits<int64_t>::max() ? EPubPositionsKitPage(page + 1) : 0;
    if (IEPKPage* handle = next ? found->GetPageByNumber(next, nullptr) : nullptr) {
        found->ReleasePage(handle);
        return true;
    }
    return chapter + 1 <= nTotalNumber();
}

bool CMKEPubPage::canPagePrevious(const PageData& pageData) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data) return false;
    CMKLock::EPUBHold hold;
    return canPagePreviousLocked(data->nPageNumber(), data->nPageNumberOfChapter());
}

bool CMKEPubPage::canPagePreviousLocked(int64_t chapter, int64_t page) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return false;
    if (page - 1 < 1) return chapter - 1 >= 1;
    int32_t previous = EPubPositionsKitPage(page - 1);
    IEPKPage* handle = previous ? found->GetPageByNumber(previous, nullptr) : nullptr;
    if (!handle) return false;
    found->ReleasePage(handle);
    return true;
}

CMKEPubPage::PageData CMKEPubPage::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    if (!dynamic_cast<CMKEPubDocPageData*>(pageData.get())) return nullptr;
    CMKLock::EPUBHold hold;
    return neighbourLocked(pageData, action);
}

CMKEPubPage::PageData CMKEPubPage::neighbourLocked(const PageData& pageData, int32_t action) {
    const auto& data = static_cast<const CMKEPubDocPageData&>(*pageData);
    const int64_t chapter = data.nPageNumber(), page = data.nPageNumberOfChapter();
    applyLayoutLocked(data.rcPage().size);
    // The page of a chapter with the place the kit reports for it, given
    // back at once; the answer names chapter and page.
    auto answer = [&](int64_t number, int64_t pageNumber, const __EKFLOWPOSITION& position) -> PageData {
        auto made = EPubPositionsCopy(data);
        made->setNPageNumber(number);
        made->setNPageNumberOfChapter(pageNumber);
        made->setFlowPos(position);
        return made;
    };
    __EKPAGELOCATION location;
    switch (action) {
        case 0: {  // previous: in the chapter, else the last page of the one before
            if (page - 1 >= 1) {
                IEPKChapter* found = chapterOf(chapter);
                if (!found) return nullptr;
                int32_t previous = EPubPositionsKitPage(page - 1);
                if (IEPKPage* handle = previous ? found->GetPageByNumber(previous, &location) : nullptr) {
                    found->ReleasePage(handle);
                    return answer(chapter, page - 1, location.position);
                }
            }
            IEPKChapter* before = chapter - 1 >= 1 ? chapterOf(chapter - 1) : nullptr;
            if (!before) return nullptr;
            location = __EKPAGELOCATION();
            IEPKPage* last = before->GetPageByNumber(-1, &location);
            if (!last) {
                // A chapter the book cannot show is its one notice page.
                if (chapterTroubleLocked(chapter - 1) != ChapterTrouble::kNone)
                    return answer(chapter - 1, 1, __EKFLOWPOSITION());
                return nullptr;
            }
            before->ReleasePage(last);
            return answer(chapter - 1, location.pageCount, location.position);
        }
        case 1: {  // next: in the chapter, else the first page of the one after
            IEPKChapter* found = chapterOf(chapter);
            if (!found) return nullptr;
            int32_t next = page < std::numeric_limits<int64_t>::max() ? EPubPositionsKitPage(page + 1) : 0;
            if (IEPKPage* handle = next ? found->GetPageByNumber(next, &location) : nullptr) {
                found->ReleasePage(handle);
                return answer(chapter, page + 1, location.position);
            }
            IEPKChapter* after = chapter + 1 <= nTotalNumber() ? chapterOf(chapter + 1) : nullptr;
            if (!after) return nullptr;
            location = __EKPAGELOCATION();
            IEPKPage* first = after->GetPageByNumber(1, &location);
            // A chapter the book cannot show is its one notice page.
            if (!first) return location.result != 0 ? answer(chapter + 1, 1, __EKFLOWPOSITION()) : nullptr;
            after->ReleasePage(first);
            return answer(chapter + 1, 1, location.position);
        }
        case 2: {  // the page that now holds the position
            IEPKChapter* found = chapterOf(chapter);
            if (!found) return nullptr;
            IEPKPage* handle = found->GetPageByPosition(data.flowPos(), &location);
            if (!handle) {
                if (chapterTroubleLocked(chapter) != ChapterTrouble::kNone)
                    return answer(chapter, 1, __EKFLOWPOSITION());
                return nullptr;
            }
            found->ReleasePage(handle);
            return answer(chapter, location.pageNumber, location.position);
        }
        default:
            return nullptr;
    }
}

// ---- The position dictionary -------------------------------------------------------------

void CMKEPubPage::getDocPageDatafromWithPosition(const PageData& pageData,
                                                 const std::shared_ptr<plat::Dict>& position) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data || !position) return;
    CMKLock::EPUBHold hold;
    positionToPageDataLocked(*data, *position);
}

void CMKEPubPage::positionToPageDataLocked(CMKEPubDocPageData& pageData, const plat::Dict& position) {
    const bool hasChapter = position.has(kCMKPosChapter), hasPage = position.has(kCMKPosPage);
    const bool hasFlow = position.has(kCMKPosPara) && position.has(kCMKPosElem);
    int64_t chapter = position.get(kCMKPosChapter).toInt(1);
    const int64_t page = position.get(kCMKPosPage).toInt(1);
    const float percent = static_cast<float>(percentOfDictionary(position));
    const plat::Size size = pageData.rcPage().size;
    applyLayoutLocked(size);

    enum class Mode { Flow, Anchor, Percent, Page } mode;
    if (percent == 0)
        mode = hasFlow ? Mode::Flow : Mode::Anchor;
    else if ((!hasChapter && !hasPage) || percent == 1.0f)
        mode = Mode::Percent;
    else
        mode = hasFlow ? Mode::Flow : Mode::Page;

    __EKFLOWPOSITION place;
    if (mode == Mode::Flow) {
        place.lMainIndex = EPubPositionsIndex(position.get(kCMKPosPara).toInt());
        place.lSubIndex = EPubPositionsIndex(position.get(kCMKPosElem).toInt());
        // Without a chapter, "page" names it (as a written position does).
        if (!hasChapter) chapter = page;
    } else if (mode == Mode::Anchor) {
        if (!position.has(kCMKPosTag)) pageData.setNPageNumberOfChapter(1);
    } else if (mode == Mode::Percent) {
        chapter = getChapterOfPercent(percent);
        const double start = chapter == 1 ? 0.0 : percentBeforeChapterLocked(chapter, size);
        const double share = getSizePercentOfChapter(chapter);
        // A chapter without a share has no inside: its start.
        const double inside = share > 0 ? std::clamp((percent - start) / share, 0.0, 1.0) : 0.0;
        place = flowOfChapterLocked(chapter, inside);
    }

    IEPKChapter* found = chapterOf(chapter);
    // A chapter the book does not have leaves the page data as it is.
    if (!found) return;
    __EKPAGELOCATION location;
    IEPKPage* handle = nullptr;
    if (mode == Mode::Anchor) {
        const std::wstring tag = EPubPositionsWide(position.get(kCMKPosTag).toStr());
        handle = found->GetPageByAnchor(tag.c_str(), &location);
        // The page is named by its start, as a turn names it: the anchor's
        // own place may lie before it (a paragraph's start, ahead of its
        // first line on this page), where a new layout would find the page
        // before.
        __EKPAGELOCATION start;
        start.position = location.position;  // kept when the kit records no start
        IEPKPage* same = handle ? found->GetPageByNumber(location.pageNumber, &start) : nullptr;
        if (same) {
            found->ReleasePage(same);
            location.position = start.position;
        }
    } else if (mode == Mode::Page) {
        const int32_t kitPage = EPubPositionsKitPage(page);
        handle = kitPage ? found->GetPageByNumber(kitPage, &location) : nullptr;
        if (handle) location.pageNumber = kitPage;
    } else {
        handle = found->GetPageByPosition(place, &location);
    }
    if (handle) {
        found->ReleasePage(handle);
        pageData.setNPageNumberOfChapter(location.pageNumber);
        pageData.setFlowPos(location.position);
    } else if (chapterTroubleLocked(chapter) != ChapterTrouble::kNone) {
        // A chapter the book cannot show: its one notice page.
        pageData.setNPageNumberOfChapter(1);
        pageData.setFlowPos(__EKFLOWPOSITION());
    }
    pageData.setNPageNumber(chapter);
}

bool CMKEPubPage::getPositionfromDataToPosition(const PageData& pageData,
                                                const std::shared_ptr<plat::Dict>& position) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (nTotalNumber() < 1 || !data || !position) return false;
    const int64_t chapter = data->nPageNumber(), page = data->nPageNumberOfChapter();
    int64_t total = 0, current = 0;
    double percent = 0;
    std::shared_ptr<plat::Array> info = usablePagesBreakInfo();
    if (info && chapter >= 1 && chapter <= nTotalNumber()) {
        // Page numbers of the whole book, kept within it.
        auto entry = [&](int64_t index) { return info->at(static_cast<size_t>(index)).toInt(); };
        total = entry(nTotalNumber() - 1);
        const int64_t before = chapter == 1 ? 0 : entry(chapter - 2);
        current = std::clamp<int64_t>(std::min(page, total) + before, 1, total);
        const double fraction = static_cast<double>(current) / static_cast<double>(total);
        if (chapter == 1)
            percent = current == 1 ? 0.0 : fraction;
        else if (chapter == nTotalNumber())
            percent = current == entry(chapter - 1) ? 1.0 : fraction;
        else
            percent = fraction;
    } else if (!canPagePrevious(pageData)) {
        percent = 0;
    } else if (!canPageNext(pageData)) {
        percent = 1;
    } else {
        const double share = getSizePercentOfChapter(chapter);
        CMKLock::EPUBHold hold;
        percent = percentOfPageLocked(chapter, page, share, data->rcPage().size);
    }
    position->set(kCMKPosPara, static_cast<int64_t>(data->flowPos().lMainIndex));
    position->set(kCMKPosElem, static_cast<int64_t>(data->flowPos().lSubIndex));
    position->set(kCMKPosTotalNumber, total);
    position->set(kCMKPosCurrentPageNumber, current);
    position->set(kCMKPosPercent, static_cast<double>(static_cast<float>(percent)));
    position->set(kCMKPosPage, chapter);
    return true;
}
