/*
 * Converts an SVG shape element into a record of typed path points with fill and stroke, and
 * appends it to the parser's pending drawing. OnTagStart collects the attributes by code, lets
 * ReadGeometry build the points, then settles the paint from the drawing's style rules and the
 * attributes. A shape without geometry, or one outside a drawing, leaves no record. The end tag
 * does nothing, since the record is complete at the start.
 */
#include "epub/xhtml/EKSVGTagAction.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "epub/css/StyleValueReaders.h"
#include "epub/xhtml/E2DBookPageParser.h"
#include "epub/xhtml/EKElementIds.h"
#include "epub/xhtml/KeyOrderings.h"
#include "epub/xhtml/SVGGeometry.h"
#include "foundation/TextForms.h"

namespace {

// Codes of the shape attribute table.
enum : int32_t {
    kShapeAttrStyle = 0,
    kShapeAttrX = 1,
    kShapeAttrY = 2,
    kShapeAttrWidth = 3,
    kShapeAttrHeight = 4,
    kShapeAttrRx = 5,
    kShapeAttrRy = 6,
    kShapeAttrCx = 7,
    kShapeAttrCy = 8,
    kShapeAttrR = 9,
    kShapeAttrX1 = 10,
    kShapeAttrY1 = 11,
    kShapeAttrX2 = 12,
    kShapeAttrY2 = 13,
    kShapeAttrPoints = 14,
    kShapeAttrD = 15,
    kShapeAttrFill = 16,
    kShapeAttrStroke = 17,
    // The size of the value array, not a count of the names above: codes 18 to 23 are stored but
    // not read here.
    kShapeAttrCount = 24,
};

// The shape's attributes by code; a later attribute of a code replaces an
// earlier one.
struct ShapeAttributes {
    std::array<const wchar_t*, kShapeAttrCount> values{};

    // Present means non-null, so an attribute given as an empty string counts.
    bool Has(int32_t code) const { return values[static_cast<size_t>(code)] != nullptr; }
    const wchar_t* Text(int32_t code) const { return values[static_cast<size_t>(code)]; }
    double Number(int32_t code) const { return Has(code) ? ParseDouble(Text(code)) : 0.0; }
};

// The geometry of one shape element; false when it has none.
bool ReadGeometry(int32_t shape, const ShapeAttributes& a, std::vector<EKPathPoint>& points)
{
    switch (shape) {
    case kEKElemRect:
        if (!a.Has(kShapeAttrWidth) || !a.Has(kShapeAttrHeight))
            return false;
        // A corner and a size: x=10, y=20, width=30, height=40 gives (10, 20) then (30, 40). A
        // missing x or y reads as 0.
        points = {{kEKPointRect, a.Number(kShapeAttrX), a.Number(kShapeAttrY)},
                  {kEKPointCurve, a.Number(kShapeAttrWidth), a.Number(kShapeAttrHeight)}};
        return true;
    case kEKElemCircle:
        if (!a.Has(kShapeAttrR))
            return false;
        // A circle is stored as an ellipse whose semi-major axis is r, with eccentricity 0 and no
        // rotation.
        points = {{kEKPointEllipse, a.Number(kShapeAttrCx), a.Number(kShapeAttrCy)},
                  {kEKPointCurve, a.Number(kShapeAttrR), 0.0},
                  {kEKPointCurve, 0.0, 0.0}};
        return true;
    case kEKElemEllipse: {
        if (!a.Has(kShapeAttrRx) || !a.Has(kShapeAttrRy))
            return false;
        const double rx = a.Number(kShapeAttrRx), ry = a.Number(kShapeAttrRy);
        // The stored axis is the larger radius, so a tall ellipse is a wide one turned by 90
        // degrees. With rx=3 and ry=5, major is 5, the eccentricity is sqrt(1 - 9/25) = 0.8 and
        // the rotation is 90.
        const double major = std::max(rx, ry), minor = std::min(rx, ry);
        // No eccentricity without a positive larger radius, nor for a
        // negative radius; such an ellipse has no geometry.
        if (!(major > 0.0) || minor < 0.0)
            return false;
        points = {{kEKPointEllipse, a.Number(kShapeAttrCx), a.Number(kShapeAttrCy)},
                  {kEKPointCurve, major, std::sqrt(1.0 - (minor * minor) / (major * major))},
                  {kEKPointCurve, ry > rx ? 90.0 : 0.0, 0.0}};
        return true;
    }
    case kEKElemLine:
        // No attribute is required: missing coordinates read as 0, so a line has geometry in every
        // case.
        points = {{kEKPointMove, a.Number(kShapeAttrX1), a.Number(kShapeAttrY1)},
                  {kEKPointLine, a.Number(kShapeAttrX2), a.Number(kShapeAttrY2)},
                  {kEKPointClose, 0.0, 0.0}};
        return true;
    case kEKElemPolyline:
    case kEKElemPolygon: {
        const std::vector<EKPointPair> pairs = ReadSVGPoints(a.Text(kShapeAttrPoints));
        if (pairs.empty())
            return false;
        points.clear();
        points.reserve(pairs.size() + 1);
        // The first pair moves and the others draw lines; three pairs give four points with the
        // closing one, hence the extra place reserved.
        for (size_t i = 0; i < pairs.size(); ++i)
            points.push_back({i == 0 ? kEKPointMove : kEKPointLine, pairs[i].x, pairs[i].y});
        points.push_back({kEKPointClose, shape == kEKElemPolygon ? 1.0 : 0.0, 0.0});
        return true;
    }
    case kEKElemPath:
        points = ReadSVGPathData(a.Text(kShapeAttrD));
        return !points.empty();
    default:
        return false;
    }
}

}  // namespace

void CEKSVGTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const
{
    EKSVGGroup* drawing = parser.PendingDrawing();
    if (!drawing)
        return;
    const EKStyleTables& tables = parser.Tables();
    ShapeAttributes shape;
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        int32_t code = -1;
        // The code indexes a fixed array, so it is checked against the array's bounds as well as
        // looked up.
        if (EKStyleTables::Find(tables.shapeAttributes, a[0], &code) && code >= 0 && code < kShapeAttrCount)
            shape.values[static_cast<size_t>(code)] = a[1];
    }
    // "svg:rect" and the other prefixed shapes read as their plain forms.
    int32_t element = ElementId();
    // Prefixed identifiers run from 101 to 107, so 101 becomes 93 (rect) and 107 becomes 99
    // (path).
    if (element > kEKElemPath)
        element -= kEKElemPrefixedShapeOffset;

    auto record = std::make_unique<EKSVGShape>();
    // Left before the paint is resolved; the unfinished record is freed with its unique_ptr.
    if (!ReadGeometry(element, shape, record->points))
        return;
    record->stroke = false;
    record->fill = true;
    record->fillColor = EKColor{kEKColorRGB, 255, 0, 0, 0};
    // The drawing's style rules for the shape and its classes, then its style
    // attribute, beat its fill and stroke attributes.
    static const wchar_t* const kShapeNames[] = {L"rect", L"circle", L"ellipse", L"line",
                                                 L"polyline", L"polygon", L"path"};
    // The names follow the identifiers 93 to 99 in order. The index is in range because
    // ReadGeometry has already refused other elements.
    const EKSVGPaint paint = parser.SvgRules().Resolve(kShapeNames[element - kEKElemRect],
                                                       parser.GetAttribute(attributes, L"class"),
                                                       shape.Text(kShapeAttrStyle));
    // May point into paint's own string, so paint has to outlive the uses of fill; the same holds
    // for stroke below.
    const wchar_t* fill = paint.fill.empty() ? shape.Text(kShapeAttrFill) : paint.fill.c_str();
    if (fill && *fill) {
        EKColor color;
        // A value that is neither a colour nor "none" keeps the black set above.
        if (ParseColor(tables, color, TrimCSS(EKStyleTables::RangeOf(fill))))
            record->fillColor = color;
        else if (VocabularyEqual(fill, L"none"))
            record->fill = false;
    }
    const wchar_t* stroke = paint.stroke.empty() ? shape.Text(kShapeAttrStroke) : paint.stroke.c_str();
    if (stroke && *stroke) {
        EKColor color;
        // The stroke is switched on only by a colour that parses; otherwise the shape stays
        // unstroked.
        if (ParseColor(tables, color, TrimCSS(EKStyleTables::RangeOf(stroke)))) {
            record->strokeColor = color;
            record->stroke = true;
        }
    }
    drawing->shapes.push_back(std::move(record));
}

void CEKSVGTagAction::OnTagEnd(CE2DBookPageParser&) const {}
