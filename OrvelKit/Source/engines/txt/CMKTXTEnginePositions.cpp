// The plain-text engine's page-break list, computed on its caller's thread
// with a renderer of its own, and the positions (byte offsets) it turns into
// page numbers, reading percent and chapter titles and back.
#include <algorithm>
#include <cmath>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTEngine.h"
#include "engines/txt/CMKTXTFlow.h"
#include "engines/txt/CMKTXTPage.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "reflow/BlockLayout.h"

namespace {

// The run stops when this many pages in a row start at one offset.
constexpr int32_t kTxtMaxRepeats = 100;
// Characters of a page's text that a bookmark title is taken from.
constexpr size_t kTxtBookmarkChars = 20;

// U+3000 is the full-width space that Chinese and Japanese text often indents with, so an indent
// of that kind counts as blank here too.
bool TxtIsTitleBlank(char16_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == 0x3000; }

// Wraps one status code in a list, so it can go to savePagesBreakInfo through the same parameter
// that otherwise carries page offsets.
std::shared_ptr<plat::Array> TxtMarker(int64_t status) {
    auto list = plat::Array::make();
    list->push(status);
    return list;
}

}  // namespace

// ---- The page-break run --------------------------------------------------------------------

std::shared_ptr<plat::Array> CMKTXTEngine::usablePagesBreakInfo() {
    // Null means "no list to page by": callers then work from byte offsets, or return null
    // themselves. A first item of -1 marks a list that holds no offsets.
    auto list = CMKSettingData::sharedSetting()->pagesBreakInfo();
    if (!list || list->empty() || list->at(0).toInt() == -1) return nullptr;
    return list;
}

void CMKTXTEngine::cancelProcessPagesBreak() {
    // A pre-opened book runs no page breaks; the settings are the reader's.
    if (isPreOpenBook()) return;
    // The loop in getPagesBreak tests this switch before each page, so a running run stops between
    // two pages, not inside one. With the list dropped as well, usablePagesBreakInfo returns null
    // and percentages come from byte offsets.
    auto setting = CMKSettingData::sharedSetting();
    setting->setBEnablePagesBreak(false);
    setting->setPagesBreakInfo(nullptr);
}

// Lays the book out page by page from the given page's current offset and records where each page
// starts. The page passed in is moved along with the run, so it ends up holding the last offsets
// reached.
void CMKTXTEngine::getPagesBreak(const PageData& pageData) {
    // Counted as background work, so a close waits for the run to end and a
    // run asked for after the close began does nothing.
    BackgroundWork work(*this);
    if (!work.entered()) return;
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    IXEKTextRenderer* renderer = nullptr;
    ISimpleBlockProcessor* processor = nullptr;
    std::shared_ptr<CMKTXTFlow> flow;
    plat::Str path = plat::str::fromUtf8(_filePathUtf8);
    if (!page || _filePathUtf8.empty() || openBookfromPath(path, &processor, &renderer, &flow) != kOpenDone ||
        !renderer || !processor || !flow) {
        // The guard that releases the renderer is not set up yet at this point, so an opening that
        // made a renderer but failed otherwise has to release it by hand.
        if (renderer) DruxKitReleaseTextRenderer(renderer);
        setEGeneratePageBreak(kPagesBreakDone);
        return;
    }
    // From here on the renderer is released on each way out, including the early returns for a
    // break list that already exists and for a missing listener.
    struct ReleaseRenderer {
        IXEKTextRenderer* renderer;
        ~ReleaseRenderer() { DruxKitReleaseTextRenderer(renderer); }
    } release{renderer};

    auto listener = delegate();
    // Read once, so that the question whether breaks exist and the layout of the whole run use one
    // and the same scale, even if flowScale_ changes meanwhile.
    double scale = flowScale_.load();
    if (listener && listener->isPageBreakExists(scale)) {
        setEGeneratePageBreak(kPagesBreakDone);
        listener->savePagesBreakInfo(TxtMarker(kPagesBreakExist));
        return;
    }

    // Font, spacing, alignment and indent all shift where a page ends. They are set before the
    // first page is laid out, because the offsets only fit pages laid out with the same settings.
    auto setting = CMKSettingData::sharedSetting();
    flow->setDScale(scale);
    processor->SetFontSize(dFontSize);
    setDefaultFontPathWithProcessorWithTextRenderer(setting->defaultGBFontFileName(),
                                                    setting->defaultGBFontFilePath(), processor, renderer);
    setHyphenationLanguageWithProcesser(setting->nHyphenationLanguage(), processor);
    setAlignTypeWithProcesser(setting->textAlign(), processor);
    processor->SetLineGap(setting->lineSpace());
    processor->SetParagraphSpacing(setting->paraSpace());
    setBlanklineStrategyWithProcesser(setting->blanklineStrategy(), processor);
    setFirstLineIndentWithProcesser(setting->firstLineIndent(), processor);

    auto list = plat::Array::make();
    if (listener) listener->startingProcessPages();
    setEGeneratePageBreak(kPagesBreakNotStarted);
    int32_t repeats = 0;
    int64_t last = 0;
    bool anyText = false;
    CMKTXTWindow window;
    int64_t current = page->currentOffset();
    while (current < _totalFileLength && setting->bEnablePagesBreak()) {
        setEGeneratePageBreak(kPagesBreakRunning);
        // `last` begins at 0, so a first page that starts at offset 0 already counts as one
        // repeat; the next page with a different start sets the count back to 0.
        if (repeats == kTxtMaxRepeats) break;
        auto fraction = static_cast<float>(static_cast<double>(current) / static_cast<double>(_totalFileLength));
        // Bytes before _fileStartPos are not laid out: with a start position of 3, a run from
        // offset 0 records its first page at 3.
        int64_t start = std::max(current, _fileStartPos);
        int64_t end = start;
        bool showsText = false;
        // The run needs where each page ends, not its records.
        if (!layoutPageFrom(processor, page->rcPage(), start, &end, nullptr, &showsText, &window)) break;
        anyText = anyText || showsText;
        page->setStartOffset(start);
        page->setCurrentOffset(end);
        current = end;
        if (start == last) {
            ++repeats;
        } else {
            repeats = 0;
            last = start;
        }
        // Offsets go in page by page, in rising order as the run advances; queryIndexValue relies
        // on that order for its binary search.
        list->push(start);
        if (listener) listener->processingPages(fraction);
    }
    setEGeneratePageBreak(kPagesBreakDone);
    if (!listener) return;
    // Tested first, because the list of a run that was switched off may stop partway through the
    // book and must not be saved as the full set of pages.
    if (!setting->bEnablePagesBreak())
        listener->savePagesBreakInfo(TxtMarker(kPagesBreakSwitchedOff));
    else if (repeats == kTxtMaxRepeats || (!list->empty() && !anyText))
        // No progress, or pages without any text that decoded: the book
        // cannot be paged into text.
        listener->savePagesBreakInfo(TxtMarker(kPagesBreakTextStatus));
    else
        listener->savePagesBreakInfo(list);
}

// Finds the last entry that is not greater than the offset. With breaks 0, 500 and 900, offset 499
// gives 0, 500 gives 1 and 950 gives 2. The result is -1 for an empty list or an offset before the
// first entry, so callers must check before indexing.
int64_t CMKTXTEngine::queryIndexValue(const std::shared_ptr<plat::Array>& list, int64_t offset) {
    if (!list || list->empty()) return -1;
    const auto& items = list->items();
    auto at = std::upper_bound(items.begin(), items.end(), offset,
                               [](int64_t value, const plat::Value& entry) { return value < entry.toInt(); });
    return static_cast<int64_t>(at - items.begin()) - 1;
}

// ---- Positions -----------------------------------------------------------------------------

double CMKTXTEngine::getPercentForPosition(int64_t offset) const {
    if (_totalFileLength == 0) return 0;
    // The quotient is narrowed to float before it is returned as double, so it has float precision
    // only. An offset equal to the file length still gives exactly 1, which callers compare
    // against.
    return static_cast<float>(static_cast<double>(offset) / static_cast<double>(_totalFileLength));
}

double CMKTXTEngine::getReadingPercent(const PageData& pageData) const {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    // Uses the current offset, which the page-break run sets to the end of a laid-out page, so the
    // percentage counts the page being shown as read.
    return page ? getPercentForPosition(page->currentOffset()) : 0;
}

// Describes a page as a position record. On false the dictionary is left untouched.
bool CMKTXTEngine::getPositionfromDataToPosition(const PageData& pageData,
                                                 const std::shared_ptr<plat::Dict>& position) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    if (_totalFileLength == 0 || !page || !position) return false;
    double percent;
    if (auto list = usablePagesBreakInfo()) {
        int64_t index = queryIndexValue(list, page->startOffset());
        auto count = static_cast<int64_t>(list->size());
        // The first page reads 0 and the last 1, with index / count between them: four pages give
        // 0, 0.25, 0.5 and 1. A list of a single page reads 0.
        percent = index <= 0 ? 0.0 : index == count - 1 ? 1.0 : static_cast<double>(index) / static_cast<double>(count);
        position->set(kCMKPosCurrentPageNumber, index + 1);
        position->set(kCMKPosTotalNumber, count);
    } else if (page->currentOffset() == _totalFileLength) {
        percent = 1;
    } else if (page->startOffset() == 0) {
        percent = 0;
    } else {
        percent = getPercentForPosition(page->currentOffset());
    }
    if (currentStrategy_) position->set(kCMKPosFlowScale, currentStrategy_->dScale());
    // This key holds a byte offset here, not a page number; the page number has its own key above.
    position->set(kCMKPosPage, page->startOffset());
    position->set(kCMKPosPercent, percent);
    // The chapter is looked up at the book's edges when the percentage is 0 or 1, and at the
    // page's start otherwise. Offset 1 stands for the start of the book, as it does in the other
    // position methods.
    int64_t at = percent == 0 ? 1 : percent == 1 ? _totalFileLength : page->startOffset();
    if (auto title = getCatalogTextByPageIndex(at)) position->set(kCMKPosCatalogInfo, *title);
    return true;
}

bool CMKTXTEngine::getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) {
    if (_totalFileLength == 0 || !position) return false;
    double scaled = fraction * static_cast<double>(_totalFileLength);
    // For a length of 1000, 0.25 gives 250, 1.5 is cut to 1000, and a negative, tiny, infinite or
    // NaN value gives 1. The limit is applied while the value is still a double, since converting
    // one that does not fit int64_t is undefined.
    int64_t offset = std::isfinite(scaled) && scaled >= 1 ? static_cast<int64_t>(std::min(
                                                                 scaled, static_cast<double>(_totalFileLength)))
                                                           : 1;
    // A very large length can round up when turned into a double, so the limit is applied again on
    // the integers.
    offset = std::min(offset, _totalFileLength);
    position->set(kCMKPosPage, offset);
    position->set(kCMKPosPercent, offset == 1 ? 0.0 : getPercentForPosition(offset));
    if (auto title = getCatalogTextByPageIndex(offset)) position->set(kCMKPosCatalogInfo, *title);
    return true;
}

// Changes the meaning of kCMKPosPage in place: on entry it is a page number counted from 1, on
// return the byte offset of that page. Calling it twice on one record would therefore read the
// offset as a page number.
void CMKTXTEngine::getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                            const std::shared_ptr<plat::Dict>& position) {
    if (_totalFileLength == 0 || !position) return;
    std::shared_ptr<plat::Array> list = pagesInfo;
    if (list && (list->empty() || list->at(0).toInt() == -1)) list = nullptr;
    if (!list) {
        // Without usable breaks a page number cannot be resolved, so the record's percentage
        // decides the offset.
        getPosfromPercentToPos(position->get(kCMKPosPercent).toDouble(), position);
        return;
    }
    auto count = static_cast<int64_t>(list->size());
    // Page numbers outside the list are pulled to its ends. With five pages, 3 gives index 2 and
    // percentage 0.4, while 9 gives the last page and percentage 1.
    int64_t pageNumber = std::clamp<int64_t>(position->get(kCMKPosPage).toInt(1), 1, count);
    int64_t index = pageNumber - 1;
    int64_t offset = list->at(static_cast<size_t>(index)).toInt();
    if (offset == 0) offset = 1;
    double percent = index == 0 ? 0.0 : index == count - 1 ? 1.0 : static_cast<double>(index) / static_cast<double>(count);
    position->set(kCMKPosPage, offset);
    position->set(kCMKPosCurrentPageNumber, pageNumber);
    position->set(kCMKPosPercent, percent);
    int64_t at = percent == 0 ? 1 : percent == 1 ? _totalFileLength : offset;
    if (auto title = getCatalogTextByPageIndex(at)) position->set(kCMKPosCatalogInfo, *title);
    position->set(kCMKPosTotalNumber, count);
}

// Moves the page to a stored position, lays it out and copies the result back into the caller's
// page. kCMKPosPage wins over kCMKPosStartOffset, and a record with neither opens the start of the
// book.
void CMKTXTEngine::gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    if (!page || !position || _totalFileLength == 0) return;
    int64_t v = 1;
    if (position->has(kCMKPosPage)) {
        v = position->get(kCMKPosPage).toInt();
        if (v != 0 && v != 1) {
            // A page before the text's start (a damaged record, down to the
            // lowest number) reads as the start below, without overflowing.
            int64_t start = v < _fileStartPos ? 0 : v - _fileStartPos;
            // UTF-16 units are two bytes wide, so an odd offset would split one. With a start
            // position of 2, 1001 becomes 999 and then 998.
            if (CMKTXTCodec::isUTF16(_textCoding) && (v & 1)) start -= 1;
            // A target within the first bytes of the text snaps to its start, so the opening line
            // is not skipped by the step below.
            if (start < _fileStartPos + 20) {
                start = _fileStartPos;
            } else if (!CMKTXTCodec::isUTF16(_textCoding)) {
                start = std::min(start, _totalFileLength);
                // The offset may fall in the middle of a line or of a multi-byte character, so the
                // size of the line data read from there is added to move on past it.
                start += static_cast<int64_t>(readNextLineData(start).size());
                ignoreInvalidChar(&start);
            }
            page->setStartOffset(std::min(start, _totalFileLength));
            page->setCurrentOffset(std::min(start, _totalFileLength));
        }
    } else if (position->has(kCMKPosStartOffset)) {
        v = position->get(kCMKPosStartOffset).toInt();
        if (v != 0) {
            // An offset from this key is only limited to the file; it is not moved to a line or
            // character boundary as above.
            page->setStartOffset(std::clamp<int64_t>(v, 0, _totalFileLength));
            page->setCurrentOffset(std::clamp<int64_t>(v, 0, _totalFileLength));
        }
    }
    page->setNPageNumber(v);
    PageData laid;
    // Both 0 and 1 mean the start of the book, and this replaces offsets set above.
    if (v == 0 || v == 1) {
        page->setStartOffset(0);
        page->setCurrentOffset(0);
        laid = getDocPageDatafromWithAction(page, kActionSame);
    } else if (v == _totalFileLength) {
        // No text follows the end of the file, so the page is asked for backwards from there,
        // which shows the last page.
        page->setStartOffset(_totalFileLength);
        page->setCurrentOffset(_totalFileLength);
        laid = getDocPageDatafromWithAction(page, kActionPrevious);
    } else {
        laid = getDocPageDatafromWithAction(page, kActionSame);
    }
    auto result = std::dynamic_pointer_cast<CMKTXTDocPageData>(laid);
    // If no page could be laid out, the caller's page keeps the offsets set above and its earlier
    // text.
    if (!result) return;
    page->setStartOffset(result->startOffset());
    page->setNPageNumber(result->startOffset());
    page->setCurrentOffset(result->currentOffset());
    page->setPageTextData(result->pageTextData());
}

std::optional<plat::Str> CMKTXTEngine::getBookMarkContentfromPage(const PageData& pageData) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    auto text = page ? std::dynamic_pointer_cast<CMKTXTPage>(page->pageTextData()) : nullptr;
    if (!text || text->pageContent.empty()) return std::nullopt;
    // The notice a page may start with is not the book's text.
    std::u16string_view content(text->pageContent);
    content.remove_prefix(std::min(text->noticeUnits, content.size()));
    // The notice is measured in UTF-16 units but charInfoVec is counted in characters, so its
    // length is converted before it is subtracted from the records.
    const size_t noticeChars = plat::str::kitIndex(text->pageContent, text->pageContent.size() - content.size());
    const size_t records = text->charInfoVec.size() > noticeChars ? text->charInfoVec.size() - noticeChars : 0;
    size_t chars = std::min<size_t>({records, kTxtBookmarkChars});
    size_t units = plat::str::utf16Index(content, chars);
    std::u16string_view head(content.data(), std::min(units, content.size()));
    size_t first = 0;
    while (first < head.size() && TxtIsTitleBlank(head[first])) ++first;
    if (first == head.size()) return std::nullopt;
    // The search starts after the leading blanks, so a page that opens with line breaks still gets
    // a title: "\r\n Chapter 1\r\nIt was" yields "Chapter 1".
    size_t stop = head.find_first_of(u"\r\n", first);
    plat::Str title(head.substr(first, stop == std::u16string_view::npos ? std::u16string_view::npos : stop - first));
    if (title.empty()) return std::nullopt;
    return title;
}

int64_t CMKTXTEngine::getReflowParaIndex(const PageData& pageData) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    return page ? page->startOffset() : 0;
}

// Turns pages by the break list and returns null when there is none. With breaks 0, 500 and 900,
// previous from 500 goes to 0, but from 600, inside a page, to that page's own start at 500. Next
// from 500 goes to 900.
CMKTXTEngine::PageData CMKTXTEngine::getDocPageFromPageBreakWithAction(const PageData& pageData, int32_t action) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    auto list = usablePagesBreakInfo();
    if (!page || !list) return nullptr;
    int64_t e = queryIndexValue(list, page->startOffset());
    auto last = static_cast<int64_t>(list->size()) - 1;
    // The index is clamped, so the -1 for an offset before the first break reads the first entry.
    auto entry = [&](int64_t index) { return list->at(static_cast<size_t>(std::clamp<int64_t>(index, 0, last))).toInt(); };
    int64_t offset;
    if (action == kActionPrevious)
        offset = e > 0 && entry(e) >= page->startOffset() ? entry(e - 1) : entry(e);
    else if (action == kActionSame)
        offset = e > 0 && entry(e) > page->startOffset() ? entry(e - 1) : entry(e);
    else
        offset = e <= 0 || e == last ? page->currentOffset() : entry(e + 1);
    // Works on a copy, so the caller's page keeps its offsets. Whatever the action, the target is
    // now a known page start, and laying out forwards from it gives the page wanted.
    auto from = std::static_pointer_cast<CMKTXTDocPageData>(CMKDocPageData::initWithPageData(*page));
    from->setStartOffset(offset);
    from->setCurrentOffset(offset);
    from->setPageTextData(page->pageTextData());
    return getPageDownPageData(from);
}
