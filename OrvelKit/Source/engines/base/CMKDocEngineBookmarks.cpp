// The engine's bookmarks and annotations, kept by its annotation store.
#include "engines/base/CMKDocAnnotation.h"
#include "engines/base/CMKDocEngine.h"

// Passes bookmark and annotation calls on to the store in annotation_, and answers with a neutral
// result (null, false or nothing done) when there is no store; only saving then reports success.
// Page bookmark lookups and deletions also pick between paragraph-level and page-level matching.
// That choice rests on this test, which is true only when a strategy is current and is the same
// one as flow_, so two null pointers do not count as reflow.
bool CMKDocEngine::reflowIsCurrent() const { return currentStrategy_ && currentStrategy_ == flow_; }

std::shared_ptr<plat::Array> CMKDocEngine::getBookMark() {
    return annotation_ ? annotation_->getBookMark() : nullptr;
}

// Replaces the whole list rather than merging: the old entries go first, so a null list just
// empties the store. Items that are not dictionaries are skipped.
void CMKDocEngine::writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks) {
    if (!annotation_) return;
    // The count is read once, before deleting: a size read again each round would shrink as i
    // grows and end the loop about halfway.
    size_t count = annotation_->bookMarkArray()->size();
    for (size_t i = 0; i < count; ++i) annotation_->deleteBookMark(0);
    if (!bookMarks) return;
    for (const plat::Value& bookMark : bookMarks->items())
        if (auto entry = bookMark.dict()) annotation_->addBookMark(entry);
}

void CMKDocEngine::addBookMark(const std::shared_ptr<plat::Dict>& bookMark) {
    if (annotation_) annotation_->addBookMark(bookMark);
}

void CMKDocEngine::updateBookMark(const std::shared_ptr<plat::Array>& bookMarks) {
    if (annotation_) annotation_->updateBookMark(bookMarks);
}

void CMKDocEngine::updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index) {
    if (annotation_) annotation_->updateBookMarkTitleWithIndex(title, index);
}

void CMKDocEngine::deleteBookMark(int64_t index) {
    if (annotation_) annotation_->deleteBookMark(index);
}

bool CMKDocEngine::hasBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex) {
    if (!annotation_) return false;
    // A DRUX book's fixed pages keep their bookmarks by page alone.
    if (reflowIsCurrent() || docType() != kDocTypeDRUX)
        return annotation_->hasBookMarkWithParaIndexWithElemIndex(pageNumber, paraIndex, elemIndex);
    return annotation_->hasBookMark(pageNumber);
}

void CMKDocEngine::deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex,
                                                            int64_t elemIndex) {
    if (!annotation_) return;
    // Must stay the same test as in hasBookMarkWithParaIndexWithElemIndex, or a bookmark could be
    // found by one key and deleted by another. The page branch passes a page number, unlike
    // deleteBookMark, which takes a list index.
    if (reflowIsCurrent() || docType() != kDocTypeDRUX)
        annotation_->deleteBookMarkWithParaIndexWithElemIndex(pageNumber, paraIndex, elemIndex);
    else
        annotation_->deleteBookMarks(pageNumber);
}

void CMKDocEngine::loadAnnotation() {
    if (annotation_) annotation_->loadAnnotation();
}

// Without a store there is nothing to save, which counts as success.
bool CMKDocEngine::saveAnnotation() { return !annotation_ || annotation_->saveAnnotation(); }

void CMKDocEngine::updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (annotation_) annotation_->updateAnnObject(annotation);
}

bool CMKDocEngine::addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    return annotation_ && annotation_->addAnnot(annotation);
}

bool CMKDocEngine::deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    return annotation_ && annotation_->deleteAnnot(annotation);
}

std::shared_ptr<CMKPageTextObject> CMKDocEngine::getContentTextforAnnObject(
    const std::shared_ptr<CMKAnnotationObject>& annotation) {
    return annotation_ ? annotation_->getContentTextforAnnObject(annotation) : nullptr;
}
