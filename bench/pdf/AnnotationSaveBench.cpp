// Saving one changed annotation into a 100 MB book: the document written
// beside the book and renamed over it (the book's bytes copied, the update
// appended, synced), timed in the same iterations as `cp` of the same book
// and as `cp` followed by `sync -d` of the copy (the save syncs its data,
// cp alone does not); "ratio" and "ratio_to_synced_cp" are the save's time
// over each (1 would be a save as fast as the copy).
#include "PdfGen.h"
#include "RunProgram.h"

#include "foundation/EosFile.h"
#include "pdf/annotations/DLAnnotList.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/PdfKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr size_t kSaveBenchBookBytes = size_t(100) << 20;

// A page with one square annotation and a 100 MB image stream that no page
// draws, standing for the book's pictures.
std::string SaveBenchBook()
{
    pdfgen::Builder builder("1.7");
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
    builder.Object(4, "<< /Type /Annot /Subtype /Square /Rect [10 10 100 100] >>");
    std::string data(kSaveBenchBookBytes, '\0');
    uint32_t seed = 7;
    for (char& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    builder.Stream(5, "<< /Type /XObject /Subtype /Image /Width 10240 /Height 10240 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8 >>",
                   data);
    builder.Trailer("/Root 1 0 R");
    builder.XRefTable();
    builder.StartXRef();
    return builder.Bytes();
}

class SaveBenchFolder {
public:
    SaveBenchFolder()
    {
        wchar_t temp[4096], folder[4096];
        if (EosGetTempDirectory(4096, temp) <= 0 ||
            EosCreatePrivateTempDirectory(4096, folder, temp, L"savebench") <= 0)
            return;
        m_folder = std::filesystem::path(folder).string();
        std::ofstream(Book(), std::ios::binary) << SaveBenchBook();
    }
    ~SaveBenchFolder()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    bool Ok() const { return !m_folder.empty(); }
    std::string Book() const { return m_folder + "/book.pdf"; }
    std::string Copy() const { return m_folder + "/copy.pdf"; }

private:
    std::string m_folder;
};

void BM_SaveOneAnnotationRatioToCp(benchmark::State& state)
{
    SaveBenchFolder folder;
    if (!folder.Ok() || PdfKitInitialize(nullptr, nullptr, nullptr) != kPdfKitOK) {
        state.SkipWithError("no book");
        return;
    }
    const std::wstring path = std::filesystem::path(folder.Book()).wstring();
    CDLDoc doc;
    if (doc.Open(path.c_str(), nullptr, 0) != 1) {
        state.SkipWithError("the book does not open");
        PdfKitTerminate();
        return;
    }
    CDLAnnotation* square = doc.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAnnotation(0);
    double save = 0, copy = 0, synced = 0;
    int32_t flags = 0;
    for (auto _ : state) {
        square->SetFlags(++flags);
        square->MarkModified();
        const auto t0 = std::chrono::steady_clock::now();
        if (doc.Save(1) != 1)
            state.SkipWithError("the save failed");
        const auto t1 = std::chrono::steady_clock::now();
        if (lectrapdf::RunProgram({"cp", folder.Book(), folder.Copy()}) != 0)
            state.SkipWithError("cp failed");
        const auto t2 = std::chrono::steady_clock::now();
        if (lectrapdf::RunProgram({"cp", folder.Book(), folder.Copy()}) != 0 ||
            lectrapdf::RunProgram({"sync", "-d", folder.Copy()}) != 0)
            state.SkipWithError("cp or sync failed");
        const auto t3 = std::chrono::steady_clock::now();
        save += std::chrono::duration<double>(t1 - t0).count();
        copy += std::chrono::duration<double>(t2 - t1).count();
        synced += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = save / n * 1000;
    state.counters["cp_ms"] = copy / n * 1000;
    state.counters["cp_sync_ms"] = synced / n * 1000;
    state.counters["ratio"] = copy > 0 ? save / copy : 0;
    state.counters["ratio_to_synced_cp"] = synced > 0 ? save / synced : 0;
    PdfKitTerminate();
}

}  // namespace

BENCHMARK(BM_SaveOneAnnotationRatioToCp)->Unit(benchmark::kMillisecond)->Iterations(5);
