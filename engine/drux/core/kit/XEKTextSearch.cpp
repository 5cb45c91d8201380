/*
 * Prepares text for searching and finds the earliest of several patterns in it. The search
 * compares characters exactly, so a caller wanting case, line breaks or ligatures ignored must put
 * text and patterns through the same helpers first. Those helpers edit the string in place, and
 * removing breaks or spelling out ligatures shifts the indices after the change. Lowercasing and
 * punctuation tests share one character-class locale, made on first use; nothing else is kept
 * between calls.
 */
#include "drux/core/kit/XEKTextSearch.h"

#include <locale.h>
#include <string>
#include <string_view>
#include <wctype.h>

namespace {

// The C library's UTF-8 character classes, made once and kept for the life
// of the process; null when the C library has no such locale, and then only
// ASCII is classified.
locale_t TextSearchClassLocale()
{
    // Initialising a function-local static is thread-safe, so concurrent first calls still make
    // one locale. It covers character classes only and does not depend on the process's own locale
    // setting.
    static const locale_t made = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return l;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return made;
}

wchar_t TextSearchLowerAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c + (L'a' - L'A')) : c;
}

}  // namespace

bool IsAsciiAlnum(int32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Maps one character to one character, so the length and the indices into the text stay the same.
// Without a class locale only A to Z change.
void ToLowerWide(CUnicodeString& text)
{
    wchar_t* buffer = text.GetWritableBuffer();
    if (buffer == nullptr)
        return;
    const locale_t classes = TextSearchClassLocale();
    const uint32_t length = text.GetLength();
    for (uint32_t i = 0; i < length; ++i) {
        const wchar_t c = buffer[i];
        buffer[i] = classes != nullptr ? wchar_t(towlower_l(static_cast<wint_t>(c), classes))
                                       : TextSearchLowerAscii(c);
    }
}

bool IsWidePunctuation(uint32_t c)
{
    // ASCII is decided without the locale: the printable characters 33 to 126 that are not letters
    // or digits, so '$' and '+' count while space and 127 do not.
    if (c < 128)
        return c > 32 && c < 127 && !IsAsciiAlnum(int32_t(c));
    const locale_t classes = TextSearchClassLocale();
    return classes != nullptr && c <= 0x10FFFF && iswpunct_l(static_cast<wint_t>(c), classes) != 0;
}

bool IsHighSurrogate(uint32_t value)
{
    // Shifting out the low ten bits leaves 0x36 for exactly 0xD800 to 0xDBFF.
    return (value >> 10) == 0x36;
}

int64_t CombineSurrogatePair(uint32_t high, uint32_t low)
{
    if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
        return 0;
    // For example 0xD83D and 0xDE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The smallest
    // valid result is 0x10000, so 0 can only mean that the two values are no pair.
    return 0x10000 + int64_t(high - 0xD800) * 0x400 + int64_t(low - 0xDC00);
}

// Only the plain space separates; tabs and line breaks stay inside words. Runs of spaces and
// spaces at either end yield no empty words, so "  a  b " gives "a" and "b".
void SplitAtSpaces(const CUnicodeString& text, std::vector<CUnicodeString>& words)
{
    words.clear();
    const std::wstring_view view(text.GetBuffer(), text.GetLength());
    size_t at = 0;
    while (at < view.size()) {
        const size_t begin = view.find_first_not_of(L' ', at);
        if (begin == std::wstring_view::npos)
            break;
        size_t end = view.find(L' ', begin);
        if (end == std::wstring_view::npos)
            end = view.size();
        words.emplace_back(std::wstring(view.substr(begin, end - begin)).c_str());
        at = end;
    }
}

// Returns an index into the whole text, not one relative to start. What found receives points into
// the caller's vector and is valid only while that vector is unchanged.
uint64_t FindFirstPattern(const CUnicodeString& text, const std::vector<CUnicodeString>& patterns, uint64_t start,
                          const CUnicodeString** found)
{
    if (found != nullptr)
        *found = nullptr;
    const uint64_t length = text.GetLength();
    if (length == 0 || patterns.empty() || start > length)
        return kXEKPatternNotFound;
    const std::wstring_view whole(text.GetBuffer(), length);
    auto view = [](const CUnicodeString& s) { return std::wstring_view(s.GetBuffer(), s.GetLength()); };

    if (patterns.size() == 1) {
        const size_t at = whole.find(view(patterns[0]), size_t(start));
        if (at == std::wstring_view::npos)
            return kXEKPatternNotFound;
        if (found != nullptr)
            *found = &patterns[0];
        return at;
    }

    // Each pattern is looked for only before the end of the best match so
    // far: a later pattern must lie wholly inside that window to win.
    uint64_t best = length;
    uint64_t limit = length;
    for (const CUnicodeString& pattern : patterns) {
        const size_t at = whole.substr(0, size_t(limit)).find(view(pattern), size_t(start));
        // In "abcd" with patterns "c" and "bcd", "c" matches at 2 and the window ends at 3, so
        // "bcd", which ends at 4, is not found and "c" stays. At equal positions the pattern
        // listed first wins.
        if (at == std::wstring_view::npos || at >= best)
            continue;
        best = at;
        limit = best + pattern.GetLength();
        if (found != nullptr)
            *found = &pattern;
    }
    if (best == length) {
        if (found != nullptr)
            *found = nullptr;
        return kXEKPatternNotFound;
    }
    return best;
}

// Nothing takes the place of a removed break, so "ab\ncd" becomes "abcd". The string is reassigned
// only when something was dropped.
void RemoveLineBreaks(CUnicodeString& text)
{
    const uint32_t length = text.GetLength();
    const wchar_t* buffer = text.GetBuffer();
    std::wstring kept;
    kept.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        if (buffer[i] != L'\n' && buffer[i] != L'\r')
            kept.push_back(buffer[i]);
    }
    if (kept.size() != length)
        text = kept.c_str();
}

void ExpandLigatures(CUnicodeString& text)
{
    static const wchar_t* const spelled[] = {L"ff", L"fi", L"fl", L"ffi", L"ffl", L"st", L"st"};
    const uint32_t length = text.GetLength();
    if (length == 0)
        return;
    const wchar_t* buffer = text.GetBuffer();
    std::wstring out;
    out.reserve(length);
    bool changed = false;
    for (uint32_t i = 0; i < length; ++i) {
        const wchar_t c = buffer[i];
        // The table is indexed by the distance from 0xFB00, so its seven entries must keep code
        // point order. A four-character "office" written with 0xFB03 grows to six characters.
        if (c >= 0xFB00 && c <= 0xFB06) {
            out += spelled[c - 0xFB00];
            changed = true;
        } else {
            out.push_back(c);
        }
    }
    if (changed)
        text = out.c_str();
}

wchar_t TextRendererNoOp(wchar_t c)
{
    return c;
}

CUnicodeString SearchTextOptionNoOp(const CUnicodeString& text)
{
    return text;
}
