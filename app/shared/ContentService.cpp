// Downloads with progress, and picking a file.
#include "shared/ContentService.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/FileKinds.h"
#include "shared/HttpTransfer.h"
#include "shared/LazyInstance.h"
#include "shared/LibraryService.h"
#include "shared/PlatformServices.h"
#include "shared/ScriptReplyChannel.h"
#include "tk/FilePicker.h"
#include "tk/Progress.h"
#include "tk/ServiceLocator.h"

namespace app {

// Runs downloads for the page and lets the user pick a picture, answering through the script reply
// channel. A download has two paths: its task gives the caller the stored path, while its progress
// reports come back to the service, which enters finished books in the library and records where
// other files landed. Picking copies the chosen file into the caches, converts the copy and raises
// the result. Both classes keep themselves alive across suspensions with shared_from_this, so they
// must be owned by a shared_ptr.
std::shared_ptr<ContentService> ContentService::Instance() {
    // The holder is allocated and never deleted, so no destructor takes the service away from
    // running tasks at exit.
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

// Holds a strong reference until the transfer ends, so the weak one in the progress receiver can
// still be locked meanwhile. The texts are taken by value because the coroutine may outlive the
// caller's arguments.
plat::Task<std::string> ContentService::DownloadAsync(std::string address, std::string name) {
    auto self = shared_from_this();
    auto start = StartDownload(std::move(address), std::move(name));
    co_return co_await std::move(start);
}

plat::Task<std::string> ContentService::Download(std::string address) {
    return DownloadAsync(std::move(address), std::string());
}

// Turns a thrown failure or an unsuitable file into a log line, a reply to the page and an empty
// path, so the awaiting caller sees no std::exception from the download itself.
plat::Task<std::string> ContentService::DownloadForPage(std::string address) {
    auto self = shared_from_this();
    std::string path;
    std::string failure;
    try {
        auto download = Download(std::move(address));
        path = co_await std::move(download);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const std::string name = plat::fs::fileName(path);
    // The kind is judged by the stored file's name, not by the address asked for. After a failed
    // download the path is empty, and the first test keeps the removal from running on it.
    if (failure.empty() && !FileKinds::IsKindGroupA(name) && !FileKinds::IsKind6to9(name)) {
        plat::fs::remove(path);
        failure = "\u201c" + name + "\u201d is not a book: it is not kept";
    }
    if (failure.empty()) co_return path;
    plat::Log("lectra: the download failed: " + failure);
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall22(bridge::kDownload, failure));
    co_return std::string();
}

// Handles one report. Group A files raise a progress call every time and go on to the library only
// once finished; kinds 6 to 9 raise none and act only on the finished report.
plat::Task<void> ContentService::OnTransferProgress(TransferProgress progress) {
    auto self = shared_from_this();
    if (FileKinds::IsKindGroupA(progress.TargetPath)) {
        ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall6(progress));
        if (!progress.Finished) co_return;
        // The application's own books go to the documents folder; the
        // others are kept in the caches (AppFolders), as cached books.
        const int32_t storageKind = progress.IsKind0File() ? kStorageDocuments : BookRecord::kCachedStorageKind;
        auto enter = m_library->EnterDownloadAsync(progress.Name, progress.TargetPath, storageKind);
        // A false answer means the library did not take the book, so the file just written is
        // deleted rather than left without a row.
        if (!co_await std::move(enter)) {
            plat::fs::remove(progress.TargetPath);
            ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall22(
                bridge::kDownload, "the library already has a book named \u201c" + progress.Name + "\u201d"));
            co_return;
        }
        // The full list is sent only after the new row is entered, so that it can include the
        // book.
        auto list = m_library->ReplyAllFiles();
        co_await std::move(list);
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

// Raises one reply when picking is unsupported or a file was chosen. A cancelled pick, seen as no
// path or an empty one, ends silently.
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
    // The file service reads only inside the sandbox, and the user may pick
    // a picture anywhere: it is converted from a copy in the caches, which
    // goes again once converted. A file that cannot be copied converts as
    // no file.
    const std::string copy = CopyPickedFile(*path);
    // An empty copy path is passed on as well, so the page still gets an answer when copying
    // failed.
    std::string value = files->ConvertForPage(copy);
    if (!copy.empty()) plat::fs::remove(copy);
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall14(value));
}

// Returns the path of the private copy, or an empty string when any step fails; the caller deletes
// the copy.
std::string CapturePicker::CopyPickedFile(const std::string& path) {
    // Only a regular file is read (never a pipe or a device), and no larger
    // than a picture the file service decodes.
    if (!plat::fs::isRegularFile(path)) return std::string();
    auto bytes = plat::fs::readFile(path, kLargestPickedFile);
    if (!bytes) return std::string();
    // Shared by all picks of this process, and atomic, so no two copies get the same number. The
    // process id in the name separates processes: the first pick of process 812 is stored as
    // "picked-812-1".
    static std::atomic<uint64_t> picks{0};
    const std::string folder = plat::fs::join(plat::Sandbox::current().caches(), PickedFolderName);
    // Mode 0700 lets only the owning user enter the folder.
    if (!plat::fs::isDirectory(folder) && !plat::fs::createDirectories(folder, 0700)) return std::string();
    // 24 characters hold any 64-bit number, which needs at most 20. to_chars writes no terminator,
    // so the strings below are bounded by the returned end pointers.
    char digits[2][24];
    auto pid = std::to_chars(digits[0], digits[0] + sizeof digits[0], static_cast<long long>(getpid()));
    auto count = std::to_chars(digits[1], digits[1] + sizeof digits[1], ++picks);
    const std::string copy = plat::fs::join(folder, "picked-" + std::string(digits[0], pid.ptr) + "-" +
                                                        std::string(digits[1], count.ptr));
    return plat::fs::writeAtomic(copy, *bytes) ? copy : std::string();
}

}  // namespace app
