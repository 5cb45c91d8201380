#include "pdf/content/SLMaskedDrawing.h"

#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLSoftMask.h"
#include "pdf/content/SLState.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>

CSLMaskedDrawing::CSLMaskedDrawing(const SLDrawContext& context, CSLState* state)
    : m_context(context), m_state(state)
{
    SLSoftMask* mask = state ? state->GetSoftMask() : nullptr;
    IDPKOutputSystem* output = context.output;
    if (!mask || !mask->image || !output)
        return;
    // Outside the mask's box only a luminosity mask over a backdrop that
    // is not black shows anything: the surface covers the part of the box
    // that the view shows, or then the whole view.
    const double* view = context.viewBox;
    double left = std::min(view[0], view[2]), top = std::min(view[1], view[3]);
    double right = std::max(view[0], view[2]), bottom = std::max(view[1], view[3]);
    if (!mask->ShowsOutside()) {
        left = std::max(mask->box[0], left);
        top = std::max(mask->box[1], top);
        right = std::min(mask->box[2], right);
        bottom = std::min(mask->box[3], bottom);
    }
    if (!(right - left >= 1 && bottom - top >= 1)) {
        m_hidden = true;
        return;
    }
    if (right - left > kSLSurfaceSideLimit || bottom - top > kSLSurfaceSideLimit)
        return;
    m_origin[0] = int32_t(std::floor(left));
    m_origin[1] = int32_t(std::floor(top));
    m_size[0] = int32_t(std::ceil(right)) - m_origin[0];
    m_size[1] = int32_t(std::ceil(bottom)) - m_origin[1];
    m_saved = output->SaveCanvas(context.device);
    m_surface = output->BeginLayer(m_size[0], m_size[1]);
    if (!m_surface) {
        output->RestoreCanvas(context.device, m_saved, 0, 0);
        return;
    }
    const __DK_BOX whole{0, 0, double(m_size[0]), double(m_size[1])};
    output->ClipRect(context.device, &whole, 0);
    output->OffsetLayer(context.device, -m_origin[0], -m_origin[1]);
}

CSLMaskedDrawing::~CSLMaskedDrawing()
{
    if (!m_surface)
        return;
    IDPKOutputSystem* output = m_context.output;
    output->EndLayer();
    output->RestoreCanvas(m_context.device, m_saved, 0, 0);
    SLSoftMask* mask = m_state->GetSoftMask();
    if (IDKOutputImage* masked = mask->ApplyTo(m_surface, m_origin[0], m_origin[1], m_size[0], m_size[1])) {
        SLApplyBlendMode(m_state->m_blendMode, output);
        output->DrawImageAlpha(m_context.device, masked, m_origin[0], m_origin[1], 1);
        SLResetBlendMode(output);
        delete masked;
    }
    delete m_surface;
}
