// The end checks of the three shading units.
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/schema/ParseLog.h"
#include "foundation/EosStream.h"

#include <algorithm>

namespace {

// Converts the colour as read into its drawing form and frees it.
void ConvertColor(__DK_COLORDATA*& color, __DK_COLOR& value, const CXPLColorSpace* space)
{
    // No parsed colour means the drawing form keeps the value it had.
    if (color == nullptr)
        return;
    CXPLColorSpace::ResolveColor(color, value, space);
    delete color;
    // Clearing the caller's pointer, which is passed by reference, keeps the destructors from
    // freeing the colour twice and makes a repeated conversion do nothing.
    color = nullptr;
}

}  // namespace

CXPLAxialShd::~CXPLAxialShd()
{
    XPLDeleteOwnedList(SamplePoints);
    // After a conversion these are null and deleting them has no effect; they still hold a colour
    // only if the load never got that far.
    delete StartColor;
    delete EndColor;
}

int CXPLAxialShd::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    // The resources are bound before the colours, because each conversion is given ColorSpaceUnit.
    BindResources(collection->Resource);
    ConvertColor(StartColor, StartValue, ColorSpaceUnit);
    ConvertColor(EndColor, EndValue, ColorSpaceUnit);
    const int rc = NormalizeStops(SamplePoints);
    if (rc != 0)
        return rc;
    return ResolveResources(collection);
}

CXPLRadialShd::~CXPLRadialShd()
{
    XPLDeleteOwnedList(Ellipses);
    XPLDeleteOwnedList(SamplePoints);
}

int CXPLRadialShd::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    BindResources(collection->Resource);
    CXPLParseLog* log = Log();
    // An eccentricity out of range does not fail the load. A value of 1.2 is logged with the
    // unit's ID and becomes 0, which the editor then writes as no attribute.
    if (Eccentricity < 0 || Eccentricity > 1) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLShadingBadEccentricity, ID);
        Eccentricity = 0;
    }
    // A missing list counts as empty, so both cases end in the same refusal.
    const size_t count = Ellipses != nullptr ? Ellipses->size() : 0;
    if (count < 2) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLShadingTooFewData, ID);
        return kXPLShadingTooFewData;
    }
    // Surplus ellipses bring only a warning, and just the first two have their colours converted.
    if (count > 2 && log != nullptr)
        log->AddWarningNumber(kXPLShadingRedundantData, ID);
    for (size_t i = 0; i < 2; ++i) {
        __XPL_SHDELLIPSE* ellipse = (*Ellipses)[i];
        // A null entry is skipped here, but the editor's WriteXML refuses one.
        if (ellipse != nullptr)
            ConvertColor(ellipse->Color, ellipse->Value, ColorSpaceUnit);
    }
    const int rc = NormalizeStops(SamplePoints);
    if (rc != 0)
        return EosSiteCode(rc, kXPLShadingRadialStops);
    return ResolveResources(collection);
}

CXPLTriShd::~CXPLTriShd()
{
    XPLDeleteOwnedList(Points);
}

int CXPLTriShd::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    BindResources(collection->Resource);
    CXPLParseLog* log = Log();
    const size_t count = Points != nullptr ? Points->size() : 0;
    // Fewer than three points stop the load before any colour is converted, which also keeps the
    // loop below within the list.
    if (count < 3) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLShadingTooFewData, ID);
        return 1;
    }
    if (count > 3 && log != nullptr)
        log->AddWarningNumber(kXPLShadingRedundantData, ID);
    for (size_t i = 0; i < 3; ++i) {
        __XPL_SHDPOINT* point = (*Points)[i];
        if (point != nullptr)
            ConvertColor(point->Color, point->Value, ColorSpaceUnit);
    }
    return EosSiteCode(ResolveResources(collection), kXPLShadingTriangleRegister);
}
