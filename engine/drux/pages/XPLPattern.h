// The pattern unit: a cell of content repeated over the area it fills,
// with the steps between cells and how neighbouring cells are reflected.
// The cell is drawn once, at device scale, into an offscreen tile that the
// output system repeats over the pattern's box.
#pragma once

#include "drux/pages/XEKPattern.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLPatternCellContent;
class CXPLResource;

// Results of the pattern's end check.
enum : int {
    kXPLPatternBadSize = 1080,
    kXPLPatternBadCell = 1081,
    kXPLPatternResolveCell = 21110144,
};

// The largest side of a pattern's tile in device pixels: a larger cell is
// drawn at this size and stretched by the output system's placement.
constexpr int32_t kXPLPatternMaxTileSide = 2048;

class CXPLPattern : public CXPLGraphicUnit, public IXEKPattern {
public:
    CXPLPattern() = default;
    // Frees the steps and the cell content.
    ~CXPLPattern() override;

    int32_t GetUnitKind() const override { return kXPLUnitPattern; }
    // The CXPLPatternEditor, made on first request.
    CXPLEditorObject* GetEditor() override;
    // 64 IXEKPattern, 150 the editor's IXEKPatternEditor (made on demand),
    // 52 IXEKGraphicUnit, then the graphic unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // The box of its size.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // Draws the cell into a tile of its size in device pixels (rounded up,
    // at most kXPLPatternMaxTileSide a side) under a layer with the unit's
    // alpha, then has the output system repeat the tile over the box from
    // the viewport origin with the steps (the tile's size where a step is
    // unset or not positive, never below one device pixel) and the
    // reflection. Nothing when invisible, without a cell or without an
    // output system.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;
    // Binds the cell's references once the whole part is read, so that the
    // cell may place units that follow the pattern in the part.
    int BindReferences(CXPLSingleResource* resource) override;

    // ---- IXEKPattern -----------------------------------------------------------
    double GetWidth() override { return Width; }
    double GetHeight() override { return Height; }
    __DK_POS GetViewportOrg() override { return ViewportOrg; }
    double GetXStep() override;
    double GetYStep() override;
    int32_t GetReflectMethod() override { return static_cast<int32_t>(ReflectMethod); }
    double GetCellWidth() override;
    double GetCellHeight() override;
    IXEKContent* GetCellContent() override;

    // Make the step when it is absent, then store.
    void SetXStep(double step);
    void SetYStep(double step);
    // 0 for a method of 4 or more.
    void SetReflectMethod(int32_t method);
    // The attribute setters of animations and Set operations.
    void SetWidth(double width) { Width = width; }
    void SetHeight(double height) { Height = height; }
    void SetViewportOrg(const __DK_POS& origin) { ViewportOrg = origin; }
    // The mode the output system takes for the reflect method: Row
    // mirrors every other row (2), Column every other column (1).
    static int TilingMode(int32_t reflectMethod);

    // The end of a "Pattern" element: 5 without a collection in a resource
    // part; with a cell content, a size that is not positive gives warning
    // 1080 and 1080, a cell size that is not positive warning 1081 and
    // 1081, and the cell's units are then found in the part. Then the unit
    // is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    double Width = 0;
    double Height = 0;
    __DK_POS ViewportOrg{0, 0};
    double* XStep = nullptr;  // owned; null when absent
    double* YStep = nullptr;  // owned; null when absent
    DK_REFLECTMETHOD_TYPE ReflectMethod = DK_REFLECTMETHOD_TYPE(0);
    CXPLPatternCellContent* CellContent = nullptr;  // owned
    CXPLResource* ContentResource = nullptr;        // not owned
};
