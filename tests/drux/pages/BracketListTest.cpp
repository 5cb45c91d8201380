// Bracketed lists as the drawing parameters and video borders read them:
// items and their text form, and dash patterns from parsed lists.
#include <gtest/gtest.h>

#include "drux/schema/ValueTypes.h"
#include "foundation/DKTypes.h"

#include <string>
#include <vector>

namespace {

TEST(BracketList, ItemsAndTextForm)
{
    DK_ARRAY array;
    ASSERT_EQ(DK_ARRAY::ParseText(L"  [1 2\t[3 4]\n[] ]", &array), &array);
    EXPECT_EQ(array.Count(), 4);
    EXPECT_STREQ(array.GetItem(0)->GetText(), L"1");
    EXPECT_EQ(array.GetItem(2)->GetText(), nullptr);
    EXPECT_EQ(array.GetItem(2)->Count(), 2);
    EXPECT_EQ(array.GetItem(3)->kind, DK_ARRAY::kEmptyList);
    EXPECT_EQ(array.ToText(), L"[1 2 [3 4] []]");

    DK_ARRAY nested;
    ASSERT_NE(DK_ARRAY::ParseText(L"[1 2 [3 4]]", &nested), nullptr);
    EXPECT_EQ(nested.ToText(), L"[1 2 [3 4]]");
    DK_ARRAY empty;
    EXPECT_EQ(empty.ToText(), L"[]");

    // Beyond the items: one shared empty list, the same on every call.
    const DK_ARRAY* missing = array.GetItem(9);
    EXPECT_EQ(missing->kind, DK_ARRAY::kEmptyList);
    EXPECT_EQ(missing, array.GetItem(-1));
    EXPECT_EQ(missing, nested.GetItem(3));
}

TEST(BracketList, DashFromParsedLists)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        double offset;
        std::vector<double> lengths;
    } cases[] = {
        {L"[3 2]", true, 0, {3, 2}},
        {L"[1.5 [3 2]]", true, 1.5, {3, 2}},
        {L"[]", true, 0, {}},
        {L"[4]", false, 0, {}},
        {L"[2 []]", false, 0, {}},
        {L"[1 -2]", false, 0, {}},
        {L"[[1] 2]", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        DK_ARRAY list;
        ASSERT_NE(DK_ARRAY::ParseText(c.text, &list), nullptr);
        __XPL_DASH dash;
        dash.Offset = 9;
        dash.Lengths = {9, 9};
        EXPECT_EQ(__XPL_DASH::FromBracketList(list, &dash) != nullptr, c.accepted);
        EXPECT_EQ(dash.Offset, c.offset);
        EXPECT_EQ(dash.Lengths, c.lengths);
    }
    // Deep nesting is refused by the one parser both share.
    std::wstring deep(DK_ARRAY::kMaxDepth + 1, L'[');
    deep = L"[1 " + deep + std::wstring(DK_ARRAY::kMaxDepth + 2, L']');
    __XPL_DASH dash;
    EXPECT_EQ(__XPL_DASH::Parse(deep.c_str(), &dash), nullptr);
}

}  // namespace
