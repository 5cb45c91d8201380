// The pen: width with its floor and scale, caps and joins by code, and the
// dash pattern with its minimum "on" length.
#include "render/SkiaOutputPen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinOnLength = 0.015;

CRenderPaint::Cap CapOf(int code) {
    if (code == 1 || code == 17) return CRenderPaint::kSquareCap;
    if (code == 2 || code == 18) return CRenderPaint::kRoundCap;
    return CRenderPaint::kButtCap;
}

}  // namespace

CSkiaOutputPen::CSkiaOutputPen() {
    m_paint.SetStyle(CRenderPaint::kStroke);
    m_paint.SetStrokeWidth(0);
}

void CSkiaOutputPen::ApplyWidth() {
    double w = m_width * m_scale;
    m_paint.SetStrokeWidth(w > kMinStrokeWidth ? w : kMinStrokeWidth);
}

void CSkiaOutputPen::SetWidth(double width) {
    m_width = width;
    ApplyWidth();
}

void CSkiaOutputPen::SetColor(uint32_t argb) { m_paint.SetColor(argb); }

void CSkiaOutputPen::SetStartCap(int cap) { m_paint.SetCap(CapOf(cap)); }

void CSkiaOutputPen::SetEndCap(int cap) { m_paint.SetCap(CapOf(cap)); }

void CSkiaOutputPen::SetMiterLimit(double limit) { m_paint.SetMiterLimit(limit); }

void CSkiaOutputPen::SetLineJoin(int join) {
    m_paint.SetJoin(join == 1 ? CRenderPaint::kBevelJoin : join == 2 ? CRenderPaint::kRoundJoin
                                                                     : CRenderPaint::kMiterJoin);
}

void CSkiaOutputPen::SetDashPattern(const double* intervals, int32_t count, double offset) {
    if (!intervals || count <= 0) return;
    m_dashPattern.assign(1, offset);
    m_dashPattern.insert(m_dashPattern.end(), intervals, intervals + count);
    if (m_dashStyle == kDashStyleCustom) SetDashStyle(kDashStyleCustom);
}

void CSkiaOutputPen::SetDashStyle(int style) {
    m_dashStyle = style;
    m_paint.ClearDash();
    if (style != kDashStyleCustom || m_dashPattern.size() < 2) return;
    std::vector<double> lengths(m_dashPattern.begin() + 1, m_dashPattern.end());
    double onMax = 0, offMax = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        double& m = i % 2 == 0 ? onMax : offMax;
        m = std::max(m, lengths[i]);
    }
    // Dots of no length would vanish: "on" lengths get a floor, a twentieth
    // of the longest gap when the dashes are tiny dots between wide gaps.
    double minOn = kMinOnLength;
    if (onMax <= kMinOnLength && offMax > 20 * onMax && offMax > 0.3) minOn = offMax / 20;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (i % 2 == 0 && lengths[i] < minOn) lengths[i] = minOn;
        lengths[i] = static_cast<float>(lengths[i]);
    }
    m_paint.SetDash(std::move(lengths), m_dashPattern[0]);
}

void CSkiaOutputPen::SetTransform(const __DK_MATRIX* matrix) {
    if (!matrix) return;
    double a = matrix->a, b = matrix->b;
    m_linear = {a, b, double(matrix->c), double(matrix->d), 0, 0};
    if (std::fabs(a) >= 0.0001) {
        m_scale = std::fabs(b) < 0.0001 ? std::fabs(a) : std::sqrt(a * a + b * b);
    } else {
        m_scale = std::fabs(b);
    }
    ApplyWidth();
}

bool CSkiaOutputPen::GetStretch(CRenderMatrix* shape) const {
    const CRenderMatrix& m = m_linear;
    const double first = std::hypot(m.xx, m.yx), second = std::hypot(m.xy, m.yy);
    if (!(first > 0) || !(second > 0) || !(m_scale > 0) || !std::isfinite(first + second)) return false;
    // A turn at one scale keeps the two axes as long as each other and
    // square to each other; within a hundredth the pen stays round.
    const double slant = std::fabs(m.xx * m.xy + m.yx * m.yy) / (first * second);
    if (std::fabs(first - second) <= 0.01 * std::max(first, second) && slant <= 0.01) return false;
    *shape = {m.xx / m_scale, m.yx / m_scale, m.xy / m_scale, m.yy / m_scale, 0, 0};
    return IsUsableMatrix(*shape);
}
