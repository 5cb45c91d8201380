// The application delegate.
#include "shell/AppDelegate.h"

#include <algorithm>
#include <utility>

#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryService.h"
#include "shared/RecordStore.h"
#include "shell/sdk/OrvelKitProxies.h"

namespace app::shell {

AppDelegate::AppDelegate(std::function<void()> resumeNotice) : m_resumeNotice(std::move(resumeNotice)) {}

plat::Task<bool> AppDelegate::FinishLaunchingAsync() {
    // Opening the catalogue first makes a failure to open it this task's.
    auto database = CatalogueDatabase::Instance();
    // The SDK keeps its annotations in the same file and runs every
    // statement under the catalogue's lock; it must have both before any
    // book opens.
    sdk::OrvelKitSetting::setDataBaseLock(database->NativeHandle(), &database->NativeLock());
    RecordStore store(database);
    auto start = store.StartAsync();
    co_await std::move(start);
    co_return true;
}

void AppDelegate::DidBecomeActive() {
    if (m_resumeNotice) m_resumeNotice();
}

void AppDelegate::WillEnterForeground() {}

void AppDelegate::WillTerminate() {
    // The SDK is left with no connection, so that none of its statements
    // reaches the catalogue once it closes.
    auto database = CatalogueDatabase::Instance();
    sdk::OrvelKitSetting::setDataBaseLock(nullptr, &database->NativeLock());
}

std::string AppDelegate::ReadingFontTarget() {
    std::string folder = plat::Sandbox::current().documents();
    for (std::string_view part : kReadingFontFolder) folder = plat::fs::join(folder, part);
    plat::fs::createDirectories(folder, 0755);
    return plat::fs::join(folder, kReadingFontFileName);
}

std::string AppDelegate::ReadingFontSource() {
    auto bundle = plat::Bundle::named(kResourceBundleName);
    if (!bundle) return std::string();
    return plat::fs::join(plat::fs::join(bundle->resourcePath(), kResourceSubPath), kReadingFontFileName);
}

bool AppDelegate::CopyResourceFileOnce() {
    std::string target = ReadingFontTarget();
    if (plat::fs::exists(target) || plat::fs::isSymlink(target)) return true;
    std::string source = ReadingFontSource();
    if (!source.empty() && plat::fs::copyFile(source, target)) return true;
    plat::Log("lectra: the reading font " + std::string(kReadingFontFileName) + " could not be copied from \"" +
              source + "\"");
    return false;
}

plat::Task<int> AppDelegate::ScanDocumentsForBooksAsync() {
    std::string documents = plat::Sandbox::current().documents();
    int found = 0;
    if (!plat::fs::isDirectory(documents)) co_return found;
    auto library = LibraryService::Instance();
    for (const std::string& entry : plat::fs::listDirectory(documents)) {
        std::string path = plat::fs::join(documents, entry);
        if (!plat::fs::isRegularFile(path)) continue;
        std::string extension = plat::fs::extension(entry);
        if (std::find(kBookExtensions.begin(), kBookExtensions.end(), extension) == kBookExtensions.end()) continue;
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
