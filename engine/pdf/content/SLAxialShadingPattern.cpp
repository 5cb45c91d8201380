/*
 * DrawWith takes the clip box into shading space, has ParameterRange find the stretch of the axis
 * it needs, and offers PaintAxisPixels a function that computes the parameter along a row of
 * pixels. If that declines, the stretch is filled band by band as four-sided paths. Both ways
 * share one parameter u, which is 0 at the start of the axis and 1 at its end.
 */
#include "pdf/content/SLAxialShadingPattern.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAxialTolerance = 1.0 / 256;

}  // namespace

CSLAxialShadingPattern* CSLAxialShadingPattern::Create(const COLDict* dict)
{
    auto* made = new CSLAxialShadingPattern();
    // The new object is not handed out until its axis has been read; on success the caller owns
    // it.
    if (!made->ReadAxis(dict, 4, made->m_coords)) {
        delete made;
        return nullptr;
    }
    return made;
}

bool CSLAxialShadingPattern::ParameterRange(const double box[4], double* umin, double* umax) const
{
    const double x0 = m_coords[0], y0 = m_coords[1];
    const double dx = m_coords[2] - x0, dy = m_coords[3] - y0;
    const double length = dx * dx + dy * dy;
    // length is the squared length of the axis and the divisor below. The negated comparison turns
    // away NaN as well as zero.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    const double xs[2] = {box[0], box[2]}, ys[2] = {box[1], box[3]};
    double lo = INFINITY, hi = -INFINITY;
    for (double x : xs)
        for (double y : ys) {
            // u is linear in x and y, so its extremes over the box lie at corners. For an axis
            // from (0, 0) to (10, 0), a box with x from -5 to 20 spans -0.5..2, cut to 0..1
            // without extension.
            const double u = ((x - x0) * dx + (y - y0) * dy) / length;
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
    if (lo < 0 && !m_extendStart)
        lo = 0;
    if (hi > 1 && !m_extendEnd)
        hi = 1;
    *umin = lo;
    *umax = hi;
    // A box wholly before an unextended start fails here: -2..-1 becomes lo = 0 and hi = -1, so
    // nothing is drawn.
    return std::isfinite(lo) && std::isfinite(hi) && lo < hi;
}

void CSLAxialShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    IDPKOutputSystem* output = context.output;
    SLMatrix inverse;
    if (!SLMatrixInvert(m, inverse))
        return;
    // The clip comes in device units, which is why the inverse of m is needed to compare it with
    // the axis.
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    // The clip's corners in shading space and the box that holds them.
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    const double cx[2] = {clip.x0, clip.x1}, cy[2] = {clip.y0, clip.y1};
    for (double x : cx)
        for (double y : cy) {
            double sx, sy;
            SLMatrixTransformPoint(&sx, &sy, inverse, x, y);
            box[0] = std::min(box[0], sx);
            box[1] = std::min(box[1], sy);
            box[2] = std::max(box[2], sx);
            box[3] = std::max(box[3], sy);
        }
    double umin = 0, umax = 0;
    if (!ParameterRange(box, &umin, &umax))
        return;
    const double x0 = m_coords[0], y0 = m_coords[1];
    const double dx = m_coords[2] - x0, dy = m_coords[3] - y0;
    // The parameter of a device point is that of its shading-space point
    // projected on the axis, an affine function of the device point.
    const double length = dx * dx + dy * dy;
    // du and dv are the changes of u per device unit in x and y, and u0 is its value at the device
    // origin. ParameterRange has already ruled out a zero length.
    const double du = (inverse.a * dx + inverse.b * dy) / length, dv = (inverse.c * dx + inverse.d * dy) / length;
    const double u0 = ((inverse.e - x0) * dx + (inverse.f - y0) * dy) / length;
    const bool before = m_extendStart, after = m_extendEnd;
    const auto row = [&](double y, double x, double step, int32_t count, double* u) {
        const double start = u0 + du * x + dv * y;
        for (int32_t k = 0; k < count; ++k) {
            const double v = start + du * step * k;
            // NAN marks a point beyond an end that is not extended; exactly 0 and 1 still count as
            // on the axis.
            u[k] = (v < 0 && !before) || (v > 1 && !after) ? NAN : v;
        }
    };
    if (PaintAxisPixels(context, false, row))
        return;
    // Where the clip's box is too large for one image: bands.
    // The cut of the box by the perpendicular through the axis point at u.
    auto cut = [&](double u, double low[2], double high[2]) {
        // Points of the perpendicular are (px - s * dy, py + s * dx), and each s below is where it
        // meets the line of one box edge.
        const double px = x0 + u * dx, py = y0 + u * dy;
        double s[4];
        int32_t n = 0;
        if (dx != 0) {
            s[n++] = (box[1] - py) / dx;
            s[n++] = (box[3] - py) / dx;
        }
        if (dy != 0) {
            s[n++] = (px - box[0]) / dy;
            s[n++] = (px - box[2]) / dy;
        }
        // Of four sorted crossings the middle two bound the stretch inside the box. An axis
        // parallel to a side gives just two, used as they are.
        std::sort(s, s + n);
        const double a = n == 4 ? s[1] : s[0], b = n == 4 ? s[2] : s[1];
        low[0] = px - a * dy;
        low[1] = py + a * dx;
        high[0] = px - b * dy;
        high[1] = py + b * dx;
    };
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (!path)
        return;
    // The output smooths the edges of every fill: each band reaches one
    // device pixel into the next, which covers the seam.
    double ax, ay, bx, by;
    SLMatrixTransformPoint(&ax, &ay, m, x0, y0);
    SLMatrixTransformPoint(&bx, &by, m, x0 + dx, y0 + dy);
    const double axisPixels = std::hypot(bx - ax, by - ay);
    // The overlap is one pixel expressed in u: an axis 200 pixels long gives 0.005.
    const double overlap = axisPixels > 0 ? 1 / axisPixels : 0;
    ForEachBand(umin, umax, kAxialTolerance, false, [&](double u0, double u1, const double* colour) {
        double sl[2], sh[2], el[2], eh[2];
        cut(u0, sl, sh);
        // The final band ends at umax, and the minimum keeps the others from reaching past it.
        cut(u1 < umax ? std::min(u1 + overlap, umax) : u1, el, eh);
        // The corners run start low, start high, end high, end low; exchanging the last two would
        // make the outline cross itself.
        double d[8];
        SLMatrixTransformPoint(&d[0], &d[1], m, sl[0], sl[1]);
        SLMatrixTransformPoint(&d[2], &d[3], m, sh[0], sh[1]);
        SLMatrixTransformPoint(&d[4], &d[5], m, eh[0], eh[1]);
        SLMatrixTransformPoint(&d[6], &d[7], m, el[0], el[1]);
        // One path serves all the bands, so the previous outline has to be cleared first.
        path->Reset();
        path->AddLine(d[0], d[1], d[2], d[3]);
        path->AddLine(d[2], d[3], d[4], d[5]);
        path->AddLine(d[4], d[5], d[6], d[7]);
        path->AddLine(d[6], d[7], d[0], d[1]);
        path->CloseFigure();
        // The brush belongs to this band and is deleted after the fill; if none is made, only this
        // band is left out.
        if (IDKOutputBrush* brush = output->CreateSolidBrush(SLPackShadingColor(GetColorSpace(), colour))) {
            output->FillPath(context.device, brush, path, IDPKOutputSystem::kFillEvenOdd, 0, 0);
            delete brush;
        }
    });
    delete path;
}
