// The transfer screen's base: its view, its file services, the status
// table and the done action.
#include "FerrylinkViewController.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "HTTPServer.h"
#include "UploadFailure.h"
#include "core/Env.h"
#include "core/Runtime.h"

#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "net/HttpMessage.h"
#include "ui/Draw.h"

namespace ferrylink {

namespace {

// Every frame of the tablet's screen assumes this width.
constexpr double kTabletWidth = 540;
// The address label's font shrinks to fit its text, down to this size.
constexpr double kSmallestAddressFont = 9;

// Offers the target folder to the browser and records what happens there in a table of status
// rows. viewDidLoad subscribes to the notices, reads the folder, starts the server with this
// object as its file delegate and only then builds the view, which depends on initSuccess_.
// newFileDidUpload and fileShouldDelete change the folder and post notices; the handlers turn
// notices into rows and find an upload's row again through pendingRows_. The row arrays, rowNum_
// and the indexes in pendingRows_ must change together. doingDone and the destructor undo the
// start-up.
enum class ScreenLanguage { Japanese, Chinese, Other };

// Looks at the first preferred language alone and by prefix, so "zh-Hant-TW" is Chinese but
// "zh-TW" is Other, as is an empty list.
ScreenLanguage LanguageOf(const plat::DeviceProfile& device) {
    const std::string language = device.languages.empty() ? std::string() : device.languages.front();
    if (language.starts_with("ja")) return ScreenLanguage::Japanese;
    if (language.starts_with("zh-Hans") || language.starts_with("zh-Hant")) return ScreenLanguage::Chinese;
    return ScreenLanguage::Other;
}

// Channels run from 0 to 255 and are scaled to 0 to 1; the double divisor avoids integer division.
plat::Color Rgb(int red, int green, int blue) { return plat::Color::rgba(red / 255.0, green / 255.0, blue / 255.0); }

std::string DecimalText(uint16_t value) {
    // Five digits are the most a uint16_t needs, so to_chars cannot run out of room and its error
    // result is not looked at.
    char buffer[8];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The three lines under the panel: their y, bold font sizes and whether
// each may wrap, by state, device, language and screen.
struct TextLines {
    // Index 0 is the first tip, 1 the second tip and 2 the state line, in root view coordinates.
    double y[3];
    double fontSize[3];
    bool unlimited[3];
};

// Checks the failed state first, then the tablet, then the phone's language. The books flag
// changes only the running tablet: its first line is at y 220 for books and 210 for fonts.
TextLines LinesFor(bool running, bool pad, ScreenLanguage language, bool books) {
    const bool japanese = language == ScreenLanguage::Japanese;
    if (!running) {
        if (pad) return {{220, 250, 280}, {17, 17, 17}, {false, true, true}};
        if (japanese) return {{220, 250, 280}, {20, 14, 14}, {false, true, true}};
        return {{220, 244, 265}, {20, 14, 14}, {false, true, true}};
    }
    if (pad) {
        // Fonts and wrapping depend on the language here; the zero y values are filled in by the
        // loop below.
        TextLines lines = japanese ? TextLines{{0, 0, 0}, {17, 17, 17}, {false, true, true}}
                                   : TextLines{{0, 0, 0}, {20, 19, 20}, {false, false, false}};
        const double booksY[3] = {220, 250, 280}, otherY[3] = {210, 240, 280};
        for (int i = 0; i < 3; ++i) lines.y[i] = books ? booksY[i] : otherY[i];
        return lines;
    }
    if (language == ScreenLanguage::Chinese) return {{220, 240, 260}, {14, 14, 14}, {false, false, false}};
    if (japanese) return {{210, 240, 280}, {14, 14, 14}, {true, true, true}};
    return {{215, 240, 265}, {14, 14, 14}, {true, true, true}};
}

// The phone's status table height and progress bar y, by portrait height.
struct PhoneBottom {
    // With the phone's table starting at 334, a height of 270 ends at 604 and the matching bar
    // lies at 614.
    double tableHeight;
    double barY;
};

// The listed heights are whole numbers that a double holds exactly, so the tiny tolerance amounts
// to an exact match.
PhoneBottom PhoneBottomFor(double height) {
    const std::pair<double, PhoneBottom> known[] = {{568, {180, 524}}, {667, {270, 614}}, {736, {360, 704}}};
    for (const auto& [value, bottom] : known)
        if (std::fabs(height - value) < std::numeric_limits<double>::epsilon()) return bottom;
    // Used for every unlisted height: the table ends at 414 and the bar lies 20 below it.
    return {80, 434};
}

// Where the services of new screens listen.
std::pair<std::optional<std::string>, uint16_t>& ServiceEndpoint() {
    // Initialised on first use, when it also registers a reset to the defaults. That reset must
    // not run inside this initialiser, because it calls ServiceEndpoint() and would enter the
    // static again before it is ready.
    static std::pair<std::optional<std::string>, uint16_t> endpoint = [] {
        plat::SingletonRegistry::add("ferrylink.ServiceEndpoint",
                                     [] { ServiceEndpoint() = {std::nullopt, FerrylinkViewController::kServicePort}; });
        return std::pair<std::optional<std::string>, uint16_t>{std::nullopt, FerrylinkViewController::kServicePort};
    }();
    return endpoint;
}

// The value a notice carries under "value" (Null when none).
plat::Value NoticeValue(const plat::Notification& notification) {
    if (!notification.userInfo) return plat::Value();
    return notification.userInfo->get(kTransferFileNameKey);
}

// The file's name a notice carries; empty when it carries none.
std::string NoticeFileName(const plat::Notification& notification) {
    plat::Value name = NoticeValue(notification);
    // The same key also carries numbers in the progress and length notices, so a value that is not
    // text counts as no name.
    if (name.kind() != plat::Value::Kind::String) return {};
    return name.toUtf8();
}

// Posts without a sender, which suits the observers in viewDidLoad that name none, and uses the
// key that NoticeValue reads.
void PostFileNotice(const char* name, const std::string& fileName) {
    auto info = std::make_shared<plat::Dict>();
    info->set(kTransferFileNameKey, plat::Value::fromUtf8(fileName));
    plat::NotificationCenter::defaultCenter().post(name, nullptr, info);
}

// Changes only A to Z, so the bytes of other UTF-8 characters stay as they are and the locale has
// no say: "PDF" becomes "pdf".
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// ".drux, .pdf and .txt" (and the same in Chinese, joined by "、" and "和").
std::pair<std::string, std::string> ExtensionList(const std::vector<std::string>& extensions) {
    std::string english, chinese;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) {
            // Only the joiner before the final entry is a word. Two extensions give ".ttf and
            // .ttc", and a single one has no joiner at all.
            const bool last = i + 1 == extensions.size();
            english += last ? " and " : ", ";
            chinese += last ? " 和 " : "、";
        }
        english += "." + extensions[i];
        chinese += "." + extensions[i];
    }
    return {english, chinese};
}

// An open folder, for operations on names relative to it.
class FolderHandle {
public:
    // O_DIRECTORY makes the open fail on anything but a folder. A failure leaves fd_ at -1, which
    // entry and names answer with no result, so callers may skip isOpen when nothing found is good
    // enough.
    explicit FolderHandle(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Two copies would close the same descriptor twice.
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The entry's own attributes (a symlink is not followed).
    std::optional<struct stat> entry(const std::string& name) const {
        struct stat st {};
        if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return st;
    }
    // False for a missing entry, a folder and a link, even a link to a regular file, because entry
    // does not follow it.
    bool isRegularFile(const std::string& name) const {
        auto st = entry(name);
        return st && S_ISREG(st->st_mode);
    }
    // Entry names in the folder's own order, without "." and "..".
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        if (fd_ < 0) return list;
        // fdopendir takes over the descriptor it gets and closedir closes it, so a duplicate is
        // used to keep fd_ open. The duplicate shares its read position with fd_, so one handle
        // serves one listing; a second would start where the first ended.
        const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return list;
        DIR* dir = ::fdopendir(copy);
        // On failure the duplicate still belongs to this method and has to be closed here.
        if (!dir) {
            ::close(copy);
            return list;
        }
        while (const dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") list.push_back(name);
        }
        ::closedir(dir);
        return list;
    }

private:
    int fd_;
};

// The modification text (UTC) and size text of an entry with attributes
// `st`: none and "0Byte" without them; `size` in place of the entry's own.
void DescribeEntry(WebFileInfo& info, const std::optional<struct stat>& st, std::optional<int64_t> size) {
    if (st) {
        // Joins whole seconds and nanoseconds into one value, so 10 s and 500000000 ns become
        // 10.5.
        const double seconds = static_cast<double>(st->st_mtim.tv_sec) + st->st_mtim.tv_nsec / 1e9;
        info.setStrModification(plat::DateFormat("yyyy-MM-dd HH:mm:ss", true).format(plat::Date{seconds}));
    }
    // A size passed in wins over the one on disk, which lets a running upload show its announced
    // length while an older file of that name still exists.
    info.setStrFileSize(
        FerrylinkViewController::sizeText(size ? *size : st ? static_cast<int64_t>(st->st_size) : 0));
}

// "''" becomes "'" (the stored form of an uploaded name).
std::string StoredUploadName(const std::string& name) {
    std::string stored;
    // Pairs are taken from the left and the second quote is skipped: "it''s" becomes "it's", and
    // three quotes in a row become two.
    for (size_t i = 0; i < name.size(); ++i) {
        stored += name[i];
        if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
    }
    return stored;
}

}  // namespace

FerrylinkDoneDelegate::~FerrylinkDoneDelegate() = default;

// Stores the bundle's path, from which localized and buildView make a Bundle of their own later.
FerrylinkViewController::FerrylinkViewController(std::string nibName, const plat::Bundle& bundle)
    : nibName_(std::move(nibName)), nibBundlePath_(bundle.resourcePath()) {}

// Also serves a screen that goes away without doingDone. Observers go first so that the teardown
// cannot reach the handlers, and the server loses its file delegate before teardown so that it
// does not turn to an object under destruction.
FerrylinkViewController::~FerrylinkViewController() {
    if (isViewLoaded()) plat::Application::sharedApplication().setIdleTimerDisabled(false);
    stopObserving();
    if (httpServer_) httpServer_->setFileResourceDelegate({});
    stopService();
}

std::string FerrylinkViewController::sizeText(int64_t bytes) {
    struct Unit {
        int64_t above;
        const char* name;
    };
    static const Unit units[] = {{1073741824, "GB"}, {1048576, "MB"}, {1024, "KB"}};
    char buffer[64];
    for (const Unit& unit : units) {
        // The comparison is strict, so exactly 1024 bytes read "1024Byte" and exactly 1048576 read
        // "1024.00KB", while 1536 gives "1.50KB". Zero and negative counts pass every unit and are
        // printed as bytes.
        if (bytes > unit.above) {
            const double value = static_cast<double>(bytes) / static_cast<double>(unit.above);
            auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
            return std::string(buffer, end) + unit.name;
        }
    }
    auto end = std::to_chars(buffer, buffer + sizeof buffer, bytes).ptr;
    return std::string(buffer, end) + "Byte";
}

// The one test that listing, download, upload and deletion share, so a name the list shows is also
// one the others take. The extension is lowered before the comparison, which means arrayExtension_
// must hold lower-case entries: "Book.PDF" passes through "pdf".
bool FerrylinkViewController::acceptsFileName(std::string_view name) const {
    if (!plat::fs::isPlainName(name) || !plat::net::isValidUtf8(name)) return false;
    const std::string extension = AsciiLower(plat::fs::extension(name));
    return std::find(arrayExtension_.begin(), arrayExtension_.end(), extension) != arrayExtension_.end();
}

// Builds the list anew, so an index handed out earlier may stand for another file afterwards. A
// folder that cannot be opened gives an empty list.
void FerrylinkViewController::loadFileList() {
    fileList_.clear();
    FolderHandle folder(strDocDir_);
    for (const std::string& name : folder.names()) {
        // Only what a download or a deletion will act on: a regular file
        // (never a folder or a link) under a plain, accepted name.
        if (!acceptsFileName(name) || !folder.isRegularFile(name)) continue;
        auto info = std::make_shared<WebFileInfo>();
        info->setStrFileName(name);
        // No size is passed, so the text shows the size on disk.
        DescribeEntry(*info, folder.entry(name), std::nullopt);
        fileList_.push_back(std::move(info));
    }
}

// Only joins the path; whether the cover exists is not checked. A screen without a cover folder
// has none to offer, and a name that is not plain is refused because it could lead out of the
// folder.
std::optional<std::string> FerrylinkViewController::filePathForBookCover(const std::string& fileName) const {
    if (!strBookcoverDir_ || !plat::fs::isPlainName(fileName)) return std::nullopt;
    return *strBookcoverDir_ + "/" + fileName;
}

void FerrylinkViewController::fileToDocDir(const std::string& folder) {
    std::error_code failed;
    std::vector<std::string> relative;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed))
        relative.push_back(it->path().lexically_relative(folder).string());
    for (const std::string& path : relative) {
        if (path.size() >= 8 && (path.starts_with("__MACOSX") || path.starts_with(".DS_Stor"))) continue;
        const std::string full = folder + path;
        if (plat::fs::isSymlink(full)) continue;
        if (plat::fs::isDirectory(full)) {
            fileToDocDir(full + "/");
            continue;
        }
        const std::string extension = AsciiLower(plat::fs::extension(full));
        if (std::find(std::begin(kBookExtensions), std::end(kBookExtensions), extension) == std::end(kBookExtensions))
            continue;
        if (!plat::fs::isRegularFile(full)) continue;
        plat::fs::move(full, strDocDir_ + "/" + plat::fs::fileName(full), true);
    }
}

int64_t FerrylinkViewController::numberOfFiles() { return static_cast<int64_t>(fileList_.size()); }

std::shared_ptr<WebFileInfo> FerrylinkViewController::fileNameAtIndex(int64_t index) {
    // The list may have become shorter since the caller asked for its count, so an index out of
    // range gives null.
    if (index < 0 || index >= numberOfFiles()) return nullptr;
    return fileList_[static_cast<size_t>(index)];
}

// Looks at the folder again instead of trusting fileList_, since the file may have gone or been
// replaced by a link after the list was read.
std::optional<std::string> FerrylinkViewController::filePathForFileName(const std::string& fileName) {
    if (!acceptsFileName(fileName) || !FolderHandle(strDocDir_).isRegularFile(fileName)) return std::nullopt;
    return strDocDir_ + "/" + fileName;
}

// Describes the upload between its started notice and its end; outside that time, or for a kind
// the screen does not take, the answer is null. The size is the announced one, not that of the
// bytes received so far.
std::shared_ptr<WebFileInfo> FerrylinkViewController::getCurUploadFileInfo() {
    if (!curUploadFilename_) return nullptr;
    const std::string extension = AsciiLower(plat::fs::extension(*curUploadFilename_));
    if (std::find(arrayExtension_.begin(), arrayExtension_.end(), extension) == arrayExtension_.end()) return nullptr;
    auto info = std::make_shared<WebFileInfo>();
    info->setStrFileName(*curUploadFilename_);
    // The name comes straight from the notice and may contain a path. Only a plain one is looked
    // up in the folder; any other gets its size but no modification time.
    if (plat::fs::isPlainName(*curUploadFilename_)) {
        DescribeEntry(*info, FolderHandle(strDocDir_).entry(*curUploadFilename_), curUploadFilesize_);
    } else {
        info->setStrFileSize(sizeText(curUploadFilesize_));
    }
    return info;
}

// An empty result means the upload was stored. The checks run from name to kind to what already
// lies in the folder, and the file moves with a single rename, so a half-written upload does not
// appear under its final name. Once past the missing-argument check, the list is read again
// whatever the outcome.
std::optional<UploadRefusal> FerrylinkViewController::newFileDidUpload(const std::optional<std::string>& fileName,
                                                                    const std::optional<std::string>& tempPath) {
    if (!fileName || fileName->empty() || !tempPath || tempPath->empty())
        return UploadRefusal{UploadFailure::NoFile, {}};
    // Archives are not unpacked, and only the accepted kinds are stored;
    // whatever is refused stays at the temporary path, which the connection
    // removes after its reply.
    std::string stored = plat::str::composedUtf8(StoredUploadName(*fileName));
    std::optional<UploadRefusal> refusal;
    if (!plat::fs::isPortableName(stored) || !plat::net::isValidUtf8(stored)) {
        // Tested before the kind, so a bad name with a good extension is reported as a name
        // problem.
        refusal = UploadRefusal{UploadFailure::Name, {}};
    } else if (AsciiLower(plat::fs::extension(stored)) == "zip" || !acceptsFileName(stored)) {
        // The sentence quotes the name as the browser sent it, not the stored form. For fonts the
        // list reads ".ttf and .ttc".
        const auto [english, chinese] = ExtensionList(arrayExtension_);
        refusal = UploadRefusal{UploadFailure::Kind,
                                UploadRefusalSentence(*fileName, "this screen takes only " + english + " files",
                                                      "此页面只接收 " + chinese + " 文件")};
    } else {
        // viewDidLoad made the folder, but it may have been removed while the screen was open.
        if (!plat::fs::isDirectory(strDocDir_)) plat::fs::createDirectories(strDocDir_);
        // One handle serves the lookup and the rename, so both act on the same folder even if its
        // path changes meaning in between.
        FolderHandle folder(strDocDir_);
        auto existing = folder.entry(stored);
        if (!existing) {
            // A file stored decomposed (before names were composed, or put
            // there by other means) is the same book: the upload replaces
            // it under that file's name, so the folder and the library keep
            // one entry.
            for (const std::string& name : folder.names()) {
                // For example, an accented letter stored as a base letter plus a combining mark
                // equals the single-character form once composed. The older name then becomes the
                // rename's target.
                if (name != stored && acceptsFileName(name) && plat::str::composedUtf8(name) == stored &&
                    folder.isRegularFile(name)) {
                    stored = name;
                    existing = folder.entry(stored);
                    break;
                }
            }
        }
        // A rename never puts a file over a folder (the kernel refuses it
        // too); a link or any other kind of entry is not replaced either.
        if (existing && !S_ISREG(existing->st_mode)) {
            refusal = UploadRefusal{UploadFailure::InTheWay, {}};
        } else if (!folder.isOpen() || ::renameat(AT_FDCWD, tempPath->c_str(), folder.fd(), stored.c_str()) != 0) {
            // Reached when the folder could not be opened or the rename failed, for instance
            // because the temporary file lies on another file system, which rename cannot cross.
            // The upload then stays at its temporary path.
            refusal = UploadRefusal{UploadFailure::NotStored, {}};
        } else {
            // Carries the name the file really has in the folder, which can differ from the one
            // the browser sent.
            PostFileNotice(kUploadingFinished, stored);
        }
    }
    loadFileList();
    return refusal;
}

// A refused name, a missing file and a failed removal end alike: no notice, hence no row and no
// call to the delegate.
void FerrylinkViewController::fileShouldDelete(const std::string& fileName) {
    if (acceptsFileName(fileName)) {
        FolderHandle folder(strDocDir_);
        // unlinkat without AT_REMOVEDIR never removes a folder.
        if (folder.isRegularFile(fileName) && ::unlinkat(folder.fd(), fileName.c_str(), 0) == 0)
            PostFileNotice(kFileDeleted, fileName);
    }
    // Read again even when nothing was removed, so a file that vanished by other means leaves the
    // list too.
    loadFileList();
}

std::string FerrylinkViewController::homeDirectory() { return plat::Sandbox::current().root(); }

plat::Str FerrylinkViewController::localized(const char* key) const {
    return plat::Bundle(nibBundlePath_).localizedStringForKeyValueTable(key, u"", "");
}

// Only a later startService sees the change; a server already configured is not touched.
void FerrylinkViewController::setServiceEndpoint(std::optional<std::string> bindAddress, uint16_t port) {
    ServiceEndpoint() = {std::move(bindAddress), port};
}

void FerrylinkViewController::loadView() {
    auto view = std::make_shared<plat::View>(plat::Device::screenBounds());
    view->setBackgroundColor(plat::Color::whiteColor());
    setView(view);
}

void FerrylinkViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    if (plat::Device::isPad()) {
        view()->layer().setCornerRadius(6);
        view()->layer().setMasksToBounds(true);
    }
    auto& centre = plat::NotificationCenter::defaultCenter();
    // The callbacks are held through observers_, which the screen owns, so they must not own the
    // screen in return. shared_from_this needs an owning shared_ptr.
    std::weak_ptr<plat::Object> weakSelf = shared_from_this();
    auto forward = [weakSelf](void (FerrylinkViewController::*handler)(const plat::Notification&)) {
        // Locking holds the screen for the length of one handler, and a notice after its end is
        // ignored.
        return [weakSelf, handler](const plat::Notification& notification) {
            if (auto self = std::static_pointer_cast<FerrylinkViewController>(weakSelf.lock()))
                (self.get()->*handler)(notification);
        };
    };
    using Handler = void (FerrylinkViewController::*)(const plat::Notification&);
    const std::pair<const char*, Handler> notices[] = {
        {kUploadingStarted, &FerrylinkViewController::handleUploadingStarted},
        {kUploadingProgress, &FerrylinkViewController::handleUploadingProgress},
        {kUploadingFinished, &FerrylinkViewController::handleUploadingFinished},
        {kFileDeleted, &FerrylinkViewController::handleFileDeleted},
        {kFileLength, &FerrylinkViewController::handleFileLength},
        {kUploadingFailed, &FerrylinkViewController::handleUploadingFailed},
    };
    // Without this, a second load of the view would subscribe twice and add two rows for each
    // upload.
    observers_.clear();
    for (const auto& [name, handler] : notices)
        observers_.emplace_back(centre.addObserver(name, nullptr, forward(handler)));
    // The screen makes its target folder when it is missing.
    if (!plat::fs::isDirectory(strDocDir_)) plat::fs::createDirectories(strDocDir_);
    // Done before the service starts, so the first request already finds the files.
    loadFileList();
    startService();
    // Names this screen's server as the sender, so the lock of another server is not heard. That
    // is why it waits until startService has made the object, which exists even when the start
    // failed.
    if (httpServer_)
        observers_.emplace_back(centre.addObserver(kFerrylinkAccessLocked, httpServer_.get(),
                                                   forward(&FerrylinkViewController::handleAccessLocked)));
    // Needs the outcome and the address label from startService.
    buildView();
    plat::Application::sharedApplication().setIdleTimerDisabled(true);
}

void FerrylinkViewController::startService() {
    // Bound by reference to the shared endpoint, which is read each time a service starts.
    const auto& [bindAddress, port] = ServiceEndpoint();
    httpServer_ = HTTPServer::init();
    httpServer_->setType("_http._tcp.");
    httpServer_->setPort(port);
    httpServer_->setName("Ferrylink");
    httpServer_->setupBuiltInDocroot();
    httpServer_->setServerfile(strServerfile_);
    // Set before the start, so no connection finds the server without its file delegate.
    httpServer_->setFileResourceDelegate(std::static_pointer_cast<FerrylinkViewController>(shared_from_this()));
    httpServer_->setBindAddress(bindAddress);
    // A browser gets in only with the code the screen shows.
    accessCode_ = HTTPServer::makeAccessCode();
    httpServer_->setAccessCode(accessCode_);

    // Needed on failure too: buildView and handleAccessLocked use the label without a null check.
    urlLabel_ = std::make_shared<plat::Label>();
    std::string error;
    initSuccess_ = false;
    // A start that fails is logged. A start that finds no host keeps the server but leaves
    // initSuccess_ false, so the failed screen is shown. An address set in the endpoint is used as
    // the host without asking the server.
    if (!httpServer_->start(&error)) {
        plat::Log("ferrylink: the transfer service did not start: " + error);
    } else if (std::optional<std::string> host = bindAddress ? bindAddress : httpServer_->hostName()) {
        // The service stays open without an address until the screen closes.
        std::string text = "http://" + *host + ":" + DecimalText(httpServer_->port()) + "  ";
        // Shows the server's own port, because an endpoint port of 0 is only replaced by a real
        // number once the server has started.
        urlLabel_->setText(plat::str::fromUtf8(text) + localized("STRING_FERRYLINK_CODE") + u" " + plat::str::fromUtf8(accessCode_));
        initSuccess_ = true;
    }
    if (!initSuccess_) accessCode_.clear();
}

// May run more than once: handleAccessLocked empties the root view and calls it again. Whatever it
// makes must therefore replace the earlier object and not add to it.
void FerrylinkViewController::buildView() {
    const bool pad = plat::Device::isPad();
    const plat::Size screen = plat::Device::profile().screen;
    // Taking the shorter side keeps the phone's layout upright even if the profile reports the
    // screen lying down: 736 by 414 gives w 414.
    const double w = pad ? kTabletWidth : std::min(screen.width, screen.height);
    const double tallSide = std::max(screen.width, screen.height);
    const ScreenLanguage language = LanguageOf(plat::Device::profile());
    const bool running = initSuccess_;
    plat::View* root = view().get();

    // On the phone 20 points are left above the 45 of the title, which makes 65.
    auto titleBar = std::make_shared<plat::View>(plat::Rect(0, 0, w, pad ? 45 : 65));
    titleBar->setTag(kTitleBarTag);
    titleBar->setBackgroundColor(Rgb(246, 238, 227));
    root->addSubview(titleBar);
    const double barHeight = titleBar->frame().size.height;

    auto close = std::make_shared<plat::Label>(plat::Rect(15, pad ? 8 : 28, 50, 30));
    close->setTag(kCloseLabelTag);
    close->setText(localized("STRING_CLOSE"));
    close->setTextColor(Rgb(189, 150, 126));
    if (language == ScreenLanguage::Japanese) close->setFont(plat::Font::systemFontOfSize(16));
    close->setUserInteractionEnabled(true);
    // The tap action lives in a view the screen owns; capturing the screen strongly would keep
    // both alive for good.
    std::weak_ptr<plat::Object> weakSelf = shared_from_this();
    close->addGestureRecognizer(std::make_shared<plat::TapGestureRecognizer>([weakSelf](plat::GestureRecognizer*) {
        if (auto self = std::static_pointer_cast<FerrylinkViewController>(weakSelf.lock())) self->doingDone();
    }));
    titleBar->addSubview(close);

    auto separator = std::make_shared<plat::View>(plat::Rect(0, barHeight - 1, w, 1));
    separator->setBackgroundColor(Rgb(215, 191, 177));
    titleBar->addSubview(separator);

    // The tablet's title sits inside the bar and the phone's beside it in the root view; both
    // parents start at the origin, so no conversion is needed.
    auto title = std::make_shared<plat::Label>(pad ? plat::Rect(0, 0, w, 45) : plat::Rect(0, 20, w, 45));
    title->setTag(kTitleLabelTag);
    title->setText(localized("STRING_BOOKMANAGER_FERRYLINK"));
    title->setFont(plat::Font::boldSystemFontOfSize(20));
    title->setTextColor(Rgb(159, 116, 89));
    title->setTextAlignment(plat::TextAlignment::Center);
    title->setBackgroundColor(plat::Color::clear());
    (pad ? titleBar.get() : root)->addSubview(title);

    auto panel = std::make_shared<plat::View>(plat::Rect(0, barHeight, w, 180));
    panel->setTag(kPanelTag);
    panel->setBackgroundColor(plat::Color::whiteColor());
    root->addSubview(panel);

    // The phone centres the pictures on its width; the tablet places them.
    const double shift = (w - 320) / 2;
    struct Picture {
        const char* running;
        const char* failed;
        plat::Point phone, tablet;
    };
    // The phone's x values are laid out for a width of 320. At 414 the shift is 47, which puts the
    // Wi-Fi picture at 192.
    const Picture pictures[] = {
        {"WifiSuccessComputer", "WifiFailedComputer", {40 + shift, 30}, {120, 20}},
        {"WifiSuccessWifiLogo", "WifiFailedWifiLogo", {145 + shift, 50}, {260, 40}},
        {"WifiSuccessiPad", "WifiFailediPad", {200 + shift, 35}, {350, 25}},
    };
    const plat::Bundle bundle(nibBundlePath());
    // On a rebuild the list would otherwise grow from three entries to six and keep the removed
    // views.
    pictures_.clear();
    for (const Picture& picture : pictures) {
        std::shared_ptr<const plat::Image> image;
        if (auto path = bundle.pathForResourceOfType(running ? picture.running : picture.failed, "png"))
            image = plat::Image::fromFile(*path);
        // A picture that is missing or cannot be read still takes its place as an empty view,
        // which keeps the order of pictures_.
        auto imageView = image ? std::make_shared<plat::ImageView>(image) : std::make_shared<plat::ImageView>();
        plat::Rect frame = imageView->frame();
        frame.origin = pad ? picture.tablet : picture.phone;
        imageView->setFrame(frame);
        imageView->setAutoresizingMask(plat::kFlexibleTopMargin | plat::kFlexibleBottomMargin);
        panel->addSubview(imageView);
        pictures_.push_back(imageView);
    }
    urlLabel_->setFrame(pad ? plat::Rect(130, 125, 280, 30) : plat::Rect(20, 125, w - 40, 30));
    urlLabel_->setFont(plat::Font::systemFontOfSize(17));
    // The address and the code are read off the screen whole: a text too
    // long for the label (a long address, the code after it) gets a smaller
    // font instead of being cut.
    const double labelWidth = urlLabel_->frame().size.width;
    // Measures the text on one line without a width limit and goes down by half a point at a time,
    // at most 16 steps from 17 to 9. At 9 it stops, even if the text is still too wide.
    for (double size = 17; size > kSmallestAddressFont &&
                           urlLabel_->sizeThatFits({std::numeric_limits<double>::max(), 30}).width > labelWidth;) {
        size -= 0.5;
        urlLabel_->setFont(plat::Font::systemFontOfSize(size));
    }
    urlLabel_->layer().setCornerRadius(16);
    urlLabel_->setAutoresizingMask(plat::kFlexibleTopMargin | plat::kFlexibleBottomMargin);
    panel->addSubview(urlLabel_);
    // Comes after the subviews were added, because autoresizing acts only on views already in the
    // panel. A rebuild starts with a new panel and sets the label's frame again, so the shift does
    // not add up.
    if (!pad) {
        // Autoresizing moves the pictures and the address with the panel.
        plat::Rect frame = panel->frame();
        frame.size.height = 160;
        panel->setFrame(frame);
    }

    // A virtual call, which lets the subclass choose the texts and the running tablet's line
    // positions.
    const bool books = acceptsBooks();
    const TextLines lines = LinesFor(running, pad, language, books);
    // In the failed state neither the device nor the kind of screen changes the texts.
    const char* const keys[3] = {
        running ? (pad ? "STRING_FERRYLINK_TIP_URL_IPAD" : "STRING_FERRYLINK_TIP_URL_IPHONE") : "STRING_FERRYLINK_TIP_CHECKWIFI",
        running ? (books ? "STRING_FERRYLINK_TIP_UPLOADBOOK" : "STRING_FERRYLINK_TIP_UPLOADFONT") : "STRING_FERRYLINK_TIP_TRYLATER",
        running ? "STRING_FERRYLINK_ENABLED" : "STRING_FERRYLINK_CREATEFAILED"};
    const int64_t tags[3] = {kFirstTipTag, kSecondTipTag, kStateLabelTag};
    for (int i = 0; i < 3; ++i) {
        auto label = std::make_shared<plat::Label>(plat::Rect(0, lines.y[i], w, 50));
        label->setTag(tags[i]);
        label->setTextColor(i == 2 ? Rgb(114, 207, 220) : Rgb(70, 70, 70));
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setBackgroundColor(plat::Color::clear());
        label->setText(localized(keys[i]));
        label->setFont(plat::Font::boldSystemFontOfSize(lines.fontSize[i]));
        // Setting 0 lifts the line limit; the other labels keep their default.
        if (lines.unlimited[i]) label->setNumberOfLines(0);
        root->addSubview(label);
    }

    // On a Japanese phone the third line is at y 280, while in the other languages it is at 265 or
    // above, so the divider moves down by 20.
    auto divider = std::make_shared<plat::View>(
        pad ? plat::Rect(20, 325, 500, 1) : plat::Rect(20, language == ScreenLanguage::Japanese ? 324 : 304, w - 40, 1));
    divider->setTag(kDividerTag);
    divider->setBackgroundColor(plat::Color::white(0, 0.1));
    root->addSubview(divider);

    const PhoneBottom bottom = PhoneBottomFor(tallSide);
    bottomTableView_ = std::make_shared<plat::TableView>(
        pad ? plat::Rect(30, 355, 480, 220) : plat::Rect(10, 334, w - 20, bottom.tableHeight), plat::TableViewStyle::Plain);
    bottomTableView_->setBackgroundColor(plat::Color::clear());
    bottomTableView_->setScrollEnabled(true);
    bottomTableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    // The table takes its rows and heights from the screen itself, so the row arrays must be
    // consistent whenever it reloads.
    auto self = std::static_pointer_cast<FerrylinkViewController>(shared_from_this());
    bottomTableView_->setDataSource(self);
    bottomTableView_->setTableDelegate(self);
    root->addSubview(bottomTableView_);

    progressView_ = std::make_shared<plat::ProgressView>(
        pad ? plat::Rect(50, 585, 440, 11) : plat::Rect(20, bottom.barY, w - 40, 11));
    progressView_->setProgressTintColor(plat::Color::rgba(1, 0, 0));
    // Stays hidden until handleUploadingStarted shows it.
    progressView_->setHidden(true);
    root->addSubview(progressView_);
}

void FerrylinkViewController::didReceiveMemoryWarning() { plat::ViewController::didReceiveMemoryWarning(); }

bool FerrylinkViewController::shouldAutorotate() const { return plat::Device::isPad(); }

// The four orientation bits 2, 4, 8 and 16 add up to 30.
uint64_t FerrylinkViewController::supportedInterfaceOrientations() const { return plat::Device::isPad() ? 30 : 2; }

bool FerrylinkViewController::shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation) {
    return plat::Device::isPad();
}

// Calling it twice is harmless, which the destructor relies on after doingDone. teardown comes
// before the reset because other holders of the shared pointer may keep the object alive.
void FerrylinkViewController::stopService() {
    if (!httpServer_) return;
    httpServer_->teardown();
    httpServer_.reset();
}

void FerrylinkViewController::stopObserving() { observers_.clear(); }

// Has to equal the length of the row arrays; addStatusRow and trimStatusRows change them together.
int64_t FerrylinkViewController::tableViewNumberOfRowsInSection(plat::TableView*, int64_t) { return rowNum_; }

std::optional<double> FerrylinkViewController::tableViewHeightForRowAtIndexPath(plat::TableView*, plat::IndexPath) {
    return plat::Device::isPad() ? 44.0 : 22.0;
}

std::shared_ptr<plat::TableViewCell> FerrylinkViewController::tableViewCellForRowAtIndexPath(plat::TableView*,
                                                                                            plat::IndexPath path) {
    auto cell = StatusCell::initWithStyleReuseIdentifier(plat::TableViewCellStyle::Default, "");
    cell->setBackgroundColor(plat::Color::clear());
    cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    const auto row = static_cast<size_t>(path.row);
    // A row outside the arrays gives a blank cell instead of reading past their end. The sign is
    // checked too, because a negative row turns into a huge index in the cast above.
    if (path.row < 0 || row >= arrayForStrStatus_.size()) return cell;
    // The localised status text doubles as the row's state, so both sides must come from the same
    // key. Running uploads stand out in colour and all other rows are grey.
    if (arrayForStrStatus_[row] == localized("STRING_FERRYLINK_UPLOADEDING")) {
        cell->_infoText()->setTextColor(Rgb(70, 70, 70));
        cell->_statusText()->setTextColor(Rgb(185, 72, 12));
    } else {
        // The system grey.
        cell->_infoText()->setTextColor(plat::Color::white(0.5));
        cell->_statusText()->setTextColor(plat::Color::white(0.5));
    }
    cell->_infoText()->setText(arrayForStrInfo_[row]);
    cell->_statusText()->setText(arrayForStrStatus_[row]);
    return cell;
}

// Appends one row to all the arrays, trims the oldest if there are too many, and only then lets
// the table reload. It works without a table as well, and the rows show up once one is built.
void FerrylinkViewController::addStatusRow(plat::Str info, const char* statusKey) {
    strInfo_ = info;
    arrayForStrInfo_.push_back(std::move(info));
    arrayForStrStatus_.push_back(localized(statusKey));
    // This number stays with its row, whereas the row's index drops whenever an older row is
    // removed.
    statusRowNumbers_.push_back(nextStatusRowNumber_++);
    ++rowNum_;
    const bool dropped = trimStatusRows();
    if (bottomTableView_) {
        // The new row goes to the bottom; when an old one gave way the
        // content keeps its height and the offset stays.
        if (!dropped) {
            // Moves the content by one step so that the new bottom row comes into view.
            plat::Point offset = bottomTableView_->contentOffset();
            offset.y += kStatusScrollStep;
            bottomTableView_->setContentOffset(offset);
        }
        bottomTableView_->reloadData();
    }
}

bool FerrylinkViewController::trimStatusRows() {
    bool dropped = false;
    while (arrayForStrStatus_.size() > kMaxStatusRows) {
        // The oldest row but the newest, sparing the rows of uploads that may
        // still be running: no more of them run than the service takes
        // connections, so only that many of the newest waiting rows are
        // spared (a client cut off mid-upload leaves a row that waits for
        // good).
        const size_t spared = std::min(pendingRows_.size(), HTTPServer::kMaxConnections);
        // Stays 0 if each row before the newest is spared, so the oldest goes even though it is
        // waiting. The outer loop therefore always makes progress.
        size_t drop = 0;
        // Stops before the newest row. Its upload is not yet in pendingRows_ at this point, so
        // nothing else would protect it.
        for (size_t row = 0; row + 1 < arrayForStrStatus_.size(); ++row) {
            // pendingRows_ is in order of arrival, so the newest waiting uploads are at its end.
            const bool waiting = std::any_of(pendingRows_.end() - static_cast<std::ptrdiff_t>(spared), pendingRows_.end(),
                                             [row](const PendingUploadRow& p) { return p.row == row; });
            if (!waiting) {
                drop = row;
                break;
            }
        }
        // Forgets an upload whose row is going. Its later notice then finds no row: a stored one
        // changes none, and a failed one adds a new row.
        std::erase_if(pendingRows_, [drop](const PendingUploadRow& p) { return p.row == drop; });
        // Rows behind the gap move up by one: with row 2 dropped, an upload waiting on row 5 now
        // points at row 4. Without this, its result would be written to the wrong row.
        for (PendingUploadRow& pending : pendingRows_)
            if (pending.row > drop) --pending.row;
        arrayForStrInfo_.erase(arrayForStrInfo_.begin() + static_cast<std::ptrdiff_t>(drop));
        arrayForStrStatus_.erase(arrayForStrStatus_.begin() + static_cast<std::ptrdiff_t>(drop));
        statusRowNumbers_.erase(statusRowNumbers_.begin() + static_cast<std::ptrdiff_t>(drop));
        --rowNum_;
        dropped = true;
    }
    return dropped;
}

void FerrylinkViewController::handleUploadingStarted(const plat::Notification& notification) {
    const std::string name = NoticeFileName(notification);
    curUploadFilename_ = name;
    const char* pattern = plat::Device::isPad() ? "yyyy/MM/dd  HH:mm" : "HH:mm";
    // Must run before the push below. Trimming may shift the rows, and only afterwards is the last
    // index the new row's.
    addStatusRow(plat::str::fromUtf8(plat::DateFormat(pattern).format(plat::Date::now()) + "  " + name + " "),
                 "STRING_FERRYLINK_UPLOADEDING");
    // The row waits for this upload's own stored notice.
    pendingRows_.push_back({arrayForStrStatus_.size() - 1, plat::str::composedUtf8(StoredUploadName(name))});
    // Starts the bar from zero, since handleUploadingProgress only accepts values above the one
    // shown.
    progressPercent_ = 0;
    if (progressView_) {
        progressView_->setHidden(false);
        progressView_->setProgress(0);
    }
}

void FerrylinkViewController::handleUploadingProgress(const plat::Notification& notification) {
    const auto value = static_cast<float>(NoticeValue(notification).toDouble());
    const double shown = progressView_ ? progressView_->progress() : progressPercent_;
    // The bar only moves forward, and only by more than 0.001: at 0.5 a value of 0.5005 is ignored
    // and 0.502 is shown. Without a bar, progressPercent_ stands in for it.
    if (static_cast<double>(value) > shown + 0.001) {
        if (progressView_) progressView_->setProgress(value);
        progressPercent_ = value;
    }
}

void FerrylinkViewController::handleUploadingFinished(const plat::Notification& notification) {
    const std::string name = NoticeFileName(notification);
    curUploadFilename_.reset();
    progressPercent_ = 0;
    // The row of the upload that was stored, the oldest waiting one of that
    // name; a stored notice without a started row changes no row. The
    // stored name is composed and may be that of a file the upload replaced,
    // so the names compare composed.
    const std::string composed = plat::str::composedUtf8(name);
    // find_if returns the first match, and rows are added in order of arrival, so of two uploads
    // with one name the earlier is settled first.
    auto pending = std::find_if(pendingRows_.begin(), pendingRows_.end(),
                                [&](const PendingUploadRow& row) { return row.storedName == composed; });
    if (pending != pendingRows_.end()) {
        if (pending->row < arrayForStrStatus_.size())
            arrayForStrStatus_[pending->row] = localized("STRING_FERRYLINK_UPLOADED");
        // Done whether or not the row could be updated, so the next upload of that name matches
        // its own row.
        pendingRows_.erase(pending);
    }
    if (progressView_) {
        progressView_->setHidden(true);
        progressView_->setProgress(0);
    }
    if (bottomTableView_) bottomTableView_->reloadData();
    // Sent even when no row was waiting, because the file is in the folder either way.
    if (auto delegate = doneDelegate()) delegate->handleAddFile(name);
}

void FerrylinkViewController::handleUploadingFailed(const plat::Notification& notification) {
    const std::string name = NoticeFileName(notification);
    const plat::Value key = notification.userInfo ? notification.userInfo->get(kUploadFailureReasonKey) : plat::Value();
    const std::string reasonKey = key.kind() == plat::Value::Kind::String ? key.toUtf8() : std::string();
    // The notice carries a localisation key and not a finished text; without one the reason stays
    // empty.
    const plat::Str reason = reasonKey.empty() ? plat::Str() : localized(reasonKey.c_str());
    // The row of the upload that failed, the oldest waiting one of that
    // name, says so with the reason; an upload refused before its name came
    // (or with none) gets a row of its own.
    const std::string composed = plat::str::composedUtf8(StoredUploadName(name));
    auto pending = std::find_if(pendingRows_.begin(), pendingRows_.end(),
                                [&](const PendingUploadRow& row) { return row.storedName == composed; });
    if (pending != pendingRows_.end()) {
        if (pending->row < arrayForStrStatus_.size()) {
            // The row's text already ends with a space, so the dash follows the name directly.
            arrayForStrInfo_[pending->row] += u"\u2014 " + reason;
            arrayForStrStatus_[pending->row] = localized("STRING_FERRYLINK_FAILED");
        }
        pendingRows_.erase(pending);
        if (bottomTableView_) bottomTableView_->reloadData();
    } else {
        const char* pattern = plat::Device::isPad() ? "yyyy/MM/dd  HH:mm" : "HH:mm";
        // This row is final from the start and is not entered in pendingRows_, since no later
        // notice belongs to it.
        addStatusRow(plat::str::fromUtf8(plat::DateFormat(pattern).format(plat::Date::now()) + "  " +
                                         (name.empty() ? std::string() : name + " ")) +
                         u"\u2014 " + reason,
                     "STRING_FERRYLINK_FAILED");
    }
    // The current upload has ended; another one's bar stays.
    if (curUploadFilename_ && *curUploadFilename_ == name) {
        curUploadFilename_.reset();
        progressPercent_ = 0;
        if (progressView_) {
            progressView_->setHidden(true);
            progressView_->setProgress(0);
        }
    }
}

// Adds a finished row that waits for nothing. The date is shown on the phone too, unlike in the
// upload rows.
void FerrylinkViewController::handleFileDeleted(const plat::Notification& notification) {
    const std::string name = NoticeFileName(notification);
    addStatusRow(plat::str::fromUtf8(plat::DateFormat("yyyy/MM/dd  HH:mm").format(plat::Date::now()) + " " + name + " "),
                 "STRING_FERRYLINK_DELETED");
    if (auto delegate = doneDelegate()) delegate->handleDeleteFile(name);
}

void FerrylinkViewController::handleFileLength(const plat::Notification& notification) {
    const int64_t length = NoticeValue(notification).toInt();
    // The length is kept in 32 bits, so a larger one is capped instead of wrapping: 3000000000
    // becomes 2147483647.
    curUploadFilesize_ = static_cast<int32_t>(std::clamp<int64_t>(length, std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max()));
}

// Turns a working screen into the failed one when its server reports the lock. A second notice, or
// one on a screen that had already failed, returns at once. The server object is not released
// here; that is left to doingDone or the destructor.
void FerrylinkViewController::handleAccessLocked(const plat::Notification&) {
    if (!initSuccess_) return;
    initSuccess_ = false;
    accessCode_.clear();
    // buildView puts this same label back into the new panel, so the old address and code have to
    // be cleared from it first.
    urlLabel_->setText(u"");
    if (!isViewLoaded()) return;
    // The whole view again, in the failed state; the rows stay.
    const auto subviews = view()->subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
    buildView();
    // buildView made a new table, and the rows kept in the arrays have to be loaded into it.
    bottomTableView_->reloadData();
}

// Observers end first, so nothing the teardown posts can add rows or reach the delegate. The
// delegate is told once the service has stopped, and the dismissal comes last.
void FerrylinkViewController::doingDone() {
    stopObserving();
    stopService();
    plat::Application::sharedApplication().setIdleTimerDisabled(false);
    if (auto delegate = doneDelegate()) delegate->refreshFile();
    dismissViewControllerAnimatedCompletion(true, {});
}

}  // namespace ferrylink
