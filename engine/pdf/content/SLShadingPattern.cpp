/*
 * Builds shadings from their dictionaries and holds the colour and drawing steps the shading types
 * share. Create picks the subclass, then adds the colour space, the BBox and a check of the
 * functions. Draw and DrawAsPattern differ in the matrix they compose; both end in DrawUnder,
 * which clips and calls the subclass's DrawWith. A subclass that varies along one parameter can
 * paint through PaintAxisPixels, which samples pixels, or through ForEachBand, which yields runs
 * of nearly constant colour. Both take their colours from AxisColor and ColorAt.
 */
#include "pdf/content/SLShadingPattern.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLAxialShadingPattern.h"
#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLFreeFormMeshShadingPattern.h"
#include "pdf/content/SLFuncBasedShadingPattern.h"
#include "pdf/content/SLLatticeMeshShadingPattern.h"
#include "pdf/content/SLMaskedDrawing.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLPatchMeshShadingPattern.h"
#include "pdf/content/SLRadialShadingPattern.h"
#include "pdf/content/SLState.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"
#include "render/RenderBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Packs a colour as ARGB with full alpha; without a space it is black. Since the top byte is
// always 0xFF, no packed colour equals 0, which PaintAxisPixels uses for an unpainted pixel.
uint32_t SLPackShadingColor(const CSLColorSpace* space, const double* comps)
{
    double rgb[3] = {0, 0, 0};
    if (space)
        space->GetRGB(comps, rgb, false);
    uint8_t pixel[4];
    SLRGBToPixel(rgb, pixel);
    return 0xFF000000u | uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

void SLMarkColourJumps(const uint32_t* p, const uint32_t* q, size_t count, uint8_t* jumps)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i most = _mm_set1_epi8(char(kSLColourJump)), zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        // Saturating subtraction gives 0 where the result would be negative, so joining both
        // directions yields the absolute difference. For bytes 10 and 14 the two results are 0 and
        // 4, joined to 4.
        const __m128i apart = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
        // A pixel whose every byte differs by at most the jump is all zero here.
        const __m128i within = _mm_cmpeq_epi32(_mm_subs_epu8(apart, most), zero);
        // One bit per pixel, set where no byte jumped; the loop below inverts it, so 1 in jumps
        // means a jump.
        const int quiet = _mm_movemask_ps(_mm_castsi128_ps(within));
        for (int k = 0; k < 4; ++k)
            jumps[i + size_t(k)] = uint8_t(!(quiet >> k & 1));
    }
#endif
    // Takes the last one to three pixels after the vector loop, or the whole row without SSE2. All
    // four bytes are compared, alpha included, so the border between painted and transparent
    // pixels can count as a jump.
    for (; i < count; ++i) {
        bool jumped = false;
        for (int32_t shift = 0; shift < 32; shift += 8)
            jumped = jumped || std::abs(int32_t(p[i] >> shift & 0xFF) - int32_t(q[i] >> shift & 0xFF)) > kSLColourJump;
        jumps[i] = jumped;
    }
}

CSLShadingPattern::~CSLShadingPattern()
{
    if (m_space)
        m_space->Release();
}

CSLShadingPattern* CSLShadingPattern::Create(const CDPKObjectHandle& shading)
{
    COLDict* dict = SLDictOf(shading);
    if (!dict)
        return nullptr;
    const CDPKObjectHandle type = dict->Get("ShadingType");
    if (!type.IsInteger())
        return nullptr;
    CSLColorSpace* space = CSLColorSpace::Create(dict->Get("ColorSpace"));
    if (!space)
        return nullptr;
    // Taken before the checks so that each failure path can drop the space with Release. On
    // success this reference passes to m_space and the destructor gives it back.
    space->AddRef();
    // The upper bound protects the arrays of kMaxComps values that the colour code keeps on the
    // stack.
    if (space->GetNComps() < 1 || space->GetNComps() > kMaxComps || space->GetMode() == kSLColorSpacePattern) {
        space->Release();
        return nullptr;
    }
    CSLShadingPattern* made = nullptr;
    switch (type.GetInteger()) {
    case 1:
        made = CSLFuncBasedShadingPattern::Create(dict);
        break;
    case 2:
        made = CSLAxialShadingPattern::Create(dict);
        break;
    case 3:
        made = CSLRadialShadingPattern::Create(dict);
        break;
    case 4:
        // Types 4 to 7 receive the shading object itself and the colour space as arguments,
        // because m_space is set only after the subclass has been made.
        made = CSLFreeFormTriangleMeshesShadingPattern::Create(shading, space);
        break;
    case 5:
        made = CSLLatticeFormTriangleMeshesShadingPattern::Create(shading, space);
        break;
    case 6:
    case 7:
        made = CSLPatchMeshesShadingPattern::Create(shading, space, type.GetInteger());
        break;
    default:
        break;
    }
    if (!made) {
        space->Release();
        return nullptr;
    }
    made->m_space = space;
    made->m_shadingType = type.GetInteger();
    const COLArray* bbox = SLAsArray(dict->Get("BBox"));
    // A mesh covers only its triangles and is drawn without its BBox.
    if (bbox && bbox->GetCount() == 4 && made->m_shadingType != 4) {
        SLReadNumbers(bbox, 4, made->m_bbox);
        made->m_hasBBox = true;
    }
    // Every function's outputs must fit from its own component on.
    for (size_t j = 0; j < made->m_functions.size(); ++j) {
        // ColorAt writes the outputs of function j from component j on: function 2 with three
        // outputs fills components 2 to 4 and needs kMaxComps to be at least 5. A count below 1 is
        // taken as 1, as it is there.
        const int32_t outputs = made->m_functions[j]->GetOutputCount();
        if (int32_t(j) + std::max(outputs, 1) > kMaxComps) {
            // Deleting the shading also releases the space, so no separate Release may follow
            // here.
            delete made;
            return nullptr;
        }
    }
    return made;
}

bool CSLShadingPattern::ReadFunctions(const COLDict* dict)
{
    const CDPKObjectHandle entry = dict->Get("Function");
    // One budget serves the whole array, so its functions draw on a common allowance instead of
    // getting a fresh one each.
    CPDFFunctionBudget budget;
    if (const COLArray* array = SLAsArray(entry)) {
        if (array->GetCount() > kMaxFunctions)
            return false;
        for (int32_t i = 0; i < array->GetCount(); ++i) {
            CPDFFunction* f = CPDFFunction::CreateNested(array->GetAt(i), 0, budget);
            if (!f)
                return false;
            m_functions.emplace_back(f);
        }
        return true;
    }
    CPDFFunction* f = CPDFFunction::CreateNested(entry, 0, budget);
    if (!f)
        return false;
    m_functions.emplace_back(f);
    return true;
}

// Reads what shadings along one parameter have in common. Coords must hold exactly count entries
// or the shading fails; a Domain or Extend of the wrong length is passed over and the members keep
// their initial values.
bool CSLShadingPattern::ReadAxis(const COLDict* dict, int32_t count, double* coords)
{
    const COLArray* array = SLAsArray(dict->Get("Coords"));
    if (!array || array->GetCount() != count)
        return false;
    SLReadNumbers(array, count, coords);
    const COLArray* domain = SLAsArray(dict->Get("Domain"));
    if (domain && domain->GetCount() == 2) {
        double d[2];
        SLReadNumbers(domain, 2, d);
        m_t0 = d[0];
        m_t1 = d[1];
    }
    const COLArray* extend = SLAsArray(dict->Get("Extend"));
    if (extend && extend->GetCount() == 2) {
        m_extendStart = extend->GetAt(0).GetValueKind() == kOLKindBoolean && extend->GetAt(0).GetBoolean();
        m_extendEnd = extend->GetAt(1).GetValueKind() == kOLKindBoolean && extend->GetAt(1).GetBoolean();
    }
    return ReadFunctions(dict);
}

uint32_t CSLShadingPattern::AxisColor(double u, bool clampT, double* comps) const
{
    double t;
    // The bounds are sorted because a Domain may run downwards. With m_t0 = 1, m_t1 = 0 and u =
    // 1.5 the sum is -0.5, which is clamped to 0, the end value.
    if (clampT)
        t = std::clamp(m_t0 + u * (m_t1 - m_t0), std::min(m_t0, m_t1), std::max(m_t0, m_t1));
    else
        t = u < 0 ? m_t0 : u > 1 ? m_t1 : m_t0 + u * (m_t1 - m_t0);
    // ColorAt reads two inputs whatever the shading type, so the second is filled with 0.
    const double in[2] = {t, 0};
    return ColorAt(in, comps);
}

// Cuts the range into 256 steps and joins neighbours into bands. If steps 0 to 9 agree and step 10
// differs, the first band runs from step 0 to 10 with the mean of those two colours, and the next
// starts at 10. Bands arrive in rising order without gaps, which callers that paint later parts
// over earlier ones depend on.
void CSLShadingPattern::ForEachBand(double umin, double umax, double tolerance, bool clampT,
                                    const std::function<void(double, double, const double*)>& band) const
{
    constexpr int32_t kSteps = 256;
    auto at = [&](int32_t k) { return umin + k * (umax - umin) / kSteps; };
    double c[kMaxComps], next[kMaxComps];
    AxisColor(umin, clampT, c);
    for (int32_t k = 0; k < kSteps;) {
        int32_t e = k + 1;
        // When k is 255 the search loop does not run, and next must still hold a colour for the
        // mean.
        std::copy(c, c + kMaxComps, next);
        for (; e <= kSteps - 1; ++e) {
            AxisColor(at(e), clampT, next);
            bool differs = false;
            // Compared with the colour at the band's start, not with the previous step, so a slow
            // drift still ends the band once it adds up to more than the tolerance.
            for (int32_t i = 0; i < kMaxComps; ++i)
                differs = differs || std::fabs(next[i] - c[i]) > tolerance;
            if (differs)
                break;
        }
        if (e > kSteps - 1)
            e = kSteps;
        double mean[kMaxComps];
        for (int32_t i = 0; i < kMaxComps; ++i)
            mean[i] = (c[i] + next[i]) / 2;
        band(at(k), at(e), mean);
        std::copy(next, next + kMaxComps, c);
        k = e;
    }
}

// True means the shading is finished, which includes having no clip to paint into; false means
// nothing was drawn and the caller must paint another way.
bool CSLShadingPattern::PaintAxisPixels(const SLDrawContext& context, bool clampT, const RowParameters& at) const
{
    IDPKOutputSystem* output = context.output;
    __DK_BOX clip{0, 0, 0, 0};
    if (!output->GetClipBounds(context.device, &clip))
        return true;
    const double values[4] = {clip.x0, clip.y0, clip.x1, clip.y1};
    // Written as a negated comparison so that NaN is refused too. The limit also keeps the product
    // of width and height, about 4e18 at most, inside int64_t.
    for (double v : values)
        if (!(std::fabs(v) < 1e9))
            return false;
    // The bounds are given one pixel inside the clip's own box.
    const int64_t left = int64_t(std::floor(std::min(clip.x0, clip.x1))) - 1;
    const int64_t top = int64_t(std::floor(std::min(clip.y0, clip.y1))) - 1;
    // A clip from 10.2 to 20.5 gives left 9 and width 21 + 2 - 9 = 14, so pixels 9 to 22.
    const int64_t width = int64_t(std::ceil(std::max(clip.x0, clip.x1))) + 2 - left;
    const int64_t height = int64_t(std::ceil(std::max(clip.y0, clip.y1))) + 2 - top;
    if (width < 1 || height < 1 || width * height > kMaxAxisPixels)
        return false;
    std::unique_ptr<IDKOutputImage> image(output->CreateImage(int32_t(width), int32_t(height)));
    CRenderBitmap* bitmap = image ? image->GetBitmap() : nullptr;
    if (!bitmap || !bitmap->ExpandToARGB32() || bitmap->Width() < width || bitmap->Height() < height)
        return false;
    // The colour of every step of the parameter, evaluated once and in
    // order (a conversion may keep recent colours and answer near ones
    // from them).
    std::vector<uint32_t> table(size_t(kAxisSteps) + 1);
    // Runs up to and including kAxisSteps, so both 0 and 1 have an entry of their own.
    for (int32_t k = 0; k <= kAxisSteps; ++k) {
        double comps[kMaxComps];
        table[size_t(k)] = AxisColor(double(k) / kAxisSteps, clampT, comps);
    }
    const auto colourOf = [&](double v) -> uint32_t {
        // NaN leaves the pixel transparent.
        if (std::isnan(v))
            return 0;
        // Limits v before scaling, so parameters in the extensions take the end colours and the
        // index stays inside the table even for infinities. Adding 0.5 rounds to the nearest step.
        return table[size_t((v > 0 ? (v < 1 ? v : 1.0) : 0.0) * kAxisSteps + 0.5)];
    };
    // The colours at the centres of two rows: the one painted and the one
    // below it.
    const size_t w = size_t(width);
    std::vector<double> u(w);
    std::vector<uint32_t> rows[2] = {std::vector<uint32_t>(w), std::vector<uint32_t>(w)};
    const auto centres = [&](int64_t j, std::vector<uint32_t>& row) {
        // Sampling starts half a pixel in, at pixel centres. The buffer u is shared scratch space,
        // overwritten by each row.
        at(double(top + j) + 0.5, double(left) + 0.5, 1, int32_t(width), u.data());
        for (size_t i = 0; i < w; ++i)
            row[i] = colourOf(u[i]);
    };
    // Whether each pixel's colour jumps against the one below it (and, for
    // the row before, above it), and against the one to its right; and
    // whether it jumps against any of these or the one to its left.
    std::vector<uint8_t> down(w, 0), up(w, 0), across(w, 0), edge(w, 0);
    centres(0, rows[0]);
    for (int64_t j = 0; j < height; ++j) {
        // The two buffers swap roles with each row: the one that held the row above is reused for
        // the row below.
        std::vector<uint32_t>& here = rows[j % 2];
        std::vector<uint32_t>& below = rows[(j + 1) % 2];
        if (j + 1 < height) {
            centres(j + 1, below);
            SLMarkColourJumps(here.data(), below.data(), w, down.data());
        } else {
            std::fill(down.begin(), down.end(), 0);
        }
        SLMarkColourJumps(here.data(), here.data() + 1, w - 1, across.data());
        // The last column has no right neighbour, and the call above writes only w - 1 flags.
        across[w - 1] = 0;
        bool edges = false;
        for (size_t i = 0; i < w; ++i) {
            edge[i] = up[i] | down[i] | across[i] | (i > 0 ? across[i - 1] : 0);
            edges = edges || edge[i];
        }
        uint32_t* out = bitmap->Row32(int32_t(j));
        // The centre colours go out first; only pixels flagged as edges are then sampled again,
        // which keeps the costly sampling to few pixels where colours are smooth.
        std::copy(here.begin(), here.end(), out);
        for (size_t i = 0; edges && i < w; ++i) {
            if (!edge[i])
                continue;
            // The mean of the samples the shading paints; a pixel it paints
            // at half of them or more is painted whole, the others not at
            // all, as the references paint a shading's edges.
            constexpr uint32_t kPaintedWhole = 8;
            uint32_t sum[3] = {0, 0, 0}, painted = 0;
            double samples[4];
            for (int32_t s = 0; s < 4; ++s) {
                // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in both directions, 16
                // in all.
                at(double(top + j) + (s + 0.5) / 4, double(left) + double(i) + 0.125, 0.25, 4, samples);
                for (double v : samples) {
                    const uint32_t p = colourOf(v);
                    if (!p)
                        continue;
                    ++painted;
                    for (int32_t k = 0; k < 3; ++k)
                        sum[k] += p >> (8 * k) & 0xFF;
                }
            }
            uint32_t mean = 0;
            if (painted >= kPaintedWhole) {
                mean = 0xFF000000u;
                // Divides by the painted samples, not by 16, so unpainted ones do not darken the
                // edge. Adding half the divisor rounds: a sum of 1004 over 9 samples gives 1008 /
                // 9 = 112.
                for (int32_t k = 0; k < 3; ++k)
                    mean |= ((sum[k] + painted / 2) / painted) << (8 * k);
            }
            out[i] = mean;
        }
        // This row's jumps against the one below are the next row's jumps against the one above,
        // so they are handed on instead of computed again.
        std::swap(up, down);
    }
    output->DrawImageAlpha(context.device, image.get(), double(left), double(top), 1);
    return true;
}

// Evaluates the functions and packs the result. One function with three outputs fills components 0
// to 2, as do three functions with one output each; where outputs overlap, the later function
// wins. When comps is given it must have room for kMaxComps values, since all are copied.
uint32_t CSLShadingPattern::ColorAt(const double* inputs, double* comps) const
{
    double colour[kMaxComps] = {};
    for (size_t j = 0; j < m_functions.size(); ++j) {
        double in[kSLFunctionMaxValues] = {inputs[0], inputs[1]};
        double out[kSLFunctionMaxValues] = {};
        m_functions[j]->Transform(in, out);
        // The upper limit is at least 1 because Create refused shadings whose functions reach past
        // kMaxComps.
        const int32_t outputs = std::clamp(m_functions[j]->GetOutputCount(), 1, kMaxComps - int32_t(j));
        for (int32_t k = 0; k < outputs; ++k)
            colour[j + size_t(k)] = out[k];
    }
    if (comps)
        std::copy(colour, colour + kMaxComps, comps);
    return SLPackShadingColor(m_space, colour);
}

void CSLShadingPattern::DrawUnder(const SLDrawContext& context, const SLMatrix& m)
{
    // A shading in a space of None colorants makes no mark.
    if (m_space && m_space->MarksNothing())
        return;
    const double values[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (double v : values)
        if (!std::isfinite(v))
            return;
    IDPKOutputSystem* output = context.output;
    int saved = 0;
    if (m_hasBBox) {
        // Saved so that the BBox clip ends with this shading and does not limit what is drawn
        // afterwards.
        saved = output->SaveCanvas(context.device);
        double x0, y0, x1, y1;
        SLMatrixTransformPoint(&x0, &y0, m, m_bbox[0], m_bbox[1]);
        SLMatrixTransformPoint(&x1, &y1, m, m_bbox[2], m_bbox[3]);
        // A matrix that flips an axis exchanges the corners, so they are put back in order before
        // clipping.
        const __DK_BOX box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        output->ClipRect(context.device, &box, 1);
    }
    DrawWith(context, m);
    if (m_hasBBox)
        output->RestoreCanvas(context.device, saved, 0, 0);
}

void CSLShadingPattern::Draw(const SLDrawContext& context, CSLState* state)
{
    if (!context.output || !state)
        return;
    // A shading painted by sh goes through the state's soft mask and takes
    // the fill alpha and the blend mode as a whole.
    CSLMaskedDrawing masked(context, state, CSLMaskedDrawing::kWhole);
    if (masked.Hidden())
        return;
    SLMatrix m;
    // Shading space goes through the current matrix first and the device matrix second.
    SLMatrixConcat(state->GetCTM(), context.deviceMatrix, m);
    // Drawn directly, its parts take the blend mode.
    const bool blendParts = !masked.Whole() && state->m_blendMode > kSLBlendNormal;
    if (blendParts)
        SLApplyBlendMode(state->m_blendMode, context.output);
    DrawUnder(context, m);
    // Without the reset the mode would carry over to later drawing on the same output.
    if (blendParts)
        SLResetBlendMode(context.output);
}

void CSLShadingPattern::DrawAsPattern(const SLDrawContext& context, CSLState* state)
{
    if (!context.output || !state)
        return;
    SLMatrix m;
    // Uses the base matrix, not the current one, so changes to the current matrix do not move the
    // pattern. Unlike Draw, this path applies no soft mask or blend mode itself.
    SLMatrixConcat(m_patternMatrix, state->GetBaseCTM(), m);
    SLMatrixConcat(m, context.deviceMatrix, m);
    DrawUnder(context, m);
}
