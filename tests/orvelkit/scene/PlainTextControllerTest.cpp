// The page controller over the plain-text engine on a phone: drawing the
// current page fills the page group with the same image the engine draws
// for page 1 directly, with ink on white; written as a PNG for a look.
#include <gtest/gtest.h>
#include <memory>
#include "../TXTTestSupport.h"
#include "DocControllerTestSupport.h"

namespace {

TEST(PlainTextController, DrawPageImageFillsTheGroupWithPageOne) {
    txttest::TxtSession session;
    auto engine = session.Open(txttest::TxtFixture("river-utf8.txt"));
    auto view = std::make_shared<scenetest::RecordingDocView>(plat::Rect(0, 0, 375, 667), 0,
                                                              CMKDocEngine::kDocTypeTXT);
    auto scene = std::make_shared<scenetest::FakeScene>();
    scene->engine = engine;
    scene->view = view;
    scene->sceneView = plat::View::make(plat::Rect(0, 0, 375, 667));
    auto controller = CMKDocController::create();
    controller->setDelegate(scene);

    controller->drawPageImage();
    EXPECT_EQ(1, scene->donePageDrawings.load());
    auto cell = view->group()->imageViewLeft();
    ASSERT_NE(nullptr, cell->docPageData());
    ASSERT_NE(nullptr, cell->image());
    auto merged = cell->getMergeImage();
    ASSERT_NE(nullptr, merged);
    EXPECT_TRUE(merged->writePng(session.harness.outputFolder() + "/plain-text-page1.png"));

    // The engine's own drawing of the first page, for the same rectangle.
    auto direct = engine->getPageImage(txttest::TxtNext(*engine, txttest::TxtPageAt(engine->fileStartPos())));
    ASSERT_NE(nullptr, direct);
    auto shown = cell->image();
    ASSERT_EQ(direct->pixelWidth(), shown->pixelWidth());
    ASSERT_EQ(direct->pixelHeight(), shown->pixelHeight());
    int ink = 0;
    int differ = 0;
    for (int y = 0; y < shown->pixelHeight(); y += 2) {
        for (int x = 0; x < shown->pixelWidth(); x += 2) {
            uint32_t pixel = shown->pixel(x, y);
            if ((pixel & 0xFF) < 0x80) ++ink;
            if (pixel != direct->pixel(x, y)) ++differ;
        }
    }
    EXPECT_GT(ink, 100) << "text was drawn";
    EXPECT_EQ(0, differ) << "the controller shows page 1 as the engine draws it";
    EXPECT_EQ(0, view->offMain.load());
    controller->teardown();
    engine->closeBook();
}

}  // namespace
