// The document font engine on the box-glyph fixture fonts, DejaVu Sans
// (standing for "Arial", the charset 0 default) and WenQuanYi Zen Hei
// (standing for "SimSun", the charset 134 default): fallback per
// character, glyph lookup with vertical forms and the symbol map, measures,
// kerning, the face-wide metrics of a missing font, temporary IDs, glyph
// bitmaps (from the small-bitmap cache or the image cache) and outlines,
// and a font that an embedded font cluster carries.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../core/KitTestSupport.h"
#include "../FontsTestSupport.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "render/FontManager.h"
#include "render/SkiaOutputPath.h"
#include "support/WholeFile.h"

namespace {

using druxtest::KitSession;

// The expected numbers further down are derived from these two files' own units, 2048 to the em
// for DejaVu and 1024 for Zen Hei, so a font file with other metrics would change the results.
const wchar_t kDejaVu[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t kZenHei[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The path is widened byte by byte, which keeps it intact as long as it is plain ASCII; ReadFile
// narrows it again in the same way.
std::wstring FixturePath(const char* name)
{
    const std::string path = std::string(LECTRA_TEXT_FONTS) + "/" + name;
    return std::wstring(path.begin(), path.end());
}

// Callers assert that the result is not empty before they use it as a font program.
std::vector<uint8_t> ReadFile(const std::wstring& path)
{
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return testsupport::ReadWholeStream<std::vector<uint8_t>>(in);
}

// Returns nothing because ASSERT_NE can stand only in a void function.
void Register(const wchar_t* name, const std::wstring& path, const wchar_t* alias = nullptr)
{
    const wchar_t* aliases[] = {alias};
    // Without an alias the count is 0, so the null pointer in the one-element array is not counted
    // as a name.
    FontRegistration r{name, aliases, alias != nullptr ? 1u : 0u, path.c_str(), nullptr, 0};
    ASSERT_NE(0, DruxKitGetFontManager()->RegisterFontInfo(r));
}

// A started kit whose font manager knows the test fonts, and a started
// engine whose lock the test holds.
class FontEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The aliases tie the engine's default names to these files: "Arial" leads to DejaVu Sans
        // and "SimSun" to Zen Hei. The fallback widths expected in the tests rest on that.
        Register(L"DejaVu Sans", kDejaVu, L"Arial");
        Register(L"WenQuanYi Zen Hei", kZenHei, L"SimSun");
        Register(L"Lectra Fixture", FixturePath("fixture.ttf"));
        Register(L"Lectra Symbol", FixturePath("fixture-symbol.ttf"));
        Register(L"Lectra NoName", FixturePath("fixture-noname.ttf"));
        ASSERT_EQ(0, Engine.Init());
        // The write lock is held from here through the test body. A test that calls something that
        // takes the lock itself must reset Hold first and, if it goes on using the engine, take
        // the lock again.
        Hold = std::make_unique<CEosAutoRWLock>(Engine.GetLock(), CEosAutoRWLock::kWrite);
    }
    // Drops the lock before any member is destroyed, so the destructors do not run under it.
    void TearDown() override { Hold.reset(); }

    // A document font registered with the engine and a description of it.
    XPL_FONTSPEC AddDocumentFont(int64_t id, const wchar_t* name, int32_t fontType = 1)
    {
        auto font = std::make_unique<CXPLFont>();
        font->ID = id;
        font->FontName = name;
        // AddFont is called with the test's lock released, and the lock is taken again straight
        // after it because the calls that follow run under it.
        Hold.reset();
        Engine.AddFont(font.get());
        Hold = std::make_unique<CEosAutoRWLock>(Engine.GetLock(), CEosAutoRWLock::kWrite);
        XPL_FONTSPEC fontDesc;
        fontDesc.UnitID = id;
        // Each name gets a heap string of its own, so its characters stay put when Names grows. A
        // short wstring keeps its text inside the object, and moving it would leave an earlier
        // c_str() dangling.
        fontDesc.FontName = Names.emplace_back(std::make_unique<std::wstring>(name))->c_str();
        fontDesc.FontType = fontType;
        // The fixture has 1000 units to the em, so at size 1000 a result equals the font's own
        // units: the advance of A, 500 units, is reported as 500.
        fontDesc.Size = 1000;
        // The engine was given the bare pointer and the test keeps the ownership. Moving the
        // unique_ptr does not move the font, so the pointer stays good.
        Fonts.push_back(std::move(font));
        return fontDesc;
    }

    // Members are destroyed from the last to the first: Hold, which refers to the engine's lock,
    // goes before Engine, and Kit goes last.
    KitSession Kit;
    CXPLFontEngine Engine;
    std::unique_ptr<CEosAutoRWLock> Hold;
    std::vector<std::unique_ptr<CXPLFont>> Fonts;
    std::vector<std::unique_ptr<std::wstring>> Names;
};

// Two descriptions, one of an unknown font and one of a font with few characters, are measured for
// the same kinds of character, to show that fallback is decided for each character and not for the
// font as a whole.
TEST_F(FontEngineTest, CharactersFallBackToTheDefaultOfTheirCharset)
{
    // A font the document names but the engine has no resource for, and a
    // font whose face lacks most characters.
    XPL_FONTSPEC missing;
    missing.UnitID = 77;
    missing.Size = 1000;
    // Selecting an unknown font still returns 0; the failure shows only through IsMissing, and
    // measuring goes on with the default fonts.
    ASSERT_EQ(0, Engine.SelectFont(missing));
    EXPECT_TRUE(Engine.IsMissing(77));
    XPL_FONTSPEC fixture = AddDocumentFont(5, L"Lectra Fixture");
    ASSERT_EQ(0, Engine.SelectFont(fixture));
    EXPECT_FALSE(Engine.IsMissing(5));

    // The advance of Z is 1403 units of 2048, so about 685.06 at size 1000.
    const double dejaVuZ = 1403.0 * 1000 / 2048;
    const struct {
        const XPL_FONTSPEC* fontDesc;
        uint32_t c;
        int rc;
        double width;
    } cases[] = {
        {&missing, 'Z', 0, dejaVuZ},               // charset 0 default
        {&missing, 0x5B57, 0, 1000},               // charset 134 default, em 1024 of 1024
        {&fixture, 'A', 0, 500},                   // the font's own glyph
        {&fixture, 0x4E00, 0, 1000},
        {&fixture, 'Z', 0, dejaVuZ},               // lacking: the default below U+0080
        {&fixture, 0x5B57, 0, 1000},               // lacking: the default above
        {&fixture, 0x1F, kXPLCharWidthNoGlyph, 0}, // no fallback below U+0020
        {&missing, 0x1F, kXPLCharWidthNoGlyph, 0},
    };
    for (const auto& c : cases) {
        // Set to 0 for each case, because the rows that fail expect 0 beside their error code.
        double width = 0;
        EXPECT_EQ(c.rc, Engine.GetCharWidth(*c.fontDesc, c.c, &width)) << std::hex << c.c;
        EXPECT_NEAR(c.width, width, 1e-6) << std::hex << c.c;
    }

    XPL_GLYPHMETRICS metrics;
    EXPECT_EQ(kXPLCharAdvanceNoGlyph, Engine.GetCharAdvance(fixture, 0x1F, nullptr, false, &metrics));
    // Halves horizontal and doubles vertical measures. The advance of A goes from 500 to 250 and
    // its left bearing from 50 to 25.
    const __DK_MATRIX half = {0.5f, 0, 0, 2, 0, 0};
    ASSERT_EQ(0, Engine.GetCharAdvance(fixture, 'A', &half, false, &metrics));
    EXPECT_DOUBLE_EQ(250, metrics.HoriAdvance);
    ASSERT_EQ(0, Engine.GetCharMetrics(fixture, 'A', &half, false, &metrics));
    EXPECT_DOUBLE_EQ(200, metrics.Width);    // 400 units, horizontal scale
    EXPECT_DOUBLE_EQ(1400, metrics.Height);  // 700 units, vertical scale
    EXPECT_DOUBLE_EQ(25, metrics.HoriBearingX);
    double top = 0, bottom = 0;
    ASSERT_EQ(0, Engine.GetCharTop(fixture, 0x3001, &top));
    ASSERT_EQ(0, Engine.GetCharBottom(fixture, 0x3001, &bottom));
    EXPECT_DOUBLE_EQ(100, top);
    EXPECT_DOUBLE_EQ(100, bottom);
    // Glyph 0 is .notdef. Asking for it by number gives an error code of its own instead of the
    // measures of the placeholder.
    EXPECT_EQ(kXPLGlyphAdvanceGlyphZero, Engine.GetGlyphAdvance(fixture, 0, nullptr, false, &metrics));
}

// Follows a character to its glyph number, then uses pairs of characters for kerning, and last
// asks for the box of a vertical form.
TEST_F(FontEngineTest, GlyphsComeWithVerticalFormsTheSymbolMapAndKerning)
{
    XPL_FONTSPEC fixture = AddDocumentFont(5, L"Lectra Fixture");
    XPL_FONTSPEC symbol = AddDocumentFont(6, L"Lectra Symbol", 0);
    ASSERT_EQ(0, Engine.SelectFont(fixture));
    ASSERT_EQ(0, Engine.SelectFont(symbol));

    // Glyph order of the fixture: .notdef space A B V x U+4E00 U+3001
    // U+3002, then the vertical forms of U+3002 and U+3001.
    const struct {
        // Counting the glyph order from 0, U+3001 is 7 and U+3002 is 8, while their vertical forms
        // are 10 and 9, in reverse order. A has no vertical form, so it keeps glyph 2 and reports
        // no substitution.
        const XPL_FONTSPEC* fontDesc;
        uint32_t c;
        bool vertical;
        uint32_t glyph;
        bool substituted;
    } cases[] = {
        {&fixture, 0x3001, false, 7, false}, {&fixture, 0x3001, true, 10, true},
        {&fixture, 0x3002, true, 9, true},   {&fixture, 'A', true, 2, false},
        {&symbol, 'A', false, 2, false},     // looked up as U+F041
        {&symbol, 'x', false, 5, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag unwritten.
        bool substituted = !c.substituted;
        EXPECT_EQ(c.glyph, Engine.GetGlyphIndexFor(*c.fontDesc, c.c, c.vertical, &substituted)) << std::hex << c.c;
        EXPECT_EQ(c.substituted, substituted) << std::hex << c.c;
    }

    EXPECT_EQ(1, Engine.HasKerning(fixture));
    double kerning = 1;
    // Kerning depends on the order of the pair: A before V is drawn in by 80 units, while V before
    // A succeeds with 0.
    ASSERT_EQ(0, Engine.GetKerning(fixture, 'A', 'V', &kerning));
    EXPECT_DOUBLE_EQ(-80, kerning);
    ASSERT_EQ(0, Engine.GetKerning(fixture, 'V', 'A', &kerning));
    EXPECT_DOUBLE_EQ(0, kerning);
    // Kerning does not fall back as widths do: U+5B57 has a width through the default font, but a
    // pair that holds it has no glyph here.
    EXPECT_EQ(kXPLKerningNoGlyph, Engine.GetKerning(fixture, 'A', 0x5B57, &kerning));

    __DK_BOX box = {};
    // GetGlyphBox takes no description and answers for the active font, so font 5 is activated
    // first; symbol was the last one selected.
    ASSERT_TRUE(Engine.ActivateFont(5));
    EXPECT_EQ(1, Engine.GetGlyphBox(&box, 0x3001, true));
    // The box is in fractions of the em, whatever the size in the description: 600 of 1000 units
    // gives 0.6.
    EXPECT_DOUBLE_EQ(0.6, box.x0);
    EXPECT_DOUBLE_EQ(0.7, box.y1);
}

// An engine that was never started still fills in a box, one em wide and from 0.3 below the
// baseline to 0.95 above it. The return value 0, against 1 for a real glyph, tells the two apart.
TEST_F(FontEngineTest, WithoutAFaceTheGlyphBoxIsTheDefaultOne)
{
    CXPLFontEngine idle;
    __DK_BOX box = {};
    EXPECT_EQ(0, idle.GetGlyphBox(&box, 'A', false));
    EXPECT_DOUBLE_EQ(0, box.x0);
    EXPECT_DOUBLE_EQ(-0.3, box.y0);
    EXPECT_DOUBLE_EQ(1, box.x1);
    EXPECT_DOUBLE_EQ(0.95, box.y1);
    EXPECT_EQ(kXPLFontEngineNotStarted, idle.Uninit());
}

// The mode is a set of bits: 1 takes the charset 0 default, 2 the charset 134 default, and both
// together the lower descent of the two.
TEST_F(FontEngineTest, AMissingFontsFaceMetricsFollowTheMode)
{
    XPL_FONTSPEC missing;
    missing.UnitID = 77;
    missing.Size = 1000;
    ASSERT_EQ(0, Engine.SelectFont(missing));
    // About -235.84 for DejaVu and -296.875 for Zen Hei. Descents are negative, so std::min picks
    // the deeper one, and mode 3 expects the same number as mode 2.
    const double dejaVu = -483.0 * 1000 / 2048;
    const double zenHei = -304.0 * 1000 / 1024;
    const struct {
        uint32_t mode;
        int rc;
        double descent;
    } cases[] = {
        {1, 0, dejaVu},
        {2, 0, zenHei},
        {3, 0, std::min(dejaVu, zenHei)},
        {4, kXPLFaceMetricsNoMode, 0},  // 4 & 3 is no bit at all
    };
    for (const auto& c : cases) {
        Engine.SetMetricsFontMode(c.mode);
        double descent = 0;
        EXPECT_EQ(c.rc, Engine.GetDescent(missing, &descent)) << c.mode;
        EXPECT_NEAR(c.descent, descent, 1e-9) << c.mode;
    }
    // Mode 0 is not stored as such: it reads back as 2.
    Engine.SetMetricsFontMode(0);
    EXPECT_EQ(2u, Engine.GetMetricsFontMode());
    // A font that is there answers its own.
    XPL_FONTSPEC fixture = AddDocumentFont(5, L"Lectra Fixture");
    ASSERT_EQ(0, Engine.SelectFont(fixture));
    double ascent = 0;
    ASSERT_EQ(0, Engine.GetAscent(fixture, &ascent));
    EXPECT_DOUBLE_EQ(800, ascent);
}

// Covers two sources of a font program: a registered system file, found by name, and bytes held by
// the document font itself.
TEST_F(FontEngineTest, RegistrationKeepsTheFirstFontAndEmbeddedBytesLoad)
{
    XPL_FONTSPEC first = AddDocumentFont(5, L"Lectra Fixture");
    // This font has the ID of the first but another name, so if it replaced the first, both the
    // pointer and the file path checked below would differ.
    CXPLFont second;
    second.ID = 5;
    second.FontName = L"DejaVu Sans";
    Hold.reset();
    Engine.AddFont(&second);
    Hold = std::make_unique<CEosAutoRWLock>(Engine.GetLock(), CEosAutoRWLock::kWrite);
    EXPECT_EQ(Fonts[0].get(), Engine.GetFont(5));
    ASSERT_EQ(0, Engine.SelectFont(first));
    CUnicodeString path;
    int32_t face = -1;
    ASSERT_EQ(0, Engine.GetFontFile(first, path, &face));
    EXPECT_EQ(FixturePath("fixture.ttf"), std::wstring(path.GetBuffer()));
    EXPECT_EQ(0, face);

    // A font whose program the document carries: bytes, no system file.
    XPL_FONTSPEC embedded = AddDocumentFont(8, L"Not A System Font");
    // AddDocumentFont has moved the font into Fonts, so the last element is the one just added.
    // The bytes are attached after registration but before SelectFont, which needs them.
    CXPLFont* font = Fonts.back().get();
    font->EmbeddedFont = new __XPL_EMBEDDEDFONTINFO();
    const std::vector<uint8_t> bytes = ReadFile(FixturePath("fixture.ttf"));
    ASSERT_FALSE(bytes.empty());
    font->EmbeddedFont->Data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), font->EmbeddedFont->Data);
    font->EmbeddedFont->DataSize = int64_t(bytes.size());
    // The description must say that the font is embedded. Its name belongs to no registered font,
    // so the bytes are the source of the 500 measured below.
    embedded.Embedded = true;
    ASSERT_EQ(0, Engine.SelectFont(embedded));
    EXPECT_FALSE(Engine.IsMissing(8));
    double width = 0;
    ASSERT_EQ(0, Engine.GetCharWidth(embedded, 'A', &width));
    EXPECT_DOUBLE_EQ(500, width);
    EXPECT_EQ(kXPLFontEngineFileNoPath, Engine.GetFontFile(embedded, path, &face));
}

// Temporary IDs are negative and count upwards from -9999. Asking again for a loaded name returns
// the ID it has, and a new name takes the next one, even when no font is found for it.
TEST_F(FontEngineTest, FontsLoadedByNameTakeTemporaryIDs)
{
    int64_t id = 0;
    int32_t style = 0;
    ASSERT_EQ(0, Engine.FindOrLoadFontByName(L"Lectra Fixture", &style, &id));
    EXPECT_EQ(-9999, id);
    ASSERT_EQ(0, Engine.FindOrLoadFontByName(L"Lectra Fixture", &style, &id));
    EXPECT_EQ(-9999, id);
    ASSERT_EQ(0, Engine.FindOrLoadFontByName(L"DejaVu Sans", &style, &id));
    EXPECT_EQ(-9998, id);
    // Unknown: an ID that stands for the defaults.
    ASSERT_EQ(0, Engine.FindOrLoadFontByName(L"Qqqqq Unknown", &style, &id));
    EXPECT_EQ(-9997, id);
    EXPECT_TRUE(Engine.IsMissing(-9997));
}

TEST_F(FontEngineTest, StyleIsSimulatedForWhatTheFaceLacksAndWeightWidensOutlines)
{
    const __DK_MATRIX at = {1, 0, 0, 1, 10, 200};
    auto bounds = [&](int32_t weight, int32_t flags) {
        // The ID is built from weight and flags, so the three calls below register three separate
        // fonts. With a shared ID the engine would keep the first one.
        XPL_FONTSPEC fontDesc = AddDocumentFont(100 + weight + flags, L"Lectra Fixture");
        fontDesc.Size = 100;
        fontDesc.Weight = weight;
        fontDesc.StyleFlags = flags;
        EXPECT_EQ(0, Engine.SelectFont(fontDesc));
        // Checked after SelectFont because the call can change the flags in the description,
        // leaving in them what the face does not supply.
        EXPECT_EQ(flags, fontDesc.StyleFlags);  // a plain face: all of it to simulate
        EXPECT_EQ(0, Engine.GetSimulatedStyle(fontDesc.UnitID));
        CSkiaOutputPath path;
        EXPECT_EQ(0, Engine.AddCharOutline(fontDesc, 'A', &path, at, 1));
        __DK_BOX box = {};
        path.GetBounds(&box, 0);
        return box;
    };
    const __DK_BOX plain = bounds(400, 0);
    // Box 50..450 by 0..700 of 1000 at size 100, y downwards from 200.
    EXPECT_NEAR(15, plain.x0, 1e-4);
    // At size 100 the 50 units on the left become 5 and the 450 on the right 45, which the shift
    // by 10 moves to 15 and 55. The top is 200 - 70 = 130, and the baseline stays at 200.
    EXPECT_NEAR(55, plain.x1, 1e-4);
    EXPECT_NEAR(130, plain.y0, 1e-4);
    EXPECT_NEAR(200, plain.y1, 1e-4);
    // The bold flag with weight 400 leaves the outline as wide as the plain one; it takes the
    // weight of 700 below to widen it.
    const __DK_BOX regular = bounds(400, kXPLFontStyleBold);
    EXPECT_NEAR(plain.x1 - plain.x0, regular.x1 - regular.x0, 1e-4);
    const __DK_BOX bold = bounds(700, kXPLFontStyleBold);
    EXPECT_GT(bold.x1 - bold.x0, plain.x1 - plain.x0 + 1);
}

// At size 100 the box of A runs from 5 to 45 across and from 0 to 70 up, all on whole pixels, so
// the result is the same with and without antialiasing.
TEST_F(FontEngineTest, BitmapsCoverTheGlyphExactly)
{
    XPL_FONTSPEC fontDesc = AddDocumentFont(5, L"Lectra Fixture");
    fontDesc.Size = 100;
    ASSERT_EQ(0, Engine.SelectFont(fontDesc));
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    for (int antialias : {1, 0}) {
        XPL_GLYPHBITMAP bitmap;
        int32_t left = 0, top = 0;
        ASSERT_EQ(0, Engine.RenderCharBitmap(fontDesc, 'A', identity, antialias, false, 0, &bitmap, &left, &top));
        EXPECT_EQ(0, bitmap.Kind);
        EXPECT_EQ(40, bitmap.Width);
        EXPECT_EQ(70, bitmap.Rows);
        EXPECT_EQ(5, left);
        EXPECT_EQ(70, top);
        uint64_t sum = 0;
        // Rows are stepped by Pitch but read only up to Width, as a row in the buffer may be
        // longer than the glyph is wide.
        for (int r = 0; r < bitmap.Rows; ++r)
            for (int x = 0; x < bitmap.Width; ++x)
                sum += bitmap.Buffer[r * bitmap.Pitch + x];
        // A byte cannot exceed 255, so a sum of 40 x 70 x 255 = 714000 proves that all the pixels
        // are fully covered.
        EXPECT_EQ(40u * 70u * 255u, sum) << antialias;
        Engine.FreeGlyphBitmap(&bitmap);
        EXPECT_EQ(nullptr, bitmap.Glyphs);
    }
    const float nan = std::nanf("");
    // A matrix that flattens the glyph to no width, one with a NaN and one with an infinite scale
    // must all be refused, with no buffer handed out.
    const __DK_MATRIX broken[] = {{0, 0, 0, 1, 0, 0}, {nan, 0, 0, 1, 0, 0}, {1, 0, 0, INFINITY, 0, 0}};
    for (const __DK_MATRIX& m : broken) {
        XPL_GLYPHBITMAP bitmap;
        int32_t left = 0, top = 0;
        EXPECT_EQ(kXPLCharBitmapLoad, Engine.RenderCharBitmap(fontDesc, 'A', m, 1, false, 0, &bitmap, &left, &top));
        EXPECT_EQ(nullptr, bitmap.Buffer);
    }
    XPL_GLYPHBITMAP bitmap;
    int32_t left = 0, top = 0;
    EXPECT_EQ(kXPLGlyphBitmapGlyphZero,
              Engine.RenderGlyphBitmap(fontDesc, 0, identity, 1, false, 0, &bitmap, &left, &top));
    // Glyph 10 is asked for directly, without a character or the vertical flag.
    ASSERT_EQ(0, Engine.RenderGlyphBitmap(fontDesc, 10, identity, 1, false, 0, &bitmap, &left, &top));
    EXPECT_EQ(20, bitmap.Width);  // the vertical form of U+3001, 200 units wide
    Engine.FreeGlyphBitmap(&bitmap);
}

TEST_F(FontEngineTest, DefaultFontsChangeOnlyToNamesThatLoadAndFit)
{
    // SetDefaultFont takes the engine's lock itself.
    Hold.reset();
    // A name that cannot be used is dropped without harm to the default already set, which the
    // next line reads back.
    Engine.SetDefaultFont(std::wstring(1024, L'a').c_str(), 0);
    EXPECT_EQ(std::wstring(L"Arial"), Engine.GetDefaultFontName(0));
    Engine.SetDefaultFont(L"Lectra Fixture", 0);
    EXPECT_EQ(std::wstring(L"Lectra Fixture"), Engine.GetDefaultFontName(0));
    XPL_FONTSPEC missing;
    missing.UnitID = 77;
    missing.Size = 1000;
    {
        // Taken in a scope of its own, so that the lock is free again before SetDefaultFont is
        // called once more.
        CEosAutoRWLock hold(Engine.GetLock(), CEosAutoRWLock::kWrite);
        ASSERT_EQ(0, Engine.SelectFont(missing));
        double width = 0;
        // Font 77 is missing, so this A comes from the new default: 500 is the fixture's advance,
        // where the Z of DejaVu measured about 685.
        ASSERT_EQ(0, Engine.GetCharWidth(missing, 'A', &width));
        EXPECT_DOUBLE_EQ(500, width);
    }
    Engine.SetDefaultFont(L"Arial", 0);
    EXPECT_EQ(std::wstring(L"Arial"), Engine.GetDefaultFontName(0));
}

TEST_F(FontEngineTest, SmallBitmapsFromTheirCacheMatchTheImageCachesPixels)
{
    XPL_FONTSPEC fontDesc = AddDocumentFont(5, L"Lectra Fixture");
    ASSERT_EQ(0, Engine.SelectFont(fontDesc));
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    struct Rendered {
        bool cached = false;
        int32_t width = 0, rows = 0, left = 0, top = 0;
        std::vector<uint8_t> pixels;
    };
    // Draws A with the small-bitmap cache switched on or off and copies the outcome, so that the
    // two ways can be compared after their bitmaps are freed.
    auto render = [&](double size, int antialias, bool small) {
        Engine.SetUseSmallBitmapCache(small);
        fontDesc.Size = size;
        XPL_GLYPHBITMAP bitmap;
        Rendered out;
        EXPECT_EQ(0, Engine.RenderCharBitmap(fontDesc, 'A', identity, antialias, false, 0, &bitmap, &out.left,
                                             &out.top));
        // A glyph from the small-bitmap cache holds nothing to free.
        out.cached = bitmap.Glyphs == nullptr;
        out.width = bitmap.Width;
        out.rows = bitmap.Rows;
        // Copies the rows without their padding, since the two caches may use different pitches
        // for equal pixels. This has to happen before the bitmap is freed.
        for (int r = 0; r < bitmap.Rows; ++r)
            out.pixels.insert(out.pixels.end(), bitmap.Buffer + r * bitmap.Pitch,
                              bitmap.Buffer + r * bitmap.Pitch + bitmap.Width);
        Engine.FreeGlyphBitmap(&bitmap);
        return out;
    };
    const struct {
        // The glyph is 0.7 of the size in height: 70 rows at 100 and 280 at 400. At 33 it is 23.1
        // high, so its edges fall between pixels and partly covered ones are compared too.
        double size;
        int antialias;
        bool cached;  // whether the small-bitmap cache serves it
    } cases[] = {
        {100, 1, true},
        {100, 0, true},
        {33, 1, true},
        {400, 1, false},  // 280 rows: too tall for the small-bitmap cache
    };
    for (const auto& c : cases) {
        const Rendered small = render(c.size, c.antialias, true);
        const Rendered image = render(c.size, c.antialias, false);
        EXPECT_EQ(c.cached, small.cached) << c.size << "/" << c.antialias;
        EXPECT_FALSE(image.cached) << c.size << "/" << c.antialias;
        EXPECT_EQ(image.width, small.width) << c.size << "/" << c.antialias;
        EXPECT_EQ(image.rows, small.rows) << c.size << "/" << c.antialias;
        EXPECT_EQ(image.left, small.left) << c.size << "/" << c.antialias;
        EXPECT_EQ(image.top, small.top) << c.size << "/" << c.antialias;
        EXPECT_EQ(image.pixels, small.pixels) << c.size << "/" << c.antialias;
    }
    Engine.SetUseSmallBitmapCache(true);
}

// Here the font comes from a parsed resource and a cluster part, with no fonts registered by the
// test and no AddFont call. Glyph numbers must come from the entry's own code list.
TEST(DocumentFontEngine, AClusterFontAnswersItsEntrysGlyphNumbersWithoutCharacterMap)
{
    KitSession kit;
    fontstest::FontsDocument doc;
    ASSERT_EQ(0, doc.context.EnsureFontEngine());
    const std::vector<uint8_t> bytes = ReadFile(FixturePath("fixture.ttf"));
    ASSERT_FALSE(bytes.empty());
    // The entry maps A to the fixture's glyph of B (3) and U+3001 to its
    // own glyph (7), which has a vertical form in the font.
    doc.package.Put(L"/Doc_0/Res/Fonts/Cluster_7.efc",
                    fontstest::ClusterFile({{std::string(bytes.begin(), bytes.end()), {{0x41, 3}, {0x3001, 7}}}}));
    // BaseRef names the cluster by its ID, and Index counts its entries from 1, so 1 is the single
    // entry written above.
    ASSERT_EQ(0, doc.Parse("<Fonts><EmbeddedFontCluster ID='7' BaseLoc='Fonts/Cluster_7.efc'/>"
                           "<Font ID='5' FontName='Not A System Font'><EmbeddedFont><Base FontName='X'/>"
                           "<FontFileEx BaseRef='7' Index='1'/></EmbeddedFont></Font></Fonts>"));
    CXPLFont* font = doc.Font(5);
    ASSERT_NE(nullptr, font);
    XPL_FONTSPEC fontDesc;
    font->FillFontDesc(&fontDesc);
    // The size is not taken from the document font; the caller sets it.
    fontDesc.Size = 1000;
    EXPECT_TRUE(fontDesc.Embedded);
    EXPECT_FALSE(fontDesc.EmbeddedAsFile);

    CXPLFontEngine* engine = doc.context.FontEngine;
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    ASSERT_EQ(0, engine->SelectFont(fontDesc));
    EXPECT_FALSE(engine->IsMissing(5));
    EXPECT_EQ(5, engine->GetCurrentFontID());
    const struct {
        uint32_t c;
        bool vertical;
        uint32_t glyph;
    } cases[] = {
        {0x41, false, 3},
        {0x3001, false, 7},
        {0x3001, true, 7},  // no vertical substitution for entry glyphs
    };
    for (const auto& c : cases) {
        // GetGlyphIndex takes no description and works on the active font, so font 5 is made
        // active before each lookup.
        ASSERT_TRUE(engine->ActivateFont(5));
        bool substituted = true;
        EXPECT_EQ(c.glyph, engine->GetGlyphIndex(c.c, c.vertical, &substituted)) << c.c << "/" << c.vertical;
        EXPECT_FALSE(substituted);
    }
    // B is in the font's character map, but not in the entry.
    EXPECT_EQ(0u, engine->GetGlyphIndex(0x42, false, nullptr));
    // GetCharWidth goes from 0x41 to the entry's glyph 3, the fixture's B, whose advance is 500
    // units.
    double width = 0;
    ASSERT_EQ(0, engine->GetCharWidth(fontDesc, 0x41, &width));
    EXPECT_DOUBLE_EQ(500, width);
}

}  // namespace
