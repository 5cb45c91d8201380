// The application delegate.
#include "shell/AppDelegate.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/AppSettings.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LaunchPage.h"
#include "shared/LibraryService.h"
#include "shared/MainApplication.h"
#include "shared/PlatformServices.h"
#include "shared/ReadingView.h"
#include "shared/RecordStore.h"
#include "shared/StorageRoots.h"
#include "shell/BookDocumentService.h"
#include "shell/BookType.h"
#include "shell/DeviceInfoService.h"
#include "shell/FileWifiTransmitter.h"
#include "shell/LocalFileService.h"
#include "shell/ReadingViewRenderer.h"
#include "shell/WebViewerRenderer.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "tk/ServiceLocator.h"

namespace app::shell {

AppDelegate::AppDelegate(ApplicationFactory makeApplication) : m_makeApplication(std::move(makeApplication)) {}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const plat::Dict& options) {
    Init();
    RegisterRenderers();
    // The catalogue opens before the application is made: the launch page's
    // web viewer answers the library's page from it, and a library that
    // cannot be opened ends the launch here with its reason, not in the
    // middle of building a page.
    std::shared_ptr<CatalogueDatabase> database;
    try {
        database = CatalogueDatabase::Instance();
    } catch (const std::exception& e) {
        plat::Log(std::string("lectra: the library does not open: ") + e.what());
        return false;
    }
    LoadApplication(m_makeApplication ? m_makeApplication() : MakeMainApplication());
    // Books the library opens are shown through the launch page.
    if (auto main = std::dynamic_pointer_cast<MainApplication>(application())) {
        plat::tk::ServiceLocator::registerService<PresentingPage>(main->Launch());
    }
    // The SDK keeps its annotations in the same file and runs every
    // statement under the catalogue's lock; it must have both before any
    // book opens.
    sdk::OrvelKitSetting::setDataBaseLock(database->NativeHandle(), &database->NativeLock());
    m_storesStart.emplace(StartStoresAsync(database));
    return plat::tk::ApplicationDelegate::applicationDidFinishLaunchingWithOptions(options);
}

plat::Task<void> AppDelegate::StartStoresAsync(std::shared_ptr<CatalogueDatabase> database) {
    auto records = RecordStore(std::move(database)).StartAsync();
    co_await std::move(records);
    auto settings = AppSettings::LoadAsync();
    co_await std::move(settings);
}

std::shared_ptr<plat::tk::Application> AppDelegate::MakeMainApplication() {
    return std::make_shared<MainApplication>(PlatformChoice(), [this] {
        CopyResourceFileOnce();
        m_documentsScan.emplace(ScanDocumentsForBooksAsync(m_scanStop.get_token()));
    });
}

void AppDelegate::applicationDidBecomeActive() { plat::tk::ApplicationDelegate::applicationDidBecomeActive(); }

void AppDelegate::applicationWillEnterForeground() {}

void AppDelegate::applicationWillTerminate() {
    plat::tk::ApplicationDelegate::applicationWillTerminate();
    // The SDK is left with no connection, so that none of its statements
    // reaches the catalogue once it closes.
    if (!m_storesStart) return;
    auto database = CatalogueDatabase::Instance();
    sdk::OrvelKitSetting::setDataBaseLock(nullptr, &database->NativeLock());
}

void AppDelegate::RegisterPlatformServices() {
    plat::tk::ServiceLocator::registerService<FileService>(std::make_shared<LocalFileService>());
    plat::tk::ServiceLocator::registerService<DocumentService>(std::make_shared<BookDocumentService>());
    plat::tk::ServiceLocator::registerService<FolderService>(std::make_shared<StorageRoots>());
    // The page's two transfer commands; the registration keeps the books
    // screen's transmitter, which the screen holds weakly as its done
    // delegate.
    plat::tk::ServiceLocator::registerService<ServiceA>(std::make_shared<FileWifiTransmitter>());
    plat::tk::ServiceLocator::registerService<ServiceB>(std::make_shared<FontWifiTransmitter>());
}

void AppDelegate::RegisterRenderers() {
    plat::tk::Renderers::add<ReadingView, ReadingViewRenderer>();
    // The launch page's web viewer shows in a platform web view.
    WebViewerRenderer::Register();
}

std::string AppDelegate::PlatformChoice() {
    return std::string(DeviceInfoService::IsTablet() ? kTabletChoice : kPhoneChoice);
}

std::string AppDelegate::ReadingFontTarget() {
    return plat::fs::join(StorageRoots::DocumentsSubfolder(), kReadingFontFileName);
}

std::string AppDelegate::ReadingFontSource() {
    std::string folder = StorageRoots::BundleResourcePath();
    return folder.empty() ? std::string() : plat::fs::join(folder, kReadingFontFileName);
}

bool AppDelegate::CopyResourceFileOnce() {
    std::string target = ReadingFontTarget();
    if (plat::fs::exists(target) || plat::fs::isSymlink(target)) return true;
    std::string source = ReadingFontSource();
    if (LocalFileService::CopyIfMissing(source, target)) return true;
    plat::Log("lectra: the reading font " + std::string(kReadingFontFileName) + " could not be copied from \"" +
              source + "\"");
    return false;
}

namespace {
std::atomic<uint64_t> g_documentsScanSteps{0};
}  // namespace

uint64_t AppDelegate::DocumentsScanSteps() { return g_documentsScanSteps.load(); }

plat::Task<int> AppDelegate::ScanDocumentsForBooksAsync(std::stop_token stop) {
    std::string documents = plat::Sandbox::current().documents();
    int found = 0;
    if (!plat::fs::isDirectory(documents)) co_return found;
    auto library = LibraryService::Instance();
    for (const std::string& entry : plat::fs::listDirectory(documents)) {
        if (stop.stop_requested()) co_return found;
        ++g_documentsScanSteps;
        std::string path = plat::fs::join(documents, entry);
        if (!plat::fs::isRegularFile(path)) continue;
        if (!IsBookFileName(entry)) continue;
        std::string name;
        auto import = library->ImportFromPath(path, name);
        co_await std::move(import);
        ++found;
    }
    if (found > 0) {
        auto refresh = library->RefreshLibraryAsync();
        co_await std::move(refresh);
    }
    co_return found;
}

}  // namespace app::shell
