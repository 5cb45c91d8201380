// The machine's network interface addresses, and the one address a local
// service shows to its users: the first up, non-loopback IPv4 address, an
// interface with a wireless card first. The list comes from getifaddrs (the
// wireless flag from /sys/class/net/<name>/wireless); tests put a list of
// their own in its place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::net {

struct InterfaceAddress {
    std::string name;     // "wlan0", "eth0", "lo"
    int family = 0;       // AF_INET or AF_INET6; 0 for an entry without an address
    std::string address;  // numeric text ("192.168.1.20", "fe80::1"); empty without an address
    bool up = false;
    bool loopback = false;
    bool wireless = false;
};

// The system's list in its own order, or the injected one; nullopt when the
// list cannot be had.
std::optional<std::vector<InterfaceAddress>> interfaces();

// Replaces the system's list until called with an empty function (the test
// harness resets it when a test ends).
void setInterfaceSource(std::function<std::optional<std::vector<InterfaceAddress>>()> source);

// The service address: the first entry of `list` that is IPv4, up and not a
// loopback, taking wireless interfaces before the others; nullopt when none.
std::optional<std::string> serviceAddress(const std::vector<InterfaceAddress>& list);

}  // namespace plat::net
