// The text of a generated book of 200 pages (40 lines of Helvetica a page,
// the word "needle" once on each): every page's text extracted and searched
// for the word by the kit in this process, beside `mutool draw -F txt`
// extracting every page's text of the same file as its own process, in the
// same iterations; "ratio" above 1 means the kit is faster. The kit's time
// includes opening the book and taking every page (its content read and
// interpreted for text), mutool's its start-up.
#include "PdfGen.h"
#include "PdfGenFile.h"
#include "RunProgram.h"

#include "foundation/EosFile.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/PdfKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr int kTextBenchPages = 200;
constexpr int kTextBenchLines = 40;

// Objects 1 to 3 are the catalog, the page tree and the shared font; page p, counted from 0, takes
// 4 + 2p and its content 5 + 2p, so the last page is object 402 with content 403.
std::string TextBenchBook()
{
    const std::string line = "The quick brown fox jumps over the lazy dog while reading a long book";
    pdfgen::Builder builder("1.4");
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int page = 0; page < kTextBenchPages; ++page) {
        std::string content = "BT /F1 10 Tf 40 760 Td 12 TL";
        for (int i = 0; i < kTextBenchLines; ++i) {
            std::string text = line;
            if (i == page % kTextBenchLines)
                text.replace(text.find("fox"), 3, "needle");
            // The text goes into a PDF literal string unescaped, which holds while the line has no
            // parentheses or backslashes.
            content += " (" + text + ") Tj T*";
        }
        content += " ET";
        const int object = 4 + 2 * page;
        builder.Object(object, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R"
                               " >> >> /Contents " + std::to_string(object + 1) + " 0 R >>");
        builder.Stream(object + 1, "<< >>", content);
        kids += std::to_string(object) + " 0 R ";
    }
    // Written after the loop because Kids is complete only then.
    builder.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kTextBenchPages) + " >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Trailer("/Root 1 0 R");
    builder.XRefTable();
    builder.StartXRef();
    return builder.Bytes();
}

// Every page's text and its search; answers the hits, or -1.
int64_t TextBenchReadBook(const std::string& bytes, size_t* characters)
{
    // Declared before the document, so it is destroyed after it.
    pdfgen::MemoryFile file(bytes);
    CDLDoc document;
    if (!document.OpenFileOpWithPassword(&file, nullptr, 0))
        return -1;
    int64_t hits = 0;
    DPKSearchRequest request;
    request.text = L"needle";
    request.contextLength = 20;
    for (int32_t number = 1; number <= document.GetPageCount(); ++number) {
        IDPKPage* page = document.GetPage(number);
        if (!page)
            return -1;
        const wchar_t* text = nullptr;
        int32_t length = 0;
        // The length is added to the caller's count, which must start at zero; a page that gives
        // no text adds nothing and does not end the pass.
        if (page->GetText(&text, &length, 1, kDPKTextWholePage))
            *characters += static_cast<size_t>(length);
        const DPKSearchResult* results = nullptr;
        int32_t count = 0;
        if (page->Search(&request, &results, &count) == kDPKSearchFound)
            hits += count;
        // The text length and the hit count are taken before the page is given back.
        document.ReleasePage(page, 1);
    }
    return hits;
}

void BM_PageTextRatioToMutool(benchmark::State& state)
{
    wchar_t temp[4096], folder[4096];
    if (EosGetTempDirectory(4096, temp) <= 0 || EosCreatePrivateTempDirectory(4096, folder, temp, L"textbench") <= 0) {
        state.SkipWithError("no folder for the book");
        return;
    }
    const std::string dir = std::filesystem::path(folder).string();
    const std::string pdf = dir + "/book.pdf", txt = dir + "/book.txt";
    const std::string bytes = TextBenchBook();
    std::ofstream(pdf, std::ios::binary) << bytes;
    // Also run once before the loop, so a missing mutool is found before the kit starts and that
    // run stays out of the times.
    auto peer = [&] { return lectrapdf::RunProgram({"mutool", "draw", "-q", "-F", "txt", "-o", txt, pdf}) == 0; };
    const std::string_view bundleUtf8 = LECTRA_RESOURCE_BUNDLE;
    // Widened byte by byte, which keeps the path intact as long as it is ASCII.
    const std::wstring bundle(bundleUtf8.begin(), bundleUtf8.end());
    if (!peer()) {
        state.SkipWithError("mutool is not installed or failed (mupdf-tools)");
    } else if (PdfKitInitialize(bundle.c_str(), nullptr, nullptr) != kPdfKitOK) {
        state.SkipWithError("the PDF kit did not start");
    } else {
        double ours = 0, theirs = 0;
        int64_t hits = 0;
        size_t characters = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            // Reset for each pass, so the counter reports one reading of the book and not the sum
            // of all passes.
            characters = 0;
            hits = TextBenchReadBook(bytes, &characters);
            const auto t1 = std::chrono::steady_clock::now();
            peer();
            const auto t2 = std::chrono::steady_clock::now();
            ours += std::chrono::duration<double>(t1 - t0).count();
            theirs += std::chrono::duration<double>(t2 - t1).count();
        }
        PdfKitTerminate();
        // One hit on each of 200 pages makes 200; the -1 of a failed pass is caught here too.
        if (hits != kTextBenchPages)
            state.SkipWithError("the kit did not find the word once on every page");
        const double n = static_cast<double>(state.iterations());
        // Mean per iteration: 0.3 s over 3 iterations gives 100 ms.
        state.counters["lectra_ms"] = ours / n * 1000;
        state.counters["mutool_ms"] = theirs / n * 1000;
        state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
        state.counters["hits"] = static_cast<double>(hits);
        state.counters["characters"] = static_cast<double>(characters);
    }
    // Every outcome after the folder is made comes through here, and a failed removal does not
    // throw.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK(BM_PageTextRatioToMutool)->Unit(benchmark::kMillisecond)->Iterations(3);
