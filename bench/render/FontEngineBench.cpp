// Renders 10,000 glyph DIBs at 12 px and at 48 px from a TrueType font
// (DejaVu Sans, cycling through 500 characters) through the font engine,
// beside FreeType's own load-and-render of the same glyphs without caches.
// Rates are glyphs per second; the Ratio benchmarks time both in the same
// run and report ours / peer (above 1: the engine is faster).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>

#include "render/FontEngine.h"
#include "render/FontManager.h"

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

}  // namespace
