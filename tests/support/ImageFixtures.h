// Image files made for the tests by the codecs' own encoders
// (libjpeg, libpng, giflib, libtiff) and, for BMP and device-independent
// bitmaps, by writers following the format's description. Pixels follow
// known formulas, so decoded images are checked against the formula, not
// against what the decoder under test once produced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/DKOutput.h"

namespace rendertest {

using Bytes = std::vector<uint8_t>;

// The test pattern: distinct, slowly varying channels.
inline uint8_t PatternR(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3); }
inline uint8_t PatternG(int x, int) { return static_cast<uint8_t>(x * 5); }
inline uint8_t PatternB(int, int y) { return static_cast<uint8_t>(y * 11); }

// A smooth picture for lossy codecs.
inline uint8_t SmoothR(int x, int y, int w, int h) { return static_cast<uint8_t>(255 * x / std::max(1, w - 1) / 2 + 255 * y / std::max(1, h - 1) / 2); }

// How libjpeg is asked to write a JPEG file.
struct JpegOptions {
    int quality = 95;
    bool progressive = false;
    // Huffman tables made for the image instead of the standard ones.
    bool optimizeHuffman = false;
    // A restart marker every this many rows of blocks; 0 for none.
    int restartRows = 0;
};

// components 1 (grey), 3 (RGB) or 4 (CMYK, written with an Adobe marker);
// sample(x, y, c) gives each sample.
Bytes EncodeJpeg(int width, int height, int components, const std::function<uint8_t(int, int, int)>& sample,
                 const JpegOptions& options);
inline Bytes EncodeJpeg(int width, int height, int components, const std::function<uint8_t(int, int, int)>& sample,
                        int quality = 95, bool progressive = false)
{
    return EncodeJpeg(width, height, components, sample, JpegOptions{quality, progressive});
}

// The transparent colour of a grey or RGB PNG image (its tRNS chunk):
// grey images take `gray`, RGB images the three channels.
struct PngKeyColour {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t gray = 0;
};

// colorType and bitDepth as libpng names them; rows are given as packed
// bytes per row (as PNG stores them before filtering). The palette's alpha
// values, when given, are written in place of a key colour.
Bytes EncodePng(int width, int height, int colorType, int bitDepth, bool interlaced,
                const std::vector<Bytes>& rows, const std::vector<uint8_t>& paletteRGB = {},
                const std::vector<uint8_t>& paletteAlpha = {}, const PngKeyColour* keyColour = nullptr);

// One image of width x height indexes at (left, top) on a screen.
Bytes EncodeGif(int screenWidth, int screenHeight, int left, int top, int width, int height, bool interlaced,
                int transparentIndex, const std::vector<uint8_t>& paletteRGB, const std::vector<uint8_t>& indexes);

// Contiguous samples, one strip, no compression; `orientation` is the
// orientation tag's value (1, top-left, is the default a reader assumes).
Bytes EncodeTiff(const std::string& scratchFile, int width, int height, int samplesPerPixel, int bitsPerSample,
                 int photometric, bool bigEndian, const Bytes& data, int orientation = 1);

// A device-independent bitmap: the header followed by its palette or masks
// (as callers hand it over) and the pixel rows.
struct Dib {
    Bytes header;  // DKBitmapInfoHeader + palette or masks
    Bytes data;
    const DKBitmapInfoHeader* Header() const { return reinterpret_cast<const DKBitmapInfoHeader*>(header.data()); }
};
// Rows are given top to bottom as packed pixels; they are stored bottom-up
// unless topDown. palette holds BGR0 entries; masks the three bit fields.
Dib MakeDib(int width, int height, int bitCount, bool topDown, const std::vector<Bytes>& rows,
            const Bytes& palette = {}, const std::vector<uint32_t>& masks = {}, uint32_t colorsUsed = 0);
// The same as a BMP file.
Bytes MakeBmp(const Dib& dib);

}  // namespace rendertest
