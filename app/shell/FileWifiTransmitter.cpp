// The Wi-Fi transfer opener.
#include "shell/FileWifiTransmitter.h"

#include <exception>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkFontsViewController.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shell/DeviceInfoService.h"
#include "shell/FerrylinkBinding.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace app::shell {

plat::Color FileWifiTransmitter::ScreenBackground() {
    return plat::Color::rgba(245 / 255.0, 241 / 255.0, 235 / 255.0, 255 / 255.0);
}

namespace {

// The transfer screens' resource bundle; nullopt, logged, when it is missing.
std::optional<plat::Bundle> TransferBundle() {
    std::optional<plat::Bundle> bundle = plat::Bundle::named(FileWifiTransmitter::kResourceBundleName);
    if (!bundle)
        plat::Log("lectra: the transfer screen's resources (" + std::string(FileWifiTransmitter::kResourceBundleName) +
                  ".bundle) are not installed");
    return bundle;
}

// Presents a transfer screen from the key window's root view controller,
// animated, as a form sheet on a tablet; nothing without a root.
void PresentTransferScreen(const std::shared_ptr<::ferrylink::FerrylinkViewController>& screen) {
    if (DeviceInfoService::IsTablet()) screen->setModalPresentationStyle(plat::ModalPresentationStyle::FormSheet);
    plat::Window* window = plat::Application::sharedApplication().keyWindow();
    plat::ViewController* root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    root->presentViewControllerAnimatedCompletion(screen, true, {});
}

}  // namespace

void FileWifiTransmitter::ShowTransferScreen() {
    std::optional<plat::Bundle> bundle = TransferBundle();
    if (!bundle) return;
    auto screen = app::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(std::string(kNibName),
                                                                                      &*bundle);
    screen.native()->view()->setBackgroundColor(ScreenBackground());
    screen.SetDoneDelegate(shared_from_this());
    PresentTransferScreen(screen.native());
}

void FontWifiTransmitter::ShowFontsTransferScreen() {
    std::optional<plat::Bundle> bundle = TransferBundle();
    if (!bundle) return;
    auto screen = app::ferrylink::FerrylinkFontsViewController::initWithNibNameBundle(std::string(kNibName),
                                                                                      &*bundle);
    // Loaded here, as the books screen's is, so that its service starts
    // before it is shown.
    screen.native()->view();
    PresentTransferScreen(screen.native());
}

void FileWifiTransmitter::handleAddFile(const std::string& fileName) {
    if (!plat::fs::isPlainName(fileName)) return;
    std::string path = plat::fs::join(plat::Sandbox::current().documents(), fileName);
    if (!plat::fs::isRegularFile(path)) return;
    std::string name;
    plat::detach(LibraryService::Instance()->ImportFromPath(path, name));
    m_changed = true;
}

void FileWifiTransmitter::handleDeleteFile(const std::string& fileName) {
    if (!plat::fs::isPlainName(fileName)) return;
    auto library = LibraryService::Instance();
    m_changed = true;
    // Ferrylink posts the notice from the request it is answering: a library
    // without its file service is reported here, not thrown into it. The
    // file is gone already, so its catalogue form, its path relative to
    // Documents, is its name (the library's own conversion keeps the full
    // path of a file that is not there).
    try {
        plat::detach(library->RemoveFileAsync(fileName));
    } catch (const std::exception& e) {
        plat::Log(std::string("lectra: a deleted book could not leave the library: ") + e.what());
    }
}

void FileWifiTransmitter::refreshFile() {
    if (m_changed) SendRefreshMessage();
}

}  // namespace app::shell
