// The catalogue database, checked through a second sqlite3 connection of the
// test's own and not through the catalogue alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "core/Files.h"
#include "shared/CatalogueDatabase.h"
#include "shared/StorageRoots.h"
#include "testkit/Harness.h"

using app::CatalogueDatabase;
using app::FileInfo;
using app::FileNumbers;
using app::SettingsRow;
using apptest::AwaitTask;

namespace {

// The test's own connection to the catalogue's file.
class RawCatalogue {
public:
    // Opens without the create flag, so a missing file is an error and not a new empty database.
    // The catalogue therefore has to have made its file before a RawCatalogue is built.
    explicit RawCatalogue(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("raw open failed");
        // The catalogue keeps its own connections on the same file, so a locked database is waited
        // for, up to five seconds, before a statement gives up.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawCatalogue() { sqlite3_close(m_db); }

    // Every row of `sql`, its columns as text ("NULL" for null).
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        std::vector<std::vector<std::string>> out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row.push_back(sqlite3_column_type(s, i) == SQLITE_NULL ? "NULL" : text);
            }
            out.push_back(row);
        }
        sqlite3_finalize(s);
        return out;
    }
    std::string single(const std::string& sql) const {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }

private:
    sqlite3* m_db = nullptr;
};

// Everything but the name keeps its default, in particular FileID 0, which no stored row has, so
// saving it inserts a row unless the name is already taken.
FileInfo NamedBook(const char* name) {
    FileInfo f;
    f.BookName = name;
    return f;
}

// Stands in for the open of the catalogue's second connection. It ignores the path it is given, so
// the first connection still opens the real file and only the second one fails.
int CatalogueOpenThatFails(const char*, sqlite3** handle) {
    // Fails the way a real open does: with a handle that carries the message.
    return sqlite3_open_v2("/nonexistent-lectra-folder/catalogue.sqlite", handle, SQLITE_OPEN_READWRITE, nullptr);
}

}  // namespace

TEST(Catalogue, TablesHaveTheirColumnsInOrderWithTheirTypes) {
    plat::test::Harness h;
    // The instance comes before the raw connection, because it creates the file that the raw one
    // merely opens.
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());
    EXPECT_EQ(plat::fs::parent(CatalogueDatabase::DatabasePath()), h.sandbox().library());

    struct Column {
        std::string name, type, primaryKey;
    };
    auto columns = [&](const char* table) {
        std::vector<std::string> out;
        for (const auto& row : raw.rows(std::string("PRAGMA table_info(\"") + table + "\")"))
            out.push_back(row[1] + " " + row[2] + (row[5] != "0" ? " PK" : ""));
        return out;
    };
    EXPECT_EQ(columns("FileInfo"),
              (std::vector<std::string>{"FileID INTEGER PK", "FilePath TEXT", "State INTEGER", "StorageKind INTEGER",
                                        "AddedTime TEXT", "InfoText1 TEXT", "InfoText2 TEXT", "InfoText3 TEXT",
                                        "InfoTime TEXT", "InfoNumber1 INTEGER", "InfoNumber2 INTEGER",
                                        "CoverPath TEXT", "BookName TEXT"}));
    EXPECT_EQ(columns("FileNumbers"),
              (std::vector<std::string>{"FileID INTEGER PK", "Number1 INTEGER", "Number2 INTEGER", "Number3 INTEGER",
                                        "Number4 INTEGER", "Decimal1 REAL", "Decimal2 REAL", "Stamp TEXT",
                                        "Decimal3 REAL"}));
    EXPECT_EQ(columns("SettingsRow"),
              (std::vector<std::string>{"RowID INTEGER PK", "Text1 TEXT", "Text2 TEXT", "Text3 TEXT"}));
    // table_info does not show AUTOINCREMENT, so the stored CREATE statement is searched. That
    // keyword is what keeps the key of a deleted row from being given out again.
    EXPECT_NE(raw.single("SELECT sql FROM sqlite_master WHERE name = 'FileInfo'").find("AUTOINCREMENT"),
              std::string::npos);
    // Write-ahead logging is recorded in the file itself, so this separate connection sees the
    // mode the catalogue chose.
    EXPECT_EQ(raw.single("PRAGMA journal_mode"), "wal");
}

// A damaged name index (its page's cells zeroed, as a torn write leaves it)
// is rebuilt when the catalogue opens: the books are found by name again,
// and saving a book under its name does not add a second row.
TEST(Catalogue, ADamagedIndexIsRebuiltWhenTheCatalogueOpens) {
    plat::test::Harness h;
    const std::string path = h.sandbox().library() + "/damaged.sqlite";
    const char* const names[] = {"Alpha", "Beta", "Gamma"};
    {
        // The block ends the catalogue's life before the file is touched; patching it under open
        // connections could be masked by cached pages or by the log.
        auto db = std::make_shared<CatalogueDatabase>(path);
        for (const char* name : names) ASSERT_EQ(AwaitTask(h, db->SaveFileAsync(NamedBook(name))), 1);
    }
    int page = 0, pageSize = 0;
    {
        // The last connection's close has folded the log into the file.
        RawCatalogue raw(path);
        // The root page locates the index's b-tree inside the file; with only three short names
        // that one page holds all of its entries.
        page = std::stoi(raw.single("SELECT rootpage FROM sqlite_master WHERE name = 'FileInfo_BookName'"));
        pageSize = std::stoi(raw.single("PRAGMA page_size"));
    }
    // Page 1 carries the file header and the schema, so zeroing it would ruin the whole database
    // and not just one index.
    ASSERT_GT(page, 1);
    {
        // Opening for both input and output keeps the existing contents; output alone would
        // truncate the file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so page 5 of 4096 bytes would start at 4 x 4096 = 16384. The extra 8
        // bytes step over the leaf page's header, which goes on announcing its cells while the
        // pointers to them turn to zero.
        file.seekp(static_cast<std::streamoff>(page - 1) * pageSize + 8);
        const std::string zeros(200, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        ASSERT_TRUE(file.good());
    }
    // Proves that the damage took effect; without it the rest would pass on an intact file. The
    // temporary connection closes at the end of the statement, before the catalogue opens again.
    ASSERT_NE("ok", RawCatalogue(path).single("PRAGMA quick_check"));

    auto db = std::make_shared<CatalogueDatabase>(path);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto row = AwaitTask(h, db->FindFileByTextAAsync(std::string(name)));
        ASSERT_TRUE(row);
        EXPECT_EQ(std::optional<std::string>(name), row->BookName);
    }
    // Zero rows changed means that the name was found and no insert happened. With the index still
    // broken, the name could look free and a second "Beta" would go in.
    EXPECT_EQ(AwaitTask(h, db->SaveFileAsync(NamedBook("Beta"))), 0);
    RawCatalogue raw(path);
    // The raw connection opens only now, after the repair, and confirms it without relying on the
    // catalogue's own answers.
    EXPECT_EQ("3", raw.single("SELECT count(*) FROM FileInfo"));
    EXPECT_EQ("ok", raw.single("PRAGMA quick_check"));
}

TEST(Catalogue, NewRowsTakeTheNextKeyAndStoreTheirDefaults) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());

    FileInfo fresh;
    // The initializer follows the table's column order, so a field added or moved in the struct
    // has to be matched here.
    EXPECT_EQ(fresh, (FileInfo{0, std::nullopt, 0, 0, plat::Date{}, std::nullopt, std::nullopt, std::nullopt,
                               plat::Date{}, 0, 0, std::nullopt, std::nullopt}));
    // Saving answers the number of rows changed, not the new key.
    EXPECT_EQ(AwaitTask(h, db->SaveFileAsync(NamedBook("A"))), 1);
    EXPECT_EQ(AwaitTask(h, db->SaveFileAsync(NamedBook("B"))), 1);
    EXPECT_EQ(raw.rows("SELECT * FROM FileInfo WHERE BookName = 'A'"),
              (std::vector<std::vector<std::string>>{{"1", "NULL", "0", "0", "1970-01-01T00:00:00.000Z", "NULL",
                                                      "NULL", "NULL", "1970-01-01T00:00:00.000Z", "0", "0", "NULL",
                                                      "A"}}));
    // Keys are never given out twice, even after the last row went.
    EXPECT_EQ(AwaitTask(h, db->DeleteRowAsync(*AwaitTask(h, db->FindFileByTextAAsync("B")))), 1);
    AwaitTask(h, db->SaveFileAsync(NamedBook("C")));
    // A took key 1 and B key 2; with B deleted, C must get 3 and not the freed 2.
    EXPECT_EQ(raw.single("SELECT FileID FROM FileInfo WHERE BookName = 'C'"), "3");
    // A key that is not stored does not decide: the row goes in under the next key.
    FileInfo keyed = NamedBook("D");
    keyed.FileID = 99;
    AwaitTask(h, db->SaveFileAsync(keyed));
    // The 99 in the struct was not stored, so the row counts on from C's 3.
    EXPECT_EQ(raw.single("SELECT FileID FROM FileInfo WHERE BookName = 'D'"), "4");
}

TEST(Catalogue, SaveUpdatesByKeyThenByNameAndNeverAddsASecondName) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());
    AwaitTask(h, db->SaveFileAsync(NamedBook("Book")));

    // A new row whose name is stored updates by key 0: nothing changes.
    FileInfo again = NamedBook("Book");
    again.State = 2;
    EXPECT_EQ(AwaitTask(h, db->SaveFileAsync(again)), 0);
    // The count and the untouched State show together that the second save neither inserted nor
    // updated: no row has key 0.
    EXPECT_EQ(raw.single("SELECT count(*) FROM FileInfo"), "1");
    EXPECT_EQ(raw.single("SELECT State FROM FileInfo"), "0");

    // A row read earlier is updated in place.
    FileInfo stored = *AwaitTask(h, db->FindFileByKeyAsync(1));
    stored.State = 2;
    stored.InfoText1 = "Title";
    // This row carries its real key 1 from the lookup, so the same name that changed nothing above
    // now updates one row.
    EXPECT_EQ(AwaitTask(h, db->SaveFileAsync(stored)), 1);
    EXPECT_EQ(raw.rows("SELECT FileID, State, InfoText1 FROM FileInfo"),
              (std::vector<std::vector<std::string>>{{"1", "2", "Title"}}));
    // Compares the whole struct, so a column that is written but not read back, or read into the
    // wrong field, is noticed.
    EXPECT_EQ(AwaitTask(h, db->FindFileByKeyAsync(1)), stored);
    EXPECT_EQ(AwaitTask(h, db->FindFileByKeyAsync(2)), std::nullopt);
}

TEST(Catalogue, TextLookupsCompareNameFileAndCoverAsBoundValues) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());
    // The quote and parenthesis would end a string literal inside an INSERT and start a second
    // statement. As a bound value it is only text, and has to come back character for character.
    const std::string hostile = "x'); DROP TABLE FileInfo; --\"";
    FileInfo a = NamedBook(hostile.c_str());
    a.FilePath = "Books/" + hostile + ".epub";
    a.CoverPath = "cover-a";
    FileInfo b = NamedBook("Other");
    b.FilePath = "Other.pdf";
    // The same text sits in one row's name and in the other row's cover, so a lookup that compared
    // the wrong column would answer the wrong key.
    b.CoverPath = hostile;
    AwaitTask(h, db->SaveFileAsync(a));
    AwaitTask(h, db->SaveFileAsync(b));

    EXPECT_EQ(AwaitTask(h, db->FindFileByTextAAsync(hostile))->FileID, 1);
    EXPECT_EQ(AwaitTask(h, db->FindFileByTextBAsync("Books/" + hostile + ".epub"))->FileID, 1);
    EXPECT_EQ(AwaitTask(h, db->FindFileByTextCAsync(hostile))->FileID, 2);
    // "x" is how the stored name begins; finding nothing shows that the whole text is compared and
    // not a prefix.
    EXPECT_EQ(AwaitTask(h, db->FindFileByTextAAsync("x")), std::nullopt);
    // A missing text finds no row and raises no error.
    EXPECT_EQ(AwaitTask(h, db->FindFileByTextAAsync(std::nullopt)), std::nullopt);
    EXPECT_EQ(raw.single("SELECT BookName FROM FileInfo WHERE FileID = 1"), hostile);
    // Both rows are still there, so the DROP inside the text never ran as a statement.
    EXPECT_EQ(raw.single("SELECT count(*) FROM FileInfo"), "2");
}

TEST(Catalogue, SettingsInsertThenOnlyTheirTextsChange) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());
    // Before the first save there is no settings row, and the answer is empty, not a row of
    // defaults.
    EXPECT_EQ(AwaitTask(h, db->GetSettingsAsync()), std::nullopt);
    EXPECT_EQ(AwaitTask(h, db->SaveSettingsAsync(SettingsRow{1, "me", "http://a", "http://b"})), 1);
    // The second save names key 7, yet the row keeps key 1: there is one settings row and only its
    // texts are replaced. A text that is not set is written as NULL and does not keep the old
    // address.
    EXPECT_EQ(AwaitTask(h, db->SaveSettingsAsync(SettingsRow{7, "you", std::nullopt, "http://c"})), 1);
    EXPECT_EQ(raw.rows("SELECT * FROM SettingsRow"),
              (std::vector<std::vector<std::string>>{{"1", "you", "NULL", "http://c"}}));
    EXPECT_EQ(AwaitTask(h, db->GetSettingsAsync()), (SettingsRow{1, "you", std::nullopt, "http://c"}));
}

TEST(Catalogue, NumbersAreKeptPerBookAndGoWithIt) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());
    AwaitTask(h, db->SaveFileAsync(NamedBook("Book")));
    FileInfo book = *AwaitTask(h, db->FindFileByTextAAsync("Book"));

    // Deleting numbers that were never saved is no error; it reports zero rows.
    EXPECT_EQ(AwaitTask(h, db->DeleteNumbersAsync(book)), 0);
    // Exact equality is possible further down: a float such as 0.1f survives the trip through
    // SQLite's eight-byte REAL unchanged, and the quarter second of the stamp is exactly 250
    // milliseconds.
    FileNumbers numbers{book.FileID, 1, 2, 3, 4, 0.5f, 0.1f, plat::Date{1767225600.25}, 12.75f};
    EXPECT_EQ(AwaitTask(h, db->SaveNumbersAsync(numbers)), 1);
    numbers.Number4 = 40;
    EXPECT_EQ(AwaitTask(h, db->SaveNumbersAsync(numbers)), 1);
    // The second save replaced the row under the book's key, with Number4 now 40, and did not add
    // another.
    EXPECT_EQ(raw.single("SELECT count(*) FROM FileNumbers"), "1");
    EXPECT_EQ(AwaitTask(h, db->FindNumbersAsync(book.FileID)), numbers);
    EXPECT_EQ(raw.single("SELECT Stamp FROM FileNumbers"), "2026-01-01T00:00:00.250Z");

    // The answer counts the book's row alone; its numbers are removed by a separate step.
    EXPECT_EQ(AwaitTask(h, db->DeleteFileAsync(book)), 1);
    h.settle();  // the numbers' deletion runs on without being awaited
    EXPECT_EQ(raw.single("SELECT count(*) FROM FileInfo"), "0");
    EXPECT_EQ(raw.single("SELECT count(*) FROM FileNumbers"), "0");
    EXPECT_TRUE(AwaitTask(h, db->GetAllFilesAsync()).empty());
}

TEST(Catalogue, DateTimesReadBackToTheMillisecond) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    RawCatalogue raw(CatalogueDatabase::DatabasePath());
    FileInfo f = NamedBook("Dated");
    // Has more digits than the stored text keeps, so only .123 may come back.
    f.AddedTime = plat::Date{1767225600.1234567};
    // One day and half a second before 1970. The fraction counts forward from the earlier second:
    // -86401 is 23:59:59 on 30 December, plus .500. Cutting towards zero would land on the 31st.
    f.InfoTime = plat::Date{-86400.5};
    AwaitTask(h, db->SaveFileAsync(f));
    EXPECT_EQ(raw.rows("SELECT AddedTime, InfoTime FROM FileInfo"),
              (std::vector<std::vector<std::string>>{{"2026-01-01T00:00:00.123Z", "1969-12-30T23:59:59.500Z"}}));
    FileInfo back = AwaitTask(h, db->GetAllFilesAsync()).at(0);
    // A double of this size moves in steps of about 0.00000024 seconds, so the comparison allows a
    // microsecond and does not ask for equality.
    EXPECT_NEAR(back.AddedTime.seconds, 1767225600.123, 1e-6);
    EXPECT_NEAR(back.InfoTime.seconds, -86400.5, 1e-6);
}

TEST(Catalogue, FailingOpensReportSQLitesMessageAndKeepNothingOpen) {
    plat::test::Harness h;
    // The first connection: its file cannot be opened (a folder stands there).
    std::string path = CatalogueDatabase::DatabasePath();
    // A folder with the database's name makes the open itself fail, without a need for special
    // permissions.
    ASSERT_TRUE(plat::fs::createDirectories(path, 0700));
    try {
        CatalogueDatabase::Instance();
        // Reached only when nothing was thrown, so a silent success fails the test as well.
        ADD_FAILURE() << "Instance opened a folder";
    } catch (const app::CatalogueError& e) {
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos) << e.what();
    }
    // The next Instance tries again.
    ASSERT_TRUE(plat::fs::remove(path));
    // The failed attempt must not have been remembered as the shared instance; once the folder is
    // gone, the same call succeeds.
    EXPECT_NE(CatalogueDatabase::Instance(), nullptr);

    // The second connection: its failed handle is closed (the leak checker
    // of the sanitizer build sees one left open) and the message reported.
    std::string other = plat::fs::join(h.sandbox().library(), "Other.sqlite");
    try {
        // The function passed here is used for the second connection only, so the first one is
        // already open when the constructor throws and has to be released too.
        auto db = std::make_shared<CatalogueDatabase>(other, &CatalogueOpenThatFails);
        ADD_FAILURE() << "the failed second open was not reported";
    } catch (const app::CatalogueError& e) {
        // The message has to say which connection failed and also carry SQLite's own reason, hence
        // two checks on one text.
        EXPECT_NE(std::string(e.what()).find("second connection"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos) << e.what();
    }
}

TEST(Catalogue, TheSdkFindsBooksByTheirRelativePath) {
    plat::test::Harness h;
    auto db = CatalogueDatabase::Instance();
    // The SDK's rule: the text after "/Documents/" or "/Caches/" of the path
    // it opened.
    auto sdkKey = [](const std::string& path) {
        // For a path ending in "/Documents/Shelf/My Book.drux" this gives "Shelf/My Book.drux". A
        // path with neither marker is returned whole.
        for (const char* marker : {"/Documents/", "/Caches/"}) {
            size_t at = path.find(marker);
            if (at != std::string::npos) return path.substr(at + std::strlen(marker));
        }
        return path;
    };
    struct Case {
        std::string fullPath;
        int32_t storageKind;
    };
    // Covers both storage roots, each with a subfolder, and one name with a space, since the
    // stored text has to match the key byte for byte.
    const Case cases[] = {{plat::fs::join(h.sandbox().documents(), "Shelf/My Book.drux"), app::kStorageDocuments},
                          {plat::fs::join(h.sandbox().caches(), "Downloads/Other.epub"), 1}};
    for (const Case& c : cases) {
        std::string relative = app::StorageRoots::RelativePath(c.fullPath, c.storageKind);
        // This equality is what lets the query below hit: the catalogue stores the very text the
        // SDK later derives from the full path.
        EXPECT_EQ(relative, sdkKey(c.fullPath));
        EXPECT_EQ(app::StorageRoots::FullPath(relative, c.storageKind), c.fullPath);
        FileInfo f = NamedBook(plat::fs::deletingExtension(plat::fs::fileName(c.fullPath)).c_str());
        f.FilePath = relative;
        f.StorageKind = c.storageKind;
        AwaitTask(h, db->SaveFileAsync(f));
    }
    // The native handle is shared with the catalogue, so its lock is held for as long as the
    // statement exists. The awaited saves are finished by now, so no await happens under the lock.
    plat::LockGuard hold(db->NativeLock());
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->NativeHandle(), "SELECT FileID FROM FileInfo WHERE FilePath=?", -1, &s, nullptr),
              SQLITE_OK);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string key = sdkKey(cases[i].fullPath);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on a key
        // that lives for one pass of the loop.
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW) << key;
        // The books were saved in the order of the cases into an empty table, so case 0 has key 1
        // and case 1 has key 2.
        EXPECT_EQ(sqlite3_column_int(s, 0), static_cast<int>(i + 1));
        // A statement that has returned a row accepts no new binding until it is reset, so the
        // next pass depends on this.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

TEST(Catalogue, StoredPathsNeverLeaveTheirRoot) {
    plat::test::Harness h;
    std::string documents = h.sandbox().documents();
    // The link lies inside Documents but leads to /etc, so "outside/passwd" looks harmless as text
    // and is refused only if links are followed.
    ASSERT_TRUE(plat::fs::symlink("/etc", plat::fs::join(documents, "outside")));
    struct Case {
        const char* relative;
        std::string expected;
    };
    // An empty answer means refused. ".." is fine while the result stays inside, so "a/../b.epub"
    // becomes "b.epub"; one step further up leaves the root and gives nothing. A leading slash
    // does not make the path absolute: it is still taken below Documents.
    const Case cases[] = {
        {"", ""},
        {"a/b.epub", plat::fs::join(documents, "a/b.epub")},
        {"a/../b.epub", plat::fs::join(documents, "b.epub")},
        {"../Library/Catalogue.sqlite", ""},
        {"../../../etc/passwd", ""},
        {"/etc/passwd", plat::fs::join(documents, "etc/passwd")},
        {"outside/passwd", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::StorageRoots::FullPath(c.relative, 0), c.expected) << c.relative;
    // A path outside the root stays as it is.
    EXPECT_EQ(app::StorageRoots::RelativePath("/etc/passwd", 0), "/etc/passwd");
    // Without a slash between them the text names a sibling such as "Documentsx/y.pdf". It shares
    // the root's spelling but is not below it, so a bare prefix comparison would shorten it
    // wrongly.
    EXPECT_EQ(app::StorageRoots::RelativePath(documents + "x/y.pdf", 0), documents + "x/y.pdf");
}
