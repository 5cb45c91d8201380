// The path unit: building its abbreviated text and its segment records once
// into commands, the output path it emits (arcs in centre form, ellipses,
// rectangles, the fill rule), its box, its drawing into the recording fake
// and its hit test on a device-less output system.
#include <gtest/gtest.h>

#include "DrawingTestSupport.h"
#include "PagesTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLPath.h"
#include "render/OutputSystemFactory.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace drawingtest;
using namespace pagestest;

// A path with a context whose parse log records.
struct LoggedPath {
    // Declared before Path so that it is built first and destroyed last, as Path keeps a pointer
    // to it. A copy of this struct would have a Path that still points at the first one's Context.
    CXPLDocContext Context{CUnicodeString(L"/")};
    CXPLPath Path;

    LoggedPath()
    {
        Context.ParseLog.Enable(true);
        Path.Context = &Context;
        // A recognisable ID: TakeCodes checks that each log entry carries this number, so entries
        // are tied to the path that caused them.
        Path.ID = 77;
    }
    // Empties the log as it reads it, so a second call returns only what was logged in between.
    // The tests use that to show that nothing was logged again.
    std::vector<int64_t> TakeCodes()
    {
        std::vector<int64_t> codes;
        for (uint32_t i = 0; i < Context.ParseLog.GetCount(); ++i) {
            const XPLParseLogEntry* entry = Context.ParseLog.GetLogEntry(i);
            EXPECT_EQ(entry->Number, 77);
            codes.push_back(entry->Code);
        }
        Context.ParseLog.Clear();
        return codes;
    }
    // Gives the commands as plain numbers, which the tables can list and a failed check can print.
    std::vector<int> Codes() const { return std::vector<int>(Path.Commands.begin(), Path.Commands.end()); }
};

TEST(Path, AbbreviatedDataIsParsedOnce)
{
    const struct {
        const wchar_t* Text;
        // What the first EnsureBuilt returns: 1060 for empty text, 1062 for text that fails to
        // parse. Blank text counts as the second kind, because it is not empty but holds no start.
        int Result;
        // Codes may be logged although the result is 0: an ellipse with 1.5 logs 1065 and is
        // stored with 0 in its place. A failure logs its specific code first, where there is one,
        // such as 1063 for a rectangle of width 0, then 1062.
        std::vector<int64_t> Logged;
        // In the order of their numbers from 1 to 9 the commands are S, M, L, Q, B, A, C, R and E.
        // A second S or M directly after the first replaces it, and a C directly after a start, a
        // move or another C adds nothing.
        std::vector<int> Commands;
        // Operands of all commands in one flat list, so a reader needs the command to know how
        // many to take: 2 for a line, 7 for an arc, 1 for a close. An arc stores its end point
        // first: "A 50 50 0 0 1 100 0" becomes 100, 0, 50, 50, 0, 0, 1.
        std::vector<double> Coordinates;
    } cases[] = {
        {L"S 0 0 L 100 0 L 100 50 C", 0, {}, {1, 3, 3, 7}, {0, 0, 100, 0, 100, 50, 1}},
        {L"R 10 10 80 40", 0, {}, {8}, {10, 10, 80, 40}},
        {L"S 0 0 A 50 50 0 0 1 100 0", 0, {}, {1, 6}, {0, 0, 100, 0, 50, 50, 0, 0, 1}},
        {L"E 50 50 20 0.5 30", 0, {}, {9}, {50, 50, 20, 0.5, 30}},
        {L"S 0 0 S 5 5 L 10 10", 0, {}, {1, 3}, {5, 5, 10, 10}},
        {L"\t S 0 0\r\nM 1 1 M 2 2 C L 3 3", 0, {}, {1, 2, 3}, {0, 0, 2, 2, 3, 3}},
        {L"S 0 0 C L 1 1", 0, {}, {1, 3}, {0, 0, 1, 1}},
        {L"S 0 0 Q 1 2 3 4 B 5 6 7 8 9 10 C C", 0, {}, {1, 4, 5, 7}, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}},
        {L"E 0 0 5 1.5 0", 0, {1065}, {9}, {0, 0, 5, 0, 0}},
        {L"L 10 10", 1062, {1061, 1062}, {}, {}},
        {L"M 0 0 L 1 1", 1062, {1061, 1062}, {}, {}},
        // A failed parse keeps what it compiled before the failure.
        {L"S 0,0 L 1 1", 1062, {1062}, {1}, {0, 0}},
        {L"S 0 0 l 10 10", 1062, {1062}, {1}, {0, 0}},
        {L"S 0 0 L 10 10 20 20", 1062, {1062}, {1, 3}, {0, 0, 10, 10}},
        {L"S 0 0 L 10", 1062, {1062}, {1}, {0, 0}},
        {L"S 0 0 R 0 0 0 10", 1062, {1063, 1062}, {1}, {0, 0}},
        {L"S 0 0 E 0 0 -1 0 0", 1062, {1064, 1062}, {1}, {0, 0}},
        {L"", 1060, {1060}, {}, {}},
        {L"  ", 1062, {1061, 1062}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << std::string(c.Text, c.Text + std::wcslen(c.Text)) << '"');
        LoggedPath p;
        p.Path.AbbreviatedData = new CXPLPath::AnsiString();
        // Filled in directly because SetAbbreviatedData would build the path at once, and the
        // count of 0 before EnsureBuilt could not be checked.
        p.Path.AbbreviatedData->Assign(c.Text);
        EXPECT_EQ(p.Path.GetSegmentCount(), 0u);  // counting builds nothing
        EXPECT_EQ(p.Path.EnsureBuilt(), c.Result);
        EXPECT_EQ(p.TakeCodes(), c.Logged);
        EXPECT_EQ(p.Codes(), c.Commands);
        EXPECT_EQ(p.Path.Coordinates, c.Coordinates);
        // The build is tried once: no second attempt, no second log entry.
        EXPECT_EQ(p.Path.EnsureBuilt(), 0);
        EXPECT_TRUE(p.TakeCodes().empty());
        // A successful build drops the text; a failed one keeps it to write.
        EXPECT_EQ(p.Path.AbbreviatedData == nullptr, c.Result == 0);
    }
}

TEST(Path, SegmentRecordsAreAppliedInOrder)
{
    auto start = [](double x, double y) {
        auto* s = new CXPLPathStartData();
        s->Point = {x, y};
        return s;
    };
    auto line = [](double x, double y) {
        auto* l = new CXPLPathLineData();
        l->Point = {x, y};
        return l;
    };
    auto close = [](bool closed) {
        auto* c = new CXPLPathCloseData();
        c->Closed = closed;
        return c;
    };
    auto rect = [](double x0, double y0, double x1, double y1) {
        auto* r = new CXPLPathRectData();
        r->Box = {x0, y0, x1, y1};
        return r;
    };
    auto ellipse = [](double cx, double cy, double r, double angle) {
        auto* e = new CXPLPathEllipseData();
        e->Center = {cx, cy};
        e->Radius = r;
        e->Angle = angle;
        return e;
    };
    // Sets only the end point. The two control points stay unset, which is the case the table
    // checks: from (1, 2) to (7, 8) they become (1, 2) and (7, 8).
    auto cubic = [](double x, double y) {
        auto* b = new CXPLPathCubicBezierData();
        b->Point3 = {x, y};
        return b;
    };
    // The size goes in as text so that the table can give one radius, two or none. Rotation and
    // flags keep their defaults, which appear in the expected operands as 0, 0 and 1.
    auto arc = [](const wchar_t* size, double x, double y) {
        auto* a = new CXPLPathArcData();
        DK_ARRAY::ParseText(size, &a->EllipseSize);
        a->EndPoint = {x, y};
        return a;
    };
    const struct {
        const char* Name;
        std::vector<CXPLPathData*> Records;
        int Result;
        std::vector<int> Commands;
        // A false close adds a start, not a close. For the ellipse at (10, 10) with radius 5 and
        // angle 90, that start is (10 + 5 cos 90, 10 + 5 sin 90) = (10, 15).
        std::vector<double> Coordinates;
    } cases[] = {
        {"a line first is refused", {line(1, 1), start(0, 0)}, 1061, {}, {}},
        {"a rectangle first, its corners in any order", {rect(10, 20, 4, 8), line(0, 0)}, 0, {8, 3},
         {10, 20, 6, 12, 0, 0}},
        {"an ellipse first", {ellipse(5, 5, 2, 0)}, 0, {9}, {5, 5, 2, 0, 0}},
        {"a false close starts a figure at the current point",
         {start(0, 0), line(4, 0), close(false), line(4, 4)}, 0, {1, 3, 1, 3}, {0, 0, 4, 0, 4, 0, 4, 4}},
        {"a true close closes after a line", {start(0, 0), line(4, 0), close(true)}, 0, {1, 3, 7},
         {0, 0, 4, 0, 1}},
        {"a false close after an ellipse starts at the ellipse's start point",
         {ellipse(10, 10, 5, 90), close(false)}, 0, {9, 1}, {10, 10, 5, 0, 90, 10, 15}},
        {"a cubic without control points uses the current and the end point", {start(1, 2), cubic(7, 8)}, 0,
         {1, 5}, {1, 2, 1, 2, 7, 8, 7, 8}},
        {"an arc takes one radius for both, or two", {start(0, 0), arc(L"[5]", 10, 0), arc(L"[3 4]", 0, 0)}, 0,
         {1, 6, 6}, {0, 0, 10, 0, 5, 5, 0, 0, 1, 0, 0, 3, 4, 0, 0, 1}},
        {"an arc without radii keeps 0", {start(0, 0), arc(L"[]", 10, 0)}, 0, {1, 6}, {0, 0, 10, 0, 0, 0, 0, 0, 1}},
        {"no record", {}, 1060, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoggedPath p;
        // Copies the pointers, not the records. Each record in the table is used by one case only,
        // so no two paths share one.
        p.Path.Data = new std::vector<CXPLPathData*>(c.Records);
        EXPECT_EQ(p.Path.EnsureBuilt(), c.Result);
        EXPECT_EQ(p.Codes(), c.Commands);
        EXPECT_EQ(p.Path.Coordinates, c.Coordinates);
        // Records log one code, the same as the result. Text that lacks a start logs 1061 and then
        // 1062.
        EXPECT_EQ(p.TakeCodes(), c.Result != 0 ? std::vector<int64_t>{c.Result} : std::vector<int64_t>{});
    }
}

// The path's output path under a matrix, as recorded calls.
RecordingPath BuiltOutline(const wchar_t* text, const __DK_MATRIX& ctm = kIdentity, int rule = 1)
{
    LoggedPath p;
    // Has to be set before BuildOutputPath, which turns it into the fill mode: rule 1 gives mode 1
    // and rule 2 gives mode 0.
    p.Path.Rule = DK_FILLRULE_TYPE(rule);
    EXPECT_EQ(p.Path.SetAbbreviatedData(text), 0);
    RecordingPath out;
    EXPECT_EQ(p.Path.BuildOutputPath(&out, ctm), 0);
    return out;
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The null and size checks
// come first because the loop would otherwise read through a null pointer or past the end.
void ExpectNumbers(const PathCall* call, const std::vector<double>& expected)
{
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->Numbers.size(), expected.size()) << call->Name;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(call->Numbers[i], expected[i], 1e-4) << call->Name << " number " << i;
}

TEST(Path, OutputPathOfLinesRectanglesAndRules)
{
    RecordingPath triangle = BuiltOutline(L"S 0 0 L 100 0 L 100 50 C", {2, 0, 0, 2, 1, 1});
    EXPECT_EQ(triangle.Names(), "BeginFigure MoveTo LineTo LineTo CloseFigure SetFillMode");
    // The matrix doubles and then adds 1, and is applied to each point as it is emitted: (0, 0)
    // becomes (1, 1) and (100, 50) becomes (201, 101).
    ExpectNumbers(triangle.Find("MoveTo"), {1, 1});
    // The second argument of Find counts from 0, so 1 asks for the second LineTo.
    ExpectNumbers(triangle.Find("LineTo", 1), {201, 101});
    ExpectNumbers(triangle.Find("SetFillMode"), {1});

    RecordingPath rect = BuiltOutline(L"R 10 10 80 40", kIdentity, 2);
    EXPECT_EQ(rect.Names(), "BeginFigure MoveTo LineTo LineTo LineTo CloseFigure SetFillMode");
    // The operands are a corner and a size, so the far corner is (10 + 80, 10 + 40) = (90, 50).
    // The fourth side has no LineTo of its own; CloseFigure draws it.
    ExpectNumbers(rect.Find("LineTo", 1), {90, 50});
    ExpectNumbers(rect.Find("LineTo", 2), {10, 50});
    ExpectNumbers(rect.Find("SetFillMode"), {0});

    RecordingPath curves = BuiltOutline(L"S 0 0 M 1 1 Q 1 2 3 4 B 5 6 7 8 9 10", kIdentity, 7);
    // A move inside the path emits MoveTo without a new BeginFigure, and an open path gets no
    // CloseFigure.
    EXPECT_EQ(curves.Names(), "BeginFigure MoveTo MoveTo QuadTo CubicTo");  // rule 7 sets no mode
    ExpectNumbers(curves.Find("CubicTo"), {5, 6, 7, 8, 9, 10});

    CXPLPath empty;
    RecordingPath none;
    EXPECT_EQ(empty.BuildOutputPath(&none, kIdentity), 1);
    EXPECT_EQ(empty.BuildOutputPath(nullptr, kIdentity), 1);
}

TEST(Path, ArcsInCentreForm)
{
    // Radii of 1 cannot span a chord of 10: they grow to 5, the centre lies
    // midway, and the arc runs from 180 degrees through 180 more.
    RecordingPath enlarged = BuiltOutline(L"S 0 0 A 1 1 0 0 1 10 0", {2, 0, 0, 2, 1, 1});
    EXPECT_EQ(enlarged.Names(), "BeginFigure MoveTo AddArc MoveTo SetFillMode");
    // The numbers are the box around the origin, the six matrix values, the start angle and the
    // sweep. The box keeps the radius of 5 unscaled; scale and centre are in the matrix, where the
    // centre (5, 0) becomes (11, 1).
    ExpectNumbers(enlarged.Find("AddArc"), {-5, -5, 5, 5, 2, 0, 0, 2, 11, 1, 180, 180});
    // After the arc the current point is set to its end explicitly: (10, 0) under the matrix is
    // (21, 1).
    ExpectNumbers(enlarged.Find("MoveTo", 1), {21, 1});

    // A quarter circle of radius 10 from (0, 0) to (10, 10): centre (0, 10),
    // start at -90 degrees, sweep +90 (clockwise on a y-down page).
    RecordingPath quarter = BuiltOutline(L"S 0 0 A 10 10 0 0 1 10 10");
    ExpectNumbers(quarter.Find("AddArc"), {-10, -10, 10, 10, 1, 0, 0, 1, 0, 10, -90, 90});
    // The other sweep direction takes the centre across the chord.
    RecordingPath counter = BuiltOutline(L"S 0 0 A 10 10 0 0 0 10 10");
    // Seen from the centre (10, 0), the start (0, 0) lies at 180 degrees and the end (10, 10) at
    // 90, so the sweep is -90.
    ExpectNumbers(counter.Find("AddArc"), {-10, -10, 10, 10, 1, 0, 0, 1, 10, 0, 180, -90});
    // The large arc with the same sweep goes the long way round.
    RecordingPath large = BuiltOutline(L"S 0 0 A 10 10 0 1 1 10 10");
    // Same centre and start angle as the arc before, but turning the other way: 180 + 270 = 450,
    // which is again 90 degrees.
    ExpectNumbers(large.Find("AddArc"), {-10, -10, 10, 10, 1, 0, 0, 1, 10, 0, 180, 270});

    // Radii of 0 draw a line; an end on the start draws nothing.
    EXPECT_EQ(BuiltOutline(L"S 0 0 A 0 0 0 0 1 10 5").Names(), "BeginFigure MoveTo LineTo SetFillMode");
    // Find returns a pointer into the temporary path, which lives until the end of this statement.
    // Storing the pointer for a later line would leave it dangling.
    ExpectNumbers(BuiltOutline(L"S 0 0 A 0 0 0 0 1 10 5").Find("LineTo"), {10, 5});
    EXPECT_EQ(BuiltOutline(L"S 3 3 A 5 5 0 0 1 3 3").Names(), "BeginFigure MoveTo SetFillMode");

    // After a curve the arc starts at the curve's end (10, 0), not at its
    // control point: with radius 5 its centre is (15, 0).
    ExpectNumbers(BuiltOutline(L"S 0 0 Q 5 5 10 0 A 5 5 0 0 1 20 0").Find("AddArc"),
                  {-5, -5, 5, 5, 1, 0, 0, 1, 15, 0, 180, 180});
    ExpectNumbers(BuiltOutline(L"S 0 0 B 1 1 2 2 10 0 A 5 5 0 0 1 20 0").Find("AddArc"),
                  {-5, -5, 5, 5, 1, 0, 0, 1, 15, 0, 180, 180});
}

TEST(Path, EllipsesKeepTheirAxisRatio)
{
    // Eccentricity e gives the axes r and r (1 - e) / (1 + e).
    RecordingPath ellipse = BuiltOutline(L"E 50 50 20 0.5 0");
    EXPECT_EQ(ellipse.Names(), "BeginFigure MoveTo AddArc CloseFigure SetFillMode");
    // The figure starts at angle 0 on the long axis, at (50 + 20, 50).
    ExpectNumbers(ellipse.Find("MoveTo"), {70, 50});
    // With e = 0.5 the short axis is 20 * 0.5 / 1.5 = 20 / 3. The ellipse is an arc of 360 degrees
    // around the origin, which the matrix moves to (50, 50).
    ExpectNumbers(ellipse.Find("AddArc"), {-20, -20.0 / 3, 20, 20.0 / 3, 1, 0, 0, 1, 50, 50, 0, 360});

    // Turned by 90 degrees, the figure starts below the centre.
    RecordingPath turned = BuiltOutline(L"E 50 50 20 0 450");
    // 450 degrees is a full turn plus 90. With y pointing down, the start moves from the right of
    // the centre to (50, 50 + 20).
    ExpectNumbers(turned.Find("MoveTo"), {50, 70});
    ExpectNumbers(turned.Find("AddArc"), {-20, -20, 20, 20, 0, 1, -1, 0, 50, 50, 0, 360});

    // 1.5 is logged and drawn as a circle.
    LoggedPath p;
    EXPECT_EQ(p.Path.SetAbbreviatedData(L"E 0 0 8 1.5 0"), 0);
    // The code is already logged here, before any output path is asked for, because
    // SetAbbreviatedData builds the path itself.
    EXPECT_EQ(p.TakeCodes(), std::vector<int64_t>{1065});
    RecordingPath circle;
    p.Path.BuildOutputPath(&circle, kIdentity);
    // With the eccentricity taken as 0 the second axis is 8 * 1 / 1, the same as the first.
    ExpectNumbers(circle.Find("AddArc"), {-8, -8, 8, 8, 1, 0, 0, 1, 0, 0, 0, 360});
}

TEST(Path, BoundaryIsTheControlPointBox)
{
    CXPLDrawParam wide;
    // Half of the width is added on each side, so the triangle's box from (0, 0) to (100, 50)
    // grows to (-2, -2) and (102, 52).
    wide.SetWidth(4);
    const struct {
        const wchar_t* Text;
        bool WithParam;
        // The box may be larger than the drawing. The quadratic curve's own top is at y = -10, but
        // its control point at -20 sets the edge.
        __DK_BOX Box;
    } cases[] = {
        {L"S 0 0 L 100 0 L 100 50 C", false, {0, 0, 100, 50}},
        {L"S 0 0 L 100 0 L 100 50 C", true, {-2, -2, 102, 52}},
        {L"S 0 0 Q 50 -20 100 0", false, {0, -20, 100, 0}},
        {L"R 10 10 80 40", false, {10, 10, 90, 50}},
        // The whole circle of the quarter arc.
        {L"S 0 0 A 10 10 0 0 1 10 10", false, {-10, 0, 10, 20}},
        {L"S 0 0 A 0 0 0 0 1 10 5", false, {0, 0, 10, 5}},
        {L"E 50 50 20 0.5 0", false, {30, 50 - 20.0 / 3, 70, 50 + 20.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.Text, c.Text + std::wcslen(c.Text)));
        CXPLPath path;
        ASSERT_EQ(path.SetAbbreviatedData(c.Text), 0);
        __DK_BOX box{};
        EXPECT_TRUE(path.GetBoundary(c.WithParam ? &wide : nullptr, &box));
        ExpectBox(box, c.Box.x0, c.Box.y0, c.Box.x1, c.Box.y1, 1e-4);
    }
    CXPLPath empty;
    // Filled with odd values so that the last check can show that a failed GetBoundary leaves the
    // caller's box as it was.
    __DK_BOX box{1, 2, 3, 4};
    EXPECT_FALSE(empty.GetBoundary(nullptr, &box));
    ExpectBox(box, 1, 2, 3, 4);
}

TEST(Path, DrawFillsThenStrokesWithAlphaAndScaledWidth)
{
    CXPLDrawParam param;
    Paint(param, 0xFFFF0000u, 0xFF0000FFu, 2);
    const struct {
        const char* Name;
        bool Fill;
        bool Stroke;
        bool WithParam;
        // Scales the alpha of both colours and drops the fraction: 255 * 0.5 = 127.5 becomes 127,
        // the 7f in the expected brush and pen.
        float Alpha;
        std::vector<std::string> Calls;
        std::string Brush;
        std::string Pen;
        // The pen width is scaled with the matrix: 2 * 3 = 6. Without a parameter it is 0.
        double PenWidth;
    } cases[] = {
        {"filled and stroked, half alpha", true, true, true, 0.5f, {"FillPath", "StrokePath"}, "#7fff0000",
         "#7f0000ff", 6},
        {"stroked only", false, true, true, 1.0f, {"StrokePath"}, "", "#ff0000ff", 6},
        {"without a parameter both are black", true, true, false, 1.0f, {"FillPath", "StrokePath"}, "#ff000000",
         "#ff000000", 0},
        {"neither", false, false, true, 1.0f, {}, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLPath path;
        path.Fill = c.Fill;
        path.Stroke = c.Stroke;
        path.Alpha = c.Alpha;
        ASSERT_EQ(path.SetAbbreviatedData(L"R 10 10 20 20"), 0);
        Output output;
        // Drops whatever was recorded so far, so that the list compared below holds only what Draw
        // did.
        output.Clear();
        path.Draw(&output, {3, 0, 0, 3, 0, 0}, c.WithParam ? &param : nullptr);
        std::vector<std::string> names;
        for (const RecordedCall& call : output.Calls())
            names.push_back(call.name);
        // The order counts: the stroke comes after the fill, or the fill would cover the inner
        // half of the line.
        EXPECT_EQ(names, c.Calls);
        for (const RecordedCall& call : output.Calls()) {
            // The rectangle scaled by 3.
            EXPECT_NE(call.detail.find("M 30 30 L 90 30 L 90 90 L 30 90 Z"), std::string::npos) << call.detail;
            if (call.name == "FillPath") {
                EXPECT_NE(call.detail.find("brush=" + c.Brush), std::string::npos) << call.detail;
            }
            if (call.name == "StrokePath") {
                EXPECT_NE(call.detail.find("pen=" + c.Pen), std::string::npos) << call.detail;
                // Reads the pen from the output system after Draw has returned, so it is the pen
                // that was set last.
                EXPECT_EQ(output.GetPen()->GetWidth(), c.PenWidth);
            }
        }
    }

    // Invisible or without an output system: nothing.
    CXPLPath hidden;
    hidden.Invisible = true;
    hidden.SetAbbreviatedData(L"R 0 0 5 5");
    Output output;
    output.Clear();
    hidden.Draw(&output, kIdentity, nullptr);
    hidden.Draw(nullptr, kIdentity, nullptr);
    EXPECT_TRUE(output.Calls().empty());
}

TEST(Path, HitTestByContainmentOrStrokeTolerance)
{
    // A real output system rather than the recording fake, because the hit test needs real
    // geometry. No device is begun on it.
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    ASSERT_NE(output, nullptr);
    CXPLDrawParam wide;
    wide.SetWidth(4);
    const struct {
        const char* Name;
        const wchar_t* Text;
        bool Fill;
        // A path that is only stroked is hit near its line and not inside. In the other cases the
        // inside counts, even with neither flag set, and a stroke adds its tolerance: x = 9.3 lies
        // outside the rectangle that starts at 10 but still hits.
        bool Stroke;
        // Sets the tolerance around the line. With the default of 2 it reaches 1 to each side, so
        // the pixel centre 0.5 is hit and 1.5 is not. With width 4 it is 5, reaching 2.5, so 1.5
        // is hit and 3.5 is not.
        bool WithParam;
        double X;
        double Y;
        bool Hit;
    } cases[] = {
        {"inside a filled rectangle", L"R 10 10 80 40", true, false, false, 50, 30, true},
        {"outside a filled rectangle", L"R 10 10 80 40", true, false, false, 95, 30, false},
        {"inside, neither filled nor stroked", L"R 10 10 80 40", false, false, false, 50, 30, true},
        {"inside a stroked-only rectangle", L"R 10 10 80 40", false, true, false, 50, 30, false},
        // Device pixels are hit at their centres: width 2 reaches row 0 of
        // a line along y = 0, width 4 + 1 rows 0 and 1.
        {"on a line within the default tolerance", L"S 0 0 L 100 0", false, true, false, 50, 0.4, true},
        {"beside a line past the default tolerance", L"S 0 0 L 100 0", false, true, false, 50, 1.4, false},
        {"beside a line within width + 1", L"S 0 0 L 100 0", false, true, true, 50, 1.4, true},
        {"beside a line past width + 1", L"S 0 0 L 100 0", false, true, true, 50, 3.4, false},
        {"near the edge of a filled, stroked rectangle", L"R 10 10 80 40", true, true, false, 9.3, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLPath path;
        path.Fill = c.Fill;
        path.Stroke = c.Stroke;
        ASSERT_EQ(path.SetAbbreviatedData(c.Text), 0);
        EXPECT_EQ(path.HitTest(c.X, c.Y, output.get(), c.WithParam ? &wide : nullptr), c.Hit);
    }
    CXPLPath path;
    path.SetAbbreviatedData(L"R 0 0 10 10");
    // The point lies inside the rectangle, but without an output system the answer is no hit.
    EXPECT_FALSE(path.HitTest(5, 5, nullptr, nullptr));
}

TEST(Path, SegmentsAndTheStartPoint)
{
    CXPLPath path;
    ASSERT_EQ(path.SetAbbreviatedData(L"S 1 2 A 3 4 5 1 0 6 7 C"), 0);
    ASSERT_EQ(path.GetSegmentCount(), 3u);
    XPLPathSegment segment;
    ASSERT_EQ(path.GetSegment(1, &segment), 0);
    EXPECT_EQ(segment.Code, kXPLSegmentArc);
    const std::vector<double> arc(segment.Operands, segment.Operands + 7);
    // The text gives radii, rotation, flags and then the end point; the segment gives the end
    // point first.
    EXPECT_EQ(arc, (std::vector<double>{6, 7, 3, 4, 5, 1, 0}));
    // Segment indexes start at 0, so 3 is one past the last of three. Unlike page numbers, 0 is
    // valid here.
    EXPECT_EQ(path.GetSegment(3, &segment), 5);
    EXPECT_EQ(path.GetSegment(-1, &segment), 5);
    XPLPathSegment all[3];
    // The call passes no size, so the caller's array must have room for GetSegmentCount entries.
    EXPECT_EQ(path.GetSegments(all), 0);
    EXPECT_EQ(all[2].Code, kXPLSegmentClose);
    EXPECT_EQ(all[2].Operands[0], 1);
    EXPECT_EQ(path.GetSegments(nullptr), 5);
    // The pointer must be the address of the IXEKPath part of the object, since callers will use
    // it as that interface.
    EXPECT_EQ(static_cast<IXEKPath*>(&path), path.QueryInterface(kXEKIIDPath));

    EXPECT_EQ(path.SetStartPoint(8, 9), 0);
    // The existing start is overwritten in place; no second one is added in front of the arc.
    EXPECT_EQ(path.Coordinates[0], 8);
    EXPECT_EQ(path.Coordinates[1], 9);

    CXPLPath made;
    made.InitNewPath();
    EXPECT_EQ(made.SetStartPoint(3, 4), 0);
    // A new path has no start yet, so here the same call adds one instead of replacing it.
    EXPECT_EQ(made.Coordinates, (std::vector<double>{3, 4}));
    // Returns 0 although nothing is added, so a caller cannot tell from the result that the close
    // was dropped; the count stays 1.
    EXPECT_EQ(made.AddClose(true), 0);  // after a start: ignored
    EXPECT_EQ(made.GetSegmentCount(), 1u);

    CXPLPath rect;
    rect.SetAbbreviatedData(L"R 0 0 1 1");
    // The path begins with a rectangle, so there is no start to move, and the call refuses with
    // its own code.
    EXPECT_EQ(rect.SetStartPoint(3, 4), kXPLPathStartNotFirst);
}

TEST(Path, EndOfElementBuildsOrDefers)
{
    TestResource resource;
    CXPLBaseUnitCollection* paths = resource.NewCollection();
    // Text: built on first use, the segments dropped.
    auto* text = new CXPLPath();
    text->ID = 1;
    text->AbbreviatedData = new CXPLPath::AnsiString();
    text->AbbreviatedData->Assign(L"R 0 0 4 4");
    // Gives the path both forms at once, to show that the text wins and the segment records are
    // thrown away.
    text->Data = new std::vector<CXPLPathData*>{new CXPLPathLineData()};
    resource.Add(paths, text, &CXPLPath::ResolveResources);
    EXPECT_EQ(text->Data, nullptr);
    // Ending the element does not parse the text. GetBoundary below is the first call that needs
    // the commands, and it builds them.
    EXPECT_FALSE(text->IsBuilt());
    __DK_BOX box{};
    EXPECT_TRUE(text->GetBoundary(nullptr, &box));
    ExpectBox(box, 0, 0, 4, 4);

    // Segments: built at once.
    auto* segments = new CXPLPath();
    segments->ID = 2;
    auto* start = new CXPLPathStartData();
    start->Point = {1, 1};
    segments->Data = new std::vector<CXPLPathData*>{start};
    resource.Add(paths, segments, &CXPLPath::ResolveResources);
    EXPECT_TRUE(segments->IsBuilt());
    EXPECT_EQ(segments->Data, nullptr);
    // The hook also registers the unit with the resource, where it is found by its ID together
    // with its kind.
    EXPECT_EQ(resource.Part.FindUnit(2, kXPLUnitPath), segments);

    CXPLPath loose;
    // Without a collection there is nowhere to register the path, and the hook returns 5.
    EXPECT_EQ(loose.ResolveResources(nullptr), 5);
}

}  // namespace
