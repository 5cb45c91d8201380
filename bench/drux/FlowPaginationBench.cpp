// A book of long paragraphs paginated by the structure's flow layout: the
// pieces of 40 paragraphs of about 1,400 characters each, laid out page by
// page (LayoutPage) on a phone page (375 x 667 at scale 2) until the last
// page, through the layout font engine over the kit's fonts. Reports books
// per second with the page count.
//
// Baseline in the same run: the same text laid out once, in one column of
// the page's width without a bottom, by the layout library's simple
// processor over the same font file. BM_FlowPaginateBesideSimple does both
// in each iteration and reports the ratio of the two times ("x simple"),
// what pagination costs over one plain layout of the text.
#include "drux/core/XPLDocContext.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "reflow/BlockLayout.h"
#include "reflow/BlockLayoutLibrary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kFlowBenchDejaVu[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kFlowBenchWidth = 375;
constexpr double kFlowBenchHeight = 667;
constexpr double kFlowBenchScale = 2;
constexpr int kFlowBenchParagraphs = 40;

std::wstring FlowBenchParagraph(int index)
{
    std::wstring text;
    for (int i = 0; i < 14; ++i) {
        text += L"The evening light fell on the open page of chapter " + std::to_wstring(index) +
                L" and the story went on quietly, sentence by sentence, ";
    }
    text += L"until the paragraph ended.\n";
    return text;
}

struct FlowBenchBook {
    FlowBenchBook()
    {
        DruxKitInitialize(nullptr, nullptr, nullptr);
        DruxKitRegisterFont(L"SimSun", kFlowBenchDejaVu);
        DruxKitRegisterFont(L"Arial", kFlowBenchDejaVu);
        context = std::make_unique<CXPLDocContext>(CUnicodeString(L""));
        context->EnsureFontEngine();
        for (int i = 0; i < kFlowBenchParagraphs; ++i) {
            const std::wstring paragraph = FlowBenchParagraph(i);
            text += paragraph;
            pieces.push_back(new CXPLDispTextPiece(CUnicodeString(paragraph.c_str()), 0, 1));
        }
    }
    ~FlowBenchBook()
    {
        for (CXPLDispPiece* piece : pieces)
            delete piece;
        context.reset();
        DruxKitTerminate();
    }

    std::unique_ptr<CXPLDocContext> context;
    std::vector<CXPLDispPiece*> pieces;
    std::wstring text;
};

FlowBenchBook& FlowBenchState()
{
    static FlowBenchBook book;
    return book;
}

// Every page of the book, one after the other; the page count, and the
// characters placed in `characters`.
int FlowBenchPaginate(FlowBenchBook& book, CXPLFlowLayoutEngine& engine, int64_t& characters)
{
    int pages = 0;
    int32_t start = 0;
    for (bool full = true; full && pages < 10000;) {
        int32_t laid = 0;
        if (engine.LayoutPage(nullptr, &book.pieces, start, &laid, &full) != 0 || laid <= 0)
            break;
        start += laid;
        ++pages;
    }
    characters = start;
    return pages;
}

void FlowBenchSetEngine(CXPLFlowLayoutEngine& engine)
{
    engine.Width = kFlowBenchWidth * kFlowBenchScale;
    engine.Height = kFlowBenchHeight * kFlowBenchScale;
    engine.Scale = kFlowBenchScale;
}

// The simple processor over the benchmark's font at the flow layout's
// default size (10 points at 96 dots per inch, at the scale), null when the
// layout library does not start.
ISimpleBlockProcessor* FlowBenchSimpleProcessor()
{
    const double width = kFlowBenchWidth * kFlowBenchScale;
    ISimpleBlockProcessor* processor = CreateSimpleBlockProcessor(__MP_BOX{0, 0, width, 1e12}, 0, 96, nullptr);
    if (processor == nullptr)
        return nullptr;
    const double size = 10.0 / 72 * 96 * kFlowBenchScale;
    processor->SetFontFile(0, kFlowBenchDejaVu, size);
    processor->SetFontFile(1, kFlowBenchDejaVu, size);
    return processor;
}

int64_t FlowBenchSimpleLayout(FlowBenchBook& book, ISimpleBlockProcessor* processor)
{
    if (ILayoutEnumerator* previous = processor->GetLayoutEnumerator())
        previous->Clear();
    processor->LayoutText(book.text.c_str(), 0);
    return processor->GetLayoutEnumerator() != nullptr ? processor->GetLayoutEnumerator()->GetCharCount() : 0;
}

void BM_FlowPaginateBook(benchmark::State& state)
{
    FlowBenchBook& book = FlowBenchState();
    CXPLFlowLayoutEngine engine(book.context.get());
    FlowBenchSetEngine(engine);
    int pages = 0;
    int64_t characters = 0;
    for (auto _ : state)
        pages = FlowBenchPaginate(book, engine, characters);
    state.SetItemsProcessed(state.iterations());
    state.counters["pages"] = pages;
    state.counters["chars"] = double(characters);
    state.SetLabel("books");
}
BENCHMARK(BM_FlowPaginateBook)->Unit(benchmark::kMillisecond);

// Baseline: the same text laid out once by the simple processor.
void BM_SimpleLayoutSameText(benchmark::State& state)
{
    FlowBenchBook& book = FlowBenchState();
    ISimpleBlockProcessor* processor = FlowBenchSimpleProcessor();
    if (processor == nullptr) {
        state.SkipWithError("the layout library's engine did not start");
        return;
    }
    int64_t characters = 0;
    for (auto _ : state)
        characters = FlowBenchSimpleLayout(book, processor);
    DestroySimpleBlockProcessor(processor);
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(characters);
    state.SetLabel("books");
}
BENCHMARK(BM_SimpleLayoutSameText)->Unit(benchmark::kMillisecond);

// Both in each iteration: the book paginated, then the same text laid out
// once by the simple processor; the two times per run and their ratio.
void BM_FlowPaginateBesideSimple(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    FlowBenchBook& book = FlowBenchState();
    CXPLFlowLayoutEngine engine(book.context.get());
    FlowBenchSetEngine(engine);
    ISimpleBlockProcessor* processor = FlowBenchSimpleProcessor();
    if (processor == nullptr) {
        state.SkipWithError("the layout library's engine did not start");
        return;
    }
    double flowSeconds = 0;
    double simpleSeconds = 0;
    int pages = 0;
    for (auto _ : state) {
        int64_t characters = 0;
        const auto start = Clock::now();
        pages = FlowBenchPaginate(book, engine, characters);
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(FlowBenchSimpleLayout(book, processor));
        const auto end = Clock::now();
        flowSeconds += std::chrono::duration<double>(middle - start).count();
        simpleSeconds += std::chrono::duration<double>(end - middle).count();
    }
    DestroySimpleBlockProcessor(processor);
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["flow ms"] = flowSeconds * 1000 / runs;
    state.counters["simple ms"] = simpleSeconds * 1000 / runs;
    state.counters["x simple"] = simpleSeconds > 0 ? flowSeconds / simpleSeconds : 0;
}
BENCHMARK(BM_FlowPaginateBesideSimple)->Unit(benchmark::kMillisecond);

}  // namespace
