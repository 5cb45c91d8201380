// Parses arbitrary bytes, read as attribute text, as a colour and writes the
// colour back in every kind and at several depths, also through the inline
// record and the animation offsets. A colour written in its own form must
// read back as the same colour and write the same text; a mismatch traps.
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool IsIntegerKind(int32_t kind)
{
    return kind >= 1 && kind <= 3;
}

int32_t IntAt(const __DK_COLOR& color, int32_t index)
{
    return color.components && index < color.count ? color.Ints()[index] : 0;
}

double RealAt(const __DK_COLOR& color, int32_t index)
{
    return color.components && index < color.count ? color.Reals()[index] : 0.0;
}

// Whether the colour's own text form holds what the colour holds: the form
// is written at depth 8 and reads at most two hexadecimal digits, so integer
// components must lie within 0 to 255 at depth 8 (one beyond is written as
// stored); fractions keep six decimals, of numbers of a size a document
// gives.
bool Writable(const __DK_COLOR& color)
{
    const bool depth8 = color.bits == 8 || color.bits < 1 || color.bits > 16;
    if (!color.components || color.count <= 0 || (IsIntegerKind(color.kind) && !depth8))
        return false;
    for (int32_t i = 0; i < color.count; ++i) {
        if (IsIntegerKind(color.kind)) {
            if (color.Ints()[i] < 0 || color.Ints()[i] > 255)
                return false;
        } else if (!(std::fabs(color.Reals()[i]) < 1e9)) {
            return false;
        }
    }
    return true;
}

// Components beyond those a colour holds read as 0; a kind's text form
// carries its written count (three for scRGB, whose fourth reads as 0).
bool SameComponents(const __DK_COLOR& a, const __DK_COLOR& b, double tolerance)
{
    static const int32_t kWritten[] = {0, 1, 3, 4, 3, 4, 5};
    if (a.kind != b.kind || a.kind < 1 || a.kind > 6)
        return false;
    for (int32_t i = 0; i < kWritten[a.kind]; ++i) {
        if (IsIntegerKind(a.kind)) {
            if (IntAt(a, i) != IntAt(b, i))
                return false;
        } else if (!(std::fabs(RealAt(a, i) - RealAt(b, i)) <= tolerance * (1 + 1e-9) +
                                                                  1e-15 * std::fabs(RealAt(a, i)))) {
            return false;
        }
    }
    return !IsIntegerKind(a.kind) || a.argb == b.argb;
}

// The colour written in its own form reads back as the same colour, within
// the six decimals of a fraction; the colour read back comes back exactly.
void CheckOwnForm(const __DK_COLOR& color)
{
    if (!Writable(color))
        return;
    CUnicodeString written;
    DKColorToText(color, written);
    __DK_COLOR second;
    Require(ParseDKColor(written.GetBuffer(), &second) == &second);
    Require(SameComponents(color, second, 5e-7));
    DKColorToText(second, written);
    __DK_COLOR third;
    Require(ParseDKColor(written.GetBuffer(), &third) == &third);
    Require(SameComponents(second, third, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Widen byte by byte so every input reaches the parser, valid UTF-8 or not.
    std::wstring text(data, data + size);
    for (wchar_t& ch : text) {
        if (ch == 0) ch = L' ';
    }

    __DK_COLOR color;
    if (!ParseDKColor(text.c_str(), &color)) return 0;
    CheckOwnForm(color);

    CUnicodeString out;
    static const int32_t kDepths[] = {-1, 0, 1, 4, 8, 9, 16, 17, 64};
    for (int32_t kind = 0; kind <= 7; ++kind) {
        for (int32_t bits : kDepths) {
            __DK_COLOR reference;
            reference.kind = kind;
            reference.bits = bits;
            DKColorToText(color, out, &reference);
            // A colour written in another form is a colour of that form.
            __DK_COLOR converted;
            if (!out.IsEmpty()) {
                Require(ParseDKColor(out.GetBuffer(), &converted) == &converted);
                Require(converted.kind == kind);
            }
        }
    }

    __DK_COLOR again;
    for (int32_t bits : kDepths) {
        __DK_COLOR copy(color);
        copy.bits = bits;
        DKColorUpdateRGB(copy, bits);
        DKColorValue value;
        DKColorToValue(copy, value);
        DKColorFromValue(value, again);
        CheckOwnForm(again);
    }

    const DKColorOffset offsets = DKColorDifference(color, again);
    __DK_COLOR sum = DKColorAddOffset(again, ScaleColorOffset(offsets, size % 3 - 1.5));
    DKColorToText(sum, out);
    return 0;
}
