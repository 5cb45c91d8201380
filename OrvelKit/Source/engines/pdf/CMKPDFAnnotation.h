// CMKPDFAnnotation: the annotation store of a PDF book, over the open kit
// document (not owned: the engine releases the store before the document).
// The reader's highlights, underlines, delete lines, pencil strokes and
// notes are the file's own Highlight, Underline, StrikeOut, Ink and Text
// annotations (a note with its Popup): the store reads them from a page into
// annotation objects, writes new and changed ones through the kit's editors
// with the kit's appearance writer, deletes them, hides the kit's own
// drawing of them (the annotation views draw them instead) and saves the
// file as an incremental update when the book closes. Annotations of other
// kinds are never read, changed or deleted; bookmarks are the base store's.
//
// A PDF annotation is named by its page (from 1) and its index in that
// page's whole annotation list (`nIndex`). Editing and deleting check that
// the annotation found at the index is of the object's kind and refuse
// otherwise, so that a stale index never reaches another tool's annotation.
// Deleting a note removes the popup linked to it and nothing else;
// removedIndexes() tells which places of the page went, so that the shown
// objects of the page can be renumbered.
//
// Page space is the page's PDF user space (y up); view space is the page
// view's (origin at the page rectangle's top left, y down), at the scale
// s = min(page width / view width, page height / view height). Text
// rectangles keep x at the left, y at the top and a negative height in page
// space (the selection's page rectangles come that way), positive heights
// in view space.
//
// An encrypted document is never changed: adding and deleting answer false,
// editing does nothing, nothing marks the store changed and nothing is
// saved. A save the kit reports as failed keeps the store changed (the
// document keeps its changes, so the next save writes them) and answers
// false. Calls into the document hold the kit's render lock (the engine's
// outline thread reads the same document), released around the kit calls
// that take it themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engines/base/CMKDocAnnotation.h"
#include "core/Geometry.h"

class IDPKAnnotList;
class IDPKAnnotation;
class IDPKDoc;

class CMKPDFAnnotation : public CMKDocAnnotation {
public:
    // initWithDoc:
    explicit CMKPDFAnnotation(IDPKDoc* document);
    ~CMKPDFAnnotation() override;

    // When changed, saves the document as an incremental update (not an
    // encrypted one); false, still changed, when the kit could not save, and
    // false too when a change of a mark could not be written into its page
    // (the rest is saved).
    bool saveAnnotation() override;
    // Writes the object into its page (nPageNumber) and gives it its
    // nIndex; false for an encrypted document, a missing page, a kind the
    // store does not keep or a mark without rectangles or points.
    bool addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    // Rewrites the annotation at the object's nIndex from the object; one
    // that cannot be rewritten (none of its kind there any more, a mark
    // without rectangles or points) is remembered for the save's answer.
    void updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    // Removes the annotation at the object's nIndex (a note with its
    // popup); false when there is none of the object's kind there.
    bool deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    // Hides the kit's drawing of the kinds the reader draws itself (Text,
    // Popup, Highlight, Underline, StrikeOut, Ink) on the page; in memory
    // only, never written to the file.
    void hiddenAnnot(int64_t pageNumber) override;
    // The reader's annotation objects of the page, in list order, with view
    // rectangles and points for the view rectangle; null when the page has
    // none.
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageWithViewRectWithPageRect(
        int64_t pageNumber, plat::Rect viewRect, plat::Rect pageRect);
    // The page text under a text annotation's rectangles; null when there
    // is none.
    std::shared_ptr<CMKPageTextObject> getContentTextforAnnObject(
        const std::shared_ptr<CMKAnnotationObject>& annotation) override;

    // The places of the page's list the last successful deletion removed,
    // highest first (the annotation, and a note's popup): lowering every
    // later index by one for each, in this order, renumbers the page.
    const std::vector<uint64_t>& removedIndexes() const { return removedIndexes_; }

    IDPKDoc* document() const { return document_; }

    // The current time in the PDF date form, "D:yyyyMMddHHmmss" in local
    // time followed by the zone's offset as +HH'mm'.
    static std::string getCurrentTime();

private:
    // Each runs under the render lock with the page taken.
    bool addAnnotation(const std::shared_ptr<CMKAnnotationObject>& annotation);
    bool editAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation);
    bool deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>& annotation);

    bool addHighLight(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list);
    bool addUnderLine(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list);
    bool addCrossLine(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list);
    bool addPencil(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list);
    bool addNote(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list);
    // A new annotation of the subtype at the end of the list, with the
    // device's name as title and the current time as creation date.
    IDPKAnnotation* addBaseAnnotInfo(IDPKAnnotList* list, int32_t subtype);

    bool editHighLightWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                             IDPKAnnotList* list, IDPKAnnotation* annot);
    bool editUnderLineWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                             IDPKAnnotList* list, IDPKAnnotation* annot);
    bool editCrossLineWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                             IDPKAnnotList* list, IDPKAnnotation* annot);
    bool editPencilWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                          IDPKAnnotList* list, IDPKAnnotation* annot);
    bool editNoteWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                        IDPKAnnotList* list, IDPKAnnotation* annot);
    // An underline (mid false) or delete line (mid true).
    bool editLine(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotation* annot, bool mid);

    // The readers: each appends its object to the array.
    void getHightLight(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect, double scale,
                       plat::Array* array);
    void getUnderline(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect, double scale,
                      plat::Array* array);
    void getCrossline(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect, double scale,
                      plat::Array* array);
    void getPencil(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect, double scale,
                   plat::Array* array);
    void getNote(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect, double scale,
                 plat::Array* array);
    // A text mark: its place, quads as page and view rectangles, colour,
    // a line's width and style, author and date; appended to the array.
    void readTextMark(const std::shared_ptr<CMKAnnTextBlockObject>& object, IDPKAnnotation* annot, int64_t page,
                      int64_t index, plat::Rect pageRect, double scale, plat::Array* array);
    // Author (T) and creation time from the markup annotation.
    void setAnnotInfofromIDPKToObject(IDPKAnnotation* annot, CMKAnnotationObject* object);
    // The line style from the dash array (underlines and delete lines).
    void setAnnotInfoLineStyleToObject(IDPKAnnotation* annot, CMKAnnotationObject* object);
    // Nothing to write for an existing annotation beyond its kind's keys.
    void editBaseAnnotInfo(IDPKAnnotation* annot);

    // The quads (eight numbers each) of the page-space rectangles and their
    // box (left, top, right, bottom); false without rectangles.
    static bool getBoundaryfromRectArrayToQuadArray(const plat::Array& rects, std::vector<double>* quads,
                                                    double box[4]);
    // The points and their box; false without points.
    static bool getBoundaryfromPointArrayToDPKPoints(const plat::Array& points, std::vector<double>* xy,
                                                     double box[4]);

    IDPKDoc* document_;
    std::vector<uint64_t> removedIndexes_;
    // A change of a mark that could not be written into its page.
    bool bEditRefused_ = false;
};
