// The EPUB engine: opening and closing the book, forwarding to the reflow
// strategy, positions across the book, the cover and the information.
#include "engines/epub/CMKEPubEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "support/CMKLock.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubCatalog.h"
#include "engines/epub/CMKEPubPage.h"
#include "shared/CMKSettingData.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EpubKit.h"
#include "epub/package/EpubPackage.h"
#include "ui/Draw.h"

namespace {

// A one-element page-break list holding a status.
std::shared_ptr<plat::Array> EPubEngineStatus(int64_t status) {
    // A status travels in the same kind of list as the page totals, because savePagesBreakInfo
    // takes either one through its single argument.
    auto list = plat::Array::make();
    list->push(status);
    return list;
}

plat::Str EPubEngineMetadataText(const EKMetadata* metadata, int32_t field) {
    const CUnicodeString* text = metadata ? metadata->Get(field) : nullptr;
    // A missing field becomes an empty string, so getDocInfo can set its keys without testing for
    // them.
    if (!text) return plat::Str();
    return CMKDocEngineBuilder::WCharArrayToNSString(text->GetBuffer()).value_or(plat::Str());
}

}  // namespace

CMKEPubEngine::~CMKEPubEngine() {
    // Must come first: the outline walk reads the book that is given back below.
    stopBackgroundWork();
    // An engine dropped without closeBook still gives its book back, after
    // the strategy and the catalog that point into it.
    if (book_) {
        currentStrategy_.reset();
        flow_.reset();
        setDocCatalog(nullptr);
        book_ = EpubKitReleaseBook(book_);
    }
}

// The cast is unchecked and relies on flow_ holding nothing but the CMKEPubPage stored at opening.
// The returned pointer shares ownership, so the strategy stays alive for the rest of a caller's
// work even when closeBook drops flow_ meanwhile.
std::shared_ptr<CMKEPubPage> CMKEPubEngine::epubStrategy() const { return std::static_pointer_cast<CMKEPubPage>(flow_); }

// ---- Opening and closing -----------------------------------------------------------------

int32_t CMKEPubEngine::openBookfromPathWithCodeWithBookWithBookStrategy(const plat::Str& path, IEPKBook** book,
                                                                       std::shared_ptr<CMKEPubPage>* strategy,
                                                                       int64_t* chapterCount) {
    // The outputs are cleared before anything can fail, so after a failure the caller holds a null
    // book, no strategy and a count of 0.
    if (book) *book = nullptr;
    if (strategy) strategy->reset();
    if (chapterCount) *chapterCount = 0;
    wchar_t* wide = allocWCharWithString(path);
    IEPKBook* made = EpubKitCreateBook(wide);
    // Open answers 0 for success; a book that could not be created counts as a failed opening too.
    const int32_t result = made && made->Open() == 0 ? kOpenDone : kOpenFailed;
    deallocWChar(wide);
    if (result != kOpenDone) {
        // The caller gets no pointer on failure, so the book has to be given back here.
        EpubKitReleaseBook(made);
        return result;
    }
    const int64_t chapters = made->GetChapterCount();
    if (chapterCount) *chapterCount = chapters;
    // The strategy keeps pointing into the book, so whoever takes both must drop the strategy
    // before releasing the book, as closeBook and getPagesBreak do.
    if (strategy) *strategy = std::make_shared<CMKEPubPage>(made, chapters);
    if (book)
        *book = made;
    else
        EpubKitReleaseBook(made);
    return result;
}

int32_t CMKEPubEngine::openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) {
    // One book an engine.
    if (book_ || isClosing()) return kOpenFailed;
    IEPKBook* book = nullptr;
    std::shared_ptr<CMKEPubPage> strategy;
    int64_t chapters = 0;
    if (openBookfromPathWithCodeWithBookWithBookStrategy(path, &book, &strategy, &chapters) != kOpenDone)
        return kOpenFailed;
    // The engine is changed only after the opening has succeeded, so a failed attempt leaves it
    // free to try another path.
    book_ = book;
    // The total page number of this engine is the book's chapter count, not a count of pages. The
    // position methods below use it as the number of the last chapter and to check page-break
    // lists.
    setNTotalPageNumber(static_cast<uint64_t>(chapters));
    strategy->setDocEngine(this);
    flow_ = strategy;
    currentStrategy_ = strategy;
    // The base class is called once book, count and strategy are in place. Its answer is not used,
    // and the password goes to it alone: the kit opens the book from the path only.
    CMKDocEngine::openBookfromPathWithCode(path, password);
    return kOpenDone;
}

bool CMKEPubEngine::closeBook() {
    // Stops the outline build and the page breaks and waits for them first;
    // the answer is whether the bookmarks were kept.
    const bool kept = CMKDocEngine::closeBook();
    setDelegate({});
    std::shared_ptr<CMKEPubPage> strategy = epubStrategy();
    setDocCatalog(nullptr);
    // A page still being drawn or moved to holds these locks: the book goes
    // after it. The scene's release closes the book holding the render lock.
    CMKLock::RenderHoldUnlessHeld render;
    // The parsed chapter goes back while its book still exists and with the render lock held.
    if (strategy) strategy->releaseParsedChapter();
    currentStrategy_.reset();
    flow_.reset();
    // This local copy also keeps the strategy alive. Without the reset it would last until the
    // method returns, past the release of the book it points into.
    strategy.reset();
    // Taken while the render lock is already held. Code that needs both locks must take them in
    // this order, or two threads can end up waiting for each other.
    CMKLock::EPUBHold epub;
    if (book_) book_ = EpubKitReleaseBook(book_);
    return kept;
}

// ---- Forwarded to the strategy -----------------------------------------------------------

std::shared_ptr<const plat::Image> CMKEPubEngine::getPageImage(const PageData& pageData) {
    // The methods of this section answer null or false when there is no strategy, which is the
    // case before a book is opened and after it is closed.
    auto strategy = epubStrategy();
    return strategy ? strategy->getPageImage(pageData) : nullptr;
}

CMKDocEngineBuilder::PixelBuffer CMKEPubEngine::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                int64_t* width, int64_t* height) {
    auto strategy = epubStrategy();
    return strategy ? strategy->getPageImageBytesToWidthToHeight(pageData, width, height) : nullptr;
}

CMKEPubEngine::PageData CMKEPubEngine::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    auto strategy = epubStrategy();
    return strategy ? strategy->getDocPageDatafromWithAction(pageData, action) : nullptr;
}

bool CMKEPubEngine::canPageNext(const PageData& pageData) {
    auto strategy = epubStrategy();
    return strategy && strategy->canPageNext(pageData);
}

bool CMKEPubEngine::canPagePrevious(const PageData& pageData) {
    auto strategy = epubStrategy();
    return strategy && strategy->canPagePrevious(pageData);
}

int64_t CMKEPubEngine::getReflowParaIndex(const PageData& pageData) {
    // The index is read from the page data itself, so no strategy is needed. Null data or data of
    // another engine's type gives 0, which a caller cannot tell from a real index of 0.
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    return data ? data->flowPos().lMainIndex : 0;
}

int64_t CMKEPubEngine::getReflowElemIndex(const PageData& pageData) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    return data ? data->flowPos().lSubIndex : 0;
}

std::shared_ptr<plat::Dict> CMKEPubEngine::hitTestObjectByPos(const PageData& pageData, plat::Point point) {
    auto strategy = epubStrategy();
    return strategy ? strategy->linkAtPoint(pageData, point) : nullptr;
}

// ---- Positions ---------------------------------------------------------------------------

bool CMKEPubEngine::getPositionfromDataToPosition(const PageData& pageData,
                                                  const std::shared_ptr<plat::Dict>& position) {
    auto strategy = epubStrategy();
    if (nTotalPageNumber() == 0 || !pageData || !position || !strategy) return false;
    const bool written = strategy->getPositionfromDataToPosition(pageData, position);
    // The scale is written even when the strategy wrote no position, so the dictionary can have
    // changed although the answer is false. The detour through float cuts the value to single
    // precision.
    position->set(kCMKPosFlowScale, static_cast<double>(static_cast<float>(strategy->lockedScale())));
    if (written) {
        if (auto title = getCatalogTextByNumber(position->get(kCMKPosPage).toInt()))
            position->set(kCMKPosCatalogInfo, *title);
    }
    return written;
}

std::optional<plat::Str> CMKEPubEngine::getBookMarkContentfromPage(const PageData& pageData) {
    auto position = plat::Dict::make();
    // The title is present only when the catalog has one for the place, so there is no bookmark
    // text until the outline has been converted.
    if (!getPositionfromDataToPosition(pageData, position) || !position->has(kCMKPosCatalogInfo)) return std::nullopt;
    return position->get(kCMKPosCatalogInfo).toStr();
}

void CMKEPubEngine::gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) {
    auto strategy = epubStrategy();
    if (!pageData || !position || nTotalPageNumber() == 0 || !book_ || !strategy) return;
    strategy->getDocPageDatafromWithPosition(pageData, position);
}

// Binary search in ascending values. It returns the index of an equal entry or, without one, of
// the first greater entry; past the last value that is the list's size. In {5, 9, 12}, 9 gives 1,
// 6 also gives 1 and 13 gives 3. Among equal entries any one may be found: 5 in {5, 5, 9} gives 1,
// not 0.
int64_t CMKEPubEngine::queryIndexValue(const std::vector<int64_t>& values, int64_t value) {
    int64_t low = 0, high = static_cast<int64_t>(values.size()) - 1;
    while (high >= low) {
        const int64_t middle = low + (high - low) / 2;
        const int64_t entry = values[static_cast<size_t>(middle)];
        if (entry < value)
            low = middle + 1;
        else if (entry == value)
            return middle;
        else
            high = middle - 1;
    }
    return low;
}

void CMKEPubEngine::getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                             const std::shared_ptr<plat::Dict>& position) {
    if (!position) return;
    // A list that cannot number this book's pages counts as none.
    if (!CMKEPubPage::pagesBreakInfoFits(pagesInfo.get(), static_cast<int64_t>(nTotalPageNumber()))) {
        // Without usable page totals the place is taken from the fraction the dictionary already
        // holds.
        getPosfromPercentToPos(CMKEPubPage::percentOfDictionary(*position), position);
        return;
    }
    // The list holds running totals: entry k is the book page on which chapter k + 1 ends, and the
    // last entry is the page count of the whole book.
    std::vector<int64_t> sums;
    for (const plat::Value& entry : pagesInfo->items()) sums.push_back(static_cast<int64_t>(entry.toDouble()));
    // back() needs a list that is not empty, and the clamp below needs a total of at least 1; both
    // rest on the check above.
    const int64_t total = sums.back();
    // The page of the book, kept within it.
    const int64_t page = std::clamp<int64_t>(position->get(kCMKPosPage).toInt(1), 1, total);
    // With totals {5, 9, 12} and book page 7 the search gives index 1: chapter 2, page 7 − 5 = 2
    // in it, at 7 / 12 of the book.
    const int64_t index = queryIndexValue(sums, page);
    double percent = static_cast<double>(page) / static_cast<double>(total);
    // The first page counts as 0 rather than 1 / total, so that the start of the book is exactly
    // 0. In a book of one page both this test and the next hold, and the later one leaves the
    // fraction at 1.
    if (index == 0 && page == 1) percent = 0;
    if (index == static_cast<int64_t>(sums.size()) - 1 && page == total) percent = 1;
    int64_t inChapter = index == 0 ? page : page - sums[static_cast<size_t>(index) - 1];
    // Zero comes up when a chapter adds no pages: in {5, 5, 9}, page 5 is found at index 1, and 5
    // − 5 is 0. It becomes page 1 of chapter 2.
    if (inChapter == 0) inChapter = 1;
    // The key held a page of the book and now holds a page of the chapter (7 became 2 above), so
    // the same dictionary must not be passed through here a second time.
    position->set(kCMKPosPage, inChapter);
    position->set(kCMKPosChapter, index + 1);
    position->set(kCMKPosPercent, static_cast<double>(static_cast<float>(percent)));
    position->set(kCMKPosTotalNumber, total);
    if (auto title = getCatalogTextByNumber(index + 1)) position->set(kCMKPosCatalogInfo, *title);
}

bool CMKEPubEngine::getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) {
    if (!position) return true;
    // Narrowed before the comparisons below, so a fraction within float rounding of 1, such as
    // 0.99999999, counts as the end of the book.
    const float percent = static_cast<float>(fraction);
    position->set(kCMKPosPercent, static_cast<double>(percent));
    if (percent == 0) {
        position->set(kCMKPosChapter, int64_t{1});
        position->set(kCMKPosPage, int64_t{1});
    } else if (percent == 1) {
        // Chapters are numbered from 1, so the chapter count is also the last chapter's number.
        position->set(kCMKPosChapter, static_cast<int64_t>(nTotalPageNumber()));
        position->set(kCMKPosPage, int64_t{0});
    }
    // Other fractions leave chapter and page to the strategy, which finds
    // the place of a fraction itself.
    if (position->has(kCMKPosChapter)) {
        // This also titles a chapter the caller had put in the dictionary: at fraction 0.5 with
        // chapter 3 already set, the title of chapter 3 is written.
        if (auto title = getCatalogTextByNumber(position->get(kCMKPosChapter).toInt()))
            position->set(kCMKPosCatalogInfo, *title);
    }
    return true;
}

// ---- Page breaks -------------------------------------------------------------------------

void CMKEPubEngine::cancelProcessPagesBreak() {
    // A pre-opened book runs no page breaks; the settings are the reader's.
    if (isPreOpenBook()) return;
    auto setting = CMKSettingData::sharedSetting();
    // getPagesBreak tests this flag before each chapter, so a running count finishes the chapter
    // it is on, then stops and reports that it was switched off.
    setting->setBEnablePagesBreak(false);
    setting->setPagesBreakInfo(nullptr);
}

void CMKEPubEngine::getPagesBreak(const PageData&) {
    // Counted while it runs, so that closeBook waits for it; refused once
    // closing has begun.
    BackgroundWork work(*this);
    if (!work.entered()) return;
    auto reader = epubStrategy();
    const std::optional<plat::Str> path = filePath();
    // The count works on a second opening of the same file with a strategy of its own, so laying
    // out for it does not disturb the chapter being read.
    IEPKBook* second = nullptr;
    std::shared_ptr<CMKEPubPage> counter;
    int64_t chapters = 0;
    if (!reader || !path ||
        openBookfromPathWithCodeWithBookWithBookStrategy(*path, &second, &counter, &chapters) != kOpenDone) {
        setEGeneratePageBreak(kPagesBreakDone);
        return;
    }
    // The second book and its strategy go before the report.
    auto releaseSecond = [&] {
        // The counting strategy points into the second book and has to go first.
        counter.reset();
        second = EpubKitReleaseBook(second);
    };
    // Page totals hold for one scale only, so the count takes the reader's current scale and asks
    // the listener about that same scale.
    const double scale = reader->lockedScale();
    if (auto listener = delegate(); listener && listener->isPageBreakExists(scale)) {
        setEGeneratePageBreak(kPagesBreakDone);
        releaseSecond();
        listener->savePagesBreakInfo(EPubEngineStatus(kPagesBreakExist));
        return;
    }
    counter->setDScale(scale);
    auto results = plat::Array::make();
    int64_t running = 0;
    setEGeneratePageBreak(kPagesBreakNotStarted);
    if (auto listener = delegate()) listener->startingProcessPages();
    auto setting = CMKSettingData::sharedSetting();
    // The flag is read again in each round, which is how cancelProcessPagesBreak ends the loop
    // from another thread.
    for (int64_t number = 1; number <= chapters && setting->bEnablePagesBreak(); ++number) {
        setEGeneratePageBreak(kPagesBreakRunning);
        counter->applyLayoutForSize(setting->pageSize());
        // The kit takes a 32-bit chapter number; a greater one would be cut to a wrong chapter, so
        // it counts as no chapter instead.
        IEPKChapter* chapter =
            number <= std::numeric_limits<int32_t>::max() ? second->GetChapter(static_cast<int32_t>(number)) : nullptr;
        if (chapter) {
            // The count parses the chapter and measures its pages, laying
            // out nothing to draw; the second book keeps neither.
            int32_t pages = 0;
            // A chapter the book cannot show has its notice page.
            if (chapter->CountPages(&pages) != 0) pages = 1;
            chapter->Release(false);
            // The running total is stored, not the chapter's own count: chapters of 5, 4 and 3
            // pages give 5, 9, 12, the form getPosfromPagesInfoToPos searches.
            running += pages;
            results->push(running);
        }
        // The listener is fetched anew for each report, so one removed during the count is not
        // called again. The progress is the share of chapters done, 3 of 12 giving 0.25, whatever
        // their lengths.
        if (auto listener = delegate())
            listener->processingPages(static_cast<double>(static_cast<float>(number) / static_cast<float>(chapters)));
    }
    releaseSecond();
    setEGeneratePageBreak(kPagesBreakDone);
    // The flag is tested once more after the loop: a count switched off midway must not hand over
    // its partial totals as if they covered the whole book.
    if (auto listener = delegate())
        listener->savePagesBreakInfo(setting->bEnablePagesBreak() ? results : EPubEngineStatus(kPagesBreakSwitchedOff));
}

// ---- The book ----------------------------------------------------------------------------

std::shared_ptr<const plat::Image> CMKEPubEngine::getCover() {
    if (!book_) return nullptr;
    EKResourceData* data = nullptr;
    book_->GetCover(&data, nullptr);
    if (!data) return nullptr;
    // The decoding refuses a cover whose header declares more pixels than
    // images in books are decoded to.
    std::shared_ptr<const plat::Image> image;
    // A negative byte count becomes 0; cast to size_t directly it would turn into a huge length.
    const auto size = static_cast<size_t>(std::max<int64_t>(data->byteCount, 0));
    if (data->bytes)
        image = plat::Image::fromData(std::string_view(reinterpret_cast<const char*>(data->bytes.get()), size));
    // The view passed to fromData points into these bytes, so they go back only after that call
    // has returned. A cover record without bytes is given back as well.
    book_->ReleaseCover(&data);
    return image;
}

void CMKEPubEngine::getDocInfo(const std::shared_ptr<plat::Dict>& info) {
    if (!book_ || !info) return;
    const EKMetadata* metadata = book_->GetMetadata();
    info->set(kCMKInfoTitle, EPubEngineMetadataText(metadata, kEKMetaTitle));
    info->set(kCMKInfoAuthor, EPubEngineMetadataText(metadata, kEKMetaAuthor));
    // The publisher is always an empty string, so the key is there but carries nothing from the
    // book.
    info->set(kCMKInfoPublisher, plat::Str());
    // The number reported is the chapter count, which is what this engine keeps as its total.
    info->set(kCMKInfoNumber, static_cast<int64_t>(nTotalPageNumber()));
}

void CMKEPubEngine::createDocCatalog() {
    auto strategy = epubStrategy();
    // An existing catalog is kept, so calling again does not throw away converted entries.
    if (getDocCatalog() || !book_ || !strategy) return;
    // The catalog holds the book by plain pointer, which is why closeBook and the destructor drop
    // it before the book. Making it converts nothing yet; that happens in its getOutline.
    setDocCatalog(std::make_shared<CMKEPubCatalog>(book_, static_cast<int64_t>(nTotalPageNumber()),
                                                   strategy->getPercentDic()));
}

void CMKEPubEngine::cleanCacheData() {
    // Only the parsed chapter is dropped; book, strategy and catalog stay, so the engine remains
    // usable.
    if (auto strategy = epubStrategy()) strategy->releaseParsedChapter();
}
