// A hundred opens and closes on one scene facade, round the four sample
// books, each drawn before it closes while its engine's background work
// (the outline build, the drawing queue, the page preparations) runs:
// after them the director holds no scene, every scene is gone, and the
// process has no more threads and open files than after the first round.
// A reflowable DRUX book switched between its two layouts right after each
// drawing, while the neighbouring pages are still being prepared.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../DRUXReflowBook.h"
#include "OrvelKitSceneSupport.h"

namespace {

using facadetest::FacadeBooks;
using facadetest::FacadeDirectorScenes;
using facadetest::FacadeSession;
using facadetest::FacadeShow;

// The entries of a /proc/self folder: the process's threads or its open
// files.
size_t FacadeThreadsCount(const char* folder) {
    std::error_code failed;
    size_t count = 0;
    for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
        ++count;
    return count;
}

TEST(OrvelKitSceneThreads, AHundredOpensAndClosesOnOneFacadeLeaveNoSceneThreadOrOpenFile) {
    FacadeSession session(plat::DeviceProfile::tablet());
    FacadeBooks books(session);
    const auto all = books.all();
    auto facade = OrvelKitScene::create();
    auto app = std::make_shared<scenetest::RecordingApplication>();
    std::vector<std::weak_ptr<CMKScene>> scenes;
    size_t threads = 0, files = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        const auto& book = all[static_cast<size_t>(cycle) % all.size()];
        SCOPED_TRACE(std::to_string(cycle) + " " + book.path);
        ASSERT_EQ(facade->openWithType(plat::str::fromUtf8(book.path), book.type), OrvelKitScene::kOpened);
        facade->setDelegate(app);
        scenes.push_back(CMKDirector::sharedDirector()->getActiveScene());
        ASSERT_TRUE(FacadeShow(session, *facade, *app));
        // Every other book closes at once, its outline build maybe running;
        // the others after the loop has served their posted work.
        if (cycle % 2) session.harness.settle();
        auto view = facade->getOrvelKitView();
        facade->close();
        view->removeFromSuperview();
        ASSERT_EQ(FacadeDirectorScenes(), 0u);
        ASSERT_TRUE(scenes.back().expired());
        if (cycle == static_cast<int>(all.size()) - 1) {
            // After one round every kit and cache has been used once.
            threads = FacadeThreadsCount("/proc/self/task");
            files = FacadeThreadsCount("/proc/self/fd");
        }
    }
    EXPECT_EQ(app->styleSaves, 100);
    EXPECT_LE(FacadeThreadsCount("/proc/self/task"), threads);
    EXPECT_LE(FacadeThreadsCount("/proc/self/fd"), files);
    for (const auto& scene : scenes) EXPECT_TRUE(scene.expired());
    OrvelKitScene::destroy(facade);
}

// Each drawing of the shown page queues the preparation of its neighbours,
// which ask the engine's current strategy for their pages on the loading
// queue's thread; the switch that follows at once must not change that
// strategy under them. Every switch lands, and the page still draws.
TEST(OrvelKitSceneThreads, SwitchingTheLayoutWhileNeighbourPagesAreBeingPrepared) {
    FacadeSession session(plat::DeviceProfile::phone667());
    const std::string path = session.documents("reflow.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), orveltest::OrvelWide(path)));
    auto facade = OrvelKitScene::create();
    ASSERT_EQ(facade->openWithType(plat::str::fromUtf8(path), CMKDocEngine::kDocTypeDRUX), OrvelKitScene::kOpened);
    auto app = std::make_shared<scenetest::RecordingApplication>();
    facade->setDelegate(app);
    ASSERT_TRUE(FacadeShow(session, *facade, *app));
    ASSERT_TRUE(facade->canSwitchStrategy());
    ASSERT_EQ(facade->getDocStrategy(), OrvelKitScene::kStrategyReflow);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int wanted = round % 2 == 0 ? OrvelKitScene::kStrategyFixed : OrvelKitScene::kStrategyReflow;
        // The drawing that ends with the loop served has queued the
        // neighbours' preparation; the switch comes while it runs.
        const int drawn = app->drawings.load();
        facade->updateView();
        ASSERT_TRUE(session.harness.runUntil([&] { return app->drawings.load() > drawn; }, plat::Seconds(10)));
        facade->setDocStrategy(wanted);
        EXPECT_EQ(facade->getDocStrategy(), wanted);
    }
    const int drawn = app->drawings.load();
    facade->updateView();
    EXPECT_TRUE(session.harness.runUntil([&] { return app->drawings.load() > drawn; }, plat::Seconds(10)));
    auto view = facade->getOrvelKitView();
    facade->close();
    view->removeFromSuperview();
    EXPECT_EQ(FacadeDirectorScenes(), 0u);
    OrvelKitScene::destroy(facade);
}

}  // namespace
