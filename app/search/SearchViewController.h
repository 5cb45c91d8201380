// The search screen of the reading screen: a search field over a grouped
// table of the results of one search of the open book, run step by step through
// the delegate (SearchTextDelegate.h), one step at a time on the screen's
// own serial queue. A run stops once it holds more than 100 × "mincount"
// results and offers more; a request for more raises the budget by 100 and
// goes on from the engine's cursor.
//
//     auto screen = std::make_shared<app::search::SearchViewController>();
//     screen->setDelegate(delegate);       // held weakly
//     screen->setDocType(type);
//     screen->initSearchView();            // once; the keyboard opens
//     screen->prepareSearch();             // at every showing
//     screen->selectionSearchClicked("word");   // the hits reach results()
//
// Threads: the search dictionary is used by one thread at a time. A step
// uses it on the queue's thread; the main thread changes it only once no
// step runs (it clears bContinueSearch, cancels and waits for the running
// step first). The result list sits behind a lock, held only to append a
// step's hits in one go, to count, to copy the list or to take one row's
// result, never across an engine step; the table counts its rows once per
// reload, so it shows whole steps' hits only. Main never queues a step while
// one may run: where it must drop queued steps without waiting (an edit that
// adds white space at an end) and the run is to go on, it queues a check
// behind them that, on the queue's thread, queues the next step again if the
// one it dropped was the run's only link.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Threads.h"
#include "core/Value.h"
#include "search/SearchTextDelegate.h"
#include "search/SearchingOperation.h"
#include "ui/Controls.h"

namespace app::search {

// The keys of the search dictionary the screen itself reads and writes; the
// engines' cursor keys ("page", "offset", "chapter", "para", "elem") are
// theirs.
inline constexpr char kSearchTitleKey[] = "title";
inline constexpr char kSearchMinCountKey[] = "mincount";
inline constexpr char kSearchIsEndKey[] = "isEnd";
inline constexpr char kSearchResultsKey[] = "searchResultsArray";

// Posted, with no object, once a chosen result has been handed to the
// delegate and the screen is on its way out.
inline constexpr char kReadingViewOrientationChangeNotification[] = "READINGVIEWORIENTATIONCHANGNOTIFICATION";

class SearchViewController : public plat::ViewController, public SearchOperationDelegate {
public:
    // A run queues further steps while it holds no more than this many
    // results for each hundred "mincount" asks for.
    static constexpr int64_t kResultsPerBatch = 100;
    // The longest query, in UTF-16 units (fewer when a pair would split).
    static constexpr size_t kMaxQueryUnits = 80;

    SearchViewController();
    // Stops the running run and waits for its step.
    ~SearchViewController() override;

    void setDelegate(std::weak_ptr<SearchTextDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<SearchTextDelegate> delegate() const { return m_delegate.lock(); }
    // The book's type (0 DRUX, 1 PDF, 2 plain text, 3 EPUB).
    void setDocType(int32_t type) { m_docType = type; }
    int32_t docType() const { return m_docType; }

    // Lays the screen out, once, after the delegate, the book's type and
    // the optional text are set: the factory's background and title, the
    // back button, the search bar over its strip and the result table below
    // it; the keyboard opens when there is no text yet.
    void initSearchView();
    // Readies the screen to be shown, every time (laid out first if it was
    // not yet): its view framed to the screen, the last search's text and
    // results kept.
    void prepareSearch();
    // The query a search starts from (stored as the dictionary's title by
    // initSearchView).
    void setSearchStr(std::string text) { m_searchStr = std::move(text); }
    // Shown when a search starts and hidden when it is stopped; supplied by
    // the owner, none by default.
    void setBackgroundImageView(std::shared_ptr<plat::View> view);
    const std::shared_ptr<plat::View>& backgroundImageView() const { return m_backgroundImageView; }
    void hideBackgroundView();
    uint64_t nCurPosition() const { return m_nCurPosition; }
    const std::shared_ptr<plat::SearchBar>& searchBar();
    const std::shared_ptr<plat::SearchBar>& pzSearchBar() { return searchBar(); }
    // Stops the running run and forgets its text, results and dictionary
    // (their positions belong to the layout the book was in).
    void clearSearch();

    // Searches `text` from the book's start (a text selection of the reading
    // screen); an empty text does nothing. A running step is waited for.
    void selectionSearchClicked(const std::string& text);
    // Shows `text` in the field, sends beginSearch and starts a new run over
    // the dictionary's title as the caller set it.
    void searchTextWithStr(const std::string& text);
    // The search field's search button: the field's text, cut to 80 units,
    // searched from the book's start.
    void searchBarSearchButtonClicked();
    void searchBarCancelButtonClicked();
    void searchBarTextDidChange(const std::string& text);

    // The loop. doSearching also runs on the queue's thread after a step.
    void doNewSearching();
    void doSearching();
    // The status row tapped while it offers more: 100 more results.
    void doSearchingMore();
    bool searchDocument();
    bool searchDocumentOperation(const std::shared_ptr<plat::Dict>& search);
    void initSearchingPara();
    void done() override;

    // Pause keeps the results and waits for nothing; stop waits for the
    // running step and resets; cancel tells the delegate and closes.
    void pauseSearching();
    void stopSearching();
    void cancelSearch();
    void clearSearchResult();
    // (results + 1 with a status row) × 100 + 44, in single precision.
    double getHeight() const;

    // A result chosen (an index past the results does nothing): the run
    // pauses, the delegate goes to it, the screen is dismissed and
    // kReadingViewOrientationChangeNotification posted.
    void selectResultAtIndex(size_t index);
    // Back without choosing: the view leaves its superview and the delegate
    // hears backToRead.
    void backToRead();
    // The back button: the screen is dismissed, and backToRead follows
    // 0.5 s later.
    void backToPrevious();
    // Kept for the screens that call them; they do nothing.
    void reload() {}
    void returnShelfButtonClicked() {}

    // The results so far, in the order the steps found them; any thread.
    std::vector<std::shared_ptr<plat::Dict>> results() const;
    std::vector<std::shared_ptr<plat::Dict>> searchResults() const { return results(); }
    size_t resultCount() const;
    const std::string& searchText() const { return m_searchStr; }
    const std::string& searchStr() const { return m_searchStr; }
    // A run that main has not yet seen end: steps queued or running, or hits
    // still on their way to the list.
    bool isSearching() const { return m_runActive; }
    bool bIsSearching() const { return m_bIsSearching.load(); }
    bool bHasMore() const { return m_bHasMore.load(); }
    bool bHasSearched() const { return m_bHasSearched.load(); }
    bool bContinueSearch() const { return m_bContinueSearch.load(); }
    bool bNeedReloadTable() const { return m_bNeedReloadTable.load(); }
    // A list that is not live shows blank rows and queues no further step,
    // until a request for more or the screen's appearing makes it live.
    void setBNeedReloadTable(bool live) { m_bNeedReloadTable.store(live); }
    // The status row's text as it reads now (empty without a status row).
    std::string statusText() const;
    // Called on main each time a run settles: it has listed its batch of
    // hits and offers more, or it has reached the book's end or stopped.
    void setSettledHandler(std::function<void()> handler) { m_settledHandler = std::move(handler); }
    // Reloads the list on screen from the results and flags.
    void reloadData();
    // The serial queue the steps run on.
    plat::OperationQueue& searchQueue() const { return *m_searchQueue; }

    // The result table: one section of the results in order, then a status
    // row once a search has started.
    const std::shared_ptr<plat::TableView>& tableView();
    int64_t numberOfSectionsInTableView(plat::TableView* table) const;
    int64_t tableViewNumberOfRowsInSection(plat::TableView* table, int64_t section) const;
    // A hit's row is 90 points plus its context laid out in bold 14 in 290
    // points; a result without a context and the status row are 100.
    double tableViewHeightForRowAtIndexPath(plat::TableView* table, plat::IndexPath path) const;
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(plat::TableView* table, plat::IndexPath path);
    // A result row goes to its hit (selectResultAtIndex); the status row
    // asks for more while it offers more.
    void tableViewDidSelectRowAtIndexPath(plat::TableView* table, plat::IndexPath path);

    void loadView() override;
    // With hits listed the keyboard stays closed, without it opens.
    // Escape goes back to the reading screen, as the back button does.
    bool pressKey(const plat::RawEvent& key) override;
    void viewWillAppear(bool animated) override;
    // Leaving the screen pauses the run.
    void viewWillDisappear(bool animated) override;
    // An EPUB book lays out again on a turn, so its hits' places go: the run
    // stops and resets and the delegate hears the new orientation. Other
    // books only pause; a request for more resumes.
    void willRotateToInterfaceOrientationDuration(plat::InterfaceOrientation orientation, double duration) override;
    // Scrolling the list closes the keyboard once there are hits.
    void scrollViewDidScroll();

private:
    class BarDelegate;
    class TableSource;

    // Main thread: cancels and waits for the running step, so nothing uses
    // the dictionary; `notify` tells the engine first.
    void WaitForStep(bool notify);
    // Whether the status row shows that a run is going on.
    bool StatusSearching() const;
    // The result list, under its lock. A step appends its hits in one go,
    // for the list of the generation it started on; a reset starts a new
    // generation, so a step still running adds nothing to it, while an
    // emptied list keeps its generation and the running step's hits.
    uint64_t ListGeneration() const;
    void AppendResults(uint64_t generation, std::vector<std::shared_ptr<plat::Dict>> found);
    void ResetResults();
    void EmptyResults();
    std::shared_ptr<plat::Dict> ResultAt(size_t index) const;
    std::string StatusText(size_t count) const;
    // Asks main to show the hits appended since the table last showed them.
    void PostReload();
    void PostSettled();
    // Main: the hits appended since the last reload become rows at the list's
    // end and the status row is asked again, without a reload of the rows
    // shown; any other change reloads the table.
    void ShowNewRows();
    // Main, when the list is emptied: the rows shown and their heights go.
    void ForgetShownRows();
    void ShowBackgroundView();
    std::weak_ptr<SearchViewController> Self();
    bool IsEnd() const;
    // Queue's thread, after an edit dropped the queued steps: runs the next
    // pass of the loop when the step last queued was dropped before it
    // started, so nothing else would; otherwise the run goes on (or has
    // ended) by itself.
    void ResumeAfterEdit();

    std::weak_ptr<SearchTextDelegate> m_delegate;
    std::function<void()> m_settledHandler;
    int32_t m_docType = 0;
    std::string m_searchStr;
    mutable plat::Lock m_resultsLock;
    std::vector<std::shared_ptr<plat::Dict>> m_results;  // under m_resultsLock
    uint64_t m_generation = 0;                           // under m_resultsLock
    // The results the table shows, counted at its last reload or append
    // (main); whether the list was emptied since, and the rows' heights
    // (-1 not yet laid out), which hold until it is.
    size_t m_shownCount = 0;
    bool m_rowsStale = false;
    mutable std::vector<double> m_rowHeights;
    std::shared_ptr<plat::Dict> m_searchParam;
    std::unique_ptr<plat::OperationQueue> m_searchQueue;
    // The step queued last and whether it has reached done(): a step that
    // never does was dropped while it waited, and with it the run's chain.
    mutable plat::Lock m_stepLock;
    std::shared_ptr<SearchingOperation> m_lastStep;  // under m_stepLock
    bool m_lastStepAnswered = false;                 // under m_stepLock
    // Set by an edit that empties the list of a run going on: the run's next
    // pass shows the status row again.
    std::atomic<bool> m_statusAfterEdit{false};

    std::atomic<bool> m_bHasMore{false};
    std::atomic<bool> m_bHasSearched{false};
    std::atomic<bool> m_bIsSearching{false};
    std::atomic<bool> m_bContinueSearch{false};
    std::atomic<bool> m_bNeedReloadTable{true};
    // The result count at the last reload request.
    std::atomic<int64_t> m_nResultCount{0};
    // Bumped on main whenever a run starts, goes on or is paused, so the
    // end a pass reports belongs to the stretch of the run it ended.
    std::atomic<uint64_t> m_epoch{0};
    bool m_runActive = false;  // main thread

    bool m_viewBuilt = false;
    uint64_t m_nCurPosition = 0;
    std::shared_ptr<plat::SearchBar> m_searchBar;
    std::shared_ptr<plat::TableView> m_tableView;
    std::shared_ptr<plat::Label> m_titleLabel;
    std::shared_ptr<plat::ImageView> m_barStripView;
    std::shared_ptr<plat::View> m_backgroundImageView;
    std::shared_ptr<plat::Button> m_backButton;
    std::shared_ptr<BarDelegate> m_barDelegate;
    std::shared_ptr<TableSource> m_tableSource;
};

}  // namespace app::search
