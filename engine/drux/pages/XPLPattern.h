// The pattern unit: a cell of content repeated over the area it fills,
// with the steps between cells and how neighbouring cells are reflected.
// Drawing comes with the pattern model.
#pragma once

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
};

class CXPLPattern : public CXPLGraphicUnit {
public:
    CXPLPattern() = default;
    // Frees the steps and the cell content.
    ~CXPLPattern() override;

    int32_t GetUnitKind() const override { return kXPLUnitPattern; }
    // The box of its size.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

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
