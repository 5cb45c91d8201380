// A generated book of 500 paragraphs in its stored structure (each
// referencing two of 40 sentence-long text units of one fixed page, in
// DejaVu Sans which the book carries), opened through the kit from memory
// and paged forward from the beginning to the end through the structure
// root's RenderPage on a phone page (375 x 667, layout only), as a reader
// turns pages: each page filled through its window of paragraphs.
//
// Baseline in the same run: the same book's pieces, all built first, laid
// out page by page with the flow layout engine's LayoutPage alone, which is
// what paging costs without the window estimate and the fill loop. The
// ratio of the two times ("x layout") shows how many layouts a page takes.
//
// The structure view's background pagination of the same book (Start to
// Wait, on the view's thread, the structure's lock taken for each page)
// beside the same pages stepped through RenderPage in the same run: "x
// render" is the view's time over RenderPage's.
#include "DruxBenchBook.h"
#include "DruxGen.h"
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/structure/XPLStructureView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPagingParagraphs = 500;
constexpr int kPagingUnits = 40;
constexpr double kPagingWidth = 375;
constexpr double kPagingHeight = 667;

const druxgen::Bytes& PagingBenchBook()
{
    static const druxgen::Bytes bytes = [] {
        druxgen::PageBlock block;
        block.ID = L"9000";
        druxgen::Element texts{L"Texts", {}, L"", {}};
        for (int unit = 0; unit < kPagingUnits; ++unit) {
            const std::wstring sentence = L"Sentence " + std::to_wstring(unit) +
                                          L" of the generated book runs on for a while, as sentences in novels do, "
                                          L"before it comes to its quiet end. ";
            texts.Children.push_back(druxgen::TextElement(std::to_wstring(100 + unit), L"90", L"14",
                                                          {druxgen::TextRun{L"0", L"3", sentence, L"", {}}}));
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(1 + unit);
            item.Object.BaseRef = std::to_wstring(100 + unit);
            item.Object.CTM = L"1 0 0 1 5 " + std::to_wstring(5 + unit * 6);
            block.Items.push_back(item);
        }
        druxgen::Book book = druxbench::OnePageBook(block, texts);
        book.Documents[0].StructureRoot = L"Structure.xml";
        std::string structure = "<StructureRoot><Story Name=\"Book\"><Section Name=\"All\">";
        for (int i = 0; i < kPagingParagraphs; ++i) {
            structure += "<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceObjList><ReferenceObj RefIDList=\"[" +
                         std::to_string(1 + i % kPagingUnits) + "]\"/><ReferenceObj RefIDList=\"[" +
                         std::to_string(1 + (i * 7 + 3) % kPagingUnits) +
                         "]\"/></ReferenceObjList></Piece></Fragment></Paragraph>";
        }
        structure += "</Section></Story></StructureRoot>";
        book.Parts.push_back(druxgen::Part{L"/Doc_1/Structure.xml", druxgen::Bytes(structure.begin(), structure.end())});
        druxgen::Bytes out;
        druxgen::WriteBytes(book, out);
        return out;
    }();
    return bytes;
}


// Every page forward through RenderPage; the page count.
int PagingBenchRenderPages(CXPLStructureRoot& root)
{
    root.Reset();
    __DK_FLOWRENDEROPTION option;
    option.rcPaint = {0, 0, kPagingWidth, kPagingHeight};
    option.bLayoutOnly = true;
    int pages = 0;
    for (; pages < 10000; ++pages) {
        __DK_FLOWRENDERRESULT result;
        if (root.RenderPage(&option, &result) != 0 || result.nRowCount == 0)
            break;
        if (result.bDocEnd) {
            ++pages;
            break;
        }
        option.posStart = result.posEnd;
    }
    return pages;
}

// Every page of all the pieces through LayoutPage alone; the page count.
int PagingBenchLayoutPages(CXPLStructureRoot& root, CXPLDocument& document, int64_t& characters)
{
    CEosAutoRWLock guard(root.GetLock(), CEosAutoRWLock::kWrite);
    CXPLPageHolder holder(&document);
    IXPLStructureParser* source = root.GetStructureParser();
    source->PrepareAll(&holder);
    // The cache keeps every paragraph the baseline lays out.
    root.PieceElements = UINT32_MAX / 2;
    std::vector<CXPLDispPiece*> pieces;
    for (uint32_t i = 0; i < source->GetCount(); ++i) {
        IXPLParagraph* paragraph = root.GetParagraph(&holder, i);
        if (paragraph != nullptr && paragraph->GetDispPieces() != nullptr)
            pieces.insert(pieces.end(), paragraph->GetDispPieces()->begin(), paragraph->GetDispPieces()->end());
    }
    CXPLFlowLayoutEngine* engine = root.GetLayoutEngine();
    engine->Width = kPagingWidth;
    engine->Height = kPagingHeight;
    engine->Scale = 1;
    engine->Resolution = 96;
    int pages = 0;
    int32_t start = 0;
    for (bool full = true; full && pages < 10000; ++pages) {
        int32_t laid = 0;
        if (engine->LayoutPage(&holder, &pieces, start, &laid, &full) != 0 || laid <= 0)
            break;
        start += laid;
    }
    engine->ClearLayout();
    root.PieceElements = 0;
    characters = start;
    return pages;
}

void BM_StructurePagesBesideLayoutPage(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    static druxbench::StructuredBenchBook book(PagingBenchBook());
    if (book.Root == nullptr) {
        state.SkipWithError("the book's structure did not open");
        return;
    }
    double renderSeconds = 0;
    double layoutSeconds = 0;
    int rendered = 0;
    int laidOut = 0;
    int64_t characters = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rendered = PagingBenchRenderPages(*book.Root);
        const auto middle = Clock::now();
        laidOut = PagingBenchLayoutPages(*book.Root, *book.Document, characters);
        const auto end = Clock::now();
        renderSeconds += std::chrono::duration<double>(middle - start).count();
        layoutSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages"] = rendered;
    state.counters["layout pages"] = laidOut;
    state.counters["chars"] = double(characters);
    state.counters["render ms"] = renderSeconds * 1000 / runs;
    state.counters["layout ms"] = layoutSeconds * 1000 / runs;
    state.counters["x layout"] = layoutSeconds > 0 ? renderSeconds / layoutSeconds : 0;
}
BENCHMARK(BM_StructurePagesBesideLayoutPage)->Unit(benchmark::kMillisecond);

void BM_StructureViewBesideRenderPage(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    static druxbench::StructuredBenchBook book(PagingBenchBook());
    CXPLStructureView* view = book.Root != nullptr ? book.Root->GetStructureView() : nullptr;
    if (view == nullptr) {
        state.SkipWithError("the book's structure did not open");
        return;
    }
    double renderSeconds = 0;
    double viewSeconds = 0;
    int rendered = 0;
    uint32_t paginated = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rendered = PagingBenchRenderPages(*book.Root);
        const auto middle = Clock::now();
        // Both start from paragraphs without pieces.
        book.Root->Reset();
        view->SetPageSize(kPagingWidth, kPagingHeight);
        if (view->Start() != 0 || view->Wait() != 1) {
            state.SkipWithError("the view did not run to its end");
            return;
        }
        paginated = view->GetPageCount();
        const auto end = Clock::now();
        renderSeconds += std::chrono::duration<double>(middle - start).count();
        viewSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages"] = rendered;
    state.counters["view pages"] = paginated;
    state.counters["render ms"] = renderSeconds * 1000 / runs;
    state.counters["view ms"] = viewSeconds * 1000 / runs;
    state.counters["x render"] = renderSeconds > 0 ? viewSeconds / renderSeconds : 0;
}
BENCHMARK(BM_StructureViewBesideRenderPage)->Unit(benchmark::kMillisecond);

}  // namespace
