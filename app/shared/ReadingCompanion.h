// The reading screen's companion in the shared logic: made with each
// reading screen and attached when the screen's view loads, so that the
// shared logic can tell whether a reading screen is up. Held weakly: the
// screen owns it.
//
// Main thread only.
#pragma once

#include <memory>

namespace app {

class ReadingCompanion {
public:
    ReadingCompanion();
    ~ReadingCompanion();

    // The companion of the reading screen whose view loaded last, while
    // that screen lives.
    static void Attach(const std::shared_ptr<ReadingCompanion>& companion);
    static std::shared_ptr<ReadingCompanion> Current();
};

}  // namespace app
