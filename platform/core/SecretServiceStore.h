// The credential store on the desktop's Secret Service (through libsecret):
// passwords go into the service's default collection, each item found by
// the account key and the data folder it belongs to, so that two data
// folders never see each other's passwords. Nothing but those two and a
// fixed label is stored beside the password. Built with the desktop part when
// libsecret is installed.
#pragma once

#include <memory>
#include <string>

#include "core/Secret.h"

namespace plat::desktop {

// A store over the Secret Service for the data folder `dataFolder`; none,
// with the reason in `why`, when no service answers on the session bus or
// its default collection is missing or locked (nothing is ever prompted).
std::shared_ptr<CredentialStore> makeSecretServiceStore(const std::string& dataFolder, std::string* why);

}  // namespace plat::desktop
