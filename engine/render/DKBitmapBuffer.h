// __DK_BITMAPBUFFER_DEV: the render target handed to every kit render call
// (DRUX fixed and reflowed pages, EPUB, PDF and plain-text pages). The
// record never owns its pixels.
//
// Pixel kinds: 1 is 32 bits a pixel, rows top to bottom, bytes blue, green,
// red and an ignored fourth byte in memory (treated as opaque); 2 is 8-bit
// grey; 3 is 32 bits with alpha. The SDK always renders into kind 1, with
// row bytes = width x 4, and fills a new page buffer with 0xFF (white)
// first. The output systems refuse a record whose width, height or
// resolution is not positive or whose buffer is missing.
#pragma once

#include <cstdint>

enum : int32_t {
    kDKPixelKindRGB32 = 1,
    kDKPixelKindGrey8 = 2,
    kDKPixelKindARGB32 = 3,
};

struct __DK_BITMAPBUFFER_DEV {
    static constexpr int32_t kDefaultDPI = 96;

    int64_t lWidth = 0;    // pixels
    int64_t lHeight = 0;   // pixels
    int32_t nKind = 0;     // pixel kind, 1 to 3
    int64_t lStride = 0;   // bytes per row
    int32_t nDPI = kDefaultDPI;  // device resolution in dots per inch
    uint8_t* pbyBuffer = nullptr;
    // Set by a caller whose pixels all have the fourth byte 255 already (a
    // page cleared to white): the PDF output system then spares the pass
    // that makes them opaque.
    bool bOpaque = false;
};
