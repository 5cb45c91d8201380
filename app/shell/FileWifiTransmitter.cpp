// The Wi-Fi transfer opener.
#include "shell/FileWifiTransmitter.h"

#include <exception>

#include "FerrylinkBooksViewController.h"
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

void FileWifiTransmitter::ShowTransferScreen() {
    std::optional<plat::Bundle> bundle = plat::Bundle::named(kResourceBundleName);
    if (!bundle) {
        plat::Log("lectra: the transfer screen's resources (" + std::string(kResourceBundleName) +
                  ".bundle) are not installed");
        return;
    }
    auto screen = app::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(std::string(kNibName),
                                                                                      &*bundle);
    screen.native()->view()->setBackgroundColor(ScreenBackground());
    screen.SetDoneDelegate(shared_from_this());
    if (DeviceInfoService::IsTablet()) screen.native()->setModalPresentationStyle(plat::ModalPresentationStyle::FormSheet);
    plat::Window* window = plat::Application::sharedApplication().keyWindow();
    plat::ViewController* root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    root->presentViewControllerAnimatedCompletion(screen.native(), true, {});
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
