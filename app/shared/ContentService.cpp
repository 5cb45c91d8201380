// Downloads with progress, and picking a file.
#include "shared/ContentService.h"

#include <stdexcept>

#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/HttpTransfer.h"
#include "shared/LazyInstance.h"
#include "shared/LibraryService.h"
#include "shared/PlatformServices.h"
#include "shared/ScriptReplyChannel.h"
#include "tk/FilePicker.h"
#include "tk/Progress.h"
#include "tk/ServiceLocator.h"

namespace app {

std::shared_ptr<ContentService> ContentService::Instance() {
    static auto* lazy = new LazyInstance<ContentService>("ContentService");
    return lazy->get([] { return std::make_shared<ContentService>(); });
}

ContentService::ContentService() : m_library(LibraryService::Instance()) {}

plat::Task<std::string> ContentService::DownloadDefault() {
    return DownloadAsync(std::string(HttpTransfer::TransferText3), std::string());
}

plat::Task<std::string> ContentService::StartDownload(std::string address, std::string name) {
    // The receiver holds the service only weakly: a report arriving after
    // the service is gone is dropped.
    std::weak_ptr<ContentService> weak = weak_from_this();
    plat::tk::Progress<TransferProgress> receiver([weak](const TransferProgress& p) {
        if (auto self = weak.lock()) plat::detach(self->OnTransferProgress(p));
    });
    return HttpTransfer::DownloadToFile(
        std::move(address), [receiver](const TransferProgress& p) { receiver.report(p); }, {}, std::move(name));
}

plat::Task<std::string> ContentService::DownloadAsync(std::string address, std::string name) {
    auto self = shared_from_this();
    auto start = StartDownload(std::move(address), std::move(name));
    co_return co_await std::move(start);
}

plat::Task<std::string> ContentService::Download(std::string address) {
    return DownloadAsync(std::move(address), std::string());
}

plat::Task<void> ContentService::OnTransferProgress(TransferProgress progress) {
    auto self = shared_from_this();
    if (progress.IsKind0File()) {
        ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall6(progress));
        if (!progress.Finished) co_return;
        auto locate = m_library->SetFileLocationAsync(progress.Name, progress.TargetPath);
        co_await std::move(locate);
        auto present = m_library->SetStateAsync(progress.Name, kFilePresent);
        co_await std::move(present);
        auto read = m_library->ReadDocumentInfoAsync(progress.Name);
        co_await std::move(read);
    } else if (progress.Finished && progress.IsKind6to9File()) {
        auto locate = m_library->SetFileLocationAsync(progress.Name, progress.TargetPath);
        co_await std::move(locate);
    }
}

std::shared_ptr<CapturePicker> CapturePicker::Instance() {
    static auto* lazy = new LazyInstance<CapturePicker>("CapturePicker");
    return lazy->get([] { return std::make_shared<CapturePicker>(); });
}

CapturePicker::CapturePicker() : m_facility(plat::tk::FilePicker::current()) { m_facility->Initialize(); }

void CapturePicker::Start() { plat::detach(CaptureAsync()); }

plat::Task<void> CapturePicker::CaptureAsync() {
    auto self = shared_from_this();
    if (!m_facility->IsSupported()) {
        ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall11(std::string(bridge::kStartCapture)));
        co_return;
    }
    auto pick = m_facility->Pick();
    std::optional<std::string> path = co_await std::move(pick);
    if (!path || path->empty()) co_return;
    auto files = plat::tk::ServiceLocator::get<FileService>();
    if (!files) throw std::runtime_error("no file service is registered");
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall14(files->ConvertForPage(*path)));
}

}  // namespace app
