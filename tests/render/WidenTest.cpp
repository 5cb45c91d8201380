// Widen's outlines against Cairo's own strokes: for sample shapes with every
// join and cap, the outline filled with the non-zero rule must cover what
// cairo_stroke covers. Each comparison is written as a PNG (Cairo's stroke,
// the filled outline, their difference) into the test's folder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "RenderTestSupport.h"
#include "render/CairoBridge.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"

namespace {

// Runs each entry of a table of shapes through two routes and compares the resulting alpha masks
// pixel by pixel. One route strokes the path with the pen's paint, the other widens a copy of the
// path and fills it, both on equally sized canvases. The differences are summed, drawn into a
// picture and then held against limits relative to the stroked area. A separate test covers input
// for which widening has nothing to outline.
constexpr int kSize = 160;

// Owns its surface and destroys it once, so keep it as a local and do not copy it. A new image
// surface starts out fully transparent, which means zero coverage.
struct WidenCoverage {
    cairo_surface_t* surface;
    explicit WidenCoverage() : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize)) {}
    ~WidenCoverage() { cairo_surface_destroy(surface); }
    // Rows are stride bytes apart, which may exceed the width. Flush the surface before reading; x
    // and y must lie in 0..159, as nothing checks them.
    unsigned char At(int x, int y) const {
        return cairo_image_surface_get_data(surface)[y * cairo_image_surface_get_stride(surface) + x];
    }
};

struct Shape {
    const char* name;
    std::function<void(CSkiaOutputPath&)> build;
    double width;
    int cap;   // pen cap code
    int join;  // pen join code
    // Limit on miter length over line width. The first tip of zigzag-miter-limited has a ratio of
    // about 6.1, above its limit of 2, so it is cut off; the tip of sharp-miter, about 8.1, stays
    // under 30.
    double miter;
};

// Two equal points make a figure of zero length, as in dot-round, where just the round caps leave
// a mark.
void Polyline(CSkiaOutputPath& p, std::initializer_list<std::pair<double, double>> pts, bool close) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) p.MoveTo(x, y); else p.LineTo(x, y);
        first = false;
    }
    if (close) p.CloseFigure();
}

const Shape kShapes[] = {
    {"zigzag-miter", [](CSkiaOutputPath& p) { Polyline(p, {{20, 130}, {50, 30}, {80, 120}, {110, 40}, {140, 110}}, false); },
     12, 0, 0, 10},
    {"zigzag-miter-limited", [](CSkiaOutputPath& p) { Polyline(p, {{20, 140}, {40, 20}, {60, 140}, {80, 20}}, false); },
     10, 0, 0, 2},
    {"sharp-miter", [](CSkiaOutputPath& p) { Polyline(p, {{20, 120}, {140, 100}, {20, 90}}, false); }, 8, 0, 0, 30},
    {"round-join-round-cap", [](CSkiaOutputPath& p) { Polyline(p, {{25, 40}, {130, 50}, {60, 135}}, false); },
     18, 2, 2, 4},
    {"bevel-square-cap", [](CSkiaOutputPath& p) { Polyline(p, {{30, 30}, {130, 30}, {130, 130}, {40, 100}}, false); },
     14, 1, 1, 4},
    {"closed-polygon-bevel", [](CSkiaOutputPath& p) { Polyline(p, {{30, 30}, {130, 50}, {110, 130}, {40, 110}}, true); },
     12, 0, 1, 4},
    {"closed-star-miter",
     [](CSkiaOutputPath& p) {
         // Outer and inner corners alternate, so joins turn both ways along one closed contour.
         Polyline(p, {{80, 15}, {95, 60}, {145, 60}, {105, 90}, {120, 140}, {80, 110}, {40, 140}, {55, 90}, {15, 60}, {65, 60}},
                  true);
     },
     6, 0, 0, 10},
    {"cubic-round", [](CSkiaOutputPath& p) { p.AddBezier(20, 140, 30, 0, 130, 160, 140, 20); }, 16, 2, 2, 4},
    {"ellipse", [](CSkiaOutputPath& p) { p.AddEllipse(25, 40, 110, 80); }, 10, 0, 0, 4},
    {"round-rect", [](CSkiaOutputPath& p) { __DK_BOX b{20, 20, 140, 140}; p.AddRoundRect(&b, nullptr, 30, 20); }, 9, 0, 0, 4},
    {"two-contours-square",
     [](CSkiaOutputPath& p) {
         p.AddLine(20, 20, 140, 60);
         p.CloseFigure();
         p.AddLine(20, 140, 140, 100);
     },
     11, 1, 0, 4},
    {"dot-round", [](CSkiaOutputPath& p) { Polyline(p, {{80, 80}, {80, 80}}, false); }, 30, 2, 0, 4},
};

class WidenTest : public ::testing::TestWithParam<Shape> {};

TEST_P(WidenTest, OutlineCoversWhatCairoStrokes) {
    const Shape& s = GetParam();
    CSkiaOutputPath path;
    s.build(path);
    CSkiaOutputPen pen;
    pen.SetWidth(s.width);
    pen.SetStartCap(s.cap);
    pen.SetLineJoin(s.join);
    pen.SetMiterLimit(s.miter);

    WidenCoverage expected, actual;
    {
        cairo_t* cr = cairo_create(expected.surface);
        ApplyPaint(cr, pen.GetPaint());
        // Set after ApplyPaint so that this mode holds whatever the paint selected; the other
        // context uses the same default.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        ReplayPath(cr, path.GetPath());
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    // Widen replaces the path it is called on, so it works on a copy.
    CSkiaOutputPath outline(&path);
    outline.Widen(&pen);
    // An outline may overlap itself at joins. The fill below relies on Cairo's default winding
    // rule, under which overlaps stay solid, while even-odd could punch holes.
    ASSERT_EQ(outline.GetPath().GetFillRule(), CRenderPath::kWinding);
    {
        cairo_t* cr = cairo_create(actual.surface);
        ReplayPath(cr, outline.GetPath());
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(expected.surface);
    cairo_surface_flush(actual.surface);

    // Side by side: Cairo's stroke, the filled outline, and where they differ
    // by more than a quarter of full coverage (red).
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize * 3, kSize);
    // Direct pixel access needs a flush before and a mark as dirty after, or Cairo may miss the
    // writes.
    cairo_surface_flush(png);
    unsigned char* out = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    int64_t covered = 0, differing = 0, sumDiff = 0;
    for (int y = 0; y < kSize; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(out + y * stride);
        for (int x = 0; x < kSize; ++x) {
            int e = expected.At(x, y), a = actual.At(x, y);
            int d = std::abs(e - a);
            // Counts stroked pixels only, whereas the two sums below also take in pixels that the
            // outline covers by mistake.
            covered += e > 0;
            differing += d > 64;
            sumDiff += d;
            row[x] = 0x010101u * uint32_t(255 - e);
            row[x + kSize] = 0x010101u * uint32_t(255 - a);
            row[x + 2 * kSize] = d > 64 ? 0xFF0000u : 0x010101u * uint32_t(255 - d);
        }
    }
    cairo_surface_mark_dirty(png);
    rendertest::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string file = dir.File(std::string("widen-") + s.name + ".png");
    EXPECT_EQ(cairo_surface_write_to_png(png, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);

    // Keeps two blank canvases from passing as equal and the divisions below from having a zero
    // divisor.
    ASSERT_GT(covered, 100) << s.name;
    // Edges may differ by a little coverage where round parts are
    // approximated differently; whole pixels of difference must be rare.
    EXPECT_LT(double(differing) / covered, 0.01) << s.name << " " << file;
    // Bounds the total error, which many small differences could raise without any pixel passing
    // 64. For 5000 covered pixels the sum must stay below 25500, the worth of 100 full pixels.
    EXPECT_LT(double(sumDiff) / (255.0 * covered), 0.02) << s.name << " " << file;
}

INSTANTIATE_TEST_SUITE_P(Shapes, WidenTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so zigzag-miter becomes zigzag_miter. The names must stay
                             // unique after the change.
                             std::string n = info.param.name;
                             for (char& c : n) if (c == '-') c = '_';
                             return n;
                         });

TEST(WidenEdgeTest, WithoutPenOrWidthThePathStays) {
    CSkiaOutputPath path;
    path.AddLine(0, 0, 10, 0);
    // A copy, since a reference would follow any change made by Widen. Only the verbs are
    // compared, not the coordinates.
    std::vector<CRenderPath::Verb> before = path.GetPath().Verbs();
    path.Widen(nullptr);
    EXPECT_EQ(path.GetPath().Verbs(), before);
    CSkiaOutputPen hairline;  // width not set: a hairline has no outline
    path.Widen(&hairline);
    EXPECT_EQ(path.GetPath().Verbs(), before);

    // Non-finite points give no outline rather than a broken one.
    CSkiaOutputPath bad;
    bad.AddLine(0, 0, std::nan(""), 5);
    CSkiaOutputPen pen;
    pen.SetWidth(2);
    bad.Widen(&pen);
    EXPECT_TRUE(bad.GetPath().IsEmpty());
}

}  // namespace
