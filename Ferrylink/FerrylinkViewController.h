// The transfer screen's base: the screen the application presents so that a
// browser on the same network can copy files onto the device. A subclass
// (FerrylinkBooksViewController, FerrylinkFontsViewController) chooses the
// accepted extensions, the target folder, the cover folder and the page
// served to the browser.
//
// When its view loads the screen starts the HTTP service (port 8080 on the
// service address, with a fresh access code), hears the upload and deletion
// notices, and builds its view in code: a title bar with a close label, a
// white panel with three pictures and the address label (the address, two
// spaces and the access code), three lines telling how to reach the service
// or that it could not start, a divider, the status table and a hidden
// progress bar. Whether it runs or failed is settled once, before the view
// is built. Closing it (the close label's tap) stops the service, stops
// hearing the notices, gives the idle timer back, tells the done delegate
// and dismisses the screen.
//
// The done delegate is held weakly: the application keeps it alive. Main
// thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebFileResourceDelegate.h"
#include "core/Notify.h"
#include "ui/Controls.h"

namespace ferrylink {
class HTTPServer;
}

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

class FerrylinkViewController : public plat::ViewController {
public:
    // The view's tags, by which tests and subclasses find its parts.
    static constexpr int64_t kTitleLabelTag = 101;
    static constexpr int64_t kCloseLabelTag = 102;
    static constexpr int64_t kFirstTipTag = 103;
    static constexpr int64_t kSecondTipTag = 104;
    static constexpr int64_t kStateLabelTag = 105;
    static constexpr int64_t kPanelTag = 106;
    static constexpr int64_t kTitleBarTag = 107;
    static constexpr int64_t kDividerTag = 108;
    // The port the service listens on unless told otherwise.
    static constexpr uint16_t kServicePort = 8080;

    // Where the service of every screen made from now on listens: the
    // address (nullopt: the service address of the Wi-Fi interface) and the
    // port (0: any free one). Development and tests bind 127.0.0.1; the
    // default is nullopt and kServicePort, restored when a test ends.
    static void setServiceEndpoint(std::optional<std::string> bindAddress, uint16_t port);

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
    // The start-up: the service, the notices, the view.
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    // A tablet turns the screen every way, a phone keeps it portrait.
    bool shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation orientation) override;
    bool shouldAutorotate() const;
    // The orientation mask: 30 (all four) on a tablet, 2 (portrait) on a phone.
    uint64_t supportedInterfaceOrientations() const;
    // The done action: stops the service and the notices, gives the idle
    // timer back, sends refreshFile to the done delegate and dismisses the
    // screen, animated.
    virtual void doingDone();

    // What the start-up settled and made.
    bool initSuccess() const { return initSuccess_; }
    const std::shared_ptr<HTTPServer>& httpServer() const { return httpServer_; }
    // The access code the address label shows ("" when the screen failed).
    const std::string& accessCode() const { return accessCode_; }
    const std::shared_ptr<plat::Label>& urlLabel() const { return urlLabel_; }
    const std::shared_ptr<plat::TableView>& bottomTableView() const { return bottomTableView_; }
    const std::shared_ptr<plat::ProgressView>& progressView() const { return progressView_; }
    // The panel's three pictures: computer, Wi-Fi, tablet.
    const std::vector<std::shared_ptr<plat::ImageView>>& pictures() const { return pictures_; }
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
    void stopService();
    void startService();
    void buildView();

    std::weak_ptr<FerrylinkDoneDelegate> doneDelegate_;
    std::string nibName_;
    std::string nibBundlePath_;
    plat::ObserverToken uploadingFinishedObserver_;
    plat::ObserverToken fileDeletedObserver_;
    std::shared_ptr<HTTPServer> httpServer_;
    std::string accessCode_;
    bool initSuccess_ = false;
    std::shared_ptr<plat::Label> urlLabel_;
    std::shared_ptr<plat::TableView> bottomTableView_;
    std::shared_ptr<plat::ProgressView> progressView_;
    std::vector<std::shared_ptr<plat::ImageView>> pictures_;
};

}  // namespace ferrylink
