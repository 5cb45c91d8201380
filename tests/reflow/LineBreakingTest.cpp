// Line breaking through libunibreak: every character gets its status, also
// when the text holds U+FFFF, which the library itself uses to mark the end
// of a text.
#include "reflow/LineBreaking.h"

#include <gtest/gtest.h>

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

}  // namespace
