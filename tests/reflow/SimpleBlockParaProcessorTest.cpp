// Line filling and finishing of the simple paragraph processor, checked by
// hand-computed positions through the fixed-metric fake engine: at size 10
// Latin characters advance 5, East Asian ones 10; ascent 8, descent -2, line
// height 10; East Asian punctuation has ink 3 wide.
#include "reflow/SimpleBlockParaProcessor.h"

#include "reflow/MPFontEngineDecorator.h"
#include "reflow/SimpleBlockLayoutEnumerator.h"
#include "reflow/VeskResourceFolder.h"

#include "FakeFontEngine.h"
#include "ReflowTestSupport.h"
#include "SimpleLayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace reflowtest;

namespace {

class ParaFixture {
public:
    explicit ParaFixture(double width, double height = 1000, double wideSize = 10,
                         double narrowSize = 10)
        : m_para(0, 0, width, height) {
        m_decorator.AttachEngine(&m_engine);
        m_para.SetEnumerator(&m_enumerator);
        SimpleFontRecord wide;
        wide.kind = kFontByFile;
        wide.name = L"wide";
        wide.size = wideSize;
        SimpleFontRecord narrow = wide;
        narrow.name = L"narrow";
        narrow.size = narrowSize;
        m_engine.SetSize(narrowSize);
        m_para.SetFonts(&m_decorator, wide, narrow);
        m_para.SetAlignment(0);
    }

    CSimpleBlockParaProcessor& Para() { return m_para; }
    FakeFontEngine& Engine() { return m_engine; }
    CSimpleBlockLayoutEnumerator& Enumerator() { return m_enumerator; }
    void SetVertical() {
        m_decorator.SetVertical(true);
        m_para.SetOrientation(kWritingVertical);
    }

    int32_t Layout(const std::wstring& text, int32_t flags = 0, int32_t indentFlag = 1) {
        return m_para.LayoutParagraph(text, indentFlag, "zh", flags);
    }
    std::vector<SimpleLine> Lines() { return ReadLines(&m_enumerator); }
    std::vector<std::wstring> Texts() { return LineTexts(&m_enumerator); }

private:
    FakeFontEngine m_engine;
    CMPFontEngineDecorator m_decorator;
    CSimpleBlockLayoutEnumerator m_enumerator;
    CSimpleBlockParaProcessor m_para;
};

std::vector<double> LinePositions(const SimpleLine& line) {
    std::vector<double> xs;
    for (const __MP_CHARINFO& item : line.items) xs.push_back(item.dX);
    return xs;
}

TEST(SimpleParagraphLines, ACharacterWiderThanTheLineStandsAloneWithItsAdvance) {
    ParaFixture fixture(8);
    EXPECT_EQ(1, fixture.Layout(L"中国a"));
    const auto lines = fixture.Lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"中", lines[0].Text());
    EXPECT_EQ(L"国", lines[1].Text());
    EXPECT_EQ(L"a", lines[2].Text());
    EXPECT_DOUBLE_EQ(10, lines[0].items[0].box.X1) << "the cell keeps the character's width";
    EXPECT_EQ(3, fixture.Enumerator().GetCharCount());
}

TEST(SimpleParagraphLines, BreaksAfterASlashOnlyBeforeACharacterBeyondLatin1) {
    struct Case {
        const wchar_t* text;
        double width;
        std::vector<std::wstring> lines;
    } cases[] = {
        // A web address or a date stays whole: the break goes before it.
        {L"ab cd/ef", 35, {L"ab ", L"cd/ef"}},
        // Nothing else fits: the address breaks where the line is full.
        {L"cd/efghijkl", 40, {L"cd/efghi", L"jkl"}},
        // Before an ideograph the slash is an ordinary break.
        {L"ab cd/中", 35, {L"ab cd/", L"中"}},
    };
    for (const Case& c : cases) {
        ParaFixture fixture(c.width);
        EXPECT_EQ(1, fixture.Layout(c.text));
        EXPECT_EQ(c.lines, fixture.Texts()) << Utf8(c.text);
    }
}

TEST(SimpleParagraphLines, OverflowingPunctuationIsSqueezedOrHungOrMoved) {
    struct Case {
        const char* what;
        const wchar_t* text;
        int32_t flags;
        double width;
        std::vector<std::wstring> lines;
        double lastCellEnd;  // end of the first line's last cell
    } cases[] = {
        {"overflow 4 under half of 10: squeezed to end at the width", L"中中中。", kVeskFlagCompressPunctuation,
         36, {L"中中中。"}, 36},
        {"overflow 6 over half, no squeeze past the end: moved with its ideograph",
         L"中中中。", kVeskFlagCompressPunctuation, 34, {L"中中", L"中。"}, 20},
        {"no compression, squeeze allowed: the comma hangs past the end", L"中中中，",
         kVeskFlagSqueezePastEnd, 35, {L"中中中，"}, 40},
        {"neither: the comma cannot start a line, so it goes with its ideograph", L"中中中，", 0, 35,
         {L"中中", L"中，"}, 20},
    };
    for (const Case& c : cases) {
        ParaFixture fixture(c.width);
        fixture.Para().SetLayoutFlags(c.flags);
        EXPECT_EQ(1, fixture.Layout(c.text)) << c.what;
        const auto lines = fixture.Lines();
        std::vector<std::wstring> texts;
        for (const auto& line : lines) texts.push_back(line.Text());
        EXPECT_EQ(c.lines, texts) << c.what;
        ASSERT_FALSE(lines.empty());
        EXPECT_DOUBLE_EQ(c.lastCellEnd, lines[0].items.back().box.X1) << c.what;
    }
}

TEST(SimpleParagraphLines, NeighboursSpaceKernAndCompressEachOther) {
    struct Case {
        const char* what;
        const wchar_t* text;
        int32_t flags;
        std::vector<double> positions;
    } cases[] = {
        {"a quarter em of the wide font between Han and Latin, both ways", L"中a中",
         kVeskFlagHanLatinSpace, {0, 12.5, 20}},
        {"no space without the switch", L"中a中", 0, {0, 10, 15}},
        {"kerning of a pair", L"AVa", 0, {0, 4, 9}},
        {"a mark before a mark gives up its compressible half", L"中。，中",
         kVeskFlagCompressPunctuation, {0, 10, 15, 25}},
        {"an opening mark after an opening mark is set at half", L"（（中",
         kVeskFlagCompressPunctuation, {0, 10, 15}},
        {"an opening mark starting a line is set at half", L"（中",
         kVeskFlagCompressPunctuation | kVeskFlagCompressLineStart, {0, 5}},
        {"without compression marks keep their width", L"中。，中", 0, {0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        ParaFixture fixture(200);
        fixture.Engine().kerning[{L'A', L'V'}] = -0.1;
        fixture.Para().SetLayoutFlags(c.flags);
        EXPECT_EQ(1, fixture.Layout(c.text)) << c.what;
        std::vector<double> starts;
        const auto lines = fixture.Lines();
        for (const auto& item : lines[0].items) starts.push_back(item.box.X0);
        EXPECT_EQ(c.positions, starts) << c.what;
    }
    // A compressed mark is drawn moved back so that its ink (0.3 em wide,
    // 0.1 em in) stays in its half cell: by 5 x 1 / (10 - 3).
    ParaFixture fixture(200);
    fixture.Para().SetLayoutFlags(kVeskFlagCompressPunctuation);
    fixture.Layout(L"中。，中");
    const auto items = fixture.Lines()[0].items;
    EXPECT_DOUBLE_EQ(10 - 5.0 / 7.0, items[1].dX);
    EXPECT_DOUBLE_EQ(15, items[2].dX) << "the comma keeps its full width";
}

TEST(SimpleParagraphLines, VerticalTextTurnsQuotesAndMarksWithoutVerticalForms) {
    struct Case {
        bool verticalParenthesis;
        std::vector<int32_t> characters;
        std::vector<int32_t> rotated;
        std::vector<uint32_t> glyphs;
    } cases[] = {
        // Curly quotes become corner brackets, which turn with the line; the
        // parenthesis has no vertical form and is laid on its side.
        {false, {0x300E, 0x4E2D, 0xFF08, 0x300F}, {1, 0, 1, 1}, {0, 0, 0, 0}},
        {true, {0x300E, 0x4E2D, 0xFF08, 0x300F}, {1, 0, 0, 1}, {0, 0, 0x1FF08, 0}},
    };
    for (const Case& c : cases) {
        ParaFixture fixture(200);
        if (c.verticalParenthesis) fixture.Engine().verticalForms.insert(0xFF08);
        fixture.SetVertical();
        EXPECT_EQ(1, fixture.Layout(L"\u201C中（\u201D"));
        std::vector<int32_t> characters, rotated;
        std::vector<uint32_t> glyphs;
        const auto lines = fixture.Lines();
        for (const auto& item : lines[0].items) {
            characters.push_back(item.nChar);
            rotated.push_back(item.nRotated);
            glyphs.push_back(item.nGlyph);
        }
        EXPECT_EQ(c.characters, characters);
        EXPECT_EQ(c.rotated, rotated);
        EXPECT_EQ(c.glyphs, glyphs);
    }
}

TEST(SimpleParagraphLines, FirstLineIndentIsMeasuredInTheIdeographAndLimited) {
    struct Case {
        double width;
        double firstX;
    } cases[] = {
        {100, 20},  // 2 ems of U+7684 (10 each)
        {25, 15},   // width - size
        {8, 0},     // never negative
    };
    for (const Case& c : cases) {
        ParaFixture fixture(c.width);
        fixture.Para().SetIndentEms(2);
        EXPECT_EQ(1, fixture.Layout(L"  中国"));
        const auto lines = fixture.Lines();
        ASSERT_FALSE(lines.empty());
        ASSERT_LE(3u, lines[0].items.size()) << "leading spaces keep invisible records";
        EXPECT_DOUBLE_EQ(0, lines[0].items[1].dX);
        EXPECT_DOUBLE_EQ(c.firstX, lines[0].items[2].dX) << c.width;
    }
    // A continued paragraph gets no indent.
    ParaFixture fixture(100);
    fixture.Para().SetIndentEms(2);
    fixture.Layout(L"中国", 0, 0);
    EXPECT_DOUBLE_EQ(0, fixture.Lines()[0].items[0].dX);
}

TEST(SimpleParagraphLines, TabsAreOrdinaryCharactersUntilGivenAWidth) {
    struct Case {
        double tabEms;
        double bX;
    } cases[] = {{-1, 10}, {2, 25}, {0, 5}};
    for (const Case& c : cases) {
        ParaFixture fixture(100);
        fixture.Para().SetTabEms(c.tabEms);
        fixture.Layout(L"a\tb");
        EXPECT_DOUBLE_EQ(c.bX, fixture.Lines()[0].items[2].dX) << c.tabEms;
    }
}

TEST(SimpleParagraphLines, BaselinesFollowAscentLineHeightDescentAndSpacing) {
    struct Case {
        double top;
        double spacing;
        bool frameHoldsText;
        std::vector<double> baselines;
    } cases[] = {
        // First line: top + ascent 8; next: + (10 - 2) - (-2).
        {0, -1, false, {8, 18, 28}},
        {5, -1, false, {13, 23, 33}},
        {0, 1.5, false, {8, 23, 38}},
        // Below earlier text the first line too is one extent under the top.
        {40, -1, true, {48, 58, 68}},
    };
    for (const Case& c : cases) {
        ParaFixture fixture(20);
        fixture.Para().SetLineSpacing(c.spacing);
        if (c.frameHoldsText) fixture.Layout(L"中中");
        fixture.Para().SetFrame(0, c.top, 20, 1000);
        EXPECT_EQ(1, fixture.Layout(L"中中中中中中"));
        std::vector<double> baselines;
        const auto lines = fixture.Lines();
        for (size_t i = c.frameHoldsText ? 1 : 0; i < lines.size(); ++i) {
            const auto& line = lines[i];
            baselines.push_back(line.info.dBaseline);
            EXPECT_DOUBLE_EQ(line.info.dBaseline, line.items[0].dY);
        }
        EXPECT_EQ(c.baselines, baselines) << c.top << " " << c.spacing;
        EXPECT_DOUBLE_EQ(c.baselines.back(), fixture.Para().GetBaseline());
    }
}

TEST(SimpleParagraphLines, AFullFrameKeepsTheLineThatDoesNotFitButNeverTheFirst) {
    ParaFixture fixture(20, 25);
    EXPECT_EQ(2, fixture.Layout(L"中中中中中中"));
    EXPECT_EQ((std::vector<std::wstring>{L"中中", L"中中"}), fixture.Texts())
        << "the third line would end at 30";
    EXPECT_EQ(4, fixture.Enumerator().GetCharCount());

    ParaFixture tiny(20, 5);
    EXPECT_EQ(2, tiny.Layout(L"中中中"));
    EXPECT_EQ(std::vector<std::wstring>{L"中中"}, tiny.Texts());
}

TEST(SimpleParagraphLines, CountingConsumesAsLayingOutButRecordsNothing) {
    const std::wstring text = L"ab cdefg hij 中国中国，中国。klm nop";
    ParaFixture laid(30, 45);
    ParaFixture counted(30, 45);
    const int32_t result = laid.Layout(text);
    EXPECT_EQ(result, counted.Layout(text, 1));
    EXPECT_EQ(2, result);
    EXPECT_EQ(laid.Enumerator().GetCharCount(), counted.Enumerator().GetCharCount());
    EXPECT_EQ(0, counted.Enumerator().GetItemCount());
}

TEST(SimpleParagraphFinish, LastLineIsAlignedButNeverJustified) {
    // Width 22: lines "a b ", "c d ", "e f"; a used length of 15 each.
    struct Case {
        int32_t alignment;
        std::vector<double> first;
        std::vector<double> last;
    } cases[] = {
        {0, {0, 5, 10, 15}, {0, 5, 10}},
        {1, {7, 12, 17, 22}, {7, 12, 17}},
        {2, {3.5, 8.5, 13.5, 18.5}, {3.5, 8.5, 13.5}},
        // The free 7 goes before b, the only glyph after a break.
        {3, {0, 5, 17, 22}, {0, 5, 10}},
    };
    for (const Case& c : cases) {
        ParaFixture fixture(22);
        fixture.Para().SetAlignment(c.alignment);
        EXPECT_EQ(1, fixture.Layout(L"a b c d e f"));
        const auto lines = fixture.Lines();
        ASSERT_EQ(3u, lines.size());
        EXPECT_EQ(c.first, LinePositions(lines[0])) << c.alignment;
        EXPECT_EQ(c.last, LinePositions(lines[2])) << c.alignment;
        EXPECT_FALSE(lines[0].items[3].bVisible) << "the trailing space";
    }
}

TEST(SimpleParagraphFinish, JustifyingGivesCompressedMarksTheirSpaceBackFirst) {
    // The last 中 squeezes both 。 from 10 to 8; the 」 after it cannot start
    // a line, so the line breaks before that 中 with 10 free: both 。 get
    // their 2 back, and the remaining 6 go before the one 中 after a break.
    ParaFixture fixture(46);
    fixture.Para().SetLayoutFlags(kVeskFlagCompressPunctuation);
    fixture.Para().SetAlignment(3);
    EXPECT_EQ(1, fixture.Layout(L"中。中。中」中"));
    const auto lines = fixture.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"中。中。", lines[0].Text());
    std::vector<double> starts, ends;
    for (const auto& item : lines[0].items) {
        starts.push_back(item.box.X0);
        ends.push_back(item.box.X1);
    }
    EXPECT_EQ((std::vector<double>{0, 10, 26, 36}), starts);
    EXPECT_EQ((std::vector<double>{10, 20, 36, 46}), ends);
    EXPECT_EQ((std::vector<double>{0, 10, 20}), LinePositions(lines[1]));
}

class SimpleParagraphHyphenation : public ::testing::Test {
protected:
    void SetUp() override { VeskSetResourceFolder(BundleFolder()); }
    void TearDown() override { VeskSetResourceFolder(L""); }

    // Ideographs at size 10, Latin at size 4 (advance 2): "中中中中中 " ends
    // its ink at 50 with 40 of expandable advance (the four ideographs after
    // the first), and the word starts at 52.
    static std::vector<std::wstring> Layout(const std::wstring& word, double width,
                                            double threshold = 0.9, int32_t alignment = 0) {
        ParaFixture fixture(width, 1000, 10, 4);
        fixture.Para().SetHyphenationMode(kHyphenationEnglish);
        fixture.Para().SetLoosenessThreshold(threshold);
        fixture.Para().SetAlignment(alignment);
        EXPECT_EQ(1, fixture.Layout(L"中中中中中 " + word));
        const auto lines = fixture.Lines();
        for (const auto& line : lines) {
            for (const auto& item : line.items)
                if (item.bHyphen) {
                    EXPECT_LE(item.box.X1, width) << "the hyphen fits the line";
                }
        }
        return LineTexts(&fixture.Enumerator());
    }
};

TEST_F(SimpleParagraphHyphenation, OnlyALooseLineIsHyphenated) {
    // 12 free of 40 expandable: 0.3, under 0.9.
    EXPECT_EQ((std::vector<std::wstring>{L"中中中中中 ", L"incomprehensibilities"}),
              Layout(L"incomprehensibilities", 62));
    // 40 free of 40: 1.0.
    const auto lines = Layout(L"incomprehensibilities", 90);
    ASSERT_EQ(2u, lines.size());
    ASSERT_EQ(L'-', lines[0].back());
    const std::wstring head = lines[0].substr(6, lines[0].size() - 7);
    EXPECT_EQ(L"incomprehensibilities", head + lines[1]) << "no letter lost or repeated";
    EXPECT_GE(head.size(), 14u) << "the latest split that fits (the hyphen ends by 90)";
}

TEST_F(SimpleParagraphHyphenation, ShortWordsStayWholeAndSplitsKeepTwoLettersEachSide) {
    // Any looseness suffices here.
    EXPECT_EQ((std::vector<std::wstring>{L"中中中中中 ", L"abcd"}), Layout(L"abcd", 58, 0.01));
    // Room for "hy" plus the hyphen only.
    const auto lines = Layout(L"hyphenation", 58, 0.01);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"中中中中中 hy-", lines[0]);
    EXPECT_EQ(L"phenation", lines[1]);
    // The line holds "hy" but no hyphen after it: a split after "h" would
    // leave one letter behind.
    EXPECT_EQ((std::vector<std::wstring>{L"中中中中中 ", L"hyphenation"}),
              Layout(L"hyphenation", 56, 0.01));
}

TEST_F(SimpleParagraphHyphenation, AJustifiedHyphenatedWordTakesNoExtraSpaceBetweenItsLetters) {
    const double width = 60;
    ParaFixture fixture(width, 1000, 10, 4);
    fixture.Para().SetHyphenationMode(kHyphenationEnglish);
    fixture.Para().SetLoosenessThreshold(0.01);
    fixture.Para().SetAlignment(3);
    fixture.Layout(L"中中中中中 hyphenation");
    const auto lines = fixture.Lines();
    ASSERT_EQ(2u, lines.size());
    const auto& items = lines[0].items;
    ASSERT_EQ(L"中中中中中 hy-", lines[0].Text());
    EXPECT_DOUBLE_EQ(2, items[7].dX - items[6].dX) << "h and y stay together";
    EXPECT_DOUBLE_EQ(width, items.back().box.X1) << "the hyphen ends the justified line";
}

}  // namespace
