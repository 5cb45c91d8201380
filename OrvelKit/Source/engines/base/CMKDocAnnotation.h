// CMKDocAnnotation: the annotation store of an open book, through which its
// engine loads, changes and saves the reader's annotations and bookmarks.
// The engine makes the store when it opens the book (a format engine its
// own kind; the base open the generic one), gives it the book's path, has
// it load annotations and bookmarks, forwards the reading layer's requests
// and has it save when the book closes.
//
// This generic store keeps its bookmarks in a property list per book,
// "<Library>/UserData/Bookmarks/<file name>.plist" in the current sandbox
// (the file name being the path after its last "/", extension included),
// an array of bookmark dictionaries with the keys of CMKDocDictKeys.h
// ("pageNo", "paraIndex", "elemIndex", "title", "date", ...). Every change
// of the list rewrites the whole file atomically, so that the file holds
// the old list or the new one; matching compares the entries' integer
// values. The annotation requests only record that something changed.
// Without a sandbox root or a path no file is read or written. Used from
// the thread that owns the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "annotations/CMKAnnotationObject.h"
#include "annotations/CMKPageObject.h"
#include "core/Value.h"

class CMKDocAnnotation : public plat::Object {
public:
    // No change yet, an empty bookmark list.
    CMKDocAnnotation();
    ~CMKDocAnnotation() override;

    virtual void loadAnnotation();
    // Clears the changed flag. True when the store's marks are kept (saved,
    // or nothing to save); a store whose save failed, or that refuses to
    // write over marks it could not read, answers false and stays changed.
    // Here: a bookmark list whose file could not be written when it changed
    // is written once more, and the answer is whether that succeeded.
    virtual bool saveAnnotation();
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
    // Reads the book's property list; a missing file, or one that is not an
    // array, gives an empty list.
    virtual void loadBookMark();
    // Records a change and writes the array to the property list (the
    // folders made first); the list in memory is not changed.
    virtual void updateBookMark(const std::shared_ptr<plat::Array>& bookMarks);
    // Appends the entry and writes the list.
    virtual void addBookMark(const std::shared_ptr<plat::Dict>& bookMark);
    // Removes the entry at the index and writes the list; an index outside
    // the list is refused (nothing changes).
    virtual void deleteBookMark(int64_t index);
    // The first bookmark of the page, written like every other change.
    virtual void deleteBookMarks(int64_t pageNumber);
    // The first bookmark of that page, paragraph and element, written.
    virtual void deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex);
    virtual bool hasBookMark(int64_t pageNumber);
    virtual bool hasBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex);
    // Replaces the entry by a copy with the new "title" when it differs
    // (entries read from the file are never changed in place), then
    // updateBookMark with the whole list; nothing for an index outside the
    // list.
    virtual void updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index);

    // The property list of the book's bookmarks; empty without a sandbox
    // root or a path.
    std::string bookMarkFilePath() const;

    bool bChanged() const { return bChanged_; }
    void setBChanged(bool changed) { bChanged_ = changed; }
    const std::optional<plat::Str>& filePath() const { return filePath_; }
    void setFilePath(const std::optional<plat::Str>& path) { filePath_ = path; }
    // The list itself (never null).
    const std::shared_ptr<plat::Array>& bookMarkArray() const { return bookMarkArray_; }
    void setBookMarkArray(std::shared_ptr<plat::Array> bookMarks);

protected:
    // Writes the array to the property list; false when it could not be
    // written (the old file stays whole).
    bool writeBookMarkFile(const std::shared_ptr<plat::Array>& bookMarks) const;
    // Writes the array and, when the file could not take it, keeps a copy
    // for the save to write again; a later write that succeeds supersedes
    // it. Nothing is kept for a book without a file (no path or sandbox).
    void storeBookMarks(const std::shared_ptr<plat::Array>& bookMarks);
    // The first entry of the list matching the page (and the paragraph and
    // element when given), or the list's size.
    size_t findBookMark(int64_t pageNumber, const int64_t* paraIndex, const int64_t* elemIndex) const;

private:
    bool bChanged_ = false;
    std::optional<plat::Str> filePath_;
    std::shared_ptr<plat::Array> bookMarkArray_;
    // The last list the file refused, or null.
    std::shared_ptr<plat::Array> unwrittenBookMarks_;
};
