// The library page's download: the page's "runServiceB" command (ServiceB),
// registered by AppDelegate::RegisterPlatformServices, hands it the web
// address the reader entered, and it downloads that address through the
// content service (ContentService::Download), which shows the progress on
// the page and enters a finished book into the library.
//
// The download's own checks hold: an http or https address only, a size
// bound, a plain file name that replaces no file, into the application's
// folders only (HttpTransfer). A file that is neither a book nor a font is
// not kept. Every failure reaches the page as the download's error call
// (command "download" and what went wrong) and the platform's log.
//
// Main thread only.
#pragma once

#include <string>

#include "core/Task.h"
#include "shared/PlatformServices.h"

namespace app::shell {

class BookDownloader : public ServiceB {
public:
    // Starts the download of `address` and returns at once.
    void Run(const std::string& address) override;

    // The download of `address`; completes with the stored file's path, or
    // with "" when it failed or the file was not kept (the page told).
    static plat::Task<std::string> DownloadAsync(std::string address);
};

}  // namespace app::shell
