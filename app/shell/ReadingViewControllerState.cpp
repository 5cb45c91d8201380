// The reading screen's reading state: restored after an open, saved when the
// screen goes, and the book closed.
#include "shell/ReadingViewController.h"

#include "shared/ReadingMessages.h"
#include "tk/MessageCentre.h"

namespace app::shell {

using plat::tk::MessageCentre;

// Placeholder until the reading state lands: nothing is read back, only the
// restore's last step runs (the view updated, the busy indicator stopped,
// the strategy reported).
plat::Task<void> ReadingViewController::RestoreReadingState() {
    if (scene_) {
        scene_->updateView();
        if (busyIndicator_) busyIndicator_->stopAnimating();
        MessageCentre::Send<ReadingScreenSender, int32_t>(*this, StrategyMessage,
                                                          scene_->getDocStrategy() == ReflowStrategy ? 1 : 0);
        MessageCentre::Send<ReadingScreenSender, bool>(*this, StrategySwitchableMessage, scene_->canSwitchStrategy());
    }
    co_return;
}

// Placeholder until the reading state lands: nothing is saved, the scene
// goes and the subscriptions end.
plat::Task<void> ReadingViewController::CloseBook() {
    DestroyScene();
    Unsubscribe();
    co_return;
}

}  // namespace app::shell
