/*
 * Maps the library's converter kinds and code pages onto the foundation's converters and runs
 * whole-string conversions through them. A code page first becomes a kind, the kind becomes a
 * converter number, and the foundation does the work. Text going to bytes is handed over whole,
 * while bytes going to wide text are converted here into a buffer sized beforehand. Strings
 * returned by either direction belong to the caller, who frees them with delete[].
 */
#include "reflow/TextServices.h"

#include "foundation/CodePage.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// The foundation converter that serves each kind.
int ConverterOfKind(int32_t kind) {
    switch (kind) {
    case kVeskLocaleToWide: return CodePageToConverter(kCodePageLocale, 1);
    case kVeskGBKToWide: return CodePageToConverter(kCodePageGBK, 1);
    case kVeskBig5ToWide: return CodePageToConverter(kCodePageBig5, 1);
    case kVeskUTF8ToWide: return CodePageToConverter(kCodePageUTF8, 1);
    case kVeskWideToLocale: return CodePageToConverter(kCodePageLocale, 0);
    case kVeskWideToGBK: return CodePageToConverter(kCodePageGBK, 0);
    case kVeskWideToBig5: return CodePageToConverter(kCodePageBig5, 0);
    case kVeskWideToUTF8: return CodePageToConverter(kCodePageUTF8, 0);
    case kVeskLocaleToUTF8: return kConverterLocaleToUTF8;
    case kVeskLocaleToUTF16: return kConverterLocaleToUTF16;
    // ConvertCodePage turns this negative number into iconv's error result before any converter is
    // looked up.
    default: return -1;
    }
}

int32_t KindFromWide(int32_t codePage) {
    switch (codePage) {
    case kVeskCodePageUTF8: return kVeskWideToUTF8;
    case kVeskCodePageGBK: return kVeskWideToGBK;
    case kVeskCodePageBig5: return kVeskWideToBig5;
    default: return kVeskWideToLocale;
    }
}

int32_t KindToWide(int32_t codePage) {
    switch (codePage) {
    case kVeskCodePageUTF8: return kVeskUTF8ToWide;
    case kVeskCodePageGBK: return kVeskGBKToWide;
    case kVeskCodePageBig5: return kVeskBig5ToWide;
    default: return kVeskLocaleToWide;
    }
}

}  // namespace

size_t ConvertCodePage(int32_t kind, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    int converter = ConverterOfKind(kind);
    if (converter < 0) return static_cast<size_t>(-1);
    return IconvConvert(converter, in, inLeft, out, outLeft);
}

char* VeskWideToMultiByte(const wchar_t* text, int32_t codePage) {
    if (!text) return nullptr;
    return ConvertFromWide(ConverterOfKind(KindFromWide(codePage)), text, std::wcslen(text),
                           nullptr);
}

wchar_t* VeskMultiByteToWide(const char* text, int32_t codePage) {
    if (!text) return nullptr;
    size_t bytes = std::strlen(text);
    // Keeps (bytes + 1) * sizeof(wchar_t) from wrapping around, which would allocate too little.
    if (bytes >= SIZE_MAX / sizeof(wchar_t) - 1) return nullptr;
    // Every byte gives at most one character, so this room never runs out.
    wchar_t* result = new (std::nothrow) wchar_t[bytes + 1];
    if (!result) return nullptr;
    // The room told to the converter leaves out the last element, so the terminator has a place
    // even when every byte becomes a character.
    size_t room = bytes * sizeof(wchar_t);
    size_t outLeft = room;
    if (bytes > 0) {
        int32_t kind = KindToWide(codePage);
        // The converter is shared by the whole process, so shift state left by an earlier text is
        // cleared before this one starts.
        ConvertCodePage(kind, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text);
        size_t inLeft = bytes;
        char* out = reinterpret_cast<char*>(result);
        // Malformed input, or a character cut off at the end, fails the whole call; no partial
        // text is returned.
        if (ConvertCodePage(kind, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            delete[] result;
            return nullptr;
        }
    }
    // The bytes used give the terminator's index: a two-byte UTF-8 character has room 8 and leaves
    // outLeft 4, so the zero goes to index 1. Empty text leaves outLeft equal to room and gets it
    // at index 0.
    result[(room - outLeft) / sizeof(wchar_t)] = 0;
    return result;
}

const char* VeskLocaleCharset() { return GetLocaleCharset(); }

// At 96 dpi, 96 pixels give 72 points, 2.54 centimetres, 25.4 millimetres or 1 inch.
double ConvertFromDeviceUnits(int32_t unit, int32_t dpi, double value) {
    switch (unit) {
    case kVeskUnitPixel: return value;
    case kVeskUnitPoint: return value * 72.0 / dpi;
    case kVeskUnitCentimetre: return value * 2.54 / dpi;
    case kVeskUnitMillimetre: return value * 25.4 / dpi;
    case kVeskUnitInch: return value / dpi;
    default: return 0;
    }
}
