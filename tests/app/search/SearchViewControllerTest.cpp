// The search screen, headless, over a delegate that plays a book's engine:
// scripted units of hits searched one a step under the "page" cursor, the
// end set after the last unit, a latch to hold a step, and a gate that holds
// the queue between two steps. A run goes on off the main thread until the
// book ends, the budget of 100 hits a "mincount" is used up (and more are
// offered), or a step answers nothing new; the state flags follow the
// reader's pauses, stops and cancels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Env.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "core/Threads.h"
#include "search/SearchViewCell.h"
#include "search/SearchViewController.h"
#include "testkit/Harness.h"
#include "SearchScreenFixture.h"

namespace searchscreen_test {

using app::search::SearchViewController;

class ScriptedBook : public app::search::SearchTextDelegate {
public:
    explicit ScriptedBook(std::vector<int> hitsPerUnit) : m_hits(std::move(hitsPerUnit)) {}

    void stopSearch() override {
        Log("stopSearch");
        release();
    }
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override {
        Log("didSelectResult");
        chosen = result;
    }
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override {
        if (std::this_thread::get_id() == m_main) onMain = true;
        {
            std::unique_lock<std::mutex> wait(m_lock);
            titles.push_back(search->get("title").toUtf8());
            firstPages.push_back(search->get("page").isNull() ? -1 : search->get("page").toInt());
            ++steps;
            m_wake.notify_all();
            if (hold || steps == holdStep) m_wake.wait(wait, [&] { return m_released; });
        }
        if (stuck) {  // a strategy that cannot search: cursor and end untouched
            search->set("searchResultsArray", plat::Array::make());
            return;
        }
        const int64_t page = search->get("page").toInt(0);
        auto results = plat::Array::make();
        const int count = page < static_cast<int64_t>(m_hits.size()) ? m_hits[static_cast<size_t>(page)] : 0;
        for (int i = 0; i < count; ++i) {
            auto result = plat::Dict::make();
            result->set("page", page + 1);
            result->set("contentText", plat::Value::fromUtf8(search->get("title").toUtf8()));
            results->push(plat::Value(result));
        }
        search->set("searchResultsArray", results);
        search->set("page", page + 1);
        if (page + 1 >= static_cast<int64_t>(m_hits.size())) search->set("isEnd", true);
        ++finished;
    }
    void backToRead() override { Log("backToRead"); }
    void beginSearch() override { Log("beginSearch"); }
    void willSearch() override { Log("willSearch"); }
    void searchloopDone() override { Log("searchloopDone"); }
    void rotateSearching(int64_t orientation) override {
        Log("rotateSearching");
        rotatedTo = orientation;
    }
    void clickCancelSearhingbutton() override { Log("clickCancelSearhingbutton"); }
    void searchDoneWithHeight(double) override { Log("searchDoneWithHeight"); }

    void release() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_wake.notify_all();
    }
    int stepCount() {
        std::lock_guard<std::mutex> hold(m_lock);
        return steps;
    }
    bool WaitForStep(int n) {
        std::unique_lock<std::mutex> wait(m_lock);
        return m_wake.wait_for(wait, std::chrono::seconds(5), [&] { return steps >= n; });
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> hold(m_lock);
        return log;
    }
    void Forget() {
        std::lock_guard<std::mutex> hold(m_lock);
        log.clear();
    }

    std::shared_ptr<plat::Dict> chosen;
    int64_t rotatedTo = 0;
    std::atomic<bool> onMain{false};
    std::atomic<int> finished{0};  // steps that have written their answer
    bool hold = false;  // every step waits for release()
    int holdStep = 0;   // only this step (counted from 1) waits
    bool stuck = false;
    std::vector<std::string> titles;
    std::vector<int64_t> firstPages;

private:
    void Log(const char* message) {
        std::lock_guard<std::mutex> hold(m_lock);
        log.emplace_back(message);
    }
    std::vector<int> m_hits;
    std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
    int steps = 0;
    std::vector<std::string> log;
};

// The flags of the screen's state table.
struct Flags {
    bool hasSearched;
    bool continueSearch;
    bool isSearching;
    friend bool operator==(const Flags&, const Flags&) = default;
};
Flags FlagsOf(const SearchViewController& screen) {
    return {screen.bHasSearched(), screen.bContinueSearch(), screen.bIsSearching()};
}
void PrintTo(const Flags& f, std::ostream* out) {
    *out << "{searched " << f.hasSearched << ", continue " << f.continueSearch << ", searching " << f.isSearching
         << "}";
}

class SearchScreenTest : public searchtest::SearchScreenFixture {
protected:
    void SearchFromBar(SearchViewController& screen, const plat::Str& text) {
        screen.searchBar()->setText(text);
        screen.searchBar()->clickSearchButton();
    }
};

TEST_F(SearchScreenTest, AnEmptyTextSearchesNothing) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{1, 1});
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("");
    SearchFromBar(*screen, u"");
    harness_.settle();
    EXPECT_FALSE(screen->isSearching());
    EXPECT_EQ(book->stepCount(), 0);
    EXPECT_TRUE(book->Messages().empty());
    EXPECT_EQ(screen->resultCount(), 0u);
    EXPECT_EQ(screen->statusText(), "");  // no status row before a search
    EXPECT_EQ(screen->searchBar()->superview(), screen->view().get());

    // Without a delegate no step asks anything, and the run still ends.
    auto alone = std::make_shared<SearchViewController>();
    alone->selectionSearchClicked("fog");
    EXPECT_TRUE(RunEnds(*alone));
    EXPECT_EQ(alone->resultCount(), 0u);
    alone->selectResultAtIndex(0);
}

TEST_F(SearchScreenTest, StepsRunOnTheQueueThreadUntilTheBookIsSearched) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 0, 1});
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    EXPECT_TRUE(screen->isSearching());
    EXPECT_EQ(screen->statusText(), "Searching…");
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(book->stepCount(), 3);
    EXPECT_FALSE(book->onMain);
    EXPECT_EQ(screen->resultCount(), 3u);
    EXPECT_EQ(screen->searchText(), "fog");
    EXPECT_EQ(plat::str::toUtf8(screen->searchBar()->text()), "fog");
    EXPECT_FALSE(screen->bHasMore());
    EXPECT_EQ(screen->statusText(), "Search finished, Found 3 results");
    auto status = screen->tableView()->cellForRowAtIndexPath(plat::IndexPath{0, 3});
    ASSERT_TRUE(status);
    EXPECT_EQ(plat::str::toUtf8(status->textLabel()->text()), "Search finished, Found 3 results");
    EXPECT_EQ(FlagsOf(*screen), (Flags{true, true, false}));
    EXPECT_EQ(book->Messages(),
              (std::vector<std::string>{"beginSearch", "willSearch", "searchloopDone", "willSearch",
                                        "searchloopDone", "willSearch", "searchloopDone", "willSearch",
                                        "searchloopDone"}));
    EXPECT_DOUBLE_EQ(screen->getHeight(), 4 * 100 + 44);
}

// While a step runs long the window answers: the hits of the steps before
// it are listed above the searching row and a tap on one reaches the
// delegate; the step's own hits still join the list when it returns.
TEST_F(SearchScreenTest, TheWindowAnswersWhileAStepRunsLongThread) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 3, 4, 1});
    book->holdStep = 3;
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(book->WaitForStep(3));
    const auto table = screen->tableView();
    ASSERT_TRUE(harness_.runUntil([&] { return table->numberOfRowsInSection(0) == 6; }, plat::Seconds(5)));
    EXPECT_EQ(book->stepCount(), 3);
    EXPECT_EQ(book->finished.load(), 2);
    for (int64_t row = 0; row < 5; ++row) {
        auto hit = std::dynamic_pointer_cast<app::search::SearchViewCell>(table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(hit) << row;
        EXPECT_EQ(plat::str::toUtf8(hit->textLabel()->text()), "fog");
    }
    auto status = table->cellForRowAtIndexPath({0, 5});
    ASSERT_TRUE(status);
    EXPECT_EQ(plat::str::toUtf8(status->textLabel()->text()), "Searching…");
    table->deselectRowAtIndexPathAnimated({0, 4}, false);
    screen->tableViewDidSelectRowAtIndexPath(table.get(), {0, 4});
    EXPECT_EQ(book->chosen, screen->results().at(4));
    book->release();
    harness_.settle();
    EXPECT_EQ(screen->resultCount(), 9u);
    EXPECT_EQ(book->stepCount(), 3) << "a chosen hit pauses the run";
}

// A book without hits, and a strategy that never moves its cursor nor ends
// (no open book, a layout that cannot search): each run ends with one
// status row reporting 0 as finished.
TEST_F(SearchScreenTest, ABookWithoutHitsAndOneThatNeverAnswersEndTheRun) {
    auto empty = std::make_shared<ScriptedBook>(std::vector<int>{0, 0});
    auto screen = MakeScreen(empty);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(empty->stepCount(), 2);
    EXPECT_EQ(screen->resultCount(), 0u);
    EXPECT_EQ(screen->statusText(), "Search finished, Found 0 results");

    auto stuck = std::make_shared<ScriptedBook>(std::vector<int>{1, 1});
    stuck->stuck = true;
    auto quiet = MakeScreen(stuck);
    quiet->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*quiet));
    harness_.settle();
    EXPECT_EQ(stuck->stepCount(), 1);
    EXPECT_FALSE(quiet->bHasMore());
    EXPECT_EQ(quiet->statusText(), "Search finished, Found 0 results");
}

TEST_F(SearchScreenTest, HitsComeAHundredAtATimeWithAnOfferOfMore) {
    // 95 hits, then 10 a unit: the run stops at 105 and offers more.
    std::vector<int> units(40, 10);
    units[0] = 95;
    auto book = std::make_shared<ScriptedBook>(units);
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("a");
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(screen->resultCount(), 105u);
    EXPECT_TRUE(screen->bHasMore());
    EXPECT_EQ(screen->statusText(), "Found 105 results, Search for more");
    EXPECT_EQ(FlagsOf(*screen), (Flags{true, true, false}));

    // One request for more goes on past 200.
    screen->doSearchingMore();
    EXPECT_TRUE(screen->isSearching());
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(screen->resultCount(), 205u);
    EXPECT_TRUE(screen->bHasMore());
    EXPECT_EQ(book->stepCount(), 12);

    // A book that ends first: more goes on to its end.
    auto short_book = std::make_shared<ScriptedBook>(std::vector<int>{95, 10, 10});
    auto other = MakeScreen(short_book);
    other->selectionSearchClicked("a");
    ASSERT_TRUE(RunEnds(*other));
    EXPECT_EQ(other->resultCount(), 105u);
    other->doSearchingMore();
    ASSERT_TRUE(RunEnds(*other));
    EXPECT_EQ(other->resultCount(), 115u);
    EXPECT_FALSE(other->bHasMore());
    EXPECT_EQ(other->statusText(), "Search finished, Found 115 results");
}

// The settled handler hears each pause of a run on main, once its hits are
// listed: asking for more from it reads the book to its end with no timer.
TEST_F(SearchScreenTest, TheSettledHandlerHearsEachBatchAndTheEnd) {
    std::vector<int> units(25, 10);
    auto book = std::make_shared<ScriptedBook>(units);
    auto screen = MakeScreen(book);
    std::vector<size_t> heard;
    screen->setSettledHandler([&] {
        EXPECT_FALSE(screen->isSearching());
        heard.push_back(screen->resultCount());
        if (screen->bHasMore()) screen->doSearchingMore();
    });
    screen->selectionSearchClicked("a");
    ASSERT_TRUE(harness_.runUntil([&] { return !heard.empty() && !screen->bHasMore() && !screen->isSearching(); },
                                  plat::Seconds(5)));
    EXPECT_EQ(heard, (std::vector<size_t>{110, 210, 250}));
    EXPECT_EQ(screen->statusText(), "Search finished, Found 250 results");
}

TEST_F(SearchScreenTest, TheQueryIsCutAtEightyUnitsAndTheSameTextSearchesAgainFromTheStart) {
    struct Case {
        plat::Str typed;
        plat::Str searched;
    };
    const plat::Str eighty(80, u'x');
    plat::Str pairAt80 = plat::Str(79, u'x') + u"\U0001F600" + u"y";  // units 80 and 81 are one character
    const Case cases[] = {{eighty + u"z", eighty}, {eighty, eighty}, {pairAt80, plat::Str(79, u'x')}};
    for (const Case& c : cases) {
        auto book = std::make_shared<ScriptedBook>(std::vector<int>{1});
        auto screen = MakeScreen(book);
        SearchFromBar(*screen, c.typed);
        ASSERT_TRUE(RunEnds(*screen));
        ASSERT_EQ(book->titles.size(), 1u);
        EXPECT_EQ(book->titles[0], plat::str::toUtf8(c.searched));
        EXPECT_EQ(screen->searchBar()->text(), c.searched);
    }

    auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 1});
    auto screen = MakeScreen(book);
    SearchFromBar(*screen, u"fog");
    ASSERT_TRUE(RunEnds(*screen));
    SearchFromBar(*screen, u"fog");
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(book->firstPages, (std::vector<int64_t>{-1, 1, -1, 1}));  // the cursor gone for the second
    EXPECT_EQ(screen->resultCount(), 3u);
}

TEST_F(SearchScreenTest, TheStateFollowsPauseStopCancelAndTheSearchBarThread) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{1, 1, 1, 1});
    book->hold = true;
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(book->WaitForStep(1));
    EXPECT_EQ(FlagsOf(*screen), (Flags{true, true, true}));

    // Pause: the running step completes and its hit is listed; nothing more
    // is queued, and more is still offered.
    screen->pauseSearching();
    EXPECT_EQ(FlagsOf(*screen), (Flags{true, false, false}));
    book->release();
    ASSERT_TRUE(harness_.runUntil([&] { return screen->resultCount() == 1; }, plat::Seconds(5)));
    harness_.settle();
    EXPECT_EQ(book->stepCount(), 1);
    EXPECT_TRUE(screen->bHasMore());
    EXPECT_EQ(screen->statusText(), "Found 1 results, Search for more");

    // More resumes to the end.
    screen->doSearchingMore();
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(screen->resultCount(), 4u);

    // Stop resets: no rows, no status row.
    screen->stopSearching();
    EXPECT_EQ(FlagsOf(*screen), (Flags{false, false, false}));
    EXPECT_EQ(screen->resultCount(), 0u);
    EXPECT_EQ(screen->statusText(), "");

    // An emptied text pauses and keeps the hits; white space alone changes
    // nothing; the bar's cancel button empties the list and the status row.
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    screen->searchBarTextDidChange("");
    EXPECT_EQ(FlagsOf(*screen), (Flags{true, false, false}));
    EXPECT_EQ(screen->resultCount(), 4u);
    screen->searchBarTextDidChange("  ");
    EXPECT_EQ(screen->resultCount(), 4u);
    screen->searchBarTextDidChange("fo");
    EXPECT_EQ(screen->resultCount(), 4u);
    screen->searchBar()->clickCancelButton();
    EXPECT_EQ(FlagsOf(*screen), (Flags{false, false, false}));
    EXPECT_EQ(screen->resultCount(), 0u);
    EXPECT_EQ(screen->statusText(), "");

    // The bar's cancel button while a step runs: its hits are not listed.
    auto held = std::make_shared<ScriptedBook>(std::vector<int>{2, 2});
    held->hold = true;
    auto other = MakeScreen(held);
    other->selectionSearchClicked("fog");
    ASSERT_TRUE(held->WaitForStep(1));
    other->searchBar()->clickCancelButton();
    held->release();
    ASSERT_TRUE(harness_.runUntil([&] { return held->finished.load() == 1; }, plat::Seconds(5)));
    harness_.settle();
    EXPECT_EQ(held->stepCount(), 1);
    EXPECT_EQ(other->resultCount(), 0u);

    // Cancel, over finished hits, tells the delegate, drops the status row
    // and closes the presented screen; the hits stay listed.
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    auto host = std::make_shared<plat::ViewController>();
    harness_.window()->addSubview(host->view());
    host->presentViewControllerAnimatedCompletion(screen, false, nullptr);
    book->Forget();
    screen->cancelSearch();
    EXPECT_EQ(book->Messages(), (std::vector<std::string>{"clickCancelSearhingbutton"}));
    EXPECT_FALSE(screen->bHasSearched());
    EXPECT_FALSE(screen->bIsSearching());
    EXPECT_EQ(screen->statusText(), "");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(SearchScreenTest, RotationResetsAnEpubSearchAndOnlyPausesOthers) {
    for (int32_t type : {3, 0}) {
        SCOPED_TRACE(type);
        auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 1});
        auto screen = MakeScreen(book, type);
        screen->selectionSearchClicked("fog");
        ASSERT_TRUE(RunEnds(*screen));
        book->Forget();
        if (type == 3) {
            // Turning to the orientation it has leaves an EPUB search alone.
            screen->willRotateToInterfaceOrientationDuration(screen->interfaceOrientation(), 0.3);
            EXPECT_EQ(FlagsOf(*screen), (Flags{true, true, false}));
            EXPECT_EQ(screen->resultCount(), 3u);
            EXPECT_TRUE(book->Messages().empty());
        }
        screen->willRotateToInterfaceOrientationDuration(plat::InterfaceOrientation::LandscapeLeft, 0.3);
        if (type == 3) {
            EXPECT_EQ(FlagsOf(*screen), (Flags{false, false, false}));
            EXPECT_EQ(screen->resultCount(), 0u);
            EXPECT_EQ(screen->statusText(), "");
            EXPECT_EQ(book->Messages(), (std::vector<std::string>{"rotateSearching"}));
            EXPECT_EQ(book->rotatedTo, static_cast<int64_t>(plat::InterfaceOrientation::LandscapeLeft));
        } else {
            EXPECT_EQ(FlagsOf(*screen), (Flags{true, false, false}));
            EXPECT_EQ(screen->resultCount(), 3u);
            EXPECT_TRUE(book->Messages().empty());
        }
    }
}

// Each way into the paused state of a run that had used up its budget keeps
// the hits and the offer of more, queues nothing, and a request for more
// goes on from where the run stopped.
TEST_F(SearchScreenTest, EveryPauseKeepsTheHitsAndTheOfferOfMore) {
    struct Case {
        const char* what;
        void (*pause)(SearchViewController&);
    };
    const Case cases[] = {
        {"pause", [](SearchViewController& s) { s.pauseSearching(); }},
        {"rotation", [](SearchViewController& s) {
             s.willRotateToInterfaceOrientationDuration(plat::InterfaceOrientation::LandscapeRight, 0.3);
         }},
        {"the view disappearing", [](SearchViewController& s) { s.viewWillDisappear(false); }},
        {"a result chosen", [](SearchViewController& s) { s.selectResultAtIndex(0); }},
        {"the text emptied", [](SearchViewController& s) { s.searchBarTextDidChange(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = std::make_shared<ScriptedBook>(std::vector<int>{101, 1, 1});
        auto screen = MakeScreen(book, 0);
        screen->selectionSearchClicked("fog");
        ASSERT_TRUE(RunEnds(*screen));
        ASSERT_EQ(FlagsOf(*screen), (Flags{true, true, false}));  // the budget used up
        ASSERT_TRUE(screen->bHasMore());

        c.pause(*screen);
        harness_.settle();
        EXPECT_EQ(FlagsOf(*screen), (Flags{true, false, false}));
        EXPECT_EQ(screen->resultCount(), 101u);
        EXPECT_TRUE(screen->bHasMore());
        EXPECT_EQ(screen->statusText(), "Found 101 results, Search for more");
        EXPECT_EQ(book->stepCount(), 1);

        screen->doSearchingMore();
        ASSERT_TRUE(RunEnds(*screen));
        EXPECT_EQ(book->firstPages, (std::vector<int64_t>{-1, 1, 2}));
        EXPECT_EQ(screen->resultCount(), 103u);
        EXPECT_FALSE(screen->bHasMore());
        EXPECT_EQ(screen->statusText(), "Search finished, Found 103 results");
    }
}

// A text that keeps its words but gains white space at an end empties the
// list and its status row while a step runs, and the run goes on refilling
// the list; a plain edit changes nothing.
TEST_F(SearchScreenTest, AnEditWithWhiteSpaceAtAnEndEmptiesTheListAndTheRunGoesOn) {
    struct Case {
        const char* text;
        bool emptied;
    };
    const Case cases[] = {{" fog", true}, {"fog ", true}, {"fog\n", true}, {"\tf o g", true}, {"f og", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 2, 2});
        book->holdStep = 2;
        auto screen = MakeScreen(book);
        screen->selectionSearchClicked("fog");
        ASSERT_TRUE(book->WaitForStep(2));
        ASSERT_EQ(screen->resultCount(), 2u);

        screen->searchBarTextDidChange(c.text);
        if (c.emptied) {
            EXPECT_EQ(FlagsOf(*screen), (Flags{false, true, false}));
            EXPECT_EQ(screen->resultCount(), 0u);
            EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
        } else {
            EXPECT_EQ(FlagsOf(*screen), (Flags{true, true, true}));
            EXPECT_EQ(screen->resultCount(), 2u);
        }
        book->release();
        ASSERT_TRUE(harness_.runUntil([&] { return book->finished.load() == 3; }, plat::Seconds(5)));
        ASSERT_TRUE(RunEnds(*screen));
        EXPECT_EQ(book->stepCount(), 3);
        EXPECT_EQ(screen->resultCount(), c.emptied ? 4u : 6u);
        // The run that went on shows its status row again.
        EXPECT_EQ(screen->statusText(), c.emptied ? "Search finished, Found 4 results" : "Search finished, Found 6 results");
    }
}

// An operation the test puts on the screen's queue: the queue's one thread
// holds on it until the test opens it, so a step queued behind it waits,
// queued and not started, for as long as the test likes.
class QueueGate {
public:
    explicit QueueGate(plat::OperationQueue& queue) {
        queue.add(plat::InvocationOperation::make([state = m_state] {
            std::unique_lock<std::mutex> wait(state->lock);
            state->started = true;
            state->wake.notify_all();
            state->wake.wait(wait, [&] { return state->open; });
        }));
    }
    ~QueueGate() { Open(); }
    bool WaitUntilHeld() {
        std::unique_lock<std::mutex> wait(m_state->lock);
        return m_state->wake.wait_for(wait, std::chrono::seconds(5), [&] { return m_state->started; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->open = true;
        m_state->wake.notify_all();
    }

private:
    // Shared with the operation, which may still be returning when the gate
    // goes.
    struct State {
        std::mutex lock;
        std::condition_variable wake;
        bool started = false;
        bool open = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The white-space edit lands after a step has returned, having queued the
// next one, and before that one starts (a thread test: the queue's thread is
// held on a gate between the two). The step it drops was the run's only
// link, yet the run goes on from where it was, once, and ends with its
// status row; a pause after the edit still pauses it.
TEST_F(SearchScreenTest, AnEditWithWhiteSpaceBetweenTwoStepsLeavesTheRunGoingThread) {
    struct Case {
        const char* what;
        int edits;
        bool pause;
    };
    const Case cases[] = {{"one edit", 1, false}, {"two edits", 2, false}, {"an edit, then a pause", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 2, 2});
        book->holdStep = 1;
        auto screen = MakeScreen(book);
        screen->selectionSearchClicked("fog");
        ASSERT_TRUE(book->WaitForStep(1));
        QueueGate gate(screen->searchQueue());
        book->release();
        // The first step has returned: its pass queued the second behind the
        // gate, which holds the queue's thread.
        ASSERT_TRUE(gate.WaitUntilHeld());
        const auto waiting = screen->searchQueue().operations();
        ASSERT_EQ(waiting.size(), 2u);
        ASSERT_FALSE(waiting[1]->isCancelled());

        for (int i = 0; i < c.edits; ++i) screen->searchBarTextDidChange(i % 2 ? " fog" : "fog ");
        EXPECT_EQ(FlagsOf(*screen), (Flags{false, true, false}));
        EXPECT_EQ(screen->resultCount(), 0u);
        if (c.pause) screen->pauseSearching();
        gate.Open();

        if (c.pause) {
            harness_.settle();
            EXPECT_FALSE(screen->isSearching());
            EXPECT_EQ(book->stepCount(), 1);
            EXPECT_TRUE(screen->bHasMore());
            screen->doSearchingMore();
        }
        ASSERT_TRUE(RunEnds(*screen));
        // The dropped step's page is searched by the step queued again, and
        // no page twice: one chain of steps, not two.
        EXPECT_EQ(book->firstPages, (std::vector<int64_t>{-1, 1, 2}));
        EXPECT_EQ(screen->resultCount(), 4u);
        EXPECT_EQ(FlagsOf(*screen), (Flags{true, true, false}));
        EXPECT_FALSE(screen->bHasMore());
        EXPECT_EQ(screen->statusText(), "Search finished, Found 4 results");
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 5);
        if (!c.pause) {
            // Each pass once: the first step's, the one queued again after
            // the edit, the two later steps'.
            EXPECT_EQ(book->Messages(),
                      (std::vector<std::string>{"beginSearch", "willSearch", "searchloopDone", "willSearch",
                                                "willSearch", "searchloopDone", "willSearch", "searchloopDone",
                                                "willSearch", "searchloopDone"}));
        }
    }

    // The edit over a run that has ended searches nothing more: the list
    // stays emptied, without its status row.
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{2, 2});
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    book->Forget();
    screen->searchBarTextDidChange("fog ");
    screen->searchQueue().waitUntilAllFinished();
    harness_.settle();
    EXPECT_EQ(book->stepCount(), 2);
    EXPECT_TRUE(book->Messages().empty());
    EXPECT_EQ(screen->resultCount(), 0u);
    EXPECT_EQ(screen->statusText(), "");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

// A new search for other text and a request for more wait for the step that
// runs before they change the dictionary (a thread test: a step is let go
// from a thread of the test's own): the step has returned when they
// return, and the next step starts from the state they left.
TEST_F(SearchScreenTest, ANewSearchAndARequestForMoreWaitForTheRunningStepThread) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{1, 1, 1});
    book->holdStep = 1;
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(book->WaitForStep(1));
    // The held step is let go a little later from another thread.
    std::thread letGo([book] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        book->release();
    });
    // Had it not waited, the held step would still be running (none
    // finished); the new search's own steps may already have run since.
    screen->selectionSearchClicked("mist");
    EXPECT_GE(book->finished.load(), 1);
    letGo.join();
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(book->titles, (std::vector<std::string>{"fog", "mist", "mist", "mist"}));
    EXPECT_EQ(book->firstPages, (std::vector<int64_t>{-1, -1, 1, 2}));
    EXPECT_EQ(screen->resultCount(), 3u);
    for (const auto& result : screen->results()) EXPECT_EQ(result->get("contentText").toUtf8(), "mist");

    std::vector<int> units(6, 1);
    units[0] = 101;
    auto more = std::make_shared<ScriptedBook>(units);
    auto paused = MakeScreen(more);
    paused->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*paused));
    ASSERT_TRUE(paused->bHasMore());
    more->holdStep = 2;
    paused->doSearchingMore();
    ASSERT_TRUE(more->WaitForStep(2));
    paused->pauseSearching();
    std::thread letMoreGo([more] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        more->release();
    });
    paused->doSearchingMore();
    EXPECT_GE(more->finished.load(), 2);
    letMoreGo.join();
    ASSERT_TRUE(RunEnds(*paused));
    EXPECT_EQ(more->firstPages, (std::vector<int64_t>{-1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(paused->resultCount(), 106u);
}

TEST_F(SearchScreenTest, AppearingOpensTheKeyboardOnlyWithoutHits) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{1});
    auto screen = MakeScreen(book);
    auto window = harness_.window();
    window->addSubview(screen->view());
    screen->viewWillAppear(false);
    EXPECT_TRUE(screen->searchBar()->isFirstResponder());
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    screen->searchBar()->becomeFirstResponder();
    screen->viewWillAppear(false);
    EXPECT_FALSE(screen->searchBar()->isFirstResponder());
}

TEST_F(SearchScreenTest, ClearAndTheScreensEndStopTheRunningSearchThread) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{1, 1, 1});
    book->hold = true;  // the step runs until the search is stopped
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(book->WaitForStep(1));
    screen->clearSearch();
    // The stop reached the engine, and the step had ended when clear
    // returned: nothing of the stopped search arrives later.
    EXPECT_FALSE(screen->isSearching());
    harness_.settle();
    EXPECT_EQ(book->stepCount(), 1);
    EXPECT_EQ(screen->resultCount(), 0u);
    EXPECT_EQ(screen->searchText(), "");
    auto messages = book->Messages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[2], "stopSearch");

    auto held = std::make_shared<ScriptedBook>(std::vector<int>{1, 1, 1});
    held->hold = true;
    auto going = MakeScreen(held);
    going->selectionSearchClicked("fog");
    ASSERT_TRUE(held->WaitForStep(1));
    going.reset();
    harness_.settle();
    EXPECT_EQ(held->stepCount(), 1);
}

TEST_F(SearchScreenTest, TheControlsReachTheDelegate) {
    auto book = std::make_shared<ScriptedBook>(std::vector<int>{1, 1});
    auto screen = MakeScreen(book);
    SearchFromBar(*screen, u"fog");
    ASSERT_TRUE(RunEnds(*screen));
    ASSERT_EQ(screen->resultCount(), 2u);
    book->Forget();

    screen->selectResultAtIndex(1);
    EXPECT_EQ(book->chosen, screen->results()[1]);
    EXPECT_FALSE(screen->bContinueSearch());
    screen->selectResultAtIndex(2);  // past the results: nothing
    screen->backToRead();
    EXPECT_EQ(book->Messages(), (std::vector<std::string>{"didSelectResult", "backToRead"}));
}

// A run and a request for more start on main, which queues their first
// step; the step may run at once, so from then on the dictionary is the
// step's: books that end on that step, searched again and again.
TEST_F(SearchScreenTest, MainLeavesTheDictionaryToTheStepItQueuedThread) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto book = std::make_shared<ScriptedBook>(std::vector<int>{101, 1});
        auto screen = MakeScreen(book);
        screen->selectionSearchClicked(round % 2 ? "fog" : "mist");
        ASSERT_TRUE(RunEnds(*screen));
        EXPECT_TRUE(screen->bHasMore());
        screen->doSearchingMore();
        ASSERT_TRUE(RunEnds(*screen));
        EXPECT_FALSE(screen->bHasMore());
        EXPECT_EQ(screen->resultCount(), 102u);

        // No delegate: the first step ends the run.
        auto alone = std::make_shared<SearchViewController>();
        alone->selectionSearchClicked("fog");
        ASSERT_TRUE(RunEnds(*alone));
        EXPECT_FALSE(alone->bHasMore());
    }
}

// Steps keep running on the queue while main pauses, asks for more, searches
// again, stops, scrolls and reloads the table: the table always shows whole
// steps' hits (three a unit) of the search it shows, and the last search's
// hits are the only ones left.
TEST_F(SearchScreenTest, MainChangesTheRunWhileStepsRunThread) {
    std::vector<int> units(300, 3);
    auto book = std::make_shared<ScriptedBook>(units);
    auto screen = MakeScreen(book);
    auto table = screen->tableView();
    std::string query;
    int checked = 0;
    // The rows as the last reload counted them, each cell read as the table
    // would: a whole number of units, all of the current query.
    auto lookAtTable = [&] {
        screen->reloadData();
        const int64_t rows = table->numberOfRowsInSection(0);
        const int64_t hits = rows - (screen->bHasSearched() ? 1 : 0);
        EXPECT_EQ(hits % 3, 0) << hits;
        for (int64_t row = 0; row < std::min<int64_t>(hits, 6); ++row) {
            auto cell = std::dynamic_pointer_cast<app::search::SearchViewCell>(
                screen->tableViewCellForRowAtIndexPath(table.get(), plat::IndexPath{0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(plat::str::toUtf8(cell->textLabel()->text()), query);
        }
        table->setContentOffset(plat::Point{0, static_cast<double>(hits % 7) * 40});
        table->layoutIfNeeded();
        screen->scrollViewDidScroll();
        EXPECT_EQ(screen->results().size() % 3, 0u);
        ++checked;
    };
    for (int round = 0; round < 20; ++round) {
        query = round % 2 ? "fog" : "mist";
        screen->selectionSearchClicked(query);
        lookAtTable();
        harness_.runUntil([&] { return screen->resultCount() > 5; }, plat::Seconds(5));
        lookAtTable();
        screen->pauseSearching();
        lookAtTable();
        screen->doSearchingMore();
        lookAtTable();
        harness_.runUntil([&] { return screen->resultCount() > 20; }, plat::Seconds(5));
        lookAtTable();
        if (round % 5 == 4) {
            screen->stopSearching();
            lookAtTable();
        }
    }
    query = "end";
    screen->selectionSearchClicked(query);
    ASSERT_TRUE(RunEnds(*screen));
    lookAtTable();
    EXPECT_EQ(screen->resultCount(), 102u);  // 34 units of 3, past the first hundred
    for (const auto& result : screen->results()) EXPECT_EQ(result->get("contentText").toUtf8(), "end");
    EXPECT_EQ(table->numberOfRowsInSection(0), 103);
    EXPECT_GT(checked, 100);
}

}  // namespace searchscreen_test
