// The plain-text engine under threads: paging, search, the page-break run and
// the chapter scan at once over one book, then a close while the run and the
// scan still work; every thread ends or is joined before the engine goes.
#include <gtest/gtest.h>

#include <atomic>

#include "engines/base/CMKDocDictKeys.h"
#include "TXTTestSupport.h"
#include "core/Threads.h"

namespace {

using namespace txttest;

class TxtThreadDelegate : public CMKDocEngineDelegate {
public:
    void generatingProcess(double) override { ++progress; }
    void completedCatalog() override { ++completed; }
    bool isPageBreakExists(double) override { return false; }
    void startingProcessPages() override {}
    void processingPages(double) override { ++pages; }
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>&) override { ++saved; }
    std::atomic<int> progress{0}, completed{0}, pages{0}, saved{0};
};

TEST(TXTEngineThreads, PagingSearchBreaksAndScanAtOnceThenClose) {
    TxtSession session;
    // A long book, so that the run and the scan are still at work at the
    // close: the fixture's chapters many times over, with a bad line in each.
    std::string river = TxtReadFile(TxtFixture("undecodable-gb18030.txt"));
    std::string book;
    while (book.size() < 600000) book += river;
    std::string path = session.Book(book);
    auto engine = session.Open(path);
    auto listener = std::make_shared<TxtThreadDelegate>();
    engine->setDelegate(listener);
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);

    std::atomic<bool> stop{false};
    std::atomic<int> paged{0}, searched{0};
    plat::BackgroundThread paging = plat::BackgroundThread::start("paging", [&](const std::atomic<bool>&) {
        TxtPageData page = TxtNext(*engine, TxtPageAt(0));
        while (!stop.load() && page) {
            TxtPageData next = TxtNext(*engine, page);
            if (!next) break;
            TxtPageData back = TxtPrevious(*engine, next);
            if (back) engine->getPageImageBytesToWidthToHeight(back, nullptr, nullptr);
            page = next;
            ++paged;
        }
    });
    plat::BackgroundThread searching = plat::BackgroundThread::start("search", [&](const std::atomic<bool>&) {
        int64_t offset = 0;
        while (!stop.load()) {
            auto search = plat::Dict::make();
            search->set(kCMKSearchTitle, plat::Str(u"书店"));
            search->set(kCMKSearchOffset, offset);
            engine->searchingFor(search);
            offset = search->get(kCMKSearchOffset).toInt();
            ++searched;
            if (search->get(kCMKSearchIsEnd).toBool()) offset = 0;
        }
    });
    TxtPageData from = TxtPageAt(0);
    plat::BackgroundThread breaks =
        plat::BackgroundThread::start("page breaks", [&](const std::atomic<bool>&) { engine->getPagesBreak(from); });
    engine->performOutlineInBackground();

    ASSERT_TRUE(session.harness.runUntil(
        [&] { return paged.load() > 5 && searched.load() > 5 && listener->pages.load() > 5; }, plat::Seconds(60)));
    stop.store(true);
    paging.join();
    searching.join();
    // The run and the scan are stopped and waited for by the close.
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(CMKDocEngine::kPagesBreakDone, engine->eGeneratePageBreak());
    breaks.join();
    EXPECT_EQ(1, listener->saved.load());
    EXPECT_FALSE(engine->hasOpenedDoc());
    // Work asked for after the close does nothing.
    engine->getPagesBreak(from);
    auto late = plat::Dict::make();
    late->set(kCMKSearchTitle, plat::Str(u"书店"));
    engine->searchingFor(late);
    EXPECT_FALSE(late->has(kCMKSearchResultsArray));
    engine.reset();
}

}  // namespace
