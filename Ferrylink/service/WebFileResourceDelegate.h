// What the file routes ask of the screen that owns the files: the list
// offered to the browser, the path of a listed file, the current upload's
// record and progress, and the two changes a browser may ask for (store a
// finished upload, delete a file). The routes know nothing of folders or
// file kinds; the screen decides every one of these questions.
//
// The routes hand the screen plain names only (fs::isPlainName), and only
// names of the list for a download or a deletion. The server holds its
// delegate weakly. Everything is called on the main thread, within the
// handling of one request, and must answer at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "UploadFailure.h"

namespace ferrylink {

// One listed file of the target folder, as the browser is shown it.
class WebFileInfo {
public:
    const std::optional<std::string>& strFileName() const { return strFileName_; }
    void setStrFileName(std::optional<std::string> name) { strFileName_ = std::move(name); }
    const std::optional<std::string>& strFileSize() const { return strFileSize_; }
    void setStrFileSize(std::optional<std::string> size) { strFileSize_ = std::move(size); }
    const std::optional<std::string>& strModification() const { return strModification_; }
    void setStrModification(std::optional<std::string> text) { strModification_ = std::move(text); }

private:
    std::optional<std::string> strFileName_;
    std::optional<std::string> strFileSize_;
    std::optional<std::string> strModification_;
};

class WebFileResourceDelegate {
public:
    virtual ~WebFileResourceDelegate() = default;

    // The number of files offered; asked again before every entry of a list.
    virtual int64_t numberOfFiles() = 0;
    // The record of the file at `index` (from 0), or null.
    virtual std::shared_ptr<WebFileInfo> fileNameAtIndex(int64_t index) = 0;
    // The full path at which the file `fileName` lies in the target folder
    // (it need not exist), or nullopt when the screen refuses the name.
    virtual std::optional<std::string> filePathForFileName(const std::string& fileName) = 0;
    // The progress of the current upload, 0 to 1.
    virtual float getProgressFloat() = 0;
    // The record of the file being uploaded; null when there is none or the
    // screen does not take its kind.
    virtual std::shared_ptr<WebFileInfo> getCurUploadFileInfo() = 0;

    // Optional: a screen that does not store uploads or delete files keeps
    // the default, which refuses every upload and deletes nothing.
    //
    // A finished upload: `fileName` as the upload's part header gave it
    // (a plain name, not percent-decoded) and `tempPath`, the whole file the
    // receiver wrote; either is nullopt when the request carried none. The
    // screen must move the file into place before it returns: right after
    // the reply the connection removes whatever is still at `tempPath`.
    // Nothing when it stored the file; else why not, which the routes tell
    // the browser and post as kUploadingFailed.
    virtual std::optional<UploadRefusal> newFileDidUpload(const std::optional<std::string>& fileName,
                                                          const std::optional<std::string>& tempPath) {
        return UploadRefusal{UploadFailure::NotStored, {}};
    }
    // The browser asks to delete the listed file `fileName` (a plain name).
    virtual void fileShouldDelete(const std::string& fileName) {}
};

}  // namespace ferrylink
