// The catalogue database on SQLite's C interface.
#include "shared/CatalogueDatabase.h"

#include <sqlite3.h>

#include <string_view>

#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "shared/LazyInstance.h"

namespace app {

namespace {

// Date-times are stored as UTC text to the millisecond. The format is made
// once and never destroyed: a catalogue step still running on a worker when
// the program exits reads it after the exit's destructors have run.
const plat::DateFormat& CatalogueDateFormat() {
    static const plat::DateFormat& format = *new plat::DateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", true);
    return format;
}

// Runs at every opening, so each statement does nothing when its table or index exists; a column
// added here would not reach a table already stored. AUTOINCREMENT hands out keys from 1 and does
// not reuse them, which leaves 0 free for a row not yet stored. FileNumbers has no key of its own
// making: it takes the FileID of its book.
constexpr char kCatalogueSchema[] =
    "CREATE TABLE IF NOT EXISTS \"FileInfo\" ("
    "\"FileID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"FilePath\" TEXT, \"State\" INTEGER, "
    "\"StorageKind\" INTEGER, \"AddedTime\" TEXT, \"InfoText1\" TEXT, \"InfoText2\" TEXT, \"InfoText3\" TEXT, "
    "\"InfoTime\" TEXT, \"InfoNumber1\" INTEGER, \"InfoNumber2\" INTEGER, \"CoverPath\" TEXT, \"BookName\" TEXT);"
    // The SDK finds books by path, the library by name.
    "CREATE INDEX IF NOT EXISTS \"FileInfo_FilePath\" ON \"FileInfo\" (\"FilePath\");"
    "CREATE INDEX IF NOT EXISTS \"FileInfo_BookName\" ON \"FileInfo\" (\"BookName\");"
    "CREATE TABLE IF NOT EXISTS \"FileNumbers\" ("
    "\"FileID\" INTEGER PRIMARY KEY NOT NULL, \"Number1\" INTEGER, \"Number2\" INTEGER, \"Number3\" INTEGER, "
    "\"Number4\" INTEGER, \"Decimal1\" REAL, \"Decimal2\" REAL, \"Stamp\" TEXT, \"Decimal3\" REAL);"
    "CREATE TABLE IF NOT EXISTS \"SettingsRow\" ("
    "\"RowID\" INTEGER PRIMARY KEY NOT NULL, \"Text1\" TEXT, \"Text2\" TEXT, \"Text3\" TEXT);";

// Every statement of the catalogue is a literal of this file: values only
// ever reach SQLite as bound parameters.
#define LECTRA_CATALOGUE_SELECT_FILES                                                                           \
    "SELECT \"FileID\", \"FilePath\", \"State\", \"StorageKind\", \"AddedTime\", \"InfoText1\", \"InfoText2\", " \
    "\"InfoText3\", \"InfoTime\", \"InfoNumber1\", \"InfoNumber2\", \"CoverPath\", \"BookName\" FROM \"FileInfo\""
// Has no ORDER BY, so callers must not count on an order of the rows.
constexpr char kSelectAllFiles[] = LECTRA_CATALOGUE_SELECT_FILES;
// The five selects share one column list, and ReadFileRow reads it by position: a changed column
// list needs the same change there.
constexpr char kSelectFileByKey[] = LECTRA_CATALOGUE_SELECT_FILES " WHERE \"FileID\" = ?1 LIMIT 1";
constexpr char kSelectFileByName[] = LECTRA_CATALOGUE_SELECT_FILES " WHERE \"BookName\" = ?1 LIMIT 1";
constexpr char kSelectFileByPath[] = LECTRA_CATALOGUE_SELECT_FILES " WHERE \"FilePath\" = ?1 LIMIT 1";
constexpr char kSelectFileByCover[] = LECTRA_CATALOGUE_SELECT_FILES " WHERE \"CoverPath\" = ?1 LIMIT 1";
#undef LECTRA_CATALOGUE_SELECT_FILES

// One prepared statement; every failure is a CatalogueError with SQLite's
// message.
class CatalogueStatement {
public:
    // `sql` is one of this file's literals, never text made at run time.
    CatalogueStatement(sqlite3* db, const char* sql) : m_db(db) {
        // When preparing fails the destructor does not run, but SQLite then leaves the statement
        // null, so there is nothing to release.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) fail();
    }
    // Finalizing a null statement does nothing. The statement must be gone before its connection
    // is closed, so these objects live only inside one worker step.
    ~CatalogueStatement() { sqlite3_finalize(m_statement); }
    CatalogueStatement(const CatalogueStatement&) = delete;
    CatalogueStatement& operator=(const CatalogueStatement&) = delete;

    void bind(int index, int32_t value) { check(sqlite3_bind_int(m_statement, index, value)); }
    // The float widens to double without loss, and decimal() narrows it back to the same float.
    // SQLite stores NaN as NULL, which decimal() reads as 0.
    void bind(int index, float value) { check(sqlite3_bind_double(m_statement, index, value)); }
    void bind(int index, const OptText& value) {
        // None becomes SQL NULL while an empty text stays an empty text, so text() can give both
        // back unchanged. SQLITE_TRANSIENT makes SQLite copy the bytes at once, since the text may
        // be gone before the statement runs.
        if (!value) check(sqlite3_bind_null(m_statement, index));
        else check(sqlite3_bind_text(m_statement, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT));
    }
    // The formatted text is a temporary that ends with this call, which works only because the
    // text overload has SQLite copy it.
    void bind(int index, plat::Date value) { bind(index, OptText(CatalogueDateFormat().format(value))); }

    // True while there is a row.
    bool step() {
        // Anything but a row or the end is a failure, including a lock that outlasts the busy
        // timeout.
        int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
    }
    // Runs a statement that gives no row; answers the rows it changed.
    int run() {
        while (step()) {
        }
        // Counts the rows of the connection's latest INSERT, UPDATE or DELETE, so it must be read
        // before another statement changes rows on the same connection.
        return sqlite3_changes(m_db);
    }

    // A NULL column reads as 0, so a stored 0 and a missing number look the same.
    int32_t integer(int column) const { return sqlite3_column_int(m_statement, column); }
    float decimal(int column) const { return static_cast<float>(sqlite3_column_double(m_statement, column)); }
    OptText text(int column) const {
        // The type must be asked before the text is fetched, because fetching may convert the
        // column and make its type undefined.
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // The length comes from SQLite and not from a search for the terminator, so a text with a
        // zero byte inside keeps its full length. It is asked after the text, when it counts the
        // UTF-8 bytes.
        return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
    }
    // A date-time that does not read back gives the default date.
    plat::Date date(int column) const {
        OptText value = text(column);
        if (!value) return plat::Date();
        return CatalogueDateFormat().parse(*value).value_or(plat::Date());
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() {
        // SQLite keeps the message per connection and the next call may overwrite it, so it is
        // copied into the error before the statement is finalized.
        throw CatalogueError(std::string("catalogue: ") + sqlite3_errmsg(m_db) + " (" +
                             std::to_string(sqlite3_extended_errcode(m_db)) + ")");
    }

    // Borrowed from CatalogueDatabase; the statement never closes it.
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// The positions follow the shared column list of the FileInfo selects, with FileID at 0. The
// statement must stand on a row, so step() has to have answered true.
FileInfo ReadFileRow(const CatalogueStatement& s) {
    FileInfo f;
    f.FileID = s.integer(0);
    f.FilePath = s.text(1);
    f.State = s.integer(2);
    f.StorageKind = s.integer(3);
    f.AddedTime = s.date(4);
    f.InfoText1 = s.text(5);
    f.InfoText2 = s.text(6);
    f.InfoText3 = s.text(7);
    f.InfoTime = s.date(8);
    f.InfoNumber1 = s.integer(9);
    f.InfoNumber2 = s.integer(10);
    f.CoverPath = s.text(11);
    f.BookName = s.text(12);
    return f;
}

// Binds every column but FileID from parameter 1 on; answers the next one.
int BindFileValues(CatalogueStatement& s, const FileInfo& f) {
    // The numbers must match ?1 to ?12 in both the UPDATE and the INSERT of FileInfo. FileID is
    // left to the caller, since only the update has a parameter for it.
    s.bind(1, f.FilePath);
    s.bind(2, f.State);
    s.bind(3, f.StorageKind);
    s.bind(4, f.AddedTime);
    s.bind(5, f.InfoText1);
    s.bind(6, f.InfoText2);
    s.bind(7, f.InfoText3);
    s.bind(8, f.InfoTime);
    s.bind(9, f.InfoNumber1);
    s.bind(10, f.InfoNumber2);
    s.bind(11, f.CoverPath);
    s.bind(12, f.BookName);
    return 13;
}

// Reads by position the columns that FindNumbersAsync selects, so the two must change together.
FileNumbers ReadNumbersRow(const CatalogueStatement& s) {
    FileNumbers n;
    n.FileID = s.integer(0);
    n.Number1 = s.integer(1);
    n.Number2 = s.integer(2);
    n.Number3 = s.integer(3);
    n.Number4 = s.integer(4);
    n.Decimal1 = s.decimal(5);
    n.Decimal2 = s.decimal(6);
    n.Stamp = s.date(7);
    n.Decimal3 = s.decimal(8);
    return n;
}

// FileID comes last, as ?9, so that the same binding serves the UPDATE, where it selects the row,
// and the INSERT, where it is a value.
void BindNumbersValues(CatalogueStatement& s, const FileNumbers& n) {
    s.bind(1, n.Number1);
    s.bind(2, n.Number2);
    s.bind(3, n.Number3);
    s.bind(4, n.Number4);
    s.bind(5, n.Decimal1);
    s.bind(6, n.Decimal2);
    s.bind(7, n.Stamp);
    s.bind(8, n.Decimal3);
    s.bind(9, n.FileID);
}

// The first FileInfo row that `select` (one of the kSelectFileBy
// statements) finds for the bound value.
template <class V>
std::optional<FileInfo> SelectFileWhere(sqlite3* db, const char* select, const V& value) {
    CatalogueStatement s(db, select);
    // A none value is bound as NULL, and SQL's = is never true for NULL, so looking for a missing
    // name, path or cover finds nothing, even if rows without one exist.
    s.bind(1, value);
    if (!s.step()) return std::nullopt;
    return ReadFileRow(s);
}

// For SQL without parameters or results. Unlike CatalogueStatement, which compiles just the first
// statement of a text, sqlite3_exec runs all of them, as the schema needs.
void RunCatalogueSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the next line releases SQLite's buffer; without a message of its own the
        // connection's message is used.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw CatalogueError("catalogue: " + text);
    }
}

// Whether SQLite's quick check of the file answers "ok".
bool CatalogueLooksSound(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    bool sound = false;
    // The argument 1 ends the check at the first problem. A check that cannot be prepared or run
    // also counts as not sound.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        // Compared before the finalize below, which ends the life of the text SQLite returned.
        sound = answer != nullptr && std::string_view(answer) == "ok";
    }
    sqlite3_finalize(check);
    return sound;
}

// A damaged index makes lookups miss rows the table holds, so that the
// library would enter its books a second time: when the quick check finds
// damage, the indexes are built again from the tables. Damage a rebuild
// cannot mend is left to the statements that meet it, as before.
void RepairCatalogueIndexes(sqlite3* db) {
    if (CatalogueLooksSound(db)) return;
    // REINDEX succeeding is not enough: the check runs again, because damage in the tables
    // themselves stays after the indexes are rebuilt.
    if (sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr) == SQLITE_OK && CatalogueLooksSound(db)) {
        plat::Log("catalogue: the database's indexes were damaged and have been rebuilt");
        return;
    }
    // Only logged, so the database still opens and whatever can be read remains usable.
    plat::Log(std::string("catalogue: the database is damaged: ") + sqlite3_errmsg(db));
}

// Has the form of NativeOpen, so the same function opens the first connection and, by default, the
// second.
int OpenCatalogueConnection(const char* path, sqlite3** handle) {
    return sqlite3_open_v2(path, handle, CatalogueDatabase::kOpenFlags, nullptr);
}

// Closes a connection that failed and answers SQLite's message for it.
std::string CloseFailedConnection(sqlite3* handle, int rc) {
    // SQLite usually gives a handle even when opening fails, and the message belongs to it, so it
    // is copied before the close. Only without a handle does the plain text of the result code
    // have to do.
    std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close(handle);
    return message;
}

}  // namespace

std::string CatalogueDatabase::DatabasePath() { return plat::Sandbox::current().databasePath(kFileName); }

std::shared_ptr<CatalogueDatabase> CatalogueDatabase::Instance() {
    // Held through a pointer that is never deleted, so the exit's destructors do not take the
    // holder away from work still running.
    static auto* lazy = new LazyInstance<CatalogueDatabase>("CatalogueDatabase");
    // Made as a shared_ptr because the operations call shared_from_this, which throws for an
    // object no shared_ptr owns.
    return lazy->get([] { return std::make_shared<CatalogueDatabase>(DatabasePath()); });
}

CatalogueDatabase::CatalogueDatabase(const std::string& path) : CatalogueDatabase(path, &OpenCatalogueConnection) {}

// Opens the main connection, prepares the schema, opens the second connection through `openNative`
// and makes the queue last. On a failure at any of the opening steps it closes what it had opened
// and throws, since the destructor does not run for an object whose constructor threw.
CatalogueDatabase::CatalogueDatabase(const std::string& path, NativeOpen openNative) {
    int rc = OpenCatalogueConnection(path.c_str(), &m_db);
    if (rc != SQLITE_OK) {
        std::string message = CloseFailedConnection(m_db, rc);
        m_db = nullptr;
        throw CatalogueError("catalogue: the database did not open: " + message);
    }
    try {
        // Set before the first statement, so that the change of journal mode and the schema wait
        // for another connection's lock instead of failing at once.
        sqlite3_busy_timeout(m_db, kBusyTimeoutMilliseconds);
        // Readers on the second connection then never wait for this one's
        // writes.
        RunCatalogueSql(m_db, "PRAGMA journal_mode=WAL");
        // Takes the write lock at the start, so two openings at the same time create the schema
        // one after the other. It follows the journal mode because SQLite cannot switch to WAL
        // inside a transaction.
        RunCatalogueSql(m_db, "BEGIN IMMEDIATE");
        try {
            RunCatalogueSql(m_db, kCatalogueSchema);
            RunCatalogueSql(m_db, "COMMIT");
        } catch (...) {
            // The result is ignored so that the first error is the one passed on.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Runs after the commit, when the tables and indexes it checks are sure to exist.
        RepairCatalogueIndexes(m_db);
        rc = openNative(path.c_str(), &m_native);
        if (rc != SQLITE_OK) {
            std::string message = CloseFailedConnection(m_native, rc);
            m_native = nullptr;
            throw CatalogueError("catalogue: the second connection did not open: " + message);
        }
        // The timeout belongs to a connection, so the second one needs its own.
        sqlite3_busy_timeout(m_native, kBusyTimeoutMilliseconds);
    } catch (...) {
        // Reached with the second connection either never opened or already closed, so only the
        // first is left to close.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    m_queue = std::make_unique<plat::OperationQueue>("catalogue", 1);
}

CatalogueDatabase::~CatalogueDatabase() {
    // The queue first: a request still running uses the connection.
    m_queue.reset();
    // Either handle may be null here, which sqlite3_close accepts.
    sqlite3_close(m_native);
    sqlite3_close(m_db);
}

plat::Task<std::optional<FileInfo>> CatalogueDatabase::FindFileByKeyAsync(int32_t key) {
    // Keeps the database alive until the awaited step is done, as the worker's lambda holds only a
    // bare `this`. The other operations that use the worker do the same.
    auto self = shared_from_this();
    auto step = OnWorker([this, key] { return SelectFileWhere(m_db, kSelectFileByKey, key); });
    co_return co_await step;
}

// Only the pointer `select` is captured, so it must outlive the step; the constants passed by the
// three callers last for the whole program. With several matches, which row is given is not fixed.
plat::Task<std::optional<FileInfo>> CatalogueDatabase::FindFileByTextAsync(const char* select, OptText value) {
    auto self = shared_from_this();
    auto step = OnWorker([this, select, value] { return SelectFileWhere(m_db, select, value); });
    co_return co_await step;
}

// Looks by BookName.
plat::Task<std::optional<FileInfo>> CatalogueDatabase::FindFileByTextAAsync(OptText value) {
    return FindFileByTextAsync(kSelectFileByName, std::move(value));
}

// Looks by FilePath.
plat::Task<std::optional<FileInfo>> CatalogueDatabase::FindFileByTextBAsync(OptText value) {
    return FindFileByTextAsync(kSelectFileByPath, std::move(value));
}

// Looks by CoverPath.
plat::Task<std::optional<FileInfo>> CatalogueDatabase::FindFileByTextCAsync(OptText value) {
    return FindFileByTextAsync(kSelectFileByCover, std::move(value));
}

// Reads the whole table into memory within one step; an empty table gives an empty vector.
plat::Task<std::vector<FileInfo>> CatalogueDatabase::GetAllFilesAsync() {
    auto self = shared_from_this();
    auto step = OnWorker([this] {
        std::vector<FileInfo> rows;
        CatalogueStatement s(m_db, kSelectAllFiles);
        while (s.step()) rows.push_back(ReadFileRow(s));
        return rows;
    });
    co_return co_await step;
}

// Replaces every column of the row with this FileID, so a field left empty in `row` erases the
// stored value. Answers 0 when no row has the key.
plat::Task<int> CatalogueDatabase::UpdateFileAsync(FileInfo row) {
    auto self = shared_from_this();
    auto step = OnWorker([this, row] {
        CatalogueStatement s(m_db,
                             "UPDATE \"FileInfo\" SET \"FilePath\" = ?1, \"State\" = ?2, \"StorageKind\" = ?3, "
                             "\"AddedTime\" = ?4, \"InfoText1\" = ?5, \"InfoText2\" = ?6, \"InfoText3\" = ?7, "
                             "\"InfoTime\" = ?8, \"InfoNumber1\" = ?9, \"InfoNumber2\" = ?10, \"CoverPath\" = ?11, "
                             "\"BookName\" = ?12 WHERE \"FileID\" = ?13");
        // BindFileValues fills 1 to 12 and answers 13, which is the place of FileID in the WHERE.
        s.bind(BindFileValues(s, row), row.FileID);
        return s.run();
    });
    co_return co_await step;
}

plat::Task<int> CatalogueDatabase::InsertFileAsync(FileInfo row) {
    auto self = shared_from_this();
    // FileID is left out: the database assigns the next one. The name is
    // checked in the same statement, so two saves of one new name that
    // overlap still make one row: the later one inserts nothing.
    auto step = OnWorker([this, row] {
        CatalogueStatement s(m_db,
                             "INSERT INTO \"FileInfo\" (\"FilePath\", \"State\", \"StorageKind\", \"AddedTime\", "
                             "\"InfoText1\", \"InfoText2\", \"InfoText3\", \"InfoTime\", \"InfoNumber1\", "
                             "\"InfoNumber2\", \"CoverPath\", \"BookName\") "
                             "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12 "
                             "WHERE NOT EXISTS (SELECT 1 FROM \"FileInfo\" WHERE \"BookName\" = ?12)");
        BindFileValues(s, row);
        // Answers 1 for a new row and 0 when the name was taken. A row without a name is always
        // inserted, because = never matches NULL.
        return s.run();
    });
    co_return co_await step;
}

// Updates or inserts by key first, then by name. With row 7 named A stored, saving key 7 with name
// B renames it and answers 1, and key 0 with name C inserts and answers 1. Key 0 with name A goes
// to the update, finds no row 0 and answers 0. The key a new row received is not part of the
// answer.
plat::Task<int> CatalogueDatabase::SaveFileAsync(FileInfo row) {
    auto self = shared_from_this();
    auto findKey = FindFileByKeyAsync(row.FileID);
    std::optional<FileInfo> byKey = co_await std::move(findKey);
    // A stored name also decides for an update, by the row's own key: a new
    // row (key 0) then changes nothing, so no second row gets the name.
    std::optional<FileInfo> byName;
    if (!byKey) {
        auto findName = FindFileByTextAAsync(row.BookName);
        byName = co_await std::move(findName);
    }
    if (byKey || byName) {
        auto update = UpdateFileAsync(std::move(row));
        co_return co_await std::move(update);
    }
    // An unknown key other than 0 also ends here, and the row is stored under a key the database
    // chooses, not the one passed in.
    auto insert = InsertFileAsync(std::move(row));
    co_return co_await std::move(insert);
}

// Removes a book and its numbers. The answer counts the FileInfo row alone; the numbers are
// deleted in a detached task whose count is not reported.
plat::Task<int> CatalogueDatabase::DeleteFileAsync(FileInfo row) {
    auto self = shared_from_this();
    // Gets its own copy of the row, before the line below moves the original away.
    plat::detach(DeleteNumbersAsync(row));
    auto remove = DeleteRowAsync(std::move(row));
    co_return co_await std::move(remove);
}

// This table is not part of the schema made at opening, so this must have run once on the database
// file before a file record is saved or looked up; without the table those statements fail to
// prepare and throw.
plat::Task<void> CatalogueDatabase::CreateFileRecordTableAsync() {
    auto self = shared_from_this();
    auto step = OnWorker([this] {
        CatalogueStatement s(m_db,
                             "CREATE TABLE IF NOT EXISTS \"FileRecord\" (\"Path\" TEXT PRIMARY KEY NOT NULL, "
                             "\"IsReflow\" TEXT, \"OpenedAt\" TEXT, \"ClosedAt\" TEXT, \"IsProtected\" INTEGER)");
        s.run();
    });
    co_await step;
}

// Path is the primary key, so a second save for a path replaces the whole row and does not merge:
// a field that is none now clears the earlier text. A row without a path breaks NOT NULL and
// throws.
plat::Task<int> CatalogueDatabase::SaveFileRecordAsync(FileRecordRow row) {
    auto self = shared_from_this();
    auto step = OnWorker([this, row = std::move(row)] {
        CatalogueStatement s(m_db,
                             "INSERT OR REPLACE INTO \"FileRecord\" (\"Path\", \"IsReflow\", \"OpenedAt\", "
                             "\"ClosedAt\", \"IsProtected\") VALUES (?1, ?2, ?3, ?4, ?5)");
        s.bind(1, row.Path);
        s.bind(2, row.IsReflow);
        s.bind(3, row.OpenedAt);
        s.bind(4, row.ClosedAt);
        s.bind(5, row.IsProtected);
        return s.run();
    });
    co_return co_await step;
}

plat::Task<std::optional<FileRecordRow>> CatalogueDatabase::FindFileRecordAsync(OptText path) {
    auto self = shared_from_this();
    auto step = OnWorker([this, path = std::move(path)]() -> std::optional<FileRecordRow> {
        CatalogueStatement s(m_db,
                             "SELECT \"Path\", \"IsReflow\", \"OpenedAt\", \"ClosedAt\", \"IsProtected\" "
                             "FROM \"FileRecord\" WHERE \"Path\" = ?1 LIMIT 1");
        s.bind(1, path);
        if (!s.step()) return std::nullopt;
        // The order follows both the SELECT above and the fields of FileRecordRow, which are
        // filled by position.
        return FileRecordRow{s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4)};
    });
    co_return co_await step;
}

plat::Task<std::optional<FileNumbers>> CatalogueDatabase::FindNumbersAsync(int32_t key) {
    auto self = shared_from_this();
    auto step = OnWorker([this, key]() -> std::optional<FileNumbers> {
        CatalogueStatement s(m_db,
                             "SELECT \"FileID\", \"Number1\", \"Number2\", \"Number3\", \"Number4\", \"Decimal1\", "
                             "\"Decimal2\", \"Stamp\", \"Decimal3\" FROM \"FileNumbers\" WHERE \"FileID\" = ?1 LIMIT 1");
        s.bind(1, key);
        if (!s.step()) return std::nullopt;
        return ReadNumbersRow(s);
    });
    co_return co_await step;
}

// Looks for the book's numbers first and then updates or inserts, with the same parameter numbers
// in both statements so that one binding fits either.
plat::Task<int> CatalogueDatabase::SaveNumbersAsync(FileNumbers row) {
    auto self = shared_from_this();
    auto find = FindNumbersAsync(row.FileID);
    std::optional<FileNumbers> found = co_await std::move(find);
    bool stored = found.has_value();
    auto step = OnWorker([this, row, stored] {
        CatalogueStatement s(m_db, stored ? "UPDATE \"FileNumbers\" SET \"Number1\" = ?1, \"Number2\" = ?2, "
                                            "\"Number3\" = ?3, \"Number4\" = ?4, \"Decimal1\" = ?5, \"Decimal2\" = ?6, "
                                            "\"Stamp\" = ?7, \"Decimal3\" = ?8 WHERE \"FileID\" = ?9"
                                          : "INSERT INTO \"FileNumbers\" (\"Number1\", \"Number2\", \"Number3\", "
                                            "\"Number4\", \"Decimal1\", \"Decimal2\", \"Stamp\", \"Decimal3\", "
                                            "\"FileID\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        BindNumbersValues(s, row);
        return s.run();
    });
    co_return co_await step;
}

plat::Task<int> CatalogueDatabase::DeleteNumbersAsync(FileInfo book) {
    auto self = shared_from_this();
    auto find = FindNumbersAsync(book.FileID);
    std::optional<FileNumbers> numbers = co_await std::move(find);
    // Without stored numbers there is nothing to delete, and no second step is queued.
    if (!numbers) co_return 0;
    // The FileNumbers argument picks the overload that deletes from the FileNumbers table; passing
    // `book` would delete the book's own row.
    auto remove = DeleteRowAsync(std::move(*numbers));
    co_return co_await std::move(remove);
}

// `sql` must have one parameter, the key, and must outlive the step, as only its pointer is
// captured. Answers 0 when no row has the key.
plat::Task<int> CatalogueDatabase::DeleteByKeyAsync(const char* sql, int32_t key) {
    auto self = shared_from_this();
    auto step = OnWorker([this, sql, key] {
        CatalogueStatement s(m_db, sql);
        s.bind(1, key);
        return s.run();
    });
    co_return co_await step;
}

// Of the row passed in, only the key is used; the other fields need not match what is stored.
plat::Task<int> CatalogueDatabase::DeleteRowAsync(FileInfo row) {
    return DeleteByKeyAsync("DELETE FROM \"FileInfo\" WHERE \"FileID\" = ?1", row.FileID);
}

plat::Task<int> CatalogueDatabase::DeleteRowAsync(FileNumbers row) {
    return DeleteByKeyAsync("DELETE FROM \"FileNumbers\" WHERE \"FileID\" = ?1", row.FileID);
}

plat::Task<int> CatalogueDatabase::DeleteRowAsync(SettingsRow row) {
    return DeleteByKeyAsync("DELETE FROM \"SettingsRow\" WHERE \"RowID\" = ?1", row.RowID);
}

// Only the row with key 1 is ever read; none means the settings have not been saved yet.
plat::Task<std::optional<SettingsRow>> CatalogueDatabase::GetSettingsAsync() {
    auto self = shared_from_this();
    auto step = OnWorker([this]() -> std::optional<SettingsRow> {
        CatalogueStatement s(m_db, "SELECT \"RowID\", \"Text1\", \"Text2\", \"Text3\" FROM \"SettingsRow\" "
                                   "WHERE \"RowID\" = ?1 LIMIT 1");
        s.bind(1, int32_t(1));
        if (!s.step()) return std::nullopt;
        SettingsRow row;
        row.RowID = s.integer(0);
        row.Text1 = s.text(1);
        row.Text2 = s.text(2);
        row.Text3 = s.text(3);
        return row;
    });
    co_return co_await step;
}

plat::Task<int> CatalogueDatabase::SaveSettingsAsync(SettingsRow row) {
    auto self = shared_from_this();
    // Looked up and written in one step of the queue: saves started one
    // after another are written in that order, and none of them finds the
    // row missing while another one is inserting it.
    auto step = OnWorker([this, row] {
        SettingsRow written = row;
        bool update = false;
        {
            // The inner block finalizes the lookup before the write statement is prepared.
            CatalogueStatement find(m_db, "SELECT \"RowID\" FROM \"SettingsRow\" WHERE \"RowID\" = ?1 LIMIT 1");
            find.bind(1, int32_t(1));
            if (find.step()) {
                // Only the texts change; the stored row keeps its key.
                written.RowID = find.integer(0);
                update = true;
            }
        }
        // Both statements take RowID as ?4, so one binding serves either. An insert uses the key
        // of the passed row, which must be 1 for GetSettingsAsync and the lookup above to find it
        // later.
        CatalogueStatement s(m_db, update ? "UPDATE \"SettingsRow\" SET \"Text1\" = ?1, \"Text2\" = ?2, "
                                            "\"Text3\" = ?3 WHERE \"RowID\" = ?4"
                                          : "INSERT INTO \"SettingsRow\" (\"Text1\", \"Text2\", \"Text3\", "
                                            "\"RowID\") VALUES (?1, ?2, ?3, ?4)");
        s.bind(1, written.Text1);
        s.bind(2, written.Text2);
        s.bind(3, written.Text3);
        s.bind(4, written.RowID);
        return s.run();
    });
    co_return co_await step;
}

}  // namespace app
