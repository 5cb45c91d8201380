// Opening a book in the reading screen to its first page on the screen, per
// book kind, beside lectra-read's road through the scene facade in the same
// run:
//   BM_ReadingScreenBesideFacade/<kind>  each iteration times both, in turn:
//     the reading screen: a screen made and put into the window, LoadBook
//       (the title read through the book document, the scene opened 0.3 s
//       later, the reader's settings, the page laid out and drawn) until
//       the first page's picture is in its cell (the timed figure, ms);
//     the baseline: as lectra-read opens a book, a scene facade made and
//       opened, its view put into the window and given the screen, until the
//       same (counter "facade ms").
//   Counters: "x facade", the screen's time as a multiple of the
//   baseline's; "x facade after delay", the same without the screen's fixed
//   0.3 s delay before it opens the scene. Closing is not timed.
// Kinds: 0 DRUX (the SDK tests' letter book of three pages), 1 PDF (the main
// job's three-page sample), 2 plain text (the main job's sample), 3 EPUB
// (the engine fixture of ten chapters). A headless tablet, 768 x 1024 points
// at scale 2, on a real clock with threaded queues; the SDK started once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "director/CMKDirector.h"
#include "orvelkit/OrvelKit.h"
#include "EngineKits.h"
#include "views/CMKDocPageGroupView.h"
#include "views/CMKDocPageView.h"
#include "views/CMKDocView.h"
#include "scene/CMKScene.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "shell/AppDelegate.h"
#include "shell/BookType.h"
#include "shell/ReadingViewController.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "ui/Controls.h"
#include "ui/View.h"

#include "../support/BenchSdkStart.h"
#include "../support/SdkBenchBooks.h"

namespace {

using ScreenBenchClock = std::chrono::steady_clock;

// The process's world: the SDK started over the bundle in a private home
// (with the reading font where the first launch puts it), a tablet's
// window, and the four books.
struct ScreenBenchWorld {
    plat::fs::TempFolder home{"lectra-screen-bench-home-"};
    SdkBenchBooks books;
    std::shared_ptr<plat::Window> window;
    std::optional<lectraengine::EngineKits> kits;
    bool ready = false;

    ScreenBenchWorld() {
        auto sandbox = StartBenchSdk(home.path(), kits);
        if (!sandbox) return;
        if (!app::shell::AppDelegate::CopyResourceFileOnce()) return;
        if (!books.Make(sandbox->documents(), LECTRA_READ_SAMPLES, LECTRA_BENCH_TEST_DATA)) return;
        window = std::make_shared<plat::Window>(plat::Device::screenBounds());
        ready = true;
    }
};

ScreenBenchWorld& ScreenBenchTheWorld() {
    static ScreenBenchWorld world;
    return world;
}

double ScreenBenchSince(ScreenBenchClock::time_point start) {
    return std::chrono::duration<double>(ScreenBenchClock::now() - start).count();
}

std::shared_ptr<CMKScene> ScreenBenchActiveScene() {
    auto director = CMKDirector::existingDirector();
    return director ? director->getActiveScene() : nullptr;
}

// Whether the active scene shows its current page's picture.
bool ScreenBenchPageShown() {
    auto scene = ScreenBenchActiveScene();
    auto view = scene ? scene->getActiveDocView() : nullptr;
    auto group = view ? view->getCurrentReadingPageView() : nullptr;
    auto cell = group ? group->imageViewLeft() : nullptr;
    return cell && cell->docPageData() && cell->hasImage();
}

bool ScreenBenchWait(const std::function<bool()>& done) {
    return plat::MainLoop::main().runUntil(done, plat::Seconds(60));
}

void BM_ReadingScreenBesideFacade(benchmark::State& state) {
    auto& world = ScreenBenchTheWorld();
    if (!world.ready) return state.SkipWithError("the SDK or the books are not ready");
    const std::string& book = world.books.paths[state.range(0)];
    const int32_t type = app::shell::BookTypeFromExtension(book);
    const plat::Rect screen = plat::Device::screenBounds();
    double screenSeconds = 0, facadeSeconds = 0;
    for (auto _ : state) {
        auto start = ScreenBenchClock::now();
        auto controller = std::make_shared<app::shell::ReadingViewController>();
        world.window->addSubview(controller->view());
        if (controller->LoadBook(book, "") != 0) return state.SkipWithError("the screen does not load the book");
        if (!ScreenBenchWait([] { return ScreenBenchPageShown(); }))
            return state.SkipWithError("the screen shows no page");
        const double shown = ScreenBenchSince(start);
        screenSeconds += shown;
        state.SetIterationTime(shown);
        controller->viewWillDisappear(false);
        ScreenBenchWait([] { return !ScreenBenchActiveScene(); });
        controller.reset();

        start = ScreenBenchClock::now();
        app::sdk::OrvelKitSetting::setViewBoundryRect(screen);
        app::sdk::OrvelKitSetting::setViewLayout(0);
        app::sdk::OrvelKitSetting::setViewDegree(1.0);
        auto facade = app::sdk::OrvelKitScene::create();
        if (facade.openWithType(book, type) != 0) return state.SkipWithError("the facade does not open the book");
        auto view = facade.getOrvelKitView();
        if (!view) return state.SkipWithError("the facade gives no view");
        world.window->addSubview(view->handle());
        facade.setOrvelKitViewFrame(screen);
        facade.updateViewWithoutDrawing();
        facade.updateView();
        if (!ScreenBenchWait([] { return ScreenBenchPageShown(); }))
            return state.SkipWithError("the facade shows no page");
        facadeSeconds += ScreenBenchSince(start);
        view->handle()->removeFromSuperview();
        facade.close();
        app::sdk::OrvelKitScene::destroy(&facade);
        ScreenBenchWait([] { return !ScreenBenchActiveScene(); });
    }
    const double n = static_cast<double>(state.iterations());
    const double delay = app::shell::ReadingViewController::kOpenDelaySeconds;
    state.counters["facade ms"] = facadeSeconds * 1000 / n;
    state.counters["x facade"] = facadeSeconds > 0 ? screenSeconds / facadeSeconds : 0;
    state.counters["x facade after delay"] = facadeSeconds > 0 ? (screenSeconds / n - delay) / (facadeSeconds / n) : 0;
}

}  // namespace

BENCHMARK(BM_ReadingScreenBesideFacade)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
