// Numbers as text whatever the locale (see NumberText.h). Writing goes
// through std::to_chars, whose output with a precision is defined as that of
// printf in the "C" locale; reading decimal and hexadecimal digits goes
// through std::from_chars, around which the parts strtod accepts and
// from_chars does not (white space, a plus sign, the "0x" prefix, ranges
// beyond a double) are handled here.
#include "foundation/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// Room for "%.*f" of any double: sign, 309 integer digits, point, decimals.
constexpr size_t kFixedIntegerRoom = 312;

constexpr int kDefaultDecimals = 6;

template <typename Ch>
bool IsSpace(Ch ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// The value of a digit in bases up to 36, or 36 for anything else.
template <typename Ch>
int DigitIn36(Ch ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<int>(ch - '0');
    if (ch >= 'a' && ch <= 'z')
        return static_cast<int>(ch - 'a') + 10;
    if (ch >= 'A' && ch <= 'Z')
        return static_cast<int>(ch - 'A') + 10;
    return 36;
}

template <typename Ch>
const Ch* SkipSpace(const Ch* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// Steps over an optional '+' or '-'; `negative` tells which was there.
template <typename Ch>
const Ch* ReadSign(const Ch* p, bool* negative)
{
    *negative = *p == '-';
    return *p == '-' || *p == '+' ? p + 1 : p;
}

template <typename Ch>
int64_t ParseIntegerT(const Ch* text, const Ch** end, int base)
{
    if (end)
        *end = text;
    if (!text || base < 0 || base == 1 || base > 36)
        return 0;
    bool negative = false;
    const Ch* p = ReadSign(SkipSpace(text), &negative);
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitIn36(p[2]) < 16;
    if (base == 0)
        base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    if (base == 16 && hexPrefix)
        p += 2;
    // The magnitude is gathered as unsigned; past the limit of the sign it
    // only saturates.
    const uint64_t limit = negative ? uint64_t(1) << 63 : static_cast<uint64_t>(INT64_MAX);
    uint64_t magnitude = 0;
    bool saturated = false;
    const Ch* digits = p;
    for (int digit; (digit = DigitIn36(*p)) < base; ++p) {
        if (saturated)
            continue;
        const uint64_t d = static_cast<uint64_t>(digit);
        if (magnitude > (limit - d) / static_cast<uint64_t>(base)) {
            magnitude = limit;
            saturated = true;
        } else {
            magnitude = magnitude * static_cast<uint64_t>(base) + d;
        }
    }
    if (p == digits)
        return 0;
    if (end)
        *end = p;
    if (!negative)
        return static_cast<int64_t>(magnitude);
    return magnitude == (uint64_t(1) << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

// The payload of "nan(" tail ")", as the C library reads it: the tail as an
// unsigned number of base 0 ("0x" before a hexadecimal digit selects 16,
// another leading 0 selects 8, anything else 10; beyond 64 bits all ones)
// when the whole tail is such a number, else 0.
uint64_t NanPayload(const char* from, const char* to)
{
    int base = 10;
    const char* p = from;
    if (to - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitIn36(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p < to && *p == '0') {
        base = 8;
    }
    uint64_t value = 0;
    bool beyond = false;
    for (; p < to; ++p) {
        const int digit = DigitIn36(*p);
        if (digit >= base)
            return 0;
        if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            beyond = true;
        else
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return beyond ? UINT64_MAX : value;
}

bool MatchesNoCase(const char* p, const char* word)
{
    for (; *word; ++p, ++word) {
        const char ch = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (ch != *word)
            return false;
    }
    return true;
}

// The end of the digits of one number in base 10 or 16 as from_chars reads
// them (digits, one point, digits, and an exponent with its own digits when
// it has any), and a rough power of the base (decimal digits) or of two
// (hexadecimal) of its magnitude: positive for a value above 1, negative
// below. Only its sign is used, to tell an overflow from an underflow.
const char* ScanNumber(const char* p, bool hex, long* magnitude)
{
    const auto isDigit = [hex](char ch) { return DigitIn36(ch) < (hex ? 16 : 10); };
    long integerDigits = 0;
    long leadingFractionZeros = 0;
    bool seenNonZero = false;
    for (; isDigit(*p); ++p) {
        seenNonZero = seenNonZero || *p != '0';
        if (seenNonZero)
            ++integerDigits;
    }
    if (*p == '.') {
        ++p;
        for (; isDigit(*p); ++p) {
            if (!seenNonZero && *p == '0')
                ++leadingFractionZeros;
            seenNonZero = seenNonZero || *p != '0';
        }
    }
    long exponent = 0;
    const char mark = hex ? 'p' : 'e';
    if (*p == mark || *p == mark - 'a' + 'A') {
        bool negativeExponent = false;
        const char* q = ReadSign(p + 1, &negativeExponent);
        if (*q >= '0' && *q <= '9') {
            for (; *q >= '0' && *q <= '9'; ++q) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
            }
            if (negativeExponent)
                exponent = -exponent;
            p = q;
        }
    }
    const long scale = hex ? 4 : 1;
    *magnitude = (integerDigits > 0 ? integerDigits * scale : -leadingFractionZeros * scale) + exponent;
    return p;
}

}  // namespace

std::string IntegerText(int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string HexText(uint64_t value, int minDigits)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string digits(buffer, result.ptr);
    for (char& ch : digits) {
        if (ch >= 'a' && ch <= 'f')
            ch = static_cast<char>(ch - 'a' + 'A');
    }
    if (minDigits > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return digits;
}

std::string FixedText(double value, int decimals)
{
    if (decimals < 0)
        decimals = kDefaultDecimals;
    std::string buffer(kFixedIntegerRoom + static_cast<size_t>(decimals), '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    buffer.resize(result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer.data()) : 0);
    return buffer;
}

std::string TrimmedFixedText(double value, int decimals)
{
    std::string text = FixedText(value, decimals);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

void AppendNumberText(std::wstring& out, const std::string& text)
{
    for (char ch : text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(ch));
}

std::wstring IntegerWideText(int64_t value)
{
    std::wstring out;
    AppendNumberText(out, IntegerText(value));
    return out;
}

int64_t ParseIntegerPrefix(const char* text, const char** end, int base)
{
    return ParseIntegerT(text, end, base);
}

int64_t ParseIntegerPrefix(const wchar_t* text, const wchar_t** end, int base)
{
    return ParseIntegerT(text, end, base);
}

double ParseDoublePrefix(const char* text, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0.0;
    bool negative = false;
    const char* p = ReadSign(SkipSpace(text), &negative);
    const auto finish = [&](double magnitude, const char* stop) {
        if (end)
            *end = stop;
        return negative ? -magnitude : magnitude;
    };

    if (MatchesNoCase(p, "inf"))
        return finish(std::numeric_limits<double>::infinity(), p + (MatchesNoCase(p, "infinity") ? 8 : 3));
    if (MatchesNoCase(p, "nan")) {
        const char* stop = p + 3;
        uint64_t payload = 0;
        if (*stop == '(') {
            const char* q = stop + 1;
            while (DigitIn36(*q) < 36 || *q == '_')
                ++q;
            if (*q == ')') {
                payload = NanPayload(stop + 1, q);
                stop = q + 1;
            }
        }
        // A quiet NaN that carries the payload's low bits in its fraction.
        constexpr uint64_t kQuietNaN = 0x7FF8000000000000;
        constexpr uint64_t kFraction = 0x000FFFFFFFFFFFFF;
        return finish(std::bit_cast<double>(kQuietNaN | (payload & kFraction)), stop);
    }

    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                     (DigitIn36(p[2]) < 16 || (p[2] == '.' && DigitIn36(p[3]) < 16));
    const char* digits = hex ? p + 2 : p;
    long magnitude = 0;
    const char* last = ScanNumber(digits, hex, &magnitude);
    if (last == digits)
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(digits, last, value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        return 0.0;
    return finish(value, result.ptr);
}
