#include "pdf/content/SLSoftMask.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLObjectValues.h"
#include "render/DKOutput.h"

namespace {

// The transfer function on the mask's values (0 to 255).
int32_t Transfer(void* user, int32_t value, int32_t, int32_t)
{
    const auto* function = static_cast<const CPDFFunction*>(user);
    double in[kSLFunctionMaxValues] = {value / 255.0};
    double out[kSLFunctionMaxValues] = {};
    function->Transform(in, out);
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
    if (--refCount <= 0)
        delete this;
}

void SLSoftMask::SetImage(IDKOutputImage* picture)
{
    if (picture != image)
        delete image;
    image = picture;
}

IDKOutputImage* SLSoftMask::ApplyTo(IDKOutputImage* surface, double x, double y, int32_t width, int32_t height) const
{
    if (!surface)
        return nullptr;
    const __DK_BOX imageRect{0, 0, double(width), double(height)};
    const double dx = x - box[0], dy = y - box[1];
    const __DK_BOX maskRect{dx, dy, dx + width, dy + height};
    CDPKMaskTransfer call{Transfer, transfer.get()};
    return surface->CreateMaskedImage(image, &imageRect, &maskRect, transfer ? &call : nullptr);
}
