// The EPUB engine used from several threads at once, as the reading scene
// uses it: pages drawn on one thread while another turns pages and converts
// positions, with the table of contents built on the engine's outline
// thread and the page breaks counted on a thread of their own; then the
// readers stop, and closeBook stops and joins the background work before
// it frees the book. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"

namespace {

using orvelepub::EPubBreaksDelegate;
using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubThreadsPage{375, 667};

TEST(EPubThreads, DrawingTurningPositionsContentsAndPageBreaksTogetherThenClose) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto setting = CMKSettingData::sharedSetting();
    setting->setBEnablePagesBreak(true);
    setting->setPageSize(kEPubThreadsPage);
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto listener = std::make_shared<EPubBreaksDelegate>();
    engine->setDelegate(listener);
    const auto chapters = static_cast<int64_t>(engine->nTotalPageNumber());

    engine->performOutlineInBackground();
    std::thread counting([&] { engine->getPagesBreak(EPubPage(1, 1, kEPubThreadsPage)); });

    std::atomic<int> drawn{0}, moved{0};
    std::thread drawing([&] {
        for (int64_t chapter = 1; chapter <= chapters; chapter += 3) {
            int64_t width = 0, height = 0;
            if (engine->getPageImageBytesToWidthToHeight(EPubPage(chapter, 2, kEPubThreadsPage), &width, &height))
                drawn.fetch_add(1);
        }
    });
    std::thread turning([&] {
        CMKDocEngine::PageData page = EPubPage(2, 1, kEPubThreadsPage);
        for (int step = 0; step < 12 && page; ++step) {
            page = engine->getDocPageDatafromWithAction(page, step % 4 == 3 ? 0 : 1);
            if (!page) break;
            auto position = plat::Dict::make();
            if (engine->getPositionfromDataToPosition(page, position)) {
                auto back = EPubPage(1, 1, kEPubThreadsPage);
                engine->gotoPositionWithPosition(back, position);
                engine->getPosfromPercentToPos(position->get(kCMKPosPercent).toDouble(), plat::Dict::make());
                moved.fetch_add(1);
            }
        }
    });
    drawing.join();
    turning.join();
    EXPECT_GT(drawn.load(), 0);
    EXPECT_GT(moved.load(), 0);

    // The readers have stopped; the close stops the contents and the count
    // and waits for both.
    EXPECT_TRUE(engine->closeBook());
    counting.join();
    EXPECT_EQ(nullptr, engine->book());
    std::lock_guard<std::mutex> hold(listener->mutex);
    EXPECT_LE(listener->reports.size(), 1u);
}

}  // namespace
