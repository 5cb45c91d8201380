// The platform end of the application's start, on the toolkit's delegate:
// finishing the launch (the toolkit prepared, the application made and
// loaded, the catalogue's second connection and its lock handed to the
// reading SDK before any book opens, the record store started and the
// reader's settings loaded), the life-cycle events,
// the first-launch copy of the bundle's default reading font into
// Documents/Resources/Fonts/Reading and the scan of Documents for books.
// Everything here runs on main.
#pragma once

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "core/Value.h"
#include "tk/Application.h"

namespace app {
class CatalogueDatabase;
}

namespace app::shell {

class AppDelegate : public plat::tk::ApplicationDelegate {
public:
    // The default reading font, in the application bundle's resources
    // (StorageRoots::BundleResourcePath), put in StorageRoots'
    // DocumentsSubfolder, where the reading screen points the SDK for the
    // reader's fonts.
    static constexpr std::string_view kReadingFontFileName = "DroidSerif-Regular.ttf";

    // Makes the application the toolkit runs. When none is given, the
    // shared logic's MainApplication, with the platform choice as its text,
    // whose first start copies the reading font and begins the scan of
    // Documents (DocumentsScan).
    using ApplicationFactory = std::function<std::shared_ptr<plat::tk::Application>()>;
    explicit AppDelegate(ApplicationFactory makeApplication = {});

    // Prepares the toolkit, loads the application, hands the catalogue to
    // the SDK and starts the stores (StoresStart), then answers as the
    // toolkit's delegate does (which shows the main page and sends the start
    // notice). False, with the reason logged and no application loaded,
    // when the catalogue does not open.
    bool applicationDidFinishLaunchingWithOptions(const plat::Dict& options) override;
    // Becoming active passes to the toolkit (its resume notice).
    void applicationDidBecomeActive() override;
    // Entering the foreground is swallowed: no resume notice comes of it.
    void applicationWillEnterForeground() override;
    // Passes to the toolkit, then takes the catalogue back from the SDK.
    void applicationWillTerminate() override;
    // The start of the stores that launch began: the record store's, then
    // the settings a reader stored, loaded from the catalogue
    // (AppSettings::LoadAsync). None before launch; it fails with the
    // catalogue's error when the table cannot be made or read. lectra waits
    // for it before it shows its window or its transfer screen, so that a
    // reader's first change of a setting finds the stored ones loaded (a
    // commit writes all three values as they stand).
    const std::optional<plat::Task<void>>& StoresStart() const { return m_storesStart; }
    // The scan of Documents that the application's first start began: none
    // before, and with an application of the caller's own.
    const std::optional<plat::Task<int>>& DocumentsScan() const { return m_documentsScan; }

    // Registers the platform's services the shared logic looks up: the
    // local files (FileService), the book documents (DocumentService, over
    // the process's book document: the SDK must have started), the
    // storage roots (FolderService) and the Wi-Fi transfer openers of the
    // books screen (ServiceA, FileWifiTransmitter) and of the fonts screen
    // (ServiceB, FontWifiTransmitter).
    static void RegisterPlatformServices();
    // Registers the renderers of the shared logic's view elements: the
    // reading view's (ReadingViewRenderer) and the web viewer's
    // (WebViewerRenderer).
    static void RegisterRenderers();

    // The platform choice the shared logic asks for: whether the device is
    // a tablet, answered as one of two fixed texts.
    static constexpr std::string_view kTabletChoice = "tablet";
    static constexpr std::string_view kPhoneChoice = "phone";
    static std::string PlatformChoice();

    // The font's place in Documents (its folder made when missing) and in
    // the bundle (empty when the bundle is not installed).
    static std::string ReadingFontTarget();
    static std::string ReadingFontSource();
    // Copies the font when no file is at the target (LocalFileService's
    // CopyIfMissing); an existing target is never overwritten. False when
    // the font is not at the target afterwards (the reason logged).
    static bool CopyResourceFileOnce();
    // Imports every book directly in Documents (a regular file whose
    // extension, in any letter case, is a book's: IsBookFileName) into the
    // library and, when there was one, refreshes the library once; answers
    // the books found.
    // No Documents folder: nothing. Once `stop` is requested the scan ends
    // after the book it is entering, without the refresh, so that no book
    // is left half entered.
    static plat::Task<int> ScanDocumentsForBooksAsync(std::stop_token stop = {});
    // Asks the scan of Documents to end after the book it is entering (one
    // asked for before the scan begins enters none).
    void StopDocumentsScan() { m_scanStop.request_stop(); }
    // How many Documents entries the scans of this process have passed,
    // so that a wait can tell a long scan from one that hangs.
    static uint64_t DocumentsScanSteps();

private:
    std::shared_ptr<plat::tk::Application> MakeMainApplication();
    static plat::Task<void> StartStoresAsync(std::shared_ptr<CatalogueDatabase> database);

    ApplicationFactory m_makeApplication;
    std::optional<plat::Task<void>> m_storesStart;
    std::optional<plat::Task<int>> m_documentsScan;
    std::stop_source m_scanStop;
};

}  // namespace app::shell
