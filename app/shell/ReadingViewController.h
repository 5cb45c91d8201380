// The reading screen: the native screen one book is read in.
//
// The reading view's renderer (ReadingViewRenderer.h) makes one controller
// per open, places its view in itself and hands it the book (`LoadBook`).
// The controller reads the book's title through the process's book
// document, then, 0.3 s later on the main loop, opens the book in a scene of
// the reading SDK (`OpenBookAfter`), places the SDK's view in its own,
// applies the reader's settings and restores the last reading position.
// While it lives it keeps the home page informed through the message centre
// (ReadingMessages.h: title, progress, position texts, bars, bookmark state,
// strategy and whether the strategy can switch) and answers the home page's
// six messages (search, night mode, contents, bookmark, strategy switch,
// jump to a percent). When its view goes away it saves the reading state
// and closes the book.
//
// The operations are in three files: ReadingViewController.cpp (hosting,
// opening and keeping the book), ReadingViewControllerMenus.cpp (the
// responder, the edit menu, the search screen and the scene's events) and
// ReadingViewControllerState.cpp (restoring and saving the reading state,
// closing the book).
//
// Every operation that needs the scene does nothing (or answers false or the
// empty text) while there is none; the scene field is cleared, and its
// delegate dropped, whenever the scene is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Secret.h"
#include "core/Task.h"
#include "core/Value.h"
#include "shared/RecordStore.h"
#include "shell/ReadingContentsViewController.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "ui/Controls.h"

namespace plat {
class ActivityIndicatorView;
}

namespace plat::tk {
class Alert;
}

namespace app {
class ReadingCompanion;
class HomePage;
struct BookmarkRecord;
}  // namespace app

namespace app::search {
class SearchViewController;
}
namespace Search {
class SearchViewController;
}

namespace app::shell {

class ReadingViewController : public plat::ViewController, public ReadingHost {
public:
    class ReadingSceneDelegate;
    class ReadingSearchDelegate;

    // The screen's layout name (its views are built in code).
    static constexpr std::string_view kNibName = "ReadingViewController";

    // The codes of the book-document step of LoadBook beyond the facade's
    // (0 opened, 1 failed, 2 password needed, 3 and 4 the facade's others).
    static constexpr int32_t kNoBookDocument = 100;
    // The delay between LoadBook and OpenBookAfter.
    static constexpr double kOpenDelaySeconds = 0.3;

    ReadingViewController();
    ~ReadingViewController() override;

    // ---- Life cycle ------------------------------------------------------------------------------
    // The view's background, the companion handed to the shared logic, the
    // busy indicator and the six subscriptions.
    void viewDidLoad() override;
    // Removes the view from its superview and closes the book (CloseBook).
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // ---- Opening and keeping the book ------------------------------------------------------------
    // Stores the path and the password, reads the title through the book
    // document (its code returned when it is not 0; kNoBookDocument without
    // one), sends BookTitleMessage, starts the busy indicator and schedules
    // OpenBookAfter; 0.
    int32_t LoadBook(const std::string& path, const std::string& password);
    // Opens the book in a new scene (with the password as the key when there
    // is one), places the SDK's view, applies the reader's settings and
    // restores the reading state. A failed open leaves no scene.
    plat::Task<void> OpenBookAfter();
    // The reader's fonts, layout, brightness, switches, strategy and
    // background; `documentType` is not used.
    void ApplyReaderSettings(int32_t documentType);
    // The day or night background record, handed to the SDK.
    void ApplyBackground();
    void ToggleNightMode();
    // Sends the progress of `position` (the current one when none), then the
    // position texts and the bookmark state; nothing while the bars are
    // hidden. Clears progressArmed.
    void UpdateProgress(const std::shared_ptr<plat::Dict>& position);
    void SetBarsVisible(bool visible);
    void SwitchStrategy();
    void ToggleBookmark();
    void SendBookmarkState();
    // Tells the bookmark lists that the book's bookmarks changed (added,
    // removed, renamed or replaced); a tablet's list reads them again.
    void PostBookmarksChanged();
    void SendPositionTexts();
    // The four texts SendPositionTexts sends for the current position
    // (chapter, percent, page, count); none without a scene.
    std::vector<std::string> PositionTexts();
    // Jumps to `percent` (0 to 1); the first percent after a progress report
    // is ignored.
    void GotoPercent(double percent);
    std::string CurrentChapterText() override;
    // Now, local, as the file record's time text ("yyyy-MM-dd HH:mm:ss").
    static std::string TimeText();
    // The SDK's view's own colour, which a fixed page's sides show: the
    // screen's grey, at the first open and when the restore sets it again.
    static plat::Color SceneViewColor();
    // The brightness the reader last set (the scene's saveLightDegree),
    // kept in a property list in Library/; 1.0 when none is stored.
    static double StoredLightDegree();
    static bool StoreLightDegree(double degree);

    // ---- Responder, edit menu and search (ReadingViewControllerMenus.cpp) ------------------------
    bool canBecomeFirstResponder() const override;
    // Hides the bars first, every time; then the scene's answer (false
    // without a sender or a scene).
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender) const override;
    void copyTextMenuItem(const std::shared_ptr<plat::Object>& sender);
    void selectAllTextItem(const std::shared_ptr<plat::Object>& sender);
    void noteMenuItem(const std::shared_ptr<plat::Object>& sender);
    void backMainMenuItem(const std::shared_ptr<plat::Object>& sender);
    void highlightMenuItem(const std::shared_ptr<plat::Object>& sender);
    void crosslineMenuItem(const std::shared_ptr<plat::Object>& sender);
    void underlineMenuItem(const std::shared_ptr<plat::Object>& sender);
    void annMenuItem(const std::shared_ptr<plat::Object>& sender);
    void drawMenuItem(const std::shared_ptr<plat::Object>& sender);
    void selectSearchItem(const std::shared_ptr<plat::Object>& sender);
    // Runs the menu action named by its selector ("copyTextMenuItem:" and
    // the nine others above); any other goes up the responder chain.
    bool performAction(const std::string& action, const plat::Object* sender) override;
    // Shows the search screen (made once), searching `text` when it is
    // present and not empty.
    void ShowSearch(const std::optional<std::string>& text);

    // ---- Keyboard (ReadingViewControllerKeys.cpp) ------------------------------------------------
    // The reading screen's keys (ReadingKeysViewController.h lists them):
    // search, the book's start and end, zoom, copy, bookmark, contents,
    // night mode, closing the book and the keys sheet. The page keys go on
    // to the window, which turns them into taps in the page's zones, except
    // while one of this screen's sheets lies over it on a phone (Escape then
    // closes that sheet).
    bool pressKey(const plat::RawEvent& key) override;
    // Goes to the book's start (0) or end (1), as a jump of the slider does.
    void GotoBookEdge(bool end);
    // Zooms the page about its middle by `factor`, as two fingers would: a
    // fixed page is enlarged, reflowed text is laid out larger or smaller.
    void ZoomPage(double factor);
    // A fixed page back to its fitted size; reflowed text at the size it
    // opened at.
    void ZoomToFit();
    // The scale of reflowed text the scene reports (0 for none).
    double CurrentFlowScale();
    // Shows the keys sheet (made once).
    void ShowKeys();
    // Closes the book, as the home page's back button does.
    void CloseReading();
    const std::shared_ptr<plat::ViewController>& keysScreen() const { return keysScreen_; }

    // ---- Contents --------------------------------------------------------------------------------
    // Shows the contents screen (made once): presented as a form sheet on a
    // tablet, laid over this screen's view on a phone; the bars are hidden.
    void ShowContents();
    void CloseContents() override;
    void GotoAndCloseContents(const std::shared_ptr<plat::Dict>& position) override;
    // The scene's forwards for the contents screen.
    void DeleteBookmark(int32_t index) override;
    std::shared_ptr<plat::Array> GetBookmarks() override;
    void EditBookmarkTitle(const std::string& title, int32_t index) override;
    std::shared_ptr<plat::ViewController> GetAnnotationList() override;
    std::shared_ptr<plat::Array> GetCatalog() override;
    void StartGenerateCatalog() override;
    void DeleteCatalog() override;
    // The contents screen, once ShowContents made it.
    const std::shared_ptr<ReadingContentsViewController>& contentsScreen() const { return contentsScreen_; }

    // ---- Reading state (ReadingViewControllerState.cpp) ------------------------------------------
    plat::Task<void> RestoreReadingState();
    plat::Task<bool> SaveReadingState();
    plat::Task<void> SyncBookmarks(std::vector<BookmarkRecord> stored, std::vector<BookmarkRecord> current);
    static bool BookmarksEqual(const std::vector<BookmarkRecord>& stored, const std::vector<BookmarkRecord>& current);
    plat::Task<void> CloseBook();
    void RecordClosing();
    void PublishProgress();

    // ---- What the screen holds -------------------------------------------------------------------
    const std::string& title() const { return title_; }
    // The scene of the open book, or none.
    sdk::OrvelKitScene* scene() { return scene_ ? &*scene_ : nullptr; }
    const std::shared_ptr<plat::ActivityIndicatorView>& busyIndicator() const { return busyIndicator_; }
    const std::shared_ptr<ReadingSceneDelegate>& sceneDelegate() const { return sceneDelegate_; }
    // The search screen and its delegate, once ShowSearch made them.
    std::shared_ptr<search::SearchViewController> searchScreen() const;
    const std::shared_ptr<ReadingSearchDelegate>& searchDelegate() const { return searchDelegate_; }
    const std::string& path() const { return path_; }
    const FileRecord& fileRecord() const { return fileRecord_; }
    bool nightMode() const { return nightMode_; }
    bool progressArmed() const { return progressArmed_; }
    bool barsVisible() const { return barsVisible_; }
    // The pages the scene has drawn and shown so far (the program waits for
    // the first before it takes its screenshot).
    int pagesDrawn() const { return pagesDrawn_; }

private:
    // Closes and destroys the scene, clearing the field and dropping its
    // delegate.
    void DestroyScene();
    // Stops the search screen's search and clears its results (when the
    // search screen exists): after a strategy switch, and before the scene
    // goes, so that no search step runs over a scene let go.
    void ResetSearchScreen();
    // Closes the search screen: dismissed when it is presented, else its
    // view taken out of the screen's.
    void CloseSearchScreen();
    void Subscribe();
    void Unsubscribe();
    // The contents or search screen, when its view lies over this screen's
    // (a phone's sheets), else none.
    plat::ViewController* SheetOverScreen();

    std::string title_;
    std::optional<sdk::OrvelKitScene> scene_;
    std::shared_ptr<plat::ActivityIndicatorView> busyIndicator_;
    // The search screen through the application's binding, which keeps its
    // delegate alive with searchDelegate_.
    std::shared_ptr<Search::SearchViewController> search_;
    std::shared_ptr<ReadingContentsViewController> contentsScreen_;
    std::shared_ptr<plat::ViewController> keysScreen_;
    std::shared_ptr<ReadingSceneDelegate> sceneDelegate_;
    std::shared_ptr<ReadingSearchDelegate> searchDelegate_;
    std::string path_;
    plat::Secret password_;
    std::shared_ptr<ReadingCompanion> companion_;
    FileRecord fileRecord_;
    bool nightMode_ = false;
    bool progressArmed_ = true;
    bool barsVisible_ = true;
    bool subscribed_ = false;
    // While the reading state is restored, and the question the restore is
    // waiting on: a close then dismisses it and keeps the stored position.
    bool restoring_ = false;
    std::weak_ptr<plat::tk::Alert> restoreAlert_;
    int pagesDrawn_ = 0;
    // While the bars are up they follow the page, however it was turned
    // (a key, a click at a side, a drag, a jump): the timer that looks,
    // and the position texts they show.
    void FollowPageWithBars(bool follow);
    plat::TimerId barsFollow_ = 0;
    // The scale reflowed text opened at, which Control+0 goes back to.
    double openedFlowScale_ = 0;
    std::vector<std::string> shownPosition_;
};

// The scene's delegate: taps, turns and the other scene events reach the
// screen (ReadingViewControllerMenus.cpp), the brightness the reader sets by
// gesture is stored and the table of contents' reports are passed on
// (ReadingViewController.cpp).
class ReadingViewController::ReadingSceneDelegate : public sdk::OrvelKitSceneDelegate {
public:
    ReadingSceneDelegate() : ReadingSceneDelegate(overridesOf<ReadingSceneDelegate>()) {}

    std::weak_ptr<ReadingViewController> owner;

    void singleTap(plat::Point point) override;
    void didTurnPage() override;
    void popAnnotationViewController() override;
    // A mark chosen in the annotation list: the scene has gone to it; the
    // bars show and the contents screen closes, as for a chosen entry.
    void didSelectedAnnotationViewController() override;
    void didAnnotated(int64_t kind) override;
    void changedStrategy() override;
    void saveLightDegree(double degree) override;
    void saveAnnData(const std::shared_ptr<plat::Dict>& styles) override;
    // Counts the page drawings the scene has shown.
    void donePageDrawing() override;
    // The table of contents' build, reported from the engine's thread: each
    // report is posted to the main thread as the catalogue screen's
    // progress or completion notification.
    void processingCatalog(double progress) override;
    void completedCatalog() override;

protected:
    explicit ReadingSceneDelegate(Overrides overrides) : OrvelKitSceneDelegate(overrides) {}
};

}  // namespace app::shell
