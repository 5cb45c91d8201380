#include "reflow/EastAsianCharacters.h"

#include "unicode/Unicode51Tables.h"

#include <gtest/gtest.h>

namespace {

struct CharCase {
    wchar_t ch;
    bool wideScript;
    bool eastAsianWide;
    bool upright;
    bool wideChar;
    const char* why;
};

// Expected answers follow the Unicode 5.1 data: scripts, East Asian widths
// and the ages of the characters.
const CharCase kCases[] = {
    {L'A', false, false, false, false, "Latin"},
    {0x00B0, false, false, false, false, "ambiguous below U+0400"},
    {0x0410, false, true, true, false, "ambiguous Cyrillic from U+0400 up"},
    {0x2460, false, true, true, false, "ambiguous circled digit"},
    {0x2614, false, true, true, false, "ambiguous until emoji widths came"},
    {0x231A, false, false, false, false, "neither wide nor ambiguous in 5.1"},
    {0xFFFD, false, true, true, false, "last ambiguous range"},
    {0xE000, false, true, true, false, "private use is ambiguous"},
    {0x300A, false, true, true, true, "wide range, opening bracket"},
    {0x300C, false, true, false, true, "corner brackets turn with the line"},
    {0x300F, false, true, false, true, "corner brackets turn with the line"},
    {0x3010, false, true, true, true, "next to the corner brackets"},
    {0x3005, true, true, true, true, "Han iteration mark"},
    {0x4E00, true, true, true, true, "Han"},
    {0x9FC3, true, true, true, true, "last ideograph of 5.1"},
    {0x9FC4, false, false, false, false, "added after 5.1"},
    {0x02EA, true, true, true, true, "Bopomofo below U+2000"},
    {0x1160, true, true, true, true, "Hangul jamo outside the wide ranges"},
    {0x115A, false, false, false, false, "Hangul jamo added after 5.1"},
    {0xFF66, true, true, true, true, "halfwidth Katakana"},
    {0xFFA0, true, true, true, true, "halfwidth Hangul"},
    {0xA015, true, true, true, true, "Yi"},
    {0x20000, true, true, true, true, "Han beyond the BMP"},
    {0x2A6D7, false, false, false, false, "Han extension C is later"},
    {0x1B001, false, false, false, false, "Hiragana added after 5.1"},
};

TEST(EastAsianCharacters, Unicode51Answers) {
    for (const CharCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<int>(c.ch) << " " << c.why);
        EXPECT_EQ(IsWideScript(c.ch), c.wideScript);
        EXPECT_EQ(IsEastAsianWide(c.ch), c.eastAsianWide);
        EXPECT_EQ(IsVerticalUpright(c.ch), c.upright);
        EXPECT_EQ(IsUprightChar(c.ch), c.upright);
        EXPECT_EQ(IsWideChar(c.ch), c.wideChar);
    }
}

TEST(EastAsianCharacters, CJKIdeographIsTheNarrowTest) {
    EXPECT_TRUE(IsCJKIdeograph(0x4E00));
    EXPECT_TRUE(IsCJKIdeograph(0x9FA5));
    EXPECT_FALSE(IsCJKIdeograph(0x9FA6));
    EXPECT_FALSE(IsCJKIdeograph(0x3005));
    // The wide tests reach further.
    EXPECT_TRUE(IsEastAsianWide(0x9FA6));
}

// Every explicit wide range is in the table, with its ends; the ambiguous
// table spans U+00A1 to U+FFFD in 156 ranges.
TEST(EastAsianCharacters, RangeTables) {
    ASSERT_EQ(kEastAsianWideRangesCount, 31u);
    for (size_t i = 0; i < kEastAsianWideRangesCount; ++i) {
        const UnicodeRange& r = kEastAsianWideRanges[i];
        EXPECT_TRUE(IsWideChar(static_cast<wchar_t>(r.first))) << std::hex << r.first;
        EXPECT_TRUE(IsWideChar(static_cast<wchar_t>(r.last))) << std::hex << r.last;
    }
    EXPECT_EQ(kEastAsianWideRanges[0].first, 0x1100u);
    EXPECT_EQ(kEastAsianWideRanges[30].last, 0xFFE6u);
    ASSERT_EQ(kEastAsianAmbiguousRangesCount, 156u);
    EXPECT_EQ(kEastAsianAmbiguousRanges[0].first, 0x00A1u);
    EXPECT_EQ(kEastAsianAmbiguousRanges[155].last, 0xFFFDu);
}


// A text's script hint is that of its characters read one at a time: over
// all-ASCII and all-other texts of lengths about the reader's 64-character
// steps, and texts of one kind with a single character of the other at
// either side of a step's end, at the start and at the very end.
TEST(EastAsianCharacters, ScriptHintIsThatOfEachCharacter) {
    const auto oneByOne = [](const std::wstring& text) {
        bool ascii = false, other = false;
        for (wchar_t ch : text) (static_cast<uint32_t>(ch) < 128 ? ascii : other) = true;
        return ascii && other ? kScriptHintMixed : ascii ? kScriptHintAsciiOnly : kScriptHintNonAsciiOnly;
    };
    const wchar_t kinds[][2] = {{L'a', 0x4E2D}, {0x00E9, L' '}, {L'\x7F', 0x0080}, {0x1F600, L'z'}};
    size_t mixed = 0;
    for (const auto& kind : kinds) {
        for (size_t length : {1, 2, 63, 64, 65, 127, 128, 129, 200, 3000}) {
            const std::wstring plain(length, kind[0]);
            EXPECT_EQ(ScriptHintOf(plain.c_str(), length), oneByOne(plain)) << length;
            for (size_t at : {size_t(0), size_t(62), size_t(63), size_t(64), size_t(65), size_t(127), size_t(128), length - 1}) {
                if (at >= length) continue;
                std::wstring text = plain;
                text[at] = kind[1];
                ASSERT_EQ(ScriptHintOf(text.c_str(), length), oneByOne(text)) << length << " at " << at;
                mixed += oneByOne(text) == kScriptHintMixed ? 1 : 0;
                // A length short of the text reads only that far.
                ASSERT_EQ(ScriptHintOf(text.c_str(), at), oneByOne(text.substr(0, at))) << length << " at " << at;
            }
        }
    }
    EXPECT_GT(mixed, 0u);
    EXPECT_EQ(ScriptHintOf(nullptr, 5), kScriptHintNonAsciiOnly);
    EXPECT_EQ(ScriptHintOf(L"", 0), kScriptHintNonAsciiOnly);
}

}  // namespace
