// Composite (Type 0) PDF fonts: CIDs through predefined, Identity and
// embedded CMaps, widths and vertical metrics from W, DW, W2 and DW2,
// glyph indexes through CIDToGIDMap, Unicode values by collection, and the
// fallback of a font whose descendant cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "FontTestSupport.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFCMap.h"
#include "pdf/text/TextResourceFile.h"
#include "pdf/text/PDFType0Font.h"

namespace {

using fonttest::Decode;
using fonttest::Decoded;

class CompositeFontTest : public fonttest::FontFixture {
protected:
    // The bundle's CMaps, CID-to-Unicode maps and CID code tables.
    void SetUp() override
    {
        FontFixture::SetUp();
        m_savedFolder = GetTextResourceFolder();
        SetTextResourceFolder(std::string(LECTRA_RESOURCE_BUNDLE) + "/");
        ReleasePDFFontResources();
        ReleaseCodeConvert();
    }
    void TearDown() override
    {
        FontFixture::TearDown();
        ReleaseCodeConvert();
        SetTextResourceFolder(m_savedFolder);
    }

    // A Type 0 font over encoding with a descendant of subtype and the
    // collection's ordering, and more entries of the descendant.
    CPDFType0Font* Composite(const std::string& encoding, const std::string& ordering,
                             const std::string& descendantEntries = std::string(),
                             const std::string& subtype = "CIDFontType2")
    {
        return dynamic_cast<CPDFType0Font*>(
            Make("<< /Subtype /Type0 /BaseFont /CJK /Encoding " + encoding +
                     " /DescendantFonts [<< /Subtype /" + subtype +
                     " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering +
                     ") /Supplement 0 >> " + descendantEntries + " >>] >>",
                 kSLFontMetricsOnly));
    }

    std::string m_savedFolder;
};

using pdftest::ByteString;

}  // namespace

TEST_F(CompositeFontTest, IdentityGB1DecodesTwoBytesAndConvertsTheCID)
{
    for (const char* subtype : {"CIDFontType2", "CIDFontType0"}) {
        CPDFType0Font* font = Composite("/Identity-H", "GB1", "", subtype);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetCharset(), 134);
        EXPECT_FALSE(font->HasUnicodeMap());  // GB1 converts through the CID table
        const Decoded d = Decode(font, ByteString({0x00, 0x41, 0x00}));
        EXPECT_EQ(d.consumed, 2) << subtype;
        EXPECT_EQ(d.code, 0x4100u) << subtype;
        ASSERT_EQ(d.count, 1) << subtype;
        // GB1 CIDs 1 to 95 are the printable ASCII characters from the space.
        EXPECT_EQ(d.unicode[0], 0x60) << subtype;
        EXPECT_DOUBLE_EQ(d.width, 1.0) << subtype;
        EXPECT_EQ(d.glyphIndex, subtype == std::string("CIDFontType2") ? 0x41 : 0) << subtype;
    }
}

TEST_F(CompositeFontTest, WidthArraysGiveRangesWithinTheirBounds)
{
    const struct {
        const char* entries;
        double widths[4];  // CIDs 64 to 67
    } cases[] = {
        {"/W [65 [500 600]]", {1.0, 0.5, 0.6, 1.0}},
        {"/W [65 67 300]", {1.0, 0.3, 0.3, 0.3}},
        {"/DW 800 /W [64 [/x 200] 66 66 700]", {0.2, 0.8, 0.7, 0.8}},
        // Cut short, reversed or of the wrong type: nothing is added.
        {"/W [65 67]", {1.0, 1.0, 1.0, 1.0}},
        {"/W [67 65 300]", {1.0, 1.0, 1.0, 1.0}},
        {"/W [(x) 65 [400] -1 [900]]", {1.0, 0.4, 1.0, 1.0}},
        // Listed out of order, the ranges are sorted before the search.
        {"/W [67 [700] 64 64 400 65 [500]]", {0.4, 0.5, 1.0, 0.7}},
    };
    for (const auto& c : cases) {
        CPDFType0Font* font = Composite("/Identity-H", "GB1", c.entries);
        for (int cid = 64; cid < 68; ++cid)
            EXPECT_DOUBLE_EQ(Decode(font, ByteString({0, cid})).width, c.widths[cid - 64])
                << c.entries << " CID " << cid;
    }
}

TEST_F(CompositeFontTest, VerticalMetricsAndVerticalForms)
{
    CPDFType0Font* font = Composite("/Identity-V", "GB1",
                                    "/DW2 [900 -800] /W2 [65 [-500 250 800] 70 71 -600 300 700]");
    EXPECT_EQ(font->IsVertical(), 1);
    const struct {
        int cid;
        double w1y, vx, vy;
    } cases[] = {
        {65, -0.5, 0.25, 0.8},
        {66, -0.8, 0.5, 0.9},  // DW2 and half the default width
        {71, -0.6, 0.3, 0.7},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(font, ByteString({0, c.cid}));
        EXPECT_DOUBLE_EQ(d.width, 0) << c.cid;
        EXPECT_DOUBLE_EQ(d.w1y, c.w1y) << c.cid;
        EXPECT_DOUBLE_EQ(d.vx, c.vx) << c.cid;
        EXPECT_DOUBLE_EQ(d.vy, c.vy) << c.cid;
    }
    // A vertical GBK CMap shows a left parenthesis in its vertical form.
    CPDFType0Font* gbk = Composite("/GBK-EUC-V", "GB1");
    EXPECT_EQ(Decode(gbk, ByteString({0xA3, 0xA8})).code, 0xE0A6u);
    EXPECT_EQ(Decode(gbk, ByteString({0xB0, 0xA1})).code, 0xA1B0u);
    CPDFType0Font* horizontal = Composite("/GBK-EUC-H", "GB1");
    EXPECT_EQ(Decode(horizontal, ByteString({0xA3, 0xA8})).code, 0xA8A3u);
    EXPECT_EQ(CPDFType0Font::VerticalForm(0xFDA3), 0xF1A6u);
}

TEST_F(CompositeFontTest, CIDToGIDMapsOfEmbeddedTrueType)
{
    DefineStream(50, "<< >>", "not a font program");
    DefineStream(51, "<< >>", ByteString({0x00, 0x05, 0x01, 0x02, 0x09}));
    // Identity with a CMap not named Identity takes the Adobe-Identity CMap.
    CPDFType0Font* identity = Composite("/GBK-EUC-H", "GB1",
                                        "/FontDescriptor << /FontFile2 50 0 R >> "
                                        "/CIDToGIDMap /Identity");
    ASSERT_NE(identity->GetCMap(), nullptr);
    EXPECT_EQ(identity->GetCMap()->GetName(), "Identity");
    EXPECT_EQ(identity->GetCMap()->GetCollection(), "Adobe-Identity");
    EXPECT_EQ(Decode(identity, ByteString({0x12, 0x34})).glyphIndex, 0x1234);
    // A stream maps CIDs two bytes each; CIDs beyond it follow the Identity rule.
    CPDFType0Font* mapped = Composite("/Identity-H", "GB1",
                                      "/FontDescriptor << /FontFile2 50 0 R >> "
                                      "/CIDToGIDMap 51 0 R");
    EXPECT_EQ(Decode(mapped, ByteString({0, 0})).glyphIndex, 5);
    EXPECT_EQ(Decode(mapped, ByteString({0, 1})).glyphIndex, 0x102);
    EXPECT_EQ(Decode(mapped, ByteString({0, 2})).glyphIndex, 2);
}

TEST_F(CompositeFontTest, AnEmbeddedCMapOfAnEmbeddedTrueTypeKeepsItsCIDs)
{
    DefineStream(50, "<< >>", "not a font program");
    DefineStream(52, "<< /Type /CMap /CMapName /Letters >>",
                 "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Letters def"
                 " 1 begincodespacerange <00> <FF> endcodespacerange 1 begincidrange <41> <43> 7 endcidrange"
                 " endcmap CMapName currentdict /CMap defineresource pop end end");
    // Under an Identity CIDToGIDMap, and without one, the embedded CMap
    // stays and the glyphs are the CIDs it gives.
    for (const char* map : {"/CIDToGIDMap /Identity", ""}) {
        CPDFType0Font* font =
            Composite("52 0 R", "Identity", std::string("/FontDescriptor << /FontFile2 50 0 R >> ") + map);
        ASSERT_NE(font->GetCMap(), nullptr) << map;
        EXPECT_EQ(font->GetCMap()->GetName(), "Letters") << map;
        const Decoded b = Decode(font, "B");
        EXPECT_EQ(b.consumed, 1) << map;
        EXPECT_EQ(b.glyphIndex, 8) << map;
    }
}

TEST_F(CompositeFontTest, CFFOutlinesInAnOpenTypeProgramReachTheirGlyphsThroughTheirCharset)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/pdf/fonts/cid-keyed.otf", std::ios::binary);
    const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(program.empty());
    DefineStream(60, "<< /Subtype /OpenType >>", program);
    // CIDs 100 to 105 are glyphs 1 to 6; a CID the charset does not name is
    // the missing glyph.
    auto* font = dynamic_cast<CPDFType0Font*>(
        Make("<< /Subtype /Type0 /BaseFont /Letters /Encoding /Identity-H /DescendantFonts [<< /Subtype "
             "/CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
             "/FontDescriptor << /FontFile3 60 0 R >> >>] >>"));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->DrawsOwnProgram());
    EXPECT_EQ(font->GetKind(), kSLFontCIDType0C);
    EXPECT_EQ(Decode(font, ByteString({0, 100})).glyphIndex, 1);
    EXPECT_EQ(Decode(font, ByteString({0, 105})).glyphIndex, 6);
    EXPECT_EQ(Decode(font, ByteString({0, 101})).glyphIndex, 2);
    EXPECT_EQ(Decode(font, ByteString({0, 50})).glyphIndex, 0);
}

TEST_F(CompositeFontTest, CollectionsAndUnicodeCodes)
{
    CPDFType0Font* japan = Composite("/Identity-H", "Japan1");
    EXPECT_EQ(japan->GetCharset(), 128);
    EXPECT_TRUE(japan->HasUnicodeMap());  // the collection's predefined map
    EXPECT_EQ(Decode(japan, ByteString({0, 0x22})).unicode[0], 'A');
    EXPECT_EQ(Composite("/Identity-H", "Korea1")->GetCharset(), 130);
    EXPECT_EQ(Composite("/Identity-H", "CNS1")->GetCharset(), 136);
    // A UCS-2 CMap's codes are the Unicode values.
    const Decoded ucs2 = Decode(Composite("/UniGB-UCS2-H", "GB1"), ByteString({0x4F, 0x60}));
    EXPECT_EQ(ucs2.consumed, 2);
    ASSERT_EQ(ucs2.count, 1);
    EXPECT_EQ(ucs2.unicode[0], 0x4F60);
}

TEST_F(CompositeFontTest, AnEmbeddedCMapsCodesAreReadThroughTheirCIDs)
{
    // One-byte codes of the file's own: "A" is CID 1905 of the GB1
    // collection (U+6C49), whatever the code page would make of the byte.
    DefineStream(40, "<< /Type /CMap /CMapName /Own-V /WMode 1 >>",
                 "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Own-V def /WMode 1 def"
                 " 1 begincodespacerange <00> <FF> endcodespacerange 2 begincidchar <41> 1905 <42> 4659 endcidchar"
                 " endcmap CMapName currentdict /CMap defineresource pop end end");
    for (const char* ordering : {"GB1", "CNS1"}) {
        CPDFType0Font* font = Composite("40 0 R", ordering, "", "CIDFontType0");
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->IsVertical()) << ordering;
        const Decoded d = Decode(font, "A");
        EXPECT_EQ(d.consumed, 1) << ordering;
        ASSERT_EQ(d.count, 1) << ordering;
        EXPECT_NE(d.unicode[0], 'A') << ordering;
        if (std::string(ordering) == "GB1") {
            EXPECT_EQ(d.unicode[0], 0x6C49);
        }
    }
}

TEST_F(CompositeFontTest, UnreadableDescendantsFallBack)
{
    const char* cases[] = {
        "<< /Subtype /Type0 /Encoding /Identity-H >>",
        "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /Type1 >>] >>",
        "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
        "/CIDSystemInfo << /Registry /Adobe /Ordering (GB1) >> /DW 500 >>] >>",
        "<< /Subtype /Type0 /Encoding 5 /DescendantFonts [<< /Subtype /CIDFontType0 "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) >> /DW 500 >>] >>",
    };
    for (const char* dict : cases) {
        auto* font = dynamic_cast<CPDFType0Font*>(Make(dict, kSLFontMetricsOnly));
        ASSERT_NE(font, nullptr) << dict;
        EXPECT_FALSE(font->HasUnicodeMap()) << dict;
        EXPECT_DOUBLE_EQ(font->GetCIDMetrics()[0], 1.0) << dict;
        // Without a CMap: one byte at half the default width, two from 0x81.
        const Decoded one = Decode(font, "A");
        EXPECT_EQ(one.consumed, 1) << dict;
        EXPECT_DOUBLE_EQ(one.width, 0.5) << dict;
        const Decoded two = Decode(font, ByteString({0xB0, 0xA1}));
        EXPECT_EQ(two.consumed, 2) << dict;
        EXPECT_DOUBLE_EQ(two.width, 1.0) << dict;
        EXPECT_EQ(Decode(font, ByteString({0xB0})).consumed, 1) << dict;
    }
}
