/*
 * Checks a font engine that opens font files and measures them, and a decorator that wraps such an
 * engine to answer for vertical writing. An engine is started, given a font and a size, and then
 * asked for metrics; the expected numbers follow by hand from test fonts of known proportions. The
 * Engine helper does the first two steps for tests that only measure, while tests of units, face
 * counts, restarts or the tall flag build their own. Decorator tests also cover ownership: an
 * engine passed to the constructor belongs to the decorator, an attached one stays with the
 * caller.
 */
#include "reflow/MPFontEngine.h"
#include "reflow/MPFontEngineDecorator.h"
#include "reflow/TextServices.h"

#include "ReflowTestSupport.h"
#include "support/TestTempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using reflowtest::DataPath;
using reflowtest::Wide;
// The library converts font paths with the locale's character set; these
// tests run under the C locale, where that is UTF-8.
using reflowtest::kUnderCLocale;

// Wide strings because SelectFontFile takes a wide path. They live for the whole run, so the case
// tables below can hold pointers to them.
const std::wstring kVertical = Wide(DataPath("VeskVertical.ttf"));
const std::wstring kPlain = Wide(DataPath("VeskPlain.ttf"));
const std::wstring kTall = Wide(DataPath("VeskTall.ttf"));
const std::wstring kDejaVu = Wide(reflowtest::kDejaVuSans);

// Glyph indices of the test fonts (tools/reflow-fonts/make_test_fonts.py).
enum : uint32_t {
    // GetVerticalGlyph is compared with these numbers, so a change to the glyph order in the fonts
    // has to be repeated here.
    kGlyphA = 2,
    kGlyphGuo = 6,  // 国, mapped to itself
    kGlyphFullStop = 7,
    kGlyphParenthesis = 8,
    kGlyphCornerBracket = 10,
    // The vertical parenthesis is the upright one plus 4 (8 + 4 = 12), which lets a single delta
    // describe the substitution.
    kGlyphParenthesisVertical = 12,
    kGlyphCornerBracketVertical = 14,
};

// A started engine in pixels with one font selected at size 10 (1000 units
// per em: one unit is 0.01).
std::unique_ptr<CMPFontEngine> Engine(const std::wstring& font, double size = 10) {
    // With sizes in pixels the resolution of 96 does not enter the results. The checks are EXPECT,
    // not ASSERT, because an ASSERT returns without a value and cannot stand in a function that
    // returns one.
    auto engine = std::make_unique<CMPFontEngine>(kVeskUnitPixel, 96);
    EXPECT_EQ(engine->Init(), 1);
    EXPECT_EQ(engine->SelectFontFile(font.c_str(), size), 1);
    return engine;
}

TEST(FontEngine, PointsAtResolutionZeroAreThoseOf72Dpi) {
    ASSERT_TRUE(kUnderCLocale);
    CMPFontEngine engine(kVeskUnitPoint, 0);
    ASSERT_EQ(engine.Init(), 1);
    ASSERT_EQ(engine.SelectFontFile(kPlain.c_str(), 12), 1);
    // 12 points * 72 / 72 = 12 pixels, so the metrics below are plain multiples of 12: the line
    // height is 1.2 em, a Latin advance 0.5 em and an ideograph 1 em.
    EXPECT_DOUBLE_EQ(engine.GetPixelSize(), 12);
    EXPECT_DOUBLE_EQ(engine.GetAscent(), 9.6);  // 0.8 em
    EXPECT_DOUBLE_EQ(engine.GetDescent(), -2.4);
    EXPECT_DOUBLE_EQ(engine.GetLineHeight(), 14.4);
    EXPECT_DOUBLE_EQ(engine.GetMaxAdvance(), 12);
    EXPECT_DOUBLE_EQ(engine.GetCharAdvance(L'A'), 6);
    EXPECT_DOUBLE_EQ(engine.GetCharAdvance(0x4E2D), 12);
}

TEST(FontEngine, SizesInEveryUnit) {
    struct Case {
        int32_t unit;
        double size;
        double pixels;
    } cases[] = {
        {kVeskUnitPixel, 20, 20},      {kVeskUnitPoint, 15, 20},  {kVeskUnitCentimetre, 2.54, 96},
        {kVeskUnitMillimetre, 25.4, 96}, {kVeskUnitInch, 0.5, 48},
    };
    // At 96 dpi, 15 points are 15 * 96 / 72 = 20 pixels, and 2.54 cm and 25.4 mm are both one
    // inch, hence 96.
    for (const Case& c : cases) {
        CMPFontEngine engine(c.unit, 96);
        engine.Init();
        ASSERT_EQ(engine.SelectFontFile(kPlain.c_str(), c.size), 1);
        // The value goes from the unit to pixels and back, so a tiny rounding error is allowed.
        // For 2.54 cm the ascent is 76.8 pixels, which comes back as 2.032 cm.
        EXPECT_DOUBLE_EQ(engine.GetPixelSize(), c.pixels) << "unit " << c.unit;
        // Metrics come back in the unit the size was given in.
        EXPECT_NEAR(engine.GetAscent(), 0.8 * c.size, 1e-12) << "unit " << c.unit;
    }
    // An unknown unit keeps the pixel size and measures nothing.
    CMPFontEngine engine(9, 96);
    engine.Init();
    // Selection still succeeds with an unknown unit. The pixel size that is kept is the 0 of a new
    // engine.
    EXPECT_EQ(engine.SelectFontFile(kPlain.c_str(), 30), 1);
    EXPECT_EQ(engine.GetPixelSize(), 0);
    EXPECT_EQ(engine.GetAscent(), 0);
}

TEST(FontEngine, OneFacePerPath) {
    CMPFontEngine engine(kVeskUnitPixel, 72);
    engine.Init();
    EXPECT_EQ(engine.SelectFontFile(kPlain.c_str(), 10), 1);
    // Another size of the same path reuses the open face instead of adding one.
    EXPECT_EQ(engine.SelectFontFile(kPlain.c_str(), 20), 1);
    EXPECT_EQ(engine.GetOpenFaceCount(), 1u);
    EXPECT_EQ(engine.SelectFontFile(kDejaVu.c_str(), 10), 1);
    EXPECT_EQ(engine.SelectFontFile(kPlain.c_str(), 10), 1);
    EXPECT_EQ(engine.GetOpenFaceCount(), 2u);
    // Coming back to an open face must apply the requested size again: 0.8 * 10 = 8, where a
    // leftover size of 20 would give 16.
    EXPECT_DOUBLE_EQ(engine.GetAscent(), 8);
}

TEST(FontEngine, FailedSelectionsKeepTheCurrentFace) {
    auto engine = Engine(kPlain);
    // A null path, a missing file and a folder all answer 0. The face count and the ascent
    // afterwards show that the earlier selection is still in force.
    EXPECT_EQ(engine->SelectFontFile(nullptr, 10), 0);
    EXPECT_EQ(engine->SelectFontFile(L"/nonexistent/font.ttf", 10), 0);
    EXPECT_EQ(engine->SelectFontFile(Wide(DataPath("")).c_str(), 10), 0);  // a folder
    EXPECT_EQ(engine->GetOpenFaceCount(), 1u);
    EXPECT_DOUBLE_EQ(engine->GetAscent(), 8);
    // Selection by anything but a file is not offered.
    EXPECT_EQ(engine->SelectFont(L"DejaVu Sans", 1, 1, 10), 0);
    // Any non-null pointer serves here, as the engine turns down every font object.
    EXPECT_EQ(engine->SelectFontObject(engine.get(), 10), 0);
    EXPECT_EQ(engine->SelectFontName(L"DejaVu Sans"), 0);
    EXPECT_EQ(engine->SetFontObject(nullptr), 0);
    EXPECT_EQ(engine->GetFontHandle(), 0);
    EXPECT_EQ(engine->SetScriptHint(3), 1);
    EXPECT_EQ(engine->Query9(0), 1);
    EXPECT_EQ(engine->Query10(0), 1);
    // Before any selection nothing is measured.
    CMPFontEngine fresh(kVeskUnitPixel, 72);
    fresh.Init();
    EXPECT_EQ(fresh.GetAscent(), 0);
    EXPECT_EQ(fresh.GetCharAdvance(L'A'), 0);
    // The second argument is optional: a caller that does not need the substitution flag may pass
    // null.
    EXPECT_EQ(fresh.GetVerticalGlyph(L'A', nullptr), 0u);
}

TEST(FontEngine, GlyphMeasurements) {
    auto engine = Engine(kVertical);
    EXPECT_DOUBLE_EQ(engine->GetCharAscent(0x4E2D), 7.8);
    EXPECT_DOUBLE_EQ(engine->GetCharDescent(0x4E2D), 1.2);  // its height below the baseline
    GlyphMetrics m;
    // Here 0 means success, the reverse of the selection calls, which answer 1. The glyph is 9
    // high with its top at 7.8, so it reaches 9 - 7.8 = 1.2 below the baseline; GetCharDescent
    // gives that as a positive number, while GetDescent is negative.
    ASSERT_EQ(engine->GetCharMetrics(0x4E2D, &m), 0);
    EXPECT_DOUBLE_EQ(m.width, 8);
    EXPECT_DOUBLE_EQ(m.height, 9);
    EXPECT_DOUBLE_EQ(m.horiBearingX, 1);
    EXPECT_DOUBLE_EQ(m.horiBearingY, 7.8);
    EXPECT_DOUBLE_EQ(m.horiAdvance, 10);
    // The vertical advance differs from the horizontal 10 on purpose of the checks: the decorator
    // tests can tell by the number which one was used.
    EXPECT_DOUBLE_EQ(m.vertAdvance, 11);
    // A character the font lacks: no metrics, the record stays as preset.
    GlyphMetrics missing;
    EXPECT_NE(engine->GetCharMetrics(0x4E00, &missing), 0);
    EXPECT_EQ(missing.horiBearingY, 1);
    EXPECT_EQ(engine->GetCharAdvance(0x4E00), 0);
    EXPECT_EQ(engine->GetCharAscent(0x4E00), 0);
    // A glyph index beyond the end of the font fails like a missing character.
    EXPECT_NE(engine->GetGlyphMetrics(60000, &missing), 0);
}

TEST(FontEngine, CharacterBoxInEms) {
    struct Case {
        const std::wstring* font;
        wchar_t ch;
        int32_t result;
        __MP_BOX box;
    } cases[] = {
        {&kPlain, 0x4E2D, 1, {0.1, -0.12, 0.9, 0.78}},
        {&kPlain, L'A', 1, {0.05, 0, 0.45, 0.7}},
        {&kPlain, 0x4E00, 0, {0, -0.3, 1, 0.95}},
        {&kDejaVu, 0x4E2D, 0, {0, -0.3, 1, 0.95}},
    };
    for (const Case& c : cases) {
        // Size 30 shows that the box does not depend on the size: the ideograph is 24 pixels wide
        // here, and 24 / 30 is still 0.8 em, from 0.1 to 0.9.
        auto engine = Engine(*c.font, 30);
        // The box starts with values no case expects, so the default box of a missing character is
        // seen to be written even though the call answers 0.
        __MP_BOX box = {7, 7, 7, 7};
        EXPECT_EQ(engine->GetCharBBox(&box, c.ch), c.result);
        EXPECT_DOUBLE_EQ(box.X0, c.box.X0);
        EXPECT_DOUBLE_EQ(box.Y0, c.box.Y0);
        EXPECT_DOUBLE_EQ(box.X1, c.box.X1);
        EXPECT_DOUBLE_EQ(box.Y1, c.box.Y1);
    }
}

TEST(FontEngine, LegacyKerning) {
    auto engine = Engine(kPlain);
    EXPECT_TRUE(engine->HasKerning());
    // Both start at 5 so that an expected 0 proves the engine wrote it.
    double x = 5, y = 5;
    EXPECT_EQ(engine->GetKerning(L'A', L'V', &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, -1);
    EXPECT_DOUBLE_EQ(y, 0);
    // The answer 1 says that both characters have glyphs, not that the pair is kerned: V before A
    // succeeds with a distance of 0.
    EXPECT_EQ(engine->GetKerning(L'V', L'A', &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_EQ(engine->GetKerning(L'A', 0x4E00, &x, &y), 0) << "a character without glyph";
    // DejaVu Sans kerns A and V with its kern table as well.
    auto dejavu = Engine(kDejaVu);
    EXPECT_TRUE(dejavu->HasKerning());
    EXPECT_EQ(dejavu->GetKerning(L'A', L'V', &x, &y), 1);
    EXPECT_LT(x, 0);
}

TEST(FontEngine, VerticalFormsFromGSUB) {
    auto engine = Engine(kVertical);
    struct Case {
        wchar_t ch;
        uint32_t glyph;
        uint8_t substituted;
    } cases[] = {
        {0xFF08, kGlyphParenthesisVertical, 1},   // by a delta (format 1)
        {0x300C, kGlyphCornerBracketVertical, 1}, // by a list (format 2)
        {0x56FD, kGlyphGuo, 1},                   // mapped to itself
        {0x3002, kGlyphFullStop, 0},              // no vertical form
        {L'A', kGlyphA, 0},
        {0x4E00, 0, 0},                           // not in the font
    };
    for (const Case& c : cases) {
        // The flag reports that a substitution was found, not that the glyph changed, which is why
        // U+56FD gives its own glyph and still 1. Starting at 7 shows that the flag is written in
        // every case, also for a character the font lacks.
        uint8_t substituted = 7;
        EXPECT_EQ(engine->GetVerticalGlyph(c.ch, &substituted), c.glyph) << std::hex << static_cast<int>(c.ch);
        EXPECT_EQ(substituted, c.substituted) << std::hex << static_cast<int>(c.ch);
    }
    auto plain = Engine(kPlain);
    uint8_t substituted = 7;
    // A font without a vertical form answers the ordinary glyph and clears the flag, so callers
    // can use the index either way.
    EXPECT_EQ(plain->GetVerticalGlyph(0xFF08, &substituted), kGlyphParenthesis);
    EXPECT_EQ(substituted, 0);
}

// Init creates the library only once: the group layouters and the create
// paths start an engine again, and its faces must survive that. The
// sanitizer build checks that nothing leaks or is used after being freed.
TEST(FontEngine, RepeatedInitKeepsLibraryAndFaces) {
    CMPFontEngine engine(kVeskUnitPixel, 72);
    ASSERT_EQ(engine.Init(), 1);
    ASSERT_EQ(engine.SelectFontFile(kVertical.c_str(), 10), 1);
    EXPECT_EQ(engine.Init(), 1);
    EXPECT_EQ(engine.Init(), 1);
    EXPECT_EQ(engine.GetOpenFaceCount(), 1u);
    EXPECT_DOUBLE_EQ(engine.GetCharAdvance(0x4E2D), 10);
    // The vertical forms must survive the repeated Init along with the face, not just its metrics.
    EXPECT_EQ(engine.GetVerticalGlyph(0x300C, nullptr), kGlyphCornerBracketVertical);
    engine.Release();
    EXPECT_EQ(engine.GetOpenFaceCount(), 0u);
    EXPECT_EQ(engine.SelectFontFile(kVertical.c_str(), 10), 0) << "stopped";
    // Releasing a stopped engine again must do no harm, and a later Init must bring it back to
    // full use. The faces are gone by then, so the font has to be selected anew.
    engine.Release();
    ASSERT_EQ(engine.Init(), 1);
    EXPECT_EQ(engine.SelectFontFile(kVertical.c_str(), 10), 1);
    EXPECT_EQ(engine.GetVerticalGlyph(0x300C, nullptr), kGlyphCornerBracketVertical);
}

TEST(FontEngine, FontInAFolderWithANonASCIIName) {
    ASSERT_TRUE(kUnderCLocale);
    ASSERT_STREQ(VeskLocaleCharset(), "UTF-8");
    std::wstring folder = testsupport::MakePrivateTestFolder(L"vesk-");
    ASSERT_FALSE(folder.empty());
    // The converted string is a new array that the caller frees, hence the array form of
    // unique_ptr.
    std::unique_ptr<char[]> folderBytes(VeskWideToMultiByte(folder.c_str(), kVeskCodePageUTF8));
    // The folder is created from raw UTF-8 bytes, while the engine gets the same name as wide
    // characters below. The two meet only if the engine's own conversion is right.
    std::string sub = std::string(folderBytes.get()) + "/\xE5\xAD\x97\xE4\xBD\x93-\xC3\xBC";  // 字体-ü
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string file = sub + "/f.ttf";
    {
        // The inner block closes both streams, so the copy is fully written before the engine
        // opens it.
        std::ifstream in(DataPath("VeskPlain.ttf"), std::ios::binary);
        std::ofstream out(file, std::ios::binary);
        out << in.rdbuf();
    }
    CMPFontEngine engine(kVeskUnitPixel, 72);
    engine.Init();
    std::wstring path = folder + L"/\u5B57\u4F53-\u00FC/f.ttf";
    EXPECT_EQ(engine.SelectFontFile(path.c_str(), 10), 1);
    EXPECT_DOUBLE_EQ(engine.GetAscent(), 8);
    // The order matters, since rmdir removes only empty folders: the file first, then its folder,
    // then the parent.
    std::remove(file.c_str());
    rmdir(sub.c_str());
    rmdir(folderBytes.get());
}

// The decorator in vertical writing.
TEST(FontEngineDecorator, VerticalAdvances) {
    struct Case {
        const std::wstring* font;
        wchar_t ch;
        double advance;
        const char* why;
    } cases[] = {
        {&kVertical, 0x4E2D, 11, "upright, by its vertical advance"},
        {&kPlain, 0x4E2D, 12, "upright without vertical metrics: the line height"},
        {&kVertical, L'A', 5, "sideways: its horizontal advance"},
        {&kVertical, 0x300C, 10, "the corner bracket turns"},
    };
    for (const Case& c : cases) {
        // The release hands the engine over to the decorator, which frees it.
        CMPFontEngineDecorator decorator(Engine(*c.font).release());
        decorator.SetVertical(true);
        EXPECT_DOUBLE_EQ(decorator.GetCharAdvance(c.ch), c.advance) << c.why;
        decorator.SetVertical(false);
        // With vertical mode off, the same decorator goes back to the horizontal advances, half an
        // em for the letter and a whole em for the others.
        EXPECT_DOUBLE_EQ(decorator.GetCharAdvance(c.ch), c.ch == L'A' ? 5 : 10) << c.why;
    }
}

TEST(FontEngineDecorator, VerticalMetrics) {
    CMPFontEngineDecorator decorator(Engine(kVertical).release());
    decorator.SetVertical(true);
    EXPECT_DOUBLE_EQ(decorator.GetLineHeight(), 12);  // max(line height 12, largest advance 10)
    // The line is centred on its axis, so the height of 12 splits into 6 and -6. The inner pair
    // keeps the font's horizontal 8 and -2.
    EXPECT_DOUBLE_EQ(decorator.GetAscent(), 6);
    EXPECT_DOUBLE_EQ(decorator.GetDescent(), -6);
    EXPECT_DOUBLE_EQ(decorator.GetInnerAscent(), 8);
    EXPECT_DOUBLE_EQ(decorator.GetInnerDescent(), -2);
    // Half the width of an upright glyph's vertical form, half the height of
    // a sideways one.
    EXPECT_DOUBLE_EQ(decorator.GetCharAscent(0x4E2D), 4);
    // The ideograph is 8 wide, giving 4 on either side of the axis; the sideways letter is 7 high,
    // giving 3.5.
    EXPECT_DOUBLE_EQ(decorator.GetCharDescent(0x4E2D), -4);
    EXPECT_DOUBLE_EQ(decorator.GetCharAscent(L'A'), 3.5);
    EXPECT_FALSE(decorator.HasKerning()) << "the font has vertical metrics";
    decorator.SetVertical(false);
    EXPECT_TRUE(decorator.HasKerning());
    EXPECT_DOUBLE_EQ(decorator.GetAscent(), 8);
    EXPECT_DOUBLE_EQ(decorator.GetCharAscent(0x4E2D), 7.8);

    CMPFontEngineDecorator plain(Engine(kPlain).release());
    plain.SetVertical(true);
    EXPECT_TRUE(plain.HasKerning()) << "no vertical metrics: kerning stays";
    EXPECT_DOUBLE_EQ(plain.GetLineHeight(), 12);
}

TEST(FontEngineDecorator, TallFontFlag) {
    CMPFontEngine* engine = new CMPFontEngine(kVeskUnitPixel, 72);
    CMPFontEngineDecorator decorator(engine);
    decorator.Init();
    EXPECT_EQ(decorator.SelectFontFile(kTall.c_str(), 10), 1);
    // The flag is set during selection. The plain font spans 0.8 + 0.2 = 1 em and clears it again.
    EXPECT_TRUE(decorator.IsTallFont()) << "1.6 em from ascent to descent";
    EXPECT_EQ(decorator.SelectFontFile(kPlain.c_str(), 10), 1);
    EXPECT_FALSE(decorator.IsTallFont());
    decorator.SetVertical(true);
    EXPECT_EQ(decorator.SelectFontFile(kTall.c_str(), 10), 1);
    EXPECT_FALSE(decorator.IsTallFont()) << "selections in vertical mode leave it";
    decorator.SetVertical(false);
    // The tall font is still the current face, selected in vertical mode. A failed selection must
    // not derive the flag from it, or the answer would be true.
    EXPECT_EQ(decorator.SelectFontFile(L"/nonexistent.ttf", 10), 0);
    EXPECT_FALSE(decorator.IsTallFont());
}

TEST(FontEngineDecorator, UprightCache) {
    CMPFontEngineDecorator decorator;
    // No engine is attached, so these answers come from the character alone.
    EXPECT_FALSE(decorator.IsUpright(0x300C));
    EXPECT_TRUE(decorator.IsUpright(0x300A));
    EXPECT_TRUE(decorator.IsUpright(0x4E2D));
    // A processor declares a character sideways when its font has no
    // vertical form; the entry lasts until another character is asked.
    decorator.SetUprightCache(0x4E2D, false);
    EXPECT_FALSE(decorator.IsUpright(0x4E2D));
    // Asking about a second character replaces the single cached entry, so the next line gets the
    // ordinary answer for U+4E2D again.
    EXPECT_TRUE(decorator.IsUpright(0x56FD));
    EXPECT_TRUE(decorator.IsUpright(0x4E2D));
    EXPECT_TRUE(decorator.IsWideChar(0x4E2D));
    EXPECT_FALSE(decorator.IsWideChar(0x2460)) << "ambiguous characters take the narrow font";
    // Without an engine every measurement is 0.
    EXPECT_EQ(decorator.GetAscent(), 0);
    EXPECT_EQ(decorator.SelectFontFile(kPlain.c_str(), 10), 0);
}

TEST(FontEngineDecorator, CallersEngineIsNeverFreed) {
    auto engine = Engine(kPlain);
    {
        // The decorator dies at the end of this block. The engine is measured afterwards, which
        // would touch freed memory if the decorator had deleted it.
        CMPFontEngineDecorator decorator;
        decorator.AttachEngine(engine.get());
        EXPECT_FALSE(decorator.OwnsEngine());
        // Starting an engine that already runs keeps its selected font, so the ascent is available
        // without a new selection.
        EXPECT_EQ(decorator.Init(), 1);  // started again through the decorator
        EXPECT_DOUBLE_EQ(decorator.GetAscent(), 8);
    }
    EXPECT_DOUBLE_EQ(engine->GetAscent(), 8);
    // Attaching replaces an owned engine, which is freed.
    CMPFontEngineDecorator decorator(new CMPFontEngine(kVeskUnitPixel, 72));
    EXPECT_TRUE(decorator.OwnsEngine());
    decorator.AttachEngine(engine.get());
    EXPECT_FALSE(decorator.OwnsEngine());
    EXPECT_EQ(decorator.GetEngine(), engine.get());
}

}  // namespace
