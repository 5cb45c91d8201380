// The two small value records of the EPUB kit's styles: a CSS length as a
// unit kind and a number, and a colour as a kind with its four components.
#pragma once

#include <cstdint>

// Unit kinds of a length. How each becomes pixels is the layout's business.
enum : int32_t {
    kEKUnitUnset = 0,
    kEKUnitInitial = 1,            // the default style's value of sizes and spacings; 0 px
    kEKUnitNumber = 2,             // no unit, or one the unit table does not know
    kEKUnitEm = 3,
    kEKUnitPx = 4,
    kEKUnitEx = 5,
    kEKUnitPercent = 6,
    kEKUnitPt = 7,
    kEKUnitIn = 8,
    kEKUnitCm = 9,
    kEKUnitMm = 10,
    kEKUnitPc = 11,
    kEKUnitDefaultSizeFactor = 12, // a factor of the reader's default font size
};

// The display keyword that makes an element and its content generate nothing.
inline constexpr int32_t kEKDisplayNone = 2;
// The white-space keywords that keep the text's blanks and line breaks.
inline constexpr int32_t kEKWhiteSpacePre = 2;
inline constexpr int32_t kEKWhiteSpacePreWrap = 4;

// A length; it counts as set when its unit is not 0 (unset).
struct EKLength {
    int32_t unit = kEKUnitUnset;
    double value = 0.0;

    bool IsSet() const { return unit != kEKUnitUnset; }
};

// The largest magnitude a length may have: the number of every CSS length is
// clamped to it when it is read (and when relative font sizes compound), and
// every length the layout resolves to pixels is clamped to it again. It is
// four times the largest page side that can be drawn at all (render targets
// stop at 32,767 pixels a side), so no real book's margin, padding, width,
// indent or font size comes near it; a hostile 1e30px or an infinity becomes
// a finite length whose layout costs at most some hundred blank pages.
inline constexpr double kEKMaxLength = 131072.0;

// A length's number within +-kEKMaxLength; not a number reads as 0.
inline double ClampLengthValue(double value)
{
    if (!(value == value))
        return 0.0;
    return value > kEKMaxLength ? kEKMaxLength : value < -kEKMaxLength ? -kEKMaxLength : value;
}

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

    bool IsSet() const { return kind != kEKColorUnset; }
};
static_assert(sizeof(EKColor) == 5 * sizeof(int32_t), "EKColor compares as bytes");

// The colour every style record starts with: unset, but opaque, so that a
// kind set later draws without an alpha of its own.
inline constexpr EKColor kEKUnsetOpaqueColor{kEKColorUnset, 255, 0, 0, 0};

// The 0xAARRGGBB value of a kit colour's components, each clamped to 0..255.
inline uint32_t KitColorToArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    const auto clamp = [](int32_t value) { return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value); };
    return clamp(alpha) << 24 | clamp(red) << 16 | clamp(green) << 8 | clamp(blue);
}
