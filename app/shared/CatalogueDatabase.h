// The application's catalogue in its SQLite database file (Library/, never
// Documents/, which the transfer service serves): the tables FileInfo,
// FileNumbers and SettingsRow, their lookups, saves and deletions as tasks.
// Every request runs on the catalogue's own worker queue, one at a time, over
// the first connection; the continuation resumes on main. Values only ever
// reach SQLite as bound parameters.
//
// A second connection on the same file, `NativeHandle`, is handed with
// `NativeLock` to the reading SDK at start-up for its annotation table; the
// SDK runs its statements under that lock. Both connections use WAL and a
// busy time-out, so the SDK reads while the worker writes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Task.h"
#include "core/Threads.h"
#include "shared/CatalogueRecords.h"

struct sqlite3;

namespace app {

// A failure of SQLite, with its message.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CatalogueDatabase : public std::enable_shared_from_this<CatalogueDatabase> {
public:
    // The database file's name in the sandbox's Library folder.
    static constexpr char kFileName[] = "Catalogue.sqlite";
    // Read-write, create, full mutex.
    static constexpr int kOpenFlags = 0x10006;
    // How long a connection waits for the other one's lock.
    static constexpr int kBusyTimeoutMilliseconds = 5000;

    // How the second connection is opened: sqlite3_open_v2 with kOpenFlags.
    using NativeOpen = int (*)(const char* path, sqlite3** handle);

    // The one catalogue, at DatabasePath(), made on first use; a failure to
    // open or create it is thrown from here, and the next call tries again.
    static std::shared_ptr<CatalogueDatabase> Instance();
    // kFileName in the current sandbox's Library folder.
    static std::string DatabasePath();

    // Opens (creating when needed) the database at `path` and its tables in
    // one transaction, then the second connection. Throws CatalogueError
    // with SQLite's message when either open or the tables fail; nothing
    // stays open then. Own it by shared_ptr: its tasks keep it alive.
    explicit CatalogueDatabase(const std::string& path);
    CatalogueDatabase(const std::string& path, NativeOpen openNative);
    ~CatalogueDatabase();
    CatalogueDatabase(const CatalogueDatabase&) = delete;
    CatalogueDatabase& operator=(const CatalogueDatabase&) = delete;

    // The second connection, for the reading SDK, and the lock its users hold.
    sqlite3* NativeHandle() const { return m_native; }
    plat::Lock& NativeLock() { return m_nativeLock; }

    // The first row whose FileID equals `key`.
    plat::Task<std::optional<FileInfo>> FindFileByKeyAsync(int32_t key);
    // The first row whose BookName (A), FilePath (B) or CoverPath (C) equals
    // `value`; none never matches.
    plat::Task<std::optional<FileInfo>> FindFileByTextAAsync(OptText value);
    plat::Task<std::optional<FileInfo>> FindFileByTextBAsync(OptText value);
    plat::Task<std::optional<FileInfo>> FindFileByTextCAsync(OptText value);
    // Every row, in the order the database gives them.
    plat::Task<std::vector<FileInfo>> GetAllFilesAsync();
    // Updates `row` by its own FileID when a row has that key, or when a row
    // has its BookName (by key 0 for a new row: nothing changes and the
    // answer is 0); otherwise inserts it with the next FileID. Answers the
    // rows changed.
    plat::Task<int> SaveFileAsync(FileInfo row);
    // Starts the deletion of the book's numbers without waiting for it and
    // deletes the row.
    plat::Task<int> DeleteFileAsync(FileInfo row);

    plat::Task<std::optional<FileNumbers>> FindNumbersAsync(int32_t key);
    // Updates by FileID when stored, else inserts.
    plat::Task<int> SaveNumbersAsync(FileNumbers row);
    // Deletes the numbers of `book`; 0 when it has none.
    plat::Task<int> DeleteNumbersAsync(FileInfo book);

    // Deletion by primary key.
    plat::Task<int> DeleteRowAsync(FileInfo row);
    plat::Task<int> DeleteRowAsync(FileNumbers row);
    plat::Task<int> DeleteRowAsync(SettingsRow row);

    // Creates the FileRecord table when it is missing (the record store's
    // start-up).
    plat::Task<void> CreateFileRecordTableAsync();
    // Replaces the record of `row.Path`, or adds it; the rows changed. Fails
    // with a CatalogueError before the table is created.
    plat::Task<int> SaveFileRecordAsync(FileRecordRow row);
    plat::Task<std::optional<FileRecordRow>> FindFileRecordAsync(OptText path);

    // The row whose RowID is 1.
    plat::Task<std::optional<SettingsRow>> GetSettingsAsync();
    // Copies the three texts into the stored row and updates it, or inserts
    // `row` as it is when none is stored, in one step of the queue: saves
    // started one after another are written in that order.
    plat::Task<int> SaveSettingsAsync(SettingsRow row);

private:
    template <class F>
    auto OnWorker(F work) {
        return plat::runOnWorker(*m_queue, std::move(work));
    }
    // `select` and `sql` are statements written in this class's source,
    // never text made at run time.
    plat::Task<std::optional<FileInfo>> FindFileByTextAsync(const char* select, OptText value);
    plat::Task<int> DeleteByKeyAsync(const char* sql, int32_t key);
    plat::Task<int> UpdateFileAsync(FileInfo row);
    plat::Task<int> InsertFileAsync(FileInfo row);

    sqlite3* m_db = nullptr;
    sqlite3* m_native = nullptr;
    plat::Lock m_nativeLock;
    std::unique_ptr<plat::OperationQueue> m_queue;
};

}  // namespace app
