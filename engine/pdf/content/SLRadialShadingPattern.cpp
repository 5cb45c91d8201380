#include "pdf/content/SLRadialShadingPattern.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadialTolerance = 1.0 / 2560;
// The most rings a drawing is cut into where its circles lie side by side.
constexpr double kMaxRadialRings = 4096;

}  // namespace

CSLRadialShadingPattern* CSLRadialShadingPattern::Create(const COLDict* dict)
{
    auto* made = new CSLRadialShadingPattern();
    if (!made->ReadAxis(dict, 6, made->m_coords)) {
        delete made;
        return nullptr;
    }
    return made;
}

void CSLRadialShadingPattern::ParameterRange(double diag, double* umin, double* umax) const
{
    const double r0 = m_coords[2], r1 = m_coords[5];
    double lo = 0, hi = 1;
    if (m_extendStart) {
        if (r0 < r1)
            lo = -r0 / (r1 - r0);  // where the radius reaches 0
        else if (r0 == r1)
            lo = 0;  // equal radii: no smaller circle to extend to
        else
            lo = std::clamp((diag - r0) / (r1 - r0), -kMaxExtension, 0.0);
    }
    if (m_extendEnd) {
        if (r1 < r0)
            hi = -r0 / (r1 - r0);
        else if (r1 == r0)
            hi = 1;
        else
            hi = std::clamp((diag - r0) / (r1 - r0), 1.0, kMaxExtension);
    }
    *umin = std::isfinite(lo) ? std::max(lo, -kMaxExtension) : 0;
    *umax = std::isfinite(hi) ? std::min(hi, kMaxExtension) : 1;
}

void CSLRadialShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    IDPKOutputSystem* output = context.output;
    SLMatrix inverse;
    if (!SLMatrixInvert(m, inverse))
        return;
    double d0x, d0y, d1x, d1y;
    SLMatrixTransformPoint(&d0x, &d0y, m, m_coords[0], m_coords[1]);
    SLMatrixTransformPoint(&d1x, &d1y, m, m_coords[3], m_coords[4]);
    const double R0 = SLMatrixTransformDistance(m, m_coords[2]), R1 = SLMatrixTransformDistance(m, m_coords[5]);
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    double ax, ay, bx, by;
    SLMatrixTransformPoint(&ax, &ay, inverse, std::min(clip.x0, clip.x1), std::min(clip.y0, clip.y1));
    SLMatrixTransformPoint(&bx, &by, inverse, std::max(clip.x0, clip.x1), std::max(clip.y0, clip.y1));
    double umin = 0, umax = 1;
    ParameterRange(std::hypot(bx - ax, by - ay), &umin, &umax);
    if (!(umax > umin))
        return;
    auto addCircle = [&](IDKOutputPath* path, double u) {
        const double cx = d0x + u * (d1x - d0x), cy = d0y + u * (d1y - d0y);
        const double r = std::fabs(R0 + u * (R1 - R0));
        path->AddEllipse(cx - r, cy - r, 2 * r, 2 * r);
    };
    // The output smooths the edges of every fill: each ring reaches one
    // device pixel into the next, which covers the seam.
    const double spread = std::max(std::fabs(R1 - R0), std::hypot(d1x - d0x, d1y - d0y));
    const double overlap = spread > 0 ? 1 / spread : 0;
    // A ring paints what lies inside exactly one of its two circles: the
    // circles swept between them while one holds the other. When the
    // centres move faster than the radius grows (a cone, the circles side
    // by side), that holds only for circles close together: such a ring is
    // cut into rings whose centres move at most a device pixel, each drawn
    // over the one before, as later circles lie over earlier ones.
    const double centreMove = std::hypot(d1x - d0x, d1y - d0y), radiusMove = std::fabs(R1 - R0);
    const double pixelStep = centreMove > radiusMove && centreMove > 0 ? 1 / centreMove : 0;
    const double step = pixelStep > 0 ? std::max(pixelStep, (umax - umin) / kMaxRadialRings) : 0;
    ForEachBand(umin, umax, kRadialTolerance, true, [&](double u0, double u1, const double* colour) {
        IDKOutputBrush* brush = output->CreateSolidBrush(SLPackShadingColor(GetColorSpace(), colour));
        if (!brush)
            return;
        const int64_t pieces = step > 0 ? std::max<int64_t>(1, int64_t(std::ceil((u1 - u0) / step))) : 1;
        for (int64_t i = 0; i < pieces; ++i) {
            const double from = u0 + (u1 - u0) * double(i) / double(pieces);
            const double to = i + 1 == pieces ? u1 : u0 + (u1 - u0) * double(i + 1) / double(pieces);
            IDKOutputPath* path = output->CreatePath(nullptr);
            if (!path)
                break;
            addCircle(path, from);
            path->Reverse();
            addCircle(path, to < umax ? std::min(to + overlap, umax) : to);
            path->CloseFigure();
            output->FillPath(context.device, brush, path, IDPKOutputSystem::kFillWinding, 0, 0);
            delete path;
        }
        delete brush;
    });
}
