// The output path: figures, shapes and their direction, bounds, transforms,
// reversing, flattening, rectangle snapping and pixel hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "render/RenderGeometry.h"
#include "render/RenderPath.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"

namespace {

using V = CRenderPath::Verb;

// Returns a copy, so a list taken before an operation can still be compared with the path
// afterwards.
std::vector<V> VerbsOf(const CSkiaOutputPath& p) { return p.GetPath().Verbs(); }

// Twice the signed area of the flattened first contour; negative for a
// contour that runs counter-clockwise on the screen (y downwards).
double SignedArea(const CRenderPath& path) {
    // With no contour at all, at(0) throws, so the test fails instead of reading past the end.
    auto polys = path.Flatten(0.01);
    const auto& pts = polys.at(0).points;
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CRenderPoint& a = pts[i];
        // The index wraps from the last point to the first and closes the polygon. If the
        // flattened contour already repeats its start, that extra pair adds zero.
        const CRenderPoint& b = pts[(i + 1) % pts.size()];
        // The shoelace sum. For the rectangle (0,0), (0,20), (10,20), (10,0) the terms are 0,
        // -200, -200 and 0, so the result is -400, twice the area of 200 with the sign of a
        // counter-clockwise run.
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

TEST(OutputPathTest, AddLineJoinsAndGaps) {
    CSkiaOutputPath joined;
    joined.AddLine(0, 0, 10, 0);
    joined.AddLine(10, 0, 10, 10);
    EXPECT_EQ(VerbsOf(joined), (std::vector<V>{V::kMove, V::kLine, V::kLine}));

    // Within 0.0001 counts as the same point.
    CSkiaOutputPath near;
    near.AddLine(0, 0, 10, 0);
    near.AddLine(10.00005, 0, 10, 10);
    EXPECT_EQ(VerbsOf(near), (std::vector<V>{V::kMove, V::kLine, V::kLine}));

    CSkiaOutputPath gap;
    gap.AddLine(0, 0, 10, 0);
    // The new start (20, 0) lies 10 away from the last end, so a joining line is put in first.
    // That is why three lines come out of two calls, with the join's end as point 2.
    gap.AddLine(20, 0, 20, 10);
    EXPECT_EQ(VerbsOf(gap), (std::vector<V>{V::kMove, V::kLine, V::kLine, V::kLine}));
    EXPECT_EQ(gap.GetPath().Points()[2].x, 20);

    CSkiaOutputPath closed;
    closed.AddLine(0, 0, 10, 0);
    closed.CloseFigure();
    // The curve starts where the last line ended, but closing ended that figure, so it gets a move
    // of its own instead of being joined on.
    closed.AddBezier(10, 0, 11, 1, 12, 2, 13, 3);
    EXPECT_EQ(VerbsOf(closed), (std::vector<V>{V::kMove, V::kLine, V::kClose, V::kMove, V::kCubic}));

    // BeginFigure's start at (0, 0) gives way to the next segment's start.
    CSkiaOutputPath begun;
    begun.BeginFigure();
    begun.AddLine(5, 5, 6, 6);
    EXPECT_EQ(VerbsOf(begun), (std::vector<V>{V::kMove, V::kLine}));
    EXPECT_EQ(begun.GetPath().Points()[0].x, 5);

    // The figure flag after each operation.
    CSkiaOutputPath p;
    // The steps run in order on one path, so each expected flag builds on the state left by the
    // rows before. The rows marked "keeps" come after a step that left the flag false and must not
    // change it. Moving or inserting a row can change what later rows should expect.
    struct Step {
        const char* what;
        std::function<void()> op;
        bool done;
    } steps[] = {
        {"MoveTo", [&] { p.MoveTo(1, 1); }, false},
        {"Rotate keeps", [&] { p.Rotate(90); }, false},
        {"AddRect", [&] { p.AddRect(0, 0, 1, 1); }, true},
        {"LineTo", [&] { p.LineTo(3, 3); }, false},
        {"AddEllipse", [&] { p.AddEllipse(0, 0, 2, 2); }, true},
        {"AddArc", [&] { __DK_BOX b{0, 0, 4, 4}; p.AddArc(&b, nullptr, 0, 90); }, false},
        {"SetFillMode keeps", [&] { p.SetFillMode(0); }, false},
        {"Reset", [&] { p.Reset(); }, true},
    };
    for (const Step& s : steps) {
        s.op();
        // The flag is true when no figure is open: after a whole shape or a reset. A move, a line
        // or a quarter arc leaves it false.
        EXPECT_EQ(p.GetFigureFlag(), s.done) << s.what;
    }
}

TEST(OutputPathTest, ShapesRunCounterClockwise) {
    CRenderPath rect, oval, round, arc;
    rect.AddRect({0, 0, 10, 20});
    oval.AddOval({0, 0, 10, 20});
    round.AddRoundRect({0, 0, 10, 20}, 3, 4);
    // A sweep of 400 degrees passes a full turn, and the contour then runs counter-clockwise like
    // the oval. The quarter arc of the next test, with a sweep of 90, runs clockwise.
    arc.AddArc({0, 0, 10, 20}, 30, 400);
    for (const CRenderPath* p : {&rect, &oval, &round, &arc}) EXPECT_LT(SignedArea(*p), 0);
    EXPECT_EQ(rect.Points()[1].x, 0);  // left-top, then left-bottom
    EXPECT_EQ(rect.Points()[1].y, 20);

    // An ellipse's flattened points lie on it.
    auto polys = oval.Flatten(0.01);
    for (const CRenderPoint& q : polys[0].points) {
        // Moves the point to the ellipse's centre (5, 10) and divides by the radii 5 and 10, so
        // that a point on the curve gives u² + v² = 1.
        double u = (q.x - 5) / 5, v = (q.y - 10) / 10;
        EXPECT_NEAR(u * u + v * v, 1, 0.01);
    }
    // Rounded corners stay inside the rectangle and reach its sides.
    CRenderRect b = round.ControlBounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 20);

    // Nothing for an empty oval, a zero sweep or a box with no half width.
    CRenderPath none;
    // All three calls add to the same path, so the single check at the end covers each of them.
    none.AddArc({0, 0, 0, 10}, 0, 90);
    none.AddArc({0, 0, 10, 10}, 0, 0);
    none.AddRoundRect({5, 0, 5, 10}, 1, 1);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(OutputPathTest, ArcsAndRoundRectsThroughMatrices) {
    __DK_BOX oval{0, 0, 10, 10};
    __DK_MATRIX twice{2, 0, 0, 2, 0, 0};
    // Each entry is within 0.0001 of the identity, so the matrix is passed over. Had it been
    // applied, the right edge would be 10 * 1.00005 + 0.00005 = 10.00055, which the tolerance of
    // 1e-4 below would reject.
    __DK_MATRIX almost{1.00005f, 0.00005f, 0, 1, 0.00005f, 0};
    CSkiaOutputPath scaled, plain;
    scaled.AddArc(&oval, &twice, 0, 360);
    plain.AddArc(&oval, &almost, 0, 360);
    __DK_BOX b{};
    ASSERT_TRUE(scaled.GetBounds(&b, 0));
    EXPECT_NEAR(b.x1, 20, 1e-4);
    ASSERT_TRUE(plain.GetBounds(&b, 0));
    EXPECT_NEAR(b.x1, 10, 1e-4);

    CSkiaOutputPath rounded;
    rounded.AddRoundRect(&oval, &twice, 2, 2);
    ASSERT_TRUE(rounded.GetBounds(&b, 0));
    EXPECT_NEAR(b.y1, 20, 1e-4);

    // A quarter arc starts a contour at its start angle, clockwise on screen.
    CSkiaOutputPath quarter;
    // Angle 0 is the middle of the box's right side, (10, 5), and 90 is the middle of its bottom
    // side, (5, 10), because y runs downwards.
    quarter.AddArc(&oval, nullptr, 0, 90);
    EXPECT_NEAR(quarter.GetPath().Points()[0].x, 10, 1e-5);
    EXPECT_NEAR(quarter.GetLastPoint().x, 5, 1e-5);
    EXPECT_NEAR(quarter.GetLastPoint().y, 10, 1e-5);
}

TEST(OutputPathTest, QuadraticsBecomeTheSameCubic) {
    CSkiaOutputPath p;
    p.MoveTo(0, 0);
    // The equal cubic has its control points two thirds of the way from each end to (10, 20):
    // about (6.67, 13.33) and (13.33, 13.33). At its middle y is (3 * 13.33 + 3 * 13.33) / 8 = 10.
    p.QuadTo({10, 20}, {20, 0});
    ASSERT_EQ(VerbsOf(p), (std::vector<V>{V::kMove, V::kCubic}));
    // The curve's midpoint is the quadratic's: (10, 10).
    std::vector<__DK_POS> pts;
    std::vector<uint32_t> starts;
    ASSERT_TRUE(p.Flatten(&pts, &starts, 0.001));
    bool found = false;
    // This needs a flattened point at the very middle of the curve. A flattening that cut it into
    // a few equal steps of odd number would miss it, even with the right cubic.
    for (const __DK_POS& q : pts) found = found || (std::fabs(q.x - 10) < 1e-3 && std::fabs(q.y - 10) < 1e-3);
    EXPECT_TRUE(found);
}

TEST(OutputPathTest, BoundsFillModeAndTransform) {
    CSkiaOutputPath p;
    p.AddRect(1, 2, 3, 4);
    __DK_BOX b{};
    // The second argument acts as a line width, half of it going to each side. The rectangle spans
    // (1, 2) to (4, 6), and a width of 2 widens that by 1 to (0, 1) and (5, 7).
    ASSERT_TRUE(p.GetBounds(&b, 2));
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 1);
    EXPECT_EQ(b.x1, 5);
    EXPECT_EQ(b.y1, 7);
    EXPECT_FALSE(p.GetBounds(&b, -1));
    EXPECT_FALSE(p.GetBounds(nullptr, 1));

    p.SetFillMode(0);
    EXPECT_EQ(p.GetPath().GetFillRule(), CRenderPath::kEvenOdd);
    // Mode 2 is tried while even-odd is set and must leave it in place; winding comes back with
    // mode 1.
    p.SetFillMode(2);
    EXPECT_EQ(p.GetPath().GetFillRule(), CRenderPath::kEvenOdd);
    p.SetFillMode(1);
    EXPECT_EQ(p.GetPath().GetFillRule(), CRenderPath::kWinding);

    __DK_MATRIX nearIdentity{1.00005f, 0.00005f, -0.00005f, 0.99995f, 0.00005f, -0.00005f};
    p.Transform(&nearIdentity);
    EXPECT_EQ(p.GetPath().Points()[0].x, 1);
    __DK_MATRIX shift{1, 0, 0, 1, 10, 0};
    p.Transform(&shift);
    EXPECT_EQ(p.GetPath().Points()[0].x, 11);
    // Transforms add up and turn about the origin: the first point went from (1, 2) to (11, 2) by
    // the shift and now goes to (-2, 11).
    p.Rotate(90);  // (x, y) -> (-y, x)
    EXPECT_NEAR(p.GetPath().Points()[0].x, -2, 1e-5);
    EXPECT_NEAR(p.GetPath().Points()[0].y, 11, 1e-5);

    CSkiaOutputPath empty;
    EXPECT_EQ(empty.GetLastPoint().x, 0);
    // An empty path still succeeds and writes a zero box. The box was last seen with x1 = 5, so a
    // call that left it alone would show.
    ASSERT_TRUE(empty.GetBounds(&b, 0));
    EXPECT_EQ(b.x1, 0);
}

TEST(OutputPathTest, ReverseKeepsClosingAndReversesOrder) {
    CSkiaOutputPath p;
    p.MoveTo(1, 1);  // A
    p.LineTo(2, 2);  // B
    p.LineTo(3, 1);  // C
    // The open contour stays open: it now starts at C and ends at A, and no close is added.
    p.Reverse();
    EXPECT_EQ(VerbsOf(p), (std::vector<V>{V::kMove, V::kLine, V::kLine}));
    const auto& r = p.GetPath().Points();
    EXPECT_EQ(r[0].x, 3);
    EXPECT_EQ(r[1].x, 2);
    EXPECT_EQ(r[2].x, 1);
    EXPECT_FALSE(p.GetFigureFlag());

    CSkiaOutputPath two;
    two.AddRect(0, 0, 1, 1);
    two.MoveTo(5, 5);
    two.CubicTo({6, 5}, {7, 6}, {7, 7});
    // Both the order of the contours and the points within each are reversed, so the verbs must be
    // rebuilt along with the points.
    two.Reverse();
    // The open curve comes first now, backwards; the rectangle stays closed.
    EXPECT_EQ(VerbsOf(two),
              (std::vector<V>{V::kMove, V::kCubic, V::kMove, V::kLine, V::kLine, V::kLine, V::kClose}));
    const auto& q = two.GetPath().Points();
    EXPECT_EQ(q[0].x, 7);
    EXPECT_EQ(q[1].x, 7);  // control points swapped
    EXPECT_EQ(q[2].x, 6);
    EXPECT_EQ(q[3].x, 5);
    // The flag follows the contour that is now last, the closed rectangle. Before reversing, the
    // open curve was last.
    EXPECT_TRUE(two.GetFigureFlag());
}

TEST(OutputPathTest, FlattenRecordsFigureStarts) {
    CSkiaOutputPath p;
    p.AddLine(0, 0, 10, 0);
    p.AddBezier(10, 0, 10, 10, 0, 10, 0, 20);
    p.CloseFigure();
    p.MoveTo(50, 50);
    p.LineTo(60, 50);
    // The vectors start with leftovers to show that Flatten replaces their content. Appending
    // would give three starts, with 7 as the first.
    std::vector<__DK_POS> pts{{9, 9}};
    std::vector<uint32_t> starts{7};
    ASSERT_TRUE(p.Flatten(&pts, &starts, 0.1));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 0u);
    // Each start is an index into the point list, so a figure's points run from its own start up
    // to the next one.
    EXPECT_EQ(pts[starts[1]].x, 50);
    // The closed figure ends with its closing segment, back at its start,
    // after the curve's end point.
    EXPECT_EQ(pts[starts[1] - 1].x, 0);
    EXPECT_EQ(pts[starts[1] - 1].y, 0);
    EXPECT_EQ(pts[starts[1] - 2].y, 20);
    // The first figure holds its start, the line's end, the curve's points and the closing point,
    // that is 3 plus the curve's pieces. More than 5 therefore means at least three pieces.
    EXPECT_GT(starts[1], 5u);  // the curve was split into several lines
    EXPECT_FALSE(p.Flatten(nullptr, &starts, 0.1));
}

TEST(OutputPathTest, SnapRectangle) {
    CSkiaOutputPath rect;
    rect.MoveTo(0.3, 0.4);
    rect.LineTo(0.3, 10.6);  // passed over
    rect.LineTo(20.7, 10.6);
    rect.LineTo(20.7, 0.4);
    rect.LineTo(0.3, 0.4);
    rect.CloseFigure();
    // The first line is passed over, which leaves three lines and the close to form the rectangle.
    // Its edges round to whole pixels: 0.3 and 0.4 to 0, 20.7 to 21 and 10.6 to 11.
    ASSERT_TRUE(rect.SnapRectangle());
    __DK_BOX b{};
    rect.GetBounds(&b, 0);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, 21);
    EXPECT_EQ(b.y1, 11);
    // The snapped path ends in a move after the close, so code that walks the verbs must cope with
    // a last contour that has no lines.
    EXPECT_EQ(VerbsOf(rect),
              (std::vector<V>{V::kMove, V::kLine, V::kLine, V::kLine, V::kClose, V::kMove}));

    // Four examined lines back to the first one's start, without a close.
    CSkiaOutputPath four;
    four.MoveTo(0, 0);
    four.LineTo(0, 2);
    four.LineTo(5, 2);
    four.LineTo(5, 0);
    four.LineTo(0, 0);
    // Since the first line is not examined, the rectangle is measured from (0, 2), and this fifth
    // line is the one that returns there.
    four.LineTo(0, 2);
    EXPECT_TRUE(four.SnapRectangle());

    auto make = [](std::initializer_list<std::pair<double, double>> pts, bool close) {
        auto p = std::make_unique<CSkiaOutputPath>();
        bool first = true;
        for (auto [x, y] : pts) {
            if (first) p->MoveTo(x, y); else p->LineTo(x, y);
            first = false;
        }
        if (close) p->CloseFigure();
        return p;
    };
    // Each row breaks one condition. The third has the same shape as the accepted rectangle above
    // but lacks its close, and the last has a single line left once the first is passed over.
    struct Row {
        const char* what;
        std::unique_ptr<CSkiaOutputPath> path;
    } rows[] = {
        {"diagonal side", make({{0, 0}, {0, 5}, {5, 6}, {5, 0}, {0, 0}}, true)},
        {"no turn", make({{0, 0}, {0, 5}, {0, 8}, {5, 8}, {0, 8}}, true)},
        {"three lines, no close", make({{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}}, false)},
        {"too few lines", make({{0, 0}, {0, 5}, {5, 5}}, true)},
    };
    for (Row& r : rows) {
        std::vector<V> before = VerbsOf(*r.path);
        EXPECT_FALSE(r.path->SnapRectangle()) << r.what;
        // A refused path must keep its verbs, so a caller can go on to draw it as it was.
        EXPECT_EQ(VerbsOf(*r.path), before) << r.what;
    }
}

TEST(OutputPathTest, HitTestsArePixelTests) {
    CSkiaOutputPath pixel;
    pixel.AddRect(3, 0, 1, 1);  // exactly pixel (3, 0)
    // The position is rounded to the nearest pixel before the test: 2.5 gives pixel 3, 2.4 gives
    // pixel 2, and (3.4, -0.4) gives (3, 0).
    EXPECT_TRUE(pixel.Contains(2.5, 0));
    EXPECT_FALSE(pixel.Contains(2.4, 0));
    EXPECT_TRUE(pixel.Contains(3.4, -0.4));
    EXPECT_FALSE(pixel.Contains(3, 1));

    CSkiaOutputPath line;
    line.MoveTo(0, 5.5);
    line.LineTo(20, 5.5);
    EXPECT_FALSE(line.Contains(10, 5));  // no area
    // Without a pen the outline is a hairline: row 5 only.
    EXPECT_TRUE(line.OutlineContains(nullptr, 10, 5));
    EXPECT_FALSE(line.OutlineContains(nullptr, 10, 6));
    EXPECT_FALSE(line.OutlineContains(nullptr, 10, 4));
    CSkiaOutputPen pen;
    // The width of 4 covers y from 3.5 to 7.5. The centres of rows 4 and 6, at 4.5 and 6.5, lie
    // inside, while row 9 is far out.
    pen.SetWidth(4);
    EXPECT_TRUE(line.OutlineContains(&pen, 10, 4));
    EXPECT_TRUE(line.OutlineContains(&pen, 10, 6));
    EXPECT_FALSE(line.OutlineContains(&pen, 10, 9));
    EXPECT_FALSE(line.OutlineContains(&pen, 25, 5));  // butt caps end at x = 20
    // Setting the start cap also lengthens the far end of the line. A cap that projects by half
    // the width reaches x = 22 and so covers pixel 21, centred at 21.5.
    pen.SetStartCap(2);
    EXPECT_TRUE(line.OutlineContains(&pen, 21, 5));
}

TEST(OutputPathTest, CloneAndAppend) {
    CSkiaOutputPath p;
    p.AddLine(0, 0, 1, 1);
    // The caller owns the clone, so the unique_ptr deletes it through the interface.
    std::unique_ptr<IDKOutputPath> copy(p.Clone());
    auto* c = static_cast<CSkiaOutputPath*>(copy.get());
    EXPECT_EQ(VerbsOf(*c), VerbsOf(p));
    EXPECT_FALSE(c->GetFigureFlag());

    // The appended contour keeps its own move and is not joined to the open line, giving 2 + 2
    // verbs. The flag turns true although both contours are open.
    p.AppendPath(copy.get());
    EXPECT_EQ(VerbsOf(p).size(), 4u);
    EXPECT_TRUE(p.GetFigureFlag());
    p.AppendPath(nullptr);
    // Appending a path to itself must read the contour list as it was before the call. Four verbs
    // become eight, which also shows that the null path added nothing.
    p.AppendPath(&p);
    EXPECT_EQ(VerbsOf(p).size(), 8u);

    CSkiaOutputPath fromNull(nullptr);
    EXPECT_TRUE(fromNull.GetPath().IsEmpty());
    EXPECT_TRUE(fromNull.GetFigureFlag());
}

// Edges round to the nearest whole number. Where both edges of a side round to the same one, the
// rows expect x0 or y0 to move one away so that the side keeps a length: -0.3 and -0.1 both round
// to 0 and give -1 and 0. The reversed pair 5.2 and 5.1 gives 6 and 5, so its direction is kept.
TEST(SnapBoxToPixelsTest, Rows) {
    struct Row {
        __DK_BOX in, out;
    } rows[] = {
        {{0.4999, 2, 0.5, 5}, {0, 2, 1, 5}},
        {{-1.2, 2, 3.7, 5}, {-1, 2, 4, 5}},
        {{0.4998, 2, 3, 5}, {0, 2, 3, 5}},
        {{5.2, 2, 5.1, 5}, {6, 2, 5, 5}},
        {{-0.3, -0.2, -0.1, 0.1}, {-1, -1, 0, 0}},
    };
    for (Row& r : rows) {
        // The box is changed in place and its own address returned, so each row works on a copy
        // and keeps its input for the failure message.
        __DK_BOX b = r.in;
        EXPECT_EQ(SnapBoxToPixels(&b), &b);
        EXPECT_EQ(b.x0, r.out.x0) << r.in.x0;
        EXPECT_EQ(b.y0, r.out.y0) << r.in.x0;
        EXPECT_EQ(b.x1, r.out.x1) << r.in.x0;
        EXPECT_EQ(b.y1, r.out.y1) << r.in.x0;
    }
    EXPECT_EQ(SnapBoxToPixels(nullptr), nullptr);
}

}  // namespace
