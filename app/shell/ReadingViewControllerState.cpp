// The reading screen's reading state: restored after an open, saved when the
// screen goes, and the book closed.
#include "shell/ReadingViewController.h"

namespace app::shell {

// Placeholder until the reading state lands: nothing is restored, and a
// close only lets the scene go.
plat::Task<void> ReadingViewController::RestoreReadingState() {
    if (busyIndicator_) busyIndicator_->stopAnimating();
    co_return;
}

plat::Task<void> ReadingViewController::CloseBook() {
    DestroyScene();
    Unsubscribe();
    co_return;
}

}  // namespace app::shell
