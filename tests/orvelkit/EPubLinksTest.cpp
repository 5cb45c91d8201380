// What a reader reaches in an EPUB book through its links and past its
// damaged chapters (links.epub and damaged.epub of tools/epub-fixtures): the
// link under a point of a page, found at the view points a search gives its
// words, with the place it leads to, and a position of that place that
// turns to the right page; a chapter the book cannot show as one page that
// says why, with paging, positions, search and the page count going through
// it to the chapters after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "core/Threads.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"

namespace {

using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubLinksPage{375, 667};

// The hits of one search step for the words on a chapter's page (null for
// none), the dictionary moved on as the step leaves it.
std::shared_ptr<plat::Array> EPubLinksHits(CMKEPubEngine& engine, const char* words, int64_t chapter, int64_t page,
                                           const std::shared_ptr<plat::Dict>& search = plat::Dict::make()) {
    search->set(kCMKSearchTitle, plat::str::fromUtf8(words));
    search->set(kCMKPosChapter, chapter);
    search->set(kCMKPosPage, page);
    engine.searchingFor(search);
    auto results = search->get(kCMKSearchResultsArray).array();
    return results && !results->empty() ? results : nullptr;
}

// The centre of the first search hit of the words on a chapter's page.
std::optional<plat::Point> EPubLinksWhere(CMKEPubEngine& engine, const char* words, int64_t chapter, int64_t page) {
    auto results = EPubLinksHits(engine, words, chapter, page);
    auto rects = results ? results->at(0).dict()->get(kCMKResultRects).array() : nullptr;
    if (!rects || rects->empty()) return std::nullopt;
    const plat::Rect r = rects->at(0).toRect();
    return plat::Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

// The first page of a chapter on which a search finds the words.
int64_t EPubLinksPageOf(CMKEPubEngine& engine, const char* words, int64_t chapter) {
    for (int64_t page = 1; page <= 50; ++page) {
        auto search = plat::Dict::make();
        if (EPubLinksHits(engine, words, chapter, page, search)) return page;
        if (search->get(kCMKPosChapter).toInt() != chapter || search->get(kCMKSearchIsEnd).toBool()) break;
    }
    return 0;
}

class EPubLinksTest : public ::testing::Test {
protected:
    void SetUp() override { CMKSettingData::sharedSetting()->setPageSize(kEPubLinksPage); }

    // The page a position turns to, from chapter 1's first page.
    static std::shared_ptr<CMKEPubDocPageData> Turn(CMKEPubEngine& engine, const std::shared_ptr<plat::Dict>& to) {
        auto page = EPubPage(1, 1, kEPubLinksPage);
        engine.gotoPositionWithPosition(page, to);
        return page;
    }

    EPubWorld world{plat::DeviceProfile::phone667()};
};

TEST(EPubLinks, ALinkUnderAPointLeadsToItsChapterItsAnchorOrOutOfTheBook) {
    // On a phone and on a tablet, whose pages break chapter 4 at other
    // places (on the tablet a page ends right before the "deep" paragraph).
    for (const plat::DeviceProfile& profile : {plat::DeviceProfile::phone667(), plat::DeviceProfile::tablet()}) {
        SCOPED_TRACE(profile.name);
        EPubWorld world{profile};
        const plat::Size size = profile.screen;
        CMKSettingData::sharedSetting()->setPageSize(size);
        auto engine = world.Open("links.epub");
        ASSERT_NE(nullptr, engine);
        // The pages of the anchors' paragraphs, as a search finds their words.
        const int64_t deepPage = EPubLinksPageOf(*engine, "4.20 ", 4), endPage = EPubLinksPageOf(*engine, "4.39 ", 4);
        ASSERT_GT(deepPage, 1) << "the anchor lies on a later page";
        ASSERT_GT(endPage, deepPage);

        struct Row {
            const char* words;
            int64_t onChapter;
            int64_t type;         // 0: no link
            int64_t chapter;      // a link into the book: where it leads
            const char* tag;      // and its place there, "" for the start
            int64_t turnsToPage;  // the page of that chapter the link's position shows
            const char* address;  // a link out of the book
        } rows[] = {
            {"Begin Reading", 1, kCMKHitLinkInBook, 3, "", 1, ""},
            {"The deep paragraph", 1, kCMKHitLinkInBook, 4, "deep", deepPage, ""},
            {"To the end", 4, kCMKHitLinkInBook, 4, "end", endPage, ""},
            {"The publisher", 1, kCMKHitLinkOutside, 0, "", 0, "http://example.org/lectra?book=links"},
            // A link to the book's picture names no chapter: no link to follow.
            {"The picture", 1, 0, 0, "", 0, ""},
            {"Plain words", 1, 0, 0, "", 0, ""},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.words);
            std::optional<plat::Point> at = EPubLinksWhere(*engine, row.words, row.onChapter, 1);
            ASSERT_TRUE(at);
            auto link = engine->hitTestObjectByPos(EPubPage(row.onChapter, 1, size), *at);
            if (row.type == 0) {
                EXPECT_EQ(nullptr, link);
                continue;
            }
            ASSERT_NE(nullptr, link);
            EXPECT_EQ(row.type, link->get(kCMKHitType).toInt());
            if (row.type == kCMKHitLinkOutside) {
                EXPECT_EQ(row.address, plat::str::toUtf8(link->get(kCMKHitLink).toStr()));
                continue;
            }
            EXPECT_EQ(row.chapter, link->get(kCMKPosChapter).toInt());
            EXPECT_EQ(row.tag, plat::str::toUtf8(link->get(kCMKPosTag).toStr()));
            auto shown = EPubPage(1, 1, size);
            engine->gotoPositionWithPosition(shown, link);
            EXPECT_EQ(row.chapter, shown->nPageNumber());
            EXPECT_EQ(row.turnsToPage, shown->nPageNumberOfChapter());
        }
        // Beside the words, off the page's items, and on page data of no page.
        EXPECT_EQ(nullptr, engine->hitTestObjectByPos(EPubPage(1, 1, size), {size.width - 5, size.height - 5}));
        EXPECT_EQ(nullptr, engine->hitTestObjectByPos(EPubPage(9, 1, size), {50, 50}));
        EXPECT_EQ(nullptr, engine->hitTestObjectByPos(nullptr, {50, 50}));
    }
}

// The chapters of damaged.epub and what each has.
struct DamagedChapter {
    int64_t chapter;
    CMKEPubPage::ChapterTrouble trouble;
};
constexpr DamagedChapter kDamaged[] = {
    {1, CMKEPubPage::ChapterTrouble::kNone},    {2, CMKEPubPage::ChapterTrouble::kMissing},
    {3, CMKEPubPage::ChapterTrouble::kNone},    {4, CMKEPubPage::ChapterTrouble::kTooLarge},
    {5, CMKEPubPage::ChapterTrouble::kDamaged}, {6, CMKEPubPage::ChapterTrouble::kNone},
};

TEST_F(EPubLinksTest, ChaptersTheBookCannotShowAreAPageEachThatSaysWhy) {
    auto engine = world.Open("damaged.epub");
    ASSERT_NE(nullptr, engine);
    auto strategy = engine->epubStrategy();
    // Forward from the first page to the last: one page a chapter, the
    // missing, oversized and damaged ones included.
    std::vector<std::shared_ptr<CMKEPubDocPageData>> pages{EPubPage(1, 1, kEPubLinksPage)};
    while (engine->canPageNext(pages.back()) && pages.size() < 20) {
        auto next = std::dynamic_pointer_cast<CMKEPubDocPageData>(engine->getDocPageDatafromWithAction(pages.back(), 1));
        ASSERT_NE(nullptr, next) << pages.size();
        pages.push_back(next);
    }
    ASSERT_EQ(6u, pages.size());
    double percent = -1;
    std::vector<plat::Str> notices;
    for (const DamagedChapter& row : kDamaged) {
        SCOPED_TRACE(row.chapter);
        const auto& page = pages[static_cast<size_t>(row.chapter - 1)];
        EXPECT_EQ(row.chapter, page->nPageNumber());
        EXPECT_EQ(1, page->nPageNumberOfChapter());
        EXPECT_EQ(row.trouble, strategy->chapterTrouble(row.chapter));
        // Each page draws, a notice page with its words in the middle band.
        int64_t width = 0, height = 0;
        auto pixels = engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        ASSERT_TRUE(pixels);
        int64_t ink = 0;
        for (int64_t y = height / 4; y < height / 2; ++y)
            for (int64_t x = 0; x < width; ++x) ink += pixels[static_cast<size_t>((y * width + x) * 4 + 1)] < 128;
        if (row.trouble != CMKEPubPage::ChapterTrouble::kNone) {
            EXPECT_GT(ink, 200) << "the notice is drawn";
            notices.push_back(CMKEPubPage::noticeOfTrouble(row.trouble));
            EXPECT_NE(plat::str::fromUtf8(""), notices.back());
        }
        // Positions go on through the book.
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(page, position));
        EXPECT_EQ(row.chapter, position->get(kCMKPosPage).toInt());
        const double at = position->get(kCMKPosPercent).toDouble();
        EXPECT_GE(at, percent);
        EXPECT_LT(at, row.chapter == 6 ? 1.0001 : 1.0);
        percent = at;
        // A position of the chapter turns to that page.
        auto to = plat::Dict::make();
        to->set(kCMKPosChapter, row.chapter);
        auto shown = Turn(*engine, to);
        EXPECT_EQ(row.chapter, shown->nPageNumber());
        EXPECT_EQ(1, shown->nPageNumberOfChapter());
    }
    // Three notices, one for each trouble, each saying something else.
    ASSERT_EQ(3u, notices.size());
    EXPECT_NE(notices[0], notices[1]);
    EXPECT_NE(notices[1], notices[2]);
    // And back from the last page to the first, through the same pages.
    auto page = pages.back();
    for (size_t i = pages.size() - 1; i > 0; --i) {
        ASSERT_TRUE(engine->canPagePrevious(page)) << i;
        page = std::dynamic_pointer_cast<CMKEPubDocPageData>(engine->getDocPageDatafromWithAction(page, 0));
        ASSERT_NE(nullptr, page) << i;
        EXPECT_EQ(pages[i - 1]->nPageNumber(), page->nPageNumber());
        EXPECT_EQ(1, page->nPageNumberOfChapter());
    }
    EXPECT_FALSE(engine->canPagePrevious(page));
    // A search goes on past them to the last chapter.
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"last page"));
    int64_t found = 0;
    for (int step = 0; step < 20 && !search->get(kCMKSearchIsEnd).toBool(); ++step) {
        engine->searchingFor(search);
        if (auto results = search->get(kCMKSearchResultsArray).array(); results && !results->empty())
            found = std::stoll(plat::str::toUtf8(results->at(0).dict()->get(kCMKPosChapter).toStr()));
    }
    EXPECT_EQ(6, found);
}

TEST_F(EPubLinksTest, TheBooksPageCountCountsANoticePageForEachChapterItCannotShow) {
    auto engine = world.Open("damaged.epub");
    ASSERT_NE(nullptr, engine);
    auto listener = std::make_shared<orvelepub::EPubBreaksDelegate>();
    engine->setDelegate(listener);
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);
    plat::BackgroundThread run = plat::BackgroundThread::start(
        "page breaks", [&](const std::atomic<bool>&) { engine->getPagesBreak(EPubPage(1, 1, kEPubLinksPage)); });
    run.join();
    std::lock_guard<std::mutex> hold(listener->mutex);
    ASSERT_EQ(1u, listener->reports.size());
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4, 5, 6}), listener->reports[0]);
}

}  // namespace
