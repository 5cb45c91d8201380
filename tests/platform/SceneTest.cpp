// A headless reading scene driven by the virtual clock and the touch
// driver: a scroll view over a page larger than itself, and the last-page
// prompt (a rounded, translucent label that scales in and is dismissed by a
// timer). Pixel probes read the composited window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Files.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "ui/Animator.h"
#include "ui/Controls.h"

namespace plat {
namespace {

constexpr int kPageW = 1200, kPageH = 1600;

// A page whose colour says where on it a pixel is: red grows with x, green
// with y.
std::shared_ptr<const Image> Page() {
    std::vector<uint32_t> px(static_cast<size_t>(kPageW) * kPageH);
    for (int y = 0; y < kPageH; ++y)
        for (int x = 0; x < kPageW; ++x)
            px[static_cast<size_t>(y) * kPageW + x] =
                0xFF000000u | (uint32_t(x * 255 / (kPageW - 1)) << 16) | (uint32_t(y * 255 / (kPageH - 1)) << 8) | 0x80u;
    return Image::copy(reinterpret_cast<uint8_t*>(px.data()), kPageW, kPageH, kPageW * 4, true, 1);
}

uint32_t PageColor(double x, double y) {
    auto c = [](double v, int size) { return uint32_t(std::clamp(v, 0.0, size - 1.0) * 255 / (size - 1) + 0.5); };
    return 0xFF000000u | (c(x, kPageW) << 16) | (c(y, kPageH) << 8) | 0x80u;
}

// Records the scroll callbacks, collapsing repeats of one callback.
struct Recorder : ScrollViewDelegate {
    std::vector<std::string> events;
    View* zoomView = nullptr;
    void add(const std::string& e) {
        if (events.empty() || events.back() != e) events.push_back(e);
    }
    void scrollViewDidScroll(ScrollView*) override { add("scroll"); }
    void scrollViewWillBeginDragging(ScrollView*) override { add("beginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView*, bool decelerate) override {
        add(decelerate ? "endDragging(decelerate)" : "endDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { add("beginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView*) override { add("endDecelerating"); }
    View* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewWillBeginZoomingWithView(ScrollView*, View*) override { add("beginZooming"); }
    void scrollViewDidZoom(ScrollView*) override { add("zoom"); }
    void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, View*, double) override { add("endZooming"); }
};

// The last-page prompt: a label with tag 104 that scales in over 0.3 s and
// is dismissed by a 1.0 s timer, scaling out as it fades.
void PresentPrompt(View& container, const Str& text) {
    if (container.viewWithTag(104)) return;
    Rect b = container.bounds();
    auto label = std::make_shared<Label>(Rect((b.size.width - 200) / 2, b.size.height - 74, 200, 50));
    label->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin);
    label->setTag(104);
    label->setAlpha(0.8);
    label->layer().setCornerRadius(8);
    label->layer().setMasksToBounds(true);
    label->setBackgroundColor(Color::blackColor());
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setText(text);
    container.addSubview(label);
    container.bringSubviewToFront(label.get());
    label->setTransform(Transform::scale(0.1, 0.1));
    View::animateWithDuration(
        0.3, 0, kAnimationOptionCurveEaseOut, [&] { label->setTransform(Transform::identity()); }, nullptr);
    View* host = &container;
    MainLoop::main().timer(Seconds(1.0), false, [host](TimerId) {
        View* prompt = host->viewWithTag(104);
        if (!prompt) return;
        View::animateWithDuration(
            0.3, 0, kAnimationOptionCurveEaseOut,
            [&] {
                prompt->setTransform(Transform::scale(0.1, 0.1));
                prompt->setAlpha(0);
            },
            [host](bool) {
                if (View* v = host->viewWithTag(104)) v->removeFromSuperview();
            });
    });
}

// The width of the prompt across pixel row `y`: from its first to its last
// dark pixel (its text is light).
int DarkRun(const Image& image, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        uint32_t p = image.pixel(x, y);
        if (((p >> 16) & 255) < 80 && ((p >> 8) & 255) < 80) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

TEST(Scene, ScrollZoomAndPromptOnTheVirtualClock) {
    test::Harness h;
    auto window = h.window();
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 768, 900));
    auto page = std::make_shared<ImageView>(Page());
    auto recorder = std::make_shared<Recorder>();
    recorder->zoomView = page.get();
    scroll->setDelegate(recorder);
    scroll->addSubview(page);
    scroll->setContentSize(page->bounds().size);
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(3);
    window->addSubview(scroll);
    PresentPrompt(*window, u"Last page");
    EXPECT_TRUE(fs::exists(h.snap("1-opening")));

    // Opening: the prompt starts at a tenth of its size.
    auto image = Compositor::snapshot(*window);
    EXPECT_NEAR(DarkRun(*image, 975 * 2), 40, 4);
    // Clip: below the scroll view only the window's white shows.
    test::ExpectColor(*image, 20, 910 * 2, 0xFFFFFFFF, 0);
    test::ExpectColor(*image, 100 * 2, 100 * 2, PageColor(100, 100), 3);

    // Mid-prompt: 0.15 s into the 0.3 s ease-out.
    h.advance(Seconds(0.15));
    h.snap("2-mid-prompt");
    image = Compositor::snapshot(*window);
    double expected = 0.1 + 0.9 * Animator::curve(AnimationCurve::EaseOut, 0.5);
    EXPECT_NEAR(DarkRun(*image, 975 * 2), 400 * expected, 6);
    EXPECT_GT(expected, 0.55 + 0.1);  // ease-out is past half-way at half time

    // Settled: full size, rounded corners, 80 % black over what is beneath.
    h.advance(Seconds(0.2));
    image = Compositor::snapshot(*window);
    EXPECT_NEAR(DarkRun(*image, 975 * 2), 400, 3);
    test::ExpectColor(*image, 286 * 2, 975 * 2, 0xFF333333, 3);   // inside: 0.8 black over white
    test::ExpectColor(*image, 284 * 2, 950 * 2, 0xFFFFFFFF, 3);   // the rounded corner lets white through
    EXPECT_TRUE(window->viewWithTag(104));

    // A flick up the page: the delegate hears drag, scroll and deceleration
    // in order, and the page moves under the finger.
    test::TouchDriver touch(h, *window);
    touch.flick(Point{400, 700}, Point{400, 500}, 0.1);
    h.advance(Seconds(3));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"beginDragging", "scroll", "endDragging(decelerate)",
                                                          "beginDecelerating", "scroll", "endDecelerating"}));
    Point offset = scroll->contentOffset();
    EXPECT_GT(offset.y, 200);  // more than the finger's travel: it coasted
    EXPECT_LE(offset.y, kPageH - 900);
    EXPECT_EQ(offset.x, 0);
    h.snap("3-after-flick");
    image = Compositor::snapshot(*window);
    test::ExpectColor(*image, 300 * 2, 400 * 2, PageColor(300, 400 + offset.y), 3);
    // The timer dismissed the prompt meanwhile.
    EXPECT_FALSE(window->viewWithTag(104));

    // A pinch out by half: the page zooms about the fingers.
    recorder->events.clear();
    touch.pinch(Point{384, 450}, 100, 150, 0.4);
    h.advance(Seconds(0.5));
    EXPECT_NEAR(scroll->zoomScale(), 1.5, 0.02);
    EXPECT_EQ(recorder->events.front(), "beginZooming");
    EXPECT_EQ(recorder->events.back(), "endZooming");
    EXPECT_NEAR(scroll->contentSize().width, kPageW * scroll->zoomScale(), 1);
    h.snap("4-after-pinch");
    image = Compositor::snapshot(*window);
    Point o = scroll->contentOffset();
    double s = scroll->zoomScale();
    test::ExpectColor(*image, 200 * 2, 300 * 2, PageColor((200 + o.x) / s, (300 + o.y) / s), 4);
}

TEST(Scene, BouncingBackAfterDraggingPastTheTop) {
    test::Harness h;
    auto window = h.window();
    auto scroll = std::make_shared<ScrollView>(window->bounds());
    auto recorder = std::make_shared<Recorder>();
    scroll->setDelegate(recorder);
    scroll->setContentSize(Size{768, 3000});
    window->addSubview(scroll);
    test::TouchDriver touch(h, *window);
    touch.drag(Point{300, 300}, Point{300, 500}, 0.3);
    // Past the top the offset follows at half speed, and springs back.
    EXPECT_TRUE(scroll->isDecelerating());
    h.advance(Seconds(2));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->events.back(), "endDecelerating");
    // Without bouncing it stops at the edge.
    scroll->setBounces(false);
    touch.drag(Point{300, 300}, Point{300, 500}, 0.3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_FALSE(scroll->isDecelerating());
}

}  // namespace
}  // namespace plat
