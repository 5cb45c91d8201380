// The value forms annotations share: each reader over a table of the forms
// a file can hold, the writers, and PDF text strings in both directions.
#include "AnnotationTestSupport.h"

#include "foundation/UnicodeString.h"
#include "pdf/annotations/DLAnnotationValues.h"
#include "pdf/parser/OLDict.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using annottest::Value;

// Both outputs start with a value no case expects, 9 for the colour and 7 for the dash, so a
// reader that returned without setting them fails here instead of passing by luck.
TEST(AnnotationValues, ColoursAndDashPatterns)
{
    CPDFParser parser;
    // Components are clamped to 0..1, so 0.5 1.5 -1 reads as 0.5, 1, 0. Arrays of 1, 3 or 4
    // numbers give a colour; 2 or 5 numbers, a string among them or a value that is no array give
    // an empty one.
    const struct {
        const char* text;
        std::vector<double> color;
    } colours[] = {
        {"[0.5 1.5 -1]", {0.5, 1, 0}}, {"[1 0]", {}},        {"[]", {}},
        {"[0.25]", {0.25}},            {"[0 1 (x)]", {}},    {"[0 0 0 1]", {0, 0, 0, 1}},
        {"[1 2 3 4 5]", {}},           {"/DeviceRGB", {}},
    };
    for (const auto& c : colours) {
        std::vector<double> color = {9};
        DLReadColorArray(Value(parser, c.text), &color);
        EXPECT_EQ(color, c.color) << c.text;
    }
    // No value and an empty vector are different answers: [] reads as a pattern that is present
    // but empty, while a negative length, a name among the lengths or a bare number gives no
    // pattern at all.
    const struct {
        const char* text;
        DLDash dash;
    } dashes[] = {
        {"[3 -1]", std::nullopt}, {"[]", std::vector<double>{}}, {"[3 2.5]", std::vector<double>{3, 2.5}},
        {"[3 /x]", std::nullopt}, {"4", std::nullopt},
    };
    for (const auto& d : dashes) {
        DLDash dash = std::vector<double>{7};
        DLReadDashArray(Value(parser, d.text), &dash);
        EXPECT_EQ(dash, d.dash) << d.text;
    }
}

TEST(AnnotationValues, BorderStyleEffectAndLineEndings)
{
    CPDFParser parser;
    // S decides what happens to the dash: /D with a D array replaces it, while /S or a missing S
    // drops it. A W that is a string does not count as a width, so the result is 1.
    const struct {
        const char* text;
        double width;
        DLDash dash;
    } styles[] = {
        {"<< /W 3 /S /D /D [2 1] >>", 3, std::vector<double>{2, 1}},
        {"<< /W 2 /S /S >>", 2, std::nullopt},
        // S /D without a D array keeps the dash as it was.
        {"<< /S /D >>", 1, std::vector<double>{5}},
        {"<< /W (wide) >>", 1, std::nullopt},
    };
    for (const auto& s : styles) {
        // These are the values before the read. The third style has neither W nor D, so it must
        // come out with exactly this width and this dash.
        double width = 1;
        DLDash dash = std::vector<double>{5};
        DLReadBorderStyle(Value(parser, s.text), &width, &dash);
        EXPECT_EQ(width, s.width) << s.text;
        EXPECT_EQ(dash, s.dash) << s.text;
    }

    const struct {
        const char* text;
        double before;
        uint8_t style;
        double intensity;
    } effects[] = {
        {"<< /S /C /I 5 >>", 0, kDLBorderEffectCloudy, 2},
        {"<< >>", 3, kDLBorderEffectNone, 2},
        {"<< /S /X /I -1 >>", 1, kDLBorderEffectNone, 0},
        {"<< /S /C /I 1.5 >>", 0, kDLBorderEffectCloudy, 1.5},
    };
    for (const auto& e : effects) {
        uint8_t style = 7;
        double intensity = e.before;
        DLReadBorderEffect(Value(parser, e.text), &style, &intensity);
        EXPECT_EQ(style, e.style) << e.text;
        EXPECT_EQ(intensity, e.intensity) << e.text;
    }

    // Endings come only from an array of exactly two. Within it each side is read on its own, so
    // an unknown name or a string turns into None without spoiling the other side; a single name
    // or three names make both sides None.
    const struct {
        const char* text;
        int32_t start;
        int32_t end;
    } endings[] = {
        {"[/OpenArrow /Foo]", kDLEndingOpenArrow, kDLEndingNone},
        {"/Square", kDLEndingNone, kDLEndingNone},
        {"[/Square /Circle /Butt]", kDLEndingNone, kDLEndingNone},
        {"[/Slash /ROpenArrow]", kDLEndingSlash, kDLEndingROpenArrow},
        {"[(Square) /RClosedArrow]", kDLEndingNone, kDLEndingRClosedArrow},
    };
    for (const auto& e : endings) {
        int32_t start = 5, end = 5;
        DLReadLineEndings(Value(parser, e.text), &start, &end);
        EXPECT_EQ(start, e.start) << e.text;
        EXPECT_EQ(end, e.end) << e.text;
    }
}

TEST(AnnotationValues, QuadPointsAndCallouts)
{
    CPDFParser parser;
    // Quads are read whatever the rectangle says: a second quad half a unit
    // outside the highlighted words is kept.
    std::vector<DLQuad> quads;
    // Sixteen numbers make two quads, taken eight at a time in file order with no sorting of the
    // corners.
    DLReadQuadPoints(Value(parser, "[10 20 30 20 10 10 30 10  10 20.5 30 20.5 10 9.5 30 9.5]"), &quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1], (DLQuad{10, 20.5, 30, 20.5, 10, 9.5, 30, 9.5}));
    for (const char* broken : {"[1 2 3 4 5 6 7]", "[1 2 3 4 5 6 7 /x]", "(quads)"}) {
        // One quad is put in first, so the check shows that broken input clears the list instead
        // of leaving old quads behind.
        quads.assign(1, DLQuad{});
        DLReadQuadPoints(Value(parser, broken), &quads);
        EXPECT_TRUE(quads.empty()) << broken;
    }
    DLReadQuadPoints(Value(parser, "[]"), &quads);
    EXPECT_TRUE(quads.empty());

    // The element count is judged before the elements: with a wrong count the old point stays,
    // with 4 numbers the points become (1, 2) and (3, 4), and with 6 elements of which one is a
    // name the list is emptied.
    std::vector<DPKPos> points = {DPKPos{1, 1}};
    DLReadCallout(Value(parser, "[1 2 3 4 5]"), &points);
    ASSERT_EQ(points.size(), 1u);  // 5 elements: unchanged
    DLReadCallout(Value(parser, "[1 2 3 4]"), &points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 3);
    DLReadCallout(Value(parser, "[1 2 3 4 5 /x]"), &points);
    EXPECT_TRUE(points.empty());
}

TEST(AnnotationValues, WritersKeepOrRemoveTheirKeys)
{
    CPDFParser parser;
    CDPKObjectHandle dict = Value(parser, "<< /LE [/Square /Square] /BE << /S /C >> /C [1 0 0] /QuadPoints [1] >>");
    // This points into the object that dict holds, so what the writers change through it shows up
    // in the text of dict.
    COLDict* entries = pdftest::Dict(dict);
    // Neither call may change the dictionary: two components are no colour, and an empty list of
    // quads does not remove the QuadPoints already there.
    DLWriteColorArray(&parser, entries, {0.5, 0.5}, kDLColorKeyC);
    DLWriteQuadPoints(&parser, entries, {});
    EXPECT_EQ(pdftest::TextOf(dict), "<</BE <</S /C \r>>\r/C [ 1 0 0 ] /LE [ /Square /Square ] /QuadPoints [ 1 ] \r>>\r");

    // An unknown ending code is written as None, so LE keeps two names.
    DLWriteLineEndings(&parser, entries, kDLEndingOpenArrow, 42);
    DLWriteBorderEffect(&parser, entries, kDLBorderEffectCloudy, 1.5);
    DLWriteColorArray(&parser, entries, {0.25}, kDLColorKeyIC);
    DLWriteQuadPoints(&parser, entries, {DLQuad{1, 2, 3, 4, 5, 6, 7, 8}});
    // Keys come out in sorted order whatever order they were added in, so IC lands between C and
    // LE. Numbers parsed as integers keep their form, while those the writers add have six
    // decimals.
    EXPECT_EQ(pdftest::TextOf(dict),
              "<</BE <</I 1.500000 /S /C \r>>\r/C [ 1 0 0 ] /IC [ 0.250000 ] /LE [ /OpenArrow /None ] "
              "/QuadPoints [ 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 ] \r>>\r");
    // Here None does remove a key: LE goes when both ends are None, BE when the effect is None.
    DLWriteLineEndings(&parser, entries, kDLEndingNone, kDLEndingNone);
    DLWriteBorderEffect(&parser, entries, kDLBorderEffectNone, 1);
    EXPECT_FALSE(entries->Get("LE").HasValue());
    EXPECT_FALSE(entries->Get("BE").HasValue());
}

TEST(AnnotationValues, TextStringsBothWays)
{
    // The lengths are given because the bytes contain zeros, which would end a plain literal
    // early. In the third case the pair D83D DE00 joins into U+1F600, expected as a single
    // wchar_t.
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {std::string("\xFE\xFF\x00" "A\x4E\x2D", 6), L"A\u4E2D"},
        // A byte-order mark of little-endian UTF-16 reads little-endian.
        {std::string("\xFF\xFE" "A\x00\x2D\x4E", 6), L"A\u4E2D"},
        {std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), std::wstring(1, wchar_t(0x1F600))},
        // A byte the document encoding lacks makes the whole text GBK.
        {"\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
    };
    for (const auto& c : cases) {
        DLText text;
        DLReadTextString(&text, reinterpret_cast<const uint8_t*>(c.bytes.data()), int32_t(c.bytes.size()));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
    // Zero bytes must clear the old text to no value, not to an empty string.
    DLText none = std::wstring(L"x");
    DLReadTextString(&none, reinterpret_cast<const uint8_t*>(""), 0);
    EXPECT_FALSE(none.has_value());

    // Characters beyond U+FFFF are written as surrogate pairs.
    EXPECT_EQ(DLEncodeTextString(std::wstring(L"A") + wchar_t(0x1F600)), std::string("\xFE\xFF\x00" "A\xD8\x3D\xDE\x00", 8));
    DLText round;
    // One character below U+FFFF and one above it, so the way back has to tell a plain unit from a
    // surrogate pair within the same text.
    const std::string written = DLEncodeTextString(L"\u4E2D" + std::wstring(1, wchar_t(0x20000)));
    DLReadTextString(&round, reinterpret_cast<const uint8_t*>(written.data()), int32_t(written.size()));
    EXPECT_EQ(*round, L"\u4E2D" + std::wstring(1, wchar_t(0x20000)));
}

}  // namespace
