// A phone page (375 x 667 at scale 2, so 750 x 1334 pixels) of mixed Latin
// and Chinese text laid out and drawn through the kit's text renderer, as
// the plain-text engine draws each page: with a cold advance cache (a new
// renderer, so fonts, glyphs and advances are all loaded afresh) and a warm
// one (the same renderer, page after page). Reports pages per second.
//
// Baseline in the same run: the same page laid out (without drawing) by the
// layout library's own FreeType engine over the same font files, beside the
// renderer's layout alone through the kit's fonts.
#include "drux/core/kit/DruxKit.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "reflow/BlockLayout.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/DKBitmapBuffer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const wchar_t kRendererBenchDejaVu[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t kRendererBenchZenHei[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr double kRendererBenchWidth = 375;
constexpr double kRendererBenchHeight = 667;
constexpr double kRendererBenchScale = 2;
constexpr double kRendererBenchFontSize = 17;

std::wstring RendererBenchText()
{
    std::wstring text;
    for (int i = 0; i < 30; ++i) {
        text += L"Chapter notes on reading: the evening light fell on the page 夜晚的灯光落在书页上，"
                L"and the story went on quietly 故事静静地继续。 Words, commas and full stops.\n";
    }
    return text;
}

struct RendererBenchKit {
    RendererBenchKit()
    {
        DruxKitInitialize(nullptr, nullptr, nullptr);
        DruxKitRegisterFont(L"Arial", kRendererBenchDejaVu);
        DruxKitRegisterFont(L"SimSun", kRendererBenchZenHei);
        device.lWidth = int64_t(kRendererBenchWidth * kRendererBenchScale);
        device.lHeight = int64_t(kRendererBenchHeight * kRendererBenchScale);
        device.nKind = kDKPixelKindRGB32;
        device.lStride = device.lWidth * 4;
        pixels.assign(size_t(device.lStride * device.lHeight), 0xFF);
        device.pbyBuffer = pixels.data();
    }
    ~RendererBenchKit() { DruxKitTerminate(); }

    std::wstring text = RendererBenchText();
    std::vector<uint8_t> pixels;
    __DK_BITMAPBUFFER_DEV device;
};

RendererBenchKit& RendererBenchState()
{
    static RendererBenchKit kit;
    return kit;
}

// Lays the page out: the characters placed, with their origins.
size_t RendererBenchLayOut(ISimpleBlockProcessor* processor, std::vector<wchar_t>& chars, std::vector<double>& origins)
{
    chars.clear();
    origins.clear();
    processor->SetRect(__MP_BOX{16, 20, kRendererBenchWidth - 16, kRendererBenchHeight - 20});
    // Each page starts a new layout: the lines of the last one go.
    if (ILayoutEnumerator* previous = processor->GetLayoutEnumerator())
        previous->Clear();
    processor->LayoutText(RendererBenchState().text.c_str(), 0);
    ISimpleBlockLayoutEnumerator* items = processor->GetLayoutEnumerator();
    if (items == nullptr)
        return 0;
    items->Reset();
    while (items->NextItem()) {
        __MP_CHARINFO info;
        items->GetItem(&info);
        if (!info.bVisible || info.nChar == L' ')
            continue;
        chars.push_back(wchar_t(info.nChar));
        origins.push_back(info.dX);
        origins.push_back(info.dY);
    }
    chars.push_back(0);
    return chars.size() - 1;
}

// One page laid out and drawn by the renderer, as the plain-text engine
// draws it.
size_t RendererBenchPage(IXEKTextRenderer* renderer)
{
    RendererBenchKit& kit = RendererBenchState();
    static std::vector<wchar_t> chars;
    static std::vector<double> origins;
    ISimpleBlockProcessor* processor = renderer->GetBlockProcessor();
    processor->SetFont(0, L"Arial", kRendererBenchFontSize);
    processor->SetFont(1, L"SimSun", kRendererBenchFontSize);
    const size_t placed = RendererBenchLayOut(processor, chars, origins);
    const __DK_MATRIX scale = {float(kRendererBenchScale), 0, 0, float(kRendererBenchScale), 0, 0};
    renderer->BeginRender(1, &kit.device, &scale, 8);
    renderer->SetTextColor({255, 0, 0, 0});
    renderer->DrawChars(chars.data(), origins.data(), -1);
    renderer->EndRender();
    return placed;
}

void BM_TextRendererPageColdAdvances(benchmark::State& state)
{
    RendererBenchState();
    size_t placed = 0;
    for (auto _ : state) {
        IXEKTextRenderer* renderer = nullptr;
        DruxKitCreateTextRenderer(&renderer);
        placed = RendererBenchPage(renderer);
        DruxKitReleaseTextRenderer(renderer);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_TextRendererPageColdAdvances)->Unit(benchmark::kMillisecond);

void BM_TextRendererPageWarmAdvances(benchmark::State& state)
{
    RendererBenchState();
    IXEKTextRenderer* renderer = nullptr;
    DruxKitCreateTextRenderer(&renderer);
    size_t placed = RendererBenchPage(renderer);
    for (auto _ : state)
        placed = RendererBenchPage(renderer);
    DruxKitReleaseTextRenderer(renderer);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_TextRendererPageWarmAdvances)->Unit(benchmark::kMillisecond);

void BM_LayoutOnlyKitFontsWarm(benchmark::State& state)
{
    RendererBenchState();
    IXEKTextRenderer* renderer = nullptr;
    DruxKitCreateTextRenderer(&renderer);
    ISimpleBlockProcessor* processor = renderer->GetBlockProcessor();
    processor->SetFont(0, L"Arial", kRendererBenchFontSize);
    processor->SetFont(1, L"SimSun", kRendererBenchFontSize);
    std::vector<wchar_t> chars;
    std::vector<double> origins;
    size_t placed = 0;
    for (auto _ : state)
        placed = RendererBenchLayOut(processor, chars, origins);
    DruxKitReleaseTextRenderer(renderer);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_LayoutOnlyKitFontsWarm)->Unit(benchmark::kMillisecond);

// Baseline: the layout library's own FreeType engine over the same files.
void BM_LayoutOnlyLibraryEngineWarm(benchmark::State& state)
{
    RendererBenchState();
    ISimpleBlockProcessor* processor =
        CreateSimpleBlockProcessor(__MP_BOX{0, 0, kRendererBenchWidth, kRendererBenchHeight}, 0, 72, nullptr);
    if (processor == nullptr) {
        state.SkipWithError("the layout library's engine did not start");
        return;
    }
    processor->SetFontFile(0, kRendererBenchDejaVu, kRendererBenchFontSize);
    processor->SetFontFile(1, kRendererBenchZenHei, kRendererBenchFontSize);
    std::vector<wchar_t> chars;
    std::vector<double> origins;
    size_t placed = 0;
    for (auto _ : state)
        placed = RendererBenchLayOut(processor, chars, origins);
    DestroySimpleBlockProcessor(processor);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_LayoutOnlyLibraryEngineWarm)->Unit(benchmark::kMillisecond);

}  // namespace
