/*
 * Redirects drawing into an offscreen layer when an alpha other than 1 is to apply to the content
 * as a whole. The constructor opens the layer and shifts the matrix, the caller draws, and End
 * composites the result.
 */
#include "drux/pages/XPLRenderLayerGuard.h"

#include "drux/pages/XPLTolerance.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <cmath>

CXPLRenderLayerGuard::CXPLRenderLayerGuard(ICPKOutputSystem* output, const __DK_MATRIX& matrix, double width,
                                           double height, float alpha)
    : m_output(output), m_matrix(matrix), m_alpha(alpha)
{
    if (std::fabs(alpha - 1.0) <= kXPLEpsilon || output == nullptr)
        return;
    const __DK_BOX box = TransformDKBox(matrix, {0, 0, width, height});
    const __DK_BOX clip = output->GetClipBounds();
    if (clip.x0 > box.x1 || clip.x1 < box.x0 || clip.y0 > box.y1 || clip.y1 < box.y0)
        return;
    const __DK_BOX visible = IntersectDKBox(clip, box);
    // Rounding outwards keeps partly covered edge pixels: 10.3 to 20.2 becomes 10 to 21, a layer
    // 11 wide.
    const __DK_BOX pixels{std::floor(visible.x0), std::floor(visible.y0), std::ceil(visible.x1),
                          std::ceil(visible.y1)};
    const double w = std::fabs(pixels.x1 - pixels.x0);
    const double h = std::fabs(pixels.y1 - pixels.y0);
    // Also refuses a box that is not a number.
    if (!(w > 0) || !(h > 0))
        return;
    m_box = pixels;
    m_layer = output->BeginLayer(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (m_layer != nullptr) {
        // The layer's corner becomes the origin; with x0 at 10, an offset of 10.3 turns into 0.3.
        // End adds the 10 back.
        m_matrix.e = static_cast<float>(m_matrix.e - static_cast<float>(pixels.x0));
        m_matrix.f = static_cast<float>(m_matrix.f - static_cast<float>(pixels.y0));
    }
}

CXPLRenderLayerGuard::~CXPLRenderLayerGuard()
{
    End();
}

void CXPLRenderLayerGuard::End()
{
    // A null layer also makes the destructor's call harmless after an explicit End.
    if (m_layer == nullptr)
        return;
    // The layer is closed first so that its image is drawn onto the surface beneath it.
    m_output->EndLayer();
    const __DK_POS origin{0, 0};
    const __DK_MATRIX place{1, 0, 0, 1, static_cast<float>(m_box.x0), static_cast<float>(m_box.y0)};
    m_output->DrawImageAt(m_layer, &origin, &place, m_alpha);
    m_output->ReleaseObject(m_layer);
    m_layer = nullptr;
}
