// The web page's book list: every catalogue row read through the catalogue's
// worker and turned into the list call's text (BuildCall8), beside a bare
// sqlite3 SELECT of the same 5,000 rows into strings, in one run. The list
// benchmark's "x bare" counter is its time per list over the bare SELECT's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Threads.h"
#include "shared/BridgeCommandNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/PlatformServices.h"
#include "tk/ServiceLocator.h"

namespace {

// The filling loop, the bare SELECT's reserve and the list's row check share this count, so
// changing it keeps them in step.
constexpr int kListBenchRows = 5000;

// Cover values as the platform's file service would give them.
class ListBenchFiles : public app::FileService {
public:
    std::string FullPath(const std::string& relative, int32_t) override { return relative; }
    std::string RelativePath(const std::string& path, int32_t) override { return path; }
    bool FileExists(const std::string&) override { return true; }
    void DeleteFile(const std::string&) override {}
    std::string SaveImage(std::shared_ptr<plat::Image>) override { return std::string(); }
    // A stored cover-7.png resolves to /covers/cover-7.png; passed through ConvertForPage, that
    // becomes lectra-app:/covers/cover-7.png. No disk is touched.
    std::string ResolvePath(const std::string& location) override { return "/covers/" + location; }
    std::string ConvertForPage(const std::string& path) override { return "lectra-app:" + path; }
    std::string ConvertLocationForPage(const std::string& location) override { return "lectra-app:" + location; }
    void PrepareFolder(const std::string&) override {}
    plat::Task<void> QueryValueAsync() override { co_return; }
    plat::Task<double> QueryNumberAsync() override { co_return 0.0; }
    int64_t FileSize(const std::string&) override { return 0; }
    std::string ReadAllText(const std::string&) override { return std::string(); }
};

// One catalogue of kListBenchRows books for the whole run.
struct ListBenchCatalogue {
    plat::fs::TempFolder folder{"lectra-bench"};
    std::shared_ptr<app::CatalogueDatabase> db;
    std::string path;

    ListBenchCatalogue() {
        plat::MainLoop::main().reset(nullptr);  // this thread is main, on the real clock
        plat::Env::current().queueMode = plat::QueueMode::Threaded;
        path = plat::fs::join(folder.path(), "Catalogue.sqlite");
        // Opened before the raw connection, because the INSERT below needs the FileInfo table and
        // nothing in this constructor creates it.
        db = std::make_shared<app::CatalogueDatabase>(path);
        plat::tk::ServiceLocator::registerService<app::FileService>(std::make_shared<ListBenchFiles>());
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        // One transaction around all the rows; without it SQLite would commit each INSERT on its
        // own, and the setup would be far slower.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO FileInfo (FilePath, State, StorageKind, AddedTime, InfoText1, InfoText2, "
                           "InfoText3, InfoTime, InfoNumber1, InfoNumber2, CoverPath, BookName) VALUES "
                           "(?1, 2, 0, '2026-01-01T00:00:00.000Z', ?2, 'Publisher', NULL, "
                           "'2020-05-17T08:30:00.000Z', 300, 0, ?3, ?4)",
                           -1, &insert, nullptr);
        for (int i = 0; i < kListBenchRows; ++i) {
            // Row 100 is named Book number 100 "quoted", with the author Author 3 (100 % 97) and
            // the cover cover-100.png. The row number keeps file paths and covers distinct, while
            // authors repeat every 97 rows.
            std::string name = "Book number " + std::to_string(i) + " \"quoted\"";
            std::string file = "Shelf/" + name + ".epub";
            std::string author = "Author " + std::to_string(i % 97);
            std::string cover = "cover-" + std::to_string(i) + ".png";
            // SQLITE_TRANSIENT has SQLite copy the text during the bind, so the statement does not
            // depend on strings that die with this pass of the loop.
            sqlite3_bind_text(insert, 1, file.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, author.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, cover.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A stepped statement must be reset before it can be bound again. The reset keeps the
            // old bindings, and the next pass replaces all four.
            sqlite3_reset(insert);
        }
        // Finalized before the close below, since sqlite3_close refuses a connection that still
        // has statements.
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
};

ListBenchCatalogue& ListBenchShared() {
    // Built on the first call, by whichever benchmark runs first, and never deleted, so no
    // destructor of it runs at exit.
    static auto* catalogue = new ListBenchCatalogue();
    return *catalogue;
}

// Carries the baseline from the bare benchmark to the list benchmark; it stays 0 when the bare one
// has not run.
double g_bareSecondsPerList = 0;

double ListBenchNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Baseline: the rows' thirteen columns read with sqlite3 into strings.
void BM_BareSelectOfTheRows(benchmark::State& state) {
    // Fetched before the loop, so that filling the catalogue is not counted in the time per list.
    ListBenchCatalogue& c = ListBenchShared();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(c.path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    double spent = 0;
    for (auto _ : state) {
        double start = ListBenchNow();
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT FileID, FilePath, State, StorageKind, AddedTime, InfoText1, InfoText2, InfoText3, "
                           "InfoTime, InfoNumber1, InfoNumber2, CoverPath, BookName FROM FileInfo",
                           -1, &select, nullptr);
        std::vector<std::string> texts;
        // Eight text columns for each of 5,000 rows make 40,000 strings; reserving them keeps
        // regrowth of the vector out of the baseline.
        texts.reserve(kListBenchRows * 8);
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Zero-based places in the SELECT above: 1 is FilePath, 12 is BookName. The columns
            // left out hold numbers, and of those FileID is read below.
            for (int column : {1, 4, 5, 6, 7, 8, 11, 12}) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
                // The text pointer lasts only until the next step, so it is copied here. A NULL
                // column, as InfoText3 is in every row, gives a null pointer and is stored as an
                // empty string.
                texts.emplace_back(text ? text : "");
            }
            benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(texts.data());
        spent += ListBenchNow() - start;
    }
    sqlite3_close(raw);
    // The mean over this run's iterations. The library may call the function several times while
    // it settles the iteration count, and the last call's value remains.
    g_bareSecondsPerList = spent / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kListBenchRows);
}
BENCHMARK(BM_BareSelectOfTheRows)->Unit(benchmark::kMillisecond);

// The catalogue's list and the page's list call built from it.
void BM_CatalogueListAnswer(benchmark::State& state) {
    ListBenchCatalogue& c = ListBenchShared();
    size_t length = 0;
    double spent = 0;
    for (auto _ : state) {
        double start = ListBenchNow();
        auto task = c.db->GetAllFilesAsync();
        // Runs this thread's loop until the worker's answer is ready, for at most 60 seconds.
        plat::MainLoop::main().runUntil([&] { return task.isReady(); }, plat::Seconds(60));
        const std::vector<app::FileInfo>& files = task.result();
        // A short list would take less time and make the ratio look better than it is, so the run
        // is given up before any counter is set.
        if (files.size() != static_cast<size_t>(kListBenchRows)) {
            state.SkipWithError("the catalogue did not list every row");
            return;
        }
        // Built inside the timed span, so the ratio covers both reading the rows and writing the
        // page's text.
        std::string text = app::BridgeCommandNames::BuildCall8(files).text();
        length = text.size();
        benchmark::DoNotOptimize(text.data());
        spent += ListBenchNow() - start;
    }
    state.SetItemsProcessed(state.iterations() * kListBenchRows);
    state.counters["bytes"] = static_cast<double>(length);
    // Ten lists in 0.2 seconds are 0.02 each; over a bare 0.005 that gives 4. The check leaves the
    // counter out when there is no baseline to divide by.
    if (g_bareSecondsPerList > 0) state.counters["x bare"] = spent / state.iterations() / g_bareSecondsPerList;
}
// Registered after the bare SELECT, which therefore runs first in the default order and has its
// baseline ready.
BENCHMARK(BM_CatalogueListAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
