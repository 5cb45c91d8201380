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
    std::atomic<int> busy{0}, failures{0}, found{0}, rounds{0};
    std::thread sdk([&] {
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        {
            plat::LockGuard hold(db->NativeLock());
            sqlite3_prepare_v2(native, "SELECT FileID FROM FileInfo WHERE FilePath=?", -1, &select, nullptr);
            sqlite3_prepare_v2(native, "INSERT INTO Notes VALUES (?, 'note')", -1, &insert, nullptr);
        }
        while (writing.load() || rounds.load() < 20) {
            {
                plat::LockGuard hold(db->NativeLock());
                std::string path = "Books/" + std::to_string(rounds.load() % kBooks) + ".epub";
                sqlite3_bind_text(select, 1, path.c_str(), -1, SQLITE_TRANSIENT);
                int rc = sqlite3_step(select);
                if (rc == SQLITE_ROW) {
                    ++found;
                    rc = sqlite3_step(select);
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
        } catch (const std::exception& e) {
            ADD_FAILURE() << "save " << i << ": " << e.what();
        }
    }
    writing = false;
    sdk.join();
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(apptest::AwaitTask(h, db->GetAllFilesAsync()).size(), static_cast<size_t>(kBooks));
}
