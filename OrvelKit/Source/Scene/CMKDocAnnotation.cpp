// The generic annotation store, with its bookmarks in memory.
#include "Scene/CMKDocAnnotation.h"

#include "Scene/DocEngine/CMKDocDictKeys.h"

namespace {

// Whether the bookmark entry's integer under `key` is `value`.
bool DocAnnotationEntryIs(const plat::Value& entry, const char* key, int64_t value) {
    // An entry that holds no dictionary never matches. The key's presence is tested before its
    // value, so an entry lacking the key does not match either, whatever number is looked for, 0
    // included.
    auto bookMark = entry.dict();
    return bookMark && bookMark->has(key) && bookMark->get(key).toInt() == value;
}

// All three numbers must agree: an entry at page 5, paragraph 2, element 0 does not match a search
// for 5, 2, 7.
bool DocAnnotationEntryAt(const plat::Value& entry, int64_t page, int64_t para, int64_t elem) {
    return DocAnnotationEntryIs(entry, kCMKBookMarkPageNo, page) &&
           DocAnnotationEntryIs(entry, kCMKBookMarkParaIndex, para) &&
           DocAnnotationEntryIs(entry, kCMKBookMarkElemIndex, elem);
}

}  // namespace

// The list exists from the start because the bookmark methods use it without a null test;
// setBookMarkArray keeps that rule.
CMKDocAnnotation::CMKDocAnnotation() : bookMarkArray_(plat::Array::make()) {}

CMKDocAnnotation::~CMKDocAnnotation() = default;

void CMKDocAnnotation::loadAnnotation() {}

void CMKDocAnnotation::saveAnnotation() { bChanged_ = false; }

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

// Callers can add to or remove from the returned array without changing the store's list, unlike
// the one from bookMarkArray().
std::shared_ptr<plat::Array> CMKDocAnnotation::getBookMark() { return bookMarkArray_->copy(); }

void CMKDocAnnotation::loadBookMark() {}

void CMKDocAnnotation::updateBookMark(const std::shared_ptr<plat::Array>&) { bChanged_ = true; }

// The new entry goes to the end without a search for an equal one, so duplicates can occur.
// updateBookMark is virtual and gets the whole list after the change, which lets a derived store
// act on it.
void CMKDocAnnotation::addBookMark(const std::shared_ptr<plat::Dict>& bookMark) {
    bChanged_ = true;
    bookMarkArray_->push(bookMark);
    updateBookMark(bookMarkArray_);
}

void CMKDocAnnotation::deleteBookMark(int64_t index) {
    bChanged_ = true;
    // The sign is tested before the cast to an unsigned type. With three bookmarks, indexes 0 to 2
    // pass and 3 is turned away.
    if (index < 0 || static_cast<size_t>(index) >= bookMarkArray_->size()) return;
    bookMarkArray_->removeAt(static_cast<size_t>(index));
    updateBookMark(bookMarkArray_);
}

void CMKDocAnnotation::deleteBookMarks(int64_t pageNumber) {
    // Runs from the end so that a removal shifts only entries already examined. For pages 4, 7, 7
    // and page 7, indexes 2 and 1 are removed and 0 stays. The test comes before the decrement, so
    // an empty list never enters the loop.
    for (size_t i = bookMarkArray_->size(); i-- > 0;) {
        if (DocAnnotationEntryIs(bookMarkArray_->at(i), kCMKBookMarkPageNo, pageNumber)) {
            bChanged_ = true;
            bookMarkArray_->removeAt(i);
        }
    }
}

void CMKDocAnnotation::deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex,
                                                                int64_t elemIndex) {
    for (size_t i = 0; i < bookMarkArray_->size(); ++i) {
        if (DocAnnotationEntryAt(bookMarkArray_->at(i), pageNumber, paraIndex, elemIndex)) {
            bChanged_ = true;
            bookMarkArray_->removeAt(i);
            // Stops at the first match, so later duplicates stay, and the loop never goes on over
            // a list whose indexes have shifted.
            return;
        }
    }
}

bool CMKDocAnnotation::hasBookMark(int64_t pageNumber) {
    for (const plat::Value& entry : bookMarkArray_->items())
        if (DocAnnotationEntryIs(entry, kCMKBookMarkPageNo, pageNumber)) return true;
    return false;
}

bool CMKDocAnnotation::hasBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex,
                                                            int64_t elemIndex) {
    for (const plat::Value& entry : bookMarkArray_->items())
        if (DocAnnotationEntryAt(entry, pageNumber, paraIndex, elemIndex)) return true;
    return false;
}

void CMKDocAnnotation::updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= bookMarkArray_->size()) return;
    auto bookMark = bookMarkArray_->at(static_cast<size_t>(index)).dict();
    if (!bookMark) return;
    // The second test covers an entry that has no title yet: it gets one even if reading the
    // missing key yields text equal to the new title.
    if (bookMark->get(kCMKBookMarkTitle).toStr() != title || !bookMark->has(kCMKBookMarkTitle))
        bookMark->set(kCMKBookMarkTitle, title);
    updateBookMark(bookMarkArray_);
}

// Takes the given array itself, not a copy, so later changes through the caller's pointer show up
// in the store. Null becomes an empty list.
void CMKDocAnnotation::setBookMarkArray(std::shared_ptr<plat::Array> bookMarks) {
    bookMarkArray_ = bookMarks ? std::move(bookMarks) : plat::Array::make();
}
