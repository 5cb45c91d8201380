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
#include "Scene/DocEngine/CMKDocDictKeys.h"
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

// Every hit of the title in the chapters up to lastChapter, stepping as the
// search screen does, on a book opened for this search alone.
EPubSearchOutcome EPubSearchRun(const std::string& path, const std::string& title, bool check, int64_t lastChapter) {
    EPubSearchOutcome outcome;
    auto engine = std::make_shared<CMKEPubEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) {
        ADD_FAILURE() << path << " does not open";
        return outcome;
    }
    engine->getOutlineInBackground();
    engine->epubStrategy()->setTextCheckBeforeSearch(check);
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::str::fromUtf8(title));
    while (!search->get(kCMKSearchIsEnd).toBool() && outcome.steps < 200000 &&
           (!search->has(kCMKPosChapter) || search->get(kCMKPosChapter).toInt() <= lastChapter)) {
        engine->searchingFor(search);
        ++outcome.steps;
        auto results = search->get(kCMKSearchResultsArray).array();
        for (size_t i = 0; results && i < results->size(); ++i)
            if (auto hit = results->at(i).dict()) outcome.hits.push_back(EPubSearchDescribe(*hit));
    }
    engine->closeBook();
    return outcome;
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
        {"Every Word", 1},   {"loud", 1},         {"1.", -1},            {"alpha", 1},
        {"cell two", 1},     {"one cell", -1},    {"\u5317\u4eac", 1},   {"\u03b2\u03b3", 1},
        {"\u03b1\u03b2\u03b3 \u03b1", 1},         {"zzq", 0},            {"e", 1},
        {"nothing to see nothing", 1},            {"see plain", 0},
    };
    const std::string path = orvelepub::EPubFixture("search.epub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const EPubSearchOutcome reference = EPubSearchRun(path, c.title, false, 1000);
        const EPubSearchOutcome checked = EPubSearchRun(path, c.title, true, 1000);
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
        for (const char* title : {"which", "tion of", "Chapter", "\u3057\u305f", "zq"}) {
            SCOPED_TRACE(file.path().filename().string() + ": " + title);
            // The first chapters of each book keep the reference's layout
            // of every page within a unit test's time.
            const EPubSearchOutcome reference = EPubSearchRun(file.path().string(), title, false, 8);
            const EPubSearchOutcome checked = EPubSearchRun(file.path().string(), title, true, 8);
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
    search->set(kCMKPosChapter, int64_t{7});
    search->set(kCMKPosPage, int64_t{1});
    engine->searchingFor(search);
    EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool());
    EXPECT_EQ(0u, search->get(kCMKSearchResultsArray).array()->size());
}

}  // namespace
