// A clip of a graphic reference: the areas whose union limits where the
// referenced unit is drawn. Each area is the outline of a path or text unit
// of the resources, placed in page space by its own matrix and, with a
// drawing parameter, widened by that parameter's stroke. The clips of one
// reference intersect. A clip has no unit ID; its owner is the reference.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKClip.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnit;
class CXPLDrawParam;
class ICPKOutputSystem;
class IDKOutputPath;
class IDKOutputRegion;
class IXPLResourceLookup;

// Warnings of the clips' binding, with the ID that was not found.
enum : int {
    kXPLClipBadUnit = 1132,
    kXPLClipBadDrawParam = 1133,
};

// One area of a clip. A new area has the identity matrix and no units.
struct __XPL_CLIPAREA {
    __DK_MATRIX CTM{1, 0, 0, 1, 0, 0};
    int64_t DrawParam = 0;   // unit ID of a drawing parameter; 0 for none
    int64_t PageObject = 0;  // unit ID of the unit whose outline is the area
    CXPLBaseUnit* Unit = nullptr;              // not owned; a path or a text once bound
    CXPLDrawParam* BoundDrawParam = nullptr;   // not owned; null until bound
};

class CXPLClip : public CXPLObject, public IXEKClip {
public:
    CXPLClip() = default;
    ~CXPLClip() override { delete Areas; }

    int32_t GetObjectKind() const override { return 9; }
    CXPLEditorObject* GetEditor() override;
    // The owner's leave; granted without an owner.
    int RequestEdit(int kind, void* argument) override;
    // 0 the clip, 28 IXEKClip, 116 the editor's face (made on demand; null
    // when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKClip ------------------------------------------------------------
    uint32_t GetAreaCount() override;
    int GetArea(uint32_t index, IXEKBaseUnit** unit, __DK_MATRIX* matrix, IXEKDrawParam** drawParam) override;

    // Binds each area's unit (a path or a text; otherwise warning 1132 and
    // the area stays unbound) and drawing parameter (warning 1133 when not
    // found). 0; 5 for areas without resources. The reference's drawing
    // parameter is not used.
    int Bind(IXPLResourceLookup* resources, const CXPLDrawParam* referenceDrawParam);
    // The same bound units and drawing parameters with matrices within 1e-4,
    // area by area.
    bool IsEqual(const CXPLClip* other) const;
    // Intersects the output's clip with the clip's shape: the one area's
    // path, or the union of several as a region. A shape that cannot be
    // made leaves the clip as it was.
    void Apply(ICPKOutputSystem* output, const __DK_MATRIX& matrix);
    // The area's outline under its matrix then `matrix`: its fill, plus its
    // stroke band when the unit is stroked (with a drawing parameter, only
    // the colours it has count). An empty path for a unit with neither. A
    // new path that the caller releases, or null (no output, no such area,
    // an unbound one).
    IDKOutputPath* BuildAreaPath(uint32_t index, ICPKOutputSystem* output, const __DK_MATRIX& matrix);
    // The union of the areas' paths as a new region (the caller releases
    // it); null without output or areas.
    IDKOutputRegion* BuildRegion(ICPKOutputSystem* output, const __DK_MATRIX& matrix);
    // Whether an area contains the point, in page space.
    bool HitTest(ICPKOutputSystem* output, double x, double y);
    // The bound unit's box with the area's drawing parameter, mapped by the
    // area's matrix; (0, 0, -1, -1) for an unbound area or a unit without.
    __DK_BOX GetAreaBounds(const __XPL_CLIPAREA& area) const;
    // The union of the areas' boxes; (0, 0, -1, -1) when every one is empty.
    __DK_BOX GetBounds() const;

    std::vector<__XPL_CLIPAREA>* Areas = nullptr;  // owned; by value, in document order
};

// The empty box of clips and bounds, and its test (within 1e-4).
constexpr __DK_BOX kXPLEmptyBox{0, 0, -1, -1};
bool XPLIsEmptyBox(const __DK_BOX& box);
// Whether two matrices agree value by value within 1e-4.
bool XPLSameMatrix(const __DK_MATRIX& a, const __DK_MATRIX& b);
// Whether a matrix is the identity within 1e-4.
bool XPLIsIdentityMatrix(const __DK_MATRIX& m);
