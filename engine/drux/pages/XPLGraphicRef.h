// The graphic reference of pages: a unit that places another unit of the
// resources on a page (or in a control's caption) by its unit ID, with a
// matrix, drawing parameters, clips, a visibility for screen and print and
// the animation state that animations move it by at drawing time. It keeps
// the placed unit's box on the page (from the unit's own box, or from its
// clips for a unit without one) for culling and hit tests.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLGraphicRefAnimState.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <memory>
#include <vector>

class CXPLClip;
class CXPLDrawContext;
class CXPLDrawParam;
class CXPLGraphicUnit;
class CXPLAnimTimeNode;
class CXPLPage;
class ICPKOutputSystem;
class IXPLActionSetNode;
class IXPLDrawCallback;
class IXPLResourceLookup;
struct XPLDrawState;
struct XPLSETATTRIBUTEOP;

// Warnings of the reference's binding and reading.
enum : int {
    kXPLGraphicRefBadUnit = 1130,
    kXPLGraphicRefBadDrawParam = 1131,
    kXPLGraphicRefBadBoundary = 1135,
};

// Result codes of the reference's call sites.
enum : int {
    kXPLGraphicRefRenderNoDevice = 20670555,
    kXPLGraphicRefRenderBadZoom = 20670556,
    kXPLGraphicRefRenderNoOutput = 20670558,
    kXPLGraphicRefRenderBegin = 20670563,
    kXPLGraphicRefRenderFailed = 20670567,
    kXPLGraphicRefSetNodesNoTarget = 20670810,
};

// Visibility bits: not drawn on screen outputs, not drawn on print outputs.
enum : uint16_t {
    kXPLHiddenOnScreen = 1,
    kXPLHiddenInPrint = 2,
};

class CXPLGraphicRef : public CXPLBaseUnit, public IXEKGraphicRef {
public:
    CXPLGraphicRef() = default;
    // Frees the anchor name, the clips and the animation state.
    ~CXPLGraphicRef() override;

    int32_t GetUnitKind() const override { return kXPLUnitGraphicRef; }
    // The reference's editor (CXPLGraphicRefEditor), made on first request.
    CXPLEditorObject* GetEditor() override;
    // 51 IXEKGraphicRef, 24 IXEKBaseUnit, 137 the editor's
    // IXEKGraphicRefEditor (null when editing is refused), then the base
    // unit's answers.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKGraphicRef ---------------------------------------------------------
    int64_t GetBaseRef() override { return BaseRef; }
    IXEKGraphicUnit* GetGraphicUnit() override;
    IXEKDrawParam* GetBoundDrawParam() override;
    const __DK_BOX* GetRefBoundary() override;
    // With a unit: this reference's box of it in unit space; null without.
    const __DK_BOX* GetUnitBox() override;
    const __DK_MATRIX* GetCTM() override { return &CTM; }
    const __DK_MATRIX* GetCTM() const { return &CTM; }
    const wchar_t* GetAnchorName() override;
    __DK_BOX GetClipBounds() override;
    uint32_t GetClipCount() override;
    CXPLClip* GetClip(int32_t index) override;
    // Draws the reference alone into the request's device: 20670555 without
    // a device, 20670556 for a zoom not above 0, 20670558 (or the factory's
    // code, or 7 for no system) when no output system is made, 20670563
    // when it cannot start, 20670567 for a failure while drawing. The
    // reference's clips apply inside the request's rectangle.
    int RenderToDevice(const XPLRenderObjectRequest* request, const __DK_MATRIX* matrix) override;

    CXPLGraphicUnit* GetUnit() const { return Unit; }
    CXPLDrawParam* GetDrawParamUnit() const { return DrawParamUnit; }

    // ---- Reading and binding ------------------------------------------------------
    // The end of a reference's element: a reference of a document below
    // version 1.1 takes a new ID; above 1.1 a unit with an annotation takes
    // its box from Boundary (warning 1135 for a point); every clip takes
    // the reference as its owner. Always 0.
    int OnLoaded();
    int CompleteLoad() { return OnLoaded(); }
    // Binds BaseRef (a graphic unit of an accepted type, else warning 1130),
    // the drawing parameter (the inherited ID when the reference has none;
    // warning 1131 when not found) and the clips. 5 without resources, else
    // 0: warnings never fail the binding.
    int BindReference(IXPLResourceLookup* resources, int64_t inheritedDrawParam);

    // ---- Bounds -------------------------------------------------------------------
    // Computes Boundary: the unit's box through CTM, or, for a unit without
    // a box, the clips' bounds (from which this reference's box of the unit
    // is derived back through the inverse of CTM).
    void ComputeBounds();
    // After CTM or the unit changed.
    void UpdateBounds();
    void InvalidateBounds();
    void InvalidateClipBounds();
    void SetCTM(const __DK_MATRIX& matrix);
    bool AreBoundsValid() const { return BoundsValid; }

    // ---- Drawing and hit tests -----------------------------------------------------
    // Draws the unit with CTM, the animation's move and the matrix, inside
    // the reference's clips (applied through the draw context before the
    // reference is culled against the output's clip). Without an output it
    // only computes the bounds. Visibility bits hide it on screen or print.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, CXPLDrawContext* context,
              const XPLDrawState* state, IXPLDrawCallback* callback);
    // Whether the page point hits the reference: inside its box, the unit
    // hit at the point mapped back, and inside every clip. A matrix that
    // cannot be inverted hits everywhere inside the box.
    bool HitTest(double x, double y);
    bool HitTestWithMatrix(const __DK_MATRIX& matrix, double x, double y);
    // Bit 0 from the first flag, bit 1 from the second.
    void SetVisibility(bool hideOnScreen, bool hideInPrint);

    void ReleaseAnchorName();
    void ReleaseClips();

    // ---- Animation ----------------------------------------------------------------
    // Creates the state once; 0.
    int CreateAnimationState();
    XPLGraphicRefAnimState* GetAnimationState() const { return AnimState.get(); }
    // The drawing parameter colour animations change: the bound one, else
    // the state's default one, made with opaque black fill and stroke on
    // first request. The state must exist.
    CXPLDrawParam* GetDrawParam();
    // Stores the Set node under (code, index), releasing one stored there
    // before; creates the state. A null node is ignored.
    void AddSetActionNode(int32_t code, uint32_t index, IXPLActionSetNode* node);
    // Binds an attribute record of a Set operation to the references it
    // names on the page (FindGraphicRef; those not found are skipped): each
    // gets its animation state and the record's node under the record's
    // (identifier, index), replacing the node stored there. 20670810 for a
    // null page or record, else 0.
    static int AddSetActionNodes(CXPLPage* page, const XPLSETATTRIBUTEOP* record);
    // Appends the node to the time line's list (creating the state); a
    // null node is ignored.
    void AddMotionAnimationNode(int64_t timeLineID, CXPLAnimTimeNode* node);
    // The unit of the ID leaves the page: the Set nodes acting on it become
    // inert.
    void ForgetSetNodeTarget(int64_t unitID);
    // Forgets the time line's list (not its nodes).
    void RemoveAnimationNode(int64_t timeLineID);
    // The accessors need the state; each setter marks it changed.
    void GetAnimationOffset(double* x, double* y) const;
    void SetAnimationOffset(double x, double y);
    double GetAnimationScale() const;
    void SetAnimationScale(double scale);
    double GetAnimationRotation() const;
    void SetAnimationRotation(double degrees);

    int64_t BaseRef = 0;    // unit ID of the referenced unit
    int64_t DrawParam = 0;  // unit ID of a drawing parameter; 0 for none
    __DK_MATRIX CTM{1, 0, 0, 1, 0, 0};
    __DK_BOX Boundary{0, 0, 0, 0};
    bool BoundsValid = false;
    bool BoundsFromClips = false;
    CUnicodeString* AnchorName = nullptr;       // owned; null when absent
    CXPLDrawParam* DrawParamUnit = nullptr;     // not owned; bound from DrawParam
    CXPLGraphicUnit* Unit = nullptr;            // not owned; the bound BaseRef unit, null until bound
    std::vector<CXPLClip*>* Clips = nullptr;    // owned, with the clips
    uint16_t Visibility = 0;
    std::unique_ptr<XPLGraphicRefAnimState> AnimState;
    // This reference's box of the unit in unit space. It is kept here, not
    // in the shared unit: a box derived from one reference's Boundary would
    // be wrong for every other reference of the unit.
    __DK_BOX UnitBox{0, 0, 0, 0};

private:
    // Derives UnitBox from Boundary through the inverse of CTM.
    void DeriveUnitBox();
    bool ApplyAnimation(const XPLDrawState* state);
    void RestoreAnimation(const XPLDrawState* state);
};
