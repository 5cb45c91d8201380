// The triangle shading: colours blended over a triangle of coloured points.
#pragma once

#include "drux/pages/XPLShading.h"

#include <cstdint>
#include <vector>

struct __XPL_SHDPOINT;

class CXPLTriShd : public CXPLShading, public IXEKTriShd {
public:
    CXPLTriShd() = default;
    // Frees the points.
    ~CXPLTriShd() override;

    int32_t GetUnitSubtype() const override { return 2; }
    // The CXPLTriShdEditor, made on first request.
    CXPLEditorObject* GetEditor() override;
    // 88 IXEKTriShd, 173 the editor's IXEKTriShdEditor, then the shading's
    // answers.
    void* QueryInterface(int32_t identifier) override;
    // With three corners, their box; else an empty box at the origin.
    // Always true.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // Hands the three corners under the CTM, with the unit's alpha applied
    // to their colours, to the output system's triangle. Nothing when
    // invisible or with fewer than three corners.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKTriShd -------------------------------------------------------------
    __DK_POS GetVertexPosition(uint32_t index) override;
    void GetVertexColorARGB(uint32_t index, DKColorARGB* color) override;
    void GetVertexColorValue(uint32_t index, DKColorValue* color) override;

    // The corner's colour (an index above 2 is taken as 2); black when the
    // shading lacks it.
    const __DK_COLOR& GetVertexColor(uint32_t index);
    // Ignored for an index above 2; a missing corner is made first.
    void SetVertexPosition(uint32_t index, const __DK_POS& position);
    void SetVertexColor(uint32_t index, const __DK_COLOR& color);
    // The corner of the index, or null when the shading lacks it.
    __XPL_SHDPOINT* PointAt(uint32_t index) const;
    // The corner of the index (0 to 2), made with the ones before it
    // ((0, 0), black) when the shading lacks it; null for an index above 2.
    __XPL_SHDPOINT* EnsurePoint(uint32_t index);

    // The end of a "TriShd" element: binds the colour space and the
    // function; fewer than three points give warning 1071 and 1, more than
    // three warning 1072; the colours of the first three are converted and
    // freed, and the unit registered (a generic failure there is 21360811).
    // 5 without a collection.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    std::vector<__XPL_SHDPOINT*>* Points = nullptr;  // owned, with the points
};
