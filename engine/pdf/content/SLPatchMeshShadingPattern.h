// CSLPatchMeshesShadingPattern, the patch meshes: Coons patches
// (ShadingType 6) and tensor-product patches (7). The stream is a sequence
// of patches, each an edge flag, its control points (12 for a Coons patch,
// 16 for a tensor-product patch) and the colours of its four corners. Flag
// 0 gives every point and colour; flags 1, 2 and 3 take the first edge (four
// points, two colours) from the previous patch's second, third or fourth
// edge, and give the rest. A patch with such a flag but no previous patch is
// read past and dropped; a flag above 3 ends the mesh.
//
// Every patch is kept as the 16 points of a bicubic surface S(u, v) (a
// Coons patch's four inner points are the ones that give the same surface)
// with its corner colours, which are interpolated bilinearly in u and v.
// Drawing cuts each patch into a grid of about kCellPixels device pixels a
// cell, evaluates the surface and the colour at the grid's nodes and paints
// the cells as two triangles each through the mesh canvas (SLMeshShading.h),
// larger v over smaller, then larger u over smaller, so a patch that folds
// over itself shows the part the format puts on top.
//
// Cost is bounded: at most kMaxPatches patches are read (the data beyond
// are not decoded), at most kMaxCells grid cells are made in one drawing
// (finer grids are made coarser evenly when the patches would need more),
// and the canvas bounds the pixels painted.
#pragma once

#include "pdf/content/SLMeshShading.h"
#include "pdf/content/SLShadingPattern.h"

#include <cstddef>
#include <vector>

class CSLPatchMeshesShadingPattern : public CSLShadingPattern {
public:
    // The patches one mesh keeps at most.
    static constexpr size_t kMaxPatches = size_t(1) << 15;
    // Grid cells of one drawing at most, over all patches.
    static constexpr int64_t kMaxCells = int64_t{1} << 20;
    // Cells along one side of a patch at most.
    static constexpr int32_t kMaxSteps = 128;
    // The device size a grid cell aims at.
    static constexpr double kCellPixels = 3;
    // How far beyond its cells' edges a patch paints, in device pixels: a
    // pixel whose centre lies within half a pixel of the patch is painted,
    // so its outline is as solid as a filled path's, and the chords of
    // neighbouring patches' grids along a shared edge leave no gap.
    static constexpr double kSeamMargin = 0.5;

    struct Patch {
        // Control points p[i][j], i along u and j along v: p[0][0] is the
        // first point of a patch of flag 0, p[0][3] its fourth, p[3][3] its
        // seventh and p[3][0] its tenth.
        double x[4][4] = {};
        double y[4][4] = {};
        // The colour values of the corners (0,0), (0,1), (1,1), (1,0) of
        // (u, v): the space's components, or one parameter with functions.
        double colour[4][kMaxComps] = {};
    };

    // The mesh of a shading stream of type 6 or 7 in the colour space; null
    // without stream data or when a function cannot be made.
    static CSLPatchMeshesShadingPattern* Create(const CDPKObjectHandle& shading, const CSLColorSpace* space,
                                                int32_t shadingType);

    const std::vector<Patch>& GetPatches() const { return m_patches; }

    // The grid of each patch drawn under m, the shading-space to device
    // matrix, when the device box visible can be painted: cells along u
    // and v, 0 and 0 for a patch that lies outside it or has a point that
    // is not finite.
    struct Grid {
        int32_t u = 0;
        int32_t v = 0;
    };
    std::vector<Grid> PlanGrids(const SLMatrix& m, const SLMeshBox& visible) const;

protected:
    void DrawWith(const SLDrawContext& context, const SLMatrix& m) override;

private:
    std::vector<Patch> m_patches;
    bool m_withFunctions = false;
};
