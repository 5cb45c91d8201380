/*
 * Redirects an object's drawing into a temporary surface for the lifetime of a scope, then
 * composites that surface once. The constructor decides whether a surface is needed and how large
 * it is; the destructor ends the layer, applies the mask and draws the result. The destructor
 * reads the mask and blend mode from the state again, so the state must outlive the scope with
 * both unchanged, and so must the context, which is held by reference.
 */
#include "pdf/content/SLMaskedDrawing.h"

#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLSoftMask.h"
#include "pdf/content/SLState.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// An alpha from 0.9999 up counts as opaque and alone calls for no surface.
constexpr double kOpaque = 1 - 0.0001;

}  // namespace

CSLMaskedDrawing::CSLMaskedDrawing(const SLDrawContext& context, CSLState* state, Scope scope, bool stroking)
    : m_context(context), m_state(state), m_scope(scope)
{
    IDPKOutputSystem* output = context.output;
    if (!state || !output)
        return;
    SLSoftMask* mask = scope == kWholeInMask ? nullptr : state->GetSoftMask();
    m_masked = mask && mask->image;
    // Under kMask the alpha stays 1, so an object that applies its own alpha does not get it
    // twice.
    if (scope != kMask)
        m_alpha = SLClamp01(stroking ? state->m_strokeAlpha : state->m_fillAlpha);
    const bool whole = scope != kMask && (m_alpha < kOpaque || state->m_blendMode > kSLBlendNormal);
    if (!m_masked && !whole)
        return;
    // Outside the mask's box only a luminosity mask over a backdrop that
    // is not black shows anything: the surface covers the part of the box
    // that the view shows, or then the whole view. Without a mask it covers
    // the part of the clip that the view shows.
    const double* view = context.viewBox;
    // The view's corners may come in either order, so they are sorted first.
    double left = std::min(view[0], view[2]), top = std::min(view[1], view[3]);
    double right = std::max(view[0], view[2]), bottom = std::max(view[1], view[3]);
    if (m_masked && !mask->ShowsOutside()) {
        left = std::max(mask->box[0], left);
        top = std::max(mask->box[1], top);
        right = std::min(mask->box[2], right);
        bottom = std::min(mask->box[3], bottom);
    } else if (!m_masked) {
        __DK_BOX clip{0, 0, 0, 0};
        output->GetClipBounds(context.device, &clip);
        // Rounded outward so that partly covered pixels stay in: a clip from 10.3 to 20.2 becomes
        // 10 to 21.
        left = std::max(std::floor(std::min(clip.x0, clip.x1)), left);
        top = std::max(std::floor(std::min(clip.y0, clip.y1)), top);
        right = std::min(std::ceil(std::max(clip.x0, clip.x1)), right);
        bottom = std::min(std::ceil(std::max(clip.y0, clip.y1)), bottom);
    }
    // Written as a negated test so that a NaN bound also counts as nothing to show.
    if (!(right - left >= 1 && bottom - top >= 1)) {
        m_hidden = true;
        return;
    }
    // The result can be ignored: on failure m_surface stays null and the object draws directly.
    BeginSurface(left, top, right, bottom);
}

bool CSLMaskedDrawing::BeginSurface(double left, double top, double right, double bottom)
{
    if (right - left > kSLSurfaceSideLimit || bottom - top > kSLSurfaceSideLimit)
        return false;
    IDPKOutputSystem* output = m_context.output;
    // Floor and ceil widen to whole pixels: 10.4 to 20.2 gives origin 10 and size 11.
    m_origin[0] = int32_t(std::floor(left));
    m_origin[1] = int32_t(std::floor(top));
    m_size[0] = int32_t(std::ceil(right)) - m_origin[0];
    m_size[1] = int32_t(std::ceil(bottom)) - m_origin[1];
    m_saved = output->SaveCanvas(m_context.device);
    m_surface = output->BeginLayer(m_size[0], m_size[1]);
    if (!m_surface) {
        output->RestoreCanvas(m_context.device, m_saved, 0, 0);
        return false;
    }
    const __DK_BOX whole{0, 0, double(m_size[0]), double(m_size[1])};
    output->ClipRect(m_context.device, &whole, 0);
    // Moves the page's origin point to the surface's (0, 0). The clip before it is given in
    // surface coordinates, so the order matters.
    output->OffsetLayer(m_context.device, -m_origin[0], -m_origin[1]);
    return true;
}

CSLMaskedDrawing::~CSLMaskedDrawing()
{
    if (!m_surface)
        return;
    IDPKOutputSystem* output = m_context.output;
    // Undone in reverse order of BeginSurface, so the drawing below goes to the page and not into
    // the surface.
    output->EndLayer();
    output->RestoreCanvas(m_context.device, m_saved, 0, 0);
    IDKOutputImage* masked = m_surface;
    if (m_masked)
        masked = m_state->GetSoftMask()->ApplyTo(m_surface, m_origin[0], m_origin[1], m_size[0], m_size[1]);
    if (masked) {
        SLApplyBlendMode(m_state->m_blendMode, output);
        output->DrawImageAlpha(m_context.device, masked, m_origin[0], m_origin[1], m_alpha);
        SLResetBlendMode(output);
        // ApplyTo may hand back the surface itself, which must not be deleted twice; on null
        // nothing is drawn, but the surface is still freed.
        if (masked != m_surface)
            delete masked;
    }
    delete m_surface;
}
