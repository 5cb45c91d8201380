#include "reflow/CombineLinesLayouter.h"
#include "reflow/InlineGroupLayouter.h"

#include "GroupTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reflowtest::GroupFontEngine;
using reflowtest::kPlainFont;
using reflowtest::kVerticalFont;
using reflowtest::ObjectRun;
using reflowtest::TextRun;

std::vector<double> Positions(const std::vector<LayoutGlyph>& glyphs) {
    std::vector<double> xs;
    for (const LayoutGlyph& glyph : glyphs) xs.push_back(glyph.x);
    return xs;
}

// Compared separately from the positions because kerning and the Han-Latin space move a glyph's x
// while the advance of the glyph before it stays as it was.
std::vector<double> Advances(const std::vector<LayoutGlyph>& glyphs) {
    std::vector<double> advances;
    for (const LayoutGlyph& glyph : glyphs) advances.push_back(glyph.advance);
    return advances;
}

// Compares with a tolerance because some expected positions are not exact in binary, such as 10 +
// 20.0 / 3 or the kerned 8.6.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                const std::string& why) {
    // The size check guards the indexing below. A fatal assertion leaves only this helper, so the
    // calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << why;
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << why << " [" << i << "]";
}

// Holds one layouter for a whole test, so flags, orientation and the run vectors persist from one
// case to the next until they are set again.
class InlineGroup : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(reflowtest::kGroupTestsUnderCLocale);
        m_layouter.SetFontEngine(&m_fonts.decorator);
    }
    // Turns both the font engine and the layouter, and is called before the first line is laid
    // out.
    void SetVertical() {
        m_fonts.SetVertical(true);
        m_layouter.SetOrientation(kWritingVertical);
    }
    // A ruby piece over the runs kept in m_base and m_annotation.
    MPBlockElement Ruby(int32_t alignment, int32_t under) {
        MPBlockElement piece;
        piece.type = kContentRuby;
        // The piece only borrows the runs. Assigning to m_base or m_annotation afterwards can
        // leave these pointers dangling or the counts stale, so the tests fill both vectors first
        // and build a new piece after each change.
        piece.rubyBaseRuns = m_base.data();
        piece.rubyBaseCount = static_cast<int32_t>(m_base.size());
        piece.rubyTextRuns = m_annotation.data();
        piece.rubyTextCount = static_cast<int32_t>(m_annotation.size());
        piece.rubyAlignment = alignment;
        piece.rubyPosition = under;
        return piece;
    }
    // One line of runs; its glyphs.
    std::vector<LayoutGlyph> Line(std::vector<MPLayoutRun> runs, double* extent = nullptr) {
        double length = 0;
        double height = 0;
        // This has to be a non-fatal check: a fatal one returns without a value, which a function
        // returning a vector cannot do.
        EXPECT_EQ(m_layouter.LayoutHorizontalInVertical(runs.data(), static_cast<int32_t>(runs.size()),
                                                        &length, &height),
                  kGroupLayoutDone);
        if (extent) *extent = length;
        // Returned by value, so a test can keep these glyphs while it lays out another line. A
        // plain line is read through the same getter as a ruby base.
        return m_layouter.GetBaseGlyphs();
    }

    // Declared before the layouter, which is given the address of its decorator; members are
    // destroyed in reverse order, so the engine outlives the layouter.
    GroupFontEngine m_fonts;
    CInlineGroupLayouter m_layouter;
    std::vector<MPLayoutRun> m_base;
    std::vector<MPLayoutRun> m_annotation;
};

// The slack is 60 - 40 = 20. Centring moves the base by 10. Spreading letters divides the slack
// over the three gaps, so glyph i moves by i * 20 / 3. Spreading space gives each of the four
// glyphs a share of 5, with half of it in front: 2.5, then 10 + 7.5, 20 + 12.5 and 30 + 17.5.
TEST_F(InlineGroup, RubyAlignsTheShorterLine) {
    m_base = {TextRun(L"中国中国")};            // 40 long
    m_annotation = {TextRun(L"aaaaaaaaaaaa")};  // 60 long: the base moves by up to 20
    struct Case {
        int32_t alignment;
        std::vector<double> base;
        const char* why;
    } cases[] = {
        {kRubyCentre, {10, 20, 30, 40}, "centre"},
        {kRubyStart, {0, 10, 20, 30}, "start"},
        {kRubyEnd, {20, 30, 40, 50}, "end"},
        {kRubyDistributeLetters, {0, 10 + 20.0 / 3, 20 + 40.0 / 3, 50},
         "letters: the first stays, the last ends at the annotation's end, equal steps"},
        {kRubyDistributeSpace, {2.5, 17.5, 32.5, 47.5}, "space: half a share before the first"},
        {7, {0, 10, 20, 30}, "an alignment without a meaning moves nothing"},
    };
    for (const Case& c : cases) {
        MPBlockElement piece = Ruby(c.alignment, 0);
        // Starts with impossible values, so the checks on X1 and Y1 pass only if the layouter
        // writes them.
        __MP_BOX box = {-1, -1, -1, -1};
        ASSERT_EQ(m_layouter.LayoutRuby(&piece, &box, false), kGroupLayoutDone);
        ExpectNear(Positions(m_layouter.GetBaseGlyphs()), c.base, c.why);
        ExpectNear(Positions(m_layouter.GetAnnotationGlyphs()),
                   {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}, "the longer line stays");
        EXPECT_DOUBLE_EQ(box.X1, 60);
        // The annotation's baseline is at 10; its descent 2 and the base's 10 lead to 22.
        EXPECT_DOUBLE_EQ(box.Y1, 24) << "second baseline 22 plus the descent 2";
        EXPECT_DOUBLE_EQ(piece.box.X1, 60) << "the piece gets the box too";
    }

    // Same runs as above, where end alignment moved the base by 20. With the last argument true
    // the glyphs keep their unaligned places.
    MPBlockElement measured = Ruby(kRubyEnd, 0);
    __MP_BOX box;
    ASSERT_EQ(m_layouter.LayoutRuby(&measured, &box, true), kGroupLayoutDone);
    ExpectNear(Positions(m_layouter.GetBaseGlyphs()), {0, 10, 20, 30},
               "while measuring, nothing is aligned");

    // Now the base is 60 long and the annotation 20, so centring moves the annotation by half of
    // 40.
    m_base = {TextRun(L"中国中国中国")};
    m_annotation = {TextRun(L"aaaa")};
    MPBlockElement wideBase = Ruby(kRubyCentre, 0);
    ASSERT_EQ(m_layouter.LayoutRuby(&wideBase, &box, false), kGroupLayoutDone);
    ExpectNear(Positions(m_layouter.GetAnnotationGlyphs()), {20, 25, 30, 35},
               "a wider base moves the annotation");
    ExpectNear(Positions(m_layouter.GetBaseGlyphs()), {0, 10, 20, 30, 40, 50}, "the base stays");

    // The annotation is still 20 long, which leaves a slack of 10 around one glyph. There is no
    // gap between letters to divide it over, so both spreading modes must end at 5.
    m_base = {TextRun(L"中")};
    for (int32_t alignment : {kRubyDistributeLetters, kRubyDistributeSpace}) {
        MPBlockElement single = Ruby(alignment, 0);
        ASSERT_EQ(m_layouter.LayoutRuby(&single, &box, false), kGroupLayoutDone);
        ExpectNear(Positions(m_layouter.GetBaseGlyphs()), {5}, "a single glyph is centred");
    }
}

// The flag only swaps which line is on top. Each baseline is the bottom of the line above plus the
// line's own height less its descent, 5 for the small annotation and 10 for the base, so the box
// is 18 high either way: 16 + 2 or 17 + 1.
TEST_F(InlineGroup, RubyUnderFlagStacksTheLines) {
    m_base = {TextRun(L"中国")};
    m_annotation = {TextRun(L"aaaa", 5)};  // ascent 4, descent -1, line height 6
    __MP_BOX box;

    MPBlockElement over = Ruby(kRubyStart, 0);
    ASSERT_EQ(m_layouter.LayoutRuby(&over, &box, false), kGroupLayoutDone);
    EXPECT_DOUBLE_EQ(m_layouter.GetAnnotationGlyphs()[0].y, 5) << "the annotation is on top";
    EXPECT_DOUBLE_EQ(m_layouter.GetBaseGlyphs()[0].y, 16) << "5 + its descent 1 + the base's 10";
    EXPECT_DOUBLE_EQ(m_layouter.GetBaseBaseline(), 16);
    EXPECT_DOUBLE_EQ(box.Y1, 18);

    MPBlockElement under = Ruby(kRubyStart, 1);
    ASSERT_EQ(m_layouter.LayoutRuby(&under, &box, false), kGroupLayoutDone);
    EXPECT_DOUBLE_EQ(m_layouter.GetBaseGlyphs()[0].y, 10) << "the base is on top";
    EXPECT_DOUBLE_EQ(m_layouter.GetAnnotationGlyphs()[0].y, 17) << "10 + the base's descent 2 + 5";
    // The base's baseline follows the base, not the first line: 16 with the annotation on top, 10
    // here.
    EXPECT_DOUBLE_EQ(m_layouter.GetBaseBaseline(), 10);
    EXPECT_DOUBLE_EQ(m_layouter.GetBaseTextLineHeight(), 12);
    // Descents are signed, negative below the baseline, so stacking has to subtract them.
    EXPECT_DOUBLE_EQ(m_layouter.GetBaseTextDescent(), -2);
    EXPECT_DOUBLE_EQ(box.Y1, 18);
}

// Each case lists the runs of one line. Compression shortens a mark's advance and so pulls the
// next glyph in, while the quarter em between Han and Latin (2.5 at size 10) shows only in the
// next position. Kerning works the same way: V stands at 5 - 1 = 4 and the last letter at 4 + 5 -
// 0.4 = 8.6.
TEST_F(InlineGroup, PlacementRulesWithinOneRun) {
    const int32_t compress = kVeskFlagCompressPunctuation;
    const int32_t space = kVeskFlagHanLatinSpace;
    struct Case {
        int32_t flags;
        std::vector<const wchar_t*> runs;
        std::vector<double> positions;
        std::vector<double> advances;
        const char* why;
    } cases[] = {
        {compress, {L"。）"}, {0, 5}, {5, 10}, "ink narrower than half: the mark keeps half"},
        {compress, {L"、）"}, {0, 8}, {8, 10}, "ink wider than half: the mark keeps its ink"},
        {compress, {L"（《"}, {0, 10}, {10, 5}, "opening after opening: max(ink 4, half 5)"},
        {compress, {L"（。"}, {0, 10}, {10, 10}, "after an opening mark nothing is compressed"},
        {compress, {L"。。。"}, {0, 5, 10}, {5, 5, 10}, "each mark gives room once"},
        {0, {L"。）"}, {0, 10}, {10, 10}, "compression off"},
        {compress, {L"。", L"）"}, {0, 10}, {10, 10}, "not across runs"},
        {space, {L"中a"}, {0, 12.5}, {12.5, 5}, "Latin after Han: a quarter em"},
        {space, {L"a中"}, {0, 7.5}, {7.5, 10}, "Han after Latin"},
        {space, {L"1中"}, {0, 7.5}, {7.5, 10}, "digits count as Latin"},
        {space, {L"中", L"a"}, {0, 10}, {10, 5}, "not across runs"},
        {space | compress, {L"中。）a"}, {0, 10, 15, 25}, {10, 5, 10, 5},
         "marks are neither Han nor Latin"},
        {0, {L"AVa"}, {0, 4, 8.6}, {5, 5, 5},
         "kerning pairs A V (-1) and V a (-0.4) move the pen, not the advances"},
        {0, {L"A", L"V"}, {0, 5}, {5, 5}, "no kerning across runs"},
        {0, {L"a\ta"}, {0, 5, 5}, {5, 0, 5}, "a tab takes no room"},
    };
    for (const Case& c : cases) {
        // Set for every case, zero included, because the layouter would otherwise keep the flags
        // of the case before.
        m_layouter.SetLayoutFlags(c.flags);
        std::vector<MPLayoutRun> runs;
        for (const wchar_t* text : c.runs) runs.push_back(TextRun(text));
        std::vector<LayoutGlyph> glyphs = Line(runs);
        ExpectNear(Positions(glyphs), c.positions, c.why);
        ExpectNear(Advances(glyphs), c.advances, c.why);
    }

    m_layouter.SetLayoutFlags(compress);
    // The first mark is compressed because another mark follows it, the last because an opening
    // mark precedes it; the middle one keeps its full width. In the record -1 marks a compressed
    // glyph and 0 an untouched one.
    std::vector<LayoutGlyph> glyphs = Line({TextRun(L"。（《")});
    EXPECT_EQ(glyphs[0].compressedWidth, -1);
    EXPECT_EQ(glyphs[0].naturalWidth, 10) << "the compressed mark keeps its advance";
    EXPECT_EQ(glyphs[1].compressedWidth, 0);
    EXPECT_EQ(glyphs[2].compressedWidth, -1) << "an opening mark after an opening mark";
    EXPECT_DOUBLE_EQ(glyphs[2].metrics.width, 4) << "a compressed glyph is measured";
}

// The scale is scriptSize over the font size, 5 / 10 = 0.5. It halves the placement, giving two
// ideographs an extent of 10, while the font fields of the record still hold the unscaled size,
// height, ascent and descent.
TEST_F(InlineGroup, ScaledRunAndGlyphRecord) {
    MPLayoutRun scaled = TextRun(L"中中");
    scaled.superscript = 1;
    scaled.scriptSize = 5;
    double extent = 0;
    std::vector<LayoutGlyph> glyphs = Line({scaled}, &extent);
    ExpectNear(Positions(glyphs), {0, 5}, "half size across");
    EXPECT_DOUBLE_EQ(extent, 10);
    const LayoutGlyph& glyph = glyphs[0];
    EXPECT_EQ(glyph.character, 0x4E2D);
    EXPECT_EQ(glyph.wide, 1);
    EXPECT_EQ(glyph.visible, 1);
    EXPECT_EQ(glyph.justificationPoint, 1);
    EXPECT_EQ(glyph.elementType, kElementText);
    EXPECT_DOUBLE_EQ(glyph.scriptScale, 0.5);
    EXPECT_EQ(glyph.superscript, 1);
    EXPECT_DOUBLE_EQ(glyph.fontSize, 10);
    EXPECT_DOUBLE_EQ(glyph.fontHeight, 12);
    EXPECT_DOUBLE_EQ(glyph.fontAscent, 8);
    EXPECT_DOUBLE_EQ(glyph.fontDescent, -2);
    EXPECT_DOUBLE_EQ(glyph.y, 10) << "on the first baseline";
}

// An upright glyph advances by 11 down the column, a turned one by its horizontal 10, so the
// advance also shows which way a mark was set. The substitute character appears only where the
// font has no vertical form for the quotation mark.
TEST_F(InlineGroup, VerticalFormsAndSidewaysMarks) {
    SetVertical();
    struct Case {
        const std::wstring* font;
        wchar_t in;
        wchar_t out;
        int32_t sideways;
        double advance;
        const char* why;
    } cases[] = {
        {&kPlainFont, 0x201C, 0x300E, 1, 10, "“ without a vertical form is set as 『, turned"},
        {&kVerticalFont, 0x201C, 0x201C, 0, 11, "with one it stays, upright"},
        {&kVerticalFont, 0x2014, 0x2014, 1, 10, "— without a vertical form is turned"},
        {&kVerticalFont, 0x300A, 0x300A, 1, 10, "《 likewise"},
        {&kVerticalFont, 0xFF08, 0xFF08, 0, 11, "（ has a vertical form: upright"},
        {&kVerticalFont, 0x4E2D, 0x4E2D, 0, 11, "an ideograph stands upright"},
    };
    for (const Case& c : cases) {
        const wchar_t text[] = {c.in, 0};
        std::vector<LayoutGlyph> glyphs = Line({TextRun(text, 10, *c.font)});
        ASSERT_EQ(glyphs.size(), 1u) << c.why;
        EXPECT_EQ(glyphs[0].character, c.out) << c.why;
        EXPECT_EQ(glyphs[0].sideways, c.sideways) << c.why;
        EXPECT_DOUBLE_EQ(glyphs[0].advance, c.advance) << c.why;
    }
    // A wide character records the vertical form it is drawn with.
    std::vector<LayoutGlyph> glyphs = Line({TextRun(L"「", 10, kVerticalFont)});
    EXPECT_EQ(glyphs[0].verticalGlyph, 14);

    // A turned mark after a compressed one: 。 (advance 11 down the column,
    // ink 4) keeps half, 《 stays turned with its horizontal advance.
    m_layouter.SetLayoutFlags(kVeskFlagCompressPunctuation);
    // Half of the vertical advance is 11 / 2 = 5.5, more than the ink of 4, so 5.5 is kept and the
    // turned mark starts there.
    glyphs = Line({TextRun(L"。《", 10, kVerticalFont)});
    ExpectNear(Positions(glyphs), {0, 5.5}, "vertical compression");
    ExpectNear(Advances(glyphs), {5.5, 10}, "vertical compression");
    EXPECT_EQ(glyphs[0].sideways, 0);
    EXPECT_EQ(glyphs[1].sideways, 1);
}

// The object's advance is 2 + 30 + 3 for margins and width plus a space of 5, in all 40. Half of
// that space goes in front, which puts the box at 2 + 2.5. The text after it starts at 40 and
// shares the raised baseline.
TEST_F(InlineGroup, InlineObjectsRaiseTheLine) {
    // Height 50 with its baseline at 800 per mille: 40 above the baseline.
    double extent = 0;
    std::vector<LayoutGlyph> glyphs =
        Line({ObjectRun(30, 50, {2, 3, 5, 1}, 0, 800), TextRun(L"中")}, &extent);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_DOUBLE_EQ(m_layouter.GetLastBaseline(), 45) << "40 plus its top margin 5";
    const LayoutGlyph& object = glyphs[0];
    EXPECT_EQ(object.elementType, kElementImage);
    EXPECT_DOUBLE_EQ(object.box.X0, 4.5) << "left margin 2 and half a space";
    EXPECT_DOUBLE_EQ(object.box.X1, 34.5);
    EXPECT_DOUBLE_EQ(object.box.Y0, 5);
    EXPECT_DOUBLE_EQ(object.box.Y1, 55);
    EXPECT_DOUBLE_EQ(object.x, 4.5);
    EXPECT_DOUBLE_EQ(object.advance, 40) << "margins, width and a space";
    EXPECT_DOUBLE_EQ(object.scriptScale, 0.583);
    EXPECT_DOUBLE_EQ(glyphs[1].x, 40);
    EXPECT_DOUBLE_EQ(glyphs[1].y, 45);
    EXPECT_DOUBLE_EQ(extent, 50);

    // Centred on the text line: a 30 high object lifts the baseline to 19.
    glyphs = Line({ObjectRun(20, 30, {0, 0, 0, 0}, 1, 1000), TextRun(L"中")});
    // The object and the 12 high text line share their middle, so the text moves down by (30 - 12)
    // / 2 = 9 and its baseline from 10 to 19.
    EXPECT_DOUBLE_EQ(m_layouter.GetLastBaseline(), 19);
    EXPECT_DOUBLE_EQ(glyphs[0].box.Y0, 0);
    EXPECT_DOUBLE_EQ(glyphs[0].box.Y1, 30);
}

// Failures come back as result codes: a piece of another type or a null piece is the wrong kind,
// and a run whose font cannot be selected gives no font.
TEST_F(InlineGroup, WrongKindsAndFonts) {
    MPBlockElement piece = Ruby(0, 0);
    piece.type = kContentHorizontalInVertical;
    __MP_BOX box;
    EXPECT_EQ(m_layouter.LayoutRuby(&piece, &box, false), kGroupLayoutWrongKind);
    EXPECT_EQ(m_layouter.LayoutRuby(nullptr, &box, false), kGroupLayoutWrongKind);

    MPLayoutRun unknownKind = TextRun(L"中");
    unknownKind.fontKind = 9;
    MPLayoutRun byName = TextRun(L"中");
    byName.fontKind = kFontByName;  // the library's own engine selects by file only
    const std::wstring missing = L"/nonexistent/font.ttf";
    MPLayoutRun missingFile = TextRun(L"中", 10, missing);
    for (const MPLayoutRun& run : {unknownKind, byName, missingFile}) {
        // The bad run comes second, so a usable first run must not hide the failure. The same run
        // is then laid out alone to check the plain line path.
        m_base = {TextRun(L"中"), run};
        m_annotation = {TextRun(L"a")};
        MPBlockElement ruby = Ruby(0, 1);
        EXPECT_EQ(m_layouter.LayoutRuby(&ruby, &box, false), kGroupLayoutNoFont);
        double extent = 0;
        double height = 0;
        EXPECT_EQ(m_layouter.LayoutHorizontalInVertical(&run, 1, &extent, &height), kGroupLayoutNoFont);
    }
    // Starts at -1 so that the zero below must have been written by the call. A null run pointer
    // is accepted here together with a count of 0.
    double extent = -1;
    double height = -1;
    EXPECT_EQ(m_layouter.LayoutHorizontalInVertical(nullptr, 0, &extent, &height), kGroupLayoutDone);
    EXPECT_EQ(extent, 0) << "no runs: an empty line";
}

// Both layouters start the processor's engine again when they get it; the
// engine keeps its library and the faces it has open.
TEST(GroupLayouterEngine, SetFontEngineKeepsTheEnginesFaces) {
    ASSERT_TRUE(reflowtest::kGroupTestsUnderCLocale);
    GroupFontEngine fonts;
    // Opens and selects a face before any layouter sees the engine, so there is something to lose
    // when the engine is started again.
    ASSERT_EQ(fonts.decorator.SelectFontFile(kPlainFont.c_str(), 10), 1);
    CInlineGroupLayouter inlineGroups;
    CCombineLinesLayouter combined;
    inlineGroups.SetFontEngine(&fonts.decorator);
    combined.SetFontEngine(&fonts.decorator);
    // Handing the engine over a second time, after the other layouter has had it, must neither
    // close the face nor open another one.
    inlineGroups.SetFontEngine(&fonts.decorator);
    EXPECT_EQ(fonts.engine->GetOpenFaceCount(), 1u);
    EXPECT_DOUBLE_EQ(fonts.decorator.GetCharAdvance(0x4E2D), 10) << "the selected face still works";
}

}  // namespace
