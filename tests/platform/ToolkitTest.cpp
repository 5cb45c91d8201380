// The toolkit model: navigation order and completion, the message centre's
// matching and unsubscribing, bindable properties and renderers, alerts
// answered through the harness, pages' named children and the application's
// notices.
#include <gtest/gtest.h>

#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "tk/Toolkit.h"
#include "ui/Controls.h"
#include "ui/View.h"

using namespace plat;
using namespace plat::tk;

namespace {

// The toolkit's page, named here so that another file's `Page` in the same
// unity batch does not make the name ambiguous.
using plat::tk::Page;

// A page that records when it comes to the top and leaves it.
class RecordingPage : public Page {
public:
    RecordingPage(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void OnAppearing() override { m_log->push_back("+" + m_name); }
    void OnDisappearing() override { m_log->push_back("-" + m_name); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

bool IsShown(const std::shared_ptr<Page>& page) {
    for (View* v = page->view().get(); v; v = v->superview()) {
        if (dynamic_cast<Window*>(v)) return true;
    }
    return false;
}

// Pushes b over a, then c, then pops twice, recording each step's end.
Task<void> PushTwicePopTwice(std::shared_ptr<Navigation> nav, std::shared_ptr<Page> b, std::shared_ptr<Page> c,
                             std::vector<std::string>* log) {
    auto pushB = nav->PushAsync(b, true);
    co_await std::move(pushB);
    log->push_back("pushed b");
    auto pushC = nav->PushAsync(c, false);
    co_await std::move(pushC);
    log->push_back("pushed c");
    auto popC = nav->PopAsync(true);
    auto first = co_await std::move(popC);
    log->push_back(first == c ? "popped c" : "popped ?");
    auto popB = nav->PopAsync(true);
    auto second = co_await std::move(popB);
    log->push_back(second == b ? "popped b" : "popped ?");
    auto popRoot = nav->PopAsync(true);
    auto none = co_await std::move(popRoot);
    log->push_back(none ? "popped the root" : "root stays");
}

TEST(ToolkitNavigation, PushesAndPopsInOrderAndCompletesAfterTheTransition) {
    test::Harness h;
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingPage>("a", &log);
    auto b = std::make_shared<RecordingPage>("b", &log);
    auto c = std::make_shared<RecordingPage>("c", &log);
    auto nav = Navigation::create(a);
    h.window()->setRootViewController(nav->controller());

    auto run = PushTwicePopTwice(nav, b, c, &log);
    // The animated push changed the stack and the screen at once, but is not
    // done until its transition has run on the clock.
    EXPECT_EQ(nav->NavigationStack(), (std::vector<std::shared_ptr<Page>>{a, b}));
    EXPECT_EQ(b->navigation(), nav);
    EXPECT_TRUE(IsShown(b));
    EXPECT_FALSE(IsShown(a));
    h.advance(Seconds(Navigation::kTransition / 2));
    EXPECT_EQ(log, (std::vector<std::string>{"-a", "+b"}));

    h.advance(Seconds(Navigation::kTransition / 2));
    // The push of c needs no animation, so the pop of c follows at once.
    EXPECT_EQ(nav->NavigationStack(), (std::vector<std::shared_ptr<Page>>{a, b}));
    EXPECT_FALSE(run.isReady());
    h.advance(Seconds(Navigation::kTransition * 3));
    ASSERT_TRUE(run.isReady());
    run.result();
    EXPECT_EQ(log, (std::vector<std::string>{"-a", "+b", "pushed b", "-b", "+c", "pushed c", "-c", "+b", "popped c",
                                             "-b", "+a", "popped b", "root stays"}));
    EXPECT_EQ(nav->NavigationStack(), (std::vector<std::shared_ptr<Page>>{a}));
    EXPECT_EQ(b->navigation(), nullptr);
    EXPECT_TRUE(IsShown(a));
}

TEST(ToolkitNavigation, RefusesNoPageAndAPageThatIsOnAStack) {
    test::Harness h;
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingPage>("a", &log);
    auto b = std::make_shared<RecordingPage>("b", &log);
    auto nav = Navigation::create(a);
    auto other = Navigation::create(b);

    for (auto page : {std::shared_ptr<Page>(), std::shared_ptr<Page>(a), std::shared_ptr<Page>(b)}) {
        auto push = nav->PushAsync(page, false);
        ASSERT_TRUE(push.isReady());
        EXPECT_THROW(push.result(), std::invalid_argument);
    }
    EXPECT_EQ(nav->NavigationStack().size(), 1u);
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(Navigation::create(b), std::invalid_argument);
}

struct SenderA {};
struct SenderB {};

TEST(ToolkitMessageCentre, DeliversOnlyToSubscriptionsOfTheSameNameSenderAndArgumentKind) {
    test::Harness h;
    std::vector<std::string> got;
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    MessageCentre::Subscribe<SenderA>(&s1, "m", [&](SenderA&) { got.push_back("A m"); });
    MessageCentre::Subscribe<SenderA, int>(&s2, "m", [&](SenderA&, const int& n) {
        got.push_back("A m int " + std::to_string(n));
    });
    MessageCentre::Subscribe<SenderB>(&s3, "m", [&](SenderB&) { got.push_back("B m"); });
    MessageCentre::Subscribe<SenderA>(&s4, "n", [&](SenderA&) { got.push_back("A n"); });

    SenderA a;
    SenderB b;
    struct Case {
        std::function<void()> send;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {[&] { MessageCentre::Send(a, "m"); }, {"A m"}},
        {[&] { MessageCentre::Send(a, "m", 7); }, {"A m int 7"}},
        {[&] { MessageCentre::Send(a, "m", 7.0); }, {}},  // a double is another argument kind
        {[&] { MessageCentre::Send(b, "m"); }, {"B m"}},
        {[&] { MessageCentre::Send(b, "m", 7); }, {}},
        {[&] { MessageCentre::Send(a, "n"); }, {"A n"}},
        {[&] { MessageCentre::Send(a, "M"); }, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        got.clear();
        cases[i].send();
        EXPECT_EQ(got, cases[i].expected) << "case " << i;
    }

    // Unsubscribing goes by the same three: the argument-less subscription of
    // s2 does not exist, so its int subscription stays.
    MessageCentre::Unsubscribe<SenderA>(&s2, "m");
    MessageCentre::Unsubscribe<SenderA>(&s1, "m");
    got.clear();
    MessageCentre::Send(a, "m");
    MessageCentre::Send(a, "m", 1);
    EXPECT_EQ(got, (std::vector<std::string>{"A m int 1"}));
    MessageCentre::Unsubscribe<SenderA, int>(&s2, "m");
    MessageCentre::Unsubscribe<SenderB>(&s3, "m");
    MessageCentre::Unsubscribe<SenderA>(&s4, "n");
    EXPECT_EQ(MessageCentre::subscriptionCount(), 0u);
}

TEST(ToolkitMessageCentre, UnsubscribingDuringADeliveryStopsItAtOnce) {
    test::Harness h;
    std::vector<std::string> got;
    int first = 0, second = 0, third = 0;
    SenderA a;
    // The first handler unsubscribes itself and the third, which this very
    // send would reach later; the second subscribes again (a replacement)
    // while the send runs.
    MessageCentre::Subscribe<SenderA, std::string>(&first, "m", [&](SenderA&, const std::string& text) {
        got.push_back("first " + text);
        MessageCentre::Unsubscribe<SenderA, std::string>(&first, "m");
        MessageCentre::Unsubscribe<SenderA, std::string>(&third, "m");
    });
    MessageCentre::Subscribe<SenderA, std::string>(&second, "m", [&](SenderA&, const std::string& text) {
        got.push_back("second " + text);
        MessageCentre::Subscribe<SenderA, std::string>(&second, "m", [&](SenderA&, const std::string& t) {
            got.push_back("second again " + t);
        });
    });
    MessageCentre::Subscribe<SenderA, std::string>(&third, "m", [&](SenderA&, const std::string& text) {
        got.push_back("third " + text);
    });

    MessageCentre::Send(a, "m", std::string("1"));
    MessageCentre::Send(a, "m", std::string("2"));
    EXPECT_EQ(got, (std::vector<std::string>{"first 1", "second 1", "second again 2"}));
    EXPECT_EQ(MessageCentre::subscriptionCount(), 1u);
    MessageCentre::Unsubscribe<SenderA, std::string>(&second, "m");
    got.clear();
    MessageCentre::Send(a, "m", std::string("3"));
    EXPECT_TRUE(got.empty());
}

// An element with one text property, whose change callback records.
class Viewer : public Element {
public:
    static const BindableProperty& AddressProperty() {
        static auto property = BindableProperty::Create(
            "Address", "Viewer", std::nullopt, BindingMode::OneWay,
            [](Element& element, const PropertyValue& oldValue, const PropertyValue& newValue) {
                static_cast<Viewer&>(element).changes.emplace_back(oldValue, newValue);
            });
        return *property;
    }
    PropertyValue Address() const { return GetValue(AddressProperty()); }
    void SetAddress(PropertyValue value) { SetValue(AddressProperty(), std::move(value)); }
    std::vector<std::pair<PropertyValue, PropertyValue>> changes;
};

class Plain : public Element {};

// A renderer that records what it is told and shows a label.
class ViewerRenderer : public Renderer {
public:
    static inline std::vector<std::string> log;

protected:
    void OnElementChanged(std::shared_ptr<Element> oldElement, std::shared_ptr<Element> newElement) override {
        log.push_back(std::string(oldElement ? "old" : "no old") + (newElement ? " new" : " no new"));
        if (newElement) SetNativeControl(std::make_shared<Label>());
    }
    void OnElementPropertyChanged(const std::string& propertyName) override {
        auto viewer = std::static_pointer_cast<Viewer>(element());
        log.push_back(propertyName + "=" + viewer->Address().value_or("none"));
    }
};

TEST(ToolkitElement, BindablePropertyTellsItsCallbackAndTheRendererOfRealChanges) {
    test::Harness h;
    ViewerRenderer::log.clear();
    Renderers::add<Viewer, ViewerRenderer>();
    auto viewer = std::make_shared<Viewer>();
    EXPECT_EQ(viewer->Address(), std::nullopt);

    auto shown = viewer->realize();
    EXPECT_TRUE(std::dynamic_pointer_cast<Label>(shown));
    EXPECT_EQ(viewer->realize(), shown);  // one renderer per placing
    viewer->SetAddress("lectra-app:///a.html");
    viewer->SetAddress("lectra-app:///a.html");  // the same value: no notice
    viewer->SetAddress("");
    viewer->SetAddress(std::nullopt);
    using Change = std::pair<PropertyValue, PropertyValue>;
    EXPECT_EQ(viewer->changes, (std::vector<Change>{{std::nullopt, "lectra-app:///a.html"},
                                                    {"lectra-app:///a.html", ""},
                                                    {"", std::nullopt}}));
    viewer->unrealize();
    viewer->SetAddress("x");  // no renderer listens any more
    EXPECT_EQ(ViewerRenderer::log, (std::vector<std::string>{"no old new", "Address=lectra-app:///a.html",
                                                             "Address=", "Address=none", "old no new"}));

    // An element type without a renderer shows an empty view.
    auto plain = std::make_shared<Plain>();
    auto empty = plain->realize();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(std::dynamic_pointer_cast<Label>(empty));
    EXPECT_EQ(ViewerRenderer::log.size(), 5u);
}

// A page whose code builds four children, three of them named.
class FormPage : public Page {
public:
    FormPage() {
        Add("viewer", std::make_shared<Viewer>(), Rect(0, 0, 100, 50));
        Add("title", std::make_shared<Label>(), Rect(0, 50, 100, 20));
        Add("", std::make_shared<Button>(), Rect(0, 70, 40, 40));
        Add("slider", std::make_shared<Slider>(), Rect(0, 110, 100, 20));
    }
    void AddAgain() { Add("title", std::make_shared<Label>(), Rect()); }
};

TEST(ToolkitPage, BuildsItsChildrenInOrderAndFindsThemByNameAndType) {
    test::Harness h;
    Renderers::add<Viewer, ViewerRenderer>();
    auto page = std::make_shared<FormPage>();
    EXPECT_EQ(page->names(), (std::vector<std::string>{"viewer", "title", "slider"}));
    EXPECT_EQ(page->childCount(), 4u);
    ASSERT_EQ(page->view()->subviews().size(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Label>(page->view()->subviews()[0]));  // the viewer's renderer
    EXPECT_EQ(page->view()->subviews()[3]->frame(), Rect(0, 110, 100, 20));
    EXPECT_TRUE(page->FindByName<Viewer>("viewer"));
    EXPECT_TRUE(page->FindByName<Label>("title"));
    EXPECT_FALSE(page->FindByName<Slider>("title"));  // another kind
    EXPECT_FALSE(page->FindByName<View>("missing"));
    EXPECT_THROW(page->AddAgain(), std::invalid_argument);
}

TEST(ToolkitAlert, IsDrawnInTheWindowAndAnswersWhatTheHarnessChose) {
    test::Harness h;
    auto window = h.window();
    auto page = std::make_shared<Page>();
    EXPECT_FALSE(h.answerAlert(true));  // none open

    auto first = page->DisplayAlert(u"Restore", u"Go back to page 12?", u"Yes", u"No");
    auto second = page->DisplayAlert(u"Again", u"Another?", u"OK", u"");
    ASSERT_EQ(Alert::open().size(), 2u);
    EXPECT_EQ(Alert::front()->title(), u"Again");
    EXPECT_EQ(Alert::front()->view()->superview(), window.get());
    h.settle();
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());
    // Drawn over the window: the screen dimmed twice, the front box light.
    Rect screen = window->bounds();
    auto shot = Compositor::snapshot(*window, 1);
    test::ExpectColor(*shot, 4, 4, 0xFF5C5C5C, 6);
    test::ExpectColor(*shot, int(screen.size.width / 2), int(screen.size.height / 2), 0xFFF7F7F7, 6);

    ASSERT_TRUE(h.answerAlert(true));  // the front one: "Again"
    ASSERT_TRUE(second.isReady());
    EXPECT_TRUE(second.result());
    EXPECT_FALSE(first.isReady());
    auto restore = Alert::front();
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->message(), u"Go back to page 12?");
    ASSERT_TRUE(h.answerAlert(false));
    ASSERT_TRUE(first.isReady());
    EXPECT_FALSE(first.result());
    EXPECT_EQ(restore->view()->superview(), nullptr);
    test::ExpectColor(*Compositor::snapshot(*window, 1), 4, 4, 0xFFFFFFFF, 2);
    EXPECT_TRUE(Alert::open().empty());
    restore->answer(true);  // a second answer changes nothing
    EXPECT_FALSE(first.result());
}

// The task waiting for the answer holds the alert until it ends, and lets go
// of it once: then only who kept the alert holds it.
TEST(ToolkitAlert, ItsTaskLetsGoOfItOnceAnswered) {
    test::Harness h;
    auto answered = Alert::Show(u"Open", u"Open the book?", u"Yes", u"No");
    std::shared_ptr<Alert> kept = Alert::front();
    ASSERT_TRUE(kept);
    // The weak pointer keeps the count readable even when the alert has been
    // let go of once too often.
    std::weak_ptr<Alert> watch = kept;
    h.settle();
    ASSERT_FALSE(answered.isReady());
    ASSERT_TRUE(h.answerAlert(true));
    ASSERT_TRUE(answered.isReady());
    EXPECT_TRUE(answered.result());
    EXPECT_EQ(watch.use_count(), 1);
}

// A long message wraps over every line it needs, whole, inside the box and
// above the buttons.
TEST(ToolkitAlert, ALongMessageShowsWholeOverItsLinesAboveTheButtons) {
    test::Harness h;
    auto window = h.window();
    const Str message = u"The book could not be opened because its file is damaged; copy it again from the computer "
                        u"and try once more.";
    auto answered = Alert::Show(u"Open", message, u"OK", u"Cancel");
    h.settle();
    Label* text = nullptr;
    std::vector<Button*> buttons;
    std::function<void(View*)> find = [&](View* v) {
        if (auto* b = dynamic_cast<Button*>(v)) buttons.push_back(b);
        if (auto* l = dynamic_cast<Label*>(v); l && l->text() == message) text = l;
        for (auto& sub : v->subviews()) find(sub.get());
    };
    find(Alert::front()->view().get());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(buttons.size(), 2u);
    TextLayout wrapped(message, text->font());
    wrapped.setWidth(text->bounds().size.width);
    ASSERT_GE(wrapped.lineCount(), 3);

    const Rect frame = text->convertRectToView(text->bounds(), window.get());
    const auto lines = test::InkLines(*Compositor::snapshot(*window, 1), frame, 0xFFF7F7F7);
    EXPECT_EQ(static_cast<int>(lines.size()), wrapped.lineCount());
    for (Button* button : buttons)
        EXPECT_GE(button->convertRectToView(button->bounds(), window.get()).minY(), frame.maxY());
    ASSERT_TRUE(h.answerAlert(true));
}

TEST(ToolkitAlert, ATapOnItsButtonAnswersIt) {
    test::Harness h;
    auto window = h.window();
    auto under = std::make_shared<Button>(Rect(0, 0, 40, 40));
    int underTaps = 0;
    under->addTargetForControlEvents([&](Control*) { ++underTaps; }, kControlEventTouchUpInside);
    window->addSubview(under);
    test::TouchDriver touch(h, *window);
    touch.tap(Point{4, 4});
    h.settle();
    ASSERT_EQ(underTaps, 1);
    auto answered = Alert::Show(u"Delete", u"Delete the book?", u"Delete", u"Keep");
    std::vector<Button*> buttons;
    std::function<void(View*)> find = [&](View* v) {
        if (auto* b = dynamic_cast<Button*>(v)) buttons.push_back(b);
        for (auto& sub : v->subviews()) find(sub.get());
    };
    find(Alert::front()->view().get());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->currentTitle(), u"Keep");
    touch.tap(Point{4, 4});  // the dimmed screen takes no answer and covers what is below
    h.settle();
    EXPECT_FALSE(answered.isReady());
    EXPECT_EQ(underTaps, 1);
    Rect accept = buttons[1]->convertRectToView(buttons[1]->bounds(), window.get());
    touch.tap(Point{accept.midX(), accept.midY()});
    h.settle();
    ASSERT_TRUE(answered.isReady());
    EXPECT_TRUE(answered.result());
}

// An application that counts its notices.
class CountingApplication : public tk::Application {
public:
    CountingApplication() { SetMainPage(std::make_shared<Page>()); }
    std::vector<std::string> notices;

protected:
    void OnStart() override { notices.push_back("start"); }
    void OnSleep() override { notices.push_back("sleep"); }
    void OnResume() override { notices.push_back("resume"); }
};

// A delegate that swallows entering the foreground.
class SwallowingDelegate : public tk::ApplicationDelegate {
public:
    void applicationWillEnterForeground() override {}
};

TEST(ToolkitApplication, LaunchShowsTheMainPageAndEventsBecomeNotices) {
    test::Harness h;
    auto window = h.window();
    tk::ApplicationDelegate::Init();
    auto app = std::make_shared<CountingApplication>();
    tk::ApplicationDelegate delegate;
    delegate.LoadApplication(app);
    EXPECT_EQ(tk::Application::Current(), app);
    EXPECT_FALSE(IsShown(app->MainPage()));
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(Dict()));
    EXPECT_EQ(delegate.window(), window);
    EXPECT_TRUE(IsShown(app->MainPage()));
    EXPECT_EQ(app->MainPage()->navigation(), app->navigation());
    auto navigation = app->navigation();
    app->SetMainPage(app->MainPage());  // the same page again keeps its navigation
    EXPECT_EQ(app->navigation(), navigation);
    auto next = std::make_shared<Page>();
    app->SetMainPage(next);  // a new main page is shown at once after launch
    EXPECT_TRUE(IsShown(next));

    delegate.applicationDidBecomeActive();
    delegate.applicationDidEnterBackground();
    delegate.applicationWillEnterForeground();
    delegate.applicationWillTerminate();
    EXPECT_EQ(app->notices, (std::vector<std::string>{"start", "resume", "sleep", "resume", "sleep"}));

    // Without its base handler, entering the foreground gives no notice;
    // becoming active still does.
    auto quiet = std::make_shared<CountingApplication>();
    SwallowingDelegate swallowing;
    swallowing.LoadApplication(quiet);
    swallowing.applicationWillEnterForeground();
    EXPECT_TRUE(quiet->notices.empty());
    swallowing.applicationDidBecomeActive();
    EXPECT_EQ(quiet->notices, (std::vector<std::string>{"resume"}));

    tk::ApplicationDelegate empty;
    EXPECT_FALSE(empty.applicationDidFinishLaunchingWithOptions(Dict()));
}

TEST(ToolkitImageButton, ShowsThePictureItsSourceNamesInTheBundlesImagesFolder) {
    test::Harness h;
    const std::string bundlePath = fs::join(h.sandbox().root(), "Pictures.bundle");
    ASSERT_TRUE(fs::createDirectories(fs::join(bundlePath, "Images")));
    ASSERT_TRUE(fs::writeAtomic(fs::join(bundlePath, "Images/dot.png"),
                                Image::solid(3, 2, Color::rgba(1, 0, 0, 1))->encodePng()));
    ASSERT_TRUE(fs::writeAtomic(fs::join(bundlePath, "outside.png"),
                                Image::solid(3, 2, Color::rgba(1, 0, 0, 1))->encodePng()));
    ImageButton button;
    EXPECT_FALSE(button.Source());

    auto source = std::make_shared<FileImageSource>(Bundle(bundlePath));
    EXPECT_FALSE(source->File());
    source->SetFile("dot.png");
    button.SetSource(source);
    ASSERT_TRUE(button.imageForState(kControlStateNormal));
    EXPECT_EQ(button.imageForState(kControlStateNormal)->pixelWidth(), 3);

    // A name that is missing, climbs or holds a folder gives a source with
    // its name and no picture; so does a source without a bundle.
    for (const char* name : {"missing.png", "../outside.png", "Images/dot.png", ""}) {
        SCOPED_TRACE(name);
        auto other = std::make_shared<FileImageSource>(Bundle(bundlePath));
        other->SetFile(name);
        EXPECT_EQ(other->File(), std::string(name));
        button.SetSource(other);
        EXPECT_FALSE(button.imageForState(kControlStateNormal));
    }
    auto unbundled = std::make_shared<FileImageSource>();
    unbundled->SetFile("dot.png");
    EXPECT_FALSE(unbundled->image());
    // None takes the picture away.
    button.SetSource(source);
    button.SetSource(nullptr);
    EXPECT_FALSE(button.imageForState(kControlStateNormal));
}

}  // namespace
