// The reading screen as the scene's responder and edit-menu host, its search
// screen and the scene's events, headless in the application as it launches,
// on a tablet and a phone: the menu's question always hides the bars and is
// answered by the scene only with a sender; the menu shows the scene's items
// and its choice reaches the scene; a tap toggles the bars, a turn hides
// them; the search screen is made once, shown and searches nothing for an
// empty text; a chosen result is reached, marked and the search screen
// closed with the bars shown, and the search screen shows again afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadingScreenHarness.h"
#include "views/CMKDocView.h"
#include "scene/CMKScene.h"
#include "views/CMKSearchResultView.h"
#include "core/Files.h"
#include "core/Text.h"
#include "orvelkit/DRUXReflowBook.h"
#include "search/SearchViewController.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shared/ReadingMessages.h"
#include "shell/ReadingSearchDelegate.h"
#include "shell/ReadingViewController.h"
#include "testkit/TouchDriver.h"
#include "tk/MessageCentre.h"
#include "ui/Controls.h"

namespace readingmenus_test {

using app::shell::ReadingViewController;
using plat::tk::MessageCentre;

// The bars and progress the reading screen sends.
struct BarsAndProgress {
    BarsAndProgress() {
        using S = app::ReadingScreenSender;
        MessageCentre::Subscribe<S, bool>(this, app::BarsVisibleMessage,
                                          [this](S&, const bool& shown) { bars.push_back(shown); });
        MessageCentre::Subscribe<S, double>(this, app::ReadingProgressMessage,
                                            [this](S&, const double& value) { progress.push_back(value); });
    }
    ~BarsAndProgress() {
        using S = app::ReadingScreenSender;
        MessageCentre::Unsubscribe<S, bool>(this, app::BarsVisibleMessage);
        MessageCentre::Unsubscribe<S, double>(this, app::ReadingProgressMessage);
    }
    void clear() {
        bars.clear();
        progress.clear();
    }
    std::vector<bool> bars;
    std::vector<double> progress;
};

class ReadingMenusTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit ReadingMenusTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        book_ = folder_.path() + "/keeper.txt";
        ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt", book_));
        LaunchedApplicationTest::SetUp();
    }

    // Opens the plain-text book in a home page and waits for its first page.
    std::shared_ptr<ReadingViewController> OpenBook() { return OpenInHomePage(book_); }

    // What the home page's search button sends.
    void SearchFromHome(const std::string& text) {
        MessageCentre::Send<app::HomePage, std::string>(*home_, app::SearchMessage, text);
    }

    // Whether the search screen is what the reader sees over the reading
    // screen: presented as a form sheet on a tablet, a subview on a phone.
    static bool SearchShown(ReadingViewController& screen) {
        auto search = screen.searchScreen();
        if (!search || !search->isViewLoaded()) return false;
        if (plat::Device::isPad())
            return screen.presentedViewController() == search.get() &&
                   search->modalPresentationStyle() == plat::ModalPresentationStyle::FormSheet &&
                   search->view()->superview() != nullptr;
        return search->view()->superview() == screen.view().get();
    }

    static bool SearchMarkShown() {
        auto scene = ActiveScene();
        auto view = scene ? scene->getActiveDocView() : nullptr;
        auto group = view ? view->getAnimationView() : nullptr;
        return group && group->viewWithTag(CMKSearchResultView::kTag);
    }

    // Each part of the behaviour, run on both devices.
    void TheMenusQuestionHidesTheBars();
    void TheMenuShowsTheScenesItems();
    void TapsAndTurns();
    void AnEmptySearch();
    void AChosenResult();
    void TheReadingKeys();

    plat::fs::TempFolder folder_{"lectra-reading-menus-"};
    std::string book_;
    BarsAndProgress sent_;
};

class ReadingMenusOnPhone : public ReadingMenusTest {
protected:
    ReadingMenusOnPhone() : ReadingMenusTest(plat::DeviceProfile::phone667()) {}
};

void ReadingMenusTest::TheMenusQuestionHidesTheBars() {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    const plat::Object* menu = plat::MenuController::sharedMenuController().sender();
    struct Case {
        const char* what;
        const char* action;
        bool withSender, screenFirst, answer;
    };
    const Case cases[] = {
        {"the scene's copy", "copyTextMenuItem:", true, true, true},
        {"the scene's select all", "selectAllTextItem:", true, true, true},
        {"no sender", "copyTextMenuItem:", false, true, false},
        {"not one of the scene's", "paste:", true, true, false},
        {"the screen not first responder", "copyTextMenuItem:", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->SetBarsVisible(true);
        if (c.screenFirst) screen->becomeFirstResponder();
        else screen->resignFirstResponder();
        sent_.clear();
        EXPECT_EQ(screen->canPerformActionWithSender(c.action, c.withSender ? menu : nullptr), c.answer);
        EXPECT_FALSE(screen->barsVisible());
        EXPECT_EQ(sent_.bars, std::vector<bool>{false});
    }

    // A screen without a scene answers no, and hides the bars all the same.
    auto bare = std::make_shared<ReadingViewController>();
    bare->becomeFirstResponder();
    sent_.clear();
    EXPECT_FALSE(bare->canPerformActionWithSender("copyTextMenuItem:", menu));
    EXPECT_FALSE(bare->barsVisible());
    EXPECT_EQ(sent_.bars, std::vector<bool>{false});
    EXPECT_TRUE(bare->performAction("copyTextMenuItem:", menu));  // forwarded to no scene: nothing
    bare->resignFirstResponder();
}

void ReadingMenusTest::TheMenuShowsTheScenesItems() {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    auto& menu = plat::MenuController::sharedMenuController();
    ASSERT_TRUE(screen->becomeFirstResponder());
    menu.setMenuItems({{u"Copy", "copyTextMenuItem:"},
                       {u"Select all", "selectAllTextItem:"},
                       {u"Search", "selectSearchItem:"},
                       {u"Share", "selectShareItem:"}});
    // The screen takes the scene's actions it forwards; sharing is the
    // scene's too, but the screen has no action for it.
    std::vector<std::string> shown;
    for (const auto& item : menu.visibleItems()) shown.push_back(item.action);
    EXPECT_EQ(shown, (std::vector<std::string>{"copyTextMenuItem:", "selectAllTextItem:", "selectSearchItem:",
                                               "selectShareItem:"}));
    screen->SetBarsVisible(true);
    // The choice reaches the scene: select all selects the page's text.
    EXPECT_TRUE(menu.chooseItem("selectAllTextItem:"));
    harness_.advance(plat::Seconds(0.5));
    auto selected = screen->scene()->getSelectText();
    EXPECT_TRUE(selected && !selected->empty());
    EXPECT_FALSE(screen->barsVisible());
    // The search entry does nothing, but is the screen's to take.
    EXPECT_TRUE(menu.chooseItem("selectSearchItem:"));
    EXPECT_FALSE(screen->searchScreen());
    menu.setMenuItems({});
    screen->resignFirstResponder();
}

void ReadingMenusTest::TapsAndTurns() {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    auto scene = ActiveScene();
    ASSERT_TRUE(scene);
    auto delegate = scene->sceneToPublicDelegate();  // what the scene calls
    ASSERT_TRUE(delegate);
    screen->SetBarsVisible(true);
    sent_.clear();

    // Shown bars: a tap hides them and sends no progress.
    delegate->singleTap(plat::Point(100, 100));
    EXPECT_FALSE(screen->barsVisible());
    EXPECT_EQ(sent_.bars, std::vector<bool>{false});
    EXPECT_TRUE(sent_.progress.empty());
    // Hidden bars: a tap shows them and sends the progress.
    delegate->singleTap(plat::Point(100, 100));
    EXPECT_TRUE(screen->barsVisible());
    EXPECT_EQ(sent_.bars, (std::vector<bool>{false, true}));
    EXPECT_EQ(sent_.progress.size(), 1u);
    // A turn hides them, shown or not.
    delegate->didTurnPage();
    EXPECT_FALSE(screen->barsVisible());
    delegate->didTurnPage();
    EXPECT_FALSE(screen->barsVisible());
    EXPECT_EQ(sent_.bars, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(sent_.progress.size(), 1u);

    // The notices of a mark, of a strategy change and the styles to keep
    // change nothing.
    sent_.clear();
    delegate->didAnnotated(0);
    delegate->changedStrategy();
    delegate->saveAnnData(plat::Dict::make());
    EXPECT_TRUE(sent_.bars.empty());
    EXPECT_TRUE(sent_.progress.empty());
    EXPECT_FALSE(screen->barsVisible());
}

void ReadingMenusTest::AnEmptySearch() {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    screen->SetBarsVisible(true);
    sent_.clear();
    SearchFromHome("");
    auto search = screen->searchScreen();
    ASSERT_TRUE(search);
    EXPECT_TRUE(SearchShown(*screen));
    EXPECT_EQ(search->delegate(), screen->searchDelegate());
    EXPECT_EQ(search->docType(), 2);
    EXPECT_TRUE(search->searchBar()->isFirstResponder());
    EXPECT_EQ(sent_.bars, std::vector<bool>{false});
    harness_.advance(plat::Seconds(1));
    EXPECT_FALSE(search->isSearching());
    EXPECT_TRUE(search->results().empty());
    EXPECT_EQ(search->searchText(), "");

    // Made once: the next search shows the same screen.
    screen->searchDelegate()->backToRead();
    EXPECT_FALSE(SearchShown(*screen));
    EXPECT_TRUE(screen->barsVisible());
    screen->ShowSearch(std::nullopt);
    EXPECT_EQ(screen->searchScreen(), search);
    EXPECT_TRUE(SearchShown(*screen));
    EXPECT_FALSE(search->isSearching());
}

void ReadingMenusTest::AChosenResult() {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    SearchFromHome("fog");
    auto search = screen->searchScreen();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchText(), "fog");
    ASSERT_TRUE(AdvanceUntil([&] { return !search->isSearching(); }));
    ASSERT_EQ(search->results().size(), 3u);  // "fog" is three times in the book
    EXPECT_FALSE(SearchMarkShown());

    auto before = plat::Dict::make();
    screen->scene()->getCurrentPosition(before);
    sent_.clear();
    auto chosen = search->results().back();
    search->selectResultAtIndex(search->results().size() - 1);
    // Closed, with the bars and the progress.
    EXPECT_FALSE(SearchShown(*screen));
    if (!plat::Device::isPad()) { EXPECT_FALSE(search->view()->superview()); }
    EXPECT_TRUE(screen->barsVisible());
    EXPECT_EQ(sent_.bars, std::vector<bool>{true});
    ASSERT_EQ(sent_.progress.size(), 1u);
    // Reached: the page shown (a plain-text page is known by the offset it
    // starts at) is a later one that starts at or before the hit, and the
    // hit is marked on it.
    auto position = plat::Dict::make();
    screen->scene()->getCurrentPosition(position);
    EXPECT_GT(position->get("page").toInt(), before->get("page").toInt());
    EXPECT_LE(position->get("page").toInt(), chosen->get("startOffset").toInt());
    EXPECT_NEAR(sent_.progress[0], position->get("percent").toDouble(), 1e-6);
    harness_.advance(plat::Seconds(1.1));
    EXPECT_TRUE(SearchMarkShown());

    // The search screen shows again for the next search.
    SearchFromHome("");
    EXPECT_TRUE(SearchShown(*screen));
    EXPECT_EQ(search->searchText(), "fog");  // the last search is kept to go back to
    screen->searchDelegate()->backToRead();
    EXPECT_FALSE(SearchShown(*screen));
}

// The reading screen's keys through the window, as the shell sends them:
// the book's ends, search and the keys sheet, contents, zoom, bookmark,
// night mode and close; a sheet keeps every key from the page under it and
// closes with Escape.
void ReadingMenusTest::TheReadingKeys() {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    plat::test::TouchDriver keys(harness_, *plat::Application::sharedApplication().keyWindow());
    constexpr unsigned kControl = plat::RawEvent::kControl;
    auto position = [&] {
        auto now = plat::Dict::make();
        screen->scene()->getCurrentPosition(now);
        return now;
    };
    auto settle = [&] { harness_.advance(plat::Seconds(1)); };

    keys.key("End");
    settle();
    EXPECT_GT(position()->get("percent").toDouble(), 0.9);
    keys.key("Home");
    settle();
    EXPECT_EQ(0.0, position()->get("percent").toDouble());
    const int64_t start = position()->get("page").toInt();

    // Search: the field keeps the keys that move in it; Escape goes back.
    keys.key("f", kControl);
    ASSERT_TRUE(SearchShown(*screen));
    for (const char* key : {"Right", "Page_Down", "End"}) keys.key(key);
    settle();
    EXPECT_EQ(start, position()->get("page").toInt());
    keys.key("Escape");
    ASSERT_TRUE(AdvanceUntil([&] { return !SearchShown(*screen) && screen->barsVisible(); }, 5));

    // The contents and the keys sheet: no key reaches the page under them.
    auto contentsShown = [&] {
        auto contents = screen->contentsScreen();
        if (!contents || !contents->isViewLoaded()) return false;
        return plat::Device::isPad() ? screen->presentedViewController() == contents.get()
                                     : contents->view()->superview() == screen->view().get();
    };
    keys.key("F9");
    ASSERT_TRUE(contentsShown());
    for (const char* key : {"Right", "space", "End"}) keys.key(key);
    settle();
    EXPECT_EQ(start, position()->get("page").toInt());
    keys.key("Escape");
    EXPECT_FALSE(contentsShown());
    keys.key("F1");
    ASSERT_TRUE(screen->keysScreen());
    EXPECT_EQ(screen->keysScreen().get(), screen->presentedViewController());
    keys.key("space");
    settle();
    EXPECT_EQ(start, position()->get("page").toInt());
    keys.key("Escape");
    EXPECT_EQ(nullptr, screen->presentedViewController());

    // Zoom: reflowed text larger, then at its own size again.
    const double scale = position()->get("flowScale").toDouble();
    keys.key("plus", kControl);
    ASSERT_TRUE(AdvanceUntil([&] { return position()->get("flowScale").toDouble() > scale * 1.1; }, 10));
    keys.key("0", kControl);
    ASSERT_TRUE(AdvanceUntil([&] { return std::abs(position()->get("flowScale").toDouble() - scale) < 0.02; }, 10))
        << position()->get("flowScale").toDouble();

    // Bookmark and night mode, each on and off again.
    keys.key("d", kControl);
    EXPECT_TRUE(position()->get("hasBookMark").toBool());
    keys.key("d", kControl);
    EXPECT_FALSE(position()->get("hasBookMark").toBool());
    keys.key("i", kControl);
    EXPECT_TRUE(screen->nightMode());
    keys.key("i", kControl);
    EXPECT_FALSE(screen->nightMode());

    // Control+W closes the book, as the back button does: the home page
    // goes, and its screen lets the book go.
    keys.key("w", kControl);
    ASSERT_TRUE(AdvanceUntil([&] { return application_->navigation()->NavigationStack().size() == 1 && !screen->scene(); },
                             10));
    // The close holds the page until its pop has ended.
    std::weak_ptr<app::HomePage> page = home_;
    home_.reset();
    ASSERT_TRUE(AdvanceUntil([&] { return page.expired(); }, 10));
}

TEST_F(ReadingMenusTest, TheReadingScreensKeys) { TheReadingKeys(); }
TEST_F(ReadingMenusOnPhone, TheReadingScreensKeys) { TheReadingKeys(); }

TEST_F(ReadingMenusTest, TheMenusQuestionAlwaysHidesTheBars) { TheMenusQuestionHidesTheBars(); }
TEST_F(ReadingMenusOnPhone, TheMenusQuestionAlwaysHidesTheBars) { TheMenusQuestionHidesTheBars(); }

TEST_F(ReadingMenusTest, TheMenuShowsTheScenesItemsAndItsChoiceReachesTheScene) { TheMenuShowsTheScenesItems(); }

TEST_F(ReadingMenusTest, ATapTogglesTheBarsAndATurnHidesThem) { TapsAndTurns(); }
TEST_F(ReadingMenusOnPhone, ATapTogglesTheBarsAndATurnHidesThem) { TapsAndTurns(); }

TEST_F(ReadingMenusTest, AnEmptySearchShowsTheSearchScreenAndSearchesNothing) { AnEmptySearch(); }
TEST_F(ReadingMenusOnPhone, AnEmptySearchShowsTheSearchScreenAndSearchesNothing) { AnEmptySearch(); }

TEST_F(ReadingMenusTest, AChosenResultIsReachedMarkedAndClosedWithTheBarsShown) { AChosenResult(); }
TEST_F(ReadingMenusOnPhone, AChosenResultIsReachedMarkedAndClosedWithTheBarsShown) { AChosenResult(); }

// Without a scene the search delegate reaches nothing: a chosen result
// leaves the search screen up, a search step is left as it was, the run's
// notices change nothing, and going back closes the search screen without
// showing the bars.
TEST_F(ReadingMenusTest, WithoutASceneTheSearchDelegateReachesNothing) {
    auto screen = std::make_shared<ReadingViewController>();
    screen->ShowSearch(std::string());
    auto delegate = screen->searchDelegate();
    ASSERT_TRUE(delegate);
    ASSERT_TRUE(screen->searchScreen());
    auto result = plat::Dict::make();
    result->set("startOffset", int64_t(10));
    delegate->didSelectResult(result);
    EXPECT_TRUE(screen->searchScreen()->view()->superview());
    auto step = plat::Dict::make();
    step->set("title", "fog");
    delegate->searchingFor(step);
    EXPECT_FALSE(step->has(app::search::kSearchResultsKey));
    sent_.clear();
    // The run's notices ask nothing of the reading screen.
    delegate->beginSearch();
    delegate->willSearch();
    delegate->searchloopDone();
    delegate->searchDoneWithHeight(144);
    delegate->rotateSearching(static_cast<int64_t>(plat::InterfaceOrientation::LandscapeLeft));
    delegate->clickCancelSearhingbutton();
    EXPECT_TRUE(screen->searchScreen()->view()->superview());
    EXPECT_TRUE(sent_.bars.empty());
    delegate->backToRead();
    EXPECT_FALSE(screen->searchScreen()->view()->superview());
    EXPECT_TRUE(sent_.bars.empty());
    EXPECT_FALSE(screen->barsVisible());
}

// A search's steps run on the search screen's queue over the open book's
// scene; closing the book while one runs stops it before the scene goes.
class ReadingSearchThreads : public ReadingMenusTest {};

TEST_F(ReadingSearchThreads, ClosingTheBookStopsItsSearchBeforeTheSceneGoes) {
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    SearchFromHome("the");
    auto search = screen->searchScreen();
    ASSERT_TRUE(search);
    ASSERT_TRUE(AdvanceUntil([&] { return !search->isSearching(); }));
    EXPECT_GT(search->results().size(), 10u);

    SearchFromHome("keeper");
    CloseHome();
    EXPECT_FALSE(screen->scene());
    // The close stopped and cleared the search before the scene went.
    EXPECT_FALSE(search->isSearching());
    EXPECT_EQ(search->searchText(), "");
    EXPECT_TRUE(search->results().empty());
}

// A strategy switch clears the search screen: its results point into the
// layout the book was in.
TEST_F(ReadingMenusTest, ASwitchOfStrategyClearsTheSearchScreen) {
    const std::string reflow = folder_.path() + "/reflow.drux";
    const std::wstring wide(reflow.begin(), reflow.end());
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), wide));
    book_ = reflow;
    auto screen = OpenBook();
    ASSERT_TRUE(screen && screen->scene());
    ASSERT_TRUE(screen->scene()->canSwitchStrategy());
    SearchFromHome("rivers");
    auto search = screen->searchScreen();
    ASSERT_TRUE(search);
    ASSERT_TRUE(AdvanceUntil([&] { return !search->isSearching(); }));
    ASSERT_FALSE(search->results().empty());
    screen->searchDelegate()->backToRead();

    screen->SwitchStrategy();
    EXPECT_TRUE(search->results().empty());
    EXPECT_EQ(search->searchText(), "");
    EXPECT_EQ(plat::str::toUtf8(search->searchBar()->text()), "");
}

}  // namespace readingmenus_test
