// The EPUB reflow strategy's pages and positions, on the phone's page
// (375 × 667 points at scale 2): turning pages across chapters, the
// position dictionary in both directions, and the whole book walked page
// by page.
#include <gtest/gtest.h>

#include <limits>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/render/EPKPage.h"

namespace {

using orvelepub::EPubList;
using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubPhonePage{375, 667};

std::shared_ptr<CMKEPubDocPageData> EPubAs(const CMKDocEngine::PageData& data) {
    return std::dynamic_pointer_cast<CMKEPubDocPageData>(data);
}

// The chapter's page count as the kit lays it out for the engine's layout.
int32_t EPubPagesOf(CMKEPubEngine& engine, int32_t chapter) {
    engine.epubStrategy()->applyLayoutForSize(kEPubPhonePage);
    IEPKChapter* found = engine.book()->GetChapter(chapter);
    __EKPAGELOCATION location;
    IEPKPage* last = found ? found->GetPageByNumber(-1, &location) : nullptr;
    if (!last) return 0;
    found->ReleasePage(last);
    return location.pageCount;
}

TEST(EPubPages, TurningPagesCrossesChaptersAndStopsAtTheEnds) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    const int32_t secondPages = EPubPagesOf(*engine, 2), lastPages = EPubPagesOf(*engine, 10);
    ASSERT_GT(secondPages, 4);
    ASSERT_GT(lastPages, 1);

    // Previous from the first page of chapter 3: chapter 2's last page.
    auto previous = EPubAs(engine->getDocPageDatafromWithAction(EPubPage(3, 1, kEPubPhonePage), 0));
    ASSERT_NE(nullptr, previous);
    EXPECT_EQ(2, previous->nPageNumber());
    EXPECT_EQ(secondPages, previous->nPageNumberOfChapter());
    // Next from there: chapter 3, page 1, where that page starts.
    auto next = EPubAs(engine->getDocPageDatafromWithAction(previous, 1));
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(3, next->nPageNumber());
    EXPECT_EQ(1, next->nPageNumberOfChapter());
    auto named = EPubPage(1, 1, kEPubPhonePage);
    auto place = plat::Dict::make();
    place->set(kCMKPosChapter, int64_t{3});
    place->set(kCMKPosPage, int64_t{1});
    place->set(kCMKPosPercent, 0.5);
    engine->gotoPositionWithPosition(named, place);
    EXPECT_EQ(named->flowPos().lMainIndex, next->flowPos().lMainIndex);
    EXPECT_EQ(named->flowPos().lSubIndex, next->flowPos().lSubIndex);
    // Inside a chapter, and back.
    auto inside = EPubAs(engine->getDocPageDatafromWithAction(next, 1));
    ASSERT_NE(nullptr, inside);
    EXPECT_EQ(3, inside->nPageNumber());
    EXPECT_EQ(2, inside->nPageNumberOfChapter());
    EXPECT_GT(inside->flowPos().lMainIndex, 0);
    auto back = EPubAs(engine->getDocPageDatafromWithAction(inside, 0));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(1, back->nPageNumberOfChapter());
    // The page data given is not changed; the new one keeps its rectangle.
    EXPECT_EQ(3, next->nPageNumber());
    EXPECT_EQ(kEPubPhonePage.width, inside->rcPage().size.width);

    // Nothing before the first page or after the last.
    auto first = EPubPage(1, 1, kEPubPhonePage);
    auto last = EPubPage(10, lastPages, kEPubPhonePage);
    EXPECT_EQ(nullptr, engine->getDocPageDatafromWithAction(first, 0));
    EXPECT_EQ(nullptr, engine->getDocPageDatafromWithAction(last, 1));
    EXPECT_FALSE(engine->canPagePrevious(first));
    EXPECT_TRUE(engine->canPageNext(first));
    EXPECT_FALSE(engine->canPageNext(last));
    EXPECT_TRUE(engine->canPagePrevious(last));
    EXPECT_TRUE(engine->canPageNext(EPubPage(2, secondPages, kEPubPhonePage)));
    EXPECT_FALSE(engine->canPageNext(EPubPage(11, 1, kEPubPhonePage)));
    // Action 3 (and others) give nothing; re-locating finds the same page.
    EXPECT_EQ(nullptr, engine->getDocPageDatafromWithAction(inside, 3));
    EXPECT_EQ(nullptr, engine->getDocPageDatafromWithAction(inside, -1));
    auto relocated = EPubAs(engine->getDocPageDatafromWithAction(inside, 2));
    ASSERT_NE(nullptr, relocated);
    EXPECT_EQ(2, relocated->nPageNumberOfChapter());
    EXPECT_EQ(inside->flowPos().lMainIndex, relocated->flowPos().lMainIndex);
    EXPECT_EQ(inside->flowPos().lSubIndex, relocated->flowPos().lSubIndex);

    // Flow indices below 0 (page data the application filled in) name the
    // start of their element or of the chapter.
    struct Below {
        int32_t main, sub;
        int64_t page;
    } below[] = {
        {std::numeric_limits<int32_t>::min(), -105, 1},
        {inside->flowPos().lMainIndex, -7, 2},
    };
    for (const Below& row : below) {
        SCOPED_TRACE(row.main);
        auto odd = EPubPage(3, 4, kEPubPhonePage);
        __EKFLOWPOSITION flow;
        flow.lMainIndex = row.main;
        flow.lSubIndex = row.sub;
        odd->setFlowPos(flow);
        auto found = EPubAs(engine->getDocPageDatafromWithAction(odd, 2));
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(3, found->nPageNumber());
        EXPECT_EQ(row.page, found->nPageNumberOfChapter());
        auto position = plat::Dict::make();
        EXPECT_TRUE(engine->getPositionfromDataToPosition(odd, position));
    }
}

TEST(EPubPages, APositionDictionaryPicksFlowAnchorFractionOrPage) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto strategy = engine->epubStrategy();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, plat::Value>> keys;
        int64_t chapter, page;  // expected; page -1: the one the check below finds
    } rows[] = {
        // Flow position; without "chapter", "page" names the chapter.
        {"flow", {{kCMKPosPage, int64_t{4}}, {kCMKPosPara, int64_t{12}}, {kCMKPosElem, int64_t{0}}}, 4, -1},
        {"page", {{kCMKPosChapter, int64_t{2}}, {kCMKPosPage, int64_t{5}}, {kCMKPosPercent, 0.3}}, 2, 5},
        {"page alone", {{kCMKPosChapter, int64_t{3}}}, 3, 1},
        {"nothing", {}, 1, 1},
        {"a fraction that is no number", {{kCMKPosChapter, int64_t{3}}, {kCMKPosPage, int64_t{4}}, {kCMKPosPercent, nan}},
         3, 1},
        // The end of the book: its last page.
        {"fraction 1", {{kCMKPosPercent, 1.0}, {kCMKPosChapter, int64_t{2}}}, 10, -2},
        {"fraction above 1", {{kCMKPosPercent, 7.5}}, 10, -2},
        {"the same inside", {{kCMKPosPercent, 0.0000001}}, 1, 1},
        // Flow indices below 0 name the chapter's start.
        {"negative flow",
         {{kCMKPosChapter, int64_t{4}},
          {kCMKPosPara, std::numeric_limits<int64_t>::min()},
          {kCMKPosElem, int64_t{-105}}},
         4, 1},
    };
    const int32_t lastPages = EPubPagesOf(*engine, 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto position = plat::Dict::make();
        for (const auto& [key, value] : row.keys) position->set(key, value);
        auto data = EPubPage(7, 3, kEPubPhonePage);
        strategy->getDocPageDatafromWithPosition(data, position);
        EXPECT_EQ(row.chapter, data->nPageNumber());
        if (row.page > 0) { EXPECT_EQ(row.page, data->nPageNumberOfChapter()); }
        if (row.page == -2) { EXPECT_EQ(lastPages, data->nPageNumberOfChapter()); }
        if (row.page == -1) {
            // The page holds position (12, 0): it starts at or before it and
            // the next page after it.
            EXPECT_LE(data->flowPos().lMainIndex, 12);
            auto following = EPubAs(engine->getDocPageDatafromWithAction(data, 1));
            ASSERT_NE(nullptr, following);
            EXPECT_EQ(4, following->nPageNumber());
            EXPECT_GT(following->flowPos().lMainIndex, 12);
        }
    }

    // A chapter the book does not have leaves the page data as it was, but
    // for the page an anchor request without a tag starts from.
    auto kept = EPubPage(7, 3, kEPubPhonePage);
    auto unknown = plat::Dict::make();
    unknown->set(kCMKPosChapter, int64_t{99});
    unknown->set(kCMKPosPage, int64_t{3});
    unknown->set(kCMKPosPercent, 0.5);
    strategy->getDocPageDatafromWithPosition(kept, unknown);
    EXPECT_EQ(7, kept->nPageNumber());
    EXPECT_EQ(3, kept->nPageNumberOfChapter());
    auto alone = plat::Dict::make();
    alone->set(kCMKPosChapter, int64_t{99});
    strategy->getDocPageDatafromWithPosition(kept, alone);
    EXPECT_EQ(7, kept->nPageNumber());
    EXPECT_EQ(1, kept->nPageNumberOfChapter());
}

TEST(EPubPages, ATagLandsOnThePageOfItsAnchor) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    // The anchor's element, as the chapter's parsed content knows it (laid
    // out for the phone's page first).
    engine->epubStrategy()->setParsedChapterWithSize(2, kEPubPhonePage);
    EKAnchorPosition anchor;
    ASSERT_EQ(0, engine->book()->GetChapter(2)->GetAnchorPosition(L"deep", &anchor));
    for (const char16_t* tag : {u"deep", u"ePub2DRUX://2#deep"}) {
        auto position = plat::Dict::make();
        position->set(kCMKPosChapter, int64_t{2});
        position->set(kCMKPosTag, plat::Str(tag));
        auto data = EPubPage(1, 1, kEPubPhonePage);
        engine->gotoPositionWithPosition(data, position);
        EXPECT_EQ(2, data->nPageNumber());
        EXPECT_GT(data->nPageNumberOfChapter(), 1);
        EXPECT_LE(data->flowPos().lMainIndex, anchor.position.lMainIndex);
        auto following = EPubAs(engine->getDocPageDatafromWithAction(data, 1));
        ASSERT_NE(nullptr, following);
        EXPECT_TRUE(following->nPageNumber() > 2 || following->flowPos().lMainIndex > anchor.position.lMainIndex);
    }
}

TEST(EPubPages, PositionsNumberThePagesOfTheBookWhenThePageBreaksFit) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto setting = CMKSettingData::sharedSetting();
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    engine->getOutlineInBackground();
    setting->setPagesBreakInfo(EPubList({10, 25, 40}));
    struct Row {
        int64_t chapter, page, current;
        double percent;
    } rows[] = {
        {1, 1, 1, 0.0}, {1, 4, 4, 0.1}, {2, 3, 13, 0.325}, {3, 15, 40, 1.0},
        // Pages beyond the book are kept within it.
        {3, 99, 40, 1.0}, {1, 0, 1, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chapter * 100 + row.page);
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(EPubPage(row.chapter, row.page, kEPubPhonePage), position));
        EXPECT_EQ(row.current, position->get(kCMKPosCurrentPageNumber).toInt());
        EXPECT_EQ(40, position->get(kCMKPosTotalNumber).toInt());
        EXPECT_FLOAT_EQ(static_cast<float>(row.percent), static_cast<float>(position->get(kCMKPosPercent).toDouble()));
        EXPECT_EQ(row.chapter, position->get(kCMKPosPage).toInt());
        EXPECT_DOUBLE_EQ(1.0, position->get(kCMKPosFlowScale).toDouble());
        EXPECT_TRUE(position->has(kCMKPosCatalogInfo));
    }
    // Lists that do not fit the book count as none: no page numbers.
    for (auto list : {EPubList({10, 25}), EPubList({-1, 25, 40}), EPubList({10, 5, 40}), EPubList({0, 0, 0})}) {
        setting->setPagesBreakInfo(list);
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(EPubPage(2, 1, kEPubPhonePage), position));
        EXPECT_EQ(0, position->get(kCMKPosTotalNumber).toInt());
        EXPECT_EQ(0, position->get(kCMKPosCurrentPageNumber).toInt());
    }
}

TEST(EPubPages, EveryPageOfABookComesBackFromItsPositionDictionary) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    int pages = 0;
    double lastPercent = -1;
    for (auto page = EPubAs(engine->getDocPageDatafromWithAction(EPubPage(1, 1, kEPubPhonePage), 2)); page;
         page = EPubAs(engine->getDocPageDatafromWithAction(page, 1))) {
        SCOPED_TRACE(page->nPageNumber() * 1000 + page->nPageNumberOfChapter());
        ++pages;
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(page, position));
        // Without page breaks: the first page at 0, the last at 1, and
        // the fraction growing in between.
        const double percent = position->get(kCMKPosPercent).toDouble();
        if (pages == 1) { EXPECT_EQ(0.0, percent); }
        EXPECT_GT(percent, lastPercent);
        lastPercent = percent;
        auto back = EPubPage(5, 2, kEPubPhonePage);
        engine->gotoPositionWithPosition(back, position);
        EXPECT_EQ(page->nPageNumber(), back->nPageNumber());
        EXPECT_EQ(page->nPageNumberOfChapter(), back->nPageNumberOfChapter());
        // The last page's fraction, 1, names the end of the book, which
        // lies on that page; every other page comes back at its start.
        if (percent < 1) {
            EXPECT_EQ(page->flowPos().lMainIndex, back->flowPos().lMainIndex);
            EXPECT_EQ(page->flowPos().lSubIndex, back->flowPos().lSubIndex);
        }
    }
    EXPECT_EQ(1.0, lastPercent);
    EXPECT_GT(pages, 40);
}

}  // namespace
