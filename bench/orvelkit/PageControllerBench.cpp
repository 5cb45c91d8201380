// Time from a page request to the page on screen through the page
// controller: drawScalePage queues the drawing, its worker steps and renders
// the page, main shows it and the scene hears donePageDrawing (ms). Beside
// it, in the same run, the plain baseline: the engine's own drawing of the
// same page (ms). A plain-text book of about 200 KB of the project's
// river-town prose on a headless phone profile with the reader's default
// fonts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "controller/CMKDocController.h"
#include "views/CMKDocView.h"
#include "engines/txt/CMKTXTEngine.h"
#include "director/CMKKitStartup.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"

namespace {

// A reading view of one page group.
class PageCtlBenchView : public CMKDocView {
public:
    explicit PageCtlBenchView(plat::Rect frame) : CMKDocView(frame) {
        setRcInitFrame(frame);
        setNDocFormat(CMKDocEngine::kDocTypeTXT);
        group_ = std::make_shared<CMKDocPageGroupView>(frame);
        group_->setRcInitFrame(frame);
        group_->setLayout(0);
        addSubview(group_);
    }
    std::shared_ptr<CMKDocPageGroupView> getCurrentReadingPageView() override { return group_; }
    void setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                std::shared_ptr<const plat::Image> right) override {
        group_->setLayerZeroImageWaitMainThreadRight(std::move(left), std::move(right));
    }

private:
    std::shared_ptr<CMKDocPageGroupView> group_;
};

class PageCtlBenchScene : public plat::Object, public CMKDocControllerDelegate {
public:
    std::shared_ptr<CMKDocEngine> getDocEngine() override { return engine; }
    std::shared_ptr<CMKDocView> getActiveDocView() override { return view; }
    std::shared_ptr<plat::View> getSceneView() override { return view; }
    plat::Rect getInitialFrame() override { return view->frame(); }
    void donePageDrawing() override { ++done; }
    std::shared_ptr<CMKDocEngine> engine;
    std::shared_ptr<CMKDocView> view;
    std::atomic<int64_t> done{0};
};

// The process's world: main loop on this thread, sandbox, bundle, kit,
// default fonts and the book.
struct PageCtlBenchWorld {
    plat::fs::TempFolder home{"lectra-pagectl-bench-home-"};
    plat::fs::TempFolder work{"lectra-pagectl-bench-kit-"};
    std::string book;
    bool ready = false;

    PageCtlBenchWorld() {
        plat::Env& env = plat::Env::current();
        env.resources = LECTRA_BUILD_RESOURCES;
        env.home = home.path();
        env.profile = plat::DeviceProfile::phone667();
        env.queueMode = plat::QueueMode::Threaded;
        plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
        if (!plat::Sandbox::open(env.home)) return;
        auto bundle = plat::Bundle::named("OrvelKitResources");
        if (!bundle) return;
        // The DRUX kit with the default fonts, its work files in `work`.
        if (CMKKitStartup::start(CMKKitStartup::kDRUXKit, plat::str::fromUtf8(bundle->resourcePath() + "/"),
                                 plat::str::fromUtf8(work.path() + "/")) != CMKKitStartup::kDRUXKit)
            return;
        std::ifstream in(std::string(LECTRA_TXT_BENCH_TEXTS) + "/river-town.txt", std::ios::binary);
        std::string prose((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (prose.empty()) prose = "河边的小镇上有一家开了四十年的书店。\r\n";
        std::string text;
        while (text.size() < (200u << 10)) text += prose;
        book = plat::fs::join(work.path(), "pagectl-bench.txt");
        std::ofstream(book, std::ios::binary) << text;
        ready = true;
    }

    static PageCtlBenchWorld& get() {
        static PageCtlBenchWorld* world = new PageCtlBenchWorld();
        return *world;
    }
};

std::shared_ptr<CMKTXTEngine> PageCtlBenchOpen(benchmark::State& state) {
    if (!PageCtlBenchWorld::get().ready) {
        state.SkipWithError("no resource bundle, kit or default fonts");
        return nullptr;
    }
    auto engine = std::make_shared<CMKTXTEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(PageCtlBenchWorld::get().book)) != CMKDocEngine::kOpenDone) {
        state.SkipWithError("the book did not open");
        return nullptr;
    }
    return engine;
}

void BM_PageControllerDrawScalePage(benchmark::State& state) {
    auto engine = PageCtlBenchOpen(state);
    if (!engine) return;
    auto scene = std::make_shared<PageCtlBenchScene>();
    scene->engine = engine;
    scene->view = std::make_shared<PageCtlBenchView>(plat::Rect(0, 0, 375, 667));
    auto controller = CMKDocController::create();
    controller->setDelegate(scene);
    controller->drawPageImage();  // the first page laid out once
    auto& loop = plat::MainLoop::main();
    for (auto _ : state) {
        int64_t before = scene->done.load();
        controller->drawScalePage();
        if (!loop.runUntil([&] { return scene->done.load() > before; }, plat::Seconds(30))) {
            state.SkipWithError("the drawing did not end");
            break;
        }
    }
    controller->teardown();
    loop.runPending();
    engine->closeBook();
}

void BM_PageControllerBaselineEngineRender(benchmark::State& state) {
    auto engine = PageCtlBenchOpen(state);
    if (!engine) return;
    auto start = std::make_shared<CMKTXTDocPageData>();
    start->setRcPage(plat::Rect(0, 0, 375, 667));
    start->setStartOffset(engine->fileStartPos());
    start->setCurrentOffset(engine->fileStartPos());
    auto page = engine->getDocPageDatafromWithAction(start, 2);
    if (!page) {
        state.SkipWithError("no first page");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine->getPageImage(page));
    engine->closeBook();
}

}  // namespace

BENCHMARK(BM_PageControllerDrawScalePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageControllerBaselineEngineRender)->Unit(benchmark::kMillisecond)->UseRealTime();
