// Number text without the locale: what the helpers write and read is checked
// against the C library's printf and strto* family in the "C" locale (a second
// implementation of the same forms), and must stay the same under a locale
// whose decimal separator is a comma.
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <bit>

#include "support/CommaLocale.h"

#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The C library's "%.*f" in the locale in force.
std::string PrintfFixed(double value, int decimals)
{
    std::vector<char> buffer(400 + static_cast<size_t>(decimals));
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

// Doubles of every kind: integers, fractions at rounding ties, tiny and huge
// magnitudes, the limits, negative zero and the values that are not finite.
std::vector<double> SampleDoubles()
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.5,
                                  -2.25,
                                  0.125,
                                  0.375,
                                  2.5,
                                  1e-7,
                                  0.0005,
                                  123456.789,
                                  1e15 + 0.3,
                                  1e20,
                                  -1e300,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  DBL_TRUE_MIN,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::ldexp(unit(random), exponent(random)));
    return values;
}

TEST(NumberText, FixedTextIsPrintfInTheCLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    for (double value : SampleDoubles()) {
        for (int decimals : {0, 1, 3, 6, 10}) {
            ASSERT_EQ(FixedText(value, decimals), PrintfFixed(value, decimals))
                << value << " with " << decimals;
        }
    }
    EXPECT_EQ(FixedText(1.0 / 3, -1), "0.333333");  // a negative count means six
    EXPECT_EQ(TrimmedFixedText(1.5, 3), "1.5");
    EXPECT_EQ(TrimmedFixedText(2.0, 3), "2");
    EXPECT_EQ(TrimmedFixedText(100, 0), "100");
    EXPECT_EQ(TrimmedFixedText(-0.0001, 3), "-0");
    EXPECT_EQ(TrimmedFixedText(std::numeric_limits<double>::infinity(), 3), "inf");
}

TEST(NumberText, IntegerAndHexTextArePrintfInTheCLocale)
{
    const int64_t values[] = {0, 7, -7, 255, 65535, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
    for (int64_t value : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%" PRId64, value);
        EXPECT_EQ(IntegerText(value), expected);
        std::snprintf(expected, sizeof expected, "%04" PRIX64, static_cast<uint64_t>(value));
        EXPECT_EQ(HexText(static_cast<uint64_t>(value), 4), expected);
        std::snprintf(expected, sizeof expected, "%" PRIX64, static_cast<uint64_t>(value));
        EXPECT_EQ(HexText(static_cast<uint64_t>(value)), expected);
    }
    std::wstring wide = L"n=";
    AppendNumberText(wide, IntegerText(-12));
    EXPECT_EQ(wide, L"n=-12");
}

TEST(NumberText, ParsingIsStrtodAndStrtollInTheCLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const char* const texts[] = {
        "",       "   ",       "1.5",        "  -2.25e3xyz", "+.5",      "5.",        ".",
        "-",      "e5",        "1e",         "1e+",          "0x1Fp-2",  "0x.8p1",    "0x",
        "0xg",    "0X1a",      "inf",        "-Infinity",    "INFINITE", "nan",       "-nan(12ab)",
        "nan(x",  "1e400",     "-1e400",     "1e-400",       "4.9e-324", "00012",     "\t\n\v\f\r7",
        "1,5",    "9223372036854775807",     "9223372036854775808",     "-9223372036854775808",
        "-9223372036854775809",  "123456789012345678901234567890",      "017",      "-0x10",
        "1.7976931348623157e308", "2.2250738585072014e-308", "0.000000000000000000001e400",
        // NaNs with payloads, and tails that give none.
        "NaN(123)", "-nan(5)", "nan(0x7)", "nan(0X1f)", "nan(010)", "nan(0)", "nan()", "nan(0xfffffffffffff)",
        "nan(0x10000000000000)", "nan(18446744073709551615)", "nan(99999999999999999999999)", "nan(abc)",
        "nan(1_)", "nan(_1)", "nan(08)", "nan(0x)", "nan(1e3)", "nan(-1)", "nan( 1)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        char* expectedEnd = nullptr;
        const double expected = std::strtod(text, &expectedEnd);
        const char* end = nullptr;
        const double value = ParseDoublePrefix(text, &end);
        EXPECT_EQ(end, expectedEnd);
        if (std::isnan(expected)) {
            // The same NaN, payload and sign included.
            EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected));
        } else {
            EXPECT_EQ(value, expected);
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
        }
        for (int base : {0, 8, 10, 16}) {
            SCOPED_TRACE(base);
            char* integerEnd = nullptr;
            const long long integer = std::strtoll(text, &integerEnd, base);
            const char* ownEnd = nullptr;
            EXPECT_EQ(ParseIntegerPrefix(text, &ownEnd, base), integer);
            EXPECT_EQ(ownEnd, integerEnd);
        }
    }
    EXPECT_EQ(ParseDoublePrefix(nullptr), 0.0);
    const wchar_t* wideEnd = nullptr;
    EXPECT_EQ(ParseIntegerPrefix(L" 0x1F!", &wideEnd, 0), 31);
    EXPECT_EQ(*wideEnd, L'!');
}

// The application's locale may use a comma as decimal separator: the text
// and what is read from it stay those of the "C" locale.
TEST(NumberText, TheSameUnderACommaLocale)
{
    const std::vector<double> values = SampleDoubles();
    std::vector<std::string> written;
    for (double value : values)
        written.push_back(FixedText(value, 3) + " " + TrimmedFixedText(value, 6));

    testsupport::ScopedCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << testsupport::kCommaLocaleMissing;
    ASSERT_EQ(PrintfFixed(1.5, 1), "1,5");  // the C library does follow it
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(FixedText(values[i], 3) + " " + TrimmedFixedText(values[i], 6), written[i]);
    const char* end = nullptr;
    EXPECT_EQ(ParseDoublePrefix("1.5", &end), 1.5);
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(ParseDoublePrefix("1,5", &end), 1.0);
    EXPECT_EQ(*end, ',');
}

}  // namespace
