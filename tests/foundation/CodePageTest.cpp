#include "foundation/CodePage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring Take(wchar_t* text) {
    std::wstring result = text ? text : L"<null>";
    delete[] text;
    return result;
}

std::string Take(char* text) {
    std::string result = text ? text : "<null>";
    delete[] text;
    return result;
}

TEST(CodePage, AllFourteenConvertersOpen) {
    EXPECT_EQ(CheckIconvConverters(), 0u);
    for (int i = 0; i < kConverterCount; ++i) {
        EXPECT_NE(ConverterCharsetName(i, false), nullptr) << i;
        EXPECT_NE(ConverterCharsetName(i, true), nullptr) << i;
    }
}

TEST(CodePage, CodePageToConverterTable) {
    struct {
        int codePage;
        int towards;
        int from;
    } cases[] = {{1, 5, 11}, {932, 3, 9}, {936, 1, 7}, {949, 4, 10},
                 {950, 2, 8}, {0, 0, 6},  {1252, 0, 6}, {-3, 0, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(CodePageToConverter(c.codePage, 1), c.towards) << c.codePage;
        EXPECT_EQ(CodePageToConverter(c.codePage, 0), c.from) << c.codePage;
    }
    // Code page 949 goes through the Johab converters.
    EXPECT_STREQ(ConverterCharsetName(4, false), "JOHAB");
    EXPECT_STREQ(ConverterCharsetName(10, true), "JOHAB");
}

TEST(CodePage, LegacyCodePagesRoundTrip) {
    // Bytes of U+4E2D U+6587 (and U+65E5 U+672C for Japanese, U+D55C for Korean).
    struct {
        int codePage;
        const char* bytes;
        std::wstring text;
    } cases[] = {
        {936, "\xD6\xD0\xCE\xC4", L"\u4e2d\u6587"},
        {950, "\xA4\xA4\xA4\xE5", L"\u4e2d\u6587"},
        {932, "\x93\xFA\x96\x7B", L"\u65e5\u672c"},
        {949, "\xD0\x65", L"\ud55c"},
        {1, "\xE4\xB8\xAD\xE6\x96\x87", L"\u4e2d\u6587"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Take(MultiByteToWide(c.bytes, c.codePage)), c.text) << c.codePage;
        EXPECT_EQ(Take(WideToMultiByte(c.text.c_str(), c.codePage)), c.bytes) << c.codePage;
    }
}

TEST(CodePage, MultiByteToWideFallsBackFromTheFailingByte) {
    struct {
        const char* bytes;
        int codePage;
        std::wstring want;
    } cases[] = {
        // UTF-8 converts "ab" and stops at the GBK bytes; GBK finishes the text.
        {"ab\xD6\xD0\xCE\xC4", 1, L"ab\u4e2d\u6587"},
        // GBK reads E4 B8 and stops at the lone AD; UTF-8 and Big5 cannot
        // start there either; Shift-JIS reads AD as a half-width katakana.
        {"ab\xE4\xB8\xAD", 936, L"ab\u6d93\uff6d"},
        {"", 936, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(Take(MultiByteToWide(c.bytes, c.codePage)), c.want) << c.bytes;
    EXPECT_EQ(MultiByteToWide(nullptr, 1), nullptr);
    // Any other code page behaves exactly as the locale's.
    EXPECT_EQ(Take(MultiByteToWide("caf\xC3\xA9", 1252)), Take(MultiByteToWide("caf\xC3\xA9", 0)));
}

TEST(CodePage, WideToMultiByteRetriesWithLargerRoom) {
    // Four characters above U+FFFF need 16 bytes, more than the first room of 15.
    std::wstring text(4, 0x1F600);
    std::string got = Take(WideToMultiByte(text.c_str(), 1));
    EXPECT_EQ(got.size(), 16u);
    EXPECT_EQ(got.substr(0, 4), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideConversionRoom(4, 0), 15u);
    EXPECT_EQ(WideConversionRoom(4, 1), 30u);
}

TEST(CodePage, FailuresReportNull) {
    EXPECT_EQ(WideToMultiByte(L"\u0e01", 936), nullptr);  // Thai letter has no GBK form
    EXPECT_EQ(WideToMultiByte(nullptr, 1), nullptr);
    EXPECT_EQ(Take(WideToMultiByte(L"", 936)), "");
    EXPECT_EQ(MultiByteToWide("\xFF\xFF\xFF", 1), nullptr);  // no converter takes FF FF FF at the end

    char* in = reinterpret_cast<char*>(0x1);
    size_t inLeft = 7;
    EXPECT_EQ(IconvConvert(14, &in, &inLeft, nullptr, nullptr), static_cast<size_t>(-1));
    EXPECT_EQ(in, reinterpret_cast<char*>(0x1));
    EXPECT_EQ(inLeft, 7u);
    EXPECT_EQ(IconvConvert(-1, nullptr, nullptr, nullptr, nullptr), static_cast<size_t>(-1));
}

TEST(CodePage, UTF8Helpers) {
    char* out = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(WideToUTF8(&out, L"abc", 0), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "");
    delete[] out;
    EXPECT_EQ(WideToUTF8(&out, L"abc", -2), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(WideToUTF8(&out, nullptr, -1), -1);
    EXPECT_EQ(WideToUTF8(&out, L"h\u00e9llo", 2), 3);
    EXPECT_STREQ(out, "h\xC3\xA9");
    delete[] out;
    EXPECT_EQ(WideToUTF8(&out, L"\u4e2d", -1), 3);
    delete[] out;

    wchar_t* wide = nullptr;
    EXPECT_EQ(UTF8ToWide(&wide, "h\xC3\xA9llo", -1), 5);
    EXPECT_EQ(std::wstring(wide), L"h\u00e9llo");
    delete[] wide;
    EXPECT_EQ(UTF8ToWide(&wide, "h\xC3\xA9llo", 3), 2);
    delete[] wide;
    EXPECT_EQ(UTF8ToWide(&wide, "abc", 0), 0);
    EXPECT_EQ(std::wstring(wide), L"");
    delete[] wide;
    EXPECT_EQ(UTF8ToWide(&wide, "abc", -5), -1);
    EXPECT_EQ(wide, nullptr);
    EXPECT_EQ(UTF8ToWide(&wide, "\xC3", 1), -1);  // truncated sequence
    EXPECT_EQ(wide, nullptr);
}

TEST(CodePage, BufferConversionsWriteNoTerminator) {
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_NE(static_cast<int32_t>(MultiByteToWideBuf("ab", 2, buffer, 8, 1)), -1);
    EXPECT_EQ(buffer[0], L'a');
    EXPECT_EQ(buffer[1], L'b');
    EXPECT_EQ(buffer[2], L'#');
    EXPECT_NE(static_cast<int32_t>(MultiByteToWideBuf("ab", 3, buffer, 8, 1)), -1);
    EXPECT_EQ(buffer[2], 0);

    char bytes[8];
    std::memset(bytes, '#', sizeof bytes);
    EXPECT_NE(static_cast<int32_t>(WideToMultiByteBuf(L"\u4e2d", 1, bytes, 8, 936)), -1);
    EXPECT_EQ(std::string(bytes, 3), "\xD6\xD0#");
    // Too little room fails.
    EXPECT_EQ(static_cast<int32_t>(WideToMultiByteBuf(L"abc", 3, bytes, 2, 1)), -1);
}

TEST(CodePage, LocaleCharsetNames) {
    struct {
        const char* locale;
        const char* want;
    } cases[] = {{"en_US.utf8", "UTF-8"},   {"en_US.UTF-8", "UTF-8"},
                 {"de_DE.iso88591@euro", "ISO88591"}, {"zh_CN.gbk", "GBK"},
                 {"C", "UTF-8"},            {nullptr, "UTF-8"},
                 {"POSIX", "UTF-8"}};
    char buffer[64];
    for (const auto& c : cases) {
        DeriveLocaleCharset(c.locale, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.want) << (c.locale ? c.locale : "null");
    }
    EXPECT_NE(GetLocaleCharset(), nullptr);
    EXPECT_NE(GetLocaleCharset()[0], 0);
}

// The character set of the environment's locale is read without installing
// that locale: the process keeps the locale the application set. (Each test
// runs in a process of its own under CTest, so the set is read here first.)
TEST(CodePage, ReadingTheLocaleCharsetLeavesTheLocaleAlone) {
    const char* old = std::getenv("LC_ALL");
    const std::string previous = old ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const std::string charset = GetLocaleCharset();
    const std::string after = std::setlocale(LC_ALL, nullptr);
    if (old)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(charset.empty());
}

TEST(CodePage, ConversionsFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                std::wstring got = Take(MultiByteToWide("\xD6\xD0\xCE\xC4", 936));
                std::string back = Take(WideToMultiByte(L"\u4e2d\u6587", 1));
                if (got != L"\u4e2d\u6587" || back != "\xE4\xB8\xAD\xE6\x96\x87") ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
