#include "drux/pages/XPLPenState.h"

#include "drux/pages/XPLDrawParam.h"
#include "render/DKOutput.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kEpsilon = 1e-4;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;
constexpr int kPenSolid = 1;
constexpr int kPenDashed = 3;

const __DK_COLOR& OpaqueBlack()
{
    static const __DK_COLOR black = [] {
        __DK_COLOR color;
        DKColorSetARGB(255, 0, 0, 0, color, 8);
        return color;
    }();
    return black;
}

}  // namespace

uint32_t XPLColorWithAlpha(const __DK_COLOR& color, float alpha)
{
    if (std::fabs(alpha - 1.0) <= kEpsilon)
        return color.argb;
    const float scaled = static_cast<float>(color.argb >> 24) * alpha;
    uint32_t byte = 0;
    if (scaled > 255.0f)
        byte = 255;
    else if (scaled > 0.0f)
        byte = static_cast<uint32_t>(scaled);
    return (byte << 24) | (color.argb & 0x00FFFFFFu);
}

XPLPenState XPLPenState::From(const CXPLDrawParam* drawParam)
{
    XPLPenState state;
    if (drawParam == nullptr) {
        state.FillColor = &OpaqueBlack();
        state.StrokeColor = &OpaqueBlack();
        return state;
    }
    // The getters walk the chain without changing it.
    auto* chain = const_cast<CXPLDrawParam*>(drawParam);
    state.FillColor = drawParam->FindFillColor();
    state.StrokeColor = drawParam->FindStrokeColor();
    state.Dash = drawParam->FindDash();
    state.Width = chain->GetWidth(false);
    state.Join = chain->GetJoin(false);
    state.Cap = chain->GetCap(false);
    state.MiterLimit = chain->GetMiterLimit(false);
    return state;
}

void XPLPenState::Apply(IDKOutputBrush* brush, IDKOutputPen* pen, float alpha, double scale, double width) const
{
    if (brush != nullptr)
        brush->SetColor(FillColor != nullptr ? XPLColorWithAlpha(*FillColor, alpha) : kTransparentWhite);
    if (pen == nullptr)
        return;
    pen->SetColor(StrokeColor != nullptr ? XPLColorWithAlpha(*StrokeColor, alpha) : kOpaqueBlack);
    pen->SetWidth(width * scale);
    pen->SetStartCap(Cap);
    pen->SetEndCap(Cap);
    pen->SetLineJoin(Join);
    pen->SetMiterLimit(MiterLimit);
    if (Dash != nullptr && Dash->Count() >= 2) {
        const size_t count = static_cast<size_t>(Dash->Count() / 2) * 2;
        std::vector<double> lengths(count);
        for (size_t i = 0; i < count; ++i)
            lengths[i] = Dash->Lengths[i] * scale;
        pen->SetDashStyle(kPenDashed);
        pen->SetDashPattern(lengths.data(), static_cast<int32_t>(count), Dash->Offset * scale);
    } else {
        pen->SetDashStyle(kPenSolid);
    }
}
