// The table of contents of a PDF book with a 20,000-entry outline (a flat
// list of 19,000 entries and 1,000 under one heading, over 50 pages), each
// run on a freshly opened book, since the kit lists outline items once:
//   BM_PdfBookOpen         opening and closing the book through the SDK's
//                          PDF engine, the part every run below shares;
//   BM_PdfKitOutlineWalk   the kit's outline read item by item (titles and
//                          destination pages) through IDPKOutline, the
//                          plain baseline of the contents;
//   BM_PdfEngineContents   the engine's table of contents built by its
//                          catalogue (entries, titles by page).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "PdfBenchBook.h"
#include "PdfGen.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKOutline.h"

namespace {

constexpr int kContentsBenchPages = 50;
constexpr int kContentsBenchEntries = 20000;
constexpr int kContentsBenchNested = 1000;

// Pages are objects 3, 5, ...; the outline root is object 100000 and entry
// i (from 1) object 100000 + i. Entry 1 holds the nested entries
// 19,001 to 20,000; the others follow one another at the top level.
std::string ContentsBenchBook() {
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 100000 0 R >>");
    std::string kids;
    for (int i = 0; i < kContentsBenchPages; ++i) kids += std::to_string(2 * i + 3) + " 0 R ";
    file.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kContentsBenchPages) +
                       " /MediaBox [0 0 300 400] >>");
    for (int i = 0; i < kContentsBenchPages; ++i) file.Object(2 * i + 3, "<< /Type /Page /Parent 2 0 R >>");
    const int top = kContentsBenchEntries - kContentsBenchNested;
    file.Object(100000, "<< /First 100001 0 R /Last " + std::to_string(100000 + top) + " 0 R /Count " +
                            std::to_string(kContentsBenchEntries) + " >>");
    for (int i = 1; i <= kContentsBenchEntries; ++i) {
        const bool nested = i > top;
        std::string body = "<< /Title (Entry " + std::to_string(i) + ") /Dest [" +
                           std::to_string(2 * ((i * 7) % kContentsBenchPages) + 3) + " 0 R /XYZ 0 400 null]";
        if (i == 1)
            body += " /First " + std::to_string(100000 + top + 1) + " 0 R /Count " +
                    std::to_string(kContentsBenchNested);
        if (i != top && i != kContentsBenchEntries) body += " /Next " + std::to_string(100001 + i) + " 0 R";
        body += nested ? " /Parent 100001 0 R" : " /Parent 100000 0 R";
        file.Object(100000 + i, body + " >>");
    }
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// The book, written and the kit started once for all runs.
const PdfBenchBook& ContentsBench() {
    static const PdfBenchBook book("lectra-contents-bench-", "outline.pdf", ContentsBenchBook());
    return book;
}

void BM_PdfBookOpen(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = ContentsBench().Open(state);
        if (!engine) return;
        benchmark::DoNotOptimize(engine->document());
        engine->closeBook();
    }
}
BENCHMARK(BM_PdfBookOpen)->Unit(benchmark::kMillisecond);

// Depth first, as the catalogue walks it.
int64_t ContentsBenchWalk(IDPKOutline* outline, int32_t id, int depth) {
    int64_t seen = 0;
    DPK_OUTLINEITEM item;
    for (int32_t found = outline->GetRelative(id, &item, kDPKOutlineFirstChild); found;
         found = outline->GetRelative(item.id, &item, kDPKOutlineNextSibling)) {
        ++seen;
        benchmark::DoNotOptimize(item.title);
        benchmark::DoNotOptimize(outline->GetDestPageNumber(item.id));
        if (item.hasChildren && depth < 256) seen += ContentsBenchWalk(outline, item.id, depth + 1);
    }
    return seen;
}

void BM_PdfKitOutlineWalk(benchmark::State& state) {
    int64_t seen = 0;
    for (auto _ : state) {
        auto engine = ContentsBench().Open(state);
        if (!engine) return;
        IDPKOutline* outline = engine->document()->GetOutline();
        seen = outline ? ContentsBenchWalk(outline, 0, 0) : 0;
        engine->closeBook();
    }
    if (seen != kContentsBenchEntries) state.SkipWithError("the walk did not see every entry");
    state.counters["entries"] = static_cast<double>(seen);
    state.SetItemsProcessed(state.iterations() * seen);
}
BENCHMARK(BM_PdfKitOutlineWalk)->Unit(benchmark::kMillisecond);

int64_t ContentsBenchCount(const std::shared_ptr<plat::Array>& entries) {
    int64_t count = 0;
    if (!entries) return count;
    for (const plat::Value& value : entries->items()) {
        auto entry = value.dict();
        if (!entry) continue;
        count += 1 + ContentsBenchCount(entry->get(kCMKCatalogChildren).array());
    }
    return count;
}

void BM_PdfEngineContents(benchmark::State& state) {
    int64_t entries = 0;
    for (auto _ : state) {
        auto engine = ContentsBench().Open(state);
        if (!engine) return;
        engine->createDocCatalog();
        auto catalog = engine->getDocCatalog();
        auto built = catalog ? catalog->getOutline() : nullptr;
        state.PauseTiming();
        entries = ContentsBenchCount(built);
        state.ResumeTiming();
        engine->closeBook();
    }
    if (entries != kContentsBenchEntries) state.SkipWithError("the contents do not hold every entry");
    state.counters["entries"] = static_cast<double>(entries);
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_PdfEngineContents)->Unit(benchmark::kMillisecond);

}  // namespace
