// The search screen's delegate: what the search screen tells the screen that
// hosts it (the reading screen), and the one search step it asks of it.
//
// The screen sends every message without asking first, so a delegate
// answers all of them: the nine below are required, and only backToRead has
// a default, which does nothing. `searchingFor` comes from the search
// screen's queue; `willSearch` and `searchloopDone` from the queue or the
// main thread; every other message on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Value.h"

namespace app::search {

class SearchTextDelegate {
public:
    virtual ~SearchTextDelegate();

    // The search button was pressed while steps were still queued, before
    // they are cancelled (the running step may be cut short).
    virtual void stopSearch() = 0;
    // A new search run is about to start.
    virtual void beginSearch() = 0;
    // The reader chose a result: the very result dictionary of the list
    // (contentText, matchbegin, matchlength and the hit's position), after
    // the run was paused and before the screen is dismissed.
    virtual void didSelectResult(const std::shared_ptr<plat::Dict>& result) = 0;
    // Part of the protocol, never sent by the screen.
    virtual void searchDoneWithHeight(double height) = 0;
    // A step is about to be queued.
    virtual void willSearch() = 0;
    // A step has finished, or a pass queued nothing because the book ended.
    virtual void searchloopDone() = 0;
    // An EPUB book is about to turn to `orientation`; its search has been
    // stopped and reset already.
    virtual void rotateSearching(int64_t orientation) = 0;
    // The reader cancelled and closed the search screen.
    virtual void clickCancelSearhingbutton() = 0;
    // One search step over the search dictionary (title, mincount, isEnd,
    // the engine's cursor): before returning, the host has the book's engine
    // run exactly one step, which writes the step's hits under
    // searchResultsArray and moves its cursor or sets isEnd. Runs on the
    // search screen's queue.
    virtual void searchingFor(const std::shared_ptr<plat::Dict>& search) = 0;
    // The search screen's view has left its superview: the reading screen
    // shows again.
    virtual void backToRead() {}
};

}  // namespace app::search
