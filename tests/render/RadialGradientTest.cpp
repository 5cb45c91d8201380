// The elliptical radial gradient: its spans against a plain second
// implementation of the same arithmetic, circles against Cairo's own
// radial gradient, the refused constants, and goldens of the shading
// through the DRUX-side system.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OutputTestSupport.h"
#include "RadialReference.h"
#include "RenderGolden.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/SkTwoPointRadialGradient.h"

namespace {

using namespace rendertest;

// Checks the two-circle gradient shader from several independent sides. Spans are compared pixel
// for pixel with a reference implementation, the choice of parameter with a quadratic solved in
// double precision, and whole shadings with Cairo and with a stored image. A shader is used in a
// fixed order: create it, give it a matrix through SetContext, then shade rows with ShadeSpan; a
// span after a refused context is left untouched. The comparisons with the quadratic and with
// Cairo skip pixels near edges, and they count the pixels compared so that skipping cannot empty
// the test.
const uint32_t kRamp[] = {0xFFFF0000, 0xFFFFC000, 0xFF20C020, 0xFF2040FF, 0xFF800080};

// One gradient together with the matrix it is drawn under; an empty matrix in a row leaves user
// space and device pixels the same.
struct Case {
    const char* name;
    RadialReference::Params p;
    CRenderMatrix matrix;  // user space to device pixels
};

// Rotation followed by a shift, with the entries in the order xx, yx, xy, yy, x0, y0. The origin
// lands on (dx, dy), so Turned(25, 40, 35) puts a gradient centred at (0, 0) around device pixel
// (40, 35).
CRenderMatrix Turned(double degrees, double dx, double dy) {
    double a = degrees * 3.14159265358979 / 180;
    return {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), dx, dy};
}

// Every pixel of every row equals the plain implementation's, over a
// background that varies from pixel to pixel.
TEST(RadialGradientTest, SpansMatchThePlainImplementation) {
    // Bounds of 1000 on each side keep the rectangle far away from the pixels tested. Rows with a
    // smaller rectangle are the ones whose extension is limited by it.
    const float big = 1000;
    const Case cases[] = {
        {"circles", {20, 30, 45, 35, 5, 25, 0, false, false, -big, -big, big, big, 1, 0}, {}},
        {"ellipses", {0, 0, 20, 6, 6, 24, 0.4f, false, false, -big, -big, big, big, 1, 0}, Turned(25, 40, 35)},
        {"nested", {40, 36, 44, 38, 4, 30, 0, true, true, -big, -big, big, big, 1, 0}, {}},
        {"nested, shrinking", {40, 36, 44, 38, 30, 4, 0, true, true, -big, -big, big, big, 1, 0}, {}},
        {"extended start", {30, 40, 60, 40, 6, 16, 0, true, false, 0, 0, 80, 70, 1, 0}, {}},
        {"extended end", {25, 30, 50, 42, 14, 6, 0, false, true, 0, 0, 80, 70, 1, 0}, {}},
        {"extended start, wide first", {60, 30, 20, 34, 18, 6, 0, true, false, 0, 0, 80, 70, 1, 0}, {}},
        {"extended end, vertical", {40, 10, 40, 40, 4, 14, 0, false, true, 0, 0, 80, 70, 1, 0}, {}},
        {"repeated, quarter period", {38, 34, 42, 36, 2, 32, 0, false, true, -big, -big, big, big, 0.25f, 1}, {}},
        {"repeated, apart", {10, 30, 60, 30, 4, 20, 0, true, true, 0, 0, 80, 70, 0.25f, 1}, {}},
    };
    for (const Case& c : cases) {
        const auto& p = c.p;
        auto shader = CreateEllipticalRadialGradient(p.x0, p.y0, p.extendStart, p.x1, p.y1, p.extendEnd, kRamp, nullptr,
                                                     5, 0, p.r0, p.r1, p.eps, {p.left, p.top, p.right, p.bottom}, p.q,
                                                     p.mapType);
        ASSERT_TRUE(shader) << c.name;
        // The context has to be set before any row is shaded, since it brings the matrix into the
        // shader.
        ASSERT_TRUE(shader->SetContext(c.matrix)) << c.name;
        // The device pixel to shader frame mapping, made as the shader makes it.
        CRenderMatrix inv = InvertMatrix(c.matrix);
        const double inverse[6] = {inv.xx, inv.yx, inv.xy, inv.yy, inv.x0, inv.y0};
        // The reference borrows the shader's own colour table, so this comparison is about
        // geometry, parameter choice and edge blending, not about how the table is built from the
        // stops.
        RadialReference reference(p, shader->ColorTable(), inverse);
        int edges = 0, coloured = 0;
        for (int y = 0; y < 72; ++y) {
            std::vector<uint32_t> expected(84), actual(84);
            // The largest value added is 83 * 3 + 71 * 7000 = 497249, which fits in 24 bits, so
            // the alpha byte stays 0xFF and every background pixel is opaque.
            for (int x = 0; x < 84; ++x) expected[size_t(x)] = actual[size_t(x)] = 0xFF000000u | uint32_t(x * 3 + y * 7000);
            // Copied before shading, because the expected and actual rows are both overwritten and
            // the count below needs to know which pixels changed.
            std::vector<uint32_t> background = expected;
            // Rows start at device x = -2, so entry 0 is pixel -2 and negative coordinates are
            // covered too. The failure message subtracts 2 for the same reason.
            reference.Shade(-2, y, expected.data(), 84);
            shader->ShadeSpan(-2, y, actual.data(), 84, SkTwoPointRadialGradient::kOverTarget);
            for (int x = 0; x < 84; ++x) {
                ASSERT_EQ(actual[size_t(x)], expected[size_t(x)]) << c.name << " at " << x - 2 << ", " << y;
                bool plain = false;
                // A pixel that equals one of the 256 table entries was coloured outright. A
                // changed pixel that matches none of them was blended with the background and
                // counts as an edge.
                for (int k = 0; k < 256; ++k) plain = plain || actual[size_t(x)] == shader->ColorTable()[k];
                if (actual[size_t(x)] != background[size_t(x)]) (plain ? coloured : edges)++;
            }
        }
        // Each case colours pixels, and blends edges unless the family
        // covers every pixel.
        EXPECT_GT(coloured, 100) << c.name;
        if (!p.extendStart || !p.extendEnd) {
            EXPECT_GT(edges, 0) << c.name;
        }
    }
}

// The selection rule read from the geometry: a point takes the larger
// parameter of the circles through it when that is below 1, else the
// smaller; nothing when the chosen one lies outside 0..1.
TEST(RadialGradientTest, CirclesTakeTheLargerRootBelowOne) {
    // The centres are about 20.9 apart and the radii differ by 16, so neither circle contains the
    // other. That keeps the quadratic coefficient a positive: 400 + 36 - 256 = 180.
    const float x0 = 30, y0 = 30, r0 = 6, x1 = 50, y1 = 36, r1 = 22;
    auto shader = CreateEllipticalRadialGradient(x0, y0, false, x1, y1, false, kRamp, nullptr, 5, 0, r0, r1, 0,
                                                 {0, 0, 100, 100}, 1, 0);
    ASSERT_TRUE(shader && shader->SetContext({}));
    int checked = 0;
    for (int y = 0; y < 70; ++y) {
        // The row starts at zero and is written in source-only mode, so a pixel the gradient does
        // not reach can be recognised as 0.
        std::vector<uint32_t> span(90, 0);
        shader->ShadeSpan(0, y, span.data(), 90, SkTwoPointRadialGradient::kSourceOnly);
        // |p - c(t)| = r(t) solved in double precision: whether the point
        // lies on the family, its parameter, and which root it takes.
        struct Solution {
            bool on;
            double t;
            bool larger;
        };
        auto solve = [&](double x, double y) {
            // Squaring the circle equation gives a * t * t - 2 * b * t + c = 0, and b is already
            // halved, so the roots are (b ± sqrt(b * b - a * c)) / a. A negative discriminant
            // means no circle of the family passes through the point.
            double cx = x1 - x0, cy = y1 - y0, dr = r1 - r0, px = x - x0, py = y - y0;
            double a = cx * cx + cy * cy - dr * dr, b = px * cx + py * cy + r0 * dr, c = px * px + py * py - r0 * r0;
            double disc = b * b - a * c;
            if (disc < 0) return Solution{false, 0, false};
            // Dividing by a makes hi the larger root only because a is positive here. With nested
            // circles a would be negative and the two names would swap.
            double hi = (b + std::sqrt(disc)) / a, lo = (b - std::sqrt(disc)) / a;
            // At (26, 30) the larger root is about 0.43 and is taken. At (50, 30) it is about
            // 5.12, so the smaller one, about 0.40, is used. At (30, 30) the roots are about 1.23
            // and -0.16; the smaller is chosen, lies below 0, and the pixel stays empty.
            return hi < 1 ? Solution{true, hi, true} : Solution{true, lo, false};
        };
        // Starts at 1 because each pixel is judged together with its left neighbour.
        for (int x = 1; x < 90; ++x) {
            Solution s = solve(x, y), left = solve(x - 1, y);
            // Edges are where a pixel differs from the one before it.
            auto valid = [](const Solution& v) { return v.on && v.t >= 0 && v.t <= 1; };
            // Skips a pixel when it or its neighbour lies off the family, or when the two differ
            // in validity or in the root taken. The shader may blend there, so no single table
            // colour can be expected.
            if (!s.on || !left.on || valid(s) != valid(left) || s.larger != left.larger) continue;
            // Near 0 and 1 a tiny rounding difference decides whether the pixel is coloured at
            // all, so those parameters are left out.
            if (std::fabs(s.t) < 0.01 || std::fabs(s.t - 1) < 0.01) continue;
            double t = s.t;
            uint32_t got = span[size_t(x)];
            if (t < 0 || t > 1) {
                EXPECT_EQ(got, 0u) << x << ", " << y;
            } else {
                // For t = 0.395 this is entry 101. The neighbouring entries are accepted as well,
                // because the shader's own rounding may fall on the other side of a step.
                int k = int(t * 256);
                bool near = false;
                for (int d = -1; d <= 1; ++d) near = near || got == shader->ColorTable()[std::clamp(k + d, 0, 255)];
                EXPECT_TRUE(near) << x << ", " << y << " t " << t;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

// Circles without extension through the output system against Cairo's
// radial gradient on the same stops: pixels away from the two circles
// agree within the colour table's steps.
TEST(RadialGradientTest, CirclesAgreeWithCairo) {
    const CPKColorStop stops[] = {{0, 0xFFFF2000}, {0.5, 0xFF20FF20}, {1, 0xFF2020FF}};
    // In both rows one circle lies inside the other: the centres are about 13.4 and 6.3 apart
    // while the radii differ by 32 and 30. The first row grows from start to end and the second
    // shrinks.
    struct Circles {
        double x0, y0, r0, x1, y1, r1;
    } rows[] = {{60, 50, 8, 72, 56, 40}, {60, 50, 40, 66, 52, 10}};
    for (const Circles& c : rows) {
        Target target(120, 100, kDKPixelKindARGB32, 0);
        CCPKSkiaOutputSystem system;
        ASSERT_EQ(system.BeginDevice(1, &target.dev, 0, nullptr, nullptr), 1);
        // Value-initialised, so the fields not set below stay zero and no extension or repetition
        // is requested.
        CPKShadingParams params{};
        params.startX = c.x0, params.startY = c.y0, params.startRadius = c.r0;
        params.endX = c.x1, params.endY = c.y1, params.endRadius = c.r1;
        params.stops = stops;
        params.stopCount = 3;
        system.FillRadialShading(&params);
        system.EndDevice();

        cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 100);
        cairo_t* cr = cairo_create(ref);
        cairo_pattern_t* radial = cairo_pattern_create_radial(c.x0, c.y0, c.r0, c.x1, c.y1, c.r1);
        for (const CPKColorStop& s : stops) {
            cairo_pattern_add_color_stop_rgb(radial, s.position, ((s.color >> 16) & 0xFF) / 255.0,
                                             ((s.color >> 8) & 0xFF) / 255.0, (s.color & 0xFF) / 255.0);
        }
        // Cairo then leaves everything outside the two circles transparent, as the shading without
        // extension does.
        cairo_pattern_set_extend(radial, CAIRO_EXTEND_NONE);
        // Cairo samples pixel centres, the shader pixel corners.
        cairo_matrix_t corner;
        // A pattern matrix maps from user space to pattern space, so a shift of -0.5 makes Cairo
        // evaluate pixel 60, whose centre is 60.5, at 60.
        cairo_matrix_init_translate(&corner, -0.5, -0.5);
        cairo_pattern_set_matrix(radial, &corner);
        cairo_set_source(cr, radial);
        cairo_paint(cr);
        cairo_pattern_destroy(radial);
        cairo_destroy(cr);
        cairo_surface_flush(ref);

        int compared = 0, differing = 0;
        for (int y = 0; y < 100; ++y) {
            const uint32_t* row =
                reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref) + y * cairo_image_surface_get_stride(ref));
            for (int x = 0; x < 120; ++x) {
                // Distance from the pixel to each circle's outline. Within 2 pixels the two
                // renderers may treat the edge differently, so those pixels are not compared.
                double d0 = std::fabs(std::hypot(x - c.x0, y - c.y0) - c.r0);
                double d1 = std::fabs(std::hypot(x - c.x1, y - c.y1) - c.r1);
                if (d0 < 2 || d1 < 2) continue;
                uint32_t a = target.Pixel(x, y), b = row[x];
                int diff = 0;
                // Walks the four 8-bit channels, alpha included, and keeps the largest difference.
                for (int shift = 0; shift < 32; shift += 8)
                    diff = std::max(diff, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                // The counter advances only when the difference is too large, and it limits the
                // report to the first five pixels; one is enough to fail the test.
                if (diff > 3 && differing++ < 5) ADD_FAILURE() << x << ", " << y << std::hex << " ours " << a << " cairo " << b;
                ++compared;
            }
        }
        EXPECT_GT(compared, 5000);
        cairo_surface_destroy(ref);
    }
}

TEST(RadialGradientTest, CreationAndContextRefusals) {
    const uint32_t one[] = {0xFF336699};
    const CRenderRect rect{0, 0, 100, 100};
    // Bad input is refused at creation with a null result: a negative radius at either end, no
    // colours, a count of zero or a coordinate that is not a number.
    EXPECT_FALSE(CreateEllipticalRadialGradient(0, 0, false, 10, 0, false, kRamp, nullptr, 5, 0, -1, 5, 0, rect, 1, 0));
    EXPECT_FALSE(CreateEllipticalRadialGradient(0, 0, false, 10, 0, false, kRamp, nullptr, 5, 0, 1, -5, 0, rect, 1, 0));
    EXPECT_FALSE(CreateEllipticalRadialGradient(0, 0, false, 10, 0, false, nullptr, nullptr, 5, 0, 1, 5, 0, rect, 1, 0));
    EXPECT_FALSE(CreateEllipticalRadialGradient(0, 0, false, 10, 0, false, kRamp, nullptr, 0, 0, 1, 5, 0, rect, 1, 0));
    EXPECT_FALSE(CreateEllipticalRadialGradient(0, NAN, false, 10, 0, false, kRamp, nullptr, 5, 0, 1, 5, 0, rect, 1, 0));

    // One colour makes two stops of it.
    auto single = CreateEllipticalRadialGradient(0, 0, false, 10, 0, false, one, nullptr, 1, 0, 1, 5, 0, rect, 1, 0);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->ColorTable()[0], 0xFF336699u);
    EXPECT_EQ(single->ColorTable()[255], 0xFF336699u);
    EXPECT_TRUE(single->IsOpaque());
    auto info = single->AsTwoPointRadial();
    EXPECT_EQ(info.x1, 10);
    EXPECT_EQ(info.r1, 5);

    // These gradients can be created but are refused once a matrix is set, so a successful
    // creation does not mean the shader can draw. In the second row the distance 10 equals the
    // radius difference 10, so 100 - 100 leaves the quadratic without its square term.
    struct Refused {
        const char* why;
        float x1, r0, r1, eps;
    } refused[] = {
        {"equal radii", 10, 5, 5, 0},
        // The start circle touches the end circle from inside: A = 0.
        {"A = 0", 10, 10, 20, 0},
        {"eccentricity -1", 10, 1, 5, -1},
    };
    for (const Refused& r : refused) {
        auto g = CreateEllipticalRadialGradient(0, 0, false, r.x1, 0, false, kRamp, nullptr, 5, 0, r.r0, r.r1, r.eps,
                                                rect, 1, 0);
        ASSERT_TRUE(g) << r.why;
        EXPECT_FALSE(g->SetContext({})) << r.why;
        // A span of a refused shader is left as it was.
        std::vector<uint32_t> span(16, 0x12345678);
        g->ShadeSpan(0, 0, span.data(), 16, SkTwoPointRadialGradient::kSourceOnly);
        EXPECT_EQ(span[5], 0x12345678u) << r.why;
    }
    // The geometry is valid here, so the matrix alone causes the refusals: the first cannot be
    // inverted and the second contains NaN.
    auto g = CreateEllipticalRadialGradient(0, 0, false, 10, 0, false, kRamp, nullptr, 5, 0, 1, 5, 0, rect, 1, 0);
    EXPECT_FALSE(g->SetContext({0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(g->SetContext({1, 0, 0, NAN, 0, 0}));
}

// Concentric circles are nested: no bounds, whatever the extension.
TEST(RadialGradientTest, NestedCirclesHaveNoBounds) {
    // Bounds are in 65536ths of the parameter. Nested circles keep the plain range from 0 to 65535
    // even with both extensions on.
    auto g = CreateEllipticalRadialGradient(50, 50, true, 50, 50, true, kRamp, nullptr, 5, 0, 5, 30, 0,
                                            {0, 0, 100, 100}, 1, 0);
    ASSERT_TRUE(g && g->SetContext({}));
    EXPECT_TRUE(g->IsNested());
    EXPECT_EQ(g->StartBound(), 0);
    EXPECT_EQ(g->EndBound(), 65535);
    auto apart = CreateEllipticalRadialGradient(20, 50, true, 60, 50, true, kRamp, nullptr, 5, 0, 5, 15, 0,
                                                {0, 0, 100, 100}, 1, 0);
    ASSERT_TRUE(apart && apart->SetContext({}));
    EXPECT_FALSE(apart->IsNested());
    // The apex before the start: -r0 / dr = -0.5; the right edge 40 beyond
    // the end circle in steps of 40: 1.0.
    EXPECT_EQ(apart->StartBound(), -32768);
    // Just under 2.0 in 65536ths. At t = 2 the centre is at 20 + 2 * 40 = 100, the right edge of
    // the rectangle.
    EXPECT_EQ(apart->EndBound(), 65536 + 65535);
}

TEST(RadialGradientTest, ShadingsMatchTheirGolden) {
    const CPKColorStop stops[] = {{0, 0xFFE01010}, {0.33, 0xFFF0D020}, {0.66, 0xFF10A040}, {1, 0xFF1030C0}};
    Target target(300, 160, kDKPixelKindRGB32, 0xFF);
    CCPKSkiaOutputSystem system;
    ASSERT_EQ(system.BeginDevice(1, &target.dev, 0, nullptr, nullptr), 1);
    // Coordinates are for the whole 300 by 160 target, so each row has to lie in its own 100 by 80
    // cell. In the last row the centres are 60 apart and the map unit is 15, which gives the
    // quarter period.
    struct Panel {
        double x0, y0, r0, x1, y1, r1, eps, angle;
        int extend, mapType;
        double mapUnit;
    } panels[] = {
        {30, 40, 6, 58, 44, 30, 0, 0, 0, 0, 0},                                           // circles
        {150, 40, 4, 160, 40, 24, 0.5, 30, 0, 0, 0},                                      // ellipses
        {250, 40, 8, 256, 44, 36, 0, 0, 3, 0, 0},                                         // nested, extended
        {30, 120, 4, 60, 120, 14, 0, 0, CPKShadingParams::kExtendStart, 0, 0},            // extension at the start
        {130, 115, 16, 165, 125, 6, 0, 0, CPKShadingParams::kExtendEnd, 0, 0},            // extension at the end
        {215, 120, 4, 275, 120, 12, 0, 0, 3, CPKShadingParams::kMapRepeat, 15},          // repeated, q = 0.25
    };
    for (int i = 0; i < 6; ++i) {
        const Panel& p = panels[i];
        CPKShadingParams params{};
        params.startX = p.x0, params.startY = p.y0, params.startRadius = p.r0;
        params.endX = p.x1, params.endY = p.y1, params.endRadius = p.r1;
        params.eccentricity = p.eps, params.angle = p.angle;
        params.extend = p.extend, params.mapType = p.mapType, params.mapUnit = p.mapUnit;
        params.stops = stops;
        params.stopCount = 4;
        // Saved and restored around every panel, because ClipRect intersects with the current
        // clip. Without the restore the second panel would meet the first one's cell and draw
        // nothing.
        IDKOutputRegion* saved = system.SaveClip();
        // Panels fill the grid row by row: panel 4 gets left = 100 and top = 80. The clip is inset
        // by one pixel, which keeps extended shadings out of the neighbouring cells.
        double left = (i % 3) * 100, top = (i / 3) * 80;
        system.ClipRect(ICPKOutputSystem::kClipIntersect, left + 1, top + 1, left + 99, top + 79);
        system.FillRadialShading(&params);
        system.RestoreClip(saved);
    }
    system.EndDevice();
    cairo_surface_t* s = SurfaceOfTarget(target.buffer.data(), 1, 300, 160, target.dev.lStride);
    // The comparison returns a message, and an empty one means the image matched.
    EXPECT_EQ(CompareWithGolden(s, "radial-shadings", 2), "");
    cairo_surface_destroy(s);
}

}  // namespace
