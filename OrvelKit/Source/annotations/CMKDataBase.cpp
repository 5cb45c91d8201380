// The working table of annotations over the application's SQLite
// connection: the hand-over, the book's file identifier, the table's drop
// and create, inserts, updates and deletions by kind, and the reads that
// turn rows back into annotation objects.
#include "annotations/CMKDataBase.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotations/AnnotationParser.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"

namespace {

// Guards only the pointer below, for as long as it takes to copy or swap it. Statements on the
// connection are serialised by the separate lock that each CMKDataBase is given.
std::mutex g_sharedDatabaseMutex;
std::shared_ptr<CMKDataBase> g_sharedDatabase;

// Every statement of the working table. Values only ever reach SQLite as
// bound parameters.
constexpr char kDropAnnotationTable[] = "DROP TABLE FileAnnotationsInfo";
// The 29 columns stand in the same order here, in the insert, in the select and in DataBaseColumn;
// a column added or moved in one must change in all four. AnnID is SQLite's own row number, and
// without AUTOINCREMENT the number of a deleted last row can be given out again. Width is a REAL
// column, while the date columns keep text that does not look like a number as text.
constexpr char kCreateAnnotationTable[] =
    "CREATE TABLE main.FileAnnotationsInfo ([AnnID] integer PRIMARY KEY UNIQUE NOT NULL, [FileID] integer, "
    "[CreateTime] datetime, [Author] varchar, [LastModTime] datetime, [Type] integer, [PosOrder] integer, "
    "[Color] varchar, [Width] float, [Style] integer, [StartObjID] integer, [StartPageNum] integer, "
    "[StartObjElemIndex] integer, [StartParaIndex] integer, [StartElemIndex] integer, [EndObjID] integer, "
    "[EndPageNum] integer, [EndObjElemIndex] integer, [EndParaIndex] integer, [EndElemIndex] integer, "
    "[Points] varchar, [PageNum] integer, [CenterX] float, [CenterY] float, [PositionX] float, "
    "[PositionY] float, [ParaIndex] integer, [ElemIndex] integer, [Content] varchar)";
// The comparison is case-sensitive, so the name must be spelled as it was when the table was
// created.
constexpr char kTableExists[] = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1";
constexpr char kSelectFileID[] = "SELECT FileID FROM FileInfo WHERE FilePath = ?1";
// AnnID (parameter 1) is never bound: SQLite gives the row the next
// identifier.
constexpr char kInsertAnnotation[] =
    "INSERT INTO FileAnnotationsInfo (AnnID, FileID, CreateTime, Author, LastModTime, Type, PosOrder, Color, "
    "Width, Style, StartObjID, StartPageNum, StartObjElemIndex, StartParaIndex, StartElemIndex, EndObjID, "
    "EndPageNum, EndObjElemIndex, EndParaIndex, EndElemIndex, Points, PageNum, CenterX, CenterY, PositionX, "
    "PositionY, ParaIndex, ElemIndex, Content) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
    "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29)";
// The value belongs to the connection, not to this table: an insert into another table over the
// same connection changes it.
constexpr char kLastInsertID[] = "SELECT last_insert_rowid()";
// The updates name only the columns that may change after the insert. Page, position, text range,
// author and creation time keep their first values.
constexpr char kUpdateSimpleText[] = "UPDATE FileAnnotationsInfo SET LastModTime = ?1, Content = ?2 WHERE AnnID = ?3";
constexpr char kUpdateHighlight[] = "UPDATE FileAnnotationsInfo SET Color = ?1 WHERE AnnID = ?2";
constexpr char kUpdateLine[] = "UPDATE FileAnnotationsInfo SET Color = ?1, Width = ?2, Style = ?3 WHERE AnnID = ?4";
constexpr char kUpdatePencil[] =
    "UPDATE FileAnnotationsInfo SET Color = ?1, Width = ?2, Points = ?3 WHERE AnnID = ?4";
constexpr char kDeleteAnnotation[] = "DELETE FROM FileAnnotationsInfo WHERE AnnID = ?1";
constexpr char kAnnotationExists[] = "SELECT AnnID FROM FileAnnotationsInfo WHERE AnnID = ?1";
constexpr char kDeleteFileAnnotations[] = "DELETE FROM FileAnnotationsInfo WHERE FileID = ?1";
// PosOrder serves as a flag: 0 from the insert, kPosOrderAddition once a row is marked.
constexpr char kMarkAddition[] = "UPDATE FileAnnotationsInfo SET PosOrder = ?1 WHERE AnnID = ?2";
constexpr char kClearAdditions[] = "UPDATE FileAnnotationsInfo SET PosOrder = 0 WHERE FileID = ?1";
// Groups by the truth of the comparison, so at most one row comes back for 0 (not marked) and one
// for 1 (marked), provided PosOrder is not NULL, which the insert sees to by writing 0.
constexpr char kCountAdditions[] =
    "SELECT PosOrder = ?2, count(*) FROM FileAnnotationsInfo WHERE FileID = ?1 GROUP BY PosOrder = ?2";

// The reads take all 29 columns in table order; ?1 is the book's FileID.
#define LECTRA_ANNOTATION_SELECT                                                                                  \
    "SELECT AnnID, FileID, CreateTime, Author, LastModTime, Type, PosOrder, Color, Width, Style, StartObjID, "    \
    "StartPageNum, StartObjElemIndex, StartParaIndex, StartElemIndex, EndObjID, EndPageNum, EndObjElemIndex, "   \
    "EndParaIndex, EndElemIndex, Points, PageNum, CenterX, CenterY, PositionX, PositionY, ParaIndex, ElemIndex, " \
    "Content FROM FileAnnotationsInfo WHERE FileID = ?1"
// Notes, bookmarks and pencil strokes leave EndPageNum NULL, and SQLite sorts NULL first in
// ascending order, so they come before the text ranges.
constexpr char kSelectAll[] = LECTRA_ANNOTATION_SELECT " ORDER BY EndPageNum ASC";
constexpr char kSelectPage[] = LECTRA_ANNOTATION_SELECT
    " AND (StartPageNum = ?2 OR EndPageNum = ?2 OR PageNum = ?2) AND Type <> 3 ORDER BY CreateTime DESC";
// Unlike the page query above, this finds a text range only by the page it starts on. A highlight
// from page 3 to page 4 is found for page 3 here, but for both pages there.
constexpr char kSelectStartPage[] =
    LECTRA_ANNOTATION_SELECT " AND (StartPageNum = ?2 OR PageNum = ?2) AND Type <> 3 ORDER BY CreateTime DESC";
// ?2 the start paragraph, ?3 the end paragraph.
constexpr char kSelectRange[] = LECTRA_ANNOTATION_SELECT
    " AND Type <> 3 AND ((StartParaIndex <= ?3 AND EndParaIndex >= ?2) OR (ParaIndex >= ?2 AND ParaIndex <= ?3))"
    " ORDER BY CreateTime DESC";
// Has no third parameter, unlike its two neighbours. Columns that a kind leaves NULL make their
// comparison NULL, which counts as not true, so each row is judged by the paragraph columns it
// fills.
constexpr char kSelectRangeToEnd[] = LECTRA_ANNOTATION_SELECT
    " AND Type <> 3 AND (StartParaIndex >= ?2 OR EndParaIndex >= ?2 OR ParaIndex >= ?2) ORDER BY CreateTime DESC";
constexpr char kSelectRangeReversed[] = LECTRA_ANNOTATION_SELECT
    " AND Type <> 3 AND (EndParaIndex >= ?3 OR ParaIndex >= ?3) ORDER BY CreateTime DESC";
// No ORDER BY: the order of the bookmarks is whatever SQLite delivers, and callers that need one
// must sort.
constexpr char kSelectBookmarks[] = LECTRA_ANNOTATION_SELECT " AND Type = 3";
#undef LECTRA_ANNOTATION_SELECT

// Parameter numbers of the insert and column numbers of the reads (one
// less), in table order.
enum DataBaseColumn : int {
    // Starts at 1 because SQLite numbers parameters from 1; result columns count from 0, which the
    // DataBaseColumn readers allow for by subtracting 1.
    kColAnnID = 1,
    kColFileID,
    kColCreateTime,
    kColAuthor,
    kColLastModTime,
    kColType,
    kColPosOrder,
    kColColor,
    kColWidth,
    kColStyle,
    // The five start columns and the five end columns must each stay together and in this order:
    // DataBaseBindRange and DataBaseColumnPos reach them by adding 0 to 4 to the first, 11 to 15
    // for the start and 16 to 20 for the end.
    kColStartObjID,
    kColStartPageNum,
    kColStartObjElemIndex,
    kColStartParaIndex,
    kColStartElemIndex,
    kColEndObjID,
    kColEndPageNum,
    kColEndObjElemIndex,
    kColEndParaIndex,
    kColEndElemIndex,
    kColPoints,
    kColPageNum,
    kColCenterX,
    kColCenterY,
    kColPositionX,
    kColPositionY,
    kColParaIndex,
    kColElemIndex,
    kColContent,
};

// The creation time as the object holds it, and as the table keeps it.
constexpr char kDataBaseTimeRead[] = "yyyy-MM-dd HH:mm:ss";
// The quotes make T a literal letter in the pattern. Times in this fixed-width form sort by time
// when compared as text, which the queries ordered by CreateTime rely on.
constexpr char kDataBaseTimeWrite[] = "yyyy-MM-dd'T'HH:mm:ss";

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text may be a temporary.
// The length is passed in bytes, so no terminating zero is needed.
void DataBaseBindText(sqlite3_stmt* statement, int parameter, std::string_view text) {
    sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The UTF-8 string made here lives until the end of the full expression, long enough for the copy
// taken by the call.
void DataBaseBindText(sqlite3_stmt* statement, int parameter, const plat::Str& text) {
    DataBaseBindText(statement, parameter, std::string_view(plat::str::toUtf8(text)));
}

// A text column of a row read, or none for NULL.
std::optional<plat::Str> DataBaseColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column - 1);
    if (!text) return std::nullopt;
    // The byte count is asked for after the text on purpose: sqlite3_column_text may first convert
    // the value to UTF-8, and the count is then that of the converted text. The result is built
    // before the next step, which would make the pointer invalid.
    return plat::str::fromUtf8(
        std::string_view(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column - 1)));
}

// NULL reads as 0, so a caller cannot tell a missing number from a stored 0.
int64_t DataBaseColumnInt(sqlite3_stmt* statement, int column) {
    return sqlite3_column_int64(statement, column - 1);
}

// NULL reads as 0.0 here too; the width setters then turn such a width into 1.
double DataBaseColumnDouble(sqlite3_stmt* statement, int column) {
    return sqlite3_column_double(statement, column - 1);
}

std::string DataBaseDeviceName() { return plat::Device::profile().deviceName; }

// The creation time to store: the object's time in the T form when it reads
// as "yyyy-MM-dd HH:mm:ss", as it is when it does not, now when it has none.
std::string DataBaseCreateTime(const plat::Str& createdTime) {
    // Never destroyed: the store's steps run on a worker, which may still
    // use them while the program exits.
    static const plat::DateFormat& read = *new plat::DateFormat(kDataBaseTimeRead);
    // The static references are initialised once, even when several threads arrive together.
    static const plat::DateFormat& write = *new plat::DateFormat(kDataBaseTimeWrite);
    if (createdTime.empty()) return write.format(plat::Date::now());
    std::string text = plat::str::toUtf8(createdTime);
    // Only text that parses in the read form is rewritten, with T in place of the blank. Text
    // already in the T form is kept as it stands, so storing a row that was read back does not
    // alter its time.
    if (auto date = read.parse(text)) return write.format(*date);
    return text;
}

// Writes the ten position columns of a text range. An end that is missing, or a missing range,
// leaves its five parameters unbound and so NULL.
void DataBaseBindRange(sqlite3_stmt* statement, const std::shared_ptr<CMKRefContentObject>& range) {
    const std::shared_ptr<CMKRefPosObject> ends[2] = {range ? range->startPos() : nullptr,
                                                       range ? range->endPos() : nullptr};
    for (int end = 0; end < 2; ++end) {
        if (!ends[end]) continue;
        // Start is parameter 11 and end is 16; the five values follow in the column order of
        // DataBaseColumn, so the end's paragraph index goes to 16 + 3 = 19.
        const int first = end == 0 ? kColStartObjID : kColEndObjID;
        const CMKRefPosObject& pos = *ends[end];
        sqlite3_bind_int64(statement, first, static_cast<int64_t>(pos.nRefID()));
        sqlite3_bind_int64(statement, first + 1, static_cast<int64_t>(pos.nPageNumber()));
        sqlite3_bind_int64(statement, first + 2, static_cast<int64_t>(pos.nObjectElemIndex()));
        sqlite3_bind_int64(statement, first + 3, static_cast<int64_t>(pos.nParaIndex()));
        sqlite3_bind_int64(statement, first + 4, static_cast<int64_t>(pos.nParaElemIndex()));
    }
}

// The reverse of DataBaseBindRange for one end: `first` is kColStartObjID or kColEndObjID, and the
// five columns from there go to the constructor in table order. NULL columns give a position of
// zeros, not a null position. The casts between signed and unsigned keep the bits, so large values
// survive the round trip.
std::shared_ptr<CMKRefPosObject> DataBaseColumnPos(sqlite3_stmt* statement, int first) {
    auto column = [&](int offset) { return static_cast<uint64_t>(DataBaseColumnInt(statement, first + offset)); };
    return std::make_shared<CMKRefPosObject>(column(0), column(1), column(2), column(3), column(4));
}

// Fills what the kinds share. A NULL text column leaves the object's initial value instead of
// overwriting it.
void DataBaseReadBase(sqlite3_stmt* statement, CMKAnnotationObject& annotation) {
    annotation.setNID(static_cast<uint64_t>(DataBaseColumnInt(statement, kColAnnID)));
    if (auto author = DataBaseColumnText(statement, kColAuthor)) annotation.setAuthor(*author);
    if (auto created = DataBaseColumnText(statement, kColCreateTime)) annotation.setCreatedTime(*created);
}

void DataBaseReadSimpleText(sqlite3_stmt* statement, CMKAnnSimpleTextObject& annotation) {
    DataBaseReadBase(statement, annotation);
    if (auto content = DataBaseColumnText(statement, kColContent)) annotation.setStrContent(*content);
    annotation.setNPageNumber(DataBaseColumnInt(statement, kColPageNum));
    annotation.setNParaIndex(static_cast<uint64_t>(DataBaseColumnInt(statement, kColParaIndex)));
    annotation.setNElemIndex(static_cast<uint64_t>(DataBaseColumnInt(statement, kColElemIndex)));
}

// Used for highlights, underlines and cross-lines. The colour goes through the virtual setter, so
// stored text that is no colour ends as the kind's initial colour, the same as a NULL column.
void DataBaseReadTextBlock(sqlite3_stmt* statement, CMKAnnTextBlockObject& annotation) {
    DataBaseReadBase(statement, annotation);
    if (auto color = DataBaseColumnText(statement, kColColor))
        annotation.setColor(AnnotationParser::fromNSString2Color(color));
    // The range is made even when all its columns are NULL; an annotation stored without a range
    // therefore comes back with one full of zeros.
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(DataBaseColumnPos(statement, kColStartObjID));
    range->setEndPos(DataBaseColumnPos(statement, kColEndObjID));
    annotation.setRefObject(range);
}

// The object of one row, or none for a type the table does not keep.
std::shared_ptr<CMKAnnotationObject> DataBaseRowObject(sqlite3_stmt* statement) {
    // A NULL type reads as 0 and falls to the default, so such a row gives no object.
    switch (DataBaseColumnInt(statement, kColType)) {
    case CMKAnnTypeNote: {
        auto note = std::make_shared<CMKAnnNoteObject>();
        DataBaseReadSimpleText(statement, *note);
        note->setPtPosition(plat::Point{DataBaseColumnDouble(statement, kColPositionX),
                                        DataBaseColumnDouble(statement, kColPositionY)});
        // A fresh note counts as just made by the reader; one that comes from a row is already
        // stored.
        note->setBAddedNew(false);
        return note;
    }
    case CMKAnnTypeBookmark: {
        auto bookmark = std::make_shared<CMKAnnBookmarkObject>();
        DataBaseReadSimpleText(statement, *bookmark);
        return bookmark;
    }
    case CMKAnnTypeHighlight: {
        auto highlight = std::make_shared<CMKAnnHighlightObject>();
        DataBaseReadTextBlock(statement, *highlight);
        return highlight;
    }
    // Both kinds keep the same columns and differ only in their class, so the rest is read through
    // the shared base.
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline: {
        std::shared_ptr<CMKAnnLineObject> line;
        if (DataBaseColumnInt(statement, kColType) == CMKAnnTypeUnderline)
            line = std::make_shared<CMKAnnUnderlineObject>();
        else
            line = std::make_shared<CMKAnnCrosslineObject>();
        DataBaseReadTextBlock(statement, *line);
        // A REAL column: a width of 2.5 stays 2.5.
        line->setWidth(static_cast<float>(DataBaseColumnDouble(statement, kColWidth)));
        // Taken as stored, without a range check; a NULL column gives 0, which is none of the four
        // styles.
        line->setStyle(static_cast<int32_t>(DataBaseColumnInt(statement, kColStyle)));
        return line;
    }
    case CMKAnnTypePencil: {
        auto pencil = std::make_shared<CMKAnnPencilObject>();
        DataBaseReadBase(statement, *pencil);
        pencil->setNPageNumber(DataBaseColumnInt(statement, kColPageNum));
        pencil->setWidth(static_cast<float>(DataBaseColumnDouble(statement, kColWidth)));
        // Pencils use the base colour setter, so text that does not parse leaves the stroke
        // without a colour, while a NULL column leaves it red.
        if (auto color = DataBaseColumnText(statement, kColColor))
            pencil->setColor(AnnotationParser::fromNSString2Color(color));
        // Points that do not come in pairs give a null list, so users of a pencil must be ready
        // for one.
        if (auto points = DataBaseColumnText(statement, kColPoints))
            pencil->setArrayPoints(AnnotationParser::fromNSString2Points(points));
        return pencil;
    }
    default:
        return nullptr;
    }
}

}  // namespace

CMKDataBase::CMKDataBase() = default;

// Borrows the connection and the lock: the destructor releases neither, so both must outlive this
// object and every shared pointer to it.
CMKDataBase::CMKDataBase(sqlite3* database, plat::Lock* lock) : database_(database), lock_(lock) {}

CMKDataBase::~CMKDataBase() = default;

// Puts a new object in place of the shared one. The old object's file identifier is not carried
// over, so setFileIDbyPath has to run again, and code still holding the old pointer goes on with
// the old connection.
void CMKDataBase::createDatabaseLock(sqlite3* database, plat::Lock* lock) {
    setSharedDatabase(std::make_shared<CMKDataBase>(database, lock));
}

std::shared_ptr<CMKDataBase> CMKDataBase::sharedDatabase() {
    // Held across the test and the creation, so that two threads asking first cannot make two
    // objects.
    std::lock_guard<std::mutex> hold(g_sharedDatabaseMutex);
    if (!g_sharedDatabase) {
        g_sharedDatabase = std::make_shared<CMKDataBase>();
        // The callback takes g_sharedDatabaseMutex through setSharedDatabase. It may therefore run
        // only after this call has returned, since the mutex is held here and cannot be locked
        // twice by one thread.
        plat::SingletonRegistry::add("CMKDataBase", [] { setSharedDatabase(nullptr); });
    }
    return g_sharedDatabase;
}

// Passing null drops the shared object; the next call of sharedDatabase then makes a new one
// without a connection. Threads that already hold the old pointer keep it alive until they let go.
void CMKDataBase::setSharedDatabase(std::shared_ptr<CMKDataBase> database) {
    std::shared_ptr<CMKDataBase> old;
    {
        std::lock_guard<std::mutex> hold(g_sharedDatabaseMutex);
        old = std::exchange(g_sharedDatabase, std::move(database));
        if (g_sharedDatabase) plat::SingletonRegistry::add("CMKDataBase", [] { setSharedDatabase(nullptr); });
    }
    // The last holder of the old one frees it outside the lock.
}

// The identifier is atomic and not covered by the connection's lock. Methods that need it copy it
// once before their statement, so a change of book in between cannot mix two identifiers within
// one statement.
int64_t CMKDataBase::nFileID() const { return nFileID_.load(); }

void CMKDataBase::setNFileID(int64_t fileID) { nFileID_.store(fileID); }

// The one path to SQLite for every method here: takes the lock, prepares, lets `bind` fill the
// parameters, calls `row` once for each result row and finalises. Both callbacks run with the lock
// held, so they should only use the statement and the caller's locals and not start another
// statement. `rowID` and `changes` are optional and are written only on success.
bool CMKDataBase::runStatement(const char* sql, const StatementStep& bind, const StatementStep& row,
                               int64_t* rowID, int64_t* changes) {
    // Without a connection (or without the lock that guards it) nothing
    // touches a database.
    if (!database_ || !lock_) return false;
    // Held to the end of the method, because the row identifier and the change count belong to the
    // connection: another thread's statement in between would replace them.
    plat::LockGuard hold(*lock_);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // Finalising a null statement does nothing, so this needs no test.
        sqlite3_finalize(statement);
        return false;
    }
    // Results of the bind calls are not looked at; a parameter that is not bound is NULL to the
    // statement.
    if (bind) bind(statement);
    int rc;
    // Rows reach the callback before it is known whether the whole query succeeds. A caller must
    // not use what it gathered until true has come back.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (row) row(statement);
    sqlite3_finalize(statement);
    // The loop ends on anything but a row, so a busy database or a broken constraint lands here as
    // well as the normal end.
    if (rc != SQLITE_DONE) return false;
    if (rowID) *rowID = sqlite3_last_insert_rowid(database_);
    // Counts the rows of the connection's latest insert, update or delete, so it has meaning only
    // when the statement was one of these.
    if (changes) *changes = sqlite3_changes64(database_);
    return true;
}

// Gives the name under which the library stores a book: the path below Documents or Caches. The
// exact folders of the sandbox are tried first, then the last folder of either name in the path; a
// path that fits neither comes back unchanged.
std::optional<plat::Str> CMKDataBase::getPathRelative(const std::optional<plat::Str>& path) {
    if (!path) return std::nullopt;
    // A path inside this reader's own Documents or Caches folder is named from
    // that folder, whatever the folders above the data root are called: with
    // the root kept under a folder named Documents, the marker rule alone
    // would name a cached book from that outer folder, a name the library
    // never stored, and the book's marks would not be found.
    const plat::Sandbox sandbox = plat::Sandbox::current();
    if (!sandbox.root().empty()) {
        const std::string utf8 = plat::str::toUtf8(*path);
        for (const std::string& root : {sandbox.documents(), sandbox.caches()}) {
            // The slash test keeps a neighbour such as "/data/Documents2/a" from matching
            // "/data/Documents", and the length test keeps the folder itself, with or without its
            // slash, from becoming an empty name. "/data/Documents/a/b" gives "a/b".
            if (utf8.size() > root.size() + 1 && utf8.compare(0, root.size(), root) == 0 && utf8[root.size()] == '/')
                return plat::str::fromUtf8(utf8.substr(root.size() + 1));
        }
    }
    for (std::u16string_view marker : {std::u16string_view(u"/Documents/"), std::u16string_view(u"/Caches/")}) {
        // The last occurrence counts: "/x/Documents/y/Documents/b" gives "b". Caches is tried only
        // when the path holds no "/Documents/" at all.
        size_t at = path->rfind(marker);
        if (at == plat::Str::npos) continue;
        // A marker that ends the path leaves the whole path.
        if (at + marker.size() == path->size()) return path;
        return path->substr(at + marker.size());
    }
    return path;
}

// Looks the book up in FileInfo and makes its identifier the one that all later inserts and reads
// by book use.
void CMKDataBase::setFileIDbyPath(const std::optional<plat::Str>& path) {
    int64_t fileID = -1;
    std::optional<plat::Str> relative = getPathRelative(path);
    if (relative) {
        const std::string text = plat::str::toUtf8(*relative);
        int64_t found = -1;
        // The row's value is taken over only when the whole statement succeeded. No row leaves -1,
        // and with several rows for one path the last one wins.
        if (runStatement(
                kSelectFileID, [&](sqlite3_stmt* statement) { DataBaseBindText(statement, 1, std::string_view(text)); },
                [&](sqlite3_stmt* statement) { found = sqlite3_column_int64(statement, 0); }, nullptr))
            fileID = found;
    }
    // Set in every case, also to -1 for a missing path, an unknown book or a failed query, so that
    // the previous book's marks are not read or changed by mistake.
    setNFileID(fileID);
}

// A query that could not run also answers false, so false does not prove that the table is absent.
bool CMKDataBase::isExistsTable(const plat::Str& name) {
    bool found = false;
    runStatement(
        kTableExists, [&](sqlite3_stmt* statement) { DataBaseBindText(statement, 1, name); },
        [&](sqlite3_stmt*) { found = true; }, nullptr);
    return found;
}

// Drops the marks of all books, not only the current one. Fails when the table does not exist,
// because the statement has no IF EXISTS.
bool CMKDataBase::deleteAnnotationTable() { return runStatement(kDropAnnotationTable, nullptr, nullptr, nullptr); }

bool CMKDataBase::insertAnnotationsInfo() {
    // A table that does not exist is no reason not to create it.
    deleteAnnotationTable();
    // If the drop failed while the table is still there, this fails too and the old rows stay, so
    // true means a new and empty table.
    return runStatement(kCreateAnnotationTable, nullptr, nullptr, nullptr);
}

// Stores each object under the current file identifier, which must be set before. Objects that
// already have a row are updated, the others inserted.
bool CMKDataBase::saveAnnotations2Database(const std::shared_ptr<CMKAnnotationObjects>& annotations) {
    if (!annotations || !annotations->annObjects()) return false;
    // A copy of the list: the objects are changed (their nID), not the list.
    const std::vector<plat::Value> items = annotations->annObjects()->items();
    // The outcome of a single object is not passed on: one that cannot be stored does not stop the
    // rest, and true says only that there was a list.
    for (const plat::Value& value : items) insertAnnObject(value.object<CMKAnnotationObject>());
    return true;
}

// Insert or update, chosen by the object's nID. On an insert the new row's identifier is written
// into the object, so saving the same object again updates its row instead of adding a second one.
bool CMKDataBase::insertAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!annotation) return false;
    // Objects read from a document have nID 0, and SQLite numbers rows from 1 by itself, so they
    // take the insert path.
    if (isAnnObjectExists(annotation->nID())) return updateAnnObject(annotation);
    const int32_t kind = annotation->nType();
    bool ofItsKind = false;
    switch (kind) {
    // nType can be set freely and may disagree with the class. insertObjectRow casts by the kind
    // without a check, so a mismatch has to be caught here.
    case CMKAnnTypeNote: ofItsKind = dynamic_cast<CMKAnnNoteObject*>(annotation.get()); break;
    case CMKAnnTypeBookmark: ofItsKind = dynamic_cast<CMKAnnBookmarkObject*>(annotation.get()); break;
    case CMKAnnTypeHighlight: ofItsKind = dynamic_cast<CMKAnnHighlightObject*>(annotation.get()); break;
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline: ofItsKind = dynamic_cast<CMKAnnLineObject*>(annotation.get()); break;
    case CMKAnnTypePencil: ofItsKind = dynamic_cast<CMKAnnPencilObject*>(annotation.get()); break;
    default: return true;  // a kind the table does not keep
    }
    int64_t rowID = 0;
    // The identifier comes from the insert itself, read under the same lock. Asking for it in a
    // second statement could return another thread's row.
    if (!ofItsKind || !insertObjectRow(kind, *annotation, &rowID)) return false;
    annotation->setNID(static_cast<uint64_t>(rowID));
    return true;
}

// This and the insert methods below always add a row: they neither look for an existing one nor
// write the new identifier into the object. The row's kind comes from the method, not from nType.
bool CMKDataBase::insertNoteObject(const std::shared_ptr<CMKAnnNoteObject>& note) {
    return note && insertObjectRow(CMKAnnTypeNote, *note, nullptr);
}

bool CMKDataBase::insertBookmarkObject(const std::shared_ptr<CMKAnnBookmarkObject>& bookmark) {
    return bookmark && insertObjectRow(CMKAnnTypeBookmark, *bookmark, nullptr);
}

bool CMKDataBase::insertHighlightObject(const std::shared_ptr<CMKAnnHighlightObject>& highlight) {
    return highlight && insertObjectRow(CMKAnnTypeHighlight, *highlight, nullptr);
}

bool CMKDataBase::insertUnderlineObject(const std::shared_ptr<CMKAnnUnderlineObject>& underline) {
    return underline && insertObjectRow(CMKAnnTypeUnderline, *underline, nullptr);
}

bool CMKDataBase::insertDeletelineObject(const std::shared_ptr<CMKAnnCrosslineObject>& deleteline) {
    return deleteline && insertObjectRow(CMKAnnTypeDeleteline, *deleteline, nullptr);
}

bool CMKDataBase::insertPencilObject(const std::shared_ptr<CMKAnnPencilObject>& pencil) {
    return pencil && insertObjectRow(CMKAnnTypePencil, *pencil, nullptr);
}

// Adds one row of the given kind. The object must really be of the class that belongs to `kind`,
// because the casts below are not checked. Each kind binds only its own columns; all others, AnnID
// among them, stay unbound and become NULL.
bool CMKDataBase::insertObjectRow(int32_t kind, const CMKAnnotationObject& annotation, int64_t* rowID) {
    const int64_t fileID = nFileID();
    // Worked out before the statement, so that the connection's lock is not held while times are
    // parsed and formatted.
    const std::string createTime = DataBaseCreateTime(annotation.createdTime());
    // Bookmarks always carry the device's name; the other kinds theirs when
    // they have one.
    const std::string author = kind == CMKAnnTypeBookmark || annotation.author().empty()
                                   ? DataBaseDeviceName()
                                   : plat::str::toUtf8(annotation.author());
    // Captures by reference, which is sound because runStatement calls it before returning.
    auto bind = [&](sqlite3_stmt* statement) {
        sqlite3_bind_int64(statement, kColFileID, fileID);
        DataBaseBindText(statement, kColCreateTime, std::string_view(createTime));
        DataBaseBindText(statement, kColAuthor, std::string_view(author));
        sqlite3_bind_int64(statement, kColType, kind);
        sqlite3_bind_int64(statement, kColPosOrder, 0);
        // The colour is kept in the document's text form, opaque red as "255 0 0". Without a
        // colour the column stays NULL.
        auto bindColor = [&] {
            if (auto color = AnnotationParser::fromColor2NSString(annotation.color()))
                DataBaseBindText(statement, kColColor, *color);
        };
        switch (kind) {
        case CMKAnnTypeNote:
        case CMKAnnTypeBookmark: {
            const auto& simple = static_cast<const CMKAnnSimpleTextObject&>(annotation);
            // Only notes have a position and get a time of last change at the insert; a bookmark
            // leaves these columns NULL.
            if (kind == CMKAnnTypeNote) {
                static const plat::DateFormat& now = *new plat::DateFormat(kDataBaseTimeWrite);
                DataBaseBindText(statement, kColLastModTime, std::string_view(now.format(plat::Date::now())));
                const plat::Point position = static_cast<const CMKAnnNoteObject&>(annotation).ptPosition();
                sqlite3_bind_double(statement, kColPositionX, position.x);
                sqlite3_bind_double(statement, kColPositionY, position.y);
            }
            sqlite3_bind_int64(statement, kColPageNum, simple.nPageNumber());
            sqlite3_bind_int64(statement, kColParaIndex, static_cast<int64_t>(simple.nParaIndex()));
            sqlite3_bind_int64(statement, kColElemIndex, static_cast<int64_t>(simple.nElemIndex()));
            DataBaseBindText(statement, kColContent, simple.strContent());
            break;
        }
        case CMKAnnTypeHighlight:
            bindColor();
            // No page number is bound for the text kinds: the page queries find them by the pages
            // of the range's start and end.
            DataBaseBindRange(statement, static_cast<const CMKAnnTextBlockObject&>(annotation).refObject());
            break;
        case CMKAnnTypeUnderline:
        case CMKAnnTypeDeleteline: {
            const auto& line = static_cast<const CMKAnnLineObject&>(annotation);
            bindColor();
            sqlite3_bind_double(statement, kColWidth, line.width());
            sqlite3_bind_int64(statement, kColStyle, line.style());
            DataBaseBindRange(statement, line.refObject());
            break;
        }
        case CMKAnnTypePencil: {
            const auto& pencil = static_cast<const CMKAnnPencilObject&>(annotation);
            bindColor();
            sqlite3_bind_double(statement, kColWidth, pencil.width());
            // The points (1, 2.5) and (3, 4) are stored as "1.00 2.50 3.00 4.00", so coordinates
            // are rounded to two decimals. An empty list leaves the column NULL and reads back as
            // no list.
            if (auto points = AnnotationParser::fromPoints2NSString(pencil.arrayPoints()))
                DataBaseBindText(statement, kColPoints, *points);
            sqlite3_bind_int64(statement, kColPageNum, pencil.nPageNumber());
            break;
        }
        default:
            break;
        }
    };
    return runStatement(kInsertAnnotation, bind, nullptr, rowID);
}

// Gives 0 when the connection has inserted nothing yet and -1 when the statement cannot run.
// Because the value belongs to the connection, it is the caller's row only if nothing else was
// inserted since.
int64_t CMKDataBase::getlastInsertAnnID() {
    int64_t found = -1;
    auto row = [&](sqlite3_stmt* statement) { found = sqlite3_column_int64(statement, 0); };
    return runStatement(kLastInsertID, nullptr, row, nullptr) ? found : -1;
}

// Sends the object to the update of its kind. The row is found by nID alone, so the current book
// does not matter here.
bool CMKDataBase::updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!annotation) return false;
    switch (annotation->nType()) {
    // When the class does not fit nType the cast gives null, and the update method answers false
    // for it.
    case CMKAnnTypeNote: return updateNoteObject(std::dynamic_pointer_cast<CMKAnnNoteObject>(annotation));
    case CMKAnnTypeBookmark: return updateBookmarkObject(std::dynamic_pointer_cast<CMKAnnBookmarkObject>(annotation));
    case CMKAnnTypeHighlight:
        return updateHighlightObject(std::dynamic_pointer_cast<CMKAnnHighlightObject>(annotation));
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline:
        // Tests for the shared base only, as the insert does: the columns written are the same for
        // both line kinds.
        return dynamic_cast<CMKAnnLineObject*>(annotation.get()) &&
               updateObjectRow(annotation->nType(), *annotation);
    case CMKAnnTypePencil: return updatePencilObject(std::dynamic_pointer_cast<CMKAnnPencilObject>(annotation));
    default: return true;  // a kind the table does not keep
    }
}

bool CMKDataBase::updateNoteObject(const std::shared_ptr<CMKAnnNoteObject>& note) {
    return note && updateObjectRow(CMKAnnTypeNote, *note);
}

bool CMKDataBase::updateBookmarkObject(const std::shared_ptr<CMKAnnBookmarkObject>& bookmark) {
    return bookmark && updateObjectRow(CMKAnnTypeBookmark, *bookmark);
}

bool CMKDataBase::updateHighlightObject(const std::shared_ptr<CMKAnnHighlightObject>& highlight) {
    return highlight && updateObjectRow(CMKAnnTypeHighlight, *highlight);
}

bool CMKDataBase::updateUnderlineObject(const std::shared_ptr<CMKAnnUnderlineObject>& underline) {
    return underline && updateObjectRow(CMKAnnTypeUnderline, *underline);
}

bool CMKDataBase::updateDeletelineObject(const std::shared_ptr<CMKAnnCrosslineObject>& deleteline) {
    return deleteline && updateObjectRow(CMKAnnTypeDeleteline, *deleteline);
}

bool CMKDataBase::updatePencilObject(const std::shared_ptr<CMKAnnPencilObject>& pencil) {
    return pencil && updateObjectRow(CMKAnnTypePencil, *pencil);
}

// Writes the changeable columns of one kind into the row with the object's nID. As with
// insertObjectRow, the object must be of the class that belongs to `kind`.
bool CMKDataBase::updateObjectRow(int32_t kind, const CMKAnnotationObject& annotation) {
    const auto annID = static_cast<int64_t>(annotation.nID());
    const std::optional<plat::Str> color = AnnotationParser::fromColor2NSString(annotation.color());
    auto bindColor = [&](sqlite3_stmt* statement) {
        // Colour is parameter 1 in each statement that has one. An object without a colour leaves
        // it unbound, which sets the column to NULL and so clears an earlier colour.
        if (color) DataBaseBindText(statement, 1, *color);
    };
    // An update that finds no row (an object the table never took, or whose
    // row is gone) changed nothing: it fails.
    int64_t changes = 0;
    bool ran = false;
    switch (kind) {
    case CMKAnnTypeNote:
    case CMKAnnTypeBookmark: {
        const std::string now = plat::Date::now().description();
        const auto& simple = static_cast<const CMKAnnSimpleTextObject&>(annotation);
        // Notes and bookmarks change only their text and the time of the last change, which is
        // always now; the object's own lastModeTime is not used.
        ran = runStatement(
            kUpdateSimpleText,
            [&](sqlite3_stmt* statement) {
                DataBaseBindText(statement, 1, std::string_view(now));
                DataBaseBindText(statement, 2, simple.strContent());
                sqlite3_bind_int64(statement, 3, annID);
            },
            nullptr, nullptr, &changes);
        break;
    }
    case CMKAnnTypeHighlight:
        ran = runStatement(
            kUpdateHighlight,
            [&](sqlite3_stmt* statement) {
                bindColor(statement);
                sqlite3_bind_int64(statement, 2, annID);
            },
            nullptr, nullptr, &changes);
        break;
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline: {
        const auto& line = static_cast<const CMKAnnLineObject&>(annotation);
        // One statement writes colour, width and style together, so a change of one also stores
        // the object's current values of the other two.
        ran = runStatement(
            kUpdateLine,
            [&](sqlite3_stmt* statement) {
                bindColor(statement);
                sqlite3_bind_double(statement, 2, line.width());
                sqlite3_bind_int64(statement, 3, line.style());
                sqlite3_bind_int64(statement, 4, annID);
            },
            nullptr, nullptr, &changes);
        break;
    }
    case CMKAnnTypePencil: {
        const auto& pencil = static_cast<const CMKAnnPencilObject&>(annotation);
        const std::optional<plat::Str> points = AnnotationParser::fromPoints2NSString(pencil.arrayPoints());
        ran = runStatement(
            kUpdatePencil,
            [&](sqlite3_stmt* statement) {
                bindColor(statement);
                sqlite3_bind_double(statement, 2, pencil.width());
                // A stroke without points sets the column to NULL and thereby removes the points
                // stored before.
                if (points) DataBaseBindText(statement, 3, *points);
                sqlite3_bind_int64(statement, 4, annID);
            },
            nullptr, nullptr, &changes);
        break;
    }
    default:
        return true;
    }
    // SQLite counts each row that the WHERE clause matched, even when the new values equal the old
    // ones, so saving an unchanged object still succeeds.
    return ran && changes > 0;
}

// Unlike an update, a deletion that finds no row is a success: true means that the row is not
// there any more.
bool CMKDataBase::deleteAnnObject(uint64_t annID) {
    auto bind = [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, static_cast<int64_t>(annID)); };
    return runStatement(kDeleteAnnotation, bind, nullptr, nullptr);
}

// A failed query answers false as well; insertAnnObject then goes on to try an insert.
bool CMKDataBase::isAnnObjectExists(uint64_t annID) {
    bool found = false;
    auto bind = [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, static_cast<int64_t>(annID)); };
    runStatement(kAnnotationExists, bind, [&](sqlite3_stmt*) { found = true; }, nullptr);
    return found;
}

// For statements whose single parameter ?1 is the book's identifier. That no row matched is not an
// error.
bool CMKDataBase::runFileStatement(const char* sql) {
    const int64_t fileID = nFileID();
    return runStatement(
        sql, [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, fileID); }, nullptr, nullptr);
}

bool CMKDataBase::deleteFileAnnotations() { return runFileStatement(kDeleteFileAnnotations); }

// Marks the given rows one by one, each in a statement of its own, so a failure leaves the earlier
// marks in place. An empty list answers true, and so does an identifier without a row.
bool CMKDataBase::markAnnotationAdditions(const std::vector<uint64_t>& annIDs) {
    bool all = true;
    for (uint64_t annID : annIDs) {
        // The statement stands on the left of && so that it runs for each identifier, also after
        // one has failed.
        all = runStatement(
                  kMarkAddition,
                  [&](sqlite3_stmt* statement) {
                      sqlite3_bind_int64(statement, 1, kPosOrderAddition);
                      sqlite3_bind_int64(statement, 2, static_cast<int64_t>(annID));
                  },
                  nullptr, nullptr) &&
              all;
    }
    return all;
}

bool CMKDataBase::clearAnnotationAdditions() { return runFileStatement(kClearAdditions); }

bool CMKDataBase::countAnnotationAdditions(int64_t& whole, int64_t& additions) {
    // A group without rows yields no result row, so its count has to be 0 beforehand.
    whole = additions = 0;
    const int64_t fileID = nFileID();
    // For a book with five rows, two of them marked, the result rows are (0, 3) and (1, 2):
    // `whole` becomes 3 and `additions` 2. `whole` thus counts the rows that are not marked, not
    // the total.
    return runStatement(
        kCountAdditions,
        [&](sqlite3_stmt* statement) {
            sqlite3_bind_int64(statement, 1, fileID);
            sqlite3_bind_int64(statement, 2, kPosOrderAddition);
        },
        [&](sqlite3_stmt* statement) {
            (sqlite3_column_int64(statement, 0) ? additions : whole) = sqlite3_column_int64(statement, 1);
        },
        nullptr);
}

// Runs one of the select statements and builds the set from its rows; `parameters` are bound as
// ?1, ?2 and so on, the book's identifier first. False means that the read failed; true with a
// null set means that no row was found.
bool CMKDataBase::getAnnotationsfromSQL(const char* sql, std::initializer_list<int64_t> parameters,
                                        std::shared_ptr<CMKAnnotationObjects>& annotations) {
    annotations = nullptr;
    const std::vector<int64_t> values(parameters);
    auto objects = plat::Array::make();
    bool anyRow = false;
    auto bind = [&](sqlite3_stmt* statement) {
        // A value beyond the statement's last parameter is refused by SQLite and has no effect,
        // which lets getAnnotationsfromRange pass three values to kSelectRangeToEnd.
        for (size_t i = 0; i < values.size(); ++i) sqlite3_bind_int64(statement, static_cast<int>(i + 1), values[i]);
    };
    // The text-range kinds go to the front, so that they end in the reverse
    // of the rows' order before all others; the rest follow in order.
    auto row = [&](sqlite3_stmt* statement) {
        // Noted before the type is looked at, so rows of unknown types alone give an empty set
        // instead of null.
        anyRow = true;
        auto object = DataBaseRowObject(statement);
        if (!object) return;
        const int32_t kind = object->nType();
        // Rows in the order highlight A, note N, underline B end as B, A, N.
        if (kind == CMKAnnTypeHighlight || kind == CMKAnnTypeUnderline || kind == CMKAnnTypeDeleteline)
            objects->insert(0, plat::Value(std::static_pointer_cast<plat::Object>(object)));
        else
            objects->push(plat::Value(std::static_pointer_cast<plat::Object>(object)));
    };
    // Leaves the caller's set null on failure, dropping the objects already made from the first
    // rows.
    if (!runStatement(sql, bind, row, nullptr)) return false;
    if (anyRow) {
        annotations = std::make_shared<CMKAnnotationObjects>();
        annotations->setAnnObjects(objects);
    }
    return true;
}

// Null stands for both no rows and a failed read. A caller that has to tell them apart, for
// instance before writing the set elsewhere, needs readAllAnnotations.
std::shared_ptr<CMKAnnotationObjects> CMKDataBase::getAllAnnotations() {
    std::shared_ptr<CMKAnnotationObjects> annotations;
    readAllAnnotations(annotations);
    return annotations;
}

bool CMKDataBase::readAllAnnotations(std::shared_ptr<CMKAnnotationObjects>& annotations) {
    return getAnnotationsfromSQL(kSelectAll, {nFileID()}, annotations);
}

// Finds text ranges that start or end on the page and notes and pencil strokes placed on it,
// newest first in the rows' order; bookmarks are left out. Null also when the read fails.
std::shared_ptr<CMKAnnotationObjects> CMKDataBase::getAnnotationsfromPageNumber(int64_t pageNumber) {
    std::shared_ptr<CMKAnnotationObjects> annotations;
    getAnnotationsfromSQL(kSelectPage, {nFileID(), pageNumber}, annotations);
    return annotations;
}

std::shared_ptr<CMKAnnotationObjects> CMKDataBase::getAnnotationsfromStartPageNumber(int64_t pageNumber) {
    std::shared_ptr<CMKAnnotationObjects> annotations;
    getAnnotationsfromSQL(kSelectStartPage, {nFileID(), pageNumber}, annotations);
    return annotations;
}

// Works on whole paragraphs: the two element positions are accepted but not used. For paragraphs 5
// to 10, a highlight over 2 to 6 is found, since 2 <= 10 and 6 >= 5, while one over 11 to 12 is
// not.
std::shared_ptr<CMKAnnotationObjects> CMKDataBase::getAnnotationsfromRange(int64_t startParaIndex, int64_t,
                                                                           int64_t endParaIndex, int64_t) {
    // The ordinary case is tested first, so -1 means "to the end of the text" only when the start
    // paragraph is greater than -1.
    const char* sql = endParaIndex >= startParaIndex ? kSelectRange
                      : endParaIndex == -1           ? kSelectRangeToEnd
                                                     : kSelectRangeReversed;
    std::shared_ptr<CMKAnnotationObjects> annotations;
    getAnnotationsfromSQL(sql, {nFileID(), startParaIndex, endParaIndex}, annotations);
    return annotations;
}

// Covers the whole book. Bookmarks are not a text-range kind, so they keep the order in which the
// rows arrive.
std::shared_ptr<CMKAnnotationObjects> CMKDataBase::getBookmarksAnnObject() {
    std::shared_ptr<CMKAnnotationObjects> annotations;
    getAnnotationsfromSQL(kSelectBookmarks, {nFileID()}, annotations);
    return annotations;
}
