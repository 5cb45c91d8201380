// The search screen of the reading screen, in its first form: a search field
// and a status line over the results of one search, run step by step through
// the delegate (SearchTextDelegate.h) on the screen's own queue, until the
// book's engine says it has searched the whole book, a step writes nothing
// or more than a batch of results has come in. The full result list with
// its cells and the paging through results replace the status line later.
//
//     auto screen = std::make_shared<app::search::SearchViewController>();
//     screen->setDelegate(delegate);       // held weakly
//     screen->setDocType(type);
//     screen->prepareSearch();
//     screen->searchBar()->becomeFirstResponder();
//     screen->searchTextWithStr("word");   // the hits reach results()
//
// The screen owns its queue: a new search, clearSearch and the screen's end
// stop the running search and wait for its step to end, on the main thread,
// so no step outlives the screen or runs over a book the host let go.
// Main thread only, except the delegate's searchingFor.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Threads.h"
#include "core/Value.h"
#include "search/SearchTextDelegate.h"
#include "ui/Controls.h"

namespace app::search {

// The keys of the search dictionary the book's engines fill.
inline constexpr char kSearchTitleKey[] = "title";
inline constexpr char kSearchMinCountKey[] = "mincount";
inline constexpr char kSearchIsEndKey[] = "isEnd";
inline constexpr char kSearchResultsKey[] = "searchResultsArray";

class SearchViewController : public plat::ViewController {
public:
    // A search asks for further steps while it holds no more than this many
    // results for each batch it wants (one batch to start with).
    static constexpr size_t kResultsPerBatch = 100;
    // The height of one result row, for searchDoneWithHeight.
    static constexpr double kResultRowHeight = 44;

    SearchViewController();
    // Stops the running search and waits for its step.
    ~SearchViewController() override;

    void setDelegate(std::weak_ptr<SearchTextDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<SearchTextDelegate> delegate() const { return m_delegate.lock(); }
    // The book's type (0 DRUX, 1 PDF, 2 plain text, 3 EPUB).
    void setDocType(int32_t type) { m_docType = type; }
    int32_t docType() const { return m_docType; }

    // Readies the screen to be shown: its view made and laid out for the
    // screen, the last search's text and results kept for the reader to go
    // back to.
    void prepareSearch();
    // The search field; the host makes it first responder once the screen
    // is prepared.
    const std::shared_ptr<plat::SearchBar>& searchBar();
    // Stops the running search and forgets its text and results (their
    // positions belong to the layout the book was in).
    void clearSearch();
    // Starts a search of `text`, stopping the one that runs; an empty text
    // searches nothing.
    void searchTextWithStr(const std::string& text);

    // The results so far, in the order the steps found them.
    const std::vector<std::shared_ptr<plat::Dict>>& results() const { return m_results; }
    const std::string& searchText() const { return m_text; }
    bool isSearching() const { return m_run != nullptr; }
    const std::shared_ptr<plat::Label>& statusLabel();

    // What the screen's controls do: a chosen result goes to the delegate
    // (an index past the results does nothing); back returns to reading;
    // the field's cancel button stops the search.
    void selectResultAtIndex(size_t index);
    void backToReading();
    void cancelSearching();

    void loadView() override;

private:
    struct SearchRun;
    class BarDelegate;

    // Stops the running search, if any, and waits for its step to end.
    void StopRun();
    void ShowStatus();
    // On the main thread, for the run that is still the current one.
    void TakeResults(const std::shared_ptr<SearchRun>& run, std::vector<std::shared_ptr<plat::Dict>> found);
    void FinishRun(const std::shared_ptr<SearchRun>& run);

    std::weak_ptr<SearchTextDelegate> m_delegate;
    int32_t m_docType = 0;
    std::string m_text;
    std::vector<std::shared_ptr<plat::Dict>> m_results;
    std::shared_ptr<SearchRun> m_run;
    std::unique_ptr<plat::OperationQueue> m_queue;
    std::shared_ptr<plat::SearchBar> m_searchBar;
    std::shared_ptr<plat::Label> m_statusLabel;
    std::shared_ptr<plat::Button> m_backButton;
    std::shared_ptr<BarDelegate> m_barDelegate;
};

}  // namespace app::search
