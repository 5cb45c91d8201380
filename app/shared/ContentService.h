// Work for the web page that takes time: downloads into the application's
// storage with their progress shown on the page (ContentService), and a file
// the user picks through the platform's picker (CapturePicker). Both answer
// the page on the reply channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "shared/TransferProgress.h"

namespace plat::tk {
class FilePicker;
}

namespace app {

class LibraryService;

class ContentService : public std::enable_shared_from_this<ContentService> {
public:
    static std::shared_ptr<ContentService> Instance();
    ContentService();

    // The default download (HttpTransfer::TransferText3, which is empty:
    // none is configured, so it fails at once).
    plat::Task<std::string> DownloadDefault();
    // Downloads `address` under `name` (empty: the server's name) with its
    // reports going to OnTransferProgress on main; completes with the stored
    // file's full path.
    plat::Task<std::string> StartDownload(std::string address, std::string name);
    plat::Task<std::string> DownloadAsync(std::string address, std::string name);
    plat::Task<std::string> Download(std::string address);
    // The library page's download of the address the reader entered
    // (Download), which keeps only a book or a font: any other file is
    // removed. Every failure reaches the page as the download's error call
    // (command "download" and what went wrong) and the platform's log.
    // Completes with the stored file's path, or "" when it failed or the
    // file was not kept.
    plat::Task<std::string> DownloadForPage(std::string address);

    // A report of a download: for a book (of the application's own format,
    // or an EPUB, PDF or plain-text one) the page gets every report
    // (BuildCall6), and once the file is whole (the Finished report only)
    // the book is entered into the library (LibraryService::
    // EnterDownloadAsync: its row, location, state 2 and its document
    // information, in that order; a book of the application's format as a
    // book of the documents folder, the others as cached books) and the
    // page gets the library's list. When the library has another book of
    // that name, the file is removed and the page gets the download's error
    // call. A finished font gets its location. Other reports change
    // nothing.
    plat::Task<void> OnTransferProgress(TransferProgress progress);

private:
    std::shared_ptr<LibraryService> m_library;
};

class CapturePicker : public std::enable_shared_from_this<CapturePicker> {
public:
    static std::shared_ptr<CapturePicker> Instance();
    // Takes the platform's picker and initialises it.
    CapturePicker();

    // Starts CaptureAsync and returns at once.
    void Start();
    // Without a picker, the unavailable call for the capture command; a
    // cancelled pick or an empty path, nothing; otherwise BuildCall14 with
    // the page's value of the picked file, converted from a copy in the
    // caches (the file may lie outside the sandbox), which is deleted after.
    plat::Task<void> CaptureAsync();

    // Below the caches: where a picked file is copied while it is converted.
    static constexpr std::string_view PickedFolderName = "Picked";
    // The largest picked file that is copied.
    static constexpr uint64_t kLargestPickedFile = 64ull << 20;
    // Copies the regular file at `path` into the picked folder under a name
    // of its own; the copy's path, "" when it cannot be read or written.
    static std::string CopyPickedFile(const std::string& path);

private:
    std::shared_ptr<plat::tk::FilePicker> m_facility;
};

}  // namespace app
