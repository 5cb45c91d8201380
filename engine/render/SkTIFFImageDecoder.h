// SkTIFFImageDecoder: TIFF images through libtiff's client interface over a
// decoder stream and its RGBA reader. Small images and colour images become
// ARGB32 bitmaps; large grey images (more than 4,096 pixels, white-is-zero or
// black-is-zero, contiguous samples of at most 8 bits) an Index8 bitmap with
// a grey palette, one byte a pixel. The registry tries TIFF first; streams
// starting "II" or "MM" are taken for TIFF.
#pragma once

#include "render/ImageDecoder.h"

class SkTIFFImageDecoder : public CImageDecoder {
public:
    // At most this many pixels still go to an ARGB32 bitmap when grey.
    static constexpr int64_t kMaxPixelsFor32Bit = 4096;

    ImageFormat GetFormat() const override { return kImageFormatTIFF; }

protected:
    // The whole image is decoded; sampling is not applied.
    bool onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                  const ImageSampling& sampling) override;
};
