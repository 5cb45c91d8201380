#include "reflow/EastAsianCharacters.h"

#include "unicode/Unicode51Tables.h"

#include <algorithm>

namespace {

// Ambiguous characters count as wide only from here up: below it they are
// Latin, Greek and other alphabets that East Asian fonts set narrow as well.
constexpr uint32_t kFirstAmbiguousWide = 0x0400;

bool InRanges(const UnicodeRange* ranges, size_t count, wchar_t ch) {
    uint32_t c = static_cast<uint32_t>(ch);
    const UnicodeRange* end = ranges + count;
    // The first range that ends at or after c.
    const UnicodeRange* r = std::lower_bound(
        ranges, end, c, [](const UnicodeRange& range, uint32_t value) { return range.last < value; });
    return r != end && r->first <= c;
}

bool IsCornerBracket(wchar_t ch) { return ch >= 0x300C && ch <= 0x300F; }

}  // namespace

bool IsWideScript(wchar_t ch) { return InRanges(kWideScriptRanges, kWideScriptRangesCount, ch); }

bool IsWideChar(wchar_t ch) {
    return IsWideScript(ch) || InRanges(kEastAsianWideRanges, kEastAsianWideRangesCount, ch);
}

bool IsEastAsianWide(wchar_t ch) {
    if (IsWideChar(ch)) return true;
    if (static_cast<uint32_t>(ch) < kFirstAmbiguousWide) return false;
    return InRanges(kEastAsianAmbiguousRanges, kEastAsianAmbiguousRangesCount, ch);
}

bool IsVerticalUpright(wchar_t ch) {
    if (IsCornerBracket(ch) && !IsWideScript(ch)) return false;
    return IsEastAsianWide(ch);
}
