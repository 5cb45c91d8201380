// The application's database as the annotation tests need it: a file in the
// sandbox's Library folder in WAL mode with a "FileInfo" table of the
// catalogue's "FileID" and "FilePath", opened by the test (the SDK never
// opens it) and handed to the SDK with its lock; and the sqlite3 program as
// a second, independent reader of the file.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "annotations/CMKDataBase.h"
#include "core/Files.h"
#include "core/Threads.h"

namespace orveltest {

class AnnotationDatabase {
public:
    static constexpr char kFileName[] = "Annotations.sqlite";

    // Creates the file and FileInfo when missing; `flags` opens the
    // connection handed over (read-write by default).
    explicit AnnotationDatabase(int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        : m_path(plat::Sandbox::current().databasePath(kFileName)) {
        sqlite3* setup = Open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        Exec(setup, "PRAGMA journal_mode=WAL");
        Exec(setup,
             "CREATE TABLE IF NOT EXISTS \"FileInfo\" (\"FileID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
             "\"FilePath\" TEXT)");
        sqlite3_close(setup);
        m_db = Open(m_path, flags);
    }
    ~AnnotationDatabase() {
        // The SDK lets go of the connection before it closes.
        CMKDataBase::setSharedDatabase(nullptr);
        sqlite3_close(m_db);
    }
    AnnotationDatabase(const AnnotationDatabase&) = delete;
    AnnotationDatabase& operator=(const AnnotationDatabase&) = delete;

    // The hand-over of the application's start-up.
    std::shared_ptr<CMKDataBase> handOver() {
        CMKDataBase::createDatabaseLock(m_db, &m_lock);
        return CMKDataBase::sharedDatabase();
    }

    // A catalogue row for a path relative to Documents (or Caches); its
    // FileID.
    int64_t addFile(const std::string& relativePath) {
        sqlite3* writer = Open(m_path, SQLITE_OPEN_READWRITE);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(writer, "INSERT INTO FileInfo (FilePath) VALUES (?1)", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, relativePath.data(), static_cast<int>(relativePath.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(SQLITE_DONE, sqlite3_step(statement));
        sqlite3_finalize(statement);
        const int64_t id = sqlite3_last_insert_rowid(writer);
        sqlite3_close(writer);
        return id;
    }

    // Runs SQL on the handed-over connection itself (under its lock).
    void exec(const std::string& sql) {
        plat::LockGuard hold(m_lock);
        Exec(m_db, sql.c_str());
    }

    // The sqlite3 program's output for the SQL (given on its standard
    // input), fields separated by "|", NULL as "NULL"; one string a line.
    std::vector<std::string> sqliteProgram(const std::string& sql) const {
        plat::fs::TempFolder folder("lectra-sqlite-");
        const std::string in = folder.path() + "/in.sql", out = folder.path() + "/out.txt";
        std::ofstream(in, std::ios::binary) << sql << "\n";
        const std::string command =
            "sqlite3 -batch -separator '|' -nullvalue NULL '" + m_path + "' < '" + in + "' > '" + out + "' 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        std::ifstream o(out, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(o, line);) lines.push_back(line);
        return lines;
    }

    sqlite3* handle() const { return m_db; }
    plat::Lock& lock() { return m_lock; }
    const std::string& path() const { return m_path; }

private:
    static sqlite3* Open(const std::string& path, int flags) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path);
        }
        sqlite3_busy_timeout(db, 5000);
        return db;
    }
    static void Exec(sqlite3* db, const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (message ? message : "");
            sqlite3_free(message);
        }
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    plat::Lock m_lock;
};

}  // namespace orveltest
