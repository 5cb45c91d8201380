// The DNS-SD announcer on the Avahi daemon (through libavahi-client), with
// the client's poll interface served by the platform's main loop. Built with
// the desktop part when avahi-client is installed.
#pragma once

#include <memory>

#include "net/ServiceAnnouncer.h"

namespace plat::desktop {

// A new announcer; publish fails at once when no daemon answers.
std::shared_ptr<net::ServiceAnnouncer> makeAvahiAnnouncer();

}  // namespace plat::desktop
