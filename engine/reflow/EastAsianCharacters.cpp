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

// The two tests over the Basic Multilingual Plane, a bit a code, read by
// layout for every character: bit 0 wide script, bit 1 wide character.
class BmpWidthBits {
public:
    BmpWidthBits() {
        for (uint32_t c = 0; c < 0x10000; ++c) {
            const wchar_t ch = static_cast<wchar_t>(c);
            const bool script = InRanges(kWideScriptRanges, kWideScriptRangesCount, ch);
            const bool wide = script || InRanges(kEastAsianWideRanges, kEastAsianWideRangesCount, ch);
            m_bits[c] = static_cast<uint8_t>((script ? 1 : 0) | (wide ? 2 : 0));
        }
    }
    static const BmpWidthBits& Get() {
        static const BmpWidthBits bits;
        return bits;
    }
    bool Has(wchar_t ch, uint8_t bit) const { return (m_bits[static_cast<uint16_t>(ch)] & bit) != 0; }

private:
    uint8_t m_bits[0x10000];
};

bool InBmp(wchar_t ch) { return static_cast<uint32_t>(ch) < 0x10000; }

}  // namespace

bool IsWideScript(wchar_t ch) {
    if (InBmp(ch)) return BmpWidthBits::Get().Has(ch, 1);
    return InRanges(kWideScriptRanges, kWideScriptRangesCount, ch);
}

bool IsWideChar(wchar_t ch) {
    if (InBmp(ch)) return BmpWidthBits::Get().Has(ch, 2);
    return InRanges(kWideScriptRanges, kWideScriptRangesCount, ch) ||
           InRanges(kEastAsianWideRanges, kEastAsianWideRangesCount, ch);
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

bool IsSpacedHanIdeograph(wchar_t ch) {
    return (ch >= 0x3400 && ch <= 0x4DB5) || (ch >= 0x4E00 && ch <= 0x9FBB) ||
           (ch >= 0xF900 && ch <= 0xFA2D) || (ch >= 0xFA30 && ch <= 0xFA6A) ||
           (ch >= 0xFA70 && ch <= 0xFAD9) || (ch >= 0x20000 && ch <= 0x2A6D6) ||
           (ch >= 0x2F800 && ch <= 0x2FA1D);
}

bool IsSpacedLatinLetter(wchar_t ch) {
    switch (ch) {
    case 0x00C4: case 0x00E4: case 0x00D6: case 0x00F6: case 0x00DC: case 0x00FC: case 0x00DF:
        return true;
    default:
        return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9');
    }
}

bool IsCompressibleOpeningMark(wchar_t ch) {
    return ch == 0x201C || ch == 0x2018 || ch == 0xFF08 || ch == 0x300A || ch == 0x3010;
}

bool TurnsSidewaysWithoutVerticalForm(wchar_t ch, int32_t punctuationStyle) {
    switch (ch) {
    case 0x2014: case 0x2026: case 0xFF08: case 0xFF09:
    case 0x300A: case 0x300B: case 0x3010: case 0x3011:
        return true;
    case 0xFF1A:
        return punctuationStyle == 2;
    default:
        return false;
    }
}

int32_t ScriptHintOf(const wchar_t* text, size_t length) {
    if (!text) return kScriptHintNonAsciiOnly;
    // Read 64 characters at a time without a branch per character (a loop
    // the compiler makes wide): a page block of one script is read whole.
    constexpr size_t kStep = 64;
    bool ascii = false;
    bool other = false;
    for (size_t at = 0; at < length; at += kStep) {
        const size_t end = std::min(length, at + kStep);
        uint32_t below = 0, above = 0;
        for (size_t i = at; i < end; ++i) {
            const uint32_t wide = static_cast<uint32_t>(text[i]) >= 128 ? 1 : 0;
            above |= wide;
            below |= wide ^ 1;
        }
        ascii = ascii || below != 0;
        other = other || above != 0;
        if (ascii && other) return kScriptHintMixed;
    }
    return ascii ? kScriptHintAsciiOnly : kScriptHintNonAsciiOnly;
}
