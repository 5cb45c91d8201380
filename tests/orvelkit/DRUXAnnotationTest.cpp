// The DRUX annotation store on druxgen books and a database file: marks in
// the working table while the book is open and in its "ReadingData" part
// while it is closed. A book closed without changes keeps its bytes, the
// last mark deleted removes the part, a part that cannot be read is never
// written over, marks of a run that never closed the book come back at the
// next opening, and a close that fails or stops at any write, sync or
// rename of the book leaves it with its old marks or its new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "AnnotationDatabase.h"
#include "DocEngineTestSupport.h"
#include "FaultInjection.h"
#include "annotations/AnnotationParser.h"
#include "engines/drux/CMKDRUXAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"
#include "testkit/Harness.h"

namespace {

using faultinject::Fault;

const std::wstring kStorePartID = L"A3F7E980EFD1445995D60F2DCB1C8CB6";

std::shared_ptr<CMKAnnHighlightObject> StoreHighlight(uint64_t page, uint64_t from, uint64_t to) {
    auto highlight = std::make_shared<CMKAnnHighlightObject>();
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(7, page, from, 0, from));
    range->setEndPos(std::make_shared<CMKRefPosObject>(7, page, to, 0, to));
    highlight->setRefObject(range);
    highlight->setCreatedTime(u"2026-12-19 10:00:00");
    return highlight;
}

std::shared_ptr<CMKAnnotationObjects> StoreSet(std::initializer_list<std::shared_ptr<CMKAnnotationObject>> objects) {
    auto set = std::make_shared<CMKAnnotationObjects>();
    for (const auto& object : objects) set->annObjects()->push(plat::Value(std::static_pointer_cast<plat::Object>(object)));
    return set;
}

// A three-page book, with a "ReadingData" part of these bytes when given.
druxgen::Book StoreBook(const std::optional<std::string>& readingData) {
    druxgen::Book book = orveltest::OrvelPagedBook(3);
    if (readingData) {
        druxgen::ExtPart part;
        part.PartID = kStorePartID;
        part.Name = L"ReadingData";
        part.Version = L"1";
        part.DataPath = L"Extensions/ReadingData.xml";
        part.Data.assign(readingData->begin(), readingData->end());
        book.Documents.at(0).Extensions.push_back(part);
    }
    return book;
}

std::string StoreDocument(const std::shared_ptr<CMKAnnotationObjects>& set) {
    auto bytes = AnnotationParser::saveAnnotation(set);
    return std::string(bytes->begin(), bytes->end());
}

// What the closed book carries: the kit's answer for the part and, when
// it reads, the kinds and start positions of the parsed marks.
struct StoredMarks {
    int rc = -1;
    std::vector<std::string> marks;  // "kind@page:start"
    bool operator==(const StoredMarks&) const = default;
};

void PrintTo(const StoredMarks& stored, std::ostream* out) {
    *out << "rc " << stored.rc << ":";
    for (const std::string& mark : stored.marks) *out << " " << mark;
}

StoredMarks StoreRead(const plat::Str& path) {
    StoredMarks stored;
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0) return stored;
    IXEKDoc* doc = nullptr;
    const std::wstring wide = orveltest::OrvelWide(plat::str::toUtf8(path));
    if (file->OpenFile(wide.c_str(), 0) == 0 && file->OpenDoc(&doc, 0, nullptr) == 0 && doc) {
        __XEK_EXTPARTINFO info{};
        info.PartID = kStorePartID.c_str();
        stored.rc = doc->GetExtensionByID(&info);
        if (stored.rc == 0) {
            auto bytes = std::make_shared<plat::Bytes>(info.Data.Data, info.Data.Data + info.Data.Length);
            auto set = AnnotationParser::loadAnnotation(bytes);
            if (!set) stored.marks.push_back("unparsable");
            for (const plat::Value& value : set ? set->annObjects()->items() : std::vector<plat::Value>()) {
                auto object = value.object<CMKAnnotationObject>();
                std::string mark = std::to_string(object->nType());
                if (auto block = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(object))
                    mark += '@' + std::to_string(block->refObject()->startPos()->nPageNumber()) + ":" +
                            std::to_string(block->refObject()->startPos()->nObjectElemIndex());
                else
                    mark += '@' + std::to_string(object->nPageNumber());
                stored.marks.push_back(mark);
            }
            doc->FreeExtensionData(&info);
            // The table gives highlights newest first: compared as a set.
            std::sort(stored.marks.begin(), stored.marks.end());
        }
        file->CloseDoc(doc);
    }
    DruxKitReleaseFile(file);
    return stored;
}

// The rows of the book in the table, by the sqlite3 program.
std::vector<std::string> StoreRows(orveltest::AnnotationDatabase& db, int64_t fileID) {
    return db.sqliteProgram("SELECT Type, StartPageNum, PageNum FROM FileAnnotationsInfo WHERE FileID = " +
                            std::to_string(fileID) + " ORDER BY AnnID;");
}

// The DRUX kit over the build's resource bundle, whose binary schemas a
// save writes with, and a private folder for the book.
class StoreKit {
public:
    StoreKit() : folder_("lectra-annstore-") {
        std::filesystem::create_directory(folder_.path() + "/work");
        EXPECT_EQ(0, DruxKitInitialize(orveltest::OrvelWide(std::string(LECTRA_BUILD_RESOURCES) +
                                                            "/OrvelKitResources.bundle/")
                                           .c_str(),
                                       orveltest::OrvelWide(folder_.path() + "/work/").c_str(), nullptr));
    }
    ~StoreKit() {
        while (DruxKitGetStartCount() > 0) DruxKitTerminate();
    }
    StoreKit(const StoreKit&) = delete;
    StoreKit& operator=(const StoreKit&) = delete;
    plat::Str Book(const druxgen::Book& book, const std::string& name = "book.drux") {
        std::filesystem::create_directory(folder_.path() + "/books");
        const std::string path = folder_.path() + "/books/" + name;
        EXPECT_EQ("", druxgen::WriteFile(book, orveltest::OrvelWide(path)));
        return plat::str::fromUtf8(path);
    }

private:
    plat::fs::TempFolder folder_;
};

class DRUXAnnotationStore : public ::testing::Test {
protected:
    // The book written, the database handed over and the book catalogued.
    void Write(const std::optional<std::string>& readingData) {
        path = kit.Book(StoreBook(readingData));
        db.handOver();
        fileID = db.addFile(plat::str::toUtf8(path));
        original = faultinject::ReadFileBytes(plat::str::toUtf8(path));
    }
    std::shared_ptr<CMKDRUXEngine> Open() {
        auto engine = std::make_shared<CMKDRUXEngine>();
        EXPECT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(path));
        EXPECT_NE(nullptr, std::dynamic_pointer_cast<CMKDRUXAnnotation>(engine->annotationStore()));
        return engine;
    }
    static std::shared_ptr<CMKDRUXAnnotation> Store(const std::shared_ptr<CMKDRUXEngine>& engine) {
        return std::dynamic_pointer_cast<CMKDRUXAnnotation>(engine->annotationStore());
    }
    // The marks the table holds for the page.
    static int64_t MarksOn(const std::shared_ptr<CMKDRUXEngine>& engine, int64_t page) {
        auto marks = Store(engine)->getAnnObjectsfromPageNumber(page);
        return marks ? marks->getAnnotationCount() : 0;
    }
    bool Unchanged() const { return faultinject::ReadFileBytes(plat::str::toUtf8(path)) == original; }
    // The reader's marks of an opening whose part cannot be read: a
    // highlight and a bookmark, and the close that says they were not
    // written.
    static void MarkAndClose(const std::shared_ptr<CMKDRUXEngine>& engine, int64_t highlightPage,
                             int64_t bookMarkPage) {
        EXPECT_EQ(CMKDRUXAnnotation::kReadingDataUnreadable, Store(engine)->readingDataState());
        EXPECT_TRUE(engine->addAnnot(StoreHighlight(highlightPage, highlightPage + 2, highlightPage + 3)));
        auto bookMark = plat::Dict::make();
        bookMark->set(kCMKBookMarkPageNo, bookMarkPage);
        engine->addBookMark(bookMark);
        EXPECT_FALSE(engine->closeBook());
    }

    plat::test::Harness harness;
    StoreKit kit;
    orveltest::AnnotationDatabase db;
    plat::Str path;
    int64_t fileID = 0;
    std::vector<uint8_t> original;
};

TEST_F(DRUXAnnotationStore, AMarkGoesIntoTheBookAtTheCloseAndComesBackFromIt) {
    Write(std::nullopt);
    auto engine = Open();
    EXPECT_EQ(CMKDRUXAnnotation::kReadingDataAbsent, Store(engine)->readingDataState());
    auto highlight = StoreHighlight(2, 4, 9);
    ASSERT_TRUE(engine->addAnnot(highlight));
    EXPECT_NE(0u, highlight->nID());
    EXPECT_EQ((std::vector<std::string>{"4|2|NULL"}), StoreRows(db, fileID));
    EXPECT_TRUE(engine->closeBook());
    // Written, and the rows gone with the close.
    EXPECT_EQ((StoredMarks{0, {"4@2:4"}}), StoreRead(path));
    EXPECT_TRUE(StoreRows(db, fileID).empty());

    engine = Open();
    EXPECT_EQ(CMKDRUXAnnotation::kReadingDataRead, Store(engine)->readingDataState());
    auto onPage = Store(engine)->getAnnObjectsfromPageNumber(2);
    ASSERT_NE(nullptr, onPage);
    ASSERT_EQ(1, onPage->getAnnotationCount());
    EXPECT_EQ(4u, onPage->annObjects()->at(0).object<CMKAnnHighlightObject>()->refObject()->startPos()->nObjectElemIndex());
    EXPECT_TRUE(engine->closeBook());
}

TEST_F(DRUXAnnotationStore, ClosingWithoutChangesLeavesTheBookAsItWas) {
    Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)})));
    for (int opening = 0; opening < 2; ++opening) {
        auto engine = Open();
        EXPECT_EQ(1, MarksOn(engine, 1));
        EXPECT_FALSE(Store(engine)->bChanged());
        EXPECT_TRUE(engine->closeBook());
        EXPECT_TRUE(Unchanged()) << opening;
        EXPECT_TRUE(StoreRows(db, fileID).empty()) << opening;
    }
}

TEST_F(DRUXAnnotationStore, DeletingTheLastMarkRemovesThePart) {
    Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)})));
    auto engine = Open();
    auto marks = Store(engine)->getAnnObjectsfromPageNumber(1);
    ASSERT_NE(nullptr, marks);
    ASSERT_TRUE(engine->deleteAnnot(marks->annObjects()->at(0).object<CMKAnnotationObject>()));
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(kXPLDocExtensionIDNone, StoreRead(path).rc);
    EXPECT_TRUE(StoreRows(db, fileID).empty());
}

TEST_F(DRUXAnnotationStore, APartThatCannotBeReadIsNeverWrittenOver) {
    // The empty row is a part the book names without its data, which the
    // kit cannot read: an error of its own, not "no part".
    const std::string damaged[] = {"<ReadingData Version=\"1\"><Highlight", "not a document",
                                   "<?xml version=\"1.0\"?><Other/>", ""};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        Write(bytes);
        if (bytes.empty()) {
            const int rc = StoreRead(path).rc;
            ASSERT_TRUE(rc != 0 && rc != kXPLDocExtensionIDNone) << rc;
        }
        auto engine = Open();
        // The close says the marks were not written; the book keeps its
        // bytes and the table the reader's marks.
        MarkAndClose(engine, 2, 3);
        EXPECT_TRUE(Unchanged());
        EXPECT_EQ((std::vector<std::string>{"4|2|NULL", "3|NULL|3"}), StoreRows(db, fileID));
        // Shown again at the next opening, and still not written.
        engine = Open();
        EXPECT_TRUE(Store(engine)->bRecovered());
        EXPECT_EQ(1, MarksOn(engine, 2));
        EXPECT_TRUE(engine->hasBookMarkWithParaIndexWithElemIndex(3, 0, 0));
        EXPECT_FALSE(engine->closeBook());
        EXPECT_TRUE(Unchanged());
        db.exec("DELETE FROM FileAnnotationsInfo");
    }
}

// A part the kit could not read at one opening and reads again at the
// next: the marks the reader made meanwhile are added to the book's own,
// never put in their place.
TEST_F(DRUXAnnotationStore, MarksMadeWhileThePartCouldNotBeReadJoinTheBooksOwn) {
    Write("");
    auto engine = Open();
    MarkAndClose(engine, 3, 2);
    // The book can be read again, with its own mark.
    kit.Book(StoreBook(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)}))));
    engine = Open();
    EXPECT_TRUE(Store(engine)->bRecovered());
    EXPECT_EQ(1, MarksOn(engine, 1));
    EXPECT_EQ(1, MarksOn(engine, 3));
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ((StoredMarks{0, {"3@2", "4@1:0", "4@3:5"}}), StoreRead(path));
    EXPECT_TRUE(StoreRows(db, fileID).empty());
    // A run killed after that opening left rows that are whole again.
    engine = Open();
    ASSERT_TRUE(engine->addAnnot(StoreHighlight(2, 1, 2)));
    engine.reset();
    engine = Open();
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ((StoredMarks{0, {"3@2", "4@1:0", "4@2:1", "4@3:5"}}), StoreRead(path));
}

// The table refuses one of the book's marks at the opening (a trigger
// aborts its insert): the part stays as it is, the copies the table took go
// at the close, with a change or without, and the next opening holds every
// mark of the book beside the reader's new one.
TEST_F(DRUXAnnotationStore, AMarkTheTableRefusedAtTheOpeningIsNotLostLater) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3), StoreHighlight(2, 4, 6)})));
        auto table = CMKDataBase::sharedDatabase();
        if (!table->isExistsTable(CMKDataBase::kAnnotationTableName)) { ASSERT_TRUE(table->insertAnnotationsInfo()); }
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON FileAnnotationsInfo WHEN NEW.StartPageNum = 2 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto engine = Open();
        EXPECT_TRUE(Store(engine)->bKeepReadingData());
        if (changed) { ASSERT_TRUE(engine->addAnnot(StoreHighlight(3, 5, 6))); }
        EXPECT_EQ(!changed, engine->closeBook());
        EXPECT_TRUE(Unchanged());
        db.exec("DROP TRIGGER refuse");
        EXPECT_EQ(changed ? std::vector<std::string>{"4|3|NULL"} : std::vector<std::string>{}, StoreRows(db, fileID));

        engine = Open();
        EXPECT_FALSE(Store(engine)->bKeepReadingData());
        EXPECT_EQ(1, MarksOn(engine, 1));
        EXPECT_EQ(1, MarksOn(engine, 2));
        EXPECT_EQ(changed ? 1 : 0, MarksOn(engine, 3));
        EXPECT_TRUE(engine->closeBook());
        if (changed) EXPECT_EQ((StoredMarks{0, {"4@1:0", "4@2:4", "4@3:5"}}), StoreRead(path));
        else EXPECT_TRUE(Unchanged());
        EXPECT_TRUE(StoreRows(db, fileID).empty());
    }
}

TEST_F(DRUXAnnotationStore, AKilledRunLosesNothing) {
    Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)})));
    {
        auto engine = Open();
        ASSERT_TRUE(engine->addAnnot(StoreHighlight(3, 5, 6)));
        // The run ends without closing the book: nothing is saved.
    }
    EXPECT_TRUE(Unchanged());
    auto engine = Open();
    EXPECT_TRUE(Store(engine)->bRecovered());
    EXPECT_TRUE(Store(engine)->bChanged());
    EXPECT_EQ(1, MarksOn(engine, 1));
    EXPECT_EQ(1, MarksOn(engine, 3));
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ((StoredMarks{0, {"4@1:0", "4@3:5"}}), StoreRead(path));
    EXPECT_TRUE(StoreRows(db, fileID).empty());
}

TEST_F(DRUXAnnotationStore, BookmarksLiveInTheTableAndAPageLosesAllOfThem) {
    Write(std::nullopt);
    auto engine = Open();
    for (int64_t para : {0, 4}) {
        auto bookMark = plat::Dict::make();
        bookMark->set(kCMKBookMarkPageNo, int64_t(5));
        bookMark->set(kCMKBookMarkParaIndex, para);
        bookMark->set(kCMKBookMarkTitle, plat::Str(u"five"));
        bookMark->set(kCMKBookMarkDate, plat::DateFormat("yyyy-MM-dd HH:mm:ss").parse("2026-12-19 08:30:00").value());
        engine->addBookMark(bookMark);
        EXPECT_NE(0, bookMark->get(kCMKBookMarkAnnID).toInt());
    }
    auto other = plat::Dict::make();
    other->set(kCMKBookMarkPageNo, int64_t(6));
    engine->addBookMark(other);
    // Read again from the table, with their time as made.
    auto store = Store(engine);
    EXPECT_EQ((std::vector<std::string>{"3|NULL|5", "3|NULL|5", "3|NULL|6"}), StoreRows(db, fileID));
    store->loadBookMark();
    ASSERT_EQ(3u, store->bookMarkArray()->size());
    auto first = store->bookMarkArray()->at(0).dict();
    EXPECT_EQ("2026-12-19 08:30:00",
              plat::DateFormat("yyyy-MM-dd HH:mm:ss").format(first->get(kCMKBookMarkDate).toDate()));
    EXPECT_EQ(u"five", first->get(kCMKBookMarkTitle).toStr());
    // A time the table holds in another form gives no date.
    db.exec("UPDATE FileAnnotationsInfo SET CreateTime = '2026-12-19 08:30:00' WHERE PageNum = 6");
    store->loadBookMark();
    EXPECT_FALSE(store->bookMarkArray()->at(2).dict()->has(kCMKBookMarkDate));

    store->deleteBookMarkWithParaIndexWithElemIndex(5, 9, 9);
    EXPECT_EQ(3u, store->bookMarkArray()->size());
    store->deleteBookMarks(5);
    EXPECT_FALSE(engine->hasBookMarkWithParaIndexWithElemIndex(5, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"3|NULL|6"}), StoreRows(db, fileID));
    // An index outside the list is refused.
    for (int64_t index : {int64_t(-1), int64_t(1)}) engine->deleteBookMark(index);
    EXPECT_EQ(1u, store->bookMarkArray()->size());
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ((StoredMarks{0, {"3@6"}}), StoreRead(path));

    engine = Open();
    ASSERT_EQ(1u, Store(engine)->bookMarkArray()->size());
    EXPECT_EQ(6, Store(engine)->bookMarkArray()->at(0).dict()->get(kCMKBookMarkPageNo).toInt());
    // Retitled: the row follows, and so does the book at the close.
    engine->updateBookMarkTitleWithIndex(u"six", 0);
    EXPECT_TRUE(engine->closeBook());
    engine = Open();
    EXPECT_EQ(u"six", Store(engine)->bookMarkArray()->at(0).dict()->get(kCMKBookMarkTitle).toStr());
    EXPECT_TRUE(engine->closeBook());
}

// Two books open at once share the working table: each keeps its own
// marks and bookmarks, whichever opened last, and its close writes only
// them into it.
TEST_F(DRUXAnnotationStore, TwoBooksOpenAtOnceKeepTheirOwnMarks) {
    Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)})));
    const plat::Str otherPath = kit.Book(StoreBook(StoreDocument(StoreSet({StoreHighlight(2, 7, 8)}))), "other.drux");
    db.addFile(plat::str::toUtf8(otherPath));
    auto first = Open();
    auto other = std::make_shared<CMKDRUXEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, other->openBookfromPath(otherPath));
    EXPECT_EQ(1, MarksOn(first, 1));
    EXPECT_EQ(0, MarksOn(first, 2));
    ASSERT_TRUE(first->addAnnot(StoreHighlight(3, 5, 6)));
    auto bookMark = plat::Dict::make();
    bookMark->set(kCMKBookMarkPageNo, int64_t(3));
    first->addBookMark(bookMark);
    ASSERT_TRUE(other->addAnnot(StoreHighlight(1, 2, 4)));
    EXPECT_EQ(1, MarksOn(other, 1));
    EXPECT_TRUE(first->closeBook());
    EXPECT_TRUE(other->closeBook());
    EXPECT_EQ((StoredMarks{0, {"3@3", "4@1:0", "4@3:5"}}), StoreRead(path));
    EXPECT_EQ((StoredMarks{0, {"4@1:2", "4@2:7"}}), StoreRead(otherPath));
}

// Changes the table refuses while the book is open (here the connection
// turned query-only): a highlight's new colour, a bookmark added and one
// deleted. They wait in the store; the close tries them again before it
// writes the book, and answers false when the table still refuses them.
TEST_F(DRUXAnnotationStore, ChangesTheTableRefusedAreTriedAgainAtTheClose) {
    const plat::Color red = plat::Color::rgba(1, 0, 0);
    for (bool refusedToTheEnd : {false, true}) {
        SCOPED_TRACE(refusedToTheEnd ? "refused to the end" : "taken at the close");
        Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)})));
        auto engine = Open();
        auto bookMark = [](int64_t page, const char16_t* title) {
            auto entry = plat::Dict::make();
            entry->set(kCMKBookMarkPageNo, page);
            entry->set(kCMKBookMarkTitle, plat::Str(title));
            return entry;
        };
        engine->addBookMark(bookMark(2, u"two"));
        engine->addBookMark(bookMark(9, u"nine"));
        auto marks = Store(engine)->getAnnObjectsfromPageNumber(1);
        ASSERT_EQ(1, marks ? marks->getAnnotationCount() : 0);
        auto highlight = marks->annObjects()->at(0).object<CMKAnnotationObject>();

        db.exec("PRAGMA query_only = ON");
        highlight->setColor(red);
        engine->updateAnnObject(highlight);
        engine->addBookMark(bookMark(5, u"five"));
        engine->deleteBookMark(0);
        // The bookmarks of a page deleted: the list is read again from the
        // table, which kept page 9's and never took page 5's, and both stay
        // listed.
        Store(engine)->deleteBookMarks(9);
        EXPECT_TRUE(Store(engine)->hasBookMark(9));
        EXPECT_TRUE(Store(engine)->bHasUnstoredChanges());
        EXPECT_TRUE(Store(engine)->hasBookMark(5));
        EXPECT_FALSE(Store(engine)->hasBookMark(2));
        if (!refusedToTheEnd) db.exec("PRAGMA query_only = OFF");
        EXPECT_EQ(!refusedToTheEnd, engine->closeBook());
        db.exec("PRAGMA query_only = OFF");
        if (refusedToTheEnd) {
            db.exec("DELETE FROM FileAnnotationsInfo");
            continue;
        }
        EXPECT_TRUE(StoreRows(db, fileID).empty());

        // The book holds the new colour and the bookmarks as the reader
        // left them.
        engine = Open();
        EXPECT_FALSE(Store(engine)->bRecovered());
        auto back = Store(engine)->getAnnObjectsfromPageNumber(1);
        ASSERT_EQ(1, back ? back->getAnnotationCount() : 0);
        EXPECT_EQ(red, back->annObjects()->at(0).object<CMKAnnotationObject>()->color());
        std::vector<plat::Str> titles;
        const auto listed = engine->getBookMark();
        for (const plat::Value& entry : listed->items())
            titles.push_back(entry.dict()->get(kCMKBookMarkTitle).toStr());
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ((std::vector<plat::Str>{u"five", u"nine"}), titles);
        EXPECT_TRUE(engine->closeBook());
    }
}

// The close of a book with one stored highlight to which the session added
// another, watched at every write, sync, cut and rename of the book's
// folder.
class DRUXAnnotationStoreFault : public DRUXAnnotationStore {
protected:
    void SetUp() override {
        Write(StoreDocument(StoreSet({StoreHighlight(1, 0, 3)})));
        before = StoreRead(path);
        after = StoredMarks{0, {"4@1:0", "4@3:5"}};
        watch = std::make_unique<faultinject::Watch>(plat::fs::parent(plat::str::toUtf8(path)), plat::str::toUtf8(path));
    }
    void TearDown() override { watch.reset(); }
    std::shared_ptr<CMKDRUXEngine> Changed() {
        faultinject::WriteFileBytes(plat::str::toUtf8(path), original);
        // No rows left by the round before.
        auto database = CMKDataBase::sharedDatabase();
        database->setFileIDbyPath(path);
        database->deleteFileAnnotations();
        auto engine = Open();
        EXPECT_TRUE(engine->addAnnot(StoreHighlight(3, 5, 6)));
        return engine;
    }
    int CountOperations() {
        auto engine = Changed();
        watch->Arm(Fault::kCount, 0);
        EXPECT_TRUE(engine->closeBook());
        watch->Disarm();
        EXPECT_EQ(after, StoreRead(path));
        return watch->Seen();
    }

    StoredMarks before, after;
    std::unique_ptr<faultinject::Watch> watch;
};

TEST_F(DRUXAnnotationStoreFault, AFailureAtAnyOperationKeepsTheOldMarksAndTheNextCloseWritesTheNew) {
    const int total = CountOperations();
    ASSERT_GT(total, 0);
    int refused = 0;
    for (int k = 1; k <= total; ++k) {
        auto engine = Changed();
        watch->Arm(Fault::kFail, k);
        const bool kept = engine->closeBook();
        watch->Disarm();
        const StoredMarks now = StoreRead(path);
        EXPECT_TRUE(now == before || now == after) << "at " << k;
        // The answer says which: kept exactly when the book holds the new
        // marks (a failure after the write that made them the book's).
        EXPECT_EQ(now == after, kept) << "at " << k;
        refused += kept ? 0 : 1;
        // Marks not kept wait in the table; the next close writes them.
        engine = Open();
        EXPECT_EQ(!kept, Store(engine)->bRecovered()) << k;
        EXPECT_TRUE(engine->closeBook()) << k;
        EXPECT_EQ(after, StoreRead(path)) << k;
    }
    // Every failure before that write is answered.
    EXPECT_GT(refused, total / 2);
}

TEST_F(DRUXAnnotationStoreFault, AStopAtAnyOperationLeavesTheOldMarksOrTheNew) {
    const int total = CountOperations();
    ASSERT_GT(total, 0);
    for (Fault fault : {Fault::kStopInOrder, Fault::kStopTorn}) {
        SCOPED_TRACE(fault == Fault::kStopTorn ? "torn" : "in order");
        bool reachedAfter = false;
        for (int k = 1; k <= total + 1; ++k) {
            auto engine = Changed();
            watch->Arm(fault, k);
            engine->closeBook();
            if (!watch->Stopped()) faultinject::PowerCut();
            watch->Disarm();
            watch->TakeBookAtStop();
            const StoredMarks now = StoreRead(path);
            EXPECT_TRUE(now == before || now == after) << "at " << k;
            reachedAfter = reachedAfter || now == after;
        }
        EXPECT_TRUE(reachedAfter);
    }
}

}  // namespace
