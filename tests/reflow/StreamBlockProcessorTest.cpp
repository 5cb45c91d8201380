// The stream block processor over a list of content items and a font engine
// of fixed metrics (size 10: lines 10 high, Latin letters 5 wide).
#include "reflow/StreamBlockProcessor.h"

#include "BlockContentSource.h"
#include "FakeFontEngine.h"

#include <gtest/gtest.h>

namespace {

using reflowtest::BlockContentSource;
using reflowtest::FakeFontEngine;

class StreamProcessorTest : public ::testing::Test {
protected:
    StreamProcessorTest() : processor({0, 0, 100, 100}) {
        processor.BindFonts(&engine, 0, 72);
        processor.SetCallback(&source, &BlockContentSource::Callback);
    }

    int32_t Run(int32_t measure = 0) {
        source.Restart();
        const uint8_t starts = 1;
        int32_t result = processor.LayoutContinued(&starts, measure);
        if (processor.GetLayoutEnumerator()) {
            reflowtest::ReadBlockResult(processor.GetLayoutEnumerator(), &lines, &items);
        }
        return result;
    }

    FakeFontEngine engine;
    BlockContentSource source;
    CStreamBlockProcessor processor;
    std::vector<BlockLine> lines;
    std::vector<BlockItem> items;
};

TEST_F(StreamProcessorTest, RefusalsAndEmptyContent) {
    EXPECT_EQ(kVeskLayoutNoMeasure, Run());
    EXPECT_EQ(1, source.calls);

    processor.SetRect({0, 0, 100, 0});
    source.AddText(L"a", 1);
    EXPECT_EQ(kVeskLayoutRefused, Run());
    EXPECT_EQ(0, source.calls);

    CStreamBlockProcessor unbound({0, 0, 100, 100});
    EXPECT_EQ(kVeskLayoutRefused, unbound.Layout());
}

TEST_F(StreamProcessorTest, SpacingBetweenParagraphsAndObjects) {
    struct Case {
        double paragraphSpacing;
        double objectTop;
    };
    // The text's last line ends at 10; its spacing after is its line height
    // (10) times its paragraph spacing; the object's own is its top margin 6.
    const Case cases[] = {{0, 16}, {1.0, 20}, {0.3, 16}};
    for (const Case& c : cases) {
        source = BlockContentSource();
        source.AddText(L"ab", 2).paragraphSpacing = c.paragraphSpacing;
        source.AddObject(20, 20, kPlacementOwnLines, 0, {0, 0, 6, 0});
        EXPECT_EQ(kVeskLayoutDone, Run());
        ASSERT_EQ(3u, items.size());
        EXPECT_DOUBLE_EQ(c.objectTop, items[2].box.Y0) << c.paragraphSpacing;
        EXPECT_EQ(kContentObject, items[2].kind);
    }
    // At the top of the box the first element gets no space before it.
    source = BlockContentSource();
    source.AddObject(20, 20, kPlacementOwnLines, 0, {0, 0, 6, 0});
    EXPECT_EQ(kVeskLayoutDone, Run());
    EXPECT_DOUBLE_EQ(0, items[0].box.Y0);
}

TEST_F(StreamProcessorTest, BlockObjectsScaleToTheRoomLeft) {
    // 200 x 50 in a box 100 wide: scaled to the width, from margin to margin
    // whatever the alignment.
    source.AddObject(200, 50, kPlacementOwnLines, 1, {4, 6, 0, 0});
    EXPECT_EQ(kVeskLayoutDone, Run());
    EXPECT_DOUBLE_EQ(4, items[0].box.X0);  // the right-aligned object keeps its left margin
    EXPECT_DOUBLE_EQ(100, items[0].box.X1);
    EXPECT_DOUBLE_EQ(24, items[0].box.Y1);  // 50 x 96 / 200

    // Below text it does not fit: the box is full. Alone it is scaled down.
    source = BlockContentSource();
    source.AddText(L"ab", 2);
    source.AddObject(50, 200, kPlacementOwnLines, 2);
    EXPECT_EQ(kVeskLayoutFull, Run());
    EXPECT_EQ(2u, items.size());
    source = BlockContentSource();
    source.AddObject(50, 200, kPlacementOwnLines, 2);
    EXPECT_EQ(kVeskLayoutDone, Run());
    EXPECT_DOUBLE_EQ(100, items[0].box.Y1);
    EXPECT_DOUBLE_EQ(25, items[0].box.X1 - items[0].box.X0);
    EXPECT_DOUBLE_EQ(37.5, items[0].box.X0);  // centred
}

TEST_F(StreamProcessorTest, VerticalObjectsAreTurned) {
    processor.SetRect({0, 0, 200, 300});
    processor.SetWritingMode(kWritingVertical);
    source.AddObject(100, 50, kPlacementOwnLines, 2, {1, 2, 3, 4});
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(1u, items.size());
    // 50 x 100 with margins left 3, right 4, top 2, bottom 1, centred along
    // a working width of 300.
    EXPECT_DOUBLE_EQ(3 + (300 - 50 - 3 - 4) / 2.0, items[0].box.X0);
    EXPECT_DOUBLE_EQ(50, items[0].box.X1 - items[0].box.X0);
    EXPECT_DOUBLE_EQ(0, items[0].box.Y0);
    EXPECT_DOUBLE_EQ(100, items[0].box.Y1);
    EXPECT_EQ(3, items[0].objectRotation);
    ASSERT_EQ(1u, lines.size());
    EXPECT_DOUBLE_EQ(items[0].box.X0 - 3, lines[0].left);
    EXPECT_DOUBLE_EQ(items[0].box.X1 + 4, lines[0].right);
    EXPECT_DOUBLE_EQ(-2, lines[0].top);
    EXPECT_DOUBLE_EQ(101, lines[0].bottom);
    MPLayoutTransform t;
    processor.GetLayoutEnumerator()->GetTransform(&t);
    EXPECT_DOUBLE_EQ(200, t.e);
}

TEST_F(StreamProcessorTest, VerticalTextRunsAlongThePageHeight) {
    // A page 100 wide and 50 high: columns 50 long, 10 apart from the right.
    processor.SetRect({0, 0, 100, 50});
    processor.SetWritingMode(kWritingVertical);
    source.AddText(L"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03", 7);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(5, lines[0].itemCount);
    EXPECT_DOUBLE_EQ(10, lines[1].top);
    EXPECT_DOUBLE_EQ(20, lines[1].bottom);
    EXPECT_EQ(3, items[0].objectRotation);
}

TEST_F(StreamProcessorTest, TextBesideALeftFloatThenBelowIt) {
    // A float 30 wide and 20 high; "aaaa bbbb cccc dddd" (each word 20
    // wide): two lines of 70 beside it, the rest from the float's bottom.
    source.AddObject(30, 20, kPlacementFloat, 0);
    source.AddText(L"aaaa bbbb cccc dddd eeee ffff gggg", 34);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(2, lines[0].followingLines);
    EXPECT_DOUBLE_EQ(30, lines[1].left);
    EXPECT_DOUBLE_EQ(30, lines[2].left);
    EXPECT_DOUBLE_EQ(20, lines[2].bottom);
    EXPECT_DOUBLE_EQ(0, lines[3].left);
    EXPECT_DOUBLE_EQ(20, lines[3].top);
    // Every character was placed once.
    EXPECT_EQ(1 + 34, processor.GetLayoutEnumerator()->GetCharCount());
}

TEST_F(StreamProcessorTest, AFloatAsWideAsTheBoxOrFollowedByAnObject) {
    source.AddObject(100, 20, kPlacementFloat, 0);
    source.AddText(L"ab", 2);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(2u, lines.size());
    EXPECT_DOUBLE_EQ(20, lines[1].top);
    EXPECT_DOUBLE_EQ(0, lines[1].left);

    source = BlockContentSource();
    source.AddObject(30, 20, kPlacementFloat, 0);
    source.AddObject(30, 10, kPlacementOwnLines, 0);
    source.AddText(L"ab", 2);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(3u, lines.size());
    EXPECT_DOUBLE_EQ(20, items[1].box.Y0);
    EXPECT_DOUBLE_EQ(30, lines[2].top);
    EXPECT_DOUBLE_EQ(0, lines[2].left);
}

TEST_F(StreamProcessorTest, MeasuringCountsItemsWithoutLines) {
    source.AddText(L"aaaa bbbb cccc dddd eeee", 24);
    source.AddObject(30, 20, kPlacementOwnLines, 0);
    EXPECT_EQ(kVeskLayoutDone, Run());
    const size_t placedItems = items.size();
    const int32_t placed = processor.GetLayoutEnumerator()->GetCharCount();
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(kVeskLayoutDone, Run(1));
    EXPECT_EQ(placedItems, items.size());
    EXPECT_EQ(placed, processor.GetLayoutEnumerator()->GetCharCount());
    EXPECT_EQ(0, processor.GetLayoutEnumerator()->GetLineCount());
    EXPECT_DOUBLE_EQ(0, items[3].x);
    EXPECT_DOUBLE_EQ(30, items.back().box.X1);  // the object keeps its box
}

TEST_F(StreamProcessorTest, AParagraphStartingBelowTheBoxPlacesNothing) {
    source.AddText(L"ab", 2);
    source.AddParagraphEnd();
    source.AddText(L"cd", 2).spaceBefore = 20;  // 200 below the first paragraph
    EXPECT_EQ(kVeskLayoutFull, Run());
    EXPECT_EQ(2, processor.GetLayoutEnumerator()->GetCharCount());
    EXPECT_EQ(1u, lines.size());
}

TEST_F(StreamProcessorTest, AFullBoxStopsAndTheCallerResumes) {
    processor.SetRect({0, 0, 30, 25});
    source.AddText(L"aaaa bbbb cccc dddd", 19);
    EXPECT_EQ(kVeskLayoutFull, Run());
    EXPECT_EQ(2u, lines.size());
    EXPECT_EQ(10, processor.GetLayoutEnumerator()->GetCharCount());
    EXPECT_EQ(5, lines[1].position);
}

TEST_F(StreamProcessorTest, ARubyGroupStandsInItsParagraph) {
    // "a", a ruby with the base "中文" at 10 (20 long) under "ちゅ" at 5
    // (10 long, centred), "b": the base line raises the line's ascent to 13
    // (the base's ascent 8, the annotation's height 5 above it), so the
    // baseline lies at 13 and the annotation's at 4; the annotation stands
    // 5 in from the base's start.
    MPLayoutRun base = reflowtest::FakeGroupRun(L"\u4E2D\u6587", 10);
    MPLayoutRun annotation = reflowtest::FakeGroupRun(L"\u3061\u3085", 5);
    ContentGroup ruby;
    ruby.baseRuns = &base;
    ruby.baseCount = 1;
    ruby.annotationRuns = &annotation;
    ruby.annotationCount = 1;
    source.AddText(L"a", 1);
    source.AddGroup(kContentRuby, &ruby);
    source.AddText(L"b", 1);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(6u, items.size());
    EXPECT_EQ(6, processor.GetLayoutEnumerator()->GetCharCount());
    const struct {
        wchar_t character;
        double x;
        double y;
    } expected[] = {{L'a', 0, 13},       {0x4E2D, 5, 13}, {0x6587, 15, 13},
                    {0x3061, 10, 4},     {0x3085, 15, 4}, {L'b', 25, 13}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(uint32_t(expected[i].character), uint32_t(items[i].character)) << i;
        EXPECT_DOUBLE_EQ(expected[i].x, items[i].x) << i;
        EXPECT_DOUBLE_EQ(expected[i].y, items[i].y) << i;
    }
}

TEST_F(StreamProcessorTest, HorizontalTextInAVerticalColumn) {
    // Down a column: an ideograph, the digits "123" set across the column
    // (15 long, one line of 10 along it), another ideograph. The group takes
    // 10 along the column, from 10 to 20, its digits turned like the
    // column's glyphs on the digits' baseline 8 below the group's start;
    // the second ideograph follows at 20.
    processor.SetWritingMode(kWritingVertical);
    MPLayoutRun digits = reflowtest::FakeGroupRun(L"123", 10);
    ContentGroup across;
    across.runs = &digits;
    across.runCount = 1;
    source.AddText(L"\u4E2D", 1);
    source.AddGroup(kContentHorizontalInVertical, &across);
    source.AddText(L"\u6587", 1);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(5u, items.size());
    EXPECT_EQ(5, processor.GetLayoutEnumerator()->GetCharCount());
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(uint32_t(L'0' + i), uint32_t(items[i].character));
        EXPECT_DOUBLE_EQ(18, items[i].x) << i;
        EXPECT_DOUBLE_EQ(10, items[i].box.X0) << i;
        EXPECT_DOUBLE_EQ(20, items[i].box.X1) << i;
        EXPECT_EQ(3, items[i].objectRotation) << i;
    }
    EXPECT_DOUBLE_EQ(20, items[4].box.X0);
}

}  // namespace
