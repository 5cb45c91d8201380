// CSkiaOutputBrush: the fill paint of the output systems, made in five ways
// (default, solid colour, image pattern, image rectangle, linear gradient).
// Solid brushes also carry an outline paint, a hairline in the brush colour
// that the PDF side strokes before a fill to cover its edges.
#pragma once

#include <memory>

#include "render/DKOutput.h"
#include "render/RenderPaint.h"

class CSkiaOutputBrush : public IDKOutputBrush {
public:
    enum : int { kKindSolid = 0, kKindGradient = 4, kKindFailedGradient = 5 };

    // Solid opaque white.
    CSkiaOutputBrush();
    explicit CSkiaOutputBrush(uint32_t argb);
    // The image repeated in both directions through the matrix (pattern
    // space to page space; null for none). No shader for an image without
    // pixels.
    CSkiaOutputBrush(IDKOutputImage* image, const __DK_MATRIX* matrix);
    // The rectangle (x, y)-(x + width, y + height) of the image scaled to
    // round(width) x round(height) pixels and repeated from the origin.
    CSkiaOutputBrush(IDKOutputImage* image, double x, double y, double width, double height);
    // Two colours from start to end, clamped beyond them.
    CSkiaOutputBrush(const __DK_POS& start, const __DK_POS& end, uint32_t startColor, uint32_t endColor);
    ~CSkiaOutputBrush() override = default;

    int GetKind() override { return m_kind; }
    uint32_t GetColor() override { return m_color; }
    void SetColor(uint32_t argb) override;

    CRenderPaint& GetPaint() { return m_paint; }
    const CRenderPaint& GetPaint() const { return m_paint; }
    // Null except for solid brushes.
    CRenderPaint* GetOutlinePaint() { return m_outline.get(); }

private:
    int m_kind = kKindSolid;
    CRenderPaint m_paint;
    std::unique_ptr<CRenderPaint> m_outline;
    uint32_t m_color = 0xFFFFFFFF;
};
