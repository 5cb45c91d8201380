// The application's database as lectra-read keeps it, the way a reading
// application opens its own before the first book: the file
// "lectra-read.sqlite" in the sandbox's Library folder (never Documents), in
// WAL mode, with a "FileInfo" table of the catalogue's "FileID" and
// "FilePath". The book gets a row (its path after "/Documents/", as the
// SDK's working table looks it up) when it has none, and the connection
// goes to the SDK (through the settings facade) with the lock that guards
// it; the SDK never opens the database itself.
#pragma once

#include <string>

#include "core/Threads.h"
#include "core/Value.h"

struct sqlite3;

class ReadDatabase {
public:
    static constexpr char kFileName[] = "lectra-read.sqlite";

    ReadDatabase() = default;
    // The SDK lets go of the connection, then it closes.
    ~ReadDatabase();
    ReadDatabase(const ReadDatabase&) = delete;
    ReadDatabase& operator=(const ReadDatabase&) = delete;

    // Opens (creating when needed) the file at `path` and its FileInfo
    // table, gives `bookPath` its row and hands the connection to the SDK;
    // false with SQLite's message in `error` when any of it fails.
    bool open(const std::string& path, const plat::Str& bookPath, std::string* error);
    // Lets the SDK go of the connection and closes it; nothing when closed.
    void close();

private:
    sqlite3* m_db = nullptr;
    plat::Lock m_lock;
};
