// The public scene facade over a fake engine whose open answers what the
// test asks: the engine's answers become the facade's result codes, a
// failed open or a close leaves the facade empty with every operation
// answering its empty value, the director keeps only the open scene, the
// delegate reaches only the scene open when it is set, and an open on a
// facade that holds a book closes that book first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "director/CMKDirector.h"
#include "orvelkit/OrvelKitScene.h"
#include "SceneTestSupport.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace {

using scenetest::FakeEngine;
using scenetest::RecordingApplication;
using scenetest::SceneUnderTest;

// A fake engine of ten fixed pages whose open answers `answer` (the
// engine's codes: 0 failed, 1 opened, 3 password needed, anything else).
class AnsweringEngine : public FakeEngine {
public:
    explicit AnsweringEngine(int32_t answer) : FakeEngine(CMKDocEngine::kDocTypePDF, 10, true), answer_(answer) {
        keepStrategies(true, false);
        gotoSetsPage = true;
    }
    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override {
        ++opens;
        withPassword = password != nullptr;
        if (answer_ != CMKDocEngine::kOpenDone) return answer_;
        return FakeEngine::openBookfromPathWithCode(path, password);
    }
    bool closeBook() override {
        ++closes;
        return FakeEngine::closeBook();
    }
    int opens = 0;
    int closes = 0;
    bool withPassword = false;

private:
    int32_t answer_;
};

// A facade whose scenes take their engines from the test; the engines for
// types 0 to 3 answer `answer`, other types get none, as from the factory.
class FacadeUnderTest : public OrvelKitScene {
public:
    static std::shared_ptr<FacadeUnderTest> make(int32_t answer = CMKDocEngine::kOpenDone) {
        std::shared_ptr<FacadeUnderTest> facade(new FacadeUnderTest());
        facade->answer = answer;
        return facade;
    }
    int32_t answer = CMKDocEngine::kOpenDone;
    std::weak_ptr<AnsweringEngine> engine;
    std::weak_ptr<SceneUnderTest> scene;

protected:
    std::shared_ptr<CMKScene> makeScene(const plat::Str& path, int32_t type) override {
        auto made = SceneUnderTest::make(
            type,
            [this](int32_t kind) -> std::shared_ptr<CMKDocEngine> {
                if (kind < CMKDocEngine::kDocTypeDRUX || kind > CMKDocEngine::kDocTypeEPUB) return nullptr;
                auto fake = std::make_shared<AnsweringEngine>(answer);
                engine = fake;
                return fake;
            },
            path);
        scene = made;
        return made;
    }
};

size_t DirectorScenes() {
    auto director = CMKDirector::existingDirector();
    return director ? director->sceneCount() : 0;
}

// What an application sees of an empty facade: every answer empty.
void ExpectEmptyFacade(OrvelKitScene& facade) {
    EXPECT_FALSE(facade.hasScene());
    EXPECT_FALSE(facade.getOrvelKitView());
    EXPECT_FALSE(facade.getSelectText());
    EXPECT_FALSE(facade.getBookMarks());
    EXPECT_FALSE(facade.getAnnotationViewController());
    EXPECT_FALSE(facade.addBookMark());
    EXPECT_FALSE(facade.getCatalog());
    EXPECT_FALSE(facade.getSelectTextRectArray());
    EXPECT_FALSE(facade.canSwitchStrategy());
    EXPECT_FALSE(facade.canPerformActionWithSender("copyTextMenuItem:", nullptr));
    EXPECT_EQ(facade.getDocStrategy(), 0);
    EXPECT_EQ(facade.getPageRectFromCropsType(1, 0), plat::Rect());
    EXPECT_FALSE(facade.getPageImageFromSize(1, plat::Size(100, 100)));
    EXPECT_FALSE(facade.getExtentionData());
    EXPECT_TRUE(facade.saveExtentionData(nullptr));
    // Requests of an empty facade do nothing.
    auto position = plat::Dict::make();
    position->set(kCMKPosPage, int64_t{3});
    facade.gotoPosition(position);
    facade.getCurrentPosition(position);
    facade.setOrvelKitViewFrame(plat::Rect(0, 0, 10, 10));
    facade.updateView();
    facade.switchStrategy();
    facade.deleteBookMark(-1);
    EXPECT_EQ(position->size(), 1u);
}

// The engine's answers through the facade, on a tablet and a phone: opened
// gives 0 and the view, the scene on the director; failed 1, password 2,
// any other answer and a type no engine reads 4, each leaving the facade
// empty, no view handed out and no scene on the director.
TEST(OrvelKitScene, TheEnginesAnswersBecomeTheResultCodesAndOnlyAnOpenedBookIsKept) {
    struct Case {
        int32_t engineAnswer;
        int32_t type;
        int32_t result;
        bool engineMade;
    };
    const Case cases[] = {
        {CMKDocEngine::kOpenDone, CMKDocEngine::kDocTypePDF, OrvelKitScene::kOpened, true},
        {CMKDocEngine::kOpenFailed, CMKDocEngine::kDocTypeDRUX, OrvelKitScene::kOpenFailed, true},
        {CMKDocEngine::kOpenNeedsPassword, CMKDocEngine::kDocTypeDRUX, OrvelKitScene::kOpenNeedsPassword, true},
        {7, CMKDocEngine::kDocTypeEPUB, OrvelKitScene::kOpenError, true},
        {CMKDocEngine::kOpenDone, 7, OrvelKitScene::kOpenError, false},
        {CMKDocEngine::kOpenDone, -1, OrvelKitScene::kOpenError, false},
    };
    for (const auto& profile : {plat::DeviceProfile::tablet(), plat::DeviceProfile::phone667()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(profile.name + " answer " + std::to_string(c.engineAnswer) + " type " +
                         std::to_string(c.type));
            plat::test::Harness harness(scenetest::ManualQueueOptions(profile));
            scenetest::SceneApplicationSettings(plat::Rect(0, 0, profile.screen.width, profile.screen.height));
            auto facade = FacadeUnderTest::make(c.engineAnswer);
            EXPECT_EQ(facade->openWithType(u"/books/fake", c.type), c.result);
            auto engine = facade->engine.lock();
            EXPECT_EQ(facade->engine.expired() && !c.engineMade, !c.engineMade);
            if (c.result != OrvelKitScene::kOpened) {
                ExpectEmptyFacade(*facade);
                EXPECT_EQ(DirectorScenes(), 0u);
                EXPECT_TRUE(facade->scene.expired()) << "the failed scene is let go";
                continue;
            }
            ASSERT_TRUE(engine);
            EXPECT_FALSE(engine->withPassword);
            auto view = facade->getOrvelKitView();
            ASSERT_TRUE(view);
            EXPECT_EQ(view, facade->scene.lock()->getView());
            EXPECT_EQ(DirectorScenes(), 1u);
            // Placed in the window, the view outlives its scene.
            harness.window()->addSubview(view);
            facade->setOrvelKitViewFrame(plat::Rect(0, 0, profile.screen.width, profile.screen.height));
            EXPECT_EQ(view->frame().size, profile.screen);
            EXPECT_EQ(CMKSettingData::sharedSetting()->boundryRect().size, profile.screen)
                << "the scene laid itself out for the new frame";
            facade->close();
            EXPECT_EQ(engine->closes, 1);
            ExpectEmptyFacade(*facade);
            EXPECT_EQ(DirectorScenes(), 0u);
            EXPECT_TRUE(facade->scene.expired()) << "the director let the released scene go";
            view->removeFromSuperview();
        }
    }
}

// A protected book: without a password 2 and an empty facade, its view
// never handed out; with the password the engine is given it and the book
// opens.
TEST(OrvelKitScene, APasswordGoesToTheEngineOnlyWithTheKeyedOpen) {
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto facade = FacadeUnderTest::make(CMKDocEngine::kOpenDone);
    ASSERT_EQ(facade->openWithType(u"/books/first", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    facade->answer = CMKDocEngine::kOpenNeedsPassword;
    EXPECT_EQ(facade->openWithType(u"/books/locked", CMKDocEngine::kDocTypeDRUX), OrvelKitScene::kOpenNeedsPassword);
    EXPECT_FALSE(facade->getOrvelKitView()) << "no view of the book open before";
    EXPECT_EQ(DirectorScenes(), 0u);
    facade->answer = CMKDocEngine::kOpenDone;
    EXPECT_EQ(facade->openWithKeyWithType(u"/books/locked", plat::Secret("user-secret"), CMKDocEngine::kDocTypeDRUX),
              OrvelKitScene::kOpened);
    auto engine = facade->engine.lock();
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->withPassword);
    EXPECT_TRUE(facade->getOrvelKitView());
    OrvelKitScene::destroy(facade);
    EXPECT_EQ(DirectorScenes(), 0u);
    OrvelKitScene::destroy(nullptr);
}

// The delegate: one set before the open hears nothing of the book; one set
// after it hears the turn of a drag to the left and, on close, the
// annotation styles set in the settings. The facade does not keep it alive.
TEST(OrvelKitScene, OnlyADelegateSetAfterTheOpenHearsTheTurnAndTheStylesOnClose) {
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto settings = CMKSettingData::sharedSetting();
    settings->setAnimationType(0);
    settings->setHighlightStyle(OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphla(1, 1, 0, 1));
    settings->setUnderlineStyle(OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyle(0, 0, 1, 1, 2));

    auto early = std::make_shared<RecordingApplication>();
    auto late = std::make_shared<RecordingApplication>();
    auto facade = FacadeUnderTest::make();
    facade->setDelegate(early);
    ASSERT_EQ(facade->openWithType(u"/books/fake", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    facade->setDelegate(late);
    harness.window()->addSubview(facade->getOrvelKitView());
    facade->setOrvelKitViewFrame(plat::Rect(0, 0, 768, 1024));
    facade->updateView();
    auto scene = facade->scene.lock();
    auto prepare = [&] { scenetest::PrepareScene(harness, *scene); };
    auto shownPage = [&] { return scenetest::ShownPage(*scene); };
    auto position = plat::Dict::make();
    position->set(kCMKPosPage, int64_t{5});
    facade->gotoPosition(position);
    prepare();
    ASSERT_EQ(shownPage(), 5);
    auto current = plat::Dict::make();
    facade->getCurrentPosition(current);
    EXPECT_EQ(current->get(kCMKPosPage).toInt(), 5);

    plat::test::TouchDriver touch(harness, *harness.window());
    touch.drag(plat::Point(600, 512), plat::Point(300, 512));
    harness.advance(plat::Seconds(1));
    prepare();
    EXPECT_EQ(shownPage(), 6);
    EXPECT_EQ(late->turns.load(), 1);
    EXPECT_EQ(early->turns.load(), 0);
    EXPECT_EQ(early->drawings.load(), 0);

    scene.reset();
    facade->close();
    EXPECT_EQ(early->styleSaves, 0);
    ASSERT_EQ(late->styleSaves, 1);
    ASSERT_TRUE(late->savedStyles);
    EXPECT_EQ(late->savedStyles->size(), 2u);
    auto highlight = late->savedStyles->get("Highlight").object<OrvelKitAnnObjectStyle>();
    auto underline = late->savedStyles->get("UnderLine").object<OrvelKitAnnObjectStyle>();
    ASSERT_TRUE(highlight && underline);
    EXPECT_EQ(highlight, settings->highlightStyle());
    EXPECT_EQ(underline->lineWidth(), 2);
    EXPECT_FALSE(late->savedStyles->has("DeleteLine"));
    EXPECT_FALSE(late->savedStyles->has("Freehand"));

    // Not kept alive by the facade: a delegate the application dropped is
    // not called.
    ASSERT_EQ(facade->openWithType(u"/books/fake", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    std::weak_ptr<RecordingApplication> gone = late;
    facade->setDelegate(late);
    late.reset();
    EXPECT_TRUE(gone.expired());
    facade->close();
}

// An application that closes the book from inside the scene's messages (a
// tap in the middle of the page, the end of a turn by drag): the close
// releases the scene while it is still sending, and nothing freed is touched
// (the sanitizers watch); the facade is empty after it.
TEST(OrvelKitScene, ADelegateMayCloseTheBookFromInsideAMessage) {
    struct ClosingApplication : RecordingApplication {
        std::weak_ptr<OrvelKitScene> facade;
        void singleTap(plat::Point point) override {
            RecordingApplication::singleTap(point);
            if (auto held = facade.lock()) held->close();
        }
        void didTurnPage() override {
            RecordingApplication::didTurnPage();
            if (auto held = facade.lock()) held->close();
        }
    };
    for (bool byTurn : {false, true}) {
        SCOPED_TRACE(byTurn ? "turn" : "tap");
        plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
        scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
        CMKSettingData::sharedSetting()->setAnimationType(0);
        auto facade = FacadeUnderTest::make();
        ASSERT_EQ(facade->openWithType(u"/books/fake", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
        auto app = std::make_shared<ClosingApplication>();
        app->facade = facade;
        facade->setDelegate(app);
        auto view = facade->getOrvelKitView();
        harness.window()->addSubview(view);
        facade->setOrvelKitViewFrame(plat::Rect(0, 0, 768, 1024));
        facade->updateView();
        {
            auto scene = facade->scene.lock();
            scenetest::PrepareScene(harness, *scene);
        }
        plat::test::TouchDriver touch(harness, *harness.window());
        if (byTurn)
            touch.drag(plat::Point(600, 512), plat::Point(300, 512));
        else
            touch.tap(plat::Point(384, 512));
        harness.advance(plat::Seconds(1));
        harness.settle();
        EXPECT_EQ(byTurn ? app->turns.load() : static_cast<int>(app->taps.size()), 1);
        EXPECT_FALSE(facade->hasScene());
        EXPECT_EQ(app->styleSaves, 1);
        EXPECT_EQ(DirectorScenes(), 0u);
        EXPECT_TRUE(facade->scene.expired());
        view->removeFromSuperview();
    }
}

// The application's responder: one given before the open reaches no scene;
// given after it, the menu actions are admitted while it is first responder,
// and it is not kept alive by the facade.
TEST(OrvelKitScene, TheResponderReachesOnlyTheSceneOpenWhenItIsGiven) {
    struct FacadeResponder : plat::ViewController {
        bool canBecomeFirstResponder() const override { return true; }
    };
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto responder = std::make_shared<FacadeResponder>();
    ASSERT_TRUE(responder->becomeFirstResponder());
    auto facade = FacadeUnderTest::make();
    facade->setResponder(responder);
    ASSERT_EQ(facade->openWithType(u"/books/fake", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    auto scene = facade->scene.lock();
    EXPECT_FALSE(scene->responder());
    EXPECT_FALSE(facade->canPerformActionWithSender("copyTextMenuItem:", nullptr));
    facade->setResponder(responder);
    EXPECT_EQ(scene->responder(), responder);
    EXPECT_TRUE(facade->canPerformActionWithSender("copyTextMenuItem:", nullptr));
    EXPECT_TRUE(facade->canPerformActionWithSender("selectDictionaryItem:", nullptr));
    EXPECT_FALSE(facade->canPerformActionWithSender("paste:", nullptr));
    responder->resignFirstResponder();
    EXPECT_FALSE(facade->canPerformActionWithSender("copyTextMenuItem:", nullptr));
    std::weak_ptr<FacadeResponder> gone = responder;
    responder.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(scene->responder());
    scene.reset();
    facade->close();
}

// Forwarded requests on an open book: a negative page index gives the zero
// rectangle and no image, an empty position dictionary moves nothing, the
// extension data is nothing, and the crop record handed over stays the
// engine's while the book is open although the application let it go.
TEST(OrvelKitScene, ForwardedRequestsKeepTheirEdgesOnAnOpenBook) {
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::phone667()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 375, 667));
    auto facade = FacadeUnderTest::make();
    ASSERT_EQ(facade->openWithType(u"/books/fake", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    auto engine = facade->engine.lock();
    ASSERT_TRUE(engine);
    EXPECT_EQ(facade->getPageRectFromCropsType(-1, 0), plat::Rect());
    EXPECT_FALSE(facade->getPageImageFromSize(-1, plat::Size(100, 100)));
    EXPECT_TRUE(facade->getPageImageFromSize(2, plat::Size(100, 100)));
    engine->lastGoto.reset();
    facade->gotoPosition(plat::Dict::make());
    facade->gotoPosition(nullptr);
    EXPECT_FALSE(engine->lastGoto);
    EXPECT_FALSE(facade->getExtentionData());
    EXPECT_TRUE(facade->saveExtentionData(std::make_shared<const plat::Bytes>(plat::Bytes{1, 2})));
    EXPECT_FALSE(facade->getCatalog()) << "an empty outline is nothing";
    EXPECT_FALSE(facade->canSwitchStrategy());
    EXPECT_EQ(facade->getDocStrategy(), OrvelKitScene::kStrategyFixed);

    {
        auto crops = std::make_shared<OrvelKitCropsInfo>();
        crops->setECropsType(2);
        crops->setIsParityEnabled(true);
        crops->setRcCropsOdd(plat::Rect(1, 2, 3, 4));
        facade->setCropsInfo(crops);
    }
    auto kept = engine->cropsInfo();
    ASSERT_TRUE(kept) << "the facade keeps the record the engine reads";
    EXPECT_EQ(kept->eCropsType(), 2);
    EXPECT_EQ(kept->rcCropsOdd(), plat::Rect(1, 2, 3, 4));
    facade->close();
}

// Each feature switch of the facade reaches the selection's switch of its
// own name and no other.
TEST(OrvelKitScene, EachFeatureSwitchReachesTheSelectionsSwitchOfItsName) {
    using Setter = void (OrvelKitScene::*)(bool);
    using Getter = bool (CMKSelectionController::*)() const;
    struct Switch {
        const char* name;
        Setter set;
        Getter get;
    };
    const Switch switches[] = {
        {"annotation", &OrvelKitScene::setAnnotationEnabled, &CMKSelectionController::bEnableAnnotation},
        {"selection", &OrvelKitScene::setSelectionEnabled, &CMKSelectionController::bEnableSelection},
        {"copy", &OrvelKitScene::setCopyEnabled, &CMKSelectionController::bEnableCopy},
        {"shared", &OrvelKitScene::setSharedEnabled, &CMKSelectionController::bEnableShared},
        {"dictionary", &OrvelKitScene::setDictionaryEnabled, &CMKSelectionController::bEnableDictionary},
        {"searching", &OrvelKitScene::setSearchingEnabled, &CMKSelectionController::bEnableSearching},
    };
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    for (const auto& turned : switches) {
        SCOPED_TRACE(turned.name);
        auto facade = FacadeUnderTest::make();
        ASSERT_EQ(facade->openWithType(u"/books/fake", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
        auto selection = facade->scene.lock()->docController()->selectionController();
        ASSERT_TRUE(selection);
        std::vector<bool> before;
        for (const auto& other : switches) before.push_back(((*selection).*other.get)());
        ((*facade).*turned.set)(false);
        facade->setDoubleTapZoomInEnabled(false);
        for (size_t i = 0; i < std::size(switches); ++i)
            EXPECT_EQ(((*selection).*switches[i].get)(), &switches[i] == &turned ? false : bool(before[i]))
                << switches[i].name;
        ((*facade).*turned.set)(true);
        EXPECT_TRUE(((*selection).*turned.get)());
        facade->close();
    }
}

// Two facades read two books at once: the director keeps both scenes, and
// closing one lets only that one go.
TEST(OrvelKitScene, TwoFacadesKeepTheirOwnBooks) {
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto first = FacadeUnderTest::make(), second = FacadeUnderTest::make();
    ASSERT_EQ(first->openWithType(u"/books/first", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    ASSERT_EQ(second->openWithType(u"/books/second", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    EXPECT_EQ(DirectorScenes(), 2u);
    EXPECT_NE(first->getOrvelKitView(), second->getOrvelKitView());
    first->close();
    EXPECT_EQ(DirectorScenes(), 1u);
    EXPECT_TRUE(second->hasScene());
    EXPECT_TRUE(second->getOrvelKitView());
    EXPECT_EQ(second->engine.lock()->closes, 0);
    second->close();
    EXPECT_EQ(DirectorScenes(), 0u);
}

// An open on a facade that holds a book closes that book first: its engine
// closes before the second book's engine opens, the director holds only the
// second scene, and the first scene is gone.
TEST(OrvelKitScene, AnOpenOnAFacadeThatHoldsABookClosesThatBookFirst) {
    plat::test::Harness harness(scenetest::ManualQueueOptions(plat::DeviceProfile::tablet()));
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    auto facade = FacadeUnderTest::make();
    auto app = std::make_shared<RecordingApplication>();
    ASSERT_EQ(facade->openWithType(u"/books/first", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    facade->setDelegate(app);
    auto first = facade->engine.lock();
    std::weak_ptr<SceneUnderTest> firstScene = facade->scene;
    ASSERT_EQ(facade->openWithType(u"/books/second", CMKDocEngine::kDocTypePDF), OrvelKitScene::kOpened);
    EXPECT_EQ(first->closes, 1);
    EXPECT_EQ(app->styleSaves, 1) << "the first book was released as by close";
    EXPECT_TRUE(firstScene.expired());
    EXPECT_EQ(DirectorScenes(), 1u);
    EXPECT_EQ(facade->getOrvelKitView(), facade->scene.lock()->getView());
    facade.reset();
    EXPECT_EQ(DirectorScenes(), 0u) << "a facade dropped without close lets its book go";
}

}  // namespace
