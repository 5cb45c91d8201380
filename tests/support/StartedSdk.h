// The reading SDK started as the application starts it, for the suites that
// open books through its facades: the platform's resource folder set to the
// build's bundles, the SDK's own start-up, and the layout library and the
// EPUB kit started beside it. Everything is stopped again, in the reverse
// order, when it goes. The suite links lectra_engine_kits.
#pragma once

#include <optional>
#include <string>

#include "orvelkit/OrvelKit.h"
#include "EngineKits.h"
#include "core/Env.h"

namespace testsupport {

class StartedSdk {
public:
    // Over the resource bundles in `resources` (the suite's
    // LECTRA_BUILD_RESOURCES), in the current harness's sandbox.
    explicit StartedSdk(const std::string& resources) {
        plat::Env::current().resources = resources;
        sdkStarted_ = OrvelKit::initialize();
        if (!sdkStarted_) {
            error_ = "the SDK did not start";
            return;
        }
        kits_.emplace();
        if (!kits_->started()) error_ = kits_->error();
    }
    ~StartedSdk() {
        kits_.reset();
        // Also after a failed start: whatever of the kits it started stops.
        OrvelKit::destroy();
    }
    StartedSdk(const StartedSdk&) = delete;
    StartedSdk& operator=(const StartedSdk&) = delete;

    bool started() const { return sdkStarted_ && kits_ && kits_->started(); }
    // What did not start.
    const std::string& error() const { return error_; }

private:
    bool sdkStarted_ = false;
    std::optional<lectraengine::EngineKits> kits_;
    std::string error_;
};

}  // namespace testsupport
