// A reading scene released while its background work runs: the outline
// build of a DRUX book with a large outline, with a drawing on the drawing
// queue and neighbour preparations waiting, and the page-break run of a
// long plain-text book, while the application hands the engine's reports
// to the main thread and waits there for them. The release ends, every
// thread is joined and nothing freed is touched (the sanitizers watch).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../TXTTestSupport.h"
#include "SceneTestSupport.h"
#include "core/Runtime.h"

namespace {

using scenetest::RecordingApplication;

// A book of `pages` pages whose outline has `entries` entries of three
// children each, all going to pages of the book.
druxgen::Book SceneThreadsOutlinedBook(int pages, int entries) {
    druxgen::Book book = orveltest::OrvelPagedBook(pages);
    std::vector<druxgen::OutlineEntry> outline;
    for (int i = 0; i < entries; ++i) {
        std::vector<druxgen::OutlineEntry> children;
        for (int c = 0; c < 3; ++c)
            children.push_back(orveltest::OrvelPageEntry(u"Part", 1 + (i + c) % pages));
        outline.push_back(orveltest::OrvelPageEntry(u"Chapter", 1 + i % pages, std::move(children)));
    }
    book.Documents[0].Outlines = std::move(outline);
    return book;
}

// What the release lets go.
struct SceneThreadsHeld {
    explicit SceneThreadsHeld(const std::shared_ptr<CMKScene>& scene)
        : engine(scene->docEngine()),
          controller(scene->docController()),
          fixed(scene->fixedView()),
          reflow(scene->reflowView()),
          scene(scene) {}
    bool allGone() const {
        return engine.expired() && controller.expired() && fixed.expired() && reflow.expired() && scene.expired();
    }
    std::weak_ptr<CMKDocEngine> engine;
    std::weak_ptr<CMKDocController> controller;
    std::weak_ptr<CMKDocView> fixed, reflow;
    std::weak_ptr<CMKScene> scene;
};

// Releases the scene (on main, as the application closes the book), takes
// its view out of the window and lets it go: then nothing it held is left.
void SceneThreadsRelease(std::shared_ptr<CMKScene>& scene, plat::test::Harness& harness) {
    SceneThreadsHeld held(scene);
    EXPECT_TRUE(scene->releaseScene());
    scene->getView()->removeFromSuperview();
    scene.reset();
    harness.settle();
    EXPECT_TRUE(held.allGone());
}

TEST(SceneThreads, AReleaseDuringAnOutlineBuildWithDrawingsAndPreparationsEndsAndJoinsEverything) {
    plat::test::Harness harness;
    orveltest::OrvelDruxKit kit;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    const plat::Str path = kit.Book(SceneThreadsOutlinedBook(12, 3000));
    auto app = std::make_shared<RecordingApplication>();
    std::atomic<int> served{0};
    // The application takes the finished table of contents on main.
    app->onCompletedCatalog = [&served] { plat::MainLoop::main().invokeAndWait([&served] { ++served; }); };
    // Released at once, after the first drawing, and with a queued drawing
    // and the neighbours' preparations under way.
    for (int moment = 0; moment < 3; ++moment) {
        SCOPED_TRACE(moment);
        auto scene = CMKScene::initWithDocWithSettingWithType(path, nullptr, CMKDocEngine::kDocTypeDRUX);
        scene->setSceneToPublicDelegate(app);
        ASSERT_EQ(scene->open(), CMKScene::kOpened);
        harness.window()->addSubview(scene->getView());
        if (moment >= 1) scene->updateViews();
        if (moment >= 2) {
            scene->docController()->drawScalePage();
            scene->getActiveDocView()->setEdgeViewImage();
        }
        SceneThreadsRelease(scene, harness);
    }
    // Every finished build was handed over and served.
    EXPECT_EQ(served.load(), app->catalogsDone.load());
}

TEST(SceneThreads, AReleaseDuringAPlainTextPageBreakRunEndsAndJoinsEverything) {
    txttest::TxtSession session(plat::DeviceProfile::phone667());
    auto& harness = session.harness;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 375, 667));
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);
    std::string text;
    for (int i = 0; text.size() < 1500000; ++i)
        text += "Paragraph " + std::to_string(i) +
                " runs on with plain words that the page breaks have to lay out, line after line.\n";
    const std::string path = session.Book(text, "long.txt");
    auto app = std::make_shared<RecordingApplication>();
    std::atomic<int> served{0};
    app->onProcessingPages = [&served] { plat::MainLoop::main().invokeAndWait([&served] { ++served; }); };
    for (int moment = 0; moment < 2; ++moment) {
        SCOPED_TRACE(moment);
        auto scene = CMKScene::initWithDocWithSettingWithType(plat::str::fromUtf8(path), nullptr,
                                                              CMKDocEngine::kDocTypeTXT);
        scene->setSceneToPublicDelegate(app);
        ASSERT_EQ(scene->open(), CMKScene::kOpened);
        harness.window()->addSubview(scene->getView());
        scene->updateViews();
        const int before = app->pageBreakReports.load();
        scene->startProcessPagesBreak();
        // Once into the run (or, the second time, before it reports).
        if (moment == 0) {
            EXPECT_TRUE(harness.runUntil([&] { return app->pageBreakReports.load() > before + 1; }, plat::Seconds(20)));
        }
        SceneThreadsRelease(scene, harness);
    }
    EXPECT_GT(served.load(), 0);
}

}  // namespace
