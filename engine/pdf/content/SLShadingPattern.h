// CSLShadingPattern, the shadings of a PDF page (graphics type 6): made from
// a shading dictionary (or a stream's dictionary) for the sh operator and
// for shading patterns, with the colour space, the optional BBox and the
// functions that every kind shares. The kinds are function-based (1),
// axial (2), radial (3), free-form (4) and lattice-form (5) triangle meshes,
// Coons (6) and tensor-product (7) patch meshes; other shading types give
// no object.
//
// Colours have at most kMaxComps components and a shading has at most
// kMaxFunctions functions; a shading beyond either, or a function whose
// outputs would not fit from its component on, is refused.
#pragma once

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class COLDict;
class CSLColorSpace;
class IDPKOutputSystem;

class CSLShadingPattern : public ISLGraphics {
public:
    static constexpr int32_t kMaxComps = kSLColorMaxComps;
    static constexpr int32_t kMaxFunctions = kSLColorMaxComps;

    ~CSLShadingPattern() override;

    // The shading for a dictionary or a stream; null for anything else.
    static CSLShadingPattern* Create(const CDPKObjectHandle& shading);

    int32_t GetType() const override { return kSLGraphicsShadingPattern; }
    // Drawn under the state's CTM (the sh operator).
    void Draw(const SLDrawContext& context, CSLState* state) override;
    // Drawn as a pattern fill: under the pattern Matrix followed by the
    // state's base matrix, inside whatever clip the caller set.
    void DrawAsPattern(const SLDrawContext& context, CSLState* state);

    int32_t GetShadingType() const { return m_shadingType; }
    void SetPatternMatrix(const SLMatrix& m) { m_patternMatrix = m; }
    const SLMatrix& GetPatternMatrix() const { return m_patternMatrix; }
    CSLColorSpace* GetColorSpace() const { return m_space; }
    int32_t GetFunctionCount() const { return int32_t(m_functions.size()); }

    // The colour of the functions at the inputs, as 0xAARRGGBB with alpha
    // 255; comps receives the components when given.
    uint32_t ColorAt(const double* inputs, double* comps) const;

protected:
    CSLShadingPattern() = default;
    // Reads Function (one function or an array of them); false when one
    // cannot be made or they do not fit the colour.
    bool ReadFunctions(const COLDict* dict);
    // Coords (exactly count numbers), Domain, Extend and the functions of
    // the axial and radial kinds; false without Coords or when a function
    // cannot be made.
    bool ReadAxis(const COLDict* dict, int32_t count, double* coords);
    // The colour at parameter u of the axis: t is t0 before the start and
    // t1 past the end (axial), or t0 + u (t1 - t0) kept within t0..t1
    // (radial), in comps and packed as ColorAt packs it.
    uint32_t AxisColor(double u, bool clampT, double* comps) const;
    // Cuts umin..umax into 256 steps and merges the steps whose colours stay
    // within tolerance of their band's first colour: band(u0, u1, colour)
    // is called for each band with the mean of its end colours.
    void ForEachBand(double umin, double umax, double tolerance, bool clampT,
                     const std::function<void(double, double, const double*)>& band) const;
    // The axis parameter along a row: at(y, x, step, count, u) sets u[k] for
    // the device point (x + k step, y), NaN where the kind paints nothing
    // there.
    using RowParameters = std::function<void(double y, double x, double step, int32_t count, double* u)>;
    // Paints the kind pixel by pixel into one image over the clip's device
    // box and draws the image once through the clip. A pixel takes the
    // colour at its centre from a table of kAxisSteps + 1 colours over 0..1
    // (the parameter is held within 0..1 for the colour); a pixel whose
    // colour jumps against a neighbour's (an edge of the shading, or where
    // later circles cover earlier ones) takes the mean of those of 4 x 4
    // samples across it that the shading paints, and is painted whole when
    // it paints at least half of them, else not at all. False, drawing
    // nothing, when the clip's box holds more than kMaxAxisPixels pixels.
    bool PaintAxisPixels(const SLDrawContext& context, bool clampT, const RowParameters& at) const;
    static constexpr int32_t kAxisSteps = 1024;
    static constexpr int64_t kMaxAxisPixels = int64_t{1} << 24;
    // Draws the kind under M, the shading-space to device matrix.
    virtual void DrawWith(const SLDrawContext& context, const SLMatrix& m) = 0;

    std::vector<std::unique_ptr<CPDFFunction>> m_functions;
    double m_t0 = 0;
    double m_t1 = 1;
    bool m_extendStart = false;
    bool m_extendEnd = false;

private:
    void DrawUnder(const SLDrawContext& context, const SLMatrix& m);

    CSLColorSpace* m_space = nullptr;
    int32_t m_shadingType = 0;
    double m_bbox[4] = {0, 0, 0, 0};
    bool m_hasBBox = false;
    SLMatrix m_patternMatrix = {1, 0, 0, 1, 0, 0};
};

// The colour space's RGB of the components packed with alpha 255.
uint32_t SLPackShadingColor(const CSLColorSpace* space, const double* comps);

// The most a byte of two neighbouring pixels of a shading may differ by
// before the pixels count as across an edge of it.
constexpr int32_t kSLColourJump = 24;
// jumps[i] is 1 where any byte of p[i] and q[i] differs by more than
// kSLColourJump, else 0, for i below count.
void SLMarkColourJumps(const uint32_t* p, const uint32_t* q, size_t count, uint8_t* jumps);
