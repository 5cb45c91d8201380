// Tells the web page whether the device is on a Wi-Fi network: the answer
// goes out on the reply channel (BuildCall12), not back to the caller.
#pragma once

#include <memory>

namespace app {

class NetworkStatusReporter {
public:
    static std::shared_ptr<NetworkStatusReporter> Instance();

    // Not connected: false, without asking for the kinds; otherwise true at
    // the first connection of kind 1 (Wi-Fi). A failure of the connectivity
    // service reaches the caller.
    void ReportWifiStatus();
};

}  // namespace app
