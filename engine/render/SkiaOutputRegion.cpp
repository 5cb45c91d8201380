// Region operations with boxes, paths and other regions.
#include "render/SkiaOutputRegion.h"

#include "foundation/Geometry2D.h"
#include "render/RenderGeometry.h"
#include "render/SkiaOutputPath.h"

// Every operation first turns its argument into whole pixels or a region, then combines that with
// m_region in place or queries m_region with it. Boxes go through PixelRect and points use the
// same rounding, so edits and queries agree on which pixel a coordinate means. Corners (10.5, 7.5)
// and (3.2, 2.4) become left 3, top 2, right 11, bottom 8. A path or region argument that is null
// or of another implementation leaves the region as it was.
CRenderIRect CSkiaOutputRegion::PixelRect(double x0, double y0, double x1, double y1) {
    __DK_BOX box{x0, y0, x1, y1};
    NormalizeDKBox(box);
    return {RoundHalfAway(box.x0), RoundHalfAway(box.y0), RoundHalfAway(box.x1), RoundHalfAway(box.y1)};
}

void CSkiaOutputRegion::IntersectRect(double x0, double y0, double x1, double y1) {
    m_region.Combine(PixelRect(x0, y0, x1, y1), CRenderRegion::kIntersect);
}

void CSkiaOutputRegion::UnionRect(double x0, double y0, double x1, double y1) {
    m_region.Combine(PixelRect(x0, y0, x1, y1), CRenderRegion::kUnion);
}

void CSkiaOutputRegion::IntersectPath(IDKOutputPath* path) {
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!p) return;
    // Rasterised with the region itself as the clip.
    m_region.Combine(CRenderRegion::FromPath(p->GetPath(), m_region.Bounds()), CRenderRegion::kIntersect);
}

void CSkiaOutputRegion::UnionPath(IDKOutputPath* path) {
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!p) return;
    // A union can add pixels outside the present bounds, so the path is rasterised against the
    // whole usable plane and not against m_region's own bounds as in IntersectPath.
    const int32_t l = CRenderRegion::kPlaneLimit;
    m_region.Combine(CRenderRegion::FromPath(p->GetPath(), {-l, -l, l, l}), CRenderRegion::kUnion);
}

void CSkiaOutputRegion::IntersectRegion(IDKOutputRegion* other) {
    if (auto* r = dynamic_cast<CSkiaOutputRegion*>(other)) m_region.Combine(r->m_region, CRenderRegion::kIntersect);
}

void CSkiaOutputRegion::UnionRegion(IDKOutputRegion* other) {
    if (auto* r = dynamic_cast<CSkiaOutputRegion*>(other)) m_region.Combine(r->m_region, CRenderRegion::kUnion);
}

int CSkiaOutputRegion::IntersectsRect(double x0, double y0, double x1, double y1) {
    return m_region.IntersectsRect(PixelRect(x0, y0, x1, y1)) ? 1 : 0;
}

int CSkiaOutputRegion::ContainsPoint(double x, double y) {
    // Rounds to the nearest pixel rather than down: (2.6, 2.4) tests pixel (3, 2).
    return m_region.ContainsPoint(RoundHalfAway(x), RoundHalfAway(y)) ? 1 : 0;
}

int CSkiaOutputRegion::ContainsRect(double x0, double y0, double x1, double y1) {
    return m_region.ContainsRect(PixelRect(x0, y0, x1, y1)) ? 1 : 0;
}

__DK_BOX CSkiaOutputRegion::GetBounds() {
    // The infinite region is reported as an inverted box, right below left, so callers must test
    // for that before using it as an extent.
    if (m_region.IsInfinite()) return {0, 0, -1, -1};
    CRenderIRect r = m_region.Bounds();
    return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
}
