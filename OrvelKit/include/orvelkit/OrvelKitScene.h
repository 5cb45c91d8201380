// OrvelKitScene: the public entry through which an application reads one
// book in a view of its own. It opens a book file by path and type (0 DRUX,
// 1 PDF, 2 plain text, 3 EPUB), with the reader's password when the book
// asks for one, hands out the book's view, and forwards the application's
// requests (positions, contents, bookmarks, strategy, crops, page images,
// the feature switches and the selection menu's actions) to the open book's
// scene (CMKScene), which does the work.
//
// Opening answers kOpened (the view is available), kOpenFailed (the book
// could not be opened), kOpenNeedsPassword (a protected book opened
// without its password, or with a wrong one the engine reports so) or
// kOpenError (no engine for the type, no scene, or any other answer).
// Nothing else of a failed open reaches the application.
//
// Life cycle. A facade is empty after create, holds a scene after a
// successful open, and is empty again after a failed open or close. An
// open on a facade that holds a scene closes that scene first, so its
// annotations are kept and its background work is joined. Closing
// releases the scene (the application's delegate hears saveAnnData with
// the annotation styles) and forgets the scene and its view; the director,
// which keeps the open scenes, lets a released scene go. destroy, and the
// facade's own end, close a scene still held.
//
// Every forwarding operation on an empty facade does nothing and answers
// its empty value (nothing, false, 0 or the zero rectangle).
//
// The delegate and the responder are not kept alive by the facade and
// reach only the scene open when they are set: an application sets them
// after each successful open.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "orvelkit/OrvelKitCropsInfo.h"
#include "orvelkit/OrvelKitView.h"
#include "orvelkit/OrvelKitSceneDelegate.h"
#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Value.h"

class CMKScene;
namespace plat {
class Image;
class ViewController;
}  // namespace plat

class OrvelKitScene : public plat::Object {
public:
    // Answers of openWithType and openWithKeyWithType.
    enum : int32_t { kOpened = 0, kOpenFailed = 1, kOpenNeedsPassword = 2, kOpenError = 4 };
    // Layout strategies.
    enum : int32_t { kStrategyFixed = 0, kStrategyReflow = 1 };

    // A new, empty facade.
    static std::shared_ptr<OrvelKitScene> create();
    // Closes the facade's scene, if it holds one; an empty argument is
    // ignored.
    static void destroy(const std::shared_ptr<OrvelKitScene>& scene);
    ~OrvelKitScene() override;

    // ---- Opening and closing ----------------------------------------------------------------
    int32_t openWithType(const plat::Str& path, int32_t type);
    // The same, the password handed to the book's engine for this open.
    int32_t openWithKeyWithType(const plat::Str& path, const plat::Secret& key, int32_t type);
    // Releases the scene's book and forgets the scene and its view.
    void close();
    // Whether the facade holds an open scene.
    bool hasScene() const;

    // ---- Delegate and host ------------------------------------------------------------------
    // Kept weakly; handed to the scene open now (none: the delegate reaches
    // no scene).
    void setDelegate(const std::shared_ptr<OrvelKitSceneDelegate>& delegate);
    // The application's view controller that shows the selection menu;
    // handed to the scene open now, not kept alive.
    void setResponder(const std::shared_ptr<plat::ViewController>& responder);
    // Whether the selection menu may show the action now (the responder
    // must be first responder).
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender);

    // ---- View ---------------------------------------------------------------------------------
    // The open book's view, or nothing.
    std::shared_ptr<OrvelKitView> getOrvelKitView() const;
    // Sets that view's frame; the scene lays itself out again.
    void setOrvelKitViewFrame(plat::Rect frame);

    // ---- Forwarding -----------------------------------------------------------------------------
    void searchingFor(const std::shared_ptr<plat::Dict>& search);
    void stopSearching();
    // An empty dictionary does nothing.
    void gotoPosition(const std::shared_ptr<plat::Dict>& position);
    void highlightPosition(const std::shared_ptr<plat::Dict>& position);
    // The book's outline, or nothing when it has no entry.
    std::shared_ptr<plat::Array> getCatalog();
    // Fill the dictionary with the position; nothing without one.
    void getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position);
    void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                  const std::shared_ptr<plat::Dict>& position);
    void getCurrentPosition(const std::shared_ptr<plat::Dict>& position);
    // Deletes the stored table of contents; builds it in the background;
    // stops building it.
    void deleteCatalog();
    void startGenerateCatalog();
    void cancelGenerateCatalog();
    // Does nothing.
    void getAnnotationfromPageToArray(int64_t pageNumber, const std::shared_ptr<plat::Array>& annotations);
    std::shared_ptr<plat::Array> getBookMarks();
    void writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks);
    // A bookmark of the current page: whether one was added.
    bool addBookMark();
    // -1: the bookmark at the current position; else the one at the index.
    void deleteBookMark(int64_t index);
    void editingBookMarkOldTitleWithIndex(const plat::Str& title, int64_t index);
    // Nothing, for every kind of book.
    std::shared_ptr<const plat::Bytes> getExtentionData();
    // Does nothing and answers true.
    bool saveExtentionData(const std::shared_ptr<const plat::Bytes>& data);
    bool canSwitchStrategy();
    // Whether the open book holds anything to read: false for a plain-text
    // book that is empty or of which nothing decodes to text (its page then
    // says so), and without a book.
    bool holdsText();
    void switchStrategy();
    int32_t getDocStrategy();
    void setDocStrategy(int32_t strategy);
    // The record is kept by the facade while its scene is open (the engine
    // reads it without keeping it).
    void setCropsInfo(const std::shared_ptr<OrvelKitCropsInfo>& cropsInfo);
    // The zero rectangle for a negative index.
    plat::Rect getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType);
    // No image for a negative index.
    std::shared_ptr<const plat::Image> getPageImageFromSize(int64_t pageNumber, plat::Size size);
    // The reading view drops its cached pages.
    void cleanCacheData();
    void setAnnotationEnabled(bool on);
    void setSelectionEnabled(bool on);
    void setCopyEnabled(bool on);
    void setSharedEnabled(bool on);
    void setDictionaryEnabled(bool on);
    void setSearchingEnabled(bool on);
    // Does nothing.
    void setDoubleTapZoomInEnabled(bool on);
    void startProcessPagesBreak();
    void cancelProcessPagesBreak();
    // Applies the settings' brightness without drawing.
    void updateViewWithoutDrawing();
    // Lays the reading view out again and draws the current page.
    void updateView();

    // ---- The selection menu -------------------------------------------------------------------
    void copyTextMenuItem(const plat::Object* sender);
    void selectAllTextItem(const plat::Object* sender);
    void noteMenuItem(const plat::Object* sender);
    void backMainMenuItem(const plat::Object* sender);
    void highlightMenuItem(const plat::Object* sender);
    void crosslineMenuItem(const plat::Object* sender);
    void underlineMenuItem(const plat::Object* sender);
    void annMenuItem(const plat::Object* sender);
    void drawMenuItem(const plat::Object* sender);
    std::optional<plat::Str> getSelectText();
    // The selection's rectangles in the responder's view, as rectangle
    // values.
    std::shared_ptr<plat::Array> getSelectTextRectArray();
    // A new annotation list screen; none for plain-text and EPUB books.
    std::shared_ptr<plat::ViewController> getAnnotationViewController();

protected:
    OrvelKitScene();
    // The scene of a book (the internal scene's; a test may give another).
    virtual std::shared_ptr<CMKScene> makeScene(const plat::Str& path, int32_t type);

private:
    int32_t openWith(const plat::Str& path, const plat::Secret* key, int32_t type);
    // The scene held, or null.
    std::shared_ptr<CMKScene> current() const;

    std::weak_ptr<CMKScene> scene_;
    std::weak_ptr<OrvelKitView> view_;
    std::weak_ptr<OrvelKitSceneDelegate> delegate_;
    std::shared_ptr<OrvelKitCropsInfo> cropsInfo_;
};
