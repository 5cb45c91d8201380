// IDPKImageEnumerator, the PDF kit's walk over the image objects of a page,
// and the record it fills for each image.
#pragma once

#include "pdf/document/DPKUnknown.h"

#include <cstdint>

struct DKBitmapInfoHeader;

// One image of a page as it is placed.
struct DPKImageRecord {
    int32_t hasMask = 0;  // 1 when the image has a soft mask
    // The placed image's page-space box: left, top, right, bottom (top the
    // larger y).
    double box[4] = {0, 0, 0, 0};
    // The image's bitmap, its palette (1, 4 and 8 bits per pixel; blue,
    // green, red, 0 bytes) and pixel rows, owned by the image (null while
    // the image object holds none).
    const DKBitmapInfoHeader* header = nullptr;
    const uint32_t* palette = nullptr;
    uint32_t paletteCount = 0;
    const uint8_t* pixels = nullptr;
    uint64_t pixelLength = 0;
    // The placing matrix decomposed: scale, rotation angle (radians), skew,
    // second scale and the translation e, f.
    double matrix[6] = {0, 0, 0, 0, 0, 0};
    // The visible box the image's last drawing recorded in its state.
    double visibleBox[4] = {0, 0, 0, 0};
    // The soft mask's bitmap, palette and pixel rows when hasMask is 1.
    const DKBitmapInfoHeader* maskHeader = nullptr;
    const uint32_t* maskPalette = nullptr;
    uint32_t maskPaletteCount = 0;
    const uint8_t* maskPixels = nullptr;
    uint64_t maskLength = 0;
};

class IDPKImageEnumerator : public IDPKUnknown {
public:
    // Moves to the page's first image; 1 when there is one, else 0.
    virtual int32_t MoveFirst() = 0;
    // Moves to the next image; 1 when there is one, else 0.
    virtual int32_t MoveNext() = 0;
    // Fills the record for the current image; 0 when the walk has ended.
    virtual int32_t GetCurrent(DPKImageRecord* record) = 0;
};
