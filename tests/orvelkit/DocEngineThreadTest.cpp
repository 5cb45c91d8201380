// Closing a book while its background work runs: the outline walk over a
// large outline is stopped and joined, a page-break entry that is inside
// finishes first, one tried after the close began is refused, and title
// lookups go on meanwhile from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DocEngineTestSupport.h"
#include "engines/drux/CMKDRUXCatalog.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "testkit/Harness.h"

namespace {

// A walk that counts its entries and, once it has made a few, takes its
// time, so that a close always finds it running.
class SlowWalkCatalog : public CMKDRUXCatalog {
public:
    using CMKDRUXCatalog::CMKDRUXCatalog;
    std::shared_ptr<plat::Dict> GetOutlineFromNode(IXEKOutlineElem* node) override {
        if (walked.fetch_add(1) > 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return CMKDRUXCatalog::GetOutlineFromNode(node);
    }
    std::atomic<int> walked{0};
};

class SlowWalkEngine : public CMKDRUXEngine {
public:
    ~SlowWalkEngine() override { stopBackgroundWork(); }
    void createDocCatalog() override {
        if (getDocCatalog() || !document()) return;
        auto made = std::make_shared<SlowWalkCatalog>(document(), static_cast<int64_t>(nTotalPageNumber()));
        catalog = made;
        walking.store(made.get());
        setDocCatalog(made);
    }
    // Written by the walk's thread; read by the test after the close.
    std::shared_ptr<SlowWalkCatalog> catalog;
    std::atomic<SlowWalkCatalog*> walking{nullptr};
};

void WaitForThreadTest(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done());
}

TEST(DocEngineThreads, CloseJoinsTheWalkAndWaitsForTheEntryInsideWhileTitlesAreLookedUp) {
    plat::test::Harness h;
    constexpr int kEntries = 2000;
    std::vector<druxgen::OutlineEntry> outline;
    for (int i = 0; i < kEntries; ++i)
        outline.push_back(orveltest::OrvelPageEntry(u"Entry", 1 + i % 10, {orveltest::OrvelPageEntry(u"Child", 1 + i % 10)}));
    druxgen::Book book = orveltest::OrvelPagedBook(10);
    book.Documents[0].Outlines = outline;
    orveltest::OrvelDruxKit kit;
    auto engine = std::make_shared<SlowWalkEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Book(book)));
    auto delegate = std::make_shared<orveltest::OrvelRecordingDelegate>();
    delegate->engine = engine.get();
    engine->setDelegate(delegate);

    std::atomic<int> sequence{0};
    std::atomic<bool> stopLookups{false};
    std::atomic<int> lookups{0};
    std::thread titles([&] {
        for (int64_t page = 0; !stopLookups.load(); page = (page + 1) % 12) {
            engine->getCatalogTextByNumber(page);
            engine->getCatalogTextByPercent(static_cast<double>(page) / 10);
            lookups.fetch_add(1);
        }
    });

    // A page-break computation inside the engine when the close begins; it
    // goes on a while after that, and tries to enter again meanwhile.
    std::atomic<bool> inside{false};
    std::atomic<bool> enteredAgain{true};
    std::atomic<int> entryLeftAt{-1};
    std::thread pageBreaks([&] {
        {
            CMKDocEngine::BackgroundWork work(*engine);
            ASSERT_TRUE(work.entered());
            inside.store(true);
            while (!engine->isClosing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CMKDocEngine::BackgroundWork again(*engine);
            enteredAgain.store(again.entered());
            for (int i = 0; i < 50; ++i) {
                engine->getCatalogTextByNumber(i % 10);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            entryLeftAt.store(sequence.fetch_add(1));
        }
    });

    engine->performOutlineInBackground();
    WaitForThreadTest([&] {
        SlowWalkCatalog* walk = engine->walking.load();
        return inside.load() && walk && walk->walked.load() > 10;
    });
    EXPECT_TRUE(engine->closeBook());
    int closedAt = sequence.fetch_add(1);
    pageBreaks.join();
    stopLookups.store(true);
    titles.join();

    // The entry finished before the close ended; the second was refused.
    EXPECT_LT(entryLeftAt.load(), closedAt);
    EXPECT_GE(entryLeftAt.load(), 0);
    EXPECT_FALSE(enteredAgain.load());
    // The walk was stopped part-way and joined: it ended, reported once and
    // kept what it had made.
    EXPECT_EQ(CMKDocEngine::kOutlineBuilt, engine->eGenerateOutLine());
    EXPECT_EQ(std::vector<int32_t>{CMKDocEngine::kOutlineBuilding}, delegate->completions());
    ASSERT_NE(nullptr, engine->catalog);
    size_t made = engine->catalog->arrayOfCatalog()->size();
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, static_cast<size_t>(kEntries));
    EXPECT_GT(lookups.load(), 0);
    // Closed: no new entry, no new build, no catalog.
    EXPECT_FALSE(engine->enterBackgroundWork());
    engine->performOutlineInBackground();
    EXPECT_EQ(nullptr, engine->getDocCatalog());
    EXPECT_EQ(nullptr, engine->document());
}

}  // namespace
