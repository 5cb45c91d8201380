// Reading a generated page part of 10,000 page objects (in layers of page
// blocks, every tenth object with a clip) into a page through the document
// context, beside expat's bare parse of the same text. Both figures are
// given per byte of the part's text.
#include "DruxGen.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPage.h"
#include "drux/schema/SchemaBuilder.h"
#include "package/xda/XDAContainer.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The counts divide evenly: 10,000 objects at 100 a block make 100 blocks, and at 10 blocks a
// layer those make 10 layers, the figure the "layers" counter shows after a full read.
constexpr int kObjects = 10000;
constexpr int kObjectsPerBlock = 100;
constexpr int kBlocksPerLayer = 10;
const wchar_t kDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kPagePath[] = L"/Doc_1/Pages/Page_1.xml";

druxgen::Bytes GeneratedPage()
{
    druxgen::Page page;
    page.HasArea = true;
    int id = 1;
    // The outer loop has no step of its own, as the inner loop advances `object`. It fills a whole
    // block without looking at kObjects, so kObjects has to stay a multiple of kObjectsPerBlock or
    // the last block would run past it.
    for (int object = 0; object < kObjects;) {
        if (page.Layers.empty() || page.Layers.back().Blocks.size() == kBlocksPerLayer)
            page.Layers.emplace_back();
        druxgen::PageBlock block;
        // Blocks and objects draw from one counter, so no ID repeats: the first block is 1 with
        // objects 2 to 101, the second block is 102.
        block.ID = std::to_wstring(id++);
        for (int i = 0; i < kObjectsPerBlock; ++i, ++object) {
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(id++);
            item.Object.BaseRef = std::to_wstring(100000 + object);
            item.Object.CTM = L"[1 0 0 1 " + std::to_wstring(object % 500) + L" 20.5]";
            // Objects 0, 10, 20 and so on get one clip each, 1,000 in all.
            if (object % 10 == 0)
                item.Object.Clips = {{{L"[1 0 0 1 2 2]", L"", L"100000"}}};
            block.Items.push_back(std::move(item));
        }
        page.Layers.back().Blocks.push_back(std::move(block));
    }
    druxgen::Bytes bytes;
    druxgen::PagePartBytes(page, bytes);
    return bytes;
}

const druxgen::Bytes& PageText()
{
    // Built once, on the first call, so both benchmarks read the same bytes and neither times the
    // generation.
    static const druxgen::Bytes text = GeneratedPage();
    return text;
}

// expat alone: no handler, no conversion, the text given in one piece.
bool ExpatBareParse(const druxgen::Bytes& text)
{
    // A parser takes no more text after its final piece, so each parse makes its own; creating and
    // freeing it is part of the measured time.
    XML_Parser parser = XML_ParserCreate(nullptr);
    const XML_Status status =
        XML_Parse(parser, reinterpret_cast<const char*>(text.data()), static_cast<int>(text.size()), 1);
    XML_ParserFree(parser);
    return status == XML_STATUS_OK;
}

// Seconds per bare expat parse of the text, the best of a few.
double ExpatSeconds(const druxgen::Bytes& text)
{
    double best = 0;
    for (int i = 0; i < 8; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ExpatBareParse(text);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double seconds = took.count();
        // The shortest run is the one least disturbed by other work on the machine.
        if (i == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

struct ContainerDeleter {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};

void BM_ReadPagePart(benchmark::State& state)
{
    const druxgen::Bytes& text = PageText();
    static const __XDA_SETTINGS settings = {L"", L"/nonexistent-resources/", 3, 1, 0};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr) {
        state.SkipWithError("no package");
        return;
    }
    std::unique_ptr<druxns::IEosContainer, ContainerDeleter> package(made);
    // The part is stored under the same path the pages are constructed with below. Its text is a
    // static and outlives the package.
    if (package->Create(nullptr, 16, 0x103, 4, 0) != 0 ||
        package->AddEntryFromBuffer(kPagePath, text.data(), static_cast<int64_t>(text.size()), nullptr,
                                    0, false) != 0) {
        state.SkipWithError("no page part");
        return;
    }
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(kXPLVersion1_3, 16);
    // Declared after `package`, so it is destroyed before the container its context points to.
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    size_t units = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new page each time, so every iteration reads the part again.
        CXPLPage page(1, CUnicodeString(kPagePath));
        page.SetOwner(&document);
        if (page.Load(1) != 0) {
            state.SkipWithError("the page part did not load");
            return;
        }
        units = page.Content != nullptr && page.Content->Layers != nullptr ? page.Content->Layers->size() : 0;
        benchmark::DoNotOptimize(units);
        // The clock is read while `page` still exists, so its destruction is left out of
        // `seconds`, though the library's own time includes it.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["part_bytes"] = static_cast<double>(text.size());
    state.counters["layers"] = static_cast<double>(units);
    // How many times expat's bare parse of the same text, measured in this
    // run, a read of the part takes.
    if (state.iterations() > 0 && seconds > 0)
        state.counters["x_expat"] = seconds / static_cast<double>(state.iterations()) / ExpatSeconds(text);
}
BENCHMARK(BM_ReadPagePart)->Unit(benchmark::kMillisecond);

void BM_ExpatBareParse(benchmark::State& state)
{
    const druxgen::Bytes& text = PageText();
    for (auto _ : state) {
        if (!ExpatBareParse(text)) {
            state.SkipWithError("expat refused the text");
            return;
        }
    }
    // Counted over the same text as the page read, so the two byte rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpatBareParse)->Unit(benchmark::kMillisecond);

}  // namespace
