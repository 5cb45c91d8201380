// The reading screen's delegate of its search screen: a search step goes to
// the scene, a chosen result is reached, marked and the search screen
// closed, and leaving the search screen shows the home page's bars again.
#pragma once

#include <cstdint>
#include <memory>

#include "search/SearchBinding.h"
#include "shell/ReadingViewController.h"

namespace app::shell {

class ReadingViewController::ReadingSearchDelegate final : public Search::SearchTextDelegateBase {
public:
    explicit ReadingSearchDelegate(ReadingViewController* owner) : owner(owner) {}

    // The screen that made the delegate. It owns the delegate and the search
    // screen, and stops the search screen's search before it or its scene
    // goes, so the owner outlives every message, the queue's included.
    ReadingViewController* const owner;

    // The scene's search stops.
    void stopSearch() override;
    // With a scene: goes to the result, marks it, draws; the search screen
    // closes, the bars show and the progress is sent.
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override;
    // With a scene: the scene's search step, on the search screen's queue.
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;
    // The search screen closes; with a scene the bars show.
    void backToRead() override;
    // The screen's notices of a run's start, its steps, an EPUB book's turn
    // and its own cancel ask nothing of the open book: each returns at once.
    void beginSearch() override;
    void willSearch() override;
    void searchDoneWithHeight(double height) override;
    void searchloopDone() override;
    void rotateSearching(int64_t orientation) override;
    void clickCancelSearhingbutton() override;
};

}  // namespace app::shell
