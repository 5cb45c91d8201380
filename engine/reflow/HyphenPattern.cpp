/*
 * Turns the written form of a pattern into letters and gap levels, orders patterns by their
 * letters alone, and lays a pattern's levels over those of a word.
 */
#include "reflow/HyphenPattern.h"

#include <algorithm>

namespace {

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

}  // namespace

HyphenPattern HyphenPattern::Parse(std::wstring_view text) {
    HyphenPattern pattern;
    size_t count = static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                                     [](wchar_t ch) { return !IsDigit(ch); }));
    pattern.letters.reserve(count);
    pattern.levels.assign(count + 1, 0);
    for (wchar_t ch : text) {
        if (IsDigit(ch)) {
            // The number of letters read so far is the index of the gap before the next one:
            // "a1bc2d" gives "abcd" and levels 0, 1, 0, 2, 0.
            pattern.levels[pattern.letters.size()] = static_cast<uint8_t>(ch - L'0');
        } else {
            pattern.letters.push_back(ch);
        }
    }
    return pattern;
}

int HyphenPattern::Compare(std::wstring_view a, std::wstring_view b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        int32_t x = static_cast<int32_t>(a[i]);
        int32_t y = static_cast<int32_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

void HyphenPattern::MergeLevels(std::vector<uint8_t>& wordLevels, size_t at) const {
    // Levels past the end of wordLevels are dropped. Taking the maximum makes the order of merging
    // irrelevant.
    for (size_t k = 0; k < levels.size() && at + k < wordLevels.size(); ++k) {
        wordLevels[at + k] = std::max(wordLevels[at + k], levels[k]);
    }
}
