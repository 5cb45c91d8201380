#include "reflow/VeskEnviroment.h"

#include <gtest/gtest.h>

namespace {

bool InSet(const CUnicodeString& set, wchar_t ch) { return set.Find(ch) >= 0; }

TEST(VeskEnviroment, Memberships) {
    CVeskEnviroment rules;
    struct Case {
        wchar_t ch;
        bool noLineStart;
        bool noLineEnd;
        bool squeezable;
    } cases[] = {
        {0x3002, true, false, true},   // ideographic full stop
        {0x300A, false, true, true},   // opening double angle bracket
        {0xFF0E, true, true, false},   // fullwidth full stop: neither begins nor ends a line
        {0x00B7, true, true, false},   // middle dot, in both sets too
        {0xFEFF, false, false, true},  // leads the squeezable set
        {0x0022, false, false, false}, // quotation mark: no set
        {0x0021, true, false, false},
        {0xFFE5, false, true, false},
        {0x300B, true, false, true},
        {0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<int>(c.ch));
        EXPECT_EQ(InSet(rules.GetNoLineStartSet(), c.ch), c.noLineStart);
        EXPECT_EQ(rules.IsNoLineEnd(c.ch), c.noLineEnd);
        EXPECT_EQ(rules.IsSqueezable(c.ch), c.squeezable);
    }
    EXPECT_EQ(rules.GetNoLineStartSet().GetLength(), 63u);
    EXPECT_EQ(rules.GetNoLineEndSet().GetLength(), 27u);
    EXPECT_EQ(rules.GetSqueezableSet().GetLength(), 18u);
    EXPECT_EQ(rules.GetSqueezableSet()[0], 0xFEFF);
}

}  // namespace
