// The transfer screen's base: the screen the application presents so that a
// browser on the same network can copy files onto the device. A subclass
// (FerrylinkBooksViewController) chooses the accepted extensions, the target
// folder, the cover folder and the page served to the browser.
//
// So far the screen is a skeleton: its view shows a title and a close
// button, it hears the upload and deletion notices ("UploadingFinished",
// "FileDeleted") from the moment its view loads and passes each to its done
// delegate, and its done action (the close button) tells the done delegate
// and dismisses it. The HTTP service, the file list and the status table
// come with the uploads and transfer screens.
//
// The done delegate is held weakly: the application keeps it alive. Main
// thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Notify.h"
#include "ui/Controls.h"

namespace plat {
class Bundle;
}

namespace ferrylink {

// Posted when an upload has been moved into the target folder, and when a
// file was deleted from the browser; the file's name (relative to the target
// folder) is the text under kTransferFileNameKey of the user info.
inline constexpr const char* kUploadingFinished = "UploadingFinished";
inline constexpr const char* kFileDeleted = "FileDeleted";
inline constexpr const char* kTransferFileNameKey = "value";

// What the screen tells the application. Every message is optional: one
// the delegate does not override does nothing. Sent on the main thread.
class FerrylinkDoneDelegate {
public:
    virtual ~FerrylinkDoneDelegate();
    // The screen closed (after the service stopped, before the dismissal).
    virtual void refreshFile() {}
    // An upload was stored in the target folder under `fileName`.
    virtual void handleAddFile(const std::string& fileName) {}
    // The browser deleted `fileName` from the target folder.
    virtual void handleDeleteFile(const std::string& fileName) {}
};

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

class FerrylinkViewController : public plat::ViewController {
public:
    // The view's tags, by which tests and subclasses find its parts.
    static constexpr int64_t kTitleLabelTag = 101;
    static constexpr int64_t kCloseButtonTag = 102;

    ~FerrylinkViewController() override;

    std::shared_ptr<FerrylinkDoneDelegate> doneDelegate() const { return doneDelegate_.lock(); }
    void setDoneDelegate(std::weak_ptr<FerrylinkDoneDelegate> delegate) { doneDelegate_ = std::move(delegate); }

    // The configuration a subclass's initialiser sets.
    const std::vector<std::string>& arrayExtension() const { return arrayExtension_; }
    const std::string& strDocDir() const { return strDocDir_; }
    const std::optional<std::string>& strBookcoverDir() const { return strBookcoverDir_; }
    const std::string& strServerfile() const { return strServerfile_; }
    // The nib name and bundle the screen was made with.
    const std::string& nibName() const { return nibName_; }
    const std::string& nibBundlePath() const { return nibBundlePath_; }

    void loadView() override;
    // Starts hearing the upload and deletion notices.
    void viewDidLoad() override;
    // The done action: stops hearing the notices, sends refreshFile to the
    // done delegate and dismisses the screen, animated.
    virtual void doingDone();
    // The notices' handlers: each passes the file's name to the done delegate.
    void handleUploadingFinished(const plat::Notification& notification);
    void handleFileDeleted(const plat::Notification& notification);

protected:
    FerrylinkViewController(std::string nibName, const plat::Bundle& bundle);
    // A localised text of the screen's bundle (the key when missing).
    plat::Str localized(const char* key) const;
    // The application's data folder (the sandbox root).
    static std::string homeDirectory();

    std::vector<std::string> arrayExtension_;
    std::string strDocDir_;
    std::optional<std::string> strBookcoverDir_;
    std::string strServerfile_;

private:
    void stopObserving();

    std::weak_ptr<FerrylinkDoneDelegate> doneDelegate_;
    std::string nibName_;
    std::string nibBundlePath_;
    plat::ObserverToken uploadingFinishedObserver_;
    plat::ObserverToken fileDeletedObserver_;
};

}  // namespace ferrylink
