// Opens PDF files of 100,000 objects that pdfgen writes at start-up, in
// memory, and loads every object: with a classic cross-reference table, with
// a cross-reference stream, with the objects packed into object streams,
// and with a broken startxref that makes the parser rebuild the table by
// scanning the file, and that scan over objects packed close together
// without endobj (as a damaged or hostile file writes them), whose bytes
// per second should stay near the plain scan's. Rates are objects loaded
// and file bytes per second of the whole open-and-load.
#include "PdfGen.h"
#include "PdfGenFile.h"

#include "pdf/parser/PDFParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32_t kObjects = 100000;

enum FileKind { kTable, kStream, kObjectStreams, kRepair, kPackedRepair };

std::string MakeFile(FileKind kind)
{
    if (kind == kPackedRepair) {
        std::string bytes = "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n";
        for (int32_t n = 3; n <= kObjects; ++n)
            bytes += std::to_string(n) + " 0 obj " + std::to_string(n) + "\n";
        return bytes + "trailer << /Root 1 0 R >>\n";
    }
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    for (int32_t n = 3; n <= kObjects; ++n) {
        const std::string body = "<< /Type /Thing /Index " + std::to_string(n) + " /Previous " +
                                 std::to_string(n - 1) + " 0 R /Name (object " + std::to_string(n) +
                                 ") /Box [0 0 612.5 792] >>";
        if (kind == kObjectStreams) {
            file.Compressed(n, body);
            if (n % 100 == 0)
                file.ObjectStream(kObjects + n / 100);
        } else if (n % 100 == 0) {
            file.Stream(n, "<< /Filter /FlateDecode >>", pdfgen::Deflate("BT /F1 12 Tf (" + body + ") Tj ET"));
        } else {
            file.Object(n, body);
        }
    }
    file.Trailer("/Root 1 0 R");
    if (kind == kTable || kind == kRepair)
        file.XRefTable();
    else
        file.XRefStream(kObjects + 2000);
    if (kind == kRepair)
        file.StartXRef(12345);
    else
        file.StartXRef();
    return file.Bytes();
}

void OpenAndLoad(benchmark::State& state, FileKind kind)
{
    const std::string bytes = MakeFile(kind);
    int64_t loaded = 0;
    for (auto _ : state) {
        pdfgen::MemoryDocument document(bytes);
        CPDFParser* parser = document.Parser();
        if (!parser || !parser->IsValid() || parser->WasRepaired() != (kind == kRepair || kind == kPackedRepair)) {
            state.SkipWithError("the file did not open as expected");
            return;
        }
        int64_t count = 0;
        for (int32_t n = 1; n <= kObjects; ++n)
            count += parser->GetObject(n, 0).HasValue() ? 1 : 0;
        if (count != kObjects) {
            state.SkipWithError("an object did not load");
            return;
        }
        loaded += count;
    }
    state.SetItemsProcessed(loaded);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

}  // namespace

BENCHMARK_CAPTURE(OpenAndLoad, ClassicTable, kTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndLoad, CrossReferenceStream, kStream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndLoad, ObjectStreams, kObjectStreams)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndLoad, RepairScan, kRepair)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndLoad, RepairScanPackedObjects, kPackedRepair)->Unit(benchmark::kMillisecond);
