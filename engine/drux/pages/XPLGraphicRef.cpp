/*
 * Places a shared unit on a page: binds it by ID, keeps its box, animates, draws and hit-tests it.
 * BindReference must run before bounds or drawing mean anything, since both work on the bound
 * unit. Bounds are computed on first need and kept in two spaces: Boundary after CTM, UnitBox
 * before it. Setters refresh them only once they are valid. Draw applies the animation nodes,
 * builds the moved matrix, culls by Boundary, renders, then has the nodes restored.
 * HitTestWithMatrix reads the same boxes, and RenderToDevice sets up an output of its own around
 * Draw.
 */
#include "drux/pages/XPLGraphicRef.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLDrawCallback.h"
#include "drux/pages/XPLDrawContext.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLResourceLookup.h"
#include "drux/pages/XPLTolerance.h"
#include "drux/schema/SchemaBuilder.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <numbers>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// Edges that merely touch count as overlapping: x ranges 0..10 and 10..20 overlap. A box of zero
// width or height, such as that of a straight line, can therefore still pass the culling in Draw.
bool Overlap(const __DK_BOX& a, const __DK_BOX& b)
{
    return !(a.x0 > b.x1 || a.x1 < b.x0 || a.y0 > b.y1 || a.y1 < b.y0);
}

bool Inside(const __DK_BOX& box, double x, double y)
{
    return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
}

// The unit kinds a reference places.
bool IsAcceptedKind(int32_t kind)
{
    switch (kind) {
    case 13:  // text
    case 14:  // path and region area
    case 16:  // image
    case 17:  // audio
    case 18:  // video
    case 19:  // composite unit
    case 20:  // shading
    case 24:  // pattern
    case 25:  // form control
    case 26:  // table
        return true;
    default:
        return false;
    }
}

__DK_MATRIX Translation(double x, double y)
{
    return {1, 0, 0, 1, float(x), float(y)};
}

}  // namespace

CXPLGraphicRef::~CXPLGraphicRef()
{
    ReleaseAnchorName();
    ReleaseClips();
}

void CXPLGraphicRef::ReleaseAnchorName()
{
    delete AnchorName;
    AnchorName = nullptr;
}

// Deletes the clips along with the list that holds them, so pointers handed out by GetClip end
// here.
void CXPLGraphicRef::ReleaseClips()
{
    XPLDeleteOwnedList(Clips);
}

void* CXPLGraphicRef::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDGraphicRef:
        // The result leaves as void*, which loses the type, so each case first casts to the exact
        // interface. With several base classes their addresses inside the object can differ, and a
        // plain "this" could point the caller at the wrong one.
        return static_cast<IXEKGraphicRef*>(this);
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    case kXEKIIDGraphicRefEditor: {
        auto* editor = static_cast<CXPLGraphicRefEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKGraphicRefEditor*>(editor) : nullptr;
    }
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

CXPLEditorObject* CXPLGraphicRef::GetEditor()
{
    return EnsureEditor<CXPLGraphicRefEditor>(this);
}

IXEKGraphicUnit* CXPLGraphicRef::GetGraphicUnit()
{
    return Unit != nullptr ? static_cast<IXEKGraphicUnit*>(Unit) : nullptr;
}

IXEKDrawParam* CXPLGraphicRef::GetBoundDrawParam()
{
    return DrawParamUnit != nullptr ? static_cast<IXEKDrawParam*>(DrawParamUnit) : nullptr;
}

// The pointer leads to the member itself, so its values change with a later SetCTM or
// recomputation. Without a bound unit ComputeBounds does nothing and the stored Boundary is
// returned as it is.
const __DK_BOX* CXPLGraphicRef::GetRefBoundary()
{
    if (!BoundsValid)
        ComputeBounds();
    return &Boundary;
}

const __DK_BOX* CXPLGraphicRef::GetUnitBox()
{
    if (!BoundsValid)
        ComputeBounds();
    return Unit != nullptr ? &UnitBox : nullptr;
}

const wchar_t* CXPLGraphicRef::GetAnchorName()
{
    return AnchorName != nullptr ? AnchorName->GetBuffer() : nullptr;
}

uint32_t CXPLGraphicRef::GetClipCount()
{
    return Clips != nullptr ? static_cast<uint32_t>(Clips->size()) : 0;
}

CXPLClip* CXPLGraphicRef::GetClip(int32_t index)
{
    // The sign is tested before the cast; the bound is then compared unsigned. Without a list the
    // count is 0, so every index gives null.
    if (index < 0 || static_cast<uint32_t>(index) >= GetClipCount())
        return nullptr;
    return (*Clips)[static_cast<size_t>(index)];
}

// Intersects the boxes of the clips. Null clips and clips with an empty box are passed over
// instead of emptying the result. x ranges 0..10 and 5..20 give 5..10, while 0..10 and 20..30 have
// nothing in common and end the loop with the empty box.
__DK_BOX CXPLGraphicRef::GetClipBounds()
{
    if (Clips == nullptr)
        return kXPLEmptyBox;
    __DK_BOX result = kXPLEmptyBox;
    bool started = false;
    for (const CXPLClip* clip : *Clips) {
        if (clip == nullptr)
            continue;
        const __DK_BOX box = clip->GetBounds();
        if (XPLIsEmptyBox(box))
            continue;
        if (!started) {
            result = box;
            started = true;
        } else if (!Overlap(result, box)) {
            return kXPLEmptyBox;
        } else {
            result = IntersectDKBox(result, box);
        }
    }
    return result;
}

// ---- Reading and binding -------------------------------------------------------

int CXPLGraphicRef::OnLoaded()
{
    if (Context != nullptr && Context->Version < kXPLVersion1_1)
        ID = Context->NewUnitID();
    if (Context != nullptr && Context->Version > kXPLVersion1_1 && Unit != nullptr &&
        Unit->GetAnnotation() != nullptr) {
        // Only a point is refused here. A box flat in one direction alone goes on to
        // DeriveUnitBox, which sets both boxes to zero, and the bounds still count as valid.
        if (Boundary.x0 == Boundary.x1 && Boundary.y0 == Boundary.y1) {
            Context->ParseLog.AddWarningNumber(kXPLGraphicRefBadBoundary, ID);
        } else {
            // Marking the bounds valid keeps the lazy getters from calling ComputeBounds, which
            // would replace the Boundary that was read with one taken from the unit or the clips.
            DeriveUnitBox();
            BoundsValid = true;
        }
    }
    if (Clips != nullptr) {
        for (CXPLClip* clip : *Clips) {
            if (clip != nullptr)
                clip->SetOwner(this);
        }
    }
    return 0;
}

int CXPLGraphicRef::BindReference(IXPLResourceLookup* resources, int64_t inheritedDrawParam)
{
    if (resources == nullptr)
        return kXPLBadArgument;
    CXPLDocContext* context = resources->GetDocContext();
    CXPLBaseUnit* found = resources->FindUnit(BaseRef, 0);
    // Cleared first, so that a failed rebinding leaves no earlier unit in place. The kind is
    // checked before the cast, and an object that is not a graphic unit also ends as null and is
    // logged.
    Unit = nullptr;
    if (found != nullptr && IsAcceptedKind(found->GetUnitKind()))
        Unit = dynamic_cast<CXPLGraphicUnit*>(found);
    if (Unit == nullptr) {
        if (context != nullptr)
            context->ParseLog.AddWarningNumber(kXPLGraphicRefBadUnit, BaseRef);
    }
    // The inherited ID is written into the member, so the reference keeps it afterwards and a
    // later call with another inherited ID does not replace it.
    if (DrawParam == 0)
        DrawParam = inheritedDrawParam;
    if (DrawParam != 0) {
        DrawParamUnit = static_cast<CXPLDrawParam*>(resources->FindUnit(DrawParam, kXPLUnitDrawParam));
        if (DrawParamUnit == nullptr && context != nullptr)
            context->ParseLog.AddWarningNumber(kXPLGraphicRefBadDrawParam, DrawParam);
    }
    // Clips come last because each one receives the drawing parameter bound just above.
    if (Clips != nullptr) {
        for (CXPLClip* clip : *Clips) {
            if (clip != nullptr)
                clip->Bind(resources, DrawParamUnit);
        }
    }
    return 0;
}

// ---- Bounds ----------------------------------------------------------------------

void CXPLGraphicRef::DeriveUnitBox()
{
    // The first factor of each product is widened to double, so the determinant is not rounded to
    // float before it is compared with the small limit.
    const double det = double(CTM.a) * CTM.d - double(CTM.b) * CTM.c;
    __DK_MATRIX inverse;
    // A flat Boundary or a matrix that cannot be inverted has no usable box in unit space, so both
    // boxes become zero together. Otherwise, with CTM scaling by 2 and moving by 10, a Boundary of
    // x 10..30 gives a UnitBox of x 0..10.
    if (std::fabs(det) > kXPLEpsilon && Boundary.x1 != Boundary.x0 && Boundary.y1 != Boundary.y0 &&
        InvertDKMatrix(CTM, inverse) != 0) {
        UnitBox = TransformDKBox(inverse, Boundary);
    } else {
        Boundary = {0, 0, 0, 0};
        UnitBox = {0, 0, 0, 0};
    }
}

// Without a unit the bounds stay invalid, so a later call tries again once one is bound.
// BoundsFromClips records which source was used, because UpdateBounds and InvalidateClipBounds act
// on it.
void CXPLGraphicRef::ComputeBounds()
{
    if (Unit == nullptr)
        return;
    __DK_BOX box{0, 0, 0, 0};
    if (Unit->GetBoundary(DrawParamUnit, &box)) {
        UnitBox = box;
        Boundary = TransformDKBox(CTM, box);
        BoundsFromClips = false;
    } else {
        // Clip bounds are already in the space after CTM, so they become Boundary directly and
        // UnitBox is worked out backwards. This is the reverse of the branch above.
        Boundary = GetClipBounds();
        if (!XPLIsEmptyBox(Boundary))
            DeriveUnitBox();
        else
            UnitBox = {0, 0, 0, 0};
        BoundsFromClips = true;
    }
    BoundsValid = true;
}

// Bounds not yet computed are left alone, since the first reader computes them with the current
// CTM. When the unit supplied the box, UnitBox does not depend on CTM and only Boundary is
// transformed again; when the clips did, UnitBox itself depends on CTM and both are redone.
void CXPLGraphicRef::UpdateBounds()
{
    if (!BoundsValid)
        return;
    if (BoundsFromClips) {
        BoundsValid = false;
        ComputeBounds();
    } else {
        Boundary = TransformDKBox(CTM, UnitBox);
    }
}

// Recomputes at once instead of waiting for a reader, asking the unit for its box again. Use it
// when the unit's own extent may have changed; UpdateBounds would reuse the old UnitBox.
void CXPLGraphicRef::InvalidateBounds()
{
    if (!BoundsValid)
        return;
    BoundsValid = false;
    ComputeBounds();
}

void CXPLGraphicRef::InvalidateClipBounds()
{
    if (BoundsValid && BoundsFromClips)
        InvalidateBounds();
}

void CXPLGraphicRef::SetCTM(const __DK_MATRIX& matrix)
{
    CTM = matrix;
    UpdateBounds();
}

void CXPLGraphicRef::SetVisibility(bool hideOnScreen, bool hideInPrint)
{
    // Hiding on screen only gives 1, in print only 2, both 3. Earlier bits are replaced, not added
    // to.
    Visibility = static_cast<uint16_t>((hideOnScreen ? kXPLHiddenOnScreen : 0) | (hideInPrint ? kXPLHiddenInPrint : 0));
}

// ---- Animation --------------------------------------------------------------------

int CXPLGraphicRef::CreateAnimationState()
{
    if (AnimState == nullptr)
        AnimState = std::make_unique<XPLGraphicRefAnimState>();
    return 0;
}

CXPLDrawParam* CXPLGraphicRef::GetDrawParam()
{
    if (DrawParamUnit != nullptr)
        return DrawParamUnit;
    if (AnimState == nullptr)
        return nullptr;
    if (AnimState->DefaultDrawParam == nullptr) {
        auto param = std::make_unique<CXPLDrawParam>();
        __DK_COLOR black;
        DKColorSetARGB(255, 0, 0, 0, black, 8);
        param->SetFillColor(black);
        param->SetStrokeColor(black);
        AnimState->DefaultDrawParam = std::move(param);
    }
    return AnimState->DefaultDrawParam.get();
}

void CXPLGraphicRef::AddSetActionNode(int32_t code, uint32_t index, IXPLActionSetNode* node)
{
    if (node == nullptr)
        return;
    CreateAnimationState();
    // The map takes ownership of the node: reset frees the one held under the same key, so the
    // caller must not keep or delete it.
    AnimState->SetNodes[XPLSetNodeKey{code, index}].reset(node);
}

int CXPLGraphicRef::AddSetActionNodes(CXPLPage* page, const XPLSETATTRIBUTEOP* record)
{
    if (page == nullptr || record == nullptr)
        return kXPLGraphicRefSetNodesNoTarget;
    if (record->RefIDs == nullptr)
        return 0;
    uint32_t index = 0;
    // The code and index are worked out once from the record and shared by all its targets. Each
    // target still gets a node of its own.
    const int32_t code = XPLSetAttributeCode(*record, &index);
    for (const int64_t id : *record->RefIDs) {
        CXPLGraphicRef* reference = page->FindGraphicRef(id);
        if (reference == nullptr)
            continue;
        reference->CreateAnimationState();
        if (IXPLActionSetNode* node = CreateActionSetNode(reference, record))
            reference->AddSetActionNode(code, index, node);
    }
    return 0;
}

void CXPLGraphicRef::ForgetSetNodeTarget(int64_t unitID)
{
    if (AnimState == nullptr)
        return;
    for (auto& [key, node] : AnimState->SetNodes)
        node->ForgetTarget(unitID);
}

void CXPLGraphicRef::AddMotionAnimationNode(int64_t timeLineID, CXPLAnimTimeNode* node)
{
    if (node == nullptr)
        return;
    CreateAnimationState();
    // The list holds plain pointers and does not own the nodes. Call RemoveAnimationNode before a
    // time line's nodes are freed, or the next ApplyAnimation would call into dead objects.
    AnimState->MotionNodes[timeLineID].push_back(node);
}

void CXPLGraphicRef::RemoveAnimationNode(int64_t timeLineID)
{
    if (AnimState != nullptr)
        AnimState->MotionNodes.erase(timeLineID);
}

void CXPLGraphicRef::GetAnimationOffset(double* x, double* y) const
{
    if (x != nullptr)
        *x = AnimState->OffsetX;
    if (y != nullptr)
        *y = AnimState->OffsetY;
}

void CXPLGraphicRef::SetAnimationOffset(double x, double y)
{
    AnimState->OffsetX = x;
    AnimState->OffsetY = y;
    // Draw ignores the stored offset, scale and rotation until this flag is set. RestoreAnimation
    // clears the flag without itself resetting the values.
    AnimState->Changed = true;
}

double CXPLGraphicRef::GetAnimationScale() const
{
    return AnimState->Scale;
}

void CXPLGraphicRef::SetAnimationScale(double scale)
{
    AnimState->Scale = scale;
    AnimState->Changed = true;
}

double CXPLGraphicRef::GetAnimationRotation() const
{
    return AnimState->Rotation;
}

void CXPLGraphicRef::SetAnimationRotation(double degrees)
{
    AnimState->Rotation = degrees;
    AnimState->Changed = true;
}

bool CXPLGraphicRef::ApplyAnimation(const XPLDrawState* state)
{
    if (AnimState == nullptr)
        return true;
    auto applySetNodes = [this] {
        for (auto& [key, node] : AnimState->SetNodes)
            node->ApplyNew();
    };
    if (state == nullptr) {
        applySetNodes();
        return true;
    }
    if (state->PlayFlag == 0) {
        bool drawn = false;
        for (auto& [timeLine, nodes] : AnimState->MotionNodes) {
            const auto entry = state->TimeLines.find(timeLine);
            if (entry == state->TimeLines.end() || nodes.empty())
                continue;
            drawn = true;
            XPLTimeLineRecord record;
            if (entry->second != nullptr)
                std::memcpy(&record, entry->second, sizeof record);
            const uint32_t step = static_cast<uint32_t>(record.Step);
            for (CXPLAnimTimeNode* node : nodes)
                node->Update(step, &record.Time);
        }
        return drawn;
    }
    for (const auto& [timeLine, nodes] : AnimState->MotionNodes) {
        if (!nodes.empty() && state->TimeLines.count(timeLine) != 0)
            return false;
    }
    // Reached only when none of the motion time lines is listed. Set nodes are applied in key
    // order, which RestoreAnimation relies on when it goes backwards.
    applySetNodes();
    return true;
}

// Mirrors ApplyAnimation: the same conditions choose the Set nodes or the motion nodes. Both are
// walked in reverse, so where two nodes change the same thing the one applied first is undone
// last.
void CXPLGraphicRef::RestoreAnimation(const XPLDrawState* state)
{
    if (AnimState == nullptr)
        return;
    AnimState->Changed = false;
    if (state == nullptr || state->PlayFlag != 0) {
        for (auto it = AnimState->SetNodes.rbegin(); it != AnimState->SetNodes.rend(); ++it)
            it->second->Restore();
        return;
    }
    for (auto it = AnimState->MotionNodes.rbegin(); it != AnimState->MotionNodes.rend(); ++it) {
        if (it->second.empty() || state->TimeLines.count(it->first) == 0)
            continue;
        for (auto node = it->second.rbegin(); node != it->second.rend(); ++node)
            (*node)->Restore();
    }
}

// ---- Drawing and hit tests ---------------------------------------------------------

void CXPLGraphicRef::Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, CXPLDrawContext* context,
                          const XPLDrawState* state, IXPLDrawCallback* callback)
{
    if (Unit == nullptr)
        return;
    if (callback != nullptr && callback->ShouldSkip())
        return;
    bool drawn = true;
    if (output != nullptr) {
        const bool printing = output->IsPrinting() != 0;
        if ((Visibility & kXPLHiddenOnScreen) != 0 && (Visibility & kXPLHiddenInPrint) != 0)
            return;
        if ((Visibility & kXPLHiddenInPrint) != 0 && printing)
            return;
        if ((Visibility & kXPLHiddenOnScreen) != 0 && !printing)
            return;
        if (!ApplyAnimation(state))
            return;
    } else if (!BoundsValid) {
        // With neither an output nor bounds the call ends here, before any clip is applied or
        // anything is rendered.
        ComputeBounds();
        return;
    }

    // The animation's move, about the top-left corner of the boundary.
    __DK_MATRIX m{1, 0, 0, 1, 0, 0};
    // Valid bounds are required because the corner of Boundary is the pivot.
    if (AnimState != nullptr && AnimState->Changed && BoundsValid) {
        const double rotation = AnimState->Rotation;
        const double scale = AnimState->Scale;
        if (std::fabs(rotation) > kXPLEpsilon || std::fabs(scale - 1) > kXPLEpsilon) {
            const double theta = rotation * std::numbers::pi / 180;
            const __DK_MATRIX turn{float(scale * std::cos(theta)), float(scale * std::sin(theta)),
                                   float(-scale * std::sin(theta)), float(scale * std::cos(theta)), 0, 0};
            // The left matrix acts first: corner to the origin, turn and scale, then back. With
            // the corner at (10, 20) and scale 2, the point (15, 20) goes to (5, 0), (10, 0) and
            // (20, 20), while the corner stays put. The offset follows, so it is neither scaled
            // nor turned.
            MultiplyDKMatrix(m, Translation(-Boundary.x0, -Boundary.y0), m);
            MultiplyDKMatrix(m, turn, m);
            MultiplyDKMatrix(m, Translation(Boundary.x0, Boundary.y0), m);
        }
        if (AnimState->OffsetX != 0 || AnimState->OffsetY != 0)
            MultiplyDKMatrix(m, Translation(AnimState->OffsetX, AnimState->OffsetY), m);
    }
    MultiplyDKMatrix(m, matrix, m);

    if (context != nullptr)
        context->ApplyClips(this);

    bool culled = false;
    // Boundary already includes CTM, so only the move and the caller's matrix are applied to it.
    // Without valid bounds nothing can be culled; they are computed below and the unit is
    // rendered.
    if (output != nullptr && BoundsValid) {
        const __DK_BOX placed = TransformDKBox(m, Boundary);
        culled = !Overlap(output->GetClipBounds(), placed);
    }
    if (!culled) {
        if (!BoundsValid)
            ComputeBounds();
        __DK_MATRIX ctm;
        MultiplyDKMatrix(CTM, m, ctm);
        const CXPLDrawParam* param = DrawParamUnit;
        // Reads the default parameter directly instead of through GetDrawParam, so drawing never
        // creates one.
        if (param == nullptr && AnimState != nullptr)
            param = AnimState->DefaultDrawParam.get();
        Unit->Render(output, ctm, param);
    }
    // Runs for a culled reference too, since its nodes were applied before the culling was
    // decided.
    if (output != nullptr && drawn)
        RestoreAnimation(state);
}

bool CXPLGraphicRef::HitTest(double x, double y)
{
    return HitTestWithMatrix(CTM, x, y);
}

bool CXPLGraphicRef::HitTestWithMatrix(const __DK_MATRIX& matrix, double x, double y)
{
    if (!BoundsValid)
        return false;
    // The address test is a shortcut for HitTest, which passes CTM itself. For an equal matrix the
    // stored Boundary is used as it stands.
    const bool own = &matrix == &CTM || XPLSameMatrix(matrix, CTM);
    const __DK_BOX box = own ? Boundary : TransformDKBox(matrix, UnitBox);
    if (!Inside(box, x, y))
        return false;
    __DK_MATRIX inverse;
    if (InvertDKMatrix(matrix, inverse) == 0)
        return true;
    __DK_POS p{x, y};
    TransformDKPos(inverse, p);
    // A turned unit fills only part of its upright box. With UnitBox 0..10 both ways turned by 45
    // degrees, the point (7, 0) lies inside Boundary but maps back to about (4.95, -4.95), outside
    // the unit.
    if (!Inside(UnitBox, p.x, p.y))
        return false;
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    if (output == nullptr)
        return false;
    if (Unit != nullptr && !Unit->HitTest(p.x, p.y, output.get(), DrawParamUnit))
        return false;
    if (Clips != nullptr) {
        for (CXPLClip* clip : *Clips) {
            // Clips are tested with the point as given, while the unit was tested with the point
            // mapped back.
            if (clip != nullptr && !clip->HitTest(output.get(), x, y))
                return false;
        }
    }
    return true;
}

int CXPLGraphicRef::RenderToDevice(const XPLRenderObjectRequest* request, const __DK_MATRIX* matrix)
{
    if (request == nullptr || request->Device == nullptr)
        return kXPLGraphicRefRenderNoDevice;
    // Written as a negated comparison so that NaN is refused along with zero and negative zooms.
    if (!(request->ZoomX > 0) || !(request->ZoomY > 0))
        return kXPLGraphicRefRenderBadZoom;
    ICPKOutputSystem* made = nullptr;
    const int rc = CreateOutputSystem(request->OutputType, request->Device, &made);
    // Ownership is taken before the code is looked at, so an output handed back together with an
    // error is freed as well.
    std::unique_ptr<ICPKOutputSystem> output(made);
    if (rc != 0)
        return rc == 1 ? kXPLGraphicRefRenderNoOutput : rc;
    if (output == nullptr)
        return kOutputSystemUnusableTarget;
    try {
        if (output->BeginDevice(request->OutputType, request->Device, 0, nullptr, nullptr) == 0)
            return kXPLGraphicRefRenderBegin;
        output->SetRenderFlags(static_cast<uint32_t>(request->RenderFlags));
        output->SetGamma(request->Gamma);
        double dpiX = 0;
        double dpiY = 0;
        output->GetResolution(&dpiX, &dpiY);
        // The scale is output pixels per document unit, the unit being in millimetres and 0.1
        // without a context. At 300 dpi and zoom 1 that gives 300 * 0.1 / 25.4, about 1.18. The
        // origin is multiplied by the same scale, so it is given in document units.
        const double unit = Context != nullptr ? Context->Unit : 0.1;
        const double sx = dpiX * unit / kMillimetresPerInch * request->ZoomX;
        const double sy = dpiY * unit / kMillimetresPerInch * request->ZoomY;
        __DK_MATRIX device{float(sx), 0, 0, float(sy), float(sx * request->OriginX), float(sy * request->OriginY)};
        if (matrix != nullptr)
            MultiplyDKMatrix(*matrix, device, device);
        IDKOutputRegion* saved = output->SaveClip();
        if (IDKOutputPath* path = output->CreatePath(nullptr)) {
            // The rectangle goes through the device matrix, so it is in the same units as the
            // drawing, the caller's matrix included.
            AddRectToOutputPath(&device, &request->ClipRect, path);
            output->ClipPath(path, ICPKOutputSystem::kClipIntersect);
            output->ReleaseObject(path);
        }
        {
            // The reference's own clips apply as they do on a page.
            CXPLDrawContext context(output.get(), device);
            // With a null state the Set nodes are applied and restored, but motion nodes are not
            // advanced.
            Draw(output.get(), device, &context, nullptr, nullptr);
        }
        if (saved != nullptr)
            output->RestoreClip(saved);
        output->EndDevice();
    } catch (const std::exception&) {
        return kXPLGraphicRefRenderFailed;
    }
    return 0;
}
