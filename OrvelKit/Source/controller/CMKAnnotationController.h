// CMKAnnotationController: the annotation views shown over the page cells.
// For each annotation object it makes the view of the object's kind (note,
// highlight, underline, cross-line, pencil), frames it over its page, adds
// it to the view that holds the page cell and files it under that cell. It
// answers the views' callbacks (AnnViewDelegate), does the view work that
// belongs to it (fitting a finished stroke, folding a closed note, removing
// a deleted annotation's views, copying a changed look to the other views of
// the same annotation, renumbering after a deletion) and passes the events
// on to its delegate, the page controller. The page controller makes it on
// first need and has it remove the views of a page area when the page is
// drawn anew. Main thread only.
#pragma once
#include <map>
#include <memory>
#include <vector>
#include "views/AnnotationView.h"
#include "annotations/CMKAnnotationObject.h"
#include "core/Runtime.h"
#include "core/Value.h"
#include "ui/View.h"

// What the annotation controller asks of the page controller: the views'
// events passed on, and where notes go. The defaults do nothing and answer
// no, so that a delegate overrides only what it serves.
class CMKAnnotationControllerDelegate {
public:
    virtual ~CMKAnnotationControllerDelegate() = default;
    virtual void touchPencilBegan(AnnotationView*) {}
    virtual void touchPencilEnd(AnnotationView*) {}
    // A view finished or closed (a note stored when it closed, a stroke
    // with points still to be stored).
    virtual void doneAnnOjectWithView(AnnotationView*) {}
    virtual void closingNoteBegin(AnnotationView*) {}
    // The area an opening note may use, in the note's home view.
    virtual plat::Rect openNoteBegin(AnnotationView*) { return {}; }
    virtual void openNoteEnd(AnnotationView*) {}
    virtual void deleteNote(AnnotationView*) {}
    virtual void deleteAnnObject(AnnotationView*) {}
    virtual void updateAnnObject(AnnotationView*) {}
    virtual bool isShowEditMenu() { return false; }
    virtual void cancelEditMenu(bool) {}
    virtual void didShowEditMenu(AnnotationView*) {}
    virtual void shareMenu(AnnotationView*) {}
    virtual plat::Rect getEditMenuRectBDown(const std::shared_ptr<plat::Array>&, bool*) { return {}; }
    virtual std::shared_ptr<plat::View> getShowMenuView() { return nullptr; }
    virtual bool isShowShareMenu() { return false; }
    // Where a closed note sits in `view`: true with the point stored under
    // "point" of `result` when the note's anchor is known.
    virtual bool getNotePositionInViewToPoint(const std::shared_ptr<CMKAnnotationObject>& note,
                                              const std::shared_ptr<plat::View>& view,
                                              const std::shared_ptr<plat::Dict>& result) {
        (void)note, (void)view, (void)result;
        return false;
    }
    // The frame of an opened note view in `view`'s coordinates.
    virtual plat::Rect getInitNoteRect(const std::shared_ptr<plat::View>&) { return {}; }
    // True for books whose annotations can span two pages and carry one
    // identity (nID) over several views (DRUX books).
    virtual bool isNeedHandleCrossPageAnnot() { return false; }
};

class CMKAnnotationController : public plat::Object, public AnnViewDelegate {
public:
    // The views are filed by page cell: the key is the cell's identity
    // (its control block), which no later cell can take over.
    using PageKey = std::weak_ptr<plat::View>;
    using ViewList = std::vector<std::shared_ptr<AnnotationView>>;

    ~CMKAnnotationController() override;
    // The page controller; not kept alive.
    void setDelegate(std::weak_ptr<CMKAnnotationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CMKAnnotationControllerDelegate> delegate() const { return delegate_.lock(); }

    // Makes and places the object's view in `parent`, filed under the page
    // cell `key`: `origin` is the scene view's (0, 0) in `parent`,
    // `zeroLayer` the page cell under a highlight (else null), `pageRect`
    // the page cell's frame and `scale` the scale of the views' line widths.
    virtual void showAnnotationInView(const std::shared_ptr<plat::View>& parent, plat::Point origin,
                                      const std::shared_ptr<plat::View>& zeroLayer, plat::Rect pageRect, float scale,
                                      const std::shared_ptr<CMKAnnotationObject>& object,
                                      const std::shared_ptr<plat::View>& key);
    // True when a view filed under `key` shows an object of the same
    // identity (nID on books with cross-page annotations, else nIndex) on
    // the same page.
    virtual bool alreadyDrawedWithKey(const std::shared_ptr<CMKAnnotationObject>& object,
                                      const std::shared_ptr<plat::View>& key);
    // Removes every shown view and forgets them.
    virtual void clearAnnotaionsView();
    // Removes the last filed entry of each list that is `view`.
    virtual void removeAnnfromArray(AnnotationView* view);
    // Removes the shown annotation views that are subviews of `view`.
    virtual void removeAnnotationViewsInView(const std::shared_ptr<plat::View>& view);
    // After a deletion: the views of the page's annotations above `index`
    // move down by one.
    virtual void removeAnnotAtIndexAtPage(uint64_t index, int64_t pageNumber);
    // Removes a deleted annotation's views (all of its identity on books
    // with cross-page annotations, else the view itself).
    virtual void deleteAnnObjectInController(AnnotationView* view);
    static plat::Rect getBoundaryBoxfromArray(const std::shared_ptr<plat::Array>& rects);
    static plat::Rect getBoundaryBoxfromPointsArray(const std::shared_ptr<plat::Array>& points);

    // The views filed under a page cell (empty when none), for the page
    // controller and tests.
    ViewList annotationViewsForKey(const std::shared_ptr<plat::View>& key) const;

    // ---- AnnViewDelegate ---------------------------------------------------------------------
    void touchPencilBegan(AnnotationView* view) override;
    void touchPencilEnd(AnnotationView* view) override;
    void closeView(AnnotationView* view) override;
    void doneAnnotation(AnnotationView* view) override;
    void closingNotebegin(AnnotationView* view) override;
    plat::Rect openingNote(AnnotationView* view) override;
    void openedNote(AnnotationView* view) override;
    void deleteNote(AnnotationView* view) override;
    void deleteAnnObject(AnnotationView* view) override;
    void updateAnnObject(AnnotationView* view) override;
    bool isShowEditMenu() override;
    void cancelEditMenu(bool cancel) override;
    void didShowEditMenu(AnnotationView* view) override;
    void shareMenu(AnnotationView* view) override;
    plat::Rect getEditMenuRectBDown(const std::shared_ptr<plat::Array>& rects, bool* down) override;
    std::shared_ptr<plat::View> getShowMenuView() override;
    bool isShowShareMenu() override;

private:
    std::weak_ptr<AnnViewDelegate> weakSelf();
    // Makes a note's view in `parent` when the page controller knows where
    // the note sits, and files it under the page cell `key`.
    void showNoteView(const std::shared_ptr<plat::View>& parent, const std::shared_ptr<CMKAnnotationObject>& object,
                      const std::shared_ptr<plat::View>& key);
    bool crossPage();
    // Two objects of one stored annotation: the same row of the working
    // table (an object not stored yet is its own).
    static bool sameStoredAnnotation(const CMKAnnotationObject& a, const CMKAnnotationObject& b);

    std::map<PageKey, ViewList, std::owner_less<PageKey>> annViewDictionary_;
    bool hasDictionary_ = false;
    std::weak_ptr<CMKAnnotationControllerDelegate> delegate_;
};
