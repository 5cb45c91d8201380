// The library page's download.
#include "shell/BookDownloader.h"

#include <exception>
#include <utility>

#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/ContentService.h"
#include "shared/FileKinds.h"
#include "shared/ScriptReplyChannel.h"

namespace app::shell {

namespace {

void BookDownloadFailed(const std::string& why) {
    plat::Log("lectra: the download failed: " + why);
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall22(bridge::kDownload, why));
}

}  // namespace

void BookDownloader::Run(const std::string& address) { plat::detach(DownloadAsync(address)); }

plat::Task<std::string> BookDownloader::DownloadAsync(std::string address) {
    std::string path;
    std::string failure;
    try {
        auto download = ContentService::Instance()->Download(std::move(address));
        path = co_await std::move(download);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        BookDownloadFailed(failure);
        co_return std::string();
    }
    const std::string name = plat::fs::fileName(path);
    if (!FileKinds::IsKindGroupA(name) && !FileKinds::IsKind6to9(name)) {
        plat::fs::remove(path);
        BookDownloadFailed("\u201c" + name + "\u201d is not a book: it is not kept");
        co_return std::string();
    }
    co_return path;
}

}  // namespace app::shell
