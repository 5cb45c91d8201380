// One-byte PDF fonts: names through the alias and standard-font tables,
// encodings with their Differences, Unicode from glyph names, widths and
// fixed pitch, and Type 3 fonts.
#include <gtest/gtest.h>

#include <string>

#include "FontTestSupport.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/text/PDF8BitFont.h"
#include "pdf/text/PDFStandardFonts.h"
#include "pdf/text/PDFType3Font.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/TextResourceFile.h"

namespace {

class SimpleFontTest : public fonttest::FontFixture {
protected:
    CPDF8BitFont* Simple(const std::string& dictText)
    {
        return dynamic_cast<CPDF8BitFont*>(Make(dictText, kSLFontMetricsOnly));
    }
};

using fonttest::Decode;

}  // namespace

TEST_F(SimpleFontTest, NamesBecomeStandardOrSystemFonts)
{
    const struct {
        const char* dict;
        const char* baseFont;
        bool standard;
        double ascent;
        double widthOfA;
    } cases[] = {
        // An alias of a standard font gets its built-in metrics and widths.
        {"<< /Subtype /Type1 /BaseFont /Arial,Bold >>", "Helvetica-Bold", true, 0.729, 0.722},
        {"<< /Subtype /Type1 /BaseFont /Courier,Italic >>", "Courier-Oblique", true, 0.624, 0.6},
        // The Times names go to the system font and keep the default ascent;
        // their widths come from the substitute row of the flags (serif).
        {"<< /Subtype /Type1 /BaseFont /Times-Roman >>", "Times New Roman", false, 0.95, 0.722},
        {"<< /Subtype /Type1 /BaseFont /Helvetica >>", "Helvetica", true, 0.729, 0.667},
        // Not an alias: fixed pitch flags pick Courier metrics.
        {"<< /Subtype /Type1 /BaseFont /Mono /FontDescriptor << /Flags 1 >> >>", "Mono", false,
         0.95, 0.6},
    };
    for (const auto& c : cases) {
        CPDF8BitFont* font = Simple(c.dict);
        ASSERT_NE(font, nullptr) << c.dict;
        EXPECT_EQ(font->GetBaseFont(), c.baseFont) << c.dict;
        EXPECT_EQ(font->IsStandardFont(), c.standard) << c.dict;
        EXPECT_DOUBLE_EQ(font->GetAscent(), c.ascent) << c.dict;
        EXPECT_DOUBLE_EQ(font->GetWidth('A'), c.widthOfA) << c.dict;
    }
}

TEST(PDFStandardFontsTest, AliasLookupFindsEveryKindOfRow)
{
    const struct {
        const char* alias;
        const char* replacement;
    } cases[] = {
        {"Arial", "Helvetica"},  // first row
        {"TimesNewRomanPSMT", "Times New Roman"},  // last row
        {"Courier,Italic", "Courier-Oblique"},
        {"Courier,BoldItalic", "Courier-BoldOblique"},
        {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
        {"Times-Roman,Bold", "Times New Roman Bold"},
        {"Helvetica-Italic", "Helvetica-Oblique"},
        {"Helvetica", ""},  // a standard name that is no alias
        {"arial", ""},      // names compare exactly
        {"Arial,Black", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPDFFontAlias(c.alias), c.replacement) << c.alias;
    EXPECT_STREQ(PDFSubstituteFontName(0x40000 | 64 | 2), "Times-BoldItalic");
    EXPECT_STREQ(PDFSubstituteFontName(1 | 2 | 64), "Courier-Oblique");
    EXPECT_STREQ(PDFSubstituteFontName(0x40000), "Helvetica-Bold");
}

TEST_F(SimpleFontTest, WidthsSetAndClearFixedPitch)
{
    const struct {
        const char* entries;
        bool fixed;
        double widthOf33;
    } cases[] = {
        {"/FirstChar 32 /Widths [600 600 600]", true, 0.6},
        {"/FirstChar 32 /Widths [600 500 600]", false, 0.5},
        // Entries that are not numbers are skipped and keep the missing width.
        {"/FirstChar 32 /Widths [600 /x 600]", true, 0.25},
        // Codes past LastChar or 255 are not read.
        {"/FirstChar 32 /LastChar 32 /Widths [600 500]", true, 0.25},
        {"/FirstChar 254 /Widths [600 600 600 600]", true, 0.25},
        {"/FirstChar 31 /Widths [1 600 700]", false, 0.7},
    };
    for (const auto& c : cases) {
        CPDF8BitFont* font = Simple(std::string("<< /Subtype /Type1 /BaseFont /Body ") + c.entries +
                                    " /FontDescriptor << /MissingWidth 250 >> >>");
        EXPECT_EQ((font->GetFlags() & 1) != 0, c.fixed) << c.entries;
        EXPECT_DOUBLE_EQ(font->GetWidth(33), c.widthOf33) << c.entries;
    }
}

TEST_F(SimpleFontTest, EncodingsAndDifferencesNameGlyphs)
{
    const struct {
        const char* dict;
        int32_t encodingId;
        const char* encodingName;
        uint8_t code;
        const char* glyph;
        int32_t unicode;
    } cases[] = {
        {"<< /Subtype /Type1 /BaseFont /X /Encoding /WinAnsiEncoding >>",
         CPDF8BitFont::kEncodingIdWinAnsi, "Ansi", 0x80, "Euro", 0x20AC},
        {"<< /Subtype /Type1 /BaseFont /X /Encoding /WinAnsiEncoding >>",
         CPDF8BitFont::kEncodingIdWinAnsi, "Ansi", 0x9D, "bullet", 0x2022},
        {"<< /Subtype /Type1 /BaseFont /X /Encoding /MacRomanEncoding >>",
         CPDF8BitFont::kEncodingIdMacRoman, "MacRoman", 0x80, "Adieresis", 0xC4},
        {"<< /Subtype /Type1 /BaseFont /X /Encoding /StandardEncoding >>",
         CPDF8BitFont::kEncodingIdStandard, "Standard", 0x27, "quoteright", 0x2019},
        {"<< /Subtype /Type1 /BaseFont /X /Encoding /Unknown >>", 0, "Build-In", 0x60,
         "quoteleft", 0x2018},
        {"<< /Subtype /Type1 /BaseFont /X /Encoding << /BaseEncoding /WinAnsiEncoding "
         "/Differences [65 /B /C] >> >>",
         CPDF8BitFont::kEncodingIdWinAnsi, "Custom", 0x42, "C", 'C'},
        // A negative current code names nothing; the next name still moves it.
        {"<< /Subtype /Type1 /BaseFont /X /Encoding << /Differences [-1 /A /B 300 /Z] >> >>", 0,
         "Custom", 0x00, "B", 'B'},
        // Symbol keeps its own encoding whatever the dictionary says.
        {"<< /Subtype /Type1 /BaseFont /Symbol /Encoding /WinAnsiEncoding >>",
         CPDF8BitFont::kEncodingIdSymbol, "Build-In", 0x41, "Alpha", 0x391},
        {"<< /Subtype /Type1 /BaseFont /ZapfDingbats >>", CPDF8BitFont::kEncodingIdZapfDingbats,
         "Build-In", 0x21, "a1", 0x2701},
        // A symbolic TrueType program ignores Encoding and Differences and
        // names its codes by Mac Roman.
        {"<< /Subtype /TrueType /BaseFont /Sym /FontDescriptor << /Flags 4 /FontFile2 31 0 R >> /Encoding "
         "<< /BaseEncoding /WinAnsiEncoding /Differences [128 /A] >> >>",
         0, "Custom", 0x80, "Adieresis", 0xC4},
        // Without a program the encoding is all that names the glyphs the
        // system font draws.
        {"<< /Subtype /TrueType /BaseFont /Sym /FontDescriptor << /Flags 4 >> /Encoding "
         "<< /BaseEncoding /WinAnsiEncoding /Differences [128 /A] >> >>",
         CPDF8BitFont::kEncodingIdWinAnsi, "Custom", 0x80, "A", 'A'},
        {"<< /Subtype /TrueType /BaseFont /Sym /FontDescriptor << /Flags 4 >> /Encoding /WinAnsiEncoding >>",
         CPDF8BitFont::kEncodingIdWinAnsi, "Ansi", 0x80, "Euro", 0x20AC},
    };
    DefineStream(31, "<< >>", "a program");
    for (const auto& c : cases) {
        CPDF8BitFont* font = Simple(c.dict);
        EXPECT_EQ(font->GetEncodingId(), c.encodingId) << c.dict;
        EXPECT_EQ(font->GetEncodingName(), c.encodingName) << c.dict;
        EXPECT_EQ(font->GetGlyphName(c.code), c.glyph) << c.dict;
        const fonttest::Decoded d = Decode(font, std::string(1, static_cast<char>(c.code)));
        EXPECT_EQ(d.consumed, 1) << c.dict;
        ASSERT_EQ(d.count, 1) << c.dict;
        EXPECT_EQ(d.unicode[0], c.unicode) << c.dict;
    }
}

TEST_F(SimpleFontTest, NumberedGlyphNamesAndUnmappedCodes)
{
    // C4F marks the font as using hexadecimal names: C41 is U+0041.
    CPDF8BitFont* hex = Simple("<< /Subtype /Type1 /BaseFont /X /Encoding << /Differences "
                               "[65 /C41 /C4F /g20] >> >>");
    EXPECT_TRUE(hex->UsesHexGlyphNames());
    EXPECT_EQ(Decode(hex, "A").unicode[0], 0x41);
    EXPECT_EQ(Decode(hex, "B").unicode[0], 0x4F);
    // Without such names, g65 is read by the decimal rule.
    CPDF8BitFont* decimal = Simple("<< /Subtype /Type1 /BaseFont /X /Encoding << /Differences "
                                   "[65 /g65 /cid66 /G400 /.notdef] >> >>");
    EXPECT_FALSE(decimal->UsesHexGlyphNames());
    EXPECT_EQ(Decode(decimal, "A").unicode[0], 0x41);
    EXPECT_EQ(Decode(decimal, "B").unicode[0], 66);
    // 400 lies outside one byte and a .notdef code has no value: a custom
    // encoding answers the code itself, a named one a space.
    EXPECT_EQ(Decode(decimal, "C").unicode[0], 'C');
    EXPECT_EQ(Decode(decimal, "D").unicode[0], 'D');
    CPDF8BitFont* named = Simple("<< /Subtype /Type1 /BaseFont /X /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(Decode(named, std::string(1, '\x05')).unicode[0], 0x20);
    // A ToUnicode value wins over the glyph name.
    DefineStream(30, "<< >>", "1 beginbfchar <41> <263A> endbfchar");
    CPDF8BitFont* mapped = Simple("<< /Subtype /Type1 /BaseFont /X /ToUnicode 30 0 R >>");
    EXPECT_EQ(Decode(mapped, "A").unicode[0], 0x263A);
    EXPECT_EQ(Decode(mapped, "B").unicode[0], 'B');
}

TEST_F(SimpleFontTest, GlyphNamesReachTheEngineByKind)
{
    const struct {
        const char* dict;
        const char* glyph;
    } cases[] = {
        {"<< /Subtype /Type1 /BaseFont /X >>", ""},  // no explicit encoding
        {"<< /Subtype /Type1 /BaseFont /X /Encoding /WinAnsiEncoding >>", "A"},
        {"<< /Subtype /TrueType /BaseFont /X >>", "A"},
        {"<< /Subtype /Type1C /BaseFont /X >>", "A"},
        {"<< /Subtype /OpenType /BaseFont /X /Encoding /WinAnsiEncoding >>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(Simple(c.dict), "A").glyphName, c.glyph) << c.dict;
}

TEST_F(SimpleFontTest, Type3FontsScaleWidthsThroughTheirMatrix)
{
    DefineStream(40, "<< >>", "500 0 d0");
    const struct {
        const char* matrix;
        double width;
    } cases[] = {
        {"/FontMatrix [0.001 0 0 0.001 0 0]", 0.5},
        {"/FontMatrix [0.01 0 0 0.01 0 0]", 5.0},
        {"", 500.0},  // the identity matrix by default
    };
    for (const auto& c : cases) {
        CPDF8BitFont* font = Simple(
            std::string("<< /Subtype /Type3 ") + c.matrix +
            " /FontBBox [0 0 750 750] /FirstChar 65 /Widths [500] /CharProcs << /square 40 0 R "
            "/bad 5 >> /Encoding << /Differences [65 /square /bad /none] >> /Resources << >> >>");
        auto* type3 = dynamic_cast<CPDFType3Font*>(font);
        ASSERT_NE(type3, nullptr);
        EXPECT_DOUBLE_EQ(font->GetWidth(65), c.width) << c.matrix;
        EXPECT_EQ(font->GetBaseFont(), "T3Font");
        EXPECT_EQ(font->GetEncodingName(), "Custom");
        EXPECT_DOUBLE_EQ(font->GetBBox()[2], 750);  // glyph units, unscaled
        EXPECT_FALSE(font->IsRegistered());
        EXPECT_NE(SLAsStream(type3->GetCharProc(65)), nullptr);
        for (int32_t code : {66, 67, 68, -1, 300})
            EXPECT_EQ(SLAsStream(type3->GetCharProc(code)), nullptr) << code;
        EXPECT_NE(SLAsDict(type3->GetResources()), nullptr);
    }
}

TEST_F(SimpleFontTest, ChineseCharsetFontsDecodeDoubleByteCodes)
{
    // A symbolic TrueType font without a program whose name the engine does
    // not know takes the GB character set (134): bytes from 0x81 up pair
    // into one code (first byte low) converted through code page 936.
    const std::string saved = GetTextResourceFolder();
    SetTextResourceFolder(std::string(LECTRA_RESOURCE_BUNDLE) + "/");
    ReleaseCodeConvert();
    CSLFont* font = Make("<< /Type /Font /Subtype /TrueType /BaseFont /SongTi /FontDescriptor << /Type "
                         "/FontDescriptor /FontName /SongTi /Flags 4 >> >>");
    EXPECT_EQ(font->GetCharset(), 134);
    const fonttest::Decoded pair = fonttest::Decode(font, "\xB0\xA1" "A");
    EXPECT_EQ(pair.consumed, 2);
    EXPECT_EQ(pair.code, 0xA1B0u);
    ASSERT_EQ(pair.count, 1);
    EXPECT_EQ(pair.unicode[0], 0x554A);  // 啊
    // ASCII stays one byte; a lead byte at the end of the string takes only
    // itself.
    EXPECT_EQ(fonttest::Decode(font, "A").consumed, 1);
    const fonttest::Decoded cut = fonttest::Decode(font, "\xB0");
    EXPECT_EQ(cut.consumed, 1);
    EXPECT_EQ(cut.count, 0);
    ReleaseCodeConvert();
    SetTextResourceFolder(saved);
}
