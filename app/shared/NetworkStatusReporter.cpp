// The Wi-Fi status answer.
#include "shared/NetworkStatusReporter.h"

#include "net/Connectivity.h"
#include "shared/BridgeCommandNames.h"
#include "shared/LazyInstance.h"
#include "shared/ScriptReplyChannel.h"

namespace app {

std::shared_ptr<NetworkStatusReporter> NetworkStatusReporter::Instance() {
    // The holder is allocated once and never deleted, so no destructor runs for it at exit and
    // later calls still find it.
    static auto* lazy = new LazyInstance<NetworkStatusReporter>("NetworkStatusReporter");
    return lazy->get([] { return std::make_shared<NetworkStatusReporter>(); });
}

void NetworkStatusReporter::ReportWifiStatus() {
    auto connectivity = plat::net::connectivity();
    bool wifi = false;
    if (connectivity->isConnected()) {
        for (int kind : connectivity->connectionKinds()) {
            if (kind == plat::net::kConnectionWifi) {
                wifi = true;
                break;
            }
        }
    }
    // One reply is raised on either outcome: false also covers a device that is connected, but
    // only through other kinds than Wi-Fi.
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall12(wifi));
}

}  // namespace app
