// Announcing a local service by name over DNS service discovery. Off by
// default: the announcer the environment gives is the null one, which
// announces nothing, unless the program turns announcing on and the desktop
// part supplies a real one. A failed announcement never stops the service.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat::net {

// TXT record entries: keys to values (bytes).
using TxtRecord = std::map<std::string, std::string>;

class ServiceAnnouncer {
public:
    virtual ~ServiceAnnouncer();
    // Publishes `name` of `type` ("_http._tcp.") in `domain` ("local.") at
    // `port`; false when it cannot (no daemon, a refused name). Publishing
    // again replaces the earlier announcement.
    virtual bool publish(const std::string& domain, const std::string& type, const std::string& name,
                         uint16_t port, const TxtRecord& txt) = 0;
    // Gives a live announcement new TXT data.
    virtual void updateTxtRecord(const TxtRecord& txt) = 0;
    // Withdraws the announcement.
    virtual void stop() = 0;
    virtual bool isPublished() const = 0;
    // The host name the announcement points browsers at ("reader-pc.local",
    // without a trailing dot) while the service is published; nullopt
    // otherwise.
    virtual std::optional<std::string> hostName() const { return std::nullopt; }

    // The announcer of the environment: the null one unless
    // Env::announceServices is set and Env::makeAnnouncer gives one.
    static std::shared_ptr<ServiceAnnouncer> create();
};

class NullServiceAnnouncer final : public ServiceAnnouncer {
public:
    bool publish(const std::string&, const std::string&, const std::string&, uint16_t, const TxtRecord&) override {
        return false;
    }
    void updateTxtRecord(const TxtRecord&) override {}
    void stop() override {}
    bool isPublished() const override { return false; }
};

}  // namespace plat::net
