// The loopback HTTP server of the client tests.
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "net/HttpMessage.h"

namespace testsupport {

namespace {

// Reads from a connection into `buffer` until it holds `needed` bytes or the
// peer stops; answers whether it got them.
bool LoopbackFill(int connection, std::string& buffer, size_t needed) {
    char chunk[8192];
    while (buffer.size() < needed) {
        ssize_t n = recv(connection, chunk, sizeof chunk, 0);
        // A closed peer, a socket error and the receive timeout set in serve() all end the read
        // here. Bytes that arrived before that stay in `buffer`, and so do bytes past `needed`,
        // which the next parse step uses.
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

// Reads one CRLF-ended line starting at `position`.
std::optional<std::string> LoopbackLine(int connection, std::string& buffer, size_t& position) {
    for (;;) {
        size_t end = buffer.find("\r\n", position);
        if (end != std::string::npos) {
            std::string line = buffer.substr(position, end - position);
            position = end + 2;
            return line;
        }
        // Asking for one byte more than is held makes the fill return after whatever arrives next,
        // and the search then runs again. The limit of 1 MiB counts everything received on this
        // connection, since the buffer is never trimmed.
        if (buffer.size() > (1u << 20) || !LoopbackFill(connection, buffer, buffer.size() + 1)) return std::nullopt;
    }
}

void LoopbackSendAll(int connection, const char* bytes, size_t count) {
    while (count > 0) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error return; a SIGPIPE would end the whole test program.
        ssize_t n = send(connection, bytes, count, MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

const char* LoopbackReason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

std::optional<std::string> Gunzip(std::string_view bytes) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so a bare zlib or
    // deflate stream is refused.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    std::string out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    // Each pass yields up to 16 KiB. A truncated stream ends the loop too: with no input left
    // inflate() cannot progress and returns something other than Z_OK.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    // Input left over after the end of the stream, such as a second gzip member, makes the result
    // none.
    bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    // Fields are kept in the order they arrived, so the first of several with one name wins.
    for (const auto& [key, value] : headers)
        if (plat::net::equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer() {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The socket listens before the constructor returns, so a client may connect at once and wait
    // in the backlog. getsockname() reads back the port the system chose for port 0.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    // Started last, because serve() uses the listener straight away.
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Releasing first keeps a held reply from delaying the join. The listener closes only after
    // the join, since serve() polls it until then.
    release();
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void LoopbackHttpServer::reply(ScriptedReply reply) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_replies.push_back(std::move(reply));
}

void LoopbackHttpServer::release() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // Never set back to false: after one release(), later replies with holdAfter go through
        // without waiting, as does one released before it began to hold.
        m_release = true;
    }
    m_released.notify_all();
}

bool LoopbackHttpServer::holding() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_holding;
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
}

size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests.size();
}

// Connections are served one at a time, so while a reply holds, further clients wait in the
// backlog.
void LoopbackHttpServer::serve() {
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 20 ms timeout is what lets the loop notice m_stop when no client comes.
        if (poll(&waiting, 1, 20) <= 0) continue;
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // A client that goes silent holds up a single recv() for 5 seconds at most, so the thread
        // can still be joined.
        timeval limit{5, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        answer(connection);
        close(connection);
    }
}

// `buffer` gathers all that the connection sends and `position` marks the first byte not yet
// parsed. A request that breaks off early is neither recorded nor answered, and uses up no
// scripted reply.
void LoopbackHttpServer::answer(int connection) {
    std::string buffer;
    size_t position = 0;
    RecordedRequest request;
    auto requestLine = LoopbackLine(connection, buffer, position);
    if (!requestLine) return;
    size_t space = requestLine->find(' ');
    // With no space in the line, space + 1 wraps to 0 and this search fails as well; the check
    // below covers both.
    size_t second = requestLine->find(' ', space + 1);
    if (space == std::string::npos || second == std::string::npos) return;
    request.method = requestLine->substr(0, space);
    request.target = requestLine->substr(space + 1, second - space - 1);
    for (;;) {
        auto line = LoopbackLine(connection, buffer, position);
        if (!line) return;
        if (line->empty()) break;
        size_t colon = line->find(':');
        if (colon == std::string::npos) continue;
        std::string value = line->substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        request.headers.emplace_back(line->substr(0, colon), value);
    }
    // Chunked coding is looked at first, so a Content-Length beside it is ignored. With neither
    // field the body stays empty.
    auto encoding = request.header("Transfer-Encoding");
    if (encoding && plat::net::equalsIgnoringCase(*encoding, "chunked")) {
        request.chunked = true;
        for (;;) {
            auto sizeLine = LoopbackLine(connection, buffer, position);
            if (!sizeLine) return;
            // strtoul stops at the first character that is not a hex digit, so "1a;x=1" gives 26
            // and the extension is dropped.
            size_t size = std::strtoul(sizeLine->c_str(), nullptr, 16);
            if (size == 0) {
                while (auto trailer = LoopbackLine(connection, buffer, position))
                    if (trailer->empty()) break;
                break;
            }
            // The 2 is the CRLF after the data: with position 40 and size 5, 47 bytes are needed
            // and the next size line starts at 47.
            if (!LoopbackFill(connection, buffer, position + size + 2)) return;
            request.body.append(buffer, position, size);
            position += size + 2;
        }
    } else if (auto length = request.header("Content-Length")) {
        size_t size = std::strtoul(length->c_str(), nullptr, 10);
        if (!LoopbackFill(connection, buffer, position + size)) return;
        request.body = buffer.substr(position, size);
    }

    ScriptedReply reply;
    reply.status = 404;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // Recorded before any byte of the answer goes out, so a client that has its answer finds
        // the request in requests().
        m_requests.push_back(request);
        if (m_nextReply < m_replies.size()) reply = m_replies[m_nextReply++];
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + LoopbackReason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.declareLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (reply.holdAfter) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_holding = true;  // before anything goes out, so a client never sees it otherwise
    }
    LoopbackSendAll(connection, head.data(), head.size());
    // With a body of 10 bytes, dropAfter 6 and holdAfter 4, 4 bytes go out, then 2 after the
    // release, while Content-Length still says 10.
    size_t sent = reply.dropAfter ? std::min(*reply.dropAfter, reply.body.size()) : reply.body.size();
    size_t first = reply.holdAfter ? std::min(*reply.holdAfter, sent) : sent;
    LoopbackSendAll(connection, reply.body.data(), first);
    if (reply.holdAfter) {
        std::unique_lock<std::mutex> hold(m_mutex);
        // The wait gives up the mutex, so release() and holding() can run meanwhile. After 20
        // seconds the rest is sent without a release.
        m_released.wait_for(hold, std::chrono::seconds(20), [this] { return m_release; });
        m_holding = false;
    }
    LoopbackSendAll(connection, reply.body.data() + first, sent - first);
    // Ends the sending side only, which marks the end of a body sent without a length, while
    // reading goes on below.
    shutdown(connection, SHUT_WR);
    // Lets the client read everything before the connection goes.
    char drain[256];
    // Ends when the client closes its side or stays silent for the receive timeout.
    while (recv(connection, drain, sizeof drain, 0) > 0) {
    }
}

}  // namespace testsupport
