// The FreeType font engine on Debian's fonts: record sharing, collections,
// failed names, PostScript names, glyph lookup per record kind, vertical
// forms, the charset-default fallback, DIB layout, synthetic italic,
// outlines and boxes. FreeType itself serves as the second opinion where a
// glyph index or a bitmap row is compared.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UnicodeString.h"
#include "render/FontEngine.h"
#include "render/FontManager.h"
#include "render/GsubVerticalForms.h"
#include "support/WholeFile.h"

namespace {

const wchar_t* const kSans = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t* const kSerif = L"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const wchar_t* const kZenHei = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const char* const kZenHeiBytes = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Counts the path searches the engine asks of the manager.
class CountingFontManager : public CFontManager {
public:
    int GetFontPath(const wchar_t* name, CUnicodeString& path, const wchar_t** resolved) override {
        ++searches;
        return CFontManager::GetFontPath(name, path, resolved);
    }
    int searches = 0;
};

// FreeType's own answer for a character of a face.
uint32_t FreeTypeIndex(const char* path, int faceIndex, uint32_t ch) {
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    uint32_t index = 0;
    if (FT_New_Face(library, path, faceIndex, &face) == 0) {
        index = FT_Get_Char_Index(face, ch);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return index;
}

std::vector<uint8_t> ReadFontFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::vector<uint8_t>>(in);
}

uint32_t LE(const uint8_t* at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}

struct DIB {
    uint8_t* header = nullptr;
    uint8_t* bits = nullptr;
    double x = -1, y = -1;
    ~DIB() { CFontEngine::FreeGlyphDIB(&header, &bits); }
    int32_t Width() const { return int32_t(LE(header + 4, 4)); }
    int32_t Rows() const { return int32_t(LE(header + 8, 4)); }
    int32_t Bpp() const { return int32_t(LE(header + 14, 2)); }
    int32_t Stride() const { return (Bpp() * Width() + 31) / 32 * 4; }
    std::vector<uint8_t> Bits() const { return std::vector<uint8_t>(bits, bits + size_t(Stride()) * size_t(Rows())); }
};

class FontEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.RegisterFont(L"DejaVu Sans", kSans);
        manager.RegisterFont(L"Fam", kSerif);
        manager.RegisterFont(L"WenQuanYi Zen Hei Mono", kZenHei);
        manager.RegisterFont(L"WenQuanYi Zen Hei", kZenHei);
        engine.SetFontManager(&manager);
        ASSERT_TRUE(engine.Init());
    }

    CFontEngine::FontRequest Request(const wchar_t* name, int32_t id, double px, int32_t style = 0) {
        CFontEngine::FontRequest font;
        font.name = name;
        font.fontId = id;
        font.matrix = __DK_MATRIX{float(px), 0, 0, float(px), 0, 0};
        font.style = style;
        return font;
    }
    static CFontEngine::GlyphRequest Glyph(uint32_t ch) {
        CFontEngine::GlyphRequest glyph;
        glyph.code = ch;
        glyph.unicode = ch;
        glyph.unicodeFirst = true;
        return glyph;
    }
    bool Load(const wchar_t* name, int32_t id) {
        std::wstring n = name;
        int32_t style = 0;
        return engine.LoadFontByName(n, style, 0, id, true);
    }

    CountingFontManager manager;
    CFontEngine engine;
};

TEST_F(FontEngineTest, OneFileUnderTwoIdsSharesOneRecord) {
    ASSERT_TRUE(Load(L"DejaVu Sans", 1));
    ASSERT_TRUE(Load(L"DejaVu Sans", 2));
    const CFontEngine::FaceRecord* record = engine.FindRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(engine.FindRecord(2), record);
    EXPECT_EQ(record->shareCount, 1);
    EXPECT_EQ(record->kind, kFontRecordFile);
    EXPECT_EQ(record->faceName, L"dejavusansbook");
    EXPECT_TRUE(record->bytecode);  // DejaVu carries an 'fpgm' table
    // Replacing one id's font releases only that id's share.
    EXPECT_EQ(engine.LoadFontFile(L"Fam", kSerif, 2), 1);
    EXPECT_EQ(engine.FindRecord(1), record);
    EXPECT_EQ(record->shareCount, 0);
}

TEST_F(FontEngineTest, CollectionRegistersTheFaceOfTheRequestedName) {
    struct Row {
        const wchar_t* name;
        int32_t faceIndex;
    } rows[] = {{L"WenQuanYi Zen Hei Mono", 1}, {L"WenQuanYi Zen Hei", 0}, {L"Unknown Name", 0}};
    int32_t id = 10;
    for (const Row& row : rows) {
        EXPECT_EQ(engine.LoadFontFile(row.name, kZenHei, id), 3) << row.name;
        const CFontEngine::FaceRecord* record = engine.FindRecord(id++);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->faceIndex, row.faceIndex) << row.name;
        EXPECT_TRUE(record->collection);
        EXPECT_FALSE(record->bytecode);
    }
    EXPECT_EQ(engine.LoadFontFile(L"x", L"/nonexistent/font.ttf", 20), -1);
    EXPECT_EQ(engine.LoadFontFile(L"x", kSans, 0), -1);
}

TEST_F(FontEngineTest, FailedNameIsNotSearchedAgain) {
    EXPECT_FALSE(Load(L"NoSuchFace", 1));
    const int searches = manager.searches;
    EXPECT_GT(searches, 0);
    EXPECT_FALSE(Load(L"nosuchface", 2));  // the failed list ignores case
    EXPECT_EQ(manager.searches, searches);
    EXPECT_EQ(engine.GetFontCharset(L"Never Recorded"), 134u);
    EXPECT_EQ(engine.GetFontCharset(nullptr), 134u);
}

TEST_F(FontEngineTest, PostScriptNamesLoadTheFamilyWithTheirStyle) {
    struct Row {
        const wchar_t* name;
        int32_t style;
    } rows[] = {{L"Fam-BoldMT", 1}, {L"FamPS-Italic", 2}, {L"Fam-BoldItalic", 3}, {L"Fam-Black", 0}};
    int32_t id = 1;
    for (const Row& row : rows) {
        std::wstring name = row.name;
        int32_t style = 0;
        ASSERT_TRUE(engine.LoadFontByName(name, style, 0, id, true)) << row.name;
        EXPECT_EQ(name, L"Fam") << row.name;
        EXPECT_EQ(style, row.style) << row.name;
        EXPECT_EQ(engine.FindRecord(id++)->path, kSerif);
    }
}

TEST_F(FontEngineTest, FontFileCodesAboveAByteAreLookedUpWithTheirBytesSwapped) {
    ASSERT_TRUE(Load(L"WenQuanYi Zen Hei", 1));
    ASSERT_TRUE(engine.SelectFont(L"WenQuanYi Zen Hei", true, 1));
    const uint32_t swapped = FreeTypeIndex(kZenHeiBytes, 0, 0x604F);
    ASSERT_NE(swapped, 0u);
    ASSERT_NE(swapped, FreeTypeIndex(kZenHeiBytes, 0, 0x4F60));
    EXPECT_EQ(engine.GetGlyphIndex(0x4F60, 0, 0, nullptr, false, false), swapped);
    // Below 256 the code is used as it is; the Unicode value comes first
    // only when asked.
    EXPECT_EQ(engine.GetGlyphIndex(0x41, 0, 0, nullptr, false, false), FreeTypeIndex(kZenHeiBytes, 0, 0x41));
    EXPECT_EQ(engine.GetGlyphIndex(0x4F60, 0x4F60, 0, nullptr, true, false),
              FreeTypeIndex(kZenHeiBytes, 0, 0x4F60));
    // No hit gives the caller's fallback index.
    EXPECT_EQ(engine.GetGlyphIndex(0xFFFF, 0, 77, nullptr, false, false), 77u);
    // Asked again (answered from what the face keeps): a miss gives each
    // caller's own fallback, and the same code and Unicode value answer by
    // the code without unicode-first and by the Unicode value with it.
    EXPECT_EQ(engine.GetGlyphIndex(0xFFFF, 0, 12, nullptr, false, false), 12u);
    EXPECT_EQ(engine.GetGlyphIndex(0x4F60, 0x4F60, 0, nullptr, false, false), swapped);
    EXPECT_EQ(engine.GetGlyphIndex(0x4F60, 0x4F60, 0, nullptr, true, false),
              FreeTypeIndex(kZenHeiBytes, 0, 0x4F60));
    EXPECT_EQ(engine.GetGlyphIndex(0x4F60, 0, 0, nullptr, false, false), swapped);
}

TEST_F(FontEngineTest, VerticalFormsOnlyWithTheFlagAndOnlyForFontFiles) {
    // The test font's "vert" feature maps 「 to its vertical form in a
    // format 2 subtable and （ by a delta in a format 1 subtable.
    const char* root = std::getenv("LECTRA_TEST_DATA");
    ASSERT_NE(root, nullptr);
    const std::string file = std::string(root) + "/reflow/VeskVertical.ttf";
    const uint32_t bracket = FreeTypeIndex(file.c_str(), 0, 0x300C);
    const uint32_t paren = FreeTypeIndex(file.c_str(), 0, 0xFF08);
    ASSERT_NE(bracket, 0u);
    ASSERT_NE(paren, 0u);
    const std::wstring path(file.begin(), file.end());
    ASSERT_EQ(engine.LoadFontFile(L"Vesk", path, 1), 1);
    ASSERT_TRUE(engine.SelectFont(L"Vesk", true, 1));
    EXPECT_EQ(engine.GetGlyphIndex(0x300C, 0x300C, 0, nullptr, true, false), bracket);
    const uint32_t vertical = engine.GetGlyphIndex(0x300C, 0x300C, 0, nullptr, true, true);
    EXPECT_NE(vertical, bracket);
    EXPECT_NE(vertical, 0u);
    EXPECT_EQ(engine.GetGlyphIndex(0xFF08, 0xFF08, 0, nullptr, true, true), paren);
    // A face without a "vert" feature keeps its glyphs.
    ASSERT_TRUE(Load(L"WenQuanYi Zen Hei", 3));
    ASSERT_TRUE(engine.SelectFont(L"WenQuanYi Zen Hei", true, 3));
    EXPECT_EQ(engine.GetGlyphIndex(0x3001, 0x3001, 0, nullptr, true, true), FreeTypeIndex(kZenHeiBytes, 0, 0x3001));

    const std::vector<uint8_t> bytes = ReadFontFile(file.c_str());
    ASSERT_TRUE(engine.LoadFontFromMemory(L"Embedded", bytes.data(), bytes.size(), 0, "", 2, 0));
    ASSERT_TRUE(engine.SelectFont(L"Embedded", false, 2));
    EXPECT_EQ(engine.GetGlyphIndex(0x300C, 0x300C, 0, nullptr, false, true), bracket);
    // A second program with the same name, size and key is shared.
    EXPECT_TRUE(engine.LoadFontFromMemory(L"EMBEDDED", bytes.data(), bytes.size(), 0, "", 4, 0));
    EXPECT_EQ(engine.FindRecord(4), engine.FindRecord(2));
    EXPECT_FALSE(engine.LoadFontFromMemory(L"Junk", bytes.data(), 64, 0, "", 5, 0));
    EXPECT_EQ(engine.FindRecord(5), nullptr);
}

TEST_F(FontEngineTest, MissingGlyphComesFromTheCharsetDefaultAndOnlyForThatGlyph) {
    ASSERT_TRUE(engine.SetDefaultFont(L"WenQuanYi Zen Hei", 134));
    const CFontEngine::FontRequest sans = Request(L"DejaVu Sans", 1, 24);
    DIB before, han, after;
    ASSERT_TRUE(engine.RenderGlyphDIB(sans, Glyph('A'), true, &before.header, &before.bits, &before.x, &before.y, false));
    ASSERT_TRUE(engine.RenderGlyphDIB(sans, Glyph(0x4F60), true, &han.header, &han.bits, &han.x, &han.y, false));
    ASSERT_TRUE(engine.RenderGlyphDIB(sans, Glyph('A'), true, &after.header, &after.bits, &after.x, &after.y, false));
    EXPECT_GT(han.Width(), 10);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Bits(), before.Bits());

    // Without a default font the missing glyph draws nothing and leaves the
    // position alone.
    CFontEngine bare;
    CFontManager empty;
    empty.RegisterFont(L"DejaVu Sans", kSans);
    bare.SetFontManager(&empty);
    ASSERT_TRUE(bare.Init());
    DIB none;
    EXPECT_FALSE(bare.RenderGlyphDIB(sans, Glyph(0x4F60), true, &none.header, &none.bits, &none.x, &none.y, false));
    EXPECT_EQ(none.header, nullptr);
    EXPECT_EQ(none.x, -1);
    __DK_BOX box{};
    EXPECT_FALSE(bare.GetGlyphBBox(sans, Glyph(0x4F60), &box));
    EXPECT_EQ(box.x0, 0);
    EXPECT_DOUBLE_EQ(box.y0, -0.3);
    EXPECT_EQ(box.x1, 1);
    EXPECT_DOUBLE_EQ(box.y1, 0.95);
    // A space has no pixels: no DIB, the position unchanged.
    EXPECT_FALSE(bare.RenderGlyphDIB(sans, Glyph(' '), true, &none.header, &none.bits, &none.x, &none.y, false));
    EXPECT_EQ(none.x, -1);
}

TEST_F(FontEngineTest, ANameNoFontAnswersDrawsInTheCharsetDefaultFromItsFirstGlyph) {
    ASSERT_TRUE(engine.SetDefaultFont(L"WenQuanYi Zen Hei", 134));
    // The first request searches the name and fails; the second finds it
    // among the failed names. Both draw the default font's glyph.
    DIB first, again;
    ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"NoSuchFace", 1, 24), Glyph('A'), true, &first.header, &first.bits,
                                      &first.x, &first.y, false));
    ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"NoSuchFace", 2, 24), Glyph('A'), true, &again.header, &again.bits,
                                      &again.x, &again.y, false));
    EXPECT_GT(first.Width(), 5);
    EXPECT_EQ(first.Bits(), again.Bits());
}

TEST_F(FontEngineTest, BiLevelGlyphsGiveOneBitDIBsUnlessConverted) {
    const CFontEngine::FontRequest sans = Request(L"DejaVu Sans", 1, 20);
    DIB mono, gray;
    ASSERT_TRUE(engine.RenderGlyphDIB(sans, Glyph('W'), false, &mono.header, &mono.bits, &mono.x, &mono.y, false));
    EXPECT_EQ(LE(mono.header, 4), 40u);
    EXPECT_EQ(mono.Bpp(), 1);
    EXPECT_EQ(LE(mono.header + 32, 4), 0u);
    EXPECT_EQ(LE(mono.header + 40, 4), 0x00FFFFFFu);  // white, then black
    EXPECT_EQ(LE(mono.header + 44, 4), 0u);
    ASSERT_TRUE(engine.RenderGlyphDIB(sans, Glyph('W'), false, &gray.header, &gray.bits, &gray.x, &gray.y, true));
    EXPECT_EQ(gray.Bpp(), 8);
    EXPECT_EQ(LE(gray.header + 32, 4), 2u);
    EXPECT_EQ(gray.Width(), mono.Width());
    // The same pixels in both forms.
    for (int32_t row = 0; row < mono.Rows(); ++row)
        for (int32_t col = 0; col < mono.Width(); ++col) {
            const bool on = (mono.bits[row * mono.Stride() + col / 8] >> (7 - col % 8)) & 1;
            ASSERT_EQ(gray.bits[row * gray.Stride() + col], on ? 1 : 0) << row << "," << col;
        }
}

TEST_F(FontEngineTest, DIBRowsUseTheStandardStrideAndAGrayPalette) {
    // Find a size at which 'l' is five pixels wide, and compare each DIB row
    // with FreeType's own rendering of it.
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    bool found = false;
    for (int px = 10; px < 80 && !found; ++px) {
        FT_Set_Pixel_Sizes(face, px, px);
        FT_Load_Char(face, 'l', FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.width != 5) continue;
        found = true;
        DIB dib;
        ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"DejaVu Sans", 1, px), Glyph('l'), true, &dib.header,
                                          &dib.bits, &dib.x, &dib.y, false));
        ASSERT_EQ(dib.Width(), 5);
        EXPECT_EQ(dib.Stride(), 8);
        ASSERT_EQ(dib.Rows(), int32_t(bitmap.rows));
        for (int32_t row = 0; row < dib.Rows(); ++row) {
            EXPECT_EQ(std::memcmp(dib.bits + row * 8, bitmap.buffer + row * bitmap.pitch, 5), 0) << row;
            EXPECT_EQ(dib.bits[row * 8 + 5] | dib.bits[row * 8 + 6] | dib.bits[row * 8 + 7], 0);
        }
        const uint32_t n = LE(dib.header + 32, 4);
        ASSERT_EQ(n, 256u);
        EXPECT_EQ(LE(dib.header + 40, 4), 0x00FFFFFFu);
        EXPECT_EQ(LE(dib.header + 40 + 4 * 255, 4), 0u);
        EXPECT_EQ(dib.header[40 + 4 * 128], 255 - 128 * 255 / 255);
        EXPECT_EQ(dib.x, double(face->glyph->bitmap_left));
        EXPECT_EQ(dib.y, -double(face->glyph->bitmap_top));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_TRUE(found);
}

TEST_F(FontEngineTest, SyntheticItalicShearsByFifteenHundredths) {
    DIB upright, bold, italic;
    ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"DejaVu Sans", 1, 60, 0), Glyph('l'), true, &upright.header,
                                      &upright.bits, &upright.x, &upright.y, false));
    ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"DejaVu Sans", 1, 60, 1), Glyph('l'), true, &bold.header,
                                      &bold.bits, &bold.x, &bold.y, false));
    ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"DejaVu Sans", 1, 60, 2), Glyph('l'), true, &italic.header,
                                      &italic.bits, &italic.x, &italic.y, false));
    EXPECT_EQ(bold.Width(), upright.Width());
    EXPECT_EQ(bold.Bits(), upright.Bits());
    const double lean = 0.15 * upright.Rows();
    EXPECT_NEAR(italic.Width() - upright.Width(), lean, 2.0);
    // The top leans right: the first row's ink starts further right than
    // the last row's.
    auto firstInk = [](const DIB& d, int32_t row) {
        for (int32_t col = 0; col < d.Width(); ++col)
            if (d.bits[row * d.Stride() + col] > 128) return col;
        return -1;
    };
    EXPECT_GT(firstInk(italic, 1) - firstInk(italic, italic.Rows() - 2), lean - 3);
}

TEST_F(FontEngineTest, OutlinesAndBoxes) {
    const CFontEngine::FontRequest sans = Request(L"DejaVu Sans", 1, 64);
    std::vector<CFontEngine::OutlineSegment> segments;
    ASSERT_TRUE(engine.GetGlyphOutline(sans, Glyph('O'), &segments));
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().kind, CFontEngine::kSegmentMove);
    int curves = 0;
    double maxY = -1e9, minY = 1e9;
    for (const auto& s : segments) {
        curves += s.kind == CFontEngine::kSegmentCurve;
        const double y = s.kind == CFontEngine::kSegmentCurve ? s.y3 : s.y1;
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
    }
    EXPECT_GT(curves, 4);  // the conic arcs arrive as cubic curves
    __DK_BOX box{};
    ASSERT_TRUE(engine.GetGlyphBBox(sans, Glyph('O'), &box));
    EXPECT_GT(box.x1, box.x0);
    EXPECT_LT(box.y0, 0.0);
    EXPECT_NEAR(maxY, box.y1 * 64, 1.5);
    EXPECT_NEAR(minY, box.y0 * 64, 1.5);
}

TEST_F(FontEngineTest, TurnedMasksAreKeptByGlyphMatrixAndPhase) {
    // Draws in turn on one engine, each an em of 20 device pixels turned by
    // 30 degrees unless it says otherwise: whether it makes a new mask.
    const CFontEngine::FontRequest sans = Request(L"DejaVu Sans", 1, 64);
    const double cosine = 20 * std::cos(M_PI / 6) / 64, sine = 20 * std::sin(M_PI / 6) / 64;
    const double tilt = 20 * std::cos(M_PI / 6 + M_PI / 180) / 64, lift = 20 * std::sin(M_PI / 6 + M_PI / 180) / 64;
    struct Draw {
        const char* what;
        uint32_t ch;
        __DK_MATRIX transform;
        bool made;
    };
    const auto at = [](double a, double b, double e, double f) {
        return __DK_MATRIX{float(a), float(b), float(b), float(-a), float(e), float(f)};
    };
    const Draw draws[] = {
        {"the first", 'R', at(cosine, sine, 40.25, 50.5), true},
        {"the same again", 'R', at(cosine, sine, 40.25, 50.5), false},
        {"moved by whole pixels", 'R', at(cosine, sine, 47.25, 47.5), false},
        {"moved within an eighth of a pixel", 'R', at(cosine, sine, 47.3, 47.45), false},
        {"moved by a quarter pixel", 'R', at(cosine, sine, 47.5, 47.5), true},
        {"at a whole pixel", 'R', at(cosine, sine, 41, 50.5), true},
        {"just short of the next whole pixel", 'R', at(cosine, sine, 40.9, 50.5), false},
        {"another glyph", 'S', at(cosine, sine, 40.25, 50.5), true},
        {"a matrix within 1/512 pixel an em", 'R', at(cosine + 1.0 / (512 * 64), sine, 40.25, 50.5), false},
        {"turned a degree more", 'R', at(tilt, lift, 40.25, 50.5), true},
        {"mirrored", 'R', __DK_MATRIX{float(-cosine), float(sine), float(sine), float(cosine), 40.25f, 50.5f}, true},
    };
    struct Mask {
        CFontEngine::GlyphBitmap bitmap;
        int32_t left = 0, top = 0;
    };
    std::vector<Mask> masks;
    for (const Draw& draw : draws) {
        const size_t before = engine.TurnedMaskCount();
        Mask mask;
        ASSERT_TRUE(engine.RenderTransformedGlyph(sans, Glyph(draw.ch), draw.transform, &mask.bitmap, &mask.left,
                                                  &mask.top))
            << draw.what;
        EXPECT_GT(mask.bitmap.width, 10) << draw.what;
        EXPECT_GT(mask.bitmap.rows, 10) << draw.what;
        EXPECT_EQ(engine.TurnedMaskCount() - before, draw.made ? 1u : 0u) << draw.what;
        masks.push_back(std::move(mask));
    }
    // A mask drawn again stands where its origin's whole pixel moved.
    EXPECT_EQ(masks[1].bitmap.Bytes(), masks[0].bitmap.Bytes());
    EXPECT_EQ(masks[1].left, masks[0].left);
    EXPECT_EQ(masks[2].bitmap.Bytes(), masks[0].bitmap.Bytes());
    EXPECT_EQ(masks[2].left - masks[0].left, 7);
    EXPECT_EQ(masks[2].top - masks[0].top, -3);
    EXPECT_NE(masks[4].bitmap.Bytes(), masks[0].bitmap.Bytes());
    // Nine tenths past 40 is the first phase of 41.
    EXPECT_EQ(masks[6].bitmap.Bytes(), masks[5].bitmap.Bytes());
    EXPECT_EQ(masks[6].left, masks[5].left);
    // A blank glyph has an empty mask and draws nothing.
    Mask blank;
    ASSERT_TRUE(engine.RenderTransformedGlyph(sans, Glyph(' '), at(cosine, sine, 40, 50), &blank.bitmap, &blank.left,
                                              &blank.top));
    EXPECT_TRUE(blank.bitmap.Bytes().empty());
}

TEST_F(FontEngineTest, LargeUprightGlyphsAreKeptByGlyphSizeAndFlags) {
    struct Draw {
        const char* what;
        uint32_t ch;
        double px;
        bool antiAlias;
        double x, y;
        bool made;
    };
    const Draw draws[] = {
        {"the first", 'R', 60, true, 10, 20, true},
        {"the same elsewhere", 'R', 60, true, 33.5, 41, false},
        {"below the size the glyph cache keeps", 'R', 40, true, 10, 20, false},
        {"another glyph", 'S', 60, true, 10, 20, true},
        {"a pixel larger", 'R', 61, true, 10, 20, true},
        {"without smoothing", 'R', 60, false, 10, 20, true},
        {"without smoothing again", 'R', 60, false, 10, 20, false},
    };
    struct Mask {
        CFontEngine::GlyphBitmap bitmap;
        double x = 0, y = 0;
    };
    std::vector<Mask> masks;
    for (const Draw& draw : draws) {
        const size_t before = engine.LargeMaskCount();
        CFontEngine::GlyphRequest glyph = Glyph(draw.ch);
        glyph.x = draw.x;
        glyph.y = draw.y;
        Mask mask;
        ASSERT_TRUE(engine.RenderGlyphBitmap(Request(L"DejaVu Sans", 1, draw.px), glyph, draw.antiAlias, &mask.bitmap,
                                             &mask.x, &mask.y, true))
            << draw.what;
        EXPECT_GT(mask.bitmap.rows, 20) << draw.what;
        EXPECT_EQ(engine.LargeMaskCount() - before, draw.made ? 1u : 0u) << draw.what;
        masks.push_back(std::move(mask));
    }
    // The kept coverage is the rendered one, placed by the new origin.
    EXPECT_EQ(masks[1].bitmap.width, masks[0].bitmap.width);
    EXPECT_EQ(masks[1].bitmap.Bytes(), masks[0].bitmap.Bytes());
    EXPECT_EQ(masks[1].x - masks[0].x, 23.5);
    EXPECT_EQ(masks[1].y - masks[0].y, 21);
    EXPECT_EQ(masks[6].bitmap.Bytes(), masks[5].bitmap.Bytes());
    EXPECT_NE(masks[5].bitmap.Bytes(), masks[0].bitmap.Bytes());
    // A fresh engine renders the same bytes as the kept ones give.
    CFontEngine fresh;
    fresh.SetFontManager(&manager);
    ASSERT_TRUE(fresh.Init());
    Mask again;
    CFontEngine::GlyphRequest glyph = Glyph('R');
    glyph.x = 10;
    glyph.y = 20;
    ASSERT_TRUE(fresh.RenderGlyphBitmap(Request(L"DejaVu Sans", 1, 60), glyph, true, &again.bitmap, &again.x, &again.y,
                                        true));
    EXPECT_EQ(again.bitmap.Bytes(), masks[1].bitmap.Bytes());
    EXPECT_EQ(again.x, masks[0].x);
    // Unsmoothed rows kept widened to bytes still give one bit a pixel
    // when asked for so.
    DIB mono;
    ASSERT_TRUE(engine.RenderGlyphDIB(Request(L"DejaVu Sans", 1, 60), Glyph('R'), false, &mono.header, &mono.bits,
                                      &mono.x, &mono.y, false));
    EXPECT_EQ(mono.Bpp(), 1);
}

// A kept mask, large or turned, is handed out shared rather than copied for
// each draw, and the share outlives the engine dropping its masks.
TEST_F(FontEngineTest, KeptMasksAreSharedAndOutliveTheirDropping) {
    struct Drawn {
        CFontEngine::GlyphBitmap first, second;
    };
    Drawn large, turned;
    CFontEngine::GlyphRequest glyph = Glyph('R');
    double x = 0, y = 0;
    ASSERT_TRUE(engine.RenderGlyphBitmap(Request(L"DejaVu Sans", 1, 60), glyph, true, &large.first, &x, &y, true));
    glyph.x = 31;
    ASSERT_TRUE(engine.RenderGlyphBitmap(Request(L"DejaVu Sans", 1, 60), glyph, true, &large.second, &x, &y, true));
    const __DK_MATRIX tilted{0.27f, 0.16f, 0.16f, -0.27f, 40.25f, 50.5f};
    int32_t left = 0, top = 0;
    ASSERT_TRUE(engine.RenderTransformedGlyph(Request(L"DejaVu Sans", 1, 64), Glyph('R'), tilted, &turned.first, &left,
                                              &top));
    ASSERT_TRUE(engine.RenderTransformedGlyph(Request(L"DejaVu Sans", 1, 64), Glyph('R'), tilted, &turned.second, &left,
                                              &top));
    for (const Drawn* drawn : {&large, &turned}) {
        ASSERT_FALSE(drawn->first.Bytes().empty());
        EXPECT_EQ(drawn->first.Bytes().data(), drawn->second.Bytes().data()) << "one mask, not a copy of it";
    }
    const std::vector<uint8_t> largeBytes = large.first.Bytes(), turnedBytes = turned.first.Bytes();
    engine.Uninit();
    EXPECT_EQ(engine.LargeMaskCount() + engine.TurnedMaskCount(), 0u);
    EXPECT_EQ(large.second.Bytes(), largeBytes);
    EXPECT_EQ(turned.second.Bytes(), turnedBytes);
}

TEST_F(FontEngineTest, ABoxIsGivenAlsoAsTheFirstRequestOfAFace) {
    // A TrueType face loads no glyph before one of its sizes is active.
    const CFontEngine::FontRequest sans = Request(L"DejaVu Sans", 1, 64);
    __DK_BOX box{};
    ASSERT_TRUE(engine.GetGlyphBBox(sans, Glyph('H'), &box));
    EXPECT_NEAR(box.y0, 0.0, 0.01);
    EXPECT_NEAR(box.y1, 1493.0 / 2048, 0.01);
}

TEST(GsubVerticalForms, PairsFromFormatTwoSubtablesWithBothCoverageFormats) {
    // A "vert" feature with lookup 0 (type 1): a format 2 subtable with a
    // glyph-array coverage (10, 11 -> 20, 21), a format 2 subtable with a
    // range coverage (30..31 -> 40, 41), and a format 1 subtable (ignored).
    const std::vector<uint8_t> table = {
        0, 1, 0, 0, 0, 10, 0, 10, 0, 24,  // header: script list, feature list, lookup list
        0, 1, 'v', 'e', 'r', 't', 0, 8,   // feature list (at 10): one record
        0, 0, 0, 1, 0, 0,                 // feature (at 18): lookup 0
        0, 1, 0, 4,                       // lookup list (at 24): one lookup at +4
        0, 1, 0, 0, 0, 3, 0, 12, 0, 30, 0, 50,  // lookup (at 28): type 1, 3 subtables
        0, 2, 0, 10, 0, 2, 0, 20, 0, 21,  // subtable (at 40): format 2, coverage +10
        0, 1, 0, 2, 0, 10, 0, 11,         // its coverage, format 1
        0, 2, 0, 10, 0, 2, 0, 40, 0, 41,  // subtable (at 58): format 2
        0, 2, 0, 1, 0, 30, 0, 31, 0, 0,   // its coverage, format 2: 30..31
        0, 1, 0, 6, 0, 5, 0, 1, 0, 1, 0, 99,  // subtable (at 78): format 1, delta
    };
    std::map<uint32_t, uint32_t> forms;
    ASSERT_TRUE(ReadGsubVerticalForms(table.data(), table.size(), forms));
    const std::map<uint32_t, uint32_t> expected = {{10, 20}, {11, 21}, {30, 40}, {31, 41}};
    EXPECT_EQ(forms, expected);

    // Every truncation is read safely, and a table cut short of its
    // subtables yields nothing from them.
    for (size_t cut = 0; cut < table.size(); ++cut) {
        std::map<uint32_t, uint32_t> partial;
        ReadGsubVerticalForms(table.data(), cut, partial);
        for (const auto& pair : partial) EXPECT_EQ(expected.at(pair.first), pair.second);
    }
    std::vector<uint8_t> other = table;
    other[1] = 2;  // version 2.0
    forms.clear();
    EXPECT_FALSE(ReadGsubVerticalForms(other.data(), other.size(), forms));
    EXPECT_TRUE(forms.empty());
}

}  // namespace
