// The reading SDK's connection beside the catalogue's worker: it reads and
// writes while the worker writes, and never meets SQLITE_BUSY.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AppTestSupport.h"
#include "shared/CatalogueDatabase.h"
#include "testkit/Harness.h"

TEST(CatalogueConcurrent, TheNativeHandleWorksWhileTheWorkerWrites) {
    plat::test::Harness h;
    auto db = app::CatalogueDatabase::Instance();
    sqlite3* native = db->NativeHandle();
    {
        plat::LockGuard hold(db->NativeLock());
        // A table of the SDK's own, as its annotations have.
        ASSERT_EQ(sqlite3_exec(native, "CREATE TABLE Notes (FileID INTEGER, Text TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    constexpr int kBooks = 150;
    std::atomic<bool> writing{true};
    // The books whose saves have ended: a lookup of one of them must find it.
    std::atomic<int> saved{0};
    std::atomic<int> busy{0}, failures{0}, found{0}, missed{0}, rounds{0};
    std::thread sdk([&] {
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        {
            plat::LockGuard hold(db->NativeLock());
            sqlite3_prepare_v2(native, "SELECT FileID FROM FileInfo WHERE FilePath=?", -1, &select, nullptr);
            sqlite3_prepare_v2(native, "INSERT INTO Notes VALUES (?, 'note')", -1, &insert, nullptr);
        }
        // Rounds go on while the worker writes and for 20 more after its last
        // save, which find every book they look up whatever pace the two
        // threads kept before: the rounds can run ahead of the saves and then
        // wait in SQLite's busy handler for the worker's write lock until
        // its last save has ended.
        int afterWrites = 0;
        while (writing.load() || afterWrites++ < 20) {
            {
                plat::LockGuard hold(db->NativeLock());
                int book = rounds.load() % kBooks;
                bool stored = book < saved.load();
                std::string path = "Books/" + std::to_string(book) + ".epub";
                sqlite3_bind_text(select, 1, path.c_str(), -1, SQLITE_TRANSIENT);
                int rc = sqlite3_step(select);
                if (rc == SQLITE_ROW) {
                    ++found;
                    rc = sqlite3_step(select);
                } else if (rc == SQLITE_DONE && stored) {
                    ++missed;
                }
                if (rc == SQLITE_BUSY) ++busy;
                else if (rc != SQLITE_DONE) ++failures;
                sqlite3_reset(select);
                // Now and then a note of its own, as a reader adds annotations.
                if (rounds.load() % 10 == 0) {
                    sqlite3_bind_int(insert, 1, rounds.load());
                    rc = sqlite3_step(insert);
                    if (rc == SQLITE_BUSY) ++busy;
                    else if (rc != SQLITE_DONE) ++failures;
                    sqlite3_reset(insert);
                }
                ++rounds;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        plat::LockGuard hold(db->NativeLock());
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
    });
    for (int i = 0; i < kBooks; ++i) {
        app::FileInfo f;
        f.BookName = std::to_string(i);
        f.FilePath = "Books/" + std::to_string(i) + ".epub";
        try {
            EXPECT_EQ(apptest::AwaitTask(h, db->SaveFileAsync(f)), 1);
            saved = i + 1;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "save " << i << ": " << e.what();
        }
    }
    writing = false;
    sdk.join();
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GE(found.load(), 20);
    EXPECT_EQ(missed.load(), 0);
    EXPECT_EQ(apptest::AwaitTask(h, db->GetAllFilesAsync()).size(), static_cast<size_t>(kBooks));
}
