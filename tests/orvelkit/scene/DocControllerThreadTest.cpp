// The page controller across threads (run under ThreadSanitizer too): its
// worker, a page-loading queue and main draw colour-coded pages through the
// shared page bitmap while another thread releases the bitmap; no view is
// touched off main and every image shown is whole and of its cell's page.
// Releasing the controller with drawings pending, while a drawing runs and
// while a page-break run is inside the engine, frees nothing in use and
// joins the thread.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include "DocControllerTestSupport.h"
#include "support/CMKBitMap.h"
#include "support/CMKLock.h"
#include "shared/CMKSettingData.h"
#include "testkit/Harness.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingDocView;

// Renders through the shared bitmap as the engines do: under the render
// lock and the bitmap's hold, the bitmap grown to the page, filled with the
// page's colour and copied out.
class BitmapEngine : public FakeEngine {
public:
    using FakeEngine::FakeEngine;
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override {
        FakeEngine::getPageImage(pageData);
        int width = 16 + static_cast<int>(pageData->nPageNumber() % 5) * 7;
        int height = 24 + static_cast<int>(pageData->nPageNumber() % 3) * 11;
        uint32_t pixel = scenetest::PagePixel(pageData->nPageNumber());
        CMKLock::RenderHold render;
        CMKBitMap::Hold hold;
        if (!CMKBitMap::reSizeMap(plat::Size{static_cast<double>(width), static_cast<double>(height)})) return nullptr;
        auto* bytes = reinterpret_cast<uint32_t*>(CMKBitMap::getBitMapBytes());
        if (!bytes) return nullptr;
        int stride = static_cast<int>(CMKBitMap::getMapSize().width);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) bytes[y * stride + x] = pixel;
        }
        return plat::Image::copy(reinterpret_cast<const uint8_t*>(bytes), width, height, stride * 4, true);
    }
};

bool DocControllerThreadsWholeImageOf(const std::shared_ptr<const plat::Image>& image, int64_t page) {
    if (!image) return false;
    uint32_t expected = scenetest::PagePixel(page);
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (image->pixel(x, y) != expected) return false;
        }
    }
    return true;
}

struct DocControllerThreadsWorld {
    explicit DocControllerThreadsWorld(int32_t type, int32_t layout, bool bitmap) {
        engine = bitmap ? std::make_shared<BitmapEngine>(type, 40, true) : std::make_shared<FakeEngine>(type, 40, true);
        view = std::make_shared<RecordingDocView>(plat::Rect(0, 0, 768, 1024), layout, type);
        scene = std::make_shared<FakeScene>();
        scene->engine = engine;
        scene->view = view;
        scene->sceneView = plat::View::make(plat::Rect(0, 0, 768, 1024));
        controller = CMKDocController::create();
        controller->setDelegate(scene);
    }
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<RecordingDocView> view;
    std::shared_ptr<FakeScene> scene;
    std::shared_ptr<CMKDocController> controller;
};

TEST(DocControllerThreads, DrawingsOnEveryThreadShowWholePagesAndTouchViewsOnlyOnMain) {
    plat::test::Harness harness;
    DocControllerThreadsWorld world(CMKDocEngine::kDocTypePDF, 2, true);
    auto& controller = world.controller;
    // A neighbouring group prepared on a loading queue, as the reading views
    // do.
    auto neighbour = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
    neighbour->setRcInitFrame(plat::Rect(0, 0, 768, 1024));
    neighbour->setLayout(2);
    world.view->getAnimationView()->addSubview(neighbour);
    plat::OperationQueue loading("page loading", 1, plat::QueueMode::Threaded);

    std::atomic<bool> stop{false};
    std::thread releaser([&stop] {
        while (!stop.load()) {
            {
                CMKBitMap::Hold hold;
                CMKBitMap::releaseBitMap();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int round = 0; round < 24; ++round) {
        auto page = std::make_shared<CMKDocPageData>();
        page->setNPageNumber(1 + round % 37);
        controller->setCurrentDocPageData(page);
        controller->drawScalePage();
        if (round % 3 == 0) controller->drawPageImage();  // on main, as a tap does
        if (round % 4 == 0) {
            for (const auto& cell : {neighbour->imageViewLeft(), neighbour->imageViewRight()}) {
                auto data = std::make_shared<CMKDocPageData>();
                data->setNPageNumber(2 + round % 30 + (cell == neighbour->imageViewRight() ? 1 : 0));
                cell->setDocPageData(data);
            }
            std::weak_ptr<CMKDocController> weakController = controller;
            loading.addBlock([weakController, neighbour] {
                if (auto strong = weakController.lock()) strong->toNextDocPageCellView(false, neighbour);
            });
        }
        harness.runUntil([] { return false; }, plat::Seconds(0.002));
    }
    loading.waitUntilAllFinished();
    controller->drawPartPageQueue().waitUntilAllFinished();
    harness.settle();
    stop = true;
    releaser.join();

    EXPECT_EQ(0, world.view->offMain.load()) << "a view was asked for work off main";
    auto group = world.view->group();
    auto leftData = group->imageViewLeft()->docPageData();
    auto rightData = group->imageViewRight()->docPageData();
    ASSERT_NE(nullptr, leftData);
    ASSERT_NE(nullptr, rightData);
    EXPECT_TRUE(DocControllerThreadsWholeImageOf(world.view->shownLeft, leftData->nPageNumber()));
    EXPECT_TRUE(DocControllerThreadsWholeImageOf(world.view->shownRight, rightData->nPageNumber()));
    EXPECT_EQ(leftData->nPageNumber() + 1, rightData->nPageNumber());
    for (const auto& cell : {neighbour->imageViewLeft(), neighbour->imageViewRight()}) {
        EXPECT_TRUE(DocControllerThreadsWholeImageOf(cell->image(), cell->docPageData()->nPageNumber()));
    }
    bool renderedOffMain = false;
    for (const auto& render : world.engine->renders()) renderedOffMain |= !render.onMain;
    EXPECT_TRUE(renderedOffMain) << "the worker rendered";
    controller->teardown();
}

TEST(DocControllerThreads, ReleasedWithDrawingsPendingAndAPageBreakRunInside) {
    plat::test::Harness harness;
    DocControllerThreadsWorld world(CMKDocEngine::kDocTypeTXT, 0, false);
    auto settings = CMKSettingData::sharedSetting();
    settings->setBEnablePagesBreak(true);
    world.engine->blockPagesBreak = true;
    world.controller->startProcessPagesBreak();
    ASSERT_TRUE(world.engine->waitForPagesBreakInside());
    world.controller->startProcessPagesBreak();  // a second start while one runs does nothing
    for (int i = 0; i < 5; ++i) world.controller->drawScalePage();
    std::weak_ptr<CMKDocController> weak = world.controller;
    world.controller->teardown();
    world.controller.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(1, world.engine->pagesBreakRuns.load());
    harness.settle();
    world.engine->stopBackgroundWork();  // returns: nothing is inside any more
}

TEST(DocControllerThreads, LastHolderIsARunningDrawing) {
    plat::test::Harness harness;
    DocControllerThreadsWorld world(CMKDocEngine::kDocTypePDF, 0, false);
    std::atomic<bool> inside{false};
    std::atomic<bool> goOn{false};
    world.engine->onRender = [&](const std::shared_ptr<CMKDocPageData>&) {
        if (plat::MainLoop::main().isMainThread()) return;
        inside = true;
        while (!goOn.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    world.controller->drawScalePage();
    ASSERT_TRUE(harness.runUntil([&] { return inside.load(); }, plat::Seconds(10)));
    world.controller->drawScalePage();  // waits behind the running one
    std::weak_ptr<CMKDocController> weak = world.controller;
    world.controller.reset();  // the running drawing holds the last reference
    EXPECT_FALSE(weak.expired());
    goOn = true;
    ASSERT_TRUE(harness.runUntil([&] { return weak.expired(); }, plat::Seconds(10)));
    harness.settle();  // main ends the queue the controller left behind
    EXPECT_EQ(0, world.view->offMain.load());
}

}  // namespace
