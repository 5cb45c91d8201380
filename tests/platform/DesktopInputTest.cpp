// The desktop's keyboard and mouse through the window's raw-input path:
// page keys as taps that never make a double tap, keys up the responder
// chain, a field keeping its keys and taking Return, presented screens that
// keep every touch and key from the screens beneath, the edit menu drawn
// and chosen from, a right click as a long press, and Control with the wheel
// as a pinch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"

namespace plat {
namespace {

using Desktop = test::ScreenTest;

// Taps of a window-wide recogniser, by where they fell, and its double taps.
struct TapLog {
    std::vector<Point> taps;
    int doubles = 0;
    std::shared_ptr<TapGestureRecognizer> single, twice;
    explicit TapLog(View& view) {
        twice = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer*) { ++doubles; });
        twice->numberOfTapsRequired = 2;
        single = std::make_shared<TapGestureRecognizer>(
            [this, &view](GestureRecognizer* r) { taps.push_back(r->locationInView(&view)); });
        single->requireGestureRecognizerToFail(twice);
        view.addGestureRecognizer(twice);
        view.addGestureRecognizer(single);
    }
};

// A view controller that records the keys it is given and takes them.
struct KeyTaker : ViewController {
    std::vector<std::string> keys;
    bool takes = true;
    bool becomes = false;
    bool canBecomeFirstResponder() const override { return becomes; }
    bool pressKey(const RawEvent& key) override {
        keys.push_back(key.key);
        return takes || ViewController::pressKey(key);
    }
};

TEST_F(Desktop, PageKeysAreTapsAtTheSidesAndQuickPressesNeverADoubleTap) {
    TapLog log(*window);
    const struct {
        const char* key;
        unsigned modifiers;
        bool forward;
    } cases[] = {
        {"Right", 0, true},    {"Page_Down", 0, true}, {"Down", 0, true},  {"space", 0, true},
        {"Left", 0, false},    {"Page_Up", 0, false},  {"Up", 0, false},   {"space", RawEvent::kShift, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        log.taps.clear();
        // Two presses 0.1 s apart: two taps, no double tap.
        touch.key(c.key, c.modifiers);
        h.advance(Seconds(0.1));
        touch.key(c.key, c.modifiers);
        h.advance(Seconds(1));
        ASSERT_EQ(2u, log.taps.size());
        for (const Point& at : log.taps) EXPECT_EQ(c.forward ? 672 : 96, at.x);
        EXPECT_NE(log.taps[0].y, log.taps[1].y);
        EXPECT_EQ(0, log.doubles);
    }
}

TEST_F(Desktop, KeysGoUpTheChainFromTheFrontmostControllerAndThenToOnKey) {
    auto root = std::make_shared<KeyTaker>();
    window->setRootViewController(root);
    auto reading = std::make_shared<KeyTaker>();
    reading->becomes = true;
    root->view()->addSubview(reading->view());
    std::vector<std::string> left;
    window->onKey = [&](const std::string& key) { left.push_back(key); };
    TapLog log(*window);

    // Without a first responder the frontmost controller that can be one
    // gets the keys; what it takes goes no further.
    touch.key("f", RawEvent::kControl);
    touch.key("Right");
    h.advance(Seconds(1));
    EXPECT_EQ((std::vector<std::string>{"f", "Right"}), reading->keys);
    EXPECT_TRUE(root->keys.empty());
    EXPECT_TRUE(log.taps.empty());
    // What it leaves goes up the chain, then to the window.
    reading->takes = false;
    root->takes = false;
    touch.key("r");
    touch.key("Right");
    h.advance(Seconds(1));
    EXPECT_EQ((std::vector<std::string>{"r", "Right"}), root->keys);
    EXPECT_EQ(std::vector<std::string>{"r"}, left);
    EXPECT_EQ(1u, log.taps.size());
}

TEST_F(Desktop, AFieldKeepsTheKeysThatMoveInItsTextAndTakesReturnAsItsSearchKey) {
    struct Searches : SearchBarDelegate {
        int searched = 0;
        void searchBarSearchButtonClicked(SearchBar*) override { ++searched; }
    };
    auto searches = std::make_shared<Searches>();
    auto bar = std::make_shared<SearchBar>(Rect(0, 0, 400, 44));
    bar->setDelegate(searches);
    window->addSubview(bar);
    TapLog log(*window);
    touch.tap(Point{100, 22});
    h.advance(Seconds(1));
    ASSERT_TRUE(bar->isFirstResponder()) << "a click on the field starts the typing";
    log.taps.clear();
    touch.type("lamp");
    for (const char* key : {"Left", "Right", "Home", "End", "Page_Down"}) touch.key(key);
    h.advance(Seconds(1));
    EXPECT_TRUE(log.taps.empty()) << "no key that moves in the text turns a page behind it";
    touch.key("Return");
    touch.key("KP_Enter");
    EXPECT_EQ(2, searches->searched);
    EXPECT_EQ(u"lamp", bar->text());
}

TEST_F(Desktop, APresentedSheetKeepsTouchesAndKeysFromTheScreenBeneathAndEscapeDismissesIt) {
    auto root = std::make_shared<KeyTaker>();
    root->takes = false;
    window->setRootViewController(root);
    auto reading = std::make_shared<KeyTaker>();
    reading->becomes = true;
    reading->takes = false;
    root->view()->addSubview(reading->view());
    TapLog log(*reading->view());
    auto sheet = std::make_shared<KeyTaker>();
    sheet->takes = false;
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    sheet->setPreferredContentSize(Size{300, 200});
    sheet->view()->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    // A subview that runs past the sheet's bounds, as a screen laid out for
    // the whole window does.
    auto wide = View::make(Rect(-200, 0, 1400, 50));
    wide->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    sheet->view()->addSubview(wide);
    reading->presentViewControllerAnimatedCompletion(sheet, false, nullptr);
    EXPECT_EQ(sheet.get(), window->topPresentedViewController());
    EXPECT_EQ(Rect(234, 412, 300, 200), sheet->view()->frame());

    // Nothing of the sheet shows outside it; the page shows dimmed.
    auto shown = Compositor::snapshot(*window, 1);
    test::ExpectColor(*shown, 100, 420, 0xFFB2B2B2, 3);
    test::ExpectColor(*shown, 240, 420, 0xFF0000FF, 3);
    // Touches outside it and page keys reach nothing beneath; the sheet
    // hears the keys first.
    touch.tap(Point{100, 100});
    touch.tap(Point{700, 512});
    touch.key("Right");
    touch.key("space");
    h.advance(Seconds(1));
    EXPECT_TRUE(log.taps.empty());
    EXPECT_TRUE(reading->keys.empty());
    EXPECT_EQ((std::vector<std::string>{"Right", "space"}), sheet->keys);

    // Turned, the window keeps the sheet in its middle.
    window->setFrame(Rect(0, 0, 1024, 768));
    EXPECT_EQ(Rect(362, 284, 300, 200), sheet->view()->frame());

    touch.key("Escape");
    EXPECT_EQ(nullptr, window->topPresentedViewController());
    EXPECT_EQ(nullptr, reading->presentedViewController());
    touch.tap(Point{700, 384});
    h.advance(Seconds(1));
    EXPECT_EQ(1u, log.taps.size()) << "once it is gone the page has its touches again";
}

TEST_F(Desktop, TheEditMenuIsDrawnAtItsTargetAndATouchOutsideItHidesIt) {
    struct Reader : ViewController {
        std::vector<std::string> performed;
        bool canBecomeFirstResponder() const override { return true; }
        bool canPerformActionWithSender(const std::string& action, const Object*) const override {
            return action == "copyTextMenuItem:" || action == "selectAllTextItem:";
        }
        bool performAction(const std::string& action, const Object*) override {
            performed.push_back(action);
            return true;
        }
    };
    auto reader = std::make_shared<Reader>();
    window->setRootViewController(reader);
    TapLog log(*reader->view());
    MenuController& menu = MenuController::sharedMenuController();
    auto show = [&] {
        reader->becomeFirstResponder();
        menu.setMenuItems({{u"Copy", "copyTextMenuItem:"}, {u"Note", "noteMenuItem:"}, {u"Select All", "selectAllTextItem:"}});
        menu.setArrowDirection(MenuArrowDirection::Down);
        menu.setTargetRectInView(Rect(400, 300, 0, 0), reader->view().get());
        menu.setMenuVisibleAnimated(true, true);
    };
    show();
    View* row = menu.menuView();
    ASSERT_TRUE(row);
    EXPECT_EQ(window.get(), row->superview());
    // Above its target, pointing down at it, with the two items the reader
    // can perform.
    EXPECT_NEAR(300, row->frame().maxY(), 1);
    EXPECT_NEAR(400, row->frame().midX(), 1);
    auto shown = Compositor::snapshot(*window, 1);
    test::ExpectColor(*shown, static_cast<int>(row->frame().minX() + 4), static_cast<int>(row->frame().minY() + 19),
                      0xFF2B2B2B, 6);

    // A tap on its second title chooses Select All.
    touch.tap(Point{row->frame().maxX() - 10, row->frame().minY() + 19});
    EXPECT_EQ(std::vector<std::string>{"selectAllTextItem:"}, reader->performed);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(nullptr, menu.menuView());

    // A touch elsewhere hides it and reaches the page; Escape hides it.
    show();
    h.advance(Seconds(1));
    log.taps.clear();
    touch.tap(Point{100, 800});
    h.advance(Seconds(1));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(1u, log.taps.size());
    show();
    touch.key("Escape");
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(nullptr, menu.menuView());
    EXPECT_EQ(std::vector<std::string>{"selectAllTextItem:"}, reader->performed);
    menu.reset();
}

TEST_F(Desktop, ARightClickIsALongPressWhereItFalls) {
    std::vector<std::string> seen;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer* r) {
        if (r->state() == GestureState::Began) seen.push_back("began at " + std::to_string(int(r->locationInView(nullptr).x)));
        if (r->state() == GestureState::Ended) seen.push_back("ended");
    });
    press->minimumPressDuration = 0.8;
    window->addGestureRecognizer(press);
    TapLog log(*window);
    touch.rightClick(Point{200, 300});
    EXPECT_TRUE(seen.empty()) << "the click's touch is held";
    h.advance(Seconds(1));
    EXPECT_EQ((std::vector<std::string>{"began at 200", "ended"}), seen);
    EXPECT_TRUE(log.taps.empty());
    EXPECT_EQ(0u, window->liveTouches());
    // A click while its touch is still held (the press seen, the touch not
    // lifted yet) lifts it first, and is a tap of its own.
    seen.clear();
    touch.rightClick(Point{200, 300});
    h.advance(Seconds(0.77));
    EXPECT_EQ(std::vector<std::string>{"began at 200"}, seen);
    touch.tap(Point{500, 600});
    h.advance(Seconds(1));
    EXPECT_EQ((std::vector<std::string>{"began at 200", "ended"}), seen);
    EXPECT_EQ(1u, log.taps.size());
}

TEST_F(Desktop, ControlWithTheWheelIsAPinchThatEndsWhenTheWheelRests) {
    struct Zooms : ScrollViewDelegate {
        std::shared_ptr<View> content = View::make(Rect(0, 0, 400, 400));
        std::vector<std::string> events;
        std::vector<double> ends;
        View* viewForZoomingInScrollView(ScrollView*) override { return content.get(); }
        void scrollViewWillBeginZoomingWithView(ScrollView*, View*) override { events.push_back("begin"); }
        void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, View*, double scale) override {
            events.push_back("end");
            ends.push_back(scale);
        }
    };
    auto zooms = std::make_shared<Zooms>();
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 400, 400));
    scroll->addSubview(zooms->content);
    scroll->setContentSize(Size{400, 400});
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);
    scroll->setDelegate(zooms);
    window->addSubview(scroll);
    // Three steps up: one zoom, in.
    for (int i = 0; i < 3; ++i) touch.wheel(Point{200, 200}, -1, RawEvent::kControl);
    EXPECT_EQ(std::vector<std::string>{"begin"}, zooms->events);
    h.advance(Seconds(0.5));
    ASSERT_EQ((std::vector<std::string>{"begin", "end"}), zooms->events);
    EXPECT_GT(zooms->ends[0], 1.2);
    // Far down: it ends at the smallest zoom, never below it.
    for (int i = 0; i < 30; ++i) touch.wheel(Point{200, 200}, 1, RawEvent::kControl);
    h.advance(Seconds(0.5));
    ASSERT_EQ(2u, zooms->ends.size());
    EXPECT_DOUBLE_EQ(1, zooms->ends[1]);
    EXPECT_DOUBLE_EQ(1, scroll->zoomScale());
}

}  // namespace
}  // namespace plat
