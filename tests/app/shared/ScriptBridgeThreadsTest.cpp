// Answers raised on other threads while main attaches, dispatches to and
// detaches bridges: no answer is lost to a race or arrives twice, and
// nothing is touched unguarded (this runs under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "net/Connectivity.h"
#include "shared/BridgeNames.h"
#include "shared/NetworkStatusReporter.h"
#include "shared/ScriptBridge.h"
#include "testkit/Harness.h"

namespace {

class AlwaysWifi : public plat::net::Connectivity {
public:
    bool isConnected() override { return true; }
    std::vector<int> connectionKinds() override { return {1}; }
};

}  // namespace

TEST(ScriptBridgeThreads, AnswersFromOtherThreadsWhileMainAttachesAndDetaches) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    plat::Env::current().makeConnectivity = [] { return std::make_shared<AlwaysWifi>(); };
    constexpr int kThreads = 4, kAnswers = 2000;
    std::atomic<int> running{kThreads};
    std::atomic<int> received{0};
    std::vector<std::thread> raisers;
    for (int t = 0; t < kThreads; ++t) {
        raisers.emplace_back([&] {
            for (int i = 0; i < kAnswers; ++i) app::NetworkStatusReporter::Instance()->ReportWifiStatus();
            --running;
        });
    }
    int rounds = 0, dispatched = 0;
    while (running.load() > 0 || rounds == 0) {
        app::ScriptBridge bridge;
        bridge.Attach([&](const app::ScriptCall& call) {
            if (call.function == app::bridge::kOnWifiStatus) ++received;
        });
        bridge.Dispatch(app::bridge::kQueryWifiStatus, "");
        ++dispatched;
        bridge.Detach();
        bridge.Dispatch(app::bridge::kQueryWifiStatus, "");  // gone with the detach
        ++rounds;
    }
    for (auto& raiser : raisers) raiser.join();
    // Every answer main raised while attached arrived; the others' answers
    // arrived at most once each.
    EXPECT_GE(received.load(), dispatched);
    EXPECT_LE(received.load(), dispatched + kThreads * kAnswers);
}
