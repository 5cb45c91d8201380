// One Liang hyphenation pattern: its letters and the levels of the gaps
// around them. In the written form ".ab1c" the digits are gap levels and
// every other character is a letter; a full stop stands for a word boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HyphenPattern {
    // The characters that are not digits 0 to 9, in order.
    std::wstring letters;
    // letters.size() + 1 levels 0 to 9: entry k is the gap before letter k,
    // the last one the gap after the last letter.
    std::vector<uint8_t> levels;

    // The pattern of a written form: a digit sets the level of the gap
    // before the next letter (a later digit in the same gap wins); every
    // other character is a letter.
    static HyphenPattern Parse(std::wstring_view text);

    // The order of a pattern list: letters compared one by one as signed
    // 32-bit code points, a proper prefix first; levels take no part.
    static int Compare(std::wstring_view a, std::wstring_view b);
    static bool Less(const HyphenPattern& a, const HyphenPattern& b) {
        return Compare(a.letters, b.letters) < 0;
    }

    // Raises levels[at + k] to this pattern's level k where that is higher.
    void MergeLevels(std::vector<uint8_t>& wordLevels, size_t at) const;
};
