// Download throughput of the transfer service on loopback, as a ratio to a
// plain server in the same run that answers every request with sendfile(2)
// from a thread of its own. One client downloads the same 64 MiB file from
// both over a kept-alive connection; the transfer service runs on the main
// loop of the benchmark's thread, as in the program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "HTTPServer.h"
#include "core/Env.h"
#include "core/Files.h"

namespace {

// Times one client fetching the same file in turn from two servers and reports both rates and
// their quotient. The plain server blocks in its own thread, while the service under test needs
// the caller's thread to run its loop, so client calls to it go through FerrylinkSide::serve,
// which moves them to a helper thread. Both connections are opened before timing and reused for
// each pass. This constant sizes the file and is also the length the plain server announces, so
// the two must agree.
constexpr size_t kBenchFileSize = 64u << 20;

// Answers a blocking socket that the caller must close, or -1 if nothing accepts the connection.
int ConnectLoopback(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // send may take only part of the text, so the loop continues from done. MSG_NOSIGNAL turns
        // a connection closed by the peer into an error return; without it SIGPIPE could end the
        // process.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads one reply head and its Content-Length bytes; answers the body's
// length, or 0 on failure. `rest` carries bytes read past the head.
uint64_t ReadReply(int fd, std::string& head) {
    head.clear();
    char buffer[1 << 16];
    size_t end;
    while ((end = head.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        head.append(buffer, static_cast<size_t>(n));
    }
    size_t at = head.find("Content-Length: ");
    if (at == std::string::npos) return 0;
    uint64_t length = std::stoull(head.substr(at + 16));
    // The last recv may have brought body bytes along with the head, and these count as received.
    // With 65536 bytes read and a head of 60 including the blank line, got starts at 65476. The
    // body itself is thrown away, and a reply with an empty body gives 0 just as a failure does.
    // Send the next request only after this returns, since recv does not stop at the end of a
    // reply.
    uint64_t got = head.size() - (end + 4);
    while (got < length) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        got += static_cast<uint64_t>(n);
    }
    return length;
}

// The plain server: one connection at a time, every request answered with
// the whole file by sendfile.
struct SendfileServer {
    int listener = -1;
    uint16_t port = 0;
    std::string path;
    std::thread thread;

    explicit SendfileServer(std::string file) : path(std::move(file)) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        // The port in address is still 0, so the system picks a free one, and getsockname below
        // reads it back.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 4);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        // Started last, when listener and port are set. The thread keeps this pointer, so the
        // object must stay where it is. Clients can connect before accept runs, since the socket
        // is already listening.
        thread = std::thread([this] { serve(); });
    }
    ~SendfileServer() {
        // Wakes the thread if it is blocked in accept, which then fails and ends serve. Clients
        // must have closed their connections by now, or the thread would still wait in recv and
        // join would not return.
        shutdown(listener, SHUT_RDWR);
        close(listener);
        thread.join();
    }
    void serve() {
        for (;;) {
            int client = accept(listener, nullptr, nullptr);
            if (client < 0) return;
            int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            std::string request;
            char buffer[4096];
            for (;;) {
                size_t end;
                while ((end = request.find("\r\n\r\n")) == std::string::npos) {
                    ssize_t n = recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    request.append(buffer, static_cast<size_t>(n));
                }
                // The break above leaves only the reading loop, so a missing blank line here means
                // that the client has gone.
                if (end == std::string::npos) break;
                // Drops just the request being answered; bytes of a following one stay for the
                // next turn.
                request.erase(0, end + 4);
                SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBenchFileSize) + "\r\n\r\n");
                off_t offset = 0;
                // sendfile may send less than asked and moves offset on by what it sent, so the
                // loop asks for the remainder.
                while (offset < static_cast<off_t>(kBenchFileSize))
                    if (sendfile(client, file, &offset, kBenchFileSize - static_cast<size_t>(offset)) <= 0) break;
            }
            close(file);
            close(client);
        }
    }
};

// The transfer service with one granted cookie, on the benchmark thread's loop.
struct FerrylinkSide {
    std::shared_ptr<ferrylink::HTTPServer> server;
    std::string cookie;

    explicit FerrylinkSide(const std::string& root) {
        server = ferrylink::HTTPServer::init();
        server->setBindAddress("127.0.0.1");
        server->setPort(0);
        server->setDocumentRoot(root);
        std::string code = ferrylink::HTTPServer::makeAccessCode();
        server->setAccessCode(code);
        server->start(nullptr);
        std::string reply;
        // Trades the access code for a cookie, which later requests carry. Only the reply's head
        // is needed, so the result of ReadReply is not used.
        serve([&] {
            int fd = ConnectLoopback(server->port());
            SendAll(fd, "GET /?code=" + code + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
            ReadReply(fd, reply);
            close(fd);
        });
        size_t at = reply.find("Set-Cookie: ");
        // Keeps the text between the header name, 12 characters with its space, and the first
        // semicolon: "Set-Cookie: a=b; Path=/" gives "a=b".
        cookie = reply.substr(at + 12, reply.find(';', at) - at - 12);
    }
    ~FerrylinkSide() { server->teardown(); }
    std::string host() const { return "127.0.0.1:" + std::to_string(server->port()); }
    // Runs `client` on a thread while the loop serves it.
    template <class Client>
    void serve(Client client) {
        // Set by the client thread as its last act and polled by the loop. The lambda holds
        // references to locals of this call, which is sound because join comes before the return.
        std::atomic<bool> done{false};
        std::thread thread([&] {
            client();
            done = true;
        });
        plat::MainLoop::main().runUntil([&] { return done.load(); }, plat::Seconds(600));
        thread.join();
    }
};

void BM_DownloadAgainstSendfile(benchmark::State& state) {
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    // Declared before both servers, so it is destroyed after them and the file exists for as long
    // as they run.
    plat::fs::TempFolder folder("ferrylink-bench");
    std::string root = plat::fs::join(folder.path(), "root");
    plat::fs::createDirectories(root, 0700);
    std::string path = plat::fs::join(root, "book.bin");
    std::string bytes(kBenchFileSize, '\0');
    // Multiples of 7 alone would repeat every 256 bytes; the i / 251 term shifts the pattern. Byte
    // 251 is (1757 + 1) % 256 = 222 instead of 221.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    plat::fs::writeAtomic(path, bytes);
    bytes.clear();

    SendfileServer plain(path);
    FerrylinkSide service(root);
    int plainFd = ConnectLoopback(plain.port);
    int serviceFd = -1;
    service.serve([&] { serviceFd = ConnectLoopback(service.server->port()); });
    std::string request = "GET /book.bin HTTP/1.1\r\nHost: " + service.host() + "\r\nCookie: " + service.cookie +
                          "\r\n\r\n";
    double plainSeconds = 0, serviceSeconds = 0;
    uint64_t plainBytes = 0, serviceBytes = 0;
    std::string head;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The service's time also covers starting and joining the helper thread, which the plain
        // download below does without.
        service.serve([&] {
            SendAll(serviceFd, request);
            serviceBytes += ReadReply(serviceFd, head);
        });
        auto t1 = std::chrono::steady_clock::now();
        SendAll(plainFd, request);
        plainBytes += ReadReply(plainFd, head);
        auto t2 = std::chrono::steady_clock::now();
        serviceSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Must happen before plain is destroyed: it ends the server's recv, so that its thread can go
    // back to accept and be stopped.
    close(plainFd);
    service.serve([&] { close(serviceFd); });
    if (serviceBytes == 0 || plainBytes == 0) {
        state.SkipWithError("a download failed");
        return;
    }
    // Rates come from the totals of all passes. A ratio of 1 means the service matches sendfile,
    // and 0.5 means it takes twice as long for the same bytes.
    double serviceRate = static_cast<double>(serviceBytes) / 1e6 / serviceSeconds;
    double plainRate = static_cast<double>(plainBytes) / 1e6 / plainSeconds;
    state.counters["ferrylink_MBps"] = serviceRate;
    state.counters["sendfile_MBps"] = plainRate;
    state.counters["ratio"] = serviceRate / plainRate;
}
// The fixed count makes each server deliver 20 files of 64 MiB, 1.25 GiB in all.
BENCHMARK(BM_DownloadAgainstSendfile)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
