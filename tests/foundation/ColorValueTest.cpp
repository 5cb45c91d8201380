#include "foundation/ColorValue.h"

#include "foundation/UnicodeString.h"

#include <gtest/gtest.h>

#include "LiveHeap.h"
#include "TextTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using texttest::Exact;
using texttest::Str;

// A colour holding exactly these components (integers for kinds 1 to 3,
// fractions otherwise), allocated the way the colour owns its array.
void SetComponents(__DK_COLOR& color, int32_t kind, int32_t bits, const std::vector<double>& values)
{
    DKColorRelease(color);
    color.kind = kind;
    color.bits = bits;
    color.count = static_cast<int32_t>(values.size());
    if (values.empty())
        return;
    const bool integers = kind >= 1 && kind <= 3;
    const size_t size = integers ? sizeof(int32_t) : sizeof(double);
    color.components = ::operator new[](size * values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (integers)
            color.Ints()[i] = static_cast<int32_t>(values[i]);
        else
            color.Reals()[i] = values[i];
    }
}

std::vector<double> Components(const __DK_COLOR& color)
{
    std::vector<double> out;
    if (!color.components)
        return out;
    for (int32_t i = 0; i < color.count; ++i)
        out.push_back(color.kind >= 1 && color.kind <= 3 ? color.Ints()[i] : color.Reals()[i]);
    return out;
}

std::wstring ToText(const __DK_COLOR& color, const __DK_COLOR* reference = nullptr)
{
    CUnicodeString out;
    DKColorToText(color, out, reference);
    return Str(out);
}

__DK_COLOR Parsed(const wchar_t* text)
{
    __DK_COLOR color;
    EXPECT_NE(ParseDKColor(text, &color), nullptr) << text;
    return color;
}

DKColorValue ZeroValue()
{
    DKColorValue value;
    std::memset(&value, 0, sizeof value);
    return value;
}

__DK_COLOR Reference(int32_t kind, int32_t bits)
{
    __DK_COLOR reference;
    reference.kind = kind;
    reference.bits = bits;
    return reference;
}

// ---- Parsing -------------------------------------------------------------

TEST(ColorValue, ParsesEveryKindAndFieldForm)
{
    struct Case {
        const wchar_t* text;
        int32_t kind;
        std::vector<double> components;
        uint32_t argb;
    };
    const Case cases[] = {
        {L"[R #FF #0 #0]", 2, {255, 0, 0}, 0xFFFF0000u},
        {L"R 255 0 0", 2, {255, 0, 0}, 0xFFFF0000u},
        {L"[R #ff #0a #0]", 2, {255, 10, 0}, 0xFFFF0A00u},
        {L"[AR #80 #FF #FF #FF]", 3, {128, 255, 255, 255}, 0x80FFFFFFu},
        {L"[G #80]", 1, {128}, 0xFF808080u},
        {L"[G 10]", 1, {10}, 0xFF0A0A0Au},
        // At most two hexadecimal digits are read.
        {L"[G #FFF]", 1, {255}, 0xFFFFFFFFu},
        {L"[C 0 0 0 1]", 5, {0, 0, 0, 1}, 0xFF000000u},
        {L"[C 0.5 0 0 0.5]", 5, {0.5, 0, 0, 0.5}, 0xFF3F7F7Fu},
        // The scRGB form carries three numbers; the fourth component is 0.
        {L"[SC 1 0.5 0]", 4, {1, 0.5, 0, 0}, 0xFFFF7F00u},
        {L"[AC 0.5 1 0 0 0]", 6, {0.5, 1, 0, 0, 0}, 0x7F00FFFFu},
        // "A" followed by anything but C or R is RGB.
        {L"A 1 2 3", 2, {1, 2, 3}, 0xFF010203u},
        // Missing fields and empty fields between adjacent spaces read as 0.
        {L"[R #FF]", 2, {255, 0, 0}, 0xFFFF0000u},
        {L"[R #FF  #10]", 2, {255, 0, 16}, 0xFFFF0010u},
        {L"[AR]", 3, {0, 0, 0, 0}, 0x00000000u},
        // A hexadecimal field of a fraction kind is its integer value.
        {L"[SC #FF #0 0.25]", 4, {255, 0, 0.25, 0}, 0xFFFF003Fu},
        // Out-of-range integers are clamped in the cache, kept as components.
        {L"[R 300 -5 128]", 2, {300, -5, 128}, 0xFFFF0080u},
    };
    const LiveHeapMark heap;
    for (const Case& c : cases) {
        __DK_COLOR color;
        SetComponents(color, 6, 16, {9, 9, 9, 9, 9});
        ASSERT_EQ(ParseDKColor(c.text, &color), &color) << c.text;
        EXPECT_EQ(color.kind, c.kind) << c.text;
        EXPECT_EQ(color.bits, 8) << c.text;
        EXPECT_EQ(color.count, static_cast<int32_t>(c.components.size())) << c.text;
        EXPECT_EQ(Components(color), c.components) << c.text;
        EXPECT_EQ(color.argb, c.argb) << std::hex << color.argb << " " << c.text;
    }
    // Each parse freed the components it replaced.
    EXPECT_EQ(0, heap.Change());
}

TEST(ColorValue, ShortTextGivesNullAndUnknownLetterLeavesColourAlone)
{
    for (const wchar_t* text : {L"", L"R", L"[]", L"R1"}) {
        __DK_COLOR color;
        SetComponents(color, 2, 8, {1, 2, 3});
        color.argb = 0x11223344u;
        EXPECT_EQ(ParseDKColor(text, &color), nullptr) << text;
        EXPECT_EQ(color.argb, 0x11223344u);
        EXPECT_EQ(Components(color), (std::vector<double>{1, 2, 3}));
    }
    // An unknown letter (also an unclosed bracket, whose "[" is then the
    // first letter) returns the colour untouched.
    for (const wchar_t* text : {L"[Q 1 2 3]", L"[R 255 0 0", L"r 255 0 0", L" R 1 2 3", L"[]]"}) {
        __DK_COLOR color;
        SetComponents(color, 3, 16, {1, 2, 3, 4});
        color.argb = 0x11223344u;
        EXPECT_EQ(ParseDKColor(text, &color), &color) << text;
        EXPECT_EQ(color.kind, 3) << text;
        EXPECT_EQ(color.bits, 16) << text;
        EXPECT_EQ(color.argb, 0x11223344u) << text;
        EXPECT_EQ(Components(color), (std::vector<double>{1, 2, 3, 4})) << text;
    }
    __DK_COLOR color;
    EXPECT_EQ(ParseDKColor(nullptr, &color), nullptr);
    EXPECT_EQ(ParseDKColor(L"[R #1 #2 #3]", nullptr), nullptr);
}

TEST(ColorValue, HostileTextNeverReadsOutOfBounds)
{
    std::wstring many(5000, L' ');
    many[0] = L'A';
    many[1] = L'C';
    const std::wstring texts[] = {
        L"[[]",   L"[R]",        L"[R ]",    L"[R #]",  L"[R # # #]",    L"#FF",
        L"[G #",  L"AC # # # # # # # # #",   L"[SC -]", L"[SC 1e400 -1e400 1e-400]",
        L"[C 1e308 1e308 1e308 1e308]",      L"[G \x7F\x80]", std::wstring(L"[R \0 1]", 8),
        many,     L"[AR #-1 #+F #0x #G]",
    };
    for (const std::wstring& text : texts) {
        auto exact = Exact(text);
        __DK_COLOR color;
        ParseDKColor(exact.get(), &color);
        for (int32_t kind = 0; kind <= 7; ++kind) {
            for (int32_t bits : {-3, 0, 1, 8, 16, 40}) {
                __DK_COLOR reference = Reference(kind, bits);
                CUnicodeString out;
                DKColorToText(color, out, &reference);
                EXPECT_LT(out.GetLength(), 2100u);
            }
        }
        DKColorValue value;
        DKColorToValue(color, value);
    }
}

// ---- Writing -------------------------------------------------------------

TEST(ColorValue, WritesOwnComponentsWithoutReference)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"[R #FF #0 #0]", L"[R #FF #0 #0]"},
        {L"R 255 0 0", L"[R #FF #0 #0]"},
        {L"[AR #80 #FF #FF #FF]", L"[AR #80 #FF #FF #FF]"},
        {L"[G #80]", L"[G #80]"},
        {L"[SC 1 0.5 0]", L"[SC 1.000000 0.500000 0.000000]"},
        {L"[C 0 0 0 1]", L"[C 0.000000 0.000000 0.000000 1.000000]"},
        {L"[AC 0.5 1 0 0 0.25]", L"[AC 0.500000 1.000000 0.000000 0.000000 0.250000]"},
        // Components outside the depth's range are written clamped to it.
        {L"[R 300 0 0]", L"[R #FF #0 #0]"},
        {L"[AR -5 256 440 2147483647]", L"[AR #0 #FF #FF #FF]"},
        {L"[G -2147483648]", L"[G #0]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(Parsed(c.text)), c.written) << c.text;

    // Without a reference the depth is 8: a 16-bit colour is shifted down.
    __DK_COLOR deep;
    DKColorSetRGB(0xFF00, 0x8000, 0x0100, deep, 16);
    EXPECT_EQ(ToText(deep), L"[R #FF #80 #1]");

    // Without components the cached channels are written in the own kind.
    __DK_COLOR fresh;
    EXPECT_EQ(ToText(fresh), L"[R #0 #0 #0]");
    fresh.argb = 0xFF102030u;
    EXPECT_EQ(ToText(fresh), L"[R #10 #20 #30]");
    fresh.kind = 0;
    EXPECT_EQ(ToText(fresh), L"");
}

// The written text reads back as the colour that was written, and writes
// the same text again, whatever the components held (at depth 8, and from
// 16 bits, which keeps the channels' eight high bits).
TEST(ColorValue, WrittenTextReadsBackAsTheSameColour)
{
    struct Case {
        int32_t kind;
        int32_t bits;
        std::vector<double> components;
    };
    const Case cases[] = {
        {1, 8, {300}},
        {1, 8, {-1}},
        {2, 8, {440, 0, 128}},
        {2, 8, {-5, 255, 256}},
        {3, 8, {2147483647, -2147483647 - 1, 65536, 7}},
        {2, 16, {70000, 65535, -3}},
    };
    for (const Case& c : cases) {
        __DK_COLOR color;
        SetComponents(color, c.kind, c.bits, c.components);
        DKColorUpdateRGB(color, c.bits);
        const std::wstring text = ToText(color);
        __DK_COLOR read = Parsed(text.c_str());
        EXPECT_EQ(read.argb, color.argb) << text << " kind " << c.kind << " bits " << c.bits;
        EXPECT_EQ(ToText(read), text) << text;
    }
}

TEST(ColorValue, WritesInReferenceKindAndDepth)
{
    struct Case {
        const wchar_t* text;
        int32_t kind;
        int32_t bits;
        const wchar_t* written;
    };
    const Case cases[] = {
        // Same kind: own components moved to the reference depth.
        {L"[R #FF #0 #80]", 2, 16, L"[R #FF00 #0 #8000]"},
        {L"[G #80]", 1, 16, L"[G #8000]"},
        {L"[R #FF #80 #0]", 2, 4, L"[R #F #8 #0]"},
        {L"[AR #80 #FF #1 #0]", 3, 9, L"[AR #100 #1FE #2 #0]"},
        {L"[SC 1 0.5 0]", 4, 16, L"[SC 1.000000 0.500000 0.000000]"},
        // Other kinds: derived from the cached channels at the reference depth.
        {L"[R #FF #FF #FF]", 1, 8, L"[G #FF]"},
        {L"[R #FF #FF #FF]", 1, 16, L"[G #FFFF]"},
        {L"[R #FF #0 #0]", 1, 8, L"[G #36]"},
        {L"[R #0 #FF #0]", 1, 8, L"[G #B6]"},
        {L"[R #0 #0 #FF]", 1, 8, L"[G #12]"},
        {L"[R #80 #80 #80]", 1, 4, L"[G #7]"},
        {L"[C 0 0 0 0]", 2, 16, L"[R #FF00 #FF00 #FF00]"},
        {L"[C 0 0 0 1]", 2, 8, L"[R #0 #0 #0]"},
        {L"[R #FF #0 #0]", 3, 4, L"[AR #F #F #0 #0]"},
        {L"[R #FF #0 #0]", 4, 8, L"[SC 1.000000 0.000000 0.000000]"},
        {L"[R #0 #0 #0]", 5, 8, L"[C 0.000000 0.000000 0.000000 1.000000]"},
        {L"[R #FF #0 #0]", 5, 8, L"[C 0.000000 1.000000 1.000000 0.000000]"},
        {L"[R #80 #40 #0]", 5, 8, L"[C 0.000000 0.500000 1.000000 0.498039]"},
        {L"[AR #80 #FF #0 #0]", 6, 8, L"[AC 0.501961 0.000000 1.000000 1.000000 0.000000]"},
        {L"[G #FF]", 5, 8, L"[C 0.000000 0.000000 0.000000 0.000000]"},
        // A reference of a kind without a text form writes nothing.
        {L"[R #FF #0 #0]", 0, 8, L""},
        {L"[R #FF #0 #0]", 9, 8, L""},
    };
    for (const Case& c : cases) {
        __DK_COLOR reference = Reference(c.kind, c.bits);
        EXPECT_EQ(ToText(Parsed(c.text), &reference), c.written)
            << c.text << " kind " << c.kind << " bits " << c.bits;
    }
}

TEST(ColorValue, OutOfRangeDepthsCountAsEight)
{
    // Shifting by such depths would be undefined; they behave like depth 8.
    for (int32_t bits : {-5, 0, 17, 40, std::numeric_limits<int32_t>::min()}) {
        __DK_COLOR reference = Reference(2, bits);
        EXPECT_EQ(ToText(Parsed(L"[R #FF #80 #1]"), &reference), L"[R #FF #80 #1]") << bits;
        __DK_COLOR gray = Reference(1, bits);
        EXPECT_EQ(ToText(Parsed(L"[R #FF #FF #FF]"), &gray), L"[G #FF]") << bits;
        __DK_COLOR own;
        DKColorSetRGB(0xFF, 0x80, 1, own, bits);
        EXPECT_EQ(own.argb, 0xFFFF8001u) << bits;
        EXPECT_EQ(ToText(own), L"[R #FF #80 #1]") << bits;
    }
}

// ---- Cache ---------------------------------------------------------------

TEST(ColorValue, UpdateRGBScalesClampsAndNeedsEnoughComponents)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int32_t kind;
        int32_t bits;
        std::vector<double> components;
        uint32_t argb;
    };
    const Case cases[] = {
        {1, 1, {1}, 0xFFFFFFFFu},
        {1, 8, {-4}, 0xFF000000u},
        {2, 16, {65535, 32768, 0}, 0xFFFF7F00u},
        {3, 4, {15, 8, 0, 15}, 0xFF8800FFu},
        {2, 0, {255, 128, 0}, 0xFFFF8000u},   // other depths count as 8
        {2, 17, {255, 128, 0}, 0xFFFF8000u},
        {2, 8, {2147483647, 0, 0}, 0xFFFF0000u},
        {3, 16, {-2147483647, 0, 0, 0}, 0x00000000u},
        {4, 8, {-1, 2, 0.5}, 0xFF00FF7Fu},
        {4, 8, {nan, inf, -inf}, 0xFF00FF00u},
        {5, 8, {0.5, 0, 0, 0.5}, 0xFF3F7F7Fu},
        {5, 8, {0, 0, 0, 0}, 0xFFFFFFFFu},
        {5, 8, {inf, 0, 0, 1}, 0xFF000000u},  // infinity times zero is NaN
        {6, 8, {2, 0, 0, 0, 0}, 0xFFFFFFFFu},
        {6, 8, {0.25, 1, 1, 1, 0}, 0x3F000000u},
        // Too few components (or none) leave the cache at 0.
        {1, 8, {}, 0},
        {2, 8, {255, 255}, 0},
        {3, 8, {255, 255, 255}, 0},
        {4, 8, {1, 1}, 0},
        {5, 8, {0, 0, 0}, 0},
        {6, 8, {1, 0, 0, 0}, 0},
        {0, 8, {1, 2, 3}, 0},
        {7, 8, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        __DK_COLOR color;
        SetComponents(color, c.kind, c.bits, c.components);
        color.argb = 0x12345678u;
        DKColorUpdateRGB(color, c.bits);
        EXPECT_EQ(color.argb, c.argb) << std::hex << color.argb << " kind " << std::dec << c.kind
                                      << " bits " << c.bits;
    }

    // A count above zero without an array counts as no components.
    __DK_COLOR hollow;
    hollow.count = 3;
    hollow.argb = 1;
    DKColorUpdateRGB(hollow, 8);
    EXPECT_EQ(hollow.argb, 0u);
}

TEST(ColorValue, SettersStoreComponentsAndCache)
{
    const LiveHeapMark heap;
    __DK_COLOR color;
    DKColorSetRGB(1, 2, 3, color, 2);
    EXPECT_EQ(color.kind, 2);
    EXPECT_EQ(color.bits, 2);
    EXPECT_EQ(Components(color), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(color.argb, 0xFF55AAFFu);

    DKColorSetARGB(DKColorARGB{0x7F, 0xFF, 0, 0x10}, color, 8);
    EXPECT_EQ(color.kind, 3);
    EXPECT_EQ(color.count, 4);
    EXPECT_EQ(color.argb, 0x7FFF0010u);

    DKColorSetCMYK(0, 0.5, 1, 0.2, color);
    EXPECT_EQ(color.kind, 5);
    EXPECT_EQ(color.bits, 8);
    EXPECT_EQ(Components(color), (std::vector<double>{0, 0.5, 1, 0.2}));
    // red 255 x 0.8 = 204, green 127.5 x 0.8 = 102, blue 0.
    EXPECT_EQ(color.argb, 0xFFCC6600u);

    DKColorSetACMYK(0.5, 0, 0, 0, 1, color);
    EXPECT_EQ(color.kind, 6);
    EXPECT_EQ(color.count, 5);
    EXPECT_EQ(color.argb, 0x7F000000u);
    DKColorSetACMYK(-1, -1, 2, 0, -1, color);
    EXPECT_EQ(color.argb, 0x00FF00FFu);

    int32_t a = -1, r = -1, g = -1, b = -1;
    color.argb = 0x80102030u;
    DKColorGetARGB(color, &a, &r, &g, &b);
    EXPECT_EQ((std::vector<int32_t>{a, r, g, b}), (std::vector<int32_t>{0x80, 0x10, 0x20, 0x30}));
    DKColorARGB argb{};
    DKColorGetARGB(color, argb);
    EXPECT_EQ(argb.alpha, 0x80);
    EXPECT_EQ(argb.blue, 0x30);

    // Each setter freed the components it replaced.
    DKColorRelease(color);
    EXPECT_EQ(0, heap.Change());
}

TEST(ColorValue, AssignCopiesDeeplyAndOwnsItsArray)
{
    const LiveHeapMark heap;
    {
        __DK_COLOR source = Parsed(L"[AC 0.5 1 0 0 0]");
        __DK_COLOR target;
        SetComponents(target, 2, 8, {1, 2, 3});
        DKColorAssign(target, source);
        EXPECT_EQ(target.kind, 6);
        EXPECT_EQ(target.count, 5);
        EXPECT_EQ(target.argb, source.argb);
        ASSERT_NE(target.components, source.components);
        source.Reals()[1] = 0;
        EXPECT_EQ(Components(target), (std::vector<double>{0.5, 1, 0, 0, 0}));

        DKColorAssign(target, target);
        EXPECT_EQ(Components(target), (std::vector<double>{0.5, 1, 0, 0, 0}));

        // Copy and move construction and assignment.
        __DK_COLOR copy(target);
        EXPECT_EQ(Components(copy), Components(target));
        EXPECT_NE(copy.components, target.components);
        __DK_COLOR moved(std::move(copy));
        EXPECT_EQ(copy.components, nullptr);
        EXPECT_EQ(Components(moved), Components(target));
        copy = moved;
        EXPECT_EQ(Components(copy), Components(target));
        moved = Parsed(L"[G #1]");
        EXPECT_EQ(Components(moved), (std::vector<double>{1}));

        // A kind without components copies no array, but its other fields.
        __DK_COLOR odd;
        SetComponents(odd, 9, 4, {});
        odd.count = 2;
        odd.argb = 7;
        DKColorAssign(target, odd);
        EXPECT_EQ(target.components, nullptr);
        EXPECT_EQ(target.kind, 9);
        EXPECT_EQ(target.count, 2);
        EXPECT_EQ(target.argb, 7u);

        DKColorRelease(target);
        EXPECT_EQ(target.components, nullptr);
        DKColorRelease(target);
    }
    // Every copy freed its own array, once.
    EXPECT_EQ(0, heap.Change());
}

// A colour whose kind or count changed while it still held an array frees
// that array all the same, on release and on destruction.
TEST(ColorValue, ReleaseDoesNotDependOnKind)
{
    const LiveHeapMark heap;
    {
        __DK_COLOR color = Parsed(L"[R #1 #2 #3]");
        color.kind = 6;
        DKColorRelease(color);
        EXPECT_EQ(color.components, nullptr);
        EXPECT_EQ(0, heap.Change());
        color = Parsed(L"[AC 1 1 1 1 1]");
        color.kind = 1;
        color.count = 0;
    }
    EXPECT_EQ(0, heap.Change());
}

// ---- Inline record ------------------------------------------------------

TEST(ColorValue, ValueRecordRoundTrips)
{
    const LiveHeapMark heap;
    DKColorValue value = ZeroValue();
    value.kind = 1;
    value.bits = 4;
    value.ints[0] = 15;
    __DK_COLOR color;
    DKColorFromValue(value, color);
    EXPECT_EQ(color.kind, 1);
    EXPECT_EQ(color.bits, 4);
    EXPECT_EQ(Components(color), (std::vector<double>{15}));
    EXPECT_EQ(color.argb, 0xFFFFFFFFu);

    value = ZeroValue();
    value.kind = 4;
    value.bits = 8;
    value.reals[0] = 1;
    value.reals[1] = 0.5;
    value.reals[2] = 0;
    value.reals[3] = 99;  // not part of the kind
    DKColorFromValue(value, color);
    EXPECT_EQ(Components(color), (std::vector<double>{1, 0.5, 0}));
    EXPECT_EQ(color.argb, 0xFFFF7F00u);

    value = ZeroValue();
    value.kind = 6;
    value.bits = 3;
    value.reals[0] = 1;
    value.reals[4] = 1;
    DKColorFromValue(value, color);
    EXPECT_EQ(color.kind, 6);
    EXPECT_EQ(color.bits, 8);
    EXPECT_EQ(color.argb, 0xFF000000u);

    // Other kinds leave the colour unchanged.
    value.kind = 7;
    DKColorFromValue(value, color);
    EXPECT_EQ(color.kind, 6);
    value.kind = 0;
    DKColorFromValue(value, color);
    EXPECT_EQ(color.kind, 6);
    // Each read of a record freed the components it replaced.
    DKColorRelease(color);
    EXPECT_EQ(0, heap.Change());

    struct Case {
        const wchar_t* text;
        int32_t bits;
        std::vector<double> components;
    };
    const Case cases[] = {
        {L"[G #80]", 8, {128}},
        {L"[G #FF]", 16, {65535}},
        {L"[R #FF #80 #0]", 16, {0xFF00, 0x8000, 0}},
        {L"[R #FF #80 #0]", 4, {0xF, 0x8, 0}},
        {L"[AR #80 #FF #0 #1]", 8, {0x80, 0xFF, 0, 1}},
        {L"[SC 1 0.5 0]", 8, {1, 127 / 255.0, 0}},
        {L"[C 0 0 0 1]", 8, {0, 0, 0, 1}},
        {L"[C 0 0.5 1 0]", 8, {0, 128 / 255.0, 1, 0}},
        {L"[AC 1 0 0 0 1]", 8, {1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        __DK_COLOR parsed = Parsed(c.text);
        parsed.bits = c.bits;
        DKColorValue out;
        std::memset(&out, 0x5A, sizeof out);
        DKColorToValue(parsed, out);
        EXPECT_EQ(out.kind, parsed.kind) << c.text;
        EXPECT_EQ(out.bits, c.bits) << c.text;
        for (size_t i = 0; i < c.components.size(); ++i) {
            const double got = parsed.kind <= 3 ? out.ints[i] : out.reals[i];
            EXPECT_NEAR(got, c.components[i], 1e-9) << c.text << " component " << i;
        }
    }
}

// ---- Offsets ------------------------------------------------------------

TEST(ColorValue, OffsetsClampAndScale)
{
    __DK_COLOR color = Parsed(L"[AR #80 #F0 #10 #80]");
    __DK_COLOR moved = DKColorAddOffset(color, DKColorOffset{-200, 100, -100, 5});
    EXPECT_EQ(moved.kind, 2);
    EXPECT_EQ(moved.bits, 8);
    EXPECT_EQ(moved.components, nullptr);
    EXPECT_EQ(moved.count, 0);
    EXPECT_EQ(moved.argb, 0x00FF0085u);
    __DK_COLOR extreme = DKColorAddOffset(color, DKColorOffset{INT32_MAX, INT32_MIN, 0, 0});
    EXPECT_EQ(extreme.argb, 0xFF001080u);

    DKColorOffset d = DKColorDifference(moved, color);
    EXPECT_EQ((std::vector<int32_t>{d.alpha, d.red, d.green, d.blue}),
              (std::vector<int32_t>{-128, 15, -16, 5}));

    struct Case {
        DKColorOffset offsets;
        double factor;
        DKColorOffset scaled;
    };
    const Case cases[] = {
        {{-7, 7, 255, -255}, 0.5, {-3, 3, 127, -127}},
        {{10, -10, 0, 1}, -0.99, {-9, 9, 0, 0}},
        {{1, -1, 0, 2}, 1e300, {INT32_MAX, INT32_MIN, 0, INT32_MAX}},
        {{1, -1, 0, 2}, std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DKColorOffset s = ScaleColorOffset(c.offsets, c.factor);
        EXPECT_EQ((std::vector<int32_t>{s.alpha, s.red, s.green, s.blue}),
                  (std::vector<int32_t>{c.scaled.alpha, c.scaled.red, c.scaled.green, c.scaled.blue}))
            << c.factor;
    }
}

// ---- Base64 -------------------------------------------------------------

TEST(Base64, DecodesKnownTextWithTrailingZero)
{
    CXPLBase64 base64;
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"aGk=", "hi"},
        {"aA==", "h"},
        {"aGkh", "hi!"},
        {"aG\nk=\r\n", "hi"},
        {"AP8A", std::string("\0\xFF\0", 3)},
    };
    for (const Case& c : cases) {
        unsigned char* out = nullptr;
        int length = -1;
        ASSERT_EQ(base64.Decode(c.text, static_cast<int>(std::strlen(c.text)), &out, &length), 0)
            << c.text;
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.bytes) << c.text;
        EXPECT_EQ(out[length], 0) << c.text;
        delete[] out;
    }
}

TEST(Base64, RefusesBadArgumentsAndBadText)
{
    CXPLBase64 base64;
    struct Case {
        const char* text;
        int length;
        int rc;
    };
    const Case cases[] = {
        {"aGk=", 0, 5},  {"aGk=", -1, 5}, {nullptr, 4, 5},  {"aGk", 3, 2100},
        {"a*==", 4, 2100}, {"aGk=aGk=", 8, 2100}, {"a===", 4, 2100},
    };
    for (const Case& c : cases) {
        unsigned char* out = reinterpret_cast<unsigned char*>(&base64);
        int length = 99;
        EXPECT_EQ(base64.Decode(c.text, c.length, &out, &length), c.rc)
            << (c.text ? c.text : "(null)") << " " << c.length;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(length, 0);
    }
    int length = 0;
    unsigned char* out = nullptr;
    EXPECT_EQ(base64.Decode("aGk=", 4, nullptr, &length), 5);
    EXPECT_EQ(base64.Decode("aGk=", 4, &out, nullptr), 5);

    const unsigned char data[] = {1, 2, 3};
    char* text = reinterpret_cast<char*>(&base64);
    int textLength = 99;
    EXPECT_EQ(base64.Encode(data, 0, &text, &textLength), 5);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(textLength, 0);
    EXPECT_EQ(base64.Encode(nullptr, 3, &text, &textLength), 5);
    EXPECT_EQ(base64.Encode(data, 3, nullptr, &textLength), 5);
    CUnicodeString s(L"kept");
    EXPECT_EQ(base64.EncodeToString(data, -1, s), 5);
    EXPECT_EQ(Str(s), L"kept");
}

TEST(Base64, EncodesOnOneLineAndRoundTrips)
{
    CXPLBase64 base64;
    const unsigned char hi[] = {'h', 'i'};
    char* text = nullptr;
    int textLength = 0;
    ASSERT_EQ(base64.Encode(hi, 2, &text, &textLength), 0);
    EXPECT_EQ(std::string(text), "aGk=");
    EXPECT_EQ(textLength, 4);
    delete[] text;

    CUnicodeString s;
    ASSERT_EQ(base64.EncodeToString(hi, 2, s), 0);
    EXPECT_EQ(Str(s), L"aGk=");

    for (size_t size : {1u, 2u, 3u, 4u, 47u, 48u, 49u, 256u, 1000u}) {
        std::vector<unsigned char> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<unsigned char>(i * 37 + 11);
        ASSERT_EQ(base64.Encode(data.data(), static_cast<int>(size), &text, &textLength), 0);
        EXPECT_EQ(textLength, static_cast<int>((size + 2) / 3 * 4)) << size;
        EXPECT_EQ(std::strlen(text), static_cast<size_t>(textLength)) << size;
        EXPECT_EQ(std::strchr(text, '\n'), nullptr) << size;
        unsigned char* back = nullptr;
        int backLength = 0;
        ASSERT_EQ(base64.Decode(text, textLength, &back, &backLength), 0) << size;
        EXPECT_EQ(std::vector<unsigned char>(back, back + backLength), data) << size;
        EXPECT_EQ(back[backLength], 0);
        delete[] back;
        delete[] text;
    }
}

} // namespace
