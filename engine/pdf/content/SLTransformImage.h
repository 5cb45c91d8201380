// SLTransformImage and its steps: a device-independent bitmap carried
// through an image matrix onto the device grid. Simple placements run a
// chain of steps (mirror, flip, shear, rotate, scale into a window of the
// destination); a free rotation maps every device pixel back into the
// image (the general path). Bitmaps hold 1, 4, 8, 24 or 32 bits a pixel in
// rows padded to 4 bytes; depths up to 8 carry a palette.
//
// Every size is checked before it sizes a buffer: a result of more than
// kSLTransformMaxPixels pixels fails like an allocation that fails.
#pragma once

#include "pdf/content/SLGeometry.h"
#include "render/DKOutput.h"

#include <cstdint>
#include <vector>

inline constexpr int64_t kSLTransformMaxPixels = int64_t{1} << 26;

struct SLBitmap {
    DKBitmapInfoHeader header{};
    std::vector<uint32_t> palette;  // blue, green, red, 0 bytes, little-endian
    std::vector<uint8_t> pixels;

    int32_t Width() const { return header.width; }
    // Rows, whichever order they are stored in.
    int32_t Height() const { return header.height < 0 ? -header.height : header.height; }
    int32_t Bits() const { return header.bitCount; }
    size_t RowBytes() const { return (size_t(Width()) * size_t(Bits()) + 31) / 32 * 4; }
    uint8_t* Row(int32_t r) { return pixels.data() + size_t(r) * RowBytes(); }
    const uint8_t* Row(int32_t r) const { return pixels.data() + size_t(r) * RowBytes(); }
};

// A new bitmap of the size and depth with the palette, every byte 255;
// false when the size is not positive or too large, or the depth is not
// 1, 4, 8, 24 or 32.
bool SLMakeBitmap(int32_t width, int32_t height, int32_t bits, const std::vector<uint32_t>& palette, SLBitmap* out);
// The palette index of pixel x of row r of a 1, 4 or 8-bit bitmap.
int32_t SLReadPaletteIndex(const SLBitmap& bitmap, int32_t x, int32_t r);

bool SLMirrorImage(const SLBitmap& in, SLBitmap* out);
bool SLFlipImageRows(const SLBitmap& in, SLBitmap* out);
// Shears by skew degrees: rows move right by the skew's tangent times
// their distance from the last row.
bool SLShearImage(const SLBitmap& in, double skew, SLBitmap* out);
// Rotates by angle degrees; quarter turns move pixels exactly.
bool SLRotateImage(const SLBitmap& in, double angle, SLBitmap* out);
// Palette images to 24 bits a pixel.
bool SLExpandPalette(const SLBitmap& in, SLBitmap* out);
// Scales to the destination rectangle (left, top, right, bottom; its size
// is right - left + 1 by bottom - top + 1) and keeps the window (first
// column, first row, width, height) of it: bilinear mixing when both
// scales enlarge (unless smooth is false), box averages and repetition
// otherwise.
bool SLScaleImage(const SLBitmap& in, const int32_t destination[4], int32_t firstColumn, int32_t firstRow,
                  int32_t width, int32_t height, SLBitmap* out, bool smooth = true);
// The same for 1-bit images: 1-bit output set where at least half of a
// box is set, or with gray an 8-bit image whose palette runs from the
// image's first colour to its second.
bool SLScaleImage1Bit(const SLBitmap& in, const int32_t destination[4], int32_t firstColumn, int32_t firstRow,
                      int32_t width, int32_t height, bool gray, SLBitmap* out);
// Maps every device pixel of the unit square's box under m, cut to the
// window (left, top, right, bottom) when one is given, back into the
// image; false for an empty box or a matrix that cannot be inverted. Row 0
// of the result is the box's bottom row.
bool SLTransformImageGeneral(const SLBitmap& in, const SLMatrix& m, SLBitmap* out, const int32_t* window = nullptr);

// The whole transform: 1 with the result in out, 0 on failure. The result
// is the window (first column and row counted from the destination's left
// and top, width, height) of the destination rectangle. The general path
// sets *generalPath to 1 (its result sits on the device grid, cut to the
// window) and leaves it untouched otherwise. resolution is the angle
// resolution (the callers pass 1000); smooth false enlarges by repetition
// only.
int32_t SLTransformImage(const SLBitmap& in, SLBitmap* out, const SLMatrix& m, int32_t firstColumn, int32_t firstRow,
                         int32_t width, int32_t height, const int32_t destination[4], int32_t* generalPath, bool gray,
                         int32_t resolution, bool smooth = true);
