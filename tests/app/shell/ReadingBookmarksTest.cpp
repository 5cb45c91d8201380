// The bookmark list of the contents screen, headless, in the application as
// it launches, over the scene's own bookmarks: rows and their backgrounds,
// the page label by kind of book, edit mode, renames on every keystroke,
// deletion and the jump to a bookmark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReadingScreenHarness.h"
#include "core/Files.h"
#include "core/Text.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingBookmarkViewController.h"
#include "shell/ReadingContentsViewController.h"
#include "shell/ReadingViewController.h"
#include "testkit/TouchDriver.h"
#include "core/Notify.h"
#include "core/Device.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace readingbookmarks_test {
namespace {

using app::shell::BookmarkViewCell;
using app::shell::ReadingBookmarkViewController;
using app::shell::ReadingContentsViewController;

struct BookmarkBooks {
    plat::fs::TempFolder folder{"lectra-reading-bookmarks-"};
    std::string pdf, txt, drux, epub;
    bool made = false;
};

const BookmarkBooks& MarkedBooks() {
    static BookmarkBooks books;
    if (books.made) return books;
    books.made = true;
    books.pdf = books.folder.path() + "/marks-pdf.pdf";
    books.txt = books.folder.path() + "/marks-text.txt";
    EXPECT_TRUE(readingscreen_support::WriteSamplePdfBook(books.pdf));
    books.drux = books.folder.path() + "/marks-drux.drux";
    EXPECT_TRUE(readingscreen_support::WriteSampleDruxBook(books.drux));
    EXPECT_TRUE(plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt", books.txt));
    books.epub = books.folder.path() + "/marks-epub.epub";
    EXPECT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub", books.epub));
    return books;
}

class BookmarkScreenTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit BookmarkScreenTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        MarkedBooks();
        app::shell::AppDelegate::RegisterPlatformServices();
        LaunchedApplicationTest::SetUp();
    }

    // Opens `path` with a bookmark on each of `pages`, shows the contents
    // screen and its bookmark tab: the bookmark list.
    std::shared_ptr<ReadingBookmarkViewController> OpenMarked(const std::string& path,
                                                              const std::vector<int64_t>& pages) {
        OpenBook(path);
        if (HasFatalFailure()) return nullptr;
        auto* scene = Screen()->scene();
        for (int64_t page : pages) {
            auto position = plat::Dict::make();
            position->set("page", page);
            scene->gotoPosition(position);
            EXPECT_TRUE(scene->addBookMark());
        }
        auto contents = ShowContents();
        if (!contents) return nullptr;
        contents->bookmarkButton()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        return std::dynamic_pointer_cast<ReadingBookmarkViewController>(
            contents->bookmarkNav()->viewControllers().front());
    }

    static std::shared_ptr<BookmarkViewCell> Cell(ReadingBookmarkViewController& list, int64_t row) {
        list.TableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<BookmarkViewCell>(list.TableView->cellForRowAtIndexPath({0, row}));
    }

    static std::vector<int32_t> Positions(ReadingBookmarkViewController& list) {
        std::vector<int32_t> positions;
        for (int64_t row = 0; row < list.TableView->numberOfRowsInSection(0); ++row) {
            auto cell = Cell(list, row);
            positions.push_back(cell ? cell->backgroundCellView()->position() : -2);
        }
        return positions;
    }

    std::vector<std::string> SceneTitles() const {
        std::vector<std::string> titles;
        auto marks = Screen()->scene()->getBookMarks();
        for (size_t i = 0; marks && i < marks->size(); ++i) titles.push_back(marks->at(i).dict()->get("title").toUtf8());
        return titles;
    }

public:
    const std::string& OutputFolder() const { return harness_.outputFolder(); }

protected:
    static plat::Button* ButtonOf(ReadingBookmarkViewController& list, int64_t tag) {
        return dynamic_cast<plat::Button*>(list.view()->viewWithTag(tag));
    }
};

class BookmarkScreenOnPhone667 : public BookmarkScreenTest {
protected:
    BookmarkScreenOnPhone667() : BookmarkScreenTest(plat::DeviceProfile::phone667()) {}
};
class BookmarkScreenOnPhone568 : public BookmarkScreenTest {
protected:
    BookmarkScreenOnPhone568() : BookmarkScreenTest(plat::DeviceProfile::phone568()) {}
};

// On a phone the list spans the screen: the title bar's label and edit
// button follow its width, the rows' page labels sit at its right; the
// picture shows each button's title on its button and the rows' titles,
// dates and pages in brown.
void ExpectPhoneLayout(BookmarkScreenTest& test, ReadingBookmarkViewController& list, const std::string& picture) {
    const plat::Size screen = plat::Device::screenBounds().size;
    auto* edit = dynamic_cast<plat::Button*>(list.view()->viewWithTag(ReadingBookmarkViewController::kEditTag));
    auto* back = dynamic_cast<plat::Button*>(list.view()->viewWithTag(ReadingBookmarkViewController::kBackTag));
    ASSERT_TRUE(edit && back);
    EXPECT_EQ(plat::Rect(10, 8, 53, 31), back->frame());
    EXPECT_EQ(plat::Rect(screen.width - 63, 8, 53, 31), edit->frame());
    EXPECT_EQ(5u, edit->autoresizingMask());
    EXPECT_EQ(plat::Rect(0, 46, screen.width, screen.height - 112), list.TableView->frame());
    EXPECT_EQ(18u, list.TableView->autoresizingMask());
    plat::Label* title = nullptr;
    for (const auto& view : list.view()->subviews())
        if (auto* label = dynamic_cast<plat::Label*>(view.get())) title = label;
    ASSERT_TRUE(title);
    EXPECT_EQ(plat::Rect(95, 0, screen.width - 190, 45), title->frame());
    EXPECT_EQ(37u, title->autoresizingMask());
    list.TableView->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<BookmarkViewCell>(list.TableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(plat::Rect(20, 4, 280, 21), cell->TitleField->frame());
    EXPECT_EQ(plat::Rect(20, 24, 150, 21), cell->DateLabel->frame());
    EXPECT_EQ(plat::Rect(screen.width - 90, 24, 70, 21), cell->PageLabel->frame());

    auto image = readingscreen_support::WindowPicture(test.OutputFolder() + "/" + picture + ".png");
    ASSERT_TRUE(image);
    constexpr uint32_t kBrown = 0xFF7A532D, kBlack = 0xFF000000;
    // Each button's title at its middle, inside the picture's brown frame.
    for (plat::Button* button : {back, edit})
        EXPECT_GT(readingscreen_support::PixelsNear(*image, *button, plat::Rect(button->bounds().midX() - 8, 10, 16, 11), kBrown, 40), 10);
    for (plat::View* text : {static_cast<plat::View*>(cell->TitleField.get()), static_cast<plat::View*>(cell->DateLabel.get()),
                             static_cast<plat::View*>(cell->PageLabel.get())}) {
        EXPECT_GT(readingscreen_support::PixelsNear(*image, *text, text->bounds(), kBrown, 40), 10);
        EXPECT_EQ(0, readingscreen_support::PixelsNear(*image, *text, text->bounds(), kBlack, 40));
    }
}

TEST_F(BookmarkScreenOnPhone667, TheListSpansTheScreen) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    ExpectPhoneLayout(*this, *list, "bookmarks-667");
}

TEST_F(BookmarkScreenOnPhone568, TheListSpansTheScreen) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    ExpectPhoneLayout(*this, *list, "bookmarks-568");
}

// No bookmarks give no rows; one, two and three the single, top-bottom and
// top-middle-bottom backgrounds; a PDF book's rows show their page and date.
TEST_F(BookmarkScreenTest, RowsTakeTheirBackgroundsByTheirPlaceInTheList) {
    const std::vector<std::pair<std::vector<int64_t>, std::vector<int32_t>>> cases = {
        {{}, {}}, {{2}, {0}}, {{1, 3}, {1, 2}}, {{1, 2, 3}, {1, 3, 2}}};
    for (const auto& [pages, positions] : cases) {
        SCOPED_TRACE(pages.size());
        // A book of its own each time: a book keeps its bookmarks across opens.
        const std::string book =
            MarkedBooks().folder.path() + "/marks-" + std::to_string(pages.size()) + ".pdf";
        ASSERT_TRUE(plat::fs::copyFile(MarkedBooks().pdf, book));
        auto list = OpenMarked(book, pages);
        ASSERT_TRUE(list);
        EXPECT_EQ(static_cast<int64_t>(pages.size()), list->TableView->numberOfRowsInSection(0));
        EXPECT_EQ(positions, Positions(*list));
        for (size_t row = 0; row < pages.size(); ++row) {
            auto cell = Cell(*list, static_cast<int64_t>(row));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->selectedBackgroundCellView()->isSelectBackgroundView());
            EXPECT_EQ(positions[row], cell->selectedBackgroundCellView()->position());
            auto entry = Screen()->scene()->getBookMarks()->at(row).dict();
            EXPECT_EQ(plat::str::fromUtf8("Page " + std::to_string(entry->get("pageNo").toInt())),
                      cell->PageLabel->text());
            EXPECT_EQ(plat::str::fromUtf8(app::FileRecord::FormatTime(entry->get("date").toDate())),
                      cell->DateLabel->text());
            EXPECT_EQ(entry->get("title").toStr(), cell->TitleField->text());
        }
    }
    // A plain-text or EPUB book's rows show no page, only the date.
    for (const std::string& book : {MarkedBooks().txt, MarkedBooks().epub}) {
        SCOPED_TRACE(book);
        auto list = OpenMarked(book, {1});
        ASSERT_TRUE(list);
        ASSERT_EQ(1, list->TableView->numberOfRowsInSection(0));
        auto cell = Cell(*list, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(plat::Str(), cell->PageLabel->text());
        EXPECT_FALSE(cell->DateLabel->text().empty());
        Screen()->CloseContents();
    }
}

// Edit mode and back, as a table of what each mode shows.
TEST_F(BookmarkScreenTest, EditModeChangesTheButtonsTheRowsAndTheInset) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    auto* edit = ButtonOf(*list, ReadingBookmarkViewController::kEditTag);
    auto* back = ButtonOf(*list, ReadingBookmarkViewController::kBackTag);
    ASSERT_TRUE(edit && back);
    const double inset = list->TableView->contentInset().bottom;
    struct Mode {
        const char* editTitle;
        bool backEnabled;
        bool fieldsEnabled;
        int32_t firstPosition;
        double insetRise;
    };
    const Mode browsing{"Edit", true, false, 1, 0}, editing{"Done", false, true, -1, 200};
    auto expect = [&](const Mode& mode) {
        EXPECT_EQ(plat::str::fromUtf8(mode.editTitle), edit->titleForState(plat::kControlStateNormal));
        EXPECT_EQ(mode.backEnabled, back->isEnabled());
        EXPECT_EQ(inset + mode.insetRise, list->TableView->contentInset().bottom);
        for (int64_t row = 0; row < 2; ++row) {
            auto cell = Cell(*list, row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(mode.fieldsEnabled, cell->TitleField->isEnabled());
            if (row == 0) { EXPECT_EQ(mode.firstPosition, cell->backgroundCellView()->position()); }
            const plat::Color background = cell->backgroundColor();
            if (mode.fieldsEnabled) {
                EXPECT_NEAR(249 / 255.0, background.red, 1e-9);
                EXPECT_NEAR(244 / 255.0, background.green, 1e-9);
                EXPECT_NEAR(239 / 255.0, background.blue, 1e-9);
            } else {
                EXPECT_EQ(0, background.alpha);
            }
        }
    };
    expect(browsing);
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    EXPECT_TRUE(list->TableView->isEditing());
    expect(editing);
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    EXPECT_FALSE(list->TableView->isEditing());
    expect(browsing);
}

// Typing renames the scene's bookmark at every keystroke; a cleared field
// disables done and sends nothing; typing again sends the new title.
TEST_F(BookmarkScreenTest, TypingRenamesTheBookmarkAtEveryKeystroke) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    auto* edit = ButtonOf(*list, ReadingBookmarkViewController::kEditTag);
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    auto cell = Cell(*list, 1);
    ASSERT_TRUE(cell);
    const std::string first = SceneTitles()[0];
    auto& field = *cell->TitleField;
    ASSERT_TRUE(field.becomeFirstResponder());
    while (!field.text().empty()) field.deleteBackward();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(2u, SceneTitles().size());
    // The last title sent was one character long: the empty one never goes.
    EXPECT_EQ(1u, plat::str::fromUtf8(SceneTitles()[1]).size());
    field.insertText("N");
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ("N", SceneTitles()[1]);
    field.insertText("o");
    EXPECT_EQ("No", SceneTitles()[1]);
    EXPECT_EQ(first, SceneTitles()[0]);
    // The field offers no edit menu.
    for (const char* action : {"cut:", "copy:", "paste:", "select:", "selectAll:"})
        EXPECT_FALSE(field.canPerformActionWithSender(action, &field)) << action;
}

// A deletion removes the row and the scene's bookmark of that row; a tap in
// edit mode stays, a tap outside it moves the reading screen to the
// bookmark's page and closes the contents screen.
TEST_F(BookmarkScreenTest, DeletingARowAndJumpingToABookmark) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2, 3});
    ASSERT_TRUE(list);
    auto* edit = ButtonOf(*list, ReadingBookmarkViewController::kEditTag);
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    list->dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(
        list->TableView.get(), plat::TableViewCellEditingStyle::Delete, {0, 1});
    EXPECT_EQ(2, list->TableView->numberOfRowsInSection(0));
    auto marks = Screen()->scene()->getBookMarks();
    ASSERT_EQ(2u, marks->size());
    EXPECT_EQ(1, marks->at(0).dict()->get("pageNo").toInt());
    EXPECT_EQ(3, marks->at(1).dict()->get("pageNo").toInt());

    auto page = [&] {
        auto position = plat::Dict::make();
        Screen()->scene()->getCurrentPosition(position);
        return position->get("page").toInt();
    };
    const int64_t before = page();
    list->tableDelegate()->tableViewDidSelectRowAtIndexPath(list->TableView.get(), {0, 0});
    EXPECT_EQ(before, page());
    EXPECT_EQ(Screen()->contentsScreen().get(), Screen()->presentedViewController());

    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    list->tableDelegate()->tableViewDidSelectRowAtIndexPath(list->TableView.get(), {0, 0});
    EXPECT_EQ(1, page());
    EXPECT_EQ(nullptr, Screen()->presentedViewController());
    EXPECT_TRUE(Screen()->barsVisible());
    EXPECT_EQ(1, list->Bookmarks->at(0).dict()->get("bookMark").toInt());
}

// Bookmarks added or removed on the reading screen, renamed or deleted in
// the list, each post the bookmarks-changed notice once; the tablet's list,
// shown all along, follows the changes made elsewhere without being shown
// again.
TEST_F(BookmarkScreenTest, TheTabletsListFollowsBookmarksChangedElsewhere) {
    const std::string book = MarkedBooks().folder.path() + "/marks-changes.pdf";
    ASSERT_TRUE(plat::fs::copyFile(MarkedBooks().pdf, book));
    auto list = OpenMarked(book, {1});
    ASSERT_TRUE(list);
    int notices = 0;
    plat::ObserverToken counting(plat::NotificationCenter::defaultCenter().addObserver(
        std::string(ReadingBookmarkViewController::kBookmarksChangedNotification), nullptr,
        [&](const plat::Notification&) { ++notices; }));
    auto screen = Screen();
    auto position = plat::Dict::make();
    position->set("page", int64_t{3});
    screen->scene()->gotoPosition(position);

    // Added and removed on the reading screen (its bookmark button).
    screen->ToggleBookmark();
    EXPECT_EQ(1, notices);
    EXPECT_EQ(2, list->TableView->numberOfRowsInSection(0));
    ASSERT_TRUE(Cell(*list, 1));
    EXPECT_EQ(plat::str::fromUtf8("Page 3"), Cell(*list, 1)->PageLabel->text());
    screen->ToggleBookmark();
    EXPECT_EQ(2, notices);
    EXPECT_EQ(1, list->TableView->numberOfRowsInSection(0));

    // Renamed and deleted in the list.
    screen->ToggleBookmark();
    auto* edit = ButtonOf(*list, ReadingBookmarkViewController::kEditTag);
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    auto cell = Cell(*list, 0);
    ASSERT_TRUE(cell && cell->TitleField->becomeFirstResponder());
    cell->TitleField->insertText("x");
    EXPECT_EQ(4, notices);
    list->dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(
        list->TableView.get(), plat::TableViewCellEditingStyle::Delete, {0, 1});
    EXPECT_EQ(5, notices);
    EXPECT_EQ(1, list->TableView->numberOfRowsInSection(0));
    EXPECT_EQ(1u, screen->scene()->getBookMarks()->size());
}

// Typed through the keyboard on a tablet, where the list hears of its own
// renames: each keystroke renames the bookmark, and the field keeps the
// keyboard from one keystroke to the next.
TEST_F(BookmarkScreenTest, TypingOnATabletKeepsTheFieldBetweenKeystrokes) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    ButtonOf(*list, ReadingBookmarkViewController::kEditTag)->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    auto cell = Cell(*list, 0);
    ASSERT_TRUE(cell);
    auto& field = *cell->TitleField;
    ASSERT_TRUE(field.becomeFirstResponder());
    const std::string before = SceneTitles()[0];
    plat::test::TouchDriver keyboard(harness_, *plat::Application::sharedApplication().keyWindow());
    for (const char* key : {"N", "e", "w"}) keyboard.type(key);
    EXPECT_EQ(before + "New", SceneTitles()[0]);
    EXPECT_EQ(static_cast<plat::Responder*>(&field), plat::View::firstResponder());
    EXPECT_EQ(plat::str::fromUtf8(before + "New"), field.text());
}

// A title field that starts editing brings its row to the middle of the
// list, here the seventh of twelve, at the foot of the tablet's list.
TEST_F(BookmarkScreenTest, StartingToEditATitleBringsItsRowToTheMiddle) {
    const std::string book = MarkedBooks().folder.path() + "/marks-twelve.pdf";
    ASSERT_TRUE(plat::fs::copyFile(MarkedBooks().pdf, book));
    auto list = OpenMarked(book, {});
    ASSERT_TRUE(list);
    auto marks = plat::Array::make();
    for (int64_t i = 0; i < 12; ++i) {
        auto mark = plat::Dict::make();
        mark->set("title", plat::str::fromUtf8("Mark " + std::to_string(i + 1)));
        mark->set("pageNo", int64_t{i % 3 + 1});
        mark->set("paraIndex", int64_t{0});
        mark->set("elemIndex", int64_t{0});
        mark->set("isReflow", int64_t{0});
        mark->set("date", plat::Date::now());
        marks->push(mark);
    }
    Screen()->scene()->writeBookMarks(marks);
    list->RefreshData();
    ASSERT_EQ(12, list->TableView->numberOfRowsInSection(0));
    ButtonOf(*list, ReadingBookmarkViewController::kEditTag)->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    auto cell = Cell(*list, 6);
    ASSERT_TRUE(cell);
    EXPECT_EQ(0, list->TableView->contentOffset().y);
    ASSERT_TRUE(cell->TitleField->becomeFirstResponder());
    harness_.advance(plat::Seconds(1));
    const plat::Rect row = list->TableView->rectForRowAtIndexPath({0, 6});
    EXPECT_GT(list->TableView->contentOffset().y, 0);
    EXPECT_NEAR(list->TableView->bounds().size.height / 2, row.midY() - list->TableView->contentOffset().y, 0.5);
}

// Done while a title is being typed in ends the typing, and the rows built
// again show the new title; back in edit mode a tap on that title types on
// after it; a deletion ends the typing as Done does, and an emptied title
// deleted with its row holds Done back no more.
TEST_F(BookmarkScreenTest, DoneAndDeletionEndTheTypingInATitle) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    auto* edit = ButtonOf(*list, ReadingBookmarkViewController::kEditTag);
    plat::Window& window = *plat::Application::sharedApplication().keyWindow();
    plat::test::TouchDriver touch(harness_, window);
    auto tapTitle = [&](int64_t row) {
        auto cell = Cell(*list, row);
        EXPECT_TRUE(cell);
        if (!cell) return static_cast<app::shell::BookmarkTitle*>(nullptr);
        const plat::Rect frame = cell->TitleField->convertRectToView(cell->TitleField->bounds(), nullptr);
        touch.tap({frame.midX(), frame.midY()});
        return cell->TitleField.get();
    };
    const std::string before = SceneTitles()[0];
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    auto* field = tapTitle(0);
    ASSERT_TRUE(field);
    touch.type("A");
    EXPECT_EQ(before + "A", SceneTitles()[0]);
    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    EXPECT_FALSE(list->TableView->isEditing());
    EXPECT_EQ(nullptr, plat::View::firstResponder());
    EXPECT_FALSE(field->isEditing());
    touch.type("x");
    EXPECT_EQ(before + "A", SceneTitles()[0]);

    edit->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    field = tapTitle(0);
    ASSERT_TRUE(field);
    EXPECT_EQ(static_cast<plat::Responder*>(field), plat::View::firstResponder());
    EXPECT_EQ(plat::str::fromUtf8(before + "A"), field->text());
    touch.type("B");
    EXPECT_EQ(before + "AB", SceneTitles()[0]);
    EXPECT_EQ("The Market", SceneTitles()[1]);

    // A row deleted while its title is typed in, emptied, ends the typing
    // too: the next keystroke renames no bookmark left in the list, and Done
    // is offered again, the emptied title gone with its row.
    while (!field->text().empty()) field->deleteBackward();
    EXPECT_FALSE(edit->isEnabled());
    list->dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(
        list->TableView.get(), plat::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(nullptr, plat::View::firstResponder());
    touch.type("y");
    EXPECT_EQ(std::vector<std::string>{"The Market"}, SceneTitles());
    EXPECT_TRUE(edit->isEnabled());
    const plat::Rect done = edit->convertRectToView(edit->bounds(), nullptr);
    touch.tap({done.midX(), done.midY()});
    EXPECT_FALSE(list->TableView->isEditing());
}

// End to end with the DRUX book: the home page's bookmark button on its
// second page adds a bookmark that the contents screen's list shows, with
// the page and the local time of the virtual clock (which starts at
// 2026-01-01 00:00 UTC, 08:00 in the harness's zone).
TEST_F(BookmarkScreenTest, ADruxBookmarkAddedOnTheReadingScreenIsListedWithItsDate) {
    auto list = OpenMarked(MarkedBooks().drux, {});
    ASSERT_TRUE(list);
    EXPECT_EQ(0, list->TableView->numberOfRowsInSection(0));
    Screen()->contentsScreen()->DismissContents();
    auto position = plat::Dict::make();
    position->set("page", int64_t{2});
    Screen()->scene()->gotoPosition(position);
    home_->OnAction3(nullptr);
    home_->OnAction2(nullptr);
    harness_.advance(plat::Seconds(0.5));
    Screen()->contentsScreen()->bookmarkButton()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    ASSERT_EQ(1, list->TableView->numberOfRowsInSection(0));
    auto cell = Cell(*list, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(plat::str::fromUtf8("Page 2"), cell->PageLabel->text());
    const std::string date = plat::str::toUtf8(cell->DateLabel->text());
    EXPECT_EQ(19u, date.size()) << date;
    EXPECT_EQ("2026-01-01 08:0", date.substr(0, 15)) << date;
    EXPECT_FALSE(cell->TitleField->text().empty());
    EXPECT_EQ(SceneTitles(), std::vector<std::string>{plat::str::toUtf8(cell->TitleField->text())});
}

// A title being typed in gives up the keyboard when a tab switch hides the
// list and when the contents screen closes: the keystrokes after them rename
// nothing.
TEST_F(BookmarkScreenTest, ATabSwitchAndAClosedScreenEndTheTypingInATitle) {
    auto list = OpenMarked(MarkedBooks().pdf, {1, 2});
    ASSERT_TRUE(list);
    auto contents = Screen()->contentsScreen();
    plat::test::TouchDriver touch(harness_, *plat::Application::sharedApplication().keyWindow());
    ButtonOf(*list, ReadingBookmarkViewController::kEditTag)->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    const std::vector<std::string> titles = SceneTitles();
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"the catalogue tab", [&] { contents->catalogueButton()->sendActionsForControlEvents(plat::kControlEventTouchUpInside); }},
        {"the contents screen closed", [&] { Screen()->CloseContents(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (Screen()->presentedViewController() != contents.get()) {
            home_->OnAction2(nullptr);
            harness_.advance(plat::Seconds(0.5));
        }
        contents->bookmarkButton()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        auto cell = Cell(*list, 1);
        ASSERT_TRUE(cell && cell->TitleField->becomeFirstResponder());
        c.leave();
        EXPECT_EQ(nullptr, plat::View::firstResponder());
        EXPECT_FALSE(cell->TitleField->isEditing());
        touch.type("z");
        EXPECT_EQ(titles, SceneTitles());
    }
}

}  // namespace
}  // namespace readingbookmarks_test
