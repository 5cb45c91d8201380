// Gesture recognisers through the window: failure requirements with exact
// timing, long press, and a scroll view whose own touch handlers keep
// working beside its pan.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClockTestSupport.h"
#include "ScreenFixture.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace plat {
namespace {

using test::Now;

// The reading scene's recognisers: long press, double tap waiting for the
// long press to fail, single tap waiting for both.
struct SceneRecognizers {
    // Each entry pairs a name with the clock time of the callback, so tests can check both the
    // order and the exact delay.
    std::vector<std::pair<std::string, double>> fired;
    std::shared_ptr<LongPressGestureRecognizer> longPress;
    std::shared_ptr<TapGestureRecognizer> doubleTap, singleTap;

    // The callbacks capture this, so the object must stay where it is for as long as the
    // recognisers can fire.
    explicit SceneRecognizers(View& view) {
        longPress = std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer* r) {
            // The long press reports through one callback for several states, so the state decides
            // which entry is recorded. Other states leave no trace in the list.
            if (r->state() == GestureState::Began) fired.emplace_back("long", Now());
            if (r->state() == GestureState::Ended) fired.emplace_back("long-end", Now());
        });
        doubleTap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer*) { fired.emplace_back("double", Now()); });
        doubleTap->numberOfTapsRequired = 2;
        singleTap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer*) { fired.emplace_back("single", Now()); });
        // These requirements form a chain: a hold rules out both taps, and a second tap rules out
        // the single one. Without the last of them, a double tap would also report a single tap.
        doubleTap->requireGestureRecognizerToFail(longPress);
        singleTap->requireGestureRecognizerToFail(longPress);
        singleTap->requireGestureRecognizerToFail(doubleTap);
        view.addGestureRecognizer(longPress);
        view.addGestureRecognizer(doubleTap);
        view.addGestureRecognizer(singleTap);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& f : fired) out.push_back(f.first);
        return out;
    }
};

using Touching = test::ScreenTest;

// The two steps bracket the deadline: nothing has fired after 0.34 seconds, and the single tap is
// there after 0.36. Its recorded time is still 0.35, so the callback runs at its own due time and
// not at the end of the step.
TEST_F(Touching, SingleTapWaitsForTheDoubleTapToFail) {
    SceneRecognizers scene(*window);
    touch.tap(Point{384, 512});
    double up = Now();
    EXPECT_TRUE(scene.fired.empty());
    h.advance(Seconds(0.34));
    EXPECT_TRUE(scene.fired.empty());
    h.advance(Seconds(0.02));
    ASSERT_EQ(scene.names(), std::vector<std::string>{"single"});
    EXPECT_NEAR(scene.fired[0].second - up, 0.35, 1e-9);
}

TEST_F(Touching, TwoTapsFireOnlyTheDoubleTap) {
    SceneRecognizers scene(*window);
    touch.doubleTap(Point{384, 512});
    // A full second passes so that a late single tap would have time to show up in the list.
    h.advance(Seconds(1));
    EXPECT_EQ(scene.names(), std::vector<std::string>{"double"});
    // And the recognisers are ready for the next gesture.
    touch.tap(Point{100, 100});
    h.advance(Seconds(1));
    EXPECT_EQ(scene.names(), (std::vector<std::string>{"double", "single"}));
}

// The hold lasts 0.6 seconds and the press is recognised at 0.5, while the finger is still down.
// Its end follows at release, and the further second shows that neither tap fires afterwards.
TEST_F(Touching, AHoldFiresOnlyTheLongPress) {
    SceneRecognizers scene(*window);
    double down = Now();
    touch.longPress(Point{384, 512}, 0.6);
    h.advance(Seconds(1));
    ASSERT_EQ(scene.names(), (std::vector<std::string>{"long", "long-end"}));
    EXPECT_NEAR(scene.fired[0].second - down, 0.5, 1e-9);
}

// The taps are only 0.1 seconds apart, well within the 0.35 seconds a double tap may take, so it
// is the distance that keeps them separate.
TEST_F(Touching, TapsFarApartAreTwoSingles) {
    SceneRecognizers scene(*window);
    touch.tap(Point{100, 100});
    h.advance(Seconds(0.1));
    touch.tap(Point{600, 900});
    h.advance(Seconds(1));
    EXPECT_EQ(scene.names(), (std::vector<std::string>{"single", "single"}));
}

// A scroll view subclass with touch handlers, as the reading views have.
struct TouchingScrollView : ScrollView {
    using ScrollView::ScrollView;
    int began = 0, moved = 0, ended = 0, cancelled = 0;
    bool stopScrollingOnFirstMove = false;
    void touchesBeganWithEvent(const TouchSet&, const Event&) override { ++began; }
    void touchesMovedWithEvent(const TouchSet&, const Event&) override {
        // The counter is raised after the comparison, so scrolling is switched off at the first
        // move only and later moves are just counted.
        if (moved++ == 0 && stopScrollingOnFirstMove) setScrollEnabled(false);
    }
    void touchesEndedWithEvent(const TouchSet&, const Event&) override {
        ++ended;
        // The end of a touch always switches scrolling back on, which undoes what the first move
        // may have done. A cancelled touch does not.
        setScrollEnabled(true);
    }
    void touchesCancelledWithEvent(const TouchSet&, const Event&) override { ++cancelled; }
};

// The delegate call tells whether a drag began at all, which an unchanged offset alone would not
// prove.
struct DragRecorder : ScrollViewDelegate {
    int dragging = 0;
    void scrollViewWillBeginDragging(ScrollView*) override { ++dragging; }
};

// The finger moves up from 800 to 500, so the content offset grows by 300. The handlers must see
// the whole touch, ending normally and not cancelled, although the pan is running at the same
// time.
TEST_F(Touching, TouchHandlersSeeTouchesWhilePanningWorks) {
    auto scroll = std::make_shared<TouchingScrollView>(window->bounds());
    scroll->setContentSize(Size{768, 4000});
    window->addSubview(scroll);
    touch.drag(Point{300, 800}, Point{300, 500}, 0.3);
    EXPECT_EQ(scroll->began, 1);
    EXPECT_GT(scroll->moved, 10);
    EXPECT_EQ(scroll->ended, 1);
    EXPECT_EQ(scroll->cancelled, 0);
    EXPECT_NEAR(scroll->contentOffset().y, 300, 1);
}

// This holds only if the view's move handler runs before the pan begins: the handler switches
// scrolling off, and the pan has to notice that within the same move. Otherwise the offset would
// shift or the delegate would hear of a drag.
TEST_F(Touching, ScrollingSwitchedOffAtTheFirstMoveStopsThePan) {
    auto scroll = std::make_shared<TouchingScrollView>(window->bounds());
    auto recorder = std::make_shared<DragRecorder>();
    scroll->setDelegate(recorder);
    scroll->stopScrollingOnFirstMove = true;
    scroll->setContentSize(Size{768, 4000});
    window->addSubview(scroll);
    touch.drag(Point{300, 800}, Point{300, 500}, 0.3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->dragging, 0);
    EXPECT_GT(scroll->moved, 10);  // the swipe still reached the handlers
    EXPECT_TRUE(scroll->isScrollEnabled());
    // The next drag scrolls again.
    scroll->stopScrollingOnFirstMove = false;
    scroll->moved = 0;
    touch.drag(Point{300, 800}, Point{300, 500}, 0.3);
    // The offset is 300 again because the stopped drag left it at zero.
    EXPECT_NEAR(scroll->contentOffset().y, 300, 1);
}

// The two answers act at different stages: one keeps a touch from reaching the recogniser, the
// other stops it from firing after it has followed the touch.
struct Refusing : GestureRecognizerDelegate {
    bool begin = true, receive = true;
    std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer*) override { return begin; }
    std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer*, Touch*) override { return receive; }
};

TEST_F(Touching, DelegateCanRefuseAndRecognisersCancelViewTouches) {
    auto view = std::make_shared<TouchingScrollView>(Rect(0, 0, 400, 400));
    window->addSubview(view);
    int taps = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer*) { ++taps; });
    auto refusing = std::make_shared<Refusing>();
    tap->setDelegate(refusing);
    view->addGestureRecognizer(tap);
    refusing->begin = false;
    touch.tap(Point{50, 50});
    // Each refusal is tested with the other answer permitting, so neither can hide a fault in its
    // neighbour.
    refusing->begin = true;
    refusing->receive = false;
    touch.tap(Point{50, 50});
    EXPECT_EQ(taps, 0);
    refusing->receive = true;
    // Recognised at touch-up, after the view saw the end: nothing to cancel.
    touch.tap(Point{50, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(view->cancelled, 0);
    // A long press that takes over cancels the view's touches.
    auto press = std::make_shared<LongPressGestureRecognizer>([](GestureRecognizer*) {});
    view->addGestureRecognizer(press);
    // A hold of 0.7 seconds passes the half second at which a press is recognised, so the takeover
    // happens while the view still has the touch.
    touch.longPress(Point{50, 50}, 0.7);
    EXPECT_EQ(view->cancelled, 1);
    // Outside every view with recognisers nothing fires.
    touch.tap(Point{600, 600});
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace plat
