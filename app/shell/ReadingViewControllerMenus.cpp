// The reading screen as the scene's responder and edit-menu host, its search
// screen and the scene's events.
#include "shell/ReadingViewController.h"

namespace app::shell {

// Placeholder until the menus and the scene's events land: the screen takes
// no menu actions and the events change nothing.
bool ReadingViewController::canBecomeFirstResponder() const { return true; }

bool ReadingViewController::canPerformActionWithSender(const std::string&, const plat::Object*) const { return false; }

void ReadingViewController::ShowSearch(const std::optional<std::string>&) {}
void ReadingViewController::ResetSearchScreen() {}

void ReadingViewController::ReadingSceneDelegate::singleTap(plat::Point) {}
void ReadingViewController::ReadingSceneDelegate::didTurnPage() {}
void ReadingViewController::ReadingSceneDelegate::popAnnotationViewController() {}
void ReadingViewController::ReadingSceneDelegate::didAnnotated(int64_t) {}
void ReadingViewController::ReadingSceneDelegate::changedStrategy() {}
void ReadingViewController::ReadingSceneDelegate::saveAnnData(const std::shared_ptr<plat::Dict>&) {}

}  // namespace app::shell
