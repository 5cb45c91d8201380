// Drawing text objects: glyph images, outlines for stroked, coloured or
// clipping text, greeked boxes, one-bit glyphs, clips gathered over a
// block, and Type 3 glyph procedures interpreted once per font and code
// without re-entering their own font.
#include "TextTestSupport.h"

#include "pdf/content/SLGraphicsGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using texttest::GlyphOutput;
using texttest::TextPage;

struct DrawCase {
    const char* name;
    const char* content;
    int32_t flags;
    double scale;
    int32_t direct;
    // What the log must hold.
    int glyphs;
    int masks;
    int fills;
    int strokes;
    int clips;
    const char* firstMask;  // "" when not checked
};

class TextDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(TextDrawing, EachGlyphTakesItsWay)
{
    const DrawCase& c = GetParam();
    TextPage page;
    if (!page.EmbedDejaVu())
        GTEST_SKIP() << texttest::kDejaVuSans << " is missing (fonts-dejavu-core)";
    ASSERT_EQ(page.Run({c.content}, false, texttest::kEmbeddedFonts), 1);
    GlyphOutput output;
    page.DrawDown(&output, c.flags, c.scale, c.direct);
    EXPECT_EQ(output.Count("glyph"), c.glyphs) << c.name;
    EXPECT_EQ(output.Count("mask"), c.masks) << c.name;
    EXPECT_EQ(output.Count("fill"), c.fills) << c.name;
    EXPECT_EQ(output.Count("stroke"), c.strokes) << c.name;
    EXPECT_EQ(output.Count("clip"), c.clips) << c.name;
    if (*c.firstMask) {
        EXPECT_EQ(output.First("mask"), c.firstMask) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextDrawing,
    ::testing::Values(
        DrawCase{"BlackAsImages", "BT /D1 20 Tf 10 50 Td (Ab) Tj ET", 4, 1, 0, 2, 0, 0, 0, 0, ""},
        // With the direct switch, black without a request stays as images and
        // any other colour is filled from outlines.
        DrawCase{"BlackDirect", "BT /D1 20 Tf 10 50 Td (Ab) Tj ET", 4, 1, 1, 2, 0, 0, 0, 0, ""},
        DrawCase{"ColouredDirect", "0 0 1 rg BT /D1 20 Tf 10 50 Td (Ab) Tj ET", 4, 1, 1, 0, 0, 2, 0, 0, ""},
        // The engine's glyph images paint opaque: text with an alpha below 1
        // is filled from its outlines, which take it.
        DrawCase{"HalfAlpha", "/Half gs BT /D1 20 Tf 10 50 Td (Ab) Tj ET", 4, 1, 0, 0, 0, 2, 0, 0, ""},
        DrawCase{"Stroked", "BT /D1 20 Tf 1 Tr 10 50 Td (Ab) Tj ET", 4, 1, 0, 0, 0, 0, 2, 0, ""},
        DrawCase{"FilledAndStroked", "BT /D1 20 Tf 2 Tr 10 50 Td (A) Tj ET", 4, 1, 0, 0, 0, 1, 1, 0, ""},
        DrawCase{"Invisible", "BT /D1 20 Tf 3 Tr 10 50 Td (Ab) Tj ET", 4, 1, 0, 0, 0, 0, 0, 0, ""},
        // Turned, skewed and mirrored text in a plain colour is drawn as the
        // coverage of its outlines, kept by the engine; unsmoothed, one-bit or
        // larger than the kept masks go, it is filled from its outlines.
        DrawCase{"Turned", "BT /D1 20 Tf 0 1 -1 0 50 50 Tm (Ab) Tj ET", 4, 1, 0, 2, 0, 0, 0, 0, ""},
        DrawCase{"Skewed", "BT /D1 20 Tf 1 0 0.3 1 10 50 Tm (Ab) Tj ET", 4, 1, 0, 2, 0, 0, 0, 0, ""},
        DrawCase{"Mirrored", "BT /D1 20 Tf -1 0 0 1 60 50 Tm (Ab) Tj ET", 4, 1, 0, 2, 0, 0, 0, 0, ""},
        DrawCase{"TurnedUnsmoothed", "BT /D1 20 Tf 0 1 -1 0 50 50 Tm (Ab) Tj ET", 0, 1, 0, 0, 0, 2, 0, 0, ""},
        DrawCase{"TurnedOneBit", "BT /D1 20 Tf 0 1 -1 0 50 50 Tm (Ab) Tj ET", 8, 1, 0, 0, 0, 2, 0, 0, ""},
        DrawCase{"TurnedHuge", "BT /D1 2000 Tf 0 1 -1 0 50 50 Tm (A) Tj ET", 4, 1, 0, 0, 0, 1, 0, 0, ""},
        // Two shows in clip mode: both outlines go into one clip, applied once.
        DrawCase{"ClipOverTwoShows", "BT /D1 20 Tf 7 Tr 10 50 Td (A) Tj (b) Tj ET", 4, 1, 0, 0, 0, 0, 0, 1, ""},
        DrawCase{"FillAndClip", "BT /D1 20 Tf 4 Tr 10 50 Td (A) Tj ET", 4, 1, 0, 0, 0, 1, 0, 1, ""},
        // The last object of the block is invisible: the clip is not applied.
        DrawCase{"InvisibleLastObject", "BT /D1 20 Tf 7 Tr 10 50 Td (A) Tj 3 Tr (b) Tj ET", 4, 1, 0, 0, 0, 0, 0,
                 0, ""},
        DrawCase{"ClipWithoutGlyphs", "BT /D1 20 Tf 7 Tr ET", 4, 1, 0, 0, 0, 0, 0, 0, ""},
        // Glyphs under 4 device units in width plus height are greeked: a
        // box of 0xA0 rows in the colour lightened by 50 a channel.
        DrawCase{"Greeked", "0.4 0 0 rg BT /D1 1.5 Tf 10 50 Td (A) Tj ET", 4, 1, 0, 0, 1, 0, 0, 0,
                 "mask 983232 b8074a 1x-1 a0"},
        // With one-bit drawing the engine's bitmap is used at every size.
        DrawCase{"OneBitSmall", "BT /D1 1.5 Tf 10 50 Td (A) Tj ET", 8, 1, 0, 0, 1, 0, 0, 0, ""},
        DrawCase{"OneBitLarge", "BT /D1 20 Tf 10 50 Td (Ab) Tj ET", 8, 1, 0, 0, 2, 0, 0, 0, ""},
        // Glyphs wholly outside the view cost nothing.
        DrawCase{"OutsideTheView", "BT /D1 20 Tf 500 50 Td (Ab) Tj ET", 4, 1, 0, 0, 0, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextDrawing, AClipPendingAtTheEndOfTheContentIsApplied)
{
    TextPage page;
    if (!page.EmbedDejaVu())
        GTEST_SKIP() << texttest::kDejaVuSans << " is missing";
    // No ET: the block ends with the content.
    ASSERT_EQ(page.Run({"BT /D1 20 Tf 7 Tr 10 50 Td (A) Tj"}, false, texttest::kEmbeddedFonts), 1);
    GlyphOutput output;
    page.DrawDown(&output, 4);
    EXPECT_EQ(output.Count("clip"), 1);
    // Drawn again, the same clip once more.
    GlyphOutput again;
    page.DrawDown(&again, 4);
    EXPECT_EQ(again.Count("clip"), 1);
}

// Type 3 fonts: T1 draws a square for "a" (d1, takes the text colour), R1
// is indirect (object 70) and its "a" shows text in R1 again before its
// square, D1 and D2 are direct dictionaries whose "a" differ.
constexpr const char* kType3Fonts =
    "<< /Font << /T1 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
    " /CharProcs << /a 71 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [1000] >>"
    " /R1 70 0 R"
    " /D1 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
    " /CharProcs << /a 73 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [1000] >>"
    " /D2 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
    " /CharProcs << /a 74 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [1000] >>"
    " >> >>";

class Type3Page : public TextPage {
public:
    Type3Page()
    {
        Book().Define(70, Book().Parse("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 "
                                       "0 0.001 0 0] /CharProcs << /a 72 0 R >> /Encoding << /Differences [65 /a] >> "
                                       "/FirstChar 65 /LastChar 65 /Widths [1000] /Resources << /Font << /R1 70 0 R >> "
                                       ">> >>"));
        Book().Define(71, Book().Stream("<< >>", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"));
        Book().Define(72, Book().Stream("<< >>", "1000 0 d0 BT /R1 1 Tf (A) Tj ET 0 0 500 500 re f"));
        Book().Define(73, Book().Stream("<< >>", "1000 0 d0 0 0 100 100 re f"));
        Book().Define(74, Book().Stream("<< >>", "1000 0 d0 0 0 200 200 re f 300 300 10 10 re f"));
    }
    // The paths in the glyph groups of the page's text objects that paint
    // (clip-only paths left out), or those that only clip.
    std::vector<std::pair<CSLPath*, CSLState*>> GlyphPaths(bool clips = false) const
    {
        std::vector<std::pair<CSLPath*, CSLState*>> paths;
        for (auto& [text, state] : Texts())
            if (CSLGraphicsGroup* group = text->GetGlyphGroup())
                for (const SLGraphicsItem& item : group->GetItems())
                    if (item.object->GetType() == kSLGraphicsPath &&
                        (static_cast<CSLPath*>(item.object)->m_paint == CSLPath::kPaintClipOnly) == clips)
                        paths.emplace_back(static_cast<CSLPath*>(item.object), item.state);
        return paths;
    }
};

// The saves, restores, clips and fills of a drawing, in order, one word each.
std::string SaveAndPaintSteps(const GlyphOutput& output)
{
    std::string steps;
    for (const std::string& line : output.log) {
        const std::string word = line.substr(0, line.find(' '));
        if (word == "save" || word == "restore" || word == "clip" || word == "fill")
            steps += (steps.empty() ? "" : " ") + word;
    }
    return steps;
}

TEST(Type3Glyphs, AProcedureRunsOncePerFontAndCodeAndIsPlacedPerGlyph)
{
    Type3Page page;
    ASSERT_EQ(page.Run({"0 1 0 rg BT /T1 10 Tf 1 0 0 1 5 20 Tm (AAA) Tj ET BT /T1 20 Tf (A) Tj ET"}, false,
                       kType3Fonts),
              1);
    EXPECT_EQ(page.Cache().GetType3GlyphCount(), 1u);
    const auto paths = page.GlyphPaths();
    ASSERT_EQ(paths.size(), 4u);
    // Glyph space through the font matrix, the size and the glyph's origin.
    for (int i = 0; i < 3; ++i) {
        const SLMatrix& ctm = paths[i].second->GetCTM();
        EXPECT_NEAR(ctm.a, 0.01, 1e-12);
        EXPECT_NEAR(ctm.e, 5 + 10 * i, 1e-9);
        EXPECT_NEAR(ctm.f, 20, 1e-9);
    }
    EXPECT_NEAR(paths[3].second->GetCTM().a, 0.02, 1e-12);
    // A d1 glyph takes the colour of the text.
    EXPECT_DOUBLE_EQ(paths[0].second->FillColor()[1], 1);

    GlyphOutput output;
    page.DrawDown(&output, 4);
    EXPECT_EQ(output.Count("fill"), 4);
    EXPECT_EQ(output.First("fill"), "fill 1 4 ff00ff00");
}

TEST(Type3Glyphs, AProcedureShowingItsOwnFontDrawsTheRestOfItself)
{
    Type3Page page;
    ASSERT_EQ(page.Run({"BT /R1 10 Tf (AA) Tj ET"}, false, kType3Fonts), 1);
    // The nested show is skipped; the square after it is drawn for both.
    EXPECT_EQ(page.GlyphPaths().size(), 2u);
    EXPECT_EQ(page.Cache().GetType3GlyphCount(), 1u);
}

TEST(Type3Glyphs, FormsInAProcedureJoinTheGlyph)
{
    // F3's glyph places form 77 (moved by 100, 200), which fills a square,
    // places form 78 (halved, a smaller square) and itself (skipped).
    Type3Page page;
    page.Book().Define(75, page.Book().Stream("<< >>", "1000 0 0 0 1000 1000 d1 /Fm Do"));
    page.Book().Define(
        77, page.Book().Stream("<< /Type /XObject /Subtype /Form /BBox [0 0 1000 1000] /Matrix [1 0 0 1 100 200]"
                               " /Resources << /XObject << /Self 77 0 R /In 78 0 R >> >> >>",
                               "0 0 300 300 re f /In Do /Self Do"));
    page.Book().Define(78, page.Book().Stream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [0.5 0 0"
                                              " 0.5 0 0] >>",
                                              "0 0 100 100 re f"));
    const std::string fonts =
        "<< /Font << /F3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs << /a 75 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [1000]"
        " /Resources << /XObject << /Fm 77 0 R >> >> >> >> >>";
    ASSERT_EQ(page.Run({"0 0 1 rg BT /F3 10 Tf 1 0 0 1 5 20 Tm (AA) Tj ET"}, false, fonts), 1);
    EXPECT_EQ(page.Cache().GetType3GlyphCount(), 1u);
    const auto paths = page.GlyphPaths();
    ASSERT_EQ(paths.size(), 4u);
    // Each form is cut at its BBox, carried by its Matrix and the glyph's:
    // the box is a clip under the form's matrix.
    const auto boxes = page.GlyphPaths(true);
    ASSERT_EQ(boxes.size(), 4u);
    double box[4];
    ASSERT_TRUE(boxes[0].first->GetRectangle(box));
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 1000, 1000}));
    EXPECT_NEAR(boxes[0].second->GetCTM().e, 6, 1e-9);
    EXPECT_NEAR(boxes[0].second->GetCTM().f, 22, 1e-9);
    ASSERT_TRUE(boxes[1].first->GetRectangle(box));
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 100, 100}));
    EXPECT_NEAR(boxes[1].second->GetCTM().a, 0.005, 1e-12);
    for (int glyph = 0; glyph < 2; ++glyph) {
        // Glyph space (a hundredth of a unit at 10 points) through each form.
        const SLMatrix& outer = paths[2 * glyph].second->GetCTM();
        EXPECT_NEAR(outer.a, 0.01, 1e-12);
        EXPECT_NEAR(outer.e, 5 + 10 * glyph + 1, 1e-9);
        EXPECT_NEAR(outer.f, 22, 1e-9);
        const SLMatrix& inner = paths[2 * glyph + 1].second->GetCTM();
        EXPECT_NEAR(inner.a, 0.005, 1e-12);
        EXPECT_NEAR(inner.e, 5 + 10 * glyph + 1, 1e-9);
        // A d1 glyph's forms take the text colour too.
        EXPECT_DOUBLE_EQ(paths[2 * glyph + 1].second->FillColor()[2], 1);
    }
    GlyphOutput output;
    page.DrawDown(&output, 4);
    EXPECT_EQ(output.Count("fill"), 4);
    // Each glyph in a saved state; each form inside one more, clipped to its
    // box, which ends with the form; the skipped self-placement adds none.
    const std::string glyph = "save save clip fill save clip fill restore restore restore";
    EXPECT_EQ(SaveAndPaintSteps(output), "save " + glyph + " " + glyph + " restore");
}

// A glyph procedure's clips end at its restores and with the glyph, so
// they never cut what follows them: the next glyph or the rest of the
// procedure after its Q.
struct GlyphClipCase {
    const char* name;
    const char* procedure;
    const char* glyphSteps;  // the steps of one glyph
};

class Type3GlyphClips : public ::testing::TestWithParam<GlyphClipCase> {};

TEST_P(Type3GlyphClips, EndWithTheirRestoreAndWithTheGlyph)
{
    const GlyphClipCase& c = GetParam();
    Type3Page page;
    page.Book().Define(76, page.Book().Stream("<< >>", c.procedure));
    const std::string fonts =
        "<< /Font << /F4 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs << /a 76 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [1000]"
        " >> >> >>";
    ASSERT_EQ(page.Run({"BT /F4 10 Tf 1 0 0 1 5 20 Tm (AA) Tj ET"}, false, fonts), 1);
    GlyphOutput output;
    page.DrawDown(&output, 4);
    const std::string glyph = c.glyphSteps;
    EXPECT_EQ(SaveAndPaintSteps(output), "save " + glyph + " " + glyph + " restore") << c.name;
    // Drawn again, the same steps.
    GlyphOutput again;
    page.DrawDown(&again, 4);
    EXPECT_EQ(SaveAndPaintSteps(again), SaveAndPaintSteps(output)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Type3GlyphClips,
    ::testing::Values(
        GlyphClipCase{"ClipInsideQ", "1000 0 d0 q 0 0 500 500 re W n 0 0 1000 1000 re f Q 0 0 10 10 re f",
                      "save save clip fill restore fill restore"},
        GlyphClipCase{"ClipWithoutQ", "1000 0 d0 0 0 500 500 re W n 0 0 1000 1000 re f",
                      "save clip fill restore"},
        GlyphClipCase{"QLeftOpen", "1000 0 d0 q 0 0 500 500 re W n 0 0 1000 1000 re f",
                      "save save clip fill restore restore"},
        GlyphClipCase{"StrayQ", "1000 0 d0 Q 0 0 500 500 re W n 0 0 1000 1000 re f Q",
                      "save clip fill restore"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Type3Glyphs, DirectFontsKeepGlyphsOfTheirOwn)
{
    Type3Page page;
    ASSERT_EQ(page.Run({"BT /D1 10 Tf (A) Tj /D2 10 Tf (A) Tj ET"}, false, kType3Fonts), 1);
    EXPECT_EQ(page.Cache().GetType3GlyphCount(), 2u);
    // D1's glyph is one square, D2's two.
    EXPECT_EQ(page.GlyphPaths().size(), 3u);
}

}  // namespace
