// The two small value records of the EPUB kit's styles: a CSS length as a
// unit kind and a number, and a colour as a kind with its four components.
#pragma once

#include <cstdint>

// A length; it counts as set when its unit is not 0 (unset).
struct EKLength {
    int32_t unit = 0;
    double value = 0.0;
};

// Colour kinds.
enum : int32_t {
    kEKColorUnset = 0,
    kEKColorRGB = 2,                // every colour that CSS text produces; the only kind drawn
    kEKColorDefaultBackground = 3,
    kEKColorDefaultOutline = 4,
};

// A colour: kind, then alpha, red, green and blue (0 to 255). Five plain
// 32-bit values with no padding, so two colours compare as bytes.
struct EKColor {
    int32_t kind = kEKColorUnset;
    int32_t alpha = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};
static_assert(sizeof(EKColor) == 5 * sizeof(int32_t), "EKColor compares as bytes");
