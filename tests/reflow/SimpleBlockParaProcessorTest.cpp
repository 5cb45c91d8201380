// Line filling and finishing of the simple paragraph processor, checked by
// hand-computed positions through the fixed-metric fake engine: at size 10
// Latin characters advance 5, East Asian ones 10; ascent 8, descent -2, line
// height 10; East Asian punctuation has ink 3 wide.
#include "reflow/SimpleBlockParaProcessor.h"

#include "reflow/MPFontEngine.h"
#include "reflow/MPFontEngineDecorator.h"
#include "reflow/SimpleBlockLayoutEnumerator.h"
#include "reflow/VeskResourceFolder.h"

#include "FakeFontEngine.h"
#include "ReflowTestSupport.h"
#include "SimpleLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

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
        // Every slash of the text, not the first one alone.
        {L"a/b c/d/efgh/ij", 35, {L"a/b ", L"c/d/efg", L"h/ij"}},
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

// The paragraph's language is asked for once at most, and only where it
// changes the lines: the breaks of a text with a quotation mark some
// language breaks otherwise, or hyphenation that follows the language (at a
// line that could take a hyphen). The lines are those of the language
// given at once.
TEST_F(SimpleParagraphHyphenation, TheLanguageIsAskedForOnlyWhereItMatters) {
    struct Counting final : CSimpleBlockParaProcessor::LanguageSource {
        const char* code = nullptr;
        int asked = 0;
        const char* Language() override {
            ++asked;
            return code;
        }
    };
    struct Case {
        const wchar_t* text;
        int32_t hyphenation;
        const char* language;
        int asked;
    };
    const Case cases[] = {
        {L"the ferry left the mainland a little after seven", kHyphenationEnglish, "en", 0},
        {L"the ferry left the mainland a little after seven", kHyphenationNone, "de", 0},
        {L"the ferry \u201Cleft\u201D the mainland \u00BBa little\u00AB after seven", kHyphenationEnglish, "de", 1},
        {L"the ferry \u201Cleft\u201D the mainland \u00BBa little\u00AB after seven", kHyphenationNone, "zh", 1},
        {L"incomprehensibilities of arithmetic and navigation", kHyphenationAutomatic, "en", 1},
        {L"incomprehensibilities of arithmetic and navigation", kHyphenationAutomatic, "de", 1},
        {L"a short line", kHyphenationAutomatic, "en", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.hyphenation);
        for (int32_t flags : {0, 1}) {
            ParaFixture asking(60, 1000, 10, 4);
            ParaFixture given(60, 1000, 10, 4);
            Counting source;
            source.code = c.language;
            for (ParaFixture* fixture : {&asking, &given}) {
                fixture->Para().SetHyphenationMode(c.hyphenation);
                fixture->Para().SetLoosenessThreshold(0.01);
                fixture->Para().SetAlignment(3);
            }
            EXPECT_EQ(1, asking.Para().LayoutParagraph(c.text, 1, source, flags));
            EXPECT_EQ(1, given.Para().LayoutParagraph(c.text, 1, c.language, flags));
            EXPECT_EQ(c.asked, source.asked) << flags;
            EXPECT_EQ(given.Enumerator().GetCharCount(), asking.Enumerator().GetCharCount());
            EXPECT_EQ(given.Para().GetBaseline(), asking.Para().GetBaseline());
            if (flags == 0) {
                EXPECT_EQ(given.Texts(), asking.Texts());
            }
        }
    }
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

// A layout that counts fills a line of one plain font by summing advances
// read once; it must end every line where filling character by character
// does, whether that layout counts or records. Each paragraph is laid out
// in frames of growing height (so that every line's end shows in what the
// frame took) through the fake engine and real fonts, at sizes whose sums
// round, with hyphenation, alignments, tab widths, mixed scripts, soft
// hyphens, no-break spaces and a word longer than the line; kerning, a
// second font and compression keep to the filling of each character.
class SimpleParagraphFitting : public ::testing::Test {
protected:
    void SetUp() override { VeskSetResourceFolder(BundleFolder()); }
    void TearDown() override { VeskSetResourceFolder(L""); }

    struct Setting {
        const char* font;  // a font file; null for the fake engine
        double size;
        int32_t hyphenation;
        int32_t alignment;
        double tabEms;
        int32_t layoutFlags;
        bool kerned;    // the fake engine kerns "AV"
        bool twoFonts;  // the narrow font at another size
        bool uneven;    // the fake engine's Latin letters advance by ems that sums round
        bool byAdvances;
    };
    struct Fitted {
        int32_t code = 0;
        int32_t chars = 0;
        double baseline = 0;
        double descent = 0;
        double lineHeight = 0;
        bool byAdvances = false;
    };

    static Fitted Fit(const Setting& s, const std::wstring& text, double width, double height, int32_t flags,
                      bool quick) {
        FakeFontEngine fake;
        if (s.kerned) fake.kerning[{L'A', L'V'}] = -0.1;
        for (wchar_t c = L'A'; s.uneven && c <= L'z'; ++c) fake.advanceEms[c] = 0.31 + 0.0173 * (c % 23);
        std::unique_ptr<CMPFontEngine> real;
        CMPFontEngineDecorator decorator;
        if (s.font) {
            real = std::make_unique<CMPFontEngine>(kVeskUnitPixel, 72);
            EXPECT_EQ(1, real->Init());
            decorator.AttachEngine(real.get());
        } else {
            decorator.AttachEngine(&fake);
        }
        SimpleFontRecord wide;
        wide.kind = kFontByFile;
        wide.name = s.font ? Wide(s.font) : L"fake";
        wide.size = s.size;
        SimpleFontRecord narrow = wide;
        if (s.twoFonts) narrow.size = s.size * 0.75;
        CSimpleBlockLayoutEnumerator enumerator;
        CSimpleBlockParaProcessor para(0, 0, width, height);
        para.SetEnumerator(&enumerator);
        // The processor has laid out text in a larger size of the font
        // before, as the block processor's does from page to page.
        SimpleFontRecord larger = narrow;
        larger.size = narrow.size * 1.5;
        EXPECT_EQ(1, decorator.SelectFontFile(larger.name.c_str(), larger.size));
        para.SetFonts(&decorator, larger, larger);
        para.LayoutParagraph(text, 1, "en", 1);
        enumerator.Clear();
        EXPECT_EQ(1, decorator.SelectFontFile(narrow.name.c_str(), narrow.size));
        para.SetFonts(&decorator, wide, narrow);
        para.SetHyphenationMode(s.hyphenation);
        para.SetAlignment(s.alignment);
        para.SetTabEms(s.tabEms);
        para.SetIndentEms(2);
        para.SetLayoutFlags(s.layoutFlags);
        para.SetQuickFitting(quick);
        Fitted fitted;
        fitted.byAdvances = para.CountsByAdvances();
        fitted.code = para.LayoutParagraph(text, 1, "en", flags);
        fitted.chars = enumerator.GetCharCount();
        fitted.baseline = para.GetBaseline();
        fitted.descent = para.GetMinDescent();
        fitted.lineHeight = para.GetMaxLineHeight();
        return fitted;
    }
};

TEST_F(SimpleParagraphFitting, CountingByAdvancesEndsTheLinesOfFillingEachCharacter) {
    const std::string dejaVu = kDejaVuSans;
    const std::string plain = DataPath("VeskPlain.ttf");
    const Setting settings[] = {
        {nullptr, 10, kHyphenationAutomatic, 3, -1, 0, false, false, false, true},
        {nullptr, 9.7, kHyphenationEnglish, 0, 2, 0, false, false, true, true},
        {nullptr, 12.3, kHyphenationAutomatic, 3, -1, 0, false, false, true, true},
        {nullptr, 17.1, kHyphenationNone, 1, 1.5, 0, false, false, true, true},
        {nullptr, 8.9, kHyphenationEnglish, 2, -1, 0, false, false, true, true},
        {nullptr, 10, kHyphenationAutomatic, 3, -1, 0, true, false, true, false},
        {nullptr, 10, kHyphenationAutomatic, 3, -1, 0, false, true, false, false},
        {nullptr, 10, kHyphenationAutomatic, 3, -1, kVeskFlagCompressPunctuation, false, false, false, false},
        {nullptr, 10, kHyphenationAutomatic, 3, -1, kVeskFlagHanLatinSpace, false, false, false, false},
        {nullptr, 10, kHyphenationAutomatic, 3, -1, kVeskFlagSqueezePastEnd, false, false, false, false},
        // Real fonts through the reflow font engine, which kerns them.
        {dejaVu.c_str(), 12.3, kHyphenationAutomatic, 3, -1, 0, false, false, false, false},
        {plain.c_str(), 11.3, kHyphenationAutomatic, 3, 3, 0, false, false, false, false},
    };
    const std::wstring texts[] = {
        L"The ferryman's daughter kept the accounts of the crossing in a ledger bound with string; the "
        L"incomprehensibilities of arithmetic never troubled her, though the river did. AVAVA\n",
        L"Lectra \u8bfb\u4e66 reads \u4e2d\u6587\u4e0eEnglish\u6df7\u6392\u7684\u6bb5\u843d\uff0cand "
        L"hyphenates nothing in \u4e2d\u56fd\u3002\u300c\u4e2d\u56fd\u300d",
        L"name\tvalue\tnote\t\tan extraordinarily long annotation\tend",
        L"re\u00adsponsi\u00adbility of 10\u00a0km and 20\u00a0km per\u00a0hour, un\u00adder\u00adstand\u00ading "
        L"counter\u00adrevolutionaries",
        L"Pneumonoultramicroscopicsilicovolcanoconiosis is a word, and so is "
        L"supercalifragilisticexpialidocious\r\n",
        L"  leading   spaces\u3000and   runs   of   blanks   between  words  ",
        L"\u201cQuoted,\u201d she said \u2014 and then\u2026 nothing at all \u2013 \u00e4u\u00dferst "
        L"\u00fcberraschend. http://example.org/a/b/c",
    };
    const double widths[] = {41, 97.3, 180};
    size_t byAdvances = 0;
    for (const Setting& s : settings) {
        for (const std::wstring& text : texts) {
            for (const double width : widths) {
                for (double height = s.size / 2; height < 40 * s.size; height += s.size / 2) {
                    const std::string what = std::string(s.font ? s.font : "fake") + " " + std::to_string(s.size) +
                                             " width " + std::to_string(width) + " height " +
                                             std::to_string(height) + ": " + Utf8(text);
                    const Fitted quick = Fit(s, text, width, height, 1, true);
                    const Fitted each = Fit(s, text, width, height, 1, false);
                    const Fitted recorded = Fit(s, text, width, height, 0, true);
                    ASSERT_EQ(s.byAdvances, quick.byAdvances) << what;
                    ASSERT_FALSE(each.byAdvances) << what;
                    ASSERT_EQ(each.code, quick.code) << what;
                    ASSERT_EQ(each.chars, quick.chars) << what;
                    ASSERT_EQ(each.baseline, quick.baseline) << what;
                    ASSERT_EQ(each.descent, quick.descent) << what;
                    ASSERT_EQ(each.lineHeight, quick.lineHeight) << what;
                    ASSERT_EQ(recorded.code, quick.code) << what;
                    ASSERT_EQ(recorded.chars, quick.chars) << what;
                    ASSERT_EQ(recorded.baseline, quick.baseline) << what;
                    if (quick.byAdvances) ++byAdvances;
                    if (quick.code == CSimpleBlockParaProcessor::kParagraphDone) break;
                }
            }
        }
    }
    EXPECT_GT(byAdvances, 0u);
}

}  // namespace
