// UTF conversions, index mapping and locale-free formatting.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <glib.h>

#include "core/Text.h"

namespace plat::str {

namespace {

// Converts text between UTF-8, UTF-16 and UTF-32 and formats numbers and messages without using
// the locale. Conversions go one character at a time through the small append and read helpers,
// which put U+FFFD in place of malformed input instead of failing. formatUtf8 parses a printf-like
// pattern into a Conversion, FormatOne renders the value and Pad fits it to the width. compose is
// the other formatter, with numbered places in braces. The functions keep no state between calls.
constexpr char32_t kReplacement = 0xFFFD;

// Characters above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits give 0xD83D and lower ten bits 0xDE00. Surrogate values and anything above U+10FFFF become
// U+FFFD.
void AppendUtf16(Str& out, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        out.push_back(static_cast<char16_t>(kReplacement));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Does not check its input: `c` must be a valid character, as NextUtf16 ensures. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Reads one character at `i` of UTF-16 text; a lone surrogate reads as
// U+FFFD. Advances `i`.
char32_t NextUtf16(std::u16string_view text, size_t& i) {
    // The caller must make sure that `i` is inside the text.
    char16_t u = text[i++];
    // A high surrogate without a low one after it uses up one unit only, so the unit that follows
    // is still read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i]) - 0xDC00);
        ++i;
        return c;
    }
    if (u >= 0xD800 && u <= 0xDFFF) return kReplacement;
    return u;
}

}  // namespace

Str fromUtf8(std::string_view s) {
    Str out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra;
        char32_t c, min;
        if (b < 0x80) { ++i; out.push_back(b); continue; }
        // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF, so these
        // lead bytes are refused at once. `min` is the smallest character that needs this length:
        // E0 80 80 decodes to 0, below 0x800, and is refused later.
        if (b >= 0xC2 && b <= 0xDF) { extra = 1; c = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { extra = 2; c = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { extra = 3; c = b & 0x07; min = 0x10000; }
        else { ++i; out.push_back(static_cast<char16_t>(kReplacement)); continue; }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        }
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<char16_t>(kReplacement));
            // A complete sequence with a forbidden value is skipped whole, so ED A0 80 gives one
            // U+FFFD. A broken one resumes at the byte that broke it: E2 82 41 gives U+FFFD and
            // then "A".
            i = ok ? j : std::max(j, i + 1);
            continue;
        }
        AppendUtf16(out, c);
        i = j;
    }
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendUtf8(out, NextUtf16(text, i));
    return out;
}

// One element per character, so a surrogate pair shrinks to one. A lone surrogate becomes U+FFFD
// and does not survive a round trip.
std::u32string toUtf32(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(NextUtf16(text, i));
    return out;
}

Str fromUtf32(std::u32string_view text) {
    Str out;
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf16(out, c);
    return out;
}

// The closing zero is part of the contents: "ab" gives a size of 3.
std::u32string toKit(std::u16string_view text) {
    std::u32string out = toUtf32(text);
    out.push_back(U'\0');
    return out;
}

// Stops at the first zero or after `maxLength` characters, so a full buffer needs no terminator.
// Null gives empty text.
Str fromKit(const char32_t* text, size_t maxLength) {
    if (!text) return Str();
    size_t n = 0;
    while (n < maxLength && text[n]) ++n;
    return fromUtf32(std::u32string_view(text, n));
}

// Counts characters from the start, so the cost grows with the index. In "a", U+1F600, "b",
// character 2 starts at unit 3. An index past the end answers the text's length.
size_t utf16Index(std::u16string_view text, size_t kitIndex) {
    size_t i = 0;
    for (size_t k = 0; k < kitIndex && i < text.size(); ++k) NextUtf16(text, i);
    return i;
}

// A unit index inside a surrogate pair counts the whole pair: in "a", U+1F600, "b", unit 2 answers
// 2, the same as unit 3.
size_t kitIndex(std::u16string_view text, size_t unitIndex) {
    size_t i = 0, k = 0;
    while (i < text.size() && i < unitIndex) {
        NextUtf16(text, i);
        ++k;
    }
    return k;
}

std::string fixed(double value, int precision) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Large enough for the longest result: 309 digits before the point, 60 after it, the point and
    // a sign.
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                           std::clamp(precision, 0, 60));
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

// Gives the fewest digits that read back as the same double, so 0.1 stays "0.1".
std::string shortest(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

namespace {

// One parsed conversion. A width or precision of -1 means that none was given, which differs from
// 0.
struct Conversion {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = -1, precision = -1;
    char conversion = 0;
};

// Zeros go between the sign and the digits: "-5" at width 5 becomes "-0005". Left alignment beats
// zero fill, and a body already as wide as asked is never cut.
void Pad(std::string& out, std::string body, const Conversion& conv, bool numeric) {
    if (conv.width < 0 || static_cast<int>(body.size()) >= conv.width) {
        out += body;
        return;
    }
    size_t fill = static_cast<size_t>(conv.width) - body.size();
    if (conv.left) {
        out += body;
        out.append(fill, ' ');
    } else if (conv.zero && numeric) {
        size_t signLength = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        out += body.substr(0, signLength);
        out.append(fill, '0');
        out += body.substr(signLength);
    } else {
        out.append(fill, ' ');
        out += body;
    }
}

std::string Signed(std::string digits, bool negative, const Conversion& conv) {
    if (negative) return "-" + digits;
    if (conv.plus) return "+" + digits;
    if (conv.space) return " " + digits;
    return digits;
}

void FormatOne(std::string& out, const Conversion& conv, const Value& arg) {
    char buffer[400];
    switch (conv.conversion) {
    case 'd': case 'i': {
        int64_t v = arg.toInt();
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
        // does not fit the signed type.
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        auto end = std::to_chars(buffer, buffer + 64, magnitude).ptr;
        std::string digits(buffer, end);
        if (conv.precision >= 0 && static_cast<int>(digits.size()) < conv.precision)
            digits.insert(0, static_cast<size_t>(conv.precision) - digits.size(), '0');
        // Precision is the least number of digits, and giving one turns zero fill off: %05.3d of 7
        // gives "007" with two spaces before it.
        Pad(out, Signed(digits, v < 0, conv), conv, conv.precision < 0);
        break;
    }
    case 'u': case 'x': case 'X': case 'o': {
        // Negative values show as 64-bit two's complement, so -1 in %x prints sixteen f's.
        uint64_t v = static_cast<uint64_t>(arg.toInt());
        int base = conv.conversion == 'u' ? 10 : conv.conversion == 'o' ? 8 : 16;
        auto end = std::to_chars(buffer, buffer + 64, v, base).ptr;
        std::string digits(buffer, end);
        if (conv.conversion == 'X')
            for (char& c : digits) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
        if (conv.alt && base == 16 && v) digits.insert(0, conv.conversion == 'X' ? "0X" : "0x");
        Pad(out, digits, conv, true);
        break;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        double v = arg.toDouble();
        std::string body;
        if (!std::isfinite(v)) {
            body = std::isnan(v) ? "nan" : "inf";
        } else {
            int precision = conv.precision < 0 ? 6 : conv.precision;
            std::chars_format format = std::chars_format::fixed;
            char c = conv.conversion;
            if (c == 'e' || c == 'E') format = std::chars_format::scientific;
            if (c == 'g' || c == 'G') {
                format = std::chars_format::general;
                if (precision == 0) precision = 1;
            }
            // The magnitude is formatted alone and Signed adds the sign afterwards. It comes from
            // signbit, not a comparison with zero, so -0.0 keeps its minus.
            auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), format,
                                   std::min(precision, 60));
            body.assign(buffer, r.ec == std::errc() ? r.ptr : buffer);
            if (c == 'E' || c == 'G')
                for (char& ch : body) ch = static_cast<char>(ch == 'e' ? 'E' : ch);
        }
        Pad(out, Signed(body, std::signbit(v) && !std::isnan(v), conv), conv, true);
        break;
    }
    case 'c': {
        // Takes a single UTF-16 unit, so a surrogate value comes out as U+FFFD.
        Str one(1, static_cast<char16_t>(arg.toInt()));
        Pad(out, toUtf8(one), conv, false);
        break;
    }
    default: {  // '@' and 's'
        std::string text = arg.kind() == Value::Kind::String ? arg.toUtf8() : arg.describe();
        if (conv.precision >= 0 && static_cast<int>(text.size()) > conv.precision)
            text.resize(static_cast<size_t>(conv.precision));
        Pad(out, text, conv, false);
        break;
    }
    }
}

}  // namespace

std::string formatUtf8(std::string_view pattern, std::initializer_list<Value> args) {
    std::string out;
    auto next = args.begin();
    // When the arguments run out, a default Value stands in, so a pattern with too many
    // conversions does not read past the list.
    auto take = [&]() -> Value { return next != args.end() ? *next++ : Value(); };
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t start = i++;
        if (i < pattern.size() && pattern[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        Conversion conv;
        for (; i < pattern.size(); ++i) {
            char f = pattern[i];
            if (f == '-') conv.left = true;
            else if (f == '0') conv.zero = true;
            else if (f == '+') conv.plus = true;
            else if (f == ' ') conv.space = true;
            else if (f == '#') conv.alt = true;
            else break;
        }
        // A star takes the next argument, so for "%*.*f" the order is width, precision, value.
        // Written digits are capped at 4096, which also keeps the sum from overflowing.
        auto readNumber = [&](int& target) {
            if (i < pattern.size() && pattern[i] == '*') {
                target = static_cast<int>(take().toInt());
                ++i;
                return;
            }
            int n = 0;
            bool any = false;
            while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
                n = std::min(n * 10 + (pattern[i] - '0'), 4096);
                ++i;
                any = true;
            }
            if (any) target = n;
        };
        readNumber(conv.width);
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            // A point without digits means precision 0, not the default.
            conv.precision = 0;
            readNumber(conv.precision);
        }
        while (i < pattern.size() && std::strchr("hlqzjtL", pattern[i])) ++i;
        if (i >= pattern.size() || !std::strchr("diuxXofFeEgGcs@", pattern[i])) {
            // The refused character is left for the next pass: "%5y" gives "%5" here and then "y".
            // No value is taken for it.
            out.append(pattern.substr(start, i - start));  // not a conversion: kept as text
            continue;
        }
        conv.conversion = pattern[i++];
        FormatOne(out, conv, take());
    }
    return out;
}

Str format(std::string_view pattern, std::initializer_list<Value> args) {
    return fromUtf8(formatUtf8(pattern, args));
}

// Values are chosen by index, so a pattern may repeat or reorder them: "{1} of {0}" puts the
// second first. Doubled braces give one brace, an index beyond the arguments gives nothing, and a
// brace that forms no valid place stays as text.
Str compose(std::u16string_view pattern, std::initializer_list<Value> args) {
    Str out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if ((c == u'{' || c == u'}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == u'{') {
            size_t j = i + 1;
            size_t index = 0;
            bool any = false;
            // The bound on `index` stops a long run of digits from overflowing it; such a run then
            // fails the test for the closing brace.
            while (j < pattern.size() && pattern[j] >= u'0' && pattern[j] <= u'9' && index < 1000) {
                index = index * 10 + (pattern[j] - u'0');
                ++j;
                any = true;
            }
            if (any && j < pattern.size() && pattern[j] == u'}') {
                if (index < args.size()) {
                    const Value& v = args.begin()[index];
                    out += v.kind() == Value::Kind::String ? v.toStr() : fromUtf8(v.describe());
                }
                // Leaves `i` on the closing brace, which the loop's own step passes.
                i = j;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// Compares part by part as numbers, so "1.10" is above "1.9". A missing part counts as 0, making
// "1.2" equal to "1.2.0". Characters other than digits are skipped, and each part is capped at
// UINT32_MAX so that long ones cannot overflow.
int compareVersions(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        uint64_t x = 0, y = 0;
        while (i < a.size() && a[i] != '.') {
            if (a[i] >= '0' && a[i] <= '9') x = std::min<uint64_t>(x * 10 + (a[i] - '0'), UINT32_MAX);
            ++i;
        }
        while (j < b.size() && b[j] != '.') {
            if (b[j] >= '0' && b[j] <= '9') y = std::min<uint64_t>(y * 10 + (b[j] - '0'), UINT32_MAX);
            ++j;
        }
        if (x != y) return x < y ? -1 : 1;
        if (i < a.size()) ++i;
        if (j < b.size()) ++j;
    }
    return 0;
}

// Changes ASCII letters only, so the length stays the same and indices remain valid.
Str lower(std::u16string_view text) {
    Str out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

Str upper(std::u16string_view text) {
    Str out(text);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return out;
}

// Removes U+0020 alone; tabs, line ends and other spaces stay.
Str removingSpaces(std::u16string_view text) {
    Str out;
    for (char16_t c : text)
        if (c != u' ') out.push_back(c);
    return out;
}

// The end never passes the start, so text of nothing but spaces gives an empty result.
Str trimmed(std::u16string_view text) {
    auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    size_t b = 0, e = text.size();
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    return Str(text.substr(b, e - b));
}

std::string composedUtf8(std::string_view utf8) {
    // g_utf8_normalize needs valid UTF-8, so other input is returned unchanged. With an explicit
    // length the check also refuses zero bytes, so the copy from a C string below loses nothing.
    if (utf8.empty() || !g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr))
        return std::string(utf8);
    // NFC joins a letter and its combining mark where a single character exists: "e" with U+0301
    // becomes U+00E9.
    gchar* composed = g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFC);
    if (!composed) return std::string(utf8);
    std::string out(composed);
    g_free(composed);
    return out;
}

}  // namespace plat::str
