// Memory and time of one long paragraph (10,000, 50,000 and 200,000
// characters of Latin words or of Chinese text) laid out with DejaVu Sans or
// WenQuanYi Zen Hei through the FreeType engine, 16 pixels, justified, in a
// column 600 wide:
//  - Baseline: the least a layout does: the text copied and one pen
//    position kept per character, measured through the same engine;
//  - Complex: the paragraph engine alone in a column without a bottom,
//    every glyph record read back as its owners read it;
//  - HTML: the HTML block processor in a column without a bottom, walked
//    item by item with each item's line, as the EPUB chapter layout does;
//  - HTMLPages: the same processor page after page (600 x 800), each page
//    resuming where the last one stopped.
// Counters: chars_per_second; peak_B_per_char, the most bytes held through
// operator new during the layout (and walk) beyond what was held before it;
// held_B_per_char, what stays right after it (the results the processor
// hands out); kept_B_per_char, what stays after the processor then lays out
// a short paragraph (what a pooled processor keeps from the long one).
#include "AllocationCounter.h"

#include "reflow/BlockLayoutLibrary.h"
#include "reflow/ComplexBlockProcessor.h"
#include "reflow/HTMLBlockProcessor.h"
#include "reflow/MPFontEngine.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t* const kParagraphLatinFont = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t* const kParagraphCJKFont = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr double kParagraphFontSize = 16;
constexpr double kColumnWidth = 600;
constexpr double kPageHeight = 800;
constexpr size_t kWarmUpCharacters = 300;

enum ParagraphScript : int64_t { kScriptLatin = 0, kScriptCJK = 1 };

// Starts the library once with the build tree's resource bundle, so that
// Latin paragraphs are guessed as the languages they are.
void StartLayoutLibraryOnce() {
    static const int started = [] {
        const char* bundle = std::getenv("LECTRA_RESOURCE_BUNDLE");
#ifdef LECTRA_RESOURCE_BUNDLE_DIR
        if (!bundle) bundle = LECTRA_RESOURCE_BUNDLE_DIR;
#endif
        const std::string folder = bundle ? bundle : "";
        return InitBlockLayoutLibrary(std::wstring(folder.begin(), folder.end()).c_str());
    }();
    (void)started;
}

// One paragraph without line feeds of exactly `length` characters: words
// and spaces with a comma now and then, or ideographs with a comma or full
// stop now and then.
std::wstring MakeParagraph(int64_t script, size_t length) {
    static const wchar_t* const kWords[] = {
        L"reader", L"layout", L"the", L"of", L"paragraph", L"hyphenation", L"line",
        L"and", L"justified", L"a", L"book", L"page", L"characters", L"breaking",
        L"chapter", L"margin", L"quietly", L"window", L"evening", L"through"};
    uint32_t seed = 20240611u;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::wstring text;
    text.reserve(length + 16);
    while (text.size() < length) {
        if (script == kScriptLatin) {
            text += kWords[next() % (sizeof(kWords) / sizeof(kWords[0]))];
            text += next() % 9 == 0 ? L", " : L" ";
        } else {
            const uint32_t pick = next() % 24;
            if (pick == 0) text += wchar_t(0xFF0C);
            else if (pick == 1) text += wchar_t(0x3002);
            else text += static_cast<wchar_t>(0x4E00 + next() % 3000);
        }
    }
    text.resize(length);
    return text;
}

const wchar_t* FontOf(int64_t script) {
    return script == kScriptLatin ? kParagraphLatinFont : kParagraphCJKFont;
}

struct MemoryFigures {
    size_t peak = 0;
    size_t held = 0;
    size_t kept = 0;
};

// Runs `layout` on the long text between two short ones and measures the
// bytes around it.
template <class Layout>
MemoryFigures MeasureMemory(const std::wstring& shortText, const std::wstring& longText,
                            Layout layout) {
    layout(shortText);
    MemoryFigures figures;
    const size_t before = allocationcounter::LiveBytes();
    allocationcounter::ResetPeak();
    layout(longText);
    const size_t after = allocationcounter::LiveBytes();
    figures.peak = allocationcounter::PeakBytes() - before;
    figures.held = after > before ? after - before : 0;
    layout(shortText);
    const size_t last = allocationcounter::LiveBytes();
    figures.kept = last > before ? last - before : 0;
    return figures;
}

void ReportFigures(benchmark::State& state, const MemoryFigures& figures, size_t length) {
    const double n = static_cast<double>(length);
    state.counters["peak_B_per_char"] = static_cast<double>(figures.peak) / n;
    state.counters["held_B_per_char"] = static_cast<double>(figures.held) / n;
    state.counters["kept_B_per_char"] = static_cast<double>(figures.kept) / n;
    state.counters["chars_per_second"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

// Measures memory around one layout of the benchmark's paragraph (after a
// short one that starts fonts and data), then times layouts of it.
// `layout` lays a text out and returns false when it failed.
template <class Layout>
void RunParagraphBenchmark(benchmark::State& state, Layout layout) {
    const int64_t script = state.range(0);
    const std::wstring text = MakeParagraph(script, static_cast<size_t>(state.range(1)));
    bool failed = false;
    auto checked = [&](const std::wstring& t) {
        if (!layout(t)) failed = true;
    };
    const MemoryFigures figures =
        MeasureMemory(MakeParagraph(script, kWarmUpCharacters), text, checked);
    for (auto _ : state) checked(text);
    if (failed) state.SkipWithError("the paragraph was not laid out whole");
    ReportFigures(state, figures, text.size());
}

void BM_LongParagraph_Baseline(benchmark::State& state) {
    CMPFontEngine engine(0, 72);
    if (!engine.Init() || !engine.SelectFontFile(FontOf(state.range(0)), kParagraphFontSize)) {
        state.SkipWithError("the FreeType engine does not start");
        return;
    }
    std::wstring copy;
    std::vector<double> pens;
    RunParagraphBenchmark(state, [&](const std::wstring& text) {
        // Fresh buffers each time: the memory is the text's, not the last one's.
        std::wstring(text).swap(copy);
        std::vector<double>().swap(pens);
        double pen = 0;
        for (wchar_t ch : copy) {
            pens.push_back(pen);
            pen += engine.GetCharAdvance(ch);
        }
        benchmark::DoNotOptimize(pens.data());
        return true;
    });
    engine.Release();
}

MPBlockElement ParagraphElement(int64_t script, const std::wstring& text) {
    MPBlockElement element;
    element.type = kElementText;
    element.alignment = 3;
    element.firstLineIndent = 2;
    element.text = text.c_str();
    element.length = static_cast<int32_t>(text.size());
    element.fontKind = kFontByFile;
    element.font = const_cast<wchar_t*>(FontOf(script));
    element.fontSize = kParagraphFontSize;
    element.tabWidth = -1;
    return element;
}

void BM_LongParagraph_Complex(benchmark::State& state) {
    StartLayoutLibraryOnce();
    const int64_t script = state.range(0);
    CComplexBlockProcessor::InitLineBreakTables();
    CComplexBlockProcessor processor({0, 0, kColumnWidth, DBL_MAX});
    if (!processor.CreateFontEngine(0, 72)) {
        state.SkipWithError("the FreeType engine does not start");
        return;
    }
    processor.SetLayoutFlags(kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation |
                             kVeskFlagCompressLineStart);
    RunParagraphBenchmark(state, [&](const std::wstring& text) {
        const MPBlockElement element = ParagraphElement(script, text);
        const int32_t result = processor.LayoutParagraph(&element, 1, 0, 0);
        // The owners read every glyph record.
        IComplexBlockLayoutEnumerator* glyphs = processor.GetLayoutEnumerator();
        double sum = 0;
        glyphs->Reset();
        while (glyphs->NextGlyph()) {
            MPLayoutGlyph glyph;
            glyphs->GetGlyph(&glyph);
            sum += glyph.x + glyph.box.Y1;
        }
        benchmark::DoNotOptimize(sum);
        return result == kVeskLayoutDone;
    });
    processor.ReleaseFontEngine();
}

// Serves one paragraph as a text item and a paragraph end, from a
// character position on.
struct ParagraphSource {
    int64_t script = kScriptLatin;
    const std::wstring* text = nullptr;
    int64_t resume = 0;
    int32_t step = 0;

    void Restart(const std::wstring* paragraph, int64_t from) {
        text = paragraph;
        resume = from;
        step = 0;
    }
    static int32_t Callback(void* userData, ContentItem* item) {
        auto* s = static_cast<ParagraphSource*>(userData);
        if (s->step == 1) {
            ++s->step;
            item->type = kContentParagraphEnd;
            return 1;
        }
        if (s->step > 1 || s->resume >= static_cast<int64_t>(s->text->size())) return 0;
        ++s->step;
        item->type = kContentText;
        item->position = s->resume;
        item->text = s->text->c_str() + s->resume;
        item->length = static_cast<int32_t>(static_cast<int64_t>(s->text->size()) - s->resume);
        item->fontKind = kFontByFile;
        item->font = const_cast<wchar_t*>(FontOf(s->script));
        item->fontSize = kParagraphFontSize;
        item->tabWidth = -1;
        item->alignment = 3;
        item->firstLineIndent = 2;
        return 1;
    }
};

// An HTML block processor over the library's own engine with the flags of
// EPUB pages, serving the benchmark's script.
struct HTMLParagraphProcessor {
    ParagraphSource source;
    CHTMLBlockProcessor processor{{0, 0, 0, 0}};

    // false (and the benchmark skipped) when the engine does not start.
    bool Start(benchmark::State& state) {
        StartLayoutLibraryOnce();
        source.script = state.range(0);
        if (!processor.BindFonts(nullptr, 0, 72)) {
            state.SkipWithError("the FreeType engine does not start");
            return false;
        }
        processor.SetCallback(&source, &ParagraphSource::Callback);
        processor.SetLayoutFlags(kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation |
                                 kVeskFlagCompressLineStart);
        return true;
    }
};

void BM_LongParagraph_HTML(benchmark::State& state) {
    HTMLParagraphProcessor html;
    if (!html.Start(state)) return;
    RunParagraphBenchmark(state, [&](const std::wstring& text) {
        html.source.Restart(&text, 0);
        html.processor.SetRect({0, 0, kColumnWidth, DBL_MAX});
        const int32_t result = html.processor.Layout();
        IHTMLBlockLayoutEnumerator* items = html.processor.GetLayoutEnumerator();
        double sum = 0;
        items->Reset();
        while (items->Next()) {
            BlockItem item;
            items->GetCurrent(&item);
            BlockLine line;
            items->GetLineOfCurrent(&line);
            sum += item.x + line.top;
        }
        benchmark::DoNotOptimize(sum);
        return result == kVeskLayoutDone;
    });
}

void BM_LongParagraph_HTMLPages(benchmark::State& state) {
    HTMLParagraphProcessor html;
    if (!html.Start(state)) return;
    int64_t pages = 0;
    RunParagraphBenchmark(state, [&](const std::wstring& text) {
        html.processor.SetRect({0, 0, kColumnWidth, kPageHeight});
        int64_t position = 0;
        uint8_t starts = 1;
        pages = 0;
        while (position < static_cast<int64_t>(text.size())) {
            html.source.Restart(&text, position);
            const int32_t result = html.processor.LayoutContinued(&starts, 0);
            const int32_t placed = html.processor.GetLayoutEnumerator()->GetCharCount();
            if ((result != kVeskLayoutDone && result != kVeskLayoutFull) || placed <= 0) {
                return false;
            }
            position += placed;
            starts = 0;
            ++pages;
        }
        return true;
    });
    state.counters["pages"] = static_cast<double>(pages);
}

void LongParagraphArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"cjk", "chars"});
    for (int64_t script : {kScriptLatin, kScriptCJK}) {
        for (int64_t length : {10000, 50000, 200000}) b->Args({script, length});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LongParagraph_Baseline)->Apply(LongParagraphArguments);
BENCHMARK(BM_LongParagraph_Complex)->Apply(LongParagraphArguments);
BENCHMARK(BM_LongParagraph_HTML)->Apply(LongParagraphArguments);
BENCHMARK(BM_LongParagraph_HTMLPages)->Apply(LongParagraphArguments);

}  // namespace
