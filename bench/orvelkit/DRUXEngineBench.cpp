// The SDK's start-up and its first road from a DRUX file to a page image,
// beside the kit alone as lectra-render drives it, in one run:
//   BM_SdkStartUp             OrvelKit::initialize then destroy: the three
//                             kits started over the resource bundle and
//                             every installed font registered;
//   BM_DRUXPage1BesideKit     each iteration opens the letter book and draws
//                             its page 1 at 640 pixels wide twice: through
//                             the SDK's DRUX engine (open, fit, shared
//                             bitmap, copy out, close) and through the kit
//                             as lectra-render does (open, render into a
//                             white bitmap, close); the counters give both
//                             times and the engine's as a multiple of the
//                             kit's ("x kit");
//   BM_DRUXReflowBesideFixed  the reflow book of the SDK's tests (three A4
//                             pages of text with a stored structure) opened
//                             once on a 375 x 667 phone at scale 2; each
//                             iteration draws its reflowed pages from the
//                             first to the last, stepping with next, and
//                             its three fixed pages fitted to the width;
//                             the counters give pages a second of both and
//                             the reflowed page's time as a multiple of the
//                             fixed page's ("x fixed").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "DRUXLetterBook.h"
#include "DRUXReflowBook.h"
#include "orvelkit/OrvelKit.h"
#include "DruxPageRender.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

namespace {

// The bundle and a private home for the SDK.
class DRUXBenchSetting {
public:
    DRUXBenchSetting() : home_("lectra-drux-bench-") {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        plat::Env::current().home = home_.path();
        plat::Env::current().profile.scale = 2;
        plat::Env::current().profile.screen = plat::Size{320, 480};
    }
    const std::string& home() const { return home_.path(); }

private:
    plat::fs::TempFolder home_;
};

std::wstring DRUXBenchWide(const std::string& utf8) {
    std::u32string text = plat::str::toUtf32(plat::str::fromUtf8(utf8));
    return std::wstring(text.begin(), text.end());
}

void BM_SdkStartUp(benchmark::State& state) {
    DRUXBenchSetting setting;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvelKit::initialize());
        OrvelKit::destroy();
    }
}
BENCHMARK(BM_SdkStartUp)->Unit(benchmark::kMillisecond);

void BM_DRUXPage1BesideKit(benchmark::State& state) {
    DRUXBenchSetting setting;
    if (!OrvelKit::initialize()) {
        state.SkipWithError("the kits do not start");
        return;
    }
    const std::string book = setting.home() + "/letter.drux";
    if (!druxgen::WriteFile(orveltest::DRUXLetterBook(), DRUXBenchWide(book)).empty()) {
        OrvelKit::destroy();
        state.SkipWithError("the book cannot be written");
        return;
    }
    // The first engine makes the shared word segmenter (its dictionaries):
    // once a process, not part of a book's road.
    { auto warm = std::make_shared<CMKDRUXEngine>(); }
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, kitSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            auto engine = std::make_shared<CMKDRUXEngine>();
            engine->openBookfromPath(plat::str::fromUtf8(book));
            auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{320, 480});
            page->setNFitType(1);
            int64_t width = 0, height = 0;
            benchmark::DoNotOptimize(engine->getPageImageBytesToWidthToHeight(page, &width, &height));
            engine->closeBook();
        }
        auto middle = Clock::now();
        {
            IXEKDRUXFile* file = nullptr;
            IXEKDoc* doc = nullptr;
            lectrarender::PageBitmap bitmap;
            if (DruxKitCreateFile(&file) == 0 && file->OpenFile(DRUXBenchWide(book).c_str(), 0) == 0 &&
                file->OpenDoc(&doc, 0, nullptr) == 0) {
                doc->SetDefaultFont(L"DefaultAnsiFontName", 0);
                doc->SetDefaultFont(L"DefaultGBKFontName", 134);
                lectrarender::RenderOptions options;
                options.Scale = 640.0 / 816;  // 8.5 in at 96 pixels an inch to 640 pixels
                benchmark::DoNotOptimize(lectrarender::RenderDocumentPage(doc, options, &bitmap, nullptr));
            }
            if (file) DruxKitReleaseFile(file);
        }
        auto end = Clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        kitSeconds += std::chrono::duration<double>(end - middle).count();
    }
    OrvelKit::destroy();
    const double runs = static_cast<double>(state.iterations());
    state.counters["engine ms"] = engineSeconds * 1000 / runs;
    state.counters["kit ms"] = kitSeconds * 1000 / runs;
    state.counters["x kit"] = kitSeconds > 0 ? engineSeconds / kitSeconds : 0;
}
BENCHMARK(BM_DRUXPage1BesideKit)->Unit(benchmark::kMillisecond);

void BM_DRUXReflowBesideFixed(benchmark::State& state) {
    DRUXBenchSetting setting;
    plat::Env::current().profile.screen = plat::Size{375, 667};
    plat::Env::current().profile.idiom = plat::Idiom::Phone;
    if (!OrvelKit::initialize()) {
        state.SkipWithError("the kits do not start");
        return;
    }
    const std::string book = setting.home() + "/reflow.drux";
    if (!druxgen::WriteFile(orveltest::DRUXReflowBook(), DRUXBenchWide(book)).empty()) {
        OrvelKit::destroy();
        state.SkipWithError("the book cannot be written");
        return;
    }
    auto engine = std::make_shared<CMKDRUXEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(book)) != CMKDocEngine::kOpenDone ||
        !engine->hasReflowStrategy()) {
        OrvelKit::destroy();
        state.SkipWithError("the book does not open reflowed");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double reflowSeconds = 0, fixedSeconds = 0;
    int64_t reflowPages = 0, fixedPages = 0;
    const plat::Size view{375, 667};
    for (auto _ : state) {
        auto start = Clock::now();
        engine->setCurrentStrategy(CMKDocEngine::kStrategyFlow);
        auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, view);
        for (int guard = 0; page && guard < 1000; ++guard) {
            int64_t width = 0, height = 0;
            benchmark::DoNotOptimize(engine->getPageImageBytesToWidthToHeight(page, &width, &height));
            ++reflowPages;
            page = engine->canPageNext(page) ? engine->getDocPageDatafromWithAction(page, 1) : nullptr;
        }
        auto middle = Clock::now();
        engine->setCurrentStrategy(CMKDocEngine::kStrategyFixed);
        for (int64_t number = 1; number <= orveltest::kDRUXReflowPages; ++number) {
            auto fixed = CMKDocPageData::sharedWithDocFormatWithPageSize(0, view);
            fixed->setNPageNumber(number);
            fixed->setNFitType(1);
            int64_t width = 0, height = 0;
            benchmark::DoNotOptimize(engine->getPageImageBytesToWidthToHeight(fixed, &width, &height));
            ++fixedPages;
        }
        auto end = Clock::now();
        reflowSeconds += std::chrono::duration<double>(middle - start).count();
        fixedSeconds += std::chrono::duration<double>(end - middle).count();
    }
    engine->closeBook();
    OrvelKit::destroy();
    const double reflowEach = reflowPages ? reflowSeconds / static_cast<double>(reflowPages) : 0;
    const double fixedEach = fixedPages ? fixedSeconds / static_cast<double>(fixedPages) : 0;
    state.counters["reflowed pages/s"] = reflowEach > 0 ? 1 / reflowEach : 0;
    state.counters["fixed pages/s"] = fixedEach > 0 ? 1 / fixedEach : 0;
    state.counters["x fixed"] = fixedEach > 0 ? reflowEach / fixedEach : 0;
}
BENCHMARK(BM_DRUXReflowBesideFixed)->Unit(benchmark::kMillisecond);

}  // namespace
