// CSkiaOutputImage: the common part of the output systems' images: the
// bitmap, the nominal size, tag and transform the callers keep with it, the
// pixel accessors, and decoding from device-independent bitmaps, JPEG data
// and decoder streams, sampled down when a transform shows the image will
// be drawn small. The two systems derive their own flavours from it
// (CCPKSkiaOutputImage, CDPKSkiaOutputImage), which supply Clone, ApplyMask
// and CreateMaskedImage.
//
// A failed allocation or decode leaves the image without a bitmap; every
// operation then answers 0 or null and the systems draw nothing for it.
#pragma once

#include <memory>

#include "render/DKOutput.h"
#include "render/RenderBitmap.h"

class CDecoderStream;

class CSkiaOutputImage : public IDKOutputImage {
public:
    ~CSkiaOutputImage() override = default;

    CRenderBitmap* GetBitmap() override { return m_bitmap.get(); }
    int32_t GetWidth() override { return m_bitmap ? m_bitmap->Width() : 0; }
    int32_t GetHeight() override { return m_bitmap ? m_bitmap->Height() : 0; }
    void GetPixel(int32_t x, int32_t y, uint8_t* bgra) override;
    void SetPixel(int32_t x, int32_t y, const uint8_t* bgra) override;
    int IsReady() override { return 1; }
    void* GetAuxData() override { return nullptr; }
    void SetNominalWidth(double width) override { m_nominalWidth = width; }
    void SetNominalHeight(double height) override { m_nominalHeight = height; }
    void SetTag(float tag) override { m_tag = tag; }
    void SetTransform(const __DK_MATRIX* matrix) override { m_transform = matrix; }
    double GetNominalWidth() override { return m_nominalWidth; }
    double GetNominalHeight() override { return m_nominalHeight; }
    float GetTag() override { return m_tag; }
    const __DK_MATRIX* GetTransform() override { return m_transform; }

    // The sampling factors per axis for an image decodedWidth x
    // decodedHeight pixels whose nominal size the transform maps onto the
    // page: decoded size over drawn size, truncated, each clamped to 1..16
    // (what is not a positive finite number counts as 1).
    static void SamplingFactors(int32_t decodedWidth, int32_t decodedHeight, double nominalWidth,
                                double nominalHeight, const __DK_MATRIX& transform, int* x, int* y);

protected:
    CSkiaOutputImage() = default;
    // A new ARGB32 bitmap when both sides are above 0 (contents undefined).
    CSkiaOutputImage(int32_t width, int32_t height);
    // An ARGB32 copy of the other image's pixels, or no bitmap.
    explicit CSkiaOutputImage(const CSkiaOutputImage* other);
    // Decodes a device-independent bitmap of dataLength bytes of data (JPEG
    // data when the header's compression is 4). With a transform, the
    // nominal size becomes the header's and decoding samples down.
    CSkiaOutputImage(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength,
                     const __DK_MATRIX* transform);

    // Decodes the stream, sampled down through the stored transform when
    // there is one; on success the result replaces the bitmap.
    bool DecodeStream(CDecoderStream& stream);

    std::unique_ptr<CRenderBitmap> m_bitmap;
    double m_nominalWidth = 0;
    double m_nominalHeight = 0;
    float m_tag = 0;
    const __DK_MATRIX* m_transform = nullptr;
};
