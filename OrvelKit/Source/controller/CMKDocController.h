// CMKDocController: the page controller of one open book. It stands between
// the reading views and the document engine: it keeps which page data is
// current and which page data each visible page group shows, turns page
// requests into page images through the engine, and hands the images to the
// reading views. It owns a drawing queue with one worker, on which a
// whole-page drawing runs at normal priority and a sharp drawing of the
// visible part of a zoomed fixed-layout page at high priority; every new
// request cancels the one waiting, so a burst of requests collapses into its
// last one. It relays the reading views' scroll and zoom events, answers the
// scene's taps, plays a page's video, serves positions, and runs the
// engine's page-break computation on a thread it owns.
//
// Threads. Views are touched on the main thread only. A drawing that runs on
// the worker reads and sets cells, frames and page numbers through the main
// thread (waiting for it, never under a lock), steps and renders pages on
// the worker from copies of the page data, and posts the images back to the
// same cells, where they are shown only while those cells still show those
// pages. The current page data and the page data table are main-thread
// state. Nothing waits for main under a lock.
//
// Life. The scene makes the controller, sets itself as its delegate and
// calls teardown (on main, holding no lock) before it lets it go: teardown
// withdraws the controller's delayed calls, cancels the queue and waits for
// the running drawing, and stops and joins the page-break run. Delayed calls
// that cannot be withdrawn hold the controller weakly, and once closing has
// begun the queued drawings are refused.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "controller/AnnotationViewController.h"
#include "controller/CMKAnnotationController.h"
#include "views/CMKDocPageGroupView.h"
#include "views/CMKDocView.h"
#include "views/CMKReadingDocDelegate.h"
#include "controller/CMKMovieController.h"
#include "controller/CMKSelectionController.h"
#include "engines/base/CMKDocEngine.h"
#include "support/CMKOperation.h"
#include "core/Notify.h"
#include "core/Threads.h"
#include "core/Value.h"
#include "ui/View.h"

// The scene's side: where the controller finds the engine and the views
// (also for its selection controller), and where its notices go. Asked on
// the main thread only.
class CMKDocControllerDelegate : public CMKSceneDelegate {
public:
    virtual plat::Rect getInitialFrame() = 0;
    // No responder, and the engine's current strategy, unless the scene says.
    std::shared_ptr<plat::ViewController> getResponder() override { return nullptr; }
    int64_t getDocStrategy() override;
    virtual void donePageDrawing() {}
    virtual void didTurnPage() {}
    virtual void alreadyLastPage() {}
    virtual void alreadyFirstPage() {}
    virtual void setLightDegree(double) {}
    virtual void saveLightDegree(double) {}
    // Reports the reading scene passes on to the application.
    virtual void changedStrategy() {}
    virtual void popAnnotationViewController() {}
    virtual void didSelectedAnnotationViewController() {}
    virtual void didAnnotated(int64_t) {}
    virtual void shareSelectItem(const plat::Str&) {}
    virtual void dictionarySelectItem(const plat::Value&) {}
    virtual void updateFixedSettings() {}
    // The scene moves to the other strategy and shows its view.
    virtual void switchStrategy() {}
    // Annotation styles for the application to keep.
    virtual void saveAnnData(const std::shared_ptr<plat::Dict>&) {}
};

class CMKDocController : public plat::Object,
                         public CMKOperationDelegate,
                         public plat::ScrollViewDelegate,
                         public CMKAnnotationControllerDelegate,
                         public GotoAnnotationDelegate,
                         public CMKReadingDocDelegate {
public:
    using PageData = std::shared_ptr<CMKDocPageData>;
    // The sides of an entry of the page data table (its tags are the reading
    // views', kTagCurrent, kTagPrevious, kTagNext).
    static constexpr const char* kSideLeft = "Left";
    static constexpr const char* kSideRight = "Right";
    // Delays of the drawing requests.
    static constexpr double kPartDrawingDelay = 0.6;
    static constexpr double kZoomPartDrawingDelay = 0.7;
    static constexpr double kZoomPageDrawingDelay = 0.2;
    static constexpr double kPagesBreakDelay = 0.2;
    static constexpr double kAnnotationRemovalDelay = 0.05;
    static constexpr double kAnnotationDrawDelay = 0.05;
    static constexpr double kHighlightDelay = 1.0;

    // init: the table, the selection controller and the drawing queue made,
    // zoom factor 1, every flag clear, the menu notices observed.
    static std::shared_ptr<CMKDocController> create();
    ~CMKDocController() override;
    CMKDocController(const CMKDocController&) = delete;
    CMKDocController& operator=(const CMKDocController&) = delete;
    // Main thread, holding no lock; repeating it does nothing.
    void teardown();
    bool isClosing() const { return closing_.load(); }

    // ---- Access ----------------------------------------------------------------------------
    // The scene (not kept alive); the selection controller gets it too.
    void setDelegate(const std::shared_ptr<CMKDocControllerDelegate>& delegate);
    std::shared_ptr<CMKDocControllerDelegate> delegate() const { return delegate_.lock(); }
    PageData currentDocPageData() const { return currentDocPageData_; }
    void setCurrentDocPageData(PageData pageData) { currentDocPageData_ = std::move(pageData); }
    std::shared_ptr<CMKSelectionController> selectionController() const { return selectionController_; }
    // Made on first need.
    std::shared_ptr<CMKAnnotationController> annotationController();
    std::shared_ptr<CMKMovieController> movieController() const { return movieController_; }
    plat::OperationQueue& drawPartPageQueue() { return *drawPartPageQueue_; }
    // The page data of a tag's page group side, or null.
    PageData pageDataForTag(const std::string& tag, const std::string& side) const;
    bool bZoomToRect() const { return bZoomToRect_; }
    double dZoomToRectScale() const { return dZoomToRectScale_; }
    bool bOpenNote() const { return bOpenNote_; }
    void setBOpenNote(bool open) { bOpenNote_ = open; }

    // ---- Page data -------------------------------------------------------------------------
    // Fresh page data for the active view's book type and initial page size;
    // null without an active view.
    PageData getResetPageData();
    void setCurrentPageData();
    // The page before, after, or the same page laid out again; null without
    // page data or engine, and before the first or after the last page.
    PageData getPreviousPageDatafrom(const PageData& pageData) override;
    PageData getNextPageDatafrom(const PageData& pageData) override;
    PageData resetCurrentPageDatafrom(const PageData& pageData);
    // Drops the engine's cached page state (after a rendering in progress has
    // ended) and lays the current page out again.
    void cleanCachePageData();
    // Records the page data of a page group's cells under the tag.
    void setPageDataForTag(const std::shared_ptr<plat::View>& group, const std::string& tag) override;
    bool canPageNext() override;
    bool canPagePrevious();
    bool canPageNextfrom(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    bool canPagePreviousfrom(const std::shared_ptr<CMKDocPageGroupView>& group) override;
    bool canToNext() { return true; }
    bool canToPrevious() { return true; }
    // The table and the current page data after the visible group changed.
    void updatePageNumber() override;

    // ---- Layout ------------------------------------------------------------------------------
    // Resets the active view to a frame and a view layout; the view's pending
    // page preparations are cancelled before the wait for its loading queue.
    void setViewlayoutWithLayout(plat::Rect frame, int32_t layout);
    void setCanDragPage();
    void resetDragStatus() override { setCanDragPage(); }
    // Sizes a page group's cells to their pages.
    void setPageCellFrame(const std::shared_ptr<CMKDocPageGroupView>& group) override;

    // ---- Drawing -------------------------------------------------------------------------------
    // Queue a whole-page drawing (priority 0) or a part drawing (priority 4),
    // cancelling whatever waits and withdrawing the delayed requests of the
    // same kind.
    void drawScalePage();
    void delayDrawingFastMoving();
    void cancelDrawPartQueueOperation();
    // Draw the current page group, or the visible part of the zoomed page,
    // on the calling thread (the worker, or main).
    void drawPageImage();
    void drawPartPageImage();
    void toNextDocPageByClick(bool) { drawPageImage(); }
    void toPreviousDocPageByClick(bool) { drawPageImage(); }
    // A reading view prepared a neighbouring page group (on its loading
    // queue): its images are drawn.
    void toNextDocPageCellView(bool, const std::shared_ptr<CMKDocPageGroupView>& group) override;
    void toPreviousDocPageCellView(bool, const std::shared_ptr<CMKDocPageGroupView>& group) override;
    void setGroupViewImageWithGroupView(bool, const std::shared_ptr<CMKDocPageGroupView>& group);
    void didPageDown(bool) {}
    void updateSperatedViewOnMainThread(const std::shared_ptr<CMKDocPageGroupView>& group);
    // Reflowed pages get the white separator except in night mode.
    bool isShowWhiteSeperate() override;
    // Whether queued work is still wanted: yes until closing begins.
    bool isNeedLoading(const std::shared_ptr<plat::Object>& target) override;
    bool isNeedLoadingPage(const std::shared_ptr<plat::Object>& target) override;

    // ---- Annotations and menus (their display is completed elsewhere) -------------------------
    // Clears the selection and the annotation views.
    virtual void clearSelectionsOrAnns();
    // Shows the annotations of the visible pages shortly (drawAnnDelayed).
    virtual void showPagesAnnInfo();
    // Shows the annotations of the visible and prepared pages (main).
    virtual void drawAnnDelayed();
    void menuDidHidden();
    void menuWillHidden();
    bool isControllerIgnoreTap() const { return isMenuWillHide_; }
    void setControllerIgnoreTap() { isMenuWillHide_ = false; }
    bool isIngoreSingleTap() const { return isIgnoringSingleTap_; }

    // ---- Annotation display and editing (CMKDocControllerAnnotations.cpp) ----------------------
    // One page cell's annotations, asked of the engine and shown over it.
    // Any thread: off main the engine is asked there and the views are
    // placed on main, the caller waiting (holding no lock).
    void getPagesAnnoInfoByDocPage(const std::shared_ptr<CMKDocPageView>& cell);
    void showAnnotationOnDocPageView(const std::shared_ptr<CMKDocPageView>& cell) { getPagesAnnoInfoByDocPage(cell); }
    // Places each object of the list over the cell and shows it.
    void drawPagesAnnInfoByDocPageObjectArray(const std::shared_ptr<CMKDocPageView>& cell,
                                              const std::shared_ptr<plat::Array>& objects);
    // {"object": annotation, "view": page cell}.
    void showAnnObjectWithView(const std::shared_ptr<plat::Dict>& info);
    // Main: the object's view over the cell, through the annotation controller.
    void showAnnObjectInDocPageView(const std::shared_ptr<CMKAnnotationObject>& object,
                                    const std::shared_ptr<CMKDocPageView>& cell);
    void drawMovie() {}
    // The selection made into a highlight, underline or cross-line (shown
    // and stored), a pencil stroke to draw (stored when done) or an opened
    // note (stored when it closes). The sender is not used.
    void highlightMenuItem(const plat::Object* sender);
    void underlineMenuItem(const plat::Object* sender);
    void crosslineMenuItem(const plat::Object* sender);
    void drawMenuItem(const plat::Object* sender);
    void noteMenuItem(const plat::Object* sender);
    // The engine stores the object; the scene hears didAnnotated with the
    // kind's code when it did. False when the store refused it.
    bool insertAnnObject(const std::shared_ptr<CMKAnnotationObject>& object);
    void updateAnnObjectData(const std::shared_ptr<CMKAnnotationObject>& object);
    // Answers to the annotation controller and its views.
    plat::Rect openNoteBegin(AnnotationView* view) override;
    void openNoteEnd(AnnotationView* view) override;
    void closingNoteBegin(AnnotationView* view) override;
    void deleteNote(AnnotationView* view) override;
    void touchPencilBegan(AnnotationView* view) override;
    void touchPencilEnd(AnnotationView* view) override;
    void doneAnnOjectWithView(AnnotationView* view) override;
    void deleteAnnObject(AnnotationView* view) override;
    void updateAnnObject(AnnotationView* view) override;
    bool getNotePositionInViewToPoint(const std::shared_ptr<CMKAnnotationObject>& note,
                                      const std::shared_ptr<plat::View>& view,
                                      const std::shared_ptr<plat::Dict>& result) override;
    plat::Rect getInitNoteRect(const std::shared_ptr<plat::View>& view) override;
    bool isNeedHandleCrossPageAnnot() override;

    // ---- Menus, switches, the annotation list and bookmarks (main thread) ----------------------
    // The menu actions reach the controller through the application's
    // responder and the scene. Admitted while the scene's responder is
    // first responder: the selection's and annotation menus' actions.
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender);
    // Passed on to the selection controller (copy only while copying is on).
    void copyTextMenuItem(const plat::Object* sender);
    void selectAllTextItem(const plat::Object* sender);
    void backMainMenuItem(const plat::Object* sender);
    void annMenuItem(const plat::Object* sender);
    // The scene shares the text an annotation view's object covers, when the
    // engine can give it.
    void shareMenu(AnnotationView* view) override;
    // Passed on to the scene, which passes it to the application.
    void dictionaryMenuItem(const plat::Value& sender);
    std::optional<plat::Str> getSelectText();
    // The selection's rectangles in the coordinates of the responder's view
    // (of the scene view when there is no responder).
    std::shared_ptr<plat::Array> getSelectTextRectArray();
    // Menu targets in the scene view, by the selection controller; `down` is
    // cleared for a menu shown below its target. The annotation views' menus
    // are placed by their rectangles.
    plat::Rect getMenuShowRectOnText(bool* down, bool onText);
    plat::Rect getMenuRectfromArrayBDown(const std::shared_ptr<plat::Array>& rects, bool* down);
    plat::Rect getEditMenuRectBDown(const std::shared_ptr<plat::Array>& rects, bool* down) override;
    std::shared_ptr<plat::View> getShowMenuView() override;
    bool isShowEditMenu() override { return true; }
    // The share switch.
    bool isShowShareMenu() override;
    // A touch on an annotation view ended (true: its menu hides, so the tap
    // that follows is not swallowed for it) or began a menu (false: the next
    // tap is swallowed).
    void cancelEditMenu(bool cancel) override;
    void didShowEditMenu(AnnotationView*) override {}
    void setAnnotationVisibility(bool on);
    void setAnnotationEnabled(bool on);
    void setSelectionEnabled(bool on);
    void setCopyEnabled(bool on);
    void setSharedEnabled(bool on);
    void setDictionaryEnabled(bool on);
    void setSearchingEnabled(bool on);

    // A new list screen with this controller as its delegate and the scene
    // as its scene delegate; null for plain-text and EPUB books.
    std::shared_ptr<AnnotationViewController> getAnnotationViewController();
    // GotoAnnotationDelegate: the page's annotations from the engine; a jump
    // to an annotation (its page, and in reflow its paragraph and element; a
    // pencil stroke moves a reflowed book to its fixed layout first, a
    // bookmark goes nowhere); a deletion, drawn again at once; the scene
    // asked to close the list.
    std::shared_ptr<CMKAnnotationObjects> getAnnotationsByPageNumber(int64_t pageNumber) override;
    void annotationViewControllerAnnotationObject(AnnotationViewController* screen,
                                                  const std::shared_ptr<CMKAnnotationObject>& object) override;
    void deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>& object) override;
    void popAnnotationViewController(AnnotationViewController* screen) override;

    // A bookmark of the current page (date, title, page, layout, paragraph
    // and element) handed to the engine; empty, and nothing handed over,
    // without an engine or a page.
    std::shared_ptr<plat::Dict> addBookMark();
    bool addBookMarkWhenReading();
    // -1: the bookmark at the current position; else the one at the index.
    void deleteBookMark(int64_t index);
    // Annotation styles, passed to the scene for the application to keep.
    void saveAnnData(const std::shared_ptr<plat::Dict>& data);

    // ---- Other -------------------------------------------------------------------------------
    // The engine's page-break computation on the controller's thread, for
    // plain-text and EPUB books while the settings allow it; nothing while a
    // run is going on.
    void startProcessPagesBreak();
    bool isProcessingPagesBreak() const;
    void switchStrategy();
    int64_t getDocStrategy() override;

    // ---- Scroll-view delegate (main thread) ------------------------------------------------------
    plat::View* viewForZoomingInScrollView(plat::ScrollView* scrollView) override;
    void scrollViewWillBeginZoomingWithView(plat::ScrollView* scrollView, plat::View* view) override;
    void scrollViewDidScroll(plat::ScrollView* scrollView) override;
    void scrollViewDidEndZoomingWithViewAtScale(plat::ScrollView* scrollView, plat::View* view, double scale) override;
    void scrollViewWillBeginDragging(plat::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(plat::ScrollView* scrollView, bool decelerate) override;
    void scrollViewWillBeginDecelerating(plat::ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(plat::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(plat::ScrollView* scrollView) override;

    // ---- Reading-view callbacks ------------------------------------------------------------------
    void didScrollPageRect() override;
    void didScrolledPage();
    void dragScrolledPage() override;
    void didScroll();
    void didDraggedCleanOperation() override;
    int32_t getPageAnimationType() override;
    void alreadyLastPage() override;
    void alreadyFirstPage() override;
    void didTurnPage() override;
    void setLightDegree(double degree) override;
    void saveLightDegree(double degree) override;

    // ---- Taps --------------------------------------------------------------------------------------
    void doubleTap(plat::Point point);
    void longTap(plat::Point point);
    // Starts or continues the video under a point of the scene view, or
    // follows the link of an EPUB page there: true when the tap went to one.
    bool hitTestDocPageObject(plat::Point point);
    // Follows a link the engine found under a tap (CMKDocDictKeys.h): one
    // into the book turns to its place; one out of the book is opened in
    // the desktop's browser once the reader agrees (http, https and mailto
    // addresses only). False for anything else.
    bool followLink(const std::shared_ptr<plat::Dict>& link);
    bool hitOnText(plat::Point point);
    void pausePlayVideo();
    void stopPlayVideo();
    // Whether the video's page is in a cell of the current group, in fixed
    // layout, with the video's box there where its player lies: a drawing
    // of the page as it is (its sharp drawing after each drawing, a redraw at
    // the same zoom and layout) leaves the player playing, while a turn to
    // another page, a zoom or another layout moves the box or takes the
    // page away and stops it.
    bool isVideoInPlace();
    void stopPlayVideoUnlessInPlace();

    // ---- Positions ------------------------------------------------------------------------------------
    void gotoPosition(const std::shared_ptr<plat::Dict>& position);
    void highlightPosition(const std::shared_ptr<plat::Dict>& position);
    void getCurrentPosition(const std::shared_ptr<plat::Dict>& position);
    void getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position);
    void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                  const std::shared_ptr<plat::Dict>& position);
    // A page image of the size (a thumbnail), drawn without the reader's
    // crops, which are given back afterwards.
    std::shared_ptr<const plat::Image> getPageImageFromSize(int64_t pageNumber, plat::Size size);
    plat::Rect getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType);
    void setCropsInfo(const std::shared_ptr<CMKBookCropsInfo>& cropsInfo);

protected:
    CMKDocController();
    // The steps of init; the object is already held by a shared_ptr.
    void init();
    // The selection controller made at init.
    virtual std::shared_ptr<CMKSelectionController> makeSelectionController();
    // The annotation controller made on first need.
    virtual std::shared_ptr<CMKAnnotationController> makeAnnotationController();

private:
    struct Drawn;
    std::shared_ptr<CMKDocController> self();
    std::shared_ptr<CMKDocEngine> engine();
    std::shared_ptr<CMKDocView> activeView();
    // Runs on main and returns when it has run (at once on main).
    static void onMain(const std::function<void()>& task);
    void queueDrawing(const char* selector, void (CMKDocController::*work)(), plat::QueuePriority priority);
    // Drops the page preparations of `view` and the drawings still queued,
    // and waits for those running: they ask the engine's current strategy
    // for their pages on the queues' threads.
    void stopPageWork(CMKDocView& view);
    // Withdraws the pending delayed requests of `selector` and asks for it
    // again after `delay`.
    void performLater(const char* selector, double delay, void (CMKDocController::*work)());
    void askAgainForPartDrawing();
    size_t wantedDrawings() const;
    void finishPageDrawing(const std::shared_ptr<Drawn>& drawn);
    bool isFixedLayout();
    // The current page's reflow paragraph and element as bookmarks keep
    // them: 0 and 0 in a DRUX book's fixed layout, whose bookmarks go by
    // page alone.
    void getBookMarkIndexes(CMKDocEngine& docEngine, int64_t* para, int64_t* elem);
    // The engine deletes the annotation; when it did, the shown views of the
    // page's later annotations move down by what went (a PDF note takes its
    // popup with it). Whether it was deleted.
    bool deleteAnnotAndRenumber(CMKDocEngine& docEngine, const std::shared_ptr<CMKAnnotationObject>& object);
    // The creation of a highlight, underline or cross-line from the selection.
    void addTextAnnotationFromSelection(const std::shared_ptr<CMKAnnTextBlockObject>& object);
    // Drops the views of an object the store refused.
    void removeViewsOfObject(const std::shared_ptr<CMKAnnotationObject>& object,
                             const std::vector<std::shared_ptr<CMKDocPageView>>& cells);

    std::map<std::string, std::map<std::string, PageData>> docDocViewPageData_;
    std::shared_ptr<CMKSelectionController> selectionController_;
    std::shared_ptr<CMKAnnotationController> annotationController_;
    std::shared_ptr<CMKMovieController> movieController_;
    bool bOpenNote_ = false;
    bool bZoomToRect_ = false;
    bool isIgnoringSingleTap_ = false;
    bool isMenuWillHide_ = false;
    double dZoomToRectScale_ = 1.0;
    PageData currentDocPageData_;
    std::unique_ptr<plat::OperationQueue> drawPartPageQueue_;
    std::weak_ptr<CMKDocControllerDelegate> delegate_;
    std::atomic<bool> closing_{false};
    bool tornDown_ = false;
    plat::ObserverToken didHideMenu_;
    plat::ObserverToken willHideMenu_;
    // The page-break run and the engine it runs in.
    plat::BackgroundThread pagesBreakThread_;
    std::weak_ptr<CMKDocEngine> pagesBreakEngine_;
};
