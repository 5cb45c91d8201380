#include "testkit/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace plat::test {

LoopbackListener::LoopbackListener() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_fd, 8);
    socklen_t n = sizeof a;
    // Port 0 was bound, so the real number is known only after reading the address back.
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
    m_port = ntohs(a.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (m_fd >= 0) close(m_fd);
}

int LoopbackListener::accepted() {
    int count = 0;
    // The socket is non-blocking, so accept fails at once when the queue is empty, which ends the
    // loop.
    for (int c; (c = accept(m_fd, nullptr, nullptr)) >= 0; ++count) close(c);
    return count;
}

size_t LoopbackListener::requestBytes() {
    size_t total = 0;
    for (int c; (c = accept(m_fd, nullptr, nullptr)) >= 0;) {
        // 300000 µs bounds each recv, so a silent peer ends the inner loop instead of hanging the
        // test.
        timeval wait{0, 300000};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[512];
        for (ssize_t n; (n = recv(c, buffer, sizeof buffer, 0)) > 0;) total += static_cast<size_t>(n);
        close(c);
    }
    return total;
}

}  // namespace plat::test
