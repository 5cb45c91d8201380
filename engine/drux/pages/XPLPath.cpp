/*
 * Holds a vector path as two flat arrays, one code per command and the operands of all commands
 * end to end, and turns them into an output path, a bounding box or a hit test. The source is an
 * abbreviated text or a list of segment records; EnsureBuilt converts it on first use and frees it
 * after success. The Add methods, drawing, box and hit test all pass through EnsureBuilt, while
 * the segment getters read the arrays as they stand. Nothing marks where a command's operands
 * begin, so readers find them by adding up the operand counts of the commands before it.
 */
#include "drux/pages/XPLPath.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLPathEditor.h"
#include "drux/pages/XPLPathSegmentIterator.h"
#include "drux/pages/XPLPenState.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/Geometry2D.h"
#include "foundation/TextForms.h"
#include "render/CPKOutputSystem.h"

#include <cmath>
#include <numbers>

namespace {

// Indexed by segment code, and the only key to the operand array: "S 0 0 L 10 0 L 10 5 C" is
// stored as four codes and the seven numbers 0 0 10 0 10 5 1. A count that differs from what an
// Add method appends would shift the operands of every later command.
constexpr int32_t kOperandCounts[10] = {0, 2, 2, 2, 4, 6, 7, 1, 4, 5};
constexpr int kFillModeEvenOdd = 0;
constexpr int kFillModeWinding = 1;

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The match is case-sensitive: 'l' gives 0, which the parser takes as the end of valid input.
int32_t CommandOfLetter(char c)
{
    switch (c) {
    case 'S': return kXPLSegmentStart;
    case 'M': return kXPLSegmentCurrent;
    case 'L': return kXPLSegmentLine;
    case 'Q': return kXPLSegmentQuadraticBezier;
    case 'B': return kXPLSegmentCubicBezier;
    case 'A': return kXPLSegmentArc;
    case 'C': return kXPLSegmentClose;
    case 'R': return kXPLSegmentRect;
    case 'E': return kXPLSegmentEllipse;
    default: return 0;
    }
}

__DK_POS Mapped(const __DK_MATRIX& m, double x, double y)
{
    __DK_POS p{x, y};
    TransformDKPos(m, p);
    return p;
}

// The placement of an ellipse command: rotation about its centre, then
// the centre, then the drawing matrix.
__DK_MATRIX EllipseMatrix(double cx, double cy, double angle, const __DK_MATRIX* ctm)
{
    // Whole turns are dropped before the conversion to radians: 450 becomes 90, and -450 becomes
    // -90.
    const double phi = std::fmod(angle, 360.0) * std::numbers::pi / 180.0;
    const __DK_MATRIX placed{float(std::cos(phi)), float(std::sin(phi)), float(-std::sin(phi)),
                             float(std::cos(phi)), float(cx), float(cy)};
    if (ctm == nullptr)
        return placed;
    __DK_MATRIX m;
    MultiplyDKMatrix(placed, *ctm, m);
    return m;
}

// Eccentricity 0 gives a circle and 1 a flat line: radius 10 with 0.5 gives 10 * 0.5 / 1.5, about
// 3.33. AddEllipse keeps the value between 0 and 1, so the divisor stays at least 1.
double MinorRadius(double radius, double eccentricity)
{
    return radius * (1 - eccentricity) / (1 + eccentricity);
}

}  // namespace

int32_t XPLPathOperandCount(int32_t code)
{
    return code >= 0 && code <= 9 ? kOperandCounts[code] : 0;
}

// The object owns its narrow copy; the previous one is freed here, so assigning again does not
// leak.
void CXPLPath::AnsiString::Assign(const wchar_t* text)
{
    delete[] Text;
    Text = XPLNewAnsiString(text);
}

int XPLConvertText(CXPLPath::AnsiString* target, const XMLSAXValue& value)
{
    if (target == nullptr)
        return kXPLBadArgument;
    if (value.type != XMLSAXValue::kText)
        return kXPLBadArgument;
    target->Assign(value.text);
    return kXPLOK;
}

CXPLPath::~CXPLPath()
{
    ReleaseSource();
}

void CXPLPath::ReleaseSource()
{
    delete AbbreviatedData;
    AbbreviatedData = nullptr;
    XPLDeleteOwnedList(Data);
}

// Without a context the warning is dropped, so callers also return the code where it has to be
// seen.
void CXPLPath::LogWarning(int code)
{
    if (Context != nullptr)
        Context->ParseLog.AddWarningNumber(code, ID);
}

// Decides which source counts once the path has been read, and checks it without building: a text
// that is not empty wins, an empty one is removed so that the segments are used. Segments must
// open with a start, a rectangle or an ellipse, the kinds that need no current point.
int CXPLPath::CompleteData()
{
    if (AbbreviatedData != nullptr) {
        if (!AbbreviatedData->IsEmpty()) {
            // The text is the path's data: the segments are not used.
            XPLDeleteOwnedList(Data);
            return 0;
        }
        delete AbbreviatedData;
        AbbreviatedData = nullptr;
    }
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (Data == nullptr || Data->empty()) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLPathNoData, ID);
        return kXPLPathNoData;
    }
    const CXPLPathData* first = Data->front();
    const int32_t type = first != nullptr ? first->GetSegmentType() : 0;
    if (type != kXPLSegmentStart && type != kXPLSegmentRect && type != kXPLSegmentEllipse) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLPathNoStart, ID);
        return kXPLPathNoStart;
    }
    return 0;
}

// Each cast to the interface comes before the conversion to void*, because the bases of one object
// can lie at different addresses and the caller casts back from void* to the interface it asked
// for. An editor of another type gives null.
void* CXPLPath::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDPath)
        return static_cast<IXEKPath*>(this);
    if (identifier == kXEKIIDGraphicUnit)
        return static_cast<IXEKGraphicUnit*>(this);
    if (identifier == kXEKIIDPathEditor) {
        auto* editor = dynamic_cast<CXPLPathEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKPathEditor*>(editor) : nullptr;
    }
    return CXPLGraphicUnit::QueryInterface(identifier);
}

// ---- Building -----------------------------------------------------------------

int CXPLPath::EnsureBuilt()
{
    if (Built)
        return 0;
    // Set before the conversion, because the Add methods it runs call EnsureBuilt themselves and
    // would otherwise start it again without end.
    Built = true;
    const bool hasText = AbbreviatedData != nullptr && AbbreviatedData->Text != nullptr;
    if (!hasText) {
        if (Data != nullptr && !Data->empty()) {
            const CXPLPathData* first = Data->front();
            const int32_t type = first != nullptr ? first->GetSegmentType() : 0;
            if (type != kXPLSegmentStart && type != kXPLSegmentRect && type != kXPLSegmentEllipse) {
                LogWarning(kXPLPathNoStart);
                return kXPLPathNoStart;
            }
            // This pass only sizes the arrays; null records count nothing here and are skipped
            // below.
            size_t operands = 0;
            for (const CXPLPathData* record : *Data)
                operands += record != nullptr ? XPLPathOperandCount(record->GetSegmentType()) : 0;
            Commands.reserve(Data->size());
            Coordinates.reserve(operands);
            __DK_POS current{0, 0};
            for (CXPLPathData* record : *Data) {
                if (record != nullptr)
                    record->AppendTo(this, current);
            }
        }
    } else if (ParseAbbreviatedData() != 0) {
        LogWarning(kXPLPathBadAbbreviated);
        return kXPLPathBadAbbreviated;
    }
    if (Commands.empty()) {
        LogWarning(kXPLPathNoData);
        return kXPLPathNoData;
    }
    // From here on the arrays are the path's only form. After a failure the source is kept
    // instead.
    ReleaseSource();
    return 0;
}

// Reads the text command by command through the Add methods and stops at the first failure,
// leaving the commands before it in the arrays. The caller, EnsureBuilt, replaces the detailed
// code by kXPLPathBadAbbreviated.
int CXPLPath::ParseAbbreviatedData()
{
    if (AbbreviatedData == nullptr || AbbreviatedData->Text == nullptr)
        return 0;
    Commands.clear();
    Coordinates.clear();
    const char* text = AbbreviatedData->Text;
    const char* p = text;
    auto skip = [&p] {
        while (IsSeparator(*p))
            ++p;
    };
    skip();
    // The same opening rule as for segment records. A text of separators alone ends up here too,
    // since the terminating zero is none of the three letters.
    if (*p != 'S' && *p != 'R' && *p != 'E') {
        LogWarning(kXPLPathNoStart);
        Built = true;
        return kXPLPathNoStart;
    }
    // Room for every command the text can name; this only sizes the arrays.
    size_t commands = 0;
    size_t operands = 0;
    for (const char* q = text; *q != 0; ++q) {
        const int32_t code = CommandOfLetter(*q);
        if (code != 0) {
            ++commands;
            operands += static_cast<size_t>(XPLPathOperandCount(code));
        }
    }
    Commands.reserve(commands);
    Coordinates.reserve(operands);

    int rc = 0;
    while (rc == 0) {
        skip();
        if (*p == 0)
            break;
        const int32_t code = CommandOfLetter(*p);
        if (code == 0) {
            rc = kXPLPathParseNotCommand;
            break;
        }
        ++p;
        // Seven is the largest operand count, that of the arc.
        double v[7] = {};
        // A close takes no number in the text; its operand is implied.
        const int32_t count = code == kXPLSegmentClose ? 0 : XPLPathOperandCount(code);
        for (int32_t i = 0; i < count; ++i) {
            skip();
            if (*p == 0) {
                rc = kXPLPathParseNoOperand;
                break;
            }
            // A character that starts no number reads as 0 and is left for
            // the next command.
            const char* end = p;
            // So "S 0 0 L 5 C" draws a line to 5, 0 and closes it, whereas "S 0 0 L 5" ends too
            // early and fails with kXPLPathParseNoOperand.
            v[i] = StringToDoubleA(p, &end);
            p = end;
        }
        if (rc != 0)
            break;
        switch (code) {
        case kXPLSegmentStart: rc = AddStart(v[0], v[1]); break;
        case kXPLSegmentCurrent: rc = AddCurrent(v[0], v[1]); break;
        case kXPLSegmentLine: rc = AddLine(v[0], v[1]); break;
        case kXPLSegmentQuadraticBezier: rc = AddQuadraticBezier(v[0], v[1], v[2], v[3]); break;
        case kXPLSegmentCubicBezier: rc = AddCubicBezier(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        // Read as rx ry angle large sweep x y.
        case kXPLSegmentArc: rc = AddArc(v[3] != 0, v[4] != 0, v[0], v[1], v[2], v[5], v[6]); break;
        case kXPLSegmentClose: rc = AddClose(true); break;
        case kXPLSegmentRect: rc = AddRect(v[0], v[1], v[2], v[3]); break;
        case kXPLSegmentEllipse: rc = AddEllipse(v[0], v[1], v[2], v[3], v[4]); break;
        default: break;
        }
    }
    Built = true;
    return rc;
}

// Replaces the whole path and builds it at once, so a bad text is reported here. Null or empty
// text returns kXPLPathNoData, yet leaves an empty path marked as built, which the Add methods can
// then fill.
int CXPLPath::SetAbbreviatedData(const wchar_t* text)
{
    ReleaseSource();
    Commands.clear();
    Coordinates.clear();
    if (text != nullptr && text[0] != 0) {
        AbbreviatedData = new AnsiString();
        AbbreviatedData->Assign(text);
    }
    Built = false;
    return EnsureBuilt();
}

// Empties the arrays only. A path already built stays empty afterwards, but one not built yet
// still converts its source on the next use.
int CXPLPath::Clear()
{
    Commands.clear();
    Coordinates.clear();
    return 0;
}

// A path with text is normally left unbuilt until something needs its commands, which spares the
// parse for paths never drawn. A generic 1 from either step becomes a code that tells which step
// failed.
int CXPLPath::ResolveResources(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return kXPLBadArgument;
    const bool hasText = AbbreviatedData != nullptr && !AbbreviatedData->IsEmpty();
    if (hasText && Data != nullptr)
        XPLDeleteOwnedList(Data);
    const bool rewriting = Context != nullptr && (Context->RewriteAll || Context->IsSavingToTarget());
    // Without text the segments are converted now; when the document is being rewritten, the text
    // is as well.
    if (!hasText || rewriting) {
        if (AbbreviatedData != nullptr && AbbreviatedData->Text == nullptr) {
            delete AbbreviatedData;
            AbbreviatedData = nullptr;
        }
        const int rc = EnsureBuilt();
        if (rc != 0)
            return rc == 1 ? kXPLPathResolveBuild : rc;
    }
    const int rc = CXPLGraphicUnit::ResolveResources(collection);
    return rc == 1 ? kXPLPathResolveUnit : rc;
}

// ---- Add operations -------------------------------------------------------------

void CXPLPath::Append(int32_t code, std::initializer_list<double> operands)
{
    Commands.push_back(static_cast<uint8_t>(code));
    Coordinates.insert(Coordinates.end(), operands);
}

// Overwrites the tail of the operand array, so it suits only a last command with exactly this many
// operands.
void CXPLPath::ReplaceLast(std::initializer_list<double> operands)
{
    const size_t count = operands.size();
    if (Coordinates.size() < count)
        return;
    std::copy(operands.begin(), operands.end(), Coordinates.end() - static_cast<std::ptrdiff_t>(count));
}

// A repeated start or move replaces the one before it, as nothing was drawn between them: "S 0 0 S
// 5 5" is stored as a single start at 5, 5. Lines do not pass through here, so equal lines are all
// kept.
int CXPLPath::AddPoint(int32_t code, double x, double y)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    if (!Commands.empty() && Commands.back() == code)
        ReplaceLast({x, y});
    else
        Append(code, {x, y});
    return 0;
}

int CXPLPath::AddStart(double x, double y)
{
    return AddPoint(kXPLSegmentStart, x, y);
}

int CXPLPath::AddCurrent(double x, double y)
{
    return AddPoint(kXPLSegmentCurrent, x, y);
}

int CXPLPath::AddLine(double x, double y)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    Append(kXPLSegmentLine, {x, y});
    return 0;
}

int CXPLPath::AddQuadraticBezier(double x1, double y1, double x2, double y2)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    Append(kXPLSegmentQuadraticBezier, {x1, y1, x2, y2});
    return 0;
}

int CXPLPath::AddCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    Append(kXPLSegmentCubicBezier, {x1, y1, x2, y2, x3, y3});
    return 0;
}

// The end point is stored first, unlike in the text, so that NextCurrentPoint finds it in operands
// 0 and 1 as for a line. "A 5 5 0 1 0 10 20" becomes 10 20 5 5 0 1 0.
int CXPLPath::AddArc(bool large, bool sweep, double rx, double ry, double angle, double x, double y)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    Append(kXPLSegmentArc, {x, y, rx, ry, angle, large ? 1.0 : 0.0, sweep ? 1.0 : 0.0});
    return 0;
}

// A close that has nothing to close is ignored and still returns 0: only a line, curve or arc can
// be closed. After "S 0 0", a rectangle or another close, nothing is appended. This relies on the
// codes from line to arc being consecutive.
int CXPLPath::AddClose(bool close)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    if (!close || Commands.empty())
        return 0;
    const int32_t last = Commands.back();
    if (last < kXPLSegmentLine || last > kXPLSegmentArc)
        return 0;
    Append(kXPLSegmentClose, {1.0});
    return 0;
}

int CXPLPath::AddRect(double x, double y, double width, double height)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    // Written as a negation so that a NaN size is refused along with zero and negative ones. In a
    // text this failure ends the parse.
    if (!(width > 0) || !(height > 0)) {
        LogWarning(kXPLPathBadRect);
        return kXPLPathBadRect;
    }
    Append(kXPLSegmentRect, {x, y, width, height});
    return 0;
}

// A radius that is not positive is an error, but an eccentricity outside 0 to 1 only logs a
// warning and is taken as 0: radius 10 with 1.5 becomes a circle of radius 10.
int CXPLPath::AddEllipse(double cx, double cy, double radius, double eccentricity, double angle)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    if (!(radius > 0)) {
        LogWarning(kXPLPathBadRadius);
        return kXPLPathBadRadius;
    }
    if (eccentricity < 0 || eccentricity > 1) {
        LogWarning(kXPLPathBadEccentricity);
        eccentricity = 0;
    }
    Append(kXPLSegmentEllipse, {cx, cy, radius, eccentricity, angle});
    return 0;
}

// Moves the start in place, leaving all later commands where they are. The first command's
// operands begin at index 0, so no search is needed; a path that opens with a rectangle or ellipse
// has no start to move.
int CXPLPath::SetStartPoint(double x, double y)
{
    if (int rc = EnsureBuilt(); rc != 0)
        return rc;
    if (Commands.empty()) {
        Append(kXPLSegmentStart, {x, y});
        return 0;
    }
    if (Commands.front() != kXPLSegmentStart || Coordinates.size() < 2)
        return kXPLPathStartNotFirst;
    Coordinates[0] = x;
    Coordinates[1] = y;
    return 0;
}

// ---- Segments -----------------------------------------------------------------

int CXPLPath::GetSegment(int32_t index, XPLPathSegment* segment)
{
    if (index < 0 || static_cast<size_t>(index) >= Commands.size() || segment == nullptr)
        return kXPLBadArgument;
    size_t offset = 0;
    for (int32_t i = 0; i < index; ++i)
        offset += static_cast<size_t>(XPLPathOperandCount(Commands[static_cast<size_t>(i)]));
    const int32_t code = Commands[static_cast<size_t>(index)];
    *segment = XPLPathSegment();
    segment->Code = code;
    for (int32_t k = 0; k < XPLPathOperandCount(code) && offset + k < Coordinates.size(); ++k)
        segment->Operands[k] = Coordinates[offset + static_cast<size_t>(k)];
    return 0;
}

// The caller's array needs room for as many segments as there are commands. One running offset
// serves them all, so this is a single pass.
int CXPLPath::GetSegments(XPLPathSegment* segments)
{
    if (segments == nullptr)
        return kXPLBadArgument;
    size_t offset = 0;
    for (size_t i = 0; i < Commands.size(); ++i) {
        const int32_t code = Commands[i];
        segments[i] = XPLPathSegment();
        segments[i].Code = code;
        for (int32_t k = 0; k < XPLPathOperandCount(code) && offset < Coordinates.size(); ++k, ++offset)
            segments[i].Operands[k] = Coordinates[offset];
    }
    return 0;
}

// The point at angle 0 on the ellipse's own axis, turned by the rotation: centre 10, 10 with
// radius 5 and angle 90 gives 10, 15. It is where BuildOutputPath starts the figure, before the
// drawing matrix.
__DK_POS CXPLPath::EllipseStartPoint(double cx, double cy, double radius, double angle)
{
    const double a = std::fmod(angle, 360.0) * std::numbers::pi / 180.0;
    return {cx + radius * std::cos(a), cy + radius * std::sin(a)};
}

// Tells where the pen stands after a command, which an arc needs because its operands do not hold
// its starting point. A rectangle leaves it at its x, y corner; a close leaves it unchanged.
__DK_POS CXPLPath::NextCurrentPoint(int32_t code, const double* operands, const __DK_POS& current)
{
    switch (code) {
    case kXPLSegmentStart:
    case kXPLSegmentCurrent:
    case kXPLSegmentLine:
    case kXPLSegmentArc:
    case kXPLSegmentRect:
        return {operands[0], operands[1]};
    case kXPLSegmentQuadraticBezier:
        return {operands[2], operands[3]};
    case kXPLSegmentCubicBezier:
        return {operands[4], operands[5]};
    case kXPLSegmentEllipse:
        return EllipseStartPoint(operands[0], operands[1], operands[2], operands[4]);
    default:
        return current;
    }
}

// ---- Output path, box, drawing and hit test --------------------------------------

int CXPLPath::BuildOutputPath(IDKOutputPath* path, const __DK_MATRIX& ctm)
{
    // The result is not checked: a text that fails midway still outputs what was read, so "S 0 0 L
    // 9 9 X" gives its one line.
    EnsureBuilt();
    if (path == nullptr || Commands.empty())
        return 1;
    for (CXPLPathSegmentIterator it(this); it.IsValid(); it.MoveNext()) {
        const double* v = nullptr;
        __DK_POS current{0, 0};
        const int32_t code = it.Current(&v, &current);
        switch (code) {
        case kXPLSegmentStart: {
            path->BeginFigure();
            const __DK_POS p = Mapped(ctm, v[0], v[1]);
            path->MoveTo(p.x, p.y);
            break;
        }
        case kXPLSegmentCurrent: {
            const __DK_POS p = Mapped(ctm, v[0], v[1]);
            path->MoveTo(p.x, p.y);
            break;
        }
        case kXPLSegmentLine: {
            const __DK_POS p = Mapped(ctm, v[0], v[1]);
            path->LineTo(p.x, p.y);
            break;
        }
        case kXPLSegmentQuadraticBezier:
            path->QuadTo(Mapped(ctm, v[0], v[1]), Mapped(ctm, v[2], v[3]));
            break;
        case kXPLSegmentCubicBezier:
            path->CubicTo(Mapped(ctm, v[0], v[1]), Mapped(ctm, v[2], v[3]), Mapped(ctm, v[4], v[5]));
            break;
        case kXPLSegmentArc: {
            // The start of the arc is the current point tracked by the iterator.
            CXPLPathArcData arc(v);
            arc.AddToOutputPath(path, current, ctm);
            break;
        }
        case kXPLSegmentClose:
            path->CloseFigure();
            break;
        case kXPLSegmentRect: {
            path->BeginFigure();
            // All four corners are mapped one by one, since under a rotation or skew the rectangle
            // is no longer aligned with the axes and two corners would not describe it.
            const __DK_POS corners[4] = {Mapped(ctm, v[0], v[1]), Mapped(ctm, v[0] + v[2], v[1]),
                                         Mapped(ctm, v[0] + v[2], v[1] + v[3]), Mapped(ctm, v[0], v[1] + v[3])};
            path->MoveTo(corners[0].x, corners[0].y);
            for (int i = 1; i < 4; ++i)
                path->LineTo(corners[i].x, corners[i].y);
            path->CloseFigure();
            break;
        }
        case kXPLSegmentEllipse: {
            // The centre is already in this matrix, so the oval below is laid around the origin.
            const __DK_MATRIX m = EllipseMatrix(v[0], v[1], v[4], &ctm);
            const double r = v[2];
            const double b = MinorRadius(r, v[3]);
            path->BeginFigure();
            const __DK_POS first = Mapped(m, r, 0);
            path->MoveTo(first.x, first.y);
            const __DK_BOX oval{-r, -b, r, b};
            path->AddArc(&oval, &m, 0, 360);
            path->CloseFigure();
            break;
        }
        default:
            break;
        }
    }
    // With any other rule the output path keeps the fill mode it has.
    if (Rule == 2)
        path->SetFillMode(kFillModeEvenOdd);
    else if (Rule == 1)
        path->SetFillMode(kFillModeWinding);
    return 0;
}

// The box is in the path's own coordinates, without a drawing matrix. It returns false and leaves
// the box untouched when there are no commands.
bool CXPLPath::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    EnsureBuilt();
    if (Commands.empty() || box == nullptr)
        return false;
    // The box is seeded with the first coordinate pair, a point of the path or an ellipse's
    // centre, so that the origin does not get in when the path lies away from it.
    __DK_BOX bounds{0, 0, 0, 0};
    if (Coordinates.size() >= 2)
        bounds = {Coordinates[0], Coordinates[1], Coordinates[0], Coordinates[1]};
    auto add = [&bounds](double x, double y) { bounds = UnionDKBox(bounds, {x, y, x, y}); };
    for (CXPLPathSegmentIterator it(this); it.IsValid(); it.MoveNext()) {
        const double* v = nullptr;
        __DK_POS current{0, 0};
        const int32_t code = it.Current(&v, &current);
        switch (code) {
        case kXPLSegmentStart:
        case kXPLSegmentCurrent:
        case kXPLSegmentLine:
            add(v[0], v[1]);
            break;
        // Control points are taken in as they are. A Bezier curve never leaves their hull, so the
        // box contains it but may be too large: 0,0 to 10,0 with control point 5,10 reaches only y
        // = 5, yet the box goes to 10.
        case kXPLSegmentQuadraticBezier:
            add(v[0], v[1]);
            add(v[2], v[3]);
            break;
        case kXPLSegmentCubicBezier:
            add(v[0], v[1]);
            add(v[2], v[3]);
            add(v[4], v[5]);
            break;
        case kXPLSegmentRect:
            // Two opposite corners are enough here, as no matrix is applied.
            add(v[0], v[1]);
            add(v[0] + v[2], v[1] + v[3]);
            break;
        case kXPLSegmentArc: {
            CXPLPathArcData arc(v);
            arc.AddToBox(current, bounds);
            break;
        }
        case kXPLSegmentEllipse: {
            const double r = v[2];
            const double b = MinorRadius(r, v[3]);
            bounds = UnionDKBox(bounds, TransformDKBox(EllipseMatrix(v[0], v[1], v[4], nullptr), {-r, -b, r, b}));
            break;
        }
        default:
            break;
        }
    }
    if (drawParam != nullptr) {
        // Half the line lies on each side of the outline: width 2 turns 0 to 10 into -1 to 11. The
        // Stroke flag is not consulted, so passing a draw parameter is what adds the margin.
        const double half = const_cast<CXPLDrawParam*>(drawParam)->GetWidth(false) / 2;
        bounds = {bounds.x0 - half, bounds.y0 - half, bounds.x1 + half, bounds.y1 + half};
    }
    *box = bounds;
    return true;
}

// Does nothing for an invisible or empty path. The output path comes from the output system and is
// given back through ReleaseObject on every way out after it was created.
void CXPLPath::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    if (output == nullptr || Invisible)
        return;
    EnsureBuilt();
    if (Commands.empty())
        return;
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (path == nullptr)
        return;
    if (BuildOutputPath(path, ctm) != 0) {
        output->ReleaseObject(path);
        return;
    }
    const XPLPenState state = XPLPenState::From(drawParam);
    // The points are already mapped, so the pen gets the matrix's x scale separately to make the
    // line width follow.
    state.Apply(output->GetBrush(), output->GetPen(), Alpha, DKMatrixScaleX(ctm), state.Width);
    // The fill goes first so that the outline lies on top of it. Each needs both its colour and
    // its flag, and the stroke uses the same path, snapped if it was filled.
    if (state.FillColor != nullptr && Fill) {
        path->SnapRectangle();
        output->FillPath(path);
    }
    if (state.StrokeColor != nullptr && Stroke)
        output->StrokePath(path);
    output->ReleaseObject(path);
}

// The point is in the path's own coordinates, since the path is built with the identity matrix.
// The interior is tested first, then the outline if the path has a stroke.
bool CXPLPath::HitTest(double x, double y, ICPKOutputSystem* output, const CXPLDrawParam* drawParam)
{
    if (output == nullptr)
        return false;
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (path == nullptr)
        return false;
    bool hit = false;
    if (BuildOutputPath(path, kDKIdentityMatrix) == 0) {
        bool decided = false;
        // A path with neither fill nor stroke is tested by its interior. A miss is final only
        // without a stroke; otherwise the point may still be on the part of the line outside the
        // fill. A path with a stroke alone skips this test, so its inside is no hit.
        if (Fill || !Stroke) {
            path->SnapRectangle();
            if (path->Contains(x, y) != 0) {
                hit = true;
                decided = true;
            } else if (!Stroke) {
                decided = true;
            }
        }
        if (!decided) {
            IDKOutputPen* pen = output->GetPen();
            if (drawParam != nullptr) {
                const XPLPenState state = XPLPenState::From(drawParam);
                // The extra unit of width widens the target by half a unit on each side: a line of
                // width 1 is hit up to 1 unit from its centre. Without a draw parameter a width of
                // 2 gives the same reach.
                state.Apply(nullptr, pen, 1.0f, 1.0, state.Width + 1);
            } else if (pen != nullptr) {
                pen->SetWidth(2);
            }
            // Without a pen the outline cannot be tested and counts as missed.
            hit = pen != nullptr && path->OutlineContains(pen, x, y) != 0;
        }
    }
    output->ReleaseObject(path);
    return hit;
}
