// The EPUB reflow strategy's layout and chapters: the reader's settings as
// the kit's layout records, the scale list, the parsed chapters and the
// percent scale of the book.
#include "engines/epub/CMKEPubPage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "support/CMKBitMap.h"
#include "support/CMKLock.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EpubKit.h"
#include "epub/book/ReaderSettings.h"
#include "epub/render/EPKPage.h"

namespace {

// The scales the reflow view offers, ascending. 0.9 is not among them.
constexpr float kEPubPageScales[] = {0.5f, 0.6f, 0.7f, 0.8f, 1.0f,  1.05f, 1.1f, 1.15f, 1.2f,
                                     1.25f, 1.3f, 1.35f, 1.4f, 1.45f, 1.5f, 2.0f, 2.5f, 3.0f};
constexpr double kEPubPageMinScale = 0.5;
constexpr double kEPubPageMaxScale = 3.0;
// The base font size of the layout, in points.
constexpr double kEPubPageBaseFontSize = 10.0;

// Kit text of a string: one 32-bit character per character, up to the
// first U+0000.
std::wstring EPubPageWide(const plat::Str& text) {
    std::u32string wide = plat::str::toUtf32(text);
    std::wstring out(wide.begin(), wide.end());
    return out.substr(0, out.find(L'\0'));
}

// Whole pixels of a length, within what a 32-bit field holds; nothing for
// what is not a positive number.
int32_t EPubPagePixels(double pixels) {
    if (!(pixels > 0)) return 0;
    if (pixels >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::llround(pixels));
}

// The settings' resolution, or the layout's default for one that cannot be.
uint32_t EPubPageDpi(int64_t dpi) {
    return dpi >= 1 && dpi <= 100000 ? static_cast<uint32_t>(dpi) : 96;
}

// The reader's text settings as the kit's mapping takes them.
EKReaderSettings EPubPageReaderText(const CMKSettingData& setting) {
    EKReaderSettings reader;
    reader.lineSpace = setting.lineSpace();
    reader.paraSpace = setting.paraSpace();
    // For EPUB text the first-line indent setting is a switch, whole part
    // taken: 0 asks for an indent of 2 em, any other value (the usual 2
    // included) for none. Either way it replaces the book's own indent of
    // the paragraphs outside headings and tables.
    reader.firstLineIndent = std::trunc(setting.firstLineIndent()) == 0 ? 2.0 : 0.0;
    reader.textAlign = setting.textAlign();
    reader.hyphenation = EKHyphenationCodeOfSetting(setting.nHyphenationLanguage());
    reader.fontSize = kEPubPageBaseFontSize;
    return reader;
}

// A colour component (0 to 1) as 0 to 255, truncated.
int32_t EPubPageComponent(double value) {
    if (!(value > 0)) return 0;
    return value >= 1 ? 255 : static_cast<int32_t>(value * 255.0);
}

// The font of a charset: registered with the kit when the settings name a
// font other than the one in use, and kept by name; the default name when
// the settings name none.
void EPubPageChooseFont(const plat::Str& settingName, const plat::Str& settingPath, const char16_t* defaultName,
                        plat::Str& inUse) {
    if (settingName.empty()) {
        inUse = defaultName;
        return;
    }
    if (settingName == inUse) return;
    EpubKitRegisterFont(EPubPageWide(settingName).c_str(), EPubPageWide(settingPath).c_str());
    inUse = settingName;
}

}  // namespace

CMKEPubPage::CMKEPubPage(IEPKBook* book, int64_t chapterCount)
    : book_(book),
      enFontName_(kCMKDefaultAnsiFontName),
      gbkFontName_(kCMKDefaultGBFontName),
      scaleArray_(std::begin(kEPubPageScales), std::end(kEPubPageScales)) {
    setNTotalNumber(chapterCount > 0 ? chapterCount : 0);
    // Each chapter's end as a share of the book; a chapter the kit cannot
    // give or size has no entry and adds nothing.
    auto table = std::make_shared<PercentTable>();
    double total = 0;
    for (int64_t number = 1; number <= nTotalNumber(); ++number) {
        IEPKChapter* chapter = chapterOf(number);
        EKSizeShare share;
        if (!chapter || chapter->GetSizeShare(&share) != 0) continue;
        total += share.share;
        (*table)[number] = static_cast<float>(total);
    }
    chapterPercentDic_ = std::move(table);
}

CMKEPubPage::~CMKEPubPage() = default;

IEPKChapter* CMKEPubPage::chapterOf(int64_t chapter) const {
    if (!book_ || chapter < 1 || chapter > nTotalNumber() || chapter > std::numeric_limits<int32_t>::max())
        return nullptr;
    return book_->GetChapter(static_cast<int32_t>(chapter));
}

// ---- Settings and layout -----------------------------------------------------------------

double CMKEPubPage::getCurrentReflowScale(double scale) const {
    if (scaleArray_.empty()) return scale;
    int64_t low = 0, high = static_cast<int64_t>(scaleArray_.size()) - 1;
    while (low <= high) {
        int64_t middle = (low + high) / 2;
        double entry = scaleArray_[static_cast<size_t>(middle)];
        if (scale > entry)
            low = middle + 1;
        else if (scale < entry)
            high = middle - 1;
        else
            return scale;
    }
    // The entry at high lies below the value and the one at low above it.
    if (high < 0) return scaleArray_.front();
    if (low >= static_cast<int64_t>(scaleArray_.size())) return scaleArray_.back();
    double above = scaleArray_[static_cast<size_t>(low)], below = scaleArray_[static_cast<size_t>(high)];
    return std::fabs(above - scale) > std::fabs(below - scale) ? below : above;
}

double CMKEPubPage::pixel2MMWithAppDPI(double pixels, double dpi) { return pixels * 25.4 / dpi; }

double CMKEPubPage::mm2PixelWithAppDPI(double millimetres, double dpi) { return millimetres * dpi / 25.4; }

void CMKEPubPage::setLayoutParamWithScale(const __DK_BOX& paintBox, double scale) {
    CMKLock::EPUBHold hold;
    setLayoutParamLocked(paintBox, scale);
}

void CMKEPubPage::setLayoutParamLocked(const __DK_BOX& paintBox, double scale) {
    if (!book_) return;
    // A scale that is not a number would make the book refuse every layout
    // setting; it counts as 1.
    if (std::isnan(scale)) scale = 1.0;
    setDScale(scale >= kEPubPageMaxScale   ? kEPubPageMaxScale
              : scale <= kEPubPageMinScale ? kEPubPageMinScale
                                           : getCurrentReflowScale(scale));
    auto setting = CMKSettingData::sharedSetting();
    EKReaderSettings reader = EPubPageReaderText(*setting);
    reader.dpi = EPubPageDpi(setting->appDPI());
    // The paint box's offset is the margin on its own axis: horizontal left
    // and right, vertical top and bottom.
    reader.pageWidth = EPubPagePixels(paintBox.x1 - paintBox.x0);
    reader.pageHeight = EPubPagePixels(paintBox.y1 - paintBox.y0);
    reader.marginX = EPubPagePixels(paintBox.x0);
    reader.marginY = EPubPagePixels(paintBox.y0);
    reader.scale = dScale();
    EPubPageChooseFont(setting->defaultAnsiFontFileName(), setting->defaultAnsiFontFilePath(),
                       kCMKDefaultAnsiFontName, enFontName_);
    EPubPageChooseFont(setting->defaultGBFontFileName(), setting->defaultGBFontFilePath(), kCMKDefaultGBFontName,
                       gbkFontName_);
    const std::wstring latin = EPubPageWide(enFontName_), chinese = EPubPageWide(gbkFontName_);
    reader.latinFontName = latin.c_str();
    reader.gbFontName = chinese.c_str();
    __EKLAYOUTPARAM layout;
    EKReaderFontList fonts;
    MapReaderSettings(reader, &layout, nullptr, &fonts);
    book_->SetLayoutParam(&layout);
    updateCustomStyleLocked();
}

void CMKEPubPage::updateCustomStyle() {
    CMKLock::EPUBHold hold;
    updateCustomStyleLocked();
}

void CMKEPubPage::updateCustomStyleLocked() {
    if (!book_) return;
    auto setting = CMKSettingData::sharedSetting();
    // A grey colour has red, green and blue alike.
    if (std::optional<plat::Color> color = setting->textColor()) {
        EKTextColor forced{EPubPageComponent(color->alpha), EPubPageComponent(color->red),
                           EPubPageComponent(color->green), EPubPageComponent(color->blue)};
        book_->SetTextColor(&forced);
    } else {
        book_->SetTextColor(nullptr);
    }
    __EKPARAGRAPHSTYLE paragraph;
    MapReaderSettings(EPubPageReaderText(*setting), nullptr, &paragraph);
    book_->SetParagraphStyle(&paragraph);
}

void CMKEPubPage::applyLayoutForSize(plat::Size pageSize) {
    CMKLock::EPUBHold hold;
    applyLayoutLocked(pageSize);
}

void CMKEPubPage::applyLayoutLocked(plat::Size pageSize) {
    // A size no page can have leaves the layout as it was.
    if (!(pageSize.width > 0 && pageSize.width <= CMKBitMap::kMaxSide && pageSize.height > 0 &&
          pageSize.height <= CMKBitMap::kMaxSide))
        return;
    __DK_BOX box{};
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(pageSize, &box, nullptr, nullptr, 3);
    setLayoutParamLocked(box, dScale());
}

plat::Str CMKEPubPage::enFontName() {
    CMKLock::EPUBHold hold;
    return enFontName_;
}

plat::Str CMKEPubPage::gbkFontName() {
    CMKLock::EPUBHold hold;
    return gbkFontName_;
}

double CMKEPubPage::lockedScale() {
    CMKLock::EPUBHold hold;
    return dScale();
}

// ---- Parsed chapters ---------------------------------------------------------------------

bool CMKEPubPage::setParsedChapterWithSize(int64_t chapter, plat::Size pageSize) {
    CMKLock::EPUBHold hold;
    return setParsedChapterLocked(chapter, pageSize);
}

bool CMKEPubPage::setParsedChapterLocked(int64_t chapter, plat::Size pageSize) {
    if (!book_) return false;
    applyLayoutLocked(pageSize);
    if (isChapterParsedLocked(chapter)) return true;
    IEPKChapter* wanted = chapterOf(chapter);
    // Nothing is released for a chapter the book does not have.
    if (!wanted) return false;
    if (chapterParsed_.size() >= kParsedChapters) {
        // First in, first out: the chapter parsed longest ago goes whole.
        IEPKChapter* oldest = chapterOf(chapterParsed_.back());
        if (!oldest) return true;
        oldest->Release(false);
        chapterParsed_.pop_back();
    }
    chapterParsed_.insert(chapterParsed_.begin(), chapter);
    // The first page parses the chapter and lays it out so far.
    if (IEPKPage* first = wanted->GetPageByNumber(1, nullptr)) wanted->ReleasePage(first);
    return true;
}

void CMKEPubPage::releaseChapter(int64_t chapter) {
    CMKLock::EPUBHold hold;
    auto listed = std::find(chapterParsed_.rbegin(), chapterParsed_.rend(), chapter);
    if (listed == chapterParsed_.rend()) return;
    if (IEPKChapter* found = chapterOf(chapter)) found->Release(false);
    chapterParsed_.erase(std::next(listed).base());
}

void CMKEPubPage::releaseParsedChapter() {
    CMKLock::EPUBHold hold;
    if (!book_) return;
    chapterParsed_.clear();
    book_->ReleaseChapters(false);
}

bool CMKEPubPage::isChapterParsed(int64_t chapter) {
    CMKLock::EPUBHold hold;
    return isChapterParsedLocked(chapter);
}

bool CMKEPubPage::isChapterParsedLocked(int64_t chapter) const {
    return std::find(chapterParsed_.begin(), chapterParsed_.end(), chapter) != chapterParsed_.end();
}

std::vector<int64_t> CMKEPubPage::chapterParsed() {
    CMKLock::EPUBHold hold;
    return chapterParsed_;
}

// ---- The percent scale -------------------------------------------------------------------

double CMKEPubPage::getSizePercentOfChapter(int64_t chapter) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return 0;
    EKSizeShare share;
    return found->GetSizeShare(&share) == 0 ? share.share : 0;
}

int64_t CMKEPubPage::chapterOfFraction(IEPKBook* book, int64_t chapters, double fraction) {
    if (!book) return 1;
    double before = 0;
    for (int64_t number = 1; number <= chapters && number <= std::numeric_limits<int32_t>::max(); ++number) {
        IEPKChapter* chapter = book->GetChapter(static_cast<int32_t>(number));
        if (!chapter) continue;
        EKSizeShare size;
        double share = chapter->GetSizeShare(&size) == 0 ? size.share : 0;
        double after = before + share;
        if (before <= fraction && fraction <= after) return number;
        before = after;
    }
    return chapters;
}

int64_t CMKEPubPage::getChapterOfPercent(double fraction) {
    return chapterOfFraction(book_, nTotalNumber(), fraction);
}

__EKFLOWPOSITION CMKEPubPage::getFlowOfChapterWithPercent(int64_t chapter, double fraction) {
    CMKLock::EPUBHold hold;
    return flowOfChapterLocked(chapter, fraction);
}

__EKFLOWPOSITION CMKEPubPage::flowOfChapterLocked(int64_t chapter, double fraction) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return __EKFLOWPOSITION();
    __EKPAGELOCATION location;
    IEPKPage* page = found->GetPageByPercent(&location, fraction);
    if (!page) return __EKFLOWPOSITION();
    found->ReleasePage(page);
    return location.position;
}

double CMKEPubPage::getPercentOfChapterWithPageWithSize(int64_t chapter, int64_t, plat::Size pageSize) {
    CMKLock::EPUBHold hold;
    return percentBeforeChapterLocked(chapter, pageSize);
}

double CMKEPubPage::percentBeforeChapterLocked(int64_t chapter, plat::Size pageSize) {
    if (!book_) return 1;
    applyLayoutLocked(pageSize);
    auto entry = chapterPercentDic_->find(chapter > 1 ? chapter - 1 : 1);
    return entry == chapterPercentDic_->end() ? 0.0 : static_cast<double>(entry->second);
}

double CMKEPubPage::getPercentOfChapterWithPageWithChapterSizeWithSize(int64_t chapter, int64_t page, double share,
                                                                      plat::Size pageSize) {
    CMKLock::EPUBHold hold;
    return percentOfPageLocked(chapter, page, share, pageSize);
}

double CMKEPubPage::percentOfPageLocked(int64_t chapter, int64_t page, double share, plat::Size pageSize) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return 1;
    applyLayoutLocked(pageSize);
    if (page < 1 || page > std::numeric_limits<int32_t>::max()) return 1;
    __EKPAGELOCATION location;
    IEPKPage* handle = found->GetPageByNumber(static_cast<int32_t>(page), &location);
    if (!handle) {
        // The one page of a chapter the book cannot show stands at the
        // chapter's start.
        if (page != 1 || location.result == 0) return 1;
        return chapter == 1 ? 0.0 : percentBeforeChapterLocked(chapter, pageSize);
    }
    found->ReleasePage(handle);
    double start = location.percent * share;
    return chapter == 1 ? start : start + percentBeforeChapterLocked(chapter, pageSize);
}

double CMKEPubPage::getPercentOfChapterWithFlowPositionWithSize(int64_t chapter, const __EKFLOWPOSITION& position,
                                                               plat::Size pageSize) {
    CMKLock::EPUBHold hold;
    return percentOfPositionLocked(chapter, position, pageSize);
}

double CMKEPubPage::percentOfPositionLocked(int64_t chapter, const __EKFLOWPOSITION& position,
                                            plat::Size pageSize) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return 1;
    applyLayoutLocked(pageSize);
    __EKPAGELOCATION location;
    IEPKPage* handle = found->GetPageByPosition(position, &location);
    if (!handle) return 1;
    found->ReleasePage(handle);
    double start = location.percent * getSizePercentOfChapter(chapter);
    return chapter == 1 ? start : start + percentBeforeChapterLocked(chapter, pageSize);
}

double CMKEPubPage::getPercentOfChapter(const PageData& pageData) {
    auto* data = dynamic_cast<CMKEPubDocPageData*>(pageData.get());
    if (!data || !book_) return 1;
    CMKLock::EPUBHold hold;
    return percentOfPositionLocked(data->nPageNumber(), data->flowPos(), data->rcPage().size);
}
