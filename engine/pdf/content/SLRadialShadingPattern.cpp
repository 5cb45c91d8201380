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

// The circle of centre (cx, cy) and radius r carried by m: four cubic arcs
// from the point at angle 0, counter-clockwise in the circle's own space,
// or clockwise when reversed.
void SLAddMappedCircle(IDKOutputPath* path, const SLMatrix& m, double cx, double cy, double r, bool reversed)
{
    constexpr double kArc = 0.55228474983079339840;  // 4 (sqrt 2 - 1) / 3
    const double turn = reversed ? -1 : 1;
    // The quarter points of the unit circle, and the tangent at each.
    const double px[5] = {1, 0, -1, 0, 1}, py[5] = {0, turn, 0, -turn, 0};
    auto mapped = [&](double ux, double uy) {
        __DK_POS p;
        SLMatrixTransformPoint(&p.x, &p.y, m, cx + r * ux, cy + r * uy);
        return p;
    };
    const __DK_POS start = mapped(px[0], py[0]);
    path->MoveTo(start.x, start.y);
    for (int i = 0; i < 4; ++i) {
        const double tx0 = -turn * py[i], ty0 = turn * px[i];
        const double tx1 = -turn * py[i + 1], ty1 = turn * px[i + 1];
        path->CubicTo(mapped(px[i] + kArc * tx0, py[i] + kArc * ty0),
                      mapped(px[i + 1] - kArc * tx1, py[i + 1] - kArc * ty1), mapped(px[i + 1], py[i + 1]));
    }
    path->CloseFigure();
}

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
            lo = -kMaxExtension;  // equal radii: a cylinder, drawn on as far as the bound
        else
            lo = std::clamp((diag - r0) / (r1 - r0), -kMaxExtension, 0.0);
    }
    if (m_extendEnd) {
        if (r1 < r0)
            hi = -r0 / (r1 - r0);
        else if (r1 == r0)
            hi = kMaxExtension;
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
    // The circles are interpolated in shading space and carried onto the
    // device by M: under a matrix that scales x and y apart, or skews, they
    // become ellipses.
    const double x0 = m_coords[0], y0 = m_coords[1], r0 = m_coords[2];
    const double x1 = m_coords[3], y1 = m_coords[4], r1 = m_coords[5];
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    double corners[4][2];
    const double cx[2] = {clip.x0, clip.x1}, cy[2] = {clip.y0, clip.y1};
    double left = INFINITY, right = -INFINITY, low = INFINITY, high = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        SLMatrixTransformPoint(&corners[i][0], &corners[i][1], inverse, cx[i & 1], cy[i >> 1]);
        left = std::min(left, corners[i][0]);
        right = std::max(right, corners[i][0]);
        low = std::min(low, corners[i][1]);
        high = std::max(high, corners[i][1]);
    }
    double umin = 0, umax = 1;
    ParameterRange(std::hypot(right - left, high - low), &umin, &umax);
    if (!(umax > umin))
        return;
    // A device point takes the largest parameter whose circle passes through
    // its shading-space point with a radius of at least 0: later circles lie
    // over earlier ones. With p the point less the first centre, c the move
    // of the centres and r the growth of the radius, that parameter solves
    // (c.c - r^2) t^2 - 2 (p.c + r0 r) t + p.p - r0^2 = 0.
    const double cdx = x1 - x0, cdy = y1 - y0, dr = r1 - r0;
    const double a = cdx * cdx + cdy * cdy - dr * dr;
    // Each pixel finds its own parameter: the extensions reach as far as
    // the bound whatever the clip.
    const double tmin = m_extendStart ? -kMaxExtension : 0, tmax = m_extendEnd ? kMaxExtension : 1;
    const auto fits = [&](double t) { return t >= tmin && t <= tmax && r0 + t * dr >= 0; };
    const auto row = [&](double y, double x, double step, int32_t count, double* u) {
        // The point carried back into shading space, as
        // SLMatrixTransformPoint carries it.
        const double cy = inverse.c * y, dy = inverse.d * y;
        for (int32_t k = 0; k < count; ++k) {
            const double xk = x + step * k;
            const double px = inverse.a * xk + cy + inverse.e - x0, py = inverse.b * xk + dy + inverse.f - y0;
            const double b = px * cdx + py * cdy + r0 * dr, c = px * px + py * py - r0 * r0;
            double t = NAN;
            if (a == 0) {
                if (b != 0 && fits(c / (2 * b)))
                    t = c / (2 * b);
            } else if (const double disc = b * b - a * c; disc >= 0) {
                const double root = std::sqrt(disc);
                const double high = (b + root) / a, low = (b - root) / a;
                const double first = std::max(high, low), second = std::min(high, low);
                t = fits(first) ? first : fits(second) ? second : NAN;
            }
            u[k] = t;
        }
    };
    if (PaintAxisPixels(context, true, row))
        return;
    // Where the clip's box is too large for one image: rings.
    auto addCircle = [&](IDKOutputPath* path, double u, bool reversed) {
        SLAddMappedCircle(path, m, x0 + u * (x1 - x0), y0 + u * (y1 - y0), std::fabs(r0 + u * (r1 - r0)), reversed);
    };
    // How far the device image of a shading-space length reaches at least
    // and at most, whatever its direction.
    double shortest = 0, longest = 0;
    SLMatrixScales(m, &shortest, &longest);
    double moveX = 0, moveY = 0;
    SLMatrixTransformVector(m, &moveX, &moveY, x1 - x0, y1 - y0);
    const double centreMove = std::hypot(moveX, moveY), radiusMove = std::fabs(r1 - r0) * shortest;
    // The output smooths the edges of every fill: each ring reaches one
    // device pixel into the next, which covers the seam.
    const double spread = std::max(radiusMove, centreMove);
    const double overlap = spread > 0 ? 1 / spread : 0;
    // A ring paints what lies inside exactly one of its two circles: the
    // circles swept between them while one holds the other. When the
    // centres move faster than the radius grows (a cone, the circles side
    // by side), that holds only for circles close together: such a ring is
    // cut into rings whose centres move at most a device pixel, each drawn
    // over the one before, as later circles lie over earlier ones.
    const bool sideBySide = std::hypot(x1 - x0, y1 - y0) > std::fabs(r1 - r0);
    const double pixelStep = sideBySide && centreMove > 0 ? 1 / centreMove : 0;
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
            addCircle(path, from, true);
            addCircle(path, to < umax ? std::min(to + overlap, umax) : to, false);
            output->FillPath(context.device, brush, path, IDPKOutputSystem::kFillWinding, 0, 0);
            delete path;
        }
        delete brush;
    });
}
