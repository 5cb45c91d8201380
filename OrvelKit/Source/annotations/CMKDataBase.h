// CMKDataBase: the SDK's access to the application's SQLite database, in
// which the annotations of the DRUX book being read are kept in one working
// table, "FileAnnotationsInfo". The application opens the database itself
// and hands the SDK the open connection and the lock that guards it
// (createDatabaseLock); the SDK never opens, closes or migrates the
// database, and reads the application's table "FileInfo" only for the
// book's file identifier ("FileID" of the row whose "FilePath" is the
// book's path after "/Documents/", or after "/Caches/").
//
// Every statement is prepared, bound, stepped and finalised under one hold
// of the handed-over lock, taken and released around each statement, never
// across two. Values only ever reach SQLite as bound parameters: every
// statement is a literal of this class's source. A statement succeeds only
// when its steps end in SQLITE_DONE (or give a row); anything else (a
// busy or read-only database, a full disk, a missing table) is a failure.
// The shared instance made before any hand-over has no connection: every
// operation of it fails without touching a database (false, -1, none).
//
// The table's columns, in order (the insert's parameter number is the
// column's place): AnnID (integer primary key, the object's nID, assigned
// by SQLite), FileID, CreateTime, Author, LastModTime, Type, PosOrder
// (always 0), Color, Width, Style, StartObjID, StartPageNum,
// StartObjElemIndex, StartParaIndex, StartElemIndex, EndObjID, EndPageNum,
// EndObjElemIndex, EndParaIndex, EndElemIndex, Points, PageNum, CenterX,
// CenterY (never written), PositionX, PositionY, ParaIndex, ElemIndex,
// Content. Columns a kind does not write stay NULL. Colours and point lists
// are stored in the text forms of AnnotationParser, which the "ReadingData"
// document shares: a colour as "%d %d %d" (red, green and blue times 255,
// cut toward zero; the alpha reads back as 1), a point list as its x and y
// values written "%0.2f", separated by single blanks (an empty list as
// NULL). Times are local ("yyyy-MM-dd'T'HH:mm:ss"), except the last change
// of a note or bookmark on update, in the platform's description of a date
// (UTC with offset).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "annotations/CMKAnnotationObject.h"
#include "core/Runtime.h"
#include "core/Threads.h"

struct sqlite3;
struct sqlite3_stmt;

class CMKDataBase : public plat::Object {
public:
    // The working table's name.
    static constexpr char16_t kAnnotationTableName[] = u"FileAnnotationsInfo";

    // No connection and no lock: every statement fails.
    CMKDataBase();
    // initWithDataBase:lock:. Neither is owned: the application keeps the
    // connection open and the lock alive while the SDK may use them.
    CMKDataBase(sqlite3* database, plat::Lock* lock);
    ~CMKDataBase() override;

    // Puts a new instance over the connection and lock in the shared one's
    // place (the application's hand-over).
    static void createDatabaseLock(sqlite3* database, plat::Lock* lock);
    // The shared instance; one without a connection when none was handed
    // over. Made on first use from any thread.
    static std::shared_ptr<CMKDataBase> sharedDatabase();
    // Puts another instance in the shared one's place; null drops it, so
    // that the next sharedDatabase makes one without a connection. An
    // application that closes its connection drops the instance first.
    static void setSharedDatabase(std::shared_ptr<CMKDataBase> database);

    // The book whose annotations are in use: 0 at first, -1 after a lookup
    // that found nothing.
    int64_t nFileID() const;
    void setNFileID(int64_t fileID);

    // The part of the path after the last "/Documents/"; without one, after
    // the last "/Caches/"; the whole path when neither occurs or the marker
    // ends the path. None for none.
    static std::optional<plat::Str> getPathRelative(const std::optional<plat::Str>& path);
    // nFileID from the FileInfo row of the path's relative form (the last
    // such row); -1 when there is none, the statement fails or the path is
    // none.
    void setFileIDbyPath(const std::optional<plat::Str>& path);

    // Whether the database's schema has a table of that name.
    bool isExistsTable(const plat::Str& name);
    // Drops the working table; false when it could not (a table that does
    // not exist included).
    bool deleteAnnotationTable();
    // Drops the working table and creates it again, empty, in the main
    // schema; false when the create fails.
    bool insertAnnotationsInfo();

    // Inserts (or updates) every object of the set in order; false for no
    // set or no list, otherwise true (each object tells its own result by
    // its nID).
    bool saveAnnotations2Database(const std::shared_ptr<CMKAnnotationObjects>& annotations);
    // Updates the object's row when a row has its nID; otherwise inserts it
    // by kind and gives it the new row's identifier. False for none and
    // when the insert or update fails: the object then keeps its nID (0 for
    // a new one), never another row's. True, storing nothing, for a kind
    // the table does not keep.
    bool insertAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation);
    // One insert each of the kind's columns (with FileID, CreateTime,
    // Author, Type and PosOrder); false for none or when it fails. They do
    // not change the object: insertAnnObject gives it its identifier.
    bool insertNoteObject(const std::shared_ptr<CMKAnnNoteObject>& note);
    bool insertBookmarkObject(const std::shared_ptr<CMKAnnBookmarkObject>& bookmark);
    bool insertHighlightObject(const std::shared_ptr<CMKAnnHighlightObject>& highlight);
    bool insertUnderlineObject(const std::shared_ptr<CMKAnnUnderlineObject>& underline);
    bool insertDeletelineObject(const std::shared_ptr<CMKAnnCrosslineObject>& deleteline);
    bool insertPencilObject(const std::shared_ptr<CMKAnnPencilObject>& pencil);
    // The connection's last inserted row identifier; -1 when the statement
    // fails.
    int64_t getlastInsertAnnID();

    // Updates the row of the object's nID by kind: the update's result;
    // true for a kind the table does not keep.
    bool updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation);
    // Note and bookmark: LastModTime (now) and Content; highlight: Color;
    // underline and delete line: Color, Width, Style; pencil: Color, Width,
    // Points. False for none, when the update fails, or when no row has the
    // object's nID (nothing was kept).
    bool updateNoteObject(const std::shared_ptr<CMKAnnNoteObject>& note);
    bool updateBookmarkObject(const std::shared_ptr<CMKAnnBookmarkObject>& bookmark);
    bool updateHighlightObject(const std::shared_ptr<CMKAnnHighlightObject>& highlight);
    bool updateUnderlineObject(const std::shared_ptr<CMKAnnUnderlineObject>& underline);
    bool updateDeletelineObject(const std::shared_ptr<CMKAnnCrosslineObject>& deleteline);
    bool updatePencilObject(const std::shared_ptr<CMKAnnPencilObject>& pencil);

    // Deletes the row with that identifier; false when the statement fails.
    bool deleteAnnObject(uint64_t annID);
    // Whether a row with that identifier exists.
    bool isAnnObjectExists(uint64_t annID);
    // Deletes every row of the current book (nFileID); false when the
    // statement fails.
    bool deleteFileAnnotations();

    // Rows a store added while it could not hold the book's own marks (a
    // part it could not read) carry PosOrder 1 instead of 0, so that the
    // opening that finds them left knows they are additions to the book's
    // marks, not the whole of them. False when a statement fails.
    static constexpr int64_t kPosOrderAddition = 1;
    bool markAnnotationAdditions(const std::vector<uint64_t>& annIDs);
    // Every row of the current book back to PosOrder 0.
    bool clearAnnotationAdditions();
    // The current book's rows: how many are whole (PosOrder 0 or anything
    // but 1) and how many additions.
    bool countAnnotationAdditions(int64_t& whole, int64_t& additions);

    // The reads, each over the rows of the current book (nFileID) only;
    // none when no row matches or the statement fails. Highlights,
    // underlines and delete lines come first, in the reverse of the rows'
    // order; notes, bookmarks and pencil strokes follow in the rows' order.
    // Rows of other types are skipped.
    //
    // Every row, by EndPageNum ascending.
    std::shared_ptr<CMKAnnotationObjects> getAllAnnotations();
    // The same read, telling a failed statement (false) from a book without
    // rows (true, and none).
    bool readAllAnnotations(std::shared_ptr<CMKAnnotationObjects>& annotations);
    // Bookmarks left out, newest CreateTime first: the rows whose
    // StartPageNum, EndPageNum or PageNum is the page.
    std::shared_ptr<CMKAnnotationObjects> getAnnotationsfromPageNumber(int64_t pageNumber);
    // ... whose StartPageNum or PageNum is the page.
    std::shared_ptr<CMKAnnotationObjects> getAnnotationsfromStartPageNumber(int64_t pageNumber);
    // ... that meet the paragraphs from the start to the end paragraph (an
    // end of -1 reaches to the book's end; an end before the start, the
    // rows that reach the end paragraph); the element indexes take no part.
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnotationsfromRange(int64_t startParaIndex,
                                                                          int64_t startElemIndex, int64_t endParaIndex,
                                                                          int64_t endElemIndex);
    // The bookmarks, in the order SQLite gives them.
    std::shared_ptr<CMKAnnotationObjects> getBookmarksAnnObject();

private:
    // Runs one statement (a literal of this file) with its integer
    // parameters under the lock and turns its rows into objects; false when
    // it fails.
    bool getAnnotationsfromSQL(const char* sql, std::initializer_list<int64_t> parameters,
                               std::shared_ptr<CMKAnnotationObjects>& annotations);
    // Runs one statement under one hold of the lock: `bind` binds its
    // parameters, `row` (when given) reads each row it gives; with `rowID`,
    // the new row's identifier is read in the same hold, so that another
    // statement on the shared connection cannot come in between; with
    // `changes`, the count of rows it changed, likewise. True only when the
    // steps end in SQLITE_DONE.
    using StatementStep = std::function<void(sqlite3_stmt*)>;
    bool runStatement(const char* sql, const StatementStep& bind, const StatementStep& row, int64_t* rowID,
                      int64_t* changes = nullptr);
    // Runs a statement whose one parameter is the current book's FileID.
    bool runFileStatement(const char* sql);
    // The insert and update of an object of the kind (its class checked by
    // the caller).
    bool insertObjectRow(int32_t kind, const CMKAnnotationObject& annotation, int64_t* rowID);
    bool updateObjectRow(int32_t kind, const CMKAnnotationObject& annotation);

    sqlite3* database_ = nullptr;
    plat::Lock* lock_ = nullptr;
    std::atomic<int64_t> nFileID_{0};
};
