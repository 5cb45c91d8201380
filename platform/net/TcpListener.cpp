// The listening sockets and their accept loop.
#include "net/TcpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::net {

namespace {

// Opens one non-blocking socket per address, has the main loop watch them for reading, and accepts
// clients in a loop when a watch fires. listen() collects the sockets in a local list and moves
// them into the object only when all of them listen, so a failure leaves nothing half open.
// Sockets and watches live apart: pausing drops the watches and leaves the sockets open. The
// watches refer to the listener weakly, which needs an object owned by a shared_ptr, as create()
// returns.
constexpr int kListenBacklog = 64;

// Returns false in every case, so a caller can report and fail in one statement; `error` may be
// null.
bool FailListen(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// make_shared could not reach the private constructor.
std::shared_ptr<TcpListener> TcpListener::create() { return std::shared_ptr<TcpListener>(new TcpListener()); }

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(const std::vector<std::string>& addresses, uint16_t port, AcceptHandler onAccept,
                         std::string* error) {
    PLAT_ASSERT_MAIN();
    // Earlier sockets go first, so a failed call also ends the listening that was there before.
    close();
    if (addresses.empty()) return FailListen(error, "no address to listen on");
    std::vector<int> fds;
    // Starts as the requested port. With 0, the first socket gets a port from the system, say
    // 40000, and the later addresses are then bound to 40000 too; if one of them has it in use,
    // the whole call fails.
    uint16_t bound = port;
    auto closeAll = [&] {
        for (int fd : fds) ::close(fd);
    };
    for (const std::string& text : addresses) {
        sockaddr_storage address{};
        socklen_t size = 0;
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(bound);
            size = sizeof *v4;
        } else if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(bound);
            size = sizeof *v6;
        } else {
            closeAll();
            return FailListen(error, "not a numeric address: " + text);
        }
        int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            closeAll();
            return FailListen(error, std::string("socket: ") + strerror(errno));
        }
        // Stored before the steps that can fail, so closeAll() covers this socket as well.
        fds.push_back(fd);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (address.ss_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
            // The text is built before closeAll(), since closing descriptors may change errno.
            std::string why = std::string("bind ") + text + ": " + strerror(errno);
            closeAll();
            return FailListen(error, why);
        }
        if (::listen(fd, kListenBacklog) != 0) {
            std::string why = std::string("listen: ") + strerror(errno);
            closeAll();
            return FailListen(error, why);
        }
        if (bound == 0) {
            sockaddr_storage local{};
            socklen_t localSize = sizeof local;
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize);
            bound = local.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(local).sin_port)
                                               : ntohs(reinterpret_cast<sockaddr_in6&>(local).sin6_port);
        }
    }
    m_fds = std::move(fds);
    m_port = bound;
    m_onAccept = std::move(onAccept);
    // A new listen starts accepting even if the listener was paused before.
    m_paused = false;
    updateWatches();
    return true;
}

void TcpListener::close() {
    // Watches are removed before their descriptors are closed; the system may give a closed number
    // to another file at once, and the loop would then watch that one.
    for (WatchId id : m_watches) MainLoop::main().unwatchFd(id);
    m_watches.clear();
    for (int fd : m_fds) ::close(fd);
    m_fds.clear();
    m_onAccept = nullptr;
}

void TcpListener::setPaused(bool paused) {
    PLAT_ASSERT_MAIN();
    if (m_paused == paused) return;
    m_paused = paused;
    updateWatches();
}

void TcpListener::updateWatches() {
    // The watches are rebuilt from nothing, so no socket is watched twice.
    for (WatchId id : m_watches) MainLoop::main().unwatchFd(id);
    m_watches.clear();
    if (m_paused) return;
    // A strong reference held by the loop's callback would keep the listener alive, and its
    // destructor, which removes the watches, would not run.
    std::weak_ptr<TcpListener> weak = weak_from_this();
    for (int fd : m_fds)
        m_watches.push_back(MainLoop::main().watchFd(fd, kFdRead, [weak, fd](unsigned) {
            if (auto self = weak.lock()) self->acceptFrom(fd);
        }));
}

void TcpListener::acceptFrom(int fd) {
    // The handler may drop the last outside reference; this one keeps the members valid until the
    // loop ends.
    auto keep = shared_from_this();
    // Checked again for each client, because the handler may pause or close the listener between
    // two accepts.
    while (!m_paused && !m_fds.empty()) {
        int client = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            // An interrupted call or a client that gave up concerns this attempt alone, so the
            // next one in the queue is tried.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors: the backlog keeps it
        }
        auto socket = AsyncSocket::adopt(client);
        if (m_onAccept) {
            auto handler = m_onAccept;  // the handler may close the listener
            handler(std::move(socket));
        }
    }
}

}  // namespace plat::net
