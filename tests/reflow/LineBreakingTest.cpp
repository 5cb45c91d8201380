// Line breaking through libunibreak: every character gets its status, also
// when the text holds U+FFFF, which the library itself uses to mark the end
// of a text.
#include "reflow/LineBreaking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> LineBreakStatuses(const std::wstring& text) {
    std::vector<uint8_t> status(text.size(), 255);
    VeskFindLineBreaks(text.c_str(), text.size(), "en", status.data());
    return status;
}

TEST(LineBreaking, ANoncharacterFFFFBreaksLikeFFFEAnywhereInTheText) {
    const wchar_t* texts[] = {L"\uFFFF", L"\uFFFFab cd", L"ab \uFFFF cd", L"ab cd\uFFFF", L"\u4E2D\uFFFF\u6587"};
    for (const wchar_t* text : texts) {
        std::wstring withFFFF = text;
        std::wstring withFFFE = withFFFF;
        for (wchar_t& c : withFFFE)
            if (c == 0xFFFF) c = 0xFFFE;
        SCOPED_TRACE(withFFFF.size());
        std::vector<uint8_t> status = LineBreakStatuses(withFFFF);
        EXPECT_EQ(LineBreakStatuses(withFFFE), status);
        for (uint8_t value : status) EXPECT_LE(value, 3);
        EXPECT_EQ(0, status.back());
    }
}

// A page of a long paragraph is laid out over the beginning of its text: the
// breaks found over any beginning of a text are those of the whole text, but
// for the one after its last character (which ends the text), whatever the
// language, in texts mixing the classes whose rules look past a character
// (spaces before a break, numbers, quotation marks and brackets, hyphens,
// combining marks, ideographs, Korean syllables, surrogate-free emoji).
TEST(LineBreaking, TheBreaksOfABeginningOfATextAreThoseOfTheWholeText) {
    const std::wstring alphabet =
        L"ab  1,5%$(x)-\u00AD\u2014\u201C\u201D'\"/\u0301\u4E2D\u3002\u300C\u300D\uFF0C\u30FC\uAC00\u1100"
        L"\u200B\u2060\u00A0\t!?.:;\u2026\u3000\u2764";
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (const char* language : {"en", "de", "zh"}) {
        for (int round = 0; round < 40; ++round) {
            std::wstring text;
            const size_t length = 20 + next() % 60;
            for (size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
            std::vector<uint8_t> whole(text.size(), 255);
            VeskFindLineBreaks(text.c_str(), text.size(), language, whole.data());
            for (size_t n = 1; n < text.size(); ++n) {
                std::vector<uint8_t> part(n, 255);
                VeskFindLineBreaks(text.c_str(), n, language, part.data());
                ASSERT_EQ(0, part.back());
                part.pop_back();
                ASSERT_EQ(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n - 1)), part)
                    << language << " round " << round << " length " << n;
            }
        }
    }
}

}  // namespace
