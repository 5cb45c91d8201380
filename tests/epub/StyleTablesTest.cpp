// The kit-wide style tables and the colour and length readers.
#include <gtest/gtest.h>

#include <string>

#include "EpubTestSupport.h"
#include "epub/css/KitStyles.h"
#include "epub/css/StyleValueReaders.h"

namespace {

// Builds the kit's style tables for each test, checks values read or looked up through them, and
// frees them afterwards. The tables are kit-wide state: the fixture holds only a borrowed pointer,
// which is good between SetUp and TearDown. Colours and CSS lengths are read with the tables at
// hand, while HTML lengths are read from the text alone. Tests are mostly lists of cases run in a
// loop, with the failing text in the message.
class StyleTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables must be built before the pointer to them is fetched. A fatal failure here
        // also keeps the test body from running, so no test uses a null pointer.
        ASSERT_TRUE(InitStyleTables());
        tables = GetStyleTables();
    }
    void TearDown() override { FreeStyleTables(); }

    bool Color(const std::wstring& text, EKColor& color) const
    {
        // The reader takes a pair of pointers, the first character and one past the last, so the
        // text's length comes from the range and not from a terminating zero.
        return ParseColor(*tables, color, {text.data(), text.data() + text.size()});
    }

    int32_t Wide(const EKWideTable& table, const std::wstring& name) const
    {
        // -100 marks a miss: Find's result is dropped, and a failed lookup is expected to leave
        // the value as it was. An entry whose id was -100 could not be told from a miss.
        int32_t value = -100;
        EKStyleTables::Find(table, {name.data(), name.data() + name.size()}, &value);
        return value;
    }

    const EKStyleTables* tables = nullptr;
};

}  // namespace

TEST_F(StyleTables, ColourValues)
{
    // Short hex digits are doubled, so #F0a gives FF, 00, AA, or 255, 0, 170. Percentages are cut,
    // not rounded: 50% of 255 is 127.5 and gives 127. In rgb(1%,2,3) the red is 1, not the 2 that
    // 1% of 255 would give.
    struct Case {
        const wchar_t* text;
        bool isColor;
        int red, green, blue;
    } cases[] = {
        {L"red", true, 255, 0, 0},
        {L"ReD", true, 255, 0, 0},
        {L"RED", true, 255, 0, 0},
        {L"gray", true, 128, 128, 128},
        {L"lightgrey", true, 211, 211, 211},
        {L"#F0a", true, 255, 0, 170},
        {L"#00ff7F", true, 0, 255, 127},
        {L"rgb(255, 0, 0)", true, 255, 0, 0},
        {L"rgb(100%, 50%, 0%)", true, 255, 127, 0},
        {L"rgb(1%,2,3)", true, 1, 2, 3},
        {L"rgb(1,2,3]", true, 1, 2, 3},
        {L"#ff000", false, 0, 0, 0},
        {L"#ggg", false, 0, 0, 0},
        {L"rgb(256,0,0)", false, 0, 0, 0},
        {L"rgb(101%,0,0)", false, 0, 0, 0},
        {L"rgba(255,0,0,1)", false, 0, 0, 0},
        {L"rgb(1,2)", false, 0, 0, 0},
        {L"rgb( 255,0,0)", false, 0, 0, 0},
        {L"RGB(1,2,3)", false, 0, 0, 0},
        {L"rgb(1,2,3,4)", false, 0, 0, 0},
        {L"rgb(-1,2,3)", false, 0, 0, 0},
        // Names the table leaves out.
        {L"grey", false, 0, 0, 0},
        {L"darkgrey", false, 0, 0, 0},
        {L"lightgray", false, 0, 0, 0},
        {L"yellowgreen", false, 0, 0, 0},
        {L"transparent", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each starts from a set colour: a value that is no colour unsets it.
        EKColor color{kEKColorRGB, 255, 0, 0, 255};
        EXPECT_EQ(c.isColor, Color(c.text, color)) << epubtest::Utf8(std::wstring(c.text));
        if (c.isColor) {
            EXPECT_EQ(kEKColorRGB, color.kind);
            EXPECT_EQ(255, color.alpha);
            EXPECT_EQ(c.red, color.red);
            EXPECT_EQ(c.green, color.green);
            EXPECT_EQ(c.blue, color.blue);
        } else {
            EXPECT_EQ(kEKColorUnset, color.kind);
        }
    }
    // An empty value is no colour and changes nothing.
    EKColor color{kEKColorRGB, 255, 0, 0, 255};
    // An empty range also returns false, but unlike the bad values above it leaves the kind at RGB
    // instead of unsetting it.
    EXPECT_FALSE(Color(L"", color));
    EXPECT_EQ(kEKColorRGB, color.kind);
    EXPECT_EQ(136u, tables->colors.size());
}

TEST_F(StyleTables, VocabularyLookups)
{
    int32_t id = 0;
    EXPECT_TRUE(EKStyleTables::Find(tables->elements, L"DIV", &id));
    EXPECT_EQ(27, id);
    EXPECT_TRUE(EKStyleTables::Find(tables->elements, L"rbc", &id));
    EXPECT_EQ(115, id);
    EXPECT_TRUE(EKStyleTables::Find(tables->elements, L"nav", &id));
    EXPECT_EQ(126, id);
    // Names with a colon are found in wideElements and not in elements, so the same spelling
    // misses here and gives 2 below.
    EXPECT_FALSE(EKStyleTables::Find(tables->elements, L"a:link", &id));
    EXPECT_FALSE(EKStyleTables::Find(tables->elements, nullptr, &id));
    EXPECT_EQ(2, Wide(tables->wideElements, L"A:Link"));
    EXPECT_EQ(109, Wide(tables->wideElements, L"svg:svg"));
    EXPECT_EQ(5, Wide(tables->display, L"list-item"));
    EXPECT_EQ(-100, Wide(tables->position, L"none"));
    // The relative weights have fixed ids, 900 and 200, which do not depend on an inherited
    // weight.
    EXPECT_EQ(900, Wide(tables->fontWeight, L"bolder"));
    EXPECT_EQ(200, Wide(tables->fontWeight, L"lighter"));
    EXPECT_EQ(kEKUnitPercent, Wide(tables->units, L"%"));
    EXPECT_EQ(kEKPropColor, Wide(tables->properties, L"COLOR"));
    EXPECT_EQ(kEKPropSrc, Wide(tables->properties, L"src"));
    EXPECT_EQ(kEKPropRubyAlign, Wide(tables->properties, L"ruby-align"));
    // The table gives this spelling the import rule's id, so a lookup of it must not miss.
    EXPECT_EQ(kEKAtImport, Wide(tables->atRules, L"@important"));
    EXPECT_EQ(10, Wide(tables->listStyleType, L"lower-alpha"));
    // Only ASCII letters fold.
    EXPECT_EQ(-100, Wide(tables->textAlign, L"LEFT\u0130"));
    EXPECT_TRUE(EKStyleTables::Find(tables->charsets, L"Shift_JIS", &id));
    EXPECT_EQ(932, id);
    EXPECT_TRUE(EKStyleTables::Find(tables->shapeAttributes, L"points", &id));
    EXPECT_EQ(14, id);
}

// Only a percent sign changes the unit. Any other ending is ignored, so "2em" gives 2 pixels, and
// text without a number, empty text and null give 0 pixels.
TEST_F(StyleTables, HtmlLengths)
{
    struct Case {
        const wchar_t* text;
        int32_t unit;
        double value;
    } cases[] = {
        {L"50%", kEKUnitPercent, 50}, {L"120", kEKUnitPx, 120}, {L"2em", kEKUnitPx, 2},
        {L"", kEKUnitPx, 0},          {nullptr, kEKUnitPx, 0},  {L" 12.5%", kEKUnitPercent, 12.5},
        {L"wide", kEKUnitPx, 0},
        // Numbers beyond the length bound, infinite ones among them.
        {L"1e30", kEKUnitPx, kEKMaxLength}, {L"1e400%", kEKUnitPercent, kEKMaxLength},
        {L"-1e400", kEKUnitPx, -kEKMaxLength},
    };
    for (const Case& c : cases) {
        EKLength length;
        ParseHtmlLength(c.text, length);
        // A std::wstring must not be built from null, so the null case is named in the message
        // instead.
        EXPECT_EQ(c.unit, length.unit) << (c.text ? epubtest::Utf8(std::wstring(c.text)) : "null");
        EXPECT_DOUBLE_EQ(c.value, length.value);
    }
}

// The bound holds in every unit listed, percentages and bare numbers included, and keeps the sign:
// -1e400pt becomes -kEKMaxLength in points.
TEST_F(StyleTables, CSSLengthsAreReadWithinTheBound)
{
    struct Case {
        const wchar_t* text;
        int32_t unit;
        double value;
    } cases[] = {
        {L"12px", kEKUnitPx, 12},
        {L"-1.5em", kEKUnitEm, -1.5},
        {L"131072px", kEKUnitPx, kEKMaxLength},
        {L"1e30px", kEKUnitPx, kEKMaxLength},
        {L"1e400px", kEKUnitPx, kEKMaxLength},  // beyond a double: infinite
        {L"-1e400pt", kEKUnitPt, -kEKMaxLength},
        {L"1e12%", kEKUnitPercent, kEKMaxLength},
        {L"9e9", kEKUnitNumber, kEKMaxLength},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        EKLength length;
        // A failed read ends the test at once, since the unit and value checked below would mean
        // nothing.
        ASSERT_TRUE(ParseCSSLength(*tables, length, {text.data(), text.data() + text.size()}))
            << epubtest::Utf8(text);
        EXPECT_EQ(c.unit, length.unit) << epubtest::Utf8(text);
        EXPECT_DOUBLE_EQ(c.value, length.value) << epubtest::Utf8(text);
    }
}
