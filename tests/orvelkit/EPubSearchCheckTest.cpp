// The EPUB search that reads a chapter's text before laying it out, against
// the search that lays out and searches every page: the same hits (chapter,
// page, percent, chapter title, context, match and rectangles) in the same
// order, on search.epub (tools/epub-fixtures: words over chapter ends, soft
// hyphens, hyphens at line ends, entities, case, transforms, diacritics,
// special blanks, lists and tables) and on the books of the shared corpus;
// and a chapter that cannot hold the text passed in one step, unparsed.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"

namespace {

using orvelepub::EPubWorld;

constexpr plat::Size kEPubSearchPage{375, 667};

std::string EPubSearchNumber(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : "?";
}

// Everything a hit reports, as one line.
std::string EPubSearchDescribe(const plat::Dict& hit) {
    const auto text = [&hit](const char* key) {
        return hit.has(key) ? plat::str::toUtf8(hit.get(key).toStr()) : std::string("-");
    };
    std::string line = text(kCMKPosChapter) + "/" + text(kCMKPosPage) + " " + text(kCMKPosPercent) + "% [" +
                       text(kCMKPosCatalogInfo) + "] \"" + text(kCMKResultContentText) + "\" " +
                       std::to_string(hit.get(kCMKResultMatchBegin).toInt()) + "+" +
                       std::to_string(hit.get(kCMKResultMatchLength).toInt());
    if (auto rects = hit.get(kCMKResultRects).array())
        for (const plat::Value& value : rects->items()) {
            const plat::Rect r = value.toRect();
            line += " " + EPubSearchNumber(r.origin.x) + "," + EPubSearchNumber(r.origin.y) + " " +
                    EPubSearchNumber(r.size.width) + "x" + EPubSearchNumber(r.size.height);
        }
    return line;
}

struct EPubSearchOutcome {
    std::vector<std::string> hits;
    int64_t steps = 0;
};

// Every hit of the title in chapters first to last, stepping as the search
// screen does, on a book opened for this search alone.
EPubSearchOutcome EPubSearchRun(const std::string& path, const std::string& title, int64_t first, int64_t last) {
    EPubSearchOutcome outcome;
    auto engine = std::make_shared<CMKEPubEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) {
        ADD_FAILURE() << path << " does not open";
        return outcome;
    }
    engine->getOutlineInBackground();
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::str::fromUtf8(title));
    search->set(kCMKPosChapter, first);
    while (!search->get(kCMKSearchIsEnd).toBool() && outcome.steps < 200000 &&
           search->get(kCMKPosChapter).toInt() <= last) {
        engine->searchingFor(search);
        ++outcome.steps;
        auto results = search->get(kCMKSearchResultsArray).array();
        for (size_t i = 0; results && i < results->size(); ++i)
            if (auto hit = results->at(i).dict()) outcome.hits.push_back(EPubSearchDescribe(*hit));
    }
    engine->closeBook();
    return outcome;
}

// The hits of every title in chapters first to last from searching every
// laid-out page: the titles' searches step together, page by page, over one
// book that keeps each chapter parsed while they pass it, so that a page is
// laid out once for all of them.
std::vector<EPubSearchOutcome> EPubSearchReference(const std::string& path, const std::vector<std::string>& titles,
                                                   int64_t first, int64_t last) {
    std::vector<EPubSearchOutcome> outcomes(titles.size());
    auto engine = std::make_shared<CMKEPubEngine>();
    if (titles.empty() || engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) {
        ADD_FAILURE() << path << " does not open";
        return outcomes;
    }
    engine->getOutlineInBackground();
    engine->epubStrategy()->setTextCheckBeforeSearch(false);
    std::vector<std::shared_ptr<plat::Dict>> searches;
    for (const std::string& title : titles) {
        searches.push_back(plat::Dict::make());
        searches.back()->set(kCMKSearchTitle, plat::str::fromUtf8(title));
        searches.back()->set(kCMKPosChapter, first);
        searches.back()->set(kCMKPosPage, int64_t{1});
    }
    const auto& lead = searches.front();
    for (int64_t steps = 0; !lead->get(kCMKSearchIsEnd).toBool() && steps < 200000 &&
                            lead->get(kCMKPosChapter).toInt() <= last;
         ++steps) {
        const int64_t chapter = lead->get(kCMKPosChapter).toInt(), page = lead->get(kCMKPosPage).toInt();
        if (page == 1) engine->epubStrategy()->setParsedChapterWithSize(chapter, kEPubSearchPage);
        for (size_t i = 0; i < searches.size(); ++i) {
            if (searches[i]->get(kCMKPosChapter).toInt() != chapter || searches[i]->get(kCMKPosPage).toInt() != page) {
                ADD_FAILURE() << "the search for " << titles[i] << " left the others' page";
                return outcomes;
            }
            engine->searchingFor(searches[i]);
            ++outcomes[i].steps;
            auto results = searches[i]->get(kCMKSearchResultsArray).array();
            for (size_t j = 0; results && j < results->size(); ++j)
                if (auto hit = results->at(j).dict()) outcomes[i].hits.push_back(EPubSearchDescribe(*hit));
        }
    }
    engine->closeBook();
    return outcomes;
}

class EPubSearchCheckTest : public ::testing::Test {
protected:
    void SetUp() override { CMKSettingData::sharedSetting()->setPageSize(kEPubSearchPage); }
    EPubWorld world{plat::DeviceProfile::phone667()};
};

TEST_F(EPubSearchCheckTest, TheFixtureBookGivesTheHitsOfEveryPageSearched) {
    // found: 1 the book holds hits, 0 it holds none, -1 either (the line
    // breaks decide).
    struct Case {
        const char* title;
        int found;
    };
    const Case cases[] = {
        {"the", 1},          {"The seam", 1},     {"across the", 1},     {"the border", 0},
        {"border", 1},       {"extraordinary", -1}, {"understanding", -1}, {"extra", 1},
        {"well-known", -1},  {"wellknown", -1},   {"self", 1},           {"&", 1},
        {"incomprehensibilities", 1},             {"incompre", 1},       {"counter-revolutionary", 1},
        {"counterrevolutionary", -1},             {"revolutionary-minded", 1},
        {"2468024680-1357913579", 1},             {"24680246801357913579", -1},
        {"plain the seam", 1},                    {"line broken", 1},    {"linebroken", 0},
        {"<3", 1},           {"\u2014", 1},       {"caf\u00e9", 1},      {"cafe", 0},
        {"CAF\u00c9", 1},    {"\u00e9cole", 1},   {"ecole", 0},          {"na\u00efve", 1},
        {"ten miles", 0},    {"ten\u00a0miles", 1}, {"foobar", 0},       {"foo\u200bbar", 1},
        {"up-down", 0},      {"QUIET", 1},        {"quiet words", 1},    {"small caps", 1},
        {"Every Word", 1},   {"loud", 1},         {"1.", 1},             {"alpha", 1},
        {"1. alpha", 1},     {"\u2022", 1},       {"a. delta", 1},       {"b.", 1},
        {"beta gamma", 0},   {"alphabeta", 0},    {"cell two cell", 1},  {"cell one cell", 1},
        {"\u5317\u4eac", 1},   {"\u03b2\u03b3", 1},
        {"\u03b1\u03b2\u03b3 \u03b1", 1},         {"zzq", 0},            {"e", 1},
        {"nothing to see nothing", 1},            {"see plain", 0},
    };
    const std::string path = orvelepub::EPubFixture("search.epub");
    std::vector<std::string> titles;
    for (const Case& c : cases) titles.push_back(c.title);
    const std::vector<EPubSearchOutcome> references = EPubSearchReference(path, titles, 1, 1000);
    for (size_t i = 0; i < titles.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        const EPubSearchOutcome& reference = references[i];
        const EPubSearchOutcome checked = EPubSearchRun(path, c.title, 1, 1000);
        EXPECT_EQ(reference.hits, checked.hits);
        EXPECT_LE(checked.steps, reference.steps);
        if (c.found >= 0) {
            EXPECT_EQ(c.found == 1, !reference.hits.empty());
        }
        // A title the book does not hold passes chapters by without their
        // pages.
        if (c.found == 0) {
            EXPECT_LT(checked.steps, reference.steps);
        }
    }
}

TEST_F(EPubSearchCheckTest, TheCorpusBooksGiveTheHitsOfEveryPageSearched) {
    const std::filesystem::path folder = LECTRA_EPUB_CORPUS;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    int books = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".epub") continue;
        ++books;
        auto engine = std::make_shared<CMKEPubEngine>();
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(plat::str::fromUtf8(file.path().string())));
        const auto chapters = static_cast<int64_t>(engine->nTotalPageNumber());
        engine->closeBook();
        // Four chapters from the middle of each book keep the reference's
        // layout of every page within a unit test's time.
        const int64_t first = (chapters + 1) / 2, last = first + 3;
        const std::vector<std::string> titles = {"which", "tion of", "Chapter", "\u3057\u305f", "zq"};
        const std::vector<EPubSearchOutcome> references =
            EPubSearchReference(file.path().string(), titles, first, last);
        for (size_t i = 0; i < titles.size(); ++i) {
            SCOPED_TRACE(file.path().filename().string() + ": " + titles[i]);
            const EPubSearchOutcome& reference = references[i];
            const EPubSearchOutcome checked = EPubSearchRun(file.path().string(), titles[i], first, last);
            EXPECT_EQ(reference.hits, checked.hits);
            EXPECT_LE(checked.steps, reference.steps);
        }
    }
    EXPECT_GT(books, 0);
}

TEST_F(EPubSearchCheckTest, AChapterThatCannotHoldTheTextIsPassedUnparsedInOneStep) {
    auto engine = world.Open("search.epub");
    ASSERT_NE(nullptr, engine);
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::str::fromUtf8("border"));
    engine->searchingFor(search);
    EXPECT_EQ(2, search->get(kCMKPosChapter).toInt());
    EXPECT_EQ(1, search->get(kCMKPosPage).toInt());
    EXPECT_FALSE(search->get(kCMKSearchIsEnd).toBool());
    ASSERT_TRUE(search->get(kCMKSearchResultsArray).array());
    EXPECT_EQ(0u, search->get(kCMKSearchResultsArray).array()->size());
    auto* first = static_cast<CEPKChapter*>(engine->book()->GetChapter(1));
    EXPECT_EQ(kEPKChapterNotParsed, first->GetState());
    EXPECT_EQ(nullptr, first->GetContent());

    // The chapter that holds the word is laid out and searched page by page.
    engine->searchingFor(search);
    EXPECT_EQ(2, search->get(kCMKPosChapter).toInt());
    EXPECT_EQ(2, search->get(kCMKPosPage).toInt());
    EXPECT_EQ(1u, search->get(kCMKSearchResultsArray).array()->size());

    // The last chapter passed by ends the search.
    search->set(kCMKPosChapter, int64_t{8});
    search->set(kCMKPosPage, int64_t{1});
    engine->searchingFor(search);
    EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool());
    EXPECT_EQ(0u, search->get(kCMKSearchResultsArray).array()->size());
}

}  // namespace
