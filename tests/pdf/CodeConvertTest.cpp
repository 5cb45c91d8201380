// The code converter and the code tables: code pages both ways, the CID
// tables and their retry, UTF-16 and UTF-32 with surrogates, the EU font
// names and full-width letters, and tables read from synthetic resource
// files (a missing one is looked for only once).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempDirectory.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/EUCodeToGBK.h"
#include "pdf/text/PDFDocEncoding.h"
#include "pdf/text/TextResourceFile.h"

namespace {

namespace fs = std::filesystem;

// Every test here gets a folder of its own, and decides which table files exist by writing them
// into it. Tables can therefore be missing at first and appear halfway through a test.
class CodeConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring folder = testsupport::MakePrivateTestFolder(L"codeconv");
        ASSERT_FALSE(folder.empty());
        root = fs::path(folder);
        resources = root.string() + "/";
        fs::create_directories(root / "Resource/CodeConvert");
    }
    void TearDown() override {
        // The resource folder is set outside the fixture, so without this reset a test that called
        // SetTextResourceFolder would leave it naming the directory that is removed next.
        SetTextResourceFolder(std::string());
        fs::remove_all(root);
    }
    void Write(const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next lookup. Binary mode keeps them unchanged on every platform.
        std::ofstream(root / "Resource/CodeConvert" / name, std::ios::binary) << bytes;
    }
    fs::path root;
    std::string resources;
};

// The output starts at 0xFFFF, so a value that was not written cannot pass for an answer of 0. The
// call has to answer 2 even for a code without a value, where the output is 0.
uint16_t ToUnicode(ICodeConvert& c, int32_t page, uint32_t code) {
    uint16_t out = 0xFFFF;
    EXPECT_EQ(c.CodeToUnicode(page, code, &out), 2);
    return out;
}

TEST_F(CodeConvertTest, CodePagesBothWays) {
    CCodeConvert c;
    struct Row {
        int32_t page;
        uint32_t code;
        uint16_t unicode;
    } rows[] = {
        {936, 0xA1B0, 0x554A},  // the bytes B0 A1
        {936, 0x41, 0x41},
        {936, 0x80, 0x20AC},    // not a GBK byte: its Windows-1252 value
        {936, 0x9F, 0x0178},
        {936, 0xFF, 0x00FF},
        {950, 0x40A4, 0x4E00},  // Big5 A4 40
    };
    for (const Row& r : rows) EXPECT_EQ(ToUnicode(c, r.page, r.code), r.unicode) << std::hex << r.code;

    uint16_t code = 0;
    // The answer is the number of bytes in the code: 2 for a double-byte character, 1 for ASCII, 0
    // for a value the page lacks. Before the failing call the variable still holds 0x41, so the 0
    // read afterwards shows that a failure overwrites it.
    EXPECT_EQ(c.UnicodeToCode(936, 0x554A, &code), 2);
    EXPECT_EQ(code, 0xA1B0);
    EXPECT_EQ(c.UnicodeToCode(936, 0x41, &code), 1);
    EXPECT_EQ(code, 0x41);
    EXPECT_EQ(c.UnicodeToCode(936, 0x1F600, &code), 0);
    EXPECT_EQ(code, 0);

    std::string bytes;
    const int32_t text[] = {0x554A, 0x41, 0x1F600, 0x42};
    EXPECT_EQ(c.UnicodeToMultiByte(936, text, 4, bytes), 3);  // ends at the unconvertible value
    EXPECT_EQ(bytes, "\xB0\xA1" "A");
    const uint8_t utf16[] = {0x4A, 0x55, 0x41, 0x00, 0x42};  // odd last byte ignored
    // The units are little-endian: 4A 55 is 0x554A and gives two bytes, 41 00 is 0x41 and gives
    // one, three in all.
    EXPECT_EQ(c.UTF16ToMultiByte(936, utf16, 5, bytes), 3);
    EXPECT_EQ(bytes, "\xB0\xA1" "A");

    int32_t values[4] = {};
    EXPECT_EQ(c.MultiByteToUnicode(936, "\xB0\xA1" "A", values, 4), 2);
    EXPECT_EQ(values[0], 0x554A);
    EXPECT_EQ(values[1], 0x41);
    // With no output array and a size of 0 the call only counts the values, here one double-byte
    // character and two letters. A negative size answers -1.
    EXPECT_EQ(c.MultiByteToUnicode(936, "\xB0\xA1" "AB", nullptr, 0), 3);
    EXPECT_EQ(c.MultiByteToUnicode(936, "A", values, -1), -1);
    uint8_t out[8] = {};
    EXPECT_EQ(c.MultiByteToUTF16(936, "\xB0\xA1" "A", out, 8), 4);
    EXPECT_EQ(out[0], 0x4A);
    EXPECT_EQ(out[1], 0x55);
    // Sizes and answers are in bytes here. The two values need 4, and room for 3 holds just the
    // first of them.
    EXPECT_EQ(c.MultiByteToUTF16(936, "\xB0\xA1" "A", out, 3), 2);  // only whole values
    EXPECT_EQ(c.MultiByteToUTF16(936, "\xB0\xA1" "A", nullptr, 0), 4);

    EXPECT_TRUE(c.IsGBDoubleByte(0xA1B0));
    EXPECT_FALSE(c.IsGBDoubleByte(0x4141));
    // The lead byte A4 is in the high half here, while CodeToUnicode above takes the same
    // character as 0x40A4.
    EXPECT_TRUE(c.IsBig5DoubleByte(0xA440));
    EXPECT_FALSE(c.IsBig5DoubleByte(0x2020));
}

TEST_F(CodeConvertTest, UTF16AndUTF32WithSurrogates) {
    CCodeConvert c;
    struct Row {
        std::vector<int32_t> units;
        int32_t answer;
        std::vector<int32_t> points;
    } toUTF32[] = {
        {{0xD83D, 0xDE00, 0}, 1, {0x1F600}},
        {{0xD83D, 0x0041, 0}, -1, {}},
        {{0xDE00, 0}, 1, {0xDE00}},
        {{0x41, 0x42, 0x43, 0}, 2, {0x41, 0x42}},  // count 2 stops early
    };
    // A high surrogate without its low half fails the whole conversion, but a low surrogate alone
    // passes through as it is.
    for (const Row& r : toUTF32) {
        std::vector<int32_t> out(8, -7);
        // Just the last row has four units, so the size picks it out for the short count. The
        // other rows get 8, more than they hold, and have to end at their zero.
        const int32_t count = r.units.size() == 4 ? 2 : 8;
        ASSERT_EQ(c.UTF16ToUTF32(r.units.data(), count, out.data()), r.answer);
        for (size_t i = 0; i < r.points.size(); ++i) EXPECT_EQ(out[i], r.points[i]);
        if (r.answer >= 0) {
            // A zero follows the last code point even when the count ended the conversion, so the
            // output needs room for one value more than the count.
            EXPECT_EQ(out[size_t(r.answer)], 0);
        }
    }

    int32_t units[4] = {};
    const int32_t smile[] = {0x1F600, 0};
    EXPECT_EQ(c.UTF32ToUTF16(smile, 4, units), 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    EXPECT_EQ(units[2], 0);
    // These are the first value past Unicode's range and both ends of the surrogate range. The
    // valid 0x41 before them must not reach the wide string, which changes on success alone.
    for (int32_t bad : {0x110000, 0xD800, 0xDFFF}) {
        const int32_t in[] = {0x41, bad, 0};
        EXPECT_EQ(c.UTF32ToUTF16(in, 4, units), -1) << std::hex << bad;
        std::wstring kept = L"kept";
        EXPECT_LT(c.UTF32ToWideUTF16(in, 4, kept), 0);
        EXPECT_EQ(kept, L"kept");
    }
    std::wstring wide;
    EXPECT_EQ(c.UTF32ToWideUTF16(smile, 4, wide), 2);
    EXPECT_EQ(wide, std::wstring({wchar_t(0xD83D), wchar_t(0xDE00)}));
    int32_t back[4] = {};
    EXPECT_EQ(c.WideUTF16ToUTF32(wide, 4, back), 1);
    EXPECT_EQ(back[0], 0x1F600);
}

TEST_F(CodeConvertTest, CIDTablesFromResourcesWithRetry) {
    CCodeConvert missing(resources);
    EXPECT_EQ(ToUnicode(missing, kCodeConvertGB1CID, 0), 0);
    // Values little-endian from CID 0; an odd last byte is ignored.
    Write("GB1-CIDToUnicode.dat", std::string("\x20\x00\x4A\x55\x00\x30\x7F", 7));
    EXPECT_EQ(ToUnicode(missing, kCodeConvertGB1CID, 1), 0x554A);  // tried again on use
    CCodeConvert c(resources);
    EXPECT_EQ(ToUnicode(c, kCodeConvertGB1CID, 0), 0x20);
    EXPECT_EQ(ToUnicode(c, kCodeConvertGB1CID, 2), 0x3000);
    // The file holds 20 00, 4A 55, 00 30 and a single 7F. CID 3 would start at that 7F, has no
    // second byte and so answers 0.
    EXPECT_EQ(ToUnicode(c, kCodeConvertGB1CID, 3), 0);
    EXPECT_EQ(ToUnicode(c, kCodeConvertCNS1CID, 0), 0);
    Write("CNS1-CIDToUnicode.dat", std::string("\x01", 1));  // too short: missing
    EXPECT_EQ(ToUnicode(c, kCodeConvertCNS1CID, 0), 0);
}

TEST_F(CodeConvertTest, EUFontsAndTheirTable) {
    struct Row {
        uint32_t code;
        uint8_t ascii;
    } rows[] = {{0xA3C1, 0x41}, {0xA3A1, 0x21}, {0xA3FD, 0x7D}, {0xA3A4, 0}, {0xA3A0, 0},
                {0xA3FE, 0},    {0xA1A1, 0x20}, {0xA1AB, 0x7E}, {0xA1E7, 0x24}, {0xAAB1, 0x2E},
                {0xAAB2, 0x2D}, {0xB0A1, 0}};
    // In row A3 the ASCII value is the low byte less 0x80: C1 gives 41. A3A4 is the exception,
    // being the yuan sign in GB 2312; the dollar sign comes from A1E7.
    for (const Row& r : rows) EXPECT_EQ(CEUCodeToGBK::FullWidthToASCII(r.code), r.ascii) << std::hex << r.code;
    EXPECT_TRUE(CEUCodeToGBK::IsEUFontName("eu-qv"));
    EXPECT_TRUE(CEUCodeToGBK::IsEUFontName("DI-ZO"));
    EXPECT_FALSE(CEUCodeToGBK::IsEUFontName("eu-qv1"));
    EXPECT_FALSE(CEUCodeToGBK::IsEUFontName(nullptr));

    // No table is shipped: every code answers 0, and a file that appears
    // later is not looked for again.
    SetTextResourceFolder(resources);
    CEUCodeToGBK shipped;
    EXPECT_EQ(shipped.Map(0x0001), 0u);
    Write("EUtoGBK.dat", "0001 A3C1   0002 B0A1   ");
    // The first Map call settled that this object has no table. Only a new object reads the file,
    // unlike the CID tables, which the same converter tries again.
    EXPECT_EQ(shipped.Map(0x0001), 0u);
    CEUCodeToGBK synthetic;
    EXPECT_EQ(synthetic.Map(0x0001), 0xA3C1u);
    EXPECT_EQ(synthetic.Map(0x0002), 0xB0A1u);
    EXPECT_EQ(synthetic.Map(0x0003), 0u);
}

TEST_F(CodeConvertTest, DocEncodingFromItsResource) {
    SetTextResourceFolder(resources);
    Write("DocEncoding.dat", "0018 02D8   0080 2022   0041 0041   00zz 1234   ");
    CPDFDocEncoding table;
    EXPECT_EQ(table.Map(0x18), 0x02D8u);
    EXPECT_EQ(table.Map(0x80), 0x2022u);
    EXPECT_EQ(table.Map(0x41), 0x41u);  // records out of order still map
    EXPECT_EQ(table.GetCount(), 3);     // a record with a bad digit is skipped
}

}  // namespace
