// The search screen, headless: a search runs step by step on the screen's
// queue through its delegate, which plays a book's engine, until the book is
// searched through, a step writes nothing or a batch of results has come;
// a new search, a clear and the screen's end stop the running one; the
// controls reach the delegate.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Runtime.h"
#include "core/Text.h"
#include "search/SearchViewController.h"
#include "testkit/Harness.h"

namespace searchscreen_test {

using app::search::SearchViewController;

// A book of pages, each with its hits, searched one page a step under the
// "page" cursor as a fixed-layout engine does; main-thread messages are
// logged in order.
class BookPlayingDelegate : public app::search::SearchTextDelegate {
public:
    explicit BookPlayingDelegate(std::vector<int> hitsPerPage, bool endless = false)
        : m_hits(std::move(hitsPerPage)), m_endless(endless) {}

    void stopSearch() override {
        log.push_back("stopSearch");
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_wake.notify_all();
    }
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override {
        log.push_back("didSelectResult");
        chosen = result;
    }
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override {
        if (std::this_thread::get_id() == m_main) onMain = true;
        ++steps;
        if (holdSteps) {
            std::unique_lock<std::mutex> wait(m_lock);
            m_wake.wait(wait, [&] { return m_released; });
        }
        if (silent) return;  // a strategy that cannot search
        const int64_t page = search->get("page").toInt(0);
        auto results = plat::Array::make();
        const int count = m_endless ? m_hits[0] : m_hits[static_cast<size_t>(page)];
        for (int i = 0; i < count; ++i) {
            auto result = plat::Dict::make();
            result->set("page", page + 1);
            result->set("contentText", plat::Value::fromUtf8(search->get("title").toUtf8()));
            results->push(plat::Value(result));
        }
        search->set("searchResultsArray", results);
        search->set("page", page + 1);
        if (!m_endless && page + 1 >= static_cast<int64_t>(m_hits.size())) search->set("isEnd", true);
    }
    void backToRead() override { log.push_back("backToRead"); }
    void beginSearch() override { log.push_back("beginSearch"); }
    void searchDoneWithHeight(double height) override {
        log.push_back("searchDoneWithHeight");
        doneHeight = height;
    }
    void willSearch() override { log.push_back("willSearch"); }
    void searchloopDone() override { log.push_back("searchloopDone"); }
    void clickCancelSearhingbutton() override { log.push_back("clickCancelSearhingbutton"); }

    std::vector<std::string> log;
    std::shared_ptr<plat::Dict> chosen;
    double doneHeight = -1;
    std::atomic<int> steps{0};
    std::atomic<bool> onMain{false};
    bool holdSteps = false;
    bool silent = false;

private:
    std::vector<int> m_hits;
    bool m_endless;
    std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
};

class SearchScreenTest : public ::testing::Test {
protected:
    std::shared_ptr<SearchViewController> MakeScreen(const std::shared_ptr<BookPlayingDelegate>& delegate) {
        auto screen = std::make_shared<SearchViewController>();
        screen->setDelegate(delegate);
        screen->setDocType(2);
        screen->prepareSearch();
        return screen;
    }
    bool SearchEnds(SearchViewController& screen) {
        return harness_.runUntil([&] { return !screen.isSearching(); }, plat::Seconds(5));
    }
    static std::vector<int64_t> PagesOf(const SearchViewController& screen) {
        std::vector<int64_t> pages;
        for (const auto& result : screen.results()) pages.push_back(result->get("page").toInt());
        return pages;
    }

    plat::test::Harness harness_;
};

TEST_F(SearchScreenTest, AnEmptyTextSearchesNothing) {
    auto delegate = std::make_shared<BookPlayingDelegate>(std::vector<int>{1, 1});
    auto screen = MakeScreen(delegate);
    screen->searchTextWithStr("");
    harness_.settle();
    EXPECT_FALSE(screen->isSearching());
    EXPECT_EQ(delegate->steps, 0);
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_TRUE(screen->results().empty());
    EXPECT_EQ(screen->docType(), 2);
    EXPECT_TRUE(screen->searchBar());
    EXPECT_EQ(screen->searchBar()->superview(), screen->view().get());
}

TEST_F(SearchScreenTest, StepsRunOnTheQueueThreadUntilTheBookIsSearched) {
    auto delegate = std::make_shared<BookPlayingDelegate>(std::vector<int>{2, 0, 1});
    auto screen = MakeScreen(delegate);
    screen->searchTextWithStr("fog");
    EXPECT_TRUE(screen->isSearching());
    ASSERT_TRUE(SearchEnds(*screen));
    EXPECT_EQ(delegate->steps, 3);
    EXPECT_FALSE(delegate->onMain);
    EXPECT_EQ(PagesOf(*screen), (std::vector<int64_t>{1, 1, 3}));
    EXPECT_EQ(screen->searchText(), "fog");
    EXPECT_EQ(plat::str::toUtf8(screen->searchBar()->text()), "fog");
    EXPECT_EQ(plat::str::toUtf8(screen->statusLabel()->text()), "3 results");
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"willSearch", "beginSearch", "searchloopDone", "searchDoneWithHeight"}));
    EXPECT_DOUBLE_EQ(delegate->doneHeight, 3 * SearchViewController::kResultRowHeight);
}

TEST_F(SearchScreenTest, StepsEndWithABatchOfResultsOrAStepThatWritesNothing) {
    // A book that never ends: steps of 60 results stop once more than one
    // batch of 100 has come.
    auto endless = std::make_shared<BookPlayingDelegate>(std::vector<int>{60}, true);
    auto screen = MakeScreen(endless);
    screen->searchTextWithStr("a");
    ASSERT_TRUE(SearchEnds(*screen));
    EXPECT_EQ(endless->steps, 2);
    EXPECT_EQ(screen->results().size(), 120u);

    // A strategy that writes no result list is not asked again.
    auto silent = std::make_shared<BookPlayingDelegate>(std::vector<int>{1, 1});
    silent->silent = true;
    auto quiet = MakeScreen(silent);
    quiet->searchTextWithStr("a");
    ASSERT_TRUE(SearchEnds(*quiet));
    EXPECT_EQ(silent->steps, 1);
    EXPECT_TRUE(quiet->results().empty());
}

TEST_F(SearchScreenTest, ClearAndTheScreensEndStopTheRunningSearchThread) {
    auto delegate = std::make_shared<BookPlayingDelegate>(std::vector<int>{1, 1, 1});
    delegate->holdSteps = true;  // the step runs until the search is stopped
    auto screen = MakeScreen(delegate);
    screen->searchTextWithStr("fog");
    ASSERT_TRUE(harness_.runUntil([&] { return delegate->steps > 0; }, plat::Seconds(5)));
    screen->clearSearch();
    // The stop reached the engine, and the step had ended when clear
    // returned: nothing of the stopped search arrives later.
    EXPECT_FALSE(screen->isSearching());
    harness_.settle();
    EXPECT_EQ(delegate->steps, 1);
    EXPECT_TRUE(screen->results().empty());
    EXPECT_EQ(screen->searchText(), "");
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willSearch", "beginSearch", "stopSearch"}));

    // A screen that goes while a step runs stops and waits for it.
    auto held = std::make_shared<BookPlayingDelegate>(std::vector<int>{1, 1, 1});
    held->holdSteps = true;
    auto going = MakeScreen(held);
    going->searchTextWithStr("fog");
    ASSERT_TRUE(harness_.runUntil([&] { return held->steps > 0; }, plat::Seconds(5)));
    going.reset();
    harness_.settle();
    EXPECT_EQ(held->steps, 1);
    EXPECT_EQ(held->log.back(), "stopSearch");
}

TEST_F(SearchScreenTest, TheControlsReachTheDelegate) {
    auto delegate = std::make_shared<BookPlayingDelegate>(std::vector<int>{1, 1});
    auto screen = MakeScreen(delegate);
    screen->searchBar()->setText(u"fog");
    screen->searchBar()->clickSearchButton();
    ASSERT_TRUE(SearchEnds(*screen));
    ASSERT_EQ(screen->results().size(), 2u);
    delegate->log.clear();

    screen->selectResultAtIndex(1);
    EXPECT_EQ(delegate->chosen, screen->results()[1]);
    screen->selectResultAtIndex(2);  // past the results: nothing
    screen->backToReading();
    screen->searchBar()->clickCancelButton();  // nothing runs: only the notice
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"didSelectResult", "backToRead", "clickCancelSearhingbutton"}));

    // Without a delegate nothing is searched and nothing is sent.
    auto alone = std::make_shared<SearchViewController>();
    alone->searchTextWithStr("fog");
    harness_.settle();
    EXPECT_FALSE(alone->isSearching());
    alone->selectResultAtIndex(0);
}

}  // namespace searchscreen_test
