// Searches arbitrary texts for arbitrary lists of patterns, and runs the
// other wide-string helpers of text search over them. Input: a first byte
// choosing the start index, then segments separated by 0xFF: the text, then
// each pattern. A byte below 0x80 is that ASCII character; 0xF0 to 0xF6 the
// ligatures U+FB00 to U+FB06; 0xE0 to 0xE7 surrogate halves; the others CJK
// and Latin-1 letters.
//
// What the search answers is checked: a match lies inside the text and
// equals the pattern handed out; one pattern finds what the standard
// library's search finds; repeating from one past each match never loops.
#include "drux/core/kit/XEKTextSearch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

wchar_t TextSearchFuzzChar(uint8_t byte)
{
    if (byte < 0x80)
        return wchar_t(byte);
    if (byte >= 0xF0 && byte <= 0xF6)
        return wchar_t(0xFB00 + (byte - 0xF0));
    if (byte >= 0xE0 && byte <= 0xE7)
        return wchar_t((byte & 1) != 0 ? 0xDC00 + byte : 0xD800 + byte);
    if (byte >= 0xC0)
        return wchar_t(0x4E00 + byte);
    return wchar_t(0x00C0 + (byte & 0x3F));
}

void TextSearchFuzzCheck(bool holds)
{
    if (!holds)
        __builtin_trap();
}

std::wstring_view TextSearchFuzzView(const CUnicodeString& s)
{
    return std::wstring_view(s.GetBuffer(), s.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    std::vector<std::wstring> segments(1);
    for (size_t i = 1; i < size && segments.size() <= 32; ++i) {
        if (data[i] == 0xFF)
            segments.emplace_back();
        else if (data[i] != 0)
            segments.back().push_back(TextSearchFuzzChar(data[i]));
    }
    const CUnicodeString text(segments[0].c_str());
    std::vector<CUnicodeString> patterns;
    for (size_t i = 1; i < segments.size(); ++i)
        patterns.emplace_back(segments[i].c_str());
    const uint64_t start = data[0] % (text.GetLength() + 3);

    const CUnicodeString* found = nullptr;
    const uint64_t at = FindFirstPattern(text, patterns, start, &found);
    if (at == kXEKPatternNotFound) {
        TextSearchFuzzCheck(found == nullptr);
    } else {
        TextSearchFuzzCheck(found != nullptr && at >= start);
        TextSearchFuzzCheck(at + found->GetLength() <= text.GetLength());
        TextSearchFuzzCheck(TextSearchFuzzView(text).substr(at, found->GetLength()) == TextSearchFuzzView(*found));
    }
    if (patterns.size() == 1 && start <= text.GetLength() && text.GetLength() > 0) {
        const size_t expected = TextSearchFuzzView(text).find(TextSearchFuzzView(patterns[0]), start);
        TextSearchFuzzCheck(expected == std::wstring_view::npos ? at == kXEKPatternNotFound : at == expected);
    }
    // Every match from one past the last: at most one per character.
    uint64_t matches = 0;
    for (uint64_t next = FindFirstPattern(text, patterns, 0, &found); next != kXEKPatternNotFound;
         next = FindFirstPattern(text, patterns, next + 1, &found))
        TextSearchFuzzCheck(++matches <= uint64_t(text.GetLength()) + 1);

    std::vector<CUnicodeString> words;
    SplitAtSpaces(text, words);
    for (const CUnicodeString& word : words)
        TextSearchFuzzCheck(!word.IsEmpty() && word.Find(L' ') < 0);
    CUnicodeString changed = text;
    ToLowerWide(changed);
    TextSearchFuzzCheck(changed.GetLength() == text.GetLength());
    RemoveLineBreaks(changed);
    TextSearchFuzzCheck(changed.Find(L'\n') < 0 && changed.Find(L'\r') < 0);
    ExpandLigatures(changed);
    for (uint32_t i = 0; i < changed.GetLength(); ++i) {
        TextSearchFuzzCheck(changed[i] < 0xFB00 || changed[i] > 0xFB06);
        IsWidePunctuation(uint32_t(changed[i]));
        if (IsHighSurrogate(uint32_t(changed[i])) && i + 1 < changed.GetLength()) {
            const int64_t c = CombineSurrogatePair(uint32_t(changed[i]), uint32_t(changed[i + 1]));
            TextSearchFuzzCheck(c == 0 || (c >= 0x10000 && c <= 0x10FFFF));
        }
    }
    return 0;
}
