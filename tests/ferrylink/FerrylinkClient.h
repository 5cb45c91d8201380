// Test helpers of the transfer service: a server started on 127.0.0.1 with
// port 0 over a folder of files the test makes, a raw-socket client whose
// reads run the main loop until a reply is in, replies parsed with their
// fields in order, and programs (curl, ss) run as children while the loop
// serves them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HTTPConnection.h"
#include "HTTPServer.h"
#include "core/Files.h"
#include "testkit/Harness.h"

namespace ferrylink::test {

struct Reply {
    std::string statusLine;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
    std::vector<std::string> headerNames() const;
};

// Parses one reply at the start of `bytes` (the body by its Content-Length,
// none when `headOnly`); the bytes it used go into `used`. nullopt while
// incomplete.
std::optional<Reply> ParseReply(std::string_view bytes, bool headOnly, size_t* used = nullptr);

class RawClient {
public:
    RawClient(const std::string& address, uint16_t port);
    // Takes a connected socket (one end of a socket pair).
    explicit RawClient(int fd);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    // Sends every byte, running the loop while the socket is full; false
    // when the server closed first.
    bool send(std::string_view bytes);
    // Runs the loop until one whole reply is in; nullopt when the server
    // closed or `limit` seconds of real time passed first.
    std::optional<Reply> readReply(bool headOnly = false, double limit = 10);
    // Runs the loop until the server has closed the connection.
    bool waitClosed(double limit = 10);
    // Runs the loop for a moment and answers whether any byte came.
    bool receivedWithin(double seconds);
    // Every byte received and not yet taken by readReply.
    const std::string& pending() const { return m_in; }
    bool closedByServer() const { return m_eof; }
    void close();

private:
    void pump();
    int m_fd = -1;
    std::string m_in;
    bool m_eof = false;
};

// The folder layout most tests serve: the document root with the default
// page "index.html", a sub-folder with its own, and a file beside the root
// that nothing may reach.
class ServerFixture {
public:
    ServerFixture();
    ~ServerFixture();

    std::string host() const;
    // Redeems the access code and keeps the granted cookie.
    std::string authorize();
    // A request with the right Host and the cookie (after authorize).
    std::string requestText(std::string_view method, std::string_view target,
                            std::string_view extra = {}, std::string_view version = "HTTP/1.1") const;
    // A new connection, one request, its reply.
    std::optional<Reply> fetch(std::string_view method, std::string_view target, std::string_view extra = {});
    std::unique_ptr<RawClient> client() const;
    std::string rootPath(std::string_view name) const { return plat::fs::join(root, name); }
    // Writes a file below the root.
    void plant(std::string_view name, std::string_view bytes) const;

    plat::test::Harness h;
    std::unique_ptr<plat::fs::TempFolder> folder;
    std::string root;
    std::shared_ptr<HTTPServer> server;
    std::string code;
    std::string cookie;
};

// A socket that records every write (its length and tag) before sending it,
// and lets a test act at a chosen write.
class RecordingSocket : public plat::net::AsyncSocket {
public:
    explicit RecordingSocket(int fd) : AsyncSocket(fd) {}
    void writeData(std::string data, plat::Seconds timeout, long tag) override;
    std::vector<std::pair<size_t, long>> writes;  // length, tag
    std::function<void(size_t length, long tag)> onWrite;
};

// A connection of `server` over a socket pair: the server's end records its
// writes, the client's end is returned.
std::shared_ptr<RecordingSocket> ConnectPair(HTTPServer& server, std::unique_ptr<RawClient>& client);

// Runs `argv` (no shell) with stdout into the result, serving the loop
// until it exits; status -1 when it could not be started or ran past `limit`.
struct ProgramResult {
    int status = -1;
    std::string out;
};
ProgramResult RunProgram(const std::vector<std::string>& argv, double limit = 30);

// The files left in the upload folder.
size_t UploadFilesLeft();

// Bytes of a test file: position i holds (i * 7 + i / 251) & 255.
std::string PatternBytes(uint64_t offset, size_t count);

}  // namespace ferrylink::test
