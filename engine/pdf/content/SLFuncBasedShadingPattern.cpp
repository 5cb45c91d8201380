/*
 * Paints a two-input function by evaluating it pixel by pixel into a temporary image, which then
 * goes to the output system. Create takes the domain, the matrix and the functions from the
 * dictionary. DrawWith joins m_matrix with the matrix it is given, finds the device box, cuts it
 * to the clip and maps each pixel back to a domain point for ColorAt. Only two opposite corners of
 * the domain are mapped, so the result is an upright box even under a rotating matrix.
 */
#include "pdf/content/SLFuncBasedShadingPattern.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>

CSLFuncBasedShadingPattern* CSLFuncBasedShadingPattern::Create(const COLDict* dict)
{
    auto* made = new CSLFuncBasedShadingPattern();
    const COLArray* domain = SLAsArray(dict->Get("Domain"));
    // Without exactly four entries the unit square stays in place; Matrix likewise falls back to
    // the identity.
    if (domain && domain->GetCount() == 4) {
        double d[4];
        SLReadNumbers(domain, 4, d);
        // Domain lists both x limits first, so [1 2 3 4] becomes the corners (1, 3) and (2, 4).
        made->m_domain[0] = d[0];
        made->m_domain[1] = d[2];
        made->m_domain[2] = d[1];
        made->m_domain[3] = d[3];
    }
    const COLArray* matrix = SLAsArray(dict->Get("Matrix"));
    if (matrix && matrix->GetCount() == 6) {
        double v[6];
        SLReadNumbers(matrix, 6, v);
        made->m_matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    if (!made->ReadFunctions(dict)) {
        delete made;
        return nullptr;
    }
    return made;
}

void CSLFuncBasedShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    IDPKOutputSystem* output = context.output;
    SLMatrix n;
    SLMatrixConcat(m_matrix, m, n);
    const double x0 = m_domain[0], y0 = m_domain[1], x1 = m_domain[2], y1 = m_domain[3];
    double p0x, p0y, p1x, p1y;
    SLMatrixTransformPoint(&p0x, &p0y, n, x0, y0);
    SLMatrixTransformPoint(&p1x, &p1y, n, x1, y1);
    const double W = p1x - p0x, H = p1y - p0y;
    // Sides of at least one pixel also keep aw - 1 and ah - 1 from going below 0, which would give
    // std::clamp reversed bounds.
    if (!std::isfinite(W) || !std::isfinite(H) || std::fabs(W) < 1 || std::fabs(H) < 1)
        return;
    // The device box of the domain, cut to the clip.
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    const double left = std::max(std::min(p0x, p1x), std::min(clip.x0, clip.x1));
    // The + 1 counts the clip's larger edge as a pixel that is still drawn.
    const double right = std::min(std::max(p0x, p1x), std::max(clip.x0, clip.x1) + 1);
    const double top = std::max(std::min(p0y, p1y), std::min(clip.y0, clip.y1));
    const double bottom = std::min(std::max(p0y, p1y), std::max(clip.y0, clip.y1) + 1);
    const int64_t iw = int64_t(std::floor(right)) - int64_t(std::floor(left));
    const int64_t ih = int64_t(std::floor(bottom)) - int64_t(std::floor(top));
    if (!(right > left && bottom > top) || iw < 1 || ih < 1 || iw * ih > kMaxPixels)
        return;
    const double originX = std::floor(left), originY = std::floor(top);
    IDKOutputImage* image = output->CreateImage(int32_t(iw), int32_t(ih));
    if (!image)
        return;
    // Should the image be smaller than requested, the loops stay inside it.
    const int32_t width = std::min<int32_t>(int32_t(iw), image->GetWidth());
    const int32_t height = std::min<int32_t>(int32_t(ih), image->GetHeight());
    const double aw = std::fabs(W), ah = std::fabs(H);
    for (int32_t i = 0; i < width; ++i) {
        // The pixel's distance from the domain's start corner along each
        // axis, whichever way the box is turned.
        const double di = W > 0 ? originX + i - p0x : p0x - (originX + i) - 1;
        // The levels run from 1 to 256: with aw = 512, di = 0 gives x0 plus 1/256 of the span, and
        // di = 511 gives floor(255.5) + 1 = 256, which is x1 itself. The clamp catches a first
        // pixel that begins before the box because originX was rounded down.
        const double u = x0 + (x1 - x0) * (std::floor(256 * std::clamp(di, 0.0, aw - 1) / aw) + 1) / 256;
        for (int32_t j = 0; j < height; ++j) {
            // In a turned box the - 1 gives the pixel just before p0y distance 0: with p0y = 100,
            // pixel 99 gives 0 and pixel 98 gives 1.
            const double dj = H > 0 ? originY + j - p0y : p0y - (originY + j) - 1;
            const double v = y0 + (y1 - y0) * (std::floor(256 * std::clamp(dj, 0.0, ah - 1) / ah) + 1) / 256;
            const double in[2] = {u, v};
            const uint32_t argb = ColorAt(in, nullptr);
            // The low byte of the colour goes first; its top byte is replaced by full opacity.
            const uint8_t bgra[4] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), 255};
            image->SetPixel(i, j, bgra);
        }
    }
    output->DrawImageAlpha(context.device, image, originX, originY, 1);
    delete image;
}
