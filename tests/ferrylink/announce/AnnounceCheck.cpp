// Starts the transfer service on 127.0.0.1 with announcing turned on, as
// the reader's desktop program would, and serves for the seconds given:
// announce-check.sh looks for it with avahi-browse meanwhile. Prints the
// announcer's messages.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HTTPServer.h"
#include "core/Env.h"

namespace {

void PrintAnnounceMessage(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
    plat::SetLogHook(PrintAnnounceMessage);
    plat::Env::current().announceServices = true;
    auto server = ferrylink::HTTPServer::init();
    server->setBindAddress("127.0.0.1");
    server->setPort(0);
    server->setType("_http._tcp.");
    server->setName("Ferrylink");
    std::string error;
    if (!server->start(&error)) {
        std::fprintf(stderr, "start failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", server->port());
    std::fflush(stdout);
    plat::MainLoop::main().runUntil([] { return false; }, plat::Seconds(seconds));
    server->teardown();
    return 0;
}
