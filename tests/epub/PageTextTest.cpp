// A page's text between two points and its search, on pages whose text runs
// are laid out by hand: characters 4 mm wide and 5 mm high on lines 10 mm
// apart, so that every box is known.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "epub/book/EKPageSlot.h"
#include "epub/render/EPKPage.h"

namespace {

constexpr double kCharWidth = 4;
constexpr double kCharHeight = 5;

class PageTextTest : public ::testing::Test {
protected:
    // A run of `text` whose first character's box starts at (x, y).
    void AddRun(const std::wstring& text, double x, double y, double width = kCharWidth)
    {
        m_texts.push_back(text);
        auto run = new EKTextItem;
        const auto count = static_cast<int32_t>(text.size());
        run->text = m_texts.back().c_str();
        run->count = count;
        run->capacity = count;
        run->origins = std::make_unique<double[]>(2 * static_cast<size_t>(count));
        run->boxes = std::make_unique<double[]>(4 * static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            double* b = run->boxes.get() + 4 * i;
            b[0] = x + i * width;
            b[1] = y;
            b[2] = x + (i + 1) * width;
            b[3] = y + kCharHeight;
            run->origins[2 * i] = b[0];
            run->origins[2 * i + 1] = b[3];
        }
        EKPageEntry entry;
        entry.item.reset(new EKPageItem);
        entry.item->kind = kEKPageItemText;
        entry.item->data = run;
        m_slot.entries.push_back(std::move(entry));
    }
    // Runs one above the other, 10 mm apart, from (10, 10).
    void AddLines(const std::vector<std::wstring>& lines)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            AddRun(lines[i], 10, 10 + 10.0 * i);
    }

    struct Selection {
        int rc = -1;
        std::wstring text;
        std::vector<__DK_BOX> rects;
    };
    Selection Select(double x0, double y0, double x1, double y1, int32_t lineBreaks = 0, int32_t mergeLines = 1)
    {
        const __DK_BOX* rects = nullptr;
        const wchar_t* text = nullptr;
        uint32_t rectCount = 0, length = 0;
        Selection out;
        out.rc = m_page.GetTextBetweenPoints(&rects, &rectCount, &text, &length, lineBreaks, mergeLines, x0, y0, x1,
                                             y1);
        if (text)
            out.text.assign(text, length);
        if (rects)
            out.rects.assign(rects, rects + rectCount);
        return out;
    }

    struct Hit {
        std::vector<__DK_BOX> rects;
        std::wstring context;
        int32_t start = 0;
        int32_t length = 0;
    };
    std::vector<Hit> Find(const wchar_t* text, int32_t context = -1, bool wholeWords = false, bool split = false,
                          bool matchCase = false, int* rc = nullptr)
    {
        EKSearchQuery query;
        query.text = text;
        query.contextLength = context;
        query.wholeWords = wholeWords;
        query.splitWords = split;
        query.matchCase = matchCase;
        const EKSearchResult* results = nullptr;
        int32_t count = -1;
        const int answer = m_page.FindText(&query, &results, &count);
        if (rc)
            *rc = answer;
        std::vector<Hit> hits;
        for (int32_t i = 0; results && i < count; ++i) {
            Hit hit;
            hit.rects.assign(results[i].rects, results[i].rects + results[i].rectCount);
            if (results[i].contextText)
                hit.context = results[i].contextText;
            hit.start = results[i].matchStart;
            hit.length = results[i].matchLength;
            hits.push_back(hit);
        }
        return hits;
    }

    std::deque<std::wstring> m_texts;
    EKPageSlot m_slot;
    CEPKPage m_page{nullptr, 1, &m_slot};
};

void ExpectBox(const __DK_BOX& box, double x0, double y0, double x1, double y1)
{
    EXPECT_DOUBLE_EQ(x0, box.x0);
    EXPECT_DOUBLE_EQ(y0, box.y0);
    EXPECT_DOUBLE_EQ(x1, box.x1);
    EXPECT_DOUBLE_EQ(y1, box.y1);
}

// The middle of character i of the line starting at (10, y).
double CharX(int i) { return 10 + kCharWidth * i + kCharWidth / 2; }
double LineY(int line) { return 10 + 10.0 * line + kCharHeight / 2; }

TEST_F(PageTextTest, PointsInOneRunSelectTheCharactersBetweenInEitherOrder)
{
    AddLines({L"abcdefgh"});
    for (const bool backwards : {false, true}) {
        const Selection s = backwards ? Select(CharX(2), LineY(0), CharX(5), LineY(0))
                                      : Select(CharX(5), LineY(0), CharX(2), LineY(0));
        EXPECT_EQ(0, s.rc);
        EXPECT_EQ(L"cdef", s.text);
        ASSERT_EQ(1u, s.rects.size());
        ExpectBox(s.rects[0], 18, 10, 34, 15);
    }
    // Without merging, each character is a rectangle of its own.
    EXPECT_EQ(4u, Select(CharX(2), LineY(0), CharX(5), LineY(0), 0, 0).rects.size());
}

TEST_F(PageTextTest, LinesAreJoinedByABlankAfterAWordOrByALineBreak)
{
    AddLines({L"Hello", L"world", L"exam-", L"ple"});
    const Selection words = Select(CharX(0), LineY(0), CharX(4), LineY(1));
    EXPECT_EQ(L"Hello world", words.text);
    ASSERT_EQ(2u, words.rects.size());
    ExpectBox(words.rects[1], 10, 20, 30, 25);
    // A hyphen at a line end gets no blank.
    EXPECT_EQ(L"exam-ple", Select(CharX(0), LineY(2), CharX(2), LineY(3)).text);
    // Backwards over three lines is the same as forwards.
    EXPECT_EQ(L"world exam-ple", Select(CharX(2), LineY(3), CharX(0), LineY(1)).text);
    EXPECT_EQ(L"Hello\nworld", Select(CharX(0), LineY(0), CharX(4), LineY(1), 1).text);
}

TEST_F(PageTextTest, APointNearALineTakesItsNearestCharacter)
{
    AddLines({L"first line", L"second line"});
    // Half a character before the second line's start, dragged into it:
    // the selection starts at the line's first character.
    EXPECT_EQ(L"second", Select(9, LineY(1), CharX(5), LineY(1)).text);
    // Above the first line by less than half its height.
    EXPECT_EQ(L"line", Select(CharX(6), 9, CharX(9), LineY(0)).text);
}

TEST_F(PageTextTest, PointsAwayFromTextSelectTheRunsInTheirRectangle)
{
    AddLines({L"one", L"two", L"three"});
    // The first point lies below and to the right of the last line by more
    // than its height: the runs inside the rectangle are taken.
    const Selection s = Select(80, 60, CharX(1), LineY(1));
    EXPECT_EQ(0, s.rc);
    EXPECT_EQ(L"wo hree", s.text);
    // Nothing at all in the rectangle.
    const Selection none = Select(200, 200, 300, 300);
    EXPECT_EQ(0, none.rc);
    EXPECT_TRUE(none.text.empty());
    EXPECT_TRUE(none.rects.empty());
}

TEST_F(PageTextTest, SearchFindsWordsAcrossLineEnds)
{
    AddLines({L"An exam-", L"ple of Hello", L"world."});
    const std::vector<Hit> joined = Find(L"example");
    ASSERT_EQ(1u, joined.size());
    ASSERT_EQ(2u, joined[0].rects.size());
    ExpectBox(joined[0].rects[0], 22, 10, 42, 15);
    ExpectBox(joined[0].rects[1], 10, 20, 22, 25);
    // A blank stands at a line end after a word.
    const std::vector<Hit> across = Find(L"hello world", 3);
    ASSERT_EQ(1u, across.size());
    EXPECT_EQ(L"of Hello world.", across[0].context);
    EXPECT_EQ(3, across[0].start);
    EXPECT_EQ(11, across[0].length);
}

TEST_F(PageTextTest, SearchMatchesFollowTheQueryOptions)
{
    AddLines({L"aaa concatenate a cat. a+b \U0001F600x CASE"});
    struct Case {
        const wchar_t* query;
        bool wholeWords, split, matchCase;
        std::vector<int32_t> starts;  // of the matches, with a context of 0
    };
    const Case cases[] = {
        {L"aa", false, false, false, {0, 1}},
        {L"cat", true, false, false, {18}},
        {L"cat", false, false, false, {7, 18}},
        {L"a+b", true, false, false, {23}},
        {L"\U0001F600x", false, false, false, {27}},
        {L"case", false, false, false, {30}},
        {L"case", false, false, true, {}},
        {L"ten zzz", false, true, false, {9}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> starts;
        for (const Hit& hit : Find(c.query, 100, c.wholeWords, c.split, c.matchCase))
            starts.push_back(hit.start);
        EXPECT_EQ(c.starts, starts) << std::wstring(c.query).size();
    }
}

TEST_F(PageTextTest, ALaterKeywordIsSoughtOnlyWithinTheEarliestMatch)
{
    AddLines({L"abcd"});
    const std::vector<Hit> hits = Find(L"bc abcd", 5, false, true);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(L"abcd", hits[0].context);
    EXPECT_EQ(1, hits[0].start);
    EXPECT_EQ(2, hits[0].length);
}

TEST_F(PageTextTest, AMatchInARunOverTwoLinesIsMarkedOnItsLineOnly)
{
    // A word broken inside its run: "abcd" ends the first line and "efgh"
    // starts the second.
    AddRun(L"abcdefgh", 10, 10);
    auto* run = static_cast<EKTextItem*>(m_slot.entries.back().item->data);
    for (int i = 4; i < 8; ++i) {
        double* b = run->boxes.get() + 4 * i;
        b[0] = 10 + (i - 4) * kCharWidth;
        b[1] = 20;
        b[2] = b[0] + kCharWidth;
        b[3] = 20 + kCharHeight;
    }
    const std::vector<Hit> first = Find(L"bc");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, first[0].rects.size());
    ExpectBox(first[0].rects[0], 14, 10, 22, 15);
    const std::vector<Hit> across = Find(L"defg");
    ASSERT_EQ(1u, across.size());
    ASSERT_EQ(2u, across[0].rects.size());
    ExpectBox(across[0].rects[0], 22, 10, 26, 15);
    ExpectBox(across[0].rects[1], 10, 20, 22, 25);
}

TEST_F(PageTextTest, ContextTakesTwiceItsLengthAroundTheMatch)
{
    AddLines({L"abcneedle0123456789abcdefghijklmnopqrstuvwxyz"});
    const std::vector<Hit> hits = Find(L"needle", 10);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(3, hits[0].start);
    EXPECT_EQ(6, hits[0].length);
    EXPECT_EQ(L"abcneedle0123456789abcdefg", hits[0].context);
    ASSERT_EQ(1u, hits[0].rects.size());
    ExpectBox(hits[0].rects[0], 22, 10, 46, 15);
    // Without a context there is no text.
    const std::vector<Hit> bare = Find(L"needle");
    ASSERT_EQ(1u, bare.size());
    EXPECT_TRUE(bare[0].context.empty());
}

TEST_F(PageTextTest, TextDrawnTwiceIsSearchedOnce)
{
    AddRun(L"bold", 10, 10);
    AddRun(L"bold", 10.3, 10);
    AddRun(L"text", 32, 10);
    const std::vector<Hit> hits = Find(L"bold text", 0);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(L"bold text", hits[0].context);
    EXPECT_EQ(1u, Find(L"bold").size());
}

TEST_F(PageTextTest, UnusableQueriesAndEmptyPages)
{
    int rc = 0;
    EXPECT_TRUE(Find(L"x", 0, false, false, false, &rc).empty());
    EXPECT_EQ(kEPKFindNothing, rc);
    AddLines({L"some text"});
    Find(L"", 0, false, false, false, &rc);
    EXPECT_EQ(kEPKFindUnusable, rc);
    Find(L"   ", 0, false, true, false, &rc);
    EXPECT_EQ(kEPKFindUnusable, rc);
    Find(nullptr, 0, false, false, false, &rc);
    EXPECT_EQ(kEPKFindUnusable, rc);
    // A search that finds nothing leaves no results of the one before.
    EXPECT_EQ(1u, Find(L"text").size());
    const EKSearchResult* results = nullptr;
    int32_t count = 7;
    EKSearchQuery query;
    query.text = L"absent";
    EXPECT_EQ(kEPKFindNothing, m_page.FindText(&query, &results, &count));
    EXPECT_EQ(nullptr, results);
    EXPECT_EQ(0, count);
}

}  // namespace
