// CMKScene: one open book on the screen. The scene owns the book's document
// engine, the page controller, the fixed-page reading view (when the engine
// has a fixed strategy) and the reflow view (when it has a reflow one), the
// container view it hands the application, a clear overlay on top that dims
// the page for the brightness, and three recognisers on the container (long
// press, tap, double tap). It decides what a tap means (a video on the
// page, text, a page turn by screen zone, or a tap for the application),
// switches between the strategies, shows a short prompt at the first and
// last page, and passes the controller's and the engine's reports on to the
// application's delegate (OrvelKitSceneDelegate, held weakly).
//
// Opening answers kOpened (views built), kOpenFailed, kOpenNeedsPassword or
// kOpenError (no engine for the type, or any other engine answer); the
// caller releases a scene whose open did not answer kOpened.
//
// Threads. The scene lives on the main thread. The engine's background
// reports reach it on their thread and go on to the application there; the
// delegate is read under a small lock of its own for each message and
// called outside it.
//
// Releasing (releaseScene, on main, holding no lock): the controller is
// marked closing and torn down (its delayed calls withdrawn, its drawing
// queue drained, its page-break run stopped and joined), the engine's
// background work (the outline build, the page breaks) is stopped and
// joined, the reading views' loading queues are drained, the scene's own
// timers and delayed calls are withdrawn, and the application gets the
// annotation styles (saveAnnData). Every one of those waits serves the
// main-thread hand-offs of the threads it waits for. Only then is the render
// lock taken, the views cleared and the book closed; the views and the
// controller are let go after the lock is released, and a close that could
// not keep the reader's marks is told to the application. A second release
// releases nothing more. Last the scene calls its release handler: the
// director that keeps the scene sets one, and lets the scene go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "controller/CMKDocController.h"
#include "views/CMKReadingFixedDocView.h"
#include "views/CMKReadingReflowDocView.h"
#include "engines/base/CMKDocEngine.h"
#include "orvelkit/OrvelKitSceneDelegate.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Threads.h"
#include "core/Value.h"
#include "ui/View.h"

namespace plat {
class ViewController;
}

class CMKScene : public plat::Object,
                 public CMKDocControllerDelegate,
                 public CMKDocEngineDelegate,
                 public plat::GestureRecognizerDelegate {
public:
    // Answers of open and openwithKey.
    enum : int32_t { kOpened = 0, kOpenFailed = 1, kOpenNeedsPassword = 2, kOpenError = 4 };
    // The prompt's tag in the container view, its size, and where it stands
    // above the container's bottom.
    static constexpr int64_t kPromptTag = 104;
    static constexpr double kPromptWidth = 200;
    static constexpr double kPromptHeight = 50;
    static constexpr double kPromptBottomDistance = 74;
    // The prompt's grow and shrink animations, and how long it stays.
    static constexpr double kPromptAnimation = 0.3;
    static constexpr double kPromptShown = 1.0;
    // The brightness range of the overlay.
    static constexpr double kMinimumBrightness = 0.2;
    static constexpr double kMaximumBrightness = 1.0;
    // Systems newer than this give the container's boundary the origin 0.
    static constexpr const char* kBoundaryOriginVersion = "6.1.4";
    // The prompts' keys in the resource bundle's strings.
    static constexpr const char* kLastPagePromptKey = "STRING_GOTOPAGE_PROMPT_LASTPAGE";
    static constexpr const char* kFirstPagePromptKey = "STRING_GOTOPAGE_PROMPT_FISTPAGE";
    // The notice a book with nothing to read shows over its blank page, and
    // its tag in the container view.
    static constexpr const char* kNoTextNoticeKey = "STRING_BOOK_HOLDS_NO_TEXT";
    static constexpr int64_t kNoTextNoticeTag = 105;

    // A scene of the book at `path`, of type `type` (0 DRUX, 1 PDF, 2 plain
    // text, 3 EPUB), with an optional settings object that is kept and not
    // read.
    static std::shared_ptr<CMKScene> initWithDocWithSettingWithType(const plat::Str& path,
                                                                     std::shared_ptr<plat::Object> setting,
                                                                     int32_t type);
    // Releases what a release has not (without telling the application),
    // stops observing the container's frame and lets the container go.
    ~CMKScene() override;
    CMKScene(const CMKScene&) = delete;
    CMKScene& operator=(const CMKScene&) = delete;

    // ---- Opening, building, releasing -----------------------------------------------------
    // Opens the book without a password; starts the outline build before the
    // views are built, for a book that opened and is not plain text.
    int32_t open();
    // Opens the book with the password; the outline build starts after the
    // views are built.
    int32_t openwithKey(const plat::Secret& key);
    // Makes the controller, the views and the recognisers (once) and picks the
    // current reading view; true when the scene has an engine.
    bool buildScene();
    // Releases engine, views and controller (see above). False when the
    // book's close could not keep the reader's marks, which the application
    // also hears (didFailToSaveAnnotations); a second release answers true.
    bool releaseScene();
    bool isReleased() const { return released_; }
    // Called at the end of every releaseScene with the scene; one handler,
    // a later one replacing it.
    void setReleaseHandler(std::function<void(const CMKScene*)> handler) { releaseHandler_ = std::move(handler); }

    // ---- Access -----------------------------------------------------------------------------
    std::shared_ptr<plat::View> getView() const { return view_; }
    std::shared_ptr<plat::View> getSceneView() override { return view_; }
    plat::Rect getInitialFrame() override;
    std::shared_ptr<CMKDocView> getActiveDocView() override { return docView_.lock(); }
    std::shared_ptr<CMKDocView> docView() const { return docView_.lock(); }
    void setDocView(const std::shared_ptr<CMKDocView>& view) { docView_ = view; }
    std::shared_ptr<CMKDocEngine> getDocEngine() override { return docEngine_; }
    std::shared_ptr<CMKDocEngine> docEngine() const { return docEngine_; }
    void setDocEngine(std::shared_ptr<CMKDocEngine> engine) { docEngine_ = std::move(engine); }
    std::shared_ptr<CMKDocController> docController() const { return docController_; }
    void setDocController(std::shared_ptr<CMKDocController> controller) { docController_ = std::move(controller); }
    std::shared_ptr<CMKReadingFixedDocView> fixedView() const { return fixedView_; }
    std::shared_ptr<CMKReadingReflowDocView> reflowView() const { return reflowView_; }
    std::shared_ptr<plat::View> backgroundView() const { return backgroundView_; }
    // The application's view controller that shows menus; not kept alive.
    std::shared_ptr<plat::ViewController> getResponder() override { return responder_.lock(); }
    std::shared_ptr<plat::ViewController> responder() const { return responder_.lock(); }
    void setResponder(const std::shared_ptr<plat::ViewController>& responder) { responder_ = responder; }
    std::shared_ptr<plat::Object> setting() const { return setting_; }
    void setSetting(std::shared_ptr<plat::Object> setting) { setting_ = std::move(setting); }
    // The application's delegate; not kept alive. Any thread.
    std::shared_ptr<OrvelKitSceneDelegate> sceneToPublicDelegate() const;
    void setSceneToPublicDelegate(const std::shared_ptr<OrvelKitSceneDelegate>& delegate);
    const plat::Str& bookPath() const { return bookPath_; }
    int32_t docType() const { return docType_; }

    void showViews() {}
    // The current reading view drops its cached pages.
    void cleanViews();
    // Lays the current reading view out at the boundary again and redraws
    // the current page.
    void updateViews();
    // Applies the settings' brightness again.
    void updateViewWithoutDrawing();

    // ---- Taps ---------------------------------------------------------------------------------
    void singleTapped(plat::GestureRecognizer* recognizer);
    void doubleTapped(plat::GestureRecognizer* recognizer);
    void longPressed(plat::GestureRecognizer* recognizer);
    std::optional<bool> gestureRecognizerShouldBegin(plat::GestureRecognizer* recognizer) override;
    std::optional<bool> gestureRecognizerShouldReceiveTouch(plat::GestureRecognizer*, plat::Touch*) override {
        return true;
    }
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(plat::GestureRecognizer*,
                                                                       plat::GestureRecognizer*) override {
        return true;
    }
    void singletap(plat::Point) {}
    void scale(plat::GestureRecognizer*) {}
    std::shared_ptr<plat::GestureRecognizer> longPressRecognizer() const { return longPress_; }
    std::shared_ptr<plat::GestureRecognizer> singleTapRecognizer() const { return singleTap_; }
    std::shared_ptr<plat::GestureRecognizer> doubleTapRecognizer() const { return doubleTap_; }

    // ---- Brightness, strategies, prompts ---------------------------------------------------------
    // The overlay becomes black with alpha 1 − v, v kept within 0.2 to 1.
    void changeBrightnessWithChangeValue(float value);
    void setLightDegree(double degree) override;
    void saveLightDegree(double degree) override;
    bool canSwitchStrategy();
    // Whether the open book holds anything to read (CMKDocEngine::holdsText);
    // false without one.
    bool holdsText() const;
    // Makes the strategy current (moving the reading position to it) when
    // the engine has it and it is not current already; then shows the view
    // of whichever strategy the engine reports as current.
    void setDocStrategy(int64_t strategy);
    // Tells the controller to move to the other strategy, then shows the view
    // of the engine's current strategy.
    void switchStrategy() override;
    int64_t getDocStrategy() override;
    void alreadyLastPage() override;
    void alreadyFirstPage() override;
    // Shows a prompt with its top 74 points above the container's bottom.
    void presentSheet(const plat::Str& text);
    // Shows a prompt at y, unless one is shown; it is dismissed a second
    // later.
    void presentSheetAtY(const plat::Str& text, double y);
    void performDismiss(plat::TimerId timer);
    void finishedRemovePromptAnimationFinishedContext(const std::string& animation, bool finished, const void* context);

    // ---- The controller's reports, passed on to the application ---------------------------------
    void donePageDrawing() override;
    void didTurnPage() override;
    void changedStrategy() override;
    void popAnnotationViewController() override;
    void didSelectedAnnotationViewController() override;
    void didAnnotated(int64_t kind) override;
    void shareSelectItem(const plat::Str& text) override;
    void dictionarySelectItem(const plat::Value& item) override;
    void updateFixedSettings() override;
    void saveAnnData(const std::shared_ptr<plat::Dict>& data) override;

    // ---- The engine's background reports (any thread) ---------------------------------------------
    void generatingProcess(double progress) override;
    void completedCatalog() override;
    bool isPageBreakExists(double scale) override;
    void startingProcessPages() override;
    void processingPages(double done) override;
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) override;

    // ---- The application's requests, forwarded ------------------------------------------------------
    // No image for a negative index.
    std::shared_ptr<const plat::Image> getPageImageFromSize(int64_t pageNumber, plat::Size size);
    // The zero rectangle for a negative index.
    plat::Rect getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType);
    void setCropsInfo(const std::shared_ptr<CMKBookCropsInfo>& cropsInfo);
    // Only a dictionary with entries reaches the controller.
    void gotoPosition(const std::shared_ptr<plat::Dict>& position);
    void highlightPosition(const std::shared_ptr<plat::Dict>& position);
    // Only with a dictionary to fill.
    void getCurrentPosition(const std::shared_ptr<plat::Dict>& position);
    void getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position);
    void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                  const std::shared_ptr<plat::Dict>& position);
    void startProcessPagesBreak();
    void updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index);
    // A bookmark of the current page, through the controller: whether one
    // was made.
    bool addBookMark();
    // -1: the bookmark at the current position; else the one at the index.
    void deleteBookMark(int64_t index);
    // A new annotation list screen; none for plain-text and EPUB books.
    std::shared_ptr<AnnotationViewController> getAnnotationViewController();
    std::shared_ptr<plat::Array> getBookMarks();
    void writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks);
    std::shared_ptr<plat::Array> getCatalogArray();
    void startGenerateCatalog();
    void cancelGenerateCatalog();
    void deleteCatalog();
    void cancelProcessPagesBreak();
    void searchingFor(const std::shared_ptr<plat::Dict>& search);
    void stopSearching();
    std::shared_ptr<const plat::Bytes> getExtentionData();
    // The selection's menu actions and answers, through the controller.
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender);
    void copyTextMenuItem(const plat::Object* sender);
    void selectAllTextItem(const plat::Object* sender);
    void backMainMenuItem(const plat::Object* sender);
    void annMenuItem(const plat::Object* sender);
    void noteMenuItem(const plat::Object* sender);
    void highlightMenuItem(const plat::Object* sender);
    void crosslineMenuItem(const plat::Object* sender);
    void underlineMenuItem(const plat::Object* sender);
    void drawMenuItem(const plat::Object* sender);
    std::optional<plat::Str> getSelectText();
    std::shared_ptr<plat::Array> getSelectTextRectArray();

protected:
    CMKScene(const plat::Str& path, std::shared_ptr<plat::Object> setting, int32_t type);
    // The engine for the type (the factory's); a test may give another.
    virtual std::shared_ptr<CMKDocEngine> makeEngine(int32_t type);

private:
    std::shared_ptr<CMKScene> self();
    int32_t openWith(const plat::Secret* key);
    // The frame observer's work.
    void containerFrameChanged();
    // Shows the view of the engine's current strategy and makes it current.
    void showCurrentStrategyView();
    // Everything of releaseScene but the reports to the application; false
    // when the book's close could not keep the reader's marks.
    bool releaseContents(bool tellApplication);
    // Tells the application that a close lost the session's marks.
    void tellMarksNotKept();

    std::shared_ptr<CMKDocEngine> docEngine_;
    std::weak_ptr<CMKDocView> docView_;
    std::shared_ptr<CMKReadingFixedDocView> fixedView_;
    std::shared_ptr<CMKReadingReflowDocView> reflowView_;
    std::shared_ptr<CMKDocController> docController_;
    std::shared_ptr<plat::Object> setting_;
    plat::Str bookPath_;
    int32_t docType_ = 0;
    std::shared_ptr<plat::View> view_;
    std::shared_ptr<plat::View> backgroundView_;
    std::weak_ptr<plat::ViewController> responder_;
    mutable plat::Lock delegateLock_;
    std::weak_ptr<OrvelKitSceneDelegate> sceneToPublicDelegate_;

    std::shared_ptr<plat::GestureRecognizer> longPress_;
    std::shared_ptr<plat::GestureRecognizer> singleTap_;
    std::shared_ptr<plat::GestureRecognizer> doubleTap_;
    uint64_t frameObserver_ = 0;
    plat::TimerId promptTimer_ = 0;
    bool released_ = false;
    std::function<void(const CMKScene*)> releaseHandler_;
};
