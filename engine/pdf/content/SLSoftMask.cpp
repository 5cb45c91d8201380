/*
 * Masks a rendered surface with a mask form's picture. ApplyTo places the surface relative to the
 * picture through box and, where a luminosity mask's picture does not cover it, first has
 * WidenedTo fill the gap with the backdrop. Transfer serves both the output layer's masking call
 * and ShowsOutside.
 */
#include "pdf/content/SLSoftMask.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLObjectValues.h"
#include "render/DKOutput.h"

#include <algorithm>
#include <cmath>

namespace {

// The transfer function on the mask's values (0 to 255).
int32_t Transfer(void* user, int32_t value, int32_t, int32_t)
{
    const auto* function = static_cast<const CPDFFunction*>(user);
    double in[kSLFunctionMaxValues] = {value / 255.0};
    double out[kSLFunctionMaxValues] = {};
    function->Transform(in, out);
    // The result is cut, not rounded: an output of 0.5 gives 127.
    return int32_t(SLClamp01(out[0]) * 255);
}

}  // namespace

SLSoftMask::SLSoftMask() = default;

SLSoftMask::~SLSoftMask()
{
    delete image;
}

void SLSoftMask::Release()
{
    // The count starts at 0, so a new record has no holder until its first Retain.
    if (--refCount <= 0)
        delete this;
}

void SLSoftMask::SetImage(IDKOutputImage* picture)
{
    // Setting the picture already held must not delete it, or image would dangle.
    if (picture != image)
        delete image;
    image = picture;
}

bool SLSoftMask::ShowsOutside() const
{
    if (alpha)
        return false;
    int32_t rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = int32_t(SLClamp01(backdrop[i]) * 255);
    // The weights add up to 1024, so the shift by 10 keeps the range 0 to 255: white gives 255,
    // pure blue 28. A transfer function that turns 0 into 1 makes even a black backdrop show.
    int32_t value = (307 * rgb[0] + 604 * rgb[1] + 113 * rgb[2]) >> 10;
    if (transfer)
        value = Transfer(transfer.get(), value, 0, 0);
    return value > 0;
}

IDKOutputImage* SLSoftMask::ApplyTo(IDKOutputImage* surface, double x, double y, int32_t width, int32_t height) const
{
    if (!surface)
        return nullptr;
    const __DK_BOX imageRect{0, 0, double(width), double(height)};
    // Where the surface starts in the picture's pixels: x 100 with a box left of 120 gives dx -20,
    // so 20 columns lie left of the picture.
    const double dx = x - box[0], dy = y - box[1];
    CDPKMaskTransfer call{Transfer, transfer.get()};
    // Outside the mask form's box a luminosity mask is its backdrop: where
    // the surface reaches beyond the picture, the mask is widened with the
    // backdrop colour to the surface.
    std::unique_ptr<IDKOutputImage> widened;
    if (!alpha && image && width > 0 && height > 0 &&
        (dx < 0 || dy < 0 || dx + width > image->GetWidth() || dy + height > image->GetHeight()))
        widened = WidenedTo(surface, int32_t(std::floor(dx)), int32_t(std::floor(dy)), width, height);
    if (widened) {
        // The widened picture already starts at the surface's corner, so the offset must not be
        // applied again.
        const __DK_BOX maskRect{0, 0, double(width), double(height)};
        return surface->CreateMaskedImage(widened.get(), &imageRect, &maskRect, transfer ? &call : nullptr);
    }
    const __DK_BOX maskRect{dx, dy, dx + width, dy + height};
    return surface->CreateMaskedImage(image, &imageRect, &maskRect, transfer ? &call : nullptr);
}

std::unique_ptr<IDKOutputImage> SLSoftMask::WidenedTo(IDKOutputImage* surface, int32_t dx, int32_t dy, int32_t width,
                                                      int32_t height) const
{
    std::unique_ptr<IDKOutputImage> widened(surface->Clone());
    if (!widened)
        return nullptr;
    width = std::min(width, widened->GetWidth());
    height = std::min(height, widened->GetHeight());
    uint8_t outside[4];
    // Pixels are stored blue, green, red, alpha: a red backdrop becomes 0, 0, 255, 255.
    for (int i = 0; i < 3; ++i)
        outside[2 - i] = uint8_t(SLClamp01(backdrop[i]) * 255);
    outside[3] = 255;
    const int32_t pictureWidth = image->GetWidth(), pictureHeight = image->GetHeight();
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const int64_t mx = int64_t(column) + dx, my = int64_t(row) + dy;
            uint8_t pixel[4];
            if (mx >= 0 && my >= 0 && mx < pictureWidth && my < pictureHeight)
                image->GetPixel(int32_t(mx), int32_t(my), pixel);
            else
                std::copy(outside, outside + 4, pixel);
            widened->SetPixel(column, row, pixel);
        }
    }
    return widened;
}
