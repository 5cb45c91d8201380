// A generated page of 5,000 text codes (250 lines of 20 words, each word a
// run of its own, set in DejaVu Sans which the book carries), opened
// through the kit from memory: the page's text in reading order
// (GetText), a search with excerpts (Search) and a reading-order selection
// over the whole page through its distiller (SelectText), each in ms per
// call on the page once drawn.
//
// Baseline in the same run: the runs' texts joined in drawing order and
// searched with std::wstring::find, which is what is left when reading
// order, joins, rectangles and excerpts are taken away.
#include "DruxBenchBook.h"
#include "DruxGen.h"
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageDistiller.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCodeIterator.h"
#include "foundation/EosFile.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kPageTextLines = 250;
constexpr int kPageTextWords = 20;

// One text unit per line, placed 1.1 units below the last, each word a run.
const druxgen::Bytes& PageTextBenchBook()
{
    static const druxgen::Bytes bytes = [] {
        druxgen::PageBlock block;
        block.ID = L"9000";
        druxgen::Element texts{L"Texts", {}, L"", {}};
        for (int line = 0; line < kPageTextLines; ++line) {
            std::vector<druxgen::TextRun> runs;
            for (int word = 0; word < kPageTextWords; ++word) {
                const std::wstring text = L"w" + std::to_wstring(line) + L"x" + std::to_wstring(word) +
                                          (word == kPageTextWords - 1 && line % 7 == 0 ? L"-" : L"");
                runs.push_back(druxgen::TextRun{std::to_wstring(word * 9.5), L"1", text, L"", {}});
            }
            texts.Children.push_back(druxgen::TextElement(std::to_wstring(100 + line), L"90", L"3", runs));
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(2000 + line);
            item.Object.BaseRef = std::to_wstring(100 + line);
            item.Object.CTM = L"1 0 0 1 5 " + std::to_wstring(5 + line * 1.1);
            block.Items.push_back(item);
        }
        druxgen::Book book = druxbench::OnePageBook(block, texts);
        druxgen::Bytes out;
        druxgen::WriteBytes(book, out);
        return out;
    }();
    return bytes;
}

// The book opened from memory with its page fetched and drawn once.
class PageTextBenchPage {
public:
    PageTextBenchPage() : m_callback(PageTextBenchBook(), true)
    {
        if (DruxKitCreateFile(&m_file) != 0 || m_file == nullptr || m_file->OpenFileOP(&m_callback, 0) != 0 ||
            m_file->OpenDoc(&m_document, 0, nullptr) != 0 || m_document == nullptr)
            return;
        Page = m_document->LoadPage(1u);
        if (Page != nullptr)
            Page->GetContent();
    }
    ~PageTextBenchPage()
    {
        if (Page != nullptr)
            m_document->ReleasePage(Page);
        DruxKitReleaseFile(m_file);
    }
    PageTextBenchPage(const PageTextBenchPage&) = delete;
    PageTextBenchPage& operator=(const PageTextBenchPage&) = delete;

    CXPLPage* Page = nullptr;

private:
    druxgen::MemoryFileOp m_callback;
    IXEKDRUXFile* m_file = nullptr;
    IXEKDoc* m_document = nullptr;
};

PageTextBenchPage* PageTextBenchOpened(benchmark::State& state)
{
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return nullptr;
    }
    static PageTextBenchPage page;
    if (page.Page == nullptr)
        state.SkipWithError("the page did not open");
    return page.Page != nullptr ? &page : nullptr;
}

void PageGetText(benchmark::State& state)
{
    PageTextBenchPage* opened = PageTextBenchOpened(state);
    if (opened == nullptr)
        return;
    for (auto _ : state) {
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        opened->Page->GetText(&text, &length, state.range(0) != 0, 1);
        benchmark::DoNotOptimize(text);
    }
}

void PageSearch(benchmark::State& state)
{
    PageTextBenchPage* opened = PageTextBenchOpened(state);
    if (opened == nullptr)
        return;
    __XEK_SEARCHQUERY query;
    query.Text = L"x1";  // in every twentieth word and then some
    query.Context = 10;
    for (auto _ : state) {
        __XEK_SEARCHRESULT* results = nullptr;
        uint64_t count = 0;
        opened->Page->Search(&query, &results, &count);
        benchmark::DoNotOptimize(results);
        state.counters["matches"] = double(count);
    }
}

void PageSelectText(benchmark::State& state)
{
    PageTextBenchPage* opened = PageTextBenchOpened(state);
    if (opened == nullptr)
        return;
    auto* distiller = static_cast<IXEKPageDistiller*>(opened->Page->QueryInterface(kXEKIIDPageDistiller));
    for (auto _ : state) {
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        const __DK_BOX* rects = nullptr;
        uint32_t count = 0;
        distiller->SelectText(1, &text, &length, &rects, &count, true, true, 6, 6, 190, 5 + kPageTextLines * 1.1,
                              true);
        benchmark::DoNotOptimize(text);
    }
}

// The baseline: the runs joined in drawing order and searched plainly.
void PlainJoinAndFind(benchmark::State& state)
{
    PageTextBenchPage* opened = PageTextBenchOpened(state);
    if (opened == nullptr)
        return;
    for (auto _ : state) {
        std::wstring text;
        CXPLTextCodeIterator codes(opened->Page->GetContent(), true);
        while (codes.Next() != 0) {
            XPL_TEXTCODE* code = nullptr;
            codes.GetCurrent(nullptr, nullptr, nullptr, &code);
            text.append(code->Text.GetBuffer(), code->Text.GetLength());
            text += L' ';
        }
        size_t found = 0;
        for (size_t at = text.find(L"x1"); at != std::wstring::npos; at = text.find(L"x1", at + 1))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(PageGetText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PageSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(PageSelectText)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainJoinAndFind)->Unit(benchmark::kMillisecond);
