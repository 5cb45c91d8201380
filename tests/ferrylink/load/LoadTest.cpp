// The transfer service under load: 64 libcurl clients on loopback, each
// downloading a fixed count of whole files and byte ranges, and 32 that
// upload files of 0 to 4 MiB through the file routes and download each
// back, every byte checked by SHA-256, once to a plain shelf and once to the
// books screen, which lists each upload between and keeps a stored row per
// upload; each prints MB/s and requests/s. Then sixteen uploads of one
// browser that send a byte a second while a seventeenth client lists,
// asks for the progress, loads the page and uploads, each of its requests
// answered within 2 s; it prints their latencies. The clients run on a
// thread of their own while the main loop serves them, within a real-time
// guard.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkClient.h"
#include "core/Env.h"
#include "WebFileResourceDelegate.h"

namespace ferrylink::test {
namespace {

constexpr int kClients = 64;
constexpr int kRequestsPerClient = 4;
constexpr size_t kFileSize = 2 * 1024 * 1024;
constexpr double kRealTimeGuard = 180;

std::string Sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), size);
}

struct Download {
    int client = 0;
    int index = 0;
    uint64_t from = 0, length = 0;
    bool ranged = false;
    EVP_MD_CTX* digest = nullptr;
    uint64_t received = 0;
    CURL* easy = nullptr;
};

size_t TakeBytes(char* data, size_t size, size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    EVP_DigestUpdate(download->digest, data, size * count);
    download->received += size * count;
    return size * count;
}

// Runs one transfer per item of `items` on a multi handle until each is
// done or the real-time guard passes: `prepare(item)` readies the item's
// easy handle (its CURLOPT_PRIVATE the item), `finished(item, result)`
// answers whether the item goes on with another transfer. Every handle is
// taken off the multi handle at the end; the count still running is
// returned.
template <class Item, class Prepare, class Finished>
int DriveTransfers(std::vector<Item>& items, Prepare prepare, Finished finished) {
    CURLM* multi = curl_multi_init();
    for (Item& item : items) {
        prepare(item);
        curl_multi_add_handle(multi, item.easy);
    }
    int running = static_cast<int>(items.size());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRealTimeGuard);
    while (running > 0 && std::chrono::steady_clock::now() < deadline) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Item* item = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &item);
            CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, item->easy);
            if (finished(*item, result)) {
                prepare(*item);
                curl_multi_add_handle(multi, item->easy);
                ++running;
            }
        }
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    for (Item& item : items) curl_multi_remove_handle(multi, item.easy);
    curl_multi_cleanup(multi);
    return running;
}

// The client side: runs every download and records what failed.
struct LoadRun {
    std::string url;
    std::string cookie;
    const std::string* file = nullptr;
    std::atomic<bool> done{false};
    std::vector<std::string> failures;
    uint64_t bytes = 0;
    int requests = 0;

    void prepare(Download& d) {
        // Alternate whole files and ranges of varied size and place.
        d.ranged = (d.client + d.index) % 2 == 1;
        if (d.ranged) {
            d.from = (static_cast<uint64_t>(d.client) * 7919 + static_cast<uint64_t>(d.index) * 104729) % kFileSize;
            d.length = std::min<uint64_t>(kFileSize - d.from, 1 + (static_cast<uint64_t>(d.client) * 65537) % 900000);
        } else {
            d.from = 0;
            d.length = kFileSize;
        }
        d.received = 0;
        if (!d.digest) d.digest = EVP_MD_CTX_new();
        EVP_DigestInit_ex(d.digest, EVP_sha256(), nullptr);
        if (!d.easy) d.easy = curl_easy_init();
        curl_easy_reset(d.easy);
        curl_easy_setopt(d.easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(d.easy, CURLOPT_COOKIE, cookie.c_str());
        curl_easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, TakeBytes);
        curl_easy_setopt(d.easy, CURLOPT_WRITEDATA, &d);
        curl_easy_setopt(d.easy, CURLOPT_PRIVATE, &d);
        curl_easy_setopt(d.easy, CURLOPT_NOSIGNAL, 1L);
        // The client's last request closes its connection, so that the
        // clients waiting behind the connection cap get their turn.
        curl_easy_setopt(d.easy, CURLOPT_FORBID_REUSE, d.index == kRequestsPerClient - 1 ? 1L : 0L);
        std::string range = std::to_string(d.from) + "-" + std::to_string(d.from + d.length - 1);
        if (d.ranged) curl_easy_setopt(d.easy, CURLOPT_RANGE, range.c_str());
    }

    void check(Download& d, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &status);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(d.digest, digest, &size);
        std::string got(reinterpret_cast<char*>(digest), size);
        std::string what = "client " + std::to_string(d.client) + " request " + std::to_string(d.index);
        if (result != CURLE_OK) failures.push_back(what + ": " + curl_easy_strerror(result));
        else if (status != (d.ranged ? 206 : 200)) failures.push_back(what + ": status " + std::to_string(status));
        else if (d.received != d.length || got != Sha256(std::string_view(*file).substr(d.from, d.length)))
            failures.push_back(what + ": wrong bytes");
        bytes += d.received;
        ++requests;
    }

    void run() {
        std::vector<Download> downloads(kClients);
        for (int i = 0; i < kClients; ++i) downloads[i].client = i;
        int running = DriveTransfers(downloads, [this](Download& d) { prepare(d); },
                                     [this](Download& d, CURLcode result) {
                                         check(d, result);
                                         return ++d.index < kRequestsPerClient;
                                     });
        if (running > 0) failures.push_back(std::to_string(running) + " downloads unfinished at the guard");
        for (Download& d : downloads) {
            curl_easy_cleanup(d.easy);
            EVP_MD_CTX_free(d.digest);
        }
        done = true;
    }
};

// Runs the clients of `run` on a thread of their own while the main loop
// serves them; the seconds it took, or a negative figure when the clients
// did not finish within the guard.
template <class Run>
double ServeClients(ServerFixture& f, Run& run) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto start = std::chrono::steady_clock::now();
    std::thread clients([&run] { run.run(); });
    bool finished = f.h.runUntil([&] { return run.done.load(); }, plat::Seconds(kRealTimeGuard + 10));
    clients.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    curl_global_cleanup();
    for (const auto& failure : run.failures) ADD_FAILURE() << failure;
    return finished ? seconds : -1;
}

TEST(FerrylinkLoad, SixtyFourClientsDownloadWholeFilesAndRanges) {
    ServerFixture f;
    f.authorize();
    const std::string file = PatternBytes(0, kFileSize);
    f.plant("load.bin", file);
    LoadRun run;
    run.url = "http://" + f.host() + "/load.bin";
    run.cookie = f.cookie;
    run.file = &file;
    double seconds = ServeClients(f, run);
    ASSERT_GT(seconds, 0);
    EXPECT_EQ(run.requests, kClients * kRequestsPerClient);
    std::printf("ferrylink load: %d requests, %.1f MB in %.2f s: %.1f MB/s, %.1f requests/s\n", run.requests,
                static_cast<double>(run.bytes) / 1e6, seconds, static_cast<double>(run.bytes) / 1e6 / seconds,
                run.requests / seconds);
}

constexpr int kUploadClients = 32;
constexpr int kUploadRounds = 2;
constexpr size_t kMaxUpload = 4 * 1024 * 1024;

// A screen that keeps every upload in one folder and offers it back.
class LoadShelf : public WebFileResourceDelegate {
public:
    explicit LoadShelf(std::string folder) : m_folder(std::move(folder)) {}
    int64_t numberOfFiles() override { return static_cast<int64_t>(m_names.size()); }
    std::shared_ptr<WebFileInfo> fileNameAtIndex(int64_t index) override {
        auto info = std::make_shared<WebFileInfo>();
        info->setStrFileName(m_names.at(static_cast<size_t>(index)));
        return info;
    }
    std::optional<std::string> filePathForFileName(const std::string& name) override {
        return plat::fs::join(m_folder, name);
    }
    float getProgressFloat() override { return 0; }
    std::shared_ptr<WebFileInfo> getCurUploadFileInfo() override { return nullptr; }
    std::optional<UploadRefusal> newFileDidUpload(const std::optional<std::string>& name,
                                                  const std::optional<std::string>& temp) override {
        if (!name || !temp || !plat::fs::isPlainName(*name)) return UploadRefusal{UploadFailure::Name, {}};
        if (!plat::fs::move(*temp, plat::fs::join(m_folder, *name), true)) return UploadRefusal{};
        m_names.push_back(*name);
        return std::nullopt;
    }

private:
    std::string m_folder;
    std::vector<std::string> m_names;
};

// One client's rounds: an upload, the list when asked for, then the
// download of what it sent.
struct RoundTrip {
    int client = 0;
    int round = 0;
    bool listing = false;
    bool downloading = false;
    std::string listText;
    std::string name;
    std::string data;
    EVP_MD_CTX* digest = nullptr;
    uint64_t received = 0;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
};

size_t TakeRoundTripBytes(char* data, size_t size, size_t count, void* user) {
    auto* trip = static_cast<RoundTrip*>(user);
    if (trip->downloading) EVP_DigestUpdate(trip->digest, data, size * count);
    if (trip->listing) trip->listText.append(data, size * count);
    trip->received += size * count;
    return size * count;
}

struct UploadRun {
    std::string base;
    std::string cookie;
    // Whether each upload is followed by a listing that must name it.
    bool listAfterUpload = false;
    std::atomic<bool> done{false};
    std::vector<std::string> failures;
    std::vector<std::pair<std::string, std::string>> stored;  // name, SHA-256
    uint64_t bytesUp = 0, bytesDown = 0;
    int requests = 0;
    // Uploads refused for the many the browser already sends at once (429),
    // sent again at once.
    int busy = 0;

    static size_t SizeOf(int client, int round) {
        // Spread over 0 to 4 MiB, with the two ends among them.
        if (client == 0 && round == 0) return 0;
        if (client == 1 && round == 0) return kMaxUpload;
        return (static_cast<size_t>(client) * 2654435761u + static_cast<size_t>(round) * 40503u) % (kMaxUpload + 1);
    }

    void prepare(RoundTrip& t) {
        if (!t.easy) t.easy = curl_easy_init();
        if (t.mime) curl_mime_free(t.mime);
        t.mime = nullptr;
        curl_easy_reset(t.easy);
        t.received = 0;
        curl_easy_setopt(t.easy, CURLOPT_COOKIE, cookie.c_str());
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, TakeRoundTripBytes);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t.easy, CURLOPT_FORBID_REUSE, 1L);
        if (t.listing) {
            t.listText.clear();
            curl_easy_setopt(t.easy, CURLOPT_URL, (base + "/files").c_str());
        } else if (!t.downloading) {
            t.name = "c" + std::to_string(t.client) + "-" + std::to_string(t.round) + ".epub";
            t.data = PatternBytes(static_cast<uint64_t>(t.client) * 1000 + static_cast<uint64_t>(t.round),
                                  SizeOf(t.client, t.round));
            t.mime = curl_mime_init(t.easy);
            curl_mimepart* part = curl_mime_addpart(t.mime);
            curl_mime_name(part, "newfile");
            curl_mime_filename(part, t.name.c_str());
            curl_mime_data(part, t.data.data(), t.data.size());
            curl_easy_setopt(t.easy, CURLOPT_MIMEPOST, t.mime);
            // A browser sends its body at once; curl would wait for a go-ahead.
            if (!t.headers) t.headers = curl_slist_append(nullptr, "Expect:");
            curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
            curl_easy_setopt(t.easy, CURLOPT_URL, (base + "/files").c_str());
        } else {
            if (!t.digest) t.digest = EVP_MD_CTX_new();
            EVP_DigestInit_ex(t.digest, EVP_sha256(), nullptr);
            curl_easy_setopt(t.easy, CURLOPT_URL, (base + "/files/" + t.name).c_str());
        }
    }

    // Whether the trip goes on.
    bool check(RoundTrip& t, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        std::string what = t.name + (t.downloading ? " download" : " upload");
        if (result == CURLE_OK && status == 429 && !t.listing && !t.downloading) {
            ++busy;
            return true;
        }
        ++requests;
        if (result != CURLE_OK) {
            failures.push_back(what + ": " + curl_easy_strerror(result));
            return false;
        }
        if (t.listing) {
            if (status != 200 || t.listText.find("\"name\":\"" + t.name + "\"") == std::string::npos)
                failures.push_back(t.name + " list: status " + std::to_string(status) + ", not listed");
            t.listing = false;
            t.downloading = true;
            return true;
        }
        if (!t.downloading) {
            bytesUp += t.data.size();
            if (status != 302) failures.push_back(what + ": status " + std::to_string(status));
            stored.emplace_back(t.name, Sha256(t.data));
            (listAfterUpload ? t.listing : t.downloading) = true;
            return true;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(t.digest, digest, &size);
        bytesDown += t.received;
        // An empty file is not found: there is nothing to send.
        long expected = t.data.empty() ? 404 : 200;
        if (status != expected) failures.push_back(what + ": status " + std::to_string(status));
        else if (!t.data.empty() && std::string(reinterpret_cast<char*>(digest), size) != Sha256(t.data))
            failures.push_back(what + ": wrong bytes");
        t.downloading = false;
        t.data.clear();
        return ++t.round < kUploadRounds;
    }

    void run() {
        std::vector<RoundTrip> trips(kUploadClients);
        for (int i = 0; i < kUploadClients; ++i) trips[i].client = i;
        int running = DriveTransfers(trips, [this](RoundTrip& t) { prepare(t); },
                                     [this](RoundTrip& t, CURLcode result) { return check(t, result); });
        if (running > 0) failures.push_back(std::to_string(running) + " transfers unfinished at the guard");
        for (RoundTrip& t : trips) {
            curl_easy_cleanup(t.easy);
            curl_mime_free(t.mime);
            curl_slist_free_all(t.headers);
            EVP_MD_CTX_free(t.digest);
        }
        done = true;
    }
};

TEST(FerrylinkLoad, ThirtyTwoClientsUploadFilesAndDownloadEachBack) {
    ServerFixture f;
    f.authorize();
    const std::string shelfFolder = plat::fs::join(f.folder->path(), "shelf");
    ASSERT_TRUE(plat::fs::createDirectories(shelfFolder, 0700));
    auto shelf = std::make_shared<LoadShelf>(shelfFolder);
    f.server->setFileResourceDelegate(shelf);
    UploadRun run;
    run.base = "http://" + f.host();
    run.cookie = f.cookie;
    double seconds = ServeClients(f, run);
    ASSERT_GT(seconds, 0);
    EXPECT_EQ(run.requests, kUploadClients * kUploadRounds * 2);
    // Every upload stored whole, and nothing left in the upload folder.
    ASSERT_EQ(run.stored.size(), static_cast<size_t>(kUploadClients * kUploadRounds));
    for (const auto& [name, digest] : run.stored) {
        auto bytes = plat::fs::readFile(plat::fs::join(shelfFolder, name));
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(Sha256(*bytes), digest) << name;
    }
    EXPECT_EQ(UploadFilesLeft(), 0u);
    // Uploads and downloads overlap, so each way is counted over the whole run.
    std::printf("ferrylink upload load: %d requests, %.1f MB up and %.1f MB down in %.2f s: %.1f MB/s up, "
                "%.1f MB/s down, %.1f requests/s; %d uploads sent again after 429\n",
                run.requests, static_cast<double>(run.bytesUp) / 1e6, static_cast<double>(run.bytesDown) / 1e6,
                seconds, static_cast<double>(run.bytesUp) / 1e6 / seconds,
                static_cast<double>(run.bytesDown) / 1e6 / seconds, run.requests / seconds, run.busy);
}

TEST(FerrylinkLoad, ThirtyTwoClientsUploadListAndDownloadThroughTheBooksScreen) {
    ServerFixture f;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    FerrylinkViewController::setServiceEndpoint("127.0.0.1", 0);
    auto bundle = plat::Bundle::named("FerrylinkResources");
    ASSERT_TRUE(bundle);
    auto screen = FerrylinkBooksViewController::initWithNibNameBundle("FerrylinkBooksViewController", *bundle);
    ASSERT_TRUE(screen->view() && screen->initSuccess());
    auto granted = screen->httpServer()->redeemAccessCode(screen->accessCode());
    ASSERT_TRUE(granted);
    UploadRun run;
    run.base = "http://127.0.0.1:" + std::to_string(screen->httpServer()->port());
    run.cookie = std::string(HTTPServer::kAccessCookieName) + "=" + *granted;
    run.listAfterUpload = true;
    double seconds = ServeClients(f, run);
    ASSERT_GT(seconds, 0);
    const int uploads = kUploadClients * kUploadRounds;
    EXPECT_EQ(run.requests, uploads * 3);
    ASSERT_EQ(run.stored.size(), static_cast<size_t>(uploads));
    for (const auto& [name, digest] : run.stored) {
        auto bytes = plat::fs::readFile(plat::fs::join(screen->strDocDir(), name));
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(Sha256(*bytes), digest) << name;
    }
    EXPECT_EQ(UploadFilesLeft(), 0u);
    // Right afterwards the screen has a row per upload, each marked stored,
    // and no upload under way.
    EXPECT_EQ(screen->rowNum(), uploads);
    const plat::Str stored = bundle->localizedStringForKeyValueTable("STRING_FERRYLINK_UPLOADED", u"", "");
    for (const plat::Str& status : screen->arrayForStrStatus()) EXPECT_EQ(status, stored);
    EXPECT_EQ(screen->numberOfFiles(), uploads);
    EXPECT_TRUE(screen->progressView()->isHidden());
    EXPECT_FALSE(screen->curUploadFilename());
    std::printf("ferrylink screen load: %d requests, %.1f MB up and %.1f MB down in %.2f s: %.1f MB/s up, "
                "%.1f MB/s down, %.1f requests/s; %d uploads sent again after 429\n",
                run.requests, static_cast<double>(run.bytesUp) / 1e6, static_cast<double>(run.bytesDown) / 1e6,
                seconds, static_cast<double>(run.bytesUp) / 1e6 / seconds,
                static_cast<double>(run.bytesDown) / 1e6 / seconds, run.requests / seconds, run.busy);
}

constexpr int kTrickles = 16;
// How long the seventeenth client may wait for any answer.
constexpr double kAnswerWithin = 2.0;

// One upload of the trickling browser: its socket, the bytes it has sent
// and the status it was answered with (0 while none came).
struct Trickle {
    int fd = -1;
    std::string in;
    int status = 0;
    bool closed = false;
};

// Sixteen uploads of one browser, each sending a byte a second, and a
// seventeenth client (a browser of its own) that lists, asks for the
// progress, loads the page and uploads, again and again, until every
// trickle has been answered. Every request of the seventeenth is timed.
struct TrickleRun {
    std::string base;      // http://127.0.0.1:PORT
    std::string hostPort;  // 127.0.0.1:PORT
    uint16_t port = 0;
    std::string trickleCookie, cookie;
    std::atomic<bool> done{false};
    std::vector<std::string> failures;
    std::vector<double> latencies;
    std::vector<int> trickleStatus;
    std::vector<double> trickleAnswered;  // real seconds from the start
    int uploads = 0;

    int Connect() const {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        return fd;
    }

    // One request of the seventeenth client; its status, or 0.
    long Timed(const std::string& path, curl_mime* form) {
        CURL* easy = curl_easy_init();
        std::string body;
        curl_easy_setopt(easy, CURLOPT_URL, (base + path).c_str());
        curl_easy_setopt(easy, CURLOPT_COOKIE, cookie.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION,
                         +[](char* data, size_t size, size_t count, void* out) {
                             static_cast<std::string*>(out)->append(data, size * count);
                             return size * count;
                         });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_slist* headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (form) curl_easy_setopt(easy, CURLOPT_MIMEPOST, form);
        const auto start = std::chrono::steady_clock::now();
        const CURLcode result = curl_easy_perform(easy);
        latencies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        long status = 0;
        if (result == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        else failures.push_back(path + ": " + curl_easy_strerror(result));
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        return status;
    }

    void run() {
        const auto start = std::chrono::steady_clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        std::vector<Trickle> trickles(kTrickles);
        const std::string head = "POST /files HTTP/1.1\r\nHost: " + hostPort + "\r\nCookie: " + trickleCookie +
                                 "\r\nContent-Type: multipart/form-data; boundary=t\r\nContent-Length: 100000\r\n\r\n";
        for (Trickle& t : trickles) {
            t.fd = Connect();
            if (t.fd < 0 || send(t.fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size()))
                failures.push_back("a trickle did not connect");
        }
        // The heads are in before the seventeenth client comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        double nextByte = seconds();
        int round = 0;
        while (seconds() < kRealTimeGuard) {
            // A byte a second on every trickle not answered, and what came back.
            const bool byteDue = seconds() >= nextByte;
            if (byteDue) nextByte += 1;
            bool open = false;
            for (size_t i = 0; i < trickles.size(); ++i) {
                Trickle& t = trickles[i];
                if (t.fd < 0 || t.closed) continue;
                char buffer[4096];
                ssize_t n;
                while ((n = recv(t.fd, buffer, sizeof buffer, 0)) > 0) t.in.append(buffer, static_cast<size_t>(n));
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) t.closed = true;
                if (!t.status && t.in.size() >= 12) {
                    t.status = std::atoi(t.in.substr(9, 3).c_str());
                    trickleAnswered.push_back(seconds());
                }
                if (!t.status && !t.closed && byteDue && send(t.fd, "-", 1, MSG_NOSIGNAL) != 1) t.closed = true;
                open = open || (!t.status && !t.closed);
            }
            if (!open && round > 0) break;
            // One round of the seventeenth client: the list, the progress,
            // the page and an upload.
            ++round;
            for (const char* path : {"/files", "/progress", "/"}) {
                const long status = Timed(path, nullptr);
                if (status != 200) failures.push_back(std::string(path) + ": status " + std::to_string(status));
            }
            CURL* easy = curl_easy_init();
            curl_mime* form = curl_mime_init(easy);
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, "newfile");
            const std::string name = "round-" + std::to_string(round) + ".epub";
            curl_mime_filename(part, name.c_str());
            const std::string data = PatternBytes(static_cast<uint64_t>(round), 50000);
            curl_mime_data(part, data.data(), data.size());
            const long status = Timed("/files", form);
            if (status == 302) ++uploads;
            else failures.push_back(name + ": status " + std::to_string(status));
            curl_mime_free(form);
            curl_easy_cleanup(easy);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        for (Trickle& t : trickles) {
            trickleStatus.push_back(t.status);
            if (t.fd >= 0) close(t.fd);
        }
        done = true;
    }
};

TEST(FerrylinkLoad, SixteenTricklingUploadsOfOneBrowserLeaveASeventeenthClientAnsweredWithinTwoSeconds) {
    ServerFixture f;
    const std::string shelfFolder = plat::fs::join(f.folder->path(), "shelf");
    ASSERT_TRUE(plat::fs::createDirectories(shelfFolder, 0700));
    auto shelf = std::make_shared<LoadShelf>(shelfFolder);
    f.server->setFileResourceDelegate(shelf);
    TrickleRun run;
    run.port = f.server->port();
    run.hostPort = f.host();
    run.base = "http://" + f.host();
    // The trickling browser and the seventeenth client each got in with a code.
    run.trickleCookie = f.authorize();
    f.code = HTTPServer::makeAccessCode();
    f.server->setAccessCode(f.code);
    run.cookie = f.authorize();
    ASSERT_NE(run.cookie, run.trickleCookie);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::thread clients([&run] { run.run(); });
    // The loop's clock follows the real one, a second at a time, so that the
    // trickles' byte a second is a byte a second to the service.
    const auto start = std::chrono::steady_clock::now();
    double advanced = 0;
    while (!run.done.load()) {
        f.h.runUntil([&] { return run.done.load(); }, plat::Seconds(0.05));
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (; advanced + 1 <= real; advanced += 1) f.h.advance(plat::Seconds(1));
    }
    clients.join();
    curl_global_cleanup();
    for (const auto& failure : run.failures) ADD_FAILURE() << failure;

    // One browser reads at most its share of uploads at once: the others
    // are refused at once, and those read are refused once below the
    // minimum rate after their grace.
    ASSERT_EQ(run.trickleStatus.size(), static_cast<size_t>(kTrickles));
    EXPECT_EQ(std::count(run.trickleStatus.begin(), run.trickleStatus.end(), 429),
              kTrickles - static_cast<long>(HTTPServer::kMaxUploadsPerClient));
    EXPECT_EQ(std::count(run.trickleStatus.begin(), run.trickleStatus.end(), 408),
              static_cast<long>(HTTPServer::kMaxUploadsPerClient));
    ASSERT_FALSE(run.latencies.empty());
    std::vector<double> sorted = run.latencies;
    std::sort(sorted.begin(), sorted.end());
    const double slowest = sorted.back();
    EXPECT_LT(slowest, kAnswerWithin);
    EXPECT_GT(run.uploads, 0);
    EXPECT_EQ(static_cast<size_t>(shelf->numberOfFiles()), static_cast<size_t>(run.uploads));
    const double last = run.trickleAnswered.empty() ? 0 : *std::max_element(run.trickleAnswered.begin(),
                                                                           run.trickleAnswered.end());
    std::printf("ferrylink trickle load: %d trickling uploads (%ld refused at once, %ld cut below %llu bytes/s after "
                "%.0f s, the last at %.1f s); the 17th client's %zu requests (%d uploads) answered in %.1f ms at "
                "the median, %.1f ms at the slowest\n",
                kTrickles, static_cast<long>(std::count(run.trickleStatus.begin(), run.trickleStatus.end(), 429)),
                static_cast<long>(std::count(run.trickleStatus.begin(), run.trickleStatus.end(), 408)),
                static_cast<unsigned long long>(HTTPConnection::kMinBodyRate), HTTPConnection::kBodyGrace, last,
                sorted.size(), run.uploads, 1000 * sorted[sorted.size() / 2], 1000 * slowest);
}

}  // namespace
}  // namespace ferrylink::test
