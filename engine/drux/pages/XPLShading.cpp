/*
 * Binds a shading to its colour space and function, puts its colour stops in order, and prepares
 * both for the output system. BindResources has to run before NormalizeStops, which resolves the
 * stops' colours through the bound colour space, and before drawing, because BuildSampler hands
 * out the bound function. The stop accessors reach the list through the slot that a derived kind
 * supplies, so they answer with defaults for kinds without stops. For drawing, BuildStops makes
 * the ramp with the alpha already in its colours, while XPLShadingColorCallback receives the alpha
 * as an argument and overwrites the colours of the stops it is given.
 */
#include "drux/pages/XPLShading.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResource.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFunction.h"

#include <algorithm>
#include <cmath>

namespace {

// Corrections of a stop position up to this are rounding, not a fault.
constexpr double kStopTolerance = 1e-4;

}  // namespace

CXPLParseLog* CXPLShading::Log() const
{
    return Context != nullptr ? &Context->ParseLog : nullptr;
}

int32_t CXPLShading::ComponentCount(int32_t type)
{
    // Indexed by type - 1. The largest count, 5, is also the size of the output array in
    // XPLShadingColorCallback, so a type with more components needs both changed.
    static constexpr int32_t kCounts[] = {1, 3, 4, 3, 4, 5};
    return type >= 1 && type <= 6 ? kCounts[type - 1] : 0;
}

int CXPLShading::BindResources(CXPLResource* resource)
{
    if (resource == nullptr)
        return 5;
    CXPLParseLog* log = Log();
    // The cast is unchecked: it relies on FindUnit returning only units of the kind asked for.
    ColorSpaceUnit = static_cast<CXPLColorSpace*>(resource->FindUnit(ColorSpace, kXPLUnitColorSpace));
    if (ColorSpaceUnit == nullptr) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLShadingBadColorSpace, ID);
        ColorSpace = 0;
    }
    FunctionUnit = nullptr;
    if (Function != 0) {
        auto* function = static_cast<CXPLFunction*>(resource->FindUnit(Function, kXPLUnitFunction));
        // Without a colour space the function is measured against type 3. That type has 4
        // components, so the function needs 5 arguments: the position and 4 outputs. For type 1 it
        // would need 2.
        const int32_t type = ColorSpaceUnit != nullptr ? static_cast<int32_t>(ColorSpaceUnit->Type) : 3;
        if (function == nullptr) {
            Function = 0;
        } else if (function->GetArgumentCount() != 1 + ComponentCount(type) || function->HasFailed()) {
            // Only the pointer is dropped here and the ID stays, whereas an ID that finds no
            // function at all is cleared above.
            function = nullptr;
        }
        if (function == nullptr && log != nullptr)
            log->AddNoticeNumber(kXPLShadingBadFunction, ID);
        FunctionUnit = function;
    }
    return 0;
}

// Positions of 0.5, 0.3 and 1.2 become 0.5, 0.5 and 1, with a single warning for both corrections.
// A second pass changes nothing: the positions are already in order and the colour records are
// gone.
int CXPLShading::NormalizeStops(std::vector<__XPL_SAMPLEPOINT*>* stops)
{
    if (stops == nullptr)
        return 0;
    double running = 0;
    bool corrected = false;
    for (__XPL_SAMPLEPOINT* stop : *stops) {
        // Stops before the null one stay corrected and converted, and the warning for them is not
        // given.
        if (stop == nullptr)
            return kXPLShadingNullStop;
        double position = stop->Position;
        if (position < running)
            position = running;
        else if (position > 1)
            position = 1;
        if (std::fabs(position - stop->Position) > kStopTolerance)
            corrected = true;
        stop->Position = position;
        running = position;
        if (stop->Color != nullptr) {
            // The record is resolved into Value before it is freed; the null pointer left behind
            // keeps a later pass from resolving or freeing it again.
            CXPLColorSpace::ResolveColor(stop->Color, stop->Value, ColorSpaceUnit);
            delete stop->Color;
            stop->Color = nullptr;
        }
    }
    if (corrected && Log() != nullptr)
        Log()->AddWarning(kXPLShadingBadSamplePoint, nullptr);
    return 0;
}

// ---- Kit faces --------------------------------------------------------------------

void* CXPLShading::QueryInterface(int32_t identifier)
{
    // The result travels as a void pointer, so each case first casts to the interface asked for.
    // The caller must cast back to exactly that interface, as the bases lie at different addresses
    // in the object.
    switch (identifier) {
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    case kXEKIIDShading:
        return static_cast<IXEKShading*>(this);
    case kXEKIIDShadingEditor:
        return dynamic_cast<IXEKShadingEditor*>(GetEditor());
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

IXEKColorSpace* CXPLShading::GetColorSpace()
{
    CXPLColorSpace* space = GetBoundColorSpace();
    return space != nullptr ? static_cast<IXEKColorSpace*>(space) : nullptr;
}

// ---- Colour stops -------------------------------------------------------------------

__XPL_SAMPLEPOINT* CXPLShading::SamplePointAt(uint32_t index)
{
    // The slot is null for a kind without stops, and the list behind it is null when there are
    // none; both count as an empty list.
    std::vector<__XPL_SAMPLEPOINT*>** slot = SamplePointSlot();
    if (slot == nullptr || *slot == nullptr || index >= (*slot)->size())
        return nullptr;
    return (**slot)[index];
}

uint32_t CXPLShading::CountSamplePoints()
{
    std::vector<__XPL_SAMPLEPOINT*>** slot = SamplePointSlot();
    return slot != nullptr && *slot != nullptr ? static_cast<uint32_t>((*slot)->size()) : 0;
}

double CXPLShading::GetSamplePosition(uint32_t index)
{
    const __XPL_SAMPLEPOINT* point = SamplePointAt(index);
    return point != nullptr ? point->Position : 0;
}

void CXPLShading::SetSamplePosition(uint32_t index, double position)
{
    __XPL_SAMPLEPOINT* point = SamplePointAt(index);
    if (point == nullptr)
        return;
    const __XPL_SAMPLEPOINT* before = index > 0 ? SamplePointAt(index - 1) : nullptr;
    // For the last stop this index is past the end, so the lookup gives null and the upper bound
    // becomes 1.
    const __XPL_SAMPLEPOINT* after = SamplePointAt(index + 1);
    const double low = before != nullptr ? before->Position : 0;
    const double high = after != nullptr ? after->Position : 1;
    // Between neighbours at 0.2 and 0.6, a request for 0.8 gives 0.6 and one for 0.1 gives 0.2, so
    // the stops stay in ascending order.
    point->Position = std::max(low, std::min(position, high));
}

const __DK_COLOR& CXPLShading::GetSampleColor(uint32_t index)
{
    static const __DK_COLOR kNoColor;
    const __XPL_SAMPLEPOINT* point = SamplePointAt(index);
    return point != nullptr ? point->Value : kNoColor;
}

void CXPLShading::SetSampleColor(uint32_t index, const __DK_COLOR& color)
{
    if (__XPL_SAMPLEPOINT* point = SamplePointAt(index))
        DKColorAssign(point->Value, color);
}

int CXPLShading::SamplePointARGB(uint32_t index, double* position, DKColorARGB* color)
{
    // Tested apart from the lookup, since SamplePointAt gives null both for an index past the end
    // and for an empty entry, and the two have their own result codes.
    if (index >= CountSamplePoints())
        return kXPLShadingNoSamplePoint;
    const __XPL_SAMPLEPOINT* point = SamplePointAt(index);
    if (point == nullptr)
        return kXPLShadingNullSamplePoint;
    if (position != nullptr)
        *position = point->Position;
    if (color != nullptr)
        DKColorGetARGB(point->Value, *color);
    return 0;
}

int CXPLShading::SamplePointValue(uint32_t index, double* position, DKColorValue* color)
{
    if (index >= CountSamplePoints())
        return kXPLShadingNoSamplePoint;
    const __XPL_SAMPLEPOINT* point = SamplePointAt(index);
    if (point == nullptr)
        return kXPLShadingNullSamplePoint;
    if (position != nullptr)
        *position = point->Position;
    if (color != nullptr)
        DKColorToValue(point->Value, *color);
    return 0;
}

// ---- Drawing records ------------------------------------------------------------------

uint8_t XPLShadingChannelByte(double value)
{
    // The negated comparison also catches NaN, which must not reach the cast below: converting it
    // to an integer is undefined.
    if (!(value > 0))
        return 0;
    if (value > 255)
        return 255;
    return static_cast<uint8_t>(value);
}

uint32_t XPLShadingApplyAlpha(uint32_t argb, float alpha)
{
    if (std::fabs(alpha - 1.0f) <= kStopTolerance)
        return argb;
    // Alpha byte 0x80 (128) with alpha 0.5 gives 64, so 0x80FF0000 becomes 0x40FF0000.
    const uint8_t scaled = XPLShadingChannelByte(static_cast<double>(argb >> 24) * alpha);
    return (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(scaled) << 24);
}

// Null stops are left out, so the ramp has at least two entries and at most the stop count plus
// two. It is in ascending order only if the stops are, which NormalizeStops and SetSamplePosition
// see to.
std::vector<CPKColorStop> CXPLShading::BuildStops(const __DK_COLOR& start, const __DK_COLOR& end)
{
    std::vector<CPKColorStop> stops;
    const uint32_t count = CountSamplePoints();
    stops.reserve(static_cast<size_t>(count) + 2);
    stops.push_back({0.0, XPLShadingApplyAlpha(start.argb, Alpha)});
    for (uint32_t i = 0; i < count; ++i) {
        const __XPL_SAMPLEPOINT* point = SamplePointAt(i);
        if (point != nullptr)
            stops.push_back({point->Position, XPLShadingApplyAlpha(point->Value.argb, Alpha)});
    }
    stops.push_back({1.0, XPLShadingApplyAlpha(end.argb, Alpha)});
    return stops;
}

// The returned pointer is the caller's own record, which must therefore outlive the drawing call
// that uses it.
const CPKColorSampler* CXPLShading::BuildSampler(CPKColorSampler& sampler) const
{
    if (FunctionUnit == nullptr)
        return nullptr;
    const CXPLColorSpace* space = GetBoundColorSpace();
    sampler.identifier = space != nullptr ? static_cast<int32_t>(space->Type) : 3;
    sampler.callback = &XPLShadingColorCallback;
    // Stored as a CXPLFunction pointer because the callback casts the void pointer back to that
    // type.
    sampler.user = FunctionUnit;
    sampler.value = Alpha;
    return &sampler;
}

namespace {

// The 8-bit colour of one sample from the function's outputs (component k
// of sample i is outputs[k][i]) for the colour space type.
uint32_t ShadingSampleColor(int32_t type, double* const* outputs, int32_t i, float alpha)
{
    auto byte = [](double fraction) { return static_cast<uint32_t>(XPLShadingChannelByte(fraction * 255)); };
    uint32_t a = byte(alpha);
    uint32_t rgb = 0;
    switch (type) {
    case 1:  // gray: the same level in each channel
        // Level 0.5 gives byte 127 (0x7F), and the multiplication repeats it as 0x7F7F7F.
        rgb = byte(outputs[0][i]) * 0x010101u;
        break;
    case 2:
    case 4:
        rgb = byte(outputs[0][i]) << 16 | byte(outputs[1][i]) << 8 | byte(outputs[2][i]);
        break;
    case 3:
        // The first output is alpha here, so the colour channels start at output 1. Output 0.5
        // with a unit alpha of 0.5 gives 63.
        a = byte(alpha * outputs[0][i]);
        rgb = byte(outputs[1][i]) << 16 | byte(outputs[2][i]) << 8 | byte(outputs[3][i]);
        break;
    case 5:
    case 6: {
        // CMYK through the conversion the colour values use.
        const int32_t first = type == 6 ? 1 : 0;
        if (type == 6)
            a = byte(alpha * outputs[0][i]);
        __DK_COLOR color;
        DKColorSetCMYK(outputs[first][i], outputs[first + 1][i], outputs[first + 2][i], outputs[first + 3][i],
                       color);
        rgb = color.argb & 0x00FFFFFFu;
        break;
    }
    default:
        break;
    }
    return a << 24 | rgb;
}

}  // namespace

// Evaluates all the positions in one call: argument 1 carries them in and arguments 2 to n + 1
// bring back one array per component. After the list is made, each step runs only while rc is 0,
// so a failure falls through to the single release and leaves the stops' colours as they were.
int XPLShadingColorCallback(void* user, int32_t type, CPKColorStop* stops, int32_t count, float alpha)
{
    auto* function = static_cast<CXPLFunction*>(user);
    if (function == nullptr || stops == nullptr || count <= 0)
        return kXPLShadingCallbackArguments;
    const int32_t n = CXPLShading::ComponentCount(type);
    if (n == 0 || function->GetArgumentCount() != n + 1)
        return kXPLShadingCallbackCount;
    CXPLFuncArg* list = CXPLFuncArg::Create(function, static_cast<uint32_t>(count));
    if (list == nullptr)
        return 8;
    std::vector<double> positions(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        positions[static_cast<size_t>(i)] = stops[i].position;
    int rc = 0;
    for (int32_t k = 2; k <= n + 1 && rc == 0; ++k)
        rc = list->SetItemType(static_cast<uint32_t>(k), kXPLFuncReal);
    if (rc == 0) {
        XPLFuncValue input;
        input.Kind = kXPLFuncReal;
        input.Data = positions.data();
        rc = list->SetItem(1, &input);
    }
    if (rc == 0) {
        rc = function->Evaluate(list);
        // Only the generic result 1 is translated; other codes of the evaluation go to the caller
        // unchanged.
        if (rc == 1)
            rc = kXPLShadingCallbackEvaluate;
    }
    double* outputs[5] = {};
    for (int32_t k = 0; k < n && rc == 0; ++k) {
        // Component k sits in argument k + 2, because arguments count from 1 and the first is the
        // position.
        const XPLFuncValue* value = list->GetItem(static_cast<uint32_t>(k + 2));
        if (value == nullptr || value->Kind != kXPLFuncReal || value->Data == nullptr)
            rc = kXPLShadingCallbackResult;
        else
            outputs[k] = value->Reals();
    }
    if (rc == 0) {
        for (int32_t i = 0; i < count; ++i)
            stops[i].color = ShadingSampleColor(type, outputs, i, alpha);
    }
    // Released only after the colours are written, since the output arrays were reached through
    // the list's items.
    CXPLFuncArg::Release(list);
    return rc;
}
