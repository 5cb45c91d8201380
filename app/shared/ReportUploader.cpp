// The report log's uploads.
#include <cstdio>
#include <mutex>
#include <utility>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/AppSettings.h"
#include "shared/CatalogueDatabase.h"
#include "shared/PlatformServices.h"
#include "shared/ReportLog.h"
#include "shared/ServerApiClient.h"
#include "shared/ServerTransport.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

// The process's one upload and the lock that keeps appends and the move to
// the pending name apart (an entry is never written into a file being sent).
// The flag is cleared with the singletons (each test starts without an
// upload); a claim of an earlier generation then leaves it alone.
struct ReportUploadState {
    std::mutex fileMutex;
    std::mutex flagMutex;
    bool uploading = false;
    uint64_t generation = 0;
};

ReportUploadState& ReportState() {
    static auto* state = [] {
        auto* made = new ReportUploadState();
        plat::SingletonRegistry::add("ReportUploader", [made] {
            std::lock_guard<std::mutex> hold(made->flagMutex);
            made->uploading = false;
            ++made->generation;
        });
        return made;
    }();
    return *state;
}

// Holds the one upload while it lives; `held` is false when another upload
// had it.
class ReportUploadClaim {
public:
    ReportUploadClaim() {
        std::lock_guard<std::mutex> hold(ReportState().flagMutex);
        held = !std::exchange(ReportState().uploading, true);
        m_generation = ReportState().generation;
    }
    ~ReportUploadClaim() {
        if (!held) return;
        std::lock_guard<std::mutex> hold(ReportState().flagMutex);
        if (ReportState().generation == m_generation) ReportState().uploading = false;
    }
    ReportUploadClaim(const ReportUploadClaim&) = delete;
    ReportUploadClaim& operator=(const ReportUploadClaim&) = delete;
    bool held = false;

private:
    uint64_t m_generation = 0;
};

std::string ReportPendingPathFor(const std::string& logPath) {
    return plat::fs::join(plat::fs::parent(logPath), ReportUploader::PendingFileName);
}

// The file to send: a pending one left by an upload that was not accepted,
// else the log moved to the pending name; empty when there is nothing.
std::string ReportTakeFileToSend(FileService& files, const std::string& logPath) {
    std::lock_guard<std::mutex> hold(ReportState().fileMutex);
    std::string pending = ReportPendingPathFor(logPath);
    if (files.FileExists(pending) && files.FileSize(pending) > 0) return pending;
    if (!files.FileExists(logPath) || files.FileSize(logPath) < 1) return std::string();
    if (std::rename(logPath.c_str(), pending.c_str()) != 0) return std::string();
    return pending;
}

plat::Task<std::string> ReportUploadUrl(std::shared_ptr<CatalogueDatabase> store) {
    std::string address(ReportUploader::DefaultUploadAddress);
    auto get = store->GetSettingsAsync();
    std::optional<SettingsRow> row = co_await std::move(get);
    if (row) address = row->Text3.value_or(std::string());
    address = ServerApiClient::UsableAddress(address);
    if (address.empty()) co_return std::string();
    co_return ServerApiClient::FillFormat(ReportUploader::UploadUrlFormat, {address});
}

plat::Task<bool> ReportPostFile(std::string url, std::string path) {
    bool ok = false;
    for (int post = 0; post < ReportUploader::kMostPosts && !ok; ++post) {
        auto send = ServerTransport::PostFileAsync(url, path);
        ok = co_await std::move(send);
    }
    co_return ok;
}

plat::Task<bool> ReportUploadFile(std::shared_ptr<CatalogueDatabase> store, std::string path) {
    if (!AppSettings::ReportsAllowed()) co_return false;
    auto build = ReportUploadUrl(std::move(store));
    std::string url = co_await std::move(build);
    if (url.empty()) co_return false;
    auto post = ReportPostFile(std::move(url), std::move(path));
    co_return co_await std::move(post);
}

// One upload: the pending file, or the log moved aside, sent and deleted
// once accepted. Nothing while another upload runs; a failure leaves the
// file for the next time.
plat::Task<void> ReportSend(std::shared_ptr<CatalogueDatabase> store, std::shared_ptr<FileService> files,
                            std::string logPath) {
    if (!files || !AppSettings::ReportsAllowed()) co_return;
    ReportUploadClaim claim;
    if (!claim.held) co_return;
    try {
        // The address first: with no server the log stays where it is.
        auto build = ReportUploadUrl(std::move(store));
        std::string url = co_await std::move(build);
        if (url.empty()) co_return;
        std::string file = ReportTakeFileToSend(*files, logPath);
        if (file.empty()) co_return;
        auto post = ReportPostFile(std::move(url), file);
        bool ok = co_await std::move(post);
        if (ok) files->DeleteFile(file);
    } catch (const std::exception& error) {
        plat::Log(std::string("report log: the upload failed: ") + error.what());
    }
}

plat::Task<void> ReportUploadIfLarger(std::shared_ptr<CatalogueDatabase> store, std::shared_ptr<FileService> files,
                                      std::string path, double limit) {
    if (!files || !AppSettings::ReportsAllowed()) co_return;
    double megabytes = static_cast<double>(files->FileSize(path)) / 1024.0 / 1024.0;
    if (!(megabytes > limit)) co_return;
    auto send = ReportSend(std::move(store), std::move(files), std::move(path));
    co_await std::move(send);
}

}  // namespace

ReportUploader::ReportUploader()
    : m_store(CatalogueDatabase::Instance()),
      m_uploadService(plat::tk::ServiceLocator::get<ReportUploadService>()),
      m_files(plat::tk::ServiceLocator::get<FileService>()) {}

std::string ReportUploader::LogFilePath() {
    return plat::fs::join(plat::fs::join(plat::Sandbox::current().library(), LogFolder), LogFileName);
}

std::string ReportUploader::PendingFilePath() { return ReportPendingPathFor(LogFilePath()); }

void ReportUploader::RecordEntry(const ReportEntry& entry) {
    if (!AppSettings::ReportsAllowed()) return;
    const std::string path = LogFilePath();
    ReportLogWriter writer;
    {
        std::lock_guard<std::mutex> hold(ReportState().fileMutex);
        writer.EnsureLogFile(path);
    }
    plat::detach(UploadIfLargerAsync(path, kLimitBeforeAppend));
    {
        std::lock_guard<std::mutex> hold(ReportState().fileMutex);
        writer.EnsureLogFile(path);
        writer.AppendEntry(path, entry);
    }
    plat::detach(UploadIfLargerAsync(path, kLimitAfterAppend));
}

plat::Task<void> ReportUploader::UploadPendingAsync() { return ReportSend(m_store, m_files, LogFilePath()); }

plat::Task<void> ReportUploader::UploadIfLargerAsync(std::string path, double limit) {
    return ReportUploadIfLarger(m_store, m_files, std::move(path), limit);
}

plat::Task<bool> ReportUploader::UploadFileAsync(std::string path) { return ReportUploadFile(m_store, std::move(path)); }

plat::Task<std::string> ReportUploader::GetUploadUrlAsync() { return ReportUploadUrl(m_store); }

bool ReportUploader::Uploading() {
    std::lock_guard<std::mutex> hold(ReportState().flagMutex);
    return ReportState().uploading;
}

}  // namespace app
