// The environment the platform runs in: device profile, data folders,
// resource root, queue mode and the factories of the replaceable services.
// The program's shell fills it at start; test::Harness fills it with fakes.
// Also the registry through which singletons are reset between tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Device.h"

namespace plat {

enum class QueueMode;
class CredentialStore;
class SystemOpener;
class WebView;
class MoviePlayer;
struct Rect;
namespace net {
class ServiceAnnouncer;
class Connectivity;
}
namespace tk {
class FilePicker;
}

struct Env {
    DeviceProfile profile = DeviceProfile::tablet();
    std::string home;       // the sandbox root (see Sandbox)
    std::string resources;  // the folder that holds the bundles
    // The folder whose files "lectra-app:///Web/..." serves; empty: the
    // resource folder's Web.
    std::string webFolder;
    QueueMode queueMode;
    std::function<std::shared_ptr<CredentialStore>()> makeCredentialStore;
    std::function<std::shared_ptr<SystemOpener>()> makeOpener;
    std::function<std::shared_ptr<WebView>(const Rect&)> makeWebView;
    std::function<std::shared_ptr<MoviePlayer>()> makeMoviePlayer;
    // Announcing local services (DNS-SD) is off unless the program turns it
    // on (the application does unless its transfer service listens on
    // loopback only); the desktop part sets the factory where it can
    // announce.
    bool announceServices = false;
    std::function<std::shared_ptr<net::ServiceAnnouncer>()> makeAnnouncer;
    // Whether and how the machine is connected; unset: its interfaces.
    std::function<std::shared_ptr<net::Connectivity>()> makeConnectivity;
    // The file picker; unset: the desktop shell's chooser (none headless).
    std::function<std::shared_ptr<tk::FilePicker>()> makeFilePicker;

    Env();
    static Env& current();
};

// Singletons register a reset here; the test harness resets them all when a
// test ends, newest first.
class SingletonRegistry {
public:
    static void add(std::string name, std::function<void()> reset);
    static void resetAll();
};

}  // namespace plat
