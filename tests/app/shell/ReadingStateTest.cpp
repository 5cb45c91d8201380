// The reading screen's reading state, headless, in the application as it
// launches: the restore goes to the library's position and asks the reader
// before it goes to the reading record's instead (a table of records and
// stored positions, on a tablet and a phone), offers the record's bookmarks
// when they differ from the book's own, and closing saves the position in
// the library's numbers and the record, tells the library page the
// progress, stores the file record, and only then lets the scene go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "director/CMKDirector.h"
#include "ReadingScreenHarness.h"
#include "scene/CMKScene.h"
#include "app/shared/AppTestSupport.h"
#include "core/Device.h"
#include "core/Files.h"
#include "orvelkit/DRUXReflowBook.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shared/MainApplication.h"
#include "shared/ReadingMessages.h"
#include "shared/ReadingRecords.h"
#include "shared/ReadingView.h"
#include "shared/RecordStore.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingViewController.h"
#include "shell/ReadingViewRenderer.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "tk/Alert.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"
#include "core/Text.h"
#include "ui/Controls.h"

namespace readingstate_test {

using app::BookmarkRecord;
using app::PositionRecord;
using app::ReadingRecord;
using app::ReadingRecordService;
using app::StoredPosition;
using app::shell::ReadingViewController;
using plat::tk::MessageCentre;

// The books, written once for the suite: a three-page PDF, a DRUX book of
// one page and a DRUX book of three pages with a logical structure.
struct StateBooks {
    plat::fs::TempFolder folder{"lectra-reading-state-"};
    std::string pdf, drux, reflow;
    bool made = false;
};

const StateBooks& Books() {
    static StateBooks books;
    if (books.made) return books;
    books.made = true;
    const std::string at = books.folder.path();
    books.pdf = at + "/state-pdf.pdf";
    books.drux = at + "/state-drux.drux";
    books.reflow = at + "/state-reflow.drux";
    EXPECT_TRUE(readingscreen_support::WriteSamplePdfBook(books.pdf));
    EXPECT_TRUE(readingscreen_support::WriteSampleDruxBook(books.drux));
    const std::wstring wide(books.reflow.begin(), books.reflow.end());
    EXPECT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), wide));
    return books;
}

// The progress and strategy the reading screen reports.
struct StateMessages {
    using S = app::ReadingScreenSender;
    StateMessages() {
        MessageCentre::Subscribe<S, double>(this, app::ReadingProgressMessage,
                                            [this](S&, const double& p) { progress.push_back(p); });
        MessageCentre::Subscribe<S, int32_t>(this, app::StrategyMessage,
                                             [this](S&, const int32_t& s) { strategies.push_back(s); });
    }
    ~StateMessages() {
        MessageCentre::Unsubscribe<S, double>(this, app::ReadingProgressMessage);
        MessageCentre::Unsubscribe<S, int32_t>(this, app::StrategyMessage);
    }
    std::vector<double> progress;
    std::vector<int32_t> strategies;
};

class ReadingStateTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit ReadingStateTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        Books();
        LaunchedApplicationTest::SetUp();
        if (HasFatalFailure()) return;
        library_ = app::LibraryService::Instance();
        for (const std::string& path : {Books().pdf, Books().drux, Books().reflow})
            apptest::AwaitTask(harness_, library_->AddFileAsync(app::LibraryService::FileNameWithoutExtension(path),
                                                                app::kStorageDocuments));
    }

    void TearDown() override {
        while (plat::tk::Alert::front()) harness_.answerAlert(false);
        LaunchedApplicationTest::TearDown();
    }

    // The restore has ended: the busy indicator stopped after the open.
    bool Restored() const {
        auto screen = Screen();
        return screen && screen->scene() && screen->busyIndicator() && !screen->busyIndicator()->isAnimating();
    }
    static bool AlertShown() { return plat::tk::Alert::front() != nullptr; }

    // Opens `path` from the launch page, until the restore asks or ends.
    void Open(const std::string& path) {
        auto open = application_->Launch()->OpenInHomePageAsync(path, "");
        ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
        ASSERT_EQ(0, open.result());
        home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
        ASSERT_TRUE(home_);
        ASSERT_TRUE(AdvanceUntil([&] { return AlertShown() || Restored(); })) << path;
    }
    // Answers the alert in front; then waits for the restore's end.
    void Answer(bool accept) {
        ASSERT_TRUE(harness_.answerAlert(accept));
        ASSERT_TRUE(AdvanceUntil([&] { return AlertShown() || Restored(); }));
    }

    std::shared_ptr<plat::Dict> Current() const {
        auto position = plat::Dict::make();
        Screen()->scene()->getCurrentPosition(position);
        return position;
    }

    void SeedRecord(const std::string& path, PositionRecord position, std::vector<BookmarkRecord> bookmarks = {}) {
        ReadingRecordService records;
        ASSERT_TRUE(apptest::AwaitTask(
            harness_, records.SaveRecord(ReadingRecord(ReadingRecordService::RecordKey(path), std::move(position),
                                                       std::move(bookmarks)))));
    }
    void SeedPosition(const std::string& path, const StoredPosition& p) {
        ASSERT_EQ(1, apptest::AwaitTask(harness_, library_->SaveReadingPosition(
                                                      path, p.Strategy == 1, p.Element, p.Paragraph, p.Page,
                                                      plat::Date::now(), p.Value, 0, p.Percent)));
    }

    std::optional<StoredPosition> AwaitStored(const std::string& path) {
        return apptest::AwaitTask(harness_, library_->GetReadingPosition(path));
    }

    std::shared_ptr<app::LibraryService> library_;

    void RestoresAsTheTableSays();
};

class ReadingStateOnPhone : public ReadingStateTest {
protected:
    ReadingStateOnPhone() : ReadingStateTest(plat::DeviceProfile::phone667()) {}
};

enum class Asked { No, Accept, Decline };

// The restore's decisions: whether the reader is asked, where the book then
// is, and the progress the home page hears.
void ReadingStateTest::RestoresAsTheTableSays() {
    const StateBooks& books = Books();
    // 3 × 0.07 / 5 in single precision; in double precision (rounded after)
    // it is 0.041999999f.
    const float scaled = 3.0f * 0.07f / 5.0f;
    ASSERT_NE(scaled, static_cast<float>(3.0 * static_cast<double>(0.07f) / 5.0));
    const struct {
        const char* name;
        std::string book;
        PositionRecord record;
        std::optional<StoredPosition> stored;
        Asked asked;
        int64_t page;                   // the page the book is at afterwards
        std::optional<double> progress;  // the progress reported by the restore
        int32_t strategy;
    } cases[] = {
        {"no stored position, a PDF", books.pdf, {"3", "0.9", "0", "0"}, std::nullopt, Asked::No, 1, std::nullopt, 0},
        {"same page in fixed layout", books.pdf, {"2", "0.5", "0", "0"}, StoredPosition{0, 0, 0, 2, 3, 0.5f},
         Asked::No, 2, 0.5, 0},
        {"another page, declined: the library's", books.pdf, {"3", "0.9", "0", "0"},
         StoredPosition{0, 0, 0, 2, 3, 0.5f}, Asked::Decline, 2, 0.5, 0},
        {"another page, accepted: the record's", books.pdf, {"3", "0.9", "0", "0"},
         StoredPosition{0, 0, 0, 2, 3, 0.5f}, Asked::Accept, 3, static_cast<double>(0.9f), 0},
        {"accepted with percent 0: scaled in single precision", books.pdf, {"3", "0", "0", "0"},
         StoredPosition{0, 0, 0, 5, 3, 0.07f}, Asked::Accept, 3, static_cast<double>(scaled), 0},
        {"accepted with percent 0 over a stored page 0: the record's", books.pdf, {"2", "0", "0", "0"},
         StoredPosition{0, 0, 0, 0, 3, 0.5f}, Asked::Accept, 2, 0.0, 0},
        {"no record", books.pdf, {"", "", "", ""}, StoredPosition{0, 0, 0, 3, 3, 0.9f}, Asked::No, 1, std::nullopt, 0},
        {"no stored position, DRUX off page 1", books.reflow, {"2", "0.4", "0", "0"}, std::nullopt, Asked::Accept, 2,
         static_cast<double>(0.4f), 0},
        {"another paragraph in reflow", books.reflow, {"1", "0.2", "5", "0"}, StoredPosition{1, 0, 3, 1, 0, 0.1f},
         Asked::Decline, 1, static_cast<double>(0.1f), 1},
        {"a paragraph 0 in reflow does not count", books.reflow, {"1", "0.2", "0", "0"},
         StoredPosition{1, 0, 3, 1, 0, 0.1f}, Asked::No, 1, static_cast<double>(0.1f), 1},
        {"another paragraph in fixed layout does not count", books.reflow, {"1", "0.2", "5", "2"},
         StoredPosition{0, 2, 3, 1, 3, 0.1f}, Asked::No, 1, static_cast<double>(0.1f), 0},
        {"no stored position, DRUX on page 1", books.drux, {"1", "0.5", "0", "0"}, std::nullopt, Asked::No, 1,
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRecord(c.book, c.record);
        if (c.stored) SeedPosition(c.book, *c.stored);
        StateMessages seen;
        Open(c.book);
        if (c.asked == Asked::No) {
            EXPECT_FALSE(AlertShown());
        } else {
            auto alert = plat::tk::Alert::front();
            ASSERT_TRUE(alert);
            EXPECT_NE(plat::str::toUtf8(alert->message()).find("page " + c.record.Page), std::string::npos);
            Answer(c.asked == Asked::Accept);
            EXPECT_FALSE(AlertShown());
        }
        ASSERT_TRUE(Restored());
        EXPECT_EQ(c.page, Current()->get("page").toInt());
        // The restore reports the position it went to; then the open tells
        // the bars where the book stands.
        ASSERT_EQ(c.progress ? 2u : 1u, seen.progress.size());
        if (c.progress) {
            EXPECT_EQ(*c.progress, seen.progress[0]);
        }
        if (Current()->has("percent")) {
            EXPECT_FLOAT_EQ(static_cast<float>(Current()->get("percent").toDouble()), seen.progress.back());
        }
        EXPECT_EQ(std::vector<int32_t>{c.strategy}, seen.strategies);
        // The next row starts from its own record, and from its own numbers
        // when it has some: the close saved this row's (so a book's rows
        // without numbers come first).
        while (AlertShown()) harness_.answerAlert(false);
        CloseHome();
        plat::fs::removeTree(ReadingRecordService::RecordsFolder());
    }
}

TEST_F(ReadingStateTest, TheRestoreAsksBeforeItGoesToTheRecordsPosition) { RestoresAsTheTableSays(); }

TEST_F(ReadingStateOnPhone, TheRestoreAsksBeforeItGoesToTheRecordsPosition) { RestoresAsTheTableSays(); }

// A damaged record's numbers, accepted by the reader, never take the book
// off its pages nor tell the home page a progress outside 0 to 1.
TEST_F(ReadingStateTest, ARecordsOutlandishNumbersKeepTheBookOnItsPages) {
    const StateBooks& books = Books();
    const StoredPosition stored{0, 0, 0, 2, 3, 0.5f};
    const struct {
        const char* name;
        std::string book;
        PositionRecord record;
        std::optional<StoredPosition> stored;
    } cases[] = {
        {"a page past the end, an infinite percent", books.pdf, {"2147483647", "inf", "0", "0"}, stored},
        {"a percent that is not a number", books.pdf, {"3", "nan", "0", "0"}, stored},
        {"a percent past the end", books.pdf, {"3", "1e300", "0", "0"}, stored},
        {"the lowest page, no number, DRUX", books.reflow, {"-2147483648", "nan", "-7", "-9"}, std::nullopt},
        {"a percent past the end, DRUX", books.reflow, {"2", "1e300", "0", "0"}, std::nullopt},
        {"an infinite percent, DRUX", books.reflow, {"3", "-inf", "0", "0"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRecord(c.book, c.record);
        if (c.stored) SeedPosition(c.book, *c.stored);
        StateMessages seen;
        Open(c.book);
        while (AlertShown()) Answer(true);
        ASSERT_TRUE(Restored());
        const int64_t page = Current()->get("page").toInt();
        EXPECT_GE(page, 1);
        EXPECT_LE(page, 3);
        for (double progress : seen.progress) {
            EXPECT_TRUE(progress >= 0 && progress <= 1) << progress;
        }
        CloseHome();
        auto saved = AwaitStored(c.book);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->Percent >= 0 && saved->Percent <= 1) << saved->Percent;
        EXPECT_GE(saved->Page, 1);
        plat::fs::removeTree(ReadingRecordService::RecordsFolder());
    }
}

// The record's bookmarks against the book's own: equal, nothing is asked; a
// declined offer leaves the book's; an accepted one writes the record's.
TEST_F(ReadingStateTest, TheRecordsBookmarksAreOfferedWhenTheyDiffer) {
    const std::string book = Books().pdf;
    Open(book);
    ASSERT_FALSE(AlertShown());
    ASSERT_TRUE(Screen()->scene()->addBookMark());
    CloseHome();
    auto kept = apptest::AwaitTask(harness_, ReadingRecordService().GetRecord(book));
    ASSERT_TRUE(kept);
    ASSERT_EQ(1u, kept->BookmarkCount());
    EXPECT_EQ("1", kept->Bookmarks()[0].Page);
    EXPECT_FALSE(kept->Bookmarks()[0].Time.empty());

    // The same bookmarks in the record and the book: no question.
    Open(book);
    EXPECT_FALSE(AlertShown());
    ASSERT_TRUE(Restored());
    ASSERT_EQ(1u, Screen()->scene()->getBookMarks()->size());
    CloseHome();

    const BookmarkRecord other{"The quay", "3", "0", "0", "2026-12-19 20:01:02"};
    SeedRecord(book, kept->Position(), {kept->Bookmarks()[0], other});
    Open(book);
    ASSERT_TRUE(AlertShown());
    Answer(false);
    ASSERT_TRUE(Restored());
    auto own = Screen()->scene()->getBookMarks();
    ASSERT_EQ(1u, own->size());
    EXPECT_EQ(1, own->at(0).dict()->get("pageNo").toInt());
    CloseHome();

    // A bookmark without a time is written without a date, and kept again
    // without a time.
    const BookmarkRecord undated{"", "2", "0", "0", ""};
    SeedRecord(book, kept->Position(), {other, undated});
    Open(book);
    ASSERT_TRUE(AlertShown());
    Answer(true);
    ASSERT_TRUE(Restored());
    auto written = Screen()->scene()->getBookMarks();
    ASSERT_EQ(2u, written->size());
    auto entry = written->at(0).dict();
    EXPECT_EQ(3, entry->get("pageNo").toInt());
    EXPECT_EQ("The quay", plat::str::toUtf8(entry->get("title").toStr()));
    EXPECT_EQ("2026-12-19 20:01:02", plat::DateFormat("yyyy-MM-dd HH:mm:ss").format(entry->get("date").toDate()));
    EXPECT_FALSE(written->at(1).dict()->has("date"));
    // The scene now knows the page as bookmarked.
    auto there = plat::Dict::make();
    there->set("page", int64_t{3});
    Screen()->scene()->gotoPosition(there);
    EXPECT_TRUE(Current()->get("hasBookMark").toBool());
    CloseHome();
    auto saved = apptest::AwaitTask(harness_, ReadingRecordService().GetRecord(book));
    ASSERT_TRUE(saved);
    EXPECT_EQ((std::vector<BookmarkRecord>{other, undated}), saved->Bookmarks());
}

// Closing saves the position in the library's numbers and the record, tells
// the library page the progress and stores the file record; the scene goes
// only after the saves, and a screen whose book never opened saves nothing.
TEST_F(ReadingStateTest, ClosingSavesTheNumbersAndTheRecordThenLetsTheSceneGo) {
    const std::string book = Books().pdf;
    apptest::ReplyRecorder replies;
    Open(book);
    ASSERT_TRUE(Restored());
    auto screen = Screen();
    auto go = plat::Dict::make();
    go->set("page", int64_t{2});
    screen->scene()->gotoPosition(go);
    ASSERT_TRUE(screen->scene()->addBookMark());
    const auto at = Current();
    ASSERT_EQ(2, at->get("page").toInt());
    const double percent = at->get("percent").toDouble();
    const size_t subscribedBefore = MessageCentre::subscriptionCount();

    // The saves are awaited before the scene goes: while they run the scene
    // is still open.
    auto close = screen->CloseBook();
    EXPECT_TRUE(screen->scene());
    ASSERT_TRUE(AdvanceUntil([&] { return close.isReady(); }));
    close.result();
    EXPECT_FALSE(screen->scene());
    EXPECT_FALSE(screen->sceneDelegate());
    auto director = CMKDirector::existingDirector();
    EXPECT_FALSE(director && director->getActiveScene());
    EXPECT_EQ(subscribedBefore - 6, MessageCentre::subscriptionCount());

    auto numbers = apptest::AwaitTask(harness_, library_->GetNumbersAsync("state-pdf"));
    ASSERT_TRUE(numbers);
    EXPECT_EQ(0, numbers->Number1);
    EXPECT_EQ(2, numbers->Number4);
    EXPECT_EQ(static_cast<float>(percent), numbers->Decimal3);
    EXPECT_EQ(3.0f, numbers->Decimal1) << "the page count";
    auto record = apptest::AwaitTask(harness_, ReadingRecordService().GetRecord(book));
    ASSERT_TRUE(record);
    EXPECT_EQ("2", record->Position().Page);
    EXPECT_DOUBLE_EQ(percent, std::stod(record->Position().Percent));
    ASSERT_EQ(1u, record->BookmarkCount());
    EXPECT_EQ("2", record->Bookmarks()[0].Page);

    bool noticed = false;
    for (const app::ScriptCall& call : replies.calls())
        if (call == app::ProgressNotice("state-pdf", static_cast<float>(percent))) noticed = true;
    EXPECT_TRUE(noticed);
    auto row = apptest::AwaitTask(harness_, app::RecordStore().FindFileRecordAsync(book));
    ASSERT_TRUE(row);
    EXPECT_EQ("False", row->IsReflow.value_or(""));
    EXPECT_FALSE(row->ClosedAt.value_or("").empty());

    // A second close, and a book that never opened: nothing more is saved.
    const size_t replied = replies.calls().size();
    auto again = screen->CloseBook();
    ASSERT_TRUE(AdvanceUntil([&] { return again.isReady(); }));
    again.result();
    EXPECT_EQ(replied, replies.calls().size());
    CloseHome();

    const std::string damaged = plat::Sandbox::current().documents() + "/state-damaged.pdf";
    ASSERT_TRUE(plat::fs::writeAtomic(damaged, "%PDF-1.4 nothing else"));
    auto open = application_->Launch()->OpenInHomePageAsync(damaged, "");
    ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
    EXPECT_NE(0, open.result());
    home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
    CloseHome();
    EXPECT_FALSE(apptest::AwaitTask(harness_, ReadingRecordService().GetRecord(damaged)));
    EXPECT_EQ(replied, replies.calls().size());
}

// Closed while the restore still asks: the question goes with the screen,
// and the book's place where it opened does not replace what is kept.
TEST_F(ReadingStateTest, AClosingWhileTheRestoreAsksKeepsTheStoredPositions) {
    const std::string book = Books().pdf;
    SeedRecord(book, {"3", "0.9", "0", "0"});
    SeedPosition(book, StoredPosition{0, 0, 0, 2, 3, 0.5f});
    apptest::ReplyRecorder replies;
    Open(book);
    ASSERT_TRUE(AlertShown());
    auto screen = Screen();
    CloseHome();
    EXPECT_FALSE(AlertShown());
    EXPECT_FALSE(screen->scene());
    EXPECT_FALSE(screen->busyIndicator()->isAnimating());
    EXPECT_EQ(AwaitStored(book), (StoredPosition{0, 0, 0, 2, 3, 0.5f}));
    auto record = apptest::AwaitTask(harness_, ReadingRecordService().GetRecord(book));
    ASSERT_TRUE(record);
    EXPECT_EQ("3", record->Position().Page);
    EXPECT_TRUE(replies.calls().empty()) << "no progress of a book that was not read";
}

// A screen closed before the delayed open of its book goes whole: no scene
// opened later, no question, no subscription, the kept position as it was.
TEST_F(ReadingStateTest, AScreenClosedBeforeItsBookOpensLeavesNothingBehind) {
    const std::string book = Books().pdf;
    const StoredPosition kept{0, 0, 0, 2, 3, 0.5f};
    SeedRecord(book, {"3", "0.9", "0", "0"});
    SeedPosition(book, kept);
    const size_t subscribed = MessageCentre::subscriptionCount();
    auto open = application_->Launch()->OpenInHomePageAsync(book, "");
    ASSERT_TRUE(AdvanceUntil([&] { return open.isReady(); }));
    ASSERT_EQ(0, open.result());
    home_ = std::dynamic_pointer_cast<app::HomePage>(application_->navigation()->NavigationStack().back());
    ASSERT_TRUE(home_);
    std::weak_ptr<ReadingViewController> screen = Screen();
    ASSERT_FALSE(screen.expired());
    ASSERT_FALSE(screen.lock()->scene());
    CloseHome();
    harness_.advance(plat::Seconds(2));
    EXPECT_TRUE(screen.expired()) << "the screen is let go";
    EXPECT_FALSE(AlertShown());
    EXPECT_FALSE(ActiveScene());
    EXPECT_EQ(subscribed, MessageCentre::subscriptionCount());
    EXPECT_EQ(AwaitStored(book), kept);
}

}  // namespace readingstate_test
