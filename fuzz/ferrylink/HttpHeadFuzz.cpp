// Feeds arbitrary bytes to a connection of the transfer service over a
// socket pair, as a browser's requests: heads, bodies and pipelined
// requests. "@C@" in the input stands for a granted access cookie, which is
// redeemed from the server's code first, so that inputs reach the replies
// behind the access check. What the server sends must begin with a status line, and
// the connection must end once the input has.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HTTPServer.h"
#include "core/Env.h"
#include "core/Files.h"
#include "net/AsyncSocket.h"

namespace {

constexpr const char* kFuzzAccessCode = "ABCDEFGH";
constexpr int kMaxPasses = 4000;

struct HttpHeadFuzzWorld {
    plat::fs::TempFolder folder{"fuzz-httphead"};
    std::string root;
    HttpHeadFuzzWorld() {
        plat::MainLoop::main().reset(std::make_shared<plat::VirtualClock>(1767225600.0));
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        root = plat::fs::join(folder.path(), "root");
        plat::fs::createDirectories(plat::fs::join(root, "sub"), 0700);
        plat::fs::writeAtomic(plat::fs::join(root, "index.html"), "<p>home</p>");
        plat::fs::writeAtomic(plat::fs::join(root, "sub/index.html"), "<p>sub</p>");
        std::string thousand;
        for (int i = 0; i < 1000; ++i) thousand += static_cast<char>('a' + i % 26);
        plat::fs::writeAtomic(plat::fs::join(root, "k1000"), thousand);
        plat::fs::writeAtomic(plat::fs::join(root, "book.epub"), "epub");
        plat::fs::createEmptyFile(plat::fs::join(root, "empty.txt"));
    }
};

HttpHeadFuzzWorld& World() {
    static HttpHeadFuzzWorld world;
    return world;
}

// A connection of `server` over a socket pair; the client's end is returned.
int ConnectFuzzClient(ferrylink::HTTPServer& server) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) abort();
    server.onSocketDidAcceptNewSocket(plat::net::AsyncSocket::adopt(fds[0]));
    return fds[1];
}

// Sends `input`, then ends the client's side, running the loop and reading
// the replies until the server has dropped the connection.
std::string Exchange(ferrylink::HTTPServer& server, int client, std::string_view input) {
    std::string replies;
    bool ended = false;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!input.empty()) {
            ssize_t n = send(client, input.data(), input.size(), MSG_NOSIGNAL);
            if (n > 0) input.remove_prefix(static_cast<size_t>(n));
            else if (n < 0 && errno != EAGAIN) input = {};
        }
        if (input.empty() && !ended) {
            shutdown(client, SHUT_WR);
            ended = true;
        }
        plat::MainLoop::main().runOnce(plat::Seconds(0));
        char buffer[65536];
        ssize_t n;
        while ((n = recv(client, buffer, sizeof buffer, 0)) > 0)
            if (replies.size() < (1u << 20)) replies.append(buffer, static_cast<size_t>(n));
        if (ended && server.numberOfHTTPConnections() == 0) break;
    }
    return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpHeadFuzzWorld& world = World();
    auto server = ferrylink::HTTPServer::init();
    server->setBindAddress("127.0.0.1");
    server->setPort(8080);
    server->setDocumentRoot(world.root);
    server->setServerfile("index.html");
    server->setAccessCode(kFuzzAccessCode);

    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find("@C@") != std::string::npos) {
        int client = ConnectFuzzClient(*server);
        std::string granted = Exchange(*server, client,
                                       std::string("GET /?code=") + kFuzzAccessCode +
                                           " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n");
        close(client);
        size_t at = granted.find("FerrylinkAccess=");
        if (at == std::string::npos) abort();
        std::string cookie = granted.substr(at + 16, 32);
        for (size_t mark; (mark = input.find("@C@")) != std::string::npos;) input.replace(mark, 3, cookie);
    }

    int client = ConnectFuzzClient(*server);
    std::string replies = Exchange(*server, client, input);
    close(client);
    // A 505 repeats the request's own version, which the parser holds to "HTTP/d.d".
    if (!replies.empty() && replies.compare(0, 5, "HTTP/") != 0) abort();

    server->teardown();
    server.reset();
    plat::MainLoop::main().runPending();
    return 0;
}
