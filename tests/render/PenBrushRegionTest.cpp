// Pens (width floor and scale, caps, joins, dashes), brushes (kinds and
// colours) and regions (the plane, rounding, rectangles and paths).
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "render/CairoBridge.h"
#include "render/RenderPath.h"
#include "render/RenderRegion.h"
#include "render/SkiaOutputBrush.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"
#include "render/SkiaOutputRegion.h"

namespace {

// Drives pens, brushes and regions through their public setters and reads the result back, from
// the paint for pens and brushes and from bounds and point tests for regions. Most pen tests run a
// table of inputs with a fresh object for each row, so no row inherits state from the one before.
// Region tests start from a default region, which is the whole plane, and narrow or widen it step
// by step, so the order of calls within a test matters. The last three tests work on the
// lower-level region type directly and check its path conversion against a Cairo fill, or against
// a second path with the same outline.
TEST(OutputPenTest, WidthFloorAndScale) {
    CSkiaOutputPen pen;
    EXPECT_EQ(pen.GetPaint().GetStrokeWidth(), 0);  // a hairline until the width is set
    EXPECT_EQ(pen.GetWidth(), 1.0);

    // The scale is the length of the first two matrix entries: (3, 4) gives 5, so width 1 strokes
    // at 5. The stroke is width times scale, but at least 0.75, which is why 0.5 at scale 1
    // becomes 0.75. A lone entry of 0.00005 counts as zero: the last row expects scale 0, and the
    // floor still gives it a visible stroke.
    struct Row {
        double width;
        __DK_MATRIX matrix;
        double scale, stroke;
    } rows[] = {
        {0.5, {1, 0, 0, 1, 0, 0}, 1, 0.75},
        {0.75, {1, 0, 0, 1, 0, 0}, 1, 0.75},
        {2, {0, -2, 0, 1, 0, 0}, 2, 4},
        {1, {3, 4, 0, 1, 0, 0}, 5, 5},
        {1, {-3, 0.00005f, 0, 1, 0, 0}, 3, 3},
        {0.1, {0.00005f, 0, 0, 1, 0, 0}, 0, 0.75},
    };
    for (const Row& r : rows) {
        CSkiaOutputPen p;
        p.SetWidth(r.width);
        p.SetTransform(&r.matrix);
        EXPECT_NEAR(p.GetWidthScale(), r.scale, 1e-6) << r.width;
        EXPECT_NEAR(p.GetPaint().GetStrokeWidth(), r.stroke, 1e-6) << r.width;
        // The floor and the scale reach only the paint; the width handed in is read back
        // unchanged.
        EXPECT_EQ(p.GetWidth(), r.width);
    }
    // A null matrix must not trigger the width calculation. This pen never had SetWidth called, so
    // it stays a hairline of 0 although GetWidth reports 1.0.
    pen.SetTransform(nullptr);
    EXPECT_EQ(pen.GetPaint().GetStrokeWidth(), 0);
}

TEST(OutputPenTest, CapAndJoinCodes) {
    // Codes 17 and 18 are 16 + 1 and 16 + 2 and select the same caps as 1 and 2. Codes 0 and 3
    // both end as butt caps.
    struct Row {
        int code;
        CRenderPaint::Cap cap;
    } caps[] = {{1, CRenderPaint::kSquareCap}, {17, CRenderPaint::kSquareCap}, {2, CRenderPaint::kRoundCap},
                {18, CRenderPaint::kRoundCap},  {0, CRenderPaint::kButtCap},   {3, CRenderPaint::kButtCap}};
    for (const Row& r : caps) {
        CSkiaOutputPen pen;
        pen.SetEndCap(r.code);
        EXPECT_EQ(pen.GetPaint().GetCap(), r.cap) << r.code;
    }
    struct JoinRow {
        int code;
        CRenderPaint::Join join;
    } joins[] = {{0, CRenderPaint::kMiterJoin}, {1, CRenderPaint::kBevelJoin}, {2, CRenderPaint::kRoundJoin},
                 {3, CRenderPaint::kMiterJoin}, {7, CRenderPaint::kMiterJoin}};
    for (const JoinRow& r : joins) {
        CSkiaOutputPen pen;
        // Setting the round join first makes the miter rows meaningful: codes 0, 3 and 7 have to
        // put the miter join back, and a setter that ignored unknown codes would leave round and
        // fail.
        pen.SetLineJoin(2);
        pen.SetLineJoin(r.code);
        EXPECT_EQ(pen.GetPaint().GetJoin(), r.join) << r.code;
    }
    CSkiaOutputPen pen;
    pen.SetMiterLimit(7);
    pen.SetColor(0x80112233);
    // Only the address is compared, so the pointer has to come back exactly as it was stored.
    int user = 0;
    pen.SetUserData(&user);
    EXPECT_EQ(pen.GetPaint().GetMiterLimit(), 7);
    EXPECT_EQ(pen.GetPaint().GetColor(), 0x80112233u);
    EXPECT_EQ(pen.GetUserData(), &user);
}

TEST(OutputPenTest, DashMinimums) {
    // A dash that is too short is raised, and the gap after it helps decide how far. In the first
    // pair 0.001 before a gap of 1.0 becomes 0.05, while before a gap of 0.01 or 0.3 it becomes
    // 0.015. In the four-entry row the short dash comes second and gets 0.015 even though its gap
    // is 2. Gaps are left alone, even one of 0.01.
    struct Row {
        std::vector<double> in;
        std::vector<double> out;
    } rows[] = {
        {{0.001, 1.0}, {0.05, 1.0}},
        {{0.001, 0.01}, {0.015, 0.01}},
        {{0.001, 0.3}, {0.015, 0.3}},  // the gap must exceed 0.3
        {{4, 2, 0.001, 2}, {4, 2, 0.015, 2}},
        {{3, 1, 2}, {3, 1, 2}},  // an odd count is kept as given
    };
    for (const Row& r : rows) {
        CSkiaOutputPen pen;
        // The style is set before the pattern here, so SetDashPattern has to update the paint at
        // once; the second half of the test uses the opposite order.
        pen.SetDashStyle(3);
        pen.SetDashPattern(r.in.data(), static_cast<int32_t>(r.in.size()), 0.5);
        const std::vector<double>& got = pen.GetPaint().GetDashes();
        // An assertion rather than an expectation, because the loop below indexes the expected
        // list by the size of the actual one.
        ASSERT_EQ(got.size(), r.out.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.out[i], 1e-7) << r.in[0];
        EXPECT_EQ(pen.GetPaint().GetDashPhase(), 0.5);
    }

    // Stored while the style is solid, applied by style 3, dropped by others.
    CSkiaOutputPen pen;
    double pattern[] = {2, 1};
    pen.SetDashPattern(pattern, 2, 0);
    EXPECT_TRUE(pen.GetPaint().GetDashes().empty());
    pen.SetDashStyle(3);
    EXPECT_EQ(pen.GetPaint().GetDashes().size(), 2u);
    pen.SetDashStyle(1);
    EXPECT_TRUE(pen.GetPaint().GetDashes().empty());
    // A zero count and a null pointer are both ignored instead of clearing the stored pattern, so
    // returning to style 3 still finds the two entries set earlier.
    pen.SetDashPattern(pattern, 0, 0);
    pen.SetDashPattern(nullptr, 2, 0);
    pen.SetDashStyle(3);
    EXPECT_EQ(pen.GetPaint().GetDashes().size(), 2u);

    // Style 3 with no pattern ever stored gives a solid line, not a default dash.
    CSkiaOutputPen none;
    none.SetDashStyle(3);
    EXPECT_TRUE(none.GetPaint().GetDashes().empty());
}

TEST(OutputBrushTest, KindsAndColours) {
    CSkiaOutputBrush solid;
    EXPECT_EQ(solid.GetKind(), 0);
    EXPECT_EQ(solid.GetColor(), 0xFFFFFFFFu);
    ASSERT_NE(solid.GetOutlinePaint(), nullptr);
    EXPECT_EQ(solid.GetOutlinePaint()->GetStrokeWidth(), 0);
    EXPECT_EQ(solid.GetOutlinePaint()->GetStyle(), CRenderPaint::kStroke);
    // One call has to recolour both paints, the fill and the hairline outline; otherwise the
    // outline would keep the old colour.
    solid.SetColor(0x7F102030);
    EXPECT_EQ(solid.GetPaint().GetColor(), 0x7F102030u);
    EXPECT_EQ(solid.GetOutlinePaint()->GetColor(), 0x7F102030u);

    CSkiaOutputBrush coloured(0xFF00FF00);
    EXPECT_EQ(coloured.GetColor(), 0xFF00FF00u);

    // A working gradient carries a shader and has no outline paint, so callers have to check
    // GetOutlinePaint for null before using it.
    CSkiaOutputBrush gradient({0, 0}, {10, 0}, 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(gradient.GetKind(), 4);
    EXPECT_NE(gradient.GetPaint().GetShader(), nullptr);
    EXPECT_EQ(gradient.GetOutlinePaint(), nullptr);

    // A NaN coordinate makes the gradient impossible to build. The brush still exists but reports
    // kind 5 instead of 4 and has no shader.
    double nan = std::numeric_limits<double>::quiet_NaN();
    CSkiaOutputBrush failed({nan, 0}, {10, 0}, 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(failed.GetKind(), 5);
    EXPECT_EQ(failed.GetPaint().GetShader(), nullptr);  // fills with its colour

    // Without an image the brush reports kind 0 like a solid one, yet it has no outline paint.
    // Kind 0 alone therefore does not promise an outline.
    CSkiaOutputBrush noImage(nullptr, nullptr);
    EXPECT_EQ(noImage.GetKind(), 0);
    EXPECT_EQ(noImage.GetPaint().GetShader(), nullptr);
    EXPECT_EQ(noImage.GetOutlinePaint(), nullptr);
}

TEST(OutputRegionTest, PlaneBoundsAndRounding) {
    CSkiaOutputRegion r;
    // The plane has no finite bounds and reports the inverted box 0, 0, -1, -1. A right edge of -1
    // is how the checks below recognise it.
    __DK_BOX b = r.GetBounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, -1);
    EXPECT_EQ(b.y1, -1);
    EXPECT_TRUE(r.ContainsPoint(-2e9, 2e9));
    r.UnionRect(0, 0, 5, 5);
    EXPECT_EQ(r.GetBounds().x1, -1);  // still the plane

    // After ordering, the corners are (0, 0) and (10.4, 10.6), and each coordinate goes to the
    // nearest integer, giving 10 and 11.
    r.IntersectRect(10.4, 10.6, 0, 0);  // corners are ordered first
    b = r.GetBounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y1, 11);

    CSkiaOutputRegion left;
    // The region is the single pixel column from -1 up to but not including 0. A point is rounded
    // before the test: -0.5 goes to -1 and is inside, while -0.4 goes to 0, the excluded right
    // edge.
    left.IntersectRect(-1, 0, 0, 1);
    EXPECT_TRUE(left.ContainsPoint(-0.5, 0));
    EXPECT_FALSE(left.ContainsPoint(-0.4, 0));

    // A rectangle that rounds to no width neither intersects nor is contained.
    EXPECT_FALSE(r.IntersectsRect(5, 5, 5.2, 9));
    EXPECT_FALSE(r.ContainsRect(5, 5, 5.2, 9));
    // 9.4 rounds to 9, so the rectangle shares column 9 with the region, whose right edge is 10.
    // It reaches on to 20, so it intersects without being contained.
    EXPECT_TRUE(r.IntersectsRect(9.4, 9.4, 20, 20));
    EXPECT_FALSE(r.ContainsRect(9.4, 9.4, 20, 20));
    EXPECT_TRUE(r.ContainsRect(1, 1, 3, 3));

    CSkiaOutputRegion other;
    other.IntersectRect(5, 5, 30, 30);
    // The region spans x from 0 to 10 and the other from 5 to 30, so 5 to 10 remains. The union
    // afterwards stretches it to 30 again.
    r.IntersectRegion(&other);
    b = r.GetBounds();
    EXPECT_EQ(b.x0, 5);
    EXPECT_EQ(b.x1, 10);
    r.UnionRegion(&other);
    EXPECT_EQ(r.GetBounds().x1, 30);
    r.IntersectRegion(nullptr);
    r.SetInfinite();
    EXPECT_EQ(r.GetBounds().x1, -1);
}

TEST(OutputRegionTest, PathsEnterAsCoveredPixels) {
    CSkiaOutputPath triangle;
    triangle.MoveTo(0, 0);
    triangle.LineTo(10, 0);
    triangle.LineTo(0, 10);
    triangle.CloseFigure();

    CSkiaOutputRegion r;
    r.IntersectPath(&triangle);
    __DK_BOX b = r.GetBounds();
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y1, 10);
    EXPECT_TRUE(r.ContainsPoint(1, 1));
    EXPECT_TRUE(r.ContainsPoint(4, 4));   // centre (4.5, 4.5) lies on the edge's inside
    // The centre (6.5, 6.5) sums to 13, past the slanted edge where x + y = 10. The point is still
    // within the bounds, so this tells real coverage from a bounding box.
    EXPECT_FALSE(r.ContainsPoint(6, 6));
    EXPECT_FALSE(r.ContainsPoint(9, 9));

    // Within a region the path is cut to it.
    CSkiaOutputRegion cut;
    cut.IntersectRect(0, 0, 3, 3);
    cut.IntersectPath(&triangle);
    EXPECT_EQ(cut.GetBounds().x1, 3);

    CSkiaOutputRegion joined;
    joined.IntersectRect(20, 20, 21, 21);
    joined.UnionPath(&triangle);
    // The small square and the triangle do not touch, so both have to survive as separate parts of
    // one region.
    EXPECT_TRUE(joined.ContainsPoint(20, 20));
    EXPECT_TRUE(joined.ContainsPoint(2, 2));
    EXPECT_EQ(joined.GetBounds().x1, 21);

    // Even-odd holes stay holes.
    CSkiaOutputPath ring;
    ring.AddRect(0, 0, 10, 10);
    // The last two arguments are a width and a height: the inner rectangle runs from 3 to 7 and so
    // contains (5, 5).
    ring.AddRect(3, 3, 4, 4);
    // Mode 0 selects even-odd filling. Point (5, 5) lies in both rectangles and is left out; (1,
    // 5) lies only in the outer one and is kept.
    ring.SetFillMode(0);
    CSkiaOutputRegion holed;
    holed.IntersectPath(&ring);
    EXPECT_FALSE(holed.ContainsPoint(5, 5));
    EXPECT_TRUE(holed.ContainsPoint(1, 5));

    CSkiaOutputRegion untouched;
    untouched.IntersectPath(nullptr);
    untouched.UnionPath(nullptr);
    // Null paths leave the region as it was, here still the plane.
    EXPECT_EQ(untouched.GetBounds().x1, -1);
}

// A path's region holds exactly the pixels its unsmoothed fill covers, as
// Cairo fills it into a mask here: runs and gaps of 1 to 19 pixels starting
// anywhere within a word of eight, a slanted edge and an oval, rows wider
// than 64 pixels.
TEST(RenderRegionTest, APathsRegionHoldsExactlyThePixelsItsFillCovers) {
    constexpr int kWidth = 131, kHeight = 23;
    CRenderPath bars, slanted, oval;
    // Starting at 0.5 and stepping by whole numbers puts the vertical sides of the bars on pixel
    // centres, where the rule for ties decides. The first bar runs from 0.5 to 2.5 and the next
    // starts at 10.5.
    float x = 0.5f;
    for (int k = 1; x < kWidth - 2; ++k) {
        const float run = float(k % 19 + 1), gap = float((k * 7) % 19 + 1);
        bars.AddRect({x, 2.0f + float(k % 3), std::min(x + run, float(kWidth - 1)), 20.0f});
        x += run + gap;
    }
    slanted.MoveTo(3.2f, 1.0f);
    slanted.LineTo(128.7f, 4.5f);
    slanted.LineTo(90.1f, 22.0f);
    slanted.Close();
    oval.AddOval({6.3f, 0.7f, 125.2f, 21.6f});
    const CRenderPath* paths[] = {&bars, &slanted, &oval};
    for (size_t i = 0; i < std::size(paths); ++i) {
        const CRenderPath* path = paths[i];
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
        cairo_t* cr = cairo_create(mask);
        // Without smoothing a pixel is either covered or not, so a nonzero mask byte means exactly
        // that the pixel is filled.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        ReplayPath(cr, *path);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixel memory of a surface is read directly.
        cairo_surface_flush(mask);
        const CRenderRegion region = CRenderRegion::FromPath(*path, {0, 0, kWidth, kHeight});
        const unsigned char* data = cairo_image_surface_get_data(mask);
        // Rows may be padded beyond 131 bytes, so rows have to be stepped by the stride and not by
        // the width.
        const int stride = cairo_image_surface_get_stride(mask);
        int covered = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool filled = data[y * stride + x] != 0;
                covered += filled;
                ASSERT_EQ(region.ContainsPoint(x, y), filled) << "path " << i << " at " << x << "," << y;
            }
        // Guards against a vacuous pass in which the mask and the region are both empty.
        EXPECT_GT(covered, 300);
        cairo_surface_destroy(mask);
    }
}

// A rectangle on whole pixels covers the pixels that the same outline
// covers when it is drawn as a mask (a point added on its first side makes
// it so): either way round, from any corner, closed or not, with or without
// the line back to its start, cut to the window, and empty when flat.
TEST(RenderRegionTest, AWholePixelRectangleCoversThePixelsItsOutlineDoes) {
    struct Case {
        const char* what;
        std::vector<CRenderPoint> corners;
        bool lineBack, close;
    };
    // The corner order is what is being varied: both lists describe the box from (2, 3) to (9, 7),
    // but the second starts at the lower right and goes up first.
    const std::vector<CRenderPoint> clockwise = {{2, 3}, {9, 3}, {9, 7}, {2, 7}};
    const std::vector<CRenderPoint> turned = {{9, 7}, {9, 3}, {2, 3}, {2, 7}};
    const Case cases[] = {
        {"clockwise", clockwise, false, true},
        {"with the line back", clockwise, true, true},
        {"open", clockwise, false, false},
        {"from another corner, up first", turned, true, false},
        {"past the window", {{-4, -2}, {30, -2}, {30, 6}, {-4, 6}}, false, true},
        {"beside the window", {{12, 1}, {15, 1}, {15, 4}, {12, 4}}, false, true},
        {"flat", {{2, 3}, {9, 3}, {9, 3}, {2, 3}}, false, true},
    };
    const CRenderIRect window{0, 0, 20, 10};
    for (const Case& c : cases) {
        // The two paths differ only in the extra midpoint, for example (5.5, 3) between (2, 3) and
        // (9, 3). It lies on the side, so the covered area is the same.
        CRenderPath rectangle, outline;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            const CRenderPoint& p = c.corners[i];
            if (i == 0) {
                rectangle.MoveTo(p.x, p.y);
                outline.MoveTo(p.x, p.y);
                // Half-way along the first side: no longer four corners.
                outline.LineTo((p.x + c.corners[1].x) / 2, (p.y + c.corners[1].y) / 2);
            } else {
                rectangle.LineTo(p.x, p.y);
                outline.LineTo(p.x, p.y);
            }
        }
        for (CRenderPath* path : {&rectangle, &outline}) {
            if (c.lineBack) path->LineTo(c.corners[0].x, c.corners[0].y);
            if (c.close) path->Close();
        }
        const std::vector<CRenderIRect> fast = CRenderRegion::FromPath(rectangle, window).Rectangles();
        const std::vector<CRenderIRect> drawn = CRenderRegion::FromPath(outline, window).Rectangles();
        ASSERT_EQ(fast.size(), drawn.size()) << c.what;
        // Rectangles are compared by position, so both conversions also have to list them in the
        // same order.
        for (size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].left, drawn[i].left) << c.what;
            EXPECT_EQ(fast[i].top, drawn[i].top) << c.what;
            EXPECT_EQ(fast[i].right, drawn[i].right) << c.what;
            EXPECT_EQ(fast[i].bottom, drawn[i].bottom) << c.what;
        }
    }
}

TEST(RenderRegionTest, ClipModes) {
    // The squares overlap in x from 5 to 10, an area of 50. Point (1, 1) lies only in the first
    // and (12, 1) only in the second, so the two flags show which side survived.
    CRenderIRect a{0, 0, 10, 10}, b{5, 0, 15, 10};
    struct Row {
        CRenderRegion::Op op;
        int64_t area;
        bool hasLeft, hasRight;
    } rows[] = {
        {CRenderRegion::kReplace, 100, false, true},
        {CRenderRegion::kIntersect, 50, false, false},
        {CRenderRegion::kUnion, 150, true, true},
        {CRenderRegion::kXor, 100, true, true},
        {CRenderRegion::kDifference, 50, true, false},
        {CRenderRegion::kReverseDifference, 50, false, true},
    };
    for (const Row& r : rows) {
        CRenderRegion region(a);
        region.Combine(b, r.op);
        int64_t area = 0;
        // Adding up areas gives the covered area only if the listed rectangles do not overlap, so
        // a union that kept both squares whole would give 200 instead of 150.
        for (const CRenderIRect& q : region.Rectangles()) area += int64_t(q.right - q.left) * (q.bottom - q.top);
        EXPECT_EQ(area, r.area) << int(r.op);
        EXPECT_EQ(region.ContainsPoint(1, 1), r.hasLeft) << int(r.op);
        EXPECT_EQ(region.ContainsPoint(12, 1), r.hasRight) << int(r.op);
    }

    // The plane takes part as its square and stops being the plane.
    CRenderRegion plane;
    plane.Combine(a, CRenderRegion::kDifference);
    EXPECT_FALSE(plane.IsInfinite());
    EXPECT_FALSE(plane.ContainsPoint(1, 1));
    EXPECT_TRUE(plane.ContainsPoint(-100000, 7));
    CRenderRegion none(a);
    // Taking the plane away from a finite region leaves nothing.
    none.Combine(CRenderRegion(), CRenderRegion::kDifference);
    EXPECT_TRUE(none.IsEmpty());
    CRenderRegion reverse;
    // The reverse difference is the operand minus the region, here the square minus the plane, so
    // it is empty as well.
    reverse.Combine(a, CRenderRegion::kReverseDifference);
    EXPECT_TRUE(reverse.IsEmpty());
}

}  // namespace
