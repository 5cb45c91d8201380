// The text forms of the format's value types, with the example inputs that
// the format's readers must keep accepting exactly as they do (including
// their lenient number rules and clock-time quirks).
#include "TestModel.h"

#include "drux/schema/DataWriters.h"
#include "drux/schema/ValueTypes.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using namespace schematest;

namespace {

constexpr int OK = kXPLOK;
constexpr int REFUSED = kXPLFailure;
constexpr int WRONG_TYPE = kXPLBadArgument;

template <typename T>
int Convert(T* target, const wchar_t* text)
{
    return XPLConvertText(target, TextValue(text));
}

TEST(ValueTypes, Integers)
{
    struct Case {
        const wchar_t* text;
        int expected;
    };
    const Case cases[] = {{L"  -42abc", -42}, {L"+7", 7},          {L"- 5", 0},
                          {L"abc", 0},        {L"4294967297", 1}, {L"\t12", 12},
                          {L"", 0},           {L"2147483648", INT32_MIN}};
    for (const Case& c : cases) {
        int number = 99;
        long wide = 99;
        EXPECT_EQ(Convert(&number, c.text), OK);
        EXPECT_EQ(Convert(&wide, c.text), OK);
        EXPECT_EQ(number, c.expected) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(wide, c.expected) << "long holds the same 32-bit value";
    }
    int number = 0;
    EXPECT_EQ(XPLConvertText(&number, IntValue(-9)), OK);
    EXPECT_EQ(number, -9);
    EXPECT_EQ(XPLConvertText(&number, DoubleValue(2.0)), WRONG_TYPE);
    EXPECT_EQ(XPLConvertText(&number, BoolValue(true)), WRONG_TYPE);
    EXPECT_EQ(number, -9);
}

TEST(ValueTypes, UnsignedIntegers)
{
    struct Case {
        const wchar_t* text;
        unsigned int expected;
    };
    const Case cases[] = {{L"010", 8}, {L"0x10", 16}, {L"0x1F", 31}, {L"-3", 0},
                          {L" 25", 25}, {L"4294967297", 1}, {L"x", 0}};
    for (const Case& c : cases) {
        unsigned int number = 99;
        EXPECT_EQ(Convert(&number, c.text), OK);
        EXPECT_EQ(number, c.expected) << testing::PrintToString(std::wstring(c.text));
    }
    unsigned int number = 5;
    EXPECT_EQ(XPLConvertText(&number, IntValue(-3)), OK);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(XPLConvertText(&number, IntValue(70)), OK);
    EXPECT_EQ(number, 70u);
    EXPECT_EQ(XPLConvertText(&number, DoubleValue(1)), WRONG_TYPE);
}

TEST(ValueTypes, Reals)
{
    struct Case {
        const wchar_t* text;
        double expected;
    };
    const Case cases[] = {{L"1.5e3", 1500}, {L"-.5", -0.5}, {L"2E-2", 0.02},
                          {L"12,5", 12},    {L"", 0},       {L"0x10", 0},
                          {L"inf", 0},      {L"1e", 1},     {L" \t3", 3}};
    for (const Case& c : cases) {
        double number = 99;
        EXPECT_EQ(Convert(&number, c.text), OK);
        EXPECT_DOUBLE_EQ(number, c.expected) << testing::PrintToString(std::wstring(c.text));
    }
    double big = 0;
    EXPECT_EQ(Convert(&big, L"1e999"), OK);
    EXPECT_DOUBLE_EQ(big, 1e308) << "the exponent is limited to 308";

    double number = 0;
    EXPECT_EQ(XPLConvertText(&number, IntValue(-4)), OK);
    EXPECT_EQ(number, -4.0);
    EXPECT_EQ(XPLConvertText(&number, DoubleValue(0.25)), OK);
    EXPECT_EQ(number, 0.25);
    EXPECT_EQ(XPLConvertText(&number, BoolValue(true)), WRONG_TYPE);

    float narrow = 0;
    EXPECT_EQ(Convert(&narrow, L"0.1"), OK);
    EXPECT_EQ(narrow, 0.1f);
    EXPECT_EQ(XPLConvertText(&narrow, DoubleValue(1e300)), OK);
    EXPECT_TRUE(std::isinf(narrow));
    EXPECT_EQ(Convert(&narrow, L"-1e300"), OK);
    EXPECT_TRUE(std::isinf(narrow) && narrow < 0);
    EXPECT_EQ(XPLConvertText(&narrow, IntValue(3)), OK);
    EXPECT_EQ(narrow, 3.0f);
}

TEST(ValueTypes, Flags)
{
    struct Case {
        const wchar_t* text;
        bool expected;
    };
    const Case cases[] = {{L"true", true}, {L"True", true}, {L"TRUE", true}, {L" t", true},
                          {L"\n\tT", true}, {L"1", false},  {L"yes", false}, {L"false", false},
                          {L"", false}};
    for (const Case& c : cases) {
        bool flag = !c.expected;
        EXPECT_EQ(Convert(&flag, c.text), OK);
        EXPECT_EQ(flag, c.expected) << testing::PrintToString(std::wstring(c.text));
    }
    bool flag = false;
    EXPECT_EQ(XPLConvertText(&flag, IntValue(2)), OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(XPLConvertText(&flag, IntValue(0)), OK);
    EXPECT_FALSE(flag);
    EXPECT_EQ(XPLConvertText(&flag, BoolValue(true)), OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(XPLConvertText(&flag, DoubleValue(1)), WRONG_TYPE);
}

TEST(ValueTypes, Strings)
{
    CUnicodeString text(L"old");
    EXPECT_EQ(Convert(&text, L" a b "), OK);
    EXPECT_EQ(text, L" a b ");
    EXPECT_EQ(Convert(&text, nullptr), OK);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(XPLConvertText(&text, IntValue(1)), WRONG_TYPE);
}

TEST(ValueTypes, ListsOfUnitIDs)
{
    struct Case {
        const wchar_t* text;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {L"[1 2 3]", {1, 2, 3}},
        {L"1 2 3", {1, 2, 3}},
        {L"[[5", {5}},
        {L"[", {}},
        {L"", {}},
        {L"[12] x -4", {12, 0, -4}},
        // A closing bracket standing alone ends the list; it is no ID 0.
        {L"[1 2 ]", {1, 2}},
        {L"[]", {}},
        {L"[4294967297]", {1}},
        {L"\t7\r\n8", {7, 8}},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> list = {42};
        EXPECT_EQ(Convert(&list, c.text), OK);
        EXPECT_EQ(list, c.expected) << testing::PrintToString(std::wstring(c.text));
    }
    // Text replaces the list, integers append to it.
    std::vector<int64_t> list;
    EXPECT_EQ(Convert(&list, L"[1 2]"), OK);
    EXPECT_EQ(XPLConvertText(&list, IntValue(-3)), OK);
    EXPECT_EQ(list, (std::vector<int64_t>{1, 2, -3}));
    EXPECT_EQ(Convert(&list, L"9"), OK);
    EXPECT_EQ(list, std::vector<int64_t>{9});
    EXPECT_EQ(XPLConvertText(&list, DoubleValue(1)), REFUSED);
    EXPECT_EQ(XPLConvertText(&list, BoolValue(true)), REFUSED);

    // The form held through a pointer that is made on first use.
    std::vector<int64_t>* blocks = nullptr;
    EXPECT_EQ(XPLConvertIDListPointer(&blocks, IntValue(1)), WRONG_TYPE);
    EXPECT_EQ(blocks, nullptr);
    EXPECT_EQ(XPLConvertIDListPointer(&blocks, TextValue(L"[12 15 17]")), OK);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(*blocks, (std::vector<int64_t>{12, 15, 17}));
    std::vector<int64_t>* same = blocks;
    EXPECT_EQ(XPLConvertIDListPointer(&blocks, TextValue(L"3")), OK);
    EXPECT_EQ(blocks, same);
    EXPECT_EQ(*blocks, std::vector<int64_t>{3});
    delete blocks;
}

TEST(ValueTypes, Positions)
{
    __DK_POS pos = {1, 2};
    EXPECT_EQ(Convert(&pos, L"10 20"), OK);
    EXPECT_EQ(pos.x, 10);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(Convert(&pos, L"10 20 30"), OK);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(Convert(&pos, L"2.5px 3"), OK);
    EXPECT_EQ(pos.x, 2.5);

    for (const wchar_t* text : {L"10", L"10 "}) {
        __DK_POS one = {1, 2};
        EXPECT_EQ(Convert(&one, text), REFUSED);
        EXPECT_EQ(one.x, 10) << "x is stored before y is known";
        EXPECT_EQ(one.y, 2);
    }
    for (const wchar_t* text : {L"", L"  \t", static_cast<const wchar_t*>(nullptr)}) {
        __DK_POS blank = {1, 2};
        EXPECT_EQ(Convert(&blank, text), REFUSED);
        EXPECT_EQ(blank.x, 1);
        EXPECT_EQ(blank.y, 2);
    }
    EXPECT_EQ(XPLConvertText(&pos, IntValue(1)), WRONG_TYPE);
}

TEST(ValueTypes, Boxes)
{
    __DK_BOX box = {};
    EXPECT_EQ(Convert(&box, L"10 20 100 50"), OK);
    EXPECT_EQ(box.x0, 10);
    EXPECT_EQ(box.y0, 20);
    EXPECT_EQ(box.x1, 110);
    EXPECT_EQ(box.y1, 70);
    EXPECT_EQ(Convert(&box, L"10 20 -5 -5"), OK);
    EXPECT_EQ(box.x1, 5);
    EXPECT_EQ(box.y1, 15);
    EXPECT_EQ(Convert(&box, L"[1 2 3 4"), OK);
    EXPECT_EQ(box.x0, 0) << "a bracket is not part of the form";

    const __DK_BOX before = box;
    for (const wchar_t* text : {L"10 20 100", L"10 20 100 ", L""}) {
        EXPECT_EQ(Convert(&box, text), REFUSED);
        EXPECT_EQ(box.x0, before.x0);
        EXPECT_EQ(box.y1, before.y1);
    }
}

TEST(ValueTypes, Matrices)
{
    __DK_MATRIX matrix = {};
    EXPECT_EQ(Convert(&matrix, L"[1 0 0 1 10 20]"), OK);
    const __DK_MATRIX bracketed = matrix;
    EXPECT_EQ(matrix.a, 1.0f);
    EXPECT_EQ(matrix.f, 20.0f);
    EXPECT_EQ(Convert(&matrix, L"1 0 0 1 10 20"), OK);
    EXPECT_EQ(std::memcmp(&matrix, &bracketed, sizeof matrix), 0);
    EXPECT_EQ(Convert(&matrix, L"[[2 0 0 2 0 0"), OK);
    EXPECT_EQ(matrix.a, 2.0f);
    EXPECT_EQ(Convert(&matrix, L"[1 0 0 1 10]"), REFUSED);
    EXPECT_EQ(Convert(&matrix, L"[[["), REFUSED);
    EXPECT_EQ(matrix.a, 2.0f);
}

struct ColorCase {
    const wchar_t* text;
    int32_t kind;
    uint8_t red, green, blue, alpha;
};

TEST(ValueTypes, Colours)
{
    const ColorCase cases[] = {
        {L"[R #FF 0 #80]", 2, 255, 0, 128, 255},
        {L"[G #FF]", 1, 255, 255, 255, 255},
        {L"[AR #80 #FF #00 #00]", 3, 255, 0, 0, 128},
        {L"[C 0 0 0 1]", 5, 0, 0, 0, 255},
        {L"[SC 1 0 0]", 4, 255, 0, 0, 255},
        {L"[AC 0.5 0 0 0 0]", 6, 255, 255, 255, 127},
        {L"[R 255]", 2, 255, 0, 0, 255},
        {L"[R  255 0 0]", 2, 0, 255, 0, 255},  // two spaces make an empty field
        {L"R 1 2 3", 2, 1, 2, 3, 255},
        {L"[R #1234 0 0]", 2, 18, 0, 0, 255},
    };
    for (const ColorCase& c : cases) {
        __DK_COLOR color;
        ASSERT_EQ(Convert(&color, c.text), OK) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(color.kind, c.kind) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(color.bits, 8);
        EXPECT_EQ(color.Red(), c.red) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(color.Green(), c.green) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(color.Blue(), c.blue) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(color.Alpha(), c.alpha) << testing::PrintToString(std::wstring(c.text));
    }
    // An unknown kind letter reports success and changes nothing; a text
    // shorter than three characters is refused.
    for (const wchar_t* text : {L"[X 1 2]", L"[r 1 2 3]", L"R", L"[]"}) {
        __DK_COLOR color;
        ASSERT_EQ(Convert(&color, L"[G #80]"), OK);
        const int expected = std::wcslen(text) < 3 ? REFUSED : OK;
        EXPECT_EQ(Convert(&color, text), expected) << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(color.kind, 1);
        EXPECT_EQ(color.Red(), 0x80);
    }
    __DK_COLOR color;
    EXPECT_EQ(XPLConvertText(&color, IntValue(1)), WRONG_TYPE);
}

// The bracketed-list reader itself is tested with the foundation's text
// forms; here only the conversion of a text value into it.
TEST(ValueTypes, BracketedLists)
{
    DK_ARRAY array;
    array.items = {5};
    ASSERT_EQ(Convert(&array, L"[a [b c] []]"), OK);
    EXPECT_TRUE(array.items.empty());
    ASSERT_EQ(array.list.size(), 3u);
    EXPECT_EQ(array.kind, DK_ARRAY::kList);
    EXPECT_EQ(array.list[1].list.size(), 2u);
    EXPECT_EQ(Convert(&array, L"[a b"), REFUSED);
    EXPECT_EQ(XPLConvertText(&array, IntValue(1)), WRONG_TYPE);
}

TEST(ValueTypes, DashPatterns)
{
    struct Case {
        const wchar_t* text;
        int expected;
        double offset;
        std::vector<double> lengths;
    };
    const Case cases[] = {
        {L"[]", OK, 0, {}},
        {L"[3 2]", OK, 0, {3, 2}},
        {L"[1 [3 2]]", OK, 1, {3, 2}},
        {L"[1.5 [3 2] 9]", OK, 1.5, {3, 2}},
        {L"[1 [3]]", OK, 1, {}},
        {L"[3 2 1 4]", OK, 0, {3, 2, 1, 4}},
        {L"[3]", REFUSED, 0, {}},
        {L"[[3 2] 1]", REFUSED, 0, {}},
        {L"[1 []]", REFUSED, 0, {}},
        {L"[3 -2]", REFUSED, 0, {}},
        {L"[3 2 [1]]", REFUSED, 0, {}},
    };
    for (const Case& c : cases) {
        __XPL_DASH dash;
        dash.Offset = 7;
        dash.Lengths = {9, 9};
        EXPECT_EQ(Convert(&dash, c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(dash.Offset, c.offset) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(dash.Lengths, c.lengths) << testing::PrintToString(std::wstring(c.text));
    }
    // A wrong bracket form leaves the dash as it was.
    __XPL_DASH dash;
    dash.Offset = 7;
    dash.Lengths = {9, 9};
    EXPECT_EQ(Convert(&dash, L"3 2"), REFUSED);
    EXPECT_EQ(dash.Offset, 7);
    EXPECT_EQ(dash.Count(), 2);
    EXPECT_EQ(CXPLDashPattern::Parse(L"[[1 2]", &dash), nullptr);
    EXPECT_EQ(dash.Count(), 2);
}

TEST(ValueTypes, ClockTimes)
{
    struct Case {
        const wchar_t* text;
        double value;
    };
    const Case cases[] = {
        {L"500ms", 500},       {L"2s", 2000},       {L"2", 2000},        {L"2.5", 2500},
        {L"1.5ms", 1.5},       {L"500 ms", 500000}, {L"500ms ", 500000}, {L"-5ms", -5000},
        {L" .5ms", 500},       {L"+5ms", 5000},     {L"  250ms", 250},   {L"5..5ms", 5},
        {L"x5", 0},            {L"5msec", 5000},
    };
    for (const Case& c : cases) {
        DK_CLOCKTIME time = {1, true};
        ASSERT_EQ(Convert(&time, c.text), OK) << testing::PrintToString(std::wstring(c.text));
        EXPECT_DOUBLE_EQ(time.value, c.value) << testing::PrintToString(std::wstring(c.text));
        EXPECT_FALSE(time.indefinite);
    }
    for (const wchar_t* text : {L"indefinite", L"  indefinite"}) {
        DK_CLOCKTIME time = {1, false};
        EXPECT_EQ(Convert(&time, text), OK);
        EXPECT_EQ(time.value, 0);
        EXPECT_TRUE(time.indefinite);
    }
    for (const wchar_t* text : {L"Indefinite", L"indefinite ", L"", L"  ", L"never",
                                static_cast<const wchar_t*>(nullptr)}) {
        DK_CLOCKTIME time = {3, false};
        EXPECT_EQ(Convert(&time, text), REFUSED) << testing::PrintToString(std::wstring(text ? text : L"(null)"));
        EXPECT_EQ(time.value, 3);
    }
    DK_CLOCKTIME time = {};
    EXPECT_EQ(XPLConvertText(&time, IntValue(5)), WRONG_TYPE);
}

TEST(ValueTypes, RepeatCounts)
{
    DK_REPEATCOUNT count = {0, true};
    EXPECT_EQ(Convert(&count, L"3"), OK);
    EXPECT_EQ(count.count, 3);
    EXPECT_FALSE(count.indefinite);
    EXPECT_EQ(Convert(&count, L"2.5"), OK);
    EXPECT_EQ(count.count, 2.5);
    EXPECT_EQ(Convert(&count, L"x5"), OK);
    EXPECT_EQ(count.count, 0);
    EXPECT_EQ(Convert(&count, L" indefinite"), OK);
    EXPECT_TRUE(count.indefinite);
    count = {4, false};
    EXPECT_EQ(Convert(&count, L"never"), REFUSED);
    EXPECT_EQ(Convert(&count, L""), REFUSED);
    EXPECT_EQ(count.count, 4);
    EXPECT_EQ(XPLConvertText(&count, IntValue(5)), WRONG_TYPE);
}

TEST(ValueTypes, MinMaxOperators)
{
    __XEK_MINMAXOP op;
    EXPECT_EQ(Convert(&op, L"5"), OK);
    EXPECT_EQ(op.First, 5);
    EXPECT_EQ(op.HasSecond, 0);
    EXPECT_EQ(Convert(&op, L"5 "), OK);
    EXPECT_EQ(op.HasSecond, 0);
    EXPECT_EQ(Convert(&op, L" 5\t10 20"), OK);
    EXPECT_EQ(op.First, 5);
    EXPECT_EQ(op.Second, 10);
    EXPECT_EQ(op.HasSecond, 1);
    // The flag is only ever set.
    EXPECT_EQ(Convert(&op, L"7"), OK);
    EXPECT_EQ(op.First, 7);
    EXPECT_EQ(op.HasSecond, 1);
    for (const wchar_t* text : {L"", L" \r\n"}) {
        EXPECT_EQ(Convert(&op, text), REFUSED);
        EXPECT_EQ(op.First, 7);
    }
    EXPECT_EQ(XPLConvertText(&op, DoubleValue(1)), WRONG_TYPE);
}

TEST(ValueTypes, FormatVersions)
{
    struct Case {
        const wchar_t* text;
        int expected;
        int32_t word;
    };
    const Case cases[] = {
        {L"1.0", OK, 256},      {L"1.1", OK, 257},     {L"2.10", OK, 522},
        {L"1.0 beta", OK, 256}, {L"1.2.3", OK, 258},   {L"255.255", OK, 0xFFFF},
        {L"0.0", OK, 0},        {L"1", REFUSED, 0},    {L"1.", REFUSED, 0},
        {L".1", REFUSED, 0},    {L" 1.0", REFUSED, 0}, {L"1.256", REFUSED, 0},
        {L"256.0", REFUSED, 0}, {L"", REFUSED, 0},     {L"99999999999999999999.1", REFUSED, 0},
    };
    for (const Case& c : cases) {
        DRUX_VERSION version = static_cast<DRUX_VERSION>(7);
        EXPECT_EQ(Convert(&version, c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(version, c.word) << testing::PrintToString(std::wstring(c.text));
    }
    DRUX_VERSION version = static_cast<DRUX_VERSION>(7);
    EXPECT_EQ(XPLConvertText(&version, IntValue(256)), WRONG_TYPE);
    EXPECT_EQ(version, 0) << "the target is cleared first";
    version = static_cast<DRUX_VERSION>(7);
    EXPECT_EQ(Convert(&version, nullptr), WRONG_TYPE);
    EXPECT_EQ(version, 0);
}

TEST(ValueTypes, AnsiStrings)
{
    EXPECT_EQ(XPLNewAnsiString(L""), nullptr);
    EXPECT_EQ(XPLNewAnsiString(nullptr), nullptr);
    char* bytes = XPLNewAnsiString(L"M 1\u0141");
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes, "M 1\x41");
    delete[] bytes;
}

TEST(ValueTypes, WritersRefuseANullTarget)
{
    CXPLTextDataWriter<int> ints;
    CXPLTextDataWriter<__DK_COLOR> colours;
    const XMLSAXValue text = TextValue(L"1");
    EXPECT_EQ(ints.Write(nullptr, &text), WRONG_TYPE);
    EXPECT_EQ(colours.Write(nullptr, &text), WRONG_TYPE);
    int number = 0;
    EXPECT_EQ(ints.Write(&number, &text), OK);
    EXPECT_EQ(number, 1);
}

}  // namespace
