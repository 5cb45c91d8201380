// The fonts transfer screen's configuration, background and delegate calls.
#include "FerrylinkFontsViewController.h"

#include "core/Files.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace ferrylink {

// Sets up the transfer screen for fonts, gives it its own background and tells its delegate when
// the list may be out of date. refreshFontList hangs on the view's disappearance, so it does not
// depend on the done action.
FerrylinkFontsDelegate::~FerrylinkFontsDelegate() = default;

FerrylinkFontsViewController::FerrylinkFontsViewController(std::string nibName, const plat::Bundle& bundle)
    : FerrylinkViewController(std::move(nibName), bundle) {
    // Written in lower case without the dot, the form in which the base compares extensions.
    arrayExtension_ = {"ttf", "ttc"};
    strDocDir_ = homeDirectory() + "/Documents/Resources/Fonts";
    strServerfile_ = kServerFile;
}

std::shared_ptr<FerrylinkFontsViewController> FerrylinkFontsViewController::initWithNibNameBundle(
    std::string nibName, const plat::Bundle& bundle) {
    return std::shared_ptr<FerrylinkFontsViewController>(new FerrylinkFontsViewController(std::move(nibName), bundle));
}

void FerrylinkFontsViewController::viewDidLoad() {
    FerrylinkViewController::viewDidLoad();
    // Replaces the white that the base's loadView painted.
    view()->setBackgroundColor(plat::Color::rgba(235 / 255.0, 230 / 255.0, 226 / 255.0, 1));
}

void FerrylinkFontsViewController::viewWillDisappear(bool animated) {
    if (auto screenDelegate = delegate()) screenDelegate->refreshFontList();
    FerrylinkViewController::viewWillDisappear(animated);
}

void FerrylinkFontsViewController::doingDone() {
    // Goes out before the base sends refreshFile to the done delegate and dismisses the screen.
    if (auto screenDelegate = delegate()) screenDelegate->recoverGroupIDWifiClosed();
    FerrylinkViewController::doingDone();
}

}  // namespace ferrylink
