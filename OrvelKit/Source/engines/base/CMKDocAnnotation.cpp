// The generic annotation store, with its bookmarks in a property list per
// book.
#include "engines/base/CMKDocAnnotation.h"

#include "engines/base/CMKDocDictKeys.h"
#include "core/Files.h"
#include "core/Text.h"

namespace {

// Whether the bookmark entry's integer under `key` is `value`.
bool DocAnnotationEntryIs(const plat::Value& entry, const char* key, int64_t value) {
    // An entry that is not a dictionary, or that lacks the key, matches no value at all. The has()
    // test keeps a missing key from passing for a stored 0.
    auto bookMark = entry.dict();
    return bookMark && bookMark->has(key) && bookMark->get(key).toInt() == value;
}

}  // namespace

// The list is never null from here on: loadBookMark and setBookMarkArray keep it so, and the other
// methods use it without a test.
CMKDocAnnotation::CMKDocAnnotation() : bookMarkArray_(plat::Array::make()) {}

CMKDocAnnotation::~CMKDocAnnotation() = default;

// Does not read the bookmarks; those come in through loadBookMark, which has to be called
// separately.
void CMKDocAnnotation::loadAnnotation() {}

bool CMKDocAnnotation::saveAnnotation() {
    // A list the file refused when it changed is only in memory: it is
    // written once more, and the store stays changed when it still cannot.
    if (unwrittenBookMarks_) {
        // Returning here keeps both the pending list and the changed flag, so the next save tries
        // again.
        if (!writeBookMarkFile(unwrittenBookMarks_)) return false;
        unwrittenBookMarks_.reset();
    }
    // Without a pending list only the flag is left to clear, since bookmark changes are written
    // when they are made.
    bChanged_ = false;
    return true;
}

void CMKDocAnnotation::updateAnnObject(const std::shared_ptr<CMKAnnotationObject>&) { bChanged_ = true; }

bool CMKDocAnnotation::addAnnot(const std::shared_ptr<CMKAnnotationObject>&) {
    bChanged_ = true;
    return false;
}

bool CMKDocAnnotation::deleteAnnot(const std::shared_ptr<CMKAnnotationObject>&) {
    bChanged_ = true;
    return false;
}

void CMKDocAnnotation::hiddenAnnot(int64_t) {}

std::shared_ptr<CMKPageTextObject> CMKDocAnnotation::getContentTextforAnnObject(
    const std::shared_ptr<CMKAnnotationObject>&) {
    return nullptr;
}

std::shared_ptr<CMKAnnotationObjects> CMKDocAnnotation::getAnnObjectsfromPageNumber(int64_t) { return nullptr; }

// A copy, so that a caller adding or removing entries does not alter the store's own list.
std::shared_ptr<plat::Array> CMKDocAnnotation::getBookMark() { return bookMarkArray_->copy(); }

// ---- The property list -------------------------------------------------------------

std::string CMKDocAnnotation::bookMarkFilePath() const {
    if (!filePath_ || filePath_->empty()) return {};
    const plat::Sandbox sandbox = plat::Sandbox::current();
    if (sandbox.root().empty()) return {};
    const plat::Str& path = *filePath_;
    // "/books/novel.epub" gives the name "novel.epub" and so the file "novel.epub.plist"; a path
    // without a slash is used whole.
    const size_t slash = path.rfind(u'/');
    const plat::Str name = slash == plat::Str::npos ? path : path.substr(slash + 1);
    // A path ending in "/" leaves no name, and would otherwise give a file called just ".plist".
    if (name.empty()) return {};
    return plat::fs::join(sandbox.bookmarks(), plat::str::toUtf8(name) + ".plist");
}

bool CMKDocAnnotation::writeBookMarkFile(const std::shared_ptr<plat::Array>& bookMarks) const {
    const std::string file = bookMarkFilePath();
    if (file.empty()) return false;
    if (!plat::fs::createDirectories(plat::fs::parent(file))) return false;
    // A null list is written as an empty array, so the file's root stays the array that
    // loadBookMark looks for.
    return plat::plist::writeFile(file, plat::Value(bookMarks ? bookMarks : plat::Array::make()));
}

void CMKDocAnnotation::storeBookMarks(const std::shared_ptr<plat::Array>& bookMarks) {
    // Without this test a book that has no file would look like a refused write, and the list kept
    // for it would make every later saveAnnotation fail.
    if (bookMarkFilePath().empty()) return;
    // Each write carries the whole list, so a success makes an older pending one obsolete. A
    // refused list is copied because callers pass bookMarkArray_ itself, which goes on changing.
    if (writeBookMarkFile(bookMarks))
        unwrittenBookMarks_.reset();
    else
        unwrittenBookMarks_ = bookMarks ? bookMarks->copy() : plat::Array::make();
}

void CMKDocAnnotation::loadBookMark() {
    // Emptied first, so that every early return below leaves an empty list and not the entries
    // held before.
    bookMarkArray_ = plat::Array::make();
    const std::string file = bookMarkFilePath();
    if (file.empty() || !plat::fs::exists(file)) return;
    std::optional<plat::Value> stored = plat::plist::readFile(file);
    if (!stored) return;
    if (auto entries = stored->array()) bookMarkArray_ = entries->copy();
}

void CMKDocAnnotation::updateBookMark(const std::shared_ptr<plat::Array>& bookMarks) {
    bChanged_ = true;
    storeBookMarks(bookMarks);
}

void CMKDocAnnotation::addBookMark(const std::shared_ptr<plat::Dict>& bookMark) {
    if (!bookMark) return;
    bChanged_ = true;
    bookMarkArray_->push(bookMark);
    storeBookMarks(bookMarkArray_);
}

void CMKDocAnnotation::deleteBookMark(int64_t index) {
    // With three entries, 0 to 2 pass; 3 or -1 returns before the flag or the file is touched.
    if (index < 0 || static_cast<size_t>(index) >= bookMarkArray_->size()) return;
    bChanged_ = true;
    bookMarkArray_->removeAt(static_cast<size_t>(index));
    storeBookMarks(bookMarkArray_);
}

// A null paraIndex or elemIndex means that part is not compared. With entries (page 4, paragraph
// 1, element 0) and (4, 2, 0), page 4 alone finds index 0, while 4, 2, 0 finds index 1.
size_t CMKDocAnnotation::findBookMark(int64_t pageNumber, const int64_t* paraIndex, const int64_t* elemIndex) const {
    for (size_t i = 0; i < bookMarkArray_->size(); ++i) {
        const plat::Value& entry = bookMarkArray_->at(i);
        if (!DocAnnotationEntryIs(entry, kCMKBookMarkPageNo, pageNumber)) continue;
        if (paraIndex && !DocAnnotationEntryIs(entry, kCMKBookMarkParaIndex, *paraIndex)) continue;
        if (elemIndex && !DocAnnotationEntryIs(entry, kCMKBookMarkElemIndex, *elemIndex)) continue;
        return i;
    }
    // The size is never a valid index, so it stands for "not found"; callers must compare against
    // it before they remove anything.
    return bookMarkArray_->size();
}

// One call removes at most one entry, so hasBookMark can still answer true for the page
// afterwards.
void CMKDocAnnotation::deleteBookMarks(int64_t pageNumber) {
    const size_t found = findBookMark(pageNumber, nullptr, nullptr);
    if (found == bookMarkArray_->size()) return;
    bChanged_ = true;
    bookMarkArray_->removeAt(found);
    storeBookMarks(bookMarkArray_);
}

void CMKDocAnnotation::deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex,
                                                                int64_t elemIndex) {
    const size_t found = findBookMark(pageNumber, &paraIndex, &elemIndex);
    if (found == bookMarkArray_->size()) return;
    bChanged_ = true;
    bookMarkArray_->removeAt(found);
    storeBookMarks(bookMarkArray_);
}

bool CMKDocAnnotation::hasBookMark(int64_t pageNumber) {
    return findBookMark(pageNumber, nullptr, nullptr) != bookMarkArray_->size();
}

bool CMKDocAnnotation::hasBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex,
                                                            int64_t elemIndex) {
    return findBookMark(pageNumber, &paraIndex, &elemIndex) != bookMarkArray_->size();
}

void CMKDocAnnotation::updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= bookMarkArray_->size()) return;
    const size_t at = static_cast<size_t>(index);
    auto bookMark = bookMarkArray_->at(at).dict();
    if (!bookMark) return;
    // The has() test comes first so that an entry without a title is given one even when the new
    // title is empty.
    if (!bookMark->has(kCMKBookMarkTitle) || bookMark->get(kCMKBookMarkTitle).toStr() != title) {
        auto retitled = bookMark->copy();
        retitled->set(kCMKBookMarkTitle, title);
        // Removing and inserting at the same index keeps the order; for the last entry the index
        // then equals the size, and the insert appends.
        bookMarkArray_->removeAt(at);
        bookMarkArray_->insert(at, retitled);
    }
    // Runs even when the title was already the same, so the flag is set and the file rewritten in
    // that case too.
    updateBookMark(bookMarkArray_);
}

void CMKDocAnnotation::setBookMarkArray(std::shared_ptr<plat::Array> bookMarks) {
    // The given array itself becomes the list, not a copy. Nothing is written and the changed flag
    // stays as it was.
    bookMarkArray_ = bookMarks ? std::move(bookMarks) : plat::Array::make();
}
