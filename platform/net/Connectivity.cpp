// Connectivity from the network interfaces.
#include "net/Connectivity.h"

#include <set>
#include <string>

#include "core/Env.h"
#include "net/Interfaces.h"

namespace plat::net {

namespace {

// Keeps no state: each call lists the interfaces anew, so two calls may differ. isConnected rests
// on connectionKinds, so both answers follow the same filter.
class InterfaceConnectivity final : public Connectivity {
public:
    bool isConnected() override { return !connectionKinds().empty(); }
    std::vector<int> connectionKinds() override {
        std::vector<int> kinds;
        auto list = interfaces();
        // A list that could not be read counts as not connected.
        if (!list) return kinds;
        // The list has an entry per address: an interface counts once.
        std::set<std::string> seen;
        for (const InterfaceAddress& entry : *list) {
            if (!entry.up || entry.loopback || entry.address.empty()) continue;
            // Comes after the filter, so an interface skipped for one entry can still count
            // through a later one.
            if (!seen.insert(entry.name).second) continue;
            kinds.push_back(entry.wireless ? kConnectionWifi : kConnectionOther);
        }
        return kinds;
    }
};

}  // namespace

std::shared_ptr<Connectivity> connectivity() {
    const Env& env = Env::current();
    if (env.makeConnectivity) {
        // A factory that returns null falls through to the system's answer.
        if (auto made = env.makeConnectivity()) return made;
    }
    return std::make_shared<InterfaceConnectivity>();
}

}  // namespace plat::net
