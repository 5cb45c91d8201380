// The chapter layout through the HTML block processor with real fonts:
// page counts of empty and page-breaking chapters, incremental layout that
// stops at a page and goes on, boxes that a stop never splits, the page and
// position maps and the percent lookups, the length functions, and the
// agreement of page-by-page layout with counting on every fixture chapter.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "epub/xhtml/EKElementIds.h"
#include "epub/xhtml/EKSVGGroup.h"

using epubtest::ContentBuilder;
using epubtest::FixtureW;

namespace {

// Spine positions of layout.epub.
enum LayoutChapter : int32_t {
    // Chapter numbers start at 1 and must follow the order of the book's spine. kRules has to stay
    // last, because OpenLayoutBook compares it with the number of chapters.
    kEmpty = 1,
    kBreakAfter,
    kLong,
    kBordered,
    kLists,
    kMixed,
    kSpacing,
    kInlineBlock,
    kRules,
};

class ChapterLayoutTest : public epubtest::LayoutTestBase {
protected:
    void OpenLayoutBook()
    {
        ASSERT_TRUE(harness.OpenBook(FixtureW("layout.epub").c_str()));
        ASSERT_EQ(kRules, harness.ChapterCount());
        // Makes one record per chapter. LayoutChapter refuses a chapter number without a record,
        // so this follows OpenBook, when the count is known.
        ASSERT_TRUE(harness.MakeLayout(harness.ChapterCount()));
    }
    const EKChapterContent* Chapter(int32_t number)
    {
        // A missing chapter is reported here but does not end the test, so callers assert the
        // returned pointer before they use it.
        const EKChapterContent* content = harness.Chapter(number);
        EXPECT_TRUE(content) << number;
        return content;
    }
};

TEST_F(ChapterLayoutTest, EmptyChaptersHaveOnePage)
{
    ASSERT_TRUE(harness.MakeLayout(2));
    CEKLayoutProcessor& layout = *harness.layout;
    const EKChapterContent empty;
    // After the content and the chapter number come the first-page base, the stop page and the
    // stop element. 0 as the stop page and -1 as the stop element mean no stop; the result is the
    // number of complete pages.
    EXPECT_EQ(1, layout.LayoutChapter(&empty, 1, 0, 1, -1));
    EXPECT_TRUE(layout.IsChapterLaidOut(1));
    EXPECT_FALSE(layout.HasFlow(1));
    // A laid-out chapter answers its count and changes nothing.
    EXPECT_EQ(1, layout.LayoutChapter(nullptr, 1, 0, 5, -1));
    // A first-page base carries over to an empty chapter.
    EXPECT_EQ(3, layout.LayoutChapter(&empty, 2, 3, 0, -1));
    // No flow and no content: nothing to continue.
    layout.ResetChapterLayout(1, true);
    // The reset with true clears the records and the chapter's finished state, so the chapter
    // counts as not laid out again.
    EXPECT_FALSE(layout.IsChapterLaidOut(1));
    EXPECT_EQ(0, layout.LayoutChapter(nullptr, 1, 0, 1, -1));
    // Records kept by a reset without clearing refuse a new layout.
    ContentBuilder builder;
    builder.Add(kEKContentText, 0, nullptr, L"text");
    // The same chapter 1 can be laid out again because its records were cleared above.
    EXPECT_EQ(1, layout.LayoutChapter(&builder.content, 1, 0, 0, -1));
    layout.ResetChapterLayout(1, false);
    EXPECT_EQ(0, layout.LayoutChapter(&builder.content, 1, 0, 0, -1));
    // Chapters outside the records.
    EXPECT_EQ(0, layout.LayoutChapter(&empty, 0, 0, 0, -1));
    EXPECT_EQ(0, layout.LayoutChapter(&empty, 3, 0, 0, -1));
    // Numbers without a record count as laid out, so a loop that waits for IsChapterLaidOut ends
    // for them too, although LayoutChapter returns 0.
    EXPECT_TRUE(layout.IsChapterLaidOut(3));
    EXPECT_TRUE(layout.IsChapterLaidOut(0));
}

TEST_F(ChapterLayoutTest, APageBreakAfterTheLastBlockAddsNoPage)
{
    OpenLayoutBook();
    const EKChapterContent* content = Chapter(kBreakAfter);
    ASSERT_TRUE(content);
    // The break after the last block moves the flow to the top of page 2, where nothing follows.
    // Counting and laying out page by page both have to leave that page out.
    EXPECT_EQ(1, harness.CountPages(content, kBreakAfter));
    EXPECT_EQ(1, harness.LayOutPageByPage(content, kBreakAfter));
}

TEST_F(ChapterLayoutTest, AStopPageCompletesPagesAndTheNextCallGoesOn)
{
    OpenLayoutBook();
    const EKChapterContent* content = Chapter(kLong);
    ASSERT_TRUE(content);
    const int32_t total = harness.CountPages(content, kLong);
    // With three pages or more, the stops at pages 1 and 2 still leave something to lay out.
    ASSERT_GE(total, 3);
    EXPECT_TRUE(harness.callback->pagesOf.empty());  // counting sends nothing

    CEKLayoutProcessor& layout = *harness.layout;
    // One page is complete, but the callback already knows two: the layout notices that page 1 is
    // full when the flow has moved on to page 2.
    EXPECT_EQ(1, layout.LayoutChapter(content, kLong, 0, 1, -1));
    EXPECT_TRUE(layout.HasFlow(kLong));
    EXPECT_FALSE(layout.IsChapterLaidOut(kLong));
    EXPECT_EQ(2, harness.callback->pagesOf[kLong]);  // the page it stopped on exists
    const EKChapterLayout* record = layout.GetChapterLayout(kLong);
    // Takes the size as a number, since the record is filled further by the next calls while the
    // pointer to it stays the same.
    const size_t known = record->positions.size();
    // A continuing call needs no content, as the flow kept from the first call holds its place in
    // it.
    EXPECT_EQ(2, layout.LayoutChapter(nullptr, kLong, 0, 2, -1));
    EXPECT_GT(record->positions.size(), known);
    // A stop element completes the page after the one that holds it.
    const int32_t element = static_cast<int32_t>(content->elements.size()) * 3 / 4;
    const int32_t reached = layout.LayoutChapter(nullptr, kLong, 0, 0, element);
    int32_t pageOfElement = 0;
    ASSERT_TRUE(layout.GetPageOfPosition(kLong, {element, 0}, &pageOfElement));
    // If the element lies on page 4 of 10, at least 5 pages must be complete. On the last page
    // there is none after it, so the total is the limit.
    EXPECT_GE(reached, std::min(pageOfElement + 1, total));
    while (!layout.IsChapterLaidOut(kLong))
        layout.LayoutChapter(nullptr, kLong, 0, 0, -1);
    // The chapter is finished, so the stop page of 1 is ignored and the full count comes back.
    EXPECT_EQ(total, layout.LayoutChapter(nullptr, kLong, 0, 1, -1));
    EXPECT_EQ(total, harness.callback->pagesOf[kLong]);

    // Every page start maps back to its page; pages that begin inside a
    // paragraph record the offset of their first character.
    ASSERT_EQ(size_t(total), record->pages.size());
    bool insideParagraph = false;
    // The stored start of a page must belong to that page and not to the end of the one before. A
    // page that starts with the 200th character of element 7, for instance, is recorded as {7,
    // 199}.
    for (const auto& [page, position] : record->pages) {
        int32_t found = 0;
        ASSERT_TRUE(layout.GetPageOfPosition(kLong, position, &found));
        EXPECT_EQ(page, found);
        insideParagraph = insideParagraph || position.lSubIndex > 0;
    }
    EXPECT_TRUE(insideParagraph);
}

TEST_F(ChapterLayoutTest, AStopNeverSplitsADecoratedBox)
{
    OpenLayoutBook();
    const EKChapterContent* content = Chapter(kBordered);
    ASSERT_TRUE(content);
    // Asks for page 1 alone, although the box reaches further.
    const int32_t first = harness.layout->LayoutChapter(content, kBordered, 0, 1, -1);
    // The box runs over several pages: the call goes on to its end.
    const EKDecorationStore& store = harness.callback->stores[kBordered];
    ASSERT_EQ(1u, store.bordersOver.size());
    const EKBorderPages& boxes = store.bordersOver.begin()->second;
    const int32_t lastBoxPage = boxes.rbegin()->first;
    EXPECT_GE(lastBoxPage, 2);
    // The page on which the box ends may still be incomplete. If it ends on page 3, the call
    // returns 2 or more.
    EXPECT_GE(first, lastBoxPage - 1);
    // The bottom side is recorded when the box is closed, so its presence shows that the call went
    // on to the box's end.
    EXPECT_TRUE(boxes.rbegin()->second.front().bottom);
    EXPECT_EQ(harness.CountPages(content, kBordered), harness.LayOutPageByPage(content, kBordered));
}

TEST_F(ChapterLayoutTest, ListItemsCarryTheirMarkers)
{
    OpenLayoutBook();
    const EKChapterContent* content = Chapter(kLists);
    ASSERT_TRUE(content);
    // The layout writes the marker texts into the item elements, so the content has to be laid out
    // before they are collected.
    ASSERT_GE(harness.layout->LayoutChapter(content, kLists, 0, 0, -1), 1);
    std::vector<std::wstring> markers;
    for (const auto& element : content->elements) {
        if (element && element->kind == kEKContentItemStart && element->Run())
            markers.push_back(element->Run()->text.GetBuffer());
    }
    // Thirteen items with upper-roman numerals come first, at 0 to 12, then four with bullets, at
    // 13 to 16.
    ASSERT_EQ(17u, markers.size());
    EXPECT_EQ(L"  \u2160. ", markers[0]);
    EXPECT_EQ(L"  \u216b. ", markers[11]);
    EXPECT_EQ(L"     ", markers[12]);  // no upper-roman thirteen
    EXPECT_EQ(L"  \u2022  ", markers[13]);
    EXPECT_EQ(L"  \u2022  ", markers[16]);
    // A second layout counts the markers in the items' weights.
    const int64_t before = harness.layout->GetChapterLayout(kLists)->weights.back();
    // The reset clears the records but not the markers in the content. The first layout weighed
    // the items before they had a marker.
    harness.layout->ResetChapterLayout(kLists, true);
    harness.layout->LayoutChapter(content, kLists, 0, 0, -1);
    // Weights are running sums, so the last one is the chapter's total. 17 markers of five
    // characters add 85.
    EXPECT_EQ(before + 17 * 5, harness.layout->GetChapterLayout(kLists)->weights.back());
}

TEST_F(ChapterLayoutTest, DecorationsAreHandedOverAtTheEndWhenTheCallbackKeepsNoStore)
{
    OpenLayoutBook();
    harness.callback->decorationMode = kEKDecorationsHandedOver;
    const EKChapterContent* content = Chapter(kBordered);
    ASSERT_TRUE(content);
    // The stop keeps the chapter unfinished: the decorations gather in the layout's own store and
    // nothing is handed over yet.
    harness.layout->LayoutChapter(content, kBordered, 0, 1, -1);
    EXPECT_FALSE(harness.layout->GetFallbackStore().IsEmpty());
    EXPECT_TRUE(harness.callback->handOvers.empty());
    while (!harness.layout->IsChapterLaidOut(kBordered))
        harness.layout->LayoutChapter(nullptr, kBordered, 0, 0, -1);
    // The order is part of the check: what lies under the text is handed over before what lies
    // over it, both at the chapter's end and not page by page.
    const std::vector<std::pair<int32_t, int32_t>> expected{{kBordered, kEKHandOverUnder},
                                                            {kBordered, kEKHandOverOver}};
    EXPECT_EQ(expected, harness.callback->handOvers);
    EXPECT_TRUE(harness.layout->GetFallbackStore().IsEmpty());
    EXPECT_TRUE(harness.callback->stores.empty());
}

TEST_F(ChapterLayoutTest, PercentsAndPositions)
{
    ASSERT_TRUE(harness.MakeLayout(1));
    ContentBuilder builder;
    builder.Add(kEKContentText, 0, nullptr, std::wstring(10, L'a').c_str());
    builder.Add(kEKContentText, 0, nullptr, std::wstring(100, L'b').c_str());
    builder.Add(kEKContentText, 0, nullptr, std::wstring(50, L'c').c_str());
    CEKLayoutProcessor& layout = *harness.layout;
    ASSERT_EQ(1, layout.LayoutChapter(&builder.content, 1, 0, 0, -1));
    // Running sums of the text lengths: 10, 10 + 100 and 110 + 50.
    EXPECT_EQ((std::vector<int64_t>{10, 110, 160}), layout.GetChapterLayout(1)->weights);

    struct ToPosition {
        double fraction;
        int32_t main, sub;
    };
    // The fraction is taken of the total weight: 0.5 * 160 = 80, which is 70 into element 1 after
    // the 10 of element 0, and 0.05 * 160 = 8 lies in element 0. Fractions below 0 and NAN go to
    // the start, those above 1 to the end of the last element.
    const ToPosition positions[] = {{0.5, 1, 70}, {0.0, 0, 0}, {-1, 0, 0}, {NAN, 0, 0},
                                    {0.05, 0, 8}, {1.0, 2, 50}, {7.0, 2, 50}};
    for (const ToPosition& c : positions) {
        // -9 is a value no case expects, so an output that is not written shows.
        __EKFLOWPOSITION position{-9, -9};
        ASSERT_TRUE(layout.GetPositionOfPercent(1, &position, c.fraction));
        EXPECT_EQ(c.main, position.lMainIndex) << c.fraction;
        EXPECT_EQ(c.sub, position.lSubIndex) << c.fraction;
    }
    struct ToFraction {
        __EKFLOWPOSITION position;
        double fraction;
    };
    // The character offset does not count: an element stands for the sum up to its own end, 110 /
    // 160 for element 1. The two lookups are therefore no exact inverses: 0.5 leads to {1, 70},
    // which leads back to 0.6875.
    const ToFraction fractions[] = {{{1, 0}, 110.0 / 160}, {{1, 99}, 110.0 / 160}, {{9, 0}, 1.0}, {{-1, 0}, 0.0}};
    for (const ToFraction& c : fractions) {
        double fraction = -1;
        ASSERT_TRUE(layout.GetPercentOfPosition(1, c.position, &fraction));
        EXPECT_DOUBLE_EQ(c.fraction, fraction) << c.position.lMainIndex;
    }
    __EKFLOWPOSITION position;
    double fraction = 0;
    int32_t page = 0;
    // Chapters 2, 0 and -1 have no record here, and the lookups report that by returning false.
    EXPECT_FALSE(layout.GetPositionOfPercent(2, &position, 0.5));
    EXPECT_FALSE(layout.GetPercentOfPosition(0, {0, 0}, &fraction));
    EXPECT_FALSE(layout.GetPageOfPosition(2, {0, 0}, &page));
    EXPECT_FALSE(layout.GetPositionOfPage(-1, 1, &position));
}

TEST_F(ChapterLayoutTest, LookupsClampToTheFirstAndLastEntries)
{
    OpenLayoutBook();
    const EKChapterContent* content = Chapter(kLong);
    ASSERT_TRUE(content);
    CEKLayoutProcessor& layout = *harness.layout;
    const int32_t pages = layout.LayoutChapter(content, kLong, 0, 0, -1);
    ASSERT_GE(pages, 2);
    int32_t page = 0;
    ASSERT_TRUE(layout.GetPageOfPosition(kLong, {-5, 0}, &page));
    EXPECT_EQ(1, page);
    // An element index far beyond the content is taken for the last page, so callers need not know
    // the number of elements.
    ASSERT_TRUE(layout.GetPageOfPosition(kLong, {1 << 30, 0}, &page));
    EXPECT_EQ(pages, page);
    __EKFLOWPOSITION first, beyond, last;
    ASSERT_TRUE(layout.GetPositionOfPage(kLong, 0, &first));
    ASSERT_TRUE(layout.GetPositionOfPage(kLong, 1, &beyond));
    // Page 0 gives the start of page 1, just as a page past the end gives the start of the last
    // page below.
    EXPECT_EQ(first.lMainIndex, beyond.lMainIndex);
    ASSERT_TRUE(layout.GetPositionOfPage(kLong, pages + 10, &beyond));
    ASSERT_TRUE(layout.GetPositionOfPage(kLong, pages, &last));
    EXPECT_EQ(last.lMainIndex, beyond.lMainIndex);
    EXPECT_EQ(last.lSubIndex, beyond.lSubIndex);
    // Releasing the layout empties the lookups.
    layout.ResetChapterLayout(kLong, true);
    // Clamping needs entries to clamp to. With the records cleared the lookups fail instead of
    // answering page 1.
    EXPECT_FALSE(layout.GetPageOfPosition(kLong, {0, 0}, &page));
    EXPECT_FALSE(layout.GetPositionOfPage(kLong, 1, &first));
}

TEST_F(ChapterLayoutTest, LengthsInPixels)
{
    ASSERT_TRUE(harness.MakeLayout(1));
    CEKLayoutProcessor& layout = *harness.layout;
    struct Case {
        EKLength length;
        double pixels;
    };
    // At 96 pixels to the inch a pica is 96 / 6 = 16 and 12 pt are 12 / 72 * 96 = 16. The default
    // size factor multiplies the base size: 1.5 * 13.33 = 20. Em and percent need a font size or a
    // length to refer to, which ToPixels does not have, so they give 0.
    const Case cases[] = {
        {{kEKUnitPc, 1}, 16},       {{kEKUnitPt, 12}, 16},   {{kEKUnitIn, 0.5}, 48},
        {{kEKUnitCm, 2.54}, 96},    {{kEKUnitMm, 25.4}, 96}, {{kEKUnitPx, 7}, 7},
        {{kEKUnitNumber, 3}, 3},    {{kEKUnitDefaultSizeFactor, 1.5}, 20},
        {{kEKUnitEm, 2}, 0},        {{kEKUnitPercent, 50}, 0}, {{kEKUnitInitial, 9}, 0}, {{13, 9}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.pixels, layout.ToPixels(c.length), 1e-9) << c.length.unit;

    ContentBuilder builder;
    EKStyle& half = builder.NewStyle();
    epubtest::FontOf(half).fontSize = EKLength{kEKUnitPercent, 50};
    EKStyle& large = builder.NewStyle();
    epubtest::FontOf(large).fontSize = EKLength{kEKUnitEm, 3};
    // Without a style the base size of 10 pt applies, 13.33 pixels. The two styles take their 50 %
    // and 3 em of it: 6.67 and 40.
    EXPECT_NEAR(10.0 / 72 * 96, layout.GetFontSize(nullptr), 1e-9);
    EXPECT_NEAR(6.6667, layout.GetFontSize(&half), 1e-4);
    EXPECT_NEAR(40, layout.GetFontSize(&large), 1e-9);
    // An em in a length refers to the style's own font size: 3 * 6.67 = 20, not 3 * 13.33 = 40.
    EXPECT_NEAR(20, layout.ResolveLength(EKLength{kEKUnitEm, 3}, &half, 0), 1e-9);
    // A percentage is taken of the last argument: 10 % of 300.
    EXPECT_NEAR(30, layout.ResolveLength(EKLength{kEKUnitPercent, 10}, nullptr, 300), 1e-9);
    harness.settings.maxFontSize = 12;
    // The limit is in points: 12 pt are 16 pixels, which cuts the 40 of the large style. It is set
    // after the checks above because they need the sizes without a limit.
    EXPECT_NEAR(16, layout.GetFontSize(&large), 1e-9);
    harness.settings.scale = 2;
    // The scale enlarges absolute units too: 16 * 2 = 32.
    EXPECT_NEAR(32, layout.ToPixels(EKLength{kEKUnitPc, 1}), 1e-9);
}

TEST_F(ChapterLayoutTest, DrawingsFitTheirSpace)
{
    ASSERT_TRUE(harness.MakeLayout(1));
    struct Fit {
        int32_t alignX, alignY;
        bool slice, aspect;
        double scale, x, y;
    };
    // A 100 by 50 view box into a 200 by 200 target at (10, 20).
    const Fit fits[] = {
        {kEKAlignMid, kEKAlignMid, false, true, 2, 10, 70},
        {kEKAlignMid, kEKAlignMid, true, true, 4, -90, 20},
        {kEKAlignMin, kEKAlignMax, false, true, 2, 10, 120},
        {kEKAlignMax, kEKAlignMin, true, true, 4, -190, 20},
        {kEKAlignNone, kEKAlignNone, true, false, 2, -1, -1},  // meet, offsets untouched
    };
    for (const Fit& c : fits) {
        // x and y start at -1 so that the last case can tell untouched offsets from written ones.
        double scale = 0, x = -1, y = -1;
        // To meet the target the smaller of 200 / 100 and 200 / 50 is used: at 2 the drawing is
        // 200 by 100, the 100 left over put y at 20 + 50 = 70 when centred and at 120 at the end.
        // To slice it the larger is used: at 4 it is 400 by 200 and sticks out by 200, so x is 10
        // - 100 = -90 when centred and -190 at the end.
        CEKLayoutProcessor::FitImage({0, 0, 100, 50}, c.alignX, c.alignY, c.slice, c.aspect, {10, 20, 210, 220},
                                     &scale, &x, &y);
        EXPECT_DOUBLE_EQ(c.scale, scale) << c.alignX << c.slice;
        EXPECT_DOUBLE_EQ(c.x, x) << c.alignX << c.slice;
        EXPECT_DOUBLE_EQ(c.y, y) << c.alignX << c.slice;
    }

    struct Box {
        EKLength width, height;
        bool view;
        int32_t w, h;
    };
    // In a 400 by 300 space; the view box is 100 by 50 when given.
    const Box boxes[] = {
        {{kEKUnitPx, 300}, {}, true, 300, 150},            // height from the view's aspect
        {{}, {}, true, 100, 50},                           // the view's size
        {{}, {}, false, 400, 300},                         // no view: the space
        {{kEKUnitPx, 1000}, {}, true, 400, 200},           // from the view: scaled to fit
        {{kEKUnitPx, 1000}, {kEKUnitPx, 100}, true, 400, 100},  // both given: clamped
        {{kEKUnitPercent, 50}, {kEKUnitPercent, 10}, true, 200, 30},
        {{kEKUnitPx, 0.5}, {kEKUnitPx, 0.5}, true, 100, 50},  // below a pixel counts as missing
    };
    for (const Box& c : boxes) {
        EKSVGGroup svg;
        svg.width = c.width;
        svg.height = c.height;
        // Without a view box the drawing has no size or aspect of its own, and missing lengths
        // fall back to the space.
        if (c.view) {
            svg.view = std::make_unique<EKSVGView>();
            svg.view->viewBox = {0, 0, 100, 50};
        }
        int32_t w = 0, h = 0;
        // A width of 300 gets the height 300 * 50 / 100 = 150. A width of 1000 would give 1000 by
        // 500 and is scaled by 0.4 to 400 by 200, which keeps the aspect. With both lengths given
        // each is cut by itself, which may change the aspect. Percentages are taken of the space:
        // 50 % of 400 and 10 % of 300.
        harness.layout->FitObjectBox(&svg, &w, &h, 400, 300, nullptr);
        EXPECT_EQ(c.w, w) << c.width.value << " " << c.height.value;
        EXPECT_EQ(c.h, h) << c.width.value << " " << c.height.value;
    }
    EKSVGGroup none;
    int32_t w = 0, h = 0;
    // Even in an empty space the box is at least one pixel each way, so that later divisions by
    // its size do not meet a zero.
    harness.layout->FitObjectBox(&none, &w, &h, 0, 0, nullptr);
    EXPECT_EQ(1, w);
    EXPECT_EQ(1, h);
}

TEST_F(ChapterLayoutTest, PageByPageAndCountingAgreeOnEveryFixtureChapter)
{
    for (const char* book : {"layout.epub", "chapters.epub", "basic.epub"}) {
        SCOPED_TRACE(book);
        ASSERT_TRUE(harness.OpenBook(FixtureW(book).c_str()));
        const int32_t chapters = harness.ChapterCount();
        // The layout is made anew for each book, since the number of records must match its
        // chapters.
        ASSERT_TRUE(harness.MakeLayout(chapters));
        for (int32_t chapter = 1; chapter <= chapters; ++chapter) {
            SCOPED_TRACE(chapter);
            const EKChapterContent* content = harness.Chapter(chapter);
            if (!content)
                continue;  // documents the parser refuses
            const int32_t counted = harness.CountPages(content, chapter);
            EXPECT_GE(counted, 1);
            // Counting records nothing and runs without stops, while the other way stops and goes
            // on at each page. A stop that changed where a line or a box falls would make the two
            // numbers differ.
            EXPECT_EQ(counted, harness.LayOutPageByPage(content, chapter));
        }
    }
}

TEST_F(ChapterLayoutTest, PageByPageAndCountingAgreeOnRealBooks)
{
    const std::filesystem::path folder = LECTRA_EPUB_CORPUS;
    // The folder is named at build time and may not exist on a given machine. The test is then
    // skipped, not failed.
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".epub")
            continue;
        SCOPED_TRACE(file.path().filename().string());
        // A book that does not open ends the test here, while differing page counts further down
        // are reported and the run goes on.
        ASSERT_TRUE(harness.OpenBook(epubtest::Wide(file.path().string()).c_str()));
        const int32_t chapters = harness.ChapterCount();
        ASSERT_TRUE(harness.MakeLayout(chapters));
        for (int32_t chapter = 1; chapter <= chapters; ++chapter) {
            SCOPED_TRACE(chapter);
            const EKChapterContent* content = harness.Chapter(chapter);
            if (!content)
                continue;
            EXPECT_EQ(harness.CountPages(content, chapter), harness.LayOutPageByPage(content, chapter));
        }
    }
}

TEST_F(ChapterLayoutTest, MixedContentLaysOutWithItsFontsAndImages)
{
    OpenLayoutBook();
    const EKChapterContent* content = Chapter(kMixed);
    ASSERT_TRUE(content);
    const int32_t pages = harness.layout->LayoutChapter(content, kMixed, 0, 0, -1);
    EXPECT_GE(pages, 1);
    // Images reach the callback and fonts are asked for during the layout itself, so these two
    // show that the chapter's pictures and styles were really used.
    EXPECT_FALSE(harness.callback->images.empty());
    EXPECT_GT(harness.callback->fontRequests, 0);
    // Every content element with text was placed somewhere.
    const EKChapterLayout* record = harness.layout->GetChapterLayout(kMixed);
    // The content is a flat list, so being inside an rp has to be remembered from its start
    // element to its end element.
    bool inParenthesis = false;  // a ruby's rp text is dropped
    for (const auto& element : content->elements) {
        if (element && (element->kind == kEKContentRubyPartStart || element->kind == kEKContentRubyPartEnd) &&
            element->code == 113)
            inParenthesis = element->kind == kEKContentRubyPartStart;
        // Empty runs are left out, as there is no character in them to place.
        if (element && element->kind == kEKContentText && element->Run() && !element->Run()->text.IsEmpty() &&
            !inParenthesis) {
            // The key with offset 0 is the element's first character. Its presence is enough here;
            // where it was placed is not looked at.
            EXPECT_TRUE(record->positions.count(PositionKey(int32_t(element->index), 0)))
                << epubtest::Utf8(element->Run()->text);
        }
    }
}

}  // namespace

namespace {

// Joining broken paragraphs: of three line breaks between two runs of text
// only the last is laid out; a paragraph whose text ends without a full stop
// runs on into the next one of the same style, one that ends in a full stop
// does not. Measured by where the text after the break starts.
class JoinTest : public epubtest::LayoutTestBase {
protected:
    // The top of element index in millimetres after laying out content.
    double TopOf(const EKChapterContent& content, uint32_t index, bool join)
    {
        harness.overrides.joinBrokenParagraphs = join;
        // A new layout for each call brings empty records, so chapter 1 can be laid out repeatedly
        // with the join switched on or off.
        EXPECT_TRUE(harness.MakeLayout(1));
        harness.layout->LayoutChapter(&content, 1, 0, 0, -1);
        const EKChapterLayout* record = harness.layout->GetChapterLayout(1);
        const auto found = record->positions.find(PositionKey(int32_t(index), 0));
        EXPECT_NE(found, record->positions.end()) << index;
        // y is measured within a page, so two results can be compared as long as both elements
        // stand on the same page, as they do with these short texts.
        return found == record->positions.end() ? -1 : found->second.y;
    }
};

TEST_F(JoinTest, SeveralLineBreaksLayOutAsOne)
{
    ContentBuilder builder;
    EKStyle& text = builder.NewStyle();
    builder.Add(kEKContentBlockStart, kEKElemP);
    builder.Add(kEKContentText, 0, &text, L"before");
    for (int i = 0; i < 3; ++i)
        builder.Add(kEKContentEmpty, kEKElemBr);
    const EKContentElement& after = builder.Add(kEKContentText, 0, &text, L"after");
    builder.Add(kEKContentBlockEnd, kEKElemP);
    // Element 0 is the block start and 1 the text before the breaks. Positions are taken relative
    // to its top, so whatever lies above the paragraph drops out.
    const double first = TopOf(builder.content, 1, false);
    const double apart = TopOf(builder.content, after.index, false) - first;
    const double joined = TopOf(builder.content, after.index, true) - first;
    EXPECT_GT(joined, 0.0);
    // Three breaks move the text down by three lines, joined ones by one: with lines of 5 mm, 15
    // against 5. The tolerance of half a millimetre allows for rounding.
    EXPECT_NEAR(apart, 3 * joined, 0.5);
}

TEST_F(JoinTest, ParagraphsJoinUnlessASentenceEnds)
{
    // The two cases differ just in how the first paragraph ends, while the styles are shared,
    // because different paragraph styles would rule out joining as well.
    for (const auto& [ending, joins] : {std::pair{L"a line that breaks", true}, {L"a sentence.", false}}) {
        ContentBuilder builder;
        EKStyle& paragraph = builder.NewStyle();
        EKStyle& text = builder.NewStyle();
        builder.Add(kEKContentBlockStart, kEKElemP, &paragraph);
        builder.Add(kEKContentText, 0, &text, ending);
        builder.Add(kEKContentBlockEnd, kEKElemP, &paragraph);
        builder.Add(kEKContentBlockStart, kEKElemP, &paragraph);
        const EKContentElement& next = builder.Add(kEKContentText, 0, &text, L"goes on");
        builder.Add(kEKContentBlockEnd, kEKElemP, &paragraph);
        const double first = TopOf(builder.content, 1, true);
        // Joined text goes on in the same line, so both tops agree to 0.01 mm. If the sentence has
        // ended, the next paragraph starts at least a line lower, well over the 1 mm asked for.
        const double second = TopOf(builder.content, next.index, true);
        if (joins)
            EXPECT_NEAR(first, second, 0.01) << epubtest::Utf8(std::wstring(ending));
        else
            EXPECT_GT(second, first + 1.0) << epubtest::Utf8(std::wstring(ending));
    }
}

}  // namespace
