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

const wchar_t kDejaVu[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t kZenHei[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr double kPageWidth = 375;
constexpr double kPageHeight = 667;
constexpr double kScale = 2;
constexpr double kFontSize = 17;

std::wstring PageText()
{
    std::wstring text;
    for (int i = 0; i < 30; ++i) {
        text += L"Chapter notes on reading: the evening light fell on the page 夜晚的灯光落在书页上，"
                L"and the story went on quietly 故事静静地继续。 Words, commas and full stops.\n";
    }
    return text;
}

struct RendererKit {
    RendererKit()
    {
        DruxKitInitialize(nullptr, nullptr, nullptr);
        DruxKitRegisterFont(L"Arial", kDejaVu);
        DruxKitRegisterFont(L"SimSun", kZenHei);
        device.lWidth = int64_t(kPageWidth * kScale);
        device.lHeight = int64_t(kPageHeight * kScale);
        device.nKind = kDKPixelKindRGB32;
        device.lStride = device.lWidth * 4;
        pixels.assign(size_t(device.lStride * device.lHeight), 0xFF);
        device.pbyBuffer = pixels.data();
    }
    ~RendererKit() { DruxKitTerminate(); }

    std::wstring text = PageText();
    std::vector<uint8_t> pixels;
    __DK_BITMAPBUFFER_DEV device;
};

RendererKit& Kit()
{
    static RendererKit kit;
    return kit;
}

// Lays the page out: the characters placed, with their origins.
size_t LayOut(ISimpleBlockProcessor* processor, std::vector<wchar_t>& chars, std::vector<double>& origins)
{
    chars.clear();
    origins.clear();
    processor->SetRect(__MP_BOX{16, 20, kPageWidth - 16, kPageHeight - 20});
    processor->LayoutText(Kit().text.c_str(), 0);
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
size_t LayOutAndDraw(IXEKTextRenderer* renderer)
{
    RendererKit& kit = Kit();
    static std::vector<wchar_t> chars;
    static std::vector<double> origins;
    ISimpleBlockProcessor* processor = renderer->GetBlockProcessor();
    processor->SetFont(0, L"Arial", kFontSize);
    processor->SetFont(1, L"SimSun", kFontSize);
    const size_t placed = LayOut(processor, chars, origins);
    const __DK_MATRIX scale = {float(kScale), 0, 0, float(kScale), 0, 0};
    renderer->BeginRender(1, &kit.device, &scale, 8);
    renderer->SetTextColor({255, 0, 0, 0});
    renderer->DrawChars(chars.data(), origins.data(), -1);
    renderer->EndRender();
    return placed;
}

void BM_TextRendererPageColdAdvances(benchmark::State& state)
{
    Kit();
    size_t placed = 0;
    for (auto _ : state) {
        IXEKTextRenderer* renderer = nullptr;
        DruxKitCreateTextRenderer(&renderer);
        placed = LayOutAndDraw(renderer);
        DruxKitReleaseTextRenderer(renderer);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_TextRendererPageColdAdvances)->Unit(benchmark::kMillisecond);

void BM_TextRendererPageWarmAdvances(benchmark::State& state)
{
    Kit();
    IXEKTextRenderer* renderer = nullptr;
    DruxKitCreateTextRenderer(&renderer);
    size_t placed = LayOutAndDraw(renderer);
    for (auto _ : state)
        placed = LayOutAndDraw(renderer);
    DruxKitReleaseTextRenderer(renderer);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_TextRendererPageWarmAdvances)->Unit(benchmark::kMillisecond);

void BM_LayoutOnlyKitFontsWarm(benchmark::State& state)
{
    Kit();
    IXEKTextRenderer* renderer = nullptr;
    DruxKitCreateTextRenderer(&renderer);
    ISimpleBlockProcessor* processor = renderer->GetBlockProcessor();
    processor->SetFont(0, L"Arial", kFontSize);
    processor->SetFont(1, L"SimSun", kFontSize);
    std::vector<wchar_t> chars;
    std::vector<double> origins;
    size_t placed = 0;
    for (auto _ : state)
        placed = LayOut(processor, chars, origins);
    DruxKitReleaseTextRenderer(renderer);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_LayoutOnlyKitFontsWarm)->Unit(benchmark::kMillisecond);

// Baseline: the layout library's own FreeType engine over the same files.
void BM_LayoutOnlyLibraryEngineWarm(benchmark::State& state)
{
    Kit();
    ISimpleBlockProcessor* processor =
        CreateSimpleBlockProcessor(__MP_BOX{0, 0, kPageWidth, kPageHeight}, 0, 72, nullptr);
    if (processor == nullptr) {
        state.SkipWithError("the layout library's engine did not start");
        return;
    }
    processor->SetFontFile(0, kDejaVu, kFontSize);
    processor->SetFontFile(1, kZenHei, kFontSize);
    std::vector<wchar_t> chars;
    std::vector<double> origins;
    size_t placed = 0;
    for (auto _ : state)
        placed = LayOut(processor, chars, origins);
    DestroySimpleBlockProcessor(processor);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(placed);
    state.SetLabel("pages");
}
BENCHMARK(BM_LayoutOnlyLibraryEngineWarm)->Unit(benchmark::kMillisecond);

}  // namespace
