// The annotation working table on a database file as the application keeps
// it: the rows the four kinds write, checked through the sqlite3 program, a
// reader other than the table's own; the book's file identifier from its
// path; reads with their order and their skipped rows; and failures (a
// read-only connection, no connection) answered as failures, with no
// identifier taken from another row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnnotationDatabase.h"
#include "annotations/CMKAnnotationObject.h"
#include "annotations/CMKDataBase.h"
#include "annotations/CMKPageObject.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace {

using orveltest::AnnotationDatabase;

// Each vector is read in the constructor order of CMKRefPosObject: nRefID, nPageNumber,
// nObjectElemIndex, nParaIndex, nParaElemIndex. Both must hold at least five numbers, since the
// indexing is unchecked.
std::shared_ptr<CMKRefContentObject> TableRange(std::vector<uint64_t> start, std::vector<uint64_t> end) {
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(start[0], start[1], start[2], start[3], start[4]));
    range->setEndPos(std::make_shared<CMKRefPosObject>(end[0], end[1], end[2], end[3], end[4]));
    return range;
}

// Boxes each point as a plat::Value, the form setArrayPoints takes; the order is kept, as it is
// the order of the stroke.
std::shared_ptr<plat::Array> TablePoints(std::vector<plat::Point> points) {
    auto array = plat::Array::make();
    for (const plat::Point& point : points) array->push(plat::Value(point));
    return array;
}

// The objects of a read, unboxed.
std::vector<std::shared_ptr<CMKAnnotationObject>> TableObjects(const std::shared_ptr<CMKAnnotationObjects>& set) {
    // A read that finds no rows answers with a null set, so null, like a set without a list,
    // becomes an empty vector here. The order of the set is kept for the tests that compare it.
    std::vector<std::shared_ptr<CMKAnnotationObject>> objects;
    if (set && set->annObjects())
        for (const plat::Value& value : set->annObjects()->items())
            objects.push_back(value.object<CMKAnnotationObject>());
    return objects;
}

// Reduces a read to its type numbers in order, so one comparison checks which rows came back, how
// many, and in what sequence.
std::vector<int32_t> TableTypes(const std::shared_ptr<CMKAnnotationObjects>& set) {
    std::vector<int32_t> types;
    for (const auto& object : TableObjects(set)) types.push_back(object->nType());
    return types;
}

// Returns the first object whose nType matches, cast to T. The result is null both when no such
// object exists and when the number matches but the class does not, so callers assert on it before
// use.
template <class T>
std::shared_ptr<T> TableFind(const std::shared_ptr<CMKAnnotationObjects>& set, int32_t type) {
    for (const auto& object : TableObjects(set))
        if (object->nType() == type) return std::dynamic_pointer_cast<T>(object);
    return nullptr;
}

// A highlight, an underline, a note and a pencil stroke, each with values of
// its own.
struct FourKinds {
    // The members are declared below, but their initialisers run before this body, so the pointers
    // are already set. Each kind leaves something out or gives an awkward value, so that the
    // table's substitutes and conversions can be seen in the stored rows.
    FourKinds() {
        // No author and no colour are set here: the row must show the device's name and the
        // initial yellow.
        highlight->setCreatedTime(u"2026-03-04 05:06:07");
        highlight->setRefObject(TableRange({11, 2, 3, 4, 5}, {12, 3, 6, 7, 8}));

        underline->setAuthor(u"Ann");
        // 0.5 falls between two bytes: 0.5 * 255 is 127.5, which is stored as 127. No creation
        // time is set for this object, so the table fills in the current one.
        underline->setColor(plat::Color::rgba(0, 0.5, 1));
        underline->setWidth(2.5f);
        underline->setStyle(3);
        underline->setRefObject(TableRange({21, 4, 0, 9, 1}, {21, 4, 5, 9, 6}));

        note->setCreatedTime(u"not a time");
        note->setAuthor(u"Ann");
        note->setNPageNumber(7);
        note->setPtPosition(plat::Point{12.5, 30.25});
        note->setNParaIndex(9);
        note->setNElemIndex(4);
        note->setStrContent(u"a note");

        pencil->setCreatedTime(u"2026-03-04T05:06:07");
        pencil->setColor(plat::Color::rgba(0.2, 0.4, 0.6));
        pencil->setWidth(3);
        pencil->setNPageNumber(2);
        // The second point has more than two decimals on purpose: 30.004 is written as 30.00 and
        // 40.256 as 40.26.
        pencil->setArrayPoints(TablePoints({{10, 20.5}, {30.004, 40.256}}));
    }
    std::shared_ptr<CMKAnnHighlightObject> highlight = std::make_shared<CMKAnnHighlightObject>();
    std::shared_ptr<CMKAnnUnderlineObject> underline = std::make_shared<CMKAnnUnderlineObject>();
    std::shared_ptr<CMKAnnNoteObject> note = std::make_shared<CMKAnnNoteObject>();
    std::shared_ptr<CMKAnnPencilObject> pencil = std::make_shared<CMKAnnPencilObject>();
};

// The working table made for a book of the catalogue.
struct TableFixture {
    // The order counts. The catalogue row must exist before setFileIDbyPath looks it up, and the
    // identifier must be known before annotations are inserted, because they are stored under it.
    // insertAnnotationsInfo then makes the empty working table.
    TableFixture() {
        fileID = database.addFile("Books/river.drux");
        table = database.handOver();
        table->setFileIDbyPath(bookPath);
        EXPECT_EQ(fileID, table->nFileID());
        EXPECT_TRUE(table->insertAnnotationsInfo());
    }
    // Declaration order matters: AnnotationDatabase asks for the current sandbox's path in its
    // constructor, so the harness comes first. Destruction runs in reverse, so the table pointer
    // goes before the database closes its connection, and the harness goes last.
    plat::test::Harness harness;
    AnnotationDatabase database;
    std::shared_ptr<CMKDataBase> table;
    plat::Str bookPath = plat::str::fromUtf8(plat::Sandbox::current().documents() + "/Books/river.drux");
    int64_t fileID = 0;
};

}  // namespace

TEST(AnnotationTable, TheDatabaseFileIsInWalModeAndTheTableHasItsColumns) {
    TableFixture fixture;
    EXPECT_EQ(plat::fs::parent(fixture.database.path()), fixture.harness.sandbox().library());
    // WAL mode is recorded in the database file itself, so a separate process that opens the file
    // sees it too.
    EXPECT_EQ(std::vector<std::string>{"wal"}, fixture.database.sqliteProgram("PRAGMA journal_mode;"));
    EXPECT_TRUE(fixture.table->isExistsTable(CMKDataBase::kAnnotationTableName));
    EXPECT_TRUE(fixture.table->isExistsTable(u"FileInfo"));
    // A prefix of the real table name must not count as a match, so the lookup has to compare
    // whole names.
    EXPECT_FALSE(fixture.table->isExistsTable(u"FileAnnotations"));
    // Column, declared type, not null, primary key.
    EXPECT_EQ((std::vector<std::string>{
                  "AnnID|integer|1|1",        "FileID|integer|0|0",      "CreateTime|datetime|0|0",
                  "Author|varchar|0|0",       "LastModTime|datetime|0|0", "Type|integer|0|0",
                  "PosOrder|integer|0|0",     "Color|varchar|0|0",       "Width|float|0|0",
                  "Style|integer|0|0",        "StartObjID|integer|0|0",  "StartPageNum|integer|0|0",
                  "StartObjElemIndex|integer|0|0", "StartParaIndex|integer|0|0", "StartElemIndex|integer|0|0",
                  "EndObjID|integer|0|0",     "EndPageNum|integer|0|0",  "EndObjElemIndex|integer|0|0",
                  "EndParaIndex|integer|0|0", "EndElemIndex|integer|0|0", "Points|varchar|0|0",
                  "PageNum|integer|0|0",      "CenterX|float|0|0",       "CenterY|float|0|0",
                  "PositionX|float|0|0",      "PositionY|float|0|0",     "ParaIndex|integer|0|0",
                  "ElemIndex|integer|0|0",    "Content|varchar|0|0"}),
              fixture.database.sqliteProgram(
                  "SELECT name, lower(type), \"notnull\", pk FROM pragma_table_info('FileAnnotationsInfo');"));

    // Made again, the table is empty.
    EXPECT_TRUE(fixture.table->insertAnnObject(std::make_shared<CMKAnnHighlightObject>()));
    // Calling this on an existing table succeeds and discards its rows, so it must not be used
    // merely to make sure that the table exists.
    EXPECT_TRUE(fixture.table->insertAnnotationsInfo());
    EXPECT_EQ(std::vector<std::string>{"0"},
              fixture.database.sqliteProgram("SELECT count(*) FROM FileAnnotationsInfo;"));
    // Dropped, it is gone, and a second drop fails.
    EXPECT_TRUE(fixture.table->deleteAnnotationTable());
    // The second drop reports failure, so callers can't treat deleteAnnotationTable as a harmless
    // repeat.
    EXPECT_FALSE(fixture.table->isExistsTable(CMKDataBase::kAnnotationTableName));
    EXPECT_FALSE(fixture.table->deleteAnnotationTable());
}

TEST(AnnotationTable, FourKindsAreStoredAsTheSqliteProgramShowsThemAndReadBack) {
    TableFixture fixture;
    FourKinds kinds;
    for (auto object : std::vector<std::shared_ptr<CMKAnnotationObject>>{kinds.highlight, kinds.underline,
                                                                         kinds.note, kinds.pencil})
        EXPECT_TRUE(fixture.table->insertAnnObject(object));
    // A successful insert writes the new row's identifier back into the object. The table is
    // fresh, so the numbers run from 1 in insertion order, and later calls use them to find the
    // row.
    EXPECT_EQ(1u, kinds.highlight->nID());
    EXPECT_EQ(2u, kinds.underline->nID());
    EXPECT_EQ(3u, kinds.note->nID());
    EXPECT_EQ(4u, kinds.pencil->nID());
    EXPECT_EQ(4, fixture.table->getlastInsertAnnID());

    // The 29 columns of each row. Times are local (the harness's zone is
    // eight hours east, its clock at 2026-01-01T00:00Z): a time with a blank
    // gets its T, one that does not read (a word, the T form) is kept, none
    // is now. An empty author is the device's.
    const std::string id = std::to_string(fixture.fileID);
    // Columns that a kind does not use are NULL, not 0, apart from PosOrder. Only the note has
    // LastModTime filled on its first insert. The pencil's 0.2, 0.4 and 0.6 become 51, 102 and
    // 153, and its points become one string of numbers with two decimals.
    EXPECT_EQ((std::vector<std::string>{
                  "1|" + id + "|2026-03-04T05:06:07|Test Device|NULL|4|0|255 239 113|NULL|NULL|"
                              "11|2|3|4|5|12|3|6|7|8|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "2|" + id + "|2026-01-01T08:00:00|Ann|NULL|5|0|0 127 255|2.5|3|"
                              "21|4|0|9|1|21|4|5|9|6|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "3|" + id + "|not a time|Ann|2026-01-01T08:00:00|1|0|NULL|NULL|NULL|"
                              "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|7|NULL|NULL|12.5|30.25|9|4|"
                              "a note",
                  "4|" + id + "|2026-03-04T05:06:07|Test Device|NULL|7|0|51 102 153|3.0|NULL|"
                              "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|10.00 20.50 30.00 40.26|2|"
                              "NULL|NULL|NULL|NULL|NULL|NULL|NULL"}),
              fixture.database.sqliteProgram("SELECT * FROM FileAnnotationsInfo ORDER BY AnnID;"));

    // The count is guarded because a read may return null; a null result then fails the assertion
    // and does not crash the test.
    auto all = fixture.table->getAllAnnotations();
    ASSERT_EQ(4, all ? all->getAnnotationCount() : 0);
    auto highlight = TableFind<CMKAnnHighlightObject>(all, CMKAnnTypeHighlight);
    ASSERT_NE(nullptr, highlight);
    EXPECT_EQ(1u, highlight->nID());
    EXPECT_EQ(u"2026-03-04T05:06:07", highlight->createdTime());
    EXPECT_EQ(u"Test Device", highlight->author());
    EXPECT_EQ(CMKAnnHighlightObject::initialColor(), highlight->color());
    // Its page is in its range; it has no rectangles.
    EXPECT_EQ(0, highlight->nPageNumber());
    EXPECT_EQ(nullptr, highlight->rectsArray());
    ASSERT_NE(nullptr, highlight->refObject());
    // Flattens a position into the same five-number order as TableRange. A null position gives an
    // empty vector, so a missing end shows as a mismatch.
    auto fields = [](const std::shared_ptr<CMKRefPosObject>& pos) {
        return pos ? std::vector<uint64_t>{pos->nRefID(), pos->nPageNumber(), pos->nObjectElemIndex(),
                                           pos->nParaIndex(), pos->nParaElemIndex()}
                   : std::vector<uint64_t>{};
    };
    EXPECT_EQ((std::vector<uint64_t>{11, 2, 3, 4, 5}), fields(highlight->refObject()->startPos()));
    EXPECT_EQ((std::vector<uint64_t>{12, 3, 6, 7, 8}), fields(highlight->refObject()->endPos()));

    auto underline = TableFind<CMKAnnUnderlineObject>(all, CMKAnnTypeUnderline);
    ASSERT_NE(nullptr, underline);
    // The width is a REAL column: 2.5 stays 2.5.
    EXPECT_FLOAT_EQ(2.5f, underline->width());
    EXPECT_EQ(3, underline->style());
    // Colours pass through bytes, so what is read is not quite what was set: 0.5 was stored as 127
    // and returns as 127/255, about 0.498.
    EXPECT_EQ(plat::Color::rgba(0, 127.0 / 255, 1), underline->color());

    auto note = TableFind<CMKAnnNoteObject>(all, CMKAnnTypeNote);
    ASSERT_NE(nullptr, note);
    EXPECT_EQ(u"a note", note->strContent());
    EXPECT_EQ(u"not a time", note->createdTime());
    EXPECT_EQ(7, note->nPageNumber());
    EXPECT_EQ((plat::Point{12.5, 30.25}), note->ptPosition());
    EXPECT_EQ(9u, note->nParaIndex());
    EXPECT_EQ(4u, note->nElemIndex());
    // A note from the database is not a newly added one, although a note object starts with this
    // flag set.
    EXPECT_FALSE(note->bAddedNew());

    auto pencil = TableFind<CMKAnnPencilObject>(all, CMKAnnTypePencil);
    ASSERT_NE(nullptr, pencil);
    EXPECT_EQ(2, pencil->nPageNumber());
    EXPECT_FLOAT_EQ(3, pencil->width());
    // These components survive the trip unchanged because they fall on whole bytes: 51/255 is 0.2,
    // 102/255 is 0.4 and 153/255 is 0.6.
    EXPECT_EQ(plat::Color::rgba(0.2, 0.4, 0.6), pencil->color());
    ASSERT_NE(nullptr, pencil->arrayPoints());
    ASSERT_EQ(2u, pencil->arrayPoints()->size());
    EXPECT_EQ((plat::Point{10, 20.5}), pencil->arrayPoints()->at(0).toPoint());
    // The rounded text is what comes back, not the point that was drawn: 30.004 returns as 30.00
    // and 40.256 as 40.26.
    EXPECT_EQ((plat::Point{30.0f, 40.26f}), pencil->arrayPoints()->at(1).toPoint());
}

TEST(AnnotationTable, ABookmarkCarriesTheDeviceNameAndAStoredRowIsUpdatedInPlace) {
    TableFixture fixture;
    auto bookmark = std::make_shared<CMKAnnBookmarkObject>();
    // A bookmark's own author is not stored: the row below shows the device's name in place of
    // this one. The other kinds keep an author that was set.
    bookmark->setAuthor(u"Someone");
    bookmark->setNPageNumber(5);
    bookmark->setStrContent(u"Chapter two");
    ASSERT_TRUE(fixture.table->insertAnnObject(bookmark));
    FourKinds kinds;
    ASSERT_TRUE(fixture.table->insertAnnObject(kinds.underline));
    ASSERT_TRUE(fixture.table->insertAnnObject(kinds.pencil));
    EXPECT_EQ(std::vector<std::string>{"Test Device|NULL|Chapter two|5"},
              fixture.database.sqliteProgram(
                  "SELECT Author, LastModTime, Content, PageNum FROM FileAnnotationsInfo WHERE Type = 3;"));

    // An object whose nID names a row changes that row; nothing is added.
    fixture.harness.advance(plat::Seconds(90));
    // The bookmark got its nID from the first insert, so this second insertAnnObject is an update
    // of row 1. The clock was moved by 90 seconds so that the new modification time can be told
    // from the start time.
    bookmark->setStrContent(u"Chapter 2");
    EXPECT_TRUE(fixture.table->insertAnnObject(bookmark));
    kinds.underline->setWidth(4);
    kinds.underline->setStyle(2);
    kinds.underline->setColor(plat::Color::rgba(1, 0, 0));
    EXPECT_TRUE(fixture.table->insertAnnObject(kinds.underline));
    kinds.pencil->setArrayPoints(TablePoints({{1, 2}}));
    // The pencil goes through updateAnnObject directly, while the other two reach their rows
    // through insertAnnObject; both ways must change the row in place.
    EXPECT_TRUE(fixture.table->updateAnnObject(kinds.pencil));
    EXPECT_EQ(1u, bookmark->nID());
    // Only the bookmark gains a LastModTime, and it is in UTC: 00:00:00 plus 90 seconds gives
    // 00:01:30. That differs from the note's first insert, which writes local time with a T. Three
    // rows in and three rows out show that no update added one.
    EXPECT_EQ((std::vector<std::string>{
                  // The last change in the platform's description of a date.
                  "1|3|2026-01-01 00:01:30 +0000|Chapter 2|NULL|NULL|NULL|NULL",
                  "2|5|NULL|NULL|255 0 0|4.0|2|NULL",
                  "3|7|NULL|NULL|51 102 153|3.0|NULL|1.00 2.00",
              }),
              fixture.database.sqliteProgram("SELECT AnnID, Type, LastModTime, Content, Color, Width, Style, Points "
                                             "FROM FileAnnotationsInfo ORDER BY AnnID;"));
    // The bookmark is picked out from among three kinds stored for the same book.
    auto bookmarks = fixture.table->getBookmarksAnnObject();
    ASSERT_EQ((std::vector<int32_t>{CMKAnnTypeBookmark}), TableTypes(bookmarks));
    EXPECT_EQ(u"Chapter 2", TableFind<CMKAnnBookmarkObject>(bookmarks, CMKAnnTypeBookmark)->strContent());

    // Deleted, the row is gone; the others stay.
    EXPECT_TRUE(fixture.table->isAnnObjectExists(2));
    EXPECT_TRUE(fixture.table->deleteAnnObject(2));
    EXPECT_FALSE(fixture.table->isAnnObjectExists(2));
    // The remaining rows keep their identifiers after a deletion, so objects already holding nID 1
    // or 3 still name the right row.
    EXPECT_EQ(std::vector<std::string>{"1|3"},
              fixture.database.sqliteProgram("SELECT group_concat(AnnID, '|') FROM FileAnnotationsInfo;"));
}

TEST(AnnotationTable, TheFileIDOfAPathUnderDocumentsOrCaches) {
    plat::test::Harness harness;
    AnnotationDatabase database;
    auto table = database.handOver();
    struct Case {
        std::optional<plat::Str> path, relative;
    };
    // A path is returned whole when it has no marker folder, and also when nothing follows the
    // marker, so the result is not cut down to an empty name. A missing path stays missing, which
    // is distinct from an empty one.
    const Case cases[] = {
        {u"/home/a/Documents/Books/river.drux", u"Books/river.drux"},
        // The last "/Documents/" counts.
        {u"/home/a/Documents/old/Documents/river.drux", u"river.drux"},
        {u"/home/a/Library/Caches/river.drux", u"river.drux"},
        // "/Documents/" before "/Caches/", wherever they stand.
        {u"/home/a/Documents/x/Caches/river.drux", u"x/Caches/river.drux"},
        {u"/home/a/Documents/", u"/home/a/Documents/"},
        {u"/home/a/Library/Caches/", u"/home/a/Library/Caches/"},
        {u"river.drux", u"river.drux"},
        {u"", u""},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::str::toUtf8(c.path.value_or(u"(none)")));
        EXPECT_EQ(c.relative, table->getPathRelative(c.path));
    }

    // This must be the first row added: the lookup table below expects its identifier to be the
    // literal 1, the first number of a new catalogue.
    database.addFile("Books/river.drux");
    const int64_t cached = database.addFile("sea.drux");
    // Two rows of one path: the last one's.
    database.addFile("Books/lake.drux");
    const int64_t lastLake = database.addFile("Books/lake.drux");
    const std::string root = harness.sandbox().root();
    struct Lookup {
        std::optional<plat::Str> path;
        int64_t fileID;
    };
    const Lookup lookups[] = {
        {plat::str::fromUtf8(harness.sandbox().documents() + "/Books/river.drux"), 1},
        {plat::str::fromUtf8(harness.sandbox().caches() + "/sea.drux"), cached},
        {plat::str::fromUtf8(root + "/Documents/Books/lake.drux"), lastLake},
        {plat::str::fromUtf8(root + "/Documents/Books/missing.drux"), -1},
        {std::nullopt, -1},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(plat::str::toUtf8(lookup.path.value_or(u"(none)")));
        // The reset to 0 keeps an earlier answer from passing for this one. It also shows that a
        // failed lookup writes -1 and does not leave the old identifier in place, under which rows
        // of the wrong book would be used.
        table->setNFileID(0);
        table->setFileIDbyPath(lookup.path);
        EXPECT_EQ(lookup.fileID, table->nFileID());
    }
}

TEST(AnnotationTable, ReadsKeepToTheBookInTheirOrderAndSkipOtherTypes) {
    TableFixture fixture;
    // Oldest first: a highlight, a note, an underline, all on page 3.
    auto highlight = std::make_shared<CMKAnnHighlightObject>();
    highlight->setCreatedTime(u"2026-02-01 10:00:00");
    // Covers paragraphs 2 to 4 on page 3 alone, while the underline below starts on page 3 and
    // ends on page 4 with paragraph 5 at both ends. The page and paragraph reads further down
    // depend on these numbers.
    highlight->setRefObject(TableRange({1, 3, 0, 2, 0}, {1, 3, 9, 4, 0}));
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setCreatedTime(u"2026-02-01 11:00:00");
    note->setNPageNumber(3);
    note->setNParaIndex(6);
    auto underline = std::make_shared<CMKAnnUnderlineObject>();
    underline->setCreatedTime(u"2026-02-01 12:00:00");
    underline->setRefObject(TableRange({1, 3, 0, 5, 0}, {1, 4, 0, 5, 3}));
    auto bookmark = std::make_shared<CMKAnnBookmarkObject>();
    // The bookmark sits on the same page as the others, yet the page reads must leave it out. Only
    // the read of the whole book returns it.
    bookmark->setNPageNumber(3);
    for (auto object : std::vector<std::shared_ptr<CMKAnnotationObject>>{highlight, note, underline, bookmark})
        ASSERT_TRUE(fixture.table->insertAnnObject(object));
    // Rows of a type the table does not keep, and another book's row.
    fixture.database.exec("INSERT INTO FileAnnotationsInfo (FileID, Type, PageNum, CreateTime) VALUES (" +
                          std::to_string(fixture.fileID) + ", 2, 3, '2026-02-01 13:00:00'), (" +
                          std::to_string(fixture.fileID) + ", 0, 3, '2026-02-01 14:00:00'), (" +
                          std::to_string(fixture.fileID + 1) + ", 1, 3, '2026-02-01 15:00:00')");

    // The rows come newest first (underline, note, highlight): the text
    // ranges go to the front in reverse, the note after them.
    EXPECT_EQ((std::vector<int32_t>{CMKAnnTypeHighlight, CMKAnnTypeUnderline, CMKAnnTypeNote}),
              TableTypes(fixture.table->getAnnotationsfromPageNumber(3)));
    // Page 4 lies in the underline's span of 3 to 4, so the page read finds it. The start-page
    // read looks only at where a range begins, finds nothing on 4 and answers null, not an empty
    // set.
    EXPECT_EQ((std::vector<int32_t>{CMKAnnTypeUnderline}), TableTypes(fixture.table->getAnnotationsfromPageNumber(4)));
    EXPECT_EQ(nullptr, fixture.table->getAnnotationsfromStartPageNumber(4));
    EXPECT_EQ((std::vector<int32_t>{CMKAnnTypeHighlight, CMKAnnTypeUnderline, CMKAnnTypeNote}),
              TableTypes(fixture.table->getAnnotationsfromStartPageNumber(3)));
    // Seven rows are in the table. The highlight, note, underline and bookmark count; the rows of
    // type 2 and type 0 and the row of the other book do not.
    EXPECT_EQ(4, fixture.table->getAllAnnotations()->getAnnotationCount());

    // Paragraph ranges: the highlight holds 2..4, the underline 5, the note
    // sits at 6.
    struct Range {
        int64_t start, end;
        std::vector<int32_t> types;
    };
    // An annotation belongs to a range when the two overlap, ends included. For 4..6 the highlight
    // still counts because it ends at 4, the underline is at 5 and the note at 6. For 9..5 the
    // highlight drops out, as its last paragraph, 4, lies before 5.
    const Range ranges[] = {
        {3, 3, {CMKAnnTypeHighlight}},
        {4, 6, {CMKAnnTypeHighlight, CMKAnnTypeUnderline, CMKAnnTypeNote}},
        {7, 9, {}},
        // To the book's end.
        {5, -1, {CMKAnnTypeUnderline, CMKAnnTypeNote}},
        // An end before the start: what reaches the end paragraph.
        {9, 5, {CMKAnnTypeUnderline, CMKAnnTypeNote}},
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(std::to_string(range.start) + ".." + std::to_string(range.end));
        // The second and fourth arguments stay at 99 and 0 for all rows, so the expected lists
        // turn on the paragraph numbers alone.
        EXPECT_EQ(range.types, TableTypes(fixture.table->getAnnotationsfromRange(range.start, 99, range.end, 0)));
    }

    // The book's rows go; the other book's row stays.
    EXPECT_TRUE(fixture.table->deleteFileAnnotations());
    EXPECT_EQ(nullptr, fixture.table->getAllAnnotations());
    // Starts as a real set to show that readAllAnnotations replaces what it was given: a book
    // without rows gives true and a null set.
    std::shared_ptr<CMKAnnotationObjects> none = std::make_shared<CMKAnnotationObjects>();
    EXPECT_TRUE(fixture.table->readAllAnnotations(none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(std::vector<std::string>{"1"},
              fixture.database.sqliteProgram("SELECT count(*) FROM FileAnnotationsInfo;"));
}

TEST(AnnotationTable, RowsWithBrokenValuesReadWithTheKindsDefaults) {
    TableFixture fixture;
    // Rows another program could have written: a colour of two numbers, a
    // colour that is a word, an odd count of point values, no width.
    const std::string id = std::to_string(fixture.fileID);
    // Neither row names the Width or End columns, so those are NULL when read. The checks below
    // rely on that for the default width and the range of zeros.
    fixture.database.exec("INSERT INTO FileAnnotationsInfo (FileID, Type, Color, StartPageNum) VALUES (" + id +
                          ", 4, '12 34', 1), (" + id + ", 5, '', 1)");
    fixture.database.exec("INSERT INTO FileAnnotationsInfo (FileID, Type, Color, Points, PageNum) VALUES (" + id +
                          ", 7, 'red', '1 2 3', 1)");
    auto all = fixture.table->getAllAnnotations();
    auto highlight = TableFind<CMKAnnHighlightObject>(all, CMKAnnTypeHighlight);
    ASSERT_NE(nullptr, highlight);
    // A colour needs three numbers; '12 34' has two, so the whole value is dropped and the
    // highlight falls back to its initial yellow.
    EXPECT_EQ(CMKAnnHighlightObject::initialColor(), highlight->color());
    auto underline = TableFind<CMKAnnUnderlineObject>(all, CMKAnnTypeUnderline);
    ASSERT_NE(nullptr, underline);
    EXPECT_EQ(CMKAnnUnderlineObject::initialColor(), underline->color());
    EXPECT_FLOAT_EQ(1, underline->width());
    // A range of zeros where the row has no positions.
    ASSERT_NE(nullptr, underline->refObject());
    // The row supplies only StartPageNum. The range is still built with both ends, and the absent
    // numbers read as 0, so the end page lies before the start page of 1.
    EXPECT_EQ(0u, underline->refObject()->endPos()->nPageNumber());
    auto pencil = TableFind<CMKAnnPencilObject>(all, CMKAnnTypePencil);
    ASSERT_NE(nullptr, pencil);
    // Unlike the highlight and underline, a pencil with an unreadable colour ends up with none and
    // not with red, the same as setting no colour on it.
    EXPECT_EQ(std::nullopt, pencil->color());
    // Three values make one point and a half. The list is rejected as a whole, so the stroke has
    // no points, not just the first one; the page number still reads.
    EXPECT_EQ(nullptr, pencil->arrayPoints());
    EXPECT_EQ(1, pencil->nPageNumber());
}

TEST(AnnotationTable, HostileTextIsStoredAndReadBackUnchanged) {
    TableFixture fixture;
    // Single and double quotes, a statement of its own, a comment mark, a Chinese character and
    // one outside the basic plane, which takes two UTF-16 units and four UTF-8 bytes.
    const plat::Str hostile = u"it's \"quoted\" '); DROP TABLE FileAnnotationsInfo; -- \u4e2d\U0001F600";
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setStrContent(hostile);
    note->setAuthor(hostile);
    // The text does not read as a time, so it must be kept as it stands, without the T that a real
    // time with a blank receives.
    note->setCreatedTime(hostile);
    ASSERT_TRUE(fixture.table->insertAnnObject(note));
    auto read = TableFind<CMKAnnNoteObject>(fixture.table->getAllAnnotations(), CMKAnnTypeNote);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(hostile, read->strContent());
    EXPECT_EQ(hostile, read->author());
    EXPECT_EQ(hostile, read->createdTime());
    EXPECT_TRUE(fixture.table->isExistsTable(CMKDataBase::kAnnotationTableName));
    // The name has to be compared as plain text. Pasted into the query, its OR condition would
    // hold for each row and the answer would be true.
    EXPECT_FALSE(fixture.table->isExistsTable(u"FileAnnotationsInfo' OR '1'='1"));

    // A catalogue path of the same kind finds its own row and no other.
    const int64_t id = fixture.database.addFile(plat::str::toUtf8(u"Books/" + hostile + u".drux"));
    fixture.table->setFileIDbyPath(plat::str::fromUtf8(plat::Sandbox::current().documents()) + u"/Books/" + hostile +
                                   u".drux");
    EXPECT_EQ(id, fixture.table->nFileID());
    // The same check for the path lookup: the catalogue has rows, so a condition that is always
    // true would find one and give its identifier, not -1.
    fixture.table->setFileIDbyPath(plat::str::fromUtf8(plat::Sandbox::current().documents()) + u"/x' OR '1'='1");
    EXPECT_EQ(-1, fixture.table->nFileID());
    // The fixture's book and the path added above make two; neither lookup added or removed a row.
    EXPECT_EQ(std::vector<std::string>{"2"}, fixture.database.sqliteProgram("SELECT count(*) FROM FileInfo;"));
}

TEST(AnnotationTable, AFailedStatementIsAFailureAndANewObjectKeepsNID0) {
    // A connection opened read-only: every write fails, and a new object
    // takes no identifier.
    {
        plat::test::Harness harness;
        {
            // The inner block creates the file and the working table over a writable connection
            // and closes it before the read-only one opens. Otherwise the failures below could
            // come from a missing table.
            AnnotationDatabase setup;
            ASSERT_TRUE(setup.handOver()->insertAnnotationsInfo());
        }
        // The constructor still prepares the file over its own writable connection; the flags
        // apply only to the connection that is handed over.
        AnnotationDatabase readOnly(SQLITE_OPEN_READONLY);
        auto table = readOnly.handOver();
        auto note = std::make_shared<CMKAnnNoteObject>();
        note->setStrContent(u"kept");
        EXPECT_FALSE(table->insertAnnObject(note));
        EXPECT_EQ(0u, note->nID());
        EXPECT_FALSE(table->insertAnnotationsInfo());
        // Reads go on working over a read-only connection, so the false results above come from
        // the refused writes and not from a dead connection.
        EXPECT_TRUE(table->isExistsTable(CMKDataBase::kAnnotationTableName));
        EXPECT_EQ(std::vector<std::string>{"0"}, readOnly.sqliteProgram("SELECT count(*) FROM FileAnnotationsInfo;"));
    }

    // The same connection turned read-only after a row was stored: the
    // failed insert must not give the new object the stored row's
    // identifier, and updates and deletions report their failure.
    TableFixture fixture;
    FourKinds kinds;
    ASSERT_TRUE(fixture.table->insertAnnObject(kinds.note));
    ASSERT_EQ(1u, kinds.note->nID());
    // From here SQLite refuses changes on this connection, which still remembers 1 as its last
    // inserted row. That makes it the case where asking for the last identifier after a failed
    // insert would give a wrong answer.
    fixture.database.exec("PRAGMA query_only = ON");
    EXPECT_FALSE(fixture.table->insertAnnObject(kinds.highlight));
    EXPECT_EQ(0u, kinds.highlight->nID());
    EXPECT_FALSE(fixture.table->insertPencilObject(kinds.pencil));
    // This changes only the object in memory. The row must still read "a note" after the failed
    // insert, which acts as an update here because nID is 1, and the failed update.
    kinds.note->setStrContent(u"changed");
    EXPECT_FALSE(fixture.table->insertAnnObject(kinds.note));
    EXPECT_FALSE(fixture.table->updateAnnObject(kinds.note));
    EXPECT_FALSE(fixture.table->deleteAnnObject(1));
    EXPECT_FALSE(fixture.table->deleteFileAnnotations());
    EXPECT_EQ(std::vector<std::string>{"1|a note"},
              fixture.database.sqliteProgram("SELECT AnnID, Content FROM FileAnnotationsInfo;"));
    // Reading still works.
    EXPECT_EQ(1, fixture.table->getAllAnnotations()->getAnnotationCount());
    // Writing has to be possible again, or the updates below would fail because of the setting and
    // not because their row is missing.
    fixture.database.exec("PRAGMA query_only = OFF");

    // An update that finds no row kept nothing: an object the table never
    // took (nID 0), and one whose row is gone, of every kind.
    kinds.note->setNID(0);
    for (auto object : std::vector<std::shared_ptr<CMKAnnotationObject>>{kinds.note, kinds.highlight,
                                                                         kinds.underline, kinds.pencil})
        EXPECT_FALSE(fixture.table->updateAnnObject(object)) << object->nType();
    ASSERT_TRUE(fixture.table->insertAnnObject(kinds.pencil));
    // Succeeds first, so that the failure after the deletion can only come from the missing row.
    // The pencil object keeps its old nID when its row is deleted.
    EXPECT_TRUE(fixture.table->updateAnnObject(kinds.pencil));
    ASSERT_TRUE(fixture.table->deleteAnnObject(kinds.pencil->nID()));
    EXPECT_FALSE(fixture.table->updatePencilObject(kinds.pencil));

    // A read that fails (the table gone) is told from a book without rows.
    ASSERT_TRUE(fixture.table->deleteAnnotationTable());
    // getAllAnnotations gives null for a book without rows and also without a connection, so it
    // can't tell the two apart. readAllAnnotations can: true with a null set means no rows, false
    // means that the read failed.
    std::shared_ptr<CMKAnnotationObjects> read;
    EXPECT_FALSE(fixture.table->readAllAnnotations(read));
    EXPECT_EQ(nullptr, read);
}

TEST(AnnotationTable, WithoutAConnectionEveryOperationFails) {
    plat::test::Harness harness;
    // Clears the shared connection first, so the result doesn't depend on tests that ran before.
    // sharedDatabase still returns an object whose methods can be called.
    CMKDataBase::setSharedDatabase(nullptr);
    auto table = CMKDataBase::sharedDatabase();
    auto highlight = std::make_shared<CMKAnnHighlightObject>();
    EXPECT_FALSE(table->insertAnnObject(highlight));
    EXPECT_EQ(0u, highlight->nID());
    EXPECT_FALSE(table->updateAnnObject(highlight));
    EXPECT_FALSE(table->deleteAnnObject(1));
    EXPECT_FALSE(table->isAnnObjectExists(1));
    EXPECT_FALSE(table->isExistsTable(CMKDataBase::kAnnotationTableName));
    EXPECT_FALSE(table->insertAnnotationsInfo());
    // -1 marks failure for both identifiers here, while 0 in an object's nID means that it was not
    // stored.
    EXPECT_EQ(-1, table->getlastInsertAnnID());
    table->setFileIDbyPath(u"/x/Documents/y.drux");
    EXPECT_EQ(-1, table->nFileID());
    EXPECT_EQ(nullptr, table->getAllAnnotations());
    EXPECT_EQ(nullptr, table->getAnnotationsfromPageNumber(1));
    EXPECT_EQ(nullptr, table->getBookmarksAnnObject());
    // A set without a list stores nothing; kinds the table does not keep
    // are passed over.
    auto empty = std::make_shared<CMKAnnotationObjects>();
    empty->setAnnObjects(nullptr);
    EXPECT_FALSE(table->saveAnnotations2Database(empty));
    EXPECT_FALSE(table->saveAnnotations2Database(nullptr));
    // This returns true even without a connection, because the kind is passed over before anything
    // is written. A true from insertAnnObject is therefore no proof that a row exists; a nonzero
    // nID is the better sign.
    EXPECT_TRUE(table->insertAnnObject(std::make_shared<CMKAnnTextBlockObject>()));
}
