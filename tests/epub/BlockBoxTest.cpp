// Block boxes of the chapter layout: margins that collapse, narrowed and
// centred boxes, page breaks before and after, the reader's paragraph
// overrides, the body's margins under the margin rules, rules, list marker
// texts, borders recorded over the pages a box spans, and border sides
// decoded for drawing.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "epub/xhtml/EKElementIds.h"
#include "foundation/UnicodeString.h"

using epubtest::ContentBuilder;
using epubtest::kElemDiv;
using epubtest::kElemP;
using epubtest::Px;

namespace {

// The tests drive BeginBlock and EndBlock by hand on m_flow, or lay a whole chapter out through
// LayOut, which does not use m_flow. GoogleTest makes a new fixture for each test, but within one
// test m_flow carries its y, page and pending margin from one box to the next, so the order of the
// steps matters.
class BlockBoxTest : public epubtest::LayoutTestBase {
protected:
    void SetUp() override
    {
        LayoutTestBase::SetUp();
        // One chapter record is enough, as LayOut and XOf work on chapter 1. A fatal failure here
        // keeps the test's body from running without a layout.
        ASSERT_TRUE(harness.MakeLayout(1));
        // A 600 by 800 pixel page without margins.
        m_flow.pageX1 = 600;
        m_flow.pageY1 = 800;
        m_flow.x1 = 600;
        // Several expected values rest on this height: the quarter page left pending after a break
        // is 800 / 4 = 200.
        m_flow.contentHeight = 800;
    }
    // Opens and closes a box for the element, as the flow loop does.
    void Box(const EKContentElement& element, double contentHeight = 0)
    {
        // The box comes from the heap and belongs to the caller, who deletes it after EndBlock.
        // The null parent makes it an outermost box; false as the last argument means the ordinary
        // page flow, in which page breaks take effect.
        EKBlockBox* box = harness.layout->BeginBlock(nullptr, m_flow, element, false);
        ASSERT_TRUE(box);
        // Takes the place of laid-out content, so that EndBlock finds the flow below it and adds
        // the bottom margin there.
        m_flow.y += contentHeight;
        harness.layout->EndBlock(*box, m_flow, nullptr, false);
        delete box;
    }
    // Lays the builder's content out whole as chapter 1.
    int32_t LayOut(const ContentBuilder& builder)
    {
        // A chapter that is already laid out just answers its page count, so its records are
        // cleared first. Stop page 0 and stop element -1 let the layout run to the chapter's end.
        harness.layout->ResetChapterLayout(1, true);
        return harness.layout->LayoutChapter(&builder.content, 1, 0, 0, -1);
    }
    // The x of an element's start in pixels.
    double XOf(int32_t element) const
    {
        const EKChapterLayout* record = harness.layout->GetChapterLayout(1);
        auto it = record->positions.find(PositionKey(element, 0));
        // Positions are keyed by element index and character offset, 0 being the element's start.
        // The record holds millimetres, so 25.4 becomes 96 pixels. A missing element gives -1,
        // which matches no expected margin.
        return it == record->positions.end() ? -1 : it->second.x * 96 / 25.4;
    }

    EKFlowState m_flow;
};

TEST_F(BlockBoxTest, VerticalMarginsCollapse)
{
    ContentBuilder builder;
    EKStyle& first = builder.NewStyle();
    epubtest::MarginOf(first).bottom = Px(10);
    EKStyle& second = builder.NewStyle();
    epubtest::MarginOf(second).top = Px(15);
    // With nothing pending, 20 of content and 10 of bottom margin put y at 30. The 10 is then
    // already part of y and also stays in pendingMargin, for the next box to collapse against.
    m_flow.pendingMargin = 0;
    Box(builder.Add(kEKContentBlockStart, kElemDiv, &first), 20);
    EXPECT_DOUBLE_EQ(30, m_flow.y);
    EXPECT_DOUBLE_EQ(10, m_flow.pendingMargin);
    // Just the part of the top margin that exceeds the pending 10 moves the flow: 30 + (15 - 10) =
    // 35. startY is taken after that move.
    EKBlockBox* box = harness.layout->BeginBlock(nullptr, m_flow, builder.Add(kEKContentBlockStart, kElemDiv, &second), false);
    // 15 apart, not 25.
    EXPECT_DOUBLE_EQ(35, m_flow.y);
    EXPECT_DOUBLE_EQ(35, box->startY);
    delete box;

    // At a chapter's start a top margin is swallowed by the quarter page
    // pending there.
    EKFlowState start;
    start.pageY1 = 800;
    start.x1 = 600;
    start.contentHeight = 800;
    start.y = 0;
    start.pendingMargin = 200;
    // The margin of 15 does not exceed the 200 pending, so nothing is added to y.
    box = harness.layout->BeginBlock(nullptr, start, builder.Add(kEKContentBlockStart, kElemDiv, &second), false);
    EXPECT_DOUBLE_EQ(0, start.y);
    delete box;
}

TEST_F(BlockBoxTest, NarrowBoxesFollowTheirSide)
{
    ContentBuilder builder;
    EKStyle& parentStyle = builder.NewStyle();
    // Filled by hand instead of being begun: the style supplies the text-align and x0 to x1 the
    // space in which a child is placed.
    EKBlockBox parent;
    parent.style = &parentStyle;
    parent.x0 = 0;
    parent.x1 = 600;
    struct Case {
        int32_t parentAlign;
        int32_t floatMode;
        double x0, x1;
    };
    const Case cases[] = {
        {3, 0, 200, 400},   // centred by the parent's text-align
        {2, 0, 400, 600},   // right
        {-1, 0, 0, 200},    // left
        {3, 8, 400, 600},   // a right float wins over the alignment
        {2, 7, 0, 200},
    };
    for (const Case& c : cases) {
        // Gives a different number for each case: 30, 20, -10, 38 and 27.
        SCOPED_TRACE(c.parentAlign * 10 + c.floatMode);
        epubtest::TextOf(parentStyle).textAlign = c.parentAlign;
        EKStyle& style = builder.NewStyle();
        epubtest::BoxOf(style).width = Px(200);
        epubtest::BoxOf(style).floatMode = c.floatMode;
        // These boxes are not ended, so m_flow.x0 still holds the previous box's edge, 400 before
        // the third case. That case expects 0 all the same: a box is placed from its parent's
        // edges, not from the flow's. Centring leaves (600 - 200) / 2 = 200 on the left.
        EKBlockBox* box = harness.layout->BeginBlock(&parent, m_flow, builder.Add(kEKContentBlockStart, kElemDiv, &style), false);
        EXPECT_DOUBLE_EQ(c.x0, box->x0);
        EXPECT_DOUBLE_EQ(c.x1, box->x1);
        EXPECT_DOUBLE_EQ(c.x0, m_flow.x0);
        delete box;
    }
    // max-width narrows only below the width.
    EKStyle& capped = builder.NewStyle();
    epubtest::BoxOf(capped).width = Px(300);
    epubtest::BoxOf(capped).maxWidth = Px(250);
    epubtest::TextOf(parentStyle).textAlign = 1;
    EKBlockBox* box = harness.layout->BeginBlock(&parent, m_flow, builder.Add(kEKContentBlockStart, kElemDiv, &capped), false);
    // Compares the width alone, so the side on which the parent's alignment puts the box plays no
    // part.
    EXPECT_DOUBLE_EQ(250, box->x1 - box->x0);
    delete box;
    // Five cases and the capped box. BeginBlock does the counting, as EndBlock is not called in
    // this test.
    EXPECT_EQ(6, parent.childCount);
}

TEST_F(BlockBoxTest, PageBreaksBeforeAndAfter)
{
    ContentBuilder builder;
    EKStyle& before = builder.NewStyle();
    epubtest::PageBreakOf(before).before = 2;
    EKStyle& after = builder.NewStyle();
    epubtest::PageBreakOf(after).after = 2;

    // At the top of a page, a break before makes no empty page.
    m_flow.y = 0;
    Box(builder.Add(kEKContentBlockStart, kElemP, &before), 0);
    EXPECT_EQ(1, m_flow.page);
    // Away from the top of the page the same style does break, from page 1 to page 2.
    m_flow.y = 100;
    Box(builder.Add(kEKContentBlockStart, kElemP, &before), 0);
    EXPECT_EQ(2, m_flow.page);
    EXPECT_DOUBLE_EQ(200, m_flow.pendingMargin);  // a quarter of the page
    // Here the break is made by EndBlock: the box ends at 60 on page 2 and the flow goes on at the
    // top of page 3.
    m_flow.y = 50;
    Box(builder.Add(kEKContentBlockStart, kElemP, &after), 10);
    EXPECT_EQ(3, m_flow.page);
    EXPECT_DOUBLE_EQ(0, m_flow.y);
    // Tables and floats (flows of their own) never break pages.
    m_flow.y = 50;
    // In the ordinary flow this style would break at y 50, as it did at 100 above. The last
    // argument, true, keeps the page at 3.
    EKBlockBox* box = harness.layout->BeginBlock(nullptr, m_flow, builder.Add(kEKContentBlockStart, kElemP, &before), true);
    EXPECT_EQ(3, m_flow.page);
    delete box;
}

TEST_F(BlockBoxTest, ParagraphOverridesReplaceCssSpacing)
{
    ContentBuilder builder;
    EKStyle& style = builder.NewStyle();
    epubtest::FontOf(style).fontSize = Px(20);
    epubtest::MarginOf(style).top = Px(50);
    epubtest::MarginOf(style).bottom = Px(50);
    harness.overrides.overrides = kEKOverrideLineGap | kEKOverrideParagraphSpacing;
    harness.overrides.lineGap = 1.5;
    harness.overrides.paragraphSpacing = 0.2;
    m_flow.pendingMargin = 0;
    EKBlockBox* box = harness.layout->BeginBlock(nullptr, m_flow, builder.Add(kEKContentBlockStart, kElemP, &style), false);
    // The overrides turn the style's 50 into 10 on both sides: 10, then 30 of content, then 10
    // again end the box at 50, where the CSS margins would end it at 130.
    EXPECT_DOUBLE_EQ(10, box->marginTop);
    EXPECT_DOUBLE_EQ(10, m_flow.y);
    m_flow.y += 30;
    harness.layout->EndBlock(*box, m_flow, nullptr, false);
    EXPECT_DOUBLE_EQ(50, m_flow.y);
    delete box;
    // A div keeps its CSS margins; so does a heading's p while headings are spared.
    box = harness.layout->BeginBlock(nullptr, m_flow, builder.Add(kEKContentBlockStart, kElemDiv, &style), false);
    // Reads the box's own margin and not the flow's y, because collapsing with the paragraph
    // before may shorten the move.
    EXPECT_DOUBLE_EQ(50, box->marginTop);
    delete box;
    // The heading flag sits on the content element and not on the style, so the very style that
    // gave 10 for a plain p gives 50 here.
    box = harness.layout->BeginBlock(nullptr, m_flow,
                                     builder.Add(kEKContentBlockStart, kElemP, &style, nullptr, kEKFlagHeading), false);
    EXPECT_DOUBLE_EQ(50, box->marginTop);
    delete box;
}

TEST_F(BlockBoxTest, BodyMarginsFollowTheMarginRule)
{
    struct Case {
        int32_t rule;
        double left;
    };
    // 5 % of 600 px against page margins of 20 px.
    const Case cases[] = {{2, 30}, {3, 20}, {0, 30}, {1, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The layout was made in SetUp and still follows this change, so the rule is read while
        // laying out.
        harness.settings.marginRule = c.rule;
        ContentBuilder builder;
        EKStyle& body = builder.NewStyle();
        epubtest::MarginOf(body).left = EKLength{kEKUnitPercent, 5};
        epubtest::MarginOf(body).right = EKLength{kEKUnitPercent, 5};
        builder.Add(kEKContentBody, kEKElemBody, &body);
        builder.Add(kEKContentText, 0, nullptr, L"word");
        ASSERT_EQ(1, LayOut(builder));
        // Element 0 is the body and element 1 the word. Its x is one of the two margins, not their
        // sum of 50. The percentage is taken of the whole page width; of the 560 pixels between
        // the page margins it would be 28.
        EXPECT_NEAR(c.left, XOf(1), 1e-6);
    }
}

TEST_F(BlockBoxTest, RulesWithoutStyleMoveByOneBaseSize)
{
    ContentBuilder builder;
    const EKContentElement& hr = builder.Add(kEKContentEmpty, kEKElemHr);
    m_flow.y = 100;
    // The base size of 10 pt is 13.33 pixels, which takes y from 100 to 113.33. Without a style no
    // line is recorded either, hence the empty stores.
    harness.layout->LayoutRule(nullptr, m_flow, hr, false);
    EXPECT_NEAR(100 + 10.0 / 72 * 96, m_flow.y, 1e-9);
    EXPECT_TRUE(harness.callback->stores.empty());
}

TEST_F(BlockBoxTest, ListMarkerTexts)
{
    struct Case {
        int32_t type;
        int32_t number;
        const wchar_t* text;
    };
    // Each text is five characters long, the blank ones too, so a marker weighs the same whatever
    // its number. Roman numerals are single Unicode characters: twelve is U+2160 + 11 = U+216B,
    // and small ten is U+2170 + 9 = U+2179. Bullets ignore the number, so 40 still gives one.
    const Case cases[] = {
        {8, 12, L"  \u216b. "},  // upper-roman twelve
        {8, 13, L"     "},       // past the roman numerals
        {7, 10, L"  \u2179. "},
        {7, 11, L"     "},
        {2, 40, L"  \u2022  "},
        {3, 1, L"  \u25e6  "},
        {4, 1, L"  \u25aa  "},
        {5, 7, L"  7. "},
        {5, 42, L" 42. "},
        {6, 7, L" 07. "},
        {5, 100, L"     "},
        {10, 26, L"  z. "},
        {11, 27, L"     "},
        {9, 1, L"  \u03b1. "},
        {1, 3, L"     "},
    };
    for (const Case& c : cases) {
        CUnicodeString text;
        CEKLayoutProcessor::GetListMarkerText(text, c.type, c.number);
        // Both sides become std::wstring, since two wchar_t pointers would be compared by address.
        EXPECT_EQ(std::wstring(c.text), std::wstring(text.GetBuffer())) << c.type << " " << c.number;
    }
}

TEST_F(BlockBoxTest, ABorderedBoxRecordsItsSidesOverThePagesItSpans)
{
    ContentBuilder builder;
    EKStyle& framed = builder.NewStyle();
    EKBorderSide side;
    side.widthKind = kEKBorderWidthExplicit;
    side.width = Px(2);
    side.style = 5;
    side.color = EKColor{kEKColorRGB, 255, 0, 0, 0};
    epubtest::BorderOf(framed) = EKStyleBorder{side, side, side, side};
    framed.background = new EKStyleBackground;
    framed.background->color = EKColor{kEKColorRGB, 255, 238, 238, 238};
    std::wstring text;
    for (int i = 0; i < 400; ++i)
        text += L"Words that fill the box over several pages. ";
    builder.Add(kEKContentBlockStart, kElemDiv, &framed);
    builder.Add(kEKContentText, 0, nullptr, text.c_str());
    builder.Add(kEKContentBlockEnd, kElemDiv, &framed);
    const int32_t pages = LayOut(builder);
    // Three pages leave at least one in the middle, which has neither the top nor the bottom line.
    ASSERT_GE(pages, 3);

    // Stores are kept by chapter number. bordersOver leads from an appearance to its pages and
    // from a page to its boxes, so four equal sides make one entry with one box on each page.
    const EKDecorationStore& store = harness.callback->stores[1];
    ASSERT_EQ(1u, store.bordersOver.size());  // four sides of one appearance
    const EKBorderPages& boxes = store.bordersOver.begin()->second;
    ASSERT_EQ(size_t(pages), boxes.size());
    for (int32_t page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(1u, boxes.at(page).size());
        const EKBorderBox& box = boxes.at(page).front();
        EXPECT_EQ(page == 1, box.top != 0);
        EXPECT_EQ(page == pages, box.bottom != 0);
        EXPECT_TRUE(box.left && box.right);
        // The 2-pixel lines are stroked along their middles, one pixel in
        // from the box's edges, so that they lie inside the box; the
        // background covers the whole box.
        EXPECT_DOUBLE_EQ(21, box.x0);
        EXPECT_DOUBLE_EQ(579, box.x1);
        if (page == 1) {
            EXPECT_NEAR(box.y0, store.backgroundsOver.at(page).front().y0 + 1, 1e-9);
        }
        EXPECT_DOUBLE_EQ(20, store.backgroundsOver.at(page).front().x0);
        EXPECT_DOUBLE_EQ(580, store.backgroundsOver.at(page).front().x1);
        if (page > 1) {
            // Where a page has no top line there is no inset either: the side lines start at the
            // area's edge, 20 and not 21. In the same way they run down to 800 - 20 = 780 on pages
            // without the bottom line.
            EXPECT_DOUBLE_EQ(20, box.y0);  // the top of the content area
        }
        if (page < pages) {
            EXPECT_DOUBLE_EQ(780, box.y1);
        }
        EXPECT_EQ(1u, store.backgroundsOver.at(page).size());
    }
    EXPECT_TRUE(store.bordersUnder.empty());

    // Counting pages records nothing.
    harness.callback->stores.clear();
    // The stores were emptied just before, as the entries left by LayOut would otherwise hide what
    // counting adds.
    EXPECT_EQ(pages, harness.CountPages(&builder.content, 1));
    EXPECT_TRUE(harness.callback->stores.empty());
}

TEST_F(BlockBoxTest, BorderSidesDecodeToLineKindAndWidth)
{
    struct Case {
        int32_t style;
        int32_t widthKind;
        EKLength width;
        int32_t line;
        double pixels;
    };
    // The named widths are 1, 1.5 and 2 pixels. 3 pt is 3 / 72 * 96 = 4 pixels, and 0.3 em is 4 as
    // well, taken of the base size of 13.33. Line kind and width are decoded apart: style 1 gives
    // no line but a width of 0.5, so the width alone does not tell whether a side is drawn.
    const Case cases[] = {
        {3, kEKBorderWidthThin, {}, kEKBorderLineDotted, 1.0},
        {4, kEKBorderWidthMedium, {}, kEKBorderLineDashed, 1.5},
        {6, kEKBorderWidthThick, {}, kEKBorderLineDouble, 2.0},
        {9, kEKBorderWidthExplicit, {kEKUnitPt, 3}, kEKBorderLineSolid, 4.0},
        {5, kEKBorderWidthExplicit, {kEKUnitEm, 0.3}, kEKBorderLineSolid, 4.0},
        {1, kEKBorderWidthExplicit, {kEKUnitPercent, 50}, kEKBorderLineNone, 0.5},
        {2, kEKBorderWidthUnset, {}, kEKBorderLineNone, 0.0},
    };
    for (const Case& c : cases) {
        EKBorderSide side;
        side.style = c.style;
        side.widthKind = c.widthKind;
        side.width = c.width;
        // Both outputs start at -1, a value no case expects, so one left unwritten is noticed.
        int32_t line = -1;
        double width = -1;
        harness.layout->DecodeBorderSide(side, &line, &width);
        EXPECT_EQ(c.line, line) << c.style;
        EXPECT_NEAR(c.pixels, width, 1e-9) << c.style;
    }
}

}  // namespace
