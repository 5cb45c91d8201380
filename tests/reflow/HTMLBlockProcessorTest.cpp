// The HTML block processor over a list of content items and a font engine of
// fixed metrics (size 10: lines 10 high, Latin letters 5 wide).
#include "reflow/HTMLBlockProcessor.h"

#include "BlockContentSource.h"
#include "FakeFontEngine.h"

#include <gtest/gtest.h>

namespace {

using reflowtest::BlockContentSource;
using reflowtest::FakeFontEngine;

class HTMLProcessorTest : public ::testing::Test {
protected:
    HTMLProcessorTest() : processor({0, 0, 100, 100}) {
        processor.BindFonts(&engine, 0, 72);
        processor.SetCallback(&source, &BlockContentSource::Callback);
    }

    int32_t Run(int32_t flags = 0) {
        source.Restart();
        const uint8_t starts = 1;
        int32_t result = processor.LayoutContinued(&starts, flags);
        if (processor.GetLayoutEnumerator()) {
            reflowtest::ReadBlockResult(processor.GetLayoutEnumerator(), &lines, &items);
        }
        return result;
    }
    int32_t CharCount() { return processor.GetLayoutEnumerator()->GetCharCount(); }

    FakeFontEngine engine;
    BlockContentSource source;
    CHTMLBlockProcessor processor;
    std::vector<BlockLine> lines;
    std::vector<BlockItem> items;
};

TEST_F(HTMLProcessorTest, Results) {
    EXPECT_EQ(kVeskLayoutNoMeasure, Run());
    EXPECT_TRUE(items.empty());

    CHTMLBlockProcessor unbound({0, 0, 100, 100});
    EXPECT_EQ(kVeskLayoutRefused, unbound.Layout());
    processor.SetRect({0, 50, 100, 50});
    source.AddText(L"a", 1);
    EXPECT_EQ(kVeskLayoutRefused, Run());
    EXPECT_EQ(0, source.calls);

    // An object that fits at no scale.
    processor.SetRect({0, 0, 100, 100});
    source = BlockContentSource();
    source.AddObject(20, 20, kPlacementOwnLines, 2, {60, 60, 0, 0});
    EXPECT_EQ(kVeskLayoutNoFit, Run());
}

TEST_F(HTMLProcessorTest, MarginsBetweenParagraphsAndImages) {
    // The first paragraph's last line ends at 10.
    struct Case {
        double textBottomMargin;
        bool image;
        double expectedTop;
    };
    const Case cases[] = {
        {10, false, 26},  // paragraph margins add up: 10 + 6
        {10, true, 20},   // the larger of the two counts before an image
        {0, true, 16},
    };
    for (const Case& c : cases) {
        source = BlockContentSource();
        source.AddText(L"ab", 2).margins.bottom = c.textBottomMargin;
        source.AddParagraphEnd();
        if (c.image) {
            source.AddObject(20, 20, kPlacementOwnLines, 2, {0, 0, 6, 0});
        } else {
            source.AddText(L"cd", 2).margins.top = 6;
        }
        EXPECT_EQ(kVeskLayoutDone, Run());
        ASSERT_EQ(2u, lines.size());
        const double top = c.image ? items.back().box.Y0 : lines[1].top;
        EXPECT_DOUBLE_EQ(c.expectedTop, top) << c.textBottomMargin << " " << c.image;
    }
}

TEST_F(HTMLProcessorTest, ImagesAreScaledToThePage) {
    processor.SetRect({0, 0, 1000, 1500});
    source.AddObject(2000, 400, kPlacementOwnLines, 2);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(1u, items.size());
    EXPECT_DOUBLE_EQ(0, items[0].box.X0);
    EXPECT_DOUBLE_EQ(1000, items[0].box.X1);
    EXPECT_DOUBLE_EQ(0, items[0].box.Y0);
    EXPECT_DOUBLE_EQ(200, items[0].box.Y1);

    // Below text a tall image does not fit: the page is full. On an empty
    // page it is scaled to the height, keeping its proportions, and aligned.
    processor.SetRect({0, 0, 100, 100});
    source = BlockContentSource();
    source.AddText(L"ab", 2);
    source.AddObject(40, 100, kPlacementOwnLines, 1);
    EXPECT_EQ(kVeskLayoutFull, Run());
    EXPECT_EQ(2, CharCount());
    source = BlockContentSource();
    source.AddObject(40, 200, kPlacementOwnLines, 1);
    EXPECT_EQ(kVeskLayoutDone, Run());
    EXPECT_DOUBLE_EQ(80, items[0].box.X0);
    EXPECT_DOUBLE_EQ(100, items[0].box.X1);
    EXPECT_DOUBLE_EQ(100, items[0].box.Y1);
}

TEST_F(HTMLProcessorTest, TextBesideALeftFloat) {
    processor.SetRect({0, 0, 400, 100});
    source.AddObject(300, 20, kPlacementFloat, 0);
    // Words of 4 letters (20 wide): the band of 95 beside the float holds
    // four, the last ending exactly at its end; the space after it overflows.
    ContentItem& text = source.AddText(
        L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm", 64);
    text.margins.left = 5;
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(2, lines[0].followingLines);
    EXPECT_DOUBLE_EQ(305, lines[1].left);
    EXPECT_DOUBLE_EQ(305, lines[2].left);
    EXPECT_DOUBLE_EQ(5, lines[3].left);
    EXPECT_DOUBLE_EQ(20, lines[3].top);
    EXPECT_EQ(1 + 64, CharCount());
    // Positions run on across the cut.
    EXPECT_EQ(1 + 20, lines[2].position);
    EXPECT_EQ(1 + 40, lines[3].position);
}

TEST_F(HTMLProcessorTest, AnInlineImageThreeTimesTheFontSizeBecomesABlock) {
    struct Case {
        double height;
        size_t lineCount;
    };
    const Case cases[] = {{25, 1u}, {31, 2u}};
    for (const Case& c : cases) {
        source = BlockContentSource();
        source.AddText(L"ab", 2);
        source.AddObject(20, c.height, kPlacementInlineSmall, 0);
        EXPECT_EQ(kVeskLayoutDone, Run());
        EXPECT_EQ(c.lineCount, lines.size()) << c.height;
        EXPECT_EQ(3, CharCount());
    }
}

TEST_F(HTMLProcessorTest, CountingConsumesTheSameCharactersWithoutLines) {
    processor.SetRect({0, 0, 50, 45});
    source.AddText(L"aaaa bbbb cccc dddd eeee ffff gggg", 34);
    source.AddObject(20, 20, kPlacementOwnLines, 0);
    const int32_t laid = Run();
    const int32_t count = CharCount();
    const size_t itemCount = items.size();
    EXPECT_EQ(laid, Run(1));
    EXPECT_EQ(count, CharCount());
    EXPECT_EQ(itemCount, items.size());
    EXPECT_EQ(0, processor.GetLayoutEnumerator()->GetLineCount());
}

TEST_F(HTMLProcessorTest, ATopPastTheBottomPlacesNothing) {
    // The second paragraph's top margin puts it below the page: it must not
    // be laid out below the page and counted as placed.
    source.AddText(L"ab", 2);
    source.AddParagraphEnd();
    source.AddText(L"cd", 2).margins.top = 200;
    EXPECT_EQ(kVeskLayoutFull, Run());
    EXPECT_EQ(2, CharCount());
    EXPECT_EQ(1u, lines.size());
}

TEST_F(HTMLProcessorTest, MeasureExtentsRestoresTheBox) {
    processor.SetRect({0, 0, 40, 100});
    source.AddText(L"aa bbbb c", 9);
    source.AddParagraphEnd();
    source.AddText(L"dddddd", 6);
    source.AddParagraphEnd();
    source.AddObject(12, 5, kPlacementOwnLines, 2, {1, 2, 0, 0});
    double smallest = -1, largest = -1;
    const uint8_t starts = 1;
    EXPECT_EQ(kVeskLayoutDone, processor.MeasureExtents(&starts, &smallest, &largest));
    // Widest runs: 20 ("bbbb") and 30; lines 45 and 30; the object 15.
    EXPECT_DOUBLE_EQ(15, smallest);
    EXPECT_DOUBLE_EQ(45, largest);

    // The page set before is still the page: the text breaks in it.
    source = BlockContentSource();
    source.AddText(L"aa bbbb c", 9);
    EXPECT_EQ(kVeskLayoutDone, Run());
    EXPECT_EQ(2u, lines.size());
}

TEST_F(HTMLProcessorTest, ACombinedLinesGroupSharesALineOfItsParagraph) {
    // "ab", six ideographs at 5 in two lines of three (15 long), "c": the
    // group stands on one line of the paragraph, its lines' baselines at 4
    // and 9 on the font's band of the line, and "c" follows at 25.
    MPLayoutRun six = reflowtest::FakeGroupRun(L"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D", 5);
    ContentGroup combined;
    combined.runs = &six;
    combined.runCount = 1;
    combined.lineCount = 2;
    source.AddText(L"ab", 2);
    source.AddGroup(kContentCombineLines, &combined);
    source.AddText(L"c", 1);
    EXPECT_EQ(kVeskLayoutDone, Run());
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(9u, items.size());
    EXPECT_EQ(9, CharCount());
    EXPECT_DOUBLE_EQ(8, items[0].y);
    for (int i = 0; i < 6; ++i) {
        const BlockItem& item = items[static_cast<size_t>(2 + i)];
        EXPECT_DOUBLE_EQ(10 + 5 * (i % 3), item.x) << i;
        EXPECT_DOUBLE_EQ(i < 3 ? 4 : 9, item.y) << i;
    }
    EXPECT_DOUBLE_EQ(25, items[8].x);
}

}  // namespace
