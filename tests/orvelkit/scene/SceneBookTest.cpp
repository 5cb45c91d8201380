// The reading scene over real engines: a plain-text book and DRUX books
// written by druxgen open (or ask for their password) as the application
// sees it, and a plain-text book is turned by a tap, the screen showing the
// engine's own picture of the page; a tap past the last page prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../TXTTestSupport.h"
#include "DruxGenSecurity.h"
#include "SceneTestSupport.h"
#include "core/Secret.h"
#include "testkit/TouchDriver.h"
#include "ui/Draw.h"

namespace {

using scenetest::RecordingApplication;


// Opening by the engines' answers: a missing book fails, a plain-text book
// opens into its reflow view without an outline build, a protected DRUX
// book asks for its password without building anything and opens with it.
TEST(SceneBook, OpeningAnswersWhatTheEngineFindsInTheBook) {
    txttest::TxtSession session(plat::DeviceProfile::tablet());
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    {
        auto scene = CMKScene::initWithDocWithSettingWithType(u"/no/such/book.txt", nullptr, CMKDocEngine::kDocTypeTXT);
        EXPECT_EQ(scene->open(), CMKScene::kOpenFailed);
        EXPECT_FALSE(scene->getView());
        scene->releaseScene();
    }
    {
        auto scene = CMKScene::initWithDocWithSettingWithType(
            plat::str::fromUtf8(txttest::TxtFixture("river-utf8.txt")), nullptr, CMKDocEngine::kDocTypeTXT);
        ASSERT_EQ(scene->open(), CMKScene::kOpened);
        EXPECT_EQ(scene->docEngine()->eGenerateOutLine(), CMKDocEngine::kOutlineNotBuilt);
        EXPECT_FALSE(scene->fixedView());
        ASSERT_TRUE(scene->reflowView());
        EXPECT_FALSE(scene->reflowView()->isHidden());
        EXPECT_EQ(scene->getActiveDocView(), scene->reflowView());
        scene->releaseScene();
    }
    const plat::Str locked = session.kit.Book(orveltest::OrvelPagedBook(3), "locked.drux");
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner-secret";
    protection.UserPassword = L"user-secret";
    ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(plat::str::toUtf8(locked)), protection, 0));
    {
        auto scene = CMKScene::initWithDocWithSettingWithType(locked, nullptr, CMKDocEngine::kDocTypeDRUX);
        EXPECT_EQ(scene->open(), CMKScene::kOpenNeedsPassword);
        EXPECT_FALSE(scene->getView());
        EXPECT_FALSE(scene->docController());
        EXPECT_EQ(scene->docEngine()->eGenerateOutLine(), CMKDocEngine::kOutlineNotBuilt);
        scene->releaseScene();
        EXPECT_FALSE(scene->docEngine());
    }
    {
        auto scene = CMKScene::initWithDocWithSettingWithType(locked, nullptr, CMKDocEngine::kDocTypeDRUX);
        EXPECT_EQ(scene->openwithKey(plat::Secret("wrong")), CMKScene::kOpenFailed);
        EXPECT_EQ(scene->openwithKey(plat::Secret("user-secret")), CMKScene::kOpened);
        ASSERT_TRUE(scene->fixedView());
        EXPECT_EQ(scene->getActiveDocView(), scene->fixedView());
        session.harness.settle();
        EXPECT_NE(scene->docEngine()->eGenerateOutLine(), CMKDocEngine::kOutlineNotBuilt) << "built after the views";
        scene->releaseScene();
    }
}

// A plain-text book on a phone: a tap in the right zone turns to page 2,
// and the screen is the engine's own picture of page 2; on the last page a
// tap in the right zone shows the last-page prompt instead.
TEST(SceneBook, ARightTapTurnsAPlainTextBookToItsNextPageAndPromptsAtItsEnd) {
    txttest::TxtSession session(plat::DeviceProfile::phone667());
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto& harness = session.harness;
    const plat::Rect window(0, 0, 375, 667);
    scenetest::SceneApplicationSettings(window);
    const std::string path = txttest::TxtFixture("river-utf8.txt");
    auto engine = session.Open(path);
    const auto pages = txttest::TxtPagesForward(*engine, 4);
    ASSERT_GE(pages.size(), 3u);

    auto scene = CMKScene::initWithDocWithSettingWithType(plat::str::fromUtf8(path), nullptr,
                                                          CMKDocEngine::kDocTypeTXT);
    auto app = std::make_shared<RecordingApplication>();
    ASSERT_EQ(scene->open(), CMKScene::kOpened);
    scene->setSceneToPublicDelegate(app);
    harness.window()->addSubview(scene->getView());
    scene->updateViews();
    auto reading = scene->getActiveDocView();
    auto nextReady = [&] {
        auto next = reading->getNextPageView();
        return next && next->imageViewLeft() && next->imageViewLeft()->hasImage();
    };
    ASSERT_TRUE(harness.runUntil([&] { return app->drawings.load() > 0 && nextReady(); }, plat::Seconds(10)));

    plat::test::TouchDriver touch(harness, *harness.window());
    touch.tap(plat::Point(340, 330));
    harness.advance(plat::Seconds(1));
    harness.settle();
    auto shown = reading->getCurrentReadingPageView()->imageViewLeft()->docPageData();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->nPageNumber(), pages[1]->startOffset());
    EXPECT_TRUE(app->taps.empty());
    EXPECT_FALSE(harness.snap("scene-plain-text-page-2").empty());
    auto screen = plat::Compositor::snapshot(*harness.window());
    auto own = engine->getPageImage(pages[1]);
    ASSERT_TRUE(screen && own);
    const auto seen = scenetest::CompareScreen(*screen, *own);
    EXPECT_GT(seen.ink, 100) << "the page has text";
    EXPECT_EQ(seen.differ, 0) << "the screen shows page 2 as the engine draws it";
    EXPECT_GT(scenetest::CompareScreen(*screen, *engine->getPageImage(pages[0])).differ, 100);

    // The book's last page: a right tap prompts and turns nothing.
    const auto all = txttest::TxtPagesForward(*engine);
    auto position = plat::Dict::make();
    position->set(kCMKPosStartOffset, all.back()->startOffset());
    scene->gotoPosition(position);
    ASSERT_TRUE(harness.runUntil(
        [&] {
            auto data = reading->getCurrentReadingPageView()->imageViewLeft()->docPageData();
            return data && data->nPageNumber() == all.back()->startOffset() && reading->getPageLoadingQueue() &&
                   reading->getPageLoadingQueue()->operationCount() == 0;
        },
        plat::Seconds(10)));
    touch.tap(plat::Point(340, 330));
    harness.advance(plat::Seconds(0.5));
    EXPECT_TRUE(scene->getView()->viewWithTag(CMKScene::kPromptTag));
    auto data = reading->getCurrentReadingPageView()->imageViewLeft()->docPageData();
    EXPECT_EQ(data->nPageNumber(), all.back()->startOffset());
    scene->releaseScene();
    engine->closeBook();
}

}  // namespace
