// The loop-driven socket: one fd watch whose interest follows the queued
// reads and writes, time-out timers on the loop's clock, and a lingering
// close after the last write.
#include "net/AsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace plat::net {

namespace {

// Bytes taken from the kernel in one pass, and held unread at most beyond
// what the current read needs.
constexpr size_t kReceivePerPass = 256 * 1024;
// The cap in receive is the larger of this and what the current read needs, not their sum: a
// 10-byte read leaves it at 64 KiB, a read of 1 MiB raises it to 1 MiB. A cap below the need would
// leave that read forever incomplete.
constexpr size_t kReceiveHold = 64 * 1024;
// Bytes sent in one pass before other sockets get their turn.
constexpr size_t kSendPerPass = 1024 * 1024;
// How long a closing socket reads its peer out after its last write, so
// that the peer sees the reply instead of a reset. Only time bounds it: a
// peer still sending a body when the reply came (a browser posting a file
// too large) would be reset by a close with its bytes unread, often before
// it has read the reply.
constexpr double kDrainSeconds = 5.0;

// An address that is neither IPv4 nor IPv6 (a Unix socket's) leaves the buffer zeroed and gives an
// empty string. The buffer has the IPv6 length, which also fits the IPv4 text.
std::string NumericHost(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

// The port is stored in network byte order: the bytes 0x1F 0x90 come back as 8080. Other address
// families have no port and give 0.
uint16_t NumericPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

}  // namespace

StreamLayer::~StreamLayer() = default;
AsyncSocketDelegate::~AsyncSocketDelegate() = default;
// The empty bodies let a delegate override just the reports it needs.
void AsyncSocketDelegate::socketDidReadData(AsyncSocket&, std::string, long) {}
void AsyncSocketDelegate::socketDidWriteData(AsyncSocket&, long) {}
void AsyncSocketDelegate::socketDidReceiveBytes(AsyncSocket&) {}
void AsyncSocketDelegate::socketWillDisconnectWithError(AsyncSocket&, int) {}
void AsyncSocketDelegate::socketDidDisconnect(AsyncSocket&) {}

// Takes over the descriptor, which the socket closes from here on. The object must live in a
// shared_ptr, because its watch, timers and posted calls reach it through weak_from_this.
std::shared_ptr<AsyncSocket> AsyncSocket::adopt(int fd) {
    return std::shared_ptr<AsyncSocket>(new AsyncSocket(fd));
}

AsyncSocket::AsyncSocket(int fd) : m_fd(fd) {
    // A negative descriptor makes a socket that counts as closed from the start: reads and writes
    // asked of it are dropped without a report.
    if (m_fd < 0) return;
    int flags = fcntl(m_fd, F_GETFL, 0);
    // The receive and send loops run until the kernel answers EAGAIN, so a blocking descriptor
    // would hold up the whole loop.
    if (flags >= 0) fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    // Heads and small replies go out at once; not every socket is TCP.
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Destruction closes without telling the delegate. The callbacks hold weak references and would do
// nothing afterwards, but the watch and timers must still be taken off the loop, and the watch
// before its descriptor is closed.
AsyncSocket::~AsyncSocket() {
    auto& loop = MainLoop::main();
    if (m_watch) loop.unwatchFd(m_watch);
    for (TimerId id : {m_readTimer, m_writeTimer, m_drainTimer, m_stallTimer})
        if (id) loop.invalidate(id);
    if (m_fd >= 0) ::close(m_fd);
}

// The delegate is held weakly: the socket does not keep it alive, and reports are skipped once it
// is gone.
void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) { m_delegate = std::move(delegate); }

void AsyncSocket::clearDelegate() { m_delegate.reset(); }

std::shared_ptr<AsyncSocketDelegate> AsyncSocket::delegate() const { return m_delegate.lock(); }

// Counts what the kernel has not yet taken: a 1000-byte write with 300 sent and a 50-byte one
// behind it give 750. With a layer these are the layer's output bytes, so a write it holds back
// adds nothing.
size_t AsyncSocket::pendingWriteBytes() const {
    size_t total = 0;
    for (const Write& w : m_writes) total += w.data.size() - w.written;
    return total;
}

std::string AsyncSocket::localHost() const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    return NumericHost(address);
}

uint16_t AsyncSocket::localPort() const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return NumericPort(address);
}

// Asks the kernel each time, so the answer is empty once the socket is closed, which includes the
// time socketDidDisconnect runs. An owner that wants the address then has to keep it earlier.
std::string AsyncSocket::peerHost() const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (m_fd < 0 || getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    return NumericHost(address);
}

void AsyncSocket::readToData(std::string terminator, Seconds timeout, size_t maxLength, long tag, AtMaxLength atMax) {
    PLAT_ASSERT_MAIN();
    if (m_fd < 0 || m_closing || terminator.empty()) return;
    Read read;
    read.toData = true;
    read.terminator = std::move(terminator);
    // The limit counts the terminator too, so it may not be shorter than it: a 4-byte terminator
    // with a limit of 0 gets a limit of 4.
    read.maxLength = std::max(maxLength, read.terminator.size());
    read.atMax = atMax;
    read.timeout = timeout.count();
    read.tag = tag;
    m_reads.push_back(std::move(read));
    // Only the front read is timed. One queued behind others starts its clock when it reaches the
    // front.
    if (m_reads.size() == 1) startReadTimer();
    // Bytes already here are handed over on a later pass, never from inside
    // the caller's own callback.
    if (!m_in.empty() || m_peerEnded) {
        std::weak_ptr<AsyncSocket> weak = weak_from_this();
        MainLoop::main().post([weak] {
            if (auto self = weak.lock()) self->processReads();
        });
    }
    updateWatch();
}

void AsyncSocket::readToLength(size_t length, Seconds timeout, long tag) {
    PLAT_ASSERT_MAIN();
    if (m_fd < 0 || m_closing) return;
    Read read;
    read.length = length;
    read.timeout = timeout.count();
    read.tag = tag;
    m_reads.push_back(std::move(read));
    if (m_reads.size() == 1) startReadTimer();
    // A read of length 0 needs no bytes to arrive, so nothing else might ever wake it; the posted
    // pass completes it with an empty string.
    if (!m_in.empty() || m_peerEnded || length == 0) {
        std::weak_ptr<AsyncSocket> weak = weak_from_this();
        MainLoop::main().post([weak] {
            if (auto self = weak.lock()) self->processReads();
        });
    }
    updateWatch();
}

// The layer applies from this moment on: bytes already in m_in and writes already queued stay as
// they are.
void AsyncSocket::setStreamLayer(std::unique_ptr<StreamLayer> layer) { m_layer = std::move(layer); }

void AsyncSocket::writeData(std::string data, Seconds timeout, long tag) {
    PLAT_ASSERT_MAIN();
    // An empty write is dropped, and no socketDidWriteData follows for its tag.
    if (m_fd < 0 || m_closing || data.empty()) return;
    Write write;
    write.timeout = timeout.count();
    write.tag = tag;
    if (m_layer) {
        // A write the layer holds back is reported in its order, though its
        // bytes go out only once the layer lets them (with its own answer).
        if (!m_layer->send(data, write.data)) {
            closeNow(EPROTO);
            return;
        }
    } else {
        write.data = std::move(data);
    }
    queueWrite(std::move(write));
}

void AsyncSocket::queueWrite(Write write) {
    m_writes.push_back(std::move(write));
    // A write that joins a queue already moving must not restart the timers, or steady queueing
    // could keep a stuck peer's socket open.
    if (m_writes.size() == 1) {
        startWriteTimer();
        rearmStallTimer();
    }
    updateWatch();
}

void AsyncSocket::setStallTimeout(Seconds timeout) {
    m_stallTimeout = timeout.count();
    rearmStallTimer();
}

// Unlike the write time-out, which covers one whole write, this one starts again after each pass
// that sent something. A large write to a slow peer may go on as long as bytes keep moving. With
// nothing queued the timer stays off.
void AsyncSocket::rearmStallTimer() {
    if (m_stallTimer) MainLoop::main().invalidate(m_stallTimer);
    m_stallTimer = 0;
    if (m_fd >= 0 && !m_writes.empty()) armTimeout(m_stallTimer, m_stallTimeout);
}

// Queued writes are thrown away. The delegate hears of the end on a later pass, not inside this
// call.
void AsyncSocket::disconnect() {
    PLAT_ASSERT_MAIN();
    closeNow(0);
}

void AsyncSocket::disconnectAfterWriting() {
    PLAT_ASSERT_MAIN();
    if (m_fd < 0 || m_closing) return;
    // From here new reads and writes are refused, while those writes already queued still go out;
    // flushWrites begins the drain after the last.
    m_closing = true;
    m_reads.clear();
    if (m_readTimer) MainLoop::main().invalidate(m_readTimer);
    m_readTimer = 0;
    if (m_writes.empty()) beginDrain();
    updateWatch();
}

void AsyncSocket::updateWatch() {
    if (m_fd < 0) return;
    unsigned want = 0;
    // After the peer's end the descriptor stays readable, so keeping the read interest would wake
    // the loop again and again for nothing. Without a queued read the bytes stay in the kernel,
    // which slows the sender down.
    if (m_draining || (!m_reads.empty() && !m_peerEnded)) want |= kFdRead;
    if (!m_writes.empty() && !m_draining) want |= kFdWrite;
    if (want == m_watchedEvents) return;
    auto& loop = MainLoop::main();
    if (m_watch) loop.unwatchFd(m_watch);
    m_watch = 0;
    m_watchedEvents = want;
    if (!want) return;
    std::weak_ptr<AsyncSocket> weak = weak_from_this();
    m_watch = loop.watchFd(m_fd, want, [weak](unsigned events) {
        if (auto self = weak.lock()) self->onEvents(events);
    });
}

void AsyncSocket::onEvents(unsigned events) {
    // A delegate callback may drop the last outside reference; this one keeps the object alive
    // until the pass is over.
    auto keep = shared_from_this();
    if (m_draining) {
        drain();
        return;
    }
    if (events & (kFdRead | kFdError)) receive();
    if (m_fd >= 0 && (events & (kFdWrite | kFdError))) flushWrites();
    updateWatch();
}

void AsyncSocket::receive() {
    if (m_fd < 0) return;
    size_t need = 0;
    if (!m_reads.empty()) need = m_reads.front().toData ? m_reads.front().maxLength : m_reads.front().length;
    size_t hold = std::max(kReceiveHold, need);
    size_t taken = 0;
    char buffer[16384];
    while (m_in.size() < hold && taken < kReceivePerPass) {
        size_t want = std::min(sizeof buffer, hold - m_in.size());
        ssize_t n = recv(m_fd, buffer, want, 0);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            m_received += static_cast<uint64_t>(n);
            if (!m_layer) {
                m_in.append(buffer, static_cast<size_t>(n));
                continue;
            }
            // The layer may have bytes of its own to send in answer to what came in. They are
            // queued like a write but not reported, since the delegate never asked for them.
            Write answer;
            answer.report = false;
            if (!m_layer->receive(std::string_view(buffer, static_cast<size_t>(n)), m_in, answer.data)) {
                closeNow(EPROTO);
                return;
            }
            if (!answer.data.empty()) queueWrite(std::move(answer));
            continue;
        }
        if (n == 0) {
            // The end of the peer's stream does not close the socket here: bytes already held may
            // still complete reads, and queued writes can still go out.
            m_peerEnded = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        closeNow(errno);
        return;
    }
    // Told before the reads are served, and also when the bytes complete no read, so the delegate
    // can see progress. With a layer this includes bytes that gave no output.
    if (taken > 0) {
        if (auto d = delegate()) d->socketDidReceiveBytes(*this);
    }
    processReads();
}

void AsyncSocket::processReads() {
    // A delegate callback that leads back here must not start a second loop over the same queue.
    // The loop already running picks up reads added meanwhile.
    if (m_fd < 0 || m_closing || m_inCallback) return;
    auto keep = shared_from_this();
    m_inCallback = true;
    while (!m_reads.empty() && m_fd >= 0 && !m_closing) {
        const Read& read = m_reads.front();
        size_t take = 0;
        if (read.toData) {
            std::string_view window(m_in);
            // The search sees at most maxLength bytes, terminator included: with a limit of 10 and
            // a 4-byte terminator, a match has to begin at offset 6 or earlier.
            window = window.substr(0, std::min(window.size(), read.maxLength));
            size_t at = window.find(read.terminator);
            if (at != std::string_view::npos) {
                take = at + read.terminator.size();
            } else if (m_in.size() >= read.maxLength) {
                if (read.atMax == AtMaxLength::Deliver) {
                    // The cut may fall inside a terminator, whose remaining bytes then begin the
                    // next read's data.
                    take = read.maxLength;
                } else {
                    m_inCallback = false;
                    closeNow(EMSGSIZE);
                    return;
                }
            } else {
                break;
            }
        } else if (m_in.size() >= read.length) {
            take = read.length;
        } else {
            break;
        }
        std::string data = m_in.substr(0, take);
        m_in.erase(0, take);
        // The tag is copied because pop_front ends the life of what `read` refers to. The queue
        // and timer are settled before the callback, which may queue reads or close the socket.
        long tag = read.tag;
        m_reads.pop_front();
        if (m_readTimer) MainLoop::main().invalidate(m_readTimer);
        m_readTimer = 0;
        startReadTimer();
        if (auto d = delegate()) d->socketDidReadData(*this, std::move(data), tag);
    }
    m_inCallback = false;
    // The peer has ended and what it sent cannot complete the read.
    if (m_fd >= 0 && !m_closing && m_peerEnded && !m_reads.empty()) {
        closeNow(0);
        return;
    }
    updateWatch();
}

void AsyncSocket::flushWrites() {
    size_t sent = 0;
    while (!m_writes.empty() && m_fd >= 0 && sent < kSendPerPass) {
        Write& write = m_writes.front();
        // A write the layer held back has no bytes: the send of length 0 returns 0, and the write
        // is finished and reported in its turn. MSG_NOSIGNAL turns a vanished peer into an EPIPE
        // error instead of a SIGPIPE that would end the program.
        ssize_t n = send(m_fd, write.data.data() + write.written, write.data.size() - write.written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            closeNow(errno);
            return;
        }
        write.written += static_cast<size_t>(n);
        sent += static_cast<size_t>(n);
        if (write.written < write.data.size()) continue;
        long tag = write.tag;
        bool report = write.report;
        m_writes.pop_front();
        if (m_writeTimer) MainLoop::main().invalidate(m_writeTimer);
        m_writeTimer = 0;
        startWriteTimer();
        if (!report) continue;
        if (auto d = delegate()) d->socketDidWriteData(*this, tag);
    }
    if (m_fd >= 0 && sent > 0) rearmStallTimer();
    // The write callback above may itself have closed the socket or begun the drain, hence the
    // checks.
    if (m_fd >= 0 && m_closing && m_writes.empty() && !m_draining) beginDrain();
}

void AsyncSocket::startReadTimer() {
    if (!m_reads.empty()) armTimeout(m_readTimer, m_reads.front().timeout);
}

void AsyncSocket::startWriteTimer() {
    if (!m_writes.empty()) armTimeout(m_writeTimer, m_writes.front().timeout);
}

// A read or write that is not done within its time-out ends the socket.
void AsyncSocket::armTimeout(TimerId& slot, double seconds) {
    // A slot in use is left alone, so callers clear it before arming anew. A negative time means
    // no time-out; 0 expires at once.
    if (slot || seconds < 0) return;
    std::weak_ptr<AsyncSocket> weak = weak_from_this();
    TimerId* where = &slot;
    slot = MainLoop::main().timer(Seconds(seconds), false, [weak, where](TimerId) {
        if (auto self = weak.lock()) {
            *where = 0;
            self->closeNow(ETIMEDOUT);
        }
    });
}

void AsyncSocket::beginDrain() {
    if (m_fd < 0 || m_draining) return;
    m_draining = true;
    m_reads.clear();
    m_in.clear();
    // Ending only the sending side lets the peer read to the end of the reply while its own bytes
    // are still taken in. If the peer has already ended there is nothing to read out, and the
    // socket closes at once.
    if (m_peerEnded || shutdown(m_fd, SHUT_WR) != 0) {
        closeNow(0);
        return;
    }
    std::weak_ptr<AsyncSocket> weak = weak_from_this();
    m_drainTimer = MainLoop::main().timer(Seconds(kDrainSeconds), false, [weak](TimerId) {
        if (auto self = weak.lock()) {
            self->m_drainTimer = 0;
            self->closeNow(0);
        }
    });
    updateWatch();
}

void AsyncSocket::drain() {
    char buffer[16384];
    // A pass reads at most what a receive pass takes, so that a fast peer
    // does not keep the loop here; the rest waits for the next pass.
    for (size_t taken = 0; taken < kReceivePerPass;) {
        ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        closeNow(0);  // the peer's end, or an error
        return;
    }
}

void AsyncSocket::closeNow(int error) {
    // The first close wins: later calls neither change the error nor report a second end.
    if (m_fd < 0) return;
    auto& loop = MainLoop::main();
    if (m_watch) loop.unwatchFd(m_watch);
    m_watch = 0;
    m_watchedEvents = 0;
    for (TimerId* id : {&m_readTimer, &m_writeTimer, &m_drainTimer, &m_stallTimer}) {
        if (*id) loop.invalidate(*id);
        *id = 0;
    }
    ::close(m_fd);
    m_fd = -1;
    m_reads.clear();
    m_writes.clear();
    m_in.clear();
    m_error = error;
    scheduleEndReport();
}

void AsyncSocket::scheduleEndReport() {
    // Posted so that the delegate is never called from inside its own call to the socket. If the
    // last reference goes before this runs, no end is reported. An error of 0 is an ordinary end
    // and skips the first of the two calls.
    std::weak_ptr<AsyncSocket> weak = weak_from_this();
    MainLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        auto d = self->delegate();
        if (!d) return;
        if (self->m_error) d->socketWillDisconnectWithError(*self, self->m_error);
        d->socketDidDisconnect(*self);
    });
}

}  // namespace plat::net
