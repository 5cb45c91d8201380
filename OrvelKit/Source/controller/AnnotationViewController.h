// AnnotationViewController: the screen that lists the open book's
// annotations page by page, for the reader to jump to one or delete it: one
// section per page that has annotations, one row per annotation with its
// kind's small image, its time and its text. The page controller makes it
// on request (not for plain-text and EPUB books) and is its delegate; the
// scene is its scene delegate, through which it reaches the book's engine.
// The application shows and dismisses it when the scene's delegate is told
// to.
//
// Each time the screen is about to show, it gathers the annotations anew
// one main-loop turn later, asking the delegate for every page of the book
// in turn. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "annotations/CMKAnnotationObject.h"
#include "ui/Controls.h"

class AnnotationViewController;
class CMKSceneDelegate;

// What the list screen asks of the page controller.
class GotoAnnotationDelegate {
public:
    virtual ~GotoAnnotationDelegate() = default;
    // The page's annotations for the list (the screen keeps them), or null
    // when the page has none.
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnotationsByPageNumber(int64_t pageNumber) = 0;
    // The reader chose this annotation: go to it.
    virtual void annotationViewControllerAnnotationObject(AnnotationViewController* screen,
                                                          const std::shared_ptr<CMKAnnotationObject>& object) = 0;
    // Delete the annotation from the book.
    virtual void deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>& object) = 0;
    // The reader wants to go back to reading.
    virtual void popAnnotationViewController(AnnotationViewController* screen) = 0;
};

// One section of the list: a page (counted from 1) and its annotations in
// the order the store returned them.
class AnnotationList {
public:
    AnnotationList(int64_t pagenumber, std::shared_ptr<CMKAnnotationObjects> objs)
        : pagenumber_(pagenumber), objs_(std::move(objs)) {}
    int64_t pagenumber() const { return pagenumber_; }
    const std::shared_ptr<CMKAnnotationObjects>& objs() const { return objs_; }
    // The annotation of `row`, or null.
    std::shared_ptr<CMKAnnotationObject> objectAt(int64_t row) const;

private:
    int64_t pagenumber_ = 0;
    std::shared_ptr<CMKAnnotationObjects> objs_;
};

class AnnotationViewController : public plat::ViewController,
                                 public plat::TableViewDataSource,
                                 public plat::TableViewDelegate {
public:
    // The buttons of the title bar, found again by their tags.
    static constexpr int64_t kBackTag = 31310;
    static constexpr int64_t kEditTag = 21210;
    // How much room edit mode adds below the list.
    static constexpr double kEditInset = 200;
    static constexpr double kRowHeight = 44;
    // The texts' keys.
    static constexpr const char* kKeyTitle = "STRING_ANNOTATION";
    static constexpr const char* kKeyBack = "STRING_BACK";
    static constexpr const char* kKeyEdit = "STRING_EDIT";
    static constexpr const char* kKeyDone = "STRING_DONE";
    static constexpr const char* kKeyPageNumber = "STRING_PAGENUMBER";
    static constexpr const char* kKeyNoAnnotations = "STRING_NOANNOTATIONS";
    // The stored and the shown form of an annotation's time.
    static constexpr const char* kStoredTimeFormat = "yyyy-MM-dd'T'HH:mm:ss";
    static constexpr const char* kShownTimeFormat = "yyyy-MM-dd HH:mm:ss";

    AnnotationViewController();
    ~AnnotationViewController() override;

    // The page controller; not kept alive.
    std::shared_ptr<GotoAnnotationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GotoAnnotationDelegate> delegate) { delegate_ = std::move(delegate); }
    // The scene; not kept alive.
    std::shared_ptr<CMKSceneDelegate> sceneDelegate() const { return sceneDelegate_.lock(); }
    void setSceneDelegate(std::weak_ptr<CMKSceneDelegate> scene) { sceneDelegate_ = std::move(scene); }
    // The sections, pages ascending.
    const std::vector<std::shared_ptr<AnnotationList>>& arrayAnnotation() const { return arrayAnnotation_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    bool bGetAnnotationFinished() const { return bGetAnnotationFinished_; }
    int64_t nTotalPageNumber() const { return nTotalPageNumber_; }
    float process() const { return process_; }
    void setProcess(float process) { process_ = process; }

    // Builds the screen: title, back and edit buttons, the grouped list, and
    // the book's page count from the engine.
    void viewDidLoad() override;
    // Gathers again one loop turn later.
    void viewWillAppear(bool animated) override;
    void refreshData();
    // Gathers and reloads the list.
    void showAnnotation();
    // Asks the delegate for every page 1 to the page count; each page with
    // annotations becomes a section.
    void getAnnotation();
    // The row's image: the kind's picture tinted with the annotation's
    // colour (a highlight darkened over, an underline's bar at the bottom, a
    // cross-line's through the middle, a pencil lightened over, a note
    // untinted); null for another kind or a missing picture.
    std::shared_ptr<const plat::Image> getAnnotationImage(const std::shared_ptr<CMKAnnotationObject>& annotation);
    // Tells the delegate the reader wants to go back.
    void backToRead();
    // The edit button: enters or leaves edit mode.
    void actionEdit(plat::Button* sender);
    // A phone lays the list out again for the turned screen.
    void willAnimateRotationToInterfaceOrientationDuration(plat::InterfaceOrientation orientation, double duration);
    void didRotateFromInterfaceOrientation(plat::InterfaceOrientation orientation) override;
    bool shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation) override { return true; }

    // The row position of `row` among `count` rows: 0 alone, 1 first, 2
    // last, 3 between.
    static int32_t rowPosition(int64_t row, int64_t count);
    // The stored time in its shown form; text that does not parse as it is.
    static plat::Str shownTime(const plat::Str& stored);

    // The list's data source and delegate.
    int64_t tableViewNumberOfRowsInSection(plat::TableView* table, int64_t section) override;
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                        plat::IndexPath path) override;
    std::optional<int64_t> numberOfSectionsInTableView(plat::TableView* table) override;
    std::optional<plat::Str> tableViewTitleForHeaderInSection(plat::TableView* table, int64_t section) override;
    std::optional<plat::Str> tableViewTitleForFooterInSection(plat::TableView* table, int64_t section) override;
    std::optional<bool> tableViewCanEditRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(plat::TableView* table, plat::TableViewCellEditingStyle style,
                                                      plat::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override;

private:
    std::shared_ptr<CMKAnnotationObject> objectAt(plat::IndexPath path) const;
    std::weak_ptr<GotoAnnotationDelegate> delegate_;
    std::weak_ptr<CMKSceneDelegate> sceneDelegate_;
    std::vector<std::shared_ptr<AnnotationList>> arrayAnnotation_;
    std::shared_ptr<plat::TableView> tableView_;
    bool bGetAnnotationFinished_ = false;
    int64_t nTotalPageNumber_ = 0;
    float process_ = 0;
};
