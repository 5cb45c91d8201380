// The table of contents of the contents screen: the open book's entries as
// a grouped list. A tap moves the reading screen to the entry; an entry with
// sub-entries has an expand button that pushes a screen of its own over the
// list, titled by the entry. A plain-text book has no contents until the
// reader generates them from its chapter lines: the list then shows one
// progress row until the generation completes, and a clear button deletes
// what was generated.
//
// It reaches the book only through its `Host`, the contents screen. The
// generation reports arrive as two notifications, posted by the reading
// screen's scene delegate; their handlers run whole on the main thread.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Notify.h"
#include "core/Value.h"
#include "search/SearchBinding.h"
#include "ui/Controls.h"

namespace app::shell {

class ContentsListHost;

// The row of a plain-text book's list that shows the generation's progress,
// or the prompt to generate and the empty-contents message.
class CatalogViewGeneratingCell : public Search::PublicSettingsCell {
public:
    CatalogViewGeneratingCell(plat::TableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<plat::Label> MessageLabel;
    std::shared_ptr<plat::ProgressView> ProgressView;
};

class ReadingCatalogViewController : public plat::ViewController {
public:
    class CatalogTableviewDatasource;
    class CatalogTableviewDelegate;

    // Posted, on the main thread, while a generation runs: the share done
    // (a number from 0 to 1) under kProgressKey.
    static constexpr std::string_view kProgressNotification = "LectraCatalogProgress";
    static constexpr std::string_view kProgressKey = "progress";
    // Posted, on the main thread, when a generation (or the outline build
    // that follows an open) has ended.
    static constexpr std::string_view kCompletedNotification = "LectraCatalogCompleted";

    static constexpr std::string_view kBackTitle = "Back";
    // Short enough for its button at every width.
    static constexpr std::string_view kGenerateTitle = "Find";
    static constexpr std::string_view kClearTitle = "Clear";
    static constexpr std::string_view kGeneratePrompt = "Find the chapters to list them here.";
    static constexpr std::string_view kEmptyText = "This book has no contents.";
    static constexpr std::string_view kMessageReuseIdentifier = "CatalogMessageCell";
    static constexpr std::string_view kTextReuseIdentifier = "CatalogTextCell";
    static constexpr std::string_view kEpubReuseIdentifier = "CatalogEpubCell";
    static constexpr std::string_view kPagedReuseIdentifier = "CatalogPagedCell";
    // The system major version from which the buttons and labels take their
    // wider frames.
    static constexpr std::string_view kWideLayoutMajorVersion = "7";
    static constexpr double kExpandButtonSize = 45;

    // GenerateState: no generated contents, generating, generated.
    static constexpr int32_t kNotGenerated = 0;
    static constexpr int32_t kGenerating = 1;
    static constexpr int32_t kGenerated = 2;

    ReadingCatalogViewController();
    ~ReadingCatalogViewController() override;

    std::shared_ptr<plat::Button> GenerateButton;
    std::shared_ptr<plat::Button> ClearButton;
    std::weak_ptr<ContentsListHost> Host;
    // The entries shown; may be missing. The screen keeps its own array, so
    // clearing it never touches the list the engine published.
    std::shared_ptr<plat::Array> Outlines;
    std::shared_ptr<plat::TableView> TableView;
    std::shared_ptr<plat::View> BackgroundView;
    int32_t GenerateState = kNotGenerated;
    double Progress = 0;

    void viewDidLoad() override;
    // Scrolls to the current chapter.
    void viewWillAppear(bool animated) override;
    // Drops the two notification observers.
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;

    // ---- The generation's reports (each runs on the main thread) -------------------------------
    // The progress under kProgressKey becomes Progress; the list reloads.
    void ProcessingOutline(const plat::Notification& notification);
    // The entries read again; buttons updated (plain text); the list reloads.
    void CompleteGeneratingOutline();

    // ---- Button actions ---------------------------------------------------------------------------
    // Starts the generation, unless one runs.
    void GenerateOutlines();
    // Deletes the generated contents, unless a generation runs.
    void ClearOutline();
    // Pops this sub-entry screen, or closes the contents screen.
    void BackToPrevious();
    // An expand button's tap: the row under the button opens its
    // sub-entries.
    void AccessoryButtonTapped(plat::Button* sender);
    // Closes the contents screen.
    void Close();

    // Shows and places the clear button (entries) or the generate button.
    void UpdateOutlineButtons();
    // Scrolls the row whose title is the current chapter's to the top; the
    // first row when none is; nothing without a chapter text.
    void ScrollToCurrentChapter();

    // The progress row's text for a share done from 0 to 1.
    static std::string ProgressText(double progress);
    // Whether the device's system major version takes the wide frames.
    static bool IsWideLayout();
    // The book's entry count (none counts as 0).
    size_t OutlineCount() const { return Outlines ? Outlines->size() : 0; }

    const std::shared_ptr<CatalogTableviewDatasource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<CatalogTableviewDelegate>& tableDelegate() const { return tableDelegate_; }

private:
    std::shared_ptr<ContentsListHost> HostNow() const { return Host.lock(); }
    // Posts the table's reload to the main loop, without waiting for it.
    void ReloadLater();
    // Runs `step` on the main thread: at once there, else posted.
    void OnMain(std::function<void(ReadingCatalogViewController&)> step);

    std::shared_ptr<CatalogTableviewDatasource> dataSource_;
    std::shared_ptr<CatalogTableviewDelegate> tableDelegate_;
    plat::ObserverToken progressObserver_, completedObserver_;
    // The action each button has, so that a repeated update adds none.
    bool generateActionSet_ = false, clearActionSet_ = false;
};

class ReadingCatalogViewController::CatalogTableviewDatasource : public plat::TableViewDataSource {
public:
    std::weak_ptr<ReadingCatalogViewController> Owner;
    std::optional<int64_t> numberOfSectionsInTableView(plat::TableView* table) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(plat::TableView* table, int64_t section) override;
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                        plat::IndexPath path) override;

private:
    std::shared_ptr<plat::TableViewCell> TextCell(ReadingCatalogViewController& owner, plat::TableView* table,
                                                  plat::IndexPath path);
    // EPUB and paged books: the same rows, paged ones with their page.
    std::shared_ptr<plat::TableViewCell> EntryCell(ReadingCatalogViewController& owner, plat::TableView* table,
                                                   plat::IndexPath path, bool paged);
};

class ReadingCatalogViewController::CatalogTableviewDelegate : public plat::TableViewDelegate {
public:
    std::weak_ptr<ReadingCatalogViewController> Owner;
    // Hands the entry to the host, which moves the reading screen.
    void tableViewDidSelectRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override;
    // Pushes a screen of the entry's sub-entries, titled by the entry.
    void tableViewAccessoryButtonTappedForRowWithIndexPath(plat::TableView* table, plat::IndexPath path) override;
};

}  // namespace app::shell
