// Draws a page of mixed Latin and CJK text as glyph bitmaps through the
// document font engine onto a real output system: cold (a new engine, so
// every face and glyph is loaded afresh) and warm (the engine's caches
// filled). Reports glyphs per second. The text names no font of its own,
// so Latin comes from the charset 0 default and CJK from the charset 134
// default (DejaVu Sans and WenQuanYi Zen Hei, registered under the default
// names).
#include "drux/core/XPLDocContext.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLText.h"
#include "foundation/DKTypes.h"
#include "render/CPKOutputSystem.h"
#include "render/FontManager.h"
#include "render/OutputSystemFactory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 40;
const wchar_t kLine[] = L"Reading 阅读 the page 页面 of a book 书籍 at night 夜晚 quietly";

struct Page {
    Page()
    {
        DruxKitInitialize(nullptr, nullptr, nullptr);
        const wchar_t* arial[] = {L"Arial"};
        const wchar_t* simsun[] = {L"SimSun"};
        DruxKitGetFontManager()->RegisterFontInfo(
            {L"DejaVu Sans", arial, 1, L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr, 0});
        DruxKitGetFontManager()->RegisterFontInfo(
            {L"WenQuanYi Zen Hei", simsun, 1, L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", nullptr, 0});
        target.lWidth = 1200;
        target.lHeight = 1600;
        target.nKind = kDKPixelKindRGB32;
        target.lStride = 1200 * 4;
        target.nDPI = 96;
        target.pbyBuffer = pixels.data();
        CreateOutputSystem(1, &target, &output);
        if (output != nullptr)
            output->BeginDevice(1, &target, 0, nullptr, nullptr);
        output->SetRenderFlags(ICPKOutputSystem::kFlagAntialias);
    }
    ~Page()
    {
        text.reset();
        delete context;
        delete output;
        DruxKitTerminate();
    }

    // A new context and engine, and the text of the page on it.
    void Open()
    {
        text.reset();
        delete context;
        context = new CXPLDocContext(CUnicodeString(L""));
        context->SetDefaultUnit(0.35277777777777775);
        context->EnsureFontEngine();
        text = std::make_unique<CXPLText>();
        text->Context = context;
        text->FontSpec.UnitID = 99;  // no font resource: the defaults draw
        text->SetSize(14);
        for (int i = 0; i < kLines; ++i) {
            auto* code = new XPL_TEXTCODE();
            code->x = 20;
            code->y = 30 + i * 38;
            code->Text = kLine;
            text->AppendTextCode(code);
        }
    }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(1200 * 1600 * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV target{};
    ICPKOutputSystem* output = nullptr;
    CXPLDocContext* context = nullptr;
    std::unique_ptr<CXPLText> text;
};

const int64_t kGlyphsPerPage = int64_t(kLines) * int64_t(std::wstring(kLine).size());
const __DK_MATRIX kDevice = {1, 0, 0, 1, 0, 0};

void BM_TextPageBitmapsCold(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        page.Open();
        page.text->Draw(page.output, kDevice);
    }
    state.SetItemsProcessed(state.iterations() * kGlyphsPerPage);
}
BENCHMARK(BM_TextPageBitmapsCold)->Unit(benchmark::kMillisecond);

void BM_TextPageBitmapsWarm(benchmark::State& state)
{
    Page page;
    page.Open();
    page.text->Draw(page.output, kDevice);
    for (auto _ : state)
        page.text->Draw(page.output, kDevice);
    state.SetItemsProcessed(state.iterations() * kGlyphsPerPage);
}
BENCHMARK(BM_TextPageBitmapsWarm)->Unit(benchmark::kMillisecond);

}  // namespace
