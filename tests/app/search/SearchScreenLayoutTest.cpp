// The search screen's layout on phones and the tablet, upright and turned,
// the keyboard at set-up, the back button's delayed return, and the owner's
// background picture shown by a search and hidden by a stop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Device.h"
#include "core/Env.h"
#include "core/Text.h"
#include "search/SearchViewController.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"
#include "ui/View.h"
#include "SearchScreenFixture.h"

namespace searchlayout_test {
namespace {

using app::search::SearchViewController;

// Counts what the screen tells its owner; each step ends the book at once.
class CountingOwner : public searchtest::QuietSearchDelegate {
public:
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override {
        titles.push_back(search->get("title").toUtf8());
        search->set("searchResultsArray", plat::Array::make());
        search->set("isEnd", true);
    }
    void backToRead() override { ++returns; }

    std::vector<std::string> titles;  // read on main once the run has ended
    int returns = 0;
};

// Every message but backToRead must be answered; backToRead does nothing
// unless a delegate answers it.
static_assert(std::is_abstract_v<app::search::SearchTextDelegate>);
static_assert(!std::is_abstract_v<searchtest::QuietSearchDelegate>);

plat::test::HarnessOptions On(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

std::shared_ptr<SearchViewController> MakeScreen(const std::shared_ptr<CountingOwner>& owner) {
    auto screen = std::make_shared<SearchViewController>();
    screen->setDelegate(owner);
    screen->setDocType(2);
    return screen;
}

constexpr unsigned kBarMask = plat::kFlexibleLeftMargin | plat::kFlexibleWidth | plat::kFlexibleRightMargin |
                              plat::kFlexibleBottomMargin;

// The pieces in their order from the back, at their frames for the screen's
// portrait width W and the root's height H; the table reaches 20 points
// below the root; the search bar lies over its strip without a backdrop of
// its own.
TEST(SearchScreenLayoutTest, ThePiecesSitAtTheirFramesForTheScreen) {
    struct Case {
        const char* name;
        plat::DeviceProfile profile;
        double width, height;
        plat::Rect back;
    };
    plat::DeviceProfile turned = plat::DeviceProfile::phone667();
    turned.screen = plat::Size{667, 375};
    const Case cases[] = {
        {"phone 667", plat::DeviceProfile::phone667(), 375, 667, plat::Rect{10, 28, 53, 31}},
        {"phone 812", plat::DeviceProfile::phone812(), 375, 812, plat::Rect{10, 28, 53, 31}},
        {"phone 568", plat::DeviceProfile::phone568(), 320, 568, plat::Rect{10, 28, 53, 31}},
        {"tablet", plat::DeviceProfile::tablet(), 768, 1024, plat::Rect{10, 8, 53, 31}},
        // Turned: the root takes the screen's size with its sides swapped.
        {"phone 667 turned", turned, 375, 667, plat::Rect{10, 28, 53, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::test::Harness harness(On(c.profile));
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        auto owner = std::make_shared<CountingOwner>();
        auto screen = MakeScreen(owner);
        screen->initSearchView();
        auto root = screen->view();
        EXPECT_EQ(root->frame(), (plat::Rect{0, 0, c.width, c.height}));
        const auto& pieces = root->subviews();
        ASSERT_EQ(pieces.size(), 6u);

        auto title = std::dynamic_pointer_cast<plat::Label>(pieces[1]);
        ASSERT_TRUE(title);
        EXPECT_EQ(plat::str::toUtf8(title->text()), "Search");
        EXPECT_EQ(title->frame(), (plat::Rect{80, 20, c.width - 160, 45}));

        auto back = std::dynamic_pointer_cast<plat::Button>(pieces[2]);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame(), c.back);

        auto strip = std::dynamic_pointer_cast<plat::ImageView>(pieces[3]);
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->frame(), (plat::Rect{4, 69, c.width - 6, 40}));
        EXPECT_EQ(strip->autoresizingMask(), kBarMask);
        ASSERT_TRUE(strip->image());
        EXPECT_EQ(strip->image()->leftCapWidth(), 10);
        EXPECT_EQ(strip->image()->topCapHeight(), 10);

        auto table = screen->tableView();
        EXPECT_EQ(pieces[4], table);
        EXPECT_EQ(table->style(), plat::TableViewStyle::Grouped);
        EXPECT_EQ(table->frame(), (plat::Rect{0, 110, c.width, c.height - 90}));
        EXPECT_EQ(table->frame().maxY(), root->bounds().maxY() + 20);
        EXPECT_EQ(table->autoresizingMask(), plat::kFlexibleWidth | plat::kFlexibleHeight);
        EXPECT_EQ(table->separatorStyle(), plat::TableViewCellSeparatorStyle::None);

        auto bar = screen->searchBar();
        EXPECT_EQ(pieces[5], bar);  // in front
        EXPECT_EQ(bar->frame(), (plat::Rect{10, 66, c.width - 20, 44}));
        EXPECT_EQ(bar->autoresizingMask(), kBarMask);
        EXPECT_EQ(plat::str::toUtf8(bar->placeholder()), "Search the whole book");

        // Left of the field, inside the bar, the strip shows: its tan, not
        // the bar's grey backdrop.
        auto image = plat::Compositor::snapshot(*root, 1);
        ASSERT_TRUE(image);
        plat::test::ExpectColor(*image, 13, 90, 0xFFD6C4AC, 3);
    }
}

// Set-up opens the keyboard when there is no text yet; a text set before
// set-up becomes the title a search started for it looks for.
TEST(SearchScreenLayoutTest, SetUpOpensTheKeyboardOnlyWithoutAText) {
    plat::test::Harness harness(On(plat::DeviceProfile::phone667()));
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto owner = std::make_shared<CountingOwner>();
    auto fresh = MakeScreen(owner);
    fresh->initSearchView();
    EXPECT_TRUE(fresh->searchBar()->isFirstResponder());
    EXPECT_EQ(fresh->nCurPosition(), 1u);
    EXPECT_FALSE(fresh->bHasSearched());
    EXPECT_TRUE(fresh->bNeedReloadTable());

    auto given = MakeScreen(owner);
    given->setSearchStr("fog");
    given->initSearchView();
    EXPECT_FALSE(given->searchBar()->isFirstResponder());
    given->searchTextWithStr("fog");
    ASSERT_TRUE(harness.runUntil([&] { return !given->isSearching(); }, plat::Seconds(5)));
    EXPECT_EQ(owner->titles, std::vector<std::string>{"fog"});
    EXPECT_EQ(plat::str::toUtf8(given->searchBar()->text()), "fog");
}

// The back button dismisses the screen at once and tells the owner half a
// second later, with the view taken off whatever holds it.
TEST(SearchScreenLayoutTest, TheBackButtonReturnsHalfASecondLater) {
    plat::test::Harness harness(On(plat::DeviceProfile::tablet()));
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto owner = std::make_shared<CountingOwner>();
    auto window = harness.window();

    // Presented (a tablet's form sheet).
    auto host = std::make_shared<plat::ViewController>();
    window->addSubview(host->view());
    auto presented = MakeScreen(owner);
    presented->initSearchView();
    host->presentViewControllerAnimatedCompletion(presented, false, nullptr);
    auto back = std::dynamic_pointer_cast<plat::Button>(presented->view()->subviews()[2]);
    ASSERT_TRUE(back);
    back->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    harness.advance(plat::Seconds(0.45));
    EXPECT_EQ(owner->returns, 0);
    harness.advance(plat::Seconds(0.1));
    EXPECT_EQ(owner->returns, 1);

    // Laid over the page (a phone's way): only the return takes it off.
    auto over = MakeScreen(owner);
    over->initSearchView();
    window->addSubview(over->view());
    over->backToPrevious();
    EXPECT_TRUE(over->view()->superview());
    harness.advance(plat::Seconds(0.6));
    EXPECT_FALSE(over->view()->superview());
    EXPECT_EQ(owner->returns, 2);
    harness.advance(plat::Seconds(1));
    EXPECT_EQ(owner->returns, 2);
}

// The owner's background picture shows when a search starts and hides when
// the search is stopped.
TEST(SearchScreenLayoutTest, TheOwnersBackgroundShowsWithASearchAndHidesWithAStop) {
    plat::test::Harness harness(On(plat::DeviceProfile::phone667()));
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto owner = std::make_shared<CountingOwner>();
    auto screen = MakeScreen(owner);
    screen->initSearchView();
    auto picture = std::make_shared<plat::View>(plat::Rect{0, 0, 10, 10});
    picture->setHidden(true);
    screen->setBackgroundImageView(picture);

    screen->selectionSearchClicked("fog");
    EXPECT_FALSE(picture->isHidden());
    ASSERT_TRUE(harness.runUntil([&] { return !screen->isSearching(); }, plat::Seconds(5)));
    screen->stopSearching();
    EXPECT_FALSE(picture->isHidden());  // hidden from the main loop, not at once
    harness.settle();
    EXPECT_TRUE(picture->isHidden());

    screen->searchBar()->setText(u"mist");
    screen->searchBar()->clickSearchButton();
    EXPECT_FALSE(picture->isHidden());
    // Without a picture the same steps do nothing.
    auto bare = MakeScreen(owner);
    bare->initSearchView();
    bare->selectionSearchClicked("fog");
    ASSERT_TRUE(harness.runUntil([&] { return !bare->isSearching(); }, plat::Seconds(5)));
    bare->stopSearching();
    harness.settle();
    EXPECT_FALSE(bare->backgroundImageView());
}

}  // namespace
}  // namespace searchlayout_test
