// Fills an A4 page at 150 dpi (1,240 x 1,754) through the DRUX-side output
// system: 300 filled and stroked paths, 3,000 grey glyphs in lines of text,
// a radial shading of 600 x 600 pixels and an axial one, on kind-1 (32-bit)
// and kind-2 (grey) targets. Rates are page megapixels and glyphs per
// second; the glyph and radial benchmarks time those alone. The Ratio
// benchmark draws the same page with plain Cairo calls in the same run
// (paths filled and stroked, glyphs as A8 masks, Cairo's own radial and
// linear gradients) and reports peer time / our time.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "render/CPKSkiaOutputSystem.h"

namespace {

constexpr int kDeviceWidth = 1240, kDeviceHeight = 1754;
constexpr int kPaths = 300, kPageGlyphs = 3000;
// The ring in Coverage() is centred on column 5, row 7, the middle pixel of this 11 x 15 box, so a
// change of size also needs a new centre there.
constexpr int kGlyphWidth = 11, kGlyphHeight = 15;

struct Glyph {
    double x, y;
};

// A ring-like glyph coverage and the places of the glyphs on the page.
const std::vector<uint8_t>& Coverage() {
    // Built on the first call and kept until the program ends, so glyph bitmaps can hold a bare
    // pointer into it.
    static std::vector<uint8_t> c = [] {
        std::vector<uint8_t> v(kGlyphWidth * kGlyphHeight);
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
                // d is the distance from a circle of radius 4.5. Coverage is full up to d = 0.5
                // and falls to nothing at 1.5: pixel (0,7) lies 5 from the centre, giving 255,
                // while (1,3) lies 5.66 away, giving 87. The clamp keeps the value in range for
                // the cast to a byte.
                double d = std::abs(std::hypot(x - 5.0, y - 7.0) - 4.5);
                v[size_t(y * kGlyphWidth + x)] = static_cast<uint8_t>(std::clamp(255 * (1.5 - d), 0.0, 255.0));
            }
        }
        return v;
    }();
    return c;
}

std::vector<Glyph> GlyphPlaces() {
    std::vector<Glyph> g;
    // Integer division picks the line, 100 glyphs to each. The last glyph, 2999, lands at x = 60 +
    // 99 * 11.3 = 1178.7 and y = 80 + 29 * 52 = 1588, so the whole grid fits on the page.
    for (int i = 0; i < kPageGlyphs; ++i) g.push_back({60 + (i % 100) * 11.3, 80 + (i / 100) * 52.0});
    return g;
}

struct Shape {
    double x, y, w, h;
    uint32_t color;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> s;
    // The fixed seed makes each call return the same list, which keeps runs comparable. The
    // multiplication below relies on unsigned wrap-around.
    uint32_t state = 7;
    for (int i = 0; i < kPaths; ++i) {
        state = state * 1103515245u + 12345u;
        double x = (state >> 8) % (kDeviceWidth - 100), y = (state >> 4) % (kDeviceHeight - 100);
        // The first shape comes out at (937, 1451), 24 wide and 62 high, in colour 0xFF6C5534. The
        // 100-pixel margin bounds only the origin: the curved shapes reach 2 * w to the right and
        // can cross the page edge.
        s.push_back({x, y, 20.0 + (state % 80), 15.0 + ((state >> 12) % 70), 0xFF000000u | (state & 0xFFFFFF)});
    }
    return s;
}

// Both renderers read this table, so their gradients share the same colours and positions.
const CPKColorStop kStops[] = {{0, 0xFFFF3010}, {0.5, 0xFFF0E040}, {1, 0xFF2040C0}};

// The glyphs carry coverage only; the colour is the one the caller last set on the brush.
void DrawGlyphsOurs(ICPKOutputSystem& s, const std::vector<Glyph>& places, int mode) {
    CPKGlyphBitmap glyph{mode, kGlyphWidth, kGlyphHeight, kGlyphWidth, Coverage().data()};
    for (const Glyph& g : places) s.DrawGlyph(&glyph, g.x, g.y);
}

void DrawRadialOurs(ICPKOutputSystem& s) {
    CPKShadingParams p{};
    p.startX = 620, p.startY = 900, p.startRadius = 20;
    p.endX = 660, p.endY = 920, p.endRadius = 280;
    // The start circle lies wholly inside the end circle, so extending the end alone colours the
    // corners of the clip square that the end circle does not reach.
    p.extend = CPKShadingParams::kExtendEnd;
    p.stops = kStops;
    p.stopCount = 3;
    IDKOutputRegion* saved = s.SaveClip();
    // The last two numbers are the right and bottom edges, not a size: 920 - 320 and 1200 - 600
    // give the 600 x 600 square that BM_Radial counts.
    s.ClipRect(ICPKOutputSystem::kClipIntersect, 320, 600, 920, 1200);
    s.FillRadialShading(&p);
    s.RestoreClip(saved);
}

void DrawPageOurs(ICPKOutputSystem& s, const std::vector<Shape>& shapes, const std::vector<Glyph>& places) {
    s.SetRenderFlags(ICPKOutputSystem::kFlagAntialias | ICPKOutputSystem::kFlagImageSmoothing);
    IDKOutputPen* pen = s.GetPen();
    pen->SetWidth(2);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& r = shapes[i];
        IDKOutputPath* p = s.CreatePath(nullptr);
        // Odd shapes are ellipses given by their bounding box, even ones a closed figure with an
        // S-shaped cubic edge. DrawPagePeer must keep the same split for the two pages to match.
        if (i % 2) {
            p->AddEllipse(r.x, r.y, r.w, r.h);
        } else {
            p->MoveTo(r.x, r.y);
            p->CubicTo({r.x + r.w, r.y - r.h}, {r.x + r.w, r.y + 2 * r.h}, {r.x + 2 * r.w, r.y + r.h});
            p->LineTo(r.x, r.y + r.h);
            p->CloseFigure();
        }
        s.GetBrush()->SetColor(r.color);
        // The XOR inverts red, green and blue and leaves alpha alone: 0xFF6C5534 becomes
        // 0xFF93AACB.
        pen->SetColor(r.color ^ 0x00FFFFFF);
        // Filling comes first so that the inner half of the 2-pixel outline lies over the fill.
        s.FillPath(p);
        s.StrokePath(p);
        s.ReleaseObject(p);
    }
    CPKShadingParams axial{};
    // The axis runs corner to corner across the band clipped below. Every point of the band
    // projects between 0 and 1 on it (the top right corner at about 0.97), so no extension is
    // needed.
    axial.startX = 0, axial.startY = 1300, axial.endX = kDeviceWidth, axial.endY = 1500;
    axial.stops = kStops;
    axial.stopCount = 3;
    IDKOutputRegion* saved = s.SaveClip();
    s.ClipRect(ICPKOutputSystem::kClipIntersect, 0, 1300, kDeviceWidth, 1500);
    s.FillAxialShading(&axial);
    // The band must be lifted before the radial shading, whose clip intersects the current one:
    // rows 600 to 1200 and 1300 to 1500 have nothing in common.
    s.RestoreClip(saved);
    DrawRadialOurs(s);
    s.GetBrush()->SetColor(0xFF101010);
    DrawGlyphsOurs(s, places, CPKGlyphBitmap::kGrey);
}

// The same page with plain Cairo calls.
void DrawPagePeer(cairo_t* cr, const std::vector<Shape>& shapes, const std::vector<Glyph>& places,
                  cairo_surface_t* glyphMask) {
    cairo_set_line_width(cr, 2);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& r = shapes[i];
        cairo_new_path(cr);
        if (i % 2) {
            // The scale turns a unit circle into the ellipse. Restoring before the stroke keeps
            // the path but drops the scale, which would otherwise distort the line width.
            cairo_save(cr);
            cairo_translate(cr, r.x + r.w / 2, r.y + r.h / 2);
            cairo_scale(cr, r.w / 2, r.h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979);
            cairo_restore(cr);
        } else {
            cairo_move_to(cr, r.x, r.y);
            cairo_curve_to(cr, r.x + r.w, r.y - r.h, r.x + r.w, r.y + 2 * r.h, r.x + 2 * r.w, r.y + r.h);
            cairo_line_to(cr, r.x, r.y + r.h);
            cairo_close_path(cr);
        }
        uint32_t c = r.color, o = c ^ 0x00FFFFFF;
        cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
        // The preserving fill keeps the path for the stroke, which then clears it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, ((o >> 16) & 255) / 255.0, ((o >> 8) & 255) / 255.0, (o & 255) / 255.0);
        cairo_stroke(cr);
    }
    auto stops = [](cairo_pattern_t* p) {
        for (const CPKColorStop& s : kStops) {
            cairo_pattern_add_color_stop_rgb(p, s.position, ((s.color >> 16) & 255) / 255.0,
                                             ((s.color >> 8) & 255) / 255.0, (s.color & 255) / 255.0);
        }
    };
    cairo_pattern_t* linear = cairo_pattern_create_linear(0, 1300, kDeviceWidth, 1500);
    stops(linear);
    cairo_pattern_set_extend(linear, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, linear);
    cairo_rectangle(cr, 0, 1300, kDeviceWidth, 200);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this gives up only the
    // creator's.
    cairo_pattern_destroy(linear);
    cairo_pattern_t* radial = cairo_pattern_create_radial(620, 900, 20, 660, 920, 280);
    stops(radial);
    cairo_pattern_set_extend(radial, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, radial);
    cairo_rectangle(cr, 320, 600, 600, 600);
    cairo_fill(cr);
    cairo_pattern_destroy(radial);
    cairo_set_source_rgb(cr, 16 / 255.0, 16 / 255.0, 16 / 255.0);
    // Whole-pixel places let Cairo use the mask without resampling it: the second glyph, at x =
    // 71.3, goes to 71. DrawGlyphsOurs passes the fractional place on.
    for (const Glyph& g : places) cairo_mask_surface(cr, glyphMask, std::round(g.x), std::round(g.y));
}

// The target points into the pixel vector, so the vector must not be resized, and a copy of the
// struct would still draw into the original's pixels.
struct DevicePage {
    std::vector<uint8_t> pixels;
    __DK_BITMAPBUFFER_DEV target;
    explicit DevicePage(int kind) {
        // Kind 2 takes one byte a pixel, a stride of 1,240; otherwise it is four bytes and 4,960.
        int64_t stride = kind == 2 ? kDeviceWidth : kDeviceWidth * 4;
        pixels.assign(size_t(stride) * kDeviceHeight, 0xFF);
        target.lWidth = kDeviceWidth;
        target.lHeight = kDeviceHeight;
        target.nKind = kind;
        target.lStride = stride;
        target.nDPI = 150;
        target.pbyBuffer = pixels.data();
    }
};

void BM_Page(benchmark::State& state) {
    const int kind = int(state.range(0));
    DevicePage page(kind);
    const std::vector<Shape> shapes = Shapes();
    const std::vector<Glyph> places = GlyphPlaces();
    for (auto _ : state) {
        // Set-up and EndDevice are timed as part of each page. The pixels are not whitened again,
        // so later iterations draw over the earlier page.
        CCPKSkiaOutputSystem s;
        s.BeginDevice(1, &page.target, 0, nullptr, nullptr);
        DrawPageOurs(s, shapes, places);
        s.EndDevice();
        benchmark::DoNotOptimize(page.pixels.data());
    }
    const double n = double(state.iterations());
    state.counters["MPix/s"] = benchmark::Counter(double(kDeviceWidth) * kDeviceHeight / 1e6 * n, benchmark::Counter::kIsRate);
    state.counters["glyphs/s"] = benchmark::Counter(kPageGlyphs * n, benchmark::Counter::kIsRate);
}

void BM_Glyphs(benchmark::State& state) {
    const int mode = int(state.range(0));
    DevicePage page(1);
    CCPKSkiaOutputSystem s;
    s.BeginDevice(1, &page.target, 0, nullptr, nullptr);
    std::vector<Glyph> places = GlyphPlaces();
    // Subpixel glyphs are three samples a pixel: the same rings, wider.
    std::vector<uint8_t> wide;
    // Each sample is repeated three times, so columns 0 to 2 of a 33-byte row all come from column
    // 0 of the ring. The vector must be complete before its pointer is taken below.
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth * 3; ++x) wide.push_back(Coverage()[size_t(y * kGlyphWidth + x / 3)]);
    // Outside mode 0 the width and stride count samples, 33 for a glyph 11 pixels wide.
    CPKGlyphBitmap glyph = mode == 0 ? CPKGlyphBitmap{0, kGlyphWidth, kGlyphHeight, kGlyphWidth, Coverage().data()}
                                     : CPKGlyphBitmap{mode, kGlyphWidth * 3, kGlyphHeight, kGlyphWidth * 3, wide.data()};
    s.GetBrush()->SetColor(0xFF202020);
    for (auto _ : state) {
        for (const Glyph& g : places) s.DrawGlyph(&glyph, g.x, g.y);
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.counters["glyphs/s"] = benchmark::Counter(kPageGlyphs * double(state.iterations()), benchmark::Counter::kIsRate);
    s.EndDevice();
}

void BM_Radial(benchmark::State& state) {
    DevicePage page(1);
    CCPKSkiaOutputSystem s;
    s.BeginDevice(1, &page.target, 0, nullptr, nullptr);
    for (auto _ : state) {
        DrawRadialOurs(s);
        benchmark::DoNotOptimize(page.pixels.data());
    }
    // 0.36 is the clipped square, 600 * 600 pixels, in megapixels.
    state.counters["MPix/s"] = benchmark::Counter(0.36 * double(state.iterations()), benchmark::Counter::kIsRate);
    s.EndDevice();
}

// Ours and the plain-Cairo page in each iteration, timed apart: a ratio
// above 1 means ours is faster.
void BM_Ratio(benchmark::State& state) {
    DevicePage ours(1), peer(1);
    const std::vector<Shape> shapes = Shapes();
    const std::vector<Glyph> places = GlyphPlaces();
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, kGlyphWidth, kGlyphHeight);
    cairo_surface_flush(mask);
    // Cairo may pad the rows of an A8 surface, so the copy steps by its stride rather than by 11.
    // Writing directly to the pixels needs the flush before and the dirty mark after.
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            cairo_image_surface_get_data(mask)[y * cairo_image_surface_get_stride(mask) + x] =
                Coverage()[size_t(y * kGlyphWidth + x)];
    cairo_surface_mark_dirty(mask);
    double tOurs = 0, tPeer = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        CCPKSkiaOutputSystem s;
        s.BeginDevice(1, &ours.target, 0, nullptr, nullptr);
        DrawPageOurs(s, shapes, places);
        s.EndDevice();
        auto t1 = std::chrono::steady_clock::now();
        // The surface wraps the page's memory without copying it, so the page must outlive it.
        // Creating and destroying it is timed, as set-up and EndDevice are on our side.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(peer.pixels.data(), CAIRO_FORMAT_RGB24, kDeviceWidth,
                                                                       kDeviceHeight, kDeviceWidth * 4);
        cairo_t* cr = cairo_create(surface);
        DrawPagePeer(cr, shapes, places, mask);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        auto t2 = std::chrono::steady_clock::now();
        tOurs += std::chrono::duration<double>(t1 - t0).count();
        tPeer += std::chrono::duration<double>(t2 - t1).count();
    }
    cairo_surface_destroy(mask);
    const double mp = double(kDeviceWidth) * kDeviceHeight / 1e6 * double(state.iterations());
    state.counters["ours_MPix/s"] = mp / tOurs;
    state.counters["peer_MPix/s"] = mp / tPeer;
    // Both sides draw the same number of pages, so the times divide directly: 25 ms against our 10
    // ms gives 2.5.
    state.counters["ratio"] = tPeer / tOurs;
}

}  // namespace

BENCHMARK(BM_Page)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// Argument 0 draws the plain rings and 1 the tripled samples.
BENCHMARK(BM_Glyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Radial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond);
