// A page's text in reading order and inside its physical box, and the
// search of it, on druxgen pages set in DejaVu Sans.
#include <gtest/gtest.h>

#include "TextPageSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/text/XPLTextCodeIterator.h"
#include "drux/pages/XPLPageText.h"

#include <string>
#include <vector>

namespace {

using namespace textpagetest;

std::string GetPageText(CXPLPage& page, bool separator, int32_t mode, int* code = nullptr)
{
    const wchar_t* text = nullptr;
    uint32_t length = 0;
    const int rc = page.GetText(&text, &length, separator, mode);
    if (code != nullptr)
        *code = rc;
    if (rc != 0)
        return "(failed)";
    EXPECT_EQ(std::wcslen(text) + 1, length);
    return PageTextOf(text);
}

// Every text unit's run at (0, 10) in its own space: without reading the
// placements as the page shows them, all would stand on one line.
std::vector<PlacedText> JoinsPage()
{
    PlacedText bold = Placed(101, L"Bold", 20, 30);
    bold.Placements.push_back(L"1 0 0 1 20.4 30");  // drawn twice, a little apart
    return {bold,
            Placed(102, L"left", 20, 60),
            Placed(103, L"right", 100, 60),
            Placed(104, L"begin-", 20, 90),
            Placed(105, L"ning", 20, 105),
            Placed(106, L"down", 180, 120, L"90"),
            Placed(107, L"below", 20, 280)};
}

TEST(PageText, WholeTextDropsOverprintedTextJoinsGapsAndHyphensAcrossPlacedUnits)
{
    OpenedTextPage opened(TextBook(JoinsPage()));
    ASSERT_NE(nullptr, opened.Page);
    CXPLPage& page = *opened.Page;
    EXPECT_EQ("Bold\nleft right\nbegin-\nning\ndown\nbelow\n", GetPageText(page, true, 1));
    EXPECT_EQ("Bold left right beginning down below", GetPageText(page, false, 1));

    // The lines with their records, for the structure's and the reader's
    // text export.
    CUnicodeString text;
    XPLPageTextLines lines;
    ASSERT_EQ(0, page.WholeText(text, true, &lines));
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ(1u, lines[0].size());  // the second "Bold" dropped
    ASSERT_EQ(2u, lines[1].size());
    EXPECT_EQ(90, lines[4].front()->Get().Rotation);
    // Records stand where the page shows them.
    EXPECT_LT(lines[1][0]->Get().Box.x1, lines[1][1]->Get().Box.x0);
    EXPECT_GT(lines[1][1]->Get().Box.x0, 99.0);

    int code = 0;
    EXPECT_EQ("(failed)", GetPageText(page, true, 3, &code));
    EXPECT_EQ(5, code);
}

TEST(PageText, BoxedTextKeepsWhatTouchesThePhysicalBoxAndMergesCloseRows)
{
    // The box ends at y 110: "ning" (its top above 110) touches it, "down"
    // and "below" do not. Overprinted text counts once here too.
    std::vector<PlacedText> texts = JoinsPage();
    // Two runs whose tops differ by less than half their height, drawn
    // right one first: one row, ordered by their left edges.
    texts.push_back(Placed(108, L"second", 120, 45.5));
    texts.push_back(Placed(109, L"first", 60, 45));
    OpenedTextPage opened(TextBook(texts, L"0 0 210 110"));
    ASSERT_NE(nullptr, opened.Page);
    EXPECT_EQ("Bold\nfirst second\nleft right\nbegin-\nning\n", GetPageText(*opened.Page, true, 2));
    EXPECT_EQ("Bold first second left right beginning", GetPageText(*opened.Page, false, 2));
    // The whole text keeps drawing order.
    EXPECT_NE(std::string::npos, GetPageText(*opened.Page, true, 1).find("secondfirst"));
}

// One search with its results as text: "rects|excerpt|offset|length" per
// match, each rectangle rounded to whole units.
struct SearchAnswer {
    int Code = 0;
    std::vector<std::string> Matches;
    std::vector<std::vector<__DK_BOX>> Rects;
};

SearchAnswer RunSearch(CXPLPage& page, const wchar_t* what, int32_t context = 3, uint8_t wholeWord = 0,
                       uint8_t anyWord = 0, uint8_t matchCase = 0)
{
    __XEK_SEARCHQUERY query;
    query.Text = what;
    query.Context = context;
    query.WholeWord = wholeWord;
    query.AnyWord = anyWord;
    query.MatchCase = matchCase;
    __XEK_SEARCHRESULT* results = nullptr;
    uint64_t count = 0;
    SearchAnswer answer;
    answer.Code = page.Search(&query, &results, &count);
    for (uint64_t i = 0; i < count; ++i) {
        const __XEK_SEARCHRESULT& result = results[i];
        answer.Matches.push_back(std::to_string(result.RectCount) + "|" + PageTextOf(result.Excerpt) + "|" +
                                 std::to_string(result.MatchOffset) + "|" + std::to_string(result.MatchLength));
        answer.Rects.emplace_back(result.Rects, result.Rects + result.RectCount);
    }
    return answer;
}

TEST(PageSearch, MatchesOverlapRespectWordsAndSpanLines)
{
    OpenedTextPage opened(TextBook({Placed(101, L"aaa cat category", 20, 30), Placed(102, L"na\u00efve na\u00efvet\u00e9", 20, 60),
                                    Placed(103, L"hello", 20, 90), Placed(104, L"world", 20, 110)}));
    ASSERT_NE(nullptr, opened.Page);
    CXPLPage& page = *opened.Page;

    // Overlapping matches count.
    SearchAnswer twice = RunSearch(page, L"aa");
    EXPECT_EQ(kXEKSearchFound, twice.Code);
    EXPECT_EQ((std::vector<std::string>{"1|aaa c|0|2", "1|aaa ca|1|2"}), twice.Matches);
    EXPECT_LT(twice.Rects[0][0].x0, twice.Rects[1][0].x0);

    // A whole word: "cat" but not inside "category"; case folded unless
    // asked.
    EXPECT_EQ(2u, RunSearch(page, L"CAT").Matches.size());
    EXPECT_EQ((std::vector<std::string>{"1|aa cat ca|3|3"}), RunSearch(page, L"cat", 3, 1).Matches);
    EXPECT_EQ(kXEKSearchNothing, RunSearch(page, L"CAT", 3, 0, 0, 1).Code);
    // A query with a character beyond ASCII is matched without the rule.
    EXPECT_EQ(2u, RunSearch(page, L"na\u00efve", 3, 1).Matches.size());
    // Any word: each word of the query is a pattern.
    EXPECT_EQ(2u, RunSearch(page, L"hello category", 3, 0, 1).Matches.size());

    // Across two lines: two rectangles, one excerpt.
    const SearchAnswer spanning = RunSearch(page, L"lo wor", 3);
    ASSERT_EQ(1u, spanning.Matches.size());
    EXPECT_EQ("2|hello world|3|6", spanning.Matches[0]);
    const __DK_BOX upper = spanning.Rects[0][0];
    const __DK_BOX lower = spanning.Rects[0][1];
    EXPECT_LT(upper.y1, lower.y0);
    // The first ends with "hello"; the second ends where "wor" does.
    const RunGeometry hello = GeometryOf(page, 3);
    const RunGeometry world = GeometryOf(page, 4);
    EXPECT_NEAR(hello.Ends[2], upper.x0, 0.01);
    EXPECT_NEAR(world.Ends[2], lower.x1, 0.01);

    // Without context, no excerpt.
    EXPECT_EQ((std::vector<std::string>{"2|(null)|0|0"}), RunSearch(page, L"lo wor", -1).Matches);
}

TEST(PageSearch, QueriesWithoutPatternsAndPagesWithoutTextFail)
{
    OpenedTextPage opened(TextBook({Placed(101, L"text", 20, 30)}));
    ASSERT_NE(nullptr, opened.Page);
    CXPLPage& page = *opened.Page;
    __XEK_SEARCHRESULT* results = reinterpret_cast<__XEK_SEARCHRESULT*>(1);
    uint64_t count = 7;
    EXPECT_EQ(kXEKSearchError, page.Search(nullptr, &results, &count));
    EXPECT_EQ(nullptr, results);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(kXPLPageSearchNoQuery, page.GetLastSearchCode());
    EXPECT_EQ(kXEKSearchError, RunSearch(page, L"").Code);
    EXPECT_EQ(kXPLPageSearchEmptyQuery, page.GetLastSearchCode());
    EXPECT_EQ(kXEKSearchError, RunSearch(page, L"   ", 3, 0, 1).Code);
    EXPECT_EQ(kXPLPageSearchNoPattern, page.GetLastSearchCode());
    EXPECT_EQ(kXEKSearchNothing, RunSearch(page, L"absent").Code);
    EXPECT_EQ(0, page.GetLastSearchCode());

    OpenedTextPage empty(TextBook({}));
    ASSERT_NE(nullptr, empty.Page);
    EXPECT_EQ(kXEKSearchNothing, RunSearch(*empty.Page, L"text").Code);
    EXPECT_EQ("", GetPageText(*empty.Page, true, 1));

    // Each call frees what the last one cached (LeakSanitizer watches).
    EXPECT_EQ(kXEKSearchFound, RunSearch(page, L"t").Code);
    EXPECT_EQ(kXEKSearchFound, RunSearch(page, L"e").Code);
    GetPageText(page, true, 1);
    GetPageText(page, false, 2);
    page.ReleaseCachedData();
}

TEST(PageText, TheWalkOfTextsEndsAtACompositeThatHoldsItself)
{
    // A composite unit holding a text and itself: its text is met once.
    CXPLText text;
    text.AppendTextCode(new XPL_TEXTCODE());
    text.TextCodes->Text = L"inner";
    CXPLCompositeGraphicUnit composite;
    auto block = [](std::vector<CXPLBaseUnit*> units) {
        auto* made = new CXPLPageBlock();
        made->Units = new std::vector<CXPLBaseUnit*>(std::move(units));
        return made;
    };
    auto layer = [](CXPLPageBlock* only) {
        auto* made = new CXPLLayer();
        made->PageBlocks = new std::vector<CXPLPageBlock*>{only};
        return made;
    };
    auto reference = [](int64_t id, CXPLGraphicUnit* unit) {
        auto* made = new CXPLGraphicRef();
        made->ID = id;
        made->Unit = unit;
        return made;
    };
    composite.Content = new CXPLContent();
    composite.Content->Layers =
        new std::vector<CXPLLayer*>{layer(block({reference(1, &text), reference(2, &composite), reference(3, &composite)}))};
    CXPLContent page;
    page.Layers = new std::vector<CXPLLayer*>{layer(block({reference(4, &composite)}))};
    CXPLTextCodeIterator codes(&page, true);
    int found = 0;
    while (codes.Next() != 0)
        ++found;
    EXPECT_EQ(1, found);
}

}  // namespace
