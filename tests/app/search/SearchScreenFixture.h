// The search screen's suites: a quiet delegate to build fakes on, a
// headless harness over the resource bundle the build assembles, screens
// made over a test's delegate, and a wait for a run to end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/Env.h"
#include "search/SearchViewController.h"
#include "testkit/Harness.h"

namespace searchtest {

// A delegate that answers every message with nothing; a test's delegate
// overrides what it plays.
class QuietSearchDelegate : public app::search::SearchTextDelegate {
public:
    void stopSearch() override {}
    void beginSearch() override {}
    void didSelectResult(const std::shared_ptr<plat::Dict>&) override {}
    void searchDoneWithHeight(double) override {}
    void willSearch() override {}
    void searchloopDone() override {}
    void rotateSearching(int64_t) override {}
    void clickCancelSearhingbutton() override {}
    void searchingFor(const std::shared_ptr<plat::Dict>&) override {}
};

class SearchScreenFixture : public ::testing::Test {
protected:
    std::shared_ptr<app::search::SearchViewController> MakeScreen(
        const std::shared_ptr<app::search::SearchTextDelegate>& delegate, int32_t type = 2) {
        auto screen = std::make_shared<app::search::SearchViewController>();
        screen->setDelegate(delegate);
        screen->setDocType(type);
        screen->prepareSearch();
        return screen;
    }
    bool RunEnds(app::search::SearchViewController& screen) {
        return harness_.runUntil([&] { return !screen.isSearching(); }, plat::Seconds(5));
    }

    plat::test::Harness harness_;
    // The screen's texts come from the bundle the build assembles.
    bool resources_ = (plat::Env::current().resources = LECTRA_BUILD_RESOURCES, true);
};

}  // namespace searchtest
