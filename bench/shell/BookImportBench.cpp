// Importing a book into the library, per book kind, beside the plain
// baseline of the document facade's own cover in the same run:
//   BM_ImportBesideFacadeCover/<kind>  each iteration times both, in turn:
//     the import: the document service opens the book, reads its title,
//       author, publisher and number, writes its 1080 x 1920 cover as a PNG
//       under Library/Caches/Covers and closes it (the timed figure, ms);
//     the baseline: a document facade of its own opens the book, gives its
//       cover at 1080 x 1920 (the stored one, else page 1 drawn) and closes
//       it (counter "facade ms").
//   Counter "x facade": the import's time as a multiple of the baseline's.
// Kinds: 0 DRUX (the SDK tests' letter book of three pages), 1 PDF (the main
// job's three-page sample), 2 plain text (the main job's sample), 3 EPUB
// (the engine fixture of ten chapters). A headless tablet at scale 2; the
// SDK started once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "orvelkit/OrvelKit.h"
#include "orvelkit/OrvelKitDoc.h"
#include "EngineKits.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "shell/BookDocumentService.h"
#include "shell/BookType.h"
#include "shell/CoverImages.h"
#include "ui/Draw.h"

#include "../support/SdkBenchBooks.h"

namespace {

using ImportBenchClock = std::chrono::steady_clock;

// The process's world: the SDK started over the bundle in a private home,
// and the four books.
struct ImportBenchWorld {
    plat::fs::TempFolder home{"lectra-import-bench-home-"};
    SdkBenchBooks books;
    std::optional<lectraengine::EngineKits> kits;
    bool ready = false;

    ImportBenchWorld() {
        plat::Env& env = plat::Env::current();
        env.resources = LECTRA_BUILD_RESOURCES;
        env.profile = plat::DeviceProfile::tablet();
        auto sandbox = plat::Sandbox::open(home.path() + "/data");
        if (!sandbox) return;
        env.home = sandbox->root();
        if (!OrvelKit::initialize()) return;
        kits.emplace();
        if (!kits->started()) return;
        ready = books.Make(sandbox->documents(), LECTRA_READ_SAMPLES, LECTRA_BENCH_TEST_DATA);
    }
};

ImportBenchWorld& ImportBenchTheWorld() {
    static ImportBenchWorld world;
    return world;
}

double ImportBenchSince(ImportBenchClock::time_point start) {
    return std::chrono::duration<double>(ImportBenchClock::now() - start).count();
}

void BM_ImportBesideFacadeCover(benchmark::State& state) {
    auto& world = ImportBenchTheWorld();
    if (!world.ready) return state.SkipWithError("the SDK or the books are not ready");
    const std::string& book = world.books.paths[state.range(0)];
    app::shell::BookDocumentService service;
    auto facade = OrvelKitDoc::create();
    const plat::Size size{app::shell::kCoverWidth, app::shell::kCoverHeight};
    const plat::Str path = plat::str::fromUtf8(book);
    const int32_t type = app::shell::BookTypeFromExtension(book);
    double importSeconds = 0, facadeSeconds = 0;
    for (auto _ : state) {
        auto start = ImportBenchClock::now();
        if (!service.Open(book, plat::Secret())) return state.SkipWithError("the service does not open the book");
        benchmark::DoNotOptimize(service.Title());
        benchmark::DoNotOptimize(service.Author());
        benchmark::DoNotOptimize(service.Publisher());
        benchmark::DoNotOptimize(service.Number());
        const std::string cover = service.SaveCover();
        service.Close();
        const double imported = ImportBenchSince(start);
        if (cover.empty()) return state.SkipWithError("no cover written");
        importSeconds += imported;
        state.SetIterationTime(imported);

        start = ImportBenchClock::now();
        if (facade->openWithType(path, type) != OrvelKitDoc::kOpened)
            return state.SkipWithError("the facade does not open the book");
        auto image = facade->getCoverWithSize(false, size);
        if (!image) image = facade->getCoverWithSize(true, size);
        facade->close();
        facadeSeconds += ImportBenchSince(start);
        if (!image) return state.SkipWithError("the facade gives no cover");
    }
    OrvelKitDoc::destroy(facade);
    const double n = static_cast<double>(state.iterations());
    state.counters["facade ms"] = facadeSeconds * 1000 / n;
    state.counters["x facade"] = facadeSeconds > 0 ? importSeconds / facadeSeconds : 0;
}

}  // namespace

BENCHMARK(BM_ImportBesideFacadeCover)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
