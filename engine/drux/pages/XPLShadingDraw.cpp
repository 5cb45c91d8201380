// The shading units' drawing, boxes, kit faces and the accessors that
// actions and animations use.
#include "drux/core/XEKIdentifiers.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLShadingEditor.h"
#include "drux/pages/XPLTriShd.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Distances and scales closer than this count as equal.
constexpr double kShadingDrawTolerance = 1e-4;

bool ShadingIsRepeated(int32_t mapType)
{
    return mapType == CPKShadingParams::kMapRepeat || mapType == CPKShadingParams::kMapReflect;
}

// The map unit of the record: scaled as the reference distance is, and for
// Repeat and Reflect never a period below one device pixel, so that the
// number of periods stays bounded by the distance in pixels.
double ShadingDeviceMapUnit(int32_t mapType, double mapUnit, double before, double after)
{
    // Written as a negated comparison so that a NaN unit is returned unchanged as well, along with
    // units too close to 0 to be a period.
    if (!ShadingIsRepeated(mapType) || !(std::fabs(mapUnit) >= kShadingDrawTolerance))
        return mapUnit;
    double unit = mapUnit;
    // A unit of 10 over a distance of 100 that maps to 50 pixels becomes 5. With coinciding
    // reference points there is no ratio, and the unit keeps its value.
    if (before > 0)
        unit = mapUnit * (after / before);
    // A unit of 2 over a distance of 100 that maps to 20 pixels would be 0.4 and is raised to 1. A
    // negative unit is not touched.
    if (unit > 0 && unit < 1)
        unit = 1;
    return unit;
}

// Built once on first use and kept for the life of the program, so accessors may return it by
// reference when a unit lacks the colour asked for.
const __DK_COLOR& ShadingBlack()
{
    static const __DK_COLOR black = [] {
        __DK_COLOR color;
        DKColorSetRGB(0, 0, 0, color, 8);
        return color;
    }();
    return black;
}

}  // namespace

// ---- Axial --------------------------------------------------------------------------

CXPLEditorObject* CXPLAxialShd::GetEditor()
{
    return EnsureEditor<CXPLAxialShdEditor>(this);
}

void* CXPLAxialShd::QueryInterface(int32_t identifier)
{
    // The axial identifiers are answered first and the rest goes up to the shading base, which
    // knows the general shading and graphic unit faces.
    switch (identifier) {
    case kXEKIIDAxialShd:
        return static_cast<IXEKAxialShd*>(this);
    case kXEKIIDAxialShdEditor:
        return dynamic_cast<IXEKAxialShdEditor*>(GetEditor());
    default:
        return CXPLShading::QueryInterface(identifier);
    }
}

void CXPLAxialShd::GetStartColorARGB(DKColorARGB* color)
{
    if (color != nullptr)
        DKColorGetARGB(StartValue, *color);
}

void CXPLAxialShd::GetStartColorValue(DKColorValue* color)
{
    if (color != nullptr)
        DKColorToValue(StartValue, *color);
}

void CXPLAxialShd::GetEndColorARGB(DKColorARGB* color)
{
    if (color != nullptr)
        DKColorGetARGB(EndValue, *color);
}

void CXPLAxialShd::GetEndColorValue(DKColorValue* color)
{
    if (color != nullptr)
        DKColorToValue(EndValue, *color);
}

void CXPLAxialShd::SetMapType(int32_t mapType)
{
    // A value outside 0 to 2 selects 0 instead of being refused, so the field holds only values in
    // that range.
    MapType = DK_SHADINGMAP_TYPE(mapType >= 0 && mapType <= 2 ? mapType : 0);
}

void CXPLAxialShd::SetExtend(int32_t extend)
{
    // The same fallback as for the map type, with 0 to 3 as the valid range.
    Extend = DK_SHADINGEXTEND_TYPE(extend >= 0 && extend <= 3 ? extend : 0);
}

void CXPLAxialShd::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    if (output == nullptr || Invisible)
        return;
    CPKShadingParams params{};
    CPKColorSampler sampler{};
    params.sampler = BuildSampler(sampler);
    params.mapType = static_cast<int32_t>(MapType);
    params.extend = static_cast<int32_t>(Extend);
    // Copies are transformed, so the unit keeps its own coordinates and can be drawn again with
    // another matrix.
    __DK_POS start = StartPoint, end = EndPoint;
    TransformDKPos(ctm, start);
    TransformDKPos(ctm, end);
    params.startX = start.x;
    params.startY = start.y;
    params.endX = end.x;
    params.endY = end.y;
    // The distance between the two points before and after the transformation gives the scale
    // along the axis, which is the direction in which the map unit is measured.
    params.mapUnit = ShadingDeviceMapUnit(params.mapType, MapUnit,
                                          std::hypot(EndPoint.x - StartPoint.x, EndPoint.y - StartPoint.y),
                                          std::hypot(end.x - start.x, end.y - start.y));
    // The record holds only a raw pointer into this vector, so the vector has to live until the
    // fill call returns.
    const std::vector<CPKColorStop> stops = BuildStops(StartValue, EndValue);
    params.stops = stops.data();
    params.stopCount = static_cast<int32_t>(stops.size());
    output->FillAxialShading(&params);
}

// ---- Radial -------------------------------------------------------------------------

CXPLEditorObject* CXPLRadialShd::GetEditor()
{
    return EnsureEditor<CXPLRadialShdEditor>(this);
}

void* CXPLRadialShd::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRadialShd:
        return static_cast<IXEKRadialShd*>(this);
    case kXEKIIDRadialShdEditor:
        return dynamic_cast<IXEKRadialShdEditor*>(GetEditor());
    default:
        return CXPLShading::QueryInterface(identifier);
    }
}

// Any index above 0 reads the end ellipse, so the getters treat 7 like 1. The setters test the
// index first and ignore anything above 1.
__XPL_SHDELLIPSE* CXPLRadialShd::EllipseAt(uint32_t index) const
{
    const size_t at = index == 0 ? 0 : 1;
    if (Ellipses == nullptr || at >= Ellipses->size())
        return nullptr;
    return (*Ellipses)[at];
}

// Makes the ellipse on demand, and every missing one before it: asking for index 1 on an empty
// unit creates both, each with a black colour. Indexes above 1 give null and create nothing.
__XPL_SHDELLIPSE* CXPLRadialShd::EnsureEllipse(uint32_t index)
{
    if (index > 1)
        return nullptr;
    if (Ellipses == nullptr)
        Ellipses = new std::vector<__XPL_SHDELLIPSE*>();
    while (Ellipses->size() <= index) {
        auto* ellipse = new __XPL_SHDELLIPSE();
        DKColorAssign(ellipse->Value, ShadingBlack());
        Ellipses->push_back(ellipse);
    }
    // The reference is taken after the list has grown, as push_back may move the elements. Through
    // it, an entry that exists but is null is filled in place.
    __XPL_SHDELLIPSE*& ellipse = (*Ellipses)[index];
    if (ellipse == nullptr) {
        ellipse = new __XPL_SHDELLIPSE();
        DKColorAssign(ellipse->Value, ShadingBlack());
    }
    return ellipse;
}

uint32_t CXPLRadialShd::CountEllipses() const
{
    // Capped at two, the number that drawing and the box use, even when the list holds more.
    return Ellipses != nullptr ? static_cast<uint32_t>(std::min<size_t>(Ellipses->size(), 2)) : 0;
}

void CXPLRadialShd::SetEllipseRadius(uint32_t index, double radius)
{
    // Changes an existing ellipse only; unlike the triangle's vertex setters, it does not create a
    // missing one.
    if (__XPL_SHDELLIPSE* ellipse = index <= 1 ? EllipseAt(index) : nullptr)
        ellipse->Radius = radius;
}

void CXPLRadialShd::SetEllipseCenter(uint32_t index, __DK_POS center)
{
    if (__XPL_SHDELLIPSE* ellipse = index <= 1 ? EllipseAt(index) : nullptr)
        ellipse->Center = center;
}

void CXPLRadialShd::SetEllipseExtend(uint32_t index, bool extend)
{
    if (__XPL_SHDELLIPSE* ellipse = index <= 1 ? EllipseAt(index) : nullptr)
        ellipse->Extend = extend;
}

const __DK_COLOR& CXPLRadialShd::GetEllipseColorRef(uint32_t index) const
{
    static const __DK_COLOR kMissingEllipseColor = [] {
        __DK_COLOR black;
        DKColorSetARGB(255, 0, 0, 0, black, 8);
        return black;
    }();
    const __XPL_SHDELLIPSE* ellipse = EllipseAt(index);
    return ellipse != nullptr ? ellipse->Value : kMissingEllipseColor;
}

void CXPLRadialShd::SetEllipseColor(uint32_t index, const __DK_COLOR& color)
{
    if (__XPL_SHDELLIPSE* ellipse = index <= 1 ? EllipseAt(index) : nullptr)
        ellipse->Value = color;
}

__DK_POS CXPLRadialShd::GetEllipseCenter(uint32_t index)
{
    const __XPL_SHDELLIPSE* ellipse = EllipseAt(index);
    return ellipse != nullptr ? ellipse->Center : __DK_POS{0, 0};
}

double CXPLRadialShd::GetEllipseRadius(uint32_t index)
{
    const __XPL_SHDELLIPSE* ellipse = EllipseAt(index);
    return ellipse != nullptr ? ellipse->Radius : 0;
}

int32_t CXPLRadialShd::GetEllipseExtend(uint32_t index)
{
    const __XPL_SHDELLIPSE* ellipse = EllipseAt(index);
    return ellipse != nullptr && ellipse->Extend ? 1 : 0;
}

void CXPLRadialShd::GetEllipseColorARGB(uint32_t index, DKColorARGB* color)
{
    const __XPL_SHDELLIPSE* ellipse = EllipseAt(index);
    // A missing ellipse still writes a colour, black, so the caller's record is filled whenever it
    // is given.
    if (color != nullptr)
        DKColorGetARGB(ellipse != nullptr ? ellipse->Value : ShadingBlack(), *color);
}

void CXPLRadialShd::GetEllipseColorValue(uint32_t index, DKColorValue* color)
{
    const __XPL_SHDELLIPSE* ellipse = EllipseAt(index);
    if (color != nullptr)
        DKColorToValue(ellipse != nullptr ? ellipse->Value : ShadingBlack(), *color);
}

void CXPLRadialShd::SetMapType(int32_t mapType)
{
    MapType = DK_SHADINGMAP_TYPE(mapType >= 0 && mapType <= 2 ? mapType : 0);
}

// Answers true in every case, with a box of zeros when either ellipse is missing. The box is in
// the unit's own coordinates.
bool CXPLRadialShd::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return true;
    // The size test covers both entries, so the end ellipse is read only when the list is known to
    // hold it.
    const __XPL_SHDELLIPSE* start = Ellipses != nullptr && Ellipses->size() >= 2 ? (*Ellipses)[0] : nullptr;
    const __XPL_SHDELLIPSE* end = start != nullptr ? (*Ellipses)[1] : nullptr;
    if (start == nullptr || end == nullptr) {
        *box = __DK_BOX{0, 0, 0, 0};
        return true;
    }
    // The square around a circle: centre (10, 10) with radius 5 gives 5, 5, 15, 15. Joined with
    // that of centre (30, 10) and radius 10, the box is 5, 0, 40, 20.
    auto square = [](const __XPL_SHDELLIPSE* e) {
        return __DK_BOX{e->Center.x - e->Radius, e->Center.y - e->Radius, e->Center.x + e->Radius,
                        e->Center.y + e->Radius};
    };
    *box = UnionDKBox(square(start), square(end));
    return true;
}

void CXPLRadialShd::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    if (output == nullptr || Invisible || Ellipses == nullptr || Ellipses->size() < 2)
        return;
    const __XPL_SHDELLIPSE* first = (*Ellipses)[0];
    const __XPL_SHDELLIPSE* last = (*Ellipses)[1];
    if (first == nullptr || last == nullptr)
        return;
    double scaleX = 0, rotation = 0, skew = 0, scaleY = 0;
    // The translation is not asked for, since the centres are taken through the whole matrix
    // below. The parts that are needed feed the uniformity test, the radii and the angle.
    DecomposeDKMatrix(ctm, &scaleX, &rotation, &skew, &scaleY, nullptr, nullptr);
    // Circles stay circles only under a uniform scale without shear.
    if (std::fabs(skew) >= kShadingDrawTolerance || std::fabs(scaleX - scaleY) > kShadingDrawTolerance)
        return;
    CPKShadingParams params{};
    CPKColorSampler sampler{};
    params.sampler = BuildSampler(sampler);
    __DK_POS start = first->Center, end = last->Center;
    TransformDKPos(ctm, start);
    TransformDKPos(ctm, end);
    params.startX = start.x;
    params.startY = start.y;
    params.endX = end.x;
    params.endY = end.y;
    params.mapType = static_cast<int32_t>(MapType);
    // Concentric circles have a distance of 0, so their map unit is not scaled; for the repeating
    // types the minimum of one pixel still applies.
    params.mapUnit = ShadingDeviceMapUnit(
        params.mapType, MapUnit, std::hypot(last->Center.x - first->Center.x, last->Center.y - first->Center.y),
        std::hypot(end.x - start.x, end.y - start.y));
    // The two flags of the ellipses are joined into one bit set, whereas the axial shading stores
    // its extend value ready made.
    params.extend = (first->Extend ? CPKShadingParams::kExtendStart : 0) |
                    (last->Extend ? CPKShadingParams::kExtendEnd : 0);
    params.eccentricity = Eccentricity;
    // The matrix gives its rotation in radians and the record's angle is in degrees, so a quarter
    // turn adds 90.
    params.angle = Angle + rotation * 180 / std::numbers::pi;
    // One factor serves both radii, because the test above let only matrices through whose two
    // scales agree within the tolerance.
    params.startRadius = first->Radius * scaleX;
    params.endRadius = last->Radius * scaleX;
    const std::vector<CPKColorStop> stops = BuildStops(first->Value, last->Value);
    params.stops = stops.data();
    params.stopCount = static_cast<int32_t>(stops.size());
    output->FillRadialShading(&params);
}

// ---- Triangle -----------------------------------------------------------------------

CXPLEditorObject* CXPLTriShd::GetEditor()
{
    return EnsureEditor<CXPLTriShdEditor>(this);
}

void* CXPLTriShd::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTriShd:
        return static_cast<IXEKTriShd*>(this);
    case kXEKIIDTriShdEditor:
        return dynamic_cast<IXEKTriShdEditor*>(GetEditor());
    default:
        return CXPLShading::QueryInterface(identifier);
    }
}

// Indexes above 2 give null even when the list is longer, as a triangle uses only its first three
// points.
__XPL_SHDPOINT* CXPLTriShd::PointAt(uint32_t index) const
{
    if (Points == nullptr || index >= Points->size() || index > 2)
        return nullptr;
    return (*Points)[index];
}

// Fills the list up to the index with black points at their default position, so setting vertex 2
// first also creates 0 and 1. The unit can be drawn once vertex 2 exists, whether or not the
// others were set.
__XPL_SHDPOINT* CXPLTriShd::EnsurePoint(uint32_t index)
{
    if (index > 2)
        return nullptr;
    if (Points == nullptr)
        Points = new std::vector<__XPL_SHDPOINT*>();
    while (Points->size() <= index) {
        auto* point = new __XPL_SHDPOINT();
        DKColorAssign(point->Value, ShadingBlack());
        Points->push_back(point);
    }
    // Taken after the loop, since growing the list may move its elements.
    __XPL_SHDPOINT*& point = (*Points)[index];
    if (point == nullptr) {
        point = new __XPL_SHDPOINT();
        DKColorAssign(point->Value, ShadingBlack());
    }
    return point;
}

__DK_POS CXPLTriShd::GetVertexPosition(uint32_t index)
{
    // Indexes above 2 are read as the last vertex. The colour getters that fill a record leave it
    // untouched for such an index instead.
    const __XPL_SHDPOINT* point = PointAt(std::min<uint32_t>(index, 2));
    return point != nullptr ? point->Pos : __DK_POS{0, 0};
}

void CXPLTriShd::GetVertexColorARGB(uint32_t index, DKColorARGB* color)
{
    if (index > 2 || color == nullptr)
        return;
    DKColorGetARGB(GetVertexColor(index), *color);
}

void CXPLTriShd::GetVertexColorValue(uint32_t index, DKColorValue* color)
{
    if (index > 2 || color == nullptr)
        return;
    DKColorToValue(GetVertexColor(index), *color);
}

// The reference points into the vertex itself, so it shows later changes of that colour and is
// valid only as long as the point exists; a missing vertex gives the shared black.
const __DK_COLOR& CXPLTriShd::GetVertexColor(uint32_t index)
{
    const __XPL_SHDPOINT* point = PointAt(std::min<uint32_t>(index, 2));
    return point != nullptr ? point->Value : ShadingBlack();
}

void CXPLTriShd::SetVertexPosition(uint32_t index, const __DK_POS& position)
{
    // EnsurePoint gives null only for an index above 2, so a missing vertex is created here rather
    // than ignored.
    if (__XPL_SHDPOINT* point = EnsurePoint(index))
        point->Pos = position;
}

void CXPLTriShd::SetVertexColor(uint32_t index, const __DK_COLOR& color)
{
    if (__XPL_SHDPOINT* point = EnsurePoint(index))
        DKColorAssign(point->Value, color);
}

bool CXPLTriShd::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return true;
    *box = __DK_BOX{0, 0, 0, 0};
    if (Points == nullptr || Points->size() < 3)
        return true;
    // The box starts from the first point found and not from the zeros set above, which would pull
    // the origin into it. Points (10, 10), (30, 10) and (20, 40) give 10, 10, 30, 40.
    bool first = true;
    for (size_t i = 0; i < 3; ++i) {
        const __XPL_SHDPOINT* point = (*Points)[i];
        // Null points are passed over here, while Draw gives up on the first one.
        if (point == nullptr)
            continue;
        if (first) {
            *box = __DK_BOX{point->Pos.x, point->Pos.y, point->Pos.x, point->Pos.y};
            first = false;
            continue;
        }
        box->x0 = std::min(box->x0, point->Pos.x);
        box->y0 = std::min(box->y0, point->Pos.y);
        box->x1 = std::max(box->x1, point->Pos.x);
        box->y1 = std::max(box->y1, point->Pos.y);
    }
    return true;
}

// Uses neither stops nor sampler: the three vertex colours, with the unit's alpha applied, are all
// the colour the record carries.
void CXPLTriShd::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    if (output == nullptr || Invisible || Points == nullptr || Points->size() < 3)
        return;
    CPKShadingTriangle triangle{};
    for (size_t i = 0; i < 3; ++i) {
        const __XPL_SHDPOINT* point = (*Points)[i];
        // Returning from inside the loop is enough, because nothing reaches the output before all
        // three vertices are filled.
        if (point == nullptr)
            return;
        // A copy, so that the stored vertex stays in the unit's coordinates.
        __DK_POS position = point->Pos;
        TransformDKPos(ctm, position);
        triangle.vertices[i] = {position.x, position.y, XPLShadingApplyAlpha(point->Value.argb, Alpha)};
    }
    output->FillTriangleShading(&triangle);
}
