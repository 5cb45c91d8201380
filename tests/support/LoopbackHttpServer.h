// A small HTTP/1.1 server on 127.0.0.1 (a port the system picks) for the
// tests of HTTP clients: it answers each request with the next scripted
// reply (404 when none is left), closes the connection after each answer,
// and records what it received, chunked bodies decoded (a gzip body can be
// read inflated). A reply can leave
// out its length (the body then ends with the connection) or stop half way
// through its body while declaring all of it. It runs on a thread of its own
// until destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// `bytes` inflated from one whole gzip stream; none when they are not one
// (or have bytes after it).
std::optional<std::string> Gunzip(std::string_view bytes);

struct RecordedRequest {
    std::string method;
    std::string target;  // the request line's path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;    // decoded when it came chunked
    bool chunked = false;

    // The first field of that name (ASCII case ignored).
    std::optional<std::string> header(std::string_view name) const;
    // The body through Gunzip.
    std::optional<std::string> gunzippedBody() const { return Gunzip(body); }
};

struct ScriptedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Whether Content-Length is sent (the body's full length).
    bool declareLength = true;
    // Closes the connection after this many bytes of the body.
    std::optional<size_t> dropAfter;
    // Sends this many bytes of the body, then waits for release() before
    // the rest.
    std::optional<size_t> holdAfter;
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path) const;
    // Queues a reply; replies go out in the order queued.
    void reply(ScriptedReply reply);
    // Lets a reply that holds go on.
    void release();
    // Whether a reply is waiting for release() now.
    bool holding() const;
    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;

private:
    void serve();
    void answer(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    bool m_holding = false;
    std::vector<ScriptedReply> m_replies;
    size_t m_nextReply = 0;
    std::vector<RecordedRequest> m_requests;
    std::thread m_thread;
};

}  // namespace testsupport
