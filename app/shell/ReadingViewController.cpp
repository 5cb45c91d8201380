// The reading screen: opening the book and keeping the home page informed.
#include "shell/ReadingViewController.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <charconv>
#include <system_error>
#include <utility>

#include "core/Files.h"
#include "core/Notify.h"
#include "core/Runtime.h"
#include "shared/FileKinds.h"
#include "shared/HomePage.h"
#include "shared/ReadingCompanion.h"
#include "shared/ReadingMessages.h"
#include "shell/AppDelegate.h"
#include "shell/BookDocument.h"
#include "shell/BookType.h"
#include "shell/DeviceInfoService.h"
#include "shell/NativeValueConverter.h"
#include "shell/ReadingBookmarkViewController.h"
#include "shell/ReadingCatalogViewController.h"
#include "tk/MessageCentre.h"
#include "ui/Shell.h"
#include "ui/View.h"

namespace app::shell {

using plat::tk::MessageCentre;

namespace {

// What the screen shows where a chapter has no title.
constexpr char kEmptyTitleText[] = "-";
// How often the bars, while they are up, look whether the page changed.
constexpr double kBarsFollowInterval = 0.25;
// The percent text: 100 × the percent with one decimal, then the sign.
constexpr char kPercentSign[] = "%";
// The property list in Library/ that keeps the brightness, and its key.
constexpr char kReaderSettingsFile[] = "ReaderSettings.plist";
constexpr char kLightDegreeKey[] = "LightDegree";

// The screen's own background, and the background of the SDK's view.
plat::Color ScreenBackground() { return plat::Color::rgba(111 / 255.0, 113 / 255.0, 120 / 255.0); }
plat::Color Rgb255(int red, int green, int blue) { return plat::Color::rgba(red / 255.0, green / 255.0, blue / 255.0); }

plat::Rect MainScreenBounds() {
    const plat::Size screen = plat::Device::profile().screen;
    return plat::Rect(0, 0, screen.width, screen.height);
}


std::string PercentText(double percent) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, 100 * percent, std::chars_format::fixed, 1);
    if (error != std::errc()) return DefaultText;
    return std::string(buffer, end) + kPercentSign;
}

// Whether the font file maps the common ideographs, so that it can stand
// for the book's Chinese text.
bool FontHasIdeographs(const std::string& path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    bool found = false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        found = FT_Get_Char_Index(face, 0x4E2D) != 0 && FT_Get_Char_Index(face, 0x6587) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return found;
}

// Keeps the screen alive while its coroutine runs: the renderer may let the
// screen go while an open or a close is still under way.
plat::Task<void> OpenKeepingAlive(std::shared_ptr<ReadingViewController> screen) {
    auto open = screen->OpenBookAfter();
    co_await open;
}

plat::Task<void> CloseKeepingAlive(std::shared_ptr<ReadingViewController> screen) {
    auto close = screen->CloseBook();
    co_await close;
}

}  // namespace

ReadingViewController::ReadingViewController() : companion_(std::make_shared<ReadingCompanion>()) {
    setTitle(plat::str::fromUtf8(kNibName));
}

ReadingViewController::~ReadingViewController() {
    if (barsFollow_) plat::MainLoop::main().invalidate(barsFollow_);
    // No search step may outlive the screen it reports to.
    ResetSearchScreen();
    // A screen dropped without its close must leave no handler behind.
    Unsubscribe();
    plat::MainLoop::main().cancelPerforms(this);
}

void ReadingViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    view()->setFrame(MainScreenBounds());
    // The screen, and the book's page in it, follow the window when the
    // device turns: the scene lays its pages out again for the new frame.
    view()->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    std::weak_ptr<ReadingViewController> weak = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    view()->observeFrame([weak](plat::View*, plat::Rect before, plat::Rect after) {
        if (before.size == after.size) return;
        // Once every view has its new frame: the pages are laid out again
        // for it (a reflowed book paged anew).
        plat::MainLoop::main().post([weak] {
            auto screen = weak.lock();
            if (screen && screen->scene_ && !screen->restoring_) screen->scene_->updateView();
        });
    });
    view()->setBackgroundColor(ScreenBackground());
    ReadingCompanion::Attach(companion_);

    const plat::Rect screen = MainScreenBounds();
    busyIndicator_ = std::make_shared<plat::ActivityIndicatorView>(
        plat::Rect(screen.size.width / 2 - 15, screen.size.height / 2 - 15, 30, 30));
    busyIndicator_->setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin |
                                        plat::kFlexibleTopMargin | plat::kFlexibleBottomMargin);
    busyIndicator_->setHidesWhenStopped(true);
    view()->addSubview(busyIndicator_);
    Subscribe();
}

void ReadingViewController::viewWillDisappear(bool animated) {
    plat::ViewController::viewWillDisappear(animated);
    plat::shell::setWindowTitle(DeviceInfoService::TextKey(FixedText::AppName));
    if (isViewLoaded()) view()->removeFromSuperview();
    plat::MainLoop::main().cancelPerforms(this);
    plat::detach(CloseKeepingAlive(std::static_pointer_cast<ReadingViewController>(shared_from_this())));
}

void ReadingViewController::didReceiveMemoryWarning() { plat::ViewController::didReceiveMemoryWarning(); }

void ReadingViewController::Subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    MessageCentre::Subscribe<HomePage, std::string>(
        this, SearchMessage, [this](HomePage&, const std::string& text) { ShowSearch(text); });
    MessageCentre::Subscribe<HomePage>(this, NightModeMessage, [this](HomePage&) { ToggleNightMode(); });
    MessageCentre::Subscribe<HomePage>(this, ContentsMessage, [this](HomePage&) { ShowContents(); });
    MessageCentre::Subscribe<HomePage>(this, ToggleBookmarkMessage, [this](HomePage&) { ToggleBookmark(); });
    MessageCentre::Subscribe<HomePage>(this, SwitchStrategyMessage, [this](HomePage&) { SwitchStrategy(); });
    MessageCentre::Subscribe<HomePage, double>(this, GotoPercentMessage,
                                               [this](HomePage&, const double& percent) { GotoPercent(percent); });
}

void ReadingViewController::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    MessageCentre::Unsubscribe<HomePage, std::string>(this, SearchMessage);
    MessageCentre::Unsubscribe<HomePage>(this, NightModeMessage);
    MessageCentre::Unsubscribe<HomePage>(this, ContentsMessage);
    MessageCentre::Unsubscribe<HomePage>(this, ToggleBookmarkMessage);
    MessageCentre::Unsubscribe<HomePage>(this, SwitchStrategyMessage);
    MessageCentre::Unsubscribe<HomePage, double>(this, GotoPercentMessage);
}

// ---- Opening ----------------------------------------------------------------------------------------

int32_t ReadingViewController::LoadBook(const std::string& path, const std::string& password) {
    path_ = path;
    password_ = plat::Secret(password);

    // The book-document step: the title, read without showing the book.
    BookDocument& document = BookDocument::Instance();
    (void)BookTypeFromExtension(path_);
    const int32_t result = document.Open(path_, password_);
    if (result != 0) return result;
    title_ = document.Title();
    if (title_.empty()) title_ = plat::fs::fileName(path_);
    MessageCentre::Send<ReadingScreenSender, std::string>(*this, BookTitleMessage, title_);
    // The window bears the whole title, which the top bar may cut.
    plat::shell::setWindowTitle(title_ + " \u2014 " + DeviceInfoService::TextKey(FixedText::AppName));
    document.Close();

    if (!isViewLoaded()) view();
    busyIndicator_->startAnimating();
    auto self = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    plat::MainLoop::main().performAfter(self, plat::PerformKey{"OpenBookAfter"}, plat::Seconds(kOpenDelaySeconds),
                                        [this] { plat::detach(OpenKeepingAlive(
                                                     std::static_pointer_cast<ReadingViewController>(
                                                         shared_from_this()))); });
    return 0;
}

plat::Task<void> ReadingViewController::OpenBookAfter() {
    sdk::OrvelKitScene created = sdk::OrvelKitScene::create();
    if (!created.handle()) co_return;
    DestroyScene();  // a second open in one screen lets the first scene go
    scene_.emplace(std::move(created));
    const int32_t type = BookTypeFromExtension(path_);
    sdk::OrvelKitSetting::setViewBoundryRect(MainScreenBounds());

    int32_t result = 0;
    if (!password_.empty()) {
        result = scene_->openWithKeyWithType(path_, &password_, type);
        fileRecord_.IsProtected = 1;  // set whatever the open answers
    } else {
        result = scene_->openWithType(path_, type);
    }
    if (result != 0) {
        DestroyScene();
        if (busyIndicator_) busyIndicator_->stopAnimating();
        co_return;
    }

    fileRecord_.Path = path_;
    fileRecord_.Password = password_.clone();
    fileRecord_.OpenedAt = TimeText();

    auto self = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    sceneDelegate_ = std::make_shared<ReadingSceneDelegate>();
    sceneDelegate_->owner = self;
    scene_->setDelegate(sceneDelegate_);
    scene_->setResponder(self);

    auto sdkView = scene_->getOrvelKitView();
    if (!sdkView || !sdkView->handle()) {
        DestroyScene();
        if (busyIndicator_) busyIndicator_->stopAnimating();
        co_return;
    }
    sdkView->handle()->setBackgroundColor(SceneViewColor());
    sdkView->handle()->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    view()->addSubview(sdkView->handle());
    if (busyIndicator_) view()->bringSubviewToFront(busyIndicator_.get());
    ApplyReaderSettings(type);
    // The page fills the screen, under the brightness the reader keeps.
    scene_->setOrvelKitViewFrame(MainScreenBounds());
    scene_->updateViewWithoutDrawing();

    auto restore = RestoreReadingState();
    co_await restore;

    // The screen may have closed while the state was restored.
    if (!scene_) co_return;
    scene_->updateView();
    if (plat::View* host = view()->superview()) view()->setFrame(host->bounds());
    openedFlowScale_ = CurrentFlowScale();
    // The bars are up as the book opens: they show where it opened (a
    // restored position has told them already), and follow the page.
    if (barsVisible_) {
        UpdateProgress(nullptr);
        FollowPageWithBars(true);
    }
}

void ReadingViewController::DestroyScene() {
    FollowPageWithBars(false);
    ResetSearchScreen();  // the search's steps run over the scene
    if (!scene_) return;
    scene_->close();
    sdk::OrvelKitScene::destroy(&*scene_);
    scene_.reset();
    sceneDelegate_.reset();
}

void ReadingViewController::ApplyReaderSettings(int32_t) {
    // Both reading fonts are the reading font the first launch copied; the
    // Chinese one only when that font has the ideographs, since a font
    // without them would draw the book's Chinese text as nothing.
    const std::string font = AppDelegate::ReadingFontTarget();
    if (FontHasIdeographs(font)) sdk::OrvelKitSetting::setGBKFontWithPath(font, font);
    sdk::OrvelKitSetting::setAnsiFontWithPath(font, font);
    sdk::OrvelKitSetting::setViewLayout(0);
    sdk::OrvelKitSetting::setViewDegree(StoredLightDegree());
    sdk::OrvelKitSetting::setViewDegreeByGesture(true);
    if (scene_) {
        scene_->setAnnotationEnabled(false);
        scene_->setSharedEnabled(false);
        scene_->setDictionaryEnabled(false);
        scene_->setSearchingEnabled(false);
        scene_->setDocStrategy(1);
    }
    ApplyBackground();
}

void ReadingViewController::ApplyBackground() {
    sdk::OrvelKitViewBackground background;
    background.setIsNightMode(nightMode_);
    if (nightMode_) {
        background.setTextColor(Rgb255(191, 190, 186));
        background.setBacgroundColor(Rgb255(101, 81, 69));
    } else {
        background.setBacgroundColor(Rgb255(191, 190, 186));
    }
    sdk::OrvelKitSetting::setBackground(&background);
}

void ReadingViewController::ToggleNightMode() {
    nightMode_ = !nightMode_;
    ApplyBackground();
    if (scene_) scene_->updateView();
}

// ---- Keeping the home page informed -----------------------------------------------------------------

void ReadingViewController::UpdateProgress(const std::shared_ptr<plat::Dict>& position) {
    if (!barsVisible_) return;
    double value = 0;
    if (scene_) {
        std::shared_ptr<plat::Dict> current = position;
        if (!current) {
            current = plat::Dict::make();
            scene_->getCurrentPosition(current);
        }
        const std::string percentKey = DeviceInfoService::TextKey(FixedText::PositionPercent);
        const std::string countKey = DeviceInfoService::TextKey(FixedText::PositionTotalNumber);
        if (current->has(percentKey)) {
            value = static_cast<float>(NativeValueConverter::ToDouble(current->get(percentKey)));
        } else if (current->has(countKey)) {
            // A book of no pages is at its start, not at a division by zero.
            const int32_t count = NativeValueConverter::ToInt(current->get(countKey));
            value = count > 0 ? 1.0 / count : 0.0;
        }
    }
    progressArmed_ = false;
    MessageCentre::Send<ReadingScreenSender, double>(*this, ReadingProgressMessage, value);
    SendPositionTexts();
    SendBookmarkState();
}

void ReadingViewController::SendPositionTexts() {
    if (!scene_) return;
    shownPosition_ = PositionTexts();
    MessageCentre::Send<ReadingScreenSender, std::vector<std::string>>(*this, ReadingPositionMessage, shownPosition_);
}

std::vector<std::string> ReadingViewController::PositionTexts() {
    if (!scene_) return {};
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);

    std::vector<std::string> texts(4);
    const std::string chapterKey = DeviceInfoService::TextKey(FixedText::PositionCatalogInfo);
    std::string chapter = position->has(chapterKey) ? NativeValueConverter::ToText(position->get(chapterKey)) : "";
    if (chapter.empty() || chapter == kEmptyTitleText) chapter = FileKinds::NameWithoutExtension(title_);
    texts[0] = chapter;
    const std::string percentKey = DeviceInfoService::TextKey(FixedText::PositionPercent);
    texts[1] = position->has(percentKey) ? PercentText(NativeValueConverter::ToDouble(position->get(percentKey)))
                                         : std::string(DefaultText);
    const std::string pageKey = DeviceInfoService::TextKey(FixedText::PositionPage);
    texts[2] = position->has(pageKey) ? NativeValueConverter::ToText(position->get(pageKey)) : std::string(DefaultText);
    const std::string countKey = DeviceInfoService::TextKey(FixedText::PositionTotalNumber);
    texts[3] = position->has(countKey) ? NativeValueConverter::ToText(position->get(countKey)) : std::string(DefaultText);
    return texts;
}

void ReadingViewController::SetBarsVisible(bool visible) {
    MessageCentre::Send<ReadingScreenSender, bool>(*this, BarsVisibleMessage, visible);
    barsVisible_ = visible;
    FollowPageWithBars(visible);
    if (visible) SendPositionTexts();
}

void ReadingViewController::FollowPageWithBars(bool follow) {
    if (!follow) {
        if (barsFollow_) plat::MainLoop::main().invalidate(barsFollow_);
        barsFollow_ = 0;
        return;
    }
    if (barsFollow_) return;
    // A turn by a key or a click at a side tells the screen nothing, and
    // leaves the bars up: they are brought up to date when the page shown
    // is another than the one they tell.
    std::weak_ptr<ReadingViewController> weak = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    barsFollow_ = plat::MainLoop::main().timer(plat::Seconds(kBarsFollowInterval), true, [weak](plat::TimerId) {
        auto screen = weak.lock();
        if (!screen || !screen->scene_ || !screen->barsVisible_ || screen->restoring_) return;
        if (screen->PositionTexts() != screen->shownPosition_) screen->UpdateProgress(nullptr);
    });
}

void ReadingViewController::SendBookmarkState() {
    if (!scene_) return;
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);
    const std::string key = DeviceInfoService::TextKey(FixedText::PositionHasBookMark);
    if (!position->has(key)) return;
    MessageCentre::Send<ReadingScreenSender, bool>(*this, BookmarkStateMessage,
                                                   NativeValueConverter::ToBool(position->get(key)));
}

void ReadingViewController::ToggleBookmark() {
    if (!scene_) return;
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);
    const std::string key = DeviceInfoService::TextKey(FixedText::PositionHasBookMark);
    if (!position->has(key)) return;
    const bool marked = NativeValueConverter::ToBool(position->get(key));
    if (marked) scene_->deleteBookMark(-1);  // the bookmark at the current position
    else scene_->addBookMark();
    MessageCentre::Send<ReadingScreenSender, bool>(*this, BookmarkStateMessage, !marked);
    PostBookmarksChanged();
}

void ReadingViewController::PostBookmarksChanged() {
    plat::NotificationCenter::defaultCenter().post(
        std::string(ReadingBookmarkViewController::kBookmarksChangedNotification), this);
}

void ReadingViewController::SwitchStrategy() {
    if (!scene_) return;
    ResetSearchScreen();
    scene_->switchStrategy();
    const plat::Size size = view()->bounds().size;
    sdk::OrvelKitSetting::setViewBoundryRect(plat::Rect(0, 0, size.width, size.height));
    scene_->updateView();
    // The strategy the book is in now, fixed pages included: the home page's
    // mode follows this message.
    MessageCentre::Send<ReadingScreenSender, int32_t>(*this, StrategyMessage,
                                                      scene_->getDocStrategy() == ReflowStrategy ? 1 : 0);
    MessageCentre::Send<ReadingScreenSender, bool>(*this, StrategySwitchableMessage, scene_->canSwitchStrategy());
    if (barsVisible_) SendPositionTexts();
}

void ReadingViewController::GotoPercent(double percent) {
    if (!progressArmed_) {
        // The first percent after a progress report is the slider following
        // that report, not the reader.
        progressArmed_ = true;
        return;
    }
    if (!scene_) return;
    auto position = plat::Dict::make();
    scene_->getPosfromPercentToPos(percent, position);
    scene_->gotoPosition(position);
    scene_->updateView();
    SetBarsVisible(true);
    MessageCentre::Send<ReadingScreenSender, bool>(*this, BookmarkStateMessage, false);
}

std::string ReadingViewController::CurrentChapterText() {
    if (!scene_) return DefaultText;
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);
    const std::string key = DeviceInfoService::TextKey(FixedText::PositionCatalogInfo);
    if (!position->has(key)) return DefaultText;
    return NativeValueConverter::ToText(position->get(key));
}

std::string ReadingViewController::TimeText() { return FileRecord::FormatTime(plat::Date::now()); }

plat::Color ReadingViewController::SceneViewColor() { return ScreenBackground(); }

// ---- Contents -------------------------------------------------------------------------------------

void ReadingViewController::ShowContents() {
    if (!contentsScreen_) {
        contentsScreen_ = std::make_shared<ReadingContentsViewController>();
        contentsScreen_->host = std::static_pointer_cast<ReadingViewController>(shared_from_this());
        contentsScreen_->documentType = BookTypeFromExtension(path_);
    } else if (contentsScreen_->isViewLoaded()) {
        contentsScreen_->RefreshLists();
    }
    if (DeviceInfoService::IsTablet()) {
        contentsScreen_->setModalPresentationStyle(plat::ModalPresentationStyle::FormSheet);
        if (presentedViewController() != contentsScreen_.get())
            presentViewControllerAnimatedCompletion(contentsScreen_, true, nullptr);
    } else {
        view()->addSubview(contentsScreen_->view());
    }
    SetBarsVisible(false);
}

void ReadingViewController::CloseContents() {
    if (contentsScreen_) contentsScreen_->EndTyping();
    if (DeviceInfoService::IsTablet()) {
        // Only the contents screen: the search screen is presented the same way.
        if (contentsScreen_ && presentedViewController() == contentsScreen_.get())
            dismissViewControllerAnimatedCompletion(true, nullptr);
    } else if (contentsScreen_ && contentsScreen_->isViewLoaded()) {
        contentsScreen_->view()->removeFromSuperview();
    }
}

void ReadingViewController::DeleteBookmark(int32_t index) {
    if (!scene_) return;
    scene_->deleteBookMark(index);
    PostBookmarksChanged();
}

std::shared_ptr<plat::Array> ReadingViewController::GetBookmarks() {
    return scene_ ? scene_->getBookMarks() : nullptr;
}

void ReadingViewController::EditBookmarkTitle(const std::string& title, int32_t index) {
    if (!scene_) return;
    scene_->editingBookMarkOldTitleWithIndex(title, index);
    PostBookmarksChanged();
}

std::shared_ptr<plat::ViewController> ReadingViewController::GetAnnotationList() {
    return scene_ ? scene_->getAnnotationViewController() : nullptr;
}

std::shared_ptr<plat::Array> ReadingViewController::GetCatalog() { return scene_ ? scene_->getCatalog() : nullptr; }

void ReadingViewController::StartGenerateCatalog() {
    if (scene_) scene_->startGenerateCatalog();
}

void ReadingViewController::DeleteCatalog() {
    if (scene_) scene_->deleteCatalog();
}

void ReadingViewController::GotoAndCloseContents(const std::shared_ptr<plat::Dict>& position) {
    SetBarsVisible(true);
    if (scene_ && position) {
        scene_->gotoPosition(position);
        UpdateProgress(nullptr);
    }
    CloseContents();
}

// ---- Brightness -------------------------------------------------------------------------------------

namespace {
std::string ReaderSettingsPath() { return plat::Sandbox::current().library() + "/" + kReaderSettingsFile; }
}  // namespace

double ReadingViewController::StoredLightDegree() {
    auto settings = plat::plist::readFile(ReaderSettingsPath());
    if (!settings || settings->kind() != plat::Value::Kind::Dict) return 1.0;
    const plat::Value degree = settings->dict()->get(kLightDegreeKey);
    if (degree.kind() != plat::Value::Kind::Double && degree.kind() != plat::Value::Kind::Int) return 1.0;
    const double value = degree.toDouble(1.0);
    // A degree outside 0 to 1 (a damaged file) reads as full brightness.
    if (!(value >= 0.0 && value <= 1.0)) return 1.0;
    return value;
}

bool ReadingViewController::StoreLightDegree(double degree) {
    if (!(degree >= 0.0 && degree <= 1.0)) return false;
    auto settings = plat::Dict::make();
    if (auto stored = plat::plist::readFile(ReaderSettingsPath());
        stored && stored->kind() == plat::Value::Kind::Dict)
        settings = stored->dict()->copy();
    settings->set(kLightDegreeKey, degree);
    return plat::plist::writeFile(ReaderSettingsPath(), plat::Value(settings));
}

void ReadingViewController::ReadingSceneDelegate::saveLightDegree(double degree) { StoreLightDegree(degree); }

void ReadingViewController::ReadingSceneDelegate::donePageDrawing() {
    auto screen = owner.lock();
    if (!screen) return;
    ++screen->pagesDrawn_;
}

// Both arrive on the engine's outline thread; the notifications are posted
// on the main thread, where the catalogue screen's handlers run.
void ReadingViewController::ReadingSceneDelegate::processingCatalog(double progress) {
    plat::MainLoop::main().post([progress] {
        auto info = plat::Dict::make();
        info->set(std::string(ReadingCatalogViewController::kProgressKey), progress);
        plat::NotificationCenter::defaultCenter().post(std::string(ReadingCatalogViewController::kProgressNotification),
                                                       nullptr, info);
    });
}

void ReadingViewController::ReadingSceneDelegate::completedCatalog() {
    plat::MainLoop::main().post([] {
        plat::NotificationCenter::defaultCenter().post(std::string(ReadingCatalogViewController::kCompletedNotification));
    });
}

}  // namespace app::shell
