// Views: autoresizing, frame observation, conversions, tags and order,
// animations and transitions on the virtual clock.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Files.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"
#include "ui/Draw.h"
#include "ui/Shell.h"

namespace plat {
namespace {

// Without a display the shell is not there: no window runs, a capture and
// a file choice answer nothing, and the toolkits behind the desktop shell
// (the movie player's media framework among them) were never loaded into
// this program.
TEST(Shell, WithoutADisplayNothingOfTheDesktopIsLoaded) {
    test::Harness h;
    std::optional<std::string> saved[2];
    const char* names[2] = {"DISPLAY", "WAYLAND_DISPLAY"};
    for (int i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(names[i])) saved[i] = value;
        unsetenv(names[i]);
    }
    EXPECT_FALSE(shell::available());
    EXPECT_EQ(shell::run(std::make_shared<Window>(Rect(0, 0, 100, 100)), "Lectra", 0, nullptr), 2);
    bool captured = false, chosen = false;
    shell::captureWindow([&](std::shared_ptr<const Image> picture) { captured = !picture; });
    shell::chooseFile("Pictures", {"*.png"}, [&](std::optional<std::string> path) { chosen = !path; });
    h.advance(Seconds(0.1));
    EXPECT_TRUE(captured);
    EXPECT_TRUE(chosen);
    for (const char* library :
         {"libgtk-3.so.0", "libwebkit2gtk-4.1.so.0", "libgstreamer-1.0.so.0", "liblectra_platform_desktop.so"}) {
        void* loaded = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(loaded, nullptr) << library << " is loaded";
        if (loaded) dlclose(loaded);
    }
    for (int i = 0; i < 2; ++i)
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
}

TEST(View, AutoresizingSpreadsTheChangeOverFlexibleParts) {
    test::Harness h;
    struct Case {
        unsigned mask;
        Rect expected;  // child (20, 10, 100, 50) when the parent goes from 200 x 100 to 160 x 140
    };
    const Case cases[] = {
        {kAutoresizingNone, Rect(20, 10, 100, 50)},
        {kFlexibleWidth, Rect(20, 10, 60, 50)},
        {kFlexibleLeftMargin, Rect(-20, 10, 100, 50)},
        {kFlexibleLeftMargin | kFlexibleRightMargin, Rect(12, 10, 100, 50)},  // -40 shared 20:80
        {kFlexibleWidth | kFlexibleHeight, Rect(20, 10, 60, 90)},
        {kFlexibleTopMargin | kFlexibleBottomMargin, Rect(20, 18, 100, 50)},  // +40 shared 10:40
        {kFlexibleLeftMargin | kFlexibleWidth | kFlexibleRightMargin, Rect(16, 10, 80, 50)},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
        auto child = std::make_shared<View>(Rect(20, 10, 100, 50));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 160, 140));
        Rect f = child->frame();
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9) << c.mask;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9) << c.mask;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9) << c.mask;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9) << c.mask;
    }
}

TEST(View, FrameObserversHearEveryChange) {
    test::Harness h;
    auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<View>(Rect(0, 0, 200, 100));
    child->setAutoresizingMask(kFlexibleWidth);
    parent->addSubview(child);
    std::vector<std::pair<Rect, Rect>> seen;
    uint64_t token = child->observeFrame([&](View*, Rect from, Rect to) { seen.emplace_back(from, to); });
    child->setFrame(Rect(0, 0, 200, 100));  // unchanged: not told
    child->setCenter(Point{110, 50});
    parent->setFrame(Rect(0, 0, 300, 100));  // autoresized
    child->setTransform(Transform::scale(2, 1));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, Rect(10, 0, 200, 100));
    EXPECT_EQ(seen[1].second, Rect(10, 0, 300, 100));
    EXPECT_EQ(seen[2].second, Rect(-140, 0, 600, 100));
    child->removeFrameObserver(token);
    child->setCenter(Point{0, 0});
    EXPECT_EQ(seen.size(), 3u);
}

TEST(View, ConversionsThroughOffsetsAndTransforms) {
    test::Harness h;
    auto window = h.window();
    auto scroll = std::make_shared<ScrollView>(Rect(100, 50, 300, 300));
    scroll->setContentSize(Size{1000, 1000});
    auto inner = std::make_shared<View>(Rect(10, 20, 100, 100));
    inner->setTransform(Transform::scale(2, 2));  // about its centre (60, 70)
    window->addSubview(scroll);
    scroll->addSubview(inner);
    scroll->setContentOffset(Point{30, 40});
    Point p = inner->convertPointToView(Point{0, 0}, window.get());
    // Corner (0,0) of inner: (-40,-30) from its centre scaled by 2, plus the
    // scroll view's origin minus its offset.
    EXPECT_EQ(p, (Point{100 - 30 + 60 - 100, 50 - 40 + 70 - 100}));
    EXPECT_EQ(inner->convertPointFromView(p, window.get()), (Point{0, 0}));
    EXPECT_EQ(scroll->convertRectToView(Rect(30, 40, 10, 10), nullptr), Rect(100, 50, 10, 10));
    // The middle of inner is at (60, 70) of the content, (130, 80) on screen.
    Point middle = inner->convertPointToView(Point{50, 50}, window.get());
    EXPECT_EQ(middle, (Point{130, 80}));
    EXPECT_EQ(window->hitTestWithEvent(middle, nullptr), inner.get());
    inner->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTestWithEvent(middle, nullptr), scroll.get());
}

TEST(View, TagsOrderAndDescriptions) {
    test::Harness h;
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    a->setTag(1), b->setTag(2), c->setTag(104);
    root->addSubview(a);
    root->addSubview(b);
    b->addSubview(c);
    EXPECT_EQ(root->viewWithTag(104), c.get());
    EXPECT_EQ(root->viewWithTag(7), nullptr);
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(root->subviews().back(), a);
    root->insertSubviewBelowSubview(c, a.get());  // moves c out of b
    EXPECT_EQ(root->subviews()[1], c);
    EXPECT_TRUE(b->subviews().empty());
    root->addSubview(root);  // never its own child
    a->addSubview(root);     // nor a cycle
    EXPECT_EQ(root->superview(), nullptr);
    std::set<std::string> keys{a->description(), b->description(), c->description(), root->description()};
    EXPECT_EQ(keys.size(), 4u);
    std::weak_ptr<View> gone = c;
    c->removeFromSuperview();
    c.reset();
    EXPECT_TRUE(gone.expired());
}

TEST(Animation, BlockAnimationsMoveThePresentationNotTheModel) {
    test::Harness h;
    auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
    std::vector<bool> done;
    View::animateWithDurationAnimationsCompletion(
        0.4, [&] { view->setAlpha(0); view->setCenter(Point{250, 50}); },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(view->alpha(), 0);  // the model at once
    EXPECT_EQ(view->presentationAlpha(), 1);
    h.advance(Seconds(0.2));
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 0.2);
    EXPECT_GT(view->presentationCenter().x, 50);
    EXPECT_LT(view->presentationCenter().x, 250);
    h.advance(Seconds(0.25));
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_EQ(done, std::vector<bool>{true});
    // Changed again without animation: the running one ends unfinished.
    View::animateWithDurationAnimationsCompletion(1.0, [&] { view->setAlpha(1); },
                                                  [&](bool finished) { done.push_back(finished); });
    view->setAlpha(0.3);
    EXPECT_EQ(done, (std::vector<bool>{true, false}));
    EXPECT_EQ(view->presentationAlpha(), 0.3);
    // Nothing changed: the completion still comes, on the next turn.
    View::animateWithDurationAnimationsCompletion(1.0, [] {}, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(done.size(), 2u);
    h.advance(Seconds(0));
    EXPECT_EQ(done.size(), 3u);
}

TEST(Animation, BeginCommitWithFlipTellsItsDidStop) {
    test::Harness h;
    auto window = h.window();
    auto card = std::make_shared<View>(Rect(0, 0, 200, 200));
    card->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    window->addSubview(card);
    std::vector<std::string> stops;
    int context = 7;
    View::beginAnimationsContext("flip", &context);
    View::setAnimationDuration(0.5);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationTransitionForViewCache(AnimationTransition::FlipFromLeft, card.get(), true);
    View::setAnimationDidStop([&](const std::string& id, bool finished, const void* ctx) {
        stops.push_back(id + (finished ? " finished" : " stopped") + (ctx == &context ? " with context" : ""));
    });
    card->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    View::commitAnimations();
    h.advance(Seconds(0.25));
    // Half-way the card is edge-on: the window shows around its middle line.
    auto image = Compositor::snapshot(*window, 1);
    test::ExpectColor(*image, 20, 100, 0xFFFFFFFF, 0);
    EXPECT_TRUE(stops.empty());
    h.advance(Seconds(0.3));
    EXPECT_EQ(stops, std::vector<std::string>{"flip finished with context"});
    test::ExpectColor(*Compositor::snapshot(*window, 1), 20, 100, 0xFF0000FF, 0);
}

struct CurlDelegate : Transition::Delegate {
    std::vector<std::string> events;
    void animationDidStart(Transition*) override { events.push_back("start"); }
    void animationDidStopFinished(Transition* t, bool finished) override {
        events.push_back(t->valueForKey("scrollHorizontalPage").toUtf8() + (finished ? " finished" : " removed"));
    }
};

TEST(Animation, APageCurlTurnsTheOldPageAwayAndReportsItsKey) {
    test::Harness h;
    auto window = h.window();
    auto pageView = std::make_shared<ImageView>(Rect(0, 0, 768, 1024));
    pageView->setImage(Image::solid(768, 1024, Color::rgba(1, 0, 0, 1)));
    window->addSubview(pageView);
    auto delegate = std::make_shared<CurlDelegate>();
    auto curl = Transition::animation();
    curl->type = "pageCurl";
    curl->subtype = "fromRight";
    curl->duration = 0.35;
    curl->endProgress = 0.99;
    curl->fillMode = "forwards";
    curl->delegate = delegate;
    curl->setValueForKey(Value("pageNext"), "scrollHorizontalPage");
    pageView->layer().addAnimationForKey(curl, "pageCurl");
    pageView->setImage(Image::solid(768, 1024, Color::rgba(0, 0, 1, 1)));
    h.advance(Seconds(0.175));
    auto image = Compositor::snapshot(*window, 1);
    // The old page has turned away from the right: the new one shows there.
    test::ExpectColor(*image, 760, 500, 0xFF0000FF, 0);
    test::ExpectColor(*image, 10, 500, 0xFFFF0000, 0);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"start"});
    h.advance(Seconds(0.2));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "pageNext finished"}));
    EXPECT_EQ(pageView->layer().animationForKey("pageCurl"), nullptr);
    // Removed early, it reports that it did not finish.
    pageView->layer().addAnimationForKey(curl, "pageCurl");
    pageView->layer().removeAllAnimations();
    EXPECT_EQ(delegate->events.back(), "pageNext removed");
}

// A red page over a green one, both filling the tablet's window.
struct RedPageOverGreen {
    RedPageOverGreen() {
        auto beneath = std::make_shared<ImageView>(Rect(0, 0, 768, 1024));
        beneath->setImage(Image::solid(768, 1024, Color::rgba(0, 1, 0, 1)));
        window->addSubview(beneath);
        page->setImage(Image::solid(768, 1024, Color::rgba(1, 0, 0, 1)));
        window->addSubview(page);
    }
    test::Harness h;
    std::shared_ptr<Window> window = h.window();
    std::shared_ptr<ImageView> page = std::make_shared<ImageView>(Rect(0, 0, 768, 1024));
};

// The middle of a turn from a red page hidden under its transition to the
// green one beneath, by a curl and by a slide ("reveal"). Along the middle
// row the curl shows the old page, then its turned-over back (light paper,
// darkest at the bend), then the next page (under the curl's shadow at the
// fold); the slide shows only the two pages, so the frames differ. Each
// side curls the way its subtype says: the next page shows on that side and
// the old page on the other. The curl's middle frame is written as a PNG.
TEST(Animation, APageCurlsMiddleFrameShowsTheTurnedBackOverTheNextPageUnlikeASlide) {
    RedPageOverGreen pages;
    auto& [h, window, page] = pages;
    // The frame half-way through a turn of `type` from `subtype`.
    auto middle = [&](const std::string& type, const std::string& subtype) {
        auto turn = Transition::animation();
        turn->type = type;
        turn->subtype = subtype;
        turn->duration = 0.35;
        turn->endProgress = 0.99;
        page->setHidden(false);
        page->layer().addAnimationForKey(turn, "turn");
        page->setHidden(true);
        h.advance(Seconds(0.175));
        // At the tablet's scale, as the reading screen draws it.
        auto frame = Compositor::snapshot(*window, 2);
        page->layer().removeAllAnimations();
        return frame;
    };
    // A frame's pixel at a point.
    auto at = [](const Image& frame, double x, double y) { return frame.pixel(int(x * 2), int(y * 2)); };
    enum class Kind { Old, Back, Next, Other };
    auto kindOf = [](uint32_t p) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (r > 200 && g < 40 && b < 40) return Kind::Old;
        if (g > 100 && r < 40 && b < 40) return Kind::Next;  // also in the shadow
        if (std::min({r, g, b}) > 120) return Kind::Back;
        return Kind::Other;
    };
    auto curl = middle("pageCurl", "fromRight");
    EXPECT_TRUE(curl->writePng(fs::join(h.outputFolder(), "mid-curl.png")));
    auto slide = middle("reveal", "fromRight");
    // The middle row, left to right, as runs of kinds (the blended pixels
    // of an edge left out).
    std::vector<Kind> runs;
    std::vector<int> starts;
    for (int x = 0; x < 768; ++x) {
        const Kind kind = kindOf(at(*curl, x, 500));
        if (kind != Kind::Other && (runs.empty() || runs.back() != kind)) {
            runs.push_back(kind);
            starts.push_back(x);
        }
    }
    ASSERT_EQ(runs, (std::vector<Kind>{Kind::Old, Kind::Back, Kind::Next})) << "runs start at " << starts[1];
    const int bend = starts[2] - 1, backMiddle = (starts[1] + starts[2]) / 2;
    auto brightness = [&](int x) {
        const uint32_t p = at(*curl, x, 500);
        return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    };
    EXPECT_LT(brightness(bend), brightness(backMiddle) - 40) << "the back is darkest at the bend";
    EXPECT_LT(brightness(starts[2] + 1), brightness(767) - 40) << "the curl's shadow falls on the next page";
    int differing = 0, backs = 0;
    for (int y = 0; y < 1024; y += 4)
        for (int x = 0; x < 768; x += 4) {
            if (!test::ColorNear(at(*curl, x, y), at(*slide, x, y), 8)) ++differing;
            if (kindOf(at(*slide, x, y)) == Kind::Back) ++backs;
        }
    EXPECT_GT(differing, 192 * 256 / 5) << "a fifth of the frame differs from the slide's";
    EXPECT_EQ(backs, 0) << "a slide shows no paper";
    const struct {
        const char* subtype;
        Point curled, kept;  // where the next page and where the old page show
    } sides[] = {
        {"fromRight", {760, 500}, {10, 500}},
        {"fromLeft", {10, 500}, {760, 500}},
        {"fromBottom", {384, 1015}, {384, 10}},
        {"fromTop", {384, 10}, {384, 1015}},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.subtype);
        auto frame = middle("pageCurl", side.subtype);
        EXPECT_EQ(kindOf(at(*frame, side.curled.x, side.curled.y)), Kind::Next);
        EXPECT_EQ(kindOf(at(*frame, side.kept.x, side.kept.y)), Kind::Old);
    }
}

// A page hidden as its curl begins (a turn's old page over the next one):
// while the curl runs its old picture leaves and the page beneath shows
// where it has gone; at the end only the page beneath is left.
TEST(Animation, AViewHiddenUnderItsTransitionShowsItsOldPictureLeaving) {
    RedPageOverGreen pages;
    auto& [h, window, page] = pages;
    auto curl = Transition::animation();
    curl->type = "pageCurl";
    curl->subtype = "fromRight";
    curl->duration = 0.35;
    curl->endProgress = 0.99;
    page->layer().addAnimationForKey(curl, "");
    page->setHidden(true);
    EXPECT_TRUE(Compositor::isShown(*page));
    h.advance(Seconds(0.175));
    auto middle = Compositor::snapshot(*window, 1);
    test::ExpectColor(*middle, 10, 500, 0xFFFF0000, 0);
    test::ExpectColor(*middle, 760, 500, 0xFF00FF00, 0);
    h.advance(Seconds(0.2));
    EXPECT_FALSE(Compositor::isShown(*page));
    auto after = Compositor::snapshot(*window, 1);
    test::ExpectColor(*after, 10, 500, 0xFF00FF00, 0);
    test::ExpectColor(*after, 760, 500, 0xFF00FF00, 0);
}

}  // namespace
}  // namespace plat
