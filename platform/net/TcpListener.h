// A listening TCP socket on the main loop: it listens on the numeric
// addresses it is given (there is no default: a caller names every address it
// wants to serve), on one port for all of them, and hands each accepted
// connection over as an AsyncSocket. Accepting can be paused, leaving new
// connections in the kernel's backlog. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Runtime.h"
#include "net/AsyncSocket.h"

namespace plat::net {

class TcpListener : public std::enable_shared_from_this<TcpListener> {
public:
    using AcceptHandler = std::function<void(std::shared_ptr<AsyncSocket>)>;

    static std::shared_ptr<TcpListener> create();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on every address of `addresses` ("127.0.0.1", "192.168.1.20",
    // "::1") at `port`; port 0 lets the system choose one, which the other
    // addresses then share. Address reuse is set, so a restart takes the port
    // at once. False, with `error` set and nothing listening, when an address
    // is not numeric, the list is empty, or a bind or listen fails.
    bool listen(const std::vector<std::string>& addresses, uint16_t port, AcceptHandler onAccept,
                std::string* error = nullptr);
    // Stops listening and closes the sockets; listen may be called again.
    void close();
    bool isListening() const { return !m_fds.empty(); }
    // The port bound by the last successful listen (0 before).
    uint16_t port() const { return m_port; }
    // While paused, nothing is accepted.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

private:
    TcpListener() = default;
    void updateWatches();
    void acceptFrom(int fd);

    std::vector<int> m_fds;
    std::vector<WatchId> m_watches;
    AcceptHandler m_onAccept;
    uint16_t m_port = 0;
    bool m_paused = false;
};

}  // namespace plat::net
