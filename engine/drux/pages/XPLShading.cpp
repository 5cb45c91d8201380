#include "drux/pages/XPLShading.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResource.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLFunction.h"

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
    static constexpr int32_t kCounts[] = {1, 3, 4, 3, 4, 5};
    return type >= 1 && type <= 6 ? kCounts[type - 1] : 0;
}

int CXPLShading::BindResources(CXPLResource* resource)
{
    if (resource == nullptr)
        return 5;
    CXPLParseLog* log = Log();
    ColorSpaceUnit = static_cast<CXPLColorSpace*>(resource->FindUnit(ColorSpace, kXPLUnitColorSpace));
    if (ColorSpaceUnit == nullptr) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLShadingBadColorSpace, ID);
        ColorSpace = 0;
    }
    FunctionUnit = nullptr;
    if (Function != 0) {
        auto* function = static_cast<CXPLFunction*>(resource->FindUnit(Function, kXPLUnitFunction));
        const int32_t type = ColorSpaceUnit != nullptr ? static_cast<int32_t>(ColorSpaceUnit->Type) : 3;
        if (function == nullptr) {
            Function = 0;
        } else if (function->GetArgumentCount() != 1 + ComponentCount(type) || function->HasFailed()) {
            function = nullptr;
        }
        if (function == nullptr && log != nullptr)
            log->AddNoticeNumber(kXPLShadingBadFunction, ID);
        FunctionUnit = function;
    }
    return 0;
}

int CXPLShading::NormalizeStops(std::vector<__XPL_SAMPLEPOINT*>* stops)
{
    if (stops == nullptr)
        return 0;
    double running = 0;
    bool corrected = false;
    for (__XPL_SAMPLEPOINT* stop : *stops) {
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
            CXPLColorSpace::ResolveColor(stop->Color, stop->Value, ColorSpaceUnit);
            delete stop->Color;
            stop->Color = nullptr;
        }
    }
    if (corrected && Log() != nullptr)
        Log()->AddWarning(kXPLShadingBadSamplePoint, nullptr);
    return 0;
}
