// Whether the machine is on a network, and over which kinds of connection:
// kind 1 is Wi-Fi, kind 2 any other. The system's answer reads the network
// interfaces (net::interfaces): connected when an interface other than
// loopback is up with an address; an interface with a wireless card is
// kind 1. Env::makeConnectivity puts another answer in its place (tests use
// a fake).
#pragma once

#include <memory>
#include <vector>

namespace plat::net {

enum ConnectionKind : int {
    kConnectionWifi = 1,
    kConnectionOther = 2,
};

class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual bool isConnected() = 0;
    // The kinds of the current connections, one per connected interface,
    // in the order the system lists them.
    virtual std::vector<int> connectionKinds() = 0;
};

// The current answer: Env::current().makeConnectivity's object, else the
// system's.
std::shared_ptr<Connectivity> connectivity();

}  // namespace plat::net
