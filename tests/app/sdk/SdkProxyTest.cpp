// The proxies through which the application calls the SDK's facade, bound
// to a facade that records what it is sent: a missing required argument
// throws before anything is sent, strings cross as UTF-8, the scene proxy
// keeps the application's delegate alive until it is disposed, and only
// the messages a delegate overrides reach the scene as answered.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingFacade.h"
#include "core/Threads.h"
#include "shell/sdk/OrvelKitProxyTemplates.h"
#include "ui/Controls.h"

namespace recording {
// Runs the proxy templates over the recording facade and compares the log with the lines each call
// should leave. Both the facade's classes and the tests reach that log through this function,
// whose static vector is created on first use and lasts for the whole program. The fixture empties
// it before each test, and a test empties it again when its own preparation has logged something.
// The tests cover refused arguments, text conversion, the delegate's lifetime and dispatch, and
// the sharing of value records.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
}  // namespace recording

namespace {

using Scene = app::sdk::BasicOrvelKitScene<recording::Facade>;
using Doc = app::sdk::BasicOrvelKitDoc<recording::Facade>;
using Setting = app::sdk::BasicOrvelKitSetting<recording::Facade>;
using Color = app::sdk::BasicOrvelKitColor<recording::Facade>;
using Style = app::sdk::BasicOrvelKitAnnObjectStyle<recording::Facade>;
using Background = app::sdk::BasicOrvelKitViewBackground<recording::Facade>;
using CropsInfo = app::sdk::BasicOrvelKitCropsInfo<recording::Facade>;
using Kit = app::sdk::BasicOrvelKit<recording::Facade>;
using app::sdk::SceneDelegateMethod;

// Shares the log with the tests as a read-only view; a test that has to empty it goes to
// recording::Log() itself.
class SdkProxies : public ::testing::Test {
protected:
    // The log outlives a single test, so lines left by an earlier one would otherwise turn up in
    // the comparisons of the next.
    void SetUp() override { recording::Log().clear(); }
    static const std::vector<std::string>& Sent() { return recording::Log(); }
};

// Every required argument of the proxies, missing: each throws
// std::invalid_argument naming its member and parameter, and none of the
// calls reaches the facade.
TEST_F(SdkProxies, EachMissingRequiredArgumentThrowsAndSendsNothing) {
    // The proxies are built over facade objects made directly with make_shared, so no create line
    // is logged for them.
    Scene scene(std::make_shared<recording::Scene>());
    Doc doc(std::make_shared<recording::Doc>());
    Background background(std::make_shared<recording::ViewBackground>());
    auto style = Style::initStyleWithRedGreenBlueAphla(0, 0, 0, 1);
    // These are valid values for the arguments that a case is not about, so that just one argument
    // is missing in each call.
    const plat::Secret password("secret");
    auto sender = std::make_shared<plat::Object>();
    auto dict = plat::Dict::make();
    auto array = std::make_shared<plat::Array>();
    // Creating the style above logged a colour line. Without this the check for an empty log at
    // the end would fail although no refused call had sent anything.
    recording::Log().clear();

    // One refused call, with the two names its error message has to contain. The lambdas capture
    // by reference, so the proxies and values above must live as long as the list does.
    struct Case {
        const char* member;
        const char* parameter;
        std::function<void()> call;
    };
    // A member with several required arguments has an entry for each of them, with the others
    // given. openWithKeyWithType, for instance, comes once without a path and once without a key,
    // so the message must name the right parameter and not merely the first.
    const std::vector<Case> cases = {
        {"OrvelKitScene::openWithType", "path", [&] { scene.openWithType(std::nullopt, 0); }},
        {"OrvelKitScene::openWithKeyWithType", "path", [&] { scene.openWithKeyWithType(std::nullopt, &password, 0); }},
        {"OrvelKitScene::openWithKeyWithType", "key", [&] { scene.openWithKeyWithType("book.drux", nullptr, 0); }},
        {"OrvelKitScene::editingBookMarkOldTitleWithIndex", "title",
         [&] { scene.editingBookMarkOldTitleWithIndex(std::nullopt, 1); }},
        {"OrvelKitScene::canPerformActionWithSender", "action",
         [&] { scene.canPerformActionWithSender(std::nullopt, sender); }},
        {"OrvelKitScene::canPerformActionWithSender", "sender",
         [&] { scene.canPerformActionWithSender("copyTextMenuItem:", nullptr); }},
        {"OrvelKitScene::copyTextMenuItem", "sender", [&] { scene.copyTextMenuItem(nullptr); }},
        {"OrvelKitScene::selectAllTextItem", "sender", [&] { scene.selectAllTextItem(nullptr); }},
        {"OrvelKitScene::noteMenuItem", "sender", [&] { scene.noteMenuItem(nullptr); }},
        {"OrvelKitScene::backMainMenuItem", "sender", [&] { scene.backMainMenuItem(nullptr); }},
        {"OrvelKitScene::highlightMenuItem", "sender", [&] { scene.highlightMenuItem(nullptr); }},
        {"OrvelKitScene::crosslineMenuItem", "sender", [&] { scene.crosslineMenuItem(nullptr); }},
        {"OrvelKitScene::underlineMenuItem", "sender", [&] { scene.underlineMenuItem(nullptr); }},
        {"OrvelKitScene::annMenuItem", "sender", [&] { scene.annMenuItem(nullptr); }},
        {"OrvelKitScene::drawMenuItem", "sender", [&] { scene.drawMenuItem(nullptr); }},
        {"OrvelKitScene::searchingFor", "search", [&] { scene.searchingFor(nullptr); }},
        {"OrvelKitScene::gotoPosition", "position", [&] { scene.gotoPosition(nullptr); }},
        {"OrvelKitScene::highlightPosition", "position", [&] { scene.highlightPosition(nullptr); }},
        {"OrvelKitScene::getCurrentPosition", "position", [&] { scene.getCurrentPosition(nullptr); }},
        {"OrvelKitScene::getPosfromPercentToPos", "position", [&] { scene.getPosfromPercentToPos(0.5, nullptr); }},
        {"OrvelKitScene::getPosfromPagesInfoToPos", "pagesInfo",
         [&] { scene.getPosfromPagesInfoToPos(nullptr, dict); }},
        {"OrvelKitScene::getPosfromPagesInfoToPos", "position",
         [&] { scene.getPosfromPagesInfoToPos(array, nullptr); }},
        {"OrvelKitScene::writeBookMarks", "bookMarks", [&] { scene.writeBookMarks(nullptr); }},
        {"OrvelKitScene::getAnnotationfromPageToArray", "annotations",
         [&] { scene.getAnnotationfromPageToArray(1, nullptr); }},
        {"OrvelKitScene::saveExtentionData", "data", [&] { scene.saveExtentionData(nullptr); }},
        {"OrvelKitScene::setCropsInfo", "cropsInfo", [&] { scene.setCropsInfo(nullptr); }},
        {"OrvelKitScene::setResponder", "responder", [&] { scene.setResponder(nullptr); }},
        {"OrvelKitScene::destroy", "scene", [&] { Scene::destroy(nullptr); }},
        {"OrvelKitDoc::openWithType", "path", [&] { doc.openWithType(std::nullopt, 1); }},
        {"OrvelKitDoc::openWithKeyWithType", "path", [&] { doc.openWithKeyWithType(std::nullopt, &password, 1); }},
        {"OrvelKitDoc::openWithKeyWithType", "key", [&] { doc.openWithKeyWithType("book.pdf", nullptr, 1); }},
        {"OrvelKitDoc::destroy", "document", [&] { Doc::destroy(nullptr); }},
        {"OrvelKitSetting::setBackground", "background", [&] { Setting::setBackground(nullptr); }},
        {"OrvelKitSetting::setHighlightStyle", "style", [&] { Setting::setHighlightStyle(nullptr); }},
        {"OrvelKitSetting::setDeletelineStyle", "style", [&] { Setting::setDeletelineStyle(nullptr); }},
        {"OrvelKitSetting::setUnderlineStyle", "style", [&] { Setting::setUnderlineStyle(nullptr); }},
        {"OrvelKitSetting::setFreehandStyle", "style", [&] { Setting::setFreehandStyle(nullptr); }},
        {"OrvelKitSetting::setPagesBreakInfo", "info", [&] { Setting::setPagesBreakInfo(nullptr); }},
        {"OrvelKitSetting::setDataBaseLock", "lock", [&] { Setting::setDataBaseLock(nullptr, nullptr); }},
        {"OrvelKitSetting::setGBKFontWithPath", "name", [&] { Setting::setGBKFontWithPath(std::nullopt, "f.ttf"); }},
        {"OrvelKitSetting::setGBKFontWithPath", "path", [&] { Setting::setGBKFontWithPath("Song", std::nullopt); }},
        {"OrvelKitSetting::setAnsiFontWithPath", "name",
         [&] { Setting::setAnsiFontWithPath(std::nullopt, "f.ttf"); }},
        {"OrvelKitSetting::setAnsiFontWithPath", "path", [&] { Setting::setAnsiFontWithPath("Serif", std::nullopt); }},
        {"OrvelKitSetting::setCatalogFilePath", "path", [&] { Setting::setCatalogFilePath(std::nullopt); }},
        {"OrvelKitSetting::setSelectTextImagePath", "path", [&] { Setting::setSelectTextImagePath(std::nullopt); }},
        {"OrvelKitSetting::setMagicGlassImagePath", "path", [&] { Setting::setMagicGlassImagePath(std::nullopt); }},
        {"OrvelKitViewBackground::setBacgroundImage", "bacgroundImage",
         [&] { background.setBacgroundImage(nullptr); }},
        {"OrvelKitViewBackground::setBacgroundColor", "bacgroundColor",
         [&] { background.setBacgroundColor(std::nullopt); }},
        {"OrvelKitViewBackground::setTextColor", "textColor", [&] { background.setTextColor(std::nullopt); }},
        {"OrvelKitAnnObjectStyle::setColor", "color", [&] { style.setColor(std::nullopt); }},
    };
    for (const Case& test : cases) {
        // All cases run through the same lines of the loop, so a failure would not show which one
        // it was; the trace adds the member and parameter to the report.
        SCOPED_TRACE(std::string(test.member) + " " + test.parameter);
        try {
            test.call();
            // Reached only if the call returned normally. ADD_FAILURE does not leave the test, so
            // the remaining cases are still tried. An exception of another type is not caught
            // below and ends the test as failed.
            ADD_FAILURE() << "no argument error";
        } catch (const std::invalid_argument& error) {
            const std::string what = error.what();
            // Looks for the names inside the message and leaves the rest of its wording free.
            EXPECT_NE(what.find(test.member), std::string::npos) << what;
            // The quotes make the parameter match as a whole word: 'position' would not be
            // satisfied by a longer name that merely contains it.
            EXPECT_NE(what.find(std::string("'") + test.parameter + "'"), std::string::npos) << what;
        }
    }
    // front() is evaluated only when the check fails, and then the log has at least one line. On
    // success the streamed part is not executed, so the empty vector is not touched.
    EXPECT_TRUE(Sent().empty()) << Sent().front();
    // The proxies are still whole: a call with its arguments goes through.
    EXPECT_EQ(scene.openWithType("book.drux", 0), 0);
    // The equality also confirms that the refused calls before it left nothing behind, as this
    // must be the only line.
    EXPECT_EQ(Sent(), std::vector<std::string>{"OrvelKitScene::openWithType path=book.drux type=0"});
}

// Strings go to the facade converted from UTF-8 and come back as UTF-8; an
// empty string is an argument like any other (an empty font name is
// stored, not refused); the database handle passes without a test.
TEST_F(SdkProxies, StringsCrossAsUtf8AndEmptyIsNotMissing) {
    Scene scene(std::make_shared<recording::Scene>());
    Doc doc(std::make_shared<recording::Doc>());
    // The bytes C3 A4 are one character in UTF-8, so a key converted wrongly on its way would show
    // in the logged line.
    const plat::Secret password("p\xC3\xA4ss");
    auto sender = std::make_shared<plat::Object>();
    plat::Lock lock;
    recording::Log().clear();

    // E4 B9 A6 is a single three-byte character in the path. It is turned into UTF-16 for the
    // facade and back to UTF-8 for the log, and has to come out with the same bytes.
    scene.openWithKeyWithType("/Documents/\xE4\xB9\xA6.drux", &password, 0);
    // An empty title must be sent on, unlike std::nullopt, which the test above expects to be
    // refused.
    scene.editingBookMarkOldTitleWithIndex("", 3);
    EXPECT_TRUE(scene.canPerformActionWithSender("noteMenuItem:", sender));
    // The expected value is wrapped in an optional, so an absent selection would fail here and not
    // pass for an empty text.
    EXPECT_EQ(scene.getSelectText(), std::optional<std::string>("\xE4\xB8\xAD\xE6\x96\x87"));
    doc.openWithType("b.pdf", 1);
    Setting::setGBKFontWithPath("", "/fonts/\xE5\xAE\x8B.ttf");
    // The database is null but the lock is given. Only the lock is required, so the call has to go
    // through and log "database=none".
    Setting::setDataBaseLock(nullptr, &lock);
    EXPECT_EQ(Kit::version(), "1.0 \xE7\x89\x88");
    auto info = doc.getDocInfo();
    // Stops the test if no record came, because the lines after it dereference info.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title(), "\xE4\xB9\xA6\xE5\x90\x8D");
    EXPECT_EQ(info->publisher(), "");
    // The number is above the 32-bit range, so this also shows that the proxy passes it at full
    // width.
    EXPECT_EQ(info->number(), uint64_t(1) << 40);

    // The reads of title, publisher and number are absent here because DocInfo logs nothing; the
    // list ends with the call that fetched the record.
    const std::vector<std::string> expected = {
        "OrvelKitScene::openWithKeyWithType path=/Documents/\xE4\xB9\xA6.drux key=p\xC3\xA4ss type=0",
        "OrvelKitScene::editingBookMarkOldTitleWithIndex title= index=3",
        "OrvelKitScene::canPerformActionWithSender action=noteMenuItem:",
        "OrvelKitScene::getSelectText",
        "OrvelKitDoc::openWithType path=b.pdf type=1",
        "OrvelKitSetting::setGBKFontWithPath name= path=/fonts/\xE5\xAE\x8B.ttf",
        "OrvelKitSetting::setDataBaseLock database=none",
        "OrvelKit::version",
        "OrvelKitDoc::getDocInfo",
    };
    // Comparing whole vectors checks the text, the order and the number of lines together, so an
    // extra call fails as surely as a missing one.
    EXPECT_EQ(Sent(), expected);
}

// Overrides two messages, one that returns nothing and one that returns a value, so the tests can
// follow both kinds through the adapter between facade and application.
class TurnListener : public app::sdk::OrvelKitSceneDelegate {
public:
    // The set of overridden messages is computed from the class named here and handed to the base.
    // A listener that names another class would announce that class's messages in place of its
    // own.
    TurnListener() : OrvelKitSceneDelegate(overridesOf<TurnListener>()) {}
    void didTurnPage() override { ++turns; }
    // The strict comparison gives both answers from simple input: a scale of 2 yields true and a
    // scale of 1 yields false.
    bool isPageBreakExists(double scale) override { return scale > 1; }
    int turns = 0;

protected:
    // Lets a derived listener pass the set worked out for itself. Through the public constructor
    // the set would be that of TurnListener, and messages overridden further down would count as
    // unanswered.
    explicit TurnListener(Overrides overrides) : OrvelKitSceneDelegate(overrides) {}
};

// A listener of a listener lists its own overrides, which take in its
// base's.
class TapAndTurnListener : public TurnListener {
public:
    // Names the most derived class, so the set holds singleTap from here and didTurnPage and
    // isPageBreakExists from the base, three in all.
    TapAndTurnListener() : TurnListener(overridesOf<TapAndTurnListener>()) {}
    // Keeps the points themselves, so a test can check the coordinates as well as the number of
    // taps.
    void singleTap(plat::Point point) override { taps.push_back(point); }
    std::vector<plat::Point> taps;
};

// The scene proxy keeps the delegate alive until the proxy is disposed;
// the facade holds it only weakly. Setting none sends none and drops it.
TEST_F(SdkProxies, SceneProxyKeepsTheDelegateAliveUntilDisposed) {
    // Held by the test as well as by the proxy, so the facade object can still be questioned after
    // the proxy has gone.
    auto facade = std::make_shared<recording::Scene>();
    // Watches without owning. Every check on the delegate's lifetime goes through this pointer,
    // which is set anew for each listener.
    std::weak_ptr<TurnListener> watched;
    {
        Scene scene(facade);
        {
            // Created in a block of its own so that the test's reference ends at the brace. From
            // there on the proxy alone decides whether the listener lives.
            auto listener = std::make_shared<TurnListener>();
            watched = listener;
            scene.setDelegate(listener);
        }
        ASSERT_FALSE(watched.expired());
        // This is the facade's side of the delegate, not the listener itself, and holding it is
        // what a scene does while it delivers a message.
        auto held = facade->heldDelegate();
        ASSERT_TRUE(held);
        // Sent as the facade would send it, so the count in the next line shows that the message
        // reached the application's listener.
        held->didTurnPage();
        EXPECT_EQ(watched.lock()->turns, 1);

        // A message under way (the scene holds what it read of its
        // delegate) keeps the delegate until it is done.
        scene.setDelegate(nullptr);
        // The facade's weak pointer is emptied at once, even though the old delegate is still in
        // use through held.
        EXPECT_FALSE(facade->heldDelegate());
        EXPECT_FALSE(watched.expired());
        // The message must still be deliverable after the delegate was replaced, since the scene
        // may be in the middle of sending one.
        held->didTurnPage();
        // Drops the last reference; the listener has to go now and not only with the proxy.
        held.reset();
        EXPECT_TRUE(watched.expired());

        auto second = std::make_shared<TurnListener>();
        watched = second;
        scene.setDelegate(second);
        // The same situation without an inner block: giving up the test's own reference leaves the
        // proxy as the only owner, until it goes out of scope at the brace below.
        second.reset();
        EXPECT_FALSE(watched.expired());
    }  // the proxy goes
    EXPECT_TRUE(watched.expired());
    // With the proxy gone nobody owns the delegate, and the facade's weak pointer gives null
    // instead of a dangling one.
    EXPECT_FALSE(facade->heldDelegate());
    const std::vector<std::string> expected = {"OrvelKitScene::setDelegate given", "OrvelKitScene::setDelegate none",
                                               "OrvelKitScene::setDelegate given"};
    // The proxy's destructor logs nothing: neither a destroy nor a setDelegate follows the third
    // line.
    EXPECT_EQ(Sent(), expected);

    // destroy sends destroy and disposes the proxy with its delegate; the
    // disposed proxy sends nothing more.
    recording::Log().clear();
    // A second proxy over the same facade object, which shows that the end of the first one did
    // not make the object unusable.
    Scene scene(facade);
    auto listener = std::make_shared<TurnListener>();
    watched = listener;
    scene.setDelegate(listener);
    // Without this the test's own reference would keep the listener alive, and the check after
    // destroy would fail.
    listener.reset();
    Scene::destroy(&scene);
    EXPECT_TRUE(watched.expired());
    // A call on the disposed proxy must be refused with an exception and must not reach the
    // facade, which would log a close line.
    EXPECT_THROW(scene.close(), std::logic_error);
    // A disposed proxy counts as a bad argument to destroy, hence the more specific type. Since
    // invalid_argument derives from logic_error, expecting logic_error here would test less.
    EXPECT_THROW(Scene::destroy(&scene), std::invalid_argument);
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // two strings. The list also shows that destroy sends no setDelegate none ahead of it.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"OrvelKitScene::setDelegate given", "OrvelKitScene::destroy"}));
}

// What the scene sees of a delegate: only the overridden messages are
// answered and reach it; the others go nowhere (isPageBreakExists gives no
// answer) instead of reaching the base class, whose methods throw.
TEST_F(SdkProxies, OnlyOverriddenDelegateMethodsAreAnswered) {
    auto facade = std::make_shared<recording::Scene>();
    Scene scene(facade);
    auto listener = std::make_shared<TapAndTurnListener>();
    scene.setDelegate(listener);
    // The two messages of TurnListener and the one added by the derived class.
    EXPECT_EQ(listener->overrides().count(), 3u);
    EXPECT_TRUE(listener->answers(SceneDelegateMethod::didTurnPage));
    EXPECT_TRUE(listener->answers(SceneDelegateMethod::singleTap));
    EXPECT_TRUE(listener->answers(SceneDelegateMethod::isPageBreakExists));
    // One message that nobody overrides, to show that the set is not simply full.
    EXPECT_FALSE(listener->answers(SceneDelegateMethod::doubleTap));

    // The messages below are sent to the adapter the facade holds, as a scene would send them, and
    // not to the listener directly.
    auto held = facade->heldDelegate();
    ASSERT_TRUE(held);
    // Every message the scene can send; only three are answered.
    EXPECT_NO_THROW({
        held->singleTap(plat::Point(3, 4));
        held->doubleTap(plat::Point(5, 6));
        held->touchMovingHorizontalWithPoints(1, plat::Value());
        held->toucHMovingVerticalWithPoints(1, plat::Value());
        held->didClosedDoc();
        held->didTurnPage();
        held->processingCatalog(0.5);
        held->completedCatalog();
        held->changedStrategy();
        held->popAnnotationViewController();
        held->didSelectedAnnotationViewController();
        held->didAnnotated(2);
        held->saveAnnData(plat::Dict::make());
        held->saveLightDegree(0.7);
        held->savePagesBreakInfo(std::make_shared<plat::Array>());
        held->processingPages(0.1);
        held->startingProcessPages();
        held->updateFixedSettings();
        held->selectShareItem(u"x");
        held->selectDictionaryItem(plat::Value());
        held->donePageDrawing();
        held->didFailToSaveAnnotations();
    });
    // Counted once although some twenty different messages were sent, so no other message was
    // mistaken for a page turn.
    EXPECT_EQ(listener->turns, 1);
    // Ends the test unless there is exactly one tap, because the next line reads the first
    // element.
    ASSERT_EQ(listener->taps.size(), 1u);
    EXPECT_EQ(listener->taps[0].x, 3);
    EXPECT_EQ(held->isPageBreakExists(2), std::optional<bool>(true));
    // An answer of false is still an answer. The comparison with an optional tells it from
    // std::nullopt, which a delegate without the override gives further down.
    EXPECT_EQ(held->isPageBreakExists(1), std::optional<bool>(false));

    // A delegate that overrides nothing answers nothing.
    class Silent : public app::sdk::OrvelKitSceneDelegate {
    public:
        Silent() : OrvelKitSceneDelegate(overridesOf<Silent>()) {}
    };
    auto silent = std::make_shared<Silent>();
    scene.setDelegate(silent);
    // Has to be read again: the pointer from before still refers to the adapter of the previous
    // listener.
    held = facade->heldDelegate();
    EXPECT_EQ(silent->overrides().count(), 0u);
    // The same question with the same scale as above, now without an override, has to give no
    // answer at all.
    EXPECT_EQ(held->isPageBreakExists(2), std::nullopt);
    // Dropped silently on the adapter's side. The same call made directly on the delegate throws,
    // as the checks below show.
    EXPECT_NO_THROW(held->didTurnPage());

    // The base class's own methods throw when invoked.
    app::sdk::OrvelKitSceneDelegate& base = *silent;
    // The calls are virtual, and since Silent overrides nothing they end in the base class. This
    // is the outcome from which the filtering by the set of overrides protects a scene.
    EXPECT_THROW(base.didTurnPage(), std::logic_error);
    EXPECT_THROW(base.singleTap(plat::Point()), std::logic_error);
    EXPECT_THROW(base.isPageBreakExists(1), std::logic_error);
    EXPECT_THROW(base.donePageDrawing(), std::logic_error);
}

// The value records: the initialisers' defaults, and a proxy of an
// existing record that wraps the same record.
TEST_F(SdkProxies, ValueRecordsWrapTheFacadesRecords) {
    auto plain = Style::initStyleWithRedGreenBlueAphla(0.1, 0.2, 0.3, 0.4);
    // The values come from the facade's shortest initialiser, which fills in style 1 and width 0
    // itself.
    EXPECT_EQ(plain.lineStyle(), 1);
    EXPECT_EQ(plain.lineWidth(), 0);
    auto styled = Style::initStyleWithRedGreenBlueAphlaStyle(0, 0, 0, 1, 3);
    EXPECT_EQ(styled.lineStyle(), 3);
    // Only the style was given, so the width is the default of 2.
    EXPECT_EQ(styled.lineWidth(), 2);
    // The proxy returns an optional result for the colour, so its presence is checked before the
    // following lines use it.
    ASSERT_TRUE(plain.color());
    EXPECT_EQ(plain.color()->blue(), 0.3);
    // Wraps a record that already exists. The next line compares addresses and so proves that no
    // new record was made for the second proxy.
    Color same(plain.color()->handle());
    EXPECT_EQ(same.handle(), plain.handle()->color());

    // The application fills records through the setters; a colour given to
    // a style is the style's record, so a later change reaches the style.
    Color picked;
    // Changes the record that the default-constructed proxy brought with it, before any style
    // knows of it.
    picked.setRed(0.9), picked.setGreen(0.8), picked.setBlue(0.7), picked.setAlpha(0.6);
    styled.setColor(picked);
    styled.setLineStyle(4);
    styled.setLineWidth(3.5);
    // Made after the colour was handed over: alpha goes from 0.6 to 0.25 through picked, and the
    // style has to report 0.25 because both refer to one record.
    picked.setAlpha(0.25);
    ASSERT_TRUE(styled.color());
    // Identity is checked first; the component checks after it then confirm that the values can be
    // read through the style as well.
    EXPECT_EQ(styled.color()->handle(), picked.handle());
    EXPECT_EQ(styled.color()->red(), 0.9);
    EXPECT_EQ(styled.color()->green(), 0.8);
    EXPECT_EQ(styled.color()->blue(), 0.7);
    EXPECT_EQ(styled.color()->alpha(), 0.25);
    EXPECT_EQ(styled.lineStyle(), 4);
    EXPECT_EQ(styled.lineWidth(), 3.5);

    CropsInfo crops;
    crops.setRcCropsOdd(plat::Rect(1, 2, 3, 4));
    // The rectangle was set through the first proxy and is read through the second, which works
    // only if both use the same record.
    CropsInfo wrapped(crops.handle());
    // In Rect(1, 2, 3, 4) the height is the last argument, so 4 is expected.
    EXPECT_EQ(wrapped.rcCropsOdd().size.height, 4);
}

}  // namespace
