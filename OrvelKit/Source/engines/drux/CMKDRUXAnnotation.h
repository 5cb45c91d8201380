// CMKDRUXAnnotation: the annotation store of a DRUX book that may carry
// annotations. While the book is open its annotations and bookmarks are
// rows of the working table in the application's database (CMKDataBase);
// while it is closed they live inside the book as the extension part
// "ReadingData", an annotation document (AnnotationParser).
//
// Opening copies the part into the table; closing, when something changed,
// writes the table back into the part (or removes the part once the last
// mark is gone) and saves the document incrementally, then deletes the
// book's rows. So a run that never closes the book leaves its rows behind:
// the next opening finds them and takes them instead of the part, and the
// store starts changed, so that its close writes them into the book.
//
// A part that is there but cannot be read (the kit's read error, or a
// document that does not parse), or annotations that the table would not
// take, leave the book's "ReadingData" as it is for this opening: the
// reader's changes stay in the table and the close answers false instead
// of writing over marks it never held. Those changes are left in the table
// as additions: the next opening that reads the part puts the part's marks
// beside them instead of taking them for the whole. A failed write keeps
// the store changed and the rows in the table, and the close answers false.
//
// A change the table refuses while the book is open (a new look of a mark,
// a bookmark added or retitled, a bookmark deleted) is kept by the store
// and tried again at the close, before the table is written into the book;
// when the table still refuses it, the close writes what the table holds
// and answers false.
//
// The package file, document and structure belong to the engine, which
// keeps them alive until the store has saved; the store never frees them.
// Used from the thread that owns the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engines/base/CMKDocAnnotation.h"

class CMKDataBase;
class CXPLStructureRoot;
class IXEKDRUXFile;
class IXEKDoc;

class CMKDRUXAnnotation : public CMKDocAnnotation {
public:
    // The part's identifier, name and version.
    static constexpr const char16_t* kReadingDataPartID = u"A3F7E980EFD1445995D60F2DCB1C8CB6";
    static constexpr const char16_t* kReadingDataName = u"ReadingData";
    static constexpr const char16_t* kReadingDataVersion = u"1";

    // What the opening found of the book's part.
    enum ReadingDataState : int32_t {
        kReadingDataNotRead = 0,
        kReadingDataAbsent = 1,      // no part (or an empty one): no marks
        kReadingDataRead = 2,        // read and parsed
        kReadingDataUnreadable = 3,  // there, but the kit or the parser refused it
    };

    // initWithFile:doc:structDoc:
    CMKDRUXAnnotation(IXEKDRUXFile* file, IXEKDoc* doc, CXPLStructureRoot* structDoc);
    ~CMKDRUXAnnotation() override;

    // Takes the rows a run that never closed the book left, else copies the
    // book's part into the table.
    void loadAnnotation() override;
    // When changed: the table into the part (or the part removed), the
    // document saved, the book's rows deleted. True when nothing had to be
    // written or the write succeeded.
    bool saveAnnotation() override;
    void updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    // The table's answers (an added object gets its row identifier).
    bool addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    bool deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumber(int64_t pageNumber) override;

    // Bookmarks are rows of the table too; the list in memory follows them.
    void loadBookMark() override;
    void updateBookMark(const std::shared_ptr<plat::Array>& bookMarks) override;
    // Inserts a row and keeps its identifier in the entry under "annID".
    void addBookMark(const std::shared_ptr<plat::Dict>& bookMark) override;
    // An index outside the list is refused.
    void deleteBookMark(int64_t index) override;
    // Every bookmark of the page; the list is read again from the table.
    void deleteBookMarks(int64_t pageNumber) override;
    void deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex) override;

    // The book's part parsed into a new set, or null: no document, no part,
    // an empty part, a read error or a document that does not parse (which
    // of them is kept in readingDataState).
    std::shared_ptr<CMKAnnotationObjects> parserExtentionData();
    // Writes the data as the book's part, or removes the part for null or
    // empty data, and saves the document incrementally; true when the save
    // answered 0.
    bool saveExtentionData(const std::shared_ptr<const plat::Bytes>& data);
    // Appends an entry for every bookmark row of the book.
    void getBookmarkFromDRUX(const std::shared_ptr<plat::Array>& bookMarks);
    // Marks the store changed and deletes the entry's row; false when the
    // table refused the deletion.
    bool deleteBookmarkFromDRUX(const std::shared_ptr<plat::Dict>& bookMark);

    ReadingDataState readingDataState() const { return readingDataState_; }
    // Whether the opening took rows left by a run that never closed the book.
    bool bRecovered() const { return bRecovered_; }
    // Whether this opening leaves the book's part as it is.
    bool bKeepReadingData() const { return bKeepReadingData_; }
    // Whether changes the table refused wait for the close.
    bool bHasUnstoredChanges() const;
    // The engine's package file, document and structure the store was made
    // with.
    IXEKDRUXFile* pXEKFile() const { return _pXEKFile; }
    IXEKDoc* pXEKDoc() const { return _pXEKDoc; }
    CXPLStructureRoot* pStructDoc() const { return _pStructDoc; }

private:
    IXEKDRUXFile* _pXEKFile;
    IXEKDoc* _pXEKDoc;
    CXPLStructureRoot* _pStructDoc;
    // The working table with this book as its current one (the table keeps
    // one current book for all open books).
    std::shared_ptr<CMKDataBase> table() const;

    // The book's file identifier, known once the opening looked it up.
    std::optional<int64_t> fileID_;
    ReadingDataState readingDataState_ = kReadingDataNotRead;
    bool bRecovered_ = false;
    bool bKeepReadingData_ = false;

    // Deletes the entry's row and takes it out of the list; a row the
    // table kept is deleted at the close.
    void removeBookMarkAt(size_t index);
    // Copies the part's marks into the table (the book keeps its part when
    // the table does not take them all).
    void copyIntoTable(const std::shared_ptr<CMKAnnotationObjects>& parsed);
    // Records a row this opening added (an identifier that changed from
    // `before` to a row's).
    void noteAdded(uint64_t before, uint64_t after);
    // Tries the refused changes again; true when none is left.
    bool storeUnstoredChanges();
    void keepUnstored(const std::shared_ptr<plat::Dict>& bookMark);
    // Marks whose new look the table refused.
    std::vector<std::shared_ptr<CMKAnnotationObject>> unstoredUpdates_;
    // Bookmark entries the table refused to take or change.
    std::vector<std::shared_ptr<plat::Dict>> unstoredBookMarks_;
    // Rows of bookmarks the reader deleted that the table kept.
    std::vector<uint64_t> undeletedBookMarks_;
    // Rows this opening copied from the part, and rows it added.
    std::vector<uint64_t> copiedRows_;
    std::vector<uint64_t> addedRows_;
};
