// Saving DRUX books, each beside a baseline in the same run:
//
// - WriteEveryPart: every part of a 300-page book (each page with a
//   resource part of its own: a colour space, a drawing parameter and a
//   square) written into a new package, as a save under a new path does,
//   beside reading every part of it (the document opened from memory and
//   every page read with its resources). Counters: the milliseconds of
//   each and write / read.
// - ExtensionIncrementalSave: a 20 KB extension part saved into a 200-page
//   book as one more block (the book on disk, opened before the clock
//   starts), beside copying the book's file, and copying it and syncing the
//   copy. Counters: the milliseconds of each and save / copy.
#include "DruxGen.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKDocEditor.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/kit/DruxKit.h"
#include "foundation/EosFile.h"
#include "package/xda/XDAContainer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A private folder for the books and the kit's work files, removed at exit.
const std::wstring& SaveBenchFolder()
{
    static const std::wstring folder = [] {
        wchar_t base[1024] = {};
        wchar_t made[1024] = {};
        if (EosGetTempDirectory(1024, base) <= 0 || EosCreatePrivateTempDirectory(1024, made, base, L"savebench-") <= 0)
            return std::wstring();
        std::atexit([] { EosRemoveDirTree(SaveBenchFolder().c_str()); });
        return std::wstring(made);
    }();
    return folder;
}

bool SaveBenchKit()
{
    static const bool started = !SaveBenchFolder().empty() &&
                                DruxKitInitialize(nullptr, (SaveBenchFolder() + L"/").c_str(), nullptr) == 0;
    return started;
}

// A book of `pages` pages, each with a resource part of its own holding a
// colour space, a drawing parameter and a square it places; binary XML, so
// that the package carries the schema its parts are written with.
druxgen::Book SaveBenchBook(int pages)
{
    druxgen::Book book;
    book.BinaryXML = true;
    druxgen::Document document;
    document.DefaultUnit = L"0.1";
    document.MaxUnitID = std::to_wstring(100 * (pages + 1));
    for (int n = 1; n <= pages; ++n) {
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(1000000 + n), path, {}, {}, {}});
        auto id = [n](int k) { return std::to_wstring(100 * n + k); };
        druxgen::ResourcePart part;
        part.Path = L"Doc_1/Pages/Res/Page_" + std::to_wstring(n) + L".xml";
        part.Collections = {
            {L"ColorSpaces", {}, L"", {{L"ColorSpace", {{L"ID", id(1)}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}},
            {L"DrawParams", {}, L"",
             {{L"DrawParam", {{L"ID", id(2)}}, L"",
               {{L"ColorSpace", {}, id(1), {}}, {L"FillColor", {{L"Value", L"[R #FF #0 #0]"}}, L"", {}}}}}},
            {L"Paths", {}, L"",
             {{L"Path", {{L"ID", id(3)}, {L"Fill", L"true"}}, L"",
               {{L"Start", {}, L"0 0", {}}, {L"Line", {}, L"20 0", {}}, {L"Line", {}, L"20 20", {}},
                {L"Close", {}, L"true", {}}}}}},
        };
        book.Resources.push_back(part);
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        page.HasArea = true;
        page.Area.PhysicalBox = L"0 0 100 200";
        page.Area.ApplicationBox.clear();
        page.Area.ContentBox.clear();
        page.PageRes = {L"Res/Page_" + std::to_wstring(n) + L".xml"};
        druxgen::BlockItem item;
        item.Object.ID = id(4);
        item.Object.BaseRef = id(3);
        item.Object.DrawParam = id(2);
        item.Object.CTM = L"1 0 0 1 10 10";
        druxgen::PageBlock block;
        block.ID = id(5);
        block.Items = {item};
        druxgen::Layer layer;
        layer.Blocks = {block};
        page.Layers = {layer};
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(pages);
    book.Documents = {document};
    return book;
}

struct FileReleaser {
    void operator()(IXEKDRUXFile* file) const { DruxKitReleaseFile(file); }
};
using SaveBenchFile = std::unique_ptr<IXEKDRUXFile, FileReleaser>;

// Reads the book from memory: the document and every page with its
// resources. The seconds, negative on failure.
double SaveBenchRead(const druxgen::Bytes& bytes)
{
    const auto start = Clock::now();
    druxgen::MemoryFileOp callback(bytes, true);
    IXEKDRUXFile* made = nullptr;
    if (DruxKitCreateFile(&made) != 0)
        return -1;
    SaveBenchFile file(made);
    IXEKDoc* face = nullptr;
    if (file->OpenFileOP(&callback, 0) != 0 || file->OpenDoc(&face, 0, nullptr) != 0)
        return -1;
    if (static_cast<CXPLDocument*>(face->QueryInterface(kXEKSelf))->LoadAllPages() != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes every part of the opened book into a new package in the folder and
// commits it. The seconds, negative on failure.
double SaveBenchWrite(const druxgen::Bytes& bytes)
{
    druxgen::MemoryFileOp callback(bytes, true);
    IXEKDRUXFile* made = nullptr;
    if (DruxKitCreateFile(&made) != 0)
        return -1;
    SaveBenchFile file(made);
    IXEKDoc* face = nullptr;
    if (file->OpenFileOP(&callback, 0) != 0 || file->OpenDoc(&face, 0, nullptr) != 0)
        return -1;
    auto* package = static_cast<CXPLDRUXFile*>(file->QueryInterface(kXEKSelf));
    auto* document = static_cast<CXPLDocument*>(face->QueryInterface(kXEKSelf));
    auto* editor = dynamic_cast<CXPLDocumentEditor*>(document->GetEditor());
    auto* entry = dynamic_cast<CXPLMainEntryEditor*>(package->MainEntry->GetEditor());
    if (editor == nullptr || entry == nullptr)
        return -1;
    // The package's own schema encodes the new package's parts too.
    int64_t length = 0;
    const wchar_t* schemaName = L"/__ECSEnv/01/Schema.bsg";
    if (package->Container->ReadEntry(schemaName, nullptr, &length, 0, nullptr) != 0 || length <= 0)
        return -1;
    std::vector<uint8_t> schema(static_cast<size_t>(length));
    if (package->Container->ReadEntry(schemaName, schema.data(), &length, 0, nullptr) != 0)
        return -1;
    // Where the container looks for the schema of the full subset at 1.3.
    const std::filesystem::path schemaFolder = std::filesystem::path(SaveBenchFolder()) / "Resource" / "BinarySchema";
    std::error_code ignored;
    std::filesystem::create_directories(schemaFolder, ignored);
    {
        const std::filesystem::path narrow = schemaFolder / "DRUX_Full_v1.3.bsg";
        std::FILE* out = std::fopen(narrow.c_str(), "wb");
        if (out == nullptr)
            return -1;
        const bool stored = std::fwrite(schema.data(), 1, schema.size(), out) == schema.size();
        std::fclose(out);
        if (!stored)
            return -1;
    }

    const auto start = Clock::now();
    const std::wstring target = SaveBenchFolder() + L"/written.drux";
    const std::wstring resources = SaveBenchFolder() + L"/";
    const __XDA_SETTINGS settings = {SaveBenchFolder().c_str(), resources.c_str(), 3, 0, 1};
    druxns::IEosContainer* container = nullptr;
    if (CreateXDAContainer(1, &settings, &container) != 0 || container == nullptr)
        return -1;
    std::unique_ptr<druxns::IEosContainer> owned(container);
    if (container->Create(target.c_str(), 16, 259, 0, 0) != 0 || entry->Save(container, true, 259, 16) != 0)
        return -1;
    CXPLDocContext* context = document->Context;
    context->SaveTarget = container;
    context->SetRewriteAll(true);
    const int rc = editor->SaveTo(16, 259, false, false, false, nullptr);
    context->SaveTarget = nullptr;
    context->SetRewriteAll(false);
    if (rc != 0 || container->Save(0, 0) != 0)
        return -1;
    owned.reset();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EosRemoveFile(target.c_str());
    return seconds;
}

void WriteEveryPart(benchmark::State& state)
{
    static druxgen::Bytes book;
    if (!SaveBenchKit() || (book.empty() && !druxgen::WriteBytes(SaveBenchBook(300), book).empty())) {
        state.SkipWithError("the book was not written");
        return;
    }
    double read = 0;
    double written = 0;
    for (auto _ : state) {
        const double r = SaveBenchRead(book);
        const double w = SaveBenchWrite(book);
        if (r < 0 || w < 0) {
            state.SkipWithError("the book was not read or written");
            return;
        }
        read += r;
        written += w;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = 1000 * read / n;
    state.counters["write_ms"] = 1000 * written / n;
    state.counters["ratio"] = read > 0 ? written / read : 0;
}

BENCHMARK(WriteEveryPart)->Unit(benchmark::kMillisecond);

void ExtensionIncrementalSave(benchmark::State& state)
{
    static druxgen::Bytes book;
    if (!SaveBenchKit() || (book.empty() && !druxgen::WriteBytes(SaveBenchBook(200), book).empty())) {
        state.SkipWithError("the book was not written");
        return;
    }
    const std::filesystem::path folder(SaveBenchFolder());
    const std::filesystem::path original = folder / "original.drux";
    const std::filesystem::path saved = folder / "saved.drux";
    const std::filesystem::path copied = folder / "copied.drux";
    {
        std::FILE* out = std::fopen(original.c_str(), "wb");
        if (out == nullptr || std::fwrite(book.data(), 1, book.size(), out) != book.size()) {
            state.SkipWithError("the book was not stored");
            if (out != nullptr)
                std::fclose(out);
            return;
        }
        std::fclose(out);
    }
    std::string data(20 * 1024, 'a');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + (i * 7919) % 26);
    double save = 0;
    double copy = 0;
    double synced = 0;
    for (auto _ : state) {
        std::filesystem::copy_file(original, saved, std::filesystem::copy_options::overwrite_existing);
        IXEKDRUXFile* made = nullptr;
        if (DruxKitCreateFile(&made) != 0) {
            state.SkipWithError("no package file");
            return;
        }
        SaveBenchFile file(made);
        IXEKDoc* face = nullptr;
        const std::wstring path = saved.wstring();
        if (file->OpenFile(path.c_str(), 0) != 0 || file->OpenDoc(&face, 0, nullptr) != 0) {
            state.SkipWithError("the book did not open");
            return;
        }
        auto* editor = static_cast<IXEKDocEditor*>(face->QueryInterface(kXEKIIDDocEditor));
        __XEK_EXTPARTINFO info{};
        info.PartID = L"ReadingData";
        info.Name = L"Reading";
        info.Version = L"1.0";
        info.Data.Data = reinterpret_cast<uint8_t*>(data.data());
        info.Data.Length = static_cast<int64_t>(data.size());

        const auto start = Clock::now();
        if (editor == nullptr || editor->SetExtensionPart(&info) != 0 || editor->SaveWithFlags(1, 0, nullptr) != 0) {
            state.SkipWithError("the extension part was not saved");
            return;
        }
        const auto between = Clock::now();
        std::filesystem::copy_file(original, copied, std::filesystem::copy_options::overwrite_existing);
        const auto copiedAt = Clock::now();
        // The save makes its block durable; the second baseline syncs the
        // copy too.
        const int fd = open(copied.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
        const auto end = Clock::now();
        save += std::chrono::duration<double>(between - start).count();
        copy += std::chrono::duration<double>(copiedAt - between).count();
        synced += std::chrono::duration<double>(end - between).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = 1000 * save / n;
    state.counters["copy_ms"] = 1000 * copy / n;
    state.counters["copy_sync_ms"] = 1000 * synced / n;
    state.counters["ratio"] = copy > 0 ? save / copy : 0;
    state.counters["ratio_synced"] = synced > 0 ? save / synced : 0;
}

BENCHMARK(ExtensionIncrementalSave)->Unit(benchmark::kMillisecond);

}  // namespace
