// A connected, non-blocking TCP (or local stream) socket driven by the main
// loop: reads up to a terminator with a maximum length or of an exact
// length, tagged writes that go out in order, time-outs on the loop's clock,
// and a close that is reported to the delegate on a later pass of the loop.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/Runtime.h"

namespace plat::net {

class AsyncSocket;

// A layer between the peer's bytes and the socket's reads and writes (TLS
// is one): what arrives is turned into the bytes reads see, and each write
// into the bytes that go to the peer. A layer may also answer the peer on
// its own (a handshake). A false answer ends the socket.
class StreamLayer {
public:
    virtual ~StreamLayer();
    // The peer's bytes: appends what reads see to `plain` and what must go
    // back to the peer to `toPeer`.
    virtual bool receive(std::string_view bytes, std::string& plain, std::string& toPeer) = 0;
    // A write: appends its bytes for the peer to `toPeer` (nothing yet when
    // the layer holds it back until it is ready; the socket then reports
    // the write at once, and a close after writing does not wait for it).
    virtual bool send(std::string_view plain, std::string& toPeer) = 0;
};

// What a socket reports. The socket holds its delegate weakly and keeps it
// alive for the length of each call.
class AsyncSocketDelegate {
public:
    virtual ~AsyncSocketDelegate();
    // A read completed: its bytes (with the terminator for a terminator read).
    virtual void socketDidReadData(AsyncSocket& socket, std::string data, long tag);
    // A write went out whole.
    virtual void socketDidWriteData(AsyncSocket& socket, long tag);
    // Bytes arrived from the peer (whether or not a read completed with them).
    virtual void socketDidReceiveBytes(AsyncSocket& socket);
    // The socket is about to report its end because of `error` (an errno value:
    // ETIMEDOUT for a time-out, EMSGSIZE for a read past its maximum).
    virtual void socketWillDisconnectWithError(AsyncSocket& socket, int error);
    // The socket has closed; reported once, on a pass of the loop after it closed.
    virtual void socketDidDisconnect(AsyncSocket& socket);
};

class AsyncSocket : public std::enable_shared_from_this<AsyncSocket> {
public:
    // Takes a connected socket descriptor (made non-blocking here); the
    // socket owns and closes it.
    static std::shared_ptr<AsyncSocket> adopt(int fd);
    virtual ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate);
    void clearDelegate();

    // What a read up to a terminator does when `maxLength` bytes came
    // without it: end the socket (EMSGSIZE), or complete with those bytes,
    // which then do not end in the terminator, so that the reader can answer.
    enum class AtMaxLength { EndSocket, Deliver };
    // A negative time-out means none. Reads complete in the order issued.
    // The bytes up to and including `terminator`, at most `maxLength`.
    void readToData(std::string terminator, Seconds timeout, size_t maxLength, long tag,
                    AtMaxLength atMax = AtMaxLength::EndSocket);
    // Exactly `length` bytes (a length of 0 completes at once, on the next pass).
    void readToLength(size_t length, Seconds timeout, long tag);
    // Queues `data`; writes go out in the order queued and each whole write
    // is reported with its tag. An empty write is ignored and reports nothing.
    virtual void writeData(std::string data, Seconds timeout, long tag);

    // While writes wait, a stretch of `timeout` in which not one byte goes
    // out ends the socket (ETIMEDOUT): a peer that stops reading. Negative
    // (the default) means none; a slow peer that keeps reading is never cut.
    void setStallTimeout(Seconds timeout);

    // Puts `layer` between the peer and this socket's reads and writes, for
    // every byte from now on; set before the first read or write.
    void setStreamLayer(std::unique_ptr<StreamLayer> layer);
    bool hasStreamLayer() const { return m_layer != nullptr; }

    // Closes at once; queued reads and writes are dropped.
    void disconnect();
    // Sends every write queued so far, then closes; reads are dropped and
    // later writes ignored. The peer's bytes are read out and dropped until
    // it ends, for a few seconds at most, before the close, so that it sees
    // the last reply rather than a reset.
    void disconnectAfterWriting();

    bool isConnected() const { return m_fd >= 0 && !m_closing; }
    bool isClosed() const { return m_fd < 0; }
    // Bytes queued for writing and not yet sent.
    size_t pendingWriteBytes() const;
    // Every byte received from the peer so far, read or not.
    uint64_t receivedBytes() const { return m_received; }
    // The numeric address and port of this end and of the peer (empty / 0
    // for a socket that is not an IP socket).
    std::string localHost() const;
    uint16_t localPort() const;
    std::string peerHost() const;

protected:
    explicit AsyncSocket(int fd);

private:
    struct Read {
        bool toData = false;
        std::string terminator;
        size_t maxLength = 0;
        AtMaxLength atMax = AtMaxLength::EndSocket;
        size_t length = 0;
        double timeout = -1;
        long tag = 0;
    };
    struct Write {
        std::string data;
        size_t written = 0;
        double timeout = -1;
        long tag = 0;
        bool report = true;  // false for a layer's own bytes
    };

    void queueWrite(Write write);
    void updateWatch();
    void onEvents(unsigned events);
    void receive();
    void processReads();
    void flushWrites();
    void startReadTimer();
    void startWriteTimer();
    void armTimeout(TimerId& slot, double seconds);
    void rearmStallTimer();
    void beginDrain();
    void drain();
    void closeNow(int error);
    void scheduleEndReport();
    std::shared_ptr<AsyncSocketDelegate> delegate() const;

    int m_fd = -1;
    uint64_t m_received = 0;
    WatchId m_watch = 0;
    unsigned m_watchedEvents = 0;
    std::weak_ptr<AsyncSocketDelegate> m_delegate;
    std::unique_ptr<StreamLayer> m_layer;
    std::string m_in;
    std::deque<Read> m_reads;
    std::deque<Write> m_writes;
    TimerId m_readTimer = 0;
    TimerId m_writeTimer = 0;
    TimerId m_drainTimer = 0;
    TimerId m_stallTimer = 0;
    double m_stallTimeout = -1;
    bool m_closing = false;    // disconnect after writing asked
    bool m_draining = false;   // our side shut down; reading the peer out
    bool m_peerEnded = false;  // end of stream seen
    bool m_inCallback = false;
    int m_error = 0;
};

}  // namespace plat::net
