// The table of contents of the contents screen over a host that records what
// the screen asks of it: the rows of each kind of book and their
// backgrounds, the generation of a plain-text book's contents with its
// buttons and progress row, the handlers of the generation's reports kept
// on the main thread, and the scroll to the current chapter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Device.h"
#include "core/Notify.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "search/PublicSettingsCell.h"
#include "shell/ReadingCatalogViewController.h"
#include "shell/ReadingContentsViewController.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"

namespace readingcatalog_test {
namespace {

using app::shell::CatalogViewGeneratingCell;
using app::shell::ReadingCatalogViewController;

// A contents screen as the catalogue sees it: a book type, the entries it
// answers and a record of the calls.
class CatalogFakeHost : public app::shell::ContentsListHost {
public:
    int32_t type = 0;
    std::shared_ptr<plat::Array> catalog;
    std::string chapter;
    int starts = 0, deletes = 0, dismissals = 0;
    std::vector<std::shared_ptr<plat::Dict>> entered;

    std::shared_ptr<plat::Array> GetBookmarks() override { return nullptr; }
    void EditBookmarkTitle(const std::string&, int32_t) override {}
    void DeleteBookmark(int32_t) override {}
    void GotoEntry(const std::shared_ptr<plat::Dict>& position) override { entered.push_back(position); }
    void DismissContents() override { ++dismissals; }
    int32_t GetBookType() override { return type; }
    void StartGenerateCatalog() override { ++starts; }
    void DeleteCatalog() override {
        ++deletes;
        catalog = nullptr;
    }
    std::string CurrentChapterText() override { return chapter; }
    std::shared_ptr<plat::Array> GetCatalog() override { return catalog; }
};

std::shared_ptr<plat::Dict> CatalogEntry(const std::string& title, int64_t page,
                                         std::shared_ptr<plat::Array> children = nullptr) {
    auto entry = plat::Dict::make();
    entry->set("title", plat::Value::fromUtf8(title));
    entry->set("page", page);
    entry->set("hasChild", children != nullptr && !children->empty());
    entry->set("children", children ? children : plat::Array::make());
    return entry;
}

std::shared_ptr<plat::Array> CatalogEntries(int count, const std::string& stem = "Chapter ") {
    auto entries = plat::Array::make();
    for (int i = 1; i <= count; ++i) entries->push(CatalogEntry(stem + std::to_string(i), i * 4));
    return entries;
}

plat::DeviceProfile WideTablet() {
    plat::DeviceProfile profile = plat::DeviceProfile::tablet();
    profile.systemVersion = "7.1";
    return profile;
}

class CatalogScreenTest : public ::testing::Test {
protected:
    explicit CatalogScreenTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : harness_(Options(std::move(profile))) {}

    static plat::test::HarnessOptions Options(plat::DeviceProfile profile) {
        plat::test::HarnessOptions options;
        options.profile = std::move(profile);
        return options;
    }

    // The screen over the host's entries, as the root of a navigation stack
    // whose view is loaded (so that it appeared).
    std::shared_ptr<ReadingCatalogViewController> Show(int32_t type, std::shared_ptr<plat::Array> entries) {
        host_->type = type;
        host_->catalog = entries;
        screen_ = std::make_shared<ReadingCatalogViewController>();
        screen_->Host = host_;
        screen_->Outlines = entries ? entries->copy() : nullptr;
        screen_->setTitle(u"Contents");
        navigation_ = std::make_shared<plat::NavigationController>(screen_);
        auto stack = navigation_->view();
        // On a tablet the stack fills the contents screen's form sheet.
        if (plat::Device::isPad()) stack->setFrame(plat::Rect(0, 0, 290, 388));
        return screen_;
    }

    plat::TableView& Table() { return *screen_->TableView; }
    int64_t Rows() { return Table().numberOfRowsInSection(0); }
    template <class Cell = app::search::PublicSettingsCell>
    std::shared_ptr<Cell> Row(int64_t row) {
        return std::dynamic_pointer_cast<Cell>(Table().cellForRowAtIndexPath({0, row}));
    }
    static std::string Text(const plat::Str& text) { return plat::str::toUtf8(text); }

    void Tap(plat::Button& button) { button.sendActionsForControlEvents(plat::kControlEventTouchUpInside); }
    void PostProgress(double progress) {
        auto info = plat::Dict::make();
        info->set(std::string(ReadingCatalogViewController::kProgressKey), progress);
        plat::NotificationCenter::defaultCenter().post(std::string(ReadingCatalogViewController::kProgressNotification),
                                                       nullptr, info);
    }
    void PostCompleted() {
        plat::NotificationCenter::defaultCenter().post(std::string(ReadingCatalogViewController::kCompletedNotification));
    }
    // The reloads the handlers post run.
    void RunPosted() { plat::MainLoop::main().runPending(); }

    plat::test::Harness harness_;
    std::shared_ptr<CatalogFakeHost> host_ = std::make_shared<CatalogFakeHost>();
    std::shared_ptr<ReadingCatalogViewController> screen_;
    std::shared_ptr<plat::NavigationController> navigation_;
};

class CatalogScreenOnWideTablet : public CatalogScreenTest {
protected:
    CatalogScreenOnWideTablet() : CatalogScreenTest(WideTablet()) {}
};
class CatalogScreenOnPhone667 : public CatalogScreenTest {
protected:
    CatalogScreenOnPhone667() : CatalogScreenTest(plat::DeviceProfile::phone667()) {}
};

// Each kind of book, with 1, 2, 3 and 5 entries: one row an entry, its
// background and selected background placed by its row in the group; the
// page under the title only for paged books, and only for a page above 0.
TEST_F(CatalogScreenTest, EntryRowsTakeTheirGroupPositionAndPagedRowsTheirPage) {
    const std::vector<std::vector<int32_t>> positions = {{0}, {1, 2}, {1, 3, 2}, {1, 3, 3, 3, 2}};
    for (int32_t type : {0, 1, 2, 3}) {
        for (const auto& expected : positions) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << expected.size() << " entries");
            auto entries = CatalogEntries(static_cast<int>(expected.size()));
            // The first entry has no page; the others pages 8, 12, ...
            entries->at(0).dict()->set("page", int64_t{0});
            Show(type, entries);
            ASSERT_EQ(static_cast<int64_t>(expected.size()), Rows());
            for (size_t row = 0; row < expected.size(); ++row) {
                auto cell = Row(static_cast<int64_t>(row));
                ASSERT_TRUE(cell) << row;
                EXPECT_EQ(expected[row], cell->backgroundCellView()->position()) << row;
                EXPECT_EQ(expected[row], cell->selectedBackgroundCellView()->position()) << row;
                EXPECT_TRUE(cell->selectedBackgroundCellView()->isSelectBackgroundView());
                EXPECT_EQ("Chapter " + std::to_string(row + 1), Text(cell->textLabel()->text()));
                EXPECT_EQ(nullptr, cell->accessoryView());
                const bool paged = type == 0 || type == 1;
                const std::string page = paged && row > 0 ? "Page " + std::to_string((row + 1) * 4) : "";
                if (type != 2) { EXPECT_EQ(page, Text(cell->detailTextLabel()->text())) << row; }
                EXPECT_EQ(plat::Color::clear(), cell->backgroundColor());
            }
        }
    }
}

// Without entries, an EPUB or paged book shows one row with the empty
// text, which moves nothing when chosen; an entry chosen goes to the host.
TEST_F(CatalogScreenTest, ChoosingAnEntryHandsItToTheHostAndTheMessageRowNothing) {
    for (int32_t type : {0, 3}) {
        SCOPED_TRACE(type);
        host_->entered.clear();
        Show(type, nullptr);
        ASSERT_EQ(1, Rows());
        EXPECT_EQ(std::string(ReadingCatalogViewController::kEmptyText), Text(Row(0)->textLabel()->text()));
        EXPECT_EQ(0, Row(0)->backgroundCellView()->position());
        screen_->tableDelegate()->tableViewDidSelectRowAtIndexPath(&Table(), {0, 0});
        EXPECT_TRUE(host_->entered.empty());

        auto entries = CatalogEntries(3);
        Show(type, entries);
        screen_->tableDelegate()->tableViewDidSelectRowAtIndexPath(&Table(), {0, 1});
        ASSERT_EQ(1u, host_->entered.size());
        EXPECT_EQ(entries->at(1).dict(), host_->entered[0]);
        EXPECT_FALSE(Table().indexPathForSelectedRow());
    }
}

// A plain-text book without contents: the prompt and an empty bar, the
// generate button alone. Generating shows one progress row following the
// reports, ignores a second generate and a clear, and ends with the entries
// and the clear button; clear returns to the prompt; a generation that finds
// no chapter shows the empty text and neither button.
TEST_F(CatalogScreenTest, APlainTextBookGeneratesAndClearsItsContents) {
    Show(2, nullptr);
    auto& generate = *screen_->GenerateButton;
    auto& clear = *screen_->ClearButton;
    auto expectPrompt = [&] {
        EXPECT_EQ(ReadingCatalogViewController::kNotGenerated, screen_->GenerateState);
        ASSERT_EQ(1, Rows());
        auto cell = Row<CatalogViewGeneratingCell>(0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(std::string(ReadingCatalogViewController::kGeneratePrompt), Text(cell->MessageLabel->text()));
        EXPECT_FALSE(cell->ProgressView->isHidden());
        EXPECT_EQ(0.0f, cell->ProgressView->progress());
        EXPECT_EQ(plat::TableViewCellSelectionStyle::None, cell->selectionStyle());
        EXPECT_EQ(0, cell->backgroundCellView()->position());
        EXPECT_FALSE(generate.isHidden());
        EXPECT_TRUE(clear.isHidden());
        EXPECT_EQ(plat::Rect(224, 8, 53, 31), generate.frame());
        EXPECT_EQ(u"Find", generate.titleForState(plat::kControlStateNormal));
    };
    expectPrompt();

    Tap(generate);
    EXPECT_EQ(1, host_->starts);
    EXPECT_EQ(ReadingCatalogViewController::kGenerating, screen_->GenerateState);
    for (double progress : {0.25, 0.5, 0.875}) {
        SCOPED_TRACE(progress);
        PostProgress(progress);
        RunPosted();
        ASSERT_EQ(1, Rows());
        auto cell = Row<CatalogViewGeneratingCell>(0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(ReadingCatalogViewController::ProgressText(progress), Text(cell->MessageLabel->text()));
        EXPECT_FLOAT_EQ(static_cast<float>(progress), cell->ProgressView->progress());
    }
    EXPECT_EQ("Finding the chapters: 25%", ReadingCatalogViewController::ProgressText(0.25));
    // A second generate and a clear while it runs are ignored.
    Tap(generate);
    screen_->ClearOutline();
    EXPECT_EQ(1, host_->starts);
    EXPECT_EQ(0, host_->deletes);
    EXPECT_EQ(ReadingCatalogViewController::kGenerating, screen_->GenerateState);

    host_->catalog = CatalogEntries(3);
    PostCompleted();
    RunPosted();
    EXPECT_EQ(ReadingCatalogViewController::kGenerated, screen_->GenerateState);
    ASSERT_EQ(3, Rows());
    EXPECT_EQ(std::vector<int32_t>({1, 3, 2}),
              (std::vector<int32_t>{Row(0)->backgroundCellView()->position(), Row(1)->backgroundCellView()->position(),
                                    Row(2)->backgroundCellView()->position()}));
    EXPECT_TRUE(generate.isHidden());
    EXPECT_FALSE(clear.isHidden());
    EXPECT_EQ(plat::Rect(224, 8, 53, 31), clear.frame());
    EXPECT_EQ(u"Clear", clear.titleForState(plat::kControlStateNormal));

    Tap(clear);
    EXPECT_EQ(1, host_->deletes);
    EXPECT_EQ(0u, screen_->OutlineCount());
    expectPrompt();

    // A generation that finds nothing.
    Tap(generate);
    EXPECT_EQ(2, host_->starts);
    PostCompleted();
    RunPosted();
    EXPECT_EQ(ReadingCatalogViewController::kGenerated, screen_->GenerateState);
    ASSERT_EQ(1, Rows());
    auto cell = Row<CatalogViewGeneratingCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::string(ReadingCatalogViewController::kEmptyText), Text(cell->textLabel()->text()));
    EXPECT_TRUE(cell->MessageLabel->text().empty());
    EXPECT_TRUE(cell->ProgressView->isHidden());
    EXPECT_TRUE(generate.isHidden());
    EXPECT_TRUE(clear.isHidden());
}

// A plain-text book whose contents were generated before opens with its
// entries and the clear button; an EPUB or paged book never shows either
// button, not even when an outline build completes.
TEST_F(CatalogScreenTest, OnlyAPlainTextBookHasTheButtons) {
    Show(2, CatalogEntries(2));
    EXPECT_EQ(ReadingCatalogViewController::kGenerated, screen_->GenerateState);
    EXPECT_FALSE(screen_->ClearButton->isHidden());
    EXPECT_TRUE(screen_->GenerateButton->isHidden());

    for (int32_t type : {0, 1, 3}) {
        SCOPED_TRACE(type);
        Show(type, nullptr);
        host_->catalog = CatalogEntries(4);
        PostCompleted();
        RunPosted();
        EXPECT_EQ(4, Rows());
        for (auto* button : {screen_->GenerateButton.get(), screen_->ClearButton.get()}) {
            EXPECT_TRUE(button->frame().isEmpty());
            EXPECT_TRUE(button->titleForState(plat::kControlStateNormal).empty());
        }
    }
}

// The reports' handlers change the screen on the main thread only: a
// report posted on another thread is handled when the main loop runs.
TEST_F(CatalogScreenTest, ReportsFromAnotherThreadAreHandledOnTheMainThread) {
    Show(2, nullptr);
    Tap(*screen_->GenerateButton);
    std::thread reporter([this] {
        PostProgress(0.5);
        host_->catalog = CatalogEntries(2);
        PostCompleted();
    });
    reporter.join();
    EXPECT_EQ(0.0, screen_->Progress);
    EXPECT_EQ(ReadingCatalogViewController::kGenerating, screen_->GenerateState);
    EXPECT_FALSE(screen_->GenerateButton->isHidden());
    RunPosted();
    RunPosted();
    EXPECT_EQ(0.5, screen_->Progress);
    EXPECT_EQ(ReadingCatalogViewController::kGenerated, screen_->GenerateState);
    EXPECT_EQ(2, Rows());
    EXPECT_FALSE(screen_->ClearButton->isHidden());
}

// Entries and reports not of the form the engines build: a row that is no
// dictionary shows an empty title and moves nothing, a "hasChild" without
// children opens an empty sub-screen, and a progress that is no number is
// not taken.
TEST_F(CatalogScreenTest, EntriesAndReportsOfAnotherFormAreShownWithoutHarm) {
    auto entries = plat::Array::make();
    entries->push(plat::Value::fromUtf8("not an entry"));
    auto childless = plat::Dict::make();
    childless->set("title", u"Childless");
    childless->set("hasChild", true);
    childless->set("page", plat::Value::fromUtf8("twelve"));
    entries->push(childless);
    Show(1, entries);
    ASSERT_EQ(2, Rows());
    EXPECT_TRUE(Row(0)->textLabel()->text().empty());
    EXPECT_TRUE(Row(1)->detailTextLabel()->text().empty());
    screen_->tableDelegate()->tableViewDidSelectRowAtIndexPath(&Table(), {0, 0});
    EXPECT_TRUE(host_->entered.empty());
    // A row past the list, as a stale tap could name.
    screen_->tableDelegate()->tableViewDidSelectRowAtIndexPath(&Table(), {0, 7});
    screen_->tableDelegate()->tableViewAccessoryButtonTappedForRowWithIndexPath(&Table(), {0, 7});
    EXPECT_TRUE(host_->entered.empty());
    EXPECT_EQ(1u, navigation_->viewControllers().size());

    auto expand = std::dynamic_pointer_cast<plat::Button>(Row(1)->accessoryView());
    ASSERT_TRUE(expand);
    Tap(*expand);
    ASSERT_EQ(2u, navigation_->viewControllers().size());
    auto* inner = dynamic_cast<ReadingCatalogViewController*>(navigation_->topViewController());
    ASSERT_TRUE(inner);
    EXPECT_EQ(u"Childless", inner->title());
    EXPECT_EQ(1, inner->TableView->numberOfRowsInSection(0));

    Show(2, nullptr);
    Tap(*screen_->GenerateButton);
    auto info = plat::Dict::make();
    info->set(std::string(ReadingCatalogViewController::kProgressKey), plat::Value::fromUtf8("half"));
    plat::NotificationCenter::defaultCenter().post(std::string(ReadingCatalogViewController::kProgressNotification),
                                                   nullptr, info);
    plat::NotificationCenter::defaultCenter().post(std::string(ReadingCatalogViewController::kProgressNotification));
    RunPosted();
    EXPECT_EQ(0.0, screen_->Progress);
    EXPECT_EQ(ReadingCatalogViewController::kGenerating, screen_->GenerateState);
}

// The wide frames on a system of the wide major version, and the phone's.
TEST_F(CatalogScreenOnWideTablet, TheButtonsAndTheMessageTakeTheWideFrames) {
    EXPECT_TRUE(ReadingCatalogViewController::IsWideLayout());
    Show(2, nullptr);
    EXPECT_EQ(plat::Rect(204, 8, 73, 31), screen_->GenerateButton->frame());
    auto cell = Row<CatalogViewGeneratingCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(plat::Rect(10, 2, 238, 30), cell->MessageLabel->frame());
    EXPECT_EQ(plat::Rect(18, 28, 238, 20), cell->ProgressView->frame());
    Show(2, CatalogEntries(1));
    EXPECT_EQ(plat::Rect(204, 8, 73, 31), screen_->ClearButton->frame());
}

TEST_F(CatalogScreenOnPhone667, TheButtonsSitAtTheRightOfTheTitleBar) {
    EXPECT_FALSE(ReadingCatalogViewController::IsWideLayout());
    Show(2, nullptr);
    EXPECT_EQ(plat::Rect(375 - 63, 28, 53, 31), screen_->GenerateButton->frame());
    auto cell = Row<CatalogViewGeneratingCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(plat::Rect(20, 2, 335, 30), cell->MessageLabel->frame());
    EXPECT_EQ(plat::Rect(20, 28, 335, 20), cell->ProgressView->frame());
    EXPECT_EQ(plat::Rect(0, 46, 375, 667 - 112), screen_->TableView->frame());
}

// The list opens at the current chapter's row, searched on its own level
// only; a chapter of no entry opens it at the top, and no chapter text
// leaves it where it is.
TEST_F(CatalogScreenTest, TheListOpensAtTheCurrentChapter) {
    auto entries = CatalogEntries(10);
    entries->at(5).dict()->set("children", std::make_shared<plat::Array>(plat::Array{plat::Value(CatalogEntry("Inner", 30))}));
    entries->at(5).dict()->set("hasChild", true);
    struct Case {
        std::string chapter;
        int64_t row;  // -1: unchanged
    };
    const Case cases[] = {{"Chapter 3", 2}, {"Chapter 1", 0}, {"Nowhere", 0}, {"Inner", 0}, {"chapter 3", 0}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        host_->chapter = c.chapter;
        Show(3, entries);
        Table().setContentOffset({0, 50});
        screen_->ScrollToCurrentChapter();
        const double expected = c.row < 0 ? 50 : Table().rectForRowAtIndexPath({0, c.row}).minY();
        EXPECT_EQ(expected, Table().contentOffset().y);
    }
    // As the screen appears.
    host_->chapter = "Chapter 3";
    Show(3, entries);
    EXPECT_EQ(Table().rectForRowAtIndexPath({0, 2}).minY(), Table().contentOffset().y);
    EXPECT_GT(Table().contentOffset().y, 0);
}

}  // namespace
}  // namespace readingcatalog_test
