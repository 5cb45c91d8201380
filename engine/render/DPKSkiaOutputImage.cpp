// The PDF-side image: row flipping and the soft mask.
#include "render/DPKSkiaOutputImage.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/Geometry2D.h"
#include "render/PixelMath.h"
#include "render/RenderGeometry.h"

using namespace PixelMath;

// Decodes a bitmap through the base class, turns its rows upside down on request, and makes masked
// copies of it. Masking works on a fresh copy, so the source image keeps its pixels. The image and
// mask areas are cut to their bitmaps, then paired pixel for pixel from their top left corners,
// without scaling.
CDPKSkiaOutputImage::CDPKSkiaOutputImage(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength,
                                         int flipRows, const __DK_MATRIX* matrix)
    : CSkiaOutputImage(header, data, dataLength, matrix) {
    if (!flipRows || !m_bitmap) return;
    CRenderBitmap& b = *m_bitmap;
    // Rows are swapped in pairs towards the middle: with height 5, rows 0 and 4, then 1 and 3,
    // while row 2 stays.
    for (int32_t top = 0, bottom = b.Height() - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(b.Row8(top), b.Row8(top) + b.RowBytes(), b.Row8(bottom));
    }
}

IDKOutputImage* CDPKSkiaOutputImage::Clone() { return new CDPKSkiaOutputImage(this); }

namespace {

// A box cut to the bitmap's rectangle, as whole pixels; empty when they do
// not overlap.
CRenderIRect Area(int32_t width, int32_t height, const __DK_BOX* cut) {
    __DK_BOX box{0, 0, double(width), double(height)};
    if (cut) box = IntersectDKBox(box, *cut);
    return {RoundHalfAway(box.x0), RoundHalfAway(box.y0), RoundHalfAway(box.x1), RoundHalfAway(box.y1)};
}

}  // namespace

IDKOutputImage* CDPKSkiaOutputImage::CreateMaskedImage(IDKOutputImage* mask, const __DK_BOX* imageRect,
                                                       const __DK_BOX* maskRect, const CDPKMaskTransfer* transfer) {
    auto copy = std::make_unique<CDPKSkiaOutputImage>(this);
    if (!copy->m_bitmap) return nullptr;
    CRenderBitmap* m = mask ? mask->GetBitmap() : nullptr;
    // Without a usable mask the caller gets an unmasked copy; null means only that the copy has no
    // bitmap.
    if (!m || !m->HasPixels()) return copy.release();
    CRenderBitmap& image = *copy->m_bitmap;
    CRenderIRect ia = Area(image.Width(), image.Height(), imageRect);
    CRenderIRect ma = Area(m->Width(), m->Height(), maskRect);
    if (ia.IsEmpty() || ma.IsEmpty()) return copy.release();
    bool palette = m->GetFormat() == CRenderBitmap::kIndex8;
    for (int32_t k = 0; ia.top + k < ia.bottom; ++k) {
        uint32_t* row = image.Row32(ia.top + k);
        int32_t my = ma.top + k;
        for (int32_t j = 0; ia.left + j < ia.right; ++j) {
            uint32_t& px = row[ia.left + j];
            int32_t mx = ma.left + j;
            if (my >= ma.bottom || mx >= ma.right) {
                px = 0;  // beyond the mask: transparent
                continue;
            }
            uint32_t mc = m->PixelAt(mx, my);
            // The weights add up to 1024, so the shift by 10 keeps white at 255.
            int32_t v = palette ? Red(mc) : (307 * Red(mc) + 113 * Blue(mc) + 604 * Green(mc)) >> 10;
            if (transfer && transfer->function) v = std::clamp(transfer->function(transfer->user, v, j, k), 0, 255);
            // Adding 1 makes 255 an exact identity and 0 clear the channel; v = 127 turns 200 into
            // 200 * 128 / 256 = 100. The clamp above keeps the result within a byte.
            auto scale = [v](uint8_t c) { return static_cast<uint32_t>(c * (v + 1) / 256); };
            px = Pack(scale(Alpha(px)), scale(Red(px)), scale(Green(px)), scale(Blue(px)));
        }
    }
    return copy.release();
}
