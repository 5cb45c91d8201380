// Strings: UTF conversions and index mapping, legacy encodings, locale-free
// formats, versions and dates.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "core/Files.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

TEST(Text, SupplementaryCharactersRoundTripThroughTheKitBoundary) {
    // "a", U+20000 (two UTF-16 units), "b".
    Str text = u"a\U00020000b";
    ASSERT_EQ(text.size(), 4u);
    std::u32string kit = str::toKit(text);
    EXPECT_EQ(kit, (std::u32string{U'a', U'\U00020000', U'b', U'\0'}));
    EXPECT_EQ(str::fromKit(kit.data()), text);
    EXPECT_EQ(str::toUtf8(text), "a\xF0\xA0\x80\x80" "b");
    EXPECT_EQ(str::fromUtf8(str::toUtf8(text)), text);
    // Kit index 2 ("b") is UTF-16 unit 3, and back.
    EXPECT_EQ(str::utf16Index(text, 2), 3u);
    EXPECT_EQ(str::kitIndex(text, 3), 2u);
    EXPECT_EQ(str::utf16Index(text, 99), text.size());
}

TEST(Text, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        Str expected;
    };
    const Case cases[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80", u"\uFFFD"},          // a surrogate in UTF-8
        {"ab\xE4\xB8", u"ab\uFFFD"},          // cut at the end
        {"\xF4\x90\x80\x80", u"\uFFFD"},      // past U+10FFFF
        {"\xE4\xB8\xAD", u"\u4E2D"},
    };
    for (const auto& c : cases) EXPECT_EQ(str::fromUtf8(c.utf8), c.expected) << c.utf8;
    // A lone surrogate in UTF-16 never reaches UTF-8 or the kit raw.
    EXPECT_EQ(str::toUtf8(Str(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(str::toKit(Str(1, char16_t(0xDC00)))[0], U'\uFFFD');
}

TEST(Text, LegacyEncodingsReportWhereTheyFail) {
    // "中文" in GB18030 is D6 D0 CE C4; cut after the third byte.
    auto whole = text::decode("\xD6\xD0\xCE\xC4", "GB18030");
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.text, u"中文");
    auto cut = text::decode("\xD6\xD0\xCE", "GB18030");
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.errorOffset, 2u);
    EXPECT_EQ(cut.text, u"中");
    auto bad = text::decode("ab\xFF\xFF", "GB18030");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.errorOffset, 2u);
    EXPECT_EQ(text::decode("\xA4\xA4", "BIG5").text, u"中");
    EXPECT_EQ(text::decode("caf\x8E", "MacRoman").text, u"café");
    EXPECT_EQ(text::encode(u"中", "GB18030").bytes, "\xD6\xD0");
    auto unencodable = text::encode(u"a中", "ISO-8859-1");
    EXPECT_FALSE(unencodable.ok);
    EXPECT_EQ(unencodable.errorIndex, 1u);
    // The kits' internal names map to what glibc accepts.
    EXPECT_EQ(text::iconvName("UCS-4-INTERNAL"), "UTF-32LE");
    EXPECT_TRUE(text::decode(std::string("a\0\0\0", 4), "UCS-4-INTERNAL").ok);
}

TEST(Text, ADecoderKeptOpenStartsEachDecodeAfresh) {
    // A stateful encoding: the shift into JIS X 0208 of one decode, left
    // unfinished, does not reach the next, nor does a failure.
    text::Decoder decoder("ISO-2022-JP");
    ASSERT_TRUE(decoder.ok());
    EXPECT_EQ(u"\u4E9C", decoder.decode("\x1B$B\x30\x21").text);
    EXPECT_EQ(u"0!", decoder.decode("0!").text);
    auto bad = decoder.decode("a\x1B$B\xFF");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(u"a", bad.text);
    EXPECT_EQ(u"0!", decoder.decode("0!").text);
    text::Decoder unknown("NO-SUCH-ENCODING");
    EXPECT_FALSE(unknown.ok());
    EXPECT_FALSE(unknown.decode("a").ok);
}

TEST(Text, FormatsTable) {
    struct Case {
        const char* pattern;
        std::initializer_list<Value> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%0.2f", {1.5}, "1.50"},
        {"%.2f%%", {99.999}, "100.00%"},
        {"%d/%@", {int64_t(-7), Value("x")}, "-7/x"},
        {"%05d|%-4d|%4d", {42, 7, 7}, "00042|7   |   7"},
        {"%ld %lld %u", {int64_t(1) << 40, int64_t(-1), 3}, "1099511627776 -1 3"},
        {"%x %X %#x", {255, 255, 255}, "ff FF 0xff"},
        {"%f", {0.1}, "0.100000"},
        {"%g", {0.0001}, "0.0001"},
        {"%@%@%@", {Value("a"), 2, 2.5}, "a22.5"},
        {"/%d.%@", {12, Value("mp4")}, "/12.mp4"},
        {"%s and %", {Value("this")}, "this and %"},
        {"missing %d", {}, "missing 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(str::formatUtf8(c.pattern, c.args), c.expected) << c.pattern;
    EXPECT_EQ(str::compose(u"{1} of {0}, {{0}}", {10, Value("3")}), u"3 of 10, {0}");
    EXPECT_EQ(str::compose(u"{5}", {1}), u"");
}

// The formats never follow LC_NUMERIC: checked under a real comma locale,
// built with localedef into a private folder.
TEST(Text, FormatsIgnoreACommaLocale) {
    test::Harness h;
    fs::TempFolder folder("lectra-locale");
    std::string command = "localedef -i de_DE -f UTF-8 " + fs::join(folder.path(), "de_DE.UTF-8") + " >/dev/null 2>&1";
    if (system(command.c_str()) != 0 && !fs::isDirectory(fs::join(folder.path(), "de_DE.UTF-8")))
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
    const char* previous = getenv("LOCPATH");
    std::string saved = previous ? previous : "";
    setenv("LOCPATH", folder.path().c_str(), 1);
    ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%0.2f", 1.5);
    EXPECT_STREQ(buffer, "1,50");  // the locale is really in force
    EXPECT_EQ(str::formatUtf8("%0.2f", {1.5}), "1.50");
    EXPECT_EQ(Value(2.5).describe(), "2.5");
    setlocale(LC_NUMERIC, "C");
    if (previous) setenv("LOCPATH", saved.c_str(), 1);
    else unsetenv("LOCPATH");
}

TEST(Text, VersionsCompareNumerically) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {{"6.1.4", "10.3", -1}, {"10.3", "10.3.0", 0}, {"8.0", "6.1.4", 1},
                          {"3.2", "3.10", -1},   {"", "0", 0},          {"7", "6.9.9", 1}};
    for (const auto& c : cases) EXPECT_EQ(str::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Text, ComposedFormIsNfcAndLeavesOtherBytesAlone) {
    struct Case {
        std::string in, out;
    };
    // Expected forms checked against Python's unicodedata.normalize("NFC").
    const Case cases[] = {
        {"E\xcc\x81vil.epub", "\xc3\x89vil.epub"},             // E + combining acute
        {"\xc3\x89vil.epub", "\xc3\x89vil.epub"},              // already composed
        {"\xe2\x84\xab", "\xc3\x85"},                          // the angstrom sign, a singleton
        {"\xef\xac\x81", "\xef\xac\x81"},                      // a ligature stays (no compatibility mapping)
        {"\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab", "\xed\x95\x9c"},  // Hangul jamo
        {"q\xcc\x87\xcc\xa3", "q\xcc\xa3\xcc\x87"},            // combining marks put in canonical order
        {"plain.txt", "plain.txt"},
        {"", ""},
        {"bad\xff" "E\xcc\x81", "bad\xff" "E\xcc\x81"},        // not UTF-8: unchanged
        {std::string("nul\0E\xcc\x81", 7), std::string("nul\0E\xcc\x81", 7)},
    };
    for (const auto& c : cases) EXPECT_EQ(str::composedUtf8(c.in), c.out) << c.in;
}

TEST(Text, DatesFollowTzAndReadBack) {
    test::Harness h;  // TZ=CST-8
    Date d{1425719130};  // 2015-03-07 09:05:30 UTC
    EXPECT_EQ(DateFormat("yyyy-MM-dd HH:mm:ss", true).format(d), "2015-03-07 09:05:30");
    EXPECT_EQ(DateFormat("yyyy/MM/dd  HH:mm").format(d), "2015/03/07  17:05");
    EXPECT_EQ(DateFormat::rfc1123(d), "Sat, 07 Mar 2015 09:05:30 GMT");
    EXPECT_EQ(d.description(), "2015-03-07 09:05:30 +0000");
    auto back = DateFormat("yyyy-MM-dd HH:mm:ss").parse("2015-03-07 17:05:30");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seconds, d.seconds);
    EXPECT_FALSE(DateFormat("yyyy-MM-dd").parse("2015-13-01"));
    EXPECT_FALSE(DateFormat("yyyy-MM-dd").parse("2015-03-01x"));
    // A day the month does not have is no date (mktime would roll it over);
    // the last day of each month, leap days included, is.
    DateFormat day("yyyy-MM-dd", true);
    for (const char* none : {"2015-02-29", "2015-02-30", "2015-04-31", "2015-11-31", "1900-02-29", "2100-02-29"})
        EXPECT_FALSE(day.parse(none)) << none;
    for (const char* last : {"2016-02-29", "2000-02-29", "2015-01-31", "2015-04-30", "2015-12-31"}) {
        auto read = day.parse(last);
        ASSERT_TRUE(read) << last;
        EXPECT_EQ(day.format(*read), last);
    }
    // Fractions of a second read back too, before 1970 as after.
    DateFormat millis("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", true);
    for (double seconds : {1425719130.25, -86400.5, 0.001}) {
        std::string text = millis.format(Date{seconds});
        auto read = millis.parse(text);
        ASSERT_TRUE(read) << text;
        EXPECT_NEAR(read->seconds, seconds, 1e-9) << text;
    }
}

}  // namespace
}  // namespace plat
