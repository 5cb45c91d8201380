// The editor of a graphic reference's clip: adds and removes areas, moves
// them with a matrix or an offset, copies the clip, renumbers its unit IDs
// when it moves into another document, and writes its "Area" elements.
// Every change ends with the change notice and makes the owning reference
// recompute its bounds.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKClip.h"
#include "drux/pages/XPLClip.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLBaseUnit;
class CXPLClip;
class CXPLDrawParam;
class IEosXMLSAXWriter;

// Result codes of the clip editor's call sites.
enum : int {
    kXPLClipWriteNoArea = 20250231,
    kXPLClipWriteStart = 20250235,
    kXPLClipWriteCTM = 20250240,
    kXPLClipWriteDrawParam = 20250243,
    kXPLClipWritePageObject = 20250245,
    kXPLClipWriteEnd = 20250246,
};

class CXPLClipEditor : public CXPLEditorObject, public IXEKClipEditor {
public:
    explicit CXPLClipEditor(CXPLClip* clip) : CXPLEditorObject(clip) {}

    CXPLClip* GetClip() const;
    // 116 this face, 28 the clip's IXEKClip; others go to the clip.
    void* QueryInterface(int32_t identifier) override;
    // The areas' unit and drawing-parameter IDs go through the target's
    // remap table; the owner's bounds are recomputed.
    void AttachContext(CXPLDocContext& context) override;

    // ---- IXEKClipEditor --------------------------------------------------------
    int AddPathArea(IXEKPath* path, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam) override;
    int AddTextArea(CXPLText* text, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam) override;
    int RemoveArea(uint32_t index) override;
    void RemoveAllAreas() override;

    // Every area's matrix becomes matrix-after-area (0), or moves by the
    // offset (in 32-bit floats).
    int Transform(const __DK_MATRIX& matrix);
    int Offset(double dx, double dy);
    // A new clip with a copy of every area (bound units included); it has
    // the clip's context but no owner until a reference takes it.
    CXPLClip* Clone() const;
    // One "Area" per area: "CTM" above version 256 when it is not the
    // identity, "DrawParam" when set, "PageObject". 5 for a null writer;
    // 20250231 for a clip without areas.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) const;

private:
    int AddArea(CXPLBaseUnit* unit, const __DK_MATRIX* matrix, IXEKDrawParam* drawParam);
    // The change notice, then the owning reference's bounds.
    void Changed();
    void InvalidateOwnerBounds();
};
