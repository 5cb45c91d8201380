// Shared by the image decoder fuzz targets: caps low enough that a tiny
// input announcing a huge image fails fast, and the decoding of one input
// the way the output images decode (bounds, then pixels sampled down).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"
#include "render/RenderLimits.h"

namespace renderfuzz {

inline void LimitForFuzzing() {
    static const bool once = [] {
        SetImagePixelCap(int64_t(1) << 22);
        SetStreamCopyCap(int64_t(8) << 20);
        return true;
    }();
    (void)once;
}

// The first byte picks the sampling factors across and down (1 to 16); the
// rest is the file, given to the factory's decoder when it accepts it.
inline void DecodeWith(ImageDecoderFactory factory, const uint8_t* data, size_t size) {
    LimitForFuzzing();
    if (size < 1) return;
    ImageSampling sampling = ImageSampling::Of(1 + (data[0] & 15), 1 + (data[0] >> 4));
    CMemoryDecoderStream stream(data + 1, size - 1);
    std::unique_ptr<CImageDecoder> decoder(factory(stream));
    if (!decoder || !stream.Rewind()) return;
    CRenderBitmap bounds;
    if (!decoder->Decode(stream, bounds, kDecodeBounds, ImageSampling{})) return;
    if (!stream.Rewind()) return;
    CRenderBitmap pixels;
    if (decoder->Decode(stream, pixels, kDecodePixels, sampling) && !pixels.HasPixels()) __builtin_trap();
}

}  // namespace renderfuzz
