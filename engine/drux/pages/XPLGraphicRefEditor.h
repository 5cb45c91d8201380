// The editor of a graphic reference: it changes the reference's unit,
// drawing parameter, box, matrix, anchor name and clips, moves and
// transforms it for the page editor, copies it, attaches it to another
// document's context, and writes it as the attributes and children of a
// "PageObject" element (the page block's editor opens and closes the
// element and decides which references are written at all).
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/XEKGraphicRef.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLGraphicRef;
class IEosXMLSAXWriter;

// Result codes of the reference editor's call sites.
enum : int {
    kXPLRefWriteID = 20680310,
    kXPLRefWriteUnbound = 20680314,
    kXPLRefWriteBaseRef = 20680315,
    kXPLRefWriteCTM = 20680321,
    kXPLRefWriteCTMWithMatrix = 20680328,
    kXPLRefWriteBoundary = 20680333,
    kXPLRefWriteDrawParam = 20680337,
    kXPLRefWriteAnchorName = 20680341,
    kXPLRefWriteClipsStart = 20680349,
    kXPLRefWriteClipNoEditor = 20680351,
    kXPLRefWriteClip = 20680352,
    kXPLRefWriteClipsEnd = 20680353,
};

class CXPLGraphicRefEditor : public CXPLBaseUnitEditor, public IXEKGraphicRefEditor {
public:
    explicit CXPLGraphicRefEditor(CXPLGraphicRef* reference);

    CXPLGraphicRef* GetGraphicRef() const;

    // 137 this face, 112 IXEKBaseUnitEditor, 51 the reference's
    // IXEKGraphicRef; the rest as the base unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The clips attach first. A reference with a positive ID is remapped
    // through the target's table; one without (a copy) takes a new ID of
    // the target document. Then the bounds are brought up to date.
    void AttachContext(CXPLDocContext& context) override;
    // A reference is written through Write by its page block: nothing here.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override { return 0; }

    // ---- IXEKGraphicRefEditor -------------------------------------------------
    void SetBaseRef(IXEKGraphicUnit* unit) override;
    void SetDrawParam(IXEKDrawParam* drawParam) override;
    void SetBoundary(const __DK_BOX& box) override;
    void SetCTM(const __DK_MATRIX& matrix) override;
    void SetAnchorName(const wchar_t* name) override;
    IXEKClip* AddClip() override;
    int RemoveClip(int32_t index) override;
    void RemoveAllClips() override;

    // Moves the reference (CTM, Boundary and clips) by the offset taken as
    // 32-bit floats. 0.
    int Offset(double dx, double dy);
    // CTM becomes CTM-then-matrix; Boundary and the clips are mapped too. 0.
    int Transform(const __DK_MATRIX& matrix);
    // A copy without unit ID, owner, visibility or animation, with copies
    // of the clips; null (and nothing left behind) when a clip cannot be
    // copied.
    CXPLGraphicRef* Duplicate() const;
    // Whether a page block writes the reference for the subset and version:
    // never an unbound one; audio and video unless subset 1; form controls
    // only above version 256 in subset 16; tables above 256 and not in
    // subset 1.
    bool ShouldWrite(uint32_t subset, int32_t version) const;
    // The attributes and the "Clips" children of the "PageObject" element;
    // the matrix, when given, is applied after CTM. 5 for a null writer.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_MATRIX* matrix);
};
