// The reading SDK started for a benchmark process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "orvelkit/OrvelKit.h"
#include "EngineKits.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"

// The build tree's bundle as the resources, a tablet's profile, threaded
// queues, a private data folder below `home`, the real clock, then the SDK
// and the engine kits (kept in `kits`). Answers the data folder's sandbox,
// none when a step fails.
inline std::optional<plat::Sandbox> StartBenchSdk(const std::string& home,
                                                  std::optional<lectraengine::EngineKits>& kits) {
    plat::Env& env = plat::Env::current();
    env.resources = LECTRA_BUILD_RESOURCES;
    env.profile = plat::DeviceProfile::tablet();
    env.queueMode = plat::QueueMode::Threaded;
    auto sandbox = plat::Sandbox::open(home + "/data");
    if (!sandbox) return std::nullopt;
    env.home = sandbox->root();
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
    if (!OrvelKit::initialize()) return std::nullopt;
    kits.emplace();
    if (!kits->started()) return std::nullopt;
    return sandbox;
}
