// The page text distiller: lines built from the characters a text pass
// hands over, text painted twice, reading order and the merging of line
// fragments, page text and text in a rectangle, selections between two
// points and inside a rectangle, and searches.
#include "TextTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Feeds one shown string: characters of the given advance from (x, y);
// a negative advance runs right to left.
void DistillerShowRun(CPDFTextDistiller& d, double size, double x, double y, const std::wstring& text, double advance,
             bool vertical = false)
{
    d.BeginRunSized(size);
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t code = static_cast<int32_t>(text[i]);
        const double step = advance * static_cast<double>(i);
        if (vertical)
            d.AddChars(nullptr, &code, 1, x, y + step, 0, advance);
        else
            d.AddChars(nullptr, &code, 1, x + step, y, advance, 0);
    }
    d.EndRun();
}

std::wstring DistilledText(const CPDFTextDistiller& d, bool breaks = true)
{
    std::wstring text;
    d.GetPageText(breaks, &text);
    return text;
}

std::wstring DistillerRunTexts(const CPDFSelTextArray* runs)
{
    std::wstring all;
    for (int32_t i = 0; runs && i < runs->GetCount(); ++i)
        all += runs->GetAt(i)->text + L"|";
    return all;
}

TEST(TextDistiller, FragmentsOnOneBaselineJoinWithASpaceOnlyWhenTheGapIsWide)
{
    // Size 10: a line's box is 13 high; a space needs more than 0.22 × 10.
    struct Case {
        double gap;
        const wchar_t* joined;
    } const cases[] = {
        {0.3 * 13, L"ab cd"},
        {0.1 * 13, L"abcd"},
        {-2, L"abcd"},  // the second fragment overlaps the first
    };
    for (const Case& c : cases) {
        CPDFTextDistiller d;
        DistillerShowRun(d, 10, 10, 50, L"ab", 5);
        DistillerShowRun(d, 10, 20 + c.gap, 50, L"cd", 5);
        d.Finish();
        EXPECT_EQ(DistilledText(d), c.joined) << c.gap;
        ASSERT_EQ(d.GetOrderedLines().size(), 1u) << c.gap;
        ASSERT_EQ(d.GetArrivalLines().size(), 1u) << c.gap;
        std::wstring inRect;
        d.GetTextInRect(&inRect, 0, 0, 100, 100);
        EXPECT_EQ(inRect, c.joined) << c.gap;
    }
    // A line's spaces follow its own size, not the size of the text shown
    // last on the page.
    {
        CPDFTextDistiller d;
        DistillerShowRun(d, 5, 10, 50, L"ab", 2.5);
        DistillerShowRun(d, 5, 17, 50, L"cd", 2.5);
        DistillerShowRun(d, 20, 10, 20, L"Title", 10);
        d.Finish();
        EXPECT_EQ(DistilledText(d), L"ab cd\nTitle");
    }
    // Far apart on one baseline: two fragments, four spaces in a rectangle,
    // nothing between them in the page text (one visual line).
    CPDFTextDistiller d;
    DistillerShowRun(d, 10, 10, 50, L"ab", 5);
    DistillerShowRun(d, 10, 60, 50, L"cd", 5);
    d.Finish();
    EXPECT_EQ(DistilledText(d), L"abcd");
    std::wstring inRect;
    d.GetTextInRect(&inRect, 0, 0, 100, 100);
    EXPECT_EQ(inRect, L"ab    cd");
}

TEST(TextDistiller, ColumnsKeepTheirOrderInPageTextAndReadRowByRowInARectangle)
{
    CPDFTextDistiller d;
    // Drawn column by column: the reading order puts each right line after
    // its left neighbour, past the left column's next line.
    DistillerShowRun(d, 10, 10, 85, L"left one", 5);
    DistillerShowRun(d, 10, 10, 70, L"left two", 5);
    DistillerShowRun(d, 10, 80, 85, L"right one", 5);
    DistillerShowRun(d, 10, 80, 70, L"right two", 5);
    d.Finish();
    EXPECT_EQ(DistilledText(d), L"left one\nleft two\nright one\nright two");
    EXPECT_EQ(DistilledText(d, false), L"left oneleft tworight oneright two");
    std::wstring inRect;
    d.GetTextInRect(&inRect, 0, 0, 200, 200);
    EXPECT_EQ(inRect, L"left one    right one\nleft two    right two\n");
    // Only the right column, and a rectangle that starts below the top line
    // (the lines above it come first in reading order and are passed over).
    d.GetTextInRect(&inRect, 75, 0, 200, 200);
    EXPECT_EQ(inRect, L"right one\nright two\n");
    d.GetTextInRect(&inRect, 0, 60, 200, 80);
    EXPECT_EQ(inRect, L"left two    right two");
}

TEST(TextDistiller, TextPaintedTwiceNearlyInPlaceIsAddedOnce)
{
    CPDFTextDistiller d;
    // A bold look: the same string again a tenth of a character further,
    // then once more on the next line, which is kept.
    DistillerShowRun(d, 10, 10, 80, L"level", 5);
    DistillerShowRun(d, 10, 10.5, 80, L"level", 5);
    DistillerShowRun(d, 10, 10, 68, L"level", 5);
    d.Finish();
    EXPECT_EQ(DistilledText(d), L"level\nlevel");
}

TEST(TextDistiller, WritingDirectionsFollowTheAdvances)
{
    // Right to left: each bound holds the character's start.
    CPDFTextDistiller rtl;
    DistillerShowRun(rtl, 10, 90, 50, L"abc", -5);
    rtl.Finish();
    const SLTextLine& line = rtl.GetArrivalLines().front();
    EXPECT_EQ(line.direction, kSLLineRightToLeft);
    ASSERT_EQ(line.Count(), 3);
    EXPECT_DOUBLE_EQ(line.bounds[0], 90);
    EXPECT_DOUBLE_EQ(line.bounds[2], 80);
    EXPECT_DOUBLE_EQ(line.xmin, 80);
    EXPECT_EQ(rtl.GetOrderedLines().front().rtl, 1);

    // Vertical, downwards: two columns.
    CPDFTextDistiller vertical;
    DistillerShowRun(vertical, 10, 60, 90, L"\u4e0a\u4e0b", -10, true);
    DistillerShowRun(vertical, 10, 30, 90, L"\u5de6\u53f3", -10, true);
    vertical.Finish();
    ASSERT_EQ(vertical.GetArrivalLines().size(), 2u);
    EXPECT_EQ(vertical.GetArrivalLines().front().direction, kSLLineUpDown);
    // Vertical pages get no line breaks.
    EXPECT_EQ(DistilledText(vertical), L"\u4e0a\u4e0b\u5de6\u53f3");

    // Characters outside the basic plane arrive as surrogate pairs and stay
    // one character.
    CPDFTextDistiller wide;
    wide.BeginRunSized(10);
    const int32_t pair[2] = {0xD835, 0xDC00};
    wide.AddChars(nullptr, pair, 2, 10, 10, 6, 0);
    wide.EndRun();
    EXPECT_EQ(DistilledText(wide), std::wstring(1, static_cast<wchar_t>(0x1D400)));
}

// Three lines at y 80, 60 and 40, characters 5 wide from x 10 (bounds at
// 15, 20, ...); boxes from y − 3.5 to y + 9.5.
CPDFTextDistiller& DistillerThreeLines(CPDFTextDistiller& d)
{
    DistillerShowRun(d, 10, 10, 80, L"first line", 5);
    DistillerShowRun(d, 10, 10, 60, L"middle line", 5);
    DistillerShowRun(d, 10, 10, 40, L"last line", 5);
    d.Finish();
    return d;
}

TEST(TextDistiller, DraggingSelectsTheRunsOfEveryLineBetweenThePoints)
{
    CPDFTextDistiller d;
    DistillerThreeLines(d);
    // From inside "s" of the first line to inside "s" of the last.
    const CPDFSelTextArray* forwards = d.SelectText(1, 27, 83, 22, 43);
    EXPECT_EQ(DistillerRunTexts(forwards), L"st line|middle line|las|");
    const CPDFSelectedText* head = forwards->GetAt(0);
    EXPECT_DOUBLE_EQ(head->x0, 25);
    EXPECT_DOUBLE_EQ(head->x1, 60);
    EXPECT_DOUBLE_EQ(head->y0, 76.5);
    EXPECT_DOUBLE_EQ(head->y1, 89.5);
    EXPECT_DOUBLE_EQ(forwards->GetAt(2)->x1, 25);
    // Backwards gives the same runs.
    EXPECT_EQ(DistillerRunTexts(d.SelectText(1, 22, 43, 27, 83)), L"st line|middle line|las|");
    // On one line an end before the start swaps them.
    EXPECT_EQ(DistillerRunTexts(d.SelectText(1, 27, 63, 12, 63)), L"midd|");
    // Dragged back from beyond the end of the last line: that line whole.
    EXPECT_EQ(DistillerRunTexts(d.SelectText(1, 58, 43, 27, 83)), L"st line|middle line|last line|");
    EXPECT_EQ(d.GetSelectionDirection(27, 83, 22, 43), kSLLineLeftToRight);

    CPDFTextDistiller empty;
    empty.Finish();
    EXPECT_EQ(empty.SelectText(1, 1, 1, 5, 5)->GetCount(), 0);
    EXPECT_EQ(empty.SelectText(2, 1, 1, 5, 5)->GetCount(), 0);
    EXPECT_EQ(empty.GetSelectionDirection(1, 1, 5, 5), 0);
}

TEST(TextDistiller, PointsOnOrBesideText)
{
    CPDFTextDistiller d;
    DistillerThreeLines(d);
    EXPECT_EQ(d.IsPointInText(12, 82), 1);
    EXPECT_EQ(d.IsPointInText(12, 95), 0);
    // Just after the end of a line (closer than an average character),
    // dragging backwards: near. Far below every line: not.
    EXPECT_EQ(d.IsNearText(63, 82, 20, 82), 1);
    EXPECT_EQ(d.IsNearText(90, 82, 20, 82), 0);
    EXPECT_EQ(d.IsNearText(30, 5, 30, 90), 0);
}

TEST(TextDistiller, ARectangleSelectsTheCellsItsCornersReach)
{
    CPDFTextDistiller d;
    DistillerThreeLines(d);
    // The right half of the first line.
    const CPDFSelTextArray* half = d.SelectText(2, 36, 88, 70, 78);
    EXPECT_EQ(DistillerRunTexts(half), L" line|");
    EXPECT_DOUBLE_EQ(half->GetAt(0)->x0, 35);
    EXPECT_DOUBLE_EQ(half->GetAt(0)->x1, 60);
    // Beyond every line.
    EXPECT_EQ(d.SelectText(2, 200, 200, 300, 300)->GetCount(), 0);
}

struct DistillerSearchHit {
    std::wstring context;
    int32_t matchStart, matchEnd, runs;
};

std::vector<DistillerSearchHit> DistillerSearchAll(CPDFTextDistiller& d, const std::wstring& query, uint8_t matchCase,
                                 uint8_t wholeWord = 0, uint8_t splitWords = 0, int32_t context = 0)
{
    std::vector<DistillerSearchHit> hits;
    int32_t line = 0, character = 0;
    for (int guard = 0; guard < 100; ++guard) {
        const CPDFSelTextArray* runs = d.Search(query, static_cast<int32_t>(query.size()), matchCase, wholeWord,
                                                splitWords, line, character, context);
        if (!runs || runs->GetCount() == 0)
            break;
        const CPDFSelectedText* last = runs->GetAt(runs->GetCount() - 1);
        hits.push_back({last->text, last->matchStart, last->matchEnd, runs->GetCount()});
        line = last->nextLine;
        character = last->nextChar;
    }
    return hits;
}

TEST(TextDistiller, SearchFoldsAsciiCaseOnlyAndFindsOverlappingMatches)
{
    CPDFTextDistiller d;
    DistillerShowRun(d, 10, 10, 80, L"AB aB ab \u00c9\u00e9 aaa", 5);
    d.Finish();
    struct Case {
        const wchar_t* query;
        uint8_t matchCase;
        size_t hits;
    } const cases[] = {
        {L"ab", 0, 3}, {L"ab", 1, 1}, {L"\u00e9", 0, 1}, {L"aa", 1, 2}, {L"zz", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DistillerSearchAll(d, c.query, c.matchCase).size(), c.hits) << static_cast<int>(c.query[0]);
    // An empty query answers null and keeps the previous result.
    const CPDFSelTextArray* before = d.Search(L"aB", 2, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(d.Search(L"", 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(d.GetSelection(), before);
    // A start beyond the last line finds nothing.
    EXPECT_EQ(d.Search(L"ab", 2, 0, 0, 0, 5, 0, 0)->GetCount(), 0);
}

TEST(TextDistiller, WholeWordsWordSplitsAndMatchesAcrossLines)
{
    CPDFTextDistiller d;
    DistillerShowRun(d, 10, 10, 80, L"this is a lo", 5);
    DistillerShowRun(d, 10, 10, 60, L"ng word, this-is", 5);
    d.Finish();
    // "is" alone twice (once before the hyphen), not inside "this".
    EXPECT_EQ(DistillerSearchAll(d, L"is", 0, 1).size(), 2u);
    EXPECT_EQ(DistillerSearchAll(d, L"is", 0, 0).size(), 4u);
    // A query with a character other than letters and digits ignores it.
    EXPECT_EQ(DistillerSearchAll(d, L"is-", 0, 1).size(), 1u);
    // A word split over two lines: two runs, the first to the line's end.
    const auto across = DistillerSearchAll(d, L"long", 0, 0, 0, 3);
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(across[0].runs, 2);
    EXPECT_EQ(across[0].context, L" a long word");
    EXPECT_EQ(across[0].context.substr(static_cast<size_t>(across[0].matchStart),
                                       static_cast<size_t>(across[0].matchEnd - across[0].matchStart)),
              L"long");
    const CPDFSelTextArray* runs = d.Search(L"long", 4, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(runs->GetCount(), 2);
    EXPECT_DOUBLE_EQ(runs->GetAt(0)->x0, 60);
    EXPECT_DOUBLE_EQ(runs->GetAt(0)->x1, 70);
    EXPECT_DOUBLE_EQ(runs->GetAt(0)->y0, 89.5);
    EXPECT_DOUBLE_EQ(runs->GetAt(1)->x0, 10);
    EXPECT_DOUBLE_EQ(runs->GetAt(1)->x1, 20);
    // Split words: whichever word comes first after the start.
    const CPDFSelTextArray* first = d.Search(L" word  this ", 12, 0, 0, 1, 0, 0, 0);
    ASSERT_EQ(first->GetCount(), 1);
    EXPECT_DOUBLE_EQ(first->GetAt(0)->x0, 10);
    const CPDFSelTextArray* later = d.Search(L"word this", 9, 0, 0, 1, 0, 3, 0);
    ASSERT_EQ(later->GetCount(), 1);
    EXPECT_EQ(later->GetAt(0)->nextLine, 1);
    EXPECT_EQ(later->GetAt(0)->nextChar, 4);
}

TEST(TextDistiller, TheTextPassFeedsLinesThroughTheInterpreter)
{
    // Text shown with the content's own operators: two lines, a word moved
    // by a TJ number, the same string painted again a little to the right,
    // and a run mirrored by its text matrix (advances to the left).
    texttest::TextPage page;
    CPDFTextDistiller d;
    ASSERT_EQ(page.RunPass("BT /F1 10 Tf 1 0 0 1 10 80 Tm [(Hello) -300 (world)] TJ ET"
                           " BT /F1 10 Tf 1 0 0 1 10 60 Tm (Bold) Tj 1 0 0 1 10.6 60 Tm (Bold) Tj ET"
                           " BT /F1 10 Tf -1 0 0 1 90 40 Tm (abc) Tj ET",
                           texttest::kFonts, CSLContentStream::kModeText, &d),
              1);
    d.Finish();
    EXPECT_EQ(DistilledText(d), L"Hello world\nBold\nabc");
    EXPECT_EQ(d.GetArrivalLines().back().direction, kSLLineRightToLeft);
}

}  // namespace
