// Parses arbitrary bytes, read as attribute text, as a colour and writes the
// colour back in every kind and at several depths, also through the inline
// record and the animation offsets.
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Widen byte by byte so every input reaches the parser, valid UTF-8 or not.
    std::wstring text(data, data + size);
    for (wchar_t& ch : text) {
        if (ch == 0) ch = L' ';
    }

    __DK_COLOR color;
    if (!ParseDKColor(text.c_str(), &color)) return 0;

    CUnicodeString out;
    DKColorToText(color, out);
    static const int32_t kDepths[] = {-1, 0, 1, 4, 8, 9, 16, 17, 64};
    for (int32_t kind = 0; kind <= 7; ++kind) {
        for (int32_t bits : kDepths) {
            __DK_COLOR reference;
            reference.kind = kind;
            reference.bits = bits;
            DKColorToText(color, out, &reference);
        }
    }

    // The written form must parse again.
    __DK_COLOR again;
    DKColorToText(color, out);
    if (!out.IsEmpty()) ParseDKColor(out.GetBuffer(), &again);

    for (int32_t bits : kDepths) {
        __DK_COLOR copy(color);
        copy.bits = bits;
        DKColorUpdateRGB(copy, bits);
        DKColorValue value;
        DKColorToValue(copy, value);
        DKColorFromValue(value, again);
    }

    const DKColorOffset offsets = DKColorDifference(color, again);
    __DK_COLOR sum = DKColorAddOffset(again, ScaleColorOffset(offsets, size % 3 - 1.5));
    DKColorToText(sum, out);
    return 0;
}
