// The paragraph engine through a font engine of fixed metrics: every
// expected position below is computed by hand from those metrics (Latin half
// an em, East Asian characters one em, ascent 0.8 em, descent -0.2 em).
#include "reflow/ComplexBlockProcessor.h"
#include "reflow/VeskResourceFolder.h"

#include "ComplexProcessorFixture.h"
#include "ReflowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reflowtest::ComplexProcessorTest;
using reflowtest::kUnderCLocale;
using reflowtest::LineBreak;
using reflowtest::Result;
using reflowtest::Text;

TEST_F(ComplexProcessorTest, EmptyParagraphsAndALoneLineBreak) {
    EXPECT_EQ(kVeskLayoutRefused, Run({}).code);
    EXPECT_EQ(kVeskLayoutRefused, processor.LayoutParagraph(nullptr, 3, 0, 0));
    EXPECT_EQ(kVeskLayoutRefused, Run({Text(L"")}).code);

    Result r = Run({LineBreak()});
    EXPECT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(1u, r.lines.size());
    ASSERT_EQ(1u, r.glyphs.size());
    EXPECT_EQ(0x0A, r.glyphs[0].character);
    EXPECT_EQ(0, r.glyphs[0].visible);
    EXPECT_EQ(1, r.characters);
}

TEST_F(ComplexProcessorTest, WithoutAFontEngineNothingIsMeasured) {
    CComplexBlockProcessor bare({0, 0, 100, 100});
    MPBlockElement element = Text(L"a");
    EXPECT_EQ(kVeskLayoutNoMeasure, bare.LayoutParagraph(&element, 1, 0, 0));
}

TEST_F(ComplexProcessorTest, QuarterEmBetweenIdeographsAndLatinOnlyWithItsBit) {
    struct Case {
        const wchar_t* text;
        int32_t options;
        double thirdX;
    };
    // Size 10: Latin 5 wide, ideographs 10; the gap is 2.5.
    const Case cases[] = {
        {L"ab\u4E2D", kVeskFlagHanLatinSpace, 12.5},
        {L"ab\u4E2D", 0, 10},
        {L"\u4E2D\u4E2Da", kVeskFlagHanLatinSpace, 22.5},
        {L"\u4E2D\u4E2Da", 0, 20},
        {L"a b", kVeskFlagHanLatinSpace, 10},
    };
    for (const Case& c : cases) {
        processor.SetOptions(c.options);
        Result r = Run({Text(c.text)});
        ASSERT_EQ(3u, r.glyphs.size());
        EXPECT_DOUBLE_EQ(c.thirdX, r.glyphs[2].x) << static_cast<int>(c.text[0]);
    }
}

TEST_F(ComplexProcessorTest, AdjacentPunctuationIsCompressedOnlyWithItsBit) {
    // The comma's ink is 3 wide: it compresses to the larger of that and half
    // its advance, 5, and the full stop follows at 5 instead of 10.
    processor.SetOptions(kVeskFlagCompressPunctuation);
    Result r = Run({Text(L"\uFF0C\u3002")});
    ASSERT_EQ(2u, r.glyphs.size());
    EXPECT_DOUBLE_EQ(5, r.glyphs[1].x);
    EXPECT_DOUBLE_EQ(5, r.glyphs[0].box.X1 - r.glyphs[0].box.X0);
    // Drawn left by (10 - 5) x 1 / (1 + 6): the ink keeps its side of the cell.
    EXPECT_NEAR(-5.0 / 7.0, r.glyphs[0].x, 1e-9);

    processor.SetOptions(0);
    r = Run({Text(L"\uFF0C\u3002")});
    EXPECT_DOUBLE_EQ(10, r.glyphs[1].x);
    EXPECT_DOUBLE_EQ(0, r.glyphs[0].x);

    // An opening bracket after an opening bracket takes its compressed width at once.
    processor.SetOptions(kVeskFlagCompressPunctuation);
    r = Run({Text(L"\uFF08\u3010\u4E2D")});
    EXPECT_DOUBLE_EQ(10, r.glyphs[1].box.X0);
    EXPECT_DOUBLE_EQ(15, r.glyphs[2].x);
}

TEST_F(ComplexProcessorTest, ALineEndFullStopSqueezesIntoTheLine) {
    // Line length 25: the full stop overflows by 5, half its advance, and ends at 25.
    Frame(25, 100);
    processor.SetOptions(kVeskFlagCompressPunctuation);
    Result r = Run({Text(L"\u4E2D\u4E2D\u3002\u4E2D")});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_DOUBLE_EQ(25, r.lines[0].end);
    EXPECT_EQ(3, r.lines[1].firstChar);

    // Overflowing by more than half its advance it needs compression the line
    // lacks; the only earlier break lies right after the line's first
    // character, so the line breaks before the mark.
    Frame(24, 100);
    r = Run({Text(L"\u4E2D\u4E2D\u3002\u4E2D")});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(2, r.lines[1].firstChar);

    Frame(25, 100);
    processor.SetOptions(0);
    r = Run({Text(L"\u4E2D\u4E2D\u3002\u4E2D")});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(2, r.lines[1].firstChar);
}

TEST_F(ComplexProcessorTest, SqueezingCompressesEarlierMarksOrHangs) {
    // "中，中。": the comma may give up 5; the full stop overflows the line.
    struct Case {
        double lineLength;
        int32_t options;
        int32_t firstLineChars;
        double stopStart;  // where the full stop is set when it stays
        double stopEnd;
    };
    const Case cases[] = {
        // Over by 7: the comma gives 2, the stop takes half its advance.
        {33, kVeskFlagCompressPunctuation, 4, 28, 33},
        // Over by 11: 5 is not enough to end it at the line end...
        {29, kVeskFlagCompressPunctuation, 2, 0, 0},
        // ...unless it may hang past it.
        {29, kVeskFlagCompressPunctuation | kVeskFlagSqueezePastEnd, 4, 25, 30},
    };
    for (const Case& c : cases) {
        Frame(c.lineLength, 100);
        processor.SetOptions(c.options);
        Result r = Run({Text(L"\u4E2D\uFF0C\u4E2D\u3002")});
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(c.firstLineChars, r.lines[0].glyphCount) << c.lineLength;
        if (c.firstLineChars == 4) {
            EXPECT_DOUBLE_EQ(c.stopStart - 10, r.glyphs[2].x) << c.lineLength;
            EXPECT_DOUBLE_EQ(c.stopStart, r.glyphs[3].box.X0) << c.lineLength;
            EXPECT_DOUBLE_EQ(c.stopEnd, r.glyphs[3].box.X1) << c.lineLength;
        }
    }
}

TEST_F(ComplexProcessorTest, AnOpeningBracketStartingALineTakesHalfWithBitThree) {
    Frame(20, 100);
    struct Case {
        int32_t options;
        double nextX;
    };
    const Case cases[] = {
        {kVeskFlagCompressPunctuation | kVeskFlagCompressLineStart, 5},
        {kVeskFlagCompressPunctuation, 10},
    };
    for (const Case& c : cases) {
        processor.SetOptions(c.options);
        Result r = Run({Text(L"\u4E2D\u4E2D\uFF08\u4E2D")});
        ASSERT_EQ(2u, r.lines.size());
        ASSERT_EQ(4u, r.glyphs.size());
        EXPECT_EQ(0xFF08, r.glyphs[2].character);
        EXPECT_DOUBLE_EQ(c.nextX, r.glyphs[3].x);
    }
}

TEST_F(ComplexProcessorTest, TabAdvancesFromThePen) {
    MPBlockElement element = Text(L"a\tb", 12);
    element.tabWidth = 2.0;
    Result r = Run({element});
    ASSERT_EQ(3u, r.glyphs.size());
    EXPECT_DOUBLE_EQ(6, r.glyphs[1].x);
    EXPECT_DOUBLE_EQ(30, r.glyphs[2].x);  // 6 + 2.0 x 12, no tab grid
    EXPECT_EQ(0, r.glyphs[1].visible);
}

TEST_F(ComplexProcessorTest, KerningLetterAndWordSpacing) {
    engine.kerning[{L'A', L'V'}] = -0.1;
    MPBlockElement element = Text(L"AV W");
    element.letterSpacing = 1;
    element.wordSpacing = 3;
    Result r = Run({element});
    ASSERT_EQ(4u, r.glyphs.size());
    EXPECT_DOUBLE_EQ(5 - 1 + 1, r.glyphs[1].x);      // kerned, then spaced
    EXPECT_DOUBLE_EQ(5 + 5 + 1, r.glyphs[2].x);      // the space
    EXPECT_DOUBLE_EQ(11 + 5 + 1 + 3, r.glyphs[3].x); // the word after it
}

TEST_F(ComplexProcessorTest, ALineFeedStartsAParagraphWithTheIndent) {
    MPBlockElement element = Text(L"ab\ncd");
    element.firstLineIndent = 2;
    Result r = Run({element});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_DOUBLE_EQ(20, r.lines[0].start);
    EXPECT_DOUBLE_EQ(20, r.lines[1].start);
    EXPECT_EQ(3, r.lines[1].firstChar);

    // A paragraph that continues one from before gets no indent on its first line.
    const uint8_t continues = 0;
    processor.LayoutParagraphEx(&element, 1, &continues, 0, 0);
    IComplexBlockLayoutEnumerator* e = processor.GetLayoutEnumerator();
    e->Reset();
    e->NextLine();
    MPLayoutLine line;
    e->GetLine(&line);
    EXPECT_DOUBLE_EQ(0, line.start);
}

TEST_F(ComplexProcessorTest, BreaksAtSpacesAndKeepsPathsTogether) {
    Frame(32, 100);
    // "aaa bbb ccc": 5 each; "aaa bbb" ends at 35 > 32.
    Result r = Run({Text(L"aaa bbb ccc")});
    ASSERT_EQ(3u, r.lines.size());
    EXPECT_EQ(4, r.lines[1].firstChar);
    EXPECT_DOUBLE_EQ(15, r.lines[0].end);

    // A word ending exactly at the line end stays when the space after it overflows.
    Frame(20, 100);
    r = Run({Text(L"aaaa bbbb")});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(5, r.lines[1].firstChar);
    EXPECT_DOUBLE_EQ(20, r.lines[0].end);

    // No break after "/" before a Latin letter: "aa/bbbbbb" breaks where it overflows.
    Frame(30, 100);
    r = Run({Text(L"aa/bbbbbb")});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(6, r.lines[1].firstChar);
}

TEST_F(ComplexProcessorTest, AWordThatMovesOnTakesItsHeightAlong) {
    // Line 30: "aa " at size 10, then "bbb" at size 20 from 15; its second
    // letter overflows and the word moves on. The first line keeps the
    // height of its own text (baseline 8, not the larger font's 16); the
    // second stands 2 + 16 lower.
    Frame(30, 100);
    Result r = Run({Text(L"aa "), Text(L"bbb", 20)});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(3, r.lines[1].firstChar);
    EXPECT_DOUBLE_EQ(8, r.lines[0].baseline);
    EXPECT_DOUBLE_EQ(-2, r.lines[0].descent);
    EXPECT_DOUBLE_EQ(26, r.lines[1].baseline);
}

TEST_F(ComplexProcessorTest, AWordWiderThanTheLine) {
    Frame(12, 100);
    Result r = Run({Text(L"\u4E2D\u4E2D")});
    EXPECT_EQ(kVeskLayoutDone, r.code);
    EXPECT_EQ(2u, r.lines.size());

    Frame(8, 100);
    r = Run({Text(L"\u4E2Da")});
    EXPECT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_DOUBLE_EQ(10, r.lines[0].end);  // forced onto its own line

    processor.SetForceFit(false);
    r = Run({Text(L"\u4E2Da")});
    EXPECT_EQ(kVeskLayoutNoFit, r.code);
}

TEST_F(ComplexProcessorTest, OverflowFlagPlacesTheLineThatCrossesTheBottom) {
    // Lines 10 apart, bottoms at 10, 20, 30: a frame 25 high holds two.
    Frame(10, 25);
    const std::vector<MPBlockElement> text = {Text(L"\u4E2D\u4E2D\u4E2D\u4E2D")};
    Result r = Run(text);
    EXPECT_EQ(kVeskLayoutFull, r.code);
    EXPECT_EQ(2u, r.lines.size());
    EXPECT_EQ(2, r.characters);

    r = Run(text, 0, 1);
    EXPECT_EQ(kVeskLayoutFull, r.code);
    EXPECT_EQ(3u, r.lines.size());
    EXPECT_EQ(3, r.characters);

    // An allowance of 4 below the frame keeps the crossing line out (30 >= 29).
    processor.SetHeightBelowFloat(4);
    r = Run(text, 0, 1);
    EXPECT_EQ(2u, r.lines.size());
    processor.SetHeightBelowFloat(-1);

    // A frame too short for the first line: nothing fits, unless the owner's
    // frame is empty and it asks for the first line anyway.
    Frame(10, 5);
    EXPECT_EQ(kVeskLayoutNoFit, Run(text).code);
    processor.SetBoxEmpty(true);
    r = Run(text);
    EXPECT_EQ(kVeskLayoutFull, r.code);
    EXPECT_EQ(1u, r.lines.size());
}

TEST_F(ComplexProcessorTest, MeasureOnlyGivesTheLinesOfARealLayout) {
    Frame(32, 25);
    MPBlockElement element = Text(L"aaa bbb ccc ddd");
    element.alignment = 1;
    Result real = Run({element});
    Result measured = Run({element}, 1);
    EXPECT_EQ(real.code, measured.code);
    ASSERT_EQ(real.lines.size(), measured.lines.size());
    EXPECT_EQ(real.characters, measured.characters);
    for (const MPLayoutGlyph& glyph : measured.glyphs) {
        EXPECT_EQ(0, glyph.character);
        EXPECT_EQ(1, glyph.visible);
    }
    // Right alignment moves the real lines, not the measured ones.
    EXPECT_DOUBLE_EQ(17, real.lines[0].start);
    EXPECT_DOUBLE_EQ(0, measured.lines[0].start);
}

TEST_F(ComplexProcessorTest, Alignments) {
    Frame(40, 100);
    struct Case {
        int32_t alignment;
        double firstStart;
        double firstEnd;
        double lastStart;
    };
    // "aaa bbb" fills 35 of 40 on the first line, "ccc dd" 30 on the last.
    const Case cases[] = {
        {0, 0, 35, 0},
        {1, 5, 40, 10},
        {2, 2.5, 37.5, 5},
        {3, 0, 40, 0},  // justified, but not its last line
    };
    for (const Case& c : cases) {
        MPBlockElement element = Text(L"aaa bbb ccc dd");
        element.alignment = c.alignment;
        Result r = Run({element});
        ASSERT_EQ(2u, r.lines.size());
        EXPECT_DOUBLE_EQ(c.firstStart, r.lines[0].start) << c.alignment;
        EXPECT_DOUBLE_EQ(c.firstEnd, r.lines[0].end) << c.alignment;
        EXPECT_DOUBLE_EQ(c.lastStart, r.lines[1].start) << c.alignment;
    }
    // Justified: the one point, before "bbb", takes the 5 left over.
    MPBlockElement element = Text(L"aaa bbb ccc dd");
    element.alignment = 3;
    Result r = Run({element});
    EXPECT_DOUBLE_EQ(25, r.glyphs[4].x);
    EXPECT_DOUBLE_EQ(30, r.lines[1].end);
}

TEST_F(ComplexProcessorTest, ProportionalBaselinesAndParagraphSpacing) {
    Frame(10, 1000);
    struct Case {
        double lineSpacing;
        double paragraphSpacing;
        bool lineBreakElement;
        double secondBaseline;
    };
    // Size 10: first baseline 8; the next line is 10 further (ascent 8 plus
    // the previous descent 2), and spacing adds multiples of 10.
    const Case cases[] = {
        {1.0, 0, false, 18},
        {1.5, 0, false, 23},
        {1.0, 0.5, false, 23},
        {1.0, 0.5, true, 18},
        {0.5, 0, false, 13},  // 8 + 0.5 x (8 + 2)
    };
    for (const Case& c : cases) {
        std::vector<MPBlockElement> elements;
        if (c.lineBreakElement) {
            elements = {Text(L"a"), LineBreak(), Text(L"b")};
        } else {
            elements = {Text(L"a\nb")};
        }
        elements[0].lineSpacing = c.lineSpacing;
        elements[0].paragraphSpacing = c.paragraphSpacing;
        Result r = Run(elements);
        ASSERT_EQ(2u, r.lines.size());
        EXPECT_DOUBLE_EQ(8, r.lines[0].baseline);
        EXPECT_DOUBLE_EQ(c.secondBaseline, r.lines[1].baseline)
            << c.lineSpacing << " " << c.paragraphSpacing << " " << c.lineBreakElement;
    }
}

TEST_F(ComplexProcessorTest, ExactLineHeight) {
    // Size 20: natural height 20, ascent 16; a line height of 30 scales the
    // ascent by 1.5 to 24, and lines follow 30 apart.
    Frame(10, 1000);
    MPBlockElement element = Text(L"\u4E2D\u4E2D\u4E2D", 20);
    element.lineHeightMode = 1;
    element.lineSpacing = 30;
    Frame(20, 1000);
    Result r = Run({element});
    ASSERT_EQ(3u, r.lines.size());
    EXPECT_DOUBLE_EQ(24, r.lines[0].baseline);
    EXPECT_DOUBLE_EQ(24, r.lines[0].ascent);
    EXPECT_DOUBLE_EQ(-6, r.lines[0].descent);
    EXPECT_DOUBLE_EQ(54, r.lines[1].baseline);
    EXPECT_DOUBLE_EQ(84, r.lines[2].baseline);
    EXPECT_DOUBLE_EQ(24, r.glyphs[0].y);
}

TEST_F(ComplexProcessorTest, ASetLineHeightHoldsAboveAndBelowTheNaturalHeight) {
    // Size 20: natural height 20, ascent 16. A set line height spaces the
    // lines by itself, also when it is below the natural height, and shares
    // the leading above and below the text.
    struct Case {
        double lineHeight;
        double firstBaseline;
    };
    const Case cases[] = {{30, 21}, {20, 16}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineHeight);
        MPBlockElement element = Text(L"\u4E2D\u4E2D\u4E2D", 20);
        element.lineHeightMode = kLineHeightSet;
        element.lineSpacing = c.lineHeight;
        Frame(20, 1000);
        Result r = Run({element});
        ASSERT_EQ(3u, r.lines.size());
        EXPECT_DOUBLE_EQ(c.firstBaseline, r.lines[0].baseline);
        EXPECT_DOUBLE_EQ(c.lineHeight, r.lines[0].ascent - r.lines[0].descent);
        EXPECT_DOUBLE_EQ(c.firstBaseline + c.lineHeight, r.lines[1].baseline);
        EXPECT_DOUBLE_EQ(c.firstBaseline + 2 * c.lineHeight, r.lines[2].baseline);
    }
    // An object on the line raises it to its natural height.
    MPBlockElement object = Text(nullptr);
    object.type = kElementImage;
    object.box = {0, 0, 20, 30};
    MPBlockElement text = Text(L"a", 20);
    text.lineHeightMode = kLineHeightSet;
    text.lineSpacing = 12;
    Frame(200, 1000);
    Result r = Run({text, object});
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_LE(30, r.lines[0].ascent - r.lines[0].descent);
}

TEST_F(ComplexProcessorTest, InlineObjectsSitOnTheBaseline) {
    MPBlockElement object = Text(nullptr);
    object.type = kElementImage;
    object.box = {0, 0, 20, 30};
    Result r = Run({Text(L"a"), object, Text(L"b")});
    ASSERT_EQ(3u, r.glyphs.size());
    // The object's box starts half a space after the pen: 5 + 2.5.
    EXPECT_DOUBLE_EQ(7.5, r.glyphs[1].box.X0);
    EXPECT_DOUBLE_EQ(27.5, r.glyphs[1].box.X1);
    // It raises the ascent to 30: baseline 30, its top at 0.
    EXPECT_DOUBLE_EQ(30, r.lines[0].baseline);
    EXPECT_DOUBLE_EQ(0, r.glyphs[1].box.Y0);
    EXPECT_DOUBLE_EQ(30, r.glyphs[2].y);
    EXPECT_DOUBLE_EQ(5 + 20 + 5, r.glyphs[2].x);
}

TEST_F(ComplexProcessorTest, ACentredImageIsCentredOnTheFontBand) {
    // A 30 high image centred on a size-10 line: the top above the baseline
    // grows from 8 by 30 - (8 + (30 - 10) / 2 + 2) = 10 to 18, and the image
    // spans the band's middle (baseline - 3) plus and minus 15.
    MPBlockElement image = Text(nullptr);
    image.type = kElementImage;
    image.box = {0, 0, 20, 30};
    image.centred = 1;
    Result r = Run({Text(L"a"), image});
    ASSERT_EQ(2u, r.glyphs.size());
    EXPECT_DOUBLE_EQ(18, r.lines[0].baseline);
    EXPECT_DOUBLE_EQ(18, r.glyphs[0].y);
    EXPECT_DOUBLE_EQ(0, r.glyphs[1].box.Y0);
    EXPECT_DOUBLE_EQ(30, r.glyphs[1].box.Y1);
    EXPECT_DOUBLE_EQ(18, r.lines[0].ascent);
    EXPECT_DOUBLE_EQ(-12, r.lines[0].descent);
}

TEST_F(ComplexProcessorTest, VerticalText) {
    processor.SetVertical(1);
    Frame(100, 50);
    struct Quote {
        bool verticalForm;
        wchar_t expected;
    };
    const Quote quotes[] = {{false, 0x300C}, {true, 0x201C}};
    for (const Quote& q : quotes) {
        engine.verticalForms.clear();
        if (q.verticalForm) engine.verticalForms.insert(0x201C);
        Result r = Run({Text(L"\u201Ca\u4E2D\u3002")});
        ASSERT_EQ(4u, r.glyphs.size());
        EXPECT_EQ(q.expected, static_cast<wchar_t>(r.glyphs[0].character));
    }
    engine.verticalForms.clear();
    Result r = Run({Text(L"\u201Ca\u4E2D\u3002")});
    MPLayoutTransform t;
    processor.GetLayoutEnumerator()->GetTransform(&t);
    EXPECT_DOUBLE_EQ(-1, t.c);
    EXPECT_DOUBLE_EQ(100, t.e);

    // Latin sideways, the ideograph upright.
    EXPECT_EQ(1, r.glyphs[1].sideways);
    EXPECT_EQ(0, r.glyphs[1].quarterTurns);
    EXPECT_EQ(0, r.glyphs[2].sideways);
    EXPECT_EQ(3, r.glyphs[2].quarterTurns);
    // The column is 10 wide; its centre line (the baseline) lies at 5. The
    // corner bracket advances 10, the letter 5: the ideograph starts at 15,
    // drawn from 15 + 0.5 + 8 along and 5 + 5 across.
    EXPECT_DOUBLE_EQ(5, r.lines[0].baseline);
    EXPECT_DOUBLE_EQ(15 + 0.5 + 8, r.glyphs[2].x);
    EXPECT_DOUBLE_EQ(10, r.glyphs[2].y);
    // The full stop without a vertical form (style 0) moves to the upper
    // right: (25 + 2 + 1, 5 - 5 + 3 + 1 + 1).
    EXPECT_DOUBLE_EQ(28, r.glyphs[3].x);
    EXPECT_DOUBLE_EQ(5, r.glyphs[3].y);
    // The letter lies on its side: across, its baseline is 5 + 5 - 2.
    EXPECT_DOUBLE_EQ(8, r.glyphs[1].y);
    EXPECT_DOUBLE_EQ(0, r.glyphs[1].box.Y0);
    EXPECT_DOUBLE_EQ(10, r.glyphs[1].box.Y1);

    // Style 1 sets it at (25 + 0.5 + 2, 5 + 1.5 + 1).
    processor.SetPunctuationStyle(1);
    r = Run({Text(L"\u201Ca\u4E2D\u3002")});
    EXPECT_DOUBLE_EQ(27.5, r.glyphs[3].x);
    EXPECT_DOUBLE_EQ(7.5, r.glyphs[3].y);

    // A compressed upright comma (its ink is 3 high: 5 of 10 remain) moves
    // back along the column by (10 - 5) x 0.5 / (10 - 3) from 2 + 0.5.
    processor.SetPunctuationStyle(0);
    processor.SetOptions(kVeskFlagCompressPunctuation);
    r = Run({Text(L"\uFF0C\u3002")});
    ASSERT_EQ(2u, r.glyphs.size());
    EXPECT_DOUBLE_EQ(5, r.glyphs[1].box.X0);
    EXPECT_NEAR(2.5 - 2.5 / 7, r.glyphs[0].x, 1e-9);
}

TEST_F(ComplexProcessorTest, WidthCacheTakesIdeographWidthsFromTheGlyphMetrics) {
    // The glyph metrics give ideographs 1.2 em where the plain advance says
    // 1 em: with a font key the metrics win; without one the cache is off.
    engine.ideographMetricsAdvance = 1.2;
    struct Case {
        int64_t key;
        const wchar_t* text;
        double secondX;
        double thirdX;
    };
    const Case cases[] = {
        {7, L"\u4E2D\u4E8Ca", 12, 24},  // decided by the first ideograph
        {8, L"a\u4E2D\u4E8C", 5, 17},   // undecided until an ideograph comes
        {0, L"\u4E2D\u4E8Ca", 10, 20},
    };
    for (const Case& c : cases) {
        engine.fontKey = c.key;
        Result r = Run({Text(c.text)});
        ASSERT_EQ(3u, r.glyphs.size());
        EXPECT_DOUBLE_EQ(c.secondX, r.glyphs[1].x) << c.key;
        EXPECT_DOUBLE_EQ(c.thirdX, r.glyphs[2].x) << c.key;
    }
    // Metrics within a tenth of the plain advance keep the plain advance.
    engine.ideographMetricsAdvance = 1.05;
    engine.fontKey = 9;
    Result r = Run({Text(L"\u4E2D\u4E8Ca")});
    EXPECT_DOUBLE_EQ(20, r.glyphs[2].x);
}

TEST_F(ComplexProcessorTest, SuperscriptAndSubscript) {
    // Size 10 with a script size of 5 (scale t = 0.5): the letter advances
    // 2.5. Ascent 8, height h = 10, baseline 8.
    struct Case {
        bool superscript;
        double baseline;
    };
    const Case cases[] = {
        {true, 0 - 10 * 0.5 / 3 + 0.5 * 8},       // box top - h t / 3 + t ascent
        {false, 8 - 2 * 10 * 0.5 / 3 + 0.5 * 8},  // y - 2 h t / 3 + t ascent
    };
    for (const Case& c : cases) {
        MPBlockElement script = Text(L"ab");
        script.scriptSize = 5;
        (c.superscript ? script.superscript : script.subscript) = 1;
        Result r = Run({Text(L"X"), script});
        ASSERT_EQ(3u, r.glyphs.size());
        EXPECT_DOUBLE_EQ(7.5, r.glyphs[2].x);
        EXPECT_NEAR(c.baseline, r.glyphs[1].y, 1e-9);
        EXPECT_NEAR(c.baseline - 4, r.glyphs[1].box.Y0, 1e-9);
        EXPECT_NEAR(c.baseline + 1, r.glyphs[1].box.Y1, 1e-9);
    }
}

TEST_F(ComplexProcessorTest, WhitespaceBeforeAnIndentedFirstGlyph) {
    struct Case {
        uint8_t skip;
        double firstLetterX;
    };
    const Case cases[] = {{1, 20}, {0, 30}};
    for (const Case& c : cases) {
        processor.SetSkipLeadingSpace(c.skip);
        MPBlockElement element = Text(L"  ab");
        element.firstLineIndent = 2;
        Result r = Run({element});
        ASSERT_EQ(4u, r.glyphs.size());
        EXPECT_DOUBLE_EQ(c.firstLetterX, r.glyphs[2].x);
    }
    // An object too wide for the room after the indent is scaled down to it.
    processor.SetSkipLeadingSpace(1);
    Frame(60, 100);
    MPBlockElement object = Text(nullptr);
    object.type = kElementImage;
    object.box = {0, 0, 80, 40};
    object.firstLineIndent = 2;
    Result r = Run({object});
    ASSERT_EQ(1u, r.glyphs.size());
    // Room 40 less the half spaces on each side: 35 wide, 17.5 high.
    EXPECT_DOUBLE_EQ(35, r.glyphs[0].box.X1 - r.glyphs[0].box.X0);
    EXPECT_DOUBLE_EQ(17.5, r.glyphs[0].box.Y1 - r.glyphs[0].box.Y0);
}

TEST_F(ComplexProcessorTest, VerticalMarksWithoutAVerticalFormLieSideways) {
    processor.SetVertical(1);
    Frame(100, 100);
    struct Case {
        int32_t style;
        wchar_t ch;
        int32_t sideways;
    };
    const Case cases[] = {
        {2, 0xFF1A, 1}, {0, 0xFF1A, 0}, {0, 0x2014, 1}, {0, 0x3010, 1}, {0, 0x4E2D, 0},
    };
    for (const Case& c : cases) {
        processor.SetPunctuationStyle(c.style);
        const wchar_t text[] = {0x4E00, c.ch, 0};
        Result r = Run({Text(text)});
        ASSERT_EQ(2u, r.glyphs.size());
        EXPECT_EQ(c.sideways, r.glyphs[1].sideways) << c.style << " " << static_cast<int>(c.ch);
    }
    engine.verticalForms.insert(0x2014);
    processor.SetPunctuationStyle(0);
    Result r = Run({Text(L"\u4E00\u2014")});
    EXPECT_EQ(0, r.glyphs[1].sideways);
    EXPECT_EQ(0x2014 + 0x10000, r.glyphs[1].glyphIndex);
}

TEST_F(ComplexProcessorTest, RecordsBecomeElements) {
    ContentItem item;
    item.text = L"ab";
    item.font = const_cast<wchar_t*>(L"Fake");
    item.fontSize = 10;
    item.scriptSize = 12;
    item.superscript = 1;
    item.lineHeightMode = 1;
    item.exactLineHeight = 30;
    MPBlockElement element = CComplexBlockProcessor::ElementFromRecord(item);
    EXPECT_EQ(0, element.superscript);  // the script is not smaller than the text
    EXPECT_DOUBLE_EQ(30, element.lineSpacing);
    item.type = kContentParagraphEnd;
    EXPECT_EQ(kElementLineBreak, CComplexBlockProcessor::ElementFromRecord(item).type);

    item.type = kContentText;
    const uint8_t starts = 1;
    EXPECT_EQ(kVeskLayoutDone, processor.LayoutRecords(&item, 1, &starts, 0, 0));
    EXPECT_EQ(2, processor.GetLayoutEnumerator()->GetCharCount());
}

// Hyphenation through pattern files of one rule each: English splits "a-b".
class ComplexHyphenationTest : public ComplexProcessorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kUnderCLocale);
        ASSERT_TRUE(files.Valid());
        ASSERT_TRUE(files.Write(L"Resource/Hyphen/en.pattern", L"a1b\n"));
        VeskSetResourceFolder(files.Folder());
        processor.SetHyphenation(kHyphenationEnglish);
    }
    void TearDown() override { VeskSetResourceFolder(L""); }

    reflowtest::ScratchResourceFolder files;
};

TEST_F(ComplexHyphenationTest, ALongWordIsSplitWithAnInsertedHyphen) {
    // Line 60: "aa aa ccccab" fills it; "c" at 60 overflows. The word
    // "ccccabccc" splits before "b": "cccca" ends at 55, the hyphen at 60.
    Frame(60, 100);
    Result r = Run({Text(L"aa aa ccccabccc")});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(11, r.lines[1].firstChar);
    EXPECT_EQ(12, r.lines[0].glyphCount);
    const MPLayoutGlyph& hyphen = r.glyphs[11];
    EXPECT_EQ(L'-', hyphen.character);
    EXPECT_EQ(1, hyphen.inserted);
    EXPECT_DOUBLE_EQ(55, hyphen.x);
    EXPECT_DOUBLE_EQ(60, r.lines[0].end);
    EXPECT_EQ(15, r.characters);  // the hyphen stands for no character
    EXPECT_EQ(L'b', static_cast<wchar_t>(r.glyphs[12].character));

    // Measuring breaks the same way.
    Result measured = Run({Text(L"aa aa ccccabccc")}, 1);
    ASSERT_EQ(2u, measured.lines.size());
    EXPECT_EQ(11, measured.lines[1].firstChar);

    // Without hyphenation the word moves whole.
    processor.SetHyphenation(kHyphenationNone);
    r = Run({Text(L"aa aa ccccabccc")});
    EXPECT_EQ(6, r.lines[1].firstChar);
}

TEST_F(ComplexHyphenationTest, AFourLetterWordIsNeverSplit) {
    Frame(45, 100);
    Result r = Run({Text(L"aa aa cabc")});
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(6, r.lines[1].firstChar);
    for (const MPLayoutGlyph& glyph : r.glyphs) EXPECT_EQ(0, glyph.inserted);
}

}  // namespace
