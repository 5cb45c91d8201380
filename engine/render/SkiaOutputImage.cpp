// Image pixels and decoding.
#include "render/SkiaOutputImage.h"

#include <cmath>
#include <cstring>

#include "foundation/Geometry2D.h"
#include "render/ImageDecoder.h"
#include "render/SkBitmapInfoStream.h"
#include "render/SkDCTImageStream.h"

// Pixels reach m_bitmap by allocation, by copying or by decoding. Each way fills a local bitmap
// and moves it in only after success, so a failure never leaves a half-made one behind. With a
// transform, decoding reads the stream twice: once for the size, from which SamplingFactors
// derives the reduction, and once for the pixels. GetPixel and SetPixel then work on the stored
// bitmap and do nothing for a position outside it.
CSkiaOutputImage::CSkiaOutputImage(int32_t width, int32_t height) {
    auto bitmap = std::make_unique<CRenderBitmap>();
    if (width > 0 && height > 0 && bitmap->Configure(CRenderBitmap::kARGB32, width, height) &&
        bitmap->AllocPixels()) {
        m_bitmap = std::move(bitmap);
    }
}

// Only pixels are taken over; the nominal size, tag and transform keep their defaults here.
CSkiaOutputImage::CSkiaOutputImage(const CSkiaOutputImage* other) {
    if (!other || !other->m_bitmap) return;
    auto bitmap = std::make_unique<CRenderBitmap>();
    if (other->m_bitmap->CopyToARGB32(*bitmap)) m_bitmap = std::move(bitmap);
}

CSkiaOutputImage::CSkiaOutputImage(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength,
                                   const __DK_MATRIX* transform) {
    if (!header || !data) return;
    if (transform) {
        m_nominalWidth = header->width;
        m_nominalHeight = header->height;
        // The pointer is stored, not the matrix, so the caller's matrix must outlive its use
        // through this image. It has to be set before DecodeStream, which reads it.
        m_transform = transform;
    }
    if (header->compression == kDKCompressionJPEG) {
        // The JPEG data is as long as the header says, and no longer than
        // what the caller has.
        if (header->sizeImage > dataLength) return;
        SkDCTImageStream stream(data, header->sizeImage);
        DecodeStream(stream);
    } else {
        SkBitmapInfoStream stream(header, data, dataLength);
        if (stream.IsValid()) DecodeStream(stream);
    }
}

// Only the difference of the two mapped corners counts, so the matrix's translation drops out. An
// image 1000 pixels wide drawn 300 wide gives 3.33, truncated to 3.
void CSkiaOutputImage::SamplingFactors(int32_t decodedWidth, int32_t decodedHeight, double nominalWidth,
                                       double nominalHeight, const __DK_MATRIX& transform, int* x, int* y) {
    __DK_POS p0{0, 0}, p1{nominalWidth, nominalHeight};
    TransformDKPos(transform, p0);
    TransformDKPos(transform, p1);
    // Matrices hold single-precision numbers: a box of 100 drawn through 0.1
    // comes out a hair above 100, which must still give the factor 10.
    constexpr double kNoise = 1e-6;
    auto factor = [](double decoded, double drawn) {
        // With 1000 pixels over 100.0000015 the plain quotient is 9.9999999 and would truncate to
        // 9; the noise factor lifts it just over 10. The absolute value lets mirrored drawings
        // count like upright ones.
        double f = std::trunc(decoded / std::fabs(drawn) * (1 + kNoise));
        // A drawn size of 0 gives infinity or NaN, and the negated test turns both into 1. The
        // upper limit is compared as a double, before the cast, so a huge quotient cannot overflow
        // the int.
        if (!(std::isfinite(f) && f >= 1)) return 1;
        return f > ImageSampling::kMaxFactor ? ImageSampling::kMaxFactor : static_cast<int>(f);
    };
    *x = factor(decodedWidth, p1.x - p0.x);
    *y = factor(decodedHeight, p1.y - p0.y);
}

bool CSkiaOutputImage::DecodeStream(CDecoderStream& stream) {
    auto bitmap = std::make_unique<CRenderBitmap>();
    ImageSampling sampling;
    if (m_transform) {
        // The bounds pass uses up the stream, so it must be rewound before the pixel pass; a
        // stream that cannot rewind fails here. Without a transform a single pass is enough.
        if (!DecodeImageStream(stream, *bitmap, kDecodeBounds, sampling) || !stream.Rewind()) return false;
        int fx = 1, fy = 1;
        SamplingFactors(bitmap->Width(), bitmap->Height(), m_nominalWidth, m_nominalHeight, *m_transform, &fx, &fy);
        sampling = ImageSampling::Of(fx, fy);
    }
    if (!DecodeImageStream(stream, *bitmap, kDecodePixels, sampling) || !bitmap->HasPixels()) return false;
    bitmap->SetOpaque(false);
    m_bitmap = std::move(bitmap);
    return true;
}

// A refused call leaves bgra as it was, so the caller has to preset it if it needs a defined
// result.
void CSkiaOutputImage::GetPixel(int32_t x, int32_t y, uint8_t* bgra) {
    if (!bgra || !m_bitmap || !m_bitmap->HasPixels() || x < 0 || y < 0 || x >= m_bitmap->Width() ||
        y >= m_bitmap->Height()) {
        return;
    }
    uint32_t c = m_bitmap->PixelAt(x, y);
    std::memcpy(bgra, &c, 4);
}

void CSkiaOutputImage::SetPixel(int32_t x, int32_t y, const uint8_t* bgra) {
    if (!bgra || !m_bitmap || !m_bitmap->HasPixels() || x < 0 || y < 0 || x >= m_bitmap->Width() ||
        y >= m_bitmap->Height()) {
        return;
    }
    // Row32 addresses 32-bit pixels, so the bitmap is expanded before the write. The four bytes
    // are then stored as given, without premultiplying.
    if (!m_bitmap->ExpandToARGB32()) return;
    std::memcpy(&m_bitmap->Row32(y)[x], bgra, 4);
}
