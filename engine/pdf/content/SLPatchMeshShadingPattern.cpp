#include "pdf/content/SLPatchMeshShadingPattern.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFStreamBytes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The control points in the order a patch of flag 0 gives them, as (i, j)
// of p[i][j]: up the first edge (u = 0), along the top (v = 1), down the
// far edge (u = 1), back along the bottom (v = 0), then a tensor-product
// patch's four inner points.
constexpr int32_t kSLPatchOrder[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                          {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};

// The inner points that make the bicubic surface of a Coons patch's
// boundary.
void SLPatchCoonsInner(double p[4][4])
{
    p[1][1] = (-4 * p[0][0] + 6 * (p[0][1] + p[1][0]) - 2 * (p[0][3] + p[3][0]) + 3 * (p[3][1] + p[1][3]) - p[3][3]) / 9;
    p[1][2] = (-4 * p[0][3] + 6 * (p[0][2] + p[1][3]) - 2 * (p[0][0] + p[3][3]) + 3 * (p[3][2] + p[1][0]) - p[3][0]) / 9;
    p[2][1] = (-4 * p[3][0] + 6 * (p[3][1] + p[2][0]) - 2 * (p[3][3] + p[0][0]) + 3 * (p[0][1] + p[2][3]) - p[0][3]) / 9;
    p[2][2] = (-4 * p[3][3] + 6 * (p[3][2] + p[2][3]) - 2 * (p[3][0] + p[0][3]) + 3 * (p[0][2] + p[2][0]) - p[0][0]) / 9;
}

// The cubic Bernstein weights at t.
void SLPatchBernstein(double t, double* w)
{
    const double s = 1 - t;
    w[0] = s * s * s;
    w[1] = 3 * t * s * s;
    w[2] = 3 * t * t * s;
    w[3] = t * t * t;
}

}  // namespace

CSLPatchMeshesShadingPattern* CSLPatchMeshesShadingPattern::Create(const CDPKObjectHandle& shading,
                                                                   const CSLColorSpace* space, int32_t shadingType)
{
    const COLDict* dict = SLDictOf(shading);
    if (!dict || !space || (shadingType != 6 && shadingType != 7))
        return nullptr;
    auto mesh = std::make_unique<CSLPatchMeshesShadingPattern>();
    const bool withFunctions = dict->Get("Function").HasValue();
    if (withFunctions && !mesh->ReadFunctions(dict))
        return nullptr;
    const SLMeshFormat format =
        SLMeshFormat::Read(dict, withFunctions ? 1 : space->GetNComps(), SLMeshFormat::kMappingExact);
    const int32_t points = shadingType == 7 ? 16 : 12;
    // A whole patch of flag 0, padded to a byte.
    const uint64_t bytesPerPatch =
        (uint64_t(format.bitsPerFlag) + uint64_t(points) * format.PointBits() + 4 * format.ColourBits() + 7) / 8;
    std::vector<uint8_t> bytes;
    if (!PDFReadDecodedBytes(shading, size_t(bytesPerPatch * kMaxPatches), &bytes))
        return nullptr;

    SLMeshBitReader bits(bytes);
    // The previous patch's points in the order they are given, and its
    // corner colours.
    double lastX[16] = {}, lastY[16] = {};
    double lastColour[4][kMaxComps] = {};
    bool havePrevious = false;
    while (mesh->m_patches.size() < kMaxPatches) {
        uint32_t flag = 0;
        if (!bits.Read(format.bitsPerFlag, &flag) || flag > 3)
            break;
        double px[16] = {}, py[16] = {};
        double colour[4][kMaxComps] = {};
        int32_t first = 0, firstColour = 0;
        if (flag != 0) {
            // Flag f shares the previous patch's points 3f .. 3f + 3 (the
            // last one wraps to its first) and its colours f and f + 1.
            for (int32_t k = 0; k < 4; ++k) {
                px[k] = lastX[(3 * int32_t(flag) + k) % 12];
                py[k] = lastY[(3 * int32_t(flag) + k) % 12];
            }
            for (int32_t k = 0; k < 2; ++k)
                std::copy(lastColour[(int32_t(flag) + k) % 4], lastColour[(int32_t(flag) + k) % 4] + kMaxComps,
                          colour[k]);
            first = 4;
            firstColour = 2;
        }
        bool whole = true;
        for (int32_t k = first; whole && k < points; ++k)
            whole = format.ReadPoint(bits, &px[k], &py[k]);
        for (int32_t k = firstColour; whole && k < 4; ++k)
            whole = format.ReadColour(bits, colour[k]);
        if (!whole)
            break;
        // A patch that shares an edge with no patch before it has nothing to
        // share: it is read past.
        if (flag != 0 && !havePrevious)
            continue;
        Patch patch;
        for (int32_t k = 0; k < points; ++k) {
            patch.x[kSLPatchOrder[k][0]][kSLPatchOrder[k][1]] = px[k];
            patch.y[kSLPatchOrder[k][0]][kSLPatchOrder[k][1]] = py[k];
        }
        if (points == 12) {
            SLPatchCoonsInner(patch.x);
            SLPatchCoonsInner(patch.y);
        }
        std::copy(&colour[0][0], &colour[0][0] + 4 * kMaxComps, &patch.colour[0][0]);
        mesh->m_patches.push_back(patch);
        std::copy(px, px + 16, lastX);
        std::copy(py, py + 16, lastY);
        std::copy(&colour[0][0], &colour[0][0] + 4 * kMaxComps, &lastColour[0][0]);
        havePrevious = true;
    }
    mesh->m_withFunctions = withFunctions;
    return mesh.release();
}

std::vector<CSLPatchMeshesShadingPattern::Grid> CSLPatchMeshesShadingPattern::PlanGrids(const SLMatrix& m,
                                                                                        const SLMeshBox& visible) const
{
    std::vector<Grid> grids(m_patches.size());
    int64_t wanted = 0, shown = 0;
    for (size_t n = 0; n < m_patches.size(); ++n) {
        const Patch& patch = m_patches[n];
        double dx[4][4], dy[4][4];
        SLMeshBox box;
        bool finite = true;
        for (int32_t i = 0; i < 4; ++i) {
            for (int32_t j = 0; j < 4; ++j) {
                SLMatrixTransformPoint(&dx[i][j], &dy[i][j], m, patch.x[i][j], patch.y[i][j]);
                finite = finite && std::isfinite(dx[i][j]) && std::isfinite(dy[i][j]);
                box.Add(dx[i][j], dy[i][j]);
            }
        }
        // The surface lies inside its control points' hull.
        if (!finite || box.maxX < visible.minX || box.minX > visible.maxX || box.maxY < visible.minY ||
            box.minY > visible.maxY)
            continue;
        // The longest control polygon along each direction, in device
        // pixels.
        double alongU = 0, alongV = 0;
        for (int32_t a = 0; a < 4; ++a) {
            double u = 0, v = 0;
            for (int32_t b = 0; b < 3; ++b) {
                u += std::hypot(dx[b + 1][a] - dx[b][a], dy[b + 1][a] - dy[b][a]);
                v += std::hypot(dx[a][b + 1] - dx[a][b], dy[a][b + 1] - dy[a][b]);
            }
            alongU = std::max(alongU, u);
            alongV = std::max(alongV, v);
        }
        auto steps = [](double length) {
            return int32_t(std::clamp(std::ceil(length / kCellPixels), 1.0, double(kMaxSteps)));
        };
        grids[n] = {steps(alongU), steps(alongV)};
        wanted += int64_t(grids[n].u) * grids[n].v;
        ++shown;
    }
    // Too many cells in all: every grid is made coarser by the same factor,
    // down to one cell, so that the whole stays within kMaxCells.
    if (wanted > kMaxCells) {
        const double factor = std::sqrt(double(std::max<int64_t>(kMaxCells - shown, 0)) / double(wanted));
        for (Grid& grid : grids) {
            if (grid.u == 0)
                continue;
            grid.u = std::max(1, int32_t(std::floor(grid.u * factor)));
            grid.v = std::max(1, int32_t(std::floor(grid.v * factor)));
        }
    }
    return grids;
}

void CSLPatchMeshesShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    if (!context.output || m_patches.empty())
        return;
    SLMeshBox all;
    for (const Patch& patch : m_patches) {
        for (int32_t i = 0; i < 4; ++i) {
            for (int32_t j = 0; j < 4; ++j) {
                double x, y;
                SLMatrixTransformPoint(&x, &y, m, patch.x[i][j], patch.y[i][j]);
                all.Add(x, y);
            }
        }
    }
    CSLMeshCanvas canvas(context, all);
    if (!canvas.Ready())
        return;
    const std::vector<Grid> grids = PlanGrids(m, canvas.Area());
    const CSLColorSpace* space = GetColorSpace();
    const int32_t values = m_withFunctions ? 1 : std::clamp(space ? space->GetNComps() : 1, 1, kMaxComps);
    std::vector<SLMeshCorner> nodes;
    std::vector<double> weightsU, weightsV;
    for (size_t n = 0; n < m_patches.size() && !canvas.Exhausted(); ++n) {
        const Grid grid = grids[n];
        if (grid.u == 0)
            continue;
        const Patch& patch = m_patches[n];
        // The Bernstein weights of every grid line, then the surface and
        // the colour at every node.
        weightsU.resize(size_t(grid.u + 1) * 4);
        weightsV.resize(size_t(grid.v + 1) * 4);
        for (int32_t l = 0; l <= grid.u; ++l)
            SLPatchBernstein(double(l) / grid.u, &weightsU[size_t(l) * 4]);
        for (int32_t k = 0; k <= grid.v; ++k)
            SLPatchBernstein(double(k) / grid.v, &weightsV[size_t(k) * 4]);
        const size_t columns = size_t(grid.u + 1);
        nodes.resize(columns * size_t(grid.v + 1));
        for (int32_t k = 0; k <= grid.v; ++k) {
            const double v = double(k) / grid.v;
            for (int32_t l = 0; l <= grid.u; ++l) {
                const double u = double(l) / grid.u;
                double sx = 0, sy = 0;
                for (int32_t i = 0; i < 4; ++i) {
                    for (int32_t j = 0; j < 4; ++j) {
                        const double w = weightsU[size_t(l) * 4 + size_t(i)] * weightsV[size_t(k) * 4 + size_t(j)];
                        sx += w * patch.x[i][j];
                        sy += w * patch.y[i][j];
                    }
                }
                SLMeshCorner& node = nodes[size_t(k) * columns + size_t(l)];
                SLMatrixTransformPoint(&node.x, &node.y, m, sx, sy);
                double mixed[kMaxComps] = {};
                for (int32_t c = 0; c < values; ++c)
                    mixed[c] = (1 - u) * (1 - v) * patch.colour[0][c] + (1 - u) * v * patch.colour[1][c] +
                               u * v * patch.colour[2][c] + u * (1 - v) * patch.colour[3][c];
                SLMeshColourToRGB(*this, space, m_withFunctions, mixed, node.rgb);
            }
        }
        // Rows of larger v over smaller, in each row larger u over smaller.
        for (int32_t k = 0; k < grid.v; ++k) {
            for (int32_t l = 0; l < grid.u; ++l) {
                const SLMeshCorner& a = nodes[size_t(k) * columns + size_t(l)];
                const SLMeshCorner& b = nodes[size_t(k) * columns + size_t(l) + 1];
                const SLMeshCorner& c = nodes[size_t(k + 1) * columns + size_t(l) + 1];
                const SLMeshCorner& d = nodes[size_t(k + 1) * columns + size_t(l)];
                canvas.FillExact(a, b, c, kSeamMargin);
                canvas.FillExact(a, c, d, kSeamMargin);
            }
        }
    }
    canvas.Finish();
}
