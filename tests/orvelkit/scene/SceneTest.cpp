// The reading scene over the colour-coded fake engine: what it builds for
// the engine's strategies, how it follows its container's frame, what a tap
// means in each zone and turning mode, the brightness overlay, the strategy
// switch, the prompts at the book's ends, the requests it forwards and what
// its release sends and lets go; and the director that keeps the scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "director/CMKDirector.h"
#include "SceneTestSupport.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "core/Device.h"
#include "core/Env.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace {

using scenetest::FakeEngine;
using scenetest::RecordingApplication;
using scenetest::SceneBench;
using scenetest::SceneUnderTest;

// Sets the turning directions for one test and puts the defaults back.
struct SceneTurning {
    SceneTurning(bool horizontal, bool vertical) {
        auto settings = CMKSettingData::sharedSetting();
        settings->setBEnableHorizontalPage(horizontal);
        settings->setBEnableVerticalPage(vertical);
    }
};

TEST(Scene, AnEngineWithBothStrategiesShowsTheFixedViewAndAReflowOnlyOneItsReflowView) {
    struct Case {
        bool fixed, reflow;
    };
    for (const auto& c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.fixed ? "fixed " : "") + (c.reflow ? "reflow" : ""));
        SceneBench bench(1, c.fixed, c.reflow);
        ASSERT_EQ(bench.result, CMKScene::kOpened);
        auto scene = bench.scene;
        EXPECT_EQ(scene->fixedView() != nullptr, c.fixed);
        EXPECT_EQ(scene->reflowView() != nullptr, c.reflow);
        if (c.fixed) {
            EXPECT_FALSE(scene->fixedView()->isHidden());
            EXPECT_EQ(scene->getActiveDocView(), scene->fixedView());
        }
        if (c.reflow) {
            EXPECT_EQ(scene->reflowView()->isHidden(), c.fixed);
            if (!c.fixed) {
                EXPECT_EQ(scene->getActiveDocView(), scene->reflowView());
            }
        }
        EXPECT_EQ(scene->getDocStrategy(), c.fixed ? CMKDocEngine::kStrategyFixed : CMKDocEngine::kStrategyFlow);
        EXPECT_EQ(scene->canSwitchStrategy(), c.reflow);
        // The overlay lies on top and lets touches through; three
        // recognisers sit on the container.
        auto container = scene->getView();
        ASSERT_FALSE(container->subviews().empty());
        EXPECT_EQ(container->subviews().back(), scene->backgroundView());
        EXPECT_FALSE(scene->backgroundView()->isUserInteractionEnabled());
        EXPECT_EQ(container->gestureRecognizers().size(), 3u);
        EXPECT_EQ(bench.shownPage(), 1);
        EXPECT_GT(bench.app->drawings.load(), 0);
    }
    // A type no engine serves: 4, and no engine.
    plat::test::Harness harness;
    auto scene = CMKScene::initWithDocWithSettingWithType(u"/books/any", nullptr, 7);
    EXPECT_EQ(scene->open(), CMKScene::kOpenError);
    EXPECT_FALSE(scene->docEngine());
    EXPECT_FALSE(scene->getView());
    EXPECT_TRUE(scene->releaseScene());
}

// The container's frame gives the boundary (from the origin on systems
// newer than 6.1.4), the page size (half the width in two-page layouts),
// the overlay's frame and the reading view's layout; a scene built before
// the application set a boundary starts with empty views until then.
TEST(Scene, TheContainersFrameSetsTheBoundaryThePageSizeAndTheLayout) {
    struct Case {
        const char* version;
        int32_t layout;
        plat::Rect boundary;
        plat::Size pageSize;
    };
    const plat::Rect frame(10, 20, 768, 1004);
    const Case cases[] = {
        {"10.3", 2, {0, 0, 768, 1004}, {384, 1004}},
        {"10.3", 0, {0, 0, 768, 1004}, {768, 1004}},
        {"6.1.4", 3, {10, 20, 768, 1004}, {384, 1004}},
        {"6.1.5", 1, {0, 0, 768, 1004}, {768, 1004}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " layout " + std::to_string(c.layout));
        plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
        plat::Env::current().profile.systemVersion = c.version;
        auto engine = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, 10, true);
        engine->keepStrategies(true, false);
        auto scene = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, [engine](int32_t) { return engine; });
        auto settings = CMKSettingData::sharedSetting();
        settings->setViewLayoutType(c.layout);
        settings->setViewDegree(1.0);
        // No boundary yet: the views are empty.
        ASSERT_EQ(scene->open(), CMKScene::kOpened);
        EXPECT_EQ(scene->getView()->frame(), plat::Rect());
        EXPECT_EQ(scene->fixedView()->frame().size, plat::Size());
        harness.window()->addSubview(scene->getView());
        scene->getView()->setFrame(frame);
        EXPECT_EQ(settings->boundryRect(), c.boundary);
        EXPECT_EQ(settings->pageSize(), c.pageSize);
        EXPECT_EQ(scene->backgroundView()->frame(), c.boundary);
        EXPECT_EQ(scene->fixedView()->frame(), plat::Rect(0, 0, 768, 1004));
        EXPECT_EQ(scene->fixedView()->getLayout(), c.layout);
        EXPECT_TRUE(scene->fixedView()->getCurrentReadingPageView());
        EXPECT_EQ(scene->getInitialFrame(), frame);
        scene->releaseScene();
    }
}

// Taps by finger in a 768 × 1024 container at page 5 of 10, by turning
// mode: the zones along the turning direction turn the page and never reach
// the application; the zones across it are offered to the fixed view,
// which does not use them on a page that fits, so they reach the
// application; the middle always does, a point on a quarter line included.
// With neither direction on the zones are those of horizontal turning, and
// the fixed view keeps a tap across them from the application.
TEST(Scene, ATapTurnsThePageAlongTheTurningDirectionAndReachesTheApplicationElsewhere) {
    struct Case {
        bool horizontal, vertical;
        plat::Point at;
        int64_t shown;  // the page after the tap
        bool application;
    };
    const Case cases[] = {
        {true, false, {192, 512}, 5, true},   {true, false, {100, 512}, 4, false}, {true, false, {700, 512}, 6, false},
        {true, false, {384, 100}, 5, true},   {true, false, {384, 900}, 5, true},  {true, false, {384, 512}, 5, true},
        {false, true, {384, 100}, 4, false},  {false, true, {384, 900}, 6, false}, {false, true, {100, 512}, 5, true},
        {false, true, {700, 512}, 5, true},   {false, true, {384, 256}, 5, true},  {false, false, {100, 512}, 4, false},
        {false, false, {700, 512}, 6, false}, {false, false, {384, 900}, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "") + (c.vertical ? "vertical" : "") + " at " +
                     std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        SceneBench bench(1);
        SceneTurning turning(c.horizontal, c.vertical);
        auto position = plat::Dict::make();
        position->set(kCMKPosPage, int64_t{5});
        bench.scene->gotoPosition(position);
        bench.prepare();
        ASSERT_EQ(bench.shownPage(), 5);
        plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
        touch.tap(c.at);
        bench.harness.advance(plat::Seconds(0.5));
        bench.prepare();
        EXPECT_EQ(bench.shownPage(), c.shown);
        ASSERT_EQ(bench.app->taps.size(), c.application ? 1u : 0u);
        if (c.application) {
            EXPECT_EQ(bench.app->taps[0], c.at);
        }
    }
}

// No tap turns or reaches the application while an offset animation runs;
// in the reflow view the zones across the turning direction do nothing.
TEST(Scene, ATapDoesNothingDuringAnOffsetAnimationOrInAReflowCrossZone) {
    {
        SceneBench bench(5);
        SceneTurning turning(true, false);
        bench.scene->fixedView()->setOffsetAnimation(plat::Point(0, 0));
        plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
        touch.tap(plat::Point(100, 512));
        bench.harness.advance(plat::Seconds(0.1));
        EXPECT_EQ(bench.shownPage(), 5);
        EXPECT_TRUE(bench.app->taps.empty());
    }
    SceneBench bench(5, false, true);
    SceneTurning turning(true, false);
    plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
    for (const plat::Point at : {plat::Point(384, 100), plat::Point(384, 900)}) {
        touch.tap(at);
        bench.harness.advance(plat::Seconds(0.5));
        bench.prepare();
    }
    EXPECT_EQ(bench.shownPage(), 5);
    EXPECT_TRUE(bench.app->taps.empty());
    // The zones along the direction still turn it.
    touch.tap(plat::Point(700, 512));
    bench.harness.advance(plat::Seconds(0.5));
    bench.prepare();
    EXPECT_EQ(bench.shownPage(), 6);
}

// A double tap zooms the fixed layout and does nothing in reflow; the
// application never hears of it. Without a delegate the engine is told that
// no page breaks are kept; with one, the delegate's answer.
TEST(Scene, ADoubleTapReachesTheControllerOnlyInTheFixedLayout) {
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "fixed" : "reflow");
        SceneBench bench(5, fixed, !fixed);
        plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
        touch.doubleTap(plat::Point(384, 512));
        bench.harness.advance(plat::Seconds(1));
        bench.prepare();
        EXPECT_EQ(bench.scene->docController()->bZoomToRect(), fixed);
        EXPECT_EQ(bench.app->doubleTaps, 0);
        EXPECT_TRUE(bench.app->taps.empty());
    }
    SceneBench bench(5);
    EXPECT_FALSE(bench.scene->isPageBreakExists(1.0)) << "a delegate that does not answer";
    bench.app->pageBreaksKept = true;
    EXPECT_TRUE(bench.scene->isPageBreakExists(1.0));
    bench.scene->setSceneToPublicDelegate(nullptr);
    EXPECT_FALSE(bench.scene->isPageBreakExists(1.0));
}

// The overlay over a white window: black with alpha 1 − v, v held within
// 0.2 to 1.
TEST(Scene, TheBrightnessDimsThePageThroughTheOverlay) {
    SceneBench bench(1, true, false);
    // Nothing drawn below: the window's white shows through the views.
    bench.scene->fixedView()->clearImageView();
    bench.harness.settle();
    struct Case {
        float value;
        double alpha;
    };
    for (const auto& c : {Case{0.0f, 0.8}, Case{1.5f, 0.0}, Case{0.6f, 0.4}}) {
        SCOPED_TRACE(c.value);
        bench.scene->changeBrightnessWithChangeValue(c.value);
        EXPECT_NEAR(bench.scene->backgroundView()->backgroundColor().alpha, c.alpha, 1e-6);
        auto screen = plat::Compositor::snapshot(*bench.harness.window(), 1);
        const auto grey = static_cast<uint32_t>(255 * (1 - c.alpha) + 0.5);
        plat::test::ExpectColor(*screen, 384, 512, 0xFF000000u | grey << 16 | grey << 8 | grey, 2);
    }
    // A drag of the brightness passes through the controller.
    bench.scene->docController()->setLightDegree(0.5);
    EXPECT_NEAR(bench.scene->backgroundView()->backgroundColor().alpha, 0.5, 1e-6);
    bench.scene->docController()->saveLightDegree(0.5);
    EXPECT_EQ(bench.app->savedDegree, 0.5);
}

// After setDocStrategy the view shown is the one of the strategy the engine
// reports as current, also when the engine has no such strategy; with a page
// on show the position moves to the strategy asked for.
TEST(Scene, TheStrategyAskedForIsShownWhenTheEngineHasIt) {
    {
        SceneBench bench(5, true, true);
        ASSERT_GT(bench.scene->docController()->currentDocPageData() ? 1 : 0, 0);
        bench.scene->setDocStrategy(CMKDocEngine::kStrategyFlow);
        EXPECT_EQ(bench.engine->getCurrentStrategy(), CMKDocEngine::kStrategyFlow);
        EXPECT_EQ(bench.scene->getActiveDocView(), bench.scene->reflowView());
        EXPECT_FALSE(bench.scene->reflowView()->isHidden());
        EXPECT_TRUE(bench.scene->fixedView()->isHidden());
        EXPECT_EQ(bench.scene->getDocStrategy(), CMKDocEngine::kStrategyFlow);
        // Asked again, nothing changes.
        bench.scene->setDocStrategy(CMKDocEngine::kStrategyFlow);
        EXPECT_EQ(bench.engine->getCurrentStrategy(), CMKDocEngine::kStrategyFlow);
        bench.scene->setDocStrategy(CMKDocEngine::kStrategyFixed);
        EXPECT_EQ(bench.engine->getCurrentStrategy(), CMKDocEngine::kStrategyFixed);
        EXPECT_EQ(bench.scene->getActiveDocView(), bench.scene->fixedView());
        // An unknown strategy is ignored.
        bench.scene->setDocStrategy(5);
        EXPECT_EQ(bench.scene->getActiveDocView(), bench.scene->fixedView());
    }
    {
        // Before a page is shown the engine's current strategy only changes.
        plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
        scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
        auto engine = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, 10, true);
        auto scene = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, [engine](int32_t) { return engine; });
        ASSERT_EQ(scene->open(), CMKScene::kOpened);
        scene->setDocStrategy(CMKDocEngine::kStrategyFlow);
        EXPECT_EQ(engine->getCurrentStrategy(), CMKDocEngine::kStrategyFlow);
        EXPECT_EQ(scene->getActiveDocView(), scene->reflowView());
        scene->releaseScene();
    }
    // Refused: a fixed-only engine stays fixed, and so does the view.
    SceneBench bench(5, true, false);
    bench.scene->setDocStrategy(CMKDocEngine::kStrategyFlow);
    EXPECT_EQ(bench.engine->getCurrentStrategy(), CMKDocEngine::kStrategyFixed);
    EXPECT_EQ(bench.scene->getActiveDocView(), bench.scene->fixedView());
    EXPECT_FALSE(bench.scene->fixedView()->isHidden());
}

// Two reports of the last page within a second show one prompt of the
// bundle's text, 200 × 50 with its top 74 points above the bottom, grown
// in 0.3 s, shrunk a second later and gone 1.3 s after it appeared.
TEST(Scene, APromptAtTheBooksEndIsShownOnceAndGoesAfterASecond) {
    SceneBench bench(10);
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto container = bench.scene->getView();
    auto prompts = [&] {
        size_t count = 0;
        for (const auto& view : container->subviews())
            if (view->tag() == CMKScene::kPromptTag) ++count;
        return count;
    };
    bench.scene->alreadyLastPage();
    bench.harness.advance(plat::Seconds(0.5));
    bench.scene->alreadyLastPage();
    EXPECT_EQ(prompts(), 1u);
    auto* label = dynamic_cast<plat::Label*>(container->viewWithTag(CMKScene::kPromptTag));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame(), plat::Rect(284, 950, 200, 50));
    EXPECT_EQ(label->text(), u"This is the last page");
    EXPECT_EQ(container->subviews().back().get(), label) << "in front of the overlay";
    EXPECT_FALSE(bench.harness.snap("scene-last-page-prompt").empty());
    auto screen = plat::Compositor::snapshot(*bench.harness.window(), 1);
    // Black at 0.8 over page 10's colour at the prompt's corner, white text
    // ink inside it, the page itself above it.
    const uint32_t page = scenetest::PagePixel(10);
    auto dimmed = [page](int shift) {
        return static_cast<uint32_t>((((page >> shift) & 0xFF) * 0.2) + 0.5) << shift;
    };
    plat::test::ExpectColor(*screen, 290, 995, 0xFF000000u | dimmed(16) | dimmed(8) | dimmed(0), 3);
    plat::test::ExpectColor(*screen, 384, 900, page, 2);
    int white = 0;
    for (int y = 950; y < 1000; ++y)
        for (int x = 284; x < 484; ++x)
            if ((screen->pixel(x, y) & 0xFF) > 0xC0 && ((screen->pixel(x, y) >> 8) & 0xFF) > 0xC0) ++white;
    EXPECT_GT(white, 20) << "the prompt's text";
    // 1.3 s after it appeared it is gone.
    bench.harness.advance(plat::Seconds(0.75));
    EXPECT_EQ(prompts(), 1u);
    bench.harness.advance(plat::Seconds(0.1));
    EXPECT_EQ(prompts(), 0u);
    bench.scene->alreadyFirstPage();
    label = dynamic_cast<plat::Label*>(container->viewWithTag(CMKScene::kPromptTag));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), u"This is the first page");
}

// Requests that name no position or a negative page never reach the
// controller.
TEST(Scene, ForwardedRequestsNeedAPositionOrAPage) {
    SceneBench bench(5);
    bench.engine->clearRecords();
    EXPECT_FALSE(bench.scene->getPageImageFromSize(-1, plat::Size(100, 100)));
    EXPECT_EQ(bench.scene->getPageRectFromCropsType(-1, 0), plat::Rect());
    EXPECT_TRUE(bench.engine->renders().empty());
    bench.engine->lastGoto.reset();
    bench.scene->gotoPosition(plat::Dict::make());
    bench.scene->gotoPosition(nullptr);
    bench.scene->highlightPosition(plat::Dict::make());
    bench.scene->getCurrentPosition(nullptr);
    bench.scene->getPosfromPercentToPos(0.5, nullptr);
    EXPECT_FALSE(bench.engine->lastGoto);
    EXPECT_TRUE(bench.engine->steps().empty());
    EXPECT_TRUE(bench.scene->getPageImageFromSize(2, plat::Size(100, 100)));
    auto position = plat::Dict::make();
    position->set(kCMKPosPage, int64_t{3});
    bench.scene->gotoPosition(position);
    EXPECT_EQ(bench.engine->lastGoto, position);
}

// Releasing hands the application the styles that are set, lets the engine,
// the views and the controller go, and a second release does nothing more.
TEST(Scene, AReleaseSendsTheStylesOnceAndLetsEverythingGo) {
    for (bool styled : {false, true}) {
        SCOPED_TRACE(styled ? "styled" : "no styles");
        SceneBench bench(5);
        if (styled) {
            auto settings = CMKSettingData::sharedSetting();
            settings->setHighlightStyle(OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphla(1, 1, 0, 1));
            settings->setFreehandStyle(OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(0, 0, 1, 1, 2, 3));
        }
        std::weak_ptr<CMKDocEngine> engine = bench.engine;
        std::weak_ptr<CMKDocController> controller = bench.scene->docController();
        std::weak_ptr<CMKDocView> view = bench.scene->fixedView();
        bench.engine.reset();
        EXPECT_TRUE(bench.scene->releaseScene());
        EXPECT_TRUE(bench.scene->isReleased());
        ASSERT_EQ(bench.app->styleSaves, 1);
        ASSERT_TRUE(bench.app->savedStyles);
        EXPECT_EQ(bench.app->savedStyles->size(), styled ? 2u : 0u);
        EXPECT_EQ(bench.app->savedStyles->has("Highlight"), styled);
        EXPECT_EQ(bench.app->savedStyles->has("Freehand"), styled);
        EXPECT_FALSE(bench.app->savedStyles->has("UnderLine"));
        EXPECT_TRUE(engine.expired());
        EXPECT_TRUE(controller.expired());
        EXPECT_TRUE(view.expired());
        EXPECT_FALSE(bench.scene->getActiveDocView());
        EXPECT_TRUE(bench.scene->getView()) << "the container stays with the scene";
        EXPECT_TRUE(bench.scene->releaseScene());
        EXPECT_EQ(bench.app->styleSaves, 1);
    }
}

// The director answers nothing when fresh and then the first scene pushed;
// it lets a released scene go, and a reset leaves a fresh one.
TEST(Scene, TheDirectorKeepsTheFirstScenePushedUntilItIsReleased) {
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto director = CMKDirector::sharedDirector();
    EXPECT_FALSE(director->getActiveScene());
    EXPECT_EQ(director, CMKDirector::sharedDirector());
    auto engine = [](int32_t) {
        auto made = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, 4, true);
        made->keepStrategies(true, false);
        return made;
    };
    auto first = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, engine);
    auto second = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, engine);
    ASSERT_EQ(first->open(), CMKScene::kOpened);
    ASSERT_EQ(second->open(), CMKScene::kOpened);
    director->pushScene(first);
    director->pushScene(second);
    EXPECT_EQ(director->getActiveScene(), first);
    std::weak_ptr<CMKScene> weakFirst = first;
    std::weak_ptr<CMKDocEngine> firstEngine = first->docEngine();
    first->releaseScene();
    first.reset();
    EXPECT_TRUE(weakFirst.expired()) << "the director let the released scene go";
    EXPECT_TRUE(firstEngine.expired());
    EXPECT_EQ(director->sceneCount(), 1u);
    EXPECT_EQ(director->getActiveScene(), second);
    director->popScene();
    EXPECT_FALSE(director->getActiveScene());
    director->pushScene(second);
    second.reset();
    director.reset();
    // The reset (as the SDK's shut-down makes it) drops the director and its
    // scene; the next one is fresh.
    CMKDirector::releaseSharedDirector();
    EXPECT_FALSE(CMKDirector::existingDirector());
    EXPECT_FALSE(CMKDirector::sharedDirector()->getActiveScene());
}

TEST(Scene, TheDirectorAndTheScenesItKeepsGoTogether) {
    // A scene the director keeps holds its director only weakly, so the
    // director's reset frees both; a scene that outlives its director is
    // released without touching the next director.
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto engine = [](int32_t) {
        auto made = std::make_shared<FakeEngine>(CMKDocEngine::kDocTypePDF, 4, true);
        made->keepStrategies(true, false);
        return made;
    };
    auto kept = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, engine);
    auto outliving = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, engine);
    ASSERT_EQ(kept->open(), CMKScene::kOpened);
    ASSERT_EQ(outliving->open(), CMKScene::kOpened);
    std::weak_ptr<CMKDirector> director = CMKDirector::sharedDirector();
    director.lock()->pushScene(kept);
    director.lock()->pushScene(outliving);
    std::weak_ptr<CMKScene> weakKept = kept;
    kept.reset();
    CMKDirector::releaseSharedDirector();
    EXPECT_TRUE(director.expired()) << "the director outlived its reset";
    EXPECT_TRUE(weakKept.expired()) << "the scene the director kept outlived it";
    auto next = CMKDirector::sharedDirector();
    auto other = SceneUnderTest::make(CMKDocEngine::kDocTypePDF, engine);
    ASSERT_EQ(other->open(), CMKScene::kOpened);
    next->pushScene(other);
    outliving->releaseScene();
    EXPECT_EQ(next->sceneCount(), 1u);
    EXPECT_EQ(next->getActiveScene(), other);
}

}  // namespace
