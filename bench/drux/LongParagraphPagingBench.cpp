// The structure view's background pagination of one paragraph of many
// pieces (four short words and a small drawing, repeated), on a 200 x 240
// page, at 2,000 to 32,000 pieces: a long poem without paragraph marks or a
// converted text, as a reader opens it.
//
// Baseline in the same run: the same pieces split into paragraphs of 200
// pieces, which the view paginates with windows of a few paragraphs. The
// ratio of the two times ("x split") stays flat while paginating one
// paragraph costs what it holds once; it grows with the size when every
// page goes through the paragraph from its beginning.
//
// The second benchmark paginates a paragraph that is one run of text for the
// layout: the four words, each with a space after it, and no drawing, at
// 2,000 to 32,000 pieces, beside the same pieces in paragraphs of 200. Its
// ratio grows with the size when every page reads the rest of the run.
//
// The third turns every page of that paragraph forward through the root's
// RenderPage (1,000 to 4,000 pieces), beside the split pieces: each reflowed
// page lays out the whole paragraph it stands in, so its ratio grows with
// the size.
#include "DruxBenchBook.h"
#include "DruxGen.h"
#include "DruxPageRender.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/structure/XPLStructureView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr double kLongParagraphWidth = 200;
constexpr double kLongParagraphHeight = 240;
// Pieces a cycle: the words 1 to 4 with the drawing 7 after the second, or
// the words alone in one run of text.
constexpr int kLongParagraphCycle = 5;
constexpr int kOneRunCycle = 4;
constexpr int kSplitParagraphPieces = 200;

// The book of `pieces` pieces in paragraphs of `perParagraph` pieces (0:
// all in one); `oneRun`: the words with their spaces, without the drawing.
druxgen::Bytes LongParagraphBook(int pieces, int perParagraph, bool oneRun)
{
    druxgen::PageBlock block;
    block.ID = L"9000";
    druxgen::Element texts{L"Texts", {}, L"", {}};
    const wchar_t* words[] = {L"Alpha", L"Beta", L"Gamma", L"Delta"};
    const wchar_t* spaced[] = {L"Alpha ", L"Beta ", L"Gamma ", L"Delta "};
    for (int unit = 0; unit < 4; ++unit) {
        texts.Children.push_back(druxgen::TextElement(std::to_wstring(101 + unit), L"90", L"12",
                                                      {druxgen::TextRun{L"0", L"3", oneRun ? spaced[unit] : words[unit], L"", {}}}));
        druxgen::BlockItem item;
        item.Object.ID = std::to_wstring(1 + unit);
        item.Object.BaseRef = std::to_wstring(101 + unit);
        item.Object.CTM = L"1 0 0 1 10 " + std::to_wstring(20 + unit * 40);
        block.Items.push_back(item);
    }
    druxgen::BlockItem drawing;
    drawing.Object.ID = L"7";
    drawing.Object.BaseRef = L"500";
    drawing.Object.CTM = L"1 0 0 1 10 250";
    block.Items.push_back(drawing);
    druxgen::Book book = druxbench::OnePageBook(block, texts);
    book.Resources[0].Collections.push_back(druxgen::Element{
        L"Paths", {}, L"",
        {druxgen::Element{L"Path", {{L"ID", L"500"}, {L"Fill", L"true"}}, L"",
                          {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 20 10", {}}}}}});
    book.Documents[0].StructureRoot = L"Structure.xml";
    const std::string open = "<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceObjList>";
    const std::string close = "</ReferenceObjList></Piece></Fragment></Paragraph>";
    std::string structure = "<StructureRoot><Story Name=\"Book\"><Section Name=\"All\">" + open;
    const int order[kLongParagraphCycle] = {1, 2, 7, 3, 4};
    const int words4[kOneRunCycle] = {1, 2, 3, 4};
    for (int i = 0; i < pieces; ++i) {
        if (perParagraph > 0 && i > 0 && i % perParagraph == 0)
            structure += close + open;
        const int object = oneRun ? words4[i % kOneRunCycle] : order[i % kLongParagraphCycle];
        structure += "<ReferenceObj RefIDList=\"[" + std::to_string(object) + "]\"/>";
    }
    structure += close + "</Section></Story></StructureRoot>";
    book.Parts.push_back(druxgen::Part{L"/Doc_1/Structure.xml", druxgen::Bytes(structure.begin(), structure.end())});
    druxgen::Bytes out;
    druxgen::WriteBytes(book, out);
    return out;
}


druxbench::StructuredBenchBook& OpenedLongParagraphBook(int pieces, int perParagraph, bool oneRun)
{
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<druxbench::StructuredBenchBook>> books;
    std::unique_ptr<druxbench::StructuredBenchBook>& book = books[{pieces, perParagraph, oneRun}];
    if (book == nullptr)
        book = std::make_unique<druxbench::StructuredBenchBook>(LongParagraphBook(pieces, perParagraph, oneRun));
    return *book;
}

// The view's whole pagination from paragraphs without pieces; the pages,
// or 0 when the view did not run to its end.
uint32_t LongParagraphPaginate(CXPLStructureRoot& root)
{
    CXPLStructureView* view = root.GetStructureView();
    if (view == nullptr)
        return 0;
    root.Reset();
    view->SetPageSize(kLongParagraphWidth, kLongParagraphHeight);
    if (view->Start() != 0 || view->Wait() != 1)
        return 0;
    return view->GetPageCount();
}

// Every page forward through the root's RenderPage (layout only, the same
// page size); the page count, or 0 when a page fails.
uint32_t LongParagraphRenderPages(CXPLStructureRoot& root)
{
    root.Reset();
    __DK_FLOWRENDEROPTION option;
    option.rcPaint = {0, 0, kLongParagraphWidth, kLongParagraphHeight};
    option.bLayoutOnly = true;
    for (uint32_t pages = 0; pages < 100000; ++pages) {
        __DK_FLOWRENDERRESULT result;
        if (root.RenderPage(&option, &result) != 0 || result.nRowCount == 0)
            return 0;
        if (result.bDocEnd)
            return pages + 1;
        option.posStart = result.posEnd;
    }
    return 0;
}

// One paragraph of the pieces beside the same pieces split, each paged by
// `paginate` in turn.
void LongParagraphBesideSplit(benchmark::State& state, bool oneRun,
                              uint32_t (*paginate)(CXPLStructureRoot&) = LongParagraphPaginate)
{
    using Clock = std::chrono::steady_clock;
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const int pieces = static_cast<int>(state.range(0));
    druxbench::StructuredBenchBook& one = OpenedLongParagraphBook(pieces, 0, oneRun);
    druxbench::StructuredBenchBook& split = OpenedLongParagraphBook(pieces, kSplitParagraphPieces, oneRun);
    if (one.Root == nullptr || split.Root == nullptr) {
        state.SkipWithError("the book's structure did not open");
        return;
    }
    double oneSeconds = 0;
    double splitSeconds = 0;
    uint32_t onePages = 0;
    uint32_t splitPages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        onePages = paginate(*one.Root);
        const auto middle = Clock::now();
        splitPages = paginate(*split.Root);
        const auto end = Clock::now();
        if (onePages == 0 || splitPages == 0) {
            state.SkipWithError("the pages did not run to the end");
            return;
        }
        oneSeconds += std::chrono::duration<double>(middle - start).count();
        splitSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages"] = onePages;
    state.counters["split pages"] = splitPages;
    state.counters["one ms"] = oneSeconds * 1000 / runs;
    state.counters["split ms"] = splitSeconds * 1000 / runs;
    state.counters["x split"] = splitSeconds > 0 ? oneSeconds / splitSeconds : 0;
}

void BM_LongParagraphViewBesideSplit(benchmark::State& state)
{
    LongParagraphBesideSplit(state, false);
}

void BM_OneRunParagraphViewBesideSplit(benchmark::State& state)
{
    LongParagraphBesideSplit(state, true);
}

// A reader turning every page of the one-run paragraph forward through
// RenderPage, beside the same pieces in paragraphs of 200, at 1,000 to 4,000
// pieces: each reflowed page lays out the whole paragraph it stands in, so
// the ratio grows with the size.
void BM_OneRunParagraphRenderPageBesideSplit(benchmark::State& state)
{
    LongParagraphBesideSplit(state, true, LongParagraphRenderPages);
}

// 2,000 to 32,000 pieces, one layout of each book a size.
void LongParagraphSizes(benchmark::internal::Benchmark* bench)
{
    for (int pieces : {2000, 4000, 8000, 16000, 32000})
        bench->Arg(pieces);
    bench->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_LongParagraphViewBesideSplit)->Apply(LongParagraphSizes);
BENCHMARK(BM_OneRunParagraphViewBesideSplit)->Apply(LongParagraphSizes);
BENCHMARK(BM_OneRunParagraphRenderPageBesideSplit)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
