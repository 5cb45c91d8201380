// The composite graphic unit: a reusable drawing with a content of its own
// (layers, page blocks and graphic references) that graphic references
// place like any other unit. What is held here so far is its content and
// the walk over the content's references; its size, resources, mask,
// function, drawing and editor come with the composite unit's model.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"

#include <cstdint>

class CXPLContent;
class CXPLGraphicUnitEnumerator;

class CXPLCompositeGraphicUnit : public CXPLGraphicUnit {
public:
    CXPLCompositeGraphicUnit() = default;
    // Destroys the content.
    ~CXPLCompositeGraphicUnit() override;

    int32_t GetUnitKind() const override { return kXPLUnitCompositeGraphicUnit; }
    // 52 IXEKGraphicUnit, then the graphic unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // The box of its size; none until the size is part of the model.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override { return false; }

    // A new enumerator over the content's references (the caller destroys
    // it), with the type filter (0 for every reference); null without a
    // content.
    CXPLGraphicUnitEnumerator* CreateUnitEnumerator();
    CXPLGraphicUnitEnumerator* CreateUnitEnumeratorOfKind(int32_t unitType);

    CXPLContent* Content = nullptr;  // owned; null when absent
};
