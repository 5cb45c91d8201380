// The transfer screen's base: its view, the notices it passes on and its
// done action.
#include "FerrylinkViewController.h"

#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace ferrylink {

namespace {

constexpr double kTitleHeight = 44;
constexpr double kCloseWidth = 88;

// The file's name a notice carries; empty when it carries none.
std::string NoticeFileName(const plat::Notification& notification) {
    if (!notification.userInfo) return {};
    plat::Value name = notification.userInfo->get(kTransferFileNameKey);
    if (name.kind() != plat::Value::Kind::String) return {};
    return name.toUtf8();
}

}  // namespace

FerrylinkDoneDelegate::~FerrylinkDoneDelegate() = default;

FerrylinkViewController::FerrylinkViewController(std::string nibName, const plat::Bundle& bundle)
    : nibName_(std::move(nibName)), nibBundlePath_(bundle.resourcePath()) {}

FerrylinkViewController::~FerrylinkViewController() { stopObserving(); }

std::string FerrylinkViewController::homeDirectory() { return plat::Sandbox::current().root(); }

plat::Str FerrylinkViewController::localized(const char* key) const {
    return plat::Bundle(nibBundlePath_).localizedStringForKeyValueTable(key, u"", "");
}

void FerrylinkViewController::loadView() {
    auto view = std::make_shared<plat::View>(plat::Device::screenBounds());
    view->setBackgroundColor(plat::Color::whiteColor());
    double width = view->bounds().size.width;

    auto title = std::make_shared<plat::Label>(plat::Rect(0, 0, width, kTitleHeight));
    title->setTag(kTitleLabelTag);
    title->setText(localized("STRING_BOOKMANAGER_FERRYLINK"));
    title->setTextAlignment(plat::TextAlignment::Center);
    title->setAutoresizingMask(plat::kFlexibleWidth);
    view->addSubview(title);

    auto close = std::make_shared<plat::Button>(plat::Rect(width - kCloseWidth, 0, kCloseWidth, kTitleHeight));
    close->setTag(kCloseButtonTag);
    close->setTitleForState(localized("STRING_CLOSE"), plat::kControlStateNormal);
    close->setAutoresizingMask(plat::kFlexibleLeftMargin);
    std::weak_ptr<plat::Object> weakSelf = shared_from_this();
    close->addTargetForControlEvents(
        [weakSelf](plat::Control*) {
            if (auto self = std::static_pointer_cast<FerrylinkViewController>(weakSelf.lock())) self->doingDone();
        },
        plat::kControlEventTouchUpInside);
    view->addSubview(close);
    setView(view);
}

void FerrylinkViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    auto& centre = plat::NotificationCenter::defaultCenter();
    std::weak_ptr<plat::Object> weakSelf = shared_from_this();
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

void FerrylinkViewController::doingDone() {
    stopObserving();
    if (auto delegate = doneDelegate()) delegate->refreshFile();
    dismissViewControllerAnimatedCompletion(true, {});
}

}  // namespace ferrylink
