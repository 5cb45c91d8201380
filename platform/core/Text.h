// Strings: UTF-8, UTF-16 and UTF-32 conversions (the kit boundary takes
// UTF-32 in host order with a trailing U+0000), index mapping between
// characters and UTF-16 units, locale-free printf-style and "{0}" formats,
// numeric version comparison, and legacy encodings through iconv with the
// offset of the first bad byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace plat::str {

// Malformed input becomes U+FFFD.
Str fromUtf8(std::string_view utf8);
std::string toUtf8(std::u16string_view text);
std::u32string toUtf32(std::u16string_view text);
Str fromUtf32(std::u32string_view text);

// UTF-32 in host order with a trailing U+0000 (part of the result).
std::u32string toKit(std::u16string_view text);
// Reads up to the first U+0000 or `maxLength` characters.
Str fromKit(const char32_t* text, size_t maxLength = SIZE_MAX);
// The UTF-16 unit index of the character at `kitIndex` (characters counted
// as the kit counts them); the length when past the end.
size_t utf16Index(std::u16string_view text, size_t kitIndex);
// The character index of UTF-16 unit `unitIndex`.
size_t kitIndex(std::u16string_view text, size_t unitIndex);

// printf-style formatting without the locale: %d %i %u %x %X %o %c %s %@ %f
// %e %g %% with flags, width, precision and length modifiers. %@ and %s take
// any value (its description); numbers take numbers.
Str format(std::string_view pattern, std::initializer_list<Value> args);
std::string formatUtf8(std::string_view pattern, std::initializer_list<Value> args);
// "{0} of {1}" with the values' descriptions; "{{" and "}}" are braces.
Str compose(std::u16string_view pattern, std::initializer_list<Value> args);
// A number as fixed text with `precision` decimals, '.' always.
std::string fixed(double value, int precision);
// The shortest text that reads back as `value`.
std::string shortest(double value);

// Numeric comparison of dotted versions ("6.1.4" < "10.3"): -1, 0 or 1.
int compareVersions(std::string_view a, std::string_view b);

// ASCII case mapping (other characters unchanged).
Str lower(std::u16string_view text);
Str upper(std::u16string_view text);
Str removingSpaces(std::u16string_view text);
Str trimmed(std::u16string_view text);

// The canonically composed form (NFC) of UTF-8 text, so that names typed
// or sent by different systems ("\u00c9" against "E" and a combining acute)
// compare equal; text that is not valid UTF-8, or holds a NUL, comes back
// unchanged.
std::string composedUtf8(std::string_view utf8);

}  // namespace plat::str

namespace plat::text {

struct Decoded {
    Str text;
    bool ok = true;
    size_t errorOffset = 0;  // offset of the first byte not decoded, when !ok
};

struct Encoded {
    std::string bytes;
    bool ok = true;
    size_t errorIndex = 0;  // UTF-16 index of the first unit not encoded, when !ok
};

// `encoding` is an iconv name ("GB18030", "BIG5", "BIG5-HKSCS", "MACINTOSH",
// "UTF-16BE", "UTF-32LE", ...); names glibc refuses are mapped first.
Decoded decode(std::string_view bytes, std::string_view encoding);

// One encoding's converter, opened once for many decodes that each start
// from the converter's first state (as `decode` does). One thread at a time.
class Decoder {
public:
    explicit Decoder(std::string_view encoding);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    // False when the encoding is not known: every decode then fails at 0.
    bool ok() const;
    Decoded decode(std::string_view bytes);

private:
    void* m_cd;
};
Encoded encode(std::u16string_view text, std::string_view encoding);
// The name glibc accepts for `encoding`.
std::string iconvName(std::string_view encoding);

}  // namespace plat::text

namespace plat {

// Dates as text with fixed patterns (never the process locale): yyyy, MM, dd,
// HH, mm, ss, SSS, EEE (English day), MMM (English month), Z (+hhmm) and
// 'quoted' literals. Local time follows TZ; UTC when asked.
class DateFormat {
public:
    explicit DateFormat(std::string pattern, bool utc = false);
    std::string format(Date date) const;
    // Reads text written with the same pattern; nullopt when it does not fit.
    std::optional<Date> parse(std::string_view text) const;
    // "EEE, dd MMM yyyy HH:mm:ss 'GMT'" in UTC.
    static std::string rfc1123(Date date);

private:
    std::string m_pattern;
    bool m_utc;
};

}  // namespace plat
