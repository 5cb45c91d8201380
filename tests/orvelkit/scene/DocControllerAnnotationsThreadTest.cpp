// The page controller's marks across threads (run under ThreadSanitizer
// too): a page-loading queue prepares neighbouring page groups, whose marks
// the engine is asked for on that queue and placed on main, while main
// shows the current pages' marks, clears them and resets the layout (which
// waits for the loading queue): nothing deadlocks, no view is touched off
// main, and the prepared cells end with their marks shown.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "DocControllerTestSupport.h"
#include "testkit/Harness.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingDocView;

// Every page has one highlight (new objects each time, as the stores give
// them), and the engine counts where it was asked.
class MarkedPagesEngine : public FakeEngine {
public:
    using FakeEngine::FakeEngine;
    std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData) override {
        (plat::MainLoop::main().isMainThread() ? askedOnMain : askedOffMain)++;
        if (!pageData) return nullptr;
        auto highlight = std::make_shared<CMKAnnHighlightObject>();
        highlight->setNPageNumber(pageData->nPageNumber());
        auto rects = plat::Array::make();
        rects->push(plat::Rect(10, 20, 40, 10));
        highlight->setDataArray(rects);
        auto list = plat::Array::make();
        list->push(std::static_pointer_cast<plat::Object>(highlight));
        return list;
    }
    std::atomic<int> askedOnMain{0};
    std::atomic<int> askedOffMain{0};
};

TEST(DocControllerAnnotationThreads, PreparedPagesShowTheirMarksWhileMainWaitsForTheLoadingQueue) {
    plat::test::Harness harness;
    auto engine = std::make_shared<MarkedPagesEngine>(CMKDocEngine::kDocTypePDF, 40, true);
    auto view = std::make_shared<RecordingDocView>(plat::Rect(0, 0, 768, 1024), 2, CMKDocEngine::kDocTypePDF);
    auto scene = std::make_shared<FakeScene>();
    scene->engine = engine;
    scene->view = view;
    scene->sceneView = plat::View::make(plat::Rect(0, 0, 768, 1024));
    scene->sceneView->addSubview(view);
    auto controller = CMKDocController::create();
    controller->setDelegate(scene);
    plat::OperationQueue loading("page loading", 1, plat::QueueMode::Threaded);
    view->loadingQueue = &loading;
    auto neighbour = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, 768, 1024));
    neighbour->setRcInitFrame(plat::Rect(0, 0, 768, 1024));
    neighbour->setLayout(2);
    view->getAnimationView()->addSubview(neighbour);
    for (const auto& group : {view->group(), neighbour}) {
        int64_t page = group == neighbour ? 3 : 1;
        for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
            auto data = std::make_shared<CMKDocPageData>();
            data->setNPageNumber(page++);
            cell->setDocPageData(data);
        }
    }

    for (int round = 0; round < 30; ++round) {
        std::weak_ptr<CMKDocController> weakController = controller;
        for (int k = 0; k < 2; ++k)
            loading.addBlock([weakController, neighbour] {
                if (auto strong = weakController.lock()) strong->toNextDocPageCellView(false, neighbour);
            });
        if (round % 3 == 0) controller->clearSelectionsOrAnns();
        if (round % 5 == 0) controller->setViewlayoutWithLayout(plat::Rect(0, 0, 768, 1024), 2);
        controller->showPagesAnnInfo();
        harness.runUntil([] { return false; }, plat::Seconds(0.002));
    }
    // The last preparation, run to its end; then the views it placed.
    loading.waitUntilAllFinished();
    std::weak_ptr<CMKDocController> weakController = controller;
    loading.addBlock([weakController, neighbour] {
        if (auto strong = weakController.lock()) strong->toNextDocPageCellView(false, neighbour);
    });
    loading.waitUntilAllFinished();
    harness.settle();

    EXPECT_EQ(0, view->offMain.load()) << "a view was asked for work off main";
    EXPECT_GT(engine->askedOffMain.load(), 0) << "the loading queue asked for the prepared pages' marks";
    auto annotations = controller->annotationController();
    ASSERT_TRUE(annotations);
    for (const auto& cell : {neighbour->imageViewLeft(), neighbour->imageViewRight()}) {
        const auto shown = annotations->annotationViewsForKey(cell);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back()->superview(), neighbour.get());
    }
    controller->teardown();
}

}  // namespace
