// CMKDocAnnotation: the annotation store of an open book, through which its
// engine loads, changes and saves the reader's annotations and bookmarks.
// The engine makes the store when it opens the book (a format engine its
// own kind; the base open the generic one), gives it the book's path, has
// it load annotations and bookmarks, forwards the reading layer's requests
// and has it save when the book closes.
//
// This generic store keeps its bookmarks in memory for as long as the book
// is open; loading and saving keep nothing beyond that, and the annotation
// requests only record that something changed. Bookmarks are dictionaries
// with the keys of CMKDocDictKeys.h ("pageNo", "paraIndex", "elemIndex",
// "title", ...); matching compares their integer values. Used from the
// thread that owns the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Scene/CMKAnnotationObject.h"
#include "Scene/CMKPageObject.h"
#include "core/Value.h"

class CMKDocAnnotation : public plat::Object {
public:
    // No change yet, an empty bookmark list.
    CMKDocAnnotation();
    ~CMKDocAnnotation() override;

    virtual void loadAnnotation();
    // Clears the changed flag.
    virtual void saveAnnotation();
    // Each records a change; adding and deleting answer false (nothing is
    // stored).
    virtual void updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation);
    virtual bool addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation);
    virtual bool deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation);
    virtual void hiddenAnnot(int64_t pageNumber);
    // None in the generic store.
    virtual std::shared_ptr<CMKPageTextObject> getContentTextforAnnObject(
        const std::shared_ptr<CMKAnnotationObject>& annotation);
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumber(int64_t pageNumber);

    // A new array holding the bookmarks.
    virtual std::shared_ptr<plat::Array> getBookMark();
    // Keeps the bookmarks the store holds (an empty list at first).
    virtual void loadBookMark();
    // Records a change; the list in memory is what the store keeps.
    virtual void updateBookMark(const std::shared_ptr<plat::Array>& bookMarks);
    // Each records a change.
    virtual void addBookMark(const std::shared_ptr<plat::Dict>& bookMark);
    // Nothing for an index outside the list.
    virtual void deleteBookMark(int64_t index);
    // Every bookmark of the page.
    virtual void deleteBookMarks(int64_t pageNumber);
    // The first bookmark of that page, paragraph and element.
    virtual void deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex);
    virtual bool hasBookMark(int64_t pageNumber);
    virtual bool hasBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex);
    // Sets the entry's "title" when it differs, then updateBookMark with
    // the whole list; nothing for an index outside the list.
    virtual void updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index);

    bool bChanged() const { return bChanged_; }
    void setBChanged(bool changed) { bChanged_ = changed; }
    const std::optional<plat::Str>& filePath() const { return filePath_; }
    void setFilePath(const std::optional<plat::Str>& path) { filePath_ = path; }
    // The list itself (never null).
    const std::shared_ptr<plat::Array>& bookMarkArray() const { return bookMarkArray_; }
    void setBookMarkArray(std::shared_ptr<plat::Array> bookMarks);

private:
    bool bChanged_ = false;
    std::optional<plat::Str> filePath_;
    std::shared_ptr<plat::Array> bookMarkArray_;
};
