/*
 * Reads a form's dictionary, interprets its content into one graphics group per placing state, and
 * brackets the drawing of that group. ReadDictionary must succeed before Load or RunTextPass,
 * since it supplies the parser and the outer Resources that Interpret needs. Draw works as a
 * toggle on m_phase: the first call saves the canvas and may open a layer, the second closes it
 * and composites the surface or stores it as a mask picture. Surface, origin and saved canvas live
 * in members between the two calls, so begin and end must come in pairs.
 */
#include "pdf/content/SLForm.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLSoftMask.h"
#include "pdf/content/SLState.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>

CSLForm::CSLForm() = default;

CSLForm::~CSLForm()
{
    for (auto& entry : m_groups)
        entry.second->Clear();
    m_groups.clear();
    delete m_surface;
    if (m_mask)
        m_mask->Release();
}

void CSLForm::SetSoftMask(SLSoftMask* mask)
{
    // Retained before the old one is released, so that setting the same mask again cannot drop its
    // last reference.
    if (mask)
        mask->Retain();
    if (m_mask)
        m_mask->Release();
    m_mask = mask;
}

void CSLForm::SetStream(const CDPKObjectHandle& stream, const CDPKObjectHandle& reference)
{
    m_stream = stream;
    m_reference = reference;
}

bool CSLForm::ReadDictionary()
{
    if (!SLAsStream(m_stream))
        return false;
    const COLDict* dict = SLDictOf(m_stream);
    if (!dict)
        return false;
    const CDPKObjectHandle mark = dict->Get("OrvelWaterMark");
    // The key's presence alone counts; its value is not looked at.
    m_watermark = mark.HasValue();
    double box[4];
    const COLArray* bbox = SLAsArray(dict->Get("BBox"));
    if (!bbox || bbox->GetCount() != 4 || !SLReadStrictNumbers(bbox, 4, box))
        return false;
    for (double v : box)
        if (!std::isfinite(v))
            return false;
    // The file gives left, bottom, right, top, while m_box keeps top before bottom: [0 0 200 100]
    // is stored as 0, 100, 200, 0. The corners are not sorted.
    m_box[0] = box[0];
    m_box[1] = box[3];
    m_box[2] = box[2];
    m_box[3] = box[1];
    double matrix[6];
    const COLArray* m = SLAsArray(dict->Get("Matrix"));
    // A missing or malformed Matrix is no failure: m_matrix keeps its value, the identity unless
    // an earlier read set it.
    if (m && m->GetCount() == 6 && SLReadStrictNumbers(m, 6, matrix))
        m_matrix = {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]};
    const COLDict* group = SLAsDict(dict->Get("Group"));
    m_transparencyGroup = group && SLNameIs(group->Get("S"), "Transparency");
    const CDPKObjectHandle isolated = group ? group->Get("I") : CDPKObjectHandle();
    m_isolated = m_transparencyGroup && isolated.GetValueKind() == kOLKindBoolean && isolated.GetBoolean();
    const CDPKObjectHandle resources = dict->Get("Resources");
    m_resources = SLAsDict(resources) ? resources : CDPKObjectHandle::None();
    m_outerResources.clear();
    if (CSLResourceScope* owner = GetOwner()) {
        m_parser = owner->GetParser();
        m_cache = owner->GetCache();
        // The chain of scopes is bounded by the nesting of the content that
        // named the form.
        for (CSLResourceScope* scope = owner; scope && m_outerResources.size() < 64; scope = scope->GetParent())
            m_outerResources.push_back(scope->GetResources());
    }
    return true;
}

void CSLForm::GetBBox(double box[4], CSLState*)
{
    box[0] = m_box[0];
    box[1] = m_box[3];
    box[2] = m_box[2];
    box[3] = m_box[1];
}

void CSLForm::TransformBBox(double box[4], const SLMatrix& matrix) const
{
    // Copied first because box is both the input and the output.
    const double own[4] = {box[0], box[1], box[2], box[3]};  // left, bottom, right, top
    SLMatrixCornersBox(matrix, own, box);
}

CSLGraphicsGroup* CSLForm::FindGroup(CSLState* state) const
{
    if (CSLGraphicsGroup* own = GroupFor(state))
        return own;
    // First in map order, which is the order of the state pointers, not the order of loading.
    return m_groups.empty() ? nullptr : m_groups.begin()->second.get();
}

CSLGraphicsGroup* CSLForm::GroupFor(CSLState* state) const
{
    auto found = m_groups.find(state);
    return found != m_groups.end() ? found->second.get() : nullptr;
}

bool CSLForm::Interpret(CSLState* state, uint32_t pass, CSLNestingGuard* guard, CSLContentStream& interpreter,
                        const std::function<void(CSLContentStream&)>& done)
{
    // m_parser is set by ReadDictionary from the owner's scope, so a form without an owner is not
    // interpreted.
    if (!state || !SLAsStream(m_stream) || !m_parser)
        return false;
    // Declared before the nesting scope so that it outlives it; it serves only when the caller
    // passed no guard.
    CSLNestingGuard own;
    CSLNestingScope nesting(guard ? guard : &own, m_stream);
    if (!nesting.Entered())
        return false;

    // The scopes around the form, made again from their Resources so that
    // the form does not depend on the lifetime of the run that named it.
    std::vector<std::unique_ptr<CSLResourceScope>> scopes;
    // Walked from the outermost scope inwards, because each scope needs its parent to exist
    // already. The last one made is the innermost and is the one handed to the interpreter.
    for (auto it = m_outerResources.rbegin(); it != m_outerResources.rend(); ++it)
        scopes.push_back(std::make_unique<CSLResourceScope>(m_parser, *it, scopes.empty() ? nullptr : scopes.back().get(),
                                                            m_cache, false));
    // The content changes this copy, so the placement's own state stays as it was for drawing and
    // as the key of m_groups.
    CSLState copy(state);
    SLMatrix ctm;
    // The form's Matrix acts before the placement's CTM: with a Matrix that moves by 10 in x and a
    // CTM that doubles, the form's origin lands at x = 20.
    SLMatrixConcat(m_matrix, state->GetCTM(), ctm);
    copy.SetCTM(ctm);
    // A transparency group (and a soft mask's group) is drawn through a
    // surface composited with the placement's alpha, blend mode and soft
    // mask: inside, they start afresh so that they are not applied twice.
    // Any other form's objects each take them as they are.
    if (m_transparencyGroup || m_mask) {
        copy.m_fillAlpha = copy.m_strokeAlpha = 1.0;
        copy.m_blendMode = 0;
        copy.SetSoftMask(nullptr);
    }
    // Forms met inside the content are counted on the same guard, which is how a form that leads
    // back to itself is noticed.
    interpreter.SetGuard(guard ? guard : &own);
    interpreter.ProcessStream(nullptr, m_parser, m_stream, &copy, m_cache,
                              scopes.empty() ? nullptr : scopes.back().get(), pass);
    // Must run before this method returns: the scopes and the state copy are destroyed then.
    done(interpreter);
    return true;
}

bool CSLForm::Load(CSLState* state, uint32_t pass, CSLNestingGuard* guard)
{
    // A group already made for this state is reused, except in the text-stream pass, which
    // interprets again and replaces it below.
    if (m_groups.count(state) && pass != CSLContentStream::kModeTextStream)
        return true;
    auto group = std::make_unique<CSLGraphicsGroup>(CSLGraphicsGroup::kContent, nullptr, nullptr);
    CSLContentStream interpreter;
    const bool ran = Interpret(state, pass, guard, interpreter, [&](CSLContentStream& done) {
        // The items go to the group before the interpreter is cleared.
        group->AddItems(done.Items());
        done.Clear();
    });
    if (!ran)
        return false;
    // A form that paints nothing is not drawn, unless it is a soft mask's
    // group: its mask is then its backdrop everywhere.
    if (group->GetCount() == 0 && !m_mask)
        m_phase = kPhaseEmpty;
    auto old = m_groups.find(state);
    // Reached when a repeated pass replaces the group: the old one is cleared before the
    // assignment destroys it.
    if (old != m_groups.end())
        old->second->Clear();
    m_groups[state] = std::move(group);
    SetStatus(2);
    return true;
}

bool CSLForm::RunTextPass(CSLState* state, uint32_t pass, CSLNestingGuard* guard, CPDFTextDistiller* distiller,
                          CContentTextStream* textStream)
{
    CSLContentStream interpreter;
    interpreter.SetTextSinks(distiller, textStream);
    // Only the sinks receive anything; the graphics made on the way are cleared and m_groups is
    // not touched.
    return Interpret(state, pass, guard, interpreter, [](CSLContentStream& done) { done.Clear(); });
}

// Decides between a surface and direct drawing. A fill alpha of 0.99995 still counts as opaque,
// 0.99 does not, and blend modes 0 and 1 both need no surface.
bool CSLForm::Layered(const CSLState& state) const
{
    if (m_mask)
        return true;
    // An isolated group blends its objects with a transparent backdrop, not
    // with the page under it: it needs its own surface even when placed
    // without transparency.
    return m_transparencyGroup && (m_isolated || std::fabs(state.m_fillAlpha - 1) > 0.0001 ||
                                   state.m_blendMode > 1 || state.GetSoftMask());
}

void CSLForm::Draw(const SLDrawContext& context, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || m_phase == kPhaseEmpty)
        return;
    if (m_phase == kPhaseIdle) {
        // Taken before any clip or layer; the second call restores to this mark on the layered and
        // the direct path alike.
        m_saved = output->SaveCanvas(context.device);
        m_phase = kPhaseBegun;
        // Cleared first, so that each early return below leaves the form marked as drawn directly
        // and the end call does not close a layer that was never opened.
        m_layered = false;
        if (!Layered(*state)) {
            ClipToBox(context, state);
            return;
        }
        // Form space to device space: Matrix, then CTM, then the device matrix.
        SLMatrix m;
        SLMatrixConcat(m_matrix, state->GetCTM(), m);
        SLMatrixConcat(m, context.deviceMatrix, m);
        const double corners[4] = {m_box[0], m_box[3], m_box[2], m_box[1]};
        double device[4];
        SLMatrixTransformRect(m, corners, device);
        const double* view = context.viewBox;
        // The device matrix may flip or mirror an axis, so the edges are sorted again.
        double left = std::min(device[0], device[2]), right = std::max(device[0], device[2]);
        double low = std::min(device[1], device[3]), high = std::max(device[1], device[3]);
        const double viewLow = std::min(view[1], view[3]), viewHigh = std::max(view[1], view[3]);
        // The surface covers only the part inside the view, with half a unit of margin on each
        // side, so a huge form does not ask for a huge surface.
        left = std::max(left, std::min(view[0], view[2]) - 0.5);
        right = std::min(right, std::max(view[0], view[2]) + 0.5);
        low = std::max(low, viewLow - 0.5);
        high = std::min(high, viewHigh + 0.5);
        // The extra 1 leaves room for partly covered pixels: 10.2 to 20.7 gives 11.5, cut to 11
        // pixels. A form wholly to the left of the view has right well below left and fails the
        // test that follows.
        const double width = right - left + 1, height = high - low + 1;
        // Written as a negated condition so that a NaN size is refused too.
        if (!(width >= 1 && height >= 1 && width <= kSLSurfaceSideLimit && height <= kSLSurfaceSideLimit))
            return;  // drawn directly
        // The surface of the previous drawing is kept after its end and freed only here or in the
        // destructor.
        delete m_surface;
        m_surface = output->BeginLayer(int32_t(width), int32_t(height));
        if (!m_surface)
            return;  // a surface that cannot be made: drawn directly
        m_layered = true;
        m_surfaceWidth = int32_t(width);
        m_surfaceHeight = int32_t(height);
        m_origin[0] = left;
        m_origin[1] = low;
        const __DK_BOX whole{0, 0, double(m_surfaceWidth), double(m_surfaceHeight)};
        if (m_mask) {
            // Records where on the device the mask's picture will lie, so it can be lined up with
            // what it masks.
            m_mask->box[0] = left;
            m_mask->box[1] = low;
            m_mask->box[2] = left + m_surfaceWidth;
            m_mask->box[3] = low + m_surfaceHeight;
            // A luminosity mask is drawn over its backdrop colour.
            if (!m_mask->alpha) {
                uint8_t rgb[3];
                for (int i = 0; i < 3; ++i)
                    rgb[i] = uint8_t(SLClamp01(m_mask->backdrop[i]) * 255);
                // Opaque, with red in the higher byte: 255, 128, 0 gives 0xFFFF8000.
                const uint32_t colour = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                if (IDKOutputBrush* brush = output->CreateSolidBrush(colour)) {
                    output->FillRect(context.device, brush, &whole, IDPKOutputSystem::kFillEvenOdd, 0);
                    delete brush;
                }
            }
        }
        // The whole rectangle is in surface coordinates, so the backdrop fill and this clip come
        // before the offset. After the offset, drawing uses page device coordinates again, which
        // is what ClipToBox and the form's objects supply.
        output->ClipRect(context.device, &whole, 0);
        output->OffsetLayer(context.device, -int32_t(left), -int32_t(low));
        ClipToBox(context, state);
        return;
    }
    // The end.
    m_phase = kPhaseIdle;
    if (!m_layered) {
        output->RestoreCanvas(context.device, m_saved, 0, 0);
        return;
    }
    // Undone in reverse order: the layer was begun after the canvas was saved, so it ends before
    // the restore. From here on drawing goes to the canvas under the form.
    output->EndLayer();
    output->RestoreCanvas(context.device, m_saved, 0, 0);
    m_layered = false;
    // A mask's group shows nothing on the page. The mask receives a clone because the form keeps
    // m_surface and deletes it itself.
    if (m_mask) {
        // The mask's picture; an alpha mask keeps its alpha as grey.
        IDKOutputImage* picture = m_surface->Clone();
        if (picture && m_mask->alpha) {
            for (int32_t y = 0; y < picture->GetHeight(); ++y)
                for (int32_t x = 0; x < picture->GetWidth(); ++x) {
                    uint8_t pixel[4];
                    picture->GetPixel(x, y, pixel);
                    // A pixel 10, 20, 30 with alpha 64 becomes an opaque 64, 64, 64: coverage
                    // turned into brightness.
                    const uint8_t grey[4] = {pixel[3], pixel[3], pixel[3], 255};
                    picture->SetPixel(x, y, grey);
                }
        }
        m_mask->SetImage(picture);
        return;
    }
    // The mask's own group must have been drawn by now, as that is what sets its image. Without an
    // image the surface is composited unmasked.
    if (state->GetSoftMask() && state->GetSoftMask()->image) {
        DrawMasked(context, state);
        return;
    }
    // Composited with the placement's blend mode, each mode by its own
    // definition.
    SLApplyBlendMode(state->m_blendMode, output);
    output->DrawImageAlpha(context.device, m_surface, m_origin[0], m_origin[1], SLClamp01(state->m_fillAlpha));
    // The blend mode is set on the output itself and would otherwise carry over to whatever is
    // drawn next.
    SLResetBlendMode(output);
}

void CSLForm::ClipToBox(const SLDrawContext& context, CSLState* state) const
{
    // Nothing of a form shows outside its BBox, which its Matrix and the
    // placement carry onto the page: a form may paint more than it shows.
    SLMatrix m;
    SLMatrixConcat(m_matrix, state->GetCTM(), m);
    SLMatrixConcat(m, context.deviceMatrix, m);
    // Listed around the edge, not crosswise, so the polygon does not cross itself. Each corner is
    // transformed alone because rotation or skew turns the box into a parallelogram that two
    // corners could not describe.
    const double corners[4][2] = {{m_box[0], m_box[3]}, {m_box[2], m_box[3]}, {m_box[2], m_box[1]}, {m_box[0], m_box[1]}};
    double points[8];
    for (int i = 0; i < 4; ++i) {
        SLMatrixTransformPoint(&points[2 * i], &points[2 * i + 1], m, corners[i][0], corners[i][1]);
        if (!std::isfinite(points[2 * i]) || !std::isfinite(points[2 * i + 1]))
            return;
    }
    const int32_t count = 4;
    context.output->ClipPolygons(context.device, points, &count, 1, IDPKOutputSystem::kFillWinding);
}

void CSLForm::DrawMasked(const SLDrawContext& context, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    // The masked image is a separate one, deleted below; m_surface is left for the form to free.
    // The fill alpha and blend mode are applied once, when this image is drawn.
    IDKOutputImage* masked =
        state->GetSoftMask()->ApplyTo(m_surface, m_origin[0], m_origin[1], m_surfaceWidth, m_surfaceHeight);
    // When no masked image is made, nothing of the form is shown.
    if (!masked)
        return;
    SLApplyBlendMode(state->m_blendMode, output);
    output->DrawImageAlpha(context.device, masked, m_origin[0], m_origin[1], SLClamp01(state->m_fillAlpha));
    SLResetBlendMode(output);
    delete masked;
}
