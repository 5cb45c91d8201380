// The reading SDK started as the application starts it, for the suites that
// open books through its facades: the platform's resource folder set to the
// build's bundles and the SDK's own start-up, which starts every kit.
// Everything is stopped again when it goes.
#pragma once

#include <string>

#include "orvelkit/OrvelKit.h"
#include "core/Env.h"
#include "core/Files.h"

namespace testsupport {

class StartedSdk {
public:
    // Over the resource bundles in `resources` (the suite's
    // LECTRA_BUILD_RESOURCES), in the current harness's sandbox.
    explicit StartedSdk(const std::string& resources) {
        plat::Env::current().resources = resources;
        if (!plat::Bundle::named("OrvelKitResources")) {
            error_ = "the resource bundle OrvelKitResources is not in " + resources;
            return;
        }
        started_ = OrvelKit::initialize();
        if (!started_) error_ = "the SDK did not start";
    }
    ~StartedSdk() {
        // Also after a failed start: whatever of the kits it started stops.
        OrvelKit::destroy();
    }
    StartedSdk(const StartedSdk&) = delete;
    StartedSdk& operator=(const StartedSdk&) = delete;

    bool started() const { return started_; }
    // What did not start.
    const std::string& error() const { return error_; }

private:
    bool started_ = false;
    std::string error_;
};

}  // namespace testsupport
