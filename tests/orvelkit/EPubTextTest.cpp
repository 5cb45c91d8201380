// Search and selection of the EPUB engine on text.epub (tools/epub-fixtures):
// the search dictionary stepped page by page and chapter by chapter with its
// hits' rectangles, context and "..." marks; the word under a finger, the
// whole page, and the text between points, at the view points the search
// reports. A search and selections on one thread while another draws and
// turns pages.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EPubTestSupport.h"
#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubSelectPage.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"

namespace {

using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubTextPage{375, 667};

std::string EPubTextUtf8(const plat::Value& value) { return plat::str::toUtf8(value.toStr()); }

class EPubTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMKSettingData::sharedSetting()->setPageSize(kEPubTextPage);
        engine = world.Open("text.epub");
        ASSERT_NE(nullptr, engine);
        engine->getOutlineInBackground();
        strategy = engine->epubStrategy();
    }

    // One search step from the dictionary's keys.
    std::shared_ptr<plat::Dict> Step(std::shared_ptr<plat::Dict> search) {
        engine->searchingFor(search);
        return search;
    }
    static std::shared_ptr<plat::Dict> Search(const char* title, int64_t chapter = 0, int64_t page = 0) {
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::str::fromUtf8(title));
        if (chapter) search->set(kCMKPosChapter, chapter);
        if (page) search->set(kCMKPosPage, page);
        return search;
    }
    static std::vector<std::shared_ptr<plat::Dict>> Hits(const std::shared_ptr<plat::Dict>& search) {
        std::vector<std::shared_ptr<plat::Dict>> hits;
        auto results = search->get(kCMKSearchResultsArray).array();
        for (size_t i = 0; results && i < results->size(); ++i) hits.push_back(results->at(i).dict());
        return hits;
    }
    // The view rectangles of the first hit of a text on chapter 1's page.
    std::vector<plat::Rect> Where(const char* title, int64_t chapter = 1) {
        std::vector<plat::Rect> rects;
        auto hits = Hits(Step(Search(title, chapter, 1)));
        if (hits.empty()) return rects;
        for (const plat::Value& value : hits[0]->get(kCMKResultRects).array()->items()) rects.push_back(value.toRect());
        return rects;
    }
    std::string Word(int64_t chapter, plat::Point point, plat::Point* start = nullptr, plat::Point* end = nullptr,
                     bool all = false) {
        plat::Point a, b;
        auto word = strategy->getWordByPoint(EPubPage(chapter, 1, kEPubTextPage), point, &a, &b, all);
        if (start) *start = a;
        if (end) *end = b;
        return word ? plat::str::toUtf8(word->strContent()) : "(nil)";
    }

    EPubWorld world{plat::DeviceProfile::phone667()};
    std::shared_ptr<CMKEPubEngine> engine;
    std::shared_ptr<CMKEPubPage> strategy;
};

plat::Point Centre(const plat::Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

TEST_F(EPubTextTest, ADictionaryWithoutATitleEndsTheSearch) {
    for (auto search : {plat::Dict::make(), Search(""), Search("x", 4), Search("x", -1)}) {
        const size_t keys = search->size();
        Step(search);
        EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool());
        EXPECT_FALSE(search->has(kCMKSearchResultsArray));
        EXPECT_EQ(keys + 1, search->size());
    }
}

TEST_F(EPubTextTest, ATitleAloneSearchesTheFirstPageAndMovesOn) {
    auto search = Step(Search("hello"));
    // Chapter 1 has one page: the next step is chapter 2's first.
    EXPECT_EQ(2, search->get(kCMKPosChapter).toInt());
    EXPECT_EQ(1, search->get(kCMKPosPage).toInt());
    EXPECT_FALSE(search->get(kCMKSearchIsEnd).toBool());
    auto hits = Hits(search);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ("1", EPubTextUtf8(hits[0]->get(kCMKPosPage)));
    EXPECT_EQ("1", EPubTextUtf8(hits[0]->get(kCMKPosChapter)));
    const double share = strategy->getSizePercentOfChapter(1);
    const double percent =
        100 * strategy->getPercentOfChapterWithPageWithChapterSizeWithSize(1, 1, share, kEPubTextPage);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", percent);
    EXPECT_EQ(expected, EPubTextUtf8(hits[0]->get(kCMKPosPercent)));
    EXPECT_EQ("First", EPubTextUtf8(hits[0]->get(kCMKPosCatalogInfo)));
    // The hyphen of "exam-" is gone at the line end and a blank stands
    // after "ple"; fewer than 20 characters lie before the hit.
    EXPECT_EQ("example hello world, again iiiiiiiiiiiiiiiiii", EPubTextUtf8(hits[0]->get(kCMKResultContentText)));
    EXPECT_EQ(8, hits[0]->get(kCMKResultMatchBegin).toInt());
    EXPECT_EQ(5, hits[0]->get(kCMKResultMatchLength).toInt());
    // The word broken over two lines is found with a rectangle on each.
    EXPECT_EQ(2u, Where("example").size());
}

TEST_F(EPubTextTest, ContextCutOnEitherSideIsMarked) {
    auto hits = Hits(Step(Search("needle", 1, 1)));
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ("..." + std::string(20, 'i') + "needle" + std::string(20, 'l') + "...",
              EPubTextUtf8(hits[0]->get(kCMKResultContentText)));
    EXPECT_EQ(23, hits[0]->get(kCMKResultMatchBegin).toInt());
    EXPECT_EQ(6, hits[0]->get(kCMKResultMatchLength).toInt());
    // Twenty characters before, and fewer after.
    hits = Hits(Step(Search("lllllllllllllllllll", 1, 1)));
    ASSERT_EQ(2u, hits.size());
    const std::string tail = EPubTextUtf8(hits[1]->get(kCMKResultContentText));
    EXPECT_EQ("...", tail.substr(0, 3));
    EXPECT_NE("...", tail.substr(tail.size() - 3));
}

TEST_F(EPubTextTest, TheSearchStepsThroughPagesAndChaptersToTheEnd) {
    auto search = Search("near", 2, 1);
    int64_t hits = 0, steps = 0;
    std::set<std::pair<int64_t, int64_t>> pages;
    while (!search->get(kCMKSearchIsEnd).toBool() && steps < 200) {
        pages.insert({search->get(kCMKPosChapter).toInt(), search->get(kCMKPosPage).toInt()});
        hits += static_cast<int64_t>(Hits(Step(search)).size());
        ++steps;
    }
    EXPECT_EQ(40, hits);
    EXPECT_GT(pages.size(), 3u);
    // The search parsed chapter 2 itself, and released it at its end.
    auto* chapter = static_cast<CEPKChapter*>(engine->book()->GetChapter(2));
    EXPECT_EQ(nullptr, chapter->GetContent());

    // The last page of the last chapter ends the search with its hits.
    search = Step(Search("\u5317\u4eac", 3, 1));
    EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool());
    EXPECT_EQ(1u, Hits(search).size());
}

TEST_F(EPubTextTest, APageTheChapterDoesNotHaveReportsNoHits) {
    auto search = Step(Search("hello"));
    ASSERT_EQ(1u, Hits(search).size());
    // The same dictionary sent to a page chapter 2 does not have: the hits
    // of the step before are not reported again.
    search->set(kCMKPosPage, int64_t{999});
    Step(search);
    EXPECT_EQ(3, search->get(kCMKPosChapter).toInt());
    EXPECT_EQ(1, search->get(kCMKPosPage).toInt());
    EXPECT_TRUE(Hits(search).empty());
}

TEST_F(EPubTextTest, ThePressedWordIsTheRunOfItsKind) {
    const std::vector<plat::Rect> hello = Where("hello");
    ASSERT_EQ(1u, hello.size());
    const plat::Rect& h = hello[0];
    // On the "o": the five letters, with the handles on the middles of the
    // first and last, and the same rectangle the search reports.
    plat::Point start, end;
    const plat::Point o{h.origin.x + h.size.width * 0.9, Centre(h).y};
    EXPECT_EQ("hello", Word(1, o, &start, &end));
    EXPECT_NEAR(h.origin.x + h.size.width / 10, start.x, h.size.width / 10);
    EXPECT_NEAR(Centre(h).y, end.y, 0.5);
    auto word = strategy->getWordByPoint(EPubPage(1, 1, kEPubTextPage), o, &start, &end, false);
    ASSERT_NE(nullptr, word);
    const plat::Rect r = word->textRectArray()->at(0).toRect();
    EXPECT_NEAR(h.origin.x, r.origin.x, 1e-6);
    EXPECT_NEAR(h.size.width, r.size.width, 1e-6);

    // A comma alone, both handles on the press.
    ASSERT_EQ(1u, Where(",").size());
    const plat::Rect comma = Where(",")[0];
    EXPECT_EQ(",", Word(1, Centre(comma), &start, &end));
    EXPECT_EQ(Centre(comma), start);
    EXPECT_EQ(Centre(comma), end);
    // The blank between the words; below the text.
    const plat::Rect world = Where("world")[0];
    EXPECT_EQ("(nil)", Word(1, {(h.origin.x + h.size.width + world.origin.x) / 2, Centre(h).y}));
    EXPECT_EQ("(nil)", Word(1, {Centre(h).x, kEPubTextPage.height - 2}));
    // Just inside the "w": the blank before it is within reach too, and the
    // later character wins.
    EXPECT_EQ("world", Word(1, {world.origin.x + 0.2, Centre(world).y}));
}

TEST_F(EPubTextTest, WordsOfOtherScriptsAreCutByTheSegmenter) {
    ASSERT_EQ(1u, Where("\u5317", 3).size());
    const plat::Rect bei = Where("\u5317", 3)[0];
    // What the segmenter makes of the line, pressed on its sixth character.
    const plat::Str line = plat::str::fromUtf8("\u6211\u4eec\u4eca\u5929\u53bb\u5317\u4eac\u5927\u5b66");
    int64_t from = 0, to = static_cast<int64_t>(line.size()) - 1;
    std::string expected = plat::str::toUtf8(line);
    if (CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(line, 5, &from, &to))
        expected = plat::str::toUtf8(line.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1)));
    EXPECT_EQ(expected, Word(3, Centre(bei)));
    // Words of other letters are cut at their blanks by the segmenter.
    ASSERT_EQ(1u, Where("\u03b2", 3).size());
    const plat::Rect beta = Where("\u03b2", 3)[0];
    const std::string greek = Word(3, Centre(beta));
    EXPECT_NE(std::string::npos, std::string("\u03b1\u03b2\u03b3").find(greek)) << greek;
}

TEST_F(EPubTextTest, SelectionsRunBetweenPointsAndToThePageEnds) {
    const plat::Rect hello = Where("hello")[0], world = Where("world")[0];
    const auto page = EPubPage(1, 1, kEPubTextPage);
    auto between = strategy->hitTestByLineFromStartToEnd(page, {hello.origin.x + 0.5, Centre(hello).y},
                                                         {world.origin.x + world.size.width - 0.5, Centre(world).y});
    ASSERT_NE(nullptr, between);
    EXPECT_EQ("hello world", plat::str::toUtf8(between->strContent()));
    EXPECT_EQ(1u, between->textRectArray()->size());

    auto fromStart = strategy->selectTextFromPageStartToEnd(page, {world.origin.x + world.size.width - 0.5,
                                                                   Centre(world).y});
    ASSERT_NE(nullptr, fromStart);
    EXPECT_EQ("exam-ple hello world", plat::str::toUtf8(fromStart->strContent()));
    auto toEnd = strategy->selectTextToPageEndFromStart(page, {hello.origin.x + 0.5, Centre(hello).y});
    ASSERT_NE(nullptr, toEnd);
    // The corner is nearest (across and down) to the end of the longer line
    // above the small print, where the selection ends.
    EXPECT_EQ("hello world, again", plat::str::toUtf8(toEnd->strContent()));

    plat::Point start, end;
    EXPECT_EQ("exam-ple hello world, again " + std::string(20, 'i') + "needle" + std::string(20, 'l'),
              Word(1, {1, 1}, &start, &end, true));
    EXPECT_NEAR(hello.origin.x, start.x, 1e-6);
    EXPECT_LT(start.y, hello.origin.y);
    EXPECT_GT(end.y, Centre(hello).y);
    // Page data of another kind selects nothing.
    auto other = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatPDF, kEPubTextPage);
    EXPECT_EQ(nullptr, strategy->hitTestByLineFromStartToEnd(other, {0, 0}, {100, 100}));
}

TEST(EPubTextThreads, SearchAndSelectionsGoOnWhilePagesAreDrawnAndTurned) {
    EPubWorld world(plat::DeviceProfile::phone667());
    CMKSettingData::sharedSetting()->setPageSize(kEPubTextPage);
    auto engine = world.Open("text.epub");
    ASSERT_NE(nullptr, engine);
    std::atomic<int> drawn{0}, found{0}, selected{0};
    std::thread drawing([&] {
        CMKDocEngine::PageData page = EPubPage(2, 1, kEPubTextPage);
        for (int step = 0; step < 10 && page; ++step) {
            int64_t width = 0, height = 0;
            if (engine->getPageImageBytesToWidthToHeight(page, &width, &height)) drawn.fetch_add(1);
            auto next = engine->getDocPageDatafromWithAction(page, step % 3 == 2 ? 0 : 1);
            if (!next) break;
            page = next;
        }
    });
    std::thread searching([&] {
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::str::fromUtf8("word"));
        for (int step = 0; step < 30 && !search->get(kCMKSearchIsEnd).toBool(); ++step) {
            engine->searchingFor(search);
            auto results = search->get(kCMKSearchResultsArray).array();
            found.fetch_add(results ? static_cast<int>(results->size()) : 0);
            plat::Point a, b;
            const int64_t chapter = step % 2 ? 2 : 1;
            if (engine->getWordByPoint(EPubPage(chapter, 1, kEPubTextPage), {60, 60}, &a, &b, step % 4 == 0))
                selected.fetch_add(1);
            if (engine->hitTestByLineFromStartToEnd(EPubPage(chapter, 2, kEPubTextPage), {10, 10}, {300, 300}))
                selected.fetch_add(1);
        }
    });
    drawing.join();
    searching.join();
    EXPECT_GT(drawn.load(), 0);
    EXPECT_GT(found.load(), 0);
    EXPECT_GT(selected.load(), 0);
    EXPECT_TRUE(engine->closeBook());
}

}  // namespace
