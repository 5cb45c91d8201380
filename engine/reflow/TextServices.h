// Text services of the block layout library: conversion of its 32-bit text
// to and from the code pages it meets (file paths, resource files), the
// locale's character set, and the conversion of device measurements into a
// font engine's unit.
//
// Conversions run through the engine's one process-wide table of iconv
// converters (foundation/CodePage.h): each kind below is one of its
// converters, opened on first use under the names the foundation gives, and
// every conversion holds the table's lock from the lookup to the end.
#pragma once

#include <cstddef>
#include <cstdint>

// Converter kinds of ConvertCodePage.
enum : int32_t {
    kVeskLocaleToWide = 0,
    kVeskGBKToWide = 1,
    kVeskBig5ToWide = 2,
    kVeskUTF8ToWide = 3,
    kVeskWideToLocale = 4,
    kVeskWideToGBK = 5,
    kVeskWideToBig5 = 6,
    kVeskWideToUTF8 = 7,
    kVeskLocaleToUTF8 = 8,
    kVeskLocaleToUTF16 = 9,  // UTF-16 in host byte order, no byte-order mark
    kVeskConverterKinds = 10,
};

// Code pages of VeskWideToMultiByte and VeskMultiByteToWide; any other value
// is the locale's character set. Library paths (fonts, resource files, the
// current directory) use 0.
enum : int32_t {
    kVeskCodePageLocale = 0,
    kVeskCodePageUTF8 = 1,
    kVeskCodePageGBK = 2,
    kVeskCodePageBig5 = 3,
};

// Unit codes of the font engines and of ConvertFromDeviceUnits.
enum : int32_t {
    kVeskUnitPixel = 0,
    kVeskUnitPoint = 1,
    kVeskUnitCentimetre = 2,
    kVeskUnitMillimetre = 3,
    kVeskUnitInch = 4,
};

// One iconv call through the converter of a kind, with iconv's interface and
// results (the pointers and counts advance; -1 on error). A kind outside
// 0 to 9, or a converter that could not be opened, gives -1 without
// converting. Null in/inLeft resets the converter's shift state.
size_t ConvertCodePage(int32_t kind, char** in, size_t* inLeft, char** out, size_t* outLeft);

// A zero-terminated 32-bit text as a new[] zero-terminated byte string.
// Null for a null text or a failed conversion; an empty text gives "".
char* VeskWideToMultiByte(const wchar_t* text, int32_t codePage);

// A zero-terminated byte string as a new[] zero-terminated 32-bit text of at
// most its byte length plus one characters. Null for a null text or a failed
// conversion; an empty text gives an empty text.
wchar_t* VeskMultiByteToWide(const char* text, int32_t codePage);

// The character set of the locale (upper case; "UTF-8" when the locale names
// none or is the plain "C" locale), found once per process.
const char* VeskLocaleCharset();

// A length in device pixels at dpi dots per inch in a unit: pixels
// unchanged, points × 72 / dpi, centimetres × 2.54 / dpi, millimetres
// × 25.4 / dpi, inches / dpi; any other unit gives 0.
double ConvertFromDeviceUnits(int32_t unit, int32_t dpi, double value);

inline char* WideToNarrow(const wchar_t* text, int32_t codePage) {
    return VeskWideToMultiByte(text, codePage);
}
inline wchar_t* NarrowToWide(const char* text, int32_t codePage) {
    return VeskMultiByteToWide(text, codePage);
}
inline double PixelsToUnit(int32_t unit, int32_t resolution, double value) {
    return ConvertFromDeviceUnits(unit, resolution, value);
}
