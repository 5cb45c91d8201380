// Test helpers of the transfer service.
#include "FerrylinkClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "core/Env.h"
#include "net/HttpMessage.h"

// Lets a test act as client and server in one thread: the client's sockets and the child's pipe
// are non-blocking, and waiting means turning the main loop so the server can work in between.
// ServerFixture starts the server, authorize() trades the access code for a cookie, and
// requestText() adds that cookie to later requests. RawClient gathers bytes in m_in, from which
// readReply() cuts one parsed reply at a time. ConnectPair() bypasses the listening port, and
// RunProgram() watches a child process under the same loop.
extern char** environ;

namespace ferrylink::test {

namespace {

// Seconds on the steady clock, so the deadline in send() does not depend on the clock that tests
// advance by hand.
double RealNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The casts matter: tolower is undefined for a negative char other than EOF.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// With duplicate fields the first one received wins.
std::optional<std::string> Reply::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameNameIgnoringCase(key, name)) return value;
    return std::nullopt;
}

// Keeps arrival order, letter case and duplicates, so a test comparing this list also notices a
// moved or extra field.
std::vector<std::string> Reply::headerNames() const {
    std::vector<std::string> names;
    for (const auto& field : headers) names.push_back(field.first);
    return names;
}

std::optional<Reply> ParseReply(std::string_view bytes, bool headOnly, size_t* used) {
    size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    Reply reply;
    // Keeps the CRLF of the last field, so every line in `head` ends the same way and the loop
    // stops on empty. For "HTTP/1.1 200 OK\r\nA: b\r\n\r\n", end is 21 and head has 23 bytes; the
    // status line takes 17, the field takes 6, and the body starts at 25.
    std::string_view head = bytes.substr(0, end + 2);
    size_t lineEnd = head.find("\r\n");
    reply.statusLine = std::string(head.substr(0, lineEnd));
    size_t space = reply.statusLine.find(' ');
    if (space != std::string::npos) reply.status = std::atoi(reply.statusLine.c_str() + space + 1);
    head.remove_prefix(lineEnd + 2);
    while (!head.empty()) {
        size_t e = head.find("\r\n");
        std::string_view line = head.substr(0, e);
        head.remove_prefix(e + 2);
        size_t colon = line.find(':');
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        reply.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    size_t bodyStart = end + 4;
    size_t length = 0;
    // A HEAD reply may announce a length without sending a body, so waiting for those bytes would
    // never end. Without Content-Length the body is empty and later bytes stay unused.
    if (!headOnly) {
        if (auto text = reply.header("Content-Length")) length = std::stoull(*text);
    }
    // `used` is left untouched here; the caller parses again from the start once more bytes are
    // in.
    if (bytes.size() < bodyStart + length) return std::nullopt;
    reply.body = std::string(bytes.substr(bodyStart, length));
    if (used) *used = bodyStart + length;
    return reply;
}

RawClient::RawClient(const std::string& address, uint16_t port) {
    // Close-on-exec keeps programs started by RunProgram() from inheriting the socket and holding
    // the connection open.
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    // Loopback connects complete from the backlog, before the server accepts.
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // Set only after the blocking connect; from here on pump() and send() must return to the loop
    // instead of waiting in the kernel.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);
}

// Takes ownership of `fd`, which the destructor closes.
RawClient::RawClient(int fd) : m_fd(fd) { fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK); }

RawClient::~RawClient() { close(); }

void RecordingSocket::writeData(std::string data, plat::Seconds timeout, long tag) {
    // An empty write is passed on but not recorded. The hook runs before the bytes are handed on,
    // so it sees the queue as earlier writes left it.
    if (!data.empty()) {
        writes.emplace_back(data.size(), tag);
        if (onWrite) onWrite(data.size(), tag);
    }
    AsyncSocket::writeData(std::move(data), timeout, tag);
}

std::shared_ptr<RecordingSocket> ConnectPair(HTTPServer& server, std::unique_ptr<RawClient>& client) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
    auto socket = std::make_shared<RecordingSocket>(fds[0]);
    client = std::make_unique<RawClient>(fds[1]);
    // Hands the socket over as if it had just been accepted; tests look up the new connection
    // right after this returns.
    server.onSocketDidAcceptNewSocket(socket);
    return socket;
}

void RawClient::close() {
    if (m_fd >= 0) ::close(m_fd);
    // m_eof stays as it was, so closedByServer() does not report a close made on this side.
    m_fd = -1;
}

void RawClient::pump() {
    char buffer[65536];
    while (m_fd >= 0 && !m_eof) {
        ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            m_in.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // Zero is an orderly close; errors other than "try again" count as closed too. Bytes read
        // earlier remain in m_in.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) m_eof = true;
        break;
    }
}

bool RawClient::send(std::string_view bytes) {
    double deadline = RealNow() + 30;
    while (!bytes.empty() && m_fd >= 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test program.
        ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        if (RealNow() > deadline) return false;
        // The server reads only while the loop runs, so this is what makes room in a full socket.
        plat::MainLoop::main().runOnce(plat::Seconds(0.005));
    }
    return bytes.empty();
}

std::optional<Reply> RawClient::readReply(bool headOnly, double limit) {
    std::optional<Reply> reply;
    plat::MainLoop::main().runUntil(
        [&] {
            pump();
            size_t used = 0;
            // Parsed before m_eof is looked at, so a reply followed at once by a close is still
            // returned. Bytes of a following reply stay in m_in for the next call.
            reply = ParseReply(m_in, headOnly, &used);
            if (reply) m_in.erase(0, used);
            return reply.has_value() || m_eof;
        },
        plat::Seconds(limit));
    return reply;
}

bool RawClient::waitClosed(double limit) {
    return plat::MainLoop::main().runUntil(
        [&] {
            pump();
            return m_eof;
        },
        plat::Seconds(limit));
}

bool RawClient::receivedWithin(double seconds) {
    // Only growth counts, so bytes already pending do not make the answer true.
    size_t before = m_in.size();
    plat::MainLoop::main().runUntil(
        [&] {
            pump();
            return m_in.size() > before || m_eof;
        },
        plat::Seconds(seconds));
    return m_in.size() > before;
}

ServerFixture::ServerFixture() {
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    folder = std::make_unique<plat::fs::TempFolder>("ferrylink-test");
    root = plat::fs::join(folder->path(), "root");
    plat::fs::createDirectories(plat::fs::join(root, "sub"), 0700);
    plant("index.html", "<p>home</p>");
    plant("sub/index.html", "<p>sub</p>");
    plat::fs::writeAtomic(plat::fs::join(folder->path(), "outside.txt"), "not to be served");
    server = HTTPServer::init();
    server->setBindAddress("127.0.0.1");
    // Port 0 lets the system choose a free port, so host() and client() ask the server for the
    // real one after start().
    server->setPort(0);
    server->setDocumentRoot(root);
    server->setServerfile("index.html");
    code = HTTPServer::makeAccessCode();
    server->setAccessCode(code);
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(server->start(&error)) << error;
}

ServerFixture::~ServerFixture() {
    if (server) server->teardown();
    server.reset();
    // Runs what the teardown left in the loop now, instead of during the next test.
    plat::MainLoop::main().runPending();
}

std::string ServerFixture::host() const { return "127.0.0.1:" + std::to_string(server->port()); }

void ServerFixture::plant(std::string_view name, std::string_view bytes) const {
    std::string path = plat::fs::join(root, name);
    plat::fs::createDirectories(plat::fs::parent(path), 0700);
    EXPECT_TRUE(plat::fs::writeAtomic(path, bytes)) << path;
}

std::unique_ptr<RawClient> ServerFixture::client() const {
    return std::make_unique<RawClient>("127.0.0.1", server->port());
}

std::string ServerFixture::authorize() {
    auto c = client();
    c->send("GET /?code=" + code + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    auto reply = c->readReply();
    EXPECT_TRUE(reply && reply->status == 302) << (reply ? reply->statusLine : "no reply");
    if (!reply) return {};
    auto set = reply->header("Set-Cookie").value_or("");
    // Keeps only the name=value pair: "k=v; Path=/" becomes "k=v". With no field the cookie is
    // empty and requestText() leaves its line out.
    cookie = set.substr(0, set.find(';'));
    return cookie;
}

// `extra` must consist of whole header lines, each with its own CRLF, since only the blank line is
// added after it. An empty `version` gives a request line of method and target alone.
std::string ServerFixture::requestText(std::string_view method, std::string_view target, std::string_view extra,
                                       std::string_view version) const {
    std::string text;
    text.append(method).append(" ").append(target);
    if (!version.empty()) text.append(" ").append(version);
    text.append("\r\nHost: ").append(host()).append("\r\n");
    if (!cookie.empty()) text.append("Cookie: ").append(cookie).append("\r\n");
    text.append(extra).append("\r\n");
    return text;
}

std::optional<Reply> ServerFixture::fetch(std::string_view method, std::string_view target, std::string_view extra) {
    auto c = client();
    c->send(requestText(method, target, extra));
    return c->readReply(method == "HEAD");
}

ProgramResult RunProgram(const std::vector<std::string>& argv, double limit) {
    ProgramResult result;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy at descriptor 1 is not close-on-exec, so the child keeps its stdout while both
    // original pipe ends close in it.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    bool exited = false;
    auto drain = [&] {
        char buffer[65536];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
    };
    plat::MainLoop::main().runUntil(
        [&] {
            // Emptied on every pass, since a child blocked on a full pipe would never exit.
            drain();
            exited = waitpid(pid, &status, WNOHANG) == pid;
            return exited;
        },
        plat::Seconds(limit));
    if (!exited) {
        kill(pid, SIGKILL);
        // Reaps the killed child so that no zombie remains.
        waitpid(pid, &status, 0);
    }
    // Fetches what the child wrote between the last pass and its exit.
    drain();
    ::close(pipeFds[0]);
    if (exited && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

size_t UploadFilesLeft() { return plat::fs::listDirectory(HTTPServer::uploadFolder()).size(); }

// The pattern repeats every 256 * 251 bytes: i * 7 wraps to the same byte
// after 256, and i / 251 grows by 256 over that span. One period is made
// once and the files are copied from it, since the load tests ask for
// hundreds of megabytes.
constexpr size_t kPatternPeriod = 256 * 251;

const std::string& PatternPeriod() {
    static const std::string period = [] {
        std::string bytes(kPatternPeriod, '\0');
        char* out = bytes.data();
        // Position 251 holds (1757 + 1) & 255 = 222.
        for (uint64_t at = 0; at < kPatternPeriod; ++at) out[at] = static_cast<char>((at * 7 + at / 251) & 255);
        return bytes;
    }();
    return period;
}

std::string PatternBytes(uint64_t offset, size_t count) {
    const std::string& period = PatternPeriod();
    std::string out;
    out.reserve(count);
    size_t phase = static_cast<size_t>(offset % kPatternPeriod);
    while (out.size() < count) {
        // Only the first piece can start inside the period: offset 64250 with count 20 takes 6
        // bytes up to 64256, then 14 from the start.
        const size_t take = std::min(count - out.size(), kPatternPeriod - phase);
        out.append(period, phase, take);
        phase = 0;
    }
    return out;
}

}  // namespace ferrylink::test
