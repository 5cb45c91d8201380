#include "epub/layout/EKDecorationStore.h"

#include <cmath>
#include <tuple>

namespace {

// Widths within one step of 0.0001 count as equal.
int64_t WidthStep(double value)
{
    return std::llround(value * 10000.0);
}

}  // namespace

bool EKBorderAppearanceLess::operator()(const EKBorderAppearance& a, const EKBorderAppearance& b) const
{
    return std::make_tuple(a.widthKind, a.width.unit, WidthStep(a.width.value), a.style, a.color.kind,
                           a.color.alpha, a.color.red, a.color.green, a.color.blue) <
           std::make_tuple(b.widthKind, b.width.unit, WidthStep(b.width.value), b.style, b.color.kind,
                           b.color.alpha, b.color.red, b.color.green, b.color.blue);
}

void ClearDecorations(EKDecorationStore& store)
{
    store.bordersOver.clear();
    store.bordersUnder.clear();
    store.backgroundsOver.clear();
    store.backgroundsUnder.clear();
    store.recordCount = 0;
    store.limitReported = false;
}
