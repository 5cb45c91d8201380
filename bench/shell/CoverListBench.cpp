// The library page's list call over books with 1080 x 1920 covers, the
// cover values made by the local file service, beside the same call whose
// file service decodes every cover and redraws it 200 wide each time (what
// the list did before covers kept their small pictures), in one run:
//   BM_CoverListBesideDecoding/<books>  each iteration times, in turn:
//     the first list after the small pictures were removed, which makes
//       them again (counter "first ms");
//     the list with the small pictures kept (the timed figure, ms);
//     the list decoding every cover (counter "decoding ms").
//   Counter "x decoding": the kept list's time as a multiple of the
//   decoding one's. The three lists must give the same call, or the run
//   ends with an error.
// The covers are pictures of a page (a title block, lines of "text"),
// different for each book, written as PNGs under Library/Caches/Covers of a
// private home. Each list includes its text as the page is sent it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Geometry.h"
#include "shared/BridgeCommandNames.h"
#include "shared/CatalogueRecords.h"
#include "shared/PlatformServices.h"
#include "shell/CoverImages.h"
#include "shell/LocalFileService.h"
#include "tk/ServiceLocator.h"
#include "ui/Draw.h"

namespace {

using CoverListClock = std::chrono::steady_clock;

double CoverListSince(CoverListClock::time_point start) {
    return std::chrono::duration<double>(CoverListClock::now() - start).count();
}

// The file service as it was: every cover value decoded and redrawn.
class DecodingCoverFiles : public app::shell::LocalFileService {
public:
    std::string ConvertForPage(const std::string& path) override {
        if (!MayRead(path)) return std::string();
        auto image = plat::Image::fromFile(path);
        auto small = image ? app::shell::ScaledToWidth(*image, kSmallImageWidth) : nullptr;
        return small ? plat::codec::base64Encode(small->encodePng()) : std::string();
    }
};

// A page-like cover for book `index`: white, a coloured title block and
// lines of dark bars whose lengths vary with the book.
std::shared_ptr<const plat::Image> CoverListPicture(int index) {
    const double w = app::shell::kCoverWidth, h = app::shell::kCoverHeight;
    plat::ImageContext context(plat::Size{w, h}, true, 1);
    auto& gc = context.gc();
    gc.setRGBFillColor(1, 1, 1, 1);
    gc.fillRect(plat::Rect{0, 0, w, h});
    gc.setRGBFillColor(0.2 + (index % 7) * 0.1, 0.3, 0.6 - (index % 5) * 0.1, 1);
    gc.fillRect(plat::Rect{90, 160, w - 180, 320});
    gc.setRGBFillColor(0.1, 0.1, 0.1, 1);
    std::vector<plat::Rect> lines;
    for (int line = 0; line < 40; ++line) {
        const double length = 400 + ((index * 37 + line * 53) % 500);
        lines.push_back(plat::Rect{90, 600 + line * 32.0, length, 14});
    }
    gc.fillRects(lines);
    return context.image();
}

struct CoverListWorld {
    plat::fs::TempFolder home{"lectra-cover-list-bench-"};
    std::shared_ptr<app::shell::LocalFileService> kept = std::make_shared<app::shell::LocalFileService>();
    std::shared_ptr<DecodingCoverFiles> decoding = std::make_shared<DecodingCoverFiles>();
    std::vector<app::FileInfo> rows;
    bool ready = false;

    explicit CoverListWorld(int books) {
        auto sandbox = plat::Sandbox::open(home.path() + "/data");
        if (!sandbox) return;
        plat::Env::current().home = sandbox->root();
        const std::string covers = plat::fs::join(sandbox->caches(), app::shell::LocalFileService::CoverFolderName);
        if (!plat::fs::createDirectories(covers)) return;
        for (int i = 0; i < books; ++i) {
            const std::string name = "cover-" + std::to_string(i) + ".png";
            if (!CoverListPicture(i)->writePng(plat::fs::join(covers, name))) return;
            app::FileInfo row;
            row.BookName = "book-" + std::to_string(i);
            row.InfoText1 = "Title " + std::to_string(i);
            row.CoverPath = std::string(app::shell::LocalFileService::CoverFolderName) + "/" + name;
            row.State = app::kFilePresent;
            rows.push_back(std::move(row));
        }
        ready = true;
    }

    void RemoveKeptPictures() const {
        plat::fs::removeTree(
            plat::fs::join(plat::Sandbox::current().caches(), app::shell::LocalFileService::SmallCoverFolderName));
    }

    // The list call with `files` as the platform's file service, and its
    // text as the page is sent it.
    app::ScriptCall List(const std::shared_ptr<app::FileService>& files) const {
        plat::tk::ServiceLocator::registerService<app::FileService>(files);
        app::ScriptCall call = app::BridgeCommandNames::BuildCall8(rows);
        benchmark::DoNotOptimize(call.text().size());
        return call;
    }
};

void BM_CoverListBesideDecoding(benchmark::State& state) {
    CoverListWorld world(static_cast<int>(state.range(0)));
    if (!world.ready) return state.SkipWithError("the covers could not be written");
    double firstSeconds = 0, keptSeconds = 0, decodingSeconds = 0;
    for (auto _ : state) {
        world.RemoveKeptPictures();
        auto start = CoverListClock::now();
        const app::ScriptCall first = world.List(world.kept);
        firstSeconds += CoverListSince(start);

        start = CoverListClock::now();
        const app::ScriptCall kept = world.List(world.kept);
        const double keptTime = CoverListSince(start);
        keptSeconds += keptTime;
        state.SetIterationTime(keptTime);

        start = CoverListClock::now();
        const app::ScriptCall decoded = world.List(world.decoding);
        decodingSeconds += CoverListSince(start);
        if (!(first == decoded) || !(kept == decoded)) return state.SkipWithError("the lists differ");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first ms"] = firstSeconds * 1000 / n;
    state.counters["decoding ms"] = decodingSeconds * 1000 / n;
    state.counters["x decoding"] = decodingSeconds > 0 ? keptSeconds / decodingSeconds : 0;
}

}  // namespace

BENCHMARK(BM_CoverListBesideDecoding)->Arg(300)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
