// The EPUB reflow strategy's search and selection: the book searched one
// page a step through the search dictionary, and the reading view's
// selections answered by the select page. Every step that may parse, lay
// out or release a chapter runs under the SDK's EPUB lock, held for one page
// at a time.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "support/CMKLock.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubPage.h"
#include "engines/epub/CMKEPubSelectPage.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "epub/book/EPKBook.h"
#include "epub/render/EPKPage.h"

namespace {

// Characters of context on either side of a hit.
constexpr int32_t kEPubTextContext = 20;
constexpr char16_t kEPubTextEllipsis[] = u"...";

plat::Str EPubTextDecimal(int64_t value) { return plat::str::fromUtf8(std::to_string(value)); }

// A number with two decimals, written without the C library's locale.
plat::Str EPubTextTwoDecimals(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return plat::str::fromUtf8("0.00");
    return plat::str::fromUtf8(std::string(buffer, end));
}

int32_t EPubTextKitNumber(int64_t value) {
    return value >= 1 && value <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(value) : 0;
}

}  // namespace

plat::Size CMKEPubPage::pageMillimetresOfSize(plat::Size pageSize) {
    __DK_BOX box{};
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(pageSize, &box, nullptr, nullptr, 3);
    const int64_t dpi = CMKSettingData::sharedSetting()->appDPI();
    const double resolution = dpi >= 1 ? static_cast<double>(dpi) : 96.0;
    return {pixel2MMWithAppDPI(box.x1 - box.x0, resolution), pixel2MMWithAppDPI(box.y1 - box.y0, resolution)};
}

// ---- Search ------------------------------------------------------------------------------

void CMKEPubPage::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    if (!search) return;
    const int64_t c = search->has(kCMKPosChapter) ? search->get(kCMKPosChapter).toInt(1) : 1;
    const plat::Str title = search->has(kCMKSearchTitle) ? search->get(kCMKSearchTitle).toStr() : plat::Str();
    // Nothing to look for, or nowhere to look, ends the search: the search
    // screen repeats the step until it ends.
    if (!book_ || title.empty() || c < 1 || c > nTotalNumber() || !chapterOf(c)) {
        search->set(kCMKSearchIsEnd, true);
        return;
    }
    int64_t k = 1;
    if (search->has(kCMKPosPage))
        k = search->get(kCMKPosPage).toInt(1);
    else
        search->set(kCMKPosPage, int64_t{1});

    // The chapter's title comes from the engine's table of contents, outside
    // the EPUB lock.
    std::optional<plat::Str> catalog = docEngineDelegate() ? docEngineDelegate()->getCatalogTextByNumber(c) : std::nullopt;
    const plat::Size pageSize = CMKSettingData::sharedSetting()->pageSize();

    CMKLock::EPUBHold hold;
    IEPKChapter* chapter = chapterOf(c);
    if (!chapter) {
        search->set(kCMKSearchIsEnd, true);
        return;
    }
    const bool wasParsed = isChapterParsedLocked(c);
    auto results = plat::Array::make();
    // The next chapter's first page, or the end; the step reports no hits,
    // so that those of the step before are not taken twice.
    const auto passChapter = [&] {
        if (c + 1 <= nTotalNumber()) {
            search->set(kCMKPosChapter, c + 1);
            search->set(kCMKPosPage, int64_t{1});
        } else {
            search->set(kCMKSearchIsEnd, true);
        }
        search->set(kCMKSearchResultsArray, results);
    };
    // A chapter whose text cannot hold the title is passed in one step,
    // without laying it out: its pages would all have been searched without
    // a hit.
    if (k == 1 && !chapterMayHoldLocked(chapter, title)) {
        passChapter();
        return;
    }
    applyLayoutLocked(pageSize);
    const int32_t kitPage = EPubTextKitNumber(k);
    IEPKPage* page = kitPage ? chapter->GetPageByNumber(kitPage, nullptr) : nullptr;
    if (!page) {
        // A page the chapter does not have moves the search on.
        passChapter();
        return;
    }

    const plat::Size millimetres = pageMillimetresOfSize(pageSize);
    const double m = pageSize.width > 0 && pageSize.height > 0
                         ? std::min(millimetres.width / pageSize.width, millimetres.height / pageSize.height)
                         : 0;
    wchar_t* text = CMKDocEngineBuilder::NSStringToWCharArray(title);
    EKSearchQuery query;
    query.text = text;
    query.contextLength = kEPubTextContext;
    const EKSearchResult* hits = nullptr;
    int32_t count = 0;
    const int answer = page->FindText(&query, &hits, &count);
    const double share = getSizePercentOfChapter(c);
    if (answer == kEPKFindFound && count > 0 && hits && m > 0 && std::isfinite(m)) {
        const plat::Str percent = EPubTextTwoDecimals(100.0 * percentOfPageLocked(c, k, share, pageSize));
        for (int32_t i = 0; i < count; ++i) {
            const EKSearchResult& hit = hits[i];
            auto result = plat::Dict::make();
            auto rects = plat::Array::make();
            for (int32_t j = 0; hit.rects && j < hit.rectCount; ++j) {
                const __DK_BOX& b = hit.rects[j];
                rects->push(plat::Rect(b.x0 / m, b.y0 / m, (b.x1 - b.x0) / m, (b.y1 - b.y0) / m));
            }
            result->set(kCMKResultRects, rects);
            if (catalog) result->set(kCMKPosCatalogInfo, *catalog);
            plat::Str context = CMKDocEngineBuilder::WCharArrayToNSString(hit.contextText).value_or(plat::Str());
            // The kit counts characters; the dictionary counts UTF-16 units.
            const int64_t characters = static_cast<int64_t>(plat::str::kitIndex(context, context.size()));
            const int64_t start = std::max<int64_t>(hit.matchStart, 0), length = std::max<int64_t>(hit.matchLength, 0);
            size_t begin = plat::str::utf16Index(context, static_cast<size_t>(start));
            size_t end = plat::str::utf16Index(context, static_cast<size_t>(start + length));
            // "..." where the context was cut: before a hit that begins a
            // full context in, after one followed by exactly a full context.
            if (start == kEPubTextContext) {
                context.insert(0, kEPubTextEllipsis);
                begin += 3;
                end += 3;
            }
            if (characters - length - start == kEPubTextContext) context += kEPubTextEllipsis;
            result->set(kCMKResultContentText, context);
            result->set(kCMKResultMatchBegin, static_cast<int64_t>(begin));
            result->set(kCMKResultMatchLength, static_cast<int64_t>(end - begin));
            result->set(kCMKPosPage, EPubTextDecimal(k));
            result->set(kCMKPosChapter, EPubTextDecimal(c));
            result->set(kCMKPosPercent, percent);
            results->push(result);
        }
    }
    CMKDocEngineBuilder::deleteWChar(text);

    // The next page, or the next chapter after the last page of this one.
    __EKPAGELOCATION location;
    IEPKPage* next = k < std::numeric_limits<int32_t>::max() ? chapter->GetPageByNumber(kitPage + 1, &location) : nullptr;
    if (next) {
        search->set(kCMKPosPage, k + 1);
    } else if (k == location.pageCount) {
        chapter->ReleasePage(page);
        page = nullptr;
        // A chapter that only the search parsed goes with its pages.
        if (!wasParsed) chapter->Release(false);
        if (c + 1 > nTotalNumber()) {
            search->set(kCMKSearchIsEnd, true);
        } else {
            search->set(kCMKPosChapter, c + 1);
            search->set(kCMKPosPage, int64_t{1});
        }
    } else {
        search->set(kCMKPosPage, k + 1);
    }
    search->set(kCMKSearchResultsArray, results);
    if (next) chapter->ReleasePage(next);
    if (page) chapter->ReleasePage(page);
}

bool CMKEPubPage::chapterMayHoldLocked(IEPKChapter* chapter, const plat::Str& title) {
    if (!textCheckBeforeSearch_) return true;
    wchar_t* text = CMKDocEngineBuilder::NSStringToWCharArray(title);
    bool may = true;
    chapter->MayFindText(text, &may);
    CMKDocEngineBuilder::deleteWChar(text);
    return may;
}

// ---- Selection ---------------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKEPubPage::selectOnPage(const PageData& pageData, SelectKind kind,
                                                             plat::Point a, plat::Point b, plat::Point* start,
                                                             plat::Point* end) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data || !book_) return nullptr;
    CMKLock::EPUBHold hold;
    const int64_t c = data->nPageNumber(), k = data->nPageNumberOfChapter();
    const plat::Rect view = data->rcPage();
    IEPKChapter* chapter = laidOutChapterLocked(*data);
    const int32_t kitPage = EPubTextKitNumber(k);
    __EKPAGELOCATION location;
    IEPKPage* page = chapter && kitPage ? chapter->GetPageByNumber(kitPage, &location) : nullptr;
    if (!page) return nullptr;
    const plat::Size millimetres = pageMillimetresOfSize(view.size);
    const plat::Rect pageRect(0, 0, millimetres.width, millimetres.height);
    CMKEPubSelectPage select(book_, c);
    std::shared_ptr<CMKPageTextObject> answer;
    switch (kind) {
    case SelectKind::Between: {
        plat::Point unusedStart, unusedEnd;
        answer = select.hitTestByLine(k, pageRect, view, a, b, &unusedStart, &unusedEnd);
        break;
    }
    case SelectKind::Word:
        answer = select.getWordByPointFixed(k, pageRect, view, a, start, end);
        break;
    case SelectKind::All:
        answer = select.getSelectAll(k, pageRect, view, start, end);
        break;
    }
    chapter->ReleasePage(page);
    return answer;
}

IEPKChapter* CMKEPubPage::laidOutChapterLocked(const CMKEPubDocPageData& pageData) {
    const plat::Size size = pageData.rcPage().size;
    applyLayoutLocked(size);
    if (!isChapterParsedLocked(pageData.nPageNumber())) setParsedChapterLocked(pageData.nPageNumber(), size);
    return chapterOf(pageData.nPageNumber());
}

std::shared_ptr<plat::Dict> CMKEPubPage::linkAtPoint(const PageData& pageData, plat::Point point) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data || !book_) return nullptr;
    CMKLock::EPUBHold hold;
    const int64_t c = data->nPageNumber(), k = data->nPageNumberOfChapter();
    const plat::Rect view = data->rcPage();
    if (!laidOutChapterLocked(*data) || !EPubTextKitNumber(k)) return nullptr;
    const plat::Size millimetres = pageMillimetresOfSize(view.size);
    CMKEPubSelectPage select(book_, c);
    CMKEPubSelectPage::Link link = select.getLinkPageRectCurrentViewRectAtPoint(
        k, plat::Rect(0, 0, millimetres.width, millimetres.height), view, point);
    // A fragment alone names no document, so the kit finds no chapter for
    // it: it is a place in the page's own chapter.
    if (link.kind == CMKEPubSelectPage::Link::kOutside && !link.address.empty() && link.address[0] == u'#') {
        link.kind = CMKEPubSelectPage::Link::kInBook;
        link.chapter = c;
        link.anchor = link.address.substr(1);
    }
    auto answer = plat::Dict::make();
    if (link.kind == CMKEPubSelectPage::Link::kInBook) {
        if (link.chapter < 1 || link.chapter > nTotalNumber()) return nullptr;
        answer->set(kCMKHitType, kCMKHitLinkInBook);
        answer->set(kCMKPosChapter, link.chapter);
        if (!link.anchor.empty()) answer->set(kCMKPosTag, link.anchor);
    } else if (link.kind == CMKEPubSelectPage::Link::kOutside) {
        answer->set(kCMKHitType, kCMKHitLinkOutside);
        answer->set(kCMKHitLink, link.address);
    } else {
        return nullptr;
    }
    return answer;
}

std::shared_ptr<CMKPageTextObject> CMKEPubPage::hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                             plat::Point start, plat::Point end) {
    return selectOnPage(pageData, SelectKind::Between, start, end, nullptr, nullptr);
}

std::shared_ptr<CMKPageTextObject> CMKEPubPage::selectTextFromPageStartToEnd(const PageData& pageData,
                                                                              plat::Point end) {
    return selectOnPage(pageData, SelectKind::Between, plat::Point{0, 0}, end, nullptr, nullptr);
}

std::shared_ptr<CMKPageTextObject> CMKEPubPage::selectTextToPageEndFromStart(const PageData& pageData,
                                                                              plat::Point start) {
    if (!pageData) return nullptr;
    const plat::Rect view = pageData->rcPage();
    const plat::Point corner{view.origin.x + view.size.width, view.origin.y + view.size.height};
    return selectOnPage(pageData, SelectKind::Between, start, corner, nullptr, nullptr);
}

std::shared_ptr<CMKPageTextObject> CMKEPubPage::getWordByPoint(const PageData& pageData, plat::Point point,
                                                               plat::Point* start, plat::Point* end, bool selectAll) {
    return selectOnPage(pageData, selectAll ? SelectKind::All : SelectKind::Word, point, point, start, end);
}
