// The DRUX annotation store: the working table while the book is open, the
// book's "ReadingData" part while it is closed.
#include "engines/drux/CMKDRUXAnnotation.h"

#include <algorithm>

#include "annotations/AnnotationParser.h"
#include "annotations/CMKDataBase.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "core/Text.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKDocEditor.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocument.h"

namespace {

// How a bookmark row's time is stored, and how the table takes a new one.
constexpr const char* kDRUXStoredTimeFormat = "yyyy-MM-dd'T'HH:mm:ss";
constexpr const char* kDRUXNewTimeFormat = "yyyy-MM-dd HH:mm:ss";

// A kit text made for one call and freed with it.
class DRUXKitText {
public:
    explicit DRUXKitText(const char16_t* text) : text_(CMKDocEngine::allocWCharWithString(text)) {}
    ~DRUXKitText() { CMKDocEngine::deallocWChar(text_); }
    DRUXKitText(const DRUXKitText&) = delete;
    DRUXKitText& operator=(const DRUXKitText&) = delete;
    const wchar_t* get() const { return text_; }

private:
    wchar_t* text_;
};

// The table's bookmark object for an entry.
std::shared_ptr<CMKAnnBookmarkObject> DRUXBookmarkOf(const plat::Dict& bookMark) {
    auto object = std::make_shared<CMKAnnBookmarkObject>();
    if (bookMark.has(kCMKBookMarkTitle)) object->setStrContent(bookMark.get(kCMKBookMarkTitle).toStr());
    object->setNPageNumber(bookMark.get(kCMKBookMarkPageNo).toInt());
    if (bookMark.has(kCMKBookMarkDate))
        object->setCreatedTime(
            plat::str::fromUtf8(plat::DateFormat(kDRUXNewTimeFormat).format(bookMark.get(kCMKBookMarkDate).toDate())));
    object->setNParaIndex(static_cast<uint64_t>(bookMark.get(kCMKBookMarkParaIndex).toInt()));
    object->setNElemIndex(static_cast<uint64_t>(bookMark.get(kCMKBookMarkElemIndex).toInt()));
    return object;
}

bool DRUXEntryIs(const plat::Value& entry, const char* key, int64_t value) {
    auto bookMark = entry.dict();
    return bookMark && bookMark->has(key) && bookMark->get(key).toInt() == value;
}

}  // namespace

CMKDRUXAnnotation::CMKDRUXAnnotation(IXEKDRUXFile* file, IXEKDoc* doc, CXPLStructureRoot* structDoc)
    : _pXEKFile(file), _pXEKDoc(doc), _pStructDoc(structDoc) {}

CMKDRUXAnnotation::~CMKDRUXAnnotation() = default;

// ---- The book's part ---------------------------------------------------------------

std::shared_ptr<CMKAnnotationObjects> CMKDRUXAnnotation::parserExtentionData() {
    readingDataState_ = kReadingDataNotRead;
    if (!_pXEKDoc) return nullptr;
    DRUXKitText partID(kReadingDataPartID), name(kReadingDataName), version(kReadingDataVersion);
    __XEK_EXTPARTINFO info{};
    info.PartID = partID.get();
    info.Name = name.get();
    info.Version = version.get();
    const int rc = _pXEKDoc->GetExtensionByID(&info);
    if (rc == kXPLDocExtensionIDNone) {
        readingDataState_ = kReadingDataAbsent;
        return nullptr;
    }
    if (rc != 0) {
        _pXEKDoc->FreeExtensionData(&info);
        readingDataState_ = kReadingDataUnreadable;
        return nullptr;
    }
    std::shared_ptr<CMKAnnotationObjects> annotations;
    if (info.Data.Length > 0 && info.Data.Data) {
        auto data = std::make_shared<plat::Bytes>(info.Data.Data, info.Data.Data + info.Data.Length);
        annotations = AnnotationParser::loadAnnotation(data);
        readingDataState_ = annotations ? kReadingDataRead : kReadingDataUnreadable;
    } else {
        readingDataState_ = kReadingDataAbsent;
    }
    _pXEKDoc->FreeExtensionData(&info);
    return annotations;
}

bool CMKDRUXAnnotation::saveExtentionData(const std::shared_ptr<const plat::Bytes>& data) {
    if (!_pXEKDoc) return false;
    auto* editor = static_cast<IXEKDocEditor*>(_pXEKDoc->QueryInterface(kXEKIIDDocEditor));
    if (!editor) return false;
    DRUXKitText partID(kReadingDataPartID);
    if (data && !data->empty()) {
        DRUXKitText name(kReadingDataName), one(u"1");
        __XEK_EXTPARTINFO info{};
        info.PartID = partID.get();
        info.Name = name.get();
        info.Version = one.get();
        info.Author = one.get();
        info.Company = one.get();
        info.Data.Length = static_cast<int64_t>(data->size());
        // The kit copies the bytes; it never writes through the pointer.
        info.Data.Data = const_cast<uint8_t*>(data->data());
        if (editor->SetExtensionPart(&info) != 0) return false;
    } else {
        // A book without the part is no error here.
        editor->RemoveExtensionPart(partID.get());
    }
    return editor->SaveWithFlags(1, 0, nullptr) == 0;
}

std::shared_ptr<CMKDataBase> CMKDRUXAnnotation::table() const {
    auto database = CMKDataBase::sharedDatabase();
    // The table's current book is shared by every open book: this one's is
    // set again before its rows are written, read or deleted.
    if (fileID_) database->setNFileID(*fileID_);
    return database;
}

// ---- Loading and saving ------------------------------------------------------------

void CMKDRUXAnnotation::loadAnnotation() {
    std::shared_ptr<CMKAnnotationObjects> parsed = parserExtentionData();
    bKeepReadingData_ = readingDataState_ == kReadingDataUnreadable;
    bRecovered_ = false;

    auto database = CMKDataBase::sharedDatabase();
    if (!database->isExistsTable(CMKDataBase::kAnnotationTableName)) database->insertAnnotationsInfo();
    database->setFileIDbyPath(filePath());
    fileID_ = database->nFileID();
    if (database->nFileID() != -1) {
        // Rows of the book left by a run that never closed it are its newest
        // marks: they stay, and go into the book at the close.
        std::shared_ptr<CMKAnnotationObjects> left;
        if (!database->readAllAnnotations(left)) {
            // A table that cannot be read cannot be written back either.
            bKeepReadingData_ = true;
            return;
        }
        if (left && left->getAnnotationCount() > 0) {
            bRecovered_ = true;
            setBChanged(true);
            // Rows that an opening which could not read the part only added
            // are not the book's whole marks: the part's join them.
            int64_t whole = 0, additions = 0;
            if (!database->countAnnotationAdditions(whole, additions)) {
                bKeepReadingData_ = true;
                return;
            }
            if (additions == 0 || bKeepReadingData_) return;
            if (whole == 0) copyIntoTable(parsed);
            if (!bKeepReadingData_) database->clearAnnotationAdditions();
            return;
        }
    } else {
        // Books the application does not know share one identifier, so
        // their rows cannot be told apart: none are taken.
        database->deleteFileAnnotations();
    }
    copyIntoTable(parsed);
}

void CMKDRUXAnnotation::copyIntoTable(const std::shared_ptr<CMKAnnotationObjects>& parsed) {
    if (!parsed || !parsed->annObjects()) return;
    table()->saveAnnotations2Database(parsed);
    // Marks the table did not take would be missing from the part written
    // at the close: the book keeps its own.
    for (const plat::Value& value : parsed->annObjects()->items()) {
        auto object = value.object<CMKAnnotationObject>();
        if (!object) continue;
        if (object->nID() == 0)
            bKeepReadingData_ = true;
        else
            copiedRows_.push_back(object->nID());
    }
}

bool CMKDRUXAnnotation::saveAnnotation() {
    auto database = table();
    if (!bChanged()) {
        // The book holds every mark already: its rows go, so that the next
        // opening does not take them for a run that never closed it. When the
        // table could not take them all, the copies it did take go; other
        // rows of the book (a table this opening could not read) stay.
        if (!bKeepReadingData_)
            database->deleteFileAnnotations();
        else
            for (uint64_t annID : copiedRows_) database->deleteAnnObject(annID);
        return true;
    }
    if (bKeepReadingData_) {
        // The part stays as it is; the reader's new marks wait in the table,
        // marked as additions so that the opening that can read the part
        // again puts the part's marks beside them. The copies of the part's
        // marks go, so that they are not taken twice.
        for (uint64_t annID : copiedRows_) database->deleteAnnObject(annID);
        database->markAnnotationAdditions(addedRows_);
        return false;
    }
    // Changes the table refused are tried once more; what it still refuses
    // is lost with this close, which says so, but the rest is written.
    const bool caughtUp = storeUnstoredChanges();
    std::shared_ptr<CMKAnnotationObjects> annotations;
    // A failed read is not an empty book: the part stays as it is.
    if (!database->readAllAnnotations(annotations)) return false;
    bool written = false;
    if (annotations && annotations->getAnnotationCount() > 0) {
        written = saveExtentionData(AnnotationParser::saveAnnotation(annotations));
        if (written) setBChanged(false);
    } else {
        written = saveExtentionData(nullptr);
    }
    if (!written) return false;
    // In the book now: the rows go, so that the next opening reads the part.
    database->deleteFileAnnotations();
    if (!caughtUp) setBChanged(true);
    return caughtUp;
}

bool CMKDRUXAnnotation::bHasUnstoredChanges() const {
    return !unstoredUpdates_.empty() || !unstoredBookMarks_.empty() || !undeletedBookMarks_.empty();
}

bool CMKDRUXAnnotation::storeUnstoredChanges() {
    auto database = table();
    std::erase_if(unstoredUpdates_,
                  [&](const std::shared_ptr<CMKAnnotationObject>& object) { return database->updateAnnObject(object); });
    // Only the entries the reader still has: a deleted one has nothing to
    // keep.
    std::erase_if(unstoredBookMarks_, [&](const std::shared_ptr<plat::Dict>& bookMark) {
        bool listed = false;
        for (const plat::Value& entry : bookMarkArray()->items()) listed = listed || entry.dict() == bookMark;
        if (!listed) return true;
        auto object = DRUXBookmarkOf(*bookMark);
        const auto before = static_cast<uint64_t>(bookMark->get(kCMKBookMarkAnnID).toInt());
        object->setNID(before);
        if (!database->insertAnnObject(object)) return false;
        noteAdded(before, object->nID());
        bookMark->set(kCMKBookMarkAnnID, static_cast<int64_t>(object->nID()));
        return true;
    });
    std::erase_if(undeletedBookMarks_, [&](uint64_t annID) { return database->deleteAnnObject(annID); });
    return !bHasUnstoredChanges();
}

void CMKDRUXAnnotation::keepUnstored(const std::shared_ptr<plat::Dict>& bookMark) {
    if (std::find(unstoredBookMarks_.begin(), unstoredBookMarks_.end(), bookMark) == unstoredBookMarks_.end())
        unstoredBookMarks_.push_back(bookMark);
}

// ---- Annotations -------------------------------------------------------------------

void CMKDRUXAnnotation::updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    CMKDocAnnotation::updateAnnObject(annotation);
    if (!annotation) return;
    const bool stored = table()->updateAnnObject(annotation);
    auto waiting = std::find(unstoredUpdates_.begin(), unstoredUpdates_.end(), annotation);
    if (stored && waiting != unstoredUpdates_.end()) unstoredUpdates_.erase(waiting);
    // A mark the table never took (nID 0) has no row to change: the add
    // already answered that it was not kept.
    if (!stored && waiting == unstoredUpdates_.end() && annotation->nID() != 0) unstoredUpdates_.push_back(annotation);
}

bool CMKDRUXAnnotation::addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    CMKDocAnnotation::addAnnot(annotation);
    const uint64_t before = annotation ? annotation->nID() : 0;
    if (!table()->insertAnnObject(annotation)) return false;
    noteAdded(before, annotation->nID());
    return true;
}

void CMKDRUXAnnotation::noteAdded(uint64_t before, uint64_t after) {
    if (after != 0 && after != before) addedRows_.push_back(after);
}

bool CMKDRUXAnnotation::deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    CMKDocAnnotation::deleteAnnot(annotation);
    if (!annotation || !table()->deleteAnnObject(annotation->nID())) return false;
    // Gone: a new look it waited to be given has nothing to go to.
    std::erase(unstoredUpdates_, annotation);
    return true;
}

std::shared_ptr<CMKAnnotationObjects> CMKDRUXAnnotation::getAnnObjectsfromPageNumber(int64_t pageNumber) {
    return table()->getAnnotationsfromStartPageNumber(pageNumber);
}

// ---- Bookmarks ---------------------------------------------------------------------

void CMKDRUXAnnotation::getBookmarkFromDRUX(const std::shared_ptr<plat::Array>& bookMarks) {
    if (!bookMarks) return;
    auto rows = table()->getBookmarksAnnObject();
    if (!rows || !rows->annObjects()) return;
    const plat::DateFormat stored(kDRUXStoredTimeFormat);
    for (const plat::Value& value : rows->annObjects()->items()) {
        auto row = value.object<CMKAnnBookmarkObject>();
        if (!row) continue;
        auto bookMark = plat::Dict::make();
        if (std::optional<plat::Date> date = stored.parse(plat::str::toUtf8(row->createdTime())))
            bookMark->set(kCMKBookMarkDate, *date);
        if (!row->strContent().empty()) bookMark->set(kCMKBookMarkTitle, row->strContent());
        bookMark->set(kCMKBookMarkPageNo, row->nPageNumber());
        bookMark->set(kCMKBookMarkParaIndex, static_cast<int64_t>(row->nParaIndex()));
        bookMark->set(kCMKBookMarkElemIndex, static_cast<int64_t>(row->nElemIndex()));
        bookMark->set(kCMKBookMarkAnnID, static_cast<int64_t>(row->nID()));
        bookMarks->push(bookMark);
    }
}

bool CMKDRUXAnnotation::deleteBookmarkFromDRUX(const std::shared_ptr<plat::Dict>& bookMark) {
    setBChanged(true);
    if (!bookMark) return true;
    return table()->deleteAnnObject(static_cast<uint64_t>(bookMark->get(kCMKBookMarkAnnID).toInt()));
}

void CMKDRUXAnnotation::loadBookMark() {
    setBookMarkArray(plat::Array::make());
    getBookmarkFromDRUX(bookMarkArray());
}

void CMKDRUXAnnotation::updateBookMark(const std::shared_ptr<plat::Array>& bookMarks) {
    if (!bookMarks) return;
    auto database = table();
    for (const plat::Value& value : bookMarks->items()) {
        auto bookMark = value.dict();
        if (!bookMark) continue;
        auto object = DRUXBookmarkOf(*bookMark);
        const auto before = static_cast<uint64_t>(bookMark->get(kCMKBookMarkAnnID).toInt());
        object->setNID(before);
        if (database->insertAnnObject(object)) {
            noteAdded(before, object->nID());
            bookMark->set(kCMKBookMarkAnnID, static_cast<int64_t>(object->nID()));
        } else {
            keepUnstored(bookMark);
        }
    }
    if (!bookMarks->empty()) setBChanged(true);
}

void CMKDRUXAnnotation::addBookMark(const std::shared_ptr<plat::Dict>& bookMark) {
    if (!bookMark) return;
    auto object = DRUXBookmarkOf(*bookMark);
    if (table()->insertAnnObject(object))
        noteAdded(0, object->nID());
    else
        keepUnstored(bookMark);
    bookMark->set(kCMKBookMarkAnnID, static_cast<int64_t>(object->nID()));
    bookMarkArray()->push(bookMark);
    setBChanged(true);
}

void CMKDRUXAnnotation::deleteBookMark(int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= bookMarkArray()->size()) return;
    removeBookMarkAt(static_cast<size_t>(index));
}

void CMKDRUXAnnotation::removeBookMarkAt(size_t index) {
    auto bookMark = bookMarkArray()->at(index).dict();
    // The entry leaves the reader's list; a row the table kept goes at the
    // close.
    if (!deleteBookmarkFromDRUX(bookMark) && bookMark)
        undeletedBookMarks_.push_back(static_cast<uint64_t>(bookMark->get(kCMKBookMarkAnnID).toInt()));
    bookMarkArray()->removeAt(index);
}

void CMKDRUXAnnotation::deleteBookMarks(int64_t pageNumber) {
    bool found = false;
    for (const plat::Value& entry : bookMarkArray()->items()) {
        if (!DRUXEntryIs(entry, kCMKBookMarkPageNo, pageNumber)) continue;
        deleteBookmarkFromDRUX(entry.dict());
        found = true;
    }
    if (!found) return;
    // The list is read again from the table, which lacks the entries of
    // other pages it refused to take (they stay listed, still waiting) and
    // still has rows of entries deleted before (they stay out).
    std::vector<std::shared_ptr<plat::Dict>> waiting;
    for (const plat::Value& entry : bookMarkArray()->items())
        if (auto bookMark = entry.dict(); bookMark && !DRUXEntryIs(entry, kCMKBookMarkPageNo, pageNumber) &&
                                          std::find(unstoredBookMarks_.begin(), unstoredBookMarks_.end(), bookMark) !=
                                              unstoredBookMarks_.end() &&
                                          bookMark->get(kCMKBookMarkAnnID).toInt() == 0)
            waiting.push_back(bookMark);
    loadBookMark();
    for (size_t i = bookMarkArray()->size(); i-- > 0;) {
        const auto annID = static_cast<uint64_t>(bookMarkArray()->at(i).dict()->get(kCMKBookMarkAnnID).toInt());
        if (std::find(undeletedBookMarks_.begin(), undeletedBookMarks_.end(), annID) != undeletedBookMarks_.end())
            bookMarkArray()->removeAt(i);
    }
    for (const auto& bookMark : waiting) bookMarkArray()->push(bookMark);
}

void CMKDRUXAnnotation::deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex,
                                                                 int64_t elemIndex) {
    const size_t found = findBookMark(pageNumber, &paraIndex, &elemIndex);
    if (found == bookMarkArray()->size()) return;
    removeBookMarkAt(found);
}
