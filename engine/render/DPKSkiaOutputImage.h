// CDPKSkiaOutputImage: the PDF-side system's image, decoded from a
// device-independent bitmap (rows flipped top to bottom on request), with
// the soft mask of CreateMaskedImage: a copy whose pixels are scaled by a
// mask's grey values.
#pragma once

#include "render/SkiaOutputImage.h"

class CDPKSkiaOutputImage : public CSkiaOutputImage {
public:
    CDPKSkiaOutputImage(int32_t width, int32_t height) : CSkiaOutputImage(width, height) {}
    explicit CDPKSkiaOutputImage(const CSkiaOutputImage* other) : CSkiaOutputImage(other) {}
    CDPKSkiaOutputImage(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength, int flipRows,
                        const __DK_MATRIX* matrix);

    IDKOutputImage* Clone() override;
    // Does nothing: colour functions are the DRUX side's.
    IDKOutputImage* ApplyMask(const CPKImageTransform*) override { return this; }
    IDKOutputImage* CreateMaskedImage(IDKOutputImage* mask, const __DK_BOX* imageRect, const __DK_BOX* maskRect,
                                      const CDPKMaskTransfer* transfer) override;
};
