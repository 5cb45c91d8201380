/*
 * Gathers the effective drawing values of a parameter chain into one plain record and passes them
 * on to a brush and pen.
 */
#include "drux/pages/XPLPenState.h"

#include "drux/pages/XPLDrawParam.h"
#include "drux/text/XPLFileInfo.h"

namespace {

const __DK_COLOR& OpaqueBlack()
{
    // Static storage keeps the colour alive after From returns, since the state holds only its
    // address.
    static const __DK_COLOR black = [] {
        __DK_COLOR color;
        DKColorSetARGB(255, 0, 0, 0, color, 8);
        return color;
    }();
    return black;
}

}  // namespace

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
    // Colours and dash are kept as pointers that the state does not own; whatever they point to
    // must outlive it.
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
    // The line width comes from the argument, not from the Width member, so the caller decides
    // which width applies.
    XPLSetBrushPenColor(brush, pen, FillColor, StrokeColor, Join, Dash, Cap, alpha, scale, width, MiterLimit);
}
