/*
 * Pins down how numbers, positions, boxes, matrices, durations, arrays, dash patterns and byte
 * strings are read from text and written back. The tests are mostly tables: a local Case row holds
 * input and expected results, and one loop runs the rows under a trace that names the failing one.
 * Wide and narrow variants share expectations, because Narrow keeps character offsets. Output
 * variables are often filled with a marker value first, so a call that writes nothing can be told
 * from one that writes zero or empty. The closing tests use fixed tables no longer but huge and
 * random inputs, checking bounds and round trips rather than exact results.
 */
#include "foundation/TextForms.h"

#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "foundation/ColorValue.h"
#include "support/CommaLocale.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using texttest::Exact;
using texttest::Str;

// Places the text in a heap block of exactly its length plus the terminator. A reader that runs
// one character past the terminator then leaves the allocation, which a memory checker can report;
// a std::string may have spare capacity that would hide it.
std::unique_ptr<char[]> ExactA(const std::string& text)
{
    // The extra element is for the terminator, which c_str() supplies, so "abc" takes four bytes
    // and an empty text still gets a valid one-byte block.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// Each wide character becomes exactly one byte, with '?' standing in for anything from 128 up.
// Length and offsets therefore stay the same, and an index or consumed count expected from a wide
// function also holds for its narrow twin. The text must not be null; tables with null rows test
// for it before calling.
std::string Narrow(const wchar_t* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += *text < 128 ? static_cast<char>(*text) : '?';
    return result;
}

// ---- Scanning ----------------------------------------------------------

TEST(TextFormsScan, BlanksAndDelimiters)
{
    // One row gives the answers of three scanners from the same start, where -1 means nothing was
    // found. For "ab cd" from 2, skipping blanks lands on 3 while both searches stop at 2, the
    // blank itself.
    struct Case {
        const wchar_t* text;
        int32_t start;
        int32_t skip;       // SkipBlanksW
        int32_t blank;      // FindBlank
        int32_t delimiter;  // FindWideDelimiter
    } cases[] = {
        {L" \t\r\nx", 0, 4, 0, 0},
        {L"ab cd", 0, 0, 2, 2},
        {L"ab cd", 2, 3, 2, 2},
        {L"ab\ncd", 1, 1, 2, 2},
        {L"abc", 0, 0, -1, 3},       // no delimiter: the length
        {L"abc", 3, -1, -1, -1},     // start at the terminator
        {L"ab[cd", 0, 0, -1, 2},
        {L"ab]cd", 1, 1, -1, 2},
        {L"   ", 0, -1, 0, 0},
        {L"", 0, -1, -1, -1},
        {L"\x01\x1F a", 0, 0, 2, 2},  // other control characters are token characters
        {L"abc", -1, -1, -1, -1},
        {nullptr, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // A null text gets a fixed label, since Narrow would dereference it.
        SCOPED_TRACE(testing::Message() << (c.text ? Narrow(c.text) : "<null>") << " @" << c.start);
        EXPECT_EQ(SkipBlanksW(c.text, c.start), c.skip);
        EXPECT_EQ(FindBlank(c.text, c.start), c.blank);
        EXPECT_EQ(FindWideDelimiter(c.text, c.start), c.delimiter);
        if (c.text != nullptr) {
            std::string narrow = Narrow(c.text);
            // Narrowing keeps every index, so the wide expectation is reused. The row with
            // characters 1 and 31 also shows that the narrow version doesn't treat low control
            // characters as blanks.
            EXPECT_EQ(SkipBlanksA(narrow.c_str(), c.start), c.skip);
        } else {
            EXPECT_EQ(SkipBlanksA(nullptr, c.start), -1);
        }
    }
}

// ---- Numbers -----------------------------------------------------------

TEST(TextFormsNumbers, DecimalGrammar)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The consumed count includes leading blanks and the sign, so "  -3" gives 4, and it is 0 when
    // no number starts the text. The capped exponent explains the large rows: "1e400" is read as 1
    // times 1e308, still finite, while "9e308" is 9 times 1e308 and overflows to infinity. Leading
    // zeros in an exponent don't use up the cap, so the 33-character row is still 1e2.
    struct Case {
        const wchar_t* text;
        double value;
        int consumed;
    } cases[] = {
        {L"12.5", 12.5, 4},
        {L"  -3", -3, 4},
        {L"\t+7x", 7, 3},
        {L"\n5", 0, 0},  // only spaces and tabs are skipped
        {L"1e3", 1000, 3},
        {L"2.5E-2", 0.025, 6},
        {L"1e", 1, 2},   // the exponent letter is taken without digits
        {L"4e+", 4, 3},
        {L"5.", 5, 2},
        {L".5", 0.5, 2},
        {L"12px", 12, 2},
        {L"abc", 0, 0},
        {L"", 0, 0},
        {L"inf", 0, 0},
        {L"nan", 0, 0},
        {L"0x1F", 0, 1},
        {L"1e400", 1e308, 5},     // exponent capped at 308
        {L"1e-400", 1 / 1e308, 6},
        {L"9e308", inf, 5},
        {L"-9e999", -inf, 6},
        {L"1e0000000000000000000000000000002", 100, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Starts as null on each row, so a reader that left it unset could not pass on the
        // previous row's position.
        const wchar_t* end = nullptr;
        const double value = StringToDoubleW(c.text, &end);
        // The comparison allows a few units in the last place, because scaling by a power of ten
        // may round, and it still treats equal infinities as equal.
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(end - c.text, c.consumed);
        // The short form has no end pointer but must give the same value, trailing text included:
        // "12px" is 12 here too.
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.value);

        const std::string narrow = Narrow(c.text);
        const char* endA = nullptr;
        EXPECT_DOUBLE_EQ(StringToDoubleA(narrow.c_str(), &endA), c.value);
        EXPECT_EQ(endA - narrow.c_str(), c.consumed);
        EXPECT_DOUBLE_EQ(ParseDoubleA(narrow.c_str()), c.value);
    }
}

// Covers two results that a plain value comparison can't distinguish: a lone sign, which yields
// negative zero, and null text, which yields zero together with a null end pointer.
TEST(TextFormsNumbers, SignWithoutDigitsAndNullText)
{
    const wchar_t* end = nullptr;
    const double negativeZero = StringToDoubleW(L" -x", &end);
    EXPECT_EQ(negativeZero, 0.0);
    // Negative zero compares equal to 0.0, so only the sign bit shows that the minus was applied.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(*end, L'x');  // stops after the sign

    // Points at real text beforehand, so the check for null proves that the reader overwrote it.
    end = L"unchanged";
    EXPECT_EQ(StringToDoubleW(nullptr, &end), 0.0);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(StringToDoubleW(nullptr), 0.0);
    const char* endA = "unchanged";
    EXPECT_EQ(StringToDoubleA(nullptr, &endA), 0.0);
    EXPECT_EQ(endA, nullptr);
}

TEST(TextFormsNumbers, LongDigitRunsStayFinite)
{
    // Long runs must neither overflow an integer nor produce not-a-number.
    auto exactDigits = Exact(std::wstring(100000, L'9'));
    // The value is beyond the range of double, so the digits have to accumulate to infinity and
    // not wrap to some ordinary number.
    EXPECT_EQ(StringToDoubleW(exactDigits.get()), std::numeric_limits<double>::infinity());

    auto fraction = Exact(L"0." + std::wstring(100000, L'1'));
    // A fraction of endless ones is one ninth. If the digit sum and its scale both grew to
    // infinity, their quotient would be not-a-number, and this check would fail.
    EXPECT_NEAR(StringToDoubleW(fraction.get()), 1.0 / 9.0, 1e-12);

    // The exponent value stops at 308, but its digits are still consumed to the last one. The
    // trailing x proves that: the end pointer must reach it even though the number stopped
    // changing long before.
    auto exponent = Exact(L"2e-" + std::wstring(100000, L'9') + L"x");
    const wchar_t* end = nullptr;
    EXPECT_DOUBLE_EQ(StringToDoubleW(exponent.get(), &end), 2 / 1e308);
    EXPECT_EQ(*end, L'x');

    // Here the cap decides the result: 0 times 1e308 is 0, whereas 0 times infinity would be
    // not-a-number.
    auto zeroTimesHuge = Exact(L"0e" + std::wstring(5000, L'9'));
    EXPECT_EQ(StringToDoubleW(zeroTimesHuge.get()), 0.0);
}

TEST(TextFormsNumbers, IntegerParsersWrap)
{
    // The 32-bit result is the low half of the 64-bit one in these rows. 4294967297 is 2^32 + 1,
    // so it gives 1; INT64_MAX has all low bits set and gives -1; INT64_MIN has none and gives 0.
    // The 64-bit reader wraps in its turn: the last row is 2^64 + 1 and reads as 1.
    struct Case {
        const wchar_t* text;
        int32_t asInt;
        int64_t asLong;
    } cases[] = {
        {L"42", 42, 42},
        {L" \t-17abc", -17, -17},
        {L"+5", 5, 5},
        {L"\n5", 0, 0},
        {L"", 0, 0},
        {L"x1", 0, 0},
        {L"--5", 0, 0},
        {L"1.9", 1, 1},
        {L"2147483647", INT32_MAX, 2147483647},
        {L"2147483648", INT32_MIN, 2147483648LL},
        {L"-2147483648", INT32_MIN, -2147483648LL},
        {L"4294967297", 1, 4294967297LL},
        {L"9223372036854775807", -1, INT64_MAX},
        {L"-9223372036854775808", 0, INT64_MIN},
        {L"18446744073709551617", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(ParseInt(c.text), c.asInt);
        EXPECT_EQ(ParseLong(c.text), c.asLong);
    }
    // Null reads as 0, just like text without a number, so callers can't tell the two apart from
    // the result.
    EXPECT_EQ(ParseInt(nullptr), 0);
    EXPECT_EQ(ParseLong(nullptr), 0);
}

TEST(TextFormsNumbers, UnsignedTakesItsBaseFromThePrefix)
{
    // A leading 0x or 0X selects base 16, another leading 0 base 8, and anything else is decimal:
    // "017" is 1 * 8 + 7 = 15. A minus sign isn't accepted, so "-5" gives 0 and not a wrapped
    // large value.
    struct Case {
        const wchar_t* text;
        uint32_t value;
    } cases[] = {
        {L"0x1F", 31},       {L"0X10", 16}, {L"017", 15},        {L"010", 8},
        {L"-5", 0},          {L" 42", 42},  {L"4294967295", UINT32_MAX},
        {L"4294967296", 0},  // the low 32 bits
        {L"abc", 0},         {L"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUInt(c.text), c.value) << Narrow(c.text);
    EXPECT_EQ(ParseUInt(nullptr), 0u);
}

TEST(TextFormsNumbers, BoolIsTrueOnlyForAFirstT)
{
    // Only the first character after the blanks counts, which is why "tomato" is true and "1" is
    // false. Line feeds are skipped here, unlike in the number readers, where "\n5" is 0.
    const wchar_t* truths[] = {L"True", L"true", L"t", L"T", L" \n\ttrue", L"tomato"};
    const wchar_t* falsities[] = {L"1", L"yes", L"", L"  ", L"false", L"xt", nullptr};
    for (const wchar_t* text : truths)
        EXPECT_TRUE(ParseBool(text)) << Narrow(text);
    for (const wchar_t* text : falsities)
        EXPECT_FALSE(ParseBool(text)) << (text ? Narrow(text) : "<null>");
}

TEST(TextFormsNumbers, HexDigits)
{
    // At most two digits are read, so "1FF" stops after 1F, and a character that isn't a digit
    // ends the number early, as in "7g". Both limits keep the result within 0 to 255.
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"FF", 255}, {L"1FF", 0x1F}, {L" a", 10}, {L"0", 0}, {L"7g", 7},
        {L"", 0},     {L"zz", 0},     {L"-1", 255},  // never outside a byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexByte(c.text), c.value) << Narrow(c.text);
    EXPECT_EQ(ParseHexByte(nullptr), 0);

    const std::wstring digits = L"0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), values[i]);
    // These are the characters directly outside the three digit ranges, such as '/' before '0' and
    // ':' after '9', where an off-by-one comparison would show. 0xFF10 is the full-width zero,
    // which must not pass as an ASCII digit. Since 0 is also the value of '0', the result alone
    // doesn't tell whether a character was valid.
    for (wchar_t ch : {L'g', L'G', L' ', L'/', L':', L'@', L'`', wchar_t(0), wchar_t(0xFF10)})
        EXPECT_EQ(HexDigitValue(ch), 0) << int(ch);
}

TEST(TextFormsNumbers, IntegerAndBoolText)
{
    CUnicodeString out;
    // The magnitude of INT32_MIN doesn't fit in a signed 32-bit integer, so a writer that simply
    // negated it would overflow.
    IntToText(INT32_MIN, out);
    EXPECT_EQ(Str(out), L"-2147483648");
    IntToText(0, out);
    EXPECT_EQ(Str(out), L"0");
    IntToText2(-305, out);
    EXPECT_EQ(Str(out), L"-305");
    // Passing this value through a signed type would print "-1".
    UIntToText(UINT32_MAX, out);
    EXPECT_EQ(Str(out), L"4294967295");
    BoolToText(true, out);
    EXPECT_EQ(Str(out), L"true");
    BoolToText(false, out);
    EXPECT_EQ(Str(out), L"false");
}

// ---- Compact formatter -------------------------------------------------

TEST(TextFormsCompact, DoubleToTextTable)
{
    // Rounding happens at the requested decimal, then trailing zeros and a bare point are removed.
    // With three decimals 0.0625 scales to 62.5, which rounds up to 63 and gives "0.063"; the
    // value is exact in binary, so this is a true half. Negative zero isn't less than zero and
    // gets no sign, while -0.0004 keeps its sign although its digits round to 0.
    struct Case {
        int decimals;
        double value;
        const wchar_t* text;
    } cases[] = {
        {3, 0.1, L"0.1"},
        {3, 100, L"100"},
        {3, 0.0004, L"0"},
        {3, -0.0004, L"-0"},  // the sign is written before rounding
        {3, 0.0625, L"0.063"},  // half up
        {3, 1.5, L"1.5"},
        {3, 2, L"2"},
        {3, 0.05, L"0.05"},
        {3, -1.25, L"-1.25"},
        {3, 1234567.891, L"1234567.891"},
        {3, 0, L"0"},
        {3, -0.0, L"0"},
        {0, 2.5, L"3"},
        {0, 1234.4, L"1234"},
        {6, 0.000001, L"0.000001"},
        {9, 1.23456789, L"1.234568"},   // more than six decimals count as six
        {-1, 1.23456789, L"1.234568"},  // and so does a negative count
        {0, 1.8e19, L"18000000000000000000"},
        // Beyond the compact range: fixed notation with zeros trimmed.
        {3, 1e20, L"100000000000000000000"},
        {0, 18446744073709551616.0, L"18446744073709551616"},
        {3, -1e20, L"-100000000000000000000"},
        {3, 1e20 + 16384, L"100000000000000016384"},
        {3, std::numeric_limits<double>::infinity(), L"inf"},
        {3, -std::numeric_limits<double>::infinity(), L"-inf"},
    };
    // One string serves all rows, so every call must replace the earlier text instead of appending
    // to it.
    CUnicodeString out;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " @" << c.decimals);
        DoubleToText(out, c.decimals, c.value);
        EXPECT_EQ(Str(out), c.text);
    }

    // Platforms spell not-a-number differently, some with a sign or a suffix, so only the common
    // part is looked for.
    DoubleToText(out, 3, std::nan(""));
    EXPECT_NE(Str(out).find(L"nan"), std::wstring::npos);

    // No finite double has a longer integer part, so this is the extreme case for any buffer
    // behind the fixed notation. The fractional zeros are trimmed and add nothing to the length.
    DoubleToText(out, 6, -DBL_MAX);
    EXPECT_EQ(out.GetLength(), 310u);  // sign and 309 digits
}

TEST(TextFormsCompact, BufferSizeAndNoWritesBeyondIt)
{
    // Room is judged by the untrimmed form: integer digits, point, all requested decimals,
    // terminator, and a sign if negative. 2.0 with three decimals needs 1 + 1 + 3 + 1 = 6,
    // although the text is only "2". The point is counted even with no decimals, so 7.0 needs 3.
    struct Case {
        int32_t size;
        int decimals;
        double value;
        const char* text;  // empty when the result must be empty
    } cases[] = {
        {6, 3, 2.0, "2"},  // room for the integer digit, point, three decimals, terminator
        {5, 3, 2.0, ""},
        {7, 3, -1.5, "-1.5"},  // the sign takes one more character
        {6, 3, -1.5, ""},
        {2, 0, -1.0, ""},  // a negative value needs more than two characters
        {3, 0, -1.0, ""},
        {4, 0, -1.0, "-1"},
        {2, 0, 7.0, ""},
        {3, 0, 7.0, "7"},
        {1, 0, 0.0, ""},
        {64, 6, 1234567890.125, "1234567890.125"},
        {64, 0, 18446744073709549568.0, "18446744073709549568"},  // largest below 2^64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " size " << c.size);
        // Both buffers are larger than the largest size in the table, which leaves a tail of '#'
        // marks behind the permitted range.
        wchar_t wide[80];
        char narrow[80];
        std::wmemset(wide, L'#', 80);
        std::memset(narrow, '#', 80);
        const int32_t wideLength = FormatDoubleW(wide, c.size, c.decimals, c.value);
        const int32_t narrowLength = FormatDoubleA(narrow, c.size, c.decimals, c.value);
        // Reading the buffer as a string relies on a terminator, so a refused call must still
        // write an empty string.
        EXPECT_EQ(Narrow(wide), c.text);
        EXPECT_EQ(std::string(narrow), c.text);
        EXPECT_EQ(wideLength, static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(narrowLength, wideLength);
        // Starts at the size passed in, the first element the formatter may not touch. The
        // assertions stop at the first overwritten mark rather than reporting the whole tail.
        for (int i = c.size; i < 80; ++i) {
            ASSERT_EQ(wide[i], L'#') << i;
            ASSERT_EQ(narrow[i], '#') << i;
        }
    }
    EXPECT_EQ(FormatDoubleW(nullptr, 10, 3, 1.0), 0);
    wchar_t untouched[4] = {L'#', L'#', L'#', L'#'};
    // With size 0 there is no room even for a terminator, so the buffer must stay as it was. That
    // differs from a size that is merely too small, where an empty string is written.
    EXPECT_EQ(FormatDoubleW(untouched, 0, 3, 1.0), 0);
    EXPECT_EQ(untouched[0], L'#');
    EXPECT_EQ(DoubleToTextW(untouched, 2, 0, 5.0), 0);  // "5" needs room for a point too
    EXPECT_EQ(untouched[0], 0);
    EXPECT_EQ(DoubleToTextW(untouched, 3, 0, 5.0), 1);
    EXPECT_EQ(untouched[0], L'5');
    char small[4];
    EXPECT_EQ(DoubleToTextA(small, 4, 2, 0.25), 0);  // "0.25" needs five
    EXPECT_EQ(small[0], 0);
}

// Checks the writer against the reader over many magnitudes instead of fixed rows: the value read
// back may differ only by the rounding the writer was asked to do.
TEST(TextFormsCompact, ReadsBackWithinHalfAUnitOfTheLastDecimal)
{
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 random(20240617);
    std::uniform_real_distribution<double> magnitude(-7.0, 7.0);
    CUnicodeString out;
    for (int i = 0; i < 20000; ++i) {
        // Drawing the exponent uniformly spreads values evenly from 1e-7 to 1e7; drawing the value
        // itself would almost never give small ones. Odd rounds are negative.
        const double value = std::pow(10.0, magnitude(random)) * ((i & 1) ? -1 : 1);
        // Cycles through 0 to 6 decimals. As 7 is odd and the sign alternates every round, each
        // count meets both signs.
        const int decimals = i % 7;
        DoubleToText(out, decimals, value);
        const std::wstring text = Str(out);
        const double back = StringToDoubleW(text.c_str());
        // With two decimals this allows 0.005, plus a small relative share for floating-point
        // error, which matters for large values with many decimals.
        const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-12 * std::fabs(value);
        ASSERT_LE(std::fabs(back - value), tolerance) << value << " @" << decimals << " -> "
                                                       << Narrow(text.c_str());
        // No trailing zero decimals, no trailing point.
        if (text.find(L'.') != std::wstring::npos) {
            ASSERT_NE(text.back(), L'0') << Narrow(text.c_str());
            ASSERT_NE(text.back(), L'.') << Narrow(text.c_str());
        }
    }
}

TEST(TextFormsCompact, IntegerDigitsInARadix)
{
    // The size includes the terminator, so 1234 fits in 5 and is refused in 4, and the minus sign
    // needs its own place: -42 is refused in 3. Radix 2, 10 and 16 work, while 1 and 17 are
    // refused. INT64_MIN is included because its magnitude can't be held in a signed 64-bit
    // integer.
    struct Case {
        int64_t value;
        int32_t size;
        int radix;
        int result;
        const char* text;
    } cases[] = {
        {1234, 5, 10, 0, "1234"},
        {1234, 4, 10, 22, ""},
        {255, 16, 16, 0, "ff"},
        {26, 16, 16, 0, "1a"},
        {0, 2, 10, 0, "0"},
        {0, 1, 10, 22, ""},
        {5, 16, 2, 0, "101"},
        {-42, 16, 10, 0, "-42"},
        {-42, 3, 10, 22, ""},
        {INT64_MIN, 32, 10, 0, "-9223372036854775808"},
        {INT64_MAX, 32, 16, 0, "7fffffffffffffff"},
        {7, 16, 1, 22, ""},
        {7, 16, 17, 22, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " size " << c.size << " radix " << c.radix);
        char narrow[40];
        wchar_t wide[40];
        // The buffers are deliberately not filled beforehand, so the empty strings expected after
        // a refusal have to come from the function.
        EXPECT_EQ(IntToTextA(c.value, narrow, c.size, c.radix), c.result);
        EXPECT_EQ(IntToTextW(c.value, wide, c.size, c.radix), c.result);
        EXPECT_EQ(std::string(narrow), c.text);
        EXPECT_EQ(Narrow(wide), c.text);
    }
    EXPECT_EQ(IntToTextA(1, nullptr, 10, 10), 22);
    EXPECT_EQ(IntToTextW(1, nullptr, 10, 10), 22);
}

// ---- Positions, boxes, matrices ----------------------------------------

TEST(TextFormsValues, Position)
{
    // A coordinate is read from the front of its blank-separated token, which is why "12px" gives
    // 12. The value 99 marks a coordinate that was not stored.
    struct Case {
        const wchar_t* text;
        bool ok;
        double x;
        double y;
    } cases[] = {
        {L"1 2", true, 1, 2},
        {L"  12px\t\n-3.5 ignored", true, 12, -3.5},
        {L"1\r2", true, 1, 2},
        {L"5", false, 5, 99},     // x is stored before y is looked for
        {L"5   ", false, 5, 99},  // trailing blanks are not a second number
        {L"", false, 99, 99},
        {L" \t", false, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Failure may leave a half-filled position: "5" returns null but x is already 5. Callers
        // must go by the return value and not by the contents. Boxes and matrices behave
        // differently and stay untouched on failure.
        __DK_POS pos{99, 99};
        __DK_POS* result = ParseDKPos(c.text, &pos);
        EXPECT_EQ(result, c.ok ? &pos : nullptr);
        EXPECT_DOUBLE_EQ(pos.x, c.x);
        EXPECT_DOUBLE_EQ(pos.y, c.y);
    }
    __DK_POS pos{99, 99};
    EXPECT_EQ(ParseDKPos(nullptr, &pos), nullptr);
    EXPECT_EQ(ParseDKPos(L"1 2", nullptr), nullptr);

    // Positions are written with three fixed decimals, unlike boxes and matrices, whose trailing
    // zeros are trimmed.
    CUnicodeString out;
    DKPosToText(__DK_POS{1, 2}, out);
    EXPECT_EQ(Str(out), L"1.000 2.000");
    DKPosToText(__DK_POS{-1.25, 1000}, out);
    EXPECT_EQ(Str(out), L"-1.250 1000.000");
}

TEST(TextFormsValues, BoxIsReadAsOriginAndSize)
{
    // The text holds x, y, width and height, while the structure holds two corners. 10 20 30 40
    // therefore becomes x1 = 10 + 30 = 40 and y1 = 20 + 40 = 60.
    __DK_BOX box{};
    ASSERT_EQ(ParseDKBox(L"10 20 30 40", &box), &box);
    EXPECT_DOUBLE_EQ(box.x0, 10);
    EXPECT_DOUBLE_EQ(box.y0, 20);
    EXPECT_DOUBLE_EQ(box.x1, 40);
    EXPECT_DOUBLE_EQ(box.y1, 60);

    ASSERT_EQ(ParseDKBox(L"  1\t2\n3\r4junk", &box), &box);
    EXPECT_DOUBLE_EQ(box.x1, 4);
    EXPECT_DOUBLE_EQ(box.y1, 6);

    // All four numbers must be found before anything is stored, so each field keeps its 7 even
    // when three values were readable.
    const wchar_t* shortfalls[] = {L"10 20 30", L"10 20 30 ", L"10", L"", L"   ", nullptr};
    for (const wchar_t* text : shortfalls) {
        __DK_BOX untouched{7, 7, 7, 7};
        EXPECT_EQ(ParseDKBox(text, &untouched), nullptr) << (text ? Narrow(text) : "<null>");
        EXPECT_EQ(untouched.x0, 7);
        EXPECT_EQ(untouched.y0, 7);
        EXPECT_EQ(untouched.x1, 7);
        EXPECT_EQ(untouched.y1, 7);
    }

    CUnicodeString out;
    // Writing turns the far corner back into a size: 40 - 10 = 30 and 60 - 20 = 40. Leaving out
    // either conversion would break the round trip below.
    DKBoxToText(__DK_BOX{10, 20, 40, 60}, out);
    EXPECT_EQ(Str(out), L"10 20 30 40");
    DKBoxToText(__DK_BOX{0.5, -1, 1.75, 2}, out);
    EXPECT_EQ(Str(out), L"0.5 -1 1.25 3");
    __DK_BOX back{};
    ASSERT_EQ(ParseDKBox(out.GetBuffer(), &back), &back);
    EXPECT_DOUBLE_EQ(back.x0, 0.5);
    EXPECT_DOUBLE_EQ(back.y0, -1);
    EXPECT_DOUBLE_EQ(back.x1, 1.75);
    EXPECT_DOUBLE_EQ(back.y1, 2);
}

TEST(TextFormsValues, Matrix)
{
    // Brackets around the six numbers are optional and may be repeated, any kind of blank
    // separates the numbers, and text after the sixth is ignored.
    const wchar_t* accepted[] = {L"[1 0 0 1 10 20]", L"1 0 0 1 10 20", L"[[1 0 0 1 10 20]]",
                                 L"[1\t0\n0\r1  10 20] trailing"};
    for (const wchar_t* text : accepted) {
        SCOPED_TRACE(Narrow(text));
        __DK_MATRIX m{};
        ASSERT_EQ(ParseDKMatrix(text, &m), &m);
        EXPECT_EQ(m.a, 1.0f);
        EXPECT_EQ(m.b, 0.0f);
        EXPECT_EQ(m.c, 0.0f);
        EXPECT_EQ(m.d, 1.0f);
        EXPECT_EQ(m.e, 10.0f);
        EXPECT_EQ(m.f, 20.0f);
    }
    // Two rows hold only five numbers, one ending in a blank that must not count as a sixth. The
    // first and last fields are checked afterwards to show that nothing was stored.
    const wchar_t* rejected[] = {L"[1 0 0 1 10]", L"[1 0 0 1 10 ", L"[", L"[[[", L"", L"  ", nullptr};
    for (const wchar_t* text : rejected) {
        __DK_MATRIX m{9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseDKMatrix(text, &m), nullptr) << (text ? Narrow(text) : "<null>");
        EXPECT_EQ(m.a, 9.0f);
        EXPECT_EQ(m.f, 9.0f);
    }

    // Values beyond the float range narrow to infinities.
    __DK_MATRIX big{};
    ASSERT_EQ(ParseDKMatrix(L"1e300 -1e300 0 1 0 0", &big), &big);
    EXPECT_EQ(big.a, std::numeric_limits<float>::infinity());
    EXPECT_EQ(big.b, -std::numeric_limits<float>::infinity());

    // The writer adds a single pair of brackets and trims zeros. The sample values are exact in
    // binary and need at most three decimals, so the values read back can be compared for
    // equality.
    CUnicodeString out;
    DKMatrixToText(__DK_MATRIX{1, 0, 0, 1, 0, 0}, out);
    EXPECT_EQ(Str(out), L"[1 0 0 1 0 0]");
    DKMatrixToText(__DK_MATRIX{1.5f, 0, 0, -2, 10.25f, 0.125f}, out);
    EXPECT_EQ(Str(out), L"[1.5 0 0 -2 10.25 0.125]");
    __DK_MATRIX back{};
    ASSERT_EQ(ParseDKMatrix(out.GetBuffer(), &back), &back);
    EXPECT_EQ(back.a, 1.5f);
    EXPECT_EQ(back.d, -2.0f);
    EXPECT_EQ(back.e, 10.25f);
    EXPECT_EQ(back.f, 0.125f);
}

// ---- Durations and repeat counts ---------------------------------------

TEST(TextFormsValues, ClockTimeParsing)
{
    // Values are kept in milliseconds. "ms" directly after the number leaves it as it is;
    // otherwise the number counts as seconds and is multiplied by 1000, so "1.5s" is 1500 and "5
    // ms" is 5000. Without a leading number or the exact word the text is refused.
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
        bool indefinite;
    } cases[] = {
        {L"indefinite", true, 0, true},
        {L"  indefinite", true, 0, true},
        {L"indefinite ", false, 0, false},  // compared exactly, trailing blanks included
        {L"Indefinite", false, 0, false},
        {L"250ms", true, 250, false},
        {L" 250ms", true, 250, false},
        {L"1.5s", true, 1500, false},
        {L"2", true, 2000, false},  // seconds without a unit
        {L"0.5ms", true, 0.5, false},
        {L"1.25ms", true, 1.25, false},
        {L"5 ms", true, 5000, false},  // the unit must touch the number
        {L"3min", true, 3000, false},  // unknown units count as seconds
        {L"ms", false, 0, false},
        {L"", false, 0, false},
        {L"   ", false, 0, false},
        {L"soon", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Begins at -1, so the 0 expected with "indefinite" must really have been written.
        DK_CLOCKTIME time{-1, false};
        DK_CLOCKTIME* result = ParseDKClockTime(c.text, &time);
        EXPECT_EQ(result, c.ok ? &time : nullptr);
        // Contents are checked only after success; what a refused text leaves in the structure
        // isn't fixed here.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(time.value, c.value);
            EXPECT_EQ(time.indefinite, c.indefinite);
        }
    }
    DK_CLOCKTIME time{};
    EXPECT_EQ(ParseDKClockTime(nullptr, &time), nullptr);
}

TEST(TextFormsValues, ClockTimeTextReadsBack)
{
    // From 0 up to but not including 100 the text is in milliseconds, otherwise in seconds without
    // a unit: 99.9 gives "99.9ms" and 100 gives "0.1". The row for -99.9 needs four decimals in
    // seconds, so the three used elsewhere would lose precision.
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {
        {50, L"50ms"},   {250, L"0.25"}, {1500, L"1.5"},  {99.9, L"99.9ms"},
        {100, L"0.1"},   {0, L"0ms"},    {0.5, L"0.5ms"}, {60000, L"60"},
        // Negative times are written in seconds: the reader takes "-50ms"
        // as fifty seconds.
        {-50, L"-0.05"}, {-0.5, L"-0.0005"}, {-99.9, L"-0.0999"}, {-2500, L"-2.5"},
    };
    CUnicodeString out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DKClockTimeToText(DK_CLOCKTIME{c.value, false}, out);
        EXPECT_EQ(Str(out), c.text);
        DK_CLOCKTIME back{};
        ASSERT_EQ(ParseDKClockTime(out.GetBuffer(), &back), &back);
        // Dividing by 1000 when writing and multiplying when reading can each round, hence a small
        // tolerance.
        EXPECT_NEAR(back.value, c.value, 1e-9);
        EXPECT_FALSE(back.indefinite);
    }
    // The flag takes precedence: the 123 stored beside it doesn't appear in the text.
    DKClockTimeToText(DK_CLOCKTIME{123, true}, out);
    EXPECT_EQ(Str(out), L"indefinite");
}

TEST(TextFormsValues, RepeatCount)
{
    // Acceptance and value are decided separately. "x3" is accepted because it contains a digit,
    // but the number reader stops at the x and gives 0. "forever" has no digit and isn't the
    // keyword, so it is refused.
    struct Case {
        const wchar_t* text;
        bool ok;
        double count;
        bool indefinite;
    } cases[] = {
        {L"3", true, 3, false},
        {L" 2.5", true, 2.5, false},
        {L"x3", true, 0, false},  // a digit somewhere makes it a number
        {L"indefinite", true, 0, true},
        {L"\tindefinite", true, 0, true},
        {L"forever", false, 0, false},
        {L"", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        DK_REPEATCOUNT count{-1, false};
        EXPECT_EQ(ParseDKRepeatCount(c.text, &count), c.ok ? &count : nullptr);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(count.count, c.count);
            EXPECT_EQ(count.indefinite, c.indefinite);
        }
    }
    DK_REPEATCOUNT count{};
    EXPECT_EQ(ParseDKRepeatCount(nullptr, &count), nullptr);

    CUnicodeString out;
    DKRepeatCountToText(DK_REPEATCOUNT{0, true}, out);
    EXPECT_EQ(Str(out), L"indefinite");
    DKRepeatCountToText(DK_REPEATCOUNT{3, false}, out);
    EXPECT_EQ(Str(out), L"3");
    DKRepeatCountToText(DK_REPEATCOUNT{2.5, false}, out);
    EXPECT_EQ(Str(out), L"2.5");
}

// ---- Arrays and dash patterns ------------------------------------------

TEST(TextFormsArrays, ParseLongArray)
{
    // An empty or bracket-only text is a valid empty array, not a failure. A token that isn't a
    // number still takes a place as 0, so "[x 5]" has two elements and later ones keep their
    // positions.
    struct Case {
        const wchar_t* text;
        std::vector<int64_t> items;
    } cases[] = {
        {L"[1 -2 +3]", {1, -2, 3}},
        {L"[]", {}},
        {L"[ ]", {}},
        {L"", {}},
        {L"[[[", {}},
        {L"1 2", {1, 2}},
        {L"[1 2 ]", {1, 2}},
        {L"[ 7\t8\n9\r10]", {7, 8, 9, 10}},
        {L"[x 5]", {0, 5}},
        // Elements are 64-bit: no wrap at 32 bits.
        {L"[4294967296 -9223372036854775808 9223372036854775807 2147483648]",
         {4294967296LL, INT64_MIN, INT64_MAX, 2147483648LL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        DK_ARRAY array;
        array.items = {42, 43};  // emptied first
        EXPECT_EQ(ParseLongArray(c.text, &array), &array);
        EXPECT_EQ(array.items, c.items);
    }
    // Null text is refused, yet the array is emptied all the same, so old elements never survive a
    // failed read.
    DK_ARRAY array;
    array.items = {42};
    EXPECT_EQ(ParseLongArray(nullptr, &array), nullptr);
    EXPECT_TRUE(array.items.empty());
    EXPECT_EQ(ParseLongArray(L"[1]", nullptr), nullptr);
}

TEST(TextFormsArrays, LongVectorTextKeepsAllSixtyFourBits)
{
    // The last row uses values just outside 32 bits, such as 4294967296, which would turn into 0
    // if an element passed through a 32-bit integer on its way to text.
    struct Case {
        std::vector<int64_t> items;
        const wchar_t* text;
    } cases[] = {
        {{}, L"[]"},
        {{1, -2, 3}, L"[1 -2 3]"},
        {{0}, L"[0]"},
        {{4294967296LL, INT64_MIN, INT64_MAX, -2147483649LL},
         L"[4294967296 -9223372036854775808 9223372036854775807 -2147483649]"},
    };
    CUnicodeString out;
    for (const Case& c : cases) {
        DK_ARRAY array;
        array.items = c.items;
        LongVectorToText(array, out);
        EXPECT_EQ(Str(out), c.text);
        DK_ARRAY back;
        ASSERT_EQ(ParseLongArray(out.GetBuffer(), &back), &back);
        EXPECT_EQ(back.items, c.items);
    }
}

// A bracketed list written back in a compact form, to compare trees.
std::wstring Shape(const DK_ARRAY& array)
{
    // A word is returned as it is; a list joins its children by recursion, so "[a [b c] d]"
    // becomes "(a,(b,c),d)". Lists and empty lists both take the bracketed route, so the result
    // can't tell their kinds apart.
    if (array.kind == DK_ARRAY::kWord)
        return array.word;
    std::wstring text = L"(";
    for (size_t i = 0; i < array.list.size(); ++i) {
        if (i > 0)
            text += L',';
        text += Shape(array.list[i]);
    }
    return text + L')';
}

// The bracketed-list reader lives beside the type it fills: this test
// links against the foundation alone.
TEST(TextFormsArrays, BracketedListTree)
{
    // The text must start with a bracket after optional blanks, and that bracket must be closed.
    // What follows the matching close is ignored, so "[a]tail" is accepted while "x [a]" is not. A
    // bracket also ends a word without a blank, as in "[a[b]]".
    struct Case {
        const wchar_t* text;
        const wchar_t* shape;  // null: refused
    };
    const Case cases[] = {
        {L"[a [b c] d]", L"(a,(b,c),d)"},
        {L"[]", L"()"},
        {L"  [a b]", L"(a,b)"},
        {L"[a[b]]", L"(a,(b))"},
        {L"[a]tail", L"(a)"},
        {L"[\t-1.5\n[]\r]", L"(-1.5,())"},
        {L"[a b", nullptr},
        {L"a b", nullptr},
        {L"x [a]", nullptr},
        {L"[[a]", nullptr},
        {L"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? Narrow(c.text) : "null");
        DK_ARRAY array;
        // Integer elements belong to the other reader. Filling one in shows that ParseText clears
        // them even when it refuses the text.
        array.items = {5};
        DK_ARRAY* result = DK_ARRAY::ParseText(c.text, &array);
        EXPECT_TRUE(array.items.empty());
        if (c.shape == nullptr) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        EXPECT_EQ(result, &array);
        EXPECT_EQ(Shape(array), c.shape);
    }
    // Checks the kinds directly, since Shape writes "()" for an empty list whatever its kind.
    DK_ARRAY array;
    ASSERT_EQ(DK_ARRAY::ParseText(L"[a [b c] []]", &array), &array);
    ASSERT_EQ(array.list.size(), 3u);
    EXPECT_EQ(array.kind, DK_ARRAY::kList);
    EXPECT_EQ(array.list[0].kind, DK_ARRAY::kWord);
    EXPECT_EQ(array.list[1].kind, DK_ARRAY::kList);
    EXPECT_EQ(array.list[2].kind, DK_ARRAY::kEmptyList);
    EXPECT_EQ(DK_ARRAY::ParseText(L"[a]", nullptr), nullptr);
}

TEST(TextFormsArrays, BracketedListNestingIsBounded)
{
    // The limit counts nested lists, the outermost included: exactly this many open and close
    // brackets are accepted, and the last case below adds one more pair to fix the boundary.
    const size_t limit = static_cast<size_t>(DK_ARRAY::kMaxDepth);
    std::wstring fits(limit, L'[');
    fits += std::wstring(limit, L']');
    DK_ARRAY array;
    EXPECT_EQ(DK_ARRAY::ParseText(fits.c_str(), &array), &array);

    // Far deeper than any stack would take, closed or not: refused.
    for (const bool closed : {false, true}) {
        // The unclosed form would be refused anyway, but the reader must return without descending
        // through all 200000 levels. The closed form is well formed, so only the depth limit can
        // refuse it.
        std::wstring deep(200000, L'[');
        if (closed)
            deep += std::wstring(200000, L']');
        DK_ARRAY refused;
        EXPECT_EQ(DK_ARRAY::ParseText(deep.c_str(), &refused), nullptr);
    }
    std::wstring tooDeep(limit + 1, L'[');
    tooDeep += std::wstring(limit + 1, L']');
    EXPECT_EQ(DK_ARRAY::ParseText(tooDeep.c_str(), &array), nullptr);
}

TEST(TextFormsArrays, DashPattern)
{
    const double pair[] = {3, 2};
    const double triple[] = {1.5, 0.25, 4};
    // A pattern needs at least two values; a count of 1, 0 or less, or a null pointer, gives "[]"
    // even with a phase. A nonzero phase is written in front and the pattern becomes an inner
    // list. A phase as small as 0.00005 counts as zero, so it doesn't produce "[0.000 [...]]".
    struct Case {
        const double* values;
        int32_t count;
        double phase;
        const wchar_t* text;
    } cases[] = {
        {pair, 2, 0, L"[3.000 2.000]"},
        {pair, 2, 1, L"[1.000 [3.000 2.000]]"},
        {pair, 2, -0.5, L"[-0.500 [3.000 2.000]]"},
        {pair, 2, 0.00005, L"[3.000 2.000]"},
        {triple, 3, 0, L"[1.500 0.250 4.000]"},
        {pair, 1, 1, L"[]"},
        {pair, 0, 0, L"[]"},
        {pair, -3, 0, L"[]"},
        {nullptr, 2, 0, L"[]"},
    };
    for (const Case& c : cases) {
        // The earlier content makes sure that the rows expecting "[]" replace the text and don't
        // merely leave it alone.
        CUnicodeString out(L"previous");
        NumberArrayToText(c.values, c.count, out, c.phase);
        EXPECT_EQ(Str(out), c.text);
    }
}

// ---- Locale --------------------------------------------------------------

// Every text form written, one per line, and the values the readers take
// from texts.
struct TextFormsOutput {
    // Results are separated by line breaks, so two runs can be compared as one string.
    std::wstring text;
    std::vector<double> values;
};

// Takes no input and depends on nothing but the locale in force, so two calls under different
// locales can be compared directly.
TextFormsOutput AllTextForms()
{
    TextFormsOutput all;
    CUnicodeString out;
    // Captures both variables by reference, so each call appends whatever the latest writer left
    // in out. It has to follow each write, before the next one replaces the text.
    const auto add = [&all, &out] {
        all.text += out.GetBuffer();
        all.text += L'\n';
    };
    // The last two values lie beyond the compact range and bring in the fixed notation as well, so
    // both ways of writing a number are exercised under the locale.
    for (double value : {1.5, -0.125, 1234.5678, 1e20, -3e25}) {
        DoubleToText(out, 3, value);
        add();
    }
    DKPosToText(__DK_POS{1.5, -2.25}, out);
    add();
    DKBoxToText(__DK_BOX{0.5, 1.5, 10.75, 20.125}, out);
    add();
    DKMatrixToText(__DK_MATRIX{1.5f, 0, 0, 2.5f, 10.25f, -3.5f}, out);
    add();
    DKClockTimeToText(DK_CLOCKTIME{1500, false}, out);
    add();
    DKRepeatCountToText(DK_REPEATCOUNT{2.5, false}, out);
    add();
    const double dashes[] = {3.5, 1.25};
    NumberArrayToText(dashes, 2, out, 0.5);
    add();
    // Each color is read, written and released within one pass. The release comes last because the
    // writer still needs the color.
    for (const wchar_t* text : {L"[SC 1 0.5 0.25]", L"[AC 0.5 1 0 0 0.25]", L"[R #FF #80 #0]"}) {
        __DK_COLOR color{};
        ParseDKColor(text, &color);
        DKColorToText(color, out);
        add();
        DKColorRelease(color);
    }

    __DK_POS pos{};
    __DK_BOX box{};
    __DK_MATRIX matrix{};
    DK_CLOCKTIME time{};
    ParseDKPos(L"1.500 -2.250", &pos);
    ParseDKBox(L"0.5 1.5 10.25 18.625", &box);
    ParseDKMatrix(L"[1.5 0 0 2.5 10.25 -3.5]", &matrix);
    ParseDKClockTime(L"1.5s", &time);
    // The order here is the order of the expected list in the locale test, so the two must change
    // together. The box gives its far corner: 0.5 + 10.25 = 10.75 and 1.5 + 18.625 = 20.125.
    all.values = {pos.x, pos.y, box.x1, box.y1, matrix.a, matrix.e, time.value, ParseDouble(L"2.75"),
                  static_cast<double>(ParseHexByte(L" 7f")), static_cast<double>(ParseUInt(L"0x10"))};
    return all;
}

// An application may run under a locale with a comma as decimal separator:
// the text forms and the values read from text stay exactly as under "C".
TEST(TextFormsLocale, SameTextAndValuesUnderACommaLocale)
{
    // Taken before the locale is switched, as it is the reference for the second run.
    const TextFormsOutput plain = AllTextForms();
    // None of the sample forms uses a comma of its own, so finding one would mean that a decimal
    // separator had leaked in.
    EXPECT_EQ(plain.text.find(L','), std::wstring::npos) << Narrow(plain.text.c_str());
    EXPECT_EQ(plain.values,
              (std::vector<double>{1.5, -2.25, 10.75, 20.125, 1.5, 10.25, 1500, 2.75, 127, 16}));
    testsupport::ScopedCommaLocale comma;
    // The comma locale may not be installed. The checks above have already run by then, so only
    // the comparison is skipped.
    if (!comma.Active())
        GTEST_SKIP() << testsupport::kCommaLocaleMissing;
    const TextFormsOutput underComma = AllTextForms();
    EXPECT_EQ(Narrow(underComma.text.c_str()), Narrow(plain.text.c_str()));
    EXPECT_EQ(underComma.values, plain.values);
}

// ---- Byte strings and escapes ------------------------------------------

TEST(TextFormsBytes, HexTextBothWays)
{
    // The small values show that each byte gives two digits with its leading zero kept, so the
    // text is always twice as long as the data.
    const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x7E};
    CUnicodeString out(L"previous");
    BytesToHexText(bytes, 4, out);
    EXPECT_EQ(Str(out), L"000AFF7E");
    BytesToHexText(bytes, 0, out);
    EXPECT_TRUE(out.IsEmpty());
    // Refilled before each refused call, because the call before it emptied the string and the
    // check would otherwise pass without any work being done.
    out = L"previous";
    BytesToHexText(nullptr, 4, out);
    EXPECT_TRUE(out.IsEmpty());
    out = L"previous";
    BytesToHexText(bytes, -1, out);
    EXPECT_TRUE(out.IsEmpty());

    struct Case {
        // The size counts bytes, so at most twice as many characters are read. "0aFF" with size 1
        // stops after 0A; with size 4 it yields two bytes and two zeros.
        const wchar_t* text;
        int32_t size;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {L"0aFF", 1, {0x0A}},
        {L"0aFF", 4, {0x0A, 0xFF, 0, 0}},  // the rest of the buffer is zeroed
        {L"abc", 2, {0xAB, 0}},            // an odd last character is ignored
        {L"zz12", 2, {0x00, 0x12}},        // non-hexadecimal characters count as 0
        {L"", 2, {0, 0}},
        {L"000AFF7E", 4, {0x00, 0x0A, 0xFF, 0x7E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Two spare bytes follow the expected ones. The 0xEE fill shows both that the unused part
        // of the given size is really zeroed and that the byte after it is left alone.
        std::vector<uint8_t> buffer(c.bytes.size() + 2, 0xEE);
        HexTextToBytes(CUnicodeString(c.text), buffer.data(), c.size);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.size), c.bytes);
        EXPECT_EQ(buffer[c.size], 0xEE);  // nothing beyond the given size
    }
    uint8_t untouched = 0xEE;
    HexTextToBytes(CUnicodeString(L"FF"), &untouched, 0);
    EXPECT_EQ(untouched, 0xEE);
    // There is no result to check; the call only has to return without writing through the null
    // pointer.
    HexTextToBytes(CUnicodeString(L"FF"), nullptr, 4);
}

TEST(TextFormsBytes, UnescapeUnicodeText)
{
    // A backslash takes either a second backslash or four hexadecimal digits, read from left to
    // right: three backslashes and 4E2D give one backslash and then the character. Raw control
    // characters are removed, but an escape may produce one. In the second row the literal is
    // split so that the compiler doesn't take the b as part of the hexadecimal escape.
    struct Case {
        const wchar_t* text;
        const wchar_t* result;
    } cases[] = {
        {L"\\4E2D", L"\x4E2D"},
        {L"a\\4e2Db", L"a\x4E2D" L"b"},
        {L"a\\\\b", L"a\\b"},
        {L"\\\\\\4E2D", L"\\\x4E2D"},
        {L"x\\ab", L"x"},     // an escape cut short drops the rest
        {L"x\\abc", L"x"},
        {L"abc\\", L"abc"},   // a trailing backslash is dropped
        {L"a\tb\r\nc\x1F", L"abc"},
        {L"\\000A", L"\n"},   // an escaped line feed survives
        {L"\\zz41", L"A"},    // non-hexadecimal characters count as 0
        {L"\\0000x", L"x"},   // no character 0 inside a text
        {L"plain text", L"plain text"},
        {L"", L""},
        {L"\t", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        CUnicodeString text(c.text);
        UnescapeUnicodeText(text);
        EXPECT_EQ(Str(text), c.result);
        // The text shrinks in place, so the stored length must be updated to match its terminator.
        EXPECT_EQ(text.GetLength(), std::wcslen(c.result));
    }
}

// ---- Hostile input -----------------------------------------------------

TEST(TextFormsHostile, LongRunsOfBrackets)
{
    // A reader that used a stack level for each bracket would run out of stack here. The matrix is
    // refused for lack of numbers, while the integer array is accepted as empty.
    auto brackets = Exact(std::wstring(1000000, L'['));
    __DK_MATRIX m{};
    EXPECT_EQ(ParseDKMatrix(brackets.get(), &m), nullptr);
    DK_ARRAY array;
    EXPECT_EQ(ParseLongArray(brackets.get(), &array), &array);
    EXPECT_TRUE(array.items.empty());

    // The opening run is skipped as a whole and the closing run ends the last number, so both
    // readers find the same six values.
    auto nested = Exact(std::wstring(500000, L'[') + L"1 2 3 4 5 6" + std::wstring(500000, L']'));
    ASSERT_EQ(ParseDKMatrix(nested.get(), &m), &m);
    EXPECT_EQ(m.f, 6.0f);
    EXPECT_EQ(ParseLongArray(nested.get(), &array), &array);
    EXPECT_EQ(array.items, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));

    // Blanks make the difference: an unbroken run of brackets at the start is skipped, but a
    // bracket after a blank is a token of its own. The result therefore grows with the input, one
    // element for each " [" added.
    std::wstring many = L"[";
    for (int i = 0; i < 200000; ++i)
        many += L" [";
    auto spaced = Exact(many);
    EXPECT_EQ(ParseLongArray(spaced.get(), &array), &array);
    EXPECT_EQ(array.items.size(), 200000u);  // each "[" token reads as 0
}

TEST(TextFormsHostile, RandomTextsStayInsideTheirBuffers)
{
    // Chosen to hit the readers' special cases often: digits, signs, exponents, blanks, brackets,
    // backslashes, letters of the units and keywords, control characters and one character outside
    // ASCII.
    const wchar_t alphabet[] = L"0123456789.-+eE \t\n\r[]msindeftTxX\\A#\x01\x1F\x4E2D";
    // Leaves out the terminator. No text then contains a zero character, so text.size() is the
    // true end for every bound checked below.
    const size_t letters = sizeof(alphabet) / sizeof(alphabet[0]) - 1;
    // This generator's sequence is fixed by the C++ standard and is reduced with plain remainders,
    // so the texts are the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::wstring text(random() % 40, L' ');
        for (wchar_t& ch : text)
            ch = alphabet[random() % letters];
        SCOPED_TRACE(Narrow(text.c_str()));
        auto exact = Exact(text);
        const wchar_t* t = exact.get();

        const wchar_t* end = nullptr;
        StringToDoubleW(t, &end);
        ASSERT_TRUE(end >= t && end <= t + text.size());
        std::string narrowText = Narrow(t);
        auto exactA = ExactA(narrowText);
        const char* endA = nullptr;
        StringToDoubleA(exactA.get(), &endA);
        // Characters outside ASCII become '?', which can't be part of a number either, so both
        // readers must stop at the same offset.
        ASSERT_EQ(endA - exactA.get(), end - t);

        // These results are ignored; the calls are made for the reads they do, which a memory
        // checker can watch.
        ParseInt(t);
        ParseLong(t);
        ParseUInt(t);
        ParseBool(t);
        ParseHexByte(t);
        // Includes the position of the terminator, the last start that is still inside the text.
        for (int32_t start = 0; start <= static_cast<int32_t>(text.size()); ++start) {
            const int32_t skip = SkipBlanksW(t, start);
            // A blank or a non-blank must be a real character, so its index stays below the
            // length. The delimiter search below may return the length itself, its answer when no
            // delimiter follows.
            ASSERT_TRUE(skip == -1 || (skip >= start && skip < static_cast<int32_t>(text.size())));
            ASSERT_EQ(SkipBlanksA(exactA.get(), start), skip);
            const int32_t blank = FindBlank(t, start);
            ASSERT_TRUE(blank == -1 || (blank >= start && blank < static_cast<int32_t>(text.size())));
            const int32_t delimiter = FindWideDelimiter(t, start);
            ASSERT_TRUE(delimiter == -1 ||
                        (delimiter >= start && delimiter <= static_cast<int32_t>(text.size())));
        }

        __DK_POS pos{};
        ParseDKPos(t, &pos);
        __DK_BOX box{};
        ParseDKBox(t, &box);
        __DK_MATRIX matrix{};
        ParseDKMatrix(t, &matrix);
        DK_CLOCKTIME time{};
        // Writing is tried only for a time that was read as a number, so the writer meets whatever
        // values random text can produce.
        if (ParseDKClockTime(t, &time) == &time && !time.indefinite) {
            CUnicodeString out;
            DKClockTimeToText(time, out);
        }
        DK_REPEATCOUNT count{};
        ParseDKRepeatCount(t, &count);

        DK_ARRAY array;
        // Any text that isn't null is accepted, even nonsense. Once read, the elements are plain
        // integers, so writing them and reading them again must give the same list.
        ASSERT_EQ(ParseLongArray(t, &array), &array);
        CUnicodeString arrayText;
        LongVectorToText(array, arrayText);
        DK_ARRAY back;
        ParseLongArray(arrayText.GetBuffer(), &back);
        ASSERT_EQ(back.items, array.items);

        CUnicodeString escaped(t);
        UnescapeUnicodeText(escaped);
        // Escapes can name the character 0; if one got into the text, the stored length would
        // exceed the distance to the first terminator.
        ASSERT_EQ(escaped.GetLength(), std::wcslen(escaped.GetBuffer()));
        // Texts have up to 39 characters, so some hold more than the 16 digits that fill this
        // buffer and others fewer. Both the cut-off and the zero fill are reached.
        uint8_t bytes[8];
        HexTextToBytes(CUnicodeString(t), bytes, 8);
    }
}

}  // namespace
