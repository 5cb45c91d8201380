// The reading scene's two roads a reader waits for, per book kind, each
// beside the plain baseline of the engine alone in the same run:
//   BM_SceneOpenToFirstDrawing/<kind>  a scene made, opened, its view put
//                             into the window and laid out, until the
//                             scene hears donePageDrawing (ms); the release
//                             is not timed;
//   BM_EngineOpenToFirstPage/<kind>    the baseline: the engine of the kind
//                             opens the book and draws its first page at
//                             the screen's size (ms);
//   BM_SceneTapToNextPage/<kind>       in an open scene, a tap in the right
//                             zone (the fixed view's area scroll, which
//                             turns the page) until the next page is on
//                             the screen and its own next page prepared
//                             (ms); the way back to the first page at the
//                             book's end is not timed;
//   BM_EngineNextPage/<kind>           the baseline: the engine steps to
//                             the next page and draws it (ms).
// Kinds: 0 DRUX (the SDK tests' letter book of three pages), 1 PDF (the main
// job's three-page sample), 2 plain text (the main job's sample), 3 EPUB
// (the engine fixture of ten chapters). A headless tablet, 768 x 1024 points
// at scale 2, on a real clock with threaded queues; the SDK started once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "DRUXLetterBook.h"
#include "orvelkit/OrvelKit.h"
#include "EngineKits.h"
#include "PdfGen.h"
#include "scene/CMKScene.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocPageData.h"
#include "views/ScrollToNextRectObject.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "ui/View.h"

#include "../support/BenchSdkStart.h"

namespace {

using SceneBenchClock = std::chrono::steady_clock;

std::wstring SceneBenchWide(const std::string& utf8) {
    std::u32string text = plat::str::toUtf32(plat::str::fromUtf8(utf8));
    return std::wstring(text.begin(), text.end());
}

class SceneBenchListener : public OrvelKitSceneDelegate {
public:
    void donePageDrawing() override { ++drawings; }
    int drawings = 0;
};

// The process's world: the SDK started over the bundle in a private home,
// a tablet's window, and the four books.
struct SceneBenchWorld {
    plat::fs::TempFolder home{"lectra-scene-bench-home-"};
    std::string books[4];
    std::shared_ptr<plat::Window> window;
    std::optional<lectraengine::EngineKits> kits;
    bool ready = false;

    SceneBenchWorld() {
        auto sandbox = StartBenchSdk(home.path(), kits);
        if (!sandbox) return;
        books[0] = home.path() + "/letter.drux";
        if (!druxgen::WriteFile(orveltest::DRUXLetterBook(), SceneBenchWide(books[0])).empty()) return;
        std::ifstream description(std::string(LECTRA_READ_SAMPLES) + "/sample-book.pdfgen", std::ios::binary);
        const std::string pdf = pdfgen::Build(
            std::string(std::istreambuf_iterator<char>(description), std::istreambuf_iterator<char>()));
        books[1] = home.path() + "/sample.pdf";
        std::ofstream(books[1], std::ios::binary) << pdf;
        books[2] = std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt";
        books[3] = std::string(LECTRA_BENCH_TEST_DATA) + "/epub/engine.epub";
        const plat::Rect screen = plat::Device::screenBounds();
        auto settings = CMKSettingData::sharedSetting();
        settings->setBoundryRect(screen);
        settings->setViewLayoutType(0);
        settings->setViewDegree(1.0);
        settings->setAnimationType(0);
        window = std::make_shared<plat::Window>(screen);
        ready = !pdf.empty();
    }
};

SceneBenchWorld& SceneBenchTheWorld() {
    static SceneBenchWorld world;
    return world;
}

bool SceneBenchWait(const std::function<bool()>& done) {
    return plat::MainLoop::main().runUntil(done, plat::Seconds(60));
}

double SceneBenchSince(SceneBenchClock::time_point start) {
    return std::chrono::duration<double>(SceneBenchClock::now() - start).count();
}

// An opened scene in the window, drawn; null when it does not open.
std::shared_ptr<CMKScene> SceneBenchOpen(int32_t type, const std::shared_ptr<SceneBenchListener>& listener) {
    auto& world = SceneBenchTheWorld();
    auto scene = CMKScene::initWithDocWithSettingWithType(plat::str::fromUtf8(world.books[type]), nullptr, type);
    scene->setSceneToPublicDelegate(listener);
    if (scene->open() != CMKScene::kOpened) return nullptr;
    world.window->addSubview(scene->getView());
    scene->updateViews();
    SceneBenchWait([&] { return listener->drawings > 0; });
    return scene;
}

void SceneBenchClose(const std::shared_ptr<CMKScene>& scene) {
    scene->releaseScene();
    scene->getView()->removeFromSuperview();
}

void BM_SceneOpenToFirstDrawing(benchmark::State& state) {
    auto& world = SceneBenchTheWorld();
    if (!world.ready) return state.SkipWithError("the SDK or the books are not ready");
    const auto type = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        auto listener = std::make_shared<SceneBenchListener>();
        const auto start = SceneBenchClock::now();
        auto scene = SceneBenchOpen(type, listener);
        state.SetIterationTime(SceneBenchSince(start));
        if (!scene || listener->drawings == 0) return state.SkipWithError("the book does not open and draw");
        SceneBenchClose(scene);
    }
}
BENCHMARK(BM_SceneOpenToFirstDrawing)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineOpenToFirstPage(benchmark::State& state) {
    auto& world = SceneBenchTheWorld();
    if (!world.ready) return state.SkipWithError("the SDK or the books are not ready");
    const auto type = static_cast<int32_t>(state.range(0));
    const plat::Size screen = plat::Device::screenBounds().size;
    for (auto _ : state) {
        const auto start = SceneBenchClock::now();
        auto engine = CMKDocEngine::createEngineWithType(type);
        if (!engine || engine->openBookfromPath(plat::str::fromUtf8(world.books[type])) != CMKDocEngine::kOpenDone)
            return state.SkipWithError("the book does not open");
        auto page = engine->getDocPageDatafromWithAction(CMKDocPageData::sharedWithDocFormatWithPageSize(type, screen), 2);
        benchmark::DoNotOptimize(engine->getPageImage(page));
        state.SetIterationTime(SceneBenchSince(start));
        engine->closeBook();
    }
}
BENCHMARK(BM_EngineOpenToFirstPage)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SceneTapToNextPage(benchmark::State& state) {
    auto& world = SceneBenchTheWorld();
    if (!world.ready) return state.SkipWithError("the SDK or the books are not ready");
    const auto type = static_cast<int32_t>(state.range(0));
    auto listener = std::make_shared<SceneBenchListener>();
    auto scene = SceneBenchOpen(type, listener);
    if (!scene) return state.SkipWithError("the book does not open");
    auto reading = std::dynamic_pointer_cast<CMKReadingFixedDocView>(scene->getActiveDocView());
    auto shown = [&] {
        auto group = reading->getCurrentReadingPageView();
        return group && group->imageViewLeft() && group->imageViewLeft()->hasImage();
    };
    auto settled = [&] {
        auto next = reading->getNextPageView();
        auto queue = reading->getPageLoadingQueue();
        return shown() && (!queue || queue->operationCount() == 0) &&
               (!next || (next->imageViewLeft() && next->imageViewLeft()->hasImage()));
    };
    for (auto _ : state) {
        SceneBenchWait(settled);
        if (!reading->getNextPageView()) {
            // Back to the first page, untimed.
            auto position = plat::Dict::make();
            if (type == CMKDocEngine::kDocTypeTXT)
                position->set(kCMKPosStartOffset, int64_t{0});
            else
                position->set(kCMKPosPage, int64_t{1});
            scene->gotoPosition(position);
            SceneBenchWait(settled);
        }
        const auto start = SceneBenchClock::now();
        reading->scrollViewByArea(ScrollToNextRectObject::kAreaRight);
        SceneBenchWait(settled);
        state.SetIterationTime(SceneBenchSince(start));
    }
    SceneBenchClose(scene);
}
BENCHMARK(BM_SceneTapToNextPage)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineNextPage(benchmark::State& state) {
    auto& world = SceneBenchTheWorld();
    if (!world.ready) return state.SkipWithError("the SDK or the books are not ready");
    const auto type = static_cast<int32_t>(state.range(0));
    const plat::Size screen = plat::Device::screenBounds().size;
    auto engine = CMKDocEngine::createEngineWithType(type);
    if (!engine || engine->openBookfromPath(plat::str::fromUtf8(world.books[type])) != CMKDocEngine::kOpenDone)
        return state.SkipWithError("the book does not open");
    auto first = engine->getDocPageDatafromWithAction(CMKDocPageData::sharedWithDocFormatWithPageSize(type, screen), 2);
    auto page = first;
    for (auto _ : state) {
        if (!engine->canPageNext(page)) page = first;
        const auto start = SceneBenchClock::now();
        auto next = engine->getDocPageDatafromWithAction(page, 1);
        benchmark::DoNotOptimize(engine->getPageImage(next));
        state.SetIterationTime(SceneBenchSince(start));
        page = next ? next : first;
    }
    engine->closeBook();
}
BENCHMARK(BM_EngineNextPage)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
