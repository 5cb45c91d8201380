#include "reflow/TextServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Bytes(const wchar_t* text, int32_t codePage) {
    std::unique_ptr<char[]> bytes(VeskWideToMultiByte(text, codePage));
    return bytes ? std::string(bytes.get()) : std::string("<null>");
}

std::wstring FromCodePage(const char* bytes, int32_t codePage) {
    std::unique_ptr<wchar_t[]> text(VeskMultiByteToWide(bytes, codePage));
    return text ? std::wstring(text.get()) : std::wstring(L"<null>");
}

TEST(TextServices, WideToMultiByteByCodePage) {
    struct Case {
        const wchar_t* text;
        int32_t codePage;
        const char* bytes;
    } cases[] = {
        {L"\u4E2D", kVeskCodePageGBK, "\xD6\xD0"},
        {L"\u4E2D", kVeskCodePageBig5, "\xA4\xA4"},
        {L"\u4E2D", kVeskCodePageUTF8, "\xE4\xB8\xAD"},
        {L"", kVeskCodePageGBK, ""},
        {L"", kVeskCodePageLocale, ""},
        // A character GBK cannot hold fails the conversion.
        {L"\u0E01", kVeskCodePageGBK, "<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.text, c.codePage), c.bytes) << "code page " << c.codePage;
    }
    EXPECT_EQ(VeskWideToMultiByte(nullptr, kVeskCodePageUTF8), nullptr);
}

TEST(TextServices, WideToMultiByteRetriesWithMoreRoom) {
    // Supplementary characters take 4 UTF-8 bytes each, more than the first
    // room of 3 per character plus 3.
    std::wstring text(100, L'\U0002000B');
    std::string bytes = Bytes(text.c_str(), kVeskCodePageUTF8);
    ASSERT_EQ(bytes.size(), 400u);
    EXPECT_EQ(bytes.substr(0, 4), "\xF0\xA0\x80\x8B");
}

TEST(TextServices, MultiByteToWideByCodePage) {
    EXPECT_EQ(FromCodePage("\xD6\xD0", kVeskCodePageGBK), L"\u4E2D");
    EXPECT_EQ(FromCodePage("\xA4\xA4", kVeskCodePageBig5), L"\u4E2D");
    EXPECT_EQ(FromCodePage("a\xE4\xB8\xAD", kVeskCodePageUTF8), L"a\u4E2D");
    EXPECT_EQ(FromCodePage("", kVeskCodePageUTF8), L"");
    // A byte sequence that is not UTF-8 fails instead of being cut short.
    EXPECT_EQ(FromCodePage("ab\xFF", kVeskCodePageUTF8), L"<null>");
    EXPECT_EQ(VeskMultiByteToWide(nullptr, kVeskCodePageUTF8), nullptr);
}

TEST(TextServices, ConvertCodePageRefusesUnknownKinds) {
    char input[] = "abc";
    char output[16];
    for (int32_t kind : {int32_t{-1}, int32_t{kVeskConverterKinds}, int32_t{99}}) {
        char* in = input;
        size_t inLeft = 3;
        char* out = output;
        size_t outLeft = sizeof output;
        EXPECT_EQ(ConvertCodePage(kind, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
        EXPECT_EQ(inLeft, 3u);
    }
    char* in = input;
    size_t inLeft = 3;
    char* out = output;
    size_t outLeft = sizeof output;
    EXPECT_EQ(ConvertCodePage(kVeskLocaleToUTF8, &in, &inLeft, &out, &outLeft), 0u);
    EXPECT_EQ(std::string(output, sizeof output - outLeft), "abc");
}

// Library paths use code page 0: under the C locale that is UTF-8, so a path
// beyond ASCII still converts. A locale name longer than the charset buffer
// cannot overrun it. (CTest runs each test in a process of its own, so the
// environment set here is what the library reads first.)
TEST(TextServices, LocaleCharsetOfALongLocaleNameIsBounded) {
    std::string name = "xx_XX." + std::string(5000, 'A') + "@euro";
    setenv("LC_ALL", name.c_str(), 1);
    const char* charset = VeskLocaleCharset();
    ASSERT_NE(charset, nullptr);
    EXPECT_LT(std::strlen(charset), 1024u);
    // The library cannot use a locale of that name and falls back to UTF-8.
    EXPECT_STREQ(charset, "UTF-8");
    setenv("LC_ALL", "C", 1);
}

TEST(TextServices, PathsConvertAsUTF8UnderTheCLocale) {
    setenv("LC_ALL", "C", 1);
    EXPECT_STREQ(VeskLocaleCharset(), "UTF-8");
    EXPECT_EQ(Bytes(L"/tmp/\u5B57\u4F53", kVeskCodePageLocale), "/tmp/\xE5\xAD\x97\xE4\xBD\x93");
    EXPECT_EQ(FromCodePage("/tmp/\xE5\xAD\x97", kVeskCodePageLocale), L"/tmp/\u5B57");
}

TEST(TextServices, ConvertFromDeviceUnits) {
    struct Case {
        int32_t unit;
        int32_t dpi;
        double value;
        double expected;
    } cases[] = {
        {kVeskUnitPixel, 96, 96, 96},      {kVeskUnitPoint, 96, 96, 72},
        {kVeskUnitCentimetre, 96, 96, 2.54}, {kVeskUnitMillimetre, 96, 96, 25.4},
        {kVeskUnitInch, 96, 96, 1},        {kVeskUnitPoint, 72, 10, 10},
        {5, 96, 96, 0},                    {-1, 96, 96, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ConvertFromDeviceUnits(c.unit, c.dpi, c.value), c.expected) << "unit " << c.unit;
        EXPECT_DOUBLE_EQ(PixelsToUnit(c.unit, c.dpi, c.value), c.expected);
    }
}

}  // namespace
