// The web page's transfers: a download from a web address into the
// application's storage, with progress, and a text posted to an address.
//
// A download stores its file under the name the server declares
// (Content-Disposition, else the address's last path segment), or under the
// caller's name with the server's extension, in the folder its kind selects
// (AppFolders). It never leaves half a file: the body goes to an exclusive
// 0600 file in the sandbox's tmp/, which is synced, closed and renamed into
// place (never over an existing file) before the last report. A name that is
// not a plain name, a file of that name already there, an address that is
// not http or https, a body past the size limit, a stop request or a
// transport failure fail the task with nothing left behind. A status other
// than 2xx first sends the page the error call (command "download" and the
// caller's name), then fails with HttpStatusError.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "shared/TransferProgress.h"

namespace app {

class HttpTransfer {
public:
    // The size of the pieces the body is copied in.
    static constexpr int32_t BufferSize = 4096;
    // The largest download stored.
    static constexpr uint64_t kMaxDownloadBytes = 4ull << 30;
    // The address of the default download; none is configured.
    static constexpr std::string_view TransferText3 = "";
    static constexpr std::string_view TransferFailureFormat = "the transfer failed with HTTP status {0}";

    // Gets each report on main, in order: one per piece written, then the
    // `Finished` one once the file is whole in its place.
    using ProgressReceiver = std::function<void(const TransferProgress&)>;

    // Completes with the stored file's full path.
    static plat::Task<std::string> DownloadToFile(std::string address, ProgressReceiver progress, std::stop_token token,
                                                  std::string name);
    // The same with another size limit.
    static plat::Task<std::string> DownloadToFile(std::string address, ProgressReceiver progress, std::stop_token token,
                                                  std::string name, uint64_t maxBytes);
    // Posts `body` as text and completes with the answer's text.
    static plat::Task<std::string> PostText(std::string address, std::string body);
};

}  // namespace app
