// The EPUB engine: opening through the factory, the document information,
// the cover, and positions of the whole book from fractions and from the
// page-break list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DocEngineTestSupport.h"
#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubEngine.h"
#include "ui/Draw.h"

namespace {

using orvelepub::EPubFixture;
using orvelepub::EPubList;
using orvelepub::EPubWorld;

TEST(EPubEngine, OpensThroughTheFactoryAndKeepsNoBookOfAnythingElse) {
    EPubWorld world;
    auto engine = CMKDocEngine::createEngineWithType(CMKDocEngine::kDocTypeEPUB);
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(plat::str::fromUtf8(EPubFixture("engine.epub"))));
    // The total counts chapters, not laid-out pages: the document information of the same book
    // also gives 10.
    EXPECT_EQ(10u, engine->nTotalPageNumber());
    EXPECT_TRUE(engine->hasReflowStrategy());
    EXPECT_FALSE(engine->hasFixedStrategy());
    EXPECT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());
    EXPECT_TRUE(engine->closeBook());

    // Not an EPUB book, a book whose spine is empty, a missing file.
    for (const char* name : {"gbk.xml", "empty-spine.epub", "no-such-book.epub"}) {
        SCOPED_TRACE(name);
        // A new engine for each name, so that nothing left by one failed opening can affect the
        // next.
        auto refused = std::make_shared<CMKEPubEngine>();
        EXPECT_EQ(CMKDocEngine::kOpenFailed, refused->openBookfromPath(plat::str::fromUtf8(EPubFixture(name))));
        // After a failed opening the engine must still answer: null for the book, cover and
        // strategy, an untouched dictionary, and false for a position.
        EXPECT_EQ(nullptr, refused->book());
        EXPECT_EQ(nullptr, refused->getCover());
        EXPECT_EQ(nullptr, refused->epubStrategy());
        auto info = plat::Dict::make();
        refused->getDocInfo(info);
        EXPECT_TRUE(info->empty());
        auto position = plat::Dict::make();
        EXPECT_FALSE(refused->getPositionfromDataToPosition(orvelepub::EPubPage(1, 1, {375, 667}), position));
        // Closing succeeds even though no book was opened.
        EXPECT_TRUE(refused->closeBook());
    }
}

// The close answers whether the book's bookmarks were kept: false while
// their file cannot be written (a folder stands at its path).
TEST(EPubEngine, TheCloseSaysWhenTheBookmarksCouldNotBeKept) {
    EPubWorld world;
    // The blocked run comes first, so the writable one also shows that an earlier close that could
    // not keep its bookmarks does not make a later one fail.
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "blocked" : "writable");
        auto engine = world.Open("engine.epub");
        ASSERT_NE(nullptr, engine);
        EXPECT_EQ(!blocked, orveltest::OrvelCloseAfterABookmark(*engine, blocked));
    }
}

TEST(EPubEngine, DocumentInformationAlsoWithoutMetadata) {
    EPubWorld world;
    struct Row {
        const char* book;
        const char16_t* title;
        const char16_t* author;
        int64_t chapters;
    } rows[] = {
        {"engine.epub", u"Engine Book", u"Ann Author", 10},
        {"engine-sizes.epub", u"", u"", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.book);
        auto engine = world.Open(row.book);
        ASSERT_NE(nullptr, engine);
        auto info = plat::Dict::make();
        engine->getDocInfo(info);
        EXPECT_EQ(plat::Str(row.title), info->get(kCMKInfoTitle).toStr());
        EXPECT_EQ(plat::Str(row.author), info->get(kCMKInfoAuthor).toStr());
        // The publisher's key is required even though neither book names one; its value is then an
        // empty string. This differs from an engine without a book, which leaves the dictionary
        // empty.
        ASSERT_TRUE(info->has(kCMKInfoPublisher));
        EXPECT_EQ(plat::Str(), info->get(kCMKInfoPublisher).toStr());
        EXPECT_EQ(row.chapters, info->get(kCMKInfoNumber).toInt());
        engine->closeBook();
    }
}

TEST(EPubEngine, TheCoverDecodesToItsPixelsAndAnOversizedOneNotAtAll) {
    EPubWorld world;
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto cover = engine->getCover();
    ASSERT_NE(nullptr, cover);
    // The size is asserted before any pixel is read, so the four reads below stay inside the
    // image.
    ASSERT_EQ(2, cover->pixelWidth());
    ASSERT_EQ(2, cover->pixelHeight());
    // The fixture's pixels, row by row.
    EXPECT_EQ(0xFFC80A14u, cover->pixel(0, 0));
    // The column comes first: (1, 0) is the right pixel of the top row and (0, 1) the left pixel
    // of the bottom one.
    EXPECT_EQ(0xFF1EB428u, cover->pixel(1, 0));
    EXPECT_EQ(0xFF323CAAu, cover->pixel(0, 1));
    EXPECT_EQ(0xFFFAFA00u, cover->pixel(1, 1));
    engine->closeBook();

    // 9000 × 9000 pixels declared: nothing is decoded.
    auto big = world.Open("engine-big-cover.epub");
    ASSERT_NE(nullptr, big);
    // A refused cover and a missing one give the same null, so a caller cannot tell them apart by
    // this answer.
    EXPECT_EQ(nullptr, big->getCover());
    // A book without a cover.
    auto none = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(nullptr, none->getCover());
}

TEST(EPubEngine, FractionsZeroAndOneNameTheEndsAndOthersOnlyThemselves) {
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    engine->getOutlineInBackground();
    struct Row {
        double fraction;
        // Fraction 0.0 sets chapter 1, page 1. Fraction 1.0 sets the last chapter with page 0,
        // which is not a page number counted from 1. Fraction 0.5 changes neither.
        int64_t chapter, page;  // -1: left as it was (2 and 7)
        const char16_t* title;  // null: none
    } rows[] = {
        {0.0, 1, 1, u"One"},
        {1.0, 3, 0, u"Three again"},
        {0.5, -1, -1, u"Two, inside"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fraction);
        auto position = plat::Dict::make();
        // Chapter 2 and page 7 are set beforehand so that a value the engine leaves alone can be
        // told from one it writes.
        position->set(kCMKPosChapter, int64_t{2});
        position->set(kCMKPosPage, int64_t{7});
        EXPECT_TRUE(engine->getPosfromPercentToPos(row.fraction, position));
        EXPECT_DOUBLE_EQ(row.fraction, position->get(kCMKPosPercent).toDouble());
        EXPECT_EQ(row.chapter < 0 ? 2 : row.chapter, position->get(kCMKPosChapter).toInt());
        EXPECT_EQ(row.page < 0 ? 7 : row.page, position->get(kCMKPosPage).toInt());
        // For 0.5 the title is that of chapter 2, the chapter already in the dictionary. By the
        // chapters' shares 0.5 would lie in chapter 3, past the end of chapter 2 at 0.4, so the
        // title follows the chapter and not the fraction.
        EXPECT_EQ(plat::Str(row.title), position->get(kCMKPosCatalogInfo).toStr());
    }
}

// A bookmark is titled by the contents entry its page's position names, the
// one the reading screen shows for that page; a chapter's first page does
// not take the next chapter's entry.
TEST(EPubEngine, ABookmarkIsTitledByTheEntryOfItsPagesChapter) {
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    // The titles come from the table of contents, so it has to be built before a position or a
    // bookmark asks for one.
    engine->getOutlineInBackground();
    for (int64_t chapter = 1; chapter <= 3; ++chapter) {
        SCOPED_TRACE(chapter);
        auto page = orvelepub::EPubPage(chapter, 1, {375, 667});
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(page, position));
        ASSERT_TRUE(position->has(kCMKPosCatalogInfo));
        auto title = engine->getBookMarkContentfromPage(page);
        ASSERT_TRUE(title);
        EXPECT_EQ(position->get(kCMKPosCatalogInfo).toStr(), *title);
        // Both entries of chapter 3 contain "Three", so the word in a title of chapter 1 or 2
        // would mean that a later chapter's entry was taken. Chapter 3 itself may have it.
        if (chapter < 3) {
            EXPECT_EQ(std::u16string::npos, title->find(u"Three"));
        }
    }
}

TEST(EPubEngine, QueryIndexFindsTheFirstEntryNotBelowTheValue) {
    // Running sums, as in a page-break list: each is the last page of its chapter, so 10 is still
    // index 0 and 11 is already index 1.
    const std::vector<int64_t> sums{10, 25, 40};
    struct Row {
        // A value above the last sum gives the length of the list, 3 for 41, which is no valid
        // index; a caller has to limit the value first or check the result.
        int64_t value, index;
    } rows[] = {{1, 0}, {10, 0}, {11, 1}, {25, 1}, {26, 2}, {40, 2}, {41, 3}};
    for (const Row& row : rows) EXPECT_EQ(row.index, CMKEPubEngine::queryIndexValue(sums, row.value)) << row.value;
    // An empty list gives 0, which is again its length and not an index into it.
    EXPECT_EQ(0, CMKEPubEngine::queryIndexValue({}, 5));
}

TEST(EPubEngine, PagesOfTheBookThroughThePageBreakList) {
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    engine->getOutlineInBackground();
    struct Row {
        int64_t page;  // of the book
        int64_t chapter, inChapter;
        // The fraction is the page over the total, 11 / 40 = 0.275, except that the first page
        // gives 0.0 and not 1 / 40.
        double percent;
    } rows[] = {
        {1, 1, 1, 0.0},    {10, 1, 10, 0.25}, {11, 2, 1, 0.275}, {25, 2, 15, 0.625}, {40, 3, 15, 1.0},
        // Beyond the book: its first and last page.
        {0, 1, 1, 0.0},    {41, 3, 15, 1.0},  {-7, 1, 1, 0.0},
    };
    // Chapter 2 covers pages 11 to 25 of the book, so page 25 is its page 25 - 10 = 15, and page
    // 40 is page 40 - 25 = 15 of chapter 3.
    auto info = EPubList({10, 25, 40});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        auto position = plat::Dict::make();
        // The same key serves both ways: it holds the page of the book going in and the page of
        // the chapter coming out.
        position->set(kCMKPosPage, row.page);
        engine->getPosfromPagesInfoToPos(info, position);
        EXPECT_EQ(row.chapter, position->get(kCMKPosChapter).toInt());
        EXPECT_EQ(row.inChapter, position->get(kCMKPosPage).toInt());
        // Both sides are narrowed to float, so a fraction computed in single precision also
        // passes.
        EXPECT_FLOAT_EQ(static_cast<float>(row.percent), static_cast<float>(position->get(kCMKPosPercent).toDouble()));
        // The total is the last sum of the list, also for pages beyond the book.
        EXPECT_EQ(40, position->get(kCMKPosTotalNumber).toInt());
        EXPECT_TRUE(position->has(kCMKPosCatalogInfo));
    }

    // Lists that cannot number this book's pages fall back to the fraction
    // in the dictionary: page 11 then stays out of it.
    const std::vector<std::shared_ptr<plat::Array>> unusable{
        nullptr,          EPubList({}),           EPubList({-1, 25, 40}), EPubList({25, 40}),
        EPubList({10, 5, 40}), EPubList({10, 25, 40, 50}), EPubList({0, 0, 0}),
    };
    // The book has three chapters. The rows are no list, an empty one, a negative sum, too few
    // sums, sums that fall, too many sums, and a total of zero.
    for (size_t i = 0; i < unusable.size(); ++i) {
        SCOPED_TRACE(i);
        auto position = plat::Dict::make();
        // With a usable list page 11 would be page 1 of chapter 2; the expected chapter 1 shows
        // that the list was not used.
        position->set(kCMKPosPage, int64_t{11});
        // NaN as the fraction tests the fallback too: it must be replaced by 0.0, the start of the
        // book. A NaN left in place would fail the check below, as it equals nothing.
        position->set(kCMKPosPercent, std::numeric_limits<double>::quiet_NaN());
        engine->getPosfromPagesInfoToPos(unusable[i], position);
        EXPECT_EQ(1, position->get(kCMKPosChapter).toInt());
        EXPECT_EQ(1, position->get(kCMKPosPage).toInt());
        EXPECT_EQ(0.0, position->get(kCMKPosPercent).toDouble());
        // Without a usable list no total is known, so the key is left out instead of being set to
        // 0.
        EXPECT_FALSE(position->has(kCMKPosTotalNumber));
    }
}

}  // namespace
