// The EPUB engine's page-break count, run as the page controller runs it:
// on a thread of its own, over a second book, reporting to the delegate.
// The list it hands over, the statuses it reports instead, and how closing
// the book waits for a count under way.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "EPubTestSupport.h"
#include "Scene/DocEngine/CMKDocDictKeys.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/render/EPKPage.h"

namespace {

using orvelepub::EPubBreaksDelegate;
using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubBreaksPage{375, 667};

// The settings a count reads: page breaks on, the page's size.
void EPubBreaksSettings() {
    auto setting = CMKSettingData::sharedSetting();
    setting->setBEnablePagesBreak(true);
    setting->setPageSize(kEPubBreaksPage);
}

// Runs getPagesBreak on a thread of its own and joins it.
void EPubCountOnAThread(CMKEPubEngine& engine) {
    std::thread counting([&] { engine.getPagesBreak(EPubPage(1, 1, kEPubBreaksPage)); });
    counting.join();
}

// The pages of chapter `chapter` as the reader's own book lays it out.
int32_t EPubBreaksPagesOf(CMKEPubEngine& engine, int32_t chapter) {
    engine.epubStrategy()->applyLayoutForSize(kEPubBreaksPage);
    IEPKChapter* found = engine.book()->GetChapter(chapter);
    __EKPAGELOCATION location;
    IEPKPage* last = found ? found->GetPageByNumber(-1, &location) : nullptr;
    if (!last) return 0;
    found->ReleasePage(last);
    return location.pageCount;
}

TEST(EPubPageBreakThreads, TheListAddsEveryChaptersPagesAndReportsProgress) {
    EPubWorld world(plat::DeviceProfile::phone667());
    EPubBreaksSettings();
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto listener = std::make_shared<EPubBreaksDelegate>();
    engine->setDelegate(listener);
    EPubCountOnAThread(*engine);

    const auto chapters = static_cast<int32_t>(engine->nTotalPageNumber());
    std::vector<int64_t> sums;
    std::vector<double> progress;
    int64_t running = 0;
    for (int32_t chapter = 1; chapter <= chapters; ++chapter) {
        running += EPubBreaksPagesOf(*engine, chapter);
        sums.push_back(running);
        progress.push_back(static_cast<float>(chapter) / static_cast<float>(chapters));
    }
    ASSERT_GT(chapters, 2);
    EXPECT_EQ(1, listener->starts);
    ASSERT_EQ(1u, listener->reports.size());
    EXPECT_EQ(sums, listener->reports[0]);
    EXPECT_EQ(progress, listener->progress);
    EXPECT_EQ(CMKDocEngine::kPagesBreakDone, engine->eGeneratePageBreak());

    // The list numbers the book's pages: its last page is the book's last.
    CMKSettingData::sharedSetting()->setPagesBreakInfo(orvelepub::EPubList(sums));
    auto position = plat::Dict::make();
    ASSERT_TRUE(engine->getPositionfromDataToPosition(
        EPubPage(chapters, static_cast<int64_t>(sums.back() - sums[sums.size() - 2]), kEPubBreaksPage), position));
    EXPECT_EQ(sums.back(), position->get(kCMKPosCurrentPageNumber).toInt());
    EXPECT_EQ(sums.back(), position->get(kCMKPosTotalNumber).toInt());
}

TEST(EPubPageBreakThreads, AKeptListOrACancelIsReportedAsAStatus) {
    EPubWorld world(plat::DeviceProfile::phone667());
    EPubBreaksSettings();
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);

    // The application keeps the list already: nothing is counted.
    auto keeps = std::make_shared<EPubBreaksDelegate>();
    keeps->exists = true;
    engine->setDelegate(keeps);
    EPubCountOnAThread(*engine);
    EXPECT_EQ(0, keeps->starts);
    EXPECT_TRUE(keeps->progress.empty());
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{CMKDocEngine::kPagesBreakExist}}), keeps->reports);

    // A cancel after the first chapter: the count stops there, page breaks
    // are off and the settings' list is gone.
    auto cancelled = std::make_shared<EPubBreaksDelegate>();
    cancelled->onProgress = [&] { engine->cancelProcessPagesBreak(); };
    engine->setDelegate(cancelled);
    CMKSettingData::sharedSetting()->setPagesBreakInfo(orvelepub::EPubList({1, 2, 3}));
    EPubCountOnAThread(*engine);
    EXPECT_EQ(1u, cancelled->progress.size());
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{CMKDocEngine::kPagesBreakSwitchedOff}}), cancelled->reports);
    EXPECT_FALSE(CMKSettingData::sharedSetting()->bEnablePagesBreak());
    EXPECT_EQ(nullptr, CMKSettingData::sharedSetting()->pagesBreakInfo());
}

TEST(EPubPageBreakThreads, ClosingWaitsForACountAndNoCountStartsAfterwards) {
    EPubWorld world(plat::DeviceProfile::phone667());
    EPubBreaksSettings();
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto listener = std::make_shared<EPubBreaksDelegate>();
    engine->setDelegate(listener);
    // The count signals from inside its first chapter's report and stays
    // there until the close has switched page breaks off, so that closeBook
    // always meets it under way.
    std::mutex gate;
    std::condition_variable inside;
    bool entered = false;
    listener->onProgress = [&] {
        {
            std::lock_guard<std::mutex> hold(gate);
            if (entered) return;
            entered = true;
        }
        inside.notify_all();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (CMKSettingData::sharedSetting()->bEnablePagesBreak() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread counting([&] { engine->getPagesBreak(EPubPage(1, 1, kEPubBreaksPage)); });
    {
        std::unique_lock<std::mutex> hold(gate);
        inside.wait(hold, [&] { return entered; });
    }
    EXPECT_TRUE(engine->closeBook());
    // By now the count has left: its second book is given back and its
    // status reported.
    {
        std::lock_guard<std::mutex> hold(listener->mutex);
        EXPECT_EQ(1u, listener->progress.size());
        EXPECT_EQ((std::vector<std::vector<int64_t>>{{CMKDocEngine::kPagesBreakSwitchedOff}}), listener->reports);
    }
    counting.join();

    // A count asked for after closing does not start at all.
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);
    engine->setDelegate(listener);
    engine->setEGeneratePageBreak(CMKDocEngine::kPagesBreakNotStarted);
    EPubCountOnAThread(*engine);
    EXPECT_EQ(CMKDocEngine::kPagesBreakNotStarted, engine->eGeneratePageBreak());
    EXPECT_EQ(1, listener->starts);
    EXPECT_EQ(1u, listener->reports.size());
}

}  // namespace
