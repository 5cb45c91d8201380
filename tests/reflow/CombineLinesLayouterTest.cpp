/*
 * Lays out small groups of runs in two or three stacked lines and compares glyph positions, group
 * box, joined text and break positions with values worked out by hand. The fixture's Layout builds
 * a fresh piece from the runs, hands it to the layouter and returns the result code; the tests
 * then read the layouter's results, which describe the latest call. The piece only points at the
 * runs, so the fixture keeps them as a member. With the fake fonts at size 10 an ideograph
 * advances 10 and a Latin letter or space 5; a line is 12 high with its baseline 10 below its top.
 */
#include "reflow/CombineLinesLayouter.h"

#include "GroupTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reflowtest::GroupFontEngine;
using reflowtest::kPlainFont;
using reflowtest::ObjectRun;
using reflowtest::TextRun;

constexpr int32_t kJustified = 3;

// The glyphs of a group as (x, baseline) pairs.
struct Placed {
    double x;
    double y;
    // Exact comparison works here because the expected coordinates are whole numbers, which a
    // double holds without rounding.
    bool operator==(const Placed& other) const { return x == other.x && y == other.y; }
};

// Lets a failed comparison print the coordinates and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "(" << placed.x << ", " << placed.y << ")";
}

class CombineLines : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(reflowtest::kGroupTestsUnderCLocale);
        m_layouter.SetFontEngine(&m_fonts.decorator);
    }
    // Lays the runs out as a group of lineCount lines; the result code.
    int32_t Layout(std::vector<MPLayoutRun> runs, int32_t lineCount, int32_t alignment = 0,
                   double available = 0, int32_t start = 0) {
        // The runs move into the member before their address is taken, because the piece keeps a
        // bare pointer to them. Changing m_runs later means setting groupRuns again.
        m_runs = std::move(runs);
        m_piece = MPBlockElement();
        m_piece.type = kContentCombineLines;
        m_piece.groupRuns = m_runs.data();
        m_piece.groupRunCount = static_cast<int32_t>(m_runs.size());
        m_piece.lineCount = lineCount;
        // Impossible values, so a box that the layouter fails to fill can't pass for a result of
        // 0.
        m_box = {-1, -1, -1, -1};
        return m_layouter.LayoutCombineLines(&m_piece, start, &m_box, alignment, "zh", false,
                                             available);
    }
    std::vector<Placed> Glyphs() {
        std::vector<Placed> placed;
        for (const LayoutGlyph& glyph : m_layouter.GetResultGlyphs()) placed.push_back({glyph.x, glyph.y});
        return placed;
    }

    // Declared before the layouter, which holds a pointer to the decorator inside it; members are
    // destroyed in reverse order, so the layouter goes first.
    GroupFontEngine m_fonts;
    CCombineLinesLayouter m_layouter;
    std::vector<MPLayoutRun> m_runs;
    MPBlockElement m_piece;
    __MP_BOX m_box;
};

TEST_F(CombineLines, TwoLinesSplitInTheMiddle) {
    ASSERT_EQ(Layout({TextRun(L"中国中国中国")}, 2), kGroupLayoutDone);
    // A position is the number of joined characters before the break, so six ideographs give 1 to
    // 5, and the end of the text isn't listed.
    EXPECT_EQ(m_layouter.GetBreakPositions(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {10, 10}, {20, 10}, {0, 22}, {10, 22}, {20, 22}}))
        << "three and three; the second baseline lies the first's descent and a line below";
    EXPECT_DOUBLE_EQ(m_box.X0, 0);
    EXPECT_DOUBLE_EQ(m_box.Y0, 0);
    EXPECT_DOUBLE_EQ(m_box.X1, 30);
    EXPECT_DOUBLE_EQ(m_box.Y1, 24);
    EXPECT_DOUBLE_EQ(m_piece.box.X1, 30);

    // Five: the breaks after the second and the third lie equally near the
    // middle, and the later one is taken.
    ASSERT_EQ(Layout({TextRun(L"中国中国中")}, 2), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {10, 10}, {20, 10}, {0, 22}, {10, 22}}));
    EXPECT_DOUBLE_EQ(m_box.X1, 30);
}

TEST_F(CombineLines, ThreeLinesWithTheLeastSpread) {
    ASSERT_EQ(Layout({TextRun(L"中国中国中国中国中")}, 3), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {10, 10}, {20, 10}, {0, 22}, {10, 22},
                                             {20, 22}, {0, 34}, {10, 34}, {20, 34}}));
    EXPECT_DOUBLE_EQ(m_box.X1, 30);

    // Advances 20 20 10 10 10 10: lines of 20, 30 and 30 spread least (the
    // line heights follow the fonts on each line).
    ASSERT_EQ(Layout({TextRun(L"中中", 20), TextRun(L"中中中中")}, 3), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 20}, {0, 44}, {20, 44}, {0, 58}, {10, 58}, {20, 58}}));
    EXPECT_DOUBLE_EQ(m_box.X1, 30);
    EXPECT_DOUBLE_EQ(m_box.Y1, 60);
}

TEST_F(CombineLines, FewerBreaksThanLines) {
    // "aa aa" may break before and after its space: three stretches.
    ASSERT_EQ(Layout({TextRun(L"aa aa")}, 3), kGroupLayoutDone);
    EXPECT_EQ(m_layouter.GetBreakPositions(), (std::vector<int32_t>{2, 3}));
    // The space is a stretch of its own and takes the whole second line, which is why a single
    // glyph stands at baseline 22.
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {5, 10}, {0, 22}, {0, 34}, {5, 34}}));
    EXPECT_DOUBLE_EQ(m_box.X1, 10) << "the longest stretch";

    ASSERT_EQ(Layout({TextRun(L"aaaa中")}, 3), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {5, 10}, {10, 10}, {15, 10}, {0, 22}}));
    EXPECT_DOUBLE_EQ(m_box.X1, 20);

    ASSERT_EQ(Layout({TextRun(L"aaaa")}, 2), kGroupLayoutDone);
    EXPECT_TRUE(m_layouter.GetBreakPositions().empty());
    EXPECT_EQ(Glyphs().size(), 4u) << "no break: one line of the measured length";
    EXPECT_DOUBLE_EQ(m_box.X1, 20);
    // The height is that of the one line used, not of the two asked for.
    EXPECT_DOUBLE_EQ(m_box.Y1, 12);
}

TEST_F(CombineLines, BreakPositions) {
    struct Case {
        std::vector<MPLayoutRun> runs;
        std::wstring joined;
        std::vector<int32_t> breaks;
        const char* why;
    } cases[] = {
        {{TextRun(L"a/a")}, L"a/a", {}, "no break after a slash before a Latin-1 character"},
        {{TextRun(L"a/中")}, L"a/中", {2}, "before an ideograph the rules decide: allowed"},
        {{TextRun(L"a"), ObjectRun(10, 10, {0, 0, 0, 0}, 0, 1000), TextRun(L"a")}, L"a\na", {1, 2},
         "an inline object joins as a line feed, which can be broken around"},
        {{TextRun(L"a\tb"), TextRun(L"c")}, L"a\tbc", {1, 2}, "white space breaks; runs join"},
    };
    // Layout takes its runs by value, so the case keeps its own copy. In the last case there is no
    // break at 3: "b" and "c" come from different runs but join into one word.
    for (const Case& c : cases) {
        ASSERT_EQ(Layout(c.runs, 2), kGroupLayoutDone) << c.why;
        EXPECT_EQ(m_layouter.GetJoinedText(), c.joined) << c.why;
        EXPECT_EQ(m_layouter.GetBreakPositions(), c.breaks) << c.why;
    }
}

TEST_F(CombineLines, GreedyWhenTheRoomIsShort) {
    // The balanced split needs lines of 30 and only 20 are available, so each line is filled up to
    // 20 instead. In the other tests the room is 0, which sets no limit.
    ASSERT_EQ(Layout({TextRun(L"中国中国中国")}, 2, 0, 20), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {10, 10}, {0, 22}, {10, 22}}))
        << "two lines of 20; the rest is left for the processor's next line";
    EXPECT_DOUBLE_EQ(m_box.X1, 20);

    ASSERT_EQ(Layout({TextRun(L"中国中国中国中国")}, 3, 0, 20), kGroupLayoutDone);
    EXPECT_EQ(Glyphs().size(), 6u) << "three lines of two";
    EXPECT_DOUBLE_EQ(m_box.X1, 20);

    ASSERT_EQ(Layout({TextRun(L"中国中国中国")}, 2, 0, 35), kGroupLayoutDone);
    EXPECT_EQ(Glyphs().size(), 6u) << "room for the balanced lines: no greedy fill";

    // The processor continues from the characters taken.
    ASSERT_EQ(Layout({TextRun(L"中国中国中国")}, 2, 0, 0, 4), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {0, 22}}));
    ASSERT_EQ(Layout({TextRun(L"中国")}, 2, 0, 0, 9), kGroupLayoutDone);
    EXPECT_TRUE(Glyphs().empty()) << "a start past the end leaves nothing to lay out";
    EXPECT_DOUBLE_EQ(m_box.X1, 0);
}

TEST_F(CombineLines, JustifiedLines) {
    // Lines of 30 and 20: the second is spread to 30, its first glyph stays.
    ASSERT_EQ(Layout({TextRun(L"中国中国中")}, 2, kJustified), kGroupLayoutDone);
    EXPECT_EQ(Glyphs(), (std::vector<Placed>{{0, 10}, {10, 10}, {20, 10}, {0, 22}, {20, 22}}));

    // " 中中 " under "中中中中": the spaces take no extra room, the second
    // ideograph takes it all.
    ASSERT_EQ(Layout({TextRun(L"中中中中 中中 ")}, 2, kJustified), kGroupLayoutDone);
    std::vector<Placed> placed = Glyphs();
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed[4], (Placed{0, 22}));
    EXPECT_EQ(placed[5], (Placed{5, 22}));
    EXPECT_EQ(placed[6], (Placed{25, 22}));
    EXPECT_EQ(placed[7], (Placed{35, 22})) << "the trailing space follows without a gap";

    // "中中a-a" under "中中中中": after the hyphen, before a Latin letter,
    // and inside the word no room is added.
    ASSERT_EQ(Layout({TextRun(L"中中中中中中a-a")}, 2, kJustified), kGroupLayoutDone);
    placed = Glyphs();
    ASSERT_EQ(placed.size(), 9u);
    std::vector<double> secondLine;
    for (size_t i = 4; i < placed.size(); ++i) secondLine.push_back(placed[i].x);
    EXPECT_EQ(secondLine, (std::vector<double>{0, 12.5, 25, 30, 35}));

    // Measuring never justifies.
    m_runs = {TextRun(L"中国中国中")};
    m_piece.groupRuns = m_runs.data();
    m_piece.groupRunCount = 1;
    ASSERT_EQ(m_layouter.LayoutCombineLines(&m_piece, 0, &m_box, kJustified, "zh", true, 0),
              kGroupLayoutDone);
    // The fifth glyph stays at its natural 10; justified, the same text puts it at 20.
    EXPECT_DOUBLE_EQ(m_layouter.GetResultGlyphs()[4].x, 10);
}

TEST_F(CombineLines, PlacementReachesAcrossRuns) {
    m_layouter.SetLayoutFlags(kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation);
    // The first line holds "中a中中中" and "。）中中" (the group splits further on).
    ASSERT_EQ(Layout({TextRun(L"中"), TextRun(L"a"), TextRun(L"中中中中中中中中")}, 2), kGroupLayoutDone);
    // The ideograph ends at 10 and a quarter of 10 is added. The "a" then ends at 17.5, and
    // another 2.5 puts the next ideograph at 20.
    EXPECT_DOUBLE_EQ(Glyphs()[1].x, 12.5) << "a quarter em between Han and Latin of two runs";
    EXPECT_DOUBLE_EQ(Glyphs()[2].x, 20) << "and between Latin and Han";
    ASSERT_EQ(Layout({TextRun(L"。"), TextRun(L"）"), TextRun(L"中中中中中中")}, 2), kGroupLayoutDone);
    EXPECT_DOUBLE_EQ(Glyphs()[1].x, 5) << "the first mark compressed to half, across runs";
    EXPECT_DOUBLE_EQ(m_layouter.GetResultGlyphs()[0].compressedWidth, -1);
}

TEST_F(CombineLines, VerticalQuotesBecomeCornerBrackets) {
    m_fonts.SetVertical(true);
    m_layouter.SetOrientation(kWritingVertical);
    ASSERT_EQ(Layout({TextRun(L"“中”")}, 2), kGroupLayoutDone);
    // The exchange shows in the joined text itself, and it depends on the font of the run: only
    // quotes without a vertical form are replaced.
    EXPECT_EQ(m_layouter.GetJoinedText(), L"『中』") << "the plain font has no vertical forms";
    ASSERT_EQ(Layout({TextRun(L"“中", 10, reflowtest::kVerticalFont)}, 2), kGroupLayoutDone);
    EXPECT_EQ(m_layouter.GetJoinedText(), L"“中") << "this one has";
}

TEST_F(CombineLines, WrongKindsAndFonts) {
    // A good layout first fills the piece, so the changed type is the only thing wrong with the
    // next call.
    ASSERT_EQ(Layout({TextRun(L"中国")}, 2), kGroupLayoutDone);
    m_piece.type = kContentRuby;
    EXPECT_EQ(m_layouter.LayoutCombineLines(&m_piece, 0, &m_box, 0, "zh", false, 0),
              kGroupLayoutWrongKind);
    // A null piece gets the same code as a piece of another kind.
    EXPECT_EQ(m_layouter.LayoutCombineLines(nullptr, 0, &m_box, 0, "zh", false, 0),
              kGroupLayoutWrongKind);
    MPLayoutRun unknown = TextRun(L"中");
    unknown.fontKind = 9;
    // One run with an unusable font is enough to refuse the group, even though the run before it
    // is fine.
    EXPECT_EQ(Layout({TextRun(L"中国"), unknown}, 2), kGroupLayoutNoFont);
}

}  // namespace
