// Colour spaces: what each description creates, the conversions of every
// family, the component limits and nesting bounds, and copies.
#include "ColorTestSupport.h"

#include "support/LiveHeap.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLICCBasedColorSpace.h"
#include "pdf/content/SLIndexedColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using colortest::Book;

// Create returns an object with a count of 0, and Release frees it when the count comes back to 0.
// The deleter therefore takes one reference and gives it up again. A unique_ptr does not call its
// deleter on null, so a refused description needs no special care.
struct Releaser {
    void operator()(CSLColorSpace* space) const
    {
        space->AddRef();
        space->Release();
    }
};
using Space = std::unique_ptr<CSLColorSpace, Releaser>;

Space Make(Book& book, const std::string& text) { return Space(CSLColorSpace::Create(book.Parse(text))); }

// The outputs start at -1, which no expected colour contains, so a component left unwritten fails.
// The quick flag selects the corner formula in the CMYK tests.
void ExpectRGB(const CSLColorSpace& space, std::initializer_list<double> values, double r, double g,
               double b, bool quick = false, double tolerance = 1e-9)
{
    double rgb[3] = {-1, -1, -1};
    space.GetRGB(std::data(values), rgb, quick);
    EXPECT_NEAR(rgb[0], r, tolerance);
    EXPECT_NEAR(rgb[1], g, tolerance);
    EXPECT_NEAR(rgb[2], b, tolerance);
}

TEST(ColorSpace, CreateFromNamesAndArrays)
{
    Book book;
    // Families that need parameters are refused as bare names, and names are case-sensitive. Extra
    // elements are ignored after a device name, as in [/G 5 6], but refused after a Pattern's
    // underlying space. A Pattern reports 0 components even with a space under it.
    const struct {
        const char* text;
        int mode;  // -1: no colour space
        int comps;
    } cases[] = {
        {"null", kSLColorSpaceDeviceGray, 1},
        {"/G", kSLColorSpaceDeviceGray, 1},
        {"/DeviceGray", kSLColorSpaceDeviceGray, 1},
        {"/RGB", kSLColorSpaceDeviceRGB, 3},
        {"/DeviceCMYK", kSLColorSpaceDeviceCMYK, 4},
        {"/CMYK", kSLColorSpaceDeviceCMYK, 4},
        {"/Pattern", kSLColorSpacePattern, 0},
        {"/I", -1, 0},
        {"/Indexed", -1, 0},
        {"/devicergb", -1, 0},
        {"/Lab", -1, 0},
        {"[/DeviceRGB]", kSLColorSpaceDeviceRGB, 3},
        {"[/G 5 6]", kSLColorSpaceDeviceGray, 1},
        {"[/Pattern]", kSLColorSpacePattern, 0},
        {"[/Pattern /DeviceRGB]", kSLColorSpacePattern, 0},
        {"[/Pattern /Nothing]", -1, 0},
        {"[/Pattern /DeviceRGB 1]", -1, 0},
        {"[/I /DeviceRGB 1 <FF000000FF00>]", kSLColorSpaceIndexed, 1},
        {"[/Indexed /DeviceGray 0 <00>]", kSLColorSpaceIndexed, 1},
        {"[/CalGray << /Gamma 2.2 >>]", kSLColorSpaceCalGray, 1},
        {"[/CalGray /G]", -1, 0},
        {"[/CalRGB << >>]", kSLColorSpaceCalRGB, 3},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", kSLColorSpaceLab, 3},
        {"[/DeviceN [/a /b] /DeviceCMYK /Identity]", kSLColorSpaceDeviceN, 2},
        {"[/DeviceN [] /DeviceGray /Identity << >>]", kSLColorSpaceDeviceN, 0},
        {"[/DeviceN [/a /b] /DeviceCMYK]", -1, 0},
        {"[/DeviceN [/a 5] /DeviceCMYK /Identity]", -1, 0},
        {"[/Separation /Spot /DeviceCMYK /Identity]", kSLColorSpaceSeparation, 1},
        {"[/Separation (Spot) /DeviceCMYK /Identity]", -1, 0},
        {"[/Separation /Spot /DeviceCMYK /Other]", -1, 0},
        {"[/Separation /Spot /Nothing /Identity]", -1, 0},
        {"[/Unknown]", -1, 0},
        {"[]", -1, 0},
        {"[5]", -1, 0},
        {"5", -1, 0},
        {"(DeviceRGB)", -1, 0},
        {"<< /DeviceRGB 1 >>", -1, 0},
    };
    for (const auto& c : cases) {
        Space space = Make(book, c.text);
        if (c.mode < 0) {
            EXPECT_FALSE(space) << c.text;
            continue;
        }
        ASSERT_TRUE(space) << c.text;
        EXPECT_EQ(space->GetMode(), c.mode) << c.text;
        EXPECT_EQ(space->GetNComps(), c.comps) << c.text;
        EXPECT_EQ(space->GetRefCount(), 0) << c.text;
    }
    // An absent object is treated like null and gives DeviceGray, so a null result always means
    // that a description was refused.
    Space none(CSLColorSpace::Create(CDPKObjectHandle::None()));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetMode(), kSLColorSpaceDeviceGray);
}

TEST(ColorSpace, DeviceConversions)
{
    Book book;
    Space gray = Make(book, "/DeviceGray");
    Space rgb = Make(book, "/DeviceRGB");
    Space cmyk = Make(book, "/DeviceCMYK");
    double out[4];

    ExpectRGB(*gray, {0.25}, 0.25, 0.25, 0.25);
    ExpectRGB(*gray, {1.5}, 1, 1, 1);
    // Gray becomes black ink alone: K is 1 - 0.25 = 0.75, and the other three inks stay 0.
    gray->GetCMYK(std::data({0.25}), out);
    EXPECT_DOUBLE_EQ(out[3], 0.75);
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0);

    ExpectRGB(*rgb, {-0.5, 0.5, 2}, 0, 0.5, 1);
    // Gray weighs the unclamped inputs.
    rgb->GetGray(std::data({2.0, -1.0, 0.0}), out);
    // The sum is 0.598 - 0.587 = 0.011. Clamping the inputs to 1 and 0 first would give 0.299.
    EXPECT_NEAR(out[0], 0.299 * 2 - 0.587, 1e-12);
    // The complements are 0.8, 0.5 and 0.1. The smallest, 0.1, becomes K and is taken from each,
    // which leaves 0.7, 0.4 and 0.
    rgb->GetCMYK(std::data({0.2, 0.5, 0.9}), out);
    EXPECT_NEAR(out[0], 0.7, 1e-12);
    EXPECT_NEAR(out[1], 0.4, 1e-12);
    EXPECT_NEAR(out[2], 0.0, 1e-12);
    EXPECT_NEAR(out[3], 0.1, 1e-12);

    // Paper white, exactly, without the table or the formula.
    ExpectRGB(*cmyk, {0, 0, 0, 0}, 1, 1, 1, false, 0);
    // Inks this close to 0 on either side count as none, so the result has to be exactly white;
    // the tolerance is 0.
    ExpectRGB(*cmyk, {0.00005, 0, 0, -0.00005}, 1, 1, 1, false, 0);
    // The corner formula at its corners and between them.
    ExpectRGB(*cmyk, {0, 0, 0, 1}, 0.1373, 0.1216, 0.1255, true);
    ExpectRGB(*cmyk, {1, 1, 1, 0}, 0.2118, 0.2119, 0.2235, true);
    // Half cyan lies midway between paper white and the full cyan corner (0, 0.6784, 0.9373),
    // component by component.
    ExpectRGB(*cmyk, {0.5, 0, 0, 0}, 0.5, (1 + 0.6784) / 2, (1 + 0.9373) / 2, true);
    cmyk->GetGray(std::data({0.1, 0.2, 0.3, 0.4}), out);
    // K counts in full and the other inks by the gray weights: 0.299 × 0.1, 0.587 × 0.2 and 0.114
    // × 0.3. The result is 0.4185.
    EXPECT_NEAR(out[0], 1 - 0.4 - 0.0299 - 0.1174 - 0.0342, 1e-12);
    cmyk->GetCMYK(std::data({-1.0, 0.5, 2.0, 0.25}), out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 1.0);

    uint8_t pixel[4];
    const double colour[3] = {1.0, 0.5, 0.2};
    // The colour goes in as red, green, blue and comes out as blue, green, red, alpha. Green is
    // 0.5 × 255 = 127.5, cut to 127, and alpha is set to 255.
    SLRGBToPixel(colour, pixel);
    EXPECT_EQ(pixel[0], 51);   // blue
    EXPECT_EQ(pixel[1], 127);  // green, truncated
    EXPECT_EQ(pixel[2], 255);  // red
    EXPECT_EQ(pixel[3], 255);
}

TEST(ColorSpace, CalibratedAndLabSpaces)
{
    Book book;
    Space calGray = Make(book, "[/CalGray << /WhitePoint [0.9 1 1.1] /Gamma 2.2 >>]");
    ExpectRGB(*calGray, {0.3}, 0.3, 0.3, 0.3);  // the calibration takes no part
    Space calRGB = Make(book, "[/CalRGB << /Gamma [1.8 1.8 1.8] /Matrix [1 0 0 0 1 0 0 0 1] >>]");
    // Gamma and Matrix do not change the values either; only the clamp acts, taking 1.3 to 1.
    ExpectRGB(*calRGB, {0.1, 0.2, 1.3}, 0.1, 0.2, 1);

    Space lab = Make(book, "[/Lab << >>]");
    ExpectRGB(*lab, {100, 0, 0}, 1, 1, 1);
    ExpectRGB(*lab, {0, 0, 0}, 0, 0, 0);
    double lows[3], spans[3];
    // The second array receives the width of each range, not its upper end: -100 to 100 has a span
    // of 200. Code that maps a sample has to add the low value to a fraction of the span.
    lab->GetDefaultRanges(lows, spans, 255);
    EXPECT_EQ(lows[1], -100);
    EXPECT_EQ(spans[2], 200);
    Space ranged = Make(book, "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]");
    ranged->GetDefaultRanges(lows, spans, 255);
    EXPECT_EQ(lows[0], 0);
    EXPECT_EQ(lows[1], -128);
    EXPECT_EQ(lows[2], -128);
    // L runs from 0 to 100 whatever Range says, since Range describes a and b alone. Their 255 is
    // 127 - (-128) and not the argument passed in.
    EXPECT_EQ(spans[0], 100);
    EXPECT_EQ(spans[1], 255);
    EXPECT_EQ(spans[2], 255);
    // The white point converts to white whatever it is.
    ExpectRGB(*ranged, {100, 0, 0}, 1, 1, 1, false, 1e-6);
    // A Range of another length keeps the defaults.
    Space odd = Make(book, "[/Lab << /Range [-128 127] >>]");
    odd->GetDefaultRanges(lows, spans, 255);
    EXPECT_EQ(lows[1], -100);
}

TEST(ColorSpace, IndexedEntriesRoundAndClamp)
{
    Book book;
    Space two = Make(book, "[/I /DeviceRGB 1 <FF000000FF00>]");
    ASSERT_TRUE(two);
    EXPECT_EQ(static_cast<CSLIndexedColorSpace*>(two.get())->GetHival(), 1);
    ExpectRGB(*two, {0}, 1, 0, 0);
    ExpectRGB(*two, {1}, 0, 1, 0);

    Space three = Make(book, "[/Indexed /DeviceGray 2 <00 80 FF 44>]");  // one extra byte
    ASSERT_TRUE(three);
    // The index is rounded to the nearest entry: 1.4 reads entry 1, the byte 80, which is 128 /
    // 255, and 1.5 reads entry 2, the byte FF.
    ExpectRGB(*three, {1.4}, 128 / 255.0, 128 / 255.0, 128 / 255.0);
    ExpectRGB(*three, {1.5}, 1, 1, 1);
    // Values outside 0..hival are clamped into it.
    ExpectRGB(*three, {-7}, 0, 0, 0);
    ExpectRGB(*three, {300}, 1, 1, 1);
    // NaN reads entry 0, so it can never index outside the table.
    ExpectRGB(*three, {NAN}, 0, 0, 0);
    double lows[1], spans[1];
    // The span is the third argument itself, so a sample from 0 to 15 is used directly as an
    // index. The Lab and ICC-based spaces answer spans of their own instead.
    three->GetDefaultRanges(lows, spans, 15);
    EXPECT_EQ(lows[0], 0);
    EXPECT_EQ(spans[0], 15);

    // One byte short of (hival + 1) × components.
    EXPECT_FALSE(Make(book, "[/I /DeviceRGB 1 <FF000000FF>]"));
    // A description is refused for a negative hival, a hival written as a real number even when it
    // is whole, a table that is neither string nor stream, an extra element, or a base that cannot
    // be made.
    EXPECT_FALSE(Make(book, "[/I /DeviceRGB -1 <>]"));
    EXPECT_FALSE(Make(book, "[/I /DeviceRGB 1.0 <FF000000FF00>]"));
    EXPECT_FALSE(Make(book, "[/I /DeviceRGB 1 5]"));
    EXPECT_FALSE(Make(book, "[/I /DeviceRGB 1 <FF000000FF00> 0]"));
    EXPECT_FALSE(Make(book, "[/I /Nothing 1 <FF000000FF00>]"));

    // A hival above 255 is 255: 256 entries are read and no more.
    const std::string table = std::string(255, '\x00') + "\xff";
    book.Define(1, book.Stream("<< /Length 256 >>", table + "trailing bytes"));
    Space big = Make(book, "[/Indexed /DeviceGray 4000 1 0 R]");
    ASSERT_TRUE(big);
    EXPECT_EQ(static_cast<CSLIndexedColorSpace*>(big.get())->GetHival(), 255);
    ExpectRGB(*big, {254}, 0, 0, 0);
    // 3999 is clamped to 255, the one entry with the byte FF. Entry 254 is black, so an index one
    // too low would show.
    ExpectRGB(*big, {3999}, 1, 1, 1);
    // A stream that ends early gives nothing.
    book.Define(2, book.Stream("<< >>", std::string(255, '\x00')));
    EXPECT_FALSE(Make(book, "[/Indexed /DeviceGray 255 2 0 R]"));
}

// A table byte spans its base component's range: the Indexed colour is
// the base's colour of the values the bytes stand for.
TEST(ColorSpace, IndexedTablesSpanTheirBasesRanges)
{
    Book book;
    // With this Range the byte 80 would stand for about 1.004 and clamp to 1, while the alternate
    // makes it 128 / 255. Green therefore tells the two apart; red is 1 either way.
    book.Define(1, book.Stream("<< /N 3 /Range [0 2 0 2 0 2] >>", "not a profile"));
    book.Define(2, book.Stream("<< /N 3 /Alternate [/Lab << /WhitePoint [0.9505 1 1.089] >>] >>", "not a profile"));
    const struct {
        const char* base;
        const char* table;  // one entry
        double values[3];   // what its bytes stand for in the base
    } cases[] = {
        {"/DeviceRGB", "<FF8000>", {1, 128 / 255.0, 0}},
        // L 0 to 100, a and b over the Range.
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "<FF8000>", {100, -100 + 128 / 255.0 * 200, -100}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 0 80] >>]", "<804020>",
         {128 / 255.0 * 100, -50 + 64 / 255.0 * 100, 32 / 255.0 * 80}},
        // An ICC-based base takes its alternate's ranges, not its own Range.
        {"[/ICCBased 1 0 R]", "<FF8000>", {1, 128 / 255.0, 0}},
        {"[/ICCBased 2 0 R]", "<FF8000>", {100, -100 + 128 / 255.0 * 200, -100}},
    };
    for (const auto& c : cases) {
        Space base = Make(book, c.base);
        Space indexed = Make(book, std::string("[/Indexed ") + c.base + " 0 " + c.table + "]");
        ASSERT_TRUE(base && indexed) << c.base;
        double expected[3], rgb[3];
        // The expected colour is the base's own conversion of the values, so a row only states
        // what the bytes mean. For the range -50 to 50 the byte 40 is -50 + 64 / 255 × 100, about
        // -24.9.
        base->GetRGB(c.values, expected, false);
        const double entry[1] = {0};
        indexed->GetRGB(entry, rgb, false);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], expected[i], 1e-9) << c.base << " component " << i;
    }
}

TEST(ColorSpace, ICCBasedUsesItsAlternateOrItsComponentCount)
{
    Book book;
    book.Define(1, book.Stream("<< /N 3 >>", "profile"));
    book.Define(2, book.Stream("<< /N 2 >>", "profile"));
    book.Define(3, book.Stream("<< /N 3.0 >>", "profile"));
    book.Define(4, book.Stream("<< /N 1 /Alternate /DeviceRGB /Range [0 0.5] >>", "profile"));
    book.Define(5, book.Stream("<< /N 5 /Alternate /DeviceRGB >>", "profile"));
    book.Define(6, book.Stream("<< /N 0 /Alternate /DeviceGray >>", "profile"));
    book.Define(7, book.Stream("<< /N 4 /Alternate /Bogus >>", "profile"));
    // This object is a plain dictionary without stream data, and it is refused although its N is
    // 3.
    book.Define(8, book.Parse("<< /N 3 >>"));

    Space rgb = Make(book, "[/ICCBased 1 0 R]");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->GetNComps(), 3);
    // The stream holds no real profile. The colour comes through the device space that N selects,
    // DeviceRGB for 3.
    ExpectRGB(*rgb, {0.1, 0.2, 0.3}, 0.1, 0.2, 0.3);
    auto* icc = static_cast<CSLICCBasedColorSpace*>(rgb.get());
    EXPECT_EQ(icc->GetProfileNumber(), 1);
    double lows[4], spans[4];
    rgb->GetDefaultRanges(lows, spans, 255);
    EXPECT_EQ(spans[2], 1);

    // Two components match no device space, so without an alternate nothing can be made. The 3.0
    // of the next object is refused because N has to be an integer.
    EXPECT_FALSE(Make(book, "[/ICCBased 2 0 R]"));
    EXPECT_FALSE(Make(book, "[/ICCBased 3 0 R]"));
    // N beyond the range table gives nothing, even with an alternate.
    EXPECT_FALSE(Make(book, "[/ICCBased 5 0 R]"));
    EXPECT_FALSE(Make(book, "[/ICCBased 6 0 R]"));
    EXPECT_FALSE(Make(book, "[/ICCBased 8 0 R]"));

    // One component over an RGB alternate: the missing ones read as 0.
    Space narrow = Make(book, "[/ICCBased 4 0 R]");
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->GetNComps(), 1);
    // 0.6 lies above the Range's upper end of 0.5 and still passes unchanged. Range only shows in
    // what GetDefaultRanges answers.
    ExpectRGB(*narrow, {0.6}, 0.6, 0, 0);
    narrow->GetDefaultRanges(lows, spans, 255);
    EXPECT_EQ(spans[0], 0.5);
    // An alternate that cannot be made falls back on N.
    Space fallback = Make(book, "[/ICCBased 7 0 R]");
    ASSERT_TRUE(fallback);
    // N is 4, so the fallback is DeviceCMYK. No ink gives white, where zeros in an RGB space would
    // give black.
    ExpectRGB(*fallback, {0, 0, 0, 0}, 1, 1, 1);
}

TEST(ColorSpace, SeparationAndDeviceNConvertThroughTheirTintTransform)
{
    Book book;
    // The colorant "None" is converted like any other.
    book.Define(1, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0.4 0.6] /N 1 >>"));
    Space none = Make(book, "[/Separation /None /DeviceRGB 1 0 R]");
    ASSERT_TRUE(none);
    // The function is C0 + x × (C1 - C0). At 0.5, red is 1 - 0.5 × 0.8 = 0.6, green 0.7 and blue
    // 0.8.
    ExpectRGB(*none, {0.5}, 0.6, 0.7, 0.8);
    double cmyk[4];
    none->GetCMYK(std::data({1.0}), cmyk);
    // Full tint gives the RGB colour 0.2, 0.4, 0.6, which is then converted like any other: the
    // complements are 0.8, 0.6 and 0.4, so K is 0.4 and cyan 0.8 - 0.4.
    EXPECT_NEAR(cmyk[0], 0.4, 1e-12);
    EXPECT_NEAR(cmyk[3], 0.4, 1e-12);

    // A tint transform with fewer inputs than the space has components.
    Space two = Make(book, "[/DeviceN [/a /b] /DeviceRGB 1 0 R]");
    ASSERT_TRUE(two);
    // The function takes one input, so the second colorant's 0.3 has no effect and the first, at
    // 1, gives C1.
    ExpectRGB(*two, {1, 0.3}, 0.2, 0.4, 0.6);

    // Up to 32 colorants.
    std::string names, many, range;
    for (int i = 0; i < 8; ++i)
        names += "/c" + std::to_string(i) + " ";
    for (int i = 0; i < 32; ++i)
        many += "/c" + std::to_string(i) + " ";
    for (int i = 0; i < 33; ++i)
        range += "0 1 ";
    EXPECT_TRUE(Make(book, "[/DeviceN [" + many + "] /DeviceGray /Identity]"));
    EXPECT_FALSE(Make(book, "[/DeviceN [" + many + "/c32] /DeviceGray /Identity]"));
    // A tint transform with a Range of 33 outputs is no function.
    EXPECT_FALSE(Make(book, "[/Separation /s /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 /Range [" + range +
                            "] >>]"));
    // The identity as tint transform of eight colorants over CMYK.
    Space identity = Make(book, "[/DeviceN [" + names + "] /DeviceCMYK /Identity]");
    ASSERT_TRUE(identity);
    // The identity passes all eight values on, and CMYK uses the first four, 0 0 0 1, which are
    // its black corner. The remaining ones do not change the colour.
    ExpectRGB(*identity, {0, 0, 0, 1, 1, 1, 1, 1}, 0.1373, 0.1216, 0.1255, true);
}

TEST(ColorSpace, PatternConvertsThroughItsUnderlyingSpace)
{
    Book book;
    Space bare = Make(book, "[/Pattern]");
    ExpectRGB(*bare, {}, 0, 0, 0);
    double cmyk[4];
    // Without an underlying space there are no components to read, so a null input is accepted and
    // each conversion gives black.
    bare->GetCMYK(nullptr, cmyk);
    EXPECT_EQ(cmyk[0] + cmyk[1] + cmyk[2], 0.0);
    EXPECT_EQ(cmyk[3], 1.0);
    double gray = -1;
    bare->GetGray(nullptr, &gray);
    EXPECT_EQ(gray, 0.0);

    Space under = Make(book, "[/Pattern /DeviceRGB]");
    // The space reports 0 components, yet the caller has to pass as many values as the underlying
    // space takes, here three.
    ExpectRGB(*under, {0.1, 0.2, 0.3}, 0.1, 0.2, 0.3);
}

TEST(ColorSpace, NestingCyclesAreRefused)
{
    Book book;
    book.Define(1, book.Parse("[/Indexed 1 0 R 0 <00>]"));
    EXPECT_FALSE(CSLColorSpace::Create(book.Object(1)));
    book.Define(2, book.Stream("<< /N 3 /Alternate [/ICCBased 2 0 R] >>", ""));
    // The self-naming alternate fails deep down; the outer level falls back on N.
    Space icc = Make(book, "[/ICCBased 2 0 R]");
    ASSERT_TRUE(icc);
    EXPECT_EQ(icc->GetNComps(), 3);
    book.Define(3, book.Parse("[/Pattern 3 0 R]"));
    // A Pattern has no fallback, so the failure of the innermost level passes out through each
    // enclosing one. Only the ICC-based space above can recover, through its N.
    EXPECT_FALSE(CSLColorSpace::Create(book.Object(3)));
    book.Define(4, book.Parse("[/Separation /s 4 0 R /Identity]"));
    EXPECT_FALSE(CSLColorSpace::Create(book.Object(4)));

    // Eight levels are allowed.
    std::string nested = "/DeviceGray";
    // The loop wraps the gray space in as many Patterns as the limit allows. One more wrapping,
    // tried last, has to be refused.
    for (int i = 0; i < kSLColorSpaceMaxDepth; ++i)
        nested = "[/Pattern " + nested + "]";
    EXPECT_TRUE(Make(book, nested));
    EXPECT_FALSE(Make(book, "[/Pattern " + nested + "]"));
}

TEST(ColorSpace, ClonesAreDeepAndCountsFreeEverything)
{
    Book book;
    book.Define(1, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"));
    const char* descriptions[] = {
        "[/Indexed [/Separation /s /DeviceGray 1 0 R] 1 <00FF>]",
        "[/DeviceN [/a /b] [/Lab << >>] /Identity]",
        "[/Pattern [/CalRGB << >>]]",
    };
    for (const char* text : descriptions) {
        const CDPKObjectHandle object = book.Parse(text);
        // The description is parsed before the mark, so its memory stays out of the balance.
        LiveHeapMark mark;
        {
            CSLColorSpace* space = CSLColorSpace::Create(object);
            ASSERT_TRUE(space) << text;
            EXPECT_EQ(space->AddRef(), 1);
            CSLColorSpace* copy = space->Clone();
            EXPECT_EQ(copy->GetRefCount(), 0);
            EXPECT_EQ(copy->GetMode(), space->GetMode());
            // The original goes first on purpose. A copy that still shared a base, an alternate or
            // a function with it would use freed memory in the conversion below.
            EXPECT_EQ(space->Release(), 0);  // frees the original with its parts
            copy->AddRef();
            double rgb[3];
            // Three values are enough for each description: the Indexed space reads one, the
            // DeviceN two and the Pattern's underlying space three.
            copy->GetRGB(std::data({1.0, 0.5, 0.25}), rgb, false);
            EXPECT_EQ(copy->Release(), 0);
        }
        EXPECT_EQ(mark.Change(), 0) << text;
    }
}

}  // namespace
