// lectra-read's database: the file, its WAL mode and FileInfo table, the
// book's row and the hand-over to the SDK.
#include "ReadDatabase.h"

#include <sqlite3.h>

#include "annotations/CMKDataBase.h"
#include "core/Text.h"
#include "shell/sdk/OrvelKitProxies.h"

namespace {

constexpr char kReadFileInfo[] =
    "CREATE TABLE IF NOT EXISTS \"FileInfo\" (\"FileID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "\"FilePath\" TEXT)";
// The parameter ?1 stands in both places and is bound once. Opening the same book again adds no
// second row, so its FileID stays the same.
constexpr char kReadAddBook[] =
    "INSERT INTO \"FileInfo\" (\"FilePath\") SELECT ?1 WHERE NOT EXISTS "
    "(SELECT 1 FROM \"FileInfo\" WHERE \"FilePath\" = ?1)";
// How long the connection waits for another one's lock.
constexpr int kReadBusyMilliseconds = 5000;

// Runs SQL whose result rows are not needed. The message is copied into `error` before it is
// freed, and freeing a null message does nothing.
bool ReadExec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

}  // namespace

ReadDatabase::~ReadDatabase() { close(); }

bool ReadDatabase::open(const std::string& path, const plat::Str& bookPath, std::string* error) {
    close();
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can leave a handle even when opening fails; its message is read first, then the
    // handle is closed.
    if (rc != SQLITE_OK) {
        *error = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, kReadBusyMilliseconds);
    // The book's row, under the path the SDK will look for.
    const std::string relative = plat::str::toUtf8(CMKDataBase::getPathRelative(bookPath).value_or(plat::Str()));
    // Each step runs only if the one before succeeded, so `error` keeps the message of the first
    // failure.
    bool done = ReadExec(m_db, "PRAGMA journal_mode=WAL", error) && ReadExec(m_db, kReadFileInfo, error);
    if (done) {
        sqlite3_stmt* statement = nullptr;
        done = sqlite3_prepare_v2(m_db, kReadAddBook, -1, &statement, nullptr) == SQLITE_OK;
        if (done) {
            sqlite3_bind_text(statement, 1, relative.data(), static_cast<int>(relative.size()), SQLITE_TRANSIENT);
            // The statement ends with SQLITE_DONE whether it added the row or found it present.
            done = sqlite3_step(statement) == SQLITE_DONE;
        }
        if (!done) *error = sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
    }
    if (!done) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Handed over last, so the SDK gets only a connection whose table and row exist. It receives
    // the address of m_lock, so this object must outlive that use.
    app::sdk::OrvelKitSetting::setDataBaseLock(m_db, &m_lock);
    return true;
}

// The SDK is detached before the handle closes, or it would keep a dangling pointer. Repeated
// calls do nothing, so the destructor may follow an explicit close.
void ReadDatabase::close() {
    if (!m_db) return;
    CMKDataBase::setSharedDatabase(nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}
