#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include "epub/book/EKLayoutParam.h"
#include "epub/book/EpubKit.h"
#include "epub/render/EPKMPFontEngine.h"
#include "render/FontManager.h"
#include "support/EpubLayoutHarness.h"
#include "EpubTestSupport.h"
#include "support/WholeFile.h"

namespace {

using epubtest::kGBFontPath;
using epubtest::kLatinFontPath;
const char* const kSansBytesPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A started kit whose font manager knows DejaVu Sans as the Latin default
// and WenQuanYi Zen Hei as the GB default, and a book's engine at 96 dpi.
class FontEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, EpubKitInitialize(m_resources.PathW().c_str(), nullptr));
        for (const wchar_t* name : {L"DejaVu Sans", L"Plain Face", L"Bold Face", L"Bold Italic Face"})
            ASSERT_EQ(0, EpubKitRegisterFont(name, kLatinFontPath));
        ASSERT_EQ(0, EpubKitRegisterFont(L"WenQuanYi Zen Hei", kGBFontPath));
        CFontManager* manager = EpubKitGetFontManager();
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->SetDefaultFont(L"DejaVu Sans", kFontCharsetANSI));
        ASSERT_TRUE(manager->SetDefaultFont(L"WenQuanYi Zen Hei", kFontCharsetGB));
        ASSERT_EQ(0, m_engine.Init());
        m_engine.SetResolution(96);
    }
    void TearDown() override
    {
        m_engine.Release();
        EpubKitTerminate();
    }

    // Sum of the coverage of a rendered glyph.
    long Ink(int32_t ch, int32_t antialias = 1)
    {
        EKGlyphBitmap bitmap;
        int32_t left = 0, top = 0;
        EXPECT_EQ(0, m_engine.RenderGlyph(ch, antialias, 0, 0, &bitmap, &left, &top));
        long ink = 0;
        for (int32_t y = 0; y < bitmap.rows; ++y)
            for (int32_t x = 0; x < bitmap.width; ++x)
                ink += bitmap.buffer[y * bitmap.pitch + x];
        CEPKMPFontEngine::ReleaseGlyphBitmap(&bitmap);
        return ink;
    }

    epubtest::ScratchFolder m_resources;
    CEPKMPFontEngine m_engine;
};

// A book's font record holding the given bytes as its embedded face.
std::unique_ptr<EKFontRecord> FontEngineTestRecord(int64_t id, const wchar_t* family, const uint8_t* data,
                                                   size_t size)
{
    auto font = std::make_unique<EKFontRecord>();
    font->id = id;
    font->familyName = family;
    font->embedded = true;
    font->embeddedData = std::make_unique<EKResourceData>();
    font->embeddedData->byteCount = int64_t(size);
    font->embeddedData->bytes.reset(new uint8_t[size + 1]());
    std::copy(data, data + size, font->embeddedData->bytes.get());
    return font;
}

// A bare compact font (no sfnt wrapper, so no horizontal metrics table:
// advances come from the glyph programs), 1000 units per em, three glyphs
// named through a custom charset: .notdef ("0 endchar"), "A" whose program
// calls global subroutine 0 of an empty global subroutine index, so no
// advance can be read for it, and "B" ("500 endchar", 500 units wide).
const uint8_t kUnreadableAdvanceFont[] = {
    1, 0, 4, 1,                      // header: version 1.0, header size 4, offsets of 1 byte
    0, 1, 1, 1, 2, 'T',              // name index: one name, "T"
    0, 1, 1, 1, 16,                  // top dictionary index: one dictionary of 15 bytes
    28, 0, 34, 15,                   //   charset at 34
    28, 0, 39, 17,                   //   glyph programs at 39
    28, 0, 2, 28, 0, 53, 18,         //   private dictionary of 2 bytes at 53
    0, 0,                            // string index: empty (standard names only)
    0, 0,                            // global subroutine index: empty
    0, 0, 34, 0, 35,                 // charset, format 0: glyph 1 "A" (34), glyph 2 "B" (35)
    0, 3, 1, 1, 3, 5, 8,             // glyph program index: three programs
    139, 14,                         //   .notdef: 0 endchar
    139, 29,                         //   A: 0 callgsubr (subroutine 107 of none)
    248, 136, 14,                    //   B: 500 endchar
    139, 21,                         // private dictionary: nominal width 0
};

TEST_F(FontEngineTest, SizesAreWholeUnitsAndBecomePixelsAtTheResolution)
{
    ASSERT_EQ(1, m_engine.SetFontByName(L"DejaVu Sans", 1, 1, 10));
    struct Case {
        double requested;
        int32_t answer;
        double size;       // afterwards
        uint32_t pixels;   // afterwards
    };
    const Case cases[] = {
        {12.7, 1, 12, 16},
        {0.5, 1, 1, 1},
        {0, 0, 1, 1},
        {-3, 0, 1, 1},
        {30, 1, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(c.answer, m_engine.SetFontSize(c.requested));
        EXPECT_EQ(c.size, m_engine.GetSize());
        EXPECT_EQ(c.pixels, m_engine.GetPixelSize());
    }
    // The same size again is answered without asking FreeType.
    const uint32_t requests = m_engine.GetPixelSizeRequests();
    EXPECT_EQ(1, m_engine.SetFontSize(30));
    EXPECT_EQ(requests, m_engine.GetPixelSizeRequests());

    CEPKMPFontEngine unselected;
    ASSERT_EQ(0, unselected.Init());
    EXPECT_EQ(0, unselected.SetFontSize(12));
    EXPECT_EQ(0, unselected.Init());  // a second Init keeps the state
}

TEST_F(FontEngineTest, MetricsAreTheFontUnitsScaledBySizeOverTheEm)
{
    // FreeType read directly is the second source.
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(library, kSansBytesPath, 0, &face));
    const double scale = 20.0 / face->units_per_EM;

    ASSERT_EQ(1, m_engine.SetFontByName(L"DejaVu Sans", 1, 1, 20));
    for (wchar_t ch : {L'A', L'i', L'W', L'g'}) {
        SCOPED_TRACE(int(ch));
        ASSERT_EQ(0, FT_Load_Char(face, ch, FT_LOAD_NO_SCALE));
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        EXPECT_DOUBLE_EQ(m.horiAdvance * scale, m_engine.GetCharWidth(ch));
        EXPECT_DOUBLE_EQ(m.horiAdvance * scale, m_engine.GetCharWidth(ch));  // cached
        EXPECT_DOUBLE_EQ(m.horiBearingY * scale, m_engine.GetCharAscent(ch));
        EXPECT_DOUBLE_EQ((m.height - m.horiBearingY) * scale, m_engine.GetCharDescent(ch));
        GlyphMetrics metrics;
        ASSERT_EQ(0, m_engine.GetCharMetrics(ch, &metrics));
        EXPECT_DOUBLE_EQ(m.width * scale, metrics.width);
        EXPECT_DOUBLE_EQ(m.horiBearingX * scale, metrics.horiBearingX);
    }
    EXPECT_DOUBLE_EQ(face->ascender * scale, m_engine.GetAscent());
    EXPECT_DOUBLE_EQ(face->descender * scale, m_engine.GetDescent());
    EXPECT_LT(m_engine.GetDescent(), 0);
    EXPECT_DOUBLE_EQ(face->height * scale, m_engine.GetLineHeight());
    EXPECT_EQ(bool(FT_HAS_KERNING(face)), m_engine.HasKerning());

    double x = 99, y = 99;
    if (m_engine.HasKerning()) {
        ASSERT_EQ(1, m_engine.GetKerning(L'A', L'V', &x, &y));
        FT_Vector kerning;
        ASSERT_EQ(0, FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'),
                                    FT_KERNING_UNSCALED, &kerning));
        EXPECT_DOUBLE_EQ(kerning.x * scale, x);
        EXPECT_EQ(0, y);
    }
    uint8_t substituted = 7;
    EXPECT_EQ(0u, m_engine.GetVerticalGlyph(L'A', &substituted));
    EXPECT_EQ(7, substituted);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// What the engine reads of a glyph stays the glyph's own in each face and
// at each size, however the selections alternate: metrics, ascent, outline
// box and kerning against FreeType reading the face's file directly.
TEST_F(FontEngineTest, GlyphMeasuresFollowTheFaceAndSizeSelected)
{
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    struct Selection {
        const wchar_t* family;
        int32_t style;
        int32_t weight;
        double size;
    };
    const Selection selections[] = {
        {L"Plain Face", 1, 1, 12}, {L"Plain Face", 1, 2, 20}, {L"WenQuanYi Zen Hei", 1, 1, 16},
        {L"Plain Face", 2, 1, 12}, {L"Plain Face", 1, 1, 20}, {L"Plain Face", 1, 2, 12},
    };
    const wchar_t characters[] = {L'A', L'V', L'g', L'W', 0xE9, 0x6587};
    for (int pass = 0; pass < 2; ++pass) {
        for (const Selection& selection : selections) {
            SCOPED_TRACE(epubtest::Utf8(std::wstring(selection.family)) + " " + std::to_string(selection.style) + "/" +
                         std::to_string(selection.weight) + " at " + std::to_string(selection.size) + ", pass " +
                         std::to_string(pass));
            ASSERT_EQ(1, m_engine.SetFontByName(selection.family, selection.style, selection.weight, selection.size));
            FT_Face face = nullptr;
            ASSERT_EQ(0, FT_New_Face(library, epubtest::Utf8(m_engine.GetFacePath()).c_str(), 0, &face));
            const double scale = selection.size / face->units_per_EM;
            for (wchar_t ch : characters) {
                SCOPED_TRACE(int(ch));
                const FT_UInt index = FT_Get_Char_Index(face, ch);
                if (index == 0)
                    continue;  // drawn from another face
                ASSERT_EQ(0, FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE));
                const FT_Glyph_Metrics m = face->glyph->metrics;
                GlyphMetrics metrics;
                ASSERT_EQ(0, m_engine.GetCharMetrics(ch, &metrics));
                EXPECT_DOUBLE_EQ(m.width * scale, metrics.width);
                EXPECT_DOUBLE_EQ(m.horiAdvance * scale, metrics.horiAdvance);
                EXPECT_DOUBLE_EQ(m.horiBearingY * scale, m_engine.GetCharAscent(ch));
                __MP_BOX box{};
                ASSERT_EQ(1, m_engine.GetCharBox(&box, ch));
                FT_BBox bounds{};
                ASSERT_EQ(0, FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP));
                FT_Outline_Get_CBox(&face->glyph->outline, &bounds);
                EXPECT_DOUBLE_EQ(double(bounds.yMax) / face->units_per_EM, box.Y1);
                EXPECT_DOUBLE_EQ(double(bounds.xMin) / face->units_per_EM, box.X0);
            }
            FT_Vector kerning{0, 0};
            const bool kerned = FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'),
                                               FT_KERNING_UNSCALED, &kerning) == 0;
            double x = 99;
            EXPECT_EQ(kerned ? 1 : 0, m_engine.GetKerning(L'A', L'V', &x, nullptr));
            if (kerned)
                EXPECT_DOUBLE_EQ(kerning.x * scale, x);
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
}

TEST_F(FontEngineTest, WithoutAFontMeasuresAnswerTheSizeOrACode)
{
    GlyphMetrics metrics;
    EXPECT_EQ(kFontEngineNoFont, m_engine.GetCharMetrics(L'A', &metrics));
    EXPECT_EQ(kFontEngineNoFont, m_engine.GetGlyphMetrics(1, &metrics));
    EXPECT_EQ(0, m_engine.GetCharAscent(L'A'));
    EXPECT_EQ(0, m_engine.GetCharWidth(L'A'));
    double x = 5;
    EXPECT_EQ(0, m_engine.GetKerning(L'A', L'V', &x, nullptr));
    EXPECT_EQ(5, x);
    EKGlyphBitmap bitmap;
    EXPECT_EQ(kFontEngineNoFont, m_engine.RenderGlyph(L'A', 1, 0, 0, &bitmap, nullptr, nullptr));
    EXPECT_EQ(0, m_engine.SetFontByName(L"", 1, 1, 12));
    EXPECT_EQ(0, m_engine.SetFontByName(nullptr, 1, 1, 12));
    EXPECT_EQ(0, m_engine.SetFontByFile(kLatinFontPath, 12));
    EXPECT_FALSE(m_engine.IsFontSelected());
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(FontEngineTest, EachWeightAndSlantHasItsOwnFaceSynthesisedOnlyWhereNoneIsInstalled)
{
    ASSERT_EQ(1, m_engine.SetFontByName(L"Plain Face", 1, 1, 24));
    const int64_t plainId = m_engine.GetFontId();
    const long plainInk = Ink(L'H');
    struct Case {
        const wchar_t* family;
        int32_t style;
        int32_t weight;
        const wchar_t* file;  // the face's file
        int32_t descriptionWeight;
        bool slanted;
    };
    // The font manager knows only the regular files; the real bold and
    // italic faces of DejaVu Sans are installed, WenQuanYi Zen Hei has none.
    const Case cases[] = {
        {L"Plain Face", 1, 1, L"/DejaVuSans.ttf", 400, false},
        {L"Plain Face", 1, 2, L"/DejaVuSans-Bold.ttf", 400, false},
        {L"Plain Face", 2, 1, L"/DejaVuSans-Oblique.ttf", 400, false},
        {L"Bold Italic Face", 2, 2, L"/DejaVuSans-BoldOblique.ttf", 400, false},
        {L"WenQuanYi Zen Hei", 1, 2, L"/wqy-zenhei.ttc", 700, false},
        {L"WenQuanYi Zen Hei", 2, 1, L"/wqy-zenhei.ttc", 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(epubtest::Utf8(std::wstring(c.family)) + " " + std::to_string(c.style) + "/" +
                     std::to_string(c.weight));
        ASSERT_EQ(1, m_engine.SetFontByName(c.family, c.style, c.weight, 24));
        EXPECT_TRUE(EndsWith(m_engine.GetFacePath(), c.file)) << epubtest::Utf8(m_engine.GetFacePath());
        EXPECT_EQ(c.descriptionWeight, m_engine.GetDescription().weight);
        EXPECT_EQ(c.slanted, m_engine.GetDescription().slanted);
        EXPECT_EQ(24u * 96 / 72, m_engine.GetPixelSize());
        if (c.weight == 2 && std::wstring(c.family) == L"Plain Face") {
            EXPECT_GT(Ink(L'H'), plainInk * 11 / 10);
        }
    }
    // The regular face is still the first one.
    ASSERT_EQ(1, m_engine.SetFontByName(L"Plain Face", 1, 1, 24));
    EXPECT_EQ(plainId, m_engine.GetFontId());
    EXPECT_EQ(plainInk, Ink(L'H'));
    // A slanted face is drawn sheared: its ink leans right.
    ASSERT_EQ(1, m_engine.SetFontByName(L"WenQuanYi Zen Hei", 2, 1, 24));
    EKGlyphBitmap glyph;
    int32_t left = 0, top = 0;
    ASSERT_EQ(0, m_engine.RenderGlyph(L'l', 1, 0, 0, &glyph, &left, &top));
    long upperX = 0, upperInk = 0, lowerX = 0, lowerInk = 0;
    for (int32_t y = 0; y < glyph.rows; ++y) {
        for (int32_t x = 0; x < glyph.width; ++x) {
            const int v = glyph.buffer[y * glyph.pitch + x];
            (y < glyph.rows / 2 ? upperX : lowerX) += long(v) * x;
            (y < glyph.rows / 2 ? upperInk : lowerInk) += v;
        }
    }
    CEPKMPFontEngine::ReleaseGlyphBitmap(&glyph);
    ASSERT_GT(upperInk, 0);
    ASSERT_GT(lowerInk, 0);
    EXPECT_GT(double(upperX) / upperInk, double(lowerX) / lowerInk + 1);
}

TEST_F(FontEngineTest, NamedFamiliesTakeIdsNoBookIdentifierReaches)
{
    ASSERT_EQ(1, m_engine.SetFontByName(L"DejaVu Sans", 1, 1, 12));
    const int64_t first = m_engine.GetFontId();
    CEPKMPFontEngine other;
    ASSERT_EQ(0, other.Init());
    ASSERT_EQ(1, other.SetFontByName(L"Plain Face", 1, 1, 12));
    EXPECT_NE(first, other.GetFontId());
    for (int64_t id : {first, other.GetFontId()}) {
        EXPECT_NE(0, id & kNamedFontIdTag);
        EXPECT_GT(id, int64_t(1) << 32);
    }
}

TEST_F(FontEngineTest, AMissingCharacterComesFromAnInstalledFontThatHasIt)
{
    ASSERT_EQ(1, m_engine.SetFontByName(L"DejaVu Sans", 1, 1, 16));
    const std::wstring latin = m_engine.GetFamilyKey();
    const int64_t id = m_engine.GetFontId();
    const double a = m_engine.GetCharWidth(L'A');
    // Glyph 0 of the face, the width a character no font has gets.
    const double missing = m_engine.GetCharWidth(0xE000);
    struct Case {
        int32_t ch;
        const char* what;
    };
    // DejaVu Sans has none of these; installed fonts have each.
    const Case cases[] = {
        {0x6587, "an ideograph"},
        {0x3042, "a kana"},
        {0xAC00, "a hangul syllable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double width = m_engine.GetCharWidth(c.ch);
        EXPECT_GT(width, 12);  // a full-width character, not glyph 0 of the Latin face
        EXPECT_NE(missing, width);
        EXPECT_GT(Ink(c.ch), 0);
        // The selection stays: the next character is the Latin face's own.
        EXPECT_EQ(latin, m_engine.GetFamilyKey());
        EXPECT_EQ(id, m_engine.GetFontId());
        EXPECT_EQ(a, m_engine.GetCharWidth(L'A'));
        EXPECT_EQ(16u * 96 / 72, m_engine.GetPixelSize());
    }
    // A control character is never looked up elsewhere.
    EXPECT_EQ(m_engine.GetCharWidth(1), missing);
}

TEST_F(FontEngineTest, TheSixthFontAndSizeReplacesTheLightestOrStalestWidthTable)
{
    ASSERT_EQ(1, m_engine.SetFontByName(L"DejaVu Sans", 1, 1, 10));
    const int hits[] = {5, 3, 1, 4, 1};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(1, m_engine.SetFontSize(10 + i));
        for (int h = 0; h < hits[i]; ++h)
            m_engine.GetCharWidth(L'a' + h);
    }
    ASSERT_EQ(1, m_engine.SetFontSize(15));
    // The fewest hits, the earlier of two equals.
    EXPECT_EQ(2, m_engine.GetCurrentWidthTable());
    const double sizes[] = {10, 11, 15, 13, 14};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sizes[i], m_engine.GetWidthTable(i).size) << i;
    EXPECT_EQ(0u, m_engine.GetWidthTable(2).hits);

    // After more than 18 selections of two sizes, the oldest of the rest
    // goes first whatever its hits.
    for (int i = 0; i < 10; ++i)
        m_engine.GetCharWidth(L'a' + i);  // table 2 (size 15) now the heaviest
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(1, m_engine.SetFontSize(10));
        ASSERT_EQ(1, m_engine.SetFontSize(11));
    }
    ASSERT_EQ(1, m_engine.SetFontSize(20));
    EXPECT_EQ(3, m_engine.GetCurrentWidthTable());  // size 13, selected before size 15 and 14
    EXPECT_EQ(20, m_engine.GetWidthTable(3).size);
    // Widths of a table that survived are still there.
    ASSERT_EQ(1, m_engine.SetFontSize(10));
    EXPECT_EQ(0, m_engine.GetCurrentWidthTable());
    EXPECT_EQ(5u, m_engine.GetWidthTable(0).widths.size());
}

TEST_F(FontEngineTest, CharBoxesAreOutlineBoxesInEmsWithADefaultForMissingGlyphs)
{
    ASSERT_EQ(1, m_engine.SetFontByName(L"DejaVu Sans", 1, 1, 12));
    __MP_BOX box{9, 9, 9, 9};
    EXPECT_EQ(0, m_engine.GetCharBox(&box, 0x6587));
    EXPECT_DOUBLE_EQ(0, box.X0);
    EXPECT_DOUBLE_EQ(-0.3, box.Y0);
    EXPECT_DOUBLE_EQ(1, box.X1);
    EXPECT_DOUBLE_EQ(0.95, box.Y1);
    EXPECT_EQ(L"DejaVu Sans", m_engine.GetFamilyKey());  // no fallback here

    ASSERT_EQ(1, m_engine.GetCharBox(&box, L'H'));
    EXPECT_GT(box.X0, 0);
    EXPECT_LT(box.X1, 1);
    EXPECT_DOUBLE_EQ(0, box.Y0);
    EXPECT_NEAR(0.73, box.Y1, 0.02);
}

TEST_F(FontEngineTest, BookFontRecordsOpenFromTheirBytes)
{
    std::ifstream in(kSansBytesPath, std::ios::binary);
    const std::vector<char> bytes = testsupport::ReadWholeStream<std::vector<char>>(in);
    ASSERT_FALSE(bytes.empty());
    auto record = [](int64_t id, const wchar_t* family, const std::vector<char>& data) {
        return FontEngineTestRecord(id, family, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    };
    auto web = record(41, L"Web Sans", bytes);
    ASSERT_EQ(1, m_engine.SetFontByObject(web.get(), 18));
    EXPECT_EQ(41, m_engine.GetFontId());
    EXPECT_EQ(24u, m_engine.GetPixelSize());
    EXPECT_GT(m_engine.GetCharWidth(L'A'), 5);

    std::vector<char> noise(4096);
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    auto corrupt = record(42, L"Noise", noise);
    EXPECT_EQ(0, m_engine.SetFontObject(corrupt.get()));
    EXPECT_FALSE(m_engine.IsFontSelected());
    auto empty = record(43, L"Empty", {});
    EXPECT_EQ(0, m_engine.SetFontByObject(empty.get(), 12));
    EXPECT_EQ(0, m_engine.SetFontObject(nullptr));

    // A record without bytes is a family of the font manager, in the face
    // of its CSS weight and style.
    EKFontRecord named;
    named.id = 44;
    named.familyName = L"Bold Face";
    named.weight = 700;
    ASSERT_EQ(1, m_engine.SetFontByObject(&named, 12));
    EXPECT_EQ(44, m_engine.GetFontId());
    EXPECT_TRUE(EndsWith(m_engine.GetFacePath(), L"/DejaVuSans-Bold.ttf"));
    EXPECT_EQ(400, m_engine.GetDescription().weight);
    EXPECT_EQ(16u, m_engine.GetPixelSize());
    // A book's face lacking the weight asked for is emboldened.
    auto heavy = record(45, L"Web Sans", bytes);
    heavy->weight = 700;
    ASSERT_EQ(1, m_engine.SetFontByObject(heavy.get(), 12));
    EXPECT_EQ(700, m_engine.GetDescription().weight);
}

TEST_F(FontEngineTest, AnAdvanceThatCannotBeReadIsCachedAsTheSize)
{
    auto font = FontEngineTestRecord(45, L"Unreadable", kUnreadableAdvanceFont, sizeof kUnreadableAdvanceFont);
    ASSERT_EQ(1, m_engine.SetFontByObject(font.get(), 12));
    EXPECT_EQ(L"Unreadable", m_engine.GetFamilyKey());
    EXPECT_DOUBLE_EQ(6, m_engine.GetCharWidth(L'B'));  // 500 units at 12 per 1000
    EXPECT_DOUBLE_EQ(12, m_engine.GetCharWidth(L'A'));
    // The face stays selected (A is in it) and the size stands in the
    // table as A's width, so the next layout does not read it again.
    EXPECT_EQ(L"Unreadable", m_engine.GetFamilyKey());
    const CEPKMPFontEngine::EKWidthTable& table = m_engine.GetWidthTable(m_engine.GetCurrentWidthTable());
    EXPECT_EQ(45, table.fontId);
    ASSERT_EQ(1u, table.widths.count(L'A'));
    EXPECT_DOUBLE_EQ(12, table.widths.at(L'A'));
    EXPECT_DOUBLE_EQ(12, m_engine.GetCharWidth(L'A'));
}

TEST_F(FontEngineTest, GlyphsRenderToEightBitCoverage)
{
    struct Case {
        const wchar_t* family;
        int32_t ch;
        int32_t antialias;
    };
    const Case cases[] = {
        {L"DejaVu Sans", L'g', 1},
        {L"WenQuanYi Zen Hei", 0x6587, 1},
        {L"DejaVu Sans", L'g', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(epubtest::Utf8(std::wstring(c.family)) + (c.antialias ? " gray" : " mono"));
        ASSERT_EQ(1, m_engine.SetFontByName(c.family, 1, 1, 24));
        EKGlyphBitmap bitmap;
        int32_t left = -99, top = -99;
        ASSERT_EQ(0, m_engine.RenderGlyph(c.ch, c.antialias, 0, 0, &bitmap, &left, &top));
        EXPECT_EQ(kGlyphBitmapGray, bitmap.format);
        EXPECT_GT(bitmap.width, 8);
        EXPECT_GT(bitmap.rows, 8);
        EXPECT_GE(bitmap.pitch, bitmap.width);
        EXPECT_GT(top, 0);
        EXPECT_GE(left, -2);
        ASSERT_TRUE(bitmap.outlineGlyph);
        ASSERT_TRUE(bitmap.bitmapGlyph);
        int partial = 0, full = 0;
        for (int32_t y = 0; y < bitmap.rows; ++y) {
            for (int32_t x = 0; x < bitmap.width; ++x) {
                const uint8_t v = bitmap.buffer[y * bitmap.pitch + x];
                partial += v > 0 && v < 255;
                full += v == 255;
            }
        }
        EXPECT_GT(full, 0);
        if (c.antialias)
            EXPECT_GT(partial, 0);
        else
            EXPECT_EQ(0, partial);  // one-bit coverage spread to whole bytes
        CEPKMPFontEngine::ReleaseGlyphBitmap(&bitmap);
        EXPECT_FALSE(bitmap.outlineGlyph);
        EXPECT_FALSE(bitmap.bitmapGlyph);
    }
}

}  // namespace
