// Downloads and text posts for the web page.
#include "shared/HttpTransfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/Files.h"
#include "net/HttpClient.h"
#include "net/HttpMessage.h"
#include "shared/AppFolders.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/HttpStatusError.h"
#include "shared/ScriptReplyChannel.h"

namespace app {

namespace net = plat::net;

namespace {

// The longest answer to a posted text that is read.
constexpr size_t kLongestPostReply = 16u << 20;

// A download's body on its way: an exclusive 0600 file in the sandbox's
// tmp/, removed unless it was moved into place.
class DownloadTempFile {
public:
    explicit DownloadTempFile(const std::string& folder) : m_path(plat::fs::join(folder, "download-XXXXXX")) {
        // mkostemp replaces the six X in place, so from here on m_path is the real name, which
        // place() and the destructor use. If it fails the constructor throws, and there is no file
        // to remove.
        m_fd = mkostemp(m_path.data(), O_CLOEXEC);
        if (m_fd < 0) throw std::runtime_error(std::string("no temporary file for the download: ") + std::strerror(errno));
    }
    // Runs on every way out of CopyDownloadBody, so a stop, a size refusal or a failed read leaves
    // nothing in tmp/.
    ~DownloadTempFile() {
        if (m_fd >= 0) close(m_fd);
        if (!m_placed) unlink(m_path.c_str());
    }
    DownloadTempFile(const DownloadTempFile&) = delete;
    DownloadTempFile& operator=(const DownloadTempFile&) = delete;

    void write(const char* bytes, size_t count) {
        // A write may take fewer bytes than asked: if it takes 1000 of 4096, the loop goes on with
        // the 3096 left. An interrupted call took none and is repeated unchanged.
        while (count > 0) {
            ssize_t n = ::write(m_fd, bytes, count);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error(std::string("the download could not be written: ") + std::strerror(errno));
            bytes += n;
            count -= static_cast<size_t>(n);
        }
    }

    // Syncs and closes the file and moves it to `target`, which must not
    // exist; then syncs the folder, so the name lasts too.
    void place(const std::string& target) {
        // The bytes must reach the disk before the name does, else a crash could leave the
        // target's name on an incomplete file.
        if (fsync(m_fd) != 0) throw std::runtime_error(std::string("the download could not be synced: ") + std::strerror(errno));
        // m_fd is cleared before the close is tried, so the destructor does not close the same
        // number again if it fails.
        int fd = std::exchange(m_fd, -1);
        if (close(fd) != 0) throw std::runtime_error(std::string("the download could not be closed: ") + std::strerror(errno));
        // A rename works only within one file system, so tmp/ and the target's folder must share
        // one; otherwise errno is EXDEV and the download fails.
        if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) throw PlaceFailure();
            // A file system without no-replace renames: a hard link fails
            // just the same when the name is taken.
            if (link(m_path.c_str(), target.c_str()) != 0) throw PlaceFailure();
            // The destructor leaves the temporary name alone once m_placed is set, so it has to go
            // here.
            unlink(m_path.c_str());
        }
        m_placed = true;
        int folder = open(plat::fs::parent(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }

private:
    // Reads errno, so it must be called straight after the failed call. Both the rename and the
    // link report a taken name as EEXIST.
    static std::runtime_error PlaceFailure() {
        return std::runtime_error(errno == EEXIST ? std::string("a file of the download's name is already there")
                                                  : std::string("the download could not be moved into place: ") +
                                                        std::strerror(errno));
    }

    std::string m_path;
    int m_fd = -1;
    bool m_placed = false;
};

// The last path segment of an address, percent-decoded ("" without a path).
std::string AddressLastSegment(std::string_view address) {
    size_t scheme = address.find("://");
    size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    size_t path = address.find('/', start);
    if (path == std::string_view::npos) return std::string();
    std::string_view rest = address.substr(path);
    // The query and fragment go first, since a slash within them would otherwise count as the
    // path's last one.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string_view segment = rest.substr(rest.rfind('/') + 1);
    // A segment that cannot be decoded is used as it stands. Decoding "%2F" brings in a slash, so
    // the name has to be checked after this step, as DownloadToFile does.
    return net::percentDecode(segment).value_or(std::string(segment));
}

// The file name the server gives: Content-Disposition, else the address's
// last segment, with three of the name-noise texts removed.
std::string DownloadServerName(const net::HttpResponse& response, std::string_view address) {
    std::string name = response.fileName().value_or(AddressLastSegment(address));
    for (int noise : {2, 3, 0}) FileKinds::RemoveAll(name, FileKinds::NameNoise[noise]);
    return name;
}

// Copies the body into a temporary file in pieces of BufferSize, posting a
// report to main after each, and moves the whole file to `target`. Runs on
// a worker; answers the bytes written.
int64_t CopyDownloadBody(net::HttpResponse& response, const std::string& tmpFolder, const std::string& target,
                         const std::string& name, int64_t total, uint64_t maxBytes,
                         const HttpTransfer::ProgressReceiver& progress, const std::stop_token& token) {
    DownloadTempFile file(tmpFolder);
    char buffer[HttpTransfer::BufferSize];
    int64_t received = 0;
    for (;;) {
        if (token.stop_requested()) throw net::HttpError(net::HttpError::Kind::Cancelled, "the download was stopped");
        size_t n = response.read(buffer, sizeof buffer);
        if (n == 0) break;
        // Checked before the write: with a limit of 10000, two pieces of 4096 pass and a third
        // full one would make 12288, so it throws with 8192 bytes written. A body of exactly the
        // limit passes.
        if (static_cast<uint64_t>(received) + n > maxBytes)
            throw net::HttpError(net::HttpError::Kind::TooLarge,
                                 "the download is larger than " + std::to_string(maxBytes) + " bytes");
        file.write(buffer, n);
        received += static_cast<int64_t>(n);
        if (progress) {
            TransferProgress report(name, received, total, target, false);
            // The receiver and the report are copied into the posted call, because it may run
            // after this function has returned or thrown.
            plat::MainLoop::main().post([progress, report] { progress(report); });
        }
    }
    file.place(target);
    return received;
}

}  // namespace

plat::Task<std::string> HttpTransfer::DownloadToFile(std::string address, ProgressReceiver progress,
                                                     std::stop_token token, std::string name) {
    return DownloadToFile(std::move(address), std::move(progress), std::move(token), std::move(name), kMaxDownloadBytes);
}

plat::Task<std::string> HttpTransfer::DownloadToFile(std::string address, ProgressReceiver progress,
                                                     std::stop_token token, std::string name, uint64_t maxBytes) {
    if (!net::HttpClient::isAllowedUrl(address))
        throw net::HttpError(net::HttpError::Kind::Refused, "only http and https addresses are downloaded");
    // The worker lambdas borrow parameters and locals, which live in the coroutine's frame; the
    // task must be awaited before they go.
    auto ask = plat::runOnWorker([&address, &token] {
        net::HttpClient client;
        net::HttpRequest request;
        request.url = address;
        return client.send(request, token);
    });
    std::unique_ptr<net::HttpResponse> response = co_await ask;
    if (!response->isSuccess()) {
        // At this point `name` is still the caller's, perhaps empty; the server's name can replace
        // it only further down.
        ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall22(bridge::kDownload, name));
        throw HttpStatusError(TransferFailureFormat, response->status());
    }

    std::string serverName = DownloadServerName(*response, address);
    size_t dot = serverName.rfind('.');
    std::string storedName;
    // With the server name "atlas.v2.epub", an empty `name` becomes "atlas.v2" and the file keeps
    // the whole server name, while "Mine" is stored as "Mine.epub". Without a dot, npos makes
    // substr keep everything and no extension is added.
    if (name.empty()) {
        name = serverName.substr(0, dot);
        storedName = serverName;
    } else {
        storedName = name + (dot == std::string::npos ? std::string() : serverName.substr(dot));
    }
    if (!plat::fs::isPlainName(storedName)) throw std::runtime_error("the download's file name is refused");
    std::string target = AppFolders::PathForFile(storedName);
    if (target.empty()) throw std::runtime_error("the download's file name is refused");
    // Spares a useless transfer; a file that appears after this check is still caught by place().
    if (plat::fs::exists(target)) throw std::runtime_error("a file of the download's name is already there");
    std::optional<uint64_t> declared = response->contentLength();
    // Refuses an oversized body before any of it is copied. CopyDownloadBody counts as well, since
    // the length may be absent, in which case `total` is -1.
    if (declared && *declared > maxBytes)
        throw net::HttpError(net::HttpError::Kind::TooLarge,
                             "the download is larger than " + std::to_string(maxBytes) + " bytes");
    int64_t total = declared ? static_cast<int64_t>(*declared) : -1;

    std::string tmpFolder = plat::Sandbox::current().tmp();
    auto copy = plat::runOnWorker([&] {
        return CopyDownloadBody(*response, tmpFolder, target, name, total, maxBytes, progress, token);
    });
    int64_t received = co_await copy;
    response.reset();
    // Reached only when the copy returned, so the file is already at `target`.
    if (progress) progress(TransferProgress(name, received, total, target, true));
    co_return target;
}

plat::Task<std::string> HttpTransfer::PostText(std::string address, std::string body) {
    auto post = plat::runOnWorker([&address, &body] {
        net::HttpClient client;
        net::HttpRequest request;
        request.method = "POST";
        request.url = address;
        request.content = std::make_shared<net::StringContent>(body);
        auto response = client.send(request);
        if (!response->isSuccess()) throw HttpStatusError(TransferFailureFormat, response->status());
        // The answer is read on the worker too, so the caller's thread does not wait for the
        // network.
        return response->readAll(kLongestPostReply);
    });
    co_return co_await post;
}

}  // namespace app
