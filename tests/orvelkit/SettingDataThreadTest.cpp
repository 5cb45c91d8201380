// The shared settings read by a background thread while main changes them:
// every value read is one that was set, never a mix (ThreadSanitizer checks
// the rest).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shared/CMKSettingData.h"
#include "testkit/Harness.h"

namespace {

TEST(SettingDataThreads, ReaderSeesWholeValuesWhileMainSetsThem) {
    plat::test::Harness h;
    auto setting = CMKSettingData::sharedSetting();
    const plat::Str pathA = u"/fonts/a-serif.ttf";
    const plat::Str pathB = u"/fonts/b-a-much-longer-name-that-needs-its-own-heap-block.ttf";
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // The defaults (the bundle's font path, the screen's rectangle) are not
    // among the values the reader accepts: set those first.
    setting->setDefaultGBFontFilePath(pathA);
    setting->setBoundryRect(plat::Rect(0, 0, 1, 1));
    std::thread reader([&] {
        while (!done.load()) {
            plat::Str path = setting->defaultGBFontFilePath();
            if (!path.empty() && path != pathA && path != pathB) ++torn;
            if (auto color = setting->backgroundColor(); color && color->red != color->green) ++torn;
            if (auto list = setting->pagesBreakInfo(); list && list->size() != 3) ++torn;
            if (auto rect = setting->boundryRect(); rect.size.width != rect.size.height) ++torn;
            (void)setting->bNightMode();
            (void)setting->lineSpace();
            (void)setting->backgroundImage();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        setting->setDefaultGBFontFilePath(i % 2 ? pathA : pathB);
        double grey = (i % 256) / 255.0;
        setting->setBackgroundColor(plat::Color::white(grey));
        setting->setPagesBreakInfo(std::make_shared<plat::Array>(plat::Array{i, i + 1, i + 2}));
        setting->setBoundryRect(plat::Rect(0, 0, i, i));
        setting->setBNightMode(i % 2 == 0);
        setting->setLineSpace(1.0 + i % 3);
        setting->setBackgroundImage(i % 2 ? plat::Image::solid(2, 2, plat::Color::blackColor()) : nullptr);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
