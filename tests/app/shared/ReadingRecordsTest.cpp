// The reading records: a record comes back as it was saved, under the
// SHA-256 of the book's path below the sandbox; a damaged one is logged and
// read as none; a write goes beside the record and over it, so an
// interrupted one leaves the old record whole. Beside them the library's
// reading position in the book's numbers, and the library page's notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/BridgeCommandNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shared/MainApplication.h"
#include "shared/ReadingRecords.h"
#include "testkit/Harness.h"
#include "tk/Application.h"

namespace readingrecords_test {

using app::BookmarkRecord;
using app::PositionRecord;
using app::ReadingRecord;
using app::ReadingRecordService;
using apptest::AwaitTask;

std::vector<std::string>& LoggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

void KeepLogLine(std::string_view line) { LoggedLines().emplace_back(line); }

// Collects what the platform's log is told while it lives.
struct LogCapture {
    plat::LogHook before;
    LogCapture() : before(plat::SetLogHook(&KeepLogLine)) { LoggedLines().clear(); }
    ~LogCapture() { plat::SetLogHook(before); }
};

std::string NovelPath() { return plat::Sandbox::current().documents() + "/novel.pdf"; }

ReadingRecord SampleRecord(const std::string& path) {
    BookmarkRecord first{"Chapter One — «Harbour»", "3", "0", "0", "2026-12-19 20:01:02"};
    BookmarkRecord undated{"", "17", "12", "4", ""};
    return ReadingRecord(ReadingRecordService::RecordKey(path), PositionRecord{"17", "0.4375", "12", "4"},
                         {first, undated});
}

std::string RecordFile(const std::string& path) {
    return ReadingRecordService::RecordsFolder() + "/" + ReadingRecordService::RecordKey(path) + ".json";
}

TEST(ReadingRecords, ARecordComesBackAsSavedUnderTheDigestOfItsPathBelowTheSandbox) {
    plat::test::Harness h;
    ReadingRecordService service;
    const std::string path = NovelPath();
    EXPECT_FALSE(AwaitTask(h, service.GetRecord(path)));

    // The keys agree with Python's hashlib over the path below the root.
    EXPECT_EQ(AwaitTask(h, service.GetRecordKey(path)),
              "22ed50e3b2b226b236c544b3f0fd5ef9f2c9c2fd90bc10faf8d589b8826f7719");
    EXPECT_EQ(ReadingRecordService::RecordKey(plat::Sandbox::current().root() + "/Documents/./x/../novel.pdf"),
              "22ed50e3b2b226b236c544b3f0fd5ef9f2c9c2fd90bc10faf8d589b8826f7719");
    EXPECT_EQ(ReadingRecordService::RecordKey(plat::Sandbox::current().caches() + "/novel.pdf"),
              "c8d88190dbb73b0256d2a881dbf1a13bfb418360527abcbeced38048273f06fe");
    EXPECT_EQ(ReadingRecordService::RecordKey("/elsewhere/novel.pdf"),
              "feb15368e29d8d5a17a983741cb48272d01331f050ee5f7c833d99eaa72b5b86");

    const ReadingRecord saved = SampleRecord(path);
    EXPECT_TRUE(AwaitTask(h, service.SaveRecord(saved)));
    auto back = AwaitTask(h, service.GetRecord(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, saved);
    EXPECT_EQ(back->BookmarkCount(), 2u);
    EXPECT_EQ(back->Bookmarks()[1].Kind, BookmarkRecord::BookmarkKind);
    EXPECT_EQ(apptest::FilesUnder(ReadingRecordService::RecordsFolder()),
              std::vector<std::string>{ReadingRecordService::RecordKey(path) + ".json"});

    // A later save replaces the record; another book's stays apart.
    ReadingRecord later(saved.Key(), PositionRecord{"18", "0.5", "0", "0"}, {});
    EXPECT_TRUE(AwaitTask(h, service.SaveRecord(later)));
    EXPECT_EQ(AwaitTask(h, service.GetRecord(path)), later);
    EXPECT_FALSE(AwaitTask(h, service.GetRecord(plat::Sandbox::current().caches() + "/novel.pdf")));
}

TEST(ReadingRecords, ADamagedRecordIsLoggedAndReadAsNone) {
    plat::test::Harness h;
    ReadingRecordService service;
    const std::string path = NovelPath();
    const std::string key = ReadingRecordService::RecordKey(path);
    const std::string deep = std::string(20, '[') + std::string(20, ']');
    std::string manyBookmarks = "{\"Key\":\"" + key + "\",\"Bookmarks\":[";
    for (size_t i = 0; i <= ReadingRecord::kMostBookmarks; ++i) manyBookmarks += i ? ",{}" : "{}";
    manyBookmarks += "]}";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not JSON", "page 17"},
        {"cut short", SampleRecord(path).ToJson().substr(0, 60)},
        {"a list", "[1,2]"},
        {"position not an object", "{\"Key\":\"" + key + "\",\"Position\":\"17\"}"},
        {"page a number", "{\"Key\":\"" + key + "\",\"Position\":{\"Page\":17}}"},
        {"bookmarks not a list", "{\"Key\":\"" + key + "\",\"Bookmarks\":{}}"},
        {"bookmark not an object", "{\"Key\":\"" + key + "\",\"Bookmarks\":[\"3\"]}"},
        {"too deep", "{\"Key\":\"" + key + "\",\"x\":" + deep + "}"},
        {"too many bookmarks", manyBookmarks},
        {"a title too long", "{\"Key\":\"" + key + "\",\"Bookmarks\":[{\"Title\":\"" +
                                 std::string(ReadingRecord::kLongestText + 1, 'a') + "\"}]}"},
        {"another book's key", SampleRecord("/elsewhere/novel.pdf").ToJson()},
        {"no key", "{\"Position\":{\"Page\":\"3\",\"Percent\":\"0.1\"}}"},
    };
    plat::fs::createDirectories(ReadingRecordService::RecordsFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::fs::writeAtomic(RecordFile(path), c.bytes));
        LogCapture log;
        EXPECT_FALSE(AwaitTask(h, service.GetRecord(path)));
        ASSERT_EQ(LoggedLines().size(), 1u);
        EXPECT_NE(LoggedLines()[0].find(key), std::string::npos);
    }

    // Missing members are not damage: they read as empty.
    ASSERT_TRUE(plat::fs::writeAtomic(RecordFile(path), "{\"Key\":\"" + key + "\",\"Extra\":[1]}"));
    auto sparse = AwaitTask(h, service.GetRecord(path));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->Position(), PositionRecord{});
    EXPECT_EQ(sparse->BookmarkCount(), 0u);
}

TEST(ReadingRecords, AnInterruptedWriteLeavesTheOldRecordAndAKeyIsNeverAPath) {
    plat::test::Harness h;
    ReadingRecordService service;
    const std::string path = NovelPath();
    const ReadingRecord old = SampleRecord(path);
    ASSERT_TRUE(AwaitTask(h, service.SaveRecord(old)));

    // A write that stopped half way leaves its part beside the record,
    // under the name the atomic write gives its temporary file.
    const std::string part =
        ReadingRecordService::RecordsFolder() + "/." + ReadingRecordService::RecordKey(path) + ".json.Xq3T9z";
    ReadingRecord fresh(old.Key(), PositionRecord{"40", "0.9", "1", "2"}, {});
    ASSERT_TRUE(plat::fs::writeAtomic(part, fresh.ToJson().substr(0, 30)));
    EXPECT_EQ(AwaitTask(h, service.GetRecord(path)), old);
    // The next save still replaces the whole record and leaves no part of
    // its own.
    ASSERT_TRUE(AwaitTask(h, service.SaveRecord(fresh)));
    EXPECT_EQ(AwaitTask(h, service.GetRecord(path)), fresh);
    EXPECT_EQ(apptest::FilesUnder(ReadingRecordService::RecordsFolder()).size(), 2u);

    // A record whose key is not a key's form is refused before any path is
    // made of it.
    const char* const notKeys[] = {"../../Documents/novel", "",
                                   "22ED50E3B2B226B236C544B3F0FD5EF9F2C9C2FD90BC10FAF8D589B8826F7719"};
    for (const char* key : notKeys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(AwaitTask(h, service.SaveRecord(ReadingRecord(key, PositionRecord{"1", "0", "0", "0"}, {}))));
    }
    EXPECT_EQ(apptest::FilesUnder(plat::Sandbox::current().documents()), std::vector<std::string>{});
}

TEST(ReadingRecords, TheLibraryKeepsTheReadingPositionInTheBooksNumbers) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    auto library = app::LibraryService::Instance();
    AwaitTask(h, library->AddFileAsync("novel", app::kStorageDocuments));
    const std::string path = NovelPath();
    const plat::Date when = plat::Date::now();

    EXPECT_FALSE(AwaitTask(h, library->GetReadingPosition(path)));
    EXPECT_EQ(AwaitTask(h, library->SaveReadingPosition(path, true, 4, 12, 17, when, 250.0, 18.0, 0.4375f)), 1);
    auto numbers = AwaitTask(h, library->GetNumbersAsync("novel"));
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->Number1, 1);
    EXPECT_EQ(numbers->Number2, 4);
    EXPECT_EQ(numbers->Number3, 12);
    EXPECT_EQ(numbers->Number4, 17);
    EXPECT_EQ(numbers->Decimal1, 250.0f);
    EXPECT_EQ(numbers->Decimal2, 18.0f);
    EXPECT_EQ(numbers->Decimal3, 0.4375f);
    EXPECT_NEAR(numbers->Stamp.seconds, when.seconds, 1.0);
    EXPECT_EQ(AwaitTask(h, library->GetReadingPosition(path)), (app::StoredPosition{1, 4, 12, 17, 250.0f, 0.4375f}));

    EXPECT_EQ(AwaitTask(h, library->SaveReadingPosition(path, false, 0, 0, 3, when, 0, 0, 0.1f)), 1);
    EXPECT_EQ(AwaitTask(h, library->GetReadingPosition(path)), (app::StoredPosition{0, 0, 0, 3, 0.0f, 0.1f}));
    // A book the library does not know keeps nothing.
    EXPECT_EQ(AwaitTask(h, library->SaveReadingPosition("/elsewhere/other.pdf", false, 0, 0, 3, when, 0, 0, 0)), -1);
    EXPECT_FALSE(AwaitTask(h, library->GetReadingPosition("/elsewhere/other.pdf")));
}

TEST(ReadingRecords, TheLibraryPageHearsProgressNoticesAndRefreshesOnTheRefreshMessage) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    apptest::ReplyRecorder replies;
    EXPECT_EQ(app::ProgressNotice("novel", 0.3f).text(), "lectra.answer16(\"novel\",0.3)");
    // Without an application nothing is sent.
    EXPECT_FALSE(app::SendRefreshMessage());
    EXPECT_FALSE(app::SendProgressNotice(app::ProgressNotice("novel", 0.3f)));

    auto application = std::make_shared<app::MainApplication>("startup");
    plat::tk::ApplicationDelegate delegate;
    delegate.LoadApplication(application);
    AwaitTask(h, app::LibraryService::Instance()->AddFileAsync("novel", app::kStorageDocuments));
    replies.take();

    EXPECT_TRUE(app::SendProgressNotice(app::ProgressNotice("novel", 0.25f)));
    EXPECT_EQ(replies.take(), std::vector<app::ScriptCall>{app::ProgressNotice("novel", 0.25f)});
    EXPECT_TRUE(app::SendRefreshMessage());
    ASSERT_TRUE(h.runUntil([&] { return !replies.calls().empty(); }, plat::Seconds(10)));
    h.settle();
    const auto calls = replies.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, app::BridgeCommandNames::BuildCall8({}).function);
}

}  // namespace readingrecords_test
