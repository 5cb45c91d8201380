// The transfer screen's base: the screen the application presents so that a
// browser on the same network can copy files onto the device. A subclass
// (FerrylinkBooksViewController, FerrylinkFontsViewController) chooses the
// accepted extensions, the target folder, the cover folder and the page
// served to the browser.
//
// When its view loads the screen creates its target folder when missing,
// lists it, starts the HTTP service (port 8080 on the service address, with
// a fresh access code) with itself as the service's file delegate, hears the
// upload and deletion notices, and builds its view in code: a title bar with
// a close label, a white panel with three pictures and the address label
// (the address, two spaces and the access code), three lines telling how to
// reach the service or that it could not start, a divider, the status table
// and a hidden progress bar. Whether it runs or failed is settled once,
// before the view is built; only a lock-out after too many wrong codes turns
// a running screen into a failed one.
//
// The files it offers, serves, stores and deletes are the regular files
// directly in the target folder whose name is plain (fs::isPlainName) and
// whose extension, in lower case, is accepted. Names from the browser are
// resolved against the folder's descriptor, never joined into a path that
// is opened: an upload is renamed into the folder only under a plain,
// accepted name, never over a folder or anything but a regular file, and a
// deletion unlinks only a regular file.
//
// The status table has one row per started upload and per deletion, oldest
// first, at most kMaxStatusRows of them: past that the oldest row gives way,
// sparing the rows of the newest uploads still running (as many as the
// service takes connections). A stored upload marks its own row; one that
// fails (UploadingFailed) marks its row failed with the reason, or, refused
// before its name came, adds a failed row of its own.
//
// An uploaded name is stored only when it is a plain name every common file
// system takes (fs::isPortableName): "C:\x.pdf" or "a:b.epub" is refused,
// never stored with its backslash or colon.
//
// An uploaded name is stored in its composed Unicode form (NFC), so that a
// browser that sends names decomposed and one that sends them composed store
// one file; an upload whose composed name equals that of a file already in
// the folder replaces that file under its own name. Closing the screen (the close
// label's tap) stops the service, stops hearing the notices, gives the idle
// timer back, tells the done delegate and dismisses the screen.
//
// The done delegate is held weakly: the application keeps it alive. Main
// thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StatusCell.h"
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

class FerrylinkViewController : public plat::ViewController,
                                public WebFileResourceDelegate,
                                public plat::TableViewDataSource,
                                public plat::TableViewDelegate {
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
    // How far each new status row scrolls the table, on every device.
    static constexpr double kStatusScrollStep = 44;
    // The most rows the status table keeps: a client holding the access
    // cookie can start uploads and deletions without end.
    static constexpr size_t kMaxStatusRows = 300;
    // The book extensions fileToDocDir moves, whatever the screen accepts.
    static constexpr const char* kBookExtensions[] = {"drux", "pdf", "txt", "epub"};

    // The size text of a byte count: over 1073741824 "%0.2fGB", over
    // 1048576 "%0.2fMB", over 1024 "%0.2fKB", else "%lldByte".
    static std::string sizeText(int64_t bytes);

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

    // The files offered to the browser, rebuilt from the target folder by
    // loadFileList (at start-up and after every upload or deletion), in the
    // folder's own order.
    const std::vector<std::shared_ptr<WebFileInfo>>& fileList() const { return fileList_; }
    void loadFileList();
    // Whether `name` is one the screen offers: plain, valid UTF-8, with an
    // accepted extension (in lower case).
    bool acceptsFileName(std::string_view name) const;
    // The path of a cover image in the cover folder; nullopt for a name that
    // is not plain or a screen without a cover folder.
    std::optional<std::string> filePathForBookCover(const std::string& fileName) const;
    // Moves the book files (kBookExtensions) found anywhere beneath
    // `folder` (a path ending in "/") into the target folder, passing over
    // "__MACOSX" and ".DS_Store" at its top; failures are ignored.
    void fileToDocDir(const std::string& folder);

    // The file routes' questions (see WebFileResourceDelegate).
    int64_t numberOfFiles() override;
    std::shared_ptr<WebFileInfo> fileNameAtIndex(int64_t index) override;
    // The target folder's path of an offered file that is a regular file
    // there now; nullopt for any other name.
    std::optional<std::string> filePathForFileName(const std::string& fileName) override;
    float getProgressFloat() override { return progressPercent_; }
    std::shared_ptr<WebFileInfo> getCurUploadFileInfo() override;
    // Renames the upload into the target folder (two apostrophes in a row
    // become one) and posts "UploadingFinished" with the stored name; a
    // missing name or file (NoFile, the list not reloaded), a name that is
    // not portable (Name), a zip archive or an extension not accepted (Kind,
    // with a sentence that names the accepted ones), an entry of that name
    // that is not a regular file (InTheWay) or a failed rename (NotStored)
    // store nothing, leave the temporary file where it is and answer why.
    // Reloads the list.
    std::optional<UploadRefusal> newFileDidUpload(const std::optional<std::string>& fileName,
                                                  const std::optional<std::string>& tempPath) override;
    // Unlinks an offered regular file and posts "FileDeleted"; anything else
    // stays. Reloads the list.
    void fileShouldDelete(const std::string& fileName) override;

    // The status table: one section of rowNum() rows, 22 points high on a
    // phone and 44 on a tablet, a new StatusCell for every row.
    std::optional<int64_t> numberOfSectionsInTableView(plat::TableView* table) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(plat::TableView* table, int64_t section) override;
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                       plat::IndexPath path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override;

    // The status rows and the current upload.
    int64_t rowNum() const { return rowNum_; }
    const std::vector<plat::Str>& arrayForStrInfo() const { return arrayForStrInfo_; }
    const std::vector<plat::Str>& arrayForStrStatus() const { return arrayForStrStatus_; }
    // Each row's number, from 1 in the order the rows came: a row keeps its
    // number when older rows give way.
    const std::vector<uint64_t>& statusRowNumbers() const { return statusRowNumbers_; }
    const plat::Str& strInfo() const { return strInfo_; }
    const std::optional<std::string>& curUploadFilename() const { return curUploadFilename_; }
    int32_t curUploadFilesize() const { return curUploadFilesize_; }

    // The notices' handlers.
    // An upload began (its name under "value"): a new row, the bar shown at 0.
    void handleUploadingStarted(const plat::Notification& notification);
    // A body's progress (a fraction under "value"): the bar moves forward
    // only, by more than 0.001.
    void handleUploadingProgress(const plat::Notification& notification);
    // An upload was stored (its stored name under "value"): that upload's
    // row is marked, the bar hidden, the done delegate told.
    void handleUploadingFinished(const plat::Notification& notification);
    // A file was deleted (its name under "value"): a new row, the done
    // delegate told.
    void handleFileDeleted(const plat::Notification& notification);
    // A request announced its body's length (under "value").
    void handleFileLength(const plat::Notification& notification);
    // An upload ended without being stored (its name under "value", the key
    // of its reason under "reason"): its row, or a new one, says "Failed"
    // with the reason; the bar goes when it was the current upload.
    void handleUploadingFailed(const plat::Notification& notification);
    // Too many wrong codes stopped the service: the screen shows its failed
    // state.
    void handleAccessLocked(const plat::Notification& notification);

protected:
    FerrylinkViewController(std::string nibName, const plat::Bundle& bundle);
    // A localised text of the screen's bundle (the key when missing).
    plat::Str localized(const char* key) const;
    // The application's data folder (the sandbox root).
    static std::string homeDirectory();
    // Whether the screen takes books: its tips then tell the reader to upload
    // books (set lower on a tablet), else fonts. The books screen
    // says yes.
    virtual bool acceptsBooks() const { return false; }

    std::vector<std::string> arrayExtension_;
    std::string strDocDir_;
    std::optional<std::string> strBookcoverDir_;
    std::string strServerfile_;

private:
    void stopObserving();
    void stopService();
    void startService();
    void buildView();
    void addStatusRow(plat::Str info, const char* statusKey);
    // Drops rows past kMaxStatusRows; whether it dropped any.
    bool trimStatusRows();

    // A started upload whose row waits for its stored notice.
    struct PendingUploadRow {
        size_t row;
        // The name it will be stored under, composed (NFC).
        std::string storedName;
    };

    std::weak_ptr<FerrylinkDoneDelegate> doneDelegate_;
    std::string nibName_;
    std::string nibBundlePath_;
    std::vector<plat::ObserverToken> observers_;
    std::shared_ptr<HTTPServer> httpServer_;
    std::string accessCode_;
    bool initSuccess_ = false;
    std::shared_ptr<plat::Label> urlLabel_;
    std::shared_ptr<plat::TableView> bottomTableView_;
    std::shared_ptr<plat::ProgressView> progressView_;
    std::vector<std::shared_ptr<plat::ImageView>> pictures_;
    std::vector<std::shared_ptr<WebFileInfo>> fileList_;
    plat::Str strInfo_;
    int64_t rowNum_ = 0;
    std::vector<plat::Str> arrayForStrInfo_;
    std::vector<plat::Str> arrayForStrStatus_;
    std::vector<uint64_t> statusRowNumbers_;
    uint64_t nextStatusRowNumber_ = 1;
    std::vector<PendingUploadRow> pendingRows_;
    float progressPercent_ = 0;
    std::optional<std::string> curUploadFilename_;
    int32_t curUploadFilesize_ = 0;
};

}  // namespace ferrylink
