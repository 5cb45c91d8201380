// CSkiaOutputRegion: a region of whole pixels for clips, over CRenderRegion.
// A new region is the whole 32-bit plane. Boxes have their corners ordered
// and each coordinate rounded half away from zero; points likewise.
#pragma once

#include "render/DKOutput.h"
#include "render/RenderRegion.h"

class CSkiaOutputRegion : public IDKOutputRegion {
public:
    CSkiaOutputRegion() = default;
    explicit CSkiaOutputRegion(const CRenderRegion& region) : m_region(region) {}
    ~CSkiaOutputRegion() override = default;

    void SetInfinite() override { m_region.SetInfinite(); }
    void IntersectRect(double x0, double y0, double x1, double y1) override;
    void IntersectPath(IDKOutputPath* path) override;
    void IntersectRegion(IDKOutputRegion* other) override;
    int IntersectsRect(double x0, double y0, double x1, double y1) override;
    int ContainsPoint(double x, double y) override;
    int ContainsRect(double x0, double y0, double x1, double y1) override;
    void UnionRect(double x0, double y0, double x1, double y1) override;
    void UnionPath(IDKOutputPath* path) override;
    void UnionRegion(IDKOutputRegion* other) override;
    __DK_BOX GetBounds() override;

    CRenderRegion& GetRegion() { return m_region; }
    const CRenderRegion& GetRegion() const { return m_region; }

    // The whole pixels of a box: corners ordered, rounded half away from zero.
    static CRenderIRect PixelRect(double x0, double y0, double x1, double y1);

private:
    CRenderRegion m_region;
};
