/*
 * Turns a path's flat command bytes and coordinate array into written XML, and wraps each edit of
 * that path with its notifications. PathEditCommands is the shared first step of both output
 * forms: it splits the arrays into commands with operands and expands shapes the target version
 * lacks. From there the commands either become one text, or each becomes a short-lived segment
 * record whose own editor writes the element content. Edits go to the path first and then through
 * FinishEdit, which reads the UpdateOpen flag shared with BeginUpdate and EndUpdate. Failures
 * travel upward as codes that tell which call site failed.
 */
#include "drux/pages/XPLPathEditor.h"

#include "drux/core/XPLDocContext.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLWriter.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The first version that writes a path as abbreviated text.
constexpr int32_t kPathEditAbbreviatedVersion = 257;
// The version whose arcs are written only for the full subset.
constexpr int32_t kPathEditArcRuleVersion = 256;
// The control distance of a cubic quarter ellipse, as a share of its radius.
constexpr double kPathEditKappa = 0.5522847498307936;

// Indexed directly by segment code, so the order must follow the kXPLSegment values: code 1 gives
// S, 5 gives B, 9 gives E. The leading blank fills index 0, which no segment kind uses. A new kind
// needs its letter at its own index.
const wchar_t kPathEditLetters[] = L" SMLQBACRE";

// One operand as the abbreviated text writes it: three decimals at most,
// the sign kept when a negative value rounds to zero.
std::wstring PathEditNumber(double value)
{
    wchar_t buffer[64] = {};
    FormatDoubleW(buffer, 64, 3, value);
    std::wstring text(buffer);
    // A value such as -0.0001 can come out as "0" after rounding, and this puts the sign back to
    // give "-0". A true negative zero fails the value != 0 test and stays as formatted.
    if (std::signbit(value) && value != 0 && !text.empty() && text[0] != L'-')
        text.insert(text.begin(), L'-');
    return text;
}

// A command the writer emits: its code and operands.
struct PathEditCommand {
    // One of the kXPLSegment codes. It fixes how many operands are expected and their order, and
    // the consumers index Operands by it without checking the size.
    int32_t Code = 0;
    std::vector<double> Operands;
};

// A point of an ellipse's local frame (x along its major axis) placed at
// its centre and turned by its angle.
__DK_POS PathEditEllipsePoint(const double* v, double x, double y)
{
    // The operands v are those of an ellipse command: centre x, centre y, radius, eccentricity,
    // angle in degrees. Taking the remainder by 360 first keeps the argument of the sine and
    // cosine small without changing the direction.
    const double phi = std::fmod(v[4], 360.0) * std::numbers::pi / 180.0;
    // Rotation first, then the shift to the centre. With centre (100, 50) and angle 90, the local
    // point (10, 0) turns to (0, 10) and lands on (100, 60).
    return {v[0] + x * std::cos(phi) - y * std::sin(phi), v[1] + x * std::sin(phi) + y * std::cos(phi)};
}

// The commands of the path as the writer of the version emits them: below
// 257 a rectangle becomes a start, three lines and a close, and an ellipse a
// start, four cubic curves and a close; a path whose first command starts
// no figure gets a start at (0, 0) first.
std::vector<PathEditCommand> PathEditCommands(const CXPLPath& path, int32_t version)
{
    std::vector<PathEditCommand> commands;
    // Index of the next unread number in Coordinates. The command bytes carry no offsets, so the
    // position is known only by adding up the operand counts of the commands before.
    size_t at = 0;
    for (uint8_t code : path.Commands) {
        const int32_t count = XPLPathOperandCount(code);
        // When the numbers left are fewer than the command needs, the walk stops and keeps what
        // was gathered so far. Skipping just this command would not help, since the operands of
        // later commands could no longer be located.
        if (at + static_cast<size_t>(count) > path.Coordinates.size())
            break;
        const double* v = path.Coordinates.data() + at;
        at += static_cast<size_t>(count);
        // Tested only while nothing has been emitted, so at most one start is inserted, and always
        // at the front. A path holding just a line to (10, 0) becomes a start at (0, 0) and then
        // that line. Rectangles and ellipses are exempt because they open their own figure in
        // either form.
        if (commands.empty() && code != kXPLSegmentStart && code != kXPLSegmentRect && code != kXPLSegmentEllipse)
            commands.push_back({kXPLSegmentStart, {0, 0}});
        // From version 257 on every command passes through unchanged; below it, only rectangles
        // and ellipses go on to the expansion. The operands are copied, so the result does not
        // depend on the path's arrays afterwards.
        if (version >= kPathEditAbbreviatedVersion || (code != kXPLSegmentRect && code != kXPLSegmentEllipse)) {
            commands.push_back({code, std::vector<double>(v, v + count)});
            continue;
        }
        // A rectangle's operands are x, y, width and height, not two corners. The operands 10 20
        // 30 40 give a start at (10, 20) and lines to (40, 20), (40, 60) and (10, 60); the close
        // appended below draws the fourth side.
        if (code == kXPLSegmentRect) {
            commands.push_back({kXPLSegmentStart, {v[0], v[1]}});
            commands.push_back({kXPLSegmentLine, {v[0] + v[2], v[1]}});
            commands.push_back({kXPLSegmentLine, {v[0] + v[2], v[1] + v[3]}});
            commands.push_back({kXPLSegmentLine, {v[0], v[1] + v[3]}});
        } else {
            const double a = v[2];
            // The second radius follows from the eccentricity: 0 gives a circle, 1 a flat ellipse
            // with b = 0. With a = 10 and eccentricity 0.25, b is 10 * 0.75 / 1.25 = 6.
            const double b = a * (1 - v[3]) / (1 + v[3]);
            const double k = kPathEditKappa;
            // The outline begins at the end of the major axis, the same local point (a, 0) at
            // which the last quarter ends, so the figure meets itself before the close.
            const __DK_POS start = PathEditEllipsePoint(v, a, 0);
            commands.push_back({kXPLSegmentStart, {start.x, start.y}});
            // Four quarters: (a, 0) to (0, b) to (-a, 0) to (0, -b) and back.
            const double quarters[4][6] = {{a, k * b, k * a, b, 0, b},
                                           {-k * a, b, -a, k * b, -a, 0},
                                           {-a, -k * b, -k * a, -b, 0, -b},
                                           {k * a, -b, a, -k * b, a, 0}};
            // Each row holds two control points and an end point in the local frame; its starting
            // point is the end of the row before. For a = 10 and b = 6 the first row is about (10,
            // 3.31), (5.52, 6), (0, 6). All three points are turned and shifted alike, which keeps
            // the curve's shape because a cubic moves with its control points.
            for (const auto& q : quarters) {
                const __DK_POS p1 = PathEditEllipsePoint(v, q[0], q[1]);
                const __DK_POS p2 = PathEditEllipsePoint(v, q[2], q[3]);
                const __DK_POS p3 = PathEditEllipsePoint(v, q[4], q[5]);
                commands.push_back({kXPLSegmentCubicBezier, {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}});
            }
        }
        // Shared by both expansions. The operand list is empty, which is allowed because neither
        // the record builder nor the text generator reads the operands of a close.
        commands.push_back({kXPLSegmentClose, {}});
    }
    return commands;
}

// A temporary segment record built from a command's operands (a close
// record closes).
std::unique_ptr<CXPLPathData> PathEditRecord(const PathEditCommand& command)
{
    const std::vector<double>& v = command.Operands;
    switch (command.Code) {
    case kXPLSegmentStart: {
        auto record = std::make_unique<CXPLPathStartData>();
        record->Point = {v[0], v[1]};
        return record;
    }
    case kXPLSegmentCurrent: {
        auto record = std::make_unique<CXPLPathCurrentData>();
        record->Point = {v[0], v[1]};
        return record;
    }
    case kXPLSegmentLine: {
        auto record = std::make_unique<CXPLPathLineData>();
        record->Point = {v[0], v[1]};
        return record;
    }
    case kXPLSegmentQuadraticBezier: {
        auto record = std::make_unique<CXPLPathQuadraticBezierData>();
        record->Point1 = {v[0], v[1]};
        record->Point2 = {v[2], v[3]};
        return record;
    }
    case kXPLSegmentCubicBezier: {
        auto record = std::make_unique<CXPLPathCubicBezierData>();
        // Allocated separately because the record holds its two control points by pointer and owns
        // them, while the end point is a plain member. Both are set here, so the cubic editor's
        // test for missing points passes for records built this way.
        record->Point1 = new __DK_POS{v[0], v[1]};
        record->Point2 = new __DK_POS{v[2], v[3]};
        record->Point3 = {v[4], v[5]};
        return record;
    }
    case kXPLSegmentArc:
        // The constructor reads seven numbers from this pointer in stored order, x y rx ry angle
        // large sweep, so the command must hold all seven. It fills the radii that the arc editor
        // later writes.
        return std::make_unique<CXPLPathArcData>(v.data());
    case kXPLSegmentClose: {
        auto record = std::make_unique<CXPLPathCloseData>();
        record->Closed = true;
        return record;
    }
    // Rectangles and ellipses end here too. That does not lose them, as the caller works below
    // version 257, where PathEditCommands has already turned them into lines and curves.
    default:
        return nullptr;
    }
}

// Writes the point as the element's text, not as an attribute. Any failure of the writer is
// replaced by the caller's own code, which then names the segment kind that failed; 5 is kept for
// a null writer.
int PathEditWritePointText(IEosXMLSAXWriter* writer, const __DK_POS& point, int failed)
{
    if (writer == nullptr)
        return 5;
    return writer->WritePos(&point) != 0 ? failed : 0;
}

// Stops at the first call that fails and answers the caller's code, whichever of the three steps
// it was. The writer is used without a null test, so callers check it beforehand.
int PathEditWritePointAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const __DK_POS& point, int failed)
{
    if (writer->StartAttribute(name) != 0 || writer->WritePos(&point) != 0 || writer->EndAttribute() != 0)
        return failed;
    return 0;
}

// The value is written by a callable that answers 0 on success, so texts, numbers and flags share
// one open, write and close sequence. It runs before this function returns, which is why callers
// may capture their locals by reference.
template <typename Write>
int PathEditWriteAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, int failed, Write write)
{
    if (writer->StartAttribute(name) != 0 || write() != 0 || writer->EndAttribute() != 0)
        return failed;
    return 0;
}

// As in the sibling editors, Object is cast to the record type without a check. This holds because
// XPLMakePathDataEditor picks the editor class by the record's GetSegmentType, so a record must
// report the kind that matches its class.
class CXPLPathStartDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        return PathEditWritePointText(writer, static_cast<CXPLPathStartData*>(Object)->Point, kXPLPathEditStartWrite);
    }
};

class CXPLPathCurrentDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        return PathEditWritePointText(writer, static_cast<CXPLPathCurrentData*>(Object)->Point,
                                      kXPLPathEditCurrentWrite);
    }
};

class CXPLPathLineDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        return PathEditWritePointText(writer, static_cast<CXPLPathLineData*>(Object)->Point, kXPLPathEditLineWrite);
    }
};

class CXPLPathQuadraticBezierDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        if (writer == nullptr)
            return 5;
        auto* record = static_cast<CXPLPathQuadraticBezierData*>(Object);
        if (int rc = PathEditWritePointAttribute(writer, L"Point1", record->Point1, kXPLPathEditQuadraticPoint1))
            return rc;
        return PathEditWritePointAttribute(writer, L"Point2", record->Point2, kXPLPathEditQuadraticPoint2);
    }
};

class CXPLPathCubicBezierDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        if (writer == nullptr)
            return 5;
        auto* record = static_cast<CXPLPathCubicBezierData*>(Object);
        // The record allows either control point to be absent, but the element written here needs
        // both. The test stands before the first attribute, so a refused record adds no attribute
        // to the open element.
        if (record->Point1 == nullptr || record->Point2 == nullptr)
            return kXPLPathEditCubicMissing;
        if (int rc = PathEditWritePointAttribute(writer, L"Point1", *record->Point1, kXPLPathEditCubicPoint1))
            return rc;
        if (int rc = PathEditWritePointAttribute(writer, L"Point2", *record->Point2, kXPLPathEditCubicPoint2))
            return rc;
        return PathEditWritePointAttribute(writer, L"Point3", record->Point3, kXPLPathEditCubicPoint3);
    }
};

class CXPLPathArcDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override
    {
        if (writer == nullptr)
            return 5;
        // The limit includes version 256. At exactly 256 WriteSegments leaves out arcs for subsets
        // other than the full one, but below 256 it passes them on, and this test then turns
        // subset A down with an error instead of skipping the arc.
        if (subset == kXPLSubsetA && version <= kPathEditArcRuleVersion)
            return kXPLPathEditArcRefused;
        auto* record = static_cast<CXPLPathArcData*>(Object);
        if (int rc = PathEditWritePointAttribute(writer, L"EndPoint", record->EndPoint, kXPLPathEditArcEnd))
            return rc;
        // The radii in brackets: one when they are equal (to 0.0001).
        const double rx = record->Rx;
        const double ry = record->Ry;
        std::wstring size = L"[" + PathEditNumber(rx);
        if (std::fabs(rx - ry) > 0.0001)
            size += L" " + PathEditNumber(ry);
        size += L"]";
        if (int rc = PathEditWriteAttribute(writer, L"EllipseSize", kXPLPathEditArcSize,
                                            [&] { return writer->WriteText(size.c_str(), -1, true); }))
            return rc;
        if (int rc = PathEditWriteAttribute(writer, L"RotationAngle", kXPLPathEditArcAngle,
                                            [&] { return writer->WriteDouble(record->RotationAngle); }))
            return rc;
        if (int rc = PathEditWriteAttribute(writer, L"LargeArc", kXPLPathEditArcLarge,
                                            [&] { return writer->WriteBool(record->LargeArc); }))
            return rc;
        return PathEditWriteAttribute(writer, L"SweepDirection", kXPLPathEditArcSweep,
                                      [&] { return writer->WriteBool(record->SweepDirection); });
    }
};

class CXPLPathCloseDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        if (writer == nullptr)
            return 5;
        return writer->WriteBool(static_cast<CXPLPathCloseData*>(Object)->Closed) != 0 ? kXPLPathEditCloseWrite : 0;
    }
};

class CXPLPathRectDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        if (writer == nullptr)
            return 5;
        // Normalized in a copy, so that writing does not alter the record's own box.
        __DK_BOX box = static_cast<CXPLPathRectData*>(Object)->Box;
        NormalizeDKBox(box);
        return writer->WriteBox(&box) != 0 ? kXPLPathEditRectWrite : 0;
    }
};

class CXPLPathEllipseDataEditor final : public CXPLPathDataEditor {
public:
    using CXPLPathDataEditor::CXPLPathDataEditor;
    int WriteContent(IEosXMLSAXWriter* writer, uint32_t, int32_t) override
    {
        if (writer == nullptr)
            return 5;
        auto* record = static_cast<CXPLPathEllipseData*>(Object);
        if (int rc = PathEditWritePointAttribute(writer, L"Center", record->Center, kXPLPathEditEllipseCenter))
            return rc;
        if (int rc = PathEditWriteAttribute(writer, L"Radius", kXPLPathEditEllipseRadius,
                                            [&] { return writer->WriteDouble(record->Radius); }))
            return rc;
        // The attribute is left out for 0, a circle, and for values outside the range up to 1.
        if (record->Eccentricity > 0 && record->Eccentricity <= 1) {
            if (int rc = PathEditWriteAttribute(writer, L"Eccentricity", kXPLPathEditEllipseEccentricity,
                                                [&] { return writer->WriteDouble(record->Eccentricity); }))
                return rc;
        }
        // An angle within 0.0001 of zero is treated as unrotated and leaves no attribute. This is
        // the last attribute, so its result is the method's result.
        if (std::fabs(record->Angle) >= 0.0001) {
            return PathEditWriteAttribute(writer, L"Angle", kXPLPathEditEllipseAngle,
                                          [&] { return writer->WriteDouble(record->Angle); });
        }
        return 0;
    }
};

}  // namespace

// The choice rests on GetSegmentType alone. A new segment kind needs a case here, a name in
// XPLPathSegmentElement and a letter in kPathEditLetters, or it cannot be written in both forms.
CXPLPathDataEditor* XPLMakePathDataEditor(CXPLPathData* record)
{
    if (record == nullptr)
        return nullptr;
    switch (record->GetSegmentType()) {
    case kXPLSegmentStart:
        return new CXPLPathStartDataEditor(record);
    case kXPLSegmentCurrent:
        return new CXPLPathCurrentDataEditor(record);
    case kXPLSegmentLine:
        return new CXPLPathLineDataEditor(record);
    case kXPLSegmentQuadraticBezier:
        return new CXPLPathQuadraticBezierDataEditor(record);
    case kXPLSegmentCubicBezier:
        return new CXPLPathCubicBezierDataEditor(record);
    case kXPLSegmentArc:
        return new CXPLPathArcDataEditor(record);
    case kXPLSegmentClose:
        return new CXPLPathCloseDataEditor(record);
    case kXPLSegmentRect:
        return new CXPLPathRectDataEditor(record);
    case kXPLSegmentEllipse:
        return new CXPLPathEllipseDataEditor(record);
    default:
        return nullptr;
    }
}

const wchar_t* XPLPathSegmentElement(int32_t kind)
{
    // Position in the table is the segment code; the null at index 0 keeps code 1 on the second
    // entry. The range test guards the index and must grow with the table.
    static const wchar_t* const kElements[] = {nullptr,      L"Start", L"Current", L"Line", L"QuadraticBezier",
                                               L"CubicBezier", L"Arc",   L"Close",   L"Rect", L"Ellipse"};
    return kind >= 1 && kind <= 9 ? kElements[kind] : nullptr;
}

CXPLEditorObject* CXPLPathData::GetEditor()
{
    // Made once and kept in Editor, so later calls answer the same object. For an unknown kind the
    // factory gives null, which is not remembered as a result: the next call simply tries again.
    if (Editor == nullptr)
        Editor = XPLMakePathDataEditor(this);
    return Editor;
}

CXPLEditorObject* CXPLPath::GetEditor()
{
    return EnsureEditor<CXPLPathEditor>(this);
}

void* CXPLPathEditor::QueryInterface(int32_t identifier)
{
    // The casts matter because the result travels as a void pointer. The editor has two bases, and
    // the face is not at the same address as the whole object, so it must be converted to the
    // exact interface before its type is lost.
    if (identifier == kXEKIIDPathEditor)
        return static_cast<IXEKPathEditor*>(this);
    if (identifier == kXEKIIDPath)
        return GetPath() != nullptr ? static_cast<IXEKPath*>(GetPath()) : nullptr;
    return CXPLGraphicUnitEditor::QueryInterface(identifier);
}

// Every geometry edit passes its result through here after the path has been changed. The path
// operation runs first as the argument, so by the time the boundary is refreshed the new command
// is already in place.
int CXPLPathEditor::FinishEdit(int rc, int failed)
{
    if (rc != 0)
        return EosSiteCode(rc, failed);
    // An open bracket holds back only the boundary refresh, which would otherwise be repeated for
    // each of many appended commands. The change notice still goes out per edit, and its result is
    // dropped, so a successful edit answers 0.
    if (!UpdateOpen)
        UpdateCachedBoundary();
    NotifyChanged();
    return 0;
}

// Calls do not nest: two of these are ended by a single EndUpdate, and edits after that refresh
// the boundary one by one again.
int CXPLPathEditor::BeginUpdate()
{
    UpdateOpen = true;
    return 0;
}

int CXPLPathEditor::EndUpdate()
{
    // Cleared before the refresh and regardless of its former value, so a call without a matching
    // BeginUpdate still refreshes the boundary and sends the notice.
    UpdateOpen = false;
    UpdateCachedBoundary();
    return NotifyChanged();
}

// Fill, stroke and fill rule bypass FinishEdit, since they add no geometry and do not refresh the
// cached boundary. Unlike the geometry edits they hand back the notice's own result.
int CXPLPathEditor::SetFill(bool fill)
{
    GetPath()->Fill = fill;
    return NotifyChanged();
}

int CXPLPathEditor::SetStroke(bool stroke)
{
    GetPath()->Stroke = stroke;
    return NotifyChanged();
}

int CXPLPathEditor::SetFillRule(int32_t rule)
{
    // WriteXML writes the rule only for a filled path and only when it is 2, as Even-Odd. Other
    // values leave no attribute.
    GetPath()->Rule = DK_FILLRULE_TYPE(rule);
    return NotifyChanged();
}

int CXPLPathEditor::Clear()
{
    return FinishEdit(GetPath()->Clear(), kXPLPathEditClear);
}

int CXPLPathEditor::AddStart(double x, double y)
{
    return FinishEdit(GetPath()->AddStart(x, y), kXPLPathEditAddStart);
}

int CXPLPathEditor::AddCurrent(double x, double y)
{
    return FinishEdit(GetPath()->AddCurrent(x, y), kXPLPathEditAddCurrent);
}

int CXPLPathEditor::AddClose(bool close)
{
    return FinishEdit(GetPath()->AddClose(close), kXPLPathEditAddClose);
}

int CXPLPathEditor::AddLine(double x, double y)
{
    return FinishEdit(GetPath()->AddLine(x, y), kXPLPathEditAddLine);
}

int CXPLPathEditor::AddQuadraticBezier(double x1, double y1, double x2, double y2)
{
    return FinishEdit(GetPath()->AddQuadraticBezier(x1, y1, x2, y2), kXPLPathEditAddQuadratic);
}

int CXPLPathEditor::AddCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return FinishEdit(GetPath()->AddCubicBezier(x1, y1, x2, y2, x3, y3), kXPLPathEditAddCubic);
}

int CXPLPathEditor::AddArc(bool large, bool sweep, double rx, double ry, double angle, double x, double y)
{
    return FinishEdit(GetPath()->AddArc(large, sweep, rx, ry, angle, x, y), kXPLPathEditAddArc);
}

int CXPLPathEditor::AddRect(const __DK_BOX& box)
{
    // The path takes a corner with width and height, so the box from (10, 20) to (40, 60) is added
    // as 10 20 30 40.
    return FinishEdit(GetPath()->AddRect(box.x0, box.y0, std::fabs(box.x1 - box.x0), std::fabs(box.y1 - box.y0)),
                      kXPLPathEditAddRect);
}

int CXPLPathEditor::AddEllipse(double cx, double cy, double radius, double eccentricity, double angle)
{
    return FinishEdit(GetPath()->AddEllipse(cx, cy, radius, eccentricity, angle), kXPLPathEditAddEllipse);
}

std::wstring CXPLPathEditor::GenerateAbbreviatedData(const CXPLPath& path)
{
    std::wstring text;
    // The version is passed as a constant, not taken from a document, so rectangles and ellipses
    // stay single R and E commands in the text.
    for (const PathEditCommand& command : PathEditCommands(path, kPathEditAbbreviatedVersion)) {
        // The code indexes the letter table without a range test, so the path may hold only the
        // known segment codes. A start at (0, 0), a line to (10, 0) and a close give "S 0 0 L 10 0
        // C".
        text += kPathEditLetters[command.Code];
        text += L' ';
        // A close is its letter alone (its flag is not written).
        std::vector<double> operands = command.Code == kXPLSegmentClose ? std::vector<double>() : command.Operands;
        // For example, the stored operands 30 40 10 5 0 1 0 are written as "A 10 5 0 1 0 30 40".
        // Any flag other than 0 is written as 1.
        if (command.Code == kXPLSegmentArc && operands.size() == 7) {
            // Stored as x y rx ry angle large sweep; written as rx ry angle
            // large sweep x y, the order the reader takes.
            operands = {operands[2], operands[3], operands[4], operands[5] != 0 ? 1.0 : 0.0,
                        operands[6] != 0 ? 1.0 : 0.0, operands[0], operands[1]};
        }
        for (double operand : operands) {
            text += PathEditNumber(operand);
            text += L' ';
        }
    }
    // A blank follows each letter and operand, so one is left over after the last and is removed
    // here. An empty path yields an empty text.
    if (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

int CXPLPathEditor::WriteSegment(IEosXMLSAXWriter* writer, CXPLPathData& record, uint32_t subset, int32_t version)
{
    auto* editor = dynamic_cast<CXPLPathDataEditor*>(record.GetEditor());
    // This also covers an unknown segment kind, for which no editor is made, so such a record is
    // refused before an element is opened with a null name.
    if (editor == nullptr)
        return kXPLPathEditSegmentNoEditor;
    const wchar_t* element = XPLPathSegmentElement(record.GetSegmentType());
    if (writer->StartElement(element, nullptr) != 0)
        return kXPLPathEditSegmentStart;
    // A failure of the content goes through EosSiteCode together with this call site's code,
    // whereas failures to open or close the element are replaced outright by their own codes.
    if (int rc = editor->WriteContent(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLPathEditSegmentContent);
    if (writer->EndElement(element, nullptr) != 0)
        return kXPLPathEditSegmentEnd;
    return 0;
}

int CXPLPathEditor::WriteSegments(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    for (const PathEditCommand& command : PathEditCommands(*GetPath(), version)) {
        if (command.Code == kXPLSegmentArc && version == kPathEditArcRuleVersion && subset != kXPLSubsetFull)
            continue;  // no arc element for this subset at this version
        // The path itself keeps commands, not records, so each one is rebuilt just long enough to
        // be written and is freed at the end of the turn. A code without a record is passed over
        // without an error.
        std::unique_ptr<CXPLPathData> record = PathEditRecord(command);
        if (record == nullptr)
            continue;
        if (int rc = WriteSegment(writer, *record, subset, version); rc != 0)
            return rc;
    }
    return 0;
}

// The order of the output is fixed: attributes must come before any child element, so the common
// attributes, Stroke, Fill and Rule precede the common elements, and the path data comes last.
int CXPLPathEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    CXPLPath* path = GetPath();
    // The segment records must be built into Commands before anything can be written from them. A
    // failed build is tolerated when it still left commands, and those are then written.
    if (int rc = path->EnsureBuilt(); rc != 0 && path->Commands.empty())
        return EosSiteCode(rc, kXPLPathEditWriteBuild);
    if (writer == nullptr)
        return 5;
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLPathEditWriteCommon);
    CUnicodeString text;
    // Only the values that differ from a stroked, unfilled path are written: Stroke when false,
    // Fill when true. An absent attribute therefore stands for that default.
    if (!path->Stroke) {
        BoolToText(false, text);
        if (writer->StartAttribute(L"Stroke") != 0 || writer->WriteString(text) != 0 || writer->EndAttribute() != 0)
            return kXPLPathEditWriteStroke;
    }
    if (path->Fill) {
        BoolToText(true, text);
        if (writer->StartAttribute(L"Fill") != 0 || writer->WriteString(text) != 0 || writer->EndAttribute() != 0)
            return kXPLPathEditWriteFill;
        if (path->Rule == 2) {
            if (writer->StartAttribute(L"Rule") != 0 || writer->WriteText(L"Even-Odd", -1, true) != 0 ||
                writer->EndAttribute() != 0)
                return kXPLPathEditWriteRule;
        }
    }
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLPathEditWriteElements);
    // A path without commands answers an error instead of an empty data element. The attributes
    // and common elements have already gone to the writer by then, so the caller must treat that
    // output as incomplete.
    if (path->Commands.empty())
        return kXPLPathEditWriteEmpty;
    if (version < kPathEditAbbreviatedVersion)
        return WriteSegments(writer, subset, version);
    const std::wstring abbreviated = GenerateAbbreviatedData(*path);
    if (writer->StartElement(L"AbbreviatedData", nullptr) != 0 ||
        writer->WriteText(abbreviated.c_str(), -1, true) != 0 || writer->EndElement(L"AbbreviatedData", nullptr) != 0)
        return kXPLPathEditWriteAbbreviated;
    return 0;
}
