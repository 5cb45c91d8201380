// The PDF-side output system: device canvases, blend modes, fill rules,
// clipping, layers, image drawing with keys, stencils and matrices, glyph
// masks and its re-entrant mutex.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OutputTestSupport.h"
#include "support/ImageFixtures.h"
#include "render/CairoBridge.h"
#include "render/DPKSkiaOutputImage.h"
#include "render/DPKSkiaOutputSystem.h"
#include "render/SkiaOutputBrush.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"

namespace {

using namespace rendertest;

struct CanvasPage {
    Target target;
    CDPKSkiaOutputSystem system;
    CRenderCanvas* canvas;
    explicit CanvasPage(int width = 20, int height = 20, uint32_t background = 0xFFFFFFFF)
        : target(width, height, kDKPixelKindARGB32) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) target.SetPixel(x, y, background);
        int32_t rx = 0, ry = 0;
        canvas = system.CreateDeviceCanvas(1, &target.dev, &rx, &ry);
        EXPECT_TRUE(canvas);
    }
    ~CanvasPage() { system.ReleaseDeviceCanvas(canvas); }
    uint32_t At(int x, int y) const { return target.Pixel(x, y); }
    void Fill(double x0, double y0, double x1, double y1, uint32_t color, int aa = 0) {
        std::unique_ptr<IDKOutputBrush> brush(system.CreateSolidBrush(color));
        __DK_BOX box{x0, y0, x1, y1};
        system.FillRect(canvas, brush.get(), &box, 1, aa);
    }
};

TEST(DPKOutputSystemTest, DeviceCanvasesOverTheCallersPixels) {
    CDPKSkiaOutputSystem s;
    // Rows with room beyond their pixels: only the pixels' alpha is set.
    Target t(3, 2, kDKPixelKindRGB32, 0x11, 144);
    t.dev.lStride = 16;
    t.buffer.assign(32, 0x11);
    t.dev.pbyBuffer = t.buffer.data();
    int32_t rx = 0, ry = 0;
    CRenderCanvas* c = s.CreateDeviceCanvas(1, &t.dev, &rx, &ry);
    ASSERT_TRUE(c);
    EXPECT_EQ(rx, 144);
    EXPECT_EQ(ry, 144);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(t.buffer[size_t(y * 16 + x * 4 + 3)], 0xFF);
        EXPECT_EQ(t.buffer[size_t(y * 16 + 15)], 0x11);
    }
    s.ReleaseDeviceCanvas(c);

    // Kind 2 is refused, and still reports the resolution.
    Target grey(4, 4, kDKPixelKindGrey8, 0, 200);
    rx = ry = 0;
    EXPECT_EQ(s.CreateDeviceCanvas(1, &grey.dev, &rx, &ry), nullptr);
    EXPECT_EQ(rx, 200);
    struct Row {
        const char* what;
        int kind;
        __DK_BITMAPBUFFER_DEV dev;
    } refused[] = {
        {"output kind 2", 2, t.dev},
        {"width 0", 1, {0, 2, 1, 16, 96, t.buffer.data()}},
        {"no resolution", 1, {3, 2, 1, 16, 0, t.buffer.data()}},
        {"no buffer", 1, {3, 2, 1, 16, 96, nullptr}},
        {"pixel kind 5", 1, {3, 2, 5, 16, 96, t.buffer.data()}},
        {"short rows", 1, {3, 2, 1, 8, 96, t.buffer.data()}},
        {"too wide", 1, {70000, 1, 1, 280000, 96, t.buffer.data()}},
    };
    for (const Row& r : refused) EXPECT_EQ(s.CreateDeviceCanvas(r.kind, &r.dev, &rx, &ry), nullptr) << r.what;
    EXPECT_EQ(s.CreateDeviceCanvas(1, nullptr, &rx, &ry), nullptr);

    double x = 0, y = 0;
    s.GetResolution(&x, &y);
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 72);
    EXPECT_EQ(s.IsYAxisDown(), 1);
    EXPECT_EQ(s.QueryDeviceMode(), 0);
    EXPECT_EQ(s.HasOverlay(), 0);
    EXPECT_EQ(s.GetOverlayState(), 0);
    EXPECT_EQ(s.CreateRegion(), nullptr);
    EXPECT_EQ(s.SetTargetCanvas(c), c);
    EXPECT_EQ(s.GetTargetCanvas(), c);
}

// A page already opaque is left as it is; any pixel of another alpha, in
// the first row, a middle one or the last pixel of the last, gets alpha 255
// on every row from its own on, colours kept, the bytes past each row's
// pixels untouched. A record that declares its pixels opaque is taken at
// its word.
TEST(DPKOutputSystemTest, DeviceCanvasesMakeEveryPixelOpaque) {
    constexpr int kWidth = 5, kHeight = 6, kStride = 24;
    struct Case {
        const char* what;
        int x, y;  // the pixel given alpha 0x40; x < 0: none
        bool declared;
    };
    for (const Case& c : {Case{"opaque", -1, 0, false}, Case{"first row", 2, 0, false},
                          Case{"middle row", 4, 3, false}, Case{"last pixel", kWidth - 1, kHeight - 1, false},
                          Case{"declared opaque", 4, 3, true}}) {
        std::vector<uint8_t> pixels(size_t(kStride) * kHeight);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i % kStride >= kWidth * 4 ? 0x11 : i % 4 == 3 ? 0xFF : i * 7);
        if (c.x >= 0) pixels[size_t(c.y * kStride + c.x * 4 + 3)] = 0x40;
        std::vector<uint8_t> expected = pixels;
        for (int y = 0; y < kHeight && !c.declared; ++y)
            for (int x = 0; x < kWidth; ++x) expected[size_t(y * kStride + x * 4 + 3)] = 0xFF;
        __DK_BITMAPBUFFER_DEV dev{kWidth, kHeight, kDKPixelKindRGB32, kStride, 96, pixels.data(), c.declared};
        CDPKSkiaOutputSystem s;
        int32_t rx = 0, ry = 0;
        CRenderCanvas* canvas = s.CreateDeviceCanvas(1, &dev, &rx, &ry);
        ASSERT_TRUE(canvas) << c.what;
        EXPECT_EQ(pixels, expected) << c.what;
        s.ReleaseDeviceCanvas(canvas);
    }
}

// The blend functions written from their definitions, on channels 0 to 1:
// B(backdrop, source) for the separable modes 2 to 12 and the
// luminosity-based ones 13 to 16, over opaque colours.
struct BlendReferenceColor {
    double c[3];
};

double BlendReferenceLum(const BlendReferenceColor& x) { return 0.3 * x.c[0] + 0.59 * x.c[1] + 0.11 * x.c[2]; }

BlendReferenceColor BlendReferenceSetLum(BlendReferenceColor x, double l) {
    const double d = l - BlendReferenceLum(x);
    for (double& v : x.c) v += d;
    const double lum = BlendReferenceLum(x);
    const double n = std::min({x.c[0], x.c[1], x.c[2]}), m = std::max({x.c[0], x.c[1], x.c[2]});
    for (double& v : x.c) {
        if (n < 0) v = lum + (v - lum) * lum / (lum - n);
        if (m > 1) v = lum + (v - lum) * (1 - lum) / (m - lum);
    }
    return x;
}

double BlendReferenceSat(const BlendReferenceColor& x) {
    return std::max({x.c[0], x.c[1], x.c[2]}) - std::min({x.c[0], x.c[1], x.c[2]});
}

BlendReferenceColor BlendReferenceSetSat(BlendReferenceColor x, double s) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return x.c[a] < x.c[b]; });
    double& lo = x.c[order[0]];
    double& mid = x.c[order[1]];
    double& hi = x.c[order[2]];
    if (hi > lo) {
        mid = (mid - lo) * s / (hi - lo);
        hi = s;
    } else {
        mid = hi = 0;
    }
    lo = 0;
    return x;
}

double BlendReferenceSeparable(int mode, double b, double s) {
    auto hardLight = [](double cb, double cs) {
        return cs <= 0.5 ? cb * 2 * cs : cb + (2 * cs - 1) - cb * (2 * cs - 1);
    };
    switch (mode) {
    case 2: return b * s;
    case 3: return b + s - b * s;
    case 4: return hardLight(s, b);
    case 5: return std::min(b, s);
    case 6: return std::max(b, s);
    case 7: return b == 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case 8: return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case 9: return hardLight(b, s);
    case 10: {
        if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
        const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return b + (2 * s - 1) * (d - b);
    }
    case 11: return std::fabs(b - s);
    case 12: return b + s - 2 * b * s;
    default: return s;
    }
}

BlendReferenceColor BlendReference(int mode, const BlendReferenceColor& b, const BlendReferenceColor& s) {
    switch (mode) {
    case 13: return BlendReferenceSetLum(BlendReferenceSetSat(s, BlendReferenceSat(b)), BlendReferenceLum(b));
    case 14: return BlendReferenceSetLum(BlendReferenceSetSat(b, BlendReferenceSat(s)), BlendReferenceLum(b));
    case 15: return BlendReferenceSetLum(s, BlendReferenceLum(b));
    case 16: return BlendReferenceSetLum(b, BlendReferenceLum(s));
    default: {
        BlendReferenceColor out{};
        for (int i = 0; i < 3; ++i) out.c[i] = BlendReferenceSeparable(mode, b.c[i], s.c[i]);
        return out;
    }
    }
}

BlendReferenceColor BlendReferenceOf(uint32_t argb) {
    return {{(argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0}};
}

TEST(DPKOutputSystemTest, BlendModes) {
    // Each mode is drawn by its own definition: none is drawn as another.
    const uint32_t backdrops[] = {0xFF406080, 0xFFE0C020};
    const uint32_t sources[] = {0xFF20A010, 0xFFF07030};
    for (uint32_t background : backdrops)
        for (uint32_t color : sources)
            for (int mode = 1; mode <= 16; ++mode) {
                CanvasPage page(4, 4, background);
                page.system.SetBlendMode(mode);
                page.Fill(0, 0, 4, 4, color);
                const uint32_t drawn = page.At(1, 1);
                const BlendReferenceColor want =
                    BlendReference(mode, BlendReferenceOf(background), BlendReferenceOf(color));
                for (int i = 0; i < 3; ++i) {
                    const int got = int(drawn >> (16 - 8 * i) & 0xFF);
                    EXPECT_NEAR(got, want.c[i] * 255, 2.5)
                        << "mode " << mode << " channel " << i << " backdrop " << std::hex << background
                        << " source " << color;
                }
            }
    struct Row {
        int mode;
        CRenderPaint::TransferMode transfer;
    } rows[] = {{0, CRenderPaint::kSrcOver},     {1, CRenderPaint::kSrcOver},     {2, CRenderPaint::kMultiply},
                {3, CRenderPaint::kScreen},      {4, CRenderPaint::kOverlay},     {5, CRenderPaint::kDarken},
                {6, CRenderPaint::kLighten},     {7, CRenderPaint::kColorDodge},  {8, CRenderPaint::kColorBurn},
                {9, CRenderPaint::kHardLight},   {10, CRenderPaint::kSoftLight},  {11, CRenderPaint::kDifference},
                {12, CRenderPaint::kExclusion},  {13, CRenderPaint::kHue},        {14, CRenderPaint::kSaturation},
                {15, CRenderPaint::kColor},      {16, CRenderPaint::kLuminosity}, {99, CRenderPaint::kSrcOver}};
    for (const Row& r : rows) EXPECT_EQ(CDPKSkiaOutputSystem::TransferModeOf(r.mode), r.transfer) << r.mode;
    const uint32_t color = sources[0];
    // The paints go back to source-over after each drawing.
    CanvasPage page(4, 4);
    std::unique_ptr<IDKOutputBrush> brush(page.system.CreateSolidBrush(color));
    page.system.SetBlendMode(IDPKOutputSystem::kBlendDifference);
    __DK_BOX box{0, 0, 2, 2};
    page.system.FillRect(page.canvas, brush.get(), &box, 1, 0);
    EXPECT_EQ(static_cast<CSkiaOutputBrush*>(brush.get())->GetPaint().GetTransferMode(), CRenderPaint::kSrcOver);
}

TEST(DPKOutputSystemTest, RectanglesPathsAndFillRules) {
    CanvasPage page(20, 20);
    // A box 0.2 wide fills one unit from its left edge.
    page.Fill(10, 4, 10.2, 8, 0xFF000000);
    EXPECT_EQ(page.At(10, 5), 0xFF000000u);
    EXPECT_EQ(page.At(11, 5), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(9, 5), 0xFFFFFFFFu);
    // A ring: even-odd leaves its hole, winding (both counter-clockwise) fills it.
    auto ring = [](CDPKSkiaOutputSystem& s) {
        IDKOutputPath* p = s.CreatePath(nullptr);
        p->AddRect(0, 10, 10, 10);
        p->AddRect(3, 13, 4, 4);
        return p;
    };
    std::unique_ptr<IDKOutputBrush> red(page.system.CreateSolidBrush(0xFFFF0000));
    std::unique_ptr<IDKOutputPath> path(ring(page.system));
    page.system.FillPath(page.canvas, red.get(), path.get(), IDPKOutputSystem::kFillEvenOdd, 0, 0);
    EXPECT_EQ(page.At(5, 15), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(1, 15), 0xFFFF0000u);
    // The path keeps its own rule afterwards.
    EXPECT_EQ(static_cast<CSkiaOutputPath*>(path.get())->GetPath().GetFillRule(), CRenderPath::kWinding);
    page.system.FillPath(page.canvas, red.get(), path.get(), IDPKOutputSystem::kFillWinding, 0, 0);
    EXPECT_EQ(page.At(5, 15), 0xFFFF0000u);
    // Strokes, and the outline of a stroke filled with a brush.
    std::unique_ptr<IDKOutputPen> pen(page.system.CreatePen());
    pen->SetColor(0xFF0000FF);
    pen->SetWidth(2);
    EXPECT_TRUE(static_cast<CSkiaOutputPen*>(pen.get())->GetPaint().IsAntiAlias());
    __DK_BOX frame{12, 2, 18, 8};
    page.system.StrokeRect(page.canvas, pen.get(), &frame, 0);
    EXPECT_EQ(page.At(12, 5), 0xFF0000FFu);
    EXPECT_EQ(page.At(15, 5), 0xFFFFFFFFu);
    std::unique_ptr<IDKOutputPath> line(page.system.CreatePath(nullptr));
    line->MoveTo(12, 14);
    line->LineTo(19, 14);
    std::unique_ptr<IDKOutputBrush> green(page.system.CreateSolidBrush(0xFF00FF00));
    page.system.FillStrokeWithBrush(page.canvas, green.get(), pen.get(), line.get(), 0, 0);
    EXPECT_EQ(page.At(15, 13), 0xFF00FF00u);
    EXPECT_EQ(page.At(15, 14), 0xFF00FF00u);
    EXPECT_EQ(page.At(15, 16), 0xFFFFFFFFu);
    // Missing objects draw nothing.
    page.system.FillPath(page.canvas, nullptr, line.get(), 1, 0, 0);
    page.system.FillPath(page.canvas, green.get(), nullptr, 1, 0, 0);
    page.system.StrokePath(page.canvas, nullptr, line.get(), 0);
    page.system.FillPath(nullptr, green.get(), line.get(), 1, 0, 0);
    // A copy of a path keeps its figures.
    std::unique_ptr<IDKOutputPath> copy(page.system.CreatePath(path.get()));
    __DK_BOX bounds;
    ASSERT_TRUE(copy->GetBounds(&bounds, 0));
    EXPECT_EQ(bounds.x1, 10);
}

TEST(DPKOutputSystemTest, EdgeCoveringOutlineOfSolidBrushes) {
    // Flags with any of bits 8-15 stroke a hairline in the brush colour
    // first, which covers the edge pixels that the fill only partly covers.
    CanvasPage plain(12, 12), covered(12, 12);
    std::unique_ptr<IDKOutputBrush> brush(plain.system.CreateSolidBrush(0xFF000000));
    for (CanvasPage* p : {&plain, &covered}) {
        std::unique_ptr<IDKOutputPath> path(p->system.CreatePath(nullptr));
        path->AddRect(2.6, 2.6, 6, 6);
        p->system.FillPath(p->canvas, brush.get(), path.get(), 1, 0, p == &covered ? 0x100 : 0);
    }
    EXPECT_NEAR(double(plain.At(2, 5) & 0xFF), 255 * 0.6, 2);  // the fill covers 0.4 of it
    EXPECT_LT(covered.At(2, 5) & 0xFF, 40u);
    EXPECT_EQ(plain.At(5, 5), covered.At(5, 5));
}

TEST(DPKOutputSystemTest, ClipsAndTheirBounds) {
    CanvasPage page(30, 30);
    // Polygon counts (3, 0, 4): points 1-3 make the first polygon, 4-7 the
    // third; the empty one takes no points.
    const double points[] = {0, 0, 10, 0, 0, 10, 20, 20, 30, 20, 30, 30, 20, 30};
    const int32_t counts[] = {3, 0, 4};
    page.system.ClipPolygons(page.canvas, points, counts, 3, 1);
    page.Fill(0, 0, 30, 30, 0xFF000000);
    EXPECT_EQ(page.At(2, 2), 0xFF000000u);
    EXPECT_EQ(page.At(25, 25), 0xFF000000u);
    EXPECT_EQ(page.At(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(8, 8), 0xFFFFFFFFu);
    __DK_BOX bounds;
    EXPECT_EQ(page.system.GetClipBounds(page.canvas, &bounds), 1);
    // The conservative bounds, shrunk by 1: the clip's own.
    EXPECT_EQ(bounds.x0, 0);
    EXPECT_EQ(bounds.y0, 0);
    EXPECT_EQ(bounds.x1, 30);
    EXPECT_EQ(bounds.y1, 30);

    CanvasPage clips(30, 30);
    int count = clips.system.SaveCanvas(clips.canvas);
    EXPECT_EQ(count, 1);
    __DK_BOX box{20, 25, 5, 10};  // corners in any order
    clips.system.ClipRect(clips.canvas, &box, 1);
    EXPECT_EQ(clips.system.GetClipBounds(clips.canvas, &bounds), 1);
    EXPECT_EQ(bounds.x0, 5);
    EXPECT_EQ(bounds.y1, 25);
    __DK_BOX away{0, 0, 2, 2};
    clips.system.ClipRect(clips.canvas, &away, 1);
    EXPECT_EQ(clips.system.GetClipBounds(clips.canvas, &bounds), 0);
    clips.system.RestoreCanvas(clips.canvas, count, 0, 0);
    EXPECT_EQ(clips.system.GetClipBounds(clips.canvas, &bounds), 1);
    EXPECT_EQ(bounds.x1, 30);
    // Mode 5: the path minus the current clip.
    __DK_BOX left{0, 0, 15, 30};
    clips.system.ClipRect(clips.canvas, &left, 0);
    std::unique_ptr<IDKOutputPath> square(clips.system.CreatePath(nullptr));
    square->AddRect(10, 10, 10, 10);
    clips.system.ClipPath(clips.canvas, square.get(), 5, 1);
    clips.Fill(0, 0, 30, 30, 0xFF000000);
    EXPECT_EQ(clips.At(12, 12), 0xFFFFFFFFu);
    EXPECT_EQ(clips.At(17, 12), 0xFF000000u);
}

TEST(DPKOutputSystemTest, LayersAndTheirOffset) {
    CanvasPage page(20, 20);
    // Without a layer the offset changes nothing.
    page.system.OffsetLayer(page.canvas, 5, 5);
    page.Fill(0, 0, 2, 2, 0xFF000000);
    EXPECT_EQ(page.At(0, 0), 0xFF000000u);
    EXPECT_EQ(page.At(5, 5), 0xFFFFFFFFu);
    page.system.EndLayer();

    IDKOutputImage* layer = page.system.BeginLayer(10, 10);
    ASSERT_TRUE(layer);
    EXPECT_EQ(page.system.GetLayerDepth(), 1);
    page.system.OffsetLayer(page.canvas, 3, 4);
    page.Fill(0, 0, 2, 2, 0xFF0000FF);  // drawn on the layer, moved by (3, 4)
    uint8_t px[4];
    layer->GetPixel(3, 4, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);
    layer->GetPixel(0, 0, px);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(page.At(3, 4), 0xFFFFFFFFu);  // the page is not touched
    page.system.EndLayer();
    EXPECT_EQ(page.system.GetLayerDepth(), 0);
    page.system.DrawImageAlpha(page.canvas, layer, 10, 10, 1.0);
    EXPECT_EQ(page.At(13, 14), 0xFF0000FFu);
    delete layer;
    EXPECT_EQ(page.system.BeginLayer(0, 3), nullptr);
}

TEST(DPKOutputSystemTest, ImageOpacity) {
    struct Row {
        double opacity;
        uint32_t red;
    } rows[] = {{0.5, 127}, {0.0, 1}, {-3, 1}, {0.25, 63}, {0.999, 255}, {1.0, 255}, {4.0, 255}};
    for (const Row& r : rows) {
        CanvasPage page(4, 4, 0xFF000000);
        IDKOutputImage* white = page.system.CreateImage(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const uint8_t bgra[4] = {255, 255, 255, 255};
                white->SetPixel(x, y, bgra);
            }
        page.system.DrawImageAlpha(page.canvas, white, 1, 1, r.opacity);
        EXPECT_NEAR(double((page.At(1, 1) >> 16) & 0xFF), r.red, 1) << r.opacity;
        // Darken keeps the smaller channel: black stays black.
        page.system.DrawImageDarken(page.canvas, white, 0, 0, r.opacity);
        EXPECT_EQ(page.At(0, 0), 0xFF000000u) << r.opacity;
        delete white;
    }
}

TEST(DPKOutputSystemTest, ImagesFromBitmapData) {
    Dib picture = SolidPicture(4, 4, 200, 100, 50);
    CanvasPage page(20, 20);
    page.system.DrawImageAt(page.canvas, picture.Header(), picture.data.data(), picture.data.size(), 2, 3);
    EXPECT_EQ(page.At(2, 3), 0xFFC86432u);
    EXPECT_EQ(page.At(5, 6), 0xFFC86432u);
    EXPECT_EQ(page.At(6, 6), 0xFFFFFFFFu);
    // A source rectangle stretched into a box.
    __DK_BOX dst{10, 10, 18, 12};
    page.system.DrawImageRect(page.canvas, &dst, picture.Header(), picture.data.data(), picture.data.size(), 0, 0, 2, 1);
    EXPECT_EQ(page.At(17, 11), 0xFFC86432u);
    EXPECT_EQ(page.At(17, 12), 0xFFFFFFFFu);
    // Data shorter than the header says: nothing.
    CanvasPage other(8, 8);
    other.system.DrawImageAt(other.canvas, picture.Header(), picture.data.data(), picture.data.size() - 1, 0, 0);
    other.system.DrawImageAt(other.canvas, picture.Header(), picture.data.data(), picture.data.size(), NAN, 0);
    EXPECT_EQ(other.At(1, 1), 0xFFFFFFFFu);
}

TEST(DPKOutputSystemTest, ColourKeys) {
    // Two pixels: one inside the key, one outside.
    std::vector<Bytes> rows = {{10, 200, 100, 90, 90, 90}};
    Dib dib = MakeDib(2, 1, 24, false, rows);
    CanvasPage page(8, 4);
    // Blue 10, green 200, red 100 un-premultiplied (opaque: as they are).
    page.system.DrawKeyedImagePixels(page.canvas, 0x005A9605, 0x0070D014, dib.Header(), dib.data.data(),
                                     dib.data.size(), 0, 0, 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(page.At(0, 0), 0xFFFFFFFFu);  // keyed out
    EXPECT_EQ(page.At(1, 0), 0xFF5A5A5Au);  // outside the key: drawn
    // A key whose high byte is below its low one masks nothing.
    page.system.DrawKeyedImagePixels(page.canvas, 0x005A9605, 0x0070D004, dib.Header(), dib.data.data(),
                                     dib.data.size(), 0, 1, 2, 2, 0, 0, 2, 1);
    EXPECT_EQ(page.At(0, 1), 0xFF64C80Au);
    // The rectangle form, source rounded or not.
    __DK_BOX dst{4, 2, 6, 3};
    page.system.DrawKeyedImageRect(page.canvas, 0x005A9605, 0x0070D014, &dst, dib.Header(), dib.data.data(),
                                   dib.data.size(), 0, 0, 2, 1);
    EXPECT_EQ(page.At(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(5, 2), 0xFF5A5A5Au);
}

TEST(DPKOutputSystemTest, StencilsColourDarkPixels) {
    // A mask row: black, white, mid grey.
    std::vector<Bytes> rows = {{0, 0, 0, 255, 255, 255, 128, 128, 128}};
    Dib mask = MakeDib(3, 1, 24, false, rows);
    CanvasPage page(8, 4);
    page.system.DrawImageMaskAt(page.canvas, mask.Header(), mask.data.data(), mask.data.size(), 0x00FF0000,
                                IDPKOutputSystem::kRopStencil, 1, 1);
    EXPECT_EQ(page.At(1, 1), 0xFFFF0000u);   // black: the colour
    EXPECT_EQ(page.At(2, 1), 0xFFFFFFFFu);   // white: transparent
    // Grey 128: alpha 255 - ((1024 * 128) >> 10) = 127, over white.
    EXPECT_NEAR(double(page.At(3, 1) & 0xFF), 128, 1);
    EXPECT_EQ((page.At(3, 1) >> 16) & 0xFF, 0xFFu);
    // Any other operation draws the image as it is.
    page.system.DrawImageMaskAt(page.canvas, mask.Header(), mask.data.data(), mask.data.size(), 0x00FF0000, 0xCC0020,
                                1, 2);
    EXPECT_EQ(page.At(1, 2), 0xFF000000u);
    EXPECT_EQ(page.At(3, 2), 0xFF808080u);
    // A palette mask: its entries are coloured.
    std::vector<Bytes> bits = {{0x40}};
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0};
    Dib oneBit = MakeDib(3, 1, 1, false, bits, palette);
    page.system.DrawImageMaskAt(page.canvas, oneBit.Header(), oneBit.data.data(), oneBit.data.size(), 0x000000FF,
                                IDPKOutputSystem::kRopStencil, 1, 3);
    EXPECT_EQ(page.At(1, 3), 0xFF0000FFu);
    EXPECT_EQ(page.At(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(3, 3), 0xFF0000FFu);
}

TEST(DPKOutputSystemTest, AMaskDrawnAgainTakesItsNewColourAndBits) {
    // Glyph masks are kept once coloured: the same bytes in another colour,
    // and other bytes of the same size, are each drawn as they are.
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0};
    std::vector<Bytes> first = {{0x40}}, second = {{0x80}};
    Dib a = MakeDib(3, 1, 1, false, first, palette);
    Dib b = MakeDib(3, 1, 1, false, second, palette);
    CanvasPage page(8, 4);
    struct Draw {
        const Dib* mask;
        uint32_t color;
        int row;
    };
    for (const Draw& d : {Draw{&a, 0x000000FF, 0}, Draw{&a, 0x0000FF00, 1}, Draw{&b, 0x000000FF, 2},
                          Draw{&a, 0x000000FF, 3}}) {
        page.system.DrawImageMaskAt(page.canvas, d.mask->Header(), d.mask->data.data(), d.mask->data.size(), d.color,
                                    IDPKOutputSystem::kRopStencil, 1, d.row);
    }
    const uint32_t blue = 0xFF0000FF, green = 0xFF00FF00, white = 0xFFFFFFFF;
    const uint32_t expected[4][3] = {
        {blue, white, blue}, {green, white, green}, {white, blue, blue}, {blue, white, blue}};
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(page.At(1 + x, row), expected[row][x]) << row << "," << x;
}

TEST(DPKOutputSystemTest, StencilMasksClearMarkedPixels) {
    Dib image = SolidPicture(3, 2, 0, 0, 255);
    std::vector<Bytes> greyRows = {{0, 200, 127}, {128, 0, 255}};
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    Dib mask = MakeDib(3, 2, 8, false, greyRows, palette);
    CanvasPage page(8, 8);
    page.system.DrawImageWithStencil(page.canvas, image.Header(), image.data.data(), image.data.size(), mask.Header(),
                                     mask.data.data(), mask.data.size(), 2, 0, 0, 3);
    EXPECT_EQ(page.At(2, 3), 0xFF0000FFu);  // 0: kept
    EXPECT_EQ(page.At(3, 3), 0xFFFFFFFFu);  // 200: cleared
    EXPECT_EQ(page.At(4, 3), 0xFF0000FFu);  // 127: kept
    EXPECT_EQ(page.At(2, 4), 0xFFFFFFFFu);  // 128: cleared
    // A colour mask marks where bit 17 of 307R + 604G + 113B is set.
    std::vector<Bytes> colourRows = {{0, 0, 0, 0, 255, 0, 255, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    Dib colourMask = MakeDib(3, 2, 24, false, colourRows);
    CanvasPage second(8, 8);
    second.system.DrawImageWithStencil(second.canvas, image.Header(), image.data.data(), image.data.size(),
                                       colourMask.Header(), colourMask.data.data(), colourMask.data.size(), 0, 0, 0, 0);
    EXPECT_EQ(second.At(0, 0), 0xFF0000FFu);  // black: 0
    EXPECT_EQ(second.At(1, 0), 0xFFFFFFFFu);  // green: 604 * 255 has bit 17
    EXPECT_EQ(second.At(2, 0), 0xFF0000FFu);  // blue: 113 * 255 has not
}

TEST(DPKOutputSystemTest, ImagesThroughTheirMatrix) {
    // Two rows: red on top, blue below.
    std::vector<Bytes> rows = {{0, 0, 255, 0, 0, 255}, {255, 0, 0, 255, 0, 0}};
    Dib dib = MakeDib(2, 2, 24, false, rows);
    CanvasPage page(20, 20);
    // Flipped rows only: the rows run upwards from the snapped box.
    const __DK_MATRIX flip{2, 0, 0, -2, 10, 14};
    page.system.DrawImageWithMatrix(page.canvas, &flip, dib.Header(), dib.data.data(), dib.data.size(), 0, 0xCC0020, 0);
    EXPECT_EQ(page.At(11, 13), 0xFFFF0000u);  // bitmap row 0.25
    EXPECT_EQ(page.At(11, 10), 0xFF0000FFu);  // bitmap row 1.75
    EXPECT_EQ(page.At(11, 14), 0xFFFFFFFFu);
    EXPECT_EQ(page.At(11, 9), 0xFFFFFFFFu);
    // Upright: stretched into the snapped box.
    const __DK_MATRIX up{3, 0, 0, 3, 2.2f, 1.7f};
    page.system.DrawImageWithMatrix(page.canvas, &up, dib.Header(), dib.data.data(), dib.data.size(), 0, 0xCC0020, 1);
    // flipRows: blue on top now.
    EXPECT_EQ(page.At(3, 2), 0xFF0000FFu);
    EXPECT_EQ(page.At(3, 6), 0xFFFF0000u);
    EXPECT_EQ(page.At(3, 8), 0xFFFFFFFFu);
    // Singular and broken matrices draw nothing.
    CanvasPage other(8, 8);
    const __DK_MATRIX singular{1, 1, 1, 1, 0, 0}, broken{1, 0, 0, 1, float(NAN), 0};
    other.system.DrawImageWithMatrix(other.canvas, &singular, dib.Header(), dib.data.data(), dib.data.size(), 0, 0, 0);
    other.system.DrawImageWithMatrix(other.canvas, &broken, dib.Header(), dib.data.data(), dib.data.size(), 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(other.At(x, y), 0xFFFFFFFFu);
}

// Hatching placed through a matrix that reduces it comes out an even grey
// (see the same test of the DRUX-side system).
TEST(DPKOutputSystemTest, ReducedImagesAverageInsteadOfAliasing) {
    for (double factor : {2.3, 3.3, 8.3}) {
        for (bool columns : {true, false}) {
            SCOPED_TRACE(::testing::Message() << factor << (columns ? " columns" : " rows"));
            const int side = int(std::lround(60 * factor));
            const Dib hatch = HatchPicture(side, side, columns);
            CanvasPage page(60, 60);
            const __DK_MATRIX reduce{float(60.0 / side), 0, 0, float(60.0 / side), 0, 0};
            page.system.DrawImageWithMatrix(page.canvas, &reduce, hatch.Header(), hatch.data.data(), hatch.data.size(),
                                            0, 0xCC0020, 0);
            EXPECT_LE(HatchBanding(page.target, 0, 0, 60, 60), 40);
        }
    }
}

// JPEG data drawn smaller than it is decodes at a reduced size. The part of
// the reduction that libjpeg's scaled decoding does not take (here all of
// it: factors 3 and 5) averages each block of pixels: the drawn hatching is
// the block means of the image decoded whole, not every third line.
TEST(DPKOutputSystemTest, ReducedJpegImagesAverageTheirBlocks) {
    for (int factor : {3, 5}) {
        for (bool columns : {true, false}) {
            SCOPED_TRACE(::testing::Message() << factor << (columns ? " columns" : " rows"));
            const int out = 24, side = out * factor;
            const Bytes jpeg = EncodeJpeg(side, side, 1, [columns](int x, int y, int) {
                return uint8_t(((columns ? x : y) % 2) ? 255 : 0);
            }, 100);
            DKBitmapInfoHeader header{};
            header.size = 40;
            header.width = side;
            header.height = side;
            header.bitCount = 24;
            header.compression = kDKCompressionJPEG;
            header.sizeImage = static_cast<uint32_t>(jpeg.size());
            CDPKSkiaOutputImage whole(&header, jpeg.data(), jpeg.size(), 0, nullptr);
            ASSERT_EQ(whole.GetWidth(), side);
            CanvasPage page(out, out);
            const __DK_MATRIX reduce{float(1.0 / factor), 0, 0, float(1.0 / factor), 0, 0};
            page.system.DrawImageWithMatrix(page.canvas, &reduce, &header, jpeg.data(), jpeg.size(), 0, 0xCC0020, 0);
            for (int y = 0; y < out; ++y)
                for (int x = 0; x < out; ++x) {
                    int sum = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx) {
                            uint8_t bgra[4] = {};
                            whole.GetPixel(x * factor + dx, y * factor + dy, bgra);
                            sum += bgra[2];
                        }
                    const int mean = (sum + factor * factor / 2) / (factor * factor);
                    ASSERT_NEAR(int(page.At(x, y) >> 16 & 0xFF), mean, 1) << x << "," << y;
                }
        }
    }
}

TEST(DPKOutputSystemTest, GlyphMasksInAColour) {
    CanvasPage page(10, 4);
    const uint8_t row[] = {255, 128, 0};
    CPKGlyphBitmap glyph{0, 3, 1, 3, row};
    page.system.DrawGlyphMask(page.canvas, &glyph, 2.4, 1, 0xFF000000);
    EXPECT_EQ(page.At(2, 1), 0xFF000000u);
    // Alpha ((255 + 1) * 128) >> 8 = 128 over white.
    EXPECT_NEAR(double(page.At(3, 1) & 0xFF), 127, 1);
    EXPECT_EQ(page.At(4, 1), 0xFFFFFFFFu);
    // A half-transparent colour scales the coverage, through the gamma.
    page.system.SetGamma(2.0);
    page.system.DrawGlyphMask(page.canvas, &glyph, 2, 2, 0x80FF0000);
    // ((128 + 1) * 255) >> 8 = 128 at full coverage.
    EXPECT_NEAR(double(page.At(2, 2) & 0xFF), 127, 1);
    EXPECT_EQ((page.At(2, 2) >> 16) & 0xFF, 0xFFu);
    CPKGlyphBitmap empty{0, 0, 1, 3, row};
    page.system.DrawGlyphMask(page.canvas, &empty, 6, 2, 0xFF000000);
    CPKGlyphBitmap huge{0, 100000, 100000, 100000, row};
    page.system.DrawGlyphMask(page.canvas, &huge, 6, 2, 0xFF000000);
    EXPECT_EQ(page.At(6, 2), 0xFFFFFFFFu);
}

// A glyph wholly inside the clip is composed onto the pixels directly, one
// the clip cuts goes through Cairo: both must give the same pixels, on the
// page and on a layer (whose pixels keep their alpha), over opaque and
// translucent backgrounds, in opaque and translucent colours and at every
// coverage; and rows with runs of no and of whole coverage that start on
// and off a multiple of eight pixels, in widths that are not one.
TEST(DPKOutputSystemTest, GlyphMasksComposeAlikeInsideAndAcrossTheClip) {
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage;
    };
    // Rows drawn as '.' for no coverage, '#' whole, '-' 1, '+' 254 and '~' 126.
    const auto drawn = [](std::vector<std::string> rows) {
        Mask mask{int(rows[0].size()), int(rows.size()), {}};
        for (const std::string& row : rows)
            for (char code : row)
                mask.coverage.push_back(code == '#' ? 255 : code == '-' ? 1 : code == '+' ? 254 : code == '~' ? 126 : 0);
        return mask;
    };
    Mask gradient{64, 4, {}};
    for (int y = 0; y < gradient.height; ++y)
        for (int x = 0; x < gradient.width; ++x) gradient.coverage.push_back(uint8_t((x * 4 + y * 61) & 0xFF));
    const Mask masks[] = {gradient,
                          drawn({"................################~~~~~~~~~~~~~",
                                 "...########........########.......######.....",
                                 "#############################################",
                                 "--------++++++++-+-+-+-+########........#-#-#",
                                 "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#",
                                 "........................................##.#."}),
                          drawn({"#######", ".......", "#.#+-~#"})};
    struct Background {
        uint32_t colour;
        bool layer;
    };
    const Background backgrounds[] = {{0xFFFFFFFF, false}, {0xFF2040C0, false}, {0xFF2040C0, true},
                                      {0x80804020, true},  {0x00000000, true},  {0xC0A08000, true}};
    const uint32_t colours[] = {0xFF000000, 0x80FF0000, 0xC0336699, 0x10FFFFFF, 0xFF4080C0};
    for (const Mask& mask : masks) {
        const int pageWidth = mask.width + 6, pageHeight = mask.height + 2;
        const CPKGlyphBitmap glyph{0, mask.width, mask.height, mask.width, mask.coverage.data()};
        // The pixels after the glyph is drawn, its last column clipped away or not.
        const auto draw = [&](const Background& background, uint32_t colour, bool cut) {
            CanvasPage page(pageWidth, pageHeight, background.colour);
            std::unique_ptr<IDKOutputImage> layer;
            if (background.layer) {
                layer.reset(page.system.BeginLayer(pageWidth, pageHeight));
                page.Fill(0, 0, pageWidth, pageHeight, background.colour);
            }
            const __DK_BOX box{0, 0, double(mask.width + 1), double(pageHeight)};
            if (cut)
                page.system.ClipRect(page.canvas, &box, 1);
            page.system.DrawGlyphMask(page.canvas, &glyph, 2, 1, colour);
            std::vector<uint32_t> pixels;
            for (int y = 0; y < pageHeight; ++y)
                for (int x = 0; x < pageWidth; ++x)
                    pixels.push_back(layer ? layer->GetBitmap()->Row32(y)[x] : page.At(x, y));
            if (layer)
                page.system.EndLayer();
            return pixels;
        };
        for (const Background& background : backgrounds) {
            for (uint32_t colour : colours) {
                const std::vector<uint32_t> whole = draw(background, colour, false), cut = draw(background, colour, true);
                for (int y = 0; y < pageHeight; ++y)
                    for (int x = 0; x < mask.width + 1; ++x)
                        ASSERT_EQ(whole[size_t(y * pageWidth + x)], cut[size_t(y * pageWidth + x)])
                            << mask.width << " wide: " << std::hex << background.colour << " " << colour << std::dec
                            << " at " << x << "," << y;
                // The clip held: the last column is the background's.
                EXPECT_EQ(cut[size_t(2 * pageWidth + mask.width + 1)], cut[size_t(2 * pageWidth + mask.width + 2)]);
            }
        }
    }
}

// An image at whole pixels in full opacity is composed onto the page's
// pixels through the clip's rectangles directly; Cairo painting it through
// the same clip (the way every other image goes) must give the same pixels:
// opaque, clear and translucent pixels, over two backgrounds, inside, across
// and past the page's edges, through no clip, a triangle's and a ring's.
TEST(DPKOutputSystemTest, ImagesAtWholePixelsComposeAsCairoPaintsThem) {
    constexpr int kSide = 24, kImage = 12;
    const uint32_t backgrounds[] = {0xFFFFFFFF, 0xFF2040C0};
    struct Place {
        int x, y;
    };
    const Place places[] = {{3, 2}, {-4, -3}, {17, 15}, {6, 9}};
    enum Clip { kNone, kTriangle, kRing };
    const auto clip = [](CanvasPage& page, Clip shape) {
        std::unique_ptr<IDKOutputPath> path(page.system.CreatePath(nullptr));
        if (shape == kTriangle) {
            path->MoveTo(1.3, 2.2);
            path->LineTo(21.6, 5.1);
            path->LineTo(9.4, 22.7);
            path->CloseFigure();
            page.system.ClipPath(page.canvas, path.get(), 1, IDPKOutputSystem::kFillWinding);
        } else if (shape == kRing) {
            path->AddRect(2, 3, 19, 17);
            path->AddRect(7, 8, 6, 5);
            page.system.ClipPath(page.canvas, path.get(), 1, IDPKOutputSystem::kFillEvenOdd);
        }
    };
    for (uint32_t background : backgrounds)
        for (const Place& place : places)
            for (Clip shape : {kNone, kTriangle, kRing}) {
                CanvasPage composed(kSide, kSide, background), painted(kSide, kSide, background);
                std::unique_ptr<IDKOutputImage> image(composed.system.CreateImage(kImage, kImage));
                ASSERT_TRUE(image && image->GetBitmap()->ExpandToARGB32());
                for (int y = 0; y < kImage; ++y)
                    for (int x = 0; x < kImage; ++x) {
                        // Premultiplied: opaque, clear, and translucent with
                        // channels at most the alpha.
                        const uint32_t alpha = (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 0 : uint32_t(40 + 15 * x);
                        image->GetBitmap()->Row32(y)[x] =
                            alpha << 24 | (alpha * 3 / 4) << 16 | (alpha * uint32_t(y) / 11) << 8 | alpha / 5;
                    }
                clip(composed, shape);
                clip(painted, shape);
                composed.system.DrawImageAlpha(composed.canvas, image.get(), place.x, place.y, 1);
                CRenderPaint paint;
                paint.SetFlags(CRenderPaint::kAntiAlias | CRenderPaint::kFilterBitmap);
                DrawBitmapRect(painted.canvas->Context(), *image->GetBitmap(), nullptr,
                               {float(place.x), float(place.y), float(place.x + kImage), float(place.y + kImage)},
                               paint);
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x)
                        ASSERT_EQ(composed.At(x, y), painted.At(x, y))
                            << std::hex << background << std::dec << " image at " << place.x << "," << place.y
                            << ", clip " << shape << ", pixel " << x << "," << y;
            }
}

// An opaque rectangle covering the whole clip sets the clip's pixels
// directly; Cairo filling it through the clip must give the same pixels,
// and so must the fills that still go through Cairo: a rectangle reaching
// just to the clip's box or into it, a translucent colour, a turned
// rectangle. Under the identity and a scaling, flipping matrix, through a
// triangle, a ring and no clip.
TEST(DPKOutputSystemTest, FillsCoveringTheClipSetItsPixelsAsCairoFillsThem) {
    constexpr int kSide = 24;
    enum Clip { kNone, kTriangle, kRing };
    const auto clip = [](CanvasPage& page, Clip shape) {
        std::unique_ptr<IDKOutputPath> path(page.system.CreatePath(nullptr));
        if (shape == kTriangle) {
            path->MoveTo(4.3, 3.2);
            path->LineTo(19.6, 5.1);
            path->LineTo(9.4, 18.7);
            path->CloseFigure();
            page.system.ClipPath(page.canvas, path.get(), 1, IDPKOutputSystem::kFillWinding);
        } else if (shape == kRing) {
            path->AddRect(3, 4, 15, 14);
            path->AddRect(7, 8, 6, 5);
            page.system.ClipPath(page.canvas, path.get(), 1, IDPKOutputSystem::kFillEvenOdd);
        }
    };
    struct Fill {
        const char* what;
        float x0, y0, x1, y1;
        bool turned;
    };
    const Fill fills[] = {
        {"well past the clip", 1.3f, 0.6f, 22.7f, 23.2f, false},
        {"the whole page and more", -40, -40, 90, 90, false},
        {"on the clip's box", 3, 3, 20, 19, false},
        {"into the clip", 6.5f, 2.5f, 22.5f, 21.5f, false},
        {"turned", 1.3f, 0.6f, 22.7f, 23.2f, true},
    };
    const CRenderMatrix matrices[] = {{1, 0, 0, 1, 0, 0}, {2.0833, 0, 0, -1.25, -1.5, 26.5}};
    const uint32_t colours[] = {0xFF336699, 0xFF000000, 0x80FF0000};
    for (const CRenderMatrix& matrix : matrices)
        for (const Fill& fill : fills)
            for (Clip shape : {kNone, kTriangle, kRing})
                for (uint32_t colour : colours) {
                        CanvasPage filled(kSide, kSide, 0xFF2040C0), painted(kSide, kSide, 0xFF2040C0);
                        clip(filled, shape);
                        clip(painted, shape);
                        // Under a scaling matrix the rectangle is given in its units.
                        const auto unit = [&](float v, bool across) {
                            return across ? (v - matrix.x0) / matrix.xx : (v - matrix.y0) / matrix.yy;
                        };
                        CRenderPath rectangle;
                        const float ax = unit(fill.x0, true), ay = unit(fill.y0, false);
                        const float bx = unit(fill.x1, true), by = unit(fill.y1, false);
                        rectangle.MoveTo(ax, ay);
                        rectangle.LineTo(bx, ay);
                        rectangle.LineTo(fill.turned ? bx + 0.5f : bx, by);
                        rectangle.LineTo(ax, by);
                        rectangle.Close();
                        CSkiaOutputPath path;
                        path.GetPath() = rectangle;
                        ASSERT_TRUE(filled.canvas->SetMatrix(matrix));
                        ASSERT_TRUE(painted.canvas->SetMatrix(matrix));
                        std::unique_ptr<IDKOutputBrush> brush(filled.system.CreateSolidBrush(colour));
                        filled.system.FillPath(filled.canvas, brush.get(), &path, 1,
                                               IDPKOutputSystem::kAntialiasOn, 0);
                        // A brush's paint is smoothed.
                        CRenderPaint paint;
                        paint.SetColor(colour);
                        paint.SetFlags(CRenderPaint::kAntiAlias | CRenderPaint::kFilterBitmap);
                        DrawPathWithPaint(painted.canvas->Context(), rectangle, paint);
                        for (int y = 0; y < kSide; ++y)
                            for (int x = 0; x < kSide; ++x)
                                ASSERT_EQ(filled.At(x, y), painted.At(x, y))
                                    << fill.what << ", matrix " << matrix.xx << ", clip " << shape << ", colour "
                                    << std::hex << colour << std::dec << ", pixel " << x << "," << y;
                    }
}

TEST(DPKOutputSystemTest, TheMutexIsReentrantForItsOwner) {
    CanvasPage page(4, 4);
    std::unique_ptr<IDKOutputBrush> brush(page.system.CreateSolidBrush(0xFF000000));
    std::unique_ptr<IDKOutputPath> path(page.system.CreatePath(nullptr));
    path->AddRect(0, 0, 4, 4);
    // The owner fills under its own lock: no deadlock.
    EXPECT_EQ(page.system.Lock(), 1);
    EXPECT_EQ(page.system.Lock(), 1);
    page.system.FillPath(page.canvas, brush.get(), path.get(), 1, 0, 0);
    EXPECT_EQ(page.At(1, 1), 0xFF000000u);
    // Another thread waits until the owner lets go.
    std::atomic<bool> done{false};
    std::thread other([&] {
        page.system.Lock();
        done = true;
        EXPECT_EQ(page.system.Unlock(), 1);
    });
    EXPECT_EQ(page.system.Unlock(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);  // still held once
    EXPECT_EQ(page.system.Unlock(), 1);
    other.join();
    EXPECT_TRUE(done);
    // A thread that does not hold it cannot let it go.
    EXPECT_EQ(page.system.Unlock(), 0);
}

}  // namespace
