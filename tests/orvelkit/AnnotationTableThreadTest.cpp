// The annotation working table used from three threads at once, as in a
// reading application: main stores and changes annotations, a drawing
// thread reads a page's annotations, and the application itself runs its
// own statements on the same connection under the same lock. Every
// statement keeps to its one hold of the lock, and every stored object
// carries the identifier of its own row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AnnotationDatabase.h"
#include "annotations/CMKAnnotationObject.h"
#include "annotations/CMKDataBase.h"
#include "core/Text.h"
#include "testkit/Harness.h"

TEST(AnnotationTableThread, ReadsAndTheApplicationsOwnWritesBesideInsertsOnMain) {
    plat::test::Harness harness;
    orveltest::AnnotationDatabase database;
    database.addFile("Books/river.drux");
    auto table = database.handOver();
    table->setFileIDbyPath(plat::str::fromUtf8(harness.sandbox().documents() + "/Books/river.drux"));
    ASSERT_EQ(1, table->nFileID());
    ASSERT_TRUE(table->insertAnnotationsInfo());
    // Commits without a sync each: the threads meet more often.
    database.exec("PRAGMA synchronous = NORMAL");

    constexpr int kNotes = 500;
    std::atomic<bool> stop{false};
    std::atomic<int> failedReads{0}, reads{0}, appWrites{0};
    // The drawing thread: a paragraph range's annotations again and again,
    // and now and then all of them.
    std::thread drawing([&] {
        for (int round = 0; !stop.load(); ++round) {
            table->getAnnotationsfromRange(0, 0, 5, 0);
            std::shared_ptr<CMKAnnotationObjects> all;
            if (round % 50 == 0 && !table->readAllAnnotations(all)) failedReads.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    // The application: rows of its own catalogue on the same connection,
    // each insert under the lock it handed over.
    std::thread application([&] {
        while (!stop.load()) {
            database.exec("INSERT INTO FileInfo (FilePath) VALUES ('Books/other.drux')");
            appWrites.fetch_add(1);
        }
    });

    std::vector<std::shared_ptr<CMKAnnNoteObject>> notes;
    for (int i = 0; i < kNotes; ++i) {
        auto note = std::make_shared<CMKAnnNoteObject>();
        note->setNParaIndex(static_cast<uint64_t>(i));
        note->setStrContent(plat::str::fromUtf8("note " + std::to_string(i)));
        EXPECT_TRUE(table->insertAnnObject(note));
        if (i % 3 == 0) {
            note->setStrContent(note->strContent() + u" changed");
            EXPECT_TRUE(table->updateAnnObject(note));
        }
        notes.push_back(note);
    }
    // Both other threads had their turns while main stored.
    while (reads.load() < 10 || appWrites.load() < 10) std::this_thread::yield();
    stop.store(true);
    drawing.join();
    application.join();
    EXPECT_EQ(0, failedReads.load());

    // Each note names its own row, whatever the application inserted in
    // between.
    std::vector<std::string> expected;
    for (const auto& note : notes)
        expected.push_back(std::to_string(note->nID()) + "|" + std::to_string(note->nParaIndex()));
    EXPECT_EQ(expected, database.sqliteProgram("SELECT AnnID, ParaIndex FROM FileAnnotationsInfo ORDER BY AnnID;"));
    auto all = table->getAllAnnotations();
    EXPECT_EQ(kNotes, all ? all->getAnnotationCount() : 0);
}
