/*
 * Turns in-memory shading units into XML and applies edits to them. The base editor supplies what
 * the kinds share: ID remapping, the colour stop list, the map type and the colour elements. Each
 * WriteXML emits all attributes before the first child element, then calls back into the base for
 * the shared parts, and stops at the first nonzero result. A setter changes the shading that the
 * editor points to and then sends the change notice; those that alter radial or triangle geometry
 * refresh the cached boundary in between. The result codes differ by call site, so a returned
 * number shows which step failed.
 */
#include "drux/pages/XPLShadingEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace {

// Eccentricities and angles below this are written as absent.
constexpr double kShadingWriteTolerance = 1e-4;

}  // namespace

// ---- CXPLShadingEditor --------------------------------------------------------------

void* CXPLShadingEditor::QueryInterface(int32_t identifier)
{
    // The casts matter because the result is a void pointer: with several base classes, each
    // interface can sit at a different address within the object. The caller must cast the result
    // back to exactly the interface it asked for.
    switch (identifier) {
    case kXEKIIDShadingEditor:
        return static_cast<IXEKShadingEditor*>(this);
    case kXEKIIDShading:
        return GetShading() != nullptr ? static_cast<IXEKShading*>(GetShading()) : nullptr;
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

// Both IDs are replaced in place by their looked-up values. The method is therefore meant to run
// once per move, since a second call with a table would look up IDs that have already been
// translated.
void CXPLShadingEditor::AttachContext(CXPLDocContext& context)
{
    CXPLShading* shading = GetShading();
    if (context.UnitIDs != nullptr) {
        // Zero stands for no reference, so only positive IDs are looked up.
        if (shading->ColorSpace > 0)
            shading->ColorSpace = context.UnitIDs->Lookup(shading->ColorSpace);
        if (shading->Function > 0)
            shading->Function = context.UnitIDs->Lookup(shading->Function);
    }
    CXPLGraphicUnitEditor::AttachContext(context);
}

// Stops stay in ascending order because the new position is clamped to its neighbours, not because
// the list is sorted. With stops at 0.2 and 0.6, inserting 0.9 at index 1 stores 0.6, and
// inserting 0.1 at index -1 appends a stop that also gets 0.6. A caller who wants an exact
// position must pass the index that fits it.
int CXPLShadingEditor::InsertSamplePoint(const DKColorValue& color, int32_t index, double position)
{
    // The slot is the address of the shading's list pointer, which lets this method create the
    // list on first use. A null slot means the shading offers no place for stops, and the result
    // is 5 with nothing changed.
    std::vector<__XPL_SAMPLEPOINT*>** slot = GetShading()->SamplePointSlot();
    if (slot == nullptr)
        return 5;
    auto point = std::make_unique<__XPL_SAMPLEPOINT>();
    if (*slot == nullptr)
        *slot = new std::vector<__XPL_SAMPLEPOINT*>();
    std::vector<__XPL_SAMPLEPOINT*>& points = **slot;
    const auto count = static_cast<int64_t>(points.size());
    // The count is widened to a signed 64-bit value so that a negative index compares correctly.
    // An index equal to the count is also an append.
    const int64_t at = index < 0 || index > count ? count : index;
    // The neighbours are taken before the insertion: the stop now at the chosen index becomes the
    // one after the new stop. Where a neighbour is missing, the limits are 0 and 1.
    const __XPL_SAMPLEPOINT* before = at > 0 ? points[static_cast<size_t>(at - 1)] : nullptr;
    const __XPL_SAMPLEPOINT* after = at < count ? points[static_cast<size_t>(at)] : nullptr;
    const double low = before != nullptr ? before->Position : 0;
    const double high = after != nullptr ? after->Position : 1;
    // NaN falls to the lower bound.
    point->Position = std::max(low, std::min(position, high));
    DKColorFromValue(color, point->Value);
    // From here the list owns the stop through a raw pointer, and RemoveSamplePoints or the
    // shading's destructor deletes it.
    points.insert(points.begin() + at, point.release());
    NotifyChanged();
    return 0;
}

// The index is ignored when everything is removed. Removing a single stop moves the later ones
// down by one, so a caller deleting several by index should go from the highest to the lowest.
int CXPLShadingEditor::RemoveSamplePoints(bool removeAll, int32_t index)
{
    std::vector<__XPL_SAMPLEPOINT*>** slot = GetShading()->SamplePointSlot();
    if (slot == nullptr)
        return 5;
    std::vector<__XPL_SAMPLEPOINT*>* points = *slot;
    if (removeAll) {
        // With no list there is nothing to change, so the call succeeds without a change notice.
        if (points == nullptr)
            return 0;
        for (__XPL_SAMPLEPOINT* point : *points)
            delete point;
        // Only the entries go; the vector itself stays allocated and in its slot.
        // WriteSamplePoints then loops over an empty list and writes nothing.
        points->clear();
    } else {
        // The negative test comes first, so the cast to an unsigned size only sees valid values. A
        // missing list counts as an index out of range here, unlike in the branch above.
        if (points == nullptr || index < 0 || static_cast<size_t>(index) >= points->size())
            return kXPLShadingEditRemoveIndex;
        // The list holds raw pointers and erase only drops the entry, so the stop has to be
        // deleted first.
        delete (*points)[static_cast<size_t>(index)];
        points->erase(points->begin() + index);
    }
    NotifyChanged();
    return 0;
}

// These are child elements, so a caller must have written all its attributes before this call. XML
// allows no attribute once the content of an element has begun.
int CXPLShadingEditor::WriteCommonElements(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLShading* shading = GetShading();
    if (int rc = CXPLGraphicUnitEditor::WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLShadingWriteCommonElements);
    if (XPLWriteElementWith(writer, L"ColorSpace", [&] { return writer->WriteLong(shading->ColorSpace); }) != 0)
        return kXPLShadingWriteColorSpace;
    // For the subset excluded here, the function reference is left out silently and the result is
    // still 0.
    if (subset != kXPLSubsetA && shading->Function != 0) {
        if (XPLWriteElementWith(writer, L"Function", [&] { return writer->WriteLong(shading->Function); }) != 0)
            return kXPLShadingWriteFunction;
    }
    return 0;
}

// The three codes stand for opening the element, writing its value and closing it, in that order.
// Passing them in lets stops, end colours, ellipses and triangle points share this code while each
// still reports its own failing step.
int CXPLShadingEditor::WriteColorElement(IEosXMLSAXWriter* writer, const wchar_t* name, const __DK_COLOR& color,
                                         const int codes[3])
{
    if (writer->StartElement(name, nullptr) != 0)
        return codes[0];
    CUnicodeString text;
    CXPLColorSpace::ConvertColor(color, text, GetShading()->GetBoundColorSpace());
    if (XPLWriteAttribute(writer, L"Value", text) != 0)
        return codes[1];
    if (writer->EndElement(name, nullptr) != 0)
        return codes[2];
    return 0;
}

// Writes the stops in list order, which InsertSamplePoint keeps ascending. A failure returns at
// once with the current element still open, so after a nonzero result the output is incomplete.
int CXPLShadingEditor::WriteSamplePoints(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    std::vector<__XPL_SAMPLEPOINT*>** slot = GetShading()->SamplePointSlot();
    // A shading without a place for stops and one whose list was never created are both valid, and
    // neither produces output.
    if (slot == nullptr || *slot == nullptr)
        return 0;
    static constexpr int kColorCodes[3] = {kXPLShadingWriteStopColor, kXPLShadingWriteStopValue,
                                           kXPLShadingWriteStopColorEnd};
    for (const __XPL_SAMPLEPOINT* point : **slot) {
        if (point == nullptr)
            return kXPLShadingWriteNullStop;
        if (writer->StartElement(L"SamplePoint", nullptr) != 0)
            return kXPLShadingWriteStopStart;
        char text[64];
        // Infinity and NaN have no usable decimal form, so they are written as 0.
        const double position = std::isfinite(point->Position) ? point->Position : 0;
        // Fixed format rules out exponents, and to_chars ignores the locale, so the decimal
        // separator is a point everywhere. A position of one third becomes 0.33333. The text is
        // not null-terminated, which is why the length is computed and passed along.
        const auto written = std::to_chars(text, text + sizeof text, position, std::chars_format::fixed, 5);
        const auto length = static_cast<int32_t>(written.ptr - text);
        if (XPLWriteAttributeWith(writer, L"Position", [&] { return writer->WriteNarrowText(text, length); }) != 0)
            return kXPLShadingWriteStopPosition;
        if (int rc = WriteColorElement(writer, L"Color", point->Value, kColorCodes); rc != 0)
            return rc;
        if (writer->EndElement(L"SamplePoint", nullptr) != 0)
            return kXPLShadingWriteStopEnd;
    }
    return 0;
}

// Type 1 is Repeat and type 2 is Reflect; for other values even a positive unit is left out. Type
// 2 with unit 2.5 writes both attributes, and a failure on the unit returns codes[3]. Type 1 with
// unit 0 writes MapType alone.
int CXPLShadingEditor::WriteMapType(IEosXMLSAXWriter* writer, int32_t mapType, double mapUnit, const int codes[4])
{
    // codes: Repeat, its unit, Reflect, its unit.
    if (mapType != 1 && mapType != 2)
        return 0;
    const bool repeat = mapType == 1;
    if (XPLWriteAttribute(writer, L"MapType", CUnicodeString(repeat ? L"Repeat" : L"Reflect")) != 0)
        return codes[repeat ? 0 : 2];
    if (mapUnit > 0 && XPLWriteDoubleAttribute(writer, L"MapUnit", mapUnit) != 0)
        return codes[repeat ? 1 : 3];
    return 0;
}

// ---- CXPLAxialShdEditor -------------------------------------------------------------

void* CXPLAxialShdEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDAxialShdEditor:
        return static_cast<IXEKAxialShdEditor*>(this);
    case kXEKIIDAxialShd:
        return GetAxial() != nullptr ? static_cast<IXEKAxialShd*>(GetAxial()) : nullptr;
    default:
        return CXPLShadingEditor::QueryInterface(identifier);
    }
}

// The order of steps is fixed by XML: everything up to the end point is an attribute, and
// WriteCommonElements starts the child elements. A new attribute must go before that call.
int CXPLAxialShdEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLAxialShd* axial = GetAxial();
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLAxialWriteCommon);
    static constexpr int kMapCodes[4] = {kXPLAxialWriteRepeat, kXPLAxialWriteRepeatUnit, kXPLAxialWriteReflect,
                                         kXPLAxialWriteReflectUnit};
    if (int rc = WriteMapType(writer, static_cast<int32_t>(axial->MapType), axial->MapUnit, kMapCodes); rc != 0)
        return rc;
    const auto extend = static_cast<int32_t>(axial->Extend);
    // Values outside 1 to 3 leave the attribute out and are not an error.
    if (extend >= 1 && extend <= 3 && XPLWriteIntAttribute(writer, L"Extend", extend) != 0)
        return kXPLAxialWriteExtend;
    if (XPLWriteAttributeWith(writer, L"StartPoint", [&] { return writer->WritePos(&axial->StartPoint); }) != 0)
        return kXPLAxialWriteStartPoint;
    if (XPLWriteAttributeWith(writer, L"EndPoint", [&] { return writer->WritePos(&axial->EndPoint); }) != 0)
        return kXPLAxialWriteEndPoint;
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLAxialWriteElements);
    static constexpr int kStartCodes[3] = {kXPLAxialWriteStartColor, kXPLAxialWriteStartValue,
                                           kXPLAxialWriteStartEnd};
    static constexpr int kEndCodes[3] = {kXPLAxialWriteEndColor, kXPLAxialWriteEndValue, kXPLAxialWriteEndEnd};
    if (int rc = WriteColorElement(writer, L"StartColor", axial->StartValue, kStartCodes); rc != 0)
        return rc;
    if (int rc = WriteColorElement(writer, L"EndColor", axial->EndValue, kEndCodes); rc != 0)
        return rc;
    // For an older target version the stops are dropped without an error: version 258 yields only
    // the start and end colours, 259 adds the stops.
    if (version >= kXPLShadingStopsVersion && axial->SamplePoints != nullptr) {
        if (int rc = WriteSamplePoints(writer); rc != 0)
            return EosSiteCode(rc, kXPLAxialWriteStops);
    }
    return 0;
}

int CXPLAxialShdEditor::SetMapType(int32_t mapType)
{
    GetAxial()->SetMapType(mapType);
    NotifyChanged();
    return 0;
}

// The unit is stored unchecked; WriteMapType later leaves it out unless it is positive.
int CXPLAxialShdEditor::SetMapUnit(double mapUnit)
{
    GetAxial()->MapUnit = mapUnit;
    NotifyChanged();
    return 0;
}

int CXPLAxialShdEditor::SetExtend(int32_t extend)
{
    GetAxial()->SetExtend(extend);
    NotifyChanged();
    return 0;
}

int CXPLAxialShdEditor::SetStartPoint(const __DK_POS& point)
{
    GetAxial()->StartPoint = point;
    NotifyChanged();
    return 0;
}

int CXPLAxialShdEditor::SetEndPoint(const __DK_POS& point)
{
    GetAxial()->EndPoint = point;
    NotifyChanged();
    return 0;
}

// The colour goes straight into StartValue, the converted form that WriteXML reads, and not into
// StartColor, which only holds a colour as parsed until CompleteLoad converts it.
int CXPLAxialShdEditor::SetStartColor(const DKColorValue& color)
{
    DKColorFromValue(color, GetAxial()->StartValue);
    NotifyChanged();
    return 0;
}

int CXPLAxialShdEditor::SetEndColor(const DKColorValue& color)
{
    DKColorFromValue(color, GetAxial()->EndValue);
    NotifyChanged();
    return 0;
}

// ---- CXPLRadialShdEditor ------------------------------------------------------------

void* CXPLRadialShdEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRadialShdEditor:
        return static_cast<IXEKRadialShdEditor*>(this);
    case kXEKIIDRadialShd:
        return GetRadial() != nullptr ? static_cast<IXEKRadialShd*>(GetRadial()) : nullptr;
    default:
        return CXPLShadingEditor::QueryInterface(identifier);
    }
}

// Follows the same attribute-then-element order as the axial writer, but the two end colours sit
// inside the ellipses.
int CXPLRadialShdEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLRadialShd* radial = GetRadial();
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRadialWriteCommon);
    static constexpr int kMapCodes[4] = {kXPLRadialWriteRepeat, kXPLRadialWriteRepeatUnit, kXPLRadialWriteReflect,
                                         kXPLRadialWriteReflectUnit};
    if (int rc = WriteMapType(writer, static_cast<int32_t>(radial->MapType), radial->MapUnit, kMapCodes); rc != 0)
        return rc;
    // Any value above 0 is written, however small; zero and values outside the range are expressed
    // by a missing attribute.
    if (radial->Eccentricity > 0 && radial->Eccentricity <= 1 &&
        XPLWriteDoubleAttribute(writer, L"Eccentricity", radial->Eccentricity) != 0)
        return kXPLRadialWriteEccentricity;
    // The absolute value keeps negative angles: -30 is written, while -0.00005 is treated as no
    // rotation.
    if (std::fabs(radial->Angle) >= kShadingWriteTolerance &&
        XPLWriteDoubleAttribute(writer, L"Angle", radial->Angle) != 0)
        return kXPLRadialWriteAngle;
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRadialWriteElements);
    // The check comes after the common elements, so when it fails part of the content has already
    // been written.
    if (radial->Ellipses == nullptr || radial->Ellipses->size() != 2)
        return kXPLRadialWriteEllipseCount;
    static constexpr int kColorCodes[3] = {kXPLRadialWriteColor, kXPLRadialWriteValue, kXPLRadialWriteColorEnd};
    for (const __XPL_SHDELLIPSE* ellipse : *radial->Ellipses) {
        if (ellipse == nullptr)
            return kXPLRadialWriteEllipseCount;
        if (writer->StartElement(L"Ellipse", nullptr) != 0)
            return kXPLRadialWriteEllipseStart;
        if (XPLWriteAttributeWith(writer, L"Center", [&] { return writer->WritePos(&ellipse->Center); }) != 0)
            return kXPLRadialWriteCenter;
        if (XPLWriteDoubleAttribute(writer, L"Radius", ellipse->Radius) != 0)
            return kXPLRadialWriteRadius;
        // Only true is written; a missing attribute stands for false. The radius above, by
        // contrast, is written even when it is 0.
        if (ellipse->Extend && XPLWriteAttributeWith(writer, L"Extend", [&] { return writer->WriteBool(true); }) != 0)
            return kXPLRadialWriteExtend;
        if (int rc = WriteColorElement(writer, L"Color", ellipse->Value, kColorCodes); rc != 0)
            return rc;
        if (writer->EndElement(L"Ellipse", nullptr) != 0)
            return kXPLRadialWriteEllipseEnd;
    }
    if (version >= kXPLShadingStopsVersion && radial->SamplePoints != nullptr) {
        if (int rc = WriteSamplePoints(writer); rc != 0)
            return EosSiteCode(rc, kXPLRadialWriteStops);
    }
    return 0;
}

// The box is recomputed first, so it is already current when the notice goes out. Setters that
// change the shape of the ellipses must end here and not with the bare notice.
int CXPLRadialShdEditor::BoundsChanged()
{
    UpdateCachedBoundary();
    NotifyChanged();
    return 0;
}

int CXPLRadialShdEditor::SetMapType(int32_t mapType)
{
    GetRadial()->SetMapType(mapType);
    NotifyChanged();
    return 0;
}

int CXPLRadialShdEditor::SetMapUnit(double mapUnit)
{
    GetRadial()->MapUnit = mapUnit;
    NotifyChanged();
    return 0;
}

int CXPLRadialShdEditor::SetEccentricity(double eccentricity)
{
    GetRadial()->Eccentricity = eccentricity;
    return BoundsChanged();
}

int CXPLRadialShdEditor::SetAngle(double degrees)
{
    GetRadial()->Angle = degrees;
    return BoundsChanged();
}

// The ellipse is fetched through the shading by index; if none is returned, the call fails with
// its own code and sends no notice.
int CXPLRadialShdEditor::SetEllipseCenter(uint32_t index, double x, double y)
{
    __XPL_SHDELLIPSE* ellipse = GetRadial()->EnsureEllipse(index);
    if (ellipse == nullptr)
        return kXPLRadialEditCenter;
    ellipse->Center = __DK_POS{x, y};
    return BoundsChanged();
}

int CXPLRadialShdEditor::SetEllipseRadius(uint32_t index, double radius)
{
    __XPL_SHDELLIPSE* ellipse = GetRadial()->EnsureEllipse(index);
    if (ellipse == nullptr)
        return kXPLRadialEditRadius;
    ellipse->Radius = radius;
    return BoundsChanged();
}

// This flag and the colour below leave the cached box alone, so the plain notice is enough.
int CXPLRadialShdEditor::SetEllipseExtend(uint32_t index, bool extend)
{
    __XPL_SHDELLIPSE* ellipse = GetRadial()->EnsureEllipse(index);
    if (ellipse == nullptr)
        return kXPLRadialEditExtend;
    ellipse->Extend = extend;
    NotifyChanged();
    return 0;
}

int CXPLRadialShdEditor::SetEllipseColor(uint32_t index, const DKColorValue& color)
{
    __XPL_SHDELLIPSE* ellipse = GetRadial()->EnsureEllipse(index);
    if (ellipse == nullptr)
        return kXPLRadialEditColor;
    DKColorFromValue(color, ellipse->Value);
    NotifyChanged();
    return 0;
}

// ---- CXPLTriShdEditor ---------------------------------------------------------------

void* CXPLTriShdEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTriShdEditor:
        return static_cast<IXEKTriShdEditor*>(this);
    case kXEKIIDTriShd:
        return GetTriangle() != nullptr ? static_cast<IXEKTriShd*>(GetTriangle()) : nullptr;
    default:
        return CXPLShadingEditor::QueryInterface(identifier);
    }
}

// The points are written in list order. This kind writes no map type and no stops, so the version
// is only handed on to the shared writers.
int CXPLTriShdEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLTriShd* triangle = GetTriangle();
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLTriWriteCommon);
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLTriWriteElements);
    if (triangle->Points == nullptr || triangle->Points->size() != 3)
        return kXPLTriWritePointCount;
    static constexpr int kColorCodes[3] = {kXPLTriWriteColor, kXPLTriWriteValue, kXPLTriWriteColorEnd};
    for (const __XPL_SHDPOINT* point : *triangle->Points) {
        if (point == nullptr)
            return kXPLTriWriteNullPoint;
        if (writer->StartElement(L"Point", nullptr) != 0)
            return kXPLTriWritePointStart;
        if (XPLWriteAttributeWith(writer, L"Pos", [&] { return writer->WritePos(&point->Pos); }) != 0)
            return kXPLTriWritePos;
        if (int rc = WriteColorElement(writer, L"Color", point->Value, kColorCodes); rc != 0)
            return rc;
        if (writer->EndElement(L"Point", nullptr) != 0)
            return kXPLTriWritePointEnd;
    }
    return 0;
}

int CXPLTriShdEditor::SetVertexPosition(uint32_t index, double x, double y)
{
    // The index is unsigned, so this one test covers the whole valid range of 0 to 2.
    if (index > 2)
        return kXPLTriEditPosition;
    GetTriangle()->SetVertexPosition(index, __DK_POS{x, y});
    UpdateCachedBoundary();
    NotifyChanged();
    return 0;
}

int CXPLTriShdEditor::SetVertexColor(uint32_t index, const DKColorValue& color)
{
    if (index > 2)
        return kXPLTriEditColor;
    // The colour is converted into a local first, because the shading's setter takes the converted
    // form.
    __DK_COLOR value;
    DKColorFromValue(color, value);
    GetTriangle()->SetVertexColor(index, value);
    NotifyChanged();
    return 0;
}
