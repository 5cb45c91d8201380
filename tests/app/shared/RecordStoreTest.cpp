// The record store on the test's own catalogue: start-up makes its table,
// a record is replaced by path, and a password goes only to the credential
// store under the book's FileID, never into the database file.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "core/Files.h"
#include "core/Secret.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryService.h"
#include "shared/RecordStore.h"
#include "testkit/Harness.h"

using app::CatalogueDatabase;
using app::FileRecord;
using app::RecordStore;
using apptest::AwaitTask;

namespace {

FileRecord MakeRecord(const std::string& path, std::string_view password) {
    FileRecord record;
    record.Path = path;
    record.Password = plat::Secret(password);
    record.IsReflow = FileRecord::FlagText(true);
    record.OpenedAt = "2026-12-19 20:01:02";
    record.ClosedAt = "2026-12-19 20:31:04";
    record.IsProtected = password.empty() ? 0 : 1;
    return record;
}

// The bytes of the catalogue's files (database and its write-ahead log).
std::string CatalogueBytes() {
    std::string path = CatalogueDatabase::DatabasePath();
    return plat::fs::readFile(path).value_or("") + plat::fs::readFile(path + "-wal").value_or("");
}

}  // namespace

TEST(RecordStore, StartUpMakesTheTableAndARecordIsReplacedByPath) {
    plat::test::Harness h;
    RecordStore store;
    std::string path = plat::Sandbox::current().documents() + "/novel.pdf";
    EXPECT_FALSE(apptest::FailureOf(h, store.SaveFileRecordAsync(MakeRecord(path, ""))).empty());
    AwaitTask(h, store.StartAsync());
    AwaitTask(h, store.StartAsync());
    EXPECT_EQ(AwaitTask(h, store.SaveFileRecordAsync(MakeRecord(path, ""))), 1);
    FileRecord later = MakeRecord(path, "");
    later.IsReflow = FileRecord::FlagText(false);
    later.ClosedAt = "2026-12-19 21:00:00";
    AwaitTask(h, store.SaveFileRecordAsync(std::move(later)));
    EXPECT_EQ(AwaitTask(h, store.FindFileRecordAsync(path)),
              (app::FileRecordRow{path, "False", "2026-12-19 20:01:02", "2026-12-19 21:00:00", 0}));
    EXPECT_FALSE(AwaitTask(h, store.FindFileRecordAsync("/elsewhere.pdf")));
}

TEST(RecordStore, APasswordGoesOnlyToTheCredentialStoreUnderTheBooksFileID) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    auto library = app::LibraryService::Instance();
    std::string documents = plat::Sandbox::current().documents();
    AwaitTask(h, library->AddFileAsync("other", app::kStorageDocuments));
    AwaitTask(h, library->AddFileAsync("locked", app::kStorageDocuments));
    AwaitTask(h, library->SetFileLocationAsync("locked", documents + "/locked.pdf"));
    auto row = AwaitTask(h, CatalogueDatabase::Instance()->FindFileByTextAAsync("locked"));
    ASSERT_TRUE(row);

    RecordStore store;
    AwaitTask(h, store.StartAsync());
    AwaitTask(h, store.SaveFileRecordAsync(MakeRecord(documents + "/locked.pdf", "Sesame-7731")));
    // A book the catalogue does not know keeps no password anywhere.
    AwaitTask(h, store.SaveFileRecordAsync(MakeRecord(documents + "/unknown.pdf", "Unknown-4410")));

    auto kept = plat::CredentialStore::shared()->lookup(RecordStore::PasswordAccount(row->FileID));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->reveal(), "Sesame-7731");
    auto lookup = store.PasswordForAsync(documents + "/locked.pdf");
    const auto& again = AwaitTask(h, lookup);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->reveal(), "Sesame-7731");
    EXPECT_FALSE(AwaitTask(h, store.PasswordForAsync(documents + "/unknown.pdf")));
    EXPECT_EQ(AwaitTask(h, store.FindFileRecordAsync(documents + "/locked.pdf"))->IsProtected, 1);

    std::string bytes = CatalogueBytes();
    EXPECT_NE(bytes.find("locked.pdf"), std::string::npos);
    EXPECT_EQ(bytes.find("Sesame-7731"), std::string::npos);
    EXPECT_EQ(bytes.find("Unknown-4410"), std::string::npos);
}

TEST(RecordStore, TimesAreLocalSortableTexts) {
    std::string text = FileRecord::FormatTime(plat::Date::now());
    ASSERT_EQ(text.size(), 19u);
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[13], ':');
}
