// Interface addresses from getifaddrs, and the choice of the service address.
#include "net/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <mutex>

#include "core/Env.h"

namespace plat::net {

namespace {

using InterfaceSource = std::function<std::optional<std::vector<InterfaceAddress>>()>;

// Guards g_interfaceSource, which interfaces() copies, setInterfaceSource() replaces and the
// registered reset clears.
std::mutex g_interfaceMutex;
InterfaceSource g_interfaceSource;

bool IsWirelessInterface(const std::string& name) {
    // The name becomes one path component below /sys/class/net. An empty name, a dot name or one
    // with a slash would make stat look in another directory, so these count as not wireless.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    struct stat info;
    return stat(("/sys/class/net/" + name + "/wireless").c_str(), &info) == 0;
}

std::optional<std::vector<InterfaceAddress>> SystemInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::vector<InterfaceAddress> out;
    // getifaddrs gives an entry per address, so an interface with both an IPv4 and an IPv6 address
    // yields two items of the same name.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        InterfaceAddress item;
        item.name = entry->ifa_name ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        item.wireless = IsWirelessInterface(item.name);
        char text[INET6_ADDRSTRLEN] = {};
        // ifa_addr may be null or of another family. Such an entry stays in the list with family 0
        // and an empty address, and serviceAddress() passes over it.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
            item.family = AF_INET;
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
            item.address = text;
        } else if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET6) {
            item.family = AF_INET6;
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text, sizeof text);
            item.address = text;
        }
        out.push_back(std::move(item));
    }
    freeifaddrs(list);
    return out;
}

}  // namespace

std::optional<std::vector<InterfaceAddress>> interfaces() {
    // The source is copied under the lock and called after its release, so a source that calls
    // setInterfaceSource() itself does not deadlock on the non-recursive mutex.
    InterfaceSource source;
    {
        std::lock_guard<std::mutex> hold(g_interfaceMutex);
        source = g_interfaceSource;
    }
    return source ? source() : SystemInterfaces();
}

void setInterfaceSource(InterfaceSource source) {
    // The reset is registered on the first call only, however often tests replace the source.
    static std::once_flag registered;
    std::call_once(registered, [] {
        SingletonRegistry::add("net::interfaces", [] {
            std::lock_guard<std::mutex> hold(g_interfaceMutex);
            g_interfaceSource = nullptr;
        });
    });
    std::lock_guard<std::mutex> hold(g_interfaceMutex);
    g_interfaceSource = std::move(source);
}

std::optional<std::string> serviceAddress(const std::vector<InterfaceAddress>& list) {
    const InterfaceAddress* wired = nullptr;
    for (const InterfaceAddress& entry : list) {
        if (entry.family != AF_INET || entry.address.empty() || !entry.up || entry.loopback) continue;
        if (entry.wireless) return entry.address;
        if (!wired) wired = &entry;
    }
    if (wired) return wired->address;
    return std::nullopt;
}

}  // namespace plat::net
