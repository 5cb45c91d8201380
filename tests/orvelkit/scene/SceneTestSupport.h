// Helpers of the reading scene tests: a scene whose engine a test makes, an
// application delegate that records what it hears, and a bench that opens a
// scene of the colour-coded fake engine in the harness's window, laid out
// and drawn as an application shows it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DocControllerTestSupport.h"
#include "scene/CMKScene.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKSettingData.h"
#include "testkit/Harness.h"
#include "ui/View.h"

namespace scenetest {

// A scene whose engine comes from the test (the factory's without one).
class SceneUnderTest : public CMKScene {
public:
    using EngineMaker = std::function<std::shared_ptr<CMKDocEngine>(int32_t)>;
    static std::shared_ptr<SceneUnderTest> make(int32_t type, EngineMaker maker, const plat::Str& path = u"/books/fake") {
        std::shared_ptr<SceneUnderTest> scene(new SceneUnderTest(path, type));
        scene->maker_ = std::move(maker);
        return scene;
    }
    int enginesMade = 0;

protected:
    std::shared_ptr<CMKDocEngine> makeEngine(int32_t type) override {
        ++enginesMade;
        return maker_ ? maker_(type) : CMKScene::makeEngine(type);
    }

private:
    SceneUnderTest(const plat::Str& path, int32_t type) : CMKScene(path, nullptr, type) {}
    EngineMaker maker_;
};

// Records what the application hears, with the thread of each report.
class RecordingApplication : public OrvelKitSceneDelegate {
public:
    void singleTap(plat::Point point) override { taps.push_back(point); }
    void doubleTap(plat::Point) override { ++doubleTaps; }
    void didTurnPage() override { ++turns; }
    void donePageDrawing() override { ++drawings; }
    void saveAnnData(const std::shared_ptr<plat::Dict>& styles) override {
        savedStyles = styles;
        ++styleSaves;
    }
    void saveLightDegree(double degree) override { savedDegree = degree; }
    void processingCatalog(double) override { ++catalogReports; }
    void completedCatalog() override {
        ++catalogsDone;
        if (onCompletedCatalog) onCompletedCatalog();
    }
    void startingProcessPages() override { ++pageBreakReports; }
    void processingPages(double) override {
        ++pageBreakReports;
        if (onProcessingPages) onProcessingPages();
    }
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>&) override { ++pageBreakReports; }
    std::optional<bool> isPageBreakExists(double) override { return pageBreaksKept; }

    std::vector<plat::Point> taps;
    int doubleTaps = 0;
    std::atomic<int> turns{0};
    std::atomic<int> drawings{0};
    std::shared_ptr<plat::Dict> savedStyles;
    int styleSaves = 0;
    double savedDegree = -1;
    std::atomic<int> catalogReports{0};
    std::atomic<int> catalogsDone{0};
    std::atomic<int> pageBreakReports{0};
    std::optional<bool> pageBreaksKept;
    // Run on the reporting thread.
    std::function<void()> onCompletedCatalog;
    std::function<void()> onProcessingPages;
};

// The settings an application sets before it opens a book: the boundary
// (the window), layout 0 and full brightness.
inline void SceneApplicationSettings(plat::Rect boundary, int32_t layout = 0) {
    auto settings = CMKSettingData::sharedSetting();
    settings->setBoundryRect(boundary);
    settings->setViewLayoutType(layout);
    settings->setViewDegree(1.0);
}

// Runs the scene's drawings and preparations that wait in manual queues,
// and what they post.
inline void PrepareScene(plat::test::Harness& harness, CMKScene& scene) {
    harness.settle();
    for (int round = 0; round < 4; ++round) {
        if (auto controller = scene.docController())
            while (controller->drawPartPageQueue().step()) {
            }
        if (auto reading = scene.getActiveDocView())
            if (auto* queue = reading->getPageLoadingQueue())
                while (queue->step()) {
                }
        harness.settle();
    }
}

// The page the scene's current group shows in its left cell (0: none).
inline int64_t ShownPage(CMKScene& scene) {
    auto reading = scene.getActiveDocView();
    auto group = reading ? reading->getCurrentReadingPageView() : nullptr;
    auto data = group && group->imageViewLeft() ? group->imageViewLeft()->docPageData() : nullptr;
    return data ? data->nPageNumber() : 0;
}

// A scene of the fake engine (a PDF of `pages` pages, with the strategies
// asked for) opened in the window of a tablet (768 × 1024), shown and drawn
// at `page`, its neighbours prepared. Queues run when the bench steps them.
struct SceneBench {
    // `makeEngine`, when given, makes the engine (a fake of the test's own).
    explicit SceneBench(int64_t page = 5, bool fixed = true, bool reflow = false, int64_t pages = 10,
                        plat::DeviceProfile profile = plat::DeviceProfile::tablet(),
                        const std::function<std::shared_ptr<FakeEngine>(int64_t, bool)>& makeEngine = nullptr)
        : harness(ManualQueueOptions(profile)) {
        const plat::Rect window(0, 0, profile.screen.width, profile.screen.height);
        SceneApplicationSettings(window);
        CMKSettingData::sharedSetting()->setAnimationType(0);
        engine = makeEngine ? makeEngine(pages, fixed)
                            : std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, pages, fixed);
        engine->keepStrategies(fixed, reflow);
        engine->gotoSetsPage = true;
        std::weak_ptr<FakeEngine> made = engine;
        scene = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, [made](int32_t) { return made.lock(); });
        app = std::make_shared<RecordingApplication>();
        result = scene->open();
        if (result != CMKScene::kOpened) return;
        scene->setSceneToPublicDelegate(app);
        harness.window()->addSubview(scene->getView());
        scene->updateViews();
        if (page != 1) {
            auto position = plat::Dict::make();
            position->set(kCMKPosPage, page);
            scene->gotoPosition(position);
        }
        prepare();
    }
    ~SceneBench() {
        if (scene) scene->releaseScene();
    }
    // Runs the drawings and preparations that wait, and what they post.
    void prepare() { PrepareScene(harness, *scene); }
    // The page the current group's left cell shows (0: none).
    int64_t shownPage() { return ShownPage(*scene); }

    plat::test::Harness harness;
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<SceneUnderTest> scene;
    std::shared_ptr<RecordingApplication> app;
    int32_t result = -1;
};

}  // namespace scenetest
