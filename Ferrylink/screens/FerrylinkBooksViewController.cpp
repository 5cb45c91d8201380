// The books transfer screen's configuration and done action.
#include "FerrylinkBooksViewController.h"

#include "core/Files.h"

namespace ferrylink {

// Sets up the transfer screen for books and sends one message ahead of the base done action. The
// constructor fills settings that the base reads once its view loads.
FerrylinkBooksDoneDelegate::~FerrylinkBooksDoneDelegate() = default;

FerrylinkBooksViewController::FerrylinkBooksViewController(std::string nibName, const plat::Bundle& bundle)
    : FerrylinkViewController(std::move(nibName), bundle) {
    std::string home = homeDirectory();
    arrayExtension_ = {"drux", "pdf", "txt", "epub"};
    strDocDir_ = home + "/Documents";
    strBookcoverDir_ = home + "/Library/Caches/OnlineShop/Image";
    strServerfile_ = kServerFile;
}

std::shared_ptr<FerrylinkBooksViewController> FerrylinkBooksViewController::initWithNibNameBundle(
    std::string nibName, const plat::Bundle& bundle) {
    // The constructor is private, out of make_shared's reach. The shared_ptr is required, because
    // the base calls shared_from_this when its view loads.
    return std::shared_ptr<FerrylinkBooksViewController>(new FerrylinkBooksViewController(std::move(nibName), bundle));
}

void FerrylinkBooksViewController::doingDone() {
    if (auto screenDelegate = delegate()) screenDelegate->recoverGroupIDWifiClosed();
    FerrylinkViewController::doingDone();
}

}  // namespace ferrylink
