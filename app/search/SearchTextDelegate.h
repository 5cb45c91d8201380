// The search screen's delegate: what the search screen tells the screen that
// hosts it (the reading screen), and the one search step it asks of it.
//
// Every message is optional: the default does nothing. `searchingFor` comes
// from the search screen's queue, every other message on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Value.h"

namespace app::search {

class SearchTextDelegate {
public:
    virtual ~SearchTextDelegate();

    // The reader stopped the search (the running step may be cut short).
    virtual void stopSearch() {}
    // The reader chose a result: a result dictionary of the book's engine
    // (contentText, matchbegin, matchlength and the hit's position).
    virtual void didSelectResult(const std::shared_ptr<plat::Dict>& result) {}
    // One search step over the search dictionary (title, mincount, isEnd,
    // the engine's cursor): the host has the book's engine fill it with the
    // step's hits under searchResultsArray and move its cursor on. Runs on
    // the search screen's queue.
    virtual void searchingFor(const std::shared_ptr<plat::Dict>& search) {}
    // The reader left the search screen without choosing.
    virtual void backToRead() {}
    // A search begins (after willSearch), and its steps are about to run.
    virtual void beginSearch() {}
    // The result list's height after a search ended.
    virtual void searchDoneWithHeight(double height) {}
    // A search is about to start.
    virtual void willSearch() {}
    // The steps of a search ended: the book was searched through, enough
    // results were found, or the search was stopped.
    virtual void searchloopDone() {}
    // The screen turned while a search ran.
    virtual void rotateSearching(int64_t orientation) {}
    // The reader tapped the cancel button of the search field.
    virtual void clickCancelSearhingbutton() {}
};

}  // namespace app::search
