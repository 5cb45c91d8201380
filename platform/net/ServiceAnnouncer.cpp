// The environment's announcer.
#include "net/ServiceAnnouncer.h"

#include "core/Env.h"

namespace plat::net {

ServiceAnnouncer::~ServiceAnnouncer() = default;

std::shared_ptr<ServiceAnnouncer> ServiceAnnouncer::create() {
    const Env& env = Env::current();
    if (env.announceServices && env.makeAnnouncer)
        if (auto announcer = env.makeAnnouncer()) return announcer;
    return std::make_shared<NullServiceAnnouncer>();
}

}  // namespace plat::net
