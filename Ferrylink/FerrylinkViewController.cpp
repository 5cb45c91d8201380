// The transfer screen's base: its view, the notices it passes on and its
// done action.
#include "FerrylinkViewController.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "FerrylinkBooksViewController.h"
#include "HTTPServer.h"
#include "core/Env.h"
#include "core/Runtime.h"

#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace ferrylink {

namespace {

// Every frame of the tablet's screen assumes this width.
constexpr double kTabletWidth = 540;

// Runs the transfer screen from loading to closing. viewDidLoad subscribes to the upload and
// deletion notices, startService then opens the HTTP server and settles initSuccess_, and
// buildView lays out the working or the failed screen from that flag, so the service has to start
// before the view is built. Notices go through handlers to the weakly held done delegate.
// doingDone and the destructor both give back the server, the observers and the idle timer. The
// endpoint that startService reads is shared by all screens of the process.
enum class ScreenLanguage { Japanese, Chinese, Other };

// Only the first preferred language counts, matched by prefix: "ja-JP" is Japanese and
// "zh-Hans-CN" is Chinese, while a bare "zh", or an empty list, ends as Other.
ScreenLanguage LanguageOf(const plat::DeviceProfile& device) {
    const std::string language = device.languages.empty() ? std::string() : device.languages.front();
    if (language.starts_with("ja")) return ScreenLanguage::Japanese;
    if (language.starts_with("zh-Hans") || language.starts_with("zh-Hant")) return ScreenLanguage::Chinese;
    return ScreenLanguage::Other;
}

// Takes channels from 0 to 255. The divisor is a double because an integer division would turn
// every value below 255 into 0.
plat::Color Rgb(int red, int green, int blue) { return plat::Color::rgba(red / 255.0, green / 255.0, blue / 255.0); }

std::string DecimalText(uint16_t value) {
    // The largest value, 65535, has five digits, so eight bytes always suffice. to_chars writes no
    // terminator, hence the string is built from the end pointer.
    char buffer[8];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The three lines under the panel: their y, bold font sizes and whether
// each may wrap, by state, device, language and screen.
struct TextLines {
    // Measured in the root view, in the order first tip, second tip, state line; the three arrays
    // share that index.
    double y[3];
    double fontSize[3];
    bool unlimited[3];
};

// The failed state is decided first and ignores the books flag, which matters only on a running
// tablet. A failed Chinese phone takes the same lines as Other; only a running one has its own.
TextLines LinesFor(bool running, bool pad, ScreenLanguage language, bool books) {
    const bool japanese = language == ScreenLanguage::Japanese;
    if (!running) {
        if (pad) return {{220, 250, 280}, {17, 17, 17}, {false, true, true}};
        if (japanese) return {{220, 250, 280}, {20, 14, 14}, {false, true, true}};
        return {{220, 244, 265}, {20, 14, 14}, {false, true, true}};
    }
    if (pad) {
        // The zero y values are placeholders that the loop below overwrites, since on the tablet
        // fonts depend on the language but positions depend on the screen.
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
    // The phone's table starts at y 334, so for the listed heights the bar lies 10 below its end:
    // 334 + 180 = 514, with the bar at 524.
    double tableHeight;
    double barY;
};

PhoneBottom PhoneBottomFor(double height) {
    const std::pair<double, PhoneBottom> known[] = {{568, {180, 524}}, {667, {270, 614}}, {736, {360, 704}}};
    for (const auto& [value, bottom] : known)
        if (std::fabs(height - value) < std::numeric_limits<double>::epsilon()) return bottom;
    // Any height not in the list, shorter or taller, gets the small table, which ends at 414.
    return {80, 434};
}

// Where the services of new screens listen.
std::pair<std::optional<std::string>, uint16_t>& ServiceEndpoint() {
    // Runs once, on first use, and registers a reset to the defaults. The reset calls
    // ServiceEndpoint() itself, so it may run only after this initialiser has returned: entering a
    // local static again during its own initialisation is undefined.
    static std::pair<std::optional<std::string>, uint16_t> endpoint = [] {
        plat::SingletonRegistry::add("ferrylink.ServiceEndpoint",
                                     [] { ServiceEndpoint() = {std::nullopt, FerrylinkViewController::kServicePort}; });
        return std::pair<std::optional<std::string>, uint16_t>{std::nullopt, FerrylinkViewController::kServicePort};
    }();
    return endpoint;
}

// The file's name a notice carries; empty when it carries none.
std::string NoticeFileName(const plat::Notification& notification) {
    // A notice without user info, or with a value that is not text, gives an empty name, and the
    // handlers still pass that on to the delegate.
    if (!notification.userInfo) return {};
    plat::Value name = notification.userInfo->get(kTransferFileNameKey);
    if (name.kind() != plat::Value::Kind::String) return {};
    return name.toUtf8();
}

}  // namespace

FerrylinkDoneDelegate::~FerrylinkDoneDelegate() = default;

// Keeps the bundle's path and not the bundle, so the caller's object need not outlive the screen;
// localized and buildView make a Bundle from the path when they need one.
FerrylinkViewController::FerrylinkViewController(std::string nibName, const plat::Bundle& bundle)
    : nibName_(std::move(nibName)), nibBundlePath_(bundle.resourcePath()) {}

// Covers a screen released without its done action. After doingDone the two stop calls find
// nothing left to do. The idle timer is touched only if the view was loaded, because viewDidLoad
// is what disables it.
FerrylinkViewController::~FerrylinkViewController() {
    stopService();
    stopObserving();
    if (isViewLoaded()) plat::Application::sharedApplication().setIdleTimerDisabled(false);
}

std::string FerrylinkViewController::homeDirectory() { return plat::Sandbox::current().root(); }

plat::Str FerrylinkViewController::localized(const char* key) const {
    return plat::Bundle(nibBundlePath_).localizedStringForKeyValueTable(key, u"", "");
}

// Changes the endpoint for later calls of startService; a server that is already set up was given
// its address and port before.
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
    // The screen owns the observer tokens, so a strong reference in their callbacks could keep it
    // alive through itself. shared_from_this also requires that a shared_ptr already owns the
    // screen.
    std::weak_ptr<plat::Object> weakSelf = shared_from_this();
    // Turns a member function into a notice callback. Locking the weak pointer keeps the screen
    // alive for the length of the call, and a notice that comes after its end does nothing.
    auto forward = [weakSelf](void (FerrylinkViewController::*handler)(const plat::Notification&)) {
        return [weakSelf, handler](const plat::Notification& notification) {
            if (auto self = std::static_pointer_cast<FerrylinkViewController>(weakSelf.lock()))
                (self.get()->*handler)(notification);
        };
    };
    uploadingFinishedObserver_ = plat::ObserverToken(
        centre.addObserver(kUploadingFinished, nullptr, forward(&FerrylinkViewController::handleUploadingFinished)));
    fileDeletedObserver_ = plat::ObserverToken(
        centre.addObserver(kFileDeleted, nullptr, forward(&FerrylinkViewController::handleFileDeleted)));
    // Must come before buildView, which reads initSuccess_ and places the urlLabel_ made here.
    startService();
    buildView();
    plat::Application::sharedApplication().setIdleTimerDisabled(true);
}

void FerrylinkViewController::startService() {
    // These names refer to the shared endpoint itself, not to copies of it.
    const auto& [bindAddress, port] = ServiceEndpoint();
    // The whole configuration, access code included, is handed over before start is called.
    httpServer_ = HTTPServer::init();
    httpServer_->setType("_http._tcp.");
    httpServer_->setPort(port);
    httpServer_->setName("Ferrylink");
    httpServer_->setupBuiltInDocroot();
    httpServer_->setServerfile(strServerfile_);
    httpServer_->setBindAddress(bindAddress);
    // A browser gets in only with the code the screen shows.
    accessCode_ = HTTPServer::makeAccessCode();
    httpServer_->setAccessCode(accessCode_);

    // Made whatever the outcome, because buildView uses the label without a null check; on failure
    // it just has no text.
    urlLabel_ = std::make_shared<plat::Label>();
    std::string error;
    initSuccess_ = false;
    // There are three outcomes: a failed start is logged, a start without a known host leaves the
    // server open but the screen failed, and only a start with a host sets initSuccess_.
    if (!httpServer_->start(&error)) {
        plat::Log("ferrylink: the transfer service did not start: " + error);
    } else if (std::optional<std::string> host = bindAddress ? bindAddress : httpServer_->hostName()) {
        // The service stays open without an address until the screen closes.
        std::string text = "http://" + *host + ":" + DecimalText(httpServer_->port()) + "  ";
        // The port in the text is read back from the server, since an endpoint port of 0 asks for
        // any free one and the real number is known only after the start.
        urlLabel_->setText(plat::str::fromUtf8(text) + localized("STRING_FERRYLINK_CODE") + u" " + plat::str::fromUtf8(accessCode_));
        initSuccess_ = true;
    }
    if (!initSuccess_) accessCode_.clear();
}

void FerrylinkViewController::buildView() {
    const bool pad = plat::Device::isPad();
    const plat::Size screen = plat::Device::profile().screen;
    // The shorter side is the phone's width whichever way the profile reports the screen: 667 by
    // 375 gives w 375 and tallSide 667.
    const double w = pad ? kTabletWidth : std::min(screen.width, screen.height);
    const double tallSide = std::max(screen.width, screen.height);
    const ScreenLanguage language = LanguageOf(plat::Device::profile());
    const bool running = initSuccess_;
    plat::View* root = view().get();

    // The phone's bar is 20 taller than the tablet's because its title starts at y 20: 20 + 45 =
    // 65.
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
    // The label belongs to the screen's own view tree, so a strong capture in the tap action would
    // form a cycle.
    std::weak_ptr<plat::Object> weakSelf = shared_from_this();
    close->addGestureRecognizer(std::make_shared<plat::TapGestureRecognizer>([weakSelf](plat::GestureRecognizer*) {
        if (auto self = std::static_pointer_cast<FerrylinkViewController>(weakSelf.lock())) self->doingDone();
    }));
    titleBar->addSubview(close);

    auto separator = std::make_shared<plat::View>(plat::Rect(0, barHeight - 1, w, 1));
    separator->setBackgroundColor(Rgb(215, 191, 177));
    titleBar->addSubview(separator);

    // The title goes into the bar on the tablet and into the root view on the phone. The bar
    // starts at the origin, so the frame means the same place in both.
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
    // At w 375 the shift is 27.5 and the phone's computer picture starts at x 67.5; at w 320 it
    // stays at 40.
    const Picture pictures[] = {
        {"WifiSuccessComputer", "WifiFailedComputer", {40 + shift, 30}, {120, 20}},
        {"WifiSuccessWifiLogo", "WifiFailedWifiLogo", {145 + shift, 50}, {260, 40}},
        {"WifiSuccessiPad", "WifiFailediPad", {200 + shift, 35}, {350, 25}},
    };
    const plat::Bundle bundle(nibBundlePath());
    pictures_.clear();
    for (const Picture& picture : pictures) {
        std::shared_ptr<const plat::Image> image;
        if (auto path = bundle.pathForResourceOfType(running ? picture.running : picture.failed, "png"))
            image = plat::Image::fromFile(*path);
        // A missing picture still gets an empty view, so pictures_ keeps its three entries and
        // their order.
        auto imageView = image ? std::make_shared<plat::ImageView>(image) : std::make_shared<plat::ImageView>();
        // Only the origin changes; the size stays the one the image view came with.
        plat::Rect frame = imageView->frame();
        frame.origin = pad ? picture.tablet : picture.phone;
        imageView->setFrame(frame);
        imageView->setAutoresizingMask(plat::kFlexibleTopMargin | plat::kFlexibleBottomMargin);
        panel->addSubview(imageView);
        pictures_.push_back(imageView);
    }
    urlLabel_->setFrame(pad ? plat::Rect(130, 125, 280, 30) : plat::Rect(20, 125, w - 40, 30));
    urlLabel_->setFont(plat::Font::systemFontOfSize(17));
    urlLabel_->layer().setCornerRadius(16);
    urlLabel_->setAutoresizingMask(plat::kFlexibleTopMargin | plat::kFlexibleBottomMargin);
    panel->addSubview(urlLabel_);
    // This has to follow the addSubview calls above: views added after the resize would not be
    // moved by it.
    if (!pad) {
        // Autoresizing moves the pictures and the address with the panel.
        plat::Rect frame = panel->frame();
        frame.size.height = 160;
        panel->setFrame(frame);
    }

    // Runs from viewDidLoad, when construction is complete, so the cast sees the real subclass. A
    // fonts screen gives null and takes the font texts.
    const bool books = dynamic_cast<const FerrylinkBooksViewController*>(this) != nullptr;
    const TextLines lines = LinesFor(running, pad, language, books);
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
        // Zero lines means no limit, so the text may wrap.
        if (lines.unlimited[i]) label->setNumberOfLines(0);
        root->addSubview(label);
    }

    // A Japanese phone has its third line at y 280 in both states, the other languages at 265 at
    // most, so its divider lies 20 lower.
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
    root->addSubview(bottomTableView_);

    progressView_ = std::make_shared<plat::ProgressView>(
        pad ? plat::Rect(50, 585, 440, 11) : plat::Rect(20, bottom.barY, w - 40, 11));
    progressView_->setProgressTintColor(plat::Color::rgba(1, 0, 0));
    progressView_->setHidden(true);
    root->addSubview(progressView_);
}

void FerrylinkViewController::didReceiveMemoryWarning() { plat::ViewController::didReceiveMemoryWarning(); }

bool FerrylinkViewController::shouldAutorotate() const { return plat::Device::isPad(); }

// 30 is 2 + 4 + 8 + 16, one bit for each of the four orientations.
uint64_t FerrylinkViewController::supportedInterfaceOrientations() const { return plat::Device::isPad() ? 30 : 2; }

bool FerrylinkViewController::shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation) {
    return plat::Device::isPad();
}

// May be called again, as the destructor does after doingDone. teardown is called explicitly
// because httpServer() gives out the shared pointer, and another holder could keep the server
// alive past the reset.
void FerrylinkViewController::stopService() {
    if (!httpServer_) return;
    httpServer_->teardown();
    httpServer_.reset();
}

void FerrylinkViewController::stopObserving() {
    uploadingFinishedObserver_ = plat::ObserverToken();
    fileDeletedObserver_ = plat::ObserverToken();
}

void FerrylinkViewController::handleUploadingFinished(const plat::Notification& notification) {
    if (auto delegate = doneDelegate()) delegate->handleAddFile(NoticeFileName(notification));
}

void FerrylinkViewController::handleFileDeleted(const plat::Notification& notification) {
    if (auto delegate = doneDelegate()) delegate->handleDeleteFile(NoticeFileName(notification));
}

// The service and the notices end before refreshFile, so the delegate reads the folder when this
// screen passes on no more changes. The dismissal comes last.
void FerrylinkViewController::doingDone() {
    stopService();
    stopObserving();
    plat::Application::sharedApplication().setIdleTimerDisabled(false);
    if (auto delegate = doneDelegate()) delegate->refreshFile();
    dismissViewControllerAnimatedCompletion(true, {});
}

}  // namespace ferrylink
