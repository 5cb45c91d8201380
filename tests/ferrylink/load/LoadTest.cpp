// The transfer service under load: 64 libcurl clients on loopback, each
// downloading a fixed count of whole files and byte ranges, every byte
// checked by SHA-256 against the file; prints MB/s and requests/s. The
// clients run on a thread of their own while the main loop serves them,
// within a real-time guard.
#include <curl/curl.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "FerrylinkClient.h"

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
        CURLM* multi = curl_multi_init();
        std::vector<Download> downloads(kClients);
        for (int i = 0; i < kClients; ++i) {
            downloads[i].client = i;
            prepare(downloads[i]);
            curl_multi_add_handle(multi, downloads[i].easy);
        }
        int running = kClients;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRealTimeGuard);
        while (running > 0 && std::chrono::steady_clock::now() < deadline) {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Download* d = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &d);
                CURLcode result = message->data.result;
                curl_multi_remove_handle(multi, d->easy);
                check(*d, result);
                if (++d->index < kRequestsPerClient) {
                    prepare(*d);
                    curl_multi_add_handle(multi, d->easy);
                    ++running;
                }
            }
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        if (running > 0) failures.push_back(std::to_string(running) + " downloads unfinished at the guard");
        for (Download& d : downloads) {
            curl_multi_remove_handle(multi, d.easy);
            curl_easy_cleanup(d.easy);
            EVP_MD_CTX_free(d.digest);
        }
        curl_multi_cleanup(multi);
        done = true;
    }
};

TEST(FerrylinkLoad, SixtyFourClientsDownloadWholeFilesAndRanges) {
    ServerFixture f;
    f.authorize();
    const std::string file = PatternBytes(0, kFileSize);
    f.plant("load.bin", file);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoadRun run;
    run.url = "http://" + f.host() + "/load.bin";
    run.cookie = f.cookie;
    run.file = &file;
    auto start = std::chrono::steady_clock::now();
    std::thread clients([&run] { run.run(); });
    bool finished = f.h.runUntil([&] { return run.done.load(); }, plat::Seconds(kRealTimeGuard + 10));
    clients.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    curl_global_cleanup();
    ASSERT_TRUE(finished);
    for (const auto& failure : run.failures) ADD_FAILURE() << failure;
    EXPECT_EQ(run.requests, kClients * kRequestsPerClient);
    std::printf("ferrylink load: %d requests, %.1f MB in %.2f s: %.1f MB/s, %.1f requests/s\n", run.requests,
                static_cast<double>(run.bytes) / 1e6, seconds, static_cast<double>(run.bytes) / 1e6 / seconds,
                run.requests / seconds);
}

}  // namespace
}  // namespace ferrylink::test
