// CCPKSkiaOutputImage: the DRUX-side system's image. It decodes files (by
// wide path, through code page 0 like every file path of the engine), engine
// streams and device-independent bitmaps, optionally with a nominal size,
// transform and tag set first so that decoding samples the image down; and
// it applies colour functions and sample masks in place (ApplyMask).
// GetStreamImageSize learns the size of the picture in an engine stream.
#pragma once

#include "render/SkiaOutputImage.h"

class IEosStream;

class CCPKSkiaOutputImage : public CSkiaOutputImage {
public:
    // Pixels of a batch handed to ApplyMask's callback.
    static constexpr int32_t kBatchPixels = 4096;

    CCPKSkiaOutputImage(int32_t width, int32_t height) : CSkiaOutputImage(width, height) {}
    explicit CCPKSkiaOutputImage(const CSkiaOutputImage* other) : CSkiaOutputImage(other) {}
    explicit CCPKSkiaOutputImage(const wchar_t* path);
    explicit CCPKSkiaOutputImage(IEosStream* stream);
    // sizeRecord holds four numbers, the third and fourth being the nominal
    // width and height; any of the three may be null.
    CCPKSkiaOutputImage(const wchar_t* path, const double* sizeRecord, const __DK_MATRIX* transform, float tag);
    CCPKSkiaOutputImage(IEosStream* stream, const double* sizeRecord, const __DK_MATRIX* transform, float tag);
    CCPKSkiaOutputImage(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength,
                        const __DK_MATRIX* transform = nullptr)
        : CSkiaOutputImage(header, data, dataLength, transform) {}

    IDKOutputImage* Clone() override;
    IDKOutputImage* ApplyMask(const CPKImageTransform* transform) override;
    // Null: soft masks are the PDF side's.
    IDKOutputImage* CreateMaskedImage(IDKOutputImage*, const __DK_BOX*, const __DK_BOX*,
                                      const CDPKMaskTransfer*) override {
        return nullptr;
    }

private:
    void SetOptions(const double* sizeRecord, const __DK_MATRIX* transform, float tag);
    void DecodeFile(const wchar_t* path);
    void DecodeEosStream(IEosStream* stream);
};

// Decodes the image of the stream to learn its size: 1 with the width and
// height written, 0 when the stream holds no image it can read.
int GetStreamImageSize(IEosStream* stream, int32_t* width, int32_t* height);
