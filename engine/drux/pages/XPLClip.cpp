/*
 * Turns the areas of a clip into output paths and regions, and answers hit, bounds and equality
 * questions about them. Areas loaded with unit IDs have to go through Bind first, since the
 * drawing code follows the bound pointers and passes over an area without a unit. Clipping and hit
 * testing share one path builder: a single area is clipped as a path, several are merged into a
 * region. The paths and regions are new objects, released through the output system by whoever
 * asked for them. Bounds need no output, as they come from the units' own boxes.
 */
#include "drux/pages/XPLClip.h"

#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLClipEditor.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPenState.h"
#include "drux/pages/XPLResourceLookup.h"
#include "drux/pages/XPLTolerance.h"
#include "drux/text/XPLText.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <cmath>

namespace {

// The tolerance is absolute and inclusive, whatever the size of the values. A NaN is near nothing,
// not even itself.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= kXPLEpsilon;
}

}  // namespace

bool XPLSameMatrix(const __DK_MATRIX& a, const __DK_MATRIX& b)
{
    return Near(a.a, b.a) && Near(a.b, b.b) && Near(a.c, b.c) && Near(a.d, b.d) && Near(a.e, b.e) &&
           Near(a.f, b.f);
}

// Tests for the marker (0, 0, -1, -1), not for a box without extent: (5, 5, 5, 5) is not empty
// here.
bool XPLIsEmptyBox(const __DK_BOX& box)
{
    return Near(box.x0, kXPLEmptyBox.x0) && Near(box.y0, kXPLEmptyBox.y0) && Near(box.x1, kXPLEmptyBox.x1) &&
           Near(box.y1, kXPLEmptyBox.y1);
}

bool XPLIsIdentityMatrix(const __DK_MATRIX& m)
{
    return XPLSameMatrix(m, kDKIdentityMatrix);
}

CXPLEditorObject* CXPLClip::GetEditor()
{
    return EnsureEditor<CXPLClipEditor>(this);
}

int CXPLClip::RequestEdit(int kind, void* argument)
{
    return Owner != nullptr ? Owner->RequestEdit(kind, argument) : 1;
}

// The casts matter because the result travels as void*: each base may sit at its own address in
// the object, so the caller must cast back to exactly the type that belongs to the identifier.
void* CXPLClip::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDClip:
        return static_cast<IXEKClip*>(this);
    case kXEKIIDClipEditor: {
        auto* editor = static_cast<CXPLClipEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKClipEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t CXPLClip::GetAreaCount()
{
    return Areas != nullptr ? static_cast<uint32_t>(Areas->size()) : 0;
}

// Each output pointer may be null if the caller doesn't want that value. A bad index leaves them
// untouched, while an unbound area succeeds with a null unit.
int CXPLClip::GetArea(uint32_t index, IXEKBaseUnit** unit, __DK_MATRIX* matrix, IXEKDrawParam** drawParam)
{
    if (index >= GetAreaCount())
        return kXPLBadArgument;
    const __XPL_CLIPAREA& area = (*Areas)[index];
    if (unit != nullptr)
        *unit = area.Unit != nullptr ? static_cast<IXEKBaseUnit*>(area.Unit) : nullptr;
    if (matrix != nullptr)
        *matrix = area.CTM;
    if (drawParam != nullptr)
        *drawParam = area.BoundDrawParam != nullptr ? static_cast<IXEKDrawParam*>(area.BoundDrawParam) : nullptr;
    return 0;
}

int CXPLClip::Bind(IXPLResourceLookup* resources, const CXPLDrawParam* /*referenceDrawParam*/)
{
    // Tested before the resources, so a clip without areas binds even when there are none.
    if (Areas == nullptr || Areas->empty())
        return 0;
    if (resources == nullptr)
        return kXPLBadArgument;
    CXPLDocContext* context = resources->GetDocContext();
    for (__XPL_CLIPAREA& area : *Areas) {
        // Looked up with kind 0 and checked afterwards, because two kinds are acceptable. A miss
        // only logs a warning, and only with a document context; the area stays in the list and
        // the result is still 0.
        CXPLBaseUnit* unit = resources->FindUnit(area.PageObject, 0);
        const int32_t kind = unit != nullptr ? unit->GetUnitKind() : 0;
        if (kind == kXPLUnitPath || kind == kXPLUnitText) {
            area.Unit = unit;
        } else if (context != nullptr) {
            context->ParseLog.AddWarningNumber(kXPLClipBadUnit, area.PageObject);
        }
        if (area.DrawParam != 0) {
            area.BoundDrawParam = static_cast<CXPLDrawParam*>(resources->FindUnit(area.DrawParam, kXPLUnitDrawParam));
            if (area.BoundDrawParam == nullptr && context != nullptr)
                context->ParseLog.AddWarningNumber(kXPLClipBadDrawParam, area.DrawParam);
        }
    }
    return 0;
}

// Order counts: the same areas in another sequence are not equal. Units are compared by pointer
// rather than by ID, so both clips should be bound first.
bool CXPLClip::IsEqual(const CXPLClip* other) const
{
    if (other == nullptr)
        return false;
    if (Areas == nullptr || other->Areas == nullptr)
        return Areas == other->Areas;
    if (Areas->size() != other->Areas->size())
        return false;
    for (size_t i = 0; i < Areas->size(); ++i) {
        const __XPL_CLIPAREA& a = (*Areas)[i];
        const __XPL_CLIPAREA& b = (*other->Areas)[i];
        if (!XPLSameMatrix(a.CTM, b.CTM) || a.Unit != b.Unit || a.BoundDrawParam != b.BoundDrawParam)
            return false;
    }
    return true;
}

// Null and an empty path mean different things to Apply: null leaves the output's clip alone,
// whereas an empty path is still intersected with it.
IDKOutputPath* CXPLClip::BuildAreaPath(uint32_t index, ICPKOutputSystem* output, const __DK_MATRIX& matrix)
{
    if (output == nullptr || index >= GetAreaCount())
        return nullptr;
    const __XPL_CLIPAREA& area = (*Areas)[index];
    if (area.Unit == nullptr)
        return nullptr;
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (path == nullptr)
        return nullptr;

    auto* text = area.Unit->GetUnitKind() == kXPLUnitText ? static_cast<CXPLText*>(area.Unit) : nullptr;
    auto* shape = area.Unit->GetUnitKind() == kXPLUnitPath ? static_cast<CXPLPath*>(area.Unit) : nullptr;
    bool fill = text != nullptr ? text->Fill : shape != nullptr && shape->GetFill();
    bool stroke = text != nullptr ? text->Stroke : shape != nullptr && shape->GetStroke();
    if (!fill && !stroke)
        return path;

    const XPLPenState state = XPLPenState::From(area.BoundDrawParam);
    // The unit's flags say what it would paint, and the parameter's colours can only take away
    // from that. A filled and stroked path whose parameter has just a stroke colour gives the
    // stroke band alone.
    if (area.BoundDrawParam != nullptr) {
        fill = fill && state.FillColor != nullptr;
        stroke = stroke && state.StrokeColor != nullptr;
        if (!fill && !stroke)
            return path;
    }

    // The area's matrix acts first: with a CTM that scales by 2 and a matrix that moves by 10, x =
    // 3 lands at 16.
    __DK_MATRIX m = matrix;
    if (!XPLIsIdentityMatrix(area.CTM))
        MultiplyDKMatrix(area.CTM, matrix, m);
    if (text != nullptr) {
        text->GetOutlinePath(path, &m);
    } else if (shape != nullptr) {
        shape->BuildOutputPath(path, m);
        if (shape->GetFill())
            path->SnapRectangle();
    }
    IDKOutputPen* pen = output->GetPen();
    // The pen must be set up before Widen uses it. The outline has already been mapped by m, so
    // the scale of m is passed along with the stroke width.
    state.Apply(output->GetBrush(), pen, 1.0f, DKMatrixScaleX(m), state.Width);
    if (stroke && pen != nullptr) {
        if (fill) {
            // The area is the filled shape plus its stroke band.
            if (IDKOutputPath* band = output->CreatePath(path)) {
                // Widening replaces a path by its band, so it is done on a second path and the
                // filled outline survives to be joined with it.
                band->Widen(pen);
                path->AppendPath(band);
                output->ReleaseObject(band);
            }
        } else {
            path->Widen(pen);
        }
    }
    return path;
}

IDKOutputRegion* CXPLClip::BuildRegion(ICPKOutputSystem* output, const __DK_MATRIX& matrix)
{
    if (output == nullptr || GetAreaCount() == 0)
        return nullptr;
    IDKOutputRegion* region = output->CreateRegion();
    if (region == nullptr)
        return nullptr;
    // Emptied on purpose by intersecting with a rectangle of no size: a union that started from an
    // infinite region would stay infinite. Areas without a path are skipped, so the region can
    // come back empty rather than null.
    region->SetInfinite();
    region->IntersectRect(0, 0, 0, 0);
    for (uint32_t i = 0; i < GetAreaCount(); ++i) {
        if (IDKOutputPath* path = BuildAreaPath(i, output, matrix)) {
            region->UnionPath(path);
            output->ReleaseObject(path);
        }
    }
    return region;
}

void CXPLClip::Apply(ICPKOutputSystem* output, const __DK_MATRIX& matrix)
{
    const uint32_t count = GetAreaCount();
    if (output == nullptr || count == 0)
        return;
    if (count == 1) {
        if (IDKOutputPath* path = BuildAreaPath(0, output, matrix)) {
            // Intersecting lets the clips of one reference be applied one after another, each
            // narrowing what the previous ones left.
            output->ClipPath(path, ICPKOutputSystem::kClipIntersect);
            output->ReleaseObject(path);
        }
        return;
    }
    if (IDKOutputRegion* region = BuildRegion(output, matrix)) {
        output->ClipRegion(region, ICPKOutputSystem::kClipIntersect);
        output->ReleaseObject(region);
    }
}

bool CXPLClip::HitTest(ICPKOutputSystem* output, double x, double y)
{
    if (output == nullptr)
        return false;
    for (uint32_t i = 0; i < GetAreaCount(); ++i) {
        // The identity keeps the outline in page space, where the point is given.
        IDKOutputPath* path = BuildAreaPath(i, output, kDKIdentityMatrix);
        if (path == nullptr)
            continue;
        const bool inside = path->Contains(x, y) != 0;
        // Released before the result is acted on, so the early return leaks nothing.
        output->ReleaseObject(path);
        if (inside)
            return true;
    }
    return false;
}

// Scaled by 2 and moved by 100 in x, a unit box of (0, 0, 10, 5) becomes (100, 0, 120, 10). The
// drawing parameter is handed on for paths only; a text is asked for its box without it.
__DK_BOX CXPLClip::GetAreaBounds(const __XPL_CLIPAREA& area) const
{
    if (area.Unit == nullptr)
        return kXPLEmptyBox;
    __DK_BOX box{0, 0, 0, 0};
    bool has = false;
    if (area.Unit->GetUnitKind() == kXPLUnitPath)
        has = static_cast<CXPLPath*>(area.Unit)->GetBoundary(area.BoundDrawParam, &box);
    else if (area.Unit->GetUnitKind() == kXPLUnitText)
        has = static_cast<CXPLText*>(area.Unit)->GetBoundingBox(&box) != 0;
    return has ? TransformDKBox(area.CTM, box) : kXPLEmptyBox;
}

__DK_BOX CXPLClip::GetBounds() const
{
    __DK_BOX bounds = kXPLEmptyBox;
    bool any = false;
    if (Areas == nullptr)
        return bounds;
    for (const __XPL_CLIPAREA& area : *Areas) {
        const __DK_BOX box = GetAreaBounds(area);
        // Empty boxes must stay out of the union: merged by minimum and maximum, (0, 0, -1, -1)
        // would stretch (50, 50, 60, 60) to (0, 0, 60, 60). For the same reason the first real box
        // replaces the initial value instead of joining it.
        if (XPLIsEmptyBox(box))
            continue;
        bounds = any ? UnionDKBox(bounds, box) : box;
        any = true;
    }
    return bounds;
}
