/*
 * Changes, copies and writes the areas of a clip. The editor keeps no areas of its own: it works
 * directly on the list owned by the clip it is attached to, and that clip must exist for all but
 * the interface queries. An edit alters the list first and then reports the change, which also
 * invalidates the bounds of an owning graphic reference. Areas carry both unit pointers and unit
 * IDs; drawing uses the pointers, writing uses the IDs, and a move to another document renumbers
 * the IDs.
 */
#include "drux/pages/XPLClipEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XEKPath.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLText.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"

#include <new>

CXPLClip* CXPLClipEditor::GetClip() const
{
    return static_cast<CXPLClip*>(Object);
}

// Other identifiers go on to the clip. That cannot loop, because the clip gets its editor through
// GetEditor and not through this method.
void* CXPLClipEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDClipEditor)
        return static_cast<IXEKClipEditor*>(this);
    CXPLClip* clip = GetClip();
    if (identifier == kXEKIIDClip)
        return clip != nullptr ? static_cast<IXEKClip*>(clip) : nullptr;
    return clip != nullptr ? clip->QueryInterface(identifier) : nullptr;
}

void CXPLClipEditor::InvalidateOwnerBounds()
{
    CXPLObject* owner = GetClip()->Owner;
    // Two checks guard the two casts: the object kind shows that the owner is a unit, the unit
    // kind that it is a graphic reference.
    if (owner == nullptr || owner->GetObjectKind() != 6)
        return;
    auto* unit = static_cast<CXPLBaseUnit*>(owner);
    if (unit->GetUnitKind() == kXPLUnitGraphicRef)
        static_cast<CXPLGraphicRef*>(unit)->InvalidateBounds();
}

void CXPLClipEditor::Changed()
{
    NotifyChanged();
    InvalidateOwnerBounds();
}

int CXPLClipEditor::AddArea(CXPLBaseUnit* unit, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam)
{
    if (unit == nullptr)
        return kXPLBadArgument;
    CXPLClip* clip = GetClip();
    if (clip->Areas == nullptr)
        clip->Areas = new std::vector<__XPL_CLIPAREA>();
    __XPL_CLIPAREA area;
    if (matrix != nullptr)
        area.CTM = *matrix;
    // Pointer and ID are set together, so a new area can be drawn without Bind and written as it
    // is. The unit is not owned. Without a parameter DrawParam stays 0, and Write then omits the
    // attribute.
    area.Unit = unit;
    area.PageObject = unit->GetID();
    if (auto* param = static_cast<CXPLDrawParam*>(XPLUnitOf(drawParam))) {
        area.BoundDrawParam = param;
        area.DrawParam = param->GetID();
    }
    // May reallocate the list, so references to areas taken earlier are no longer valid.
    clip->Areas->push_back(area);
    Changed();
    return 0;
}

int CXPLClipEditor::AddPathArea(IXEKPath* path, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam)
{
    return AddArea(XPLUnitOf(path), matrix, drawParam);
}

int CXPLClipEditor::AddTextArea(CXPLText* text, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam)
{
    return AddArea(text, matrix, drawParam);
}

int CXPLClipEditor::RemoveArea(uint32_t index)
{
    CXPLClip* clip = GetClip();
    // Also covers a clip without a list, whose count is 0. After a removal the later areas move
    // down by one, so several indexes are best removed from the highest down.
    if (index >= clip->GetAreaCount())
        return kXPLBadArgument;
    clip->Areas->erase(clip->Areas->begin() + index);
    Changed();
    return 0;
}

void CXPLClipEditor::RemoveAllAreas()
{
    CXPLClip* clip = GetClip();
    if (clip->Areas == nullptr)
        return;
    delete clip->Areas;
    // Cleared because the clip's destructor deletes this pointer and AddArea makes a new list when
    // it is null.
    clip->Areas = nullptr;
    Changed();
}

int CXPLClipEditor::Transform(const __DK_MATRIX& matrix)
{
    CXPLClip* clip = GetClip();
    if (clip->Areas == nullptr)
        return 0;
    // The new matrix acts after the area's own, in page space. Input and output are the same
    // matrix here, which MultiplyDKMatrix has to allow.
    for (__XPL_CLIPAREA& area : *clip->Areas)
        MultiplyDKMatrix(area.CTM, matrix, area.CTM);
    Changed();
    return 0;
}

int CXPLClipEditor::Offset(double dx, double dy)
{
    CXPLClip* clip = GetClip();
    if (clip->Areas == nullptr)
        return 0;
    for (__XPL_CLIPAREA& area : *clip->Areas) {
        // Adding to e and f alone moves the area in page space, unscaled: with a scale of 2 and e
        // = 10, a dx of 5 gives 15, not 20.
        area.CTM.e = static_cast<float>(area.CTM.e + dx);
        area.CTM.f = static_cast<float>(area.CTM.f + dy);
    }
    Changed();
    return 0;
}

// The caller owns the copy, and null means that memory ran out. Areas are copied by value, but
// their unit pointers still lead to the same units.
CXPLClip* CXPLClipEditor::Clone() const
{
    const CXPLClip* clip = GetClip();
    auto* copy = new (std::nothrow) CXPLClip();
    if (copy == nullptr)
        return nullptr;
    if (clip->Areas == nullptr)
        return copy;
    // The copy shares the document but not the owner: the reference that
    // takes it becomes its owner, so no copy outlives the owner it names.
    copy->Context = clip->Context;
    copy->Areas = new (std::nothrow) std::vector<__XPL_CLIPAREA>();
    if (copy->Areas == nullptr) {
        delete copy;
        return nullptr;
    }
    try {
        *copy->Areas = *clip->Areas;
    } catch (const std::bad_alloc&) {
        // Deleting the copy frees its new list too.
        delete copy;
        return nullptr;
    }
    return copy;
}

void CXPLClipEditor::AttachContext(CXPLDocContext& context)
{
    CXPLClip* clip = GetClip();
    if (clip->Areas != nullptr && context.UnitIDs != nullptr) {
        for (__XPL_CLIPAREA& area : *clip->Areas) {
            // 0 stands for no parameter and is not an ID, so it must not go through the table.
            if (area.DrawParam != 0)
                area.DrawParam = context.UnitIDs->Lookup(area.DrawParam);
            area.PageObject = context.UnitIDs->Lookup(area.PageObject);
        }
    }
    InvalidateOwnerBounds();
    CXPLEditorObject::AttachContext(context);
}

int CXPLClipEditor::Write(IEosXMLSAXWriter* writer, uint32_t /*subset*/, int32_t version) const
{
    if (writer == nullptr)
        return kXPLBadArgument;
    const CXPLClip* clip = GetClip();
    // An empty clip is an error rather than empty output, so callers need to test for areas
    // beforehand.
    if (clip->Areas == nullptr || clip->Areas->empty())
        return kXPLClipWriteNoArea;
    for (const __XPL_CLIPAREA& area : *clip->Areas) {
        int rc = writer->StartElement(L"Area", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLClipWriteStart);
        // A matrix within the tolerance of the identity is left out, as is any matrix at version
        // 1.0 or below.
        if (version > kXPLVersion1_0 && !XPLIsIdentityMatrix(area.CTM)) {
            rc = XPLWriteAttributeWith(writer, L"CTM", [&] { return writer->WriteMatrix(&area.CTM); });
            if (rc != 0)
                return EosSiteCode(rc, kXPLClipWriteCTM);
        }
        if (area.DrawParam != 0) {
            rc = XPLWriteLongAttribute(writer, L"DrawParam", area.DrawParam);
            if (rc != 0)
                return EosSiteCode(rc, kXPLClipWriteDrawParam);
        }
        rc = XPLWriteLongAttribute(writer, L"PageObject", area.PageObject);
        // Writing stops at the first failure, and what was written up to then stays with the
        // writer. The site code passed along differs for each step.
        if (rc != 0)
            return EosSiteCode(rc, kXPLClipWritePageObject);
        rc = writer->EndElement(L"Area", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLClipWriteEnd);
    }
    return 0;
}
