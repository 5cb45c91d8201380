// A scoped offscreen layer for drawing a unit with a group alpha: what the
// caller draws between the guard's start and its end goes into a layer as
// large as the visible part of the unit's box (mapped to device pixels, cut
// to the output's clip and rounded outwards), which is then put back onto
// the output with the alpha, so that overlapping parts of the unit do not
// add up their transparency. Alpha within 1e-4 of 1, no output or nothing
// visible opens no layer: the caller then draws straight onto the output.
#pragma once

#include "foundation/DKTypes.h"

class ICPKOutputSystem;
class IDKOutputImage;

class CXPLRenderLayerGuard {
public:
    // width and height are the unit's box (0, 0, width, height) in the
    // coordinates the matrix maps to device pixels.
    CXPLRenderLayerGuard(ICPKOutputSystem* output, const __DK_MATRIX& matrix, double width, double height,
                         float alpha);
    // Ends the layer when End was not called.
    ~CXPLRenderLayerGuard();
    CXPLRenderLayerGuard(const CXPLRenderLayerGuard&) = delete;
    CXPLRenderLayerGuard& operator=(const CXPLRenderLayerGuard&) = delete;

    // The matrix to draw with: the given one, shifted to the layer's origin
    // while a layer is open.
    const __DK_MATRIX& GetMatrix() const { return m_matrix; }
    bool HasLayer() const { return m_layer != nullptr; }
    // The layer's box in whole device pixels (zeros without a layer).
    const __DK_BOX& GetLayerBox() const { return m_box; }
    // Puts the layer onto the output at its corner with the alpha and
    // releases it; nothing without a layer.
    void End();

private:
    ICPKOutputSystem* m_output;
    IDKOutputImage* m_layer = nullptr;  // owned while open
    __DK_MATRIX m_matrix;
    __DK_BOX m_box{0, 0, 0, 0};
    float m_alpha;
};
