// The EPUB reflow strategy's chapters that the book lists but cannot show:
// why the kit refused a chapter, and its one page, which says so.
#include <algorithm>

#include "support/CMKLock.h"
#include "engines/epub/CMKEPubPage.h"
#include "shared/CMKLocalized.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "epub/book/EPKBook.h"
#include "epub/container/EntryLoader.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/E2DBookPageParser.h"
#include "ui/Draw.h"

namespace {

// The notices' texts of the SDK's strings.
constexpr const char* kEPubNoticeMissingKey = "STRING_EPUB_CHAPTER_MISSING";
constexpr const char* kEPubNoticeTooLargeKey = "STRING_EPUB_CHAPTER_TOO_LARGE";
constexpr const char* kEPubNoticeDamagedKey = "STRING_EPUB_CHAPTER_DAMAGED";
// The notice's type size in points at the reflow scale 1.
constexpr double kEPubNoticePoints = 18;

}  // namespace

CMKEPubPage::ChapterTrouble CMKEPubPage::troubleOfCode(int64_t code) {
    switch (code) {
        case 0: return ChapterTrouble::kNone;
        case kOCFEntryTooLarge: return ChapterTrouble::kTooLarge;
        case kEKChapterNoEntry:
        case kEKPackageNoResource: return ChapterTrouble::kMissing;
        default: return ChapterTrouble::kDamaged;
    }
}

plat::Str CMKEPubPage::noticeOfTrouble(ChapterTrouble trouble) {
    switch (trouble) {
        case ChapterTrouble::kMissing: return CMKLocalizedString(kEPubNoticeMissingKey);
        case ChapterTrouble::kTooLarge: return CMKLocalizedString(kEPubNoticeTooLargeKey);
        case ChapterTrouble::kDamaged: return CMKLocalizedString(kEPubNoticeDamagedKey);
        case ChapterTrouble::kNone: break;
    }
    return plat::Str();
}

CMKEPubPage::ChapterTrouble CMKEPubPage::chapterTrouble(int64_t chapter) {
    CMKLock::EPUBHold hold;
    return chapterTroubleLocked(chapter);
}

CMKEPubPage::ChapterTrouble CMKEPubPage::chapterTroubleLocked(int64_t chapter) {
    IEPKChapter* found = chapterOf(chapter);
    if (!found) return ChapterTrouble::kNone;
    // Every chapter the kit can parse has a first page (an empty one when
    // it places nothing); the kit keeps a refusal, so asking again costs
    // nothing.
    __EKPAGELOCATION location;
    if (IEPKPage* first = found->GetPageByNumber(1, &location)) {
        found->ReleasePage(first);
        return ChapterTrouble::kNone;
    }
    return location.result == 0 ? ChapterTrouble::kDamaged : troubleOfCode(location.result);
}

void CMKEPubPage::drawNoticeLocked(ChapterTrouble trouble, uint8_t* pixels, int64_t width, int64_t height,
                                   const __DK_BOX& box) {
    // Inside the reader's margins (the paint box's origin), a third of the
    // way down.
    plat::ImageContext context(pixels, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4),
                               true, false);
    const double scale = CMKMainScreenScale() > 1 ? CMKMainScreenScale() : 1;
    plat::TextLayout layout(noticeOfTrouble(trouble),
                            plat::Font::systemFontOfSize(kEPubNoticePoints * scale * std::max(dScale(), 0.5)));
    layout.setWidth(std::max(1.0, static_cast<double>(width) - 2 * box.x0));
    layout.setAlignment(plat::TextAlignment::Center);
    layout.setColor(CMKSettingData::sharedSetting()->textColor().value_or(plat::Color::blackColor()));
    layout.draw(context.gc(), plat::Point{box.x0, box.y0 + (static_cast<double>(height) - 2 * box.y0) / 3});
}
