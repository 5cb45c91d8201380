// Text operators in the drawing, text, text-stream and font passes: where
// the text state lives between text objects, TJ numbers, empty shows,
// positioning outside BT ... ET, word spacing by code length, vertical
// writing, the boxes of text objects, and what the text pass hands to the
// distiller.
#include "TextTestSupport.h"

#include "pdf/parser/ContentTextStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using texttest::TextPage;

// The start of the walk of the object's glyphs (user space) and the
// origins of its glyphs.
std::vector<std::pair<double, double>> Origins(CSLText* text)
{
    std::vector<std::pair<double, double>> origins;
    text->Walk(nullptr, [&](SLGlyphInfo& glyph, double, double) {
        origins.emplace_back(glyph.position[0], glyph.position[1]);
    });
    return origins;
}

// The objects that hold glyphs.
std::vector<CSLText*> Shown(const TextPage& page)
{
    std::vector<CSLText*> shown;
    for (auto& [text, state] : page.Texts())
        if (!text->GetStrings().empty())
            shown.push_back(text);
    return shown;
}

struct StateCase {
    const char* what;
    const char* content;
    std::vector<double> scales;  // of the objects that hold glyphs, in order
};

class TextStateCarry : public ::testing::TestWithParam<StateCase> {};

TEST_P(TextStateCarry, HorizontalScaleBelongsToTheTextObject)
{
    const StateCase& c = GetParam();
    TextPage page;
    ASSERT_EQ(page.Run({c.content}, false, texttest::kFonts), 1);
    const std::vector<CSLText*> shown = Shown(page);
    ASSERT_EQ(shown.size(), c.scales.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_DOUBLE_EQ(shown[i]->m_horizontalScale, c.scales[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextStateCarry,
    ::testing::Values(StateCase{"BeforeBT", "50 Tz BT /F1 10 Tf (A) Tj ET", {1.0}},
                      StateCase{"CarriedToLaterBlocks",
                                "BT 50 Tz /F1 10 Tf (A) Tj (B) Tj ET BT (C) Tj ET BT 200 Tz (D) Tj ET",
                                {0.5, 0.5, 0.5, 2.0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TextOperators, ShowsEndTheirObjectAndTJNumbersMoveWhatFollows)
{
    TextPage page;
    // An empty show still ends its object; numbers next to each other add
    // up; a number after the last string moves the next show.
    ASSERT_EQ(page.Run({"BT /F1 10 Tf () Tj [(A) -100 -200 (B)] TJ [(A) -500] TJ (B) Tj ET"}, false,
                       texttest::kFonts),
              1);
    const auto texts = page.Texts();
    // (), TJ, TJ and Tj; the object ET ends holds nothing and is not kept.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_TRUE(texts[0].first->GetStrings().empty());
    const auto& kerned = texts[1].first->GetStrings();
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_EQ(kerned[1].bytes, "B");
    EXPECT_DOUBLE_EQ(kerned[1].adjustment, -300);
    const auto& trailing = texts[2].first->GetStrings();
    ASSERT_EQ(trailing.size(), 2u);
    EXPECT_TRUE(trailing[1].bytes.empty());
    EXPECT_DOUBLE_EQ(trailing[1].adjustment, -500);

    // Each walk continues where the object before it ended: A at 0 with its
    // advance 6.67 and the kerned B 3 further; then A at 6.67 + 6.67 + 3
    // and the B after the trailing number 5 further than A's advance.
    const auto first = Origins(texts[1].first);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(first[0].first, 0, 1e-9);
    EXPECT_NEAR(first[1].first, 6.67 + 3, 1e-9);
    const auto second = Origins(texts[2].first);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].first, 6.67 + 6.67 + 3, 1e-9);
    const auto third = Origins(texts[3].first);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NEAR(third[0].first, second[0].first + 6.67 + 5, 1e-9);
}

TEST(TextOperators, PositioningOutsideTextObjectsKeepsOnlyTheStatePart)
{
    TextPage page;
    ASSERT_EQ(page.Run({"5 6 Td 2 Tc 7 TL 1 Tr 0 -9 TD BT /F1 10 Tf (A) Tj ET"}, false, texttest::kFonts), 1);
    const auto shown = Shown(page);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Origins(shown[0]).front(), std::make_pair(0.0, 0.0));
    EXPECT_DOUBLE_EQ(shown[0]->m_charSpacing, 2);
    EXPECT_DOUBLE_EQ(shown[0]->m_leading, 9);  // TD's leading reaches the state
    EXPECT_EQ(shown[0]->m_renderMode, 1);
}

TEST(TextOperators, WordSpacingGoesToOneByteSpacesOnly)
{
    struct Case {
        const char* content;
        double width;
    } cases[] = {
        // Helvetica's space is 278 units: 2.78 + 5 at size 10.
        {"BT /F1 10 Tf 5 Tw ( ) Tj ET", 7.78},
        // The two-byte code 0x0020 of a composite font takes no word spacing.
        {"BT /C1 10 Tf 5 Tw <0020> Tj ET", 10},
        // Character spacing goes to every glyph; the box ends at the advance
        // without it.
        {"BT /F1 10 Tf 3 Tc (AB) Tj ET", 6.67 + 3 + 6.67},
    };
    for (const Case& c : cases) {
        TextPage page;
        ASSERT_EQ(page.Run({c.content}, false, texttest::kFonts), 1);
        const auto shown = Shown(page);
        ASSERT_EQ(shown.size(), 1u) << c.content;
        double box[4];
        shown[0]->GetBBox(box, nullptr);
        EXPECT_NEAR(box[0], 0, 1e-9) << c.content;
        EXPECT_NEAR(box[2] - box[0], c.width, 1e-9) << c.content;
        EXPECT_GE(box[1], box[3]) << c.content;
    }
}

TEST(TextOperators, VerticalWritingAdvancesDownTheColumn)
{
    TextPage page;
    // 1000-unit vertical advances (down), 2 of character spacing, and a TJ
    // number of 500 that moves the next glyph along the column.
    ASSERT_EQ(page.Run({"BT /V1 10 Tf 2 Tc 1 0 0 1 50 90 Tm [<00410042> 500 <0043>] TJ ET"}, false,
                       texttest::kFonts),
              1);
    const auto shown = Shown(page);
    ASSERT_EQ(shown.size(), 1u);
    const auto origins = Origins(shown[0]);
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_NEAR(origins[1].second - origins[0].second, -10 + 2, 1e-9);
    EXPECT_NEAR(origins[2].second - origins[1].second, -10 + 2 - 5, 1e-9);
    EXPECT_NEAR(origins[2].first, origins[0].first, 1e-9);
}

TEST(TextOperators, TheBoxRunsFromTheFirstOriginToTheLastAdvance)
{
    TextPage page;
    ASSERT_EQ(page.Run({"BT /F1 10 Tf 1 0 0 1 20 30 Tm (AB) Tj ET"}, false, texttest::kFonts), 1);
    const auto texts = page.Texts();
    ASSERT_FALSE(texts.empty());
    double box[4];
    texts[0].first->GetBBox(box, nullptr);
    EXPECT_NEAR(box[0], 20, 1e-9);
    EXPECT_NEAR(box[2], 20 + 13.34, 1e-9);
    // Helvetica's built-in metrics rise 0.729 and fall 0.219 of its size.
    EXPECT_NEAR(box[1], 30 + 7.29, 1e-6);
    EXPECT_NEAR(box[3], 30 - 2.19, 1e-6);
    // A state carries the box into page space; an object without glyphs
    // has a box of zeros.
    CSLState shifted;
    shifted.SetCTM({2, 0, 0, 2, 5, 5});
    CSLText fresh;
    double empty[4] = {1, 1, 1, 1};
    fresh.GetBBox(empty, &shifted);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[2], 0);
}

TEST(TextOperators, TheTextPassHandsCharactersToTheDistiller)
{
    TextPage page;
    CPDFTextDistiller distiller;
    ASSERT_EQ(page.RunPass("3 4 Td BT /F1 10 Tf 1 0 0 1 10 20 Tm (AB) Tj 0 -12 Td [(C) -1000 (D)] TJ ET", texttest::kFonts,
                           CSLContentStream::kModeText, &distiller),
              1);
    EXPECT_EQ(texttest::Characters(distiller), L"ABCD");
    // One line per shown string until the distiller is finished; a line
    // starts at its first origin, its box reaches 0.35 of the size below the
    // baseline, and each character's bound is where its advance ends.
    const auto lines = texttest::Lines(distiller);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0]->Count(), 2);
    // Td before BT moved nothing.
    EXPECT_NEAR(lines[0]->xmin, 10, 1e-9);
    EXPECT_NEAR(lines[0]->ymin, 20 - 3.5, 1e-9);
    EXPECT_NEAR(lines[0]->bounds[0], 16.67, 1e-9);
    EXPECT_NEAR(lines[0]->bounds[1], 16.67 + 6.67, 1e-9);
    EXPECT_NEAR(lines[0]->size, 10, 1e-9);
    // TJ numbers move the position: D lands 10 units past C's advance.
    EXPECT_NEAR(lines[1]->ymin, 8 - 3.5, 1e-9);
    EXPECT_NEAR(lines[2]->xmin, 10 + 7.22 + 10, 1e-9);
}

TEST(TextOperators, TypesettingFontsNarrowFullWidthAdvances)
{
    TextPage page;
    CPDFTextDistiller distiller;
    const std::string fonts =
        "<< /Font << /E << /Type /Font /Subtype /Type0 /BaseFont /ZI-ZU /Encoding /Identity-H /DescendantFonts [<<"
        " /Type /Font /Subtype /CIDFontType2 /BaseFont /ZI-ZU /CIDSystemInfo << /Registry (Adobe) /Ordering"
        " (Identity) /Supplement 0 >> /DW 950 >>] >>"
        " /W << /Type /Font /Subtype /Type0 /BaseFont /Plain /Encoding /Identity-H /DescendantFonts [<<"
        " /Type /Font /Subtype /CIDFontType2 /BaseFont /Plain /CIDSystemInfo << /Registry (Adobe) /Ordering"
        " (Identity) /Supplement 0 >> /DW 950 >>] >> >> >>";
    ASSERT_EQ(page.RunPass("BT /E 10 Tf <B0A1> Tj /W 10 Tf <B0A1> Tj ET", fonts, CSLContentStream::kModeText,
                           &distiller),
              1);
    const auto lines = texttest::Lines(distiller);
    ASSERT_EQ(lines.size(), 2u);
    // An advance within a tenth of the size E becomes 0.15 E + half of it.
    EXPECT_NEAR(lines[0]->bounds[0] - lines[0]->xmin, 0.15 * 10 + 0.5 * 9.5, 1e-9);
    EXPECT_NEAR(lines[1]->bounds[0] - lines[1]->xmin, 9.5, 1e-9);
    // The next run starts where the narrowed advance ended.
    EXPECT_NEAR(lines[1]->xmin, 6.25, 1e-9);
}

TEST(TextOperators, TheTextStreamPassBuildsARunPerString)
{
    TextPage page;
    CContentTextStream stream;
    ASSERT_EQ(page.RunPass("1 0 0 rg BT /F1 10 Tf 2 Tr 1 0 0 1 10 20 Tm (AB) Tj ET", texttest::kFonts,
                           CSLContentStream::kModeTextStream, nullptr, &stream),
              1);
    const SLTextRunNode* node = stream.GetHead();
    ASSERT_NE(node, nullptr);
    const SLTextRun& run = node->run;
    EXPECT_EQ(run.text, L"AB");
    EXPECT_EQ(run.baseFont, L"Helvetica");
    EXPECT_EQ(run.fillColor, 255);
    EXPECT_EQ(run.renderMode, 2);
    EXPECT_DOUBLE_EQ(run.fontSize, 10);
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_EQ(run.glyphs[1].width, 667);
    EXPECT_NEAR(run.glyphs[1].origin[0], 16.67, 1e-9);
    EXPECT_NEAR(run.box[0], 10, 1e-9);
    EXPECT_NEAR(run.box[2], 23.34, 1e-9);
    EXPECT_EQ(node->next, nullptr);
}

TEST(TextOperators, TheTextStreamBoxesHoldWhatTheEngineDraws)
{
    // The descriptor claims an ascent of a tenth of an em: the cell alone
    // would end far below the top of "H", which the engine's outline gives.
    TextPage page;
    ASSERT_TRUE(page.EmbedDejaVu());
    const std::string fonts =
        "<< /Font << /D1 << /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FontDescriptor << /Type"
        " /FontDescriptor /FontName /DejaVuSans /Flags 32 /Ascent 100 /Descent -10 /FontFile2 90 0 R >> >>"
        " /F1 << /Type /Font /Subtype /Type1 /BaseFont /Unknown /FontDescriptor << /Type /FontDescriptor /FontName"
        " /Unknown /Flags 32 /Ascent 100 /Descent -10 >> >> >> >>";
    CContentTextStream stream;
    ASSERT_EQ(page.RunPass("BT /D1 10 Tf 1 0 0 1 10 20 Tm (H) Tj /F1 10 Tf (H) Tj ET", fonts,
                           CSLContentStream::kModeTextStream, nullptr, &stream),
              1);
    const SLTextRunNode* node = stream.GetHead();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->run.glyphs.size(), 1u);
    const double* box = node->run.glyphs[0].box;
    // DejaVu Sans's "H" stands 0.729 em tall.
    EXPECT_NEAR(box[3], 20 + 7.29, 0.05);
    EXPECT_NEAR(box[1], 20 - 0.1, 1e-9);
    EXPECT_GE(node->run.box[3], box[3]);
    // A font the engine has no face for keeps the cell.
    ASSERT_NE(node->next, nullptr);
    ASSERT_EQ(node->next->run.glyphs.size(), 1u);
    EXPECT_NEAR(node->next->run.glyphs[0].box[3], 21, 1e-9);

    // A Type 3 glyph with a procedure spans the font's box through the font
    // matrix; one without a procedure draws nothing and keeps its cell.
    TextPage type3;
    const std::string type3Fonts =
        "<< /Font << /T3 << /Type /Font /Subtype /Type3 /FontBBox [0 -500 1000 1500] /FontMatrix [0.001 0 0 0.001 0"
        " 0] /CharProcs << /a 91 0 R >> /Encoding << /Differences [65 /a /b] >> /FirstChar 65 /LastChar 66"
        " /Widths [1000 1000] >> >> >>";
    type3.Book().Define(91, type3.Book().Stream("<< >>", "1000 0 d0 0 0 1000 600 re f"));
    CContentTextStream glyphs;
    ASSERT_EQ(type3.RunPass("BT /T3 10 Tf 1 0 0 1 10 20 Tm (AB) Tj ET", type3Fonts, CSLContentStream::kModeTextStream,
                            nullptr, &glyphs),
              1);
    ASSERT_NE(glyphs.GetHead(), nullptr);
    const SLTextRun& run = glyphs.GetHead()->run;
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_NEAR(run.glyphs[0].box[1], 15, 1e-9);
    EXPECT_NEAR(run.glyphs[0].box[3], 35, 1e-9);
    EXPECT_LT(run.glyphs[1].box[3], 30);
    EXPECT_GT(run.glyphs[1].box[1], 16);
}

// Form 80 (moved by 20, 30) shows B, places itself (skipped: it is being
// read) and form 81, which has no Resources and shows C with the font of
// the scope around it.
constexpr const char* kFormResources =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /Fm 80 0 R >> >>";

void DefineTextForms(TextPage& page)
{
    page.Book().Define(
        80, page.Book().Stream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 20 30] /Resources"
                               " << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
                               " /XObject << /Fm 80 0 R /In 81 0 R >> >> >>",
                               "BT /F1 10 Tf 1 0 0 1 5 5 Tm (B) Tj ET /Fm Do /In Do"));
    page.Book().Define(81, page.Book().Stream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] >>",
                                              "BT /F1 10 Tf (C) Tj ET"));
}

TEST(TextOperators, TheTextPassesReadTheTextOfEveryPlacedForm)
{
    TextPage page;
    DefineTextForms(page);
    CPDFTextDistiller distiller;
    ASSERT_EQ(page.RunPass("BT /F1 10 Tf (A) Tj ET /Fm Do 1 0 0 1 0 -20 cm /Fm Do", kFormResources,
                           CSLContentStream::kModeText, &distiller),
              1);
    EXPECT_EQ(texttest::Characters(distiller), L"ABCBC");
    const auto lines = texttest::Lines(distiller);
    ASSERT_EQ(lines.size(), 5u);
    // Placed through the form's matrix and, the second time, the page's cm.
    EXPECT_NEAR(lines[1]->xmin, 25, 1e-9);
    EXPECT_NEAR(lines[1]->ymin, 35 - 3.5, 1e-9);
    EXPECT_NEAR(lines[2]->xmin, 20, 1e-9);
    EXPECT_NEAR(lines[3]->ymin, 15 - 3.5, 1e-9);

    TextPage again;
    DefineTextForms(again);
    CContentTextStream stream;
    ASSERT_EQ(again.RunPass("BT /F1 10 Tf (A) Tj ET /Fm Do", kFormResources, CSLContentStream::kModeTextStream,
                            nullptr, &stream),
              1);
    std::wstring texts;
    for (const SLTextRunNode* node = stream.GetHead(); node; node = node->next)
        texts += node->run.text.value_or(L"?");
    EXPECT_EQ(texts, L"ABC");
}

TEST(TextOperators, TheFontPassListsEachFontOnce)
{
    TextPage page;
    ASSERT_EQ(page.RunPass("BT /F1 10 Tf (A) Tj /C1 5 Tf /F1 12 Tf ET /Missing 3 Tf", texttest::kFonts,
                           CSLContentStream::kModeFonts),
              1);
    ASSERT_EQ(page.Cache().GetFontRecords().size(), 2u);
    EXPECT_EQ(page.Cache().GetFontRecords()[0].name, L"Helvetica");
    EXPECT_EQ(page.Cache().GetFontRecords()[1].name, L"Wide");
    EXPECT_EQ(page.Cache().GetNewFontRecords().size(), 2u);
    EXPECT_TRUE(page.Cache().GetNewFontRecords().empty());
}

}  // namespace
