// The DRUX-side system's own pixel work: grey and subpixel glyph blits,
// the shading arrays, axial and triangle shadings and tiled image
// patterns, with document-controlled sizes that must stay bounded.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OutputTestSupport.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/CPKSkiaShadingArray.h"

namespace {

using namespace rendertest;

// A drawing surface and the output system bound to it. The target is declared first because the
// constructor hands its address to the system: members are built in this order and destroyed in
// reverse, so the target outlives the system that draws on it.
struct Page {
    Target target;
    CCPKSkiaOutputSystem system;
    // The fill byte is written to whole pixels, so 0xFF gives opaque white and 0 gives transparent
    // black on a 32-bit target.
    explicit Page(int width = 32, int height = 16, int kind = kDKPixelKindRGB32, uint8_t fill = 0xFF)
        : target(width, height, kind, fill) {
        // A constructor cannot use the fatal ASSERT macros, so a failed start is recorded here and
        // the test body still runs.
        EXPECT_EQ(system.BeginDevice(1, &target.dev, 0, nullptr, nullptr), 1);
    }
    uint32_t At(int x, int y) const { return target.Pixel(x, y); }
    // Compares every byte of the buffer, so a change to alpha alone or far from the glyph is
    // noticed too. Pass the same fill the page was built with, and draw nothing on it beforehand.
    bool Untouched(uint8_t fill) const {
        for (uint8_t b : target.buffer)
            if (b != fill) return false;
        return true;
    }
};

// ---- Glyphs ---------------------------------------------------------------------

TEST(GlyphBlitTest, GreyCoverageThroughTheColourTable) {
    Page page;
    // One row: coverage 255, 128, 0 and 64.
    const uint8_t row[] = {255, 128, 0, 64};
    // The numbers are width, height and bytes per row. The glyph lands on row 1, in columns 2 to
    // 5, one coverage byte to each.
    CPKGlyphBitmap glyph{CPKGlyphBitmap::kGrey, 4, 1, 4, row};
    page.system.GetBrush()->SetColor(0xFF000000);
    page.system.DrawGlyph(&glyph, 2, 1);
    EXPECT_EQ(page.At(2, 1), 0xFF000000u);  // full coverage: opaque black
    // T = black scaled by (128 + 1) / 256: alpha 128; white * (256 - 128) >> 8.
    EXPECT_EQ(page.At(3, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(page.At(4, 1), 0xFFFFFFFFu);  // no coverage: unchanged
    // Black adds no colour, so white is left at 255 * (256 - 64) >> 8 = 191, which is 0xBF. Alpha
    // gets the same 191 plus the source's 64 and comes back to 255.
    EXPECT_EQ(page.At(5, 1), 0xFFBFBFBFu);  // alpha (255 * 65) >> 8 = 64

    // The colour table follows the brush and the gamma.
    page.system.GetBrush()->SetColor(0xFFFF0000);
    // The same glyph is drawn again on row 3, which is still white, so only the new colour and
    // gamma can account for the difference. For coverage 128, green and blue keep 255 * (256 -
    // 180) >> 8 = 75, or 0x4B.
    page.system.SetGamma(2.0);
    page.system.DrawGlyph(&glyph, 2, 3);
    EXPECT_EQ(page.At(2, 3), 0xFFFF0000u);
    // Coverage 128 maps to 180: red and alpha (255 * 181) >> 8 = 180.
    EXPECT_EQ(page.At(3, 3), 0xFFFF4B4Bu);

    // Halves round away from zero: x = -2.5 starts at column -3.
    page.system.SetGamma(1.0);
    // Gamma goes back to 1 so that the coverage bytes below count as they stand. Their order tells
    // the rounding apart: a start at column -2 would put the faint 30 in page column 0, where the
    // full 255 is expected. The row is rounded the same way, from 5.5 to 6.
    page.system.GetBrush()->SetColor(0xFF000000);
    const uint8_t ramp[] = {10, 20, 30, 255, 0, 255};
    CPKGlyphBitmap wide{CPKGlyphBitmap::kGrey, 6, 1, 6, ramp};
    page.system.DrawGlyph(&wide, -2.5, 5.5);
    EXPECT_EQ(page.At(0, 6), 0xFF000000u);  // glyph column 3
    EXPECT_EQ(page.At(1, 6), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(2, 6), 0xFF000000u);

    // Mode 3 and empty glyphs draw nothing.
    Page other;
    // The refused glyphs from here on share one page, so a single byte comparison at the end
    // covers them all.
    CPKGlyphBitmap odd{3, 4, 1, 4, row};
    other.system.DrawGlyph(&odd, 2, 2);
    CPKGlyphBitmap empty{CPKGlyphBitmap::kGrey, 0, 1, 4, row};
    other.system.DrawGlyph(&empty, 2, 2);
    CPKGlyphBitmap bytesless{CPKGlyphBitmap::kGrey, 4, 1, 4, nullptr};
    other.system.DrawGlyph(&bytesless, 2, 2);
    // Converting NaN or 1e300 to an integer is undefined in C++, so positions like these have to
    // be turned away before a column is worked out from them.
    other.system.DrawGlyph(&glyph, NAN, 2);
    other.system.DrawGlyph(&glyph, 1e300, 2);
    EXPECT_TRUE(other.Untouched(0xFF));
}

// Full coverage everywhere makes the clip the sole reason for a pixel inside the glyph's square to
// stay white.
TEST(GlyphBlitTest, GreyGlyphsStayInsideTheClip) {
    Page page(16, 16);
    std::vector<uint8_t> full(64, 255);
    CPKGlyphBitmap glyph{CPKGlyphBitmap::kGrey, 8, 8, 8, full.data()};
    page.system.GetBrush()->SetColor(0xFF000000);
    // An L-shaped clip: two rectangles.
    page.system.ClipRect(0, 0, 0, 6, 16);
    // Mode 2 adds this rectangle to the one before. Together they leave out columns 6 to 15 of
    // rows 0 to 9, a notch that a clip reduced to its bounding box would paint over.
    page.system.ClipRect(2, 0, 10, 16, 16);
    page.system.DrawGlyph(&glyph, 4, 4);
    // The glyph covers columns and rows 4 to 11. The four probes sit on both sides of the notch:
    // column 6 is the first one past the upright bar, and row 9 the last one above the lower bar.
    EXPECT_EQ(page.At(5, 5), 0xFF000000u);
    EXPECT_EQ(page.At(6, 5), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(8, 10), 0xFF000000u);
    EXPECT_EQ(page.At(8, 9), 0xFFFFFFFFu);
    // A glyph outside the clip draws nothing.
    page.system.ClipRect(0, 0, 0, 2, 2);
    // Unclipped, this glyph would cover columns 8 to 15 of rows 0 to 7 and turn (9, 1) black. The
    // first glyph began at row 4, so that pixel is still white from the start.
    page.system.DrawGlyph(&glyph, 8, 0);
    EXPECT_EQ(page.At(9, 1), 0xFFFFFFFFu);
}

// In these modes a pixel takes three coverage bytes, one for each colour channel, so the glyph's
// width counts subpixels. The fraction of x picks the shift: 0.4 * 3 = 1.2, cut to 1.
TEST(GlyphBlitTest, SubpixelGlyphsShiftByThirdsOfAPixel) {
    // At x = 10.4 the glyph starts at column 10 with shift 1: six subpixels
    // fill a row of nine (three pixels).
    const uint8_t row[] = {255, 255, 0, 0, 0, 0};
    struct Row {
        int mode;
        uint32_t first;
    } rows[] = {
        // scratch 0, 255, 255: red keeps, green and blue covered
        {CPKGlyphBitmap::kSubpixelRGB, 0xFFFF0000},
        // blue-green-red order: red takes the third byte
        {CPKGlyphBitmap::kSubpixelBGR, 0xFF0000FF},
    };
    // Each order gets a fresh page, since blending onto the result of the previous one would hide
    // which channel was covered.
    for (const Row& r : rows) {
        Page page;
        page.system.GetBrush()->SetColor(0xFF000000);
        CPKGlyphBitmap glyph{r.mode, 6, 1, 6, row};
        page.system.DrawGlyph(&glyph, 10.4, 2.5);
        EXPECT_EQ(page.At(10, 3), r.first) << r.mode;
        // Columns 11 and 12 belong to the nine subpixels but have no coverage. Columns 13 and 9
        // lie just outside and would show a row written too far to the right or started too early.
        EXPECT_EQ(page.At(11, 3), 0xFFFFFFFFu) << r.mode;
        EXPECT_EQ(page.At(12, 3), 0xFFFFFFFFu) << r.mode;
        EXPECT_EQ(page.At(13, 3), 0xFFFFFFFFu) << r.mode;
        EXPECT_EQ(page.At(9, 3), 0xFFFFFFFFu) << r.mode;
    }
    // Alpha becomes opaque where the glyph lands, on any target.
    Page clear(8, 4, kDKPixelKindARGB32, 0);
    // The page starts fully transparent and the glyph has no coverage, so the colour stays 0 and
    // the alpha change shows by itself. At x = 1 there is no shift, so three subpixels touch
    // exactly one pixel and (2, 1) stays 0.
    clear.system.GetBrush()->SetColor(0xFF000000);
    const uint8_t three[] = {0, 0, 0};
    CPKGlyphBitmap glyph{CPKGlyphBitmap::kSubpixelRGB, 3, 1, 3, three};
    clear.system.DrawGlyph(&glyph, 1, 1);
    EXPECT_EQ(clear.At(1, 1), 0xFF000000u);
    EXPECT_EQ(clear.At(2, 1), 0u);
}

// ---- Shading arrays -------------------------------------------------------------

const CPKColorStop kRedBlue[] = {{0, 0xFFFF0000}, {1, 0xFF0000FF}};

// Fields not set here are zero: no sampler, no extension, no map unit. The stops are held by
// pointer, so an array passed in has to outlive the parameters.
CPKShadingParams Params(int mapType = 0, const CPKColorStop* stops = kRedBlue, int count = 2) {
    CPKShadingParams p{};
    p.mapType = mapType;
    p.stops = stops;
    p.stopCount = count;
    return p;
}

// Each repetition brings its own start and end entry, so two neighbours share a position and the
// colour jumps there. With length 10 and period 4 the joints fall at 4 / 10 and 8 / 10. The last
// half repetition ends midway between red and blue, at 0xFF7F007F. Reflection swaps the colours of
// every second repetition.
TEST(ShadingArrayTest, RepetitionsAndTheirEnd) {
    struct Entry {
        uint32_t color;
        float position;
    };
    struct Row {
        const char* what;
        int mapType;
        double length, period;
        std::vector<Entry> entries;
    } rows[] = {
        {"2.5 repetitions", 0, 10, 4,
         {{0xFFFF0000, 0}, {0xFF0000FF, 0.4f}, {0xFFFF0000, 0.4f}, {0xFF0000FF, 0.8f}, {0xFFFF0000, 0.8f},
          {0xFF7F007F, 1}}},
        {"reflected", 2, 10, 4,
         {{0xFFFF0000, 0}, {0xFF0000FF, 0.4f}, {0xFF0000FF, 0.4f}, {0xFFFF0000, 0.8f}, {0xFFFF0000, 0.8f},
          {0xFF7F007F, 1}}},
        {"two whole", 0, 8, 4, {{0xFFFF0000, 0}, {0xFF0000FF, 0.5f}, {0xFFFF0000, 0.5f}, {0xFF0000FF, 1}}},
        {"whole within a hair", 0, 8.0002, 4,
         {{0xFFFF0000, 0}, {0xFF0000FF, 0.49999f}, {0xFFFF0000, 0.49999f}, {0xFF0000FF, 0.99997f}}},
        {"one", 0, 5, 5, {{0xFFFF0000, 0}, {0xFF0000FF, 1}}},
    };
    for (const Row& r : rows) {
        // A fresh array for each row keeps entries of an earlier build from making up the expected
        // count.
        CPKSkiaShadingArray array;
        CPKShadingParams p = Params(r.mapType);
        ASSERT_EQ(BuildShadingArray(&array, &p, r.length, r.period), kShadingOK) << r.what;
        // This has to be fatal: the loop below indexes the array by the expected number of entries
        // and would read past a shorter one.
        ASSERT_EQ(array.Count(), int32_t(r.entries.size())) << r.what;
        for (size_t i = 0; i < r.entries.size(); ++i) {
            EXPECT_EQ(array.Colors()[i], r.entries[i].color) << r.what << " " << i;
            // The tolerance absorbs float rounding. In the row that is whole within a hair, 8.0002
            // / 4 = 2.00005 counts as two repetitions, so the last entry lies at 8 / 8.0002, a
            // little short of 1, instead of opening a sliver of a third.
            EXPECT_NEAR(array.Positions()[i], r.entries[i].position, 1e-4) << r.what << " " << i;
        }
    }
}

TEST(ShadingArrayTest, ErrorsAndBounds) {
    // One array serves all the rows. It starts empty, every refused build has to leave it without
    // entries, and the build after the loop has to succeed on the same object.
    CPKSkiaShadingArray array;
    // The third set claims two stops but has no stop array, so a count alone is not enough to get
    // past the check.
    CPKShadingParams two = Params(), one = Params(0, kRedBlue, 1), none = Params(0, nullptr, 2);
    struct Row {
        const char* what;
        const CPKShadingParams* params;
        double length, period;
        int code;
    } rows[] = {
        {"zero length", &two, 0.00005, 4, kShadingZeroLength},
        {"zero period", &two, 10, 0, kShadingZeroLength},
        {"length not a number", &two, NAN, 4, kShadingZeroLength},
        {"endless length", &two, INFINITY, 4, kShadingZeroLength},
        {"one stop", &one, 10, 4, kShadingTooFewStops},
        {"no stops", &none, 10, 4, kShadingTooFewStops},
        {"no repetition", &two, -0.5, 4, kShadingNoRepetition},
        {"negative repetitions", &two, 10, -4, kShadingNoRepetition},
        // A million repetitions of a tiny period over a long axis.
        {"too many entries", &two, 1e6, 0.0001, kShadingOutOfMemory},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(BuildShadingArray(&array, r.params, r.length, r.period), r.code) << r.what;
        EXPECT_EQ(array.Count(), 0) << r.what;
    }
    // Repetitions finer than a pixel: about one a pixel of the axis.
    ASSERT_EQ(BuildShadingArray(&array, &two, 1000, 0.0001), kShadingOK);
    // 1000 / 0.0001 asks for ten million repetitions. They are cut to 1001, with two entries each.
    // At that rate the axis of length 1e6 in the table would still need about two million entries,
    // and it is refused instead.
    EXPECT_EQ(array.Count(), 2 * 1001);
    EXPECT_FLOAT_EQ(array.Positions()[array.Count() - 1], 1);
}

// The callback is a plain function that captures nothing, so it reports through these globals.
// They carry over from one build to the next: compare the calls against a saved value and read the
// count right after a build.
int g_samplerCalls = 0;
int g_samplerCount = 0;
// Positions are filled in by the caller; only colours are written here, from black at 0 to full
// blue at 1. The return value comes from the user pointer, with 0 meaning success. The pointer is
// read without a check, which relies on the rule that a sampler with no user pointer is never
// called.
int Sampler(void* user, int32_t, CPKColorStop* samples, int32_t count, float) {
    ++g_samplerCalls;
    g_samplerCount = count;
    for (int32_t i = 0; i < count; ++i) samples[i].color = 0xFF000000u | uint32_t(samples[i].position * 255);
    return *static_cast<int*>(user);
}

TEST(ShadingArrayTest, ColourSamplers) {
    int answer = 0;
    CPKColorSampler sampler{7, Sampler, &answer, 0.5f};
    CPKShadingParams p = Params();
    p.sampler = &sampler;
    // Length and period are equal in each build, so there is one repetition and the array holds
    // exactly the samples asked for. The count grows more slowly than the period, from 3 at period
    // 1 to 34 at period 100, and stops at the limit plus one however long the period is.
    struct Row {
        double period;
        int samples;
    } rows[] = {{4, 5}, {1, 3}, {100, 34}, {1e12, kMaxShadingSamples + 1}};
    CPKSkiaShadingArray array;
    for (const Row& r : rows) {
        ASSERT_EQ(BuildShadingArray(&array, &p, r.period, r.period), kShadingOK) << r.period;
        EXPECT_EQ(g_samplerCount, r.samples) << r.period;
        EXPECT_EQ(array.Count(), r.samples) << r.period;
        // The last sample has to lie at position 1 exactly: 1 * 255 gives full blue, while
        // anything less would truncate to 254 or below.
        EXPECT_EQ(array.Colors()[r.samples - 1], 0xFF0000FFu) << r.period;
    }
    // A failing sampler leaves the shading's own stops.
    answer = 1;
    // The sampler fills in its colours even when it reports failure, so they must be thrown away.
    // Had they been kept, the first entry would be black instead of the red of the first stop. The
    // build as a whole still succeeds.
    ASSERT_EQ(BuildShadingArray(&array, &p, 4, 4), kShadingOK);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Colors()[0], 0xFFFF0000u);
    // Without a user pointer the sampler is not asked.
    int calls = g_samplerCalls;
    // The parameters point at this sampler, so the change reaches the next build without setting
    // them up again.
    sampler.user = nullptr;
    ASSERT_EQ(BuildShadingArray(&array, &p, 4, 4), kShadingOK);
    EXPECT_EQ(g_samplerCalls, calls);
}

// ---- Axial shadings -------------------------------------------------------------

TEST(AxialShadingTest, MatchesCairoAlongTheAxis) {
    // A turned axis with both ends extended against a plain linear gradient.
    Page page(60, 40, kDKPixelKindARGB32, 0);
    CPKShadingParams p = Params();
    p.startX = 10, p.startY = 5, p.endX = 50, p.endY = 30;
    // Bit 1 extends the shading before its start and bit 2 past its end, so 3 covers the whole
    // page. Cairo's pad mode below does the same, which lets every pixel be compared.
    p.extend = 3;
    page.system.FillAxialShading(&p);

    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40);
    cairo_t* cr = cairo_create(ref);
    cairo_pattern_t* linear = cairo_pattern_create_linear(10, 5, 50, 30);
    cairo_pattern_add_color_stop_rgb(linear, 0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(linear, 1, 0, 0, 1);
    cairo_pattern_set_extend(linear, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, linear);
    cairo_paint(cr);
    cairo_pattern_destroy(linear);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface must be flushed before its pixels are read
    // directly.
    cairo_surface_flush(ref);
    int worst = 0;
    for (int y = 0; y < 40; ++y) {
        // 240 is the row size in bytes: 60 pixels of 4 bytes.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref) + y * 240);
        for (int x = 0; x < 60; ++x) {
            // All four channels are compared, alpha included, and the largest difference anywhere
            // on the page is kept. Up to 2 is allowed for the different rounding of the two
            // renderers.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((page.At(x, y) >> shift) & 0xFF) - int((row[x] >> shift) & 0xFF)));
        }
    }
    EXPECT_LE(worst, 2);
    cairo_surface_destroy(ref);
}

TEST(AxialShadingTest, ExtensionAndMapType) {
    // The page is built on the heap because its system was given the target's address; returning
    // the pointer leaves both where they are. The axis runs from column 10 to 30, leaving ten
    // blank columns on each side to show the extensions.
    auto draw = [](int extend, int mapType, double mapUnit) {
        auto page = std::make_unique<Page>(40, 4, kDKPixelKindARGB32, 0);
        CPKShadingParams p = Params(mapType);
        p.startX = 10, p.startY = 2, p.endX = 30, p.endY = 2;
        p.extend = extend;
        p.mapUnit = mapUnit;
        page->system.FillAxialShading(&p);
        return page;
    };
    auto plain = draw(0, 0, 0);
    EXPECT_EQ(plain->At(5, 2), 0u);  // before the start: not drawn
    EXPECT_EQ(plain->At(35, 2), 0u);
    EXPECT_EQ(plain->At(12, 2) >> 24, 0xFFu);
    auto before = draw(1, 0, 0);
    EXPECT_EQ(before->At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(before->At(35, 2), 0u);
    auto after = draw(2, 0, 0);
    EXPECT_EQ(after->At(5, 2), 0u);
    EXPECT_EQ(after->At(38, 2), 0xFF0000FFu);
    // Map type 0 draws one repetition whatever the map unit.
    auto unit = draw(0, 0, 5);
    EXPECT_EQ(unit->target.buffer, plain->target.buffer);
    // The axis is 20 long, so a map unit of 5 gives four repetitions, and the whole buffer has to
    // differ from the single one.
    auto repeated = draw(0, 1, 5);
    EXPECT_NE(repeated->target.buffer, plain->target.buffer);

    // Coinciding ends, too few stops, numbers that are not finite: nothing.
    Page page(10, 10, kDKPixelKindARGB32, 0);
    CPKShadingParams p = Params();
    // Each of the three draws has a single flaw, and the one before is mended first: ends 0.00001
    // apart, then one stop on a proper axis, then two stops with an end that is not a number. One
    // comparison at the end covers them all.
    p.startX = p.endX = 5.00001, p.startY = p.endY = 5;
    page.system.FillAxialShading(&p);
    p.endX = 9;
    p.stopCount = 1;
    page.system.FillAxialShading(&p);
    p.stopCount = 2;
    p.endY = NAN;
    page.system.FillAxialShading(&p);
    EXPECT_TRUE(page.Untouched(0));
}

// ---- Triangles ------------------------------------------------------------------

TEST(TriangleShadingTest, BarycentricColoursAtPixelCorners) {
    Page page(24, 24, kDKPixelKindARGB32, 0);
    // With both legs 20 long the weights can be read off the position: green is x / 20, blue is y
    // / 20 and red has the rest. At (2, 6) red is 0.6 * 255 = 153, or 0x99, and blue is 76.5, cut
    // to 76, or 0x4C.
    CPKShadingTriangle tri{{{0, 0, 0xFFFF0000}, {20, 0, 0xFF00FF00}, {0, 20, 0xFF0000FF}}};
    page.system.FillTriangleShading(&tri);
    // (5, 5): weights 0.5, 0.25, 0.25, each channel truncated.
    EXPECT_EQ(page.At(5, 5), 0xFF7F3F3Fu);
    // (2, 6): 0.6, 0.1, 0.3.
    EXPECT_EQ(page.At(2, 6), 0xFF99194Cu);  // green 25.5 truncates to 25
    // Here x / 20 + y / 20 is 1.5, which leaves red a weight of -0.5, so the point is beyond the
    // long side.
    EXPECT_EQ(page.At(15, 15), 0u);  // outside
    // Alpha is interpolated and the colour premultiplied.
    Page half(24, 24, kDKPixelKindARGB32, 0);
    CPKShadingTriangle faded{{{0, 0, 0x80FF0000}, {20, 0, 0x80FF0000}, {0, 20, 0x80FF0000}}};
    half.system.FillTriangleShading(&faded);
    // Red is 255 scaled by alpha 128 / 255, which gives 128, or 0x80. Without premultiplication it
    // would still be 0xFF.
    EXPECT_EQ(half.At(5, 5), 0x80800000u);

    // Colours of alpha 0 leave the target as it was.
    Page page2(24, 24, kDKPixelKindARGB32, 0x5A);
    CPKShadingTriangle clear{{{0, 0, 0x00FF0000}, {20, 0, 0x0000FF00}, {0, 20, 0x000000FF}}};
    page2.system.FillTriangleShading(&clear);
    // The fill of 0x5A is neither blank nor opaque, so clearing the pixels and forcing their alpha
    // to 255 would both be noticed.
    EXPECT_TRUE(page2.Untouched(0x5A));
}

TEST(TriangleShadingTest, InteriorMatchesCairosGouraudMesh) {
    // Cairo's mesh pattern samples a pixel at its centre, the shading at its
    // corner: the mesh is moved by half a pixel so both take the same point.
    constexpr int kSide = 120;
    Page page(kSide, kSide, kDKPixelKindARGB32, 0);
    CPKShadingTriangle tri{{{5, 8, 0xFFFF2000}, {115, 30, 0xFF10E040}, {40, 112, 0xFF3010FF}}};
    page.system.FillTriangleShading(&tri);

    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(ref);
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    // Corner colours can be set only while the patch is open. The first vertex moves and the next
    // two draw sides; ending the patch closes the third side back to the first vertex, which makes
    // the four-sided patch a triangle.
    cairo_mesh_pattern_begin_patch(mesh);
    for (int i = 0; i < 3; ++i) {
        const auto& v = tri.vertices[i];
        if (i == 0) {
            cairo_mesh_pattern_move_to(mesh, v.x + 0.5, v.y + 0.5);
        } else {
            cairo_mesh_pattern_line_to(mesh, v.x + 0.5, v.y + 0.5);
        }
        cairo_mesh_pattern_set_corner_color_rgb(mesh, i, ((v.color >> 16) & 0xFF) / 255.0,
                                                ((v.color >> 8) & 0xFF) / 255.0, (v.color & 0xFF) / 255.0);
    }
    cairo_mesh_pattern_end_patch(mesh);
    cairo_set_source(cr, mesh);
    cairo_paint(cr);
    cairo_pattern_destroy(mesh);
    cairo_destroy(cr);
    cairo_surface_flush(ref);

    // Opaque corners give opaque pixels everywhere, whatever the rounding of
    // the weights.
    int drawnPixels = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The page began as zeros, so 0 means not drawn. Any other pixel must have full alpha;
            // weights that add up to slightly less than 1 would show here as 254.
            if (page.At(x, y) == 0) continue;
            ++drawnPixels;
            ASSERT_EQ(page.At(x, y) >> 24, 0xFFu) << x << "," << y;
        }
    }
    // The triangle's area is (110 * 104 - 35 * 22) / 2 = 5335 pixels. This floor keeps the checks
    // on drawn pixels from passing on an almost empty page.
    EXPECT_GT(drawnPixels, 4500);

    // Pixels whose neighbours are all drawn lie inside, away from the edges.
    auto drawn = [&](int x, int y) { return (page.At(x, y) >> 24) == 0xFF; };
    int compared = 0, worst = 0;
    int64_t total = 0;
    const int stride = cairo_image_surface_get_stride(ref);
    // The outermost rows and columns are left out so that all four neighbours can be read without
    // leaving the page.
    for (int y = 1; y + 1 < kSide; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref) + y * stride);
        for (int x = 1; x + 1 < kSide; ++x) {
            if (!drawn(x - 1, y) || !drawn(x + 1, y) || !drawn(x, y - 1) || !drawn(x, y + 1) || !drawn(x, y)) continue;
            ++compared;
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = int((page.At(x, y) >> shift) & 0xFF) - int((row[x] >> shift) & 0xFF);
                worst = std::max(worst, std::abs(d));
                // The sum keeps its sign, so scattered rounding errors cancel while a steady lean
                // to one side adds up.
                total += d;
            }
        }
    }
    // Cairo rounds and approximates the mesh by subdivision, the shading
    // truncates: a little apart, and by less than one on average.
    EXPECT_GT(compared, 4000);
    EXPECT_LE(worst, 3);
    // Divided by three channels, not four: alpha is opaque in both pictures inside the triangle
    // and adds nothing to the sum.
    EXPECT_LT(std::abs(double(total)) / (3.0 * compared), 1.0);
    cairo_surface_destroy(ref);
}

TEST(TriangleShadingTest, HugeTrianglesAreCutToTheClip) {
    Page page(16, 16, kDKPixelKindARGB32, 0);
    // The corners are up to 2e9 apart, so walking the triangle's own bounds would never finish in
    // reasonable time; only the 12 by 12 pixels of the clip need visiting. All corners share one
    // colour, so the expected value does not depend on how precise the weights are at this size.
    CPKShadingTriangle huge{{{-1e9, -1e9, 0xFF808080}, {1e9, -1e9, 0xFF808080}, {0, 1e9, 0xFF808080}}};
    page.system.ClipRect(0, 2, 2, 14, 14);
    page.system.FillTriangleShading(&huge);
    for (int shift = 0; shift < 32; shift += 8) EXPECT_NEAR(double((page.At(8, 8) >> shift) & 0xFF), shift == 24 ? 255 : 128, 1);
    EXPECT_EQ(page.At(1, 1), 0u);
    CPKShadingTriangle broken{{{0, 0, 0xFF808080}, {INFINITY, 0, 0xFF808080}, {0, 10, 0xFF808080}}};
    page.system.FillTriangleShading(&broken);
    EXPECT_EQ(page.At(1, 1), 0u);
}

// ---- Image patterns -------------------------------------------------------------

// A picture whose left half is red and right half blue.
Dib HalfAndHalf(int width, int height) {
    // Pixels are given as blue, green, red, so {0, 0, 255} is red. With an odd width the middle
    // column goes to the blue half.
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            if (x < width / 2) {
                row.insert(row.end(), {0, 0, 255});
            } else {
                row.insert(row.end(), {255, 0, 0});
            }
        }
        rows.push_back(row);
    }
    return MakeDib(width, height, 24, false, rows);
}

// A page that also owns an image made by its system. The destructor's body runs before the base
// class is torn down, so the system still exists when the image is given back to it.
struct PatternPage : Page {
    IDKOutputImage* image;
    explicit PatternPage(const Dib& dib) : Page(40, 12, kDKPixelKindARGB32, 0) {
        image = system.CreateImageFromDIB(dib.Header(), dib.data.data(), dib.data.size());
    }
    ~PatternPage() { system.ReleaseObject(image); }
    char Colour(int x, int y) const {
        uint32_t c = At(x, y);
        // Only exact colours get a letter. A pixel blended by scaling or by an offset of part of a
        // pixel comes out as '?' and fails the comparison of rows.
        return c == 0xFFFF0000 ? 'R' : c == 0xFF0000FF ? 'B' : c == 0 ? '.' : '?';
    }
    std::string Row(int y) const {
        std::string s;
        for (int x = 0; x < 40; ++x) s += Colour(x, y);
        return s;
    }
};

TEST(ImagePatternTest, TilesAndMirrors) {
    Dib dib = HalfAndHalf(4, 2);
    const __DK_MATRIX identity{1, 0, 0, 1, 0, 0};
    // A step of 0 stands for the image's own size. A step of 6 leaves two blank columns after each
    // image of 4, and a step of 3 cuts off its last column. Cells run from the origin in the
    // direction of the step only, so an area on the other side stays blank. An area starting at
    // column 10 is 10 - 8 = 2 columns into its cell and begins with blue.
    struct Row {
        const char* what;
        int tiling;
        __DK_POS origin;
        __DK_BOX area;
        double stepX, stepY;
        std::string row0;  // the first row, from column 0; the rest is blank
    } rows[] = {
        {"steps of the image", 0, {4, 0}, {4, 0, 20, 12}, 0, 0, "....RRBBRRBBRRBBRRBB"},
        {"gaps between", 0, {4, 0}, {4, 0, 22, 12}, 6, 0, "....RRBB..RRBB..RRBB"},
        {"cells cut the image", 0, {4, 0}, {4, 0, 20, 12}, 3, 0, "....RRBRRBRRBRRBRRBR"},
        {"columns mirrored", 1, {4, 0}, {4, 0, 20, 12}, 0, 0, "....RRBBBBRRRRBBBBRR"},
        {"leftwards", 0, {20, 0}, {4, 0, 24, 12}, -4, 0, "....RRBBRRBBRRBBRRBBRRBB"},
        {"area left of the origin", 0, {20, 0}, {0, 0, 10, 12}, 0, 0, ""},
        {"area right of the origin", 0, {0, 0}, {10, 0, 24, 12}, 0, 0, "..........BBRRBBRRBBRRBB"},
    };
    for (const Row& r : rows) {
        PatternPage page(dib);
        ASSERT_TRUE(page.image);
        page.system.FillImagePattern(page.image, &r.origin, &r.area, r.tiling, &identity, r.stepX, r.stepY);
        EXPECT_EQ(page.Row(0), r.row0 + std::string(40 - r.row0.size(), '.')) << r.what;
    }
    // Rows mirrored: the second row pair is upside down.
    std::vector<Bytes> bands = {{0, 0, 255}, {255, 0, 0}};
    Dib twoRows = MakeDib(1, 2, 24, false, bands);
    PatternPage page(twoRows);
    __DK_POS origin{0, 0};
    __DK_BOX area{0, 0, 1, 8};
    // Tiling bit 1 mirrors every second column of cells and bit 2 every second row. Cells two rows
    // high then read RB, BR, RB, BR downwards.
    page.system.FillImagePattern(page.image, &origin, &area, 2, &identity, 0, 0);
    std::string column;
    for (int y = 0; y < 8; ++y) column += page.Colour(0, y);
    EXPECT_EQ(column, "RBBRRBBR");
}

TEST(ImagePatternTest, TinyStepsAreBoundedByTheClip) {
    Dib dib = SolidPicture(3, 3, 255, 0, 0);
    const __DK_MATRIX identity{1, 0, 0, 1, 0, 0}, turned{0.8f, 0.6f, -0.6f, 0.8f, 5, 1};
    for (int tiling = 0; tiling < 4; ++tiling) {
        PatternPage page(dib);
        __DK_POS origin{0, 0};
        // An area of 1e7 with steps of 0.0001 makes 1e11 cells along each side, so the work has to
        // follow the 40 by 12 page and not the number of cells.
        __DK_BOX area{0, 0, 1e7, 1e7};
        page.system.FillImagePattern(page.image, &origin, &area, tiling, &identity, 0.0001, 0.0001);
        // Every cell shows the image's corner: the page is red.
        EXPECT_EQ(page.Row(5), std::string(40, 'R')) << tiling;
        // The matrix is a turn without scaling, since 0.8 squared plus 0.6 squared is 1. Its
        // pixels are not compared; the point is that the call returns in reasonable time.
        page.system.FillImagePattern(page.image, &origin, &area, tiling, &turned, 0.0003, 0.0002);
    }
    // Singular and broken matrices draw nothing.
    PatternPage page(dib);
    __DK_POS origin{0, 0};
    __DK_BOX area{0, 0, 40, 12};
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse to lead from a page pixel back
    // to the image.
    const __DK_MATRIX singular{1, 2, 2, 4, 0, 0};
    page.system.FillImagePattern(page.image, &origin, &area, 0, &singular, 0, 0);
    page.system.FillImagePattern(page.image, &origin, &area, 0, &identity, NAN, 0);
    EXPECT_TRUE(page.Untouched(0));
}

// ---- Hostile shadings -----------------------------------------------------------

TEST(HostileShadingTest, BoundedWorkAndNothingDrawnWhereNothingCanBe) {
    // Nothing is read back from this page. Its three shadings pass by finishing, without a crash
    // or endless work.
    Page page(64, 64, kDKPixelKindARGB32, 0);
    // A tiny period over a long axis.
    CPKShadingParams axial = Params(1);
    axial.startX = 0, axial.startY = 0, axial.endX = 1e5, axial.endY = 1e5;
    // The axis is about 141,000 long, so this unit asks for some 1.4 billion repetitions, far more
    // than the pixels it crosses.
    axial.mapUnit = 0.0001;
    axial.extend = 3;
    page.system.FillAxialShading(&axial);
    CPKShadingParams radial = Params(1);
    radial.startX = 32, radial.startY = 32, radial.endX = 32, radial.endY = 32;
    // The circles share a centre, so the length to repeat over comes from the radii alone: about
    // 1e6 / 0.0001 = 1e10 repetitions.
    radial.startRadius = 1, radial.endRadius = 1e6;
    radial.mapUnit = 0.0001;
    radial.extend = 3;
    page.system.FillRadialShading(&radial);
    // Huge coordinates, radii and eccentricities.
    CPKShadingParams wild = Params(1);
    wild.startX = -1e30, wild.startY = 5, wild.endX = 1e30, wild.endY = 7;
    wild.startRadius = 0, wild.endRadius = 1e30;
    wild.eccentricity = 0.999999, wild.angle = 1e20;
    wild.mapUnit = 1e-3;
    wild.extend = 3;
    page.system.FillRadialShading(&wild);

    // A start circle touching the end circle from inside (A = 0) and an
    // eccentricity of -1 draw nothing.
    Page clean(64, 64, kDKPixelKindARGB32, 0);
    CPKShadingParams touching = Params();
    // The centres are 10 apart and the radii differ by 10, so the squared distance less the
    // squared difference is 100 - 100 = 0. A solution that divides by this term has nothing to
    // divide by.
    touching.startX = 20, touching.startY = 32, touching.startRadius = 10;
    touching.endX = 30, touching.endY = 32, touching.endRadius = 20;
    touching.extend = 3;
    clean.system.FillRadialShading(&touching);
    CPKShadingParams flat = Params();
    flat.startX = 20, flat.startY = 32, flat.startRadius = 2;
    flat.endX = 40, flat.endY = 32, flat.endRadius = 20;
    flat.eccentricity = -1;
    clean.system.FillRadialShading(&flat);
    EXPECT_TRUE(clean.Untouched(0));
    // Equal radii: the start circle shrinks a hair, and the shading draws.
    CPKShadingParams equal = Params();
    // The page can be used again because the check above found it blank, so any changed byte now
    // comes from this shading.
    equal.startX = 20, equal.startY = 32, equal.startRadius = 8;
    equal.endX = 40, equal.endY = 32, equal.endRadius = 8;
    clean.system.FillRadialShading(&equal);
    EXPECT_FALSE(clean.Untouched(0));
}

}  // namespace
