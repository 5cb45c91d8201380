// The environment's announcer.
#include "net/ServiceAnnouncer.h"

#include "core/Env.h"
#if LECTRA_HAS_AVAHI
#include "net/AvahiAnnouncer.h"
#endif

namespace plat::net {

// Chooses the announcer from the environment: a factory set there takes precedence over the
// built-in Avahi one, and when that factory returns null the choice falls to the null announcer,
// not to Avahi.
ServiceAnnouncer::~ServiceAnnouncer() = default;

std::shared_ptr<ServiceAnnouncer> ServiceAnnouncer::create() {
    const Env& env = Env::current();
    if (env.announceServices) {
        if (env.makeAnnouncer) {
            if (auto announcer = env.makeAnnouncer()) return announcer;
        } else {
#if LECTRA_HAS_AVAHI
            return desktop::makeAvahiAnnouncer();
#endif
        }
    }
    return std::make_shared<NullServiceAnnouncer>();
}

}  // namespace plat::net
