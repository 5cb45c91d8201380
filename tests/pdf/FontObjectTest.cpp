// PDF font objects: the factory's kinds, subset tags, the font descriptor,
// embedded programs (read once per document and registered with the font
// engine under each font's serial with their format), the style suffix of
// system font names, and the ToUnicode and CMap decoding of the skeletal
// simple and composite fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ColorTestSupport.h"
#include "FontTestSupport.h"
#include "TextTestSupport.h"
#include "pdf/text/PDF8BitFont.h"
#include "pdf/text/SLFont.h"
#include "pdf/text/SLFontProgramCache.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/text/PDFFontResources.h"
#include "render/FontManager.h"

namespace {

constexpr const char* kTrueTypeFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kOpenTypeCFFFile = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

using texttest::ReadFile;

uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) << 24 |
                                 static_cast<uint8_t>(bytes[at + 1]) << 16 |
                                 static_cast<uint8_t>(bytes[at + 2]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 3]));
}

// The bare CFF program of an OpenType font (its 'CFF ' table), the form a
// Type1C or CIDFontType0C font file holds.
std::string CFFTable(const std::string& otf)
{
    if (otf.size() < 12)
        return std::string();
    const size_t tables = static_cast<uint8_t>(otf[4]) << 8 | static_cast<uint8_t>(otf[5]);
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= otf.size(); ++i) {
        const size_t record = 12 + 16 * i;
        if (otf.compare(record, 4, "CFF ") == 0) {
            const size_t offset = BigEndian32(otf, record + 8), length = BigEndian32(otf, record + 12);
            return offset + length <= otf.size() ? otf.substr(offset, length) : std::string();
        }
    }
    return std::string();
}

class FontObjectTest : public fonttest::FontFixture {};

}  // namespace

TEST(SLFontTagTest, StripSubsetTag)
{
    const struct {
        const char* name;
        const char* stripped;
    } cases[] = {
        {"ABCDEF+Times-Roman", "Times-Roman"},
        {"@[ZZAA+Name", "Name"},          // 0x40 and 0x5B are inside the range
        {"abcdef+Name", "abcdef+Name"},
        {"ABCDE+Name", "ABCDE+Name"},
        {"ABCDEFG+Name", "ABCDEFG+Name"},
        {"ABC\\EF+Name", "ABC\\EF+Name"},  // 0x5C is outside
        {"ABCDEF+", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        CSLFont::StripSubsetTag(name);
        EXPECT_EQ(name, c.stripped) << c.name;
    }
}

TEST_F(FontObjectTest, TheFactoryPicksKindsBySubtypeAndCountsSerials)
{
    const struct {
        const char* dict;
        int32_t kind;
        int32_t cid;
    } cases[] = {
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", kSLFontType1, 0},
        {"<< /Subtype /MMType1 >>", kSLFontType1, 0},
        {"<< /Subtype /Type1C >>", kSLFontType1C, 0},
        {"<< /Subtype /Type3 >>", kSLFontType3, 0},
        {"<< /Subtype /TrueType >>", kSLFontTrueType, 0},
        {"<< /Subtype /OpenType >>", kSLFontUnknown, 0},
        {"<< /Subtype (Type1) >>", kSLFontUnknown, 0},
        {"<< >>", kSLFontUnknown, 0},
        {"<< /Subtype /Type0 /Encoding /Identity-H "
         "/DescendantFonts [<< /Subtype /CIDFontType0 >>] >>", kSLFontCIDType0, 1},
        {"<< /Subtype /Type0 /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>",
         kSLFontCIDTrueType, 1},
    };
    int32_t serial = 0;
    for (const auto& c : cases) {
        CSLFont* font = Make(c.dict, kSLFontMetricsOnly);
        EXPECT_EQ(font->GetKind(), c.kind) << c.dict;
        EXPECT_EQ(font->IsCIDFont(), c.cid) << c.dict;
        EXPECT_EQ(font->GetSerial(), ++serial);
        EXPECT_FALSE(font->IsRegistered());
    }
    CSLFont* font = Make("<< /Subtype /Type1 /BaseFont /ABCDEF+Foo >>", kSLFontMetricsOnly);
    EXPECT_EQ(font->GetBaseFont(), "ABCDEF+Foo");
    EXPECT_EQ(font->GetBaseFontStripped(), "Foo");
    EXPECT_EQ(font->GetEncodingName(), "Build-In");  // no Encoding entry
    EXPECT_EQ(font->GetFlags(), 2);
}

TEST_F(FontObjectTest, DescriptorValues)
{
    CSLFont* font = Make(
        "<< /Subtype /Type1 /BaseFont /Garamond /FontDescriptor << /FontName /KLMNOP+Garamond "
        "/Flags 34 /FontFamily (Garamond Pro) /MissingWidth 250 /Ascent 800 /Descent 0 "
        "/FontBBox [-100 -200 1000 900] >> >>",
        kSLFontMetricsOnly);
    EXPECT_EQ(font->GetBaseFont(), "KLMNOP+Garamond");  // the tagged name replaces BaseFont
    EXPECT_EQ(font->GetDescriptorFontName(), "Garamond");
    EXPECT_EQ(font->GetFlags(), 34);
    EXPECT_EQ(font->GetFontFamily(), "Garamond Pro");
    EXPECT_DOUBLE_EQ(font->GetMissingWidth(), 250);
    EXPECT_DOUBLE_EQ(font->GetAscent(), 0.8);
    EXPECT_DOUBLE_EQ(font->GetDescent(), -0.35);  // a zero Descent leaves the default
    const double bbox[4] = {-0.1, -0.2, 1.0, 0.9};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(font->GetBBox()[i], bbox[i]);
    // Entries of the wrong type leave the defaults; an untagged FontName
    // does not replace BaseFont.
    CSLFont* plain = Make("<< /Subtype /Type1 /BaseFont /A /FontDescriptor << /FontName /B "
                          "/Flags (x) /MissingWidth /w /FontBBox [1 2] >> >>",
                          kSLFontMetricsOnly);
    EXPECT_EQ(plain->GetBaseFont(), "A");
    EXPECT_EQ(plain->GetDescriptorFontName(), "B");
    EXPECT_EQ(plain->GetFlags(), 2);
    EXPECT_DOUBLE_EQ(plain->GetMissingWidth(), 0);
    EXPECT_DOUBLE_EQ(plain->GetBBox()[2], 0);
}

TEST_F(FontObjectTest, EmbeddedProgramsRegisterWithTheirFormat)
{
    const std::string otf = ReadFile(kOpenTypeCFFFile);
    const std::string cff = CFFTable(otf);
    ASSERT_FALSE(cff.empty());
    DefineStream(10, "<< /Subtype /Type1C >>", cff);
    DefineStream(11, "<< /Subtype /CIDFontType0C >>", cff);
    DefineStream(12, "<< /Subtype /OpenType >>", otf);
    DefineStream(13, "<< /Subtype /OpenType >>", ReadFile(kTrueTypeFile));
    // A Type 1 font with a Type1C program becomes compact Type 1 (format 3).
    CSLFont* type1 = Make("<< /Subtype /Type1 /BaseFont /NimbusSans "
                          "/FontDescriptor << /FontFile3 10 0 R >> >>");
    EXPECT_EQ(type1->GetKind(), kSLFontType1C);
    EXPECT_TRUE(type1->IsRegistered());
    EXPECT_EQ(RecordKind(type1->GetSerial()), int32_t(kFontRecordMemory) + kSLProgramType1C);
    // A CIDFontType0 descendant with a CIDFontType0C program becomes kind 6.
    CSLFont* cid = Make("<< /Subtype /Type0 /BaseFont /NimbusCID /Encoding /Identity-H "
                        "/DescendantFonts [<< /Subtype /CIDFontType0 "
                        "/FontDescriptor << /FontFile3 11 0 R >> >>] >>");
    EXPECT_EQ(cid->GetKind(), kSLFontCIDType0C);
    EXPECT_TRUE(cid->IsRegistered());
    EXPECT_EQ(RecordKind(cid->GetSerial()), int32_t(kFontRecordMemory) + kSLProgramCID);
    // An OpenType program serves a font of either outline kind, and its
    // outlines decide the kind: CFF outlines (12) a compact one, TrueType
    // outlines (13) a TrueType one.
    const struct {
        const char* dict;
        int32_t kind;
        int32_t program;
    } opentype[] = {
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile3 12 0 R >> >>", kSLFontType1C, kSLProgramType1C},
        {"<< /Subtype /TrueType /FontDescriptor << /FontFile3 13 0 R >> >>", kSLFontTrueType, kSLProgramTrueType},
        {"<< /Subtype /TrueType /FontDescriptor << /FontFile3 12 0 R >> >>", kSLFontType1C, kSLProgramType1C},
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile3 13 0 R >> >>", kSLFontTrueType, kSLProgramTrueType},
        {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType0 "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> /FontDescriptor << /FontFile3 12 0 R >> >>] >>",
         kSLFontCIDType0C, kSLProgramCID},
        {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> /FontDescriptor << /FontFile3 13 0 R >> >>] >>",
         kSLFontCIDTrueType, kSLProgramCID},
        {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> /FontDescriptor << /FontFile3 12 0 R >> >>] >>",
         kSLFontCIDType0C, kSLProgramCID},
    };
    for (const auto& c : opentype) {
        // The engine shares one record among the fonts of one program and
        // resource name: each font here has a name of its own.
        CSLFont* font = Make(c.dict, 0, "O" + std::to_string(&c - opentype));
        EXPECT_EQ(font->GetKind(), c.kind) << c.dict;
        EXPECT_TRUE(font->IsRegistered()) << c.dict;
        EXPECT_EQ(RecordKind(font->GetSerial()), int32_t(kFontRecordMemory) + c.program) << c.dict;
    }
    // Programs that do not fit the kind are not taken.
    const struct {
        const char* dict;
        int32_t kind;
    } ignored[] = {
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile2 10 0 R >> >>", kSLFontType1},
        {"<< /Subtype /TrueType /FontDescriptor << /FontFile 10 0 R >> >>", kSLFontTrueType},
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile3 << /Subtype /Type1C >> >> >>",
         kSLFontType1},
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile 99 0 R >> >>", kSLFontType1},
    };
    for (const auto& c : ignored) {
        CSLFont* font = Make(c.dict);
        EXPECT_EQ(font->GetKind(), c.kind) << c.dict;
        EXPECT_FALSE(font->IsRegistered()) << c.dict;
        EXPECT_EQ(font->GetProgramBytes(), nullptr) << c.dict;
    }
}

TEST_F(FontObjectTest, ASharedFontFileIsReadOnceAndRegisteredUnderBothSerials)
{
    const std::string ttf = ReadFile(kTrueTypeFile);
    ASSERT_FALSE(ttf.empty());
    DefineStream(20, "<< >>", ttf);
    const std::string dict = "<< /Subtype /TrueType /BaseFont /DejaVuSans "
                             "/FontDescriptor << /FontFile2 20 0 R >> >>";
    CSLFont* first = Make(dict, 0, "F1");
    CSLFont* second = Make(dict, 0, "F2");
    EXPECT_EQ(m_programs.GetCount(), 1u);
    ASSERT_NE(first->GetProgramBytes(), nullptr);
    EXPECT_EQ(first->GetProgramBytes(), second->GetProgramBytes());
    EXPECT_EQ(first->GetProgramLength(), static_cast<int32_t>(ttf.size()));
    EXPECT_NE(first->GetSerial(), second->GetSerial());
    for (CSLFont* font : {first, second}) {
        EXPECT_TRUE(font->IsRegistered());
        EXPECT_EQ(RecordKind(font->GetSerial()), int32_t(kFontRecordMemory) + kSLProgramTrueType);
    }
    // A program that does not load as a font is cached as read and fails.
    DefineStream(21, "<< >>", "not a font");
    CSLFont* broken = Make("<< /Subtype /TrueType /FontDescriptor << /FontFile2 21 0 R >> >>");
    EXPECT_FALSE(broken->IsRegistered());
    EXPECT_EQ(m_programs.GetCount(), 2u);
}

TEST_F(FontObjectTest, FontsTheEngineCannotUseDrawInASubstitute)
{
    // The names the manager knows stand for the standard fonts; each has a
    // file of its own, so the record's path tells which one was taken.
    const std::wstring sans = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::wstring bold = L"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const std::wstring serif = L"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    const std::wstring mono = L"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    CFontManager manager;
    manager.RegisterFont(L"Helvetica", sans.c_str());
    manager.RegisterFont(L"Helvetica-Bold", bold.c_str());
    manager.RegisterFont(L"Times-Roman", serif.c_str());
    manager.RegisterFont(L"Courier", mono.c_str());
    manager.RegisterFont(L"Known Face", mono.c_str());
    m_engine = std::make_unique<CDPKFontEngine>(&manager);
    DefineStream(30, "<< >>", "not a font program");

    const struct {
        const char* dict;
        const std::wstring* path;  // null: nothing registered
    } cases[] = {
        // A refused program: the tagged name's alias, else the flags' choice
        // with the name's style words.
        {"<< /Subtype /TrueType /BaseFont /ABCDEF+Arial /FontDescriptor << /Flags 32 /FontFile2 30 0 R >> >>",
         &sans},
        {"<< /Subtype /TrueType /BaseFont /ABCDEF+Verdana-Bold /FontDescriptor << /Flags 32 /FontFile2 30 0 R >> >>",
         &bold},
        {"<< /Subtype /Type1 /BaseFont /Garamond /FontDescriptor << /Flags 34 /FontFile 30 0 R >> >>", &serif},
        {"<< /Subtype /Type1C /BaseFont /Sans /FontDescriptor << /Flags 32 /FontFile3 30 0 R >> >>", &sans},
        // A font file that cannot be read at all.
        {"<< /Subtype /TrueType /BaseFont /Body /FontDescriptor << /Flags 262176 /FontFile2 99 0 R >> >>",
         &bold},
        // A refused program whose own name is installed keeps that name.
        {"<< /Subtype /TrueType /BaseFont /ABCDEF+Known#20Face /FontDescriptor << /FontFile2 30 0 R >> >>",
         &mono},
        // No program and a name nobody has: serif and fixed-pitch flags.
        {"<< /Subtype /Type1 /BaseFont /Georgia /FontDescriptor << /Flags 34 >> >>", &serif},
        {"<< /Subtype /Type1 /BaseFont /Consolas /FontDescriptor << /Flags 33 >> >>", &mono},
        // Composite fonts reach glyphs by CID: no substitute.
        {"<< /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts [<< /Subtype "
         "/CIDFontType2 /FontDescriptor << /FontFile2 30 0 R >> >>] >>",
         nullptr},
    };
    for (const auto& c : cases) {
        CSLFont* font = Make(c.dict);
        EXPECT_EQ(font->IsRegistered(), c.path != nullptr) << c.dict;
        EXPECT_EQ(font->DrawsWithSubstitute(), c.path != nullptr) << c.dict;
        const CFontEngine::FaceRecord* record = m_engine->FindRecord(font->GetSerial());
        if (!c.path) {
            EXPECT_EQ(record, nullptr) << c.dict;
            continue;
        }
        EXPECT_FALSE(font->DrawsOwnProgram()) << c.dict;
        ASSERT_NE(record, nullptr) << c.dict;
        EXPECT_EQ(record->kind, kFontRecordFile) << c.dict;
        EXPECT_EQ(record->path, *c.path) << c.dict;
    }
    // A symbolic TrueType program the engine refuses: its substitute is
    // reached through the Differences, which the program's charmap made
    // unused before.
    auto* symbolic = dynamic_cast<CPDF8BitFont*>(
        Make("<< /Subtype /TrueType /BaseFont /ABCDEF+Arial /Encoding << /Differences [1 /H /e] >> "
             "/FontDescriptor << /Flags 4 /FontFile2 30 0 R >> >>"));
    ASSERT_NE(symbolic, nullptr);
    EXPECT_TRUE(symbolic->DrawsWithSubstitute());
    EXPECT_EQ(symbolic->GetGlyphName(1), "H");
    EXPECT_EQ(fonttest::Decode(symbolic, "\x02").unicode[0], 'e');
    // A name that is installed is no substitute.
    CSLFont* own = Make("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    EXPECT_TRUE(own->IsRegistered());
    EXPECT_FALSE(own->DrawsWithSubstitute());
    m_fonts.clear();
    m_engine.reset();
}

TEST_F(FontObjectTest, StyleSuffixesOfSystemTrueTypeFonts)
{
    const struct {
        const char* subtype;
        const char* baseFont;
        const char* name;
        int32_t style;
    } cases[] = {
        {"TrueType", "Verdana,Bold", "Verdana Bold", kSLFontStyleBold},
        {"TrueType", "Verdana,Italic", "Verdana Italic", kSLFontStyleItalic},
        {"TrueType", "Verdana-BoldItalic", "Verdana Bold Italic", kSLFontStyleBoldItalic},
        {"TrueType", "Verdana,Regular", "Verdana,Regular", kSLFontStyleNone},
        {"TrueType", "Verdana,Bold-Italic", "Verdana,Bold-Italic", kSLFontStyleNone},
        {"TrueType", "Verdana", "Verdana", kSLFontStyleNone},
        {"Type1", "Verdana,Bold", "Verdana,Bold", kSLFontStyleNone},
        // An alias becomes its standard font first; the suffix of that name
        // then gives the system font's style.
        {"TrueType", "Arial,Bold", "Helvetica Bold", kSLFontStyleBold},
        {"Type1", "Arial,Bold", "Helvetica-Bold", kSLFontStyleNone},
    };
    for (const auto& c : cases) {
        CSLFont* font = Make(std::string("<< /Subtype /") + c.subtype + " /BaseFont /" +
                             c.baseFont + " >>",
                             kSLFontMetricsOnly);
        EXPECT_EQ(font->GetBaseFont(), c.name) << c.baseFont;
        EXPECT_EQ(font->GetStyle(), c.style) << c.baseFont;
    }
}

TEST_F(FontObjectTest, ToUnicodeAndEncodingCMapsDecodeShownBytes)
{
    DefineStream(30, "<< >>", "/CIDInit begin 1 beginbfchar <41> <00E9> endbfchar "
                              "1 beginbfrange <0001> <0002> <4F60> endbfrange");
    CSLFont* simple = Make("<< /Subtype /Type1 /BaseFont /X /ToUnicode 30 0 R "
                           "/FirstChar 65 /Widths [500] >>",
                           kSLFontMetricsOnly);
    EXPECT_TRUE(simple->HasToUnicode());
    uint32_t code = 0;
    int32_t unicode[8] = {};
    int32_t count = 0;
    double width = 0, w1y = 0, vx = 0, vy = 0;
    EXPECT_EQ(simple->DecodeChar(reinterpret_cast<const uint8_t*>("AB"), 2, &code, unicode, 8,
                                 &count, &width, &w1y, &vx, &vy, nullptr, nullptr),
              1);
    EXPECT_EQ(code, 0x41u);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(unicode[0], 0xE9);
    EXPECT_DOUBLE_EQ(width, 0.5);
    // A composite font over Identity-V: two bytes per code, vertical.
    CSLFont* composite = Make("<< /Subtype /Type0 /BaseFont /CJK /Encoding /Identity-V "
                              "/ToUnicode 30 0 R /DescendantFonts [<< /Subtype /CIDFontType2 "
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) >> >>] >>",
                              kSLFontMetricsOnly);
    EXPECT_EQ(composite->IsVertical(), 1);
    const uint8_t shown[] = {0x00, 0x02, 0x4F};
    int32_t glyph = -1;
    EXPECT_EQ(composite->DecodeChar(shown, 3, &code, unicode, 8, &count, &width, &w1y, &vx, &vy,
                                    nullptr, &glyph),
              2);
    EXPECT_EQ(code, 0x0200u);  // the two bytes, the first in the low eight bits
    EXPECT_EQ(glyph, 2);       // CID 2 through the Identity CMap
    ASSERT_EQ(count, 1);
    EXPECT_EQ(unicode[0], 0x4F61);
    // A lone last byte is consumed on its own.
    EXPECT_EQ(composite->DecodeChar(shown + 2, 1, &code, unicode, 8, &count, &width, &w1y, &vx,
                                    &vy, nullptr, nullptr),
              1);
    EXPECT_EQ(code, 0x4Fu);
}
