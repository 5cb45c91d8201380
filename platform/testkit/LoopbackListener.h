// A listening socket on 127.0.0.1 (a port of the system's choice) for tests
// that show nothing reaches an outside address: it counts the connections
// offered to it and the bytes they sent.
#pragma once

#include <cstddef>

namespace plat::test {

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }
    // The connections offered so far (each closed at once).
    int accepted();
    // The bytes sent on the connections offered so far, each given 0.3 s to
    // speak: a web engine may open a connection speculatively, but only a
    // request it follows sends bytes.
    size_t requestBytes();

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace plat::test
