// Ruby, horizontal-in-vertical and combine-lines groups inside paragraphs of
// the paragraph engine, and the per-glyph line metrics of tall fonts. The
// font engine has fixed metrics, so every position below is computed by
// hand: at size s Latin letters advance s/2, East Asian characters s; the
// ascent is 0.8 s, the descent -0.2 s and the line height s.
#include "reflow/BlockRunList.h"
#include "reflow/ComplexBlockProcessor.h"

#include "ComplexProcessorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reflowtest::Result;
using reflowtest::Text;

MPLayoutRun GroupRun(const wchar_t* text, double size) { return reflowtest::FakeGroupRun(text, size); }

MPBlockElement Group(int32_t type) {
    MPBlockElement element = Text(nullptr);
    element.type = type;
    return element;
}

class ComplexGroupTest : public reflowtest::ComplexProcessorTest {
protected:
    // Base "中文" at size 10 (20 long) under the annotation "ちゅ" at size 5
    // (10 long), centred. The annotation line's baseline lies at 4 (its
    // ascent), the base line's 9 lower, at 13 (the base's ascent 8 plus the
    // annotation's descent 1); the group is 13 + 2 = 15 high and 20 wide.
    MPBlockElement Ruby() {
        MPBlockElement ruby = Group(kContentRuby);
        ruby.rubyBaseRuns = &base;
        ruby.rubyBaseCount = 1;
        ruby.rubyTextRuns = &annotation;
        ruby.rubyTextCount = 1;
        ruby.rubyAlignment = kRubyCentre;
        return ruby;
    }

    // Six ideographs at size 5 (30 long) in two lines, with baselines at 4
    // and 9 (the second line's ascent 4 below the first's descent 1); the
    // group is 10 high.
    MPBlockElement CombinedLines() {
        MPBlockElement group = Group(kContentCombineLines);
        group.groupRuns = &sixIdeographs;
        group.groupRunCount = 1;
        group.lineCount = 2;
        return group;
    }

    MPLayoutRun base = GroupRun(L"\u4E2D\u6587", 10);
    MPLayoutRun annotation = GroupRun(L"\u3061\u3085", 5);
    MPLayoutRun sixIdeographs = GroupRun(L"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D", 5);
};

TEST_F(ComplexGroupTest, RubyStandsOnTheBaselineByItsBaseLine) {
    // "a", the ruby from 5 to 25, "b": the ruby's base line raises the
    // line's ascent to 13, so the text's baseline lies at 13 and the group's
    // top at 0. The group hands out its base, then its annotation (moved
    // right by half the 10 it is shorter).
    Result r = Run({Text(L"a"), Ruby(), Text(L"b")});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(L"a\u4E2D\u6587\u3061\u3085b", r.text);
    EXPECT_EQ(6, r.lines[0].glyphCount);
    EXPECT_EQ(6, r.characters);  // every character of the group's runs counts
    EXPECT_DOUBLE_EQ(13, r.lines[0].baseline);
    EXPECT_DOUBLE_EQ(13, r.lines[0].ascent);
    EXPECT_DOUBLE_EQ(-2, r.lines[0].descent);
    struct Expected {
        double x;
        double y;
    };
    const Expected expected[] = {{0, 13}, {5, 13}, {15, 13}, {10, 4}, {15, 4}, {25, 13}};
    for (size_t i = 0; i < r.glyphs.size(); ++i) {
        EXPECT_DOUBLE_EQ(expected[i].x, r.glyphs[i].x) << i;
        EXPECT_DOUBLE_EQ(expected[i].y, r.glyphs[i].y) << i;
        EXPECT_EQ(i >= 1 && i <= 4 ? 1 : (i == 5 ? 2 : 0), r.glyphs[i].elementIndex) << i;
    }
    // The annotation's box: its own ascent 4 and descent 1 about its baseline.
    EXPECT_DOUBLE_EQ(0, r.glyphs[3].box.Y0);
    EXPECT_DOUBLE_EQ(5, r.glyphs[3].box.Y1);

    // Measuring counts the same characters and lines, with blank records.
    Result measured = Run({Text(L"a"), Ruby(), Text(L"b")}, 1);
    EXPECT_EQ(r.characters, measured.characters);
    EXPECT_EQ(r.glyphs.size(), measured.glyphs.size());
    EXPECT_EQ(1u, measured.lines.size());
}

TEST_F(ComplexGroupTest, ARubyThatStartsALine) {
    // Line 30: "ab" and the ruby fill it; "c" overflows and the break before
    // the group moves it, with "c", to the next line. The first line keeps
    // the height of its own text (baseline 8); the second stands 2 + 13
    // lower on the ruby's base line, the group's top at 23 - 13.
    Frame(30, 100);
    Result r = Run({Text(L"ab"), Ruby(), Text(L"c")});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(2, r.lines[0].glyphCount);
    EXPECT_DOUBLE_EQ(8, r.lines[0].baseline);
    EXPECT_EQ(2, r.lines[1].firstChar);
    EXPECT_EQ(5, r.lines[1].glyphCount);
    EXPECT_DOUBLE_EQ(23, r.lines[1].baseline);
    EXPECT_EQ(L"ab\u4E2D\u6587\u3061\u3085c", r.text);
    EXPECT_DOUBLE_EQ(0, r.glyphs[2].x);
    EXPECT_DOUBLE_EQ(23, r.glyphs[2].y);
    EXPECT_DOUBLE_EQ(5, r.glyphs[4].x);
    EXPECT_DOUBLE_EQ(14, r.glyphs[4].y);
    EXPECT_DOUBLE_EQ(20, r.glyphs[6].x);
    EXPECT_EQ(7, r.characters);

    // A group wider than the line takes a line alone, unless forced breaks
    // are off.
    Frame(15, 100);
    r = Run({Ruby()});
    EXPECT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(4, r.lines[0].glyphCount);
    EXPECT_DOUBLE_EQ(20, r.lines[0].end);
    processor.SetForceFit(false);
    EXPECT_EQ(kVeskLayoutNoFit, Run({Ruby()}).code);
}

TEST_F(ComplexGroupTest, AGroupWhoseFontIsRefusedEndsTheParagraph) {
    MPBlockElement ruby = Ruby();
    annotation.fontKind = 7;  // no such kind of font reference
    Result r = Run({Text(L"a"), ruby});
    EXPECT_EQ(kVeskLayoutNoMeasure, r.code);
    EXPECT_TRUE(r.lines.empty());
}

TEST_F(ComplexGroupTest, CombinedLinesShareOneLineOfTheParagraph) {
    // After "ab" the group has room: its six ideographs split evenly, 15
    // long, and sit centred on the font's band (0 to 10) of the line.
    Result r = Run({Text(L"ab"), CombinedLines(), Text(L"c")});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(9, r.characters);
    EXPECT_EQ(9, r.lines[0].glyphCount);
    EXPECT_DOUBLE_EQ(8, r.lines[0].baseline);
    for (int i = 0; i < 6; ++i) {
        const MPLayoutGlyph& glyph = r.glyphs[static_cast<size_t>(2 + i)];
        EXPECT_DOUBLE_EQ(10 + 5 * (i % 3), glyph.x) << i;
        EXPECT_DOUBLE_EQ(i < 3 ? 4 : 9, glyph.y) << i;
    }
    EXPECT_DOUBLE_EQ(25, r.glyphs[8].x);
}

TEST_F(ComplexGroupTest, ACombinedLinesGroupGoesOnOnTheNextLine) {
    // Line 20: after "ab" 10 are left, room for two ideographs a line: the
    // first piece takes four, and the last two continue the next line, one
    // a line; "c" follows them.
    Frame(20, 100);
    Result r = Run({Text(L"ab"), CombinedLines(), Text(L"c")});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(6, r.lines[0].glyphCount);
    EXPECT_EQ(6, r.lines[1].firstChar);
    EXPECT_EQ(3, r.lines[1].glyphCount);
    EXPECT_EQ(9, r.characters);
    EXPECT_EQ(L"ab\u4E00\u4E8C\u4E09\u56DB\u4E94\u516Dc", r.text);
    struct Expected {
        double x;
        double y;
    };
    // The second line's baseline lies at 8 + 2 + 8 = 18, its band from 10 to 20.
    const Expected expected[] = {{10, 4}, {15, 4}, {10, 9}, {15, 9}, {0, 14}, {0, 19}, {5, 18}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(expected[i].x, r.glyphs[2 + i].x) << i;
        EXPECT_DOUBLE_EQ(expected[i].y, r.glyphs[2 + i].y) << i;
    }

    // A frame that holds only the first line: the owner drops the characters
    // placed, which leaves the group's last two as the start of its next
    // frame.
    Frame(20, 10);
    r = Run({Text(L"ab"), CombinedLines(), Text(L"c")});
    EXPECT_EQ(kVeskLayoutFull, r.code);
    EXPECT_EQ(6, r.characters);

    ContentGroup group;
    group.runs = &sixIdeographs;
    group.runCount = 1;
    ContentItem items[3];
    items[0].text = L"ab";
    items[2].text = L"c";
    items[1].type = kContentCombineLines;
    items[1].group = &group;
    CBlockRunList pending;
    for (ContentItem& item : items) {
        item.font = const_cast<wchar_t*>(L"Fake");
        item.fontSize = 10;
        item.tabWidth = -1;
        pending.Append(item);
    }
    pending.DropCharacters(r.characters);
    EXPECT_EQ(4, group.consumed);
    const uint8_t starts = 0;
    Frame(20, 100);
    r = Collect(processor.LayoutRecords(pending.Data(), pending.Count(), &starts, 0, 0));
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(3, r.characters);
    EXPECT_EQ(L"\u4E94\u516Dc", r.text);
    EXPECT_DOUBLE_EQ(4, r.glyphs[0].y);
    EXPECT_DOUBLE_EQ(9, r.glyphs[1].y);
    EXPECT_DOUBLE_EQ(5, r.glyphs[2].x);
}

TEST_F(ComplexGroupTest, AGroupPieceWiderThanTheLineLeavesTheRestForTheNextLine) {
    // "aaaaaa bbbbbb" at size 4 (2 a letter) on lines 10 long: the first
    // piece ends after the space, 12 long, too long for any line, and takes
    // a line alone; the six b's, again 12, take the next one.
    MPLayoutRun words = GroupRun(L"aaaaaa bbbbbb", 4);
    MPBlockElement group = CombinedLines();
    group.groupRuns = &words;
    Frame(10, 100);
    Result r = Run({group});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(7, r.lines[0].glyphCount);
    EXPECT_EQ(7, r.lines[1].firstChar);
    EXPECT_EQ(6, r.lines[1].glyphCount);
    EXPECT_EQ(13, r.characters);
    EXPECT_EQ(L"aaaaaa bbbbbb", r.text);
    EXPECT_DOUBLE_EQ(10, r.glyphs[12].x);
}

class VerticalGroupTest : public ComplexGroupTest {
protected:
    void SetUp() override {
        processor.SetVertical(1);
        Frame(100, 100);
    }
    MPLayoutRun digits = GroupRun(L"123", 10);
};

TEST_F(VerticalGroupTest, HorizontalInVerticalReadsAcrossTheColumn) {
    // "中", the digits "123" (15 long, one line 10 high), "文" down a column
    // 10 wide. The group takes 10 along the column, from 10 to 20; its
    // digits lie across it, each on the digits' baseline 8 below the group's
    // start, read from the column's left edge on the page (the far edge of
    // the line's cross axis) rightwards.
    struct Case {
        int32_t flag;
        double baseline;   // the column's centre line
        double firstCross; // where "1" starts across the line
        double scale;
    };
    const Case cases[] = {
        // 15 across: the line widens to 15, its centre line at 7.5.
        {0, 7.5, 15, 1.0},
        // Flagged: the group keeps to the font's 10 and is squeezed by 10/15
        // about the column's middle at 5.
        {1, 5, 10, 10.0 / 15.0},
    };
    for (const Case& c : cases) {
        MPBlockElement group = Group(kContentHorizontalInVertical);
        group.groupRuns = &digits;
        group.groupRunCount = 1;
        group.groupFlag = c.flag;
        Result r = Run({Text(L"\u4E2D"), group, Text(L"\u6587")});
        ASSERT_EQ(kVeskLayoutDone, r.code) << c.flag;
        ASSERT_EQ(5u, r.glyphs.size()) << c.flag;
        EXPECT_EQ(5, r.characters);
        EXPECT_DOUBLE_EQ(c.baseline, r.lines[0].baseline) << c.flag;
        for (int i = 0; i < 3; ++i) {
            const MPLayoutGlyph& digit = r.glyphs[static_cast<size_t>(1 + i)];
            EXPECT_EQ(3, digit.quarterTurns);
            EXPECT_EQ(0, digit.sideways);
            EXPECT_DOUBLE_EQ(18, digit.x) << c.flag;
            const double cross = c.firstCross - 5 * i * c.scale;
            EXPECT_NEAR(cross, digit.y, 1e-9) << c.flag << " " << i;
            EXPECT_NEAR(cross - 5 * c.scale, digit.box.Y0, 1e-9) << c.flag << " " << i;
            EXPECT_DOUBLE_EQ(10, digit.box.X0);  // 18 less the digits' ascent 8
            EXPECT_DOUBLE_EQ(20, digit.box.X1);  // and their descent 2
            EXPECT_DOUBLE_EQ(c.scale, digit.scale);
        }
        // "文" follows the group along the column, upright.
        EXPECT_DOUBLE_EQ(20, r.glyphs[4].box.X0);
        EXPECT_EQ(3, r.glyphs[4].quarterTurns);
    }
}

TEST_F(ComplexGroupTest, TallFontsTakeEachGlyphsOutline) {
    // Ascent 1.2 em and descent -0.5 em make a tall font: the line's ascent
    // and descent come from the glyphs' outline boxes ("a" 5 and -1, "b" 10
    // and -3), or from the character's own values (8 and -2) where the
    // engine gives no box. Line 10: "ab" on the first line, "cc" on the
    // second. The top of a line above its baseline is the larger of the
    // font's band top (10 - 5) and the glyphs' ascents.
    engine.outlineBoxes[L'a'] = {0, -0.1, 0.5, 0.5};
    engine.outlineBoxes[L'b'] = {0, -0.3, 0.5, 1.0};
    Frame(10, 100);
    struct Case {
        double ascentEm;
        double descentEm;
        double firstBaseline;
        double firstDescent;
        double secondBaseline;
    };
    const Case cases[] = {
        // Tall: 10 and -3 on the first line; the second, 8 above its
        // baseline, follows 3 + 8 lower.
        {1.2, -0.5, 10, -3, 21},
        // Not tall: the font's values, 8 and -2, and its band top 8.
        {0.8, -0.2, 8, -2, 18},
    };
    for (const Case& c : cases) {
        engine.ascentEm = c.ascentEm;
        engine.descentEm = c.descentEm;
        Result r = Run({Text(L"ab cc")});
        ASSERT_EQ(2u, r.lines.size()) << c.ascentEm;
        EXPECT_DOUBLE_EQ(c.firstBaseline, r.lines[0].baseline) << c.ascentEm;
        EXPECT_DOUBLE_EQ(c.firstDescent, r.lines[0].descent) << c.ascentEm;
        EXPECT_DOUBLE_EQ(c.secondBaseline, r.lines[1].baseline) << c.ascentEm;
    }
    // Each glyph's box takes its own outline: "b" from 10 above its baseline
    // to 3 below, "c" (no outline) from 8 above to 2 below.
    engine.ascentEm = 1.2;
    engine.descentEm = -0.5;
    Result r = Run({Text(L"ab cc")});
    ASSERT_EQ(5u, r.glyphs.size());
    EXPECT_DOUBLE_EQ(0, r.glyphs[1].box.Y0);
    EXPECT_DOUBLE_EQ(13, r.glyphs[1].box.Y1);
    EXPECT_DOUBLE_EQ(21 - 8, r.glyphs[3].box.Y0);
    EXPECT_DOUBLE_EQ(21 + 2, r.glyphs[3].box.Y1);
}

}  // namespace
