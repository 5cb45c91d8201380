/*
 * Changes a graphic reference in place and writes it out as XML attributes and clip elements. The
 * setters work directly on the reference's fields, report the change through NotifyChanged and,
 * where the cached bounds depend on the field, invalidate them. Moves and transforms carry the
 * matrix, the box and the clips along together, so that the three stay aligned. A duplicate starts
 * without a unit ID and gets one when AttachContext ties it to a document. Write takes IDs from
 * the bound unit and drawing parameter objects, so these must be set before it is called.
 */
#include "drux/pages/XPLGraphicRefEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLClipEditor.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/schema/ParserBindings.h"
#include "drux/schema/SchemaBuilder.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"

CXPLGraphicRefEditor::CXPLGraphicRefEditor(CXPLGraphicRef* reference) : CXPLBaseUnitEditor(reference) {}

// The cast is unchecked; it holds because the constructor accepts nothing but a CXPLGraphicRef.
CXPLGraphicRef* CXPLGraphicRefEditor::GetGraphicRef() const
{
    return static_cast<CXPLGraphicRef*>(Object);
}

void* CXPLGraphicRefEditor::QueryInterface(int32_t identifier)
{
    // The casts to the interface types matter: with several base classes an interface can lie at
    // another address than the object, and void* loses the type that would correct it.
    switch (identifier) {
    case kXEKIIDGraphicRefEditor:
        return static_cast<IXEKGraphicRefEditor*>(this);
    case kXEKIIDGraphicRef:
        return static_cast<IXEKGraphicRef*>(GetGraphicRef());
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

void CXPLGraphicRefEditor::AttachContext(CXPLDocContext& context)
{
    CXPLGraphicRef* reference = GetGraphicRef();
    if (reference->Clips != nullptr) {
        // Every clip moves to the new document, also one nobody has edited
        // yet, so that none keeps the old document's context.
        for (CXPLClip* clip : *reference->Clips) {
            if (CXPLEditorObject* editor = clip != nullptr ? clip->GetEditor() : nullptr)
                editor->AttachContext(context);
        }
    }
    // With no ID table in the context, a positive ID is kept as it is.
    if (reference->ID > 0) {
        if (context.UnitIDs != nullptr)
            reference->ID = context.UnitIDs->Add(reference->ID);
        CXPLBaseUnitEditor::AttachContext(context);
    } else {
        reference->ID = context.NewUnitID();
        NotifyChanged();
        // This branch calls the CXPLEditorObject level directly and so passes over the
        // CXPLBaseUnitEditor step that the branch above takes.
        CXPLEditorObject::AttachContext(context);
    }
    reference->UpdateBounds();
    NotifyChanged();
}

// Null, or an object that is not a CXPLGraphicUnit, leaves the old binding in place; a reference
// cannot be unbound this way.
void CXPLGraphicRefEditor::SetBaseRef(IXEKGraphicUnit* unit)
{
    auto* found = dynamic_cast<CXPLGraphicUnit*>(XPLUnitOf(unit));
    if (found == nullptr)
        return;
    CXPLGraphicRef* reference = GetGraphicRef();
    reference->Unit = found;
    reference->BaseRef = found->ID;
    NotifyChanged();
    reference->InvalidateBounds();
}

// Unlike SetBaseRef, null is meaningful here: it clears both the pointer and the stored ID, and
// Write then leaves out the attribute.
void CXPLGraphicRefEditor::SetDrawParam(IXEKDrawParam* drawParam)
{
    CXPLGraphicRef* reference = GetGraphicRef();
    auto* param = dynamic_cast<CXPLDrawParam*>(XPLUnitOf(drawParam));
    reference->DrawParamUnit = param;
    reference->DrawParam = param != nullptr ? param->ID : 0;
    NotifyChanged();
    reference->InvalidateBounds();
}

void CXPLGraphicRefEditor::SetBoundary(const __DK_BOX& box)
{
    GetGraphicRef()->Boundary = box;
    NotifyChanged();
}

void CXPLGraphicRefEditor::SetCTM(const __DK_MATRIX& matrix)
{
    GetGraphicRef()->SetCTM(matrix);
    NotifyChanged();
}

// A null or empty name removes the anchor name; otherwise an existing string object is reused.
void CXPLGraphicRefEditor::SetAnchorName(const wchar_t* name)
{
    CXPLGraphicRef* reference = GetGraphicRef();
    if (name != nullptr && name[0] != 0) {
        if (reference->AnchorName == nullptr)
            reference->AnchorName = new CUnicodeString(name);
        else
            *reference->AnchorName = CUnicodeString(name);
    } else {
        reference->ReleaseAnchorName();
    }
    NotifyChanged();
}

// The reference owns the new clip, and the caller gets a pointer that is valid until the clip is
// removed or the reference destroyed.
IXEKClip* CXPLGraphicRefEditor::AddClip()
{
    CXPLGraphicRef* reference = GetGraphicRef();
    if (reference->Clips == nullptr)
        reference->Clips = new std::vector<CXPLClip*>();
    auto* clip = new CXPLClip();
    clip->SetOwner(reference);
    reference->Clips->push_back(clip);
    NotifyChanged();
    return clip;
}

int CXPLGraphicRefEditor::RemoveClip(int32_t index)
{
    CXPLGraphicRef* reference = GetGraphicRef();
    CXPLClip* clip = reference->GetClip(index);
    // Leaving here also protects the erase below, which uses the index unchecked.
    if (clip == nullptr)
        return kXPLBadArgument;
    delete clip;
    reference->Clips->erase(reference->Clips->begin() + index);
    NotifyChanged();
    reference->InvalidateClipBounds();
    return 0;
}

void CXPLGraphicRefEditor::RemoveAllClips()
{
    CXPLGraphicRef* reference = GetGraphicRef();
    reference->ReleaseClips();
    NotifyChanged();
    reference->InvalidateClipBounds();
}

int CXPLGraphicRefEditor::Offset(double dx, double dy)
{
    CXPLGraphicRef* reference = GetGraphicRef();
    // One pair of rounded values serves matrix, box and clips, so that all of them move by the
    // same amount. With dx = 10, a CTM.e of 100 becomes 110 and a box from 100 to 150 becomes 110
    // to 160.
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    reference->CTM.e += fx;
    reference->CTM.f += fy;
    reference->Boundary.x0 += fx;
    reference->Boundary.x1 += fx;
    reference->Boundary.y0 += fy;
    reference->Boundary.y1 += fy;
    if (reference->Clips != nullptr) {
        for (CXPLClip* clip : *reference->Clips) {
            if (auto* editor = clip != nullptr ? static_cast<CXPLClipEditor*>(clip->GetEditor()) : nullptr)
                editor->Offset(fx, fy);
        }
    }
    reference->UpdateBounds();
    NotifyChanged();
    return 0;
}

int CXPLGraphicRefEditor::Transform(const __DK_MATRIX& matrix)
{
    CXPLGraphicRef* reference = GetGraphicRef();
    // The present CTM acts first, then the new matrix. If CTM doubles x and the matrix adds 10, x
    // = 3 goes to 6 and then to 16.
    MultiplyDKMatrix(reference->CTM, matrix, reference->CTM);
    // The box already lies in the space that CTM maps into, so the new matrix alone applies to it.
    reference->Boundary = TransformDKBox(matrix, reference->Boundary);
    if (reference->Clips != nullptr) {
        for (CXPLClip* clip : *reference->Clips) {
            if (auto* editor = clip != nullptr ? static_cast<CXPLClipEditor*>(clip->GetEditor()) : nullptr)
                editor->Transform(matrix);
        }
    }
    reference->UpdateBounds();
    NotifyChanged();
    return 0;
}

CXPLGraphicRef* CXPLGraphicRefEditor::Duplicate() const
{
    const CXPLGraphicRef* source = GetGraphicRef();
    auto* copy = new CXPLGraphicRef();
    copy->Context = source->Context;
    copy->BaseRef = source->BaseRef;
    copy->DrawParam = source->DrawParam;
    copy->CTM = source->CTM;
    copy->Boundary = source->Boundary;
    // The cached box and its validity flag are copied together; either one alone would misstate
    // the other.
    copy->UnitBox = source->UnitBox;
    copy->BoundsValid = source->BoundsValid;
    if (source->AnchorName != nullptr)
        copy->AnchorName = new CUnicodeString(*source->AnchorName);
    // The copy shares the drawing parameter and the unit with the source; only the anchor name and
    // the clips are duplicated.
    copy->DrawParamUnit = source->DrawParamUnit;
    copy->Unit = source->Unit;
    if (source->Clips != nullptr) {
        copy->Clips = new std::vector<CXPLClip*>();
        for (CXPLClip* clip : *source->Clips) {
            // A null entry in the list also makes the copy fail, whereas Offset and Transform pass
            // over it.
            auto* editor = clip != nullptr ? static_cast<CXPLClipEditor*>(clip->GetEditor()) : nullptr;
            CXPLClip* clone = editor != nullptr ? editor->Clone() : nullptr;
            if (clone == nullptr) {
                // Destroys the copies made so far with the reference.
                delete copy;
                return nullptr;
            }
            clone->SetOwner(copy);
            copy->Clips->push_back(clone);
        }
    }
    return copy;
}

bool CXPLGraphicRefEditor::ShouldWrite(uint32_t subset, int32_t version) const
{
    const CXPLGraphicUnit* unit = GetGraphicRef()->Unit;
    if (unit == nullptr)
        return false;
    // At version 257 and subset 16 all the kinds named here pass; at 256 and subset 16 audio and
    // video still do, but controls and tables do not.
    switch (unit->GetUnitKind()) {
    case kXPLUnitAudio:
    case kXPLUnitVideo:
        return subset != 1;
    case kXPLUnitControl:
        return version > kXPLVersion1_0 && subset == 16;
    case kXPLUnitTable:
        return version > kXPLVersion1_0 && subset != 1;
    default:
        return true;
    }
}

int CXPLGraphicRefEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version,
                                const __DK_MATRIX* matrix)
{
    if (writer == nullptr)
        return kXPLBadArgument;
    CXPLGraphicRef* reference = GetGraphicRef();
    int rc = 0;
    if (version >= kXPLVersion1_1) {
        rc = WriteIDAttribute(writer);
        if (rc != 0)
            return EosSiteCode(rc, kXPLRefWriteID);
    }
    // This test follows the ID attribute, so a failure here can leave that attribute already
    // written.
    if (reference->Unit == nullptr || reference->Unit->ID == 0)
        return kXPLRefWriteUnbound;
    // The ID comes from the unit itself and not from BaseRef, so a number the unit received after
    // SetBaseRef is the one written.
    rc = XPLWriteLongAttribute(writer, L"BaseRef", reference->Unit->ID);
    if (rc != 0)
        return EosSiteCode(rc, kXPLRefWriteBaseRef);

    // The product goes into a local matrix; writing must not change the reference.
    __DK_MATRIX ctm = reference->CTM;
    if (matrix != nullptr)
        MultiplyDKMatrix(reference->CTM, *matrix, ctm);
    if (!XPLIsIdentityMatrix(ctm)) {
        rc = XPLWriteAttributeWith(writer, L"CTM", [&] { return writer->WriteMatrix(&ctm); });
        if (rc != 0)
            return EosSiteCode(rc, matrix != nullptr ? kXPLRefWriteCTMWithMatrix : kXPLRefWriteCTM);
    }

    // Below 1.1 the box is always written, at exactly 1.1 never, and above it only when the unit
    // has an annotation.
    bool boundary = version < kXPLVersion1_1;
    if (version > kXPLVersion1_1)
        boundary = reference->Unit->GetAnnotation() != nullptr;
    if (boundary) {
        rc = XPLWriteAttributeWith(writer, L"Boundary", [&] { return writer->WriteBox(&reference->Boundary); });
        if (rc != 0)
            return EosSiteCode(rc, kXPLRefWriteBoundary);
    }

    if (reference->DrawParamUnit != nullptr && reference->DrawParamUnit->ID != 0) {
        rc = XPLWriteLongAttribute(writer, L"DrawParam", reference->DrawParamUnit->ID);
        if (rc != 0)
            return EosSiteCode(rc, kXPLRefWriteDrawParam);
    }

    if (subset != 1 && reference->AnchorName != nullptr && !reference->AnchorName->IsEmpty()) {
        rc = XPLWriteAttribute(writer, L"AnchorName", *reference->AnchorName);
        if (rc != 0)
            return EosSiteCode(rc, kXPLRefWriteAnchorName);
    }

    // The attributes had to come first, because XML allows them only in the start tag. Each clip
    // gets a "Clips" element of its own.
    if (reference->Clips != nullptr) {
        for (CXPLClip* clip : *reference->Clips) {
            rc = writer->StartElement(L"Clips", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLRefWriteClipsStart);
            auto* editor = clip != nullptr ? static_cast<CXPLClipEditor*>(clip->GetEditor()) : nullptr;
            // A clip that cannot be written fails the whole call instead of being dropped; the
            // element just started then stays open.
            if (editor == nullptr)
                return kXPLRefWriteClipNoEditor;
            rc = editor->Write(writer, subset, version);
            if (rc != 0)
                return EosSiteCode(rc, kXPLRefWriteClip);
            rc = writer->EndElement(L"Clips", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLRefWriteClipsEnd);
        }
    }
    return 0;
}
