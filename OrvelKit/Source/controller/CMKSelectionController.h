// CMKSelectionController: the text selection over the pages. A long press
// selects the word under it (trying a few units above and below when it
// misses), the two handles of the selection views stretch it over lines and
// across the two pages of a spread, and the shared edit menu offers what can
// be done with it (or with an empty spot); copy puts the text on the
// general pasteboard, select-all takes a whole page, and a search hit or a
// jump target is marked with the search-hit overlay. The page controller
// makes one, gives it the scene as its delegate, forwards gestures and menu
// actions to it and reads the selection from it.
//
// Three coordinate spaces meet: the scene view (press points, menu
// targets), the page group view (the selection's rectangles, handle points
// and the loupe's point) and a page view (the engine's hit tests).
//
// Main thread only: every entry point asserts it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "annotations/CMKPageObject.h"
#include "controller/CMKSceneDelegate.h"
#include "controller/CMKSelectionTextController.h"
#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "core/Value.h"
#include "ui/Controls.h"

class CMKSelectionController : public plat::Object, public CMKSelectViewControllerDelegate {
public:
    // How far above and below a missed press is tried, in page-view units.
    static constexpr int kPressTries = 4;
    // Menu placement: the distances from the scene view's edges within which
    // a menu moves below or into its anchor, and the menu's distance from it.
    static constexpr double kMenuEdge = 100;
    static constexpr double kMenuGap = 30;
    static constexpr double kPressMenuEdge = 80;
    // The menu items' keys in the resource bundle's strings.
    static constexpr const char* kKeySelectAll = "STRING_READING_ANNOTATION_TOOL_SELECTALL";
    static constexpr const char* kKeyDraw = "STRING_READING_ANNOTATION_TOOL_DRAW";
    static constexpr const char* kKeyShare = "STRING_READING_ANNOTATION_TOOL_SHARE";
    static constexpr const char* kKeyCopyText = "STRING_READING_ANNOTATION_TOOL_COPYTEXT";
    static constexpr const char* kKeyAnnotation = "STRING_READING_ANNOTATION_TOOL_ANNOTATION";
    static constexpr const char* kKeyNote = "STRING_READING_ANNOTATION_TOOL_NOTE";
    static constexpr const char* kKeyDictionary = "STRING_READING_ANNOTATION_TOOL_DICT";
    static constexpr const char* kKeySearch = "STRING_READING_ANNOTATION_TOOL_SEARCH";
    static constexpr const char* kKeyHighlight = "STRING_READING_ANNOTATION_TOOL_HIGHLIGHT";
    static constexpr const char* kKeyCrossline = "STRING_READING_ANNOTATION_TOOL_CROSSLINE";
    static constexpr const char* kKeyUnderline = "STRING_READING_ANNOTATION_TOOL_UNDERLINE";

    ~CMKSelectionController() override;
    // The scene; not kept alive.
    void setDelegate(std::weak_ptr<CMKSceneDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CMKSceneDelegate> delegate() const { return delegate_.lock(); }

    // ---- Selecting -------------------------------------------------------------------------
    // Drops the selection, selects the word at a scene-view point and hides
    // the magnifier; whether a text object was found.
    virtual bool selectObject(plat::Point point);
    // Selects the word (or, with `selectAll`, the whole page) at a scene-view
    // point; whether a text object was found.
    bool selectTextByPointIsSelectAll(plat::Point point, bool selectAll);
    // Selects between two page-group points (a handle's move).
    bool selectTextInViewEndPoint(plat::Point start, plat::Point end);
    // The selected text and its rectangles (page group view), or none.
    virtual std::optional<plat::Str> getSelectText() const;
    std::shared_ptr<plat::Array> getSelectTextRectArray() const;
    std::shared_ptr<CMKPageTextObject> pageObject() const { return pageObject_; }
    // Drops the text object; the views stay.
    virtual void clearSelectText();
    // Drops the text object, the search-hit overlay and the selection views.
    virtual void removeAllObject();
    std::shared_ptr<CMKSelectionTextController> getSelectTextController() const { return selectTextController_; }
    plat::Point getStartPoint() const { return ptStart_; }
    void addObject(const std::shared_ptr<plat::Object>&) {}

    // ---- Menus ---------------------------------------------------------------------------------
    virtual void showMainMenuOnSpace(plat::Point point);
    virtual void showMainMenuOnText(plat::Point point);
    void showAnnotaionMenu();
    void showSelectionMenu() override;
    // The menu's zero-size target in the scene view; `down` is cleared when
    // the menu is to show below its anchor.
    plat::Rect getMenuShowRectOnText(bool* down, bool onText);
    plat::Rect getMenuRectfromArrayBDown(const std::shared_ptr<plat::Array>& rects, bool* down);
    static plat::Rect getBoundaryBoxfromArray(const std::shared_ptr<plat::Array>& rects);
    // The menu actions handled here.
    void selectAllTextItem(const plat::Object* sender);
    void copyTextMenuItem(const plat::Object* sender);
    void backMainMenuItem(const plat::Object* sender);
    void annMenuItem(const plat::Object* sender);

    // Marks a position's rectangles with the search-hit overlay ("PageDatas"
    // names the page data shown; "rects" gives the rectangles, else the
    // engine finds them).
    virtual void highlightPosition(const std::shared_ptr<plat::Dict>& position);

    // ---- The selection views' reports ------------------------------------------------------
    void beginchangeStartPointEnd(plat::Point start, plat::Point end) override;
    void beginchangeEndPointEnd(plat::Point start, plat::Point end) override;
    void changeStartPointEnd(plat::Point start, plat::Point end) override;
    void changeEndPointEnd(plat::Point start, plat::Point end) override;
    void didChangedStartPointEnd(plat::Point start, plat::Point end) override;
    void didChangedEndPointEnd(plat::Point start, plat::Point end) override;
    void selectCancelled(plat::Point point) override;
    void cancelSelectText(CMKSelectionView* view) override;

    // ---- Switches ------------------------------------------------------------------------------
    bool bEnableAnnotation() const { return bEnableAnnotation_; }
    void setBEnableAnnotation(bool on) { bEnableAnnotation_ = on; }
    bool bEnableSearching() const { return bEnableSearching_; }
    void setBEnableSearching(bool on) { bEnableSearching_ = on; }
    bool bEnableCopy() const { return bEnableCopy_; }
    void setBEnableCopy(bool on) { bEnableCopy_ = on; }
    bool bEnableShared() const { return bEnableShared_; }
    void setBEnableShared(bool on) { bEnableShared_ = on; }
    bool bEnableDictionary() const { return bEnableDictionary_; }
    void setBEnableDictionary(bool on) { bEnableDictionary_ = on; }
    bool bEnableSelection() const { return bEnableSelection_; }
    void setBEnableSelection(bool on) { bEnableSelection_ = on; }
    bool bAnnotationVisible() const { return bAnnotationVisible_; }
    void setBAnnotationVisible(bool on) { bAnnotationVisible_ = on; }
    bool bEnableDeleting() const { return bEnableDeleting_; }
    void setBEnableDeleting(bool on) { bEnableDeleting_ = on; }

protected:
    void setPageObject(std::shared_ptr<CMKPageTextObject> text) { pageObject_ = std::move(text); }

private:
    std::shared_ptr<CMKSelectionTextController> makeTextController();
    // A handle's move: the page views under the points, the selection
    // between them, and the loupe's next point.
    void moveHandle(plat::Point start, plat::Point end, plat::Point magnify);
    // The two points of a handle release, ordered, and the menu again.
    void setSelectionPointEnd(plat::Point start, plat::Point end);
    // Shows the shared menu with the items at the selection.
    void showMenu(std::vector<plat::MenuItem> items);
    void setReadingViewDragging(bool dragging);

    std::shared_ptr<CMKSelectionTextController> selectTextController_;
    std::shared_ptr<CMKPageTextObject> pageObject_;
    plat::Point ptStart_;
    bool bEnableAnnotation_ = true;
    bool bEnableSearching_ = true;
    bool bEnableCopy_ = true;
    bool bEnableShared_ = true;
    bool bEnableDictionary_ = true;
    bool bEnableSelection_ = true;
    bool bAnnotationVisible_ = true;
    bool bEnableDeleting_ = false;
    std::weak_ptr<CMKSceneDelegate> delegate_;
};
