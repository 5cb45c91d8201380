// Recompositing a reading screen of 1536 x 2048 pixels (the tablet at scale
// 2): a scroll view over a page image, a translucent rounded prompt and a
// label, beside the lower bound of one plain image draw of the same size.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Env.h"
#include "ui/Controls.h"

namespace {

using namespace plat;

std::shared_ptr<const Image> Page(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = 0xFF000000u | ((x & 255) << 16) | ((y & 255) << 8);
    return Image::copy(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4, true, 2);
}

struct Scene {
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    Scene() {
        MainLoop::main().reset(std::make_shared<VirtualClock>(0));
        Env::current().profile = DeviceProfile::tablet();
        window = std::make_shared<Window>(Rect(0, 0, 768, 1024));
        window->setBackgroundColor(Color::whiteColor());
        scroll = std::make_shared<ScrollView>(window->bounds());
        auto page = std::make_shared<ImageView>(Page(1536 * 2, 2048 * 2));  // a page zoomed to twice the screen
        scroll->addSubview(page);
        scroll->setContentSize(page->bounds().size);
        scroll->setContentOffset(Point{200, 300});
        window->addSubview(scroll);
        auto prompt = std::make_shared<Label>(Rect(284, 950, 200, 50));
        prompt->setText(u"This is the last page");
        prompt->setBackgroundColor(Color::blackColor());
        prompt->setTextColor(Color::whiteColor());
        prompt->setAlpha(0.8);
        prompt->layer().setCornerRadius(8);
        prompt->layer().setMasksToBounds(true);
        window->addSubview(prompt);
    }
};

void BM_RecompositeReadingScreen(benchmark::State& state) {
    Scene scene;
    double x = 0;
    for (auto _ : state) {
        scene.scroll->setContentOffset(Point{200 + x, 300});  // as a drag moves the page
        x = x > 400 ? 0 : x + 7;
        auto image = Compositor::snapshot(*scene.window, 2);
        benchmark::DoNotOptimize(image->pixels());
    }
    state.counters["px/s"] = benchmark::Counter(1536.0 * 2048 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecompositeReadingScreen)->Unit(benchmark::kMillisecond);

// The shell's path: the same screen drawn into one bitmap kept across
// frames, with no new image made per frame.
void BM_RecompositeIntoReusedBitmap(benchmark::State& state) {
    Scene scene;
    ImageContext context(Size{768, 1024}, true, 2);
    double x = 0;
    for (auto _ : state) {
        scene.scroll->setContentOffset(Point{200 + x, 300});
        x = x > 400 ? 0 : x + 7;
        Compositor::render(*scene.window, context.gc());
        benchmark::ClobberMemory();
    }
    state.counters["px/s"] = benchmark::Counter(1536.0 * 2048 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecompositeIntoReusedBitmap)->Unit(benchmark::kMillisecond);

// The lower bound: one image of the screen's size drawn into a new bitmap.
void BM_PlainImageDraw(benchmark::State& state) {
    MainLoop::main().reset(std::make_shared<VirtualClock>(0));
    auto page = Page(1536, 2048);
    for (auto _ : state) {
        ImageContext context(Size{768, 1024}, true, 2);
        context.gc().drawImage(Rect(0, 0, 768, 1024), *page);
        auto image = context.image();
        benchmark::DoNotOptimize(image->pixels());
    }
    state.counters["px/s"] = benchmark::Counter(1536.0 * 2048 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainImageDraw)->Unit(benchmark::kMillisecond);

}  // namespace
