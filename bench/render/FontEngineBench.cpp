// Renders 10,000 glyph DIBs at 12 px and at 48 px from a TrueType font
// (DejaVu Sans, cycling through 500 characters) through the font engine,
// beside FreeType's own load-and-render of the same glyphs without caches.
// Rates are glyphs per second; the Ratio benchmarks time both in the same
// run and report peer time / our time (above 1: the engine is faster).
//
// The GlyphDraw benchmarks draw 10,000 glyphs of running text (the 95
// printable ASCII characters, fractional advances, 100 to a line) onto an
// A4 page at 150 dpi the way the PDF kit draws text: through the font
// engine and the PDF-side output system, as one-bit glyph masks placed at
// their exact positions (the SDK's rendering, monochrome) or as grey
// coverage at whole pixels (antialiased). Beside them FreeType loads and
// renders the same glyphs at the same size without caches and a plain loop
// blends its bitmaps into a page of the same size; "x FreeType" is that
// time over ours, in alternating runs.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/DKBitmapBuffer.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"
#include "render/FontEngine.h"
#include "render/FontManager.h"
#include "render/OutputSystemFactory.h"

namespace {

constexpr int kGlyphs = 10000;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t CharAt(int i) { return 0x21 + uint32_t(i % 500); }

struct Engine {
    CFontManager manager;
    CFontEngine engine;
    Engine() {
        manager.RegisterFont(L"DejaVu Sans", L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        engine.SetFontManager(&manager);
        engine.Init();
    }
    int64_t Run(int px) {
        CFontEngine::FontRequest font;
        font.name = L"DejaVu Sans";
        font.fontId = 1;
        font.matrix = __DK_MATRIX{float(px), 0, 0, float(px), 0, 0};
        int64_t drawn = 0;
        for (int i = 0; i < kGlyphs; ++i) {
            CFontEngine::GlyphRequest glyph;
            glyph.code = glyph.unicode = CharAt(i);
            glyph.unicodeFirst = true;
            uint8_t* header = nullptr;
            uint8_t* bits = nullptr;
            double x = 0, y = 0;
            drawn += engine.RenderGlyphDIB(font, glyph, true, &header, &bits, &x, &y, false);
            CFontEngine::FreeGlyphDIB(&header, &bits);
        }
        return drawn;
    }
};

struct Peer {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Peer() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFont, 0, &face);
    }
    ~Peer() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    int64_t Run(int px) {
        FT_Set_Pixel_Sizes(face, FT_UInt(px), FT_UInt(px));
        int64_t drawn = 0;
        for (int i = 0; i < kGlyphs; ++i)
            drawn += FT_Load_Char(face, CharAt(i), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) == 0;
        return drawn;
    }
};

void BM_EngineGlyphs(benchmark::State& state) {
    Engine e;
    for (auto _ : state) benchmark::DoNotOptimize(e.Run(int(state.range(0))));
    state.counters["glyphs/s"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EngineGlyphs)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_PeerGlyphs(benchmark::State& state) {
    Peer p;
    for (auto _ : state) benchmark::DoNotOptimize(p.Run(int(state.range(0))));
    state.counters["glyphs/s"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeerGlyphs)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_RatioToFreeType(benchmark::State& state) {
    Engine e;
    Peer p;
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(e.Run(int(state.range(0))));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(p.Run(int(state.range(0))));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = ours > 0 ? peer / ours : 0;
}
BENCHMARK(BM_RatioToFreeType)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

constexpr int kPageWidth = 1240, kPageHeight = 1754;
constexpr int kLineGlyphs = 100;
constexpr double kAdvance = 6.37, kLineHeight = 16.5;

uint32_t TextCharAt(int i) { return 0x21 + uint32_t(i * 7 % 94); }
double GlyphX(int i) { return 40 + (i % kLineGlyphs) * kAdvance; }
double GlyphY(int i) { return 40 + (i / kLineGlyphs) * kLineHeight; }

// A white 32-bit page.
struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kPageWidth) * kPageHeight * 4, 0xFF);
};

// The font engine and the PDF-side output system drawing onto a page.
struct Drawer {
    CFontManager manager;
    CFontEngine engine;
    std::unique_ptr<IDPKOutputSystem> output{CreateDPKOutputSystem(1)};
    Drawer() {
        manager.RegisterFont(L"DejaVu Sans", L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        engine.SetFontManager(&manager);
        engine.Init();
    }
    // Draws the text once onto a fresh canvas over the page.
    int64_t Run(Page& page, int px, bool monochrome) {
        __DK_BITMAPBUFFER_DEV device;
        device.lWidth = kPageWidth;
        device.lHeight = kPageHeight;
        device.nKind = kDKPixelKindRGB32;
        device.lStride = int64_t(kPageWidth) * 4;
        device.nDPI = 150;
        device.pbyBuffer = page.pixels.data();
        CRenderCanvas* canvas = output->CreateDeviceCanvas(1, &device, nullptr, nullptr);
        if (!canvas) return 0;
        CFontEngine::FontRequest font;
        font.name = L"DejaVu Sans";
        font.fontId = 1;
        font.matrix = __DK_MATRIX{float(px), 0, 0, float(px), 0, 0};
        int64_t drawn = 0;
        for (int i = 0; i < kGlyphs; ++i) {
            CFontEngine::GlyphRequest glyph;
            glyph.code = glyph.unicode = TextCharAt(i);
            glyph.unicodeFirst = true;
            glyph.x = GlyphX(i);
            glyph.y = GlyphY(i);
            double left = 0, top = 0;
            if (monochrome) {
                uint8_t* header = nullptr;
                uint8_t* bits = nullptr;
                if (!engine.RenderGlyphDIB(font, glyph, false, &header, &bits, &left, &top, false)) continue;
                auto* info = reinterpret_cast<DKBitmapInfoHeader*>(header);
                const uint64_t stride = (uint64_t(info->bitCount) * uint64_t(info->width) + 31) / 32 * 4;
                const uint64_t rows = uint64_t(std::abs(info->height));
                info->height = -std::abs(info->height);
                output->DrawImageMaskAt(canvas, info, bits, stride * rows, 0, IDPKOutputSystem::kRopStencil, left,
                                        top);
                CFontEngine::FreeGlyphDIB(&header, &bits);
            } else {
                CFontEngine::GlyphBitmap bitmap;
                if (!engine.RenderGlyphBitmap(font, glyph, true, &bitmap, &left, &top, true)) continue;
                const CPKGlyphBitmap coverage{CPKGlyphBitmap::kGrey, bitmap.width, bitmap.rows, bitmap.pitch,
                                              bitmap.Bytes().data()};
                output->DrawGlyphMask(canvas, &coverage, std::round(left), std::round(top), 0xFF000000u);
            }
            ++drawn;
        }
        output->ReleaseDeviceCanvas(canvas);
        return drawn;
    }
};

// FreeType's own rendering of the same glyphs, blended in black into the
// page by a plain loop (a one-bit glyph sets its pixels, a grey one darkens
// them by its coverage).
struct PeerDrawer {
    Peer peer;
    int64_t Run(Page& page, int px, bool monochrome) {
        FT_Set_Pixel_Sizes(peer.face, FT_UInt(px), FT_UInt(px));
        const FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER |
                               (monochrome ? FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO : 0);
        int64_t drawn = 0;
        for (int i = 0; i < kGlyphs; ++i) {
            if (FT_Load_Char(peer.face, TextCharAt(i), flags) != 0) continue;
            const FT_GlyphSlot slot = peer.face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            const int x0 = int(std::lround(GlyphX(i))) + slot->bitmap_left;
            const int y0 = int(std::lround(GlyphY(i))) - slot->bitmap_top;
            for (unsigned r = 0; r < b.rows; ++r) {
                const int y = y0 + int(r);
                if (y < 0 || y >= kPageHeight) continue;
                const uint8_t* src = b.buffer + ptrdiff_t(r) * b.pitch;
                uint8_t* row = page.pixels.data() + size_t(y) * kPageWidth * 4;
                for (unsigned c = 0; c < b.width; ++c) {
                    const int x = x0 + int(c);
                    if (x < 0 || x >= kPageWidth) continue;
                    const unsigned cover = monochrome ? ((src[c >> 3] >> (7 - (c & 7))) & 1) * 255u : src[c];
                    uint8_t* p = row + size_t(x) * 4;
                    for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] * (255 - cover) / 255);
                }
            }
            ++drawn;
        }
        return drawn;
    }
};

void BM_GlyphDrawRatioToFreeType(benchmark::State& state) {
    const int px = int(state.range(0));
    const bool monochrome = state.range(1) != 0;
    Drawer ours;
    PeerDrawer peer;
    Page a, b;
    double oursTime = 0, peerTime = 0;
    int64_t drawn = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        drawn = ours.Run(a, px, monochrome);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(peer.Run(b, px, monochrome));
        auto t2 = std::chrono::steady_clock::now();
        oursTime += std::chrono::duration<double>(t1 - t0).count();
        peerTime += std::chrono::duration<double>(t2 - t1).count();
    }
    if (drawn != kGlyphs) state.SkipWithError("the engine drew fewer glyphs");
    state.counters["x FreeType"] = oursTime > 0 ? peerTime / oursTime : 0;
    state.counters["ours ms"] = benchmark::Counter(oursTime * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["FreeType ms"] = benchmark::Counter(peerTime * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlyphDrawRatioToFreeType)
    ->ArgNames({"px", "mono"})
    ->Args({12, 1})
    ->Args({12, 0})
    ->Args({24, 1})
    ->Args({24, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
