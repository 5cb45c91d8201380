// The reading screen's keys: what a desktop reader's keyboard does over the
// book, on top of the page keys the window turns into taps.
#include <algorithm>
#include <utility>

#include "search/SearchBinding.h"
#include "search/SearchViewController.h"
#include "shared/HomePage.h"
#include "shared/ReadingMessages.h"
#include "shell/DeviceInfoService.h"
#include "shell/NativeValueConverter.h"
#include "shell/ReadingKeysViewController.h"
#include "shell/ReadingViewController.h"
#include "tk/Application.h"
#include "tk/Page.h"

namespace app::shell {

namespace {

// One step of Control+plus and Control+minus.
constexpr double kZoomStep = 1.25;
// A pinch this narrow always ends below a fixed page's smallest zoom,
// which sends it back to its fitted size.
constexpr double kZoomToFitFactor = 0.01;

// Tells the caller which keys to swallow while a sheet covers the page; names must match exactly.
bool IsPageKey(const std::string& key) {
    static const char* const kKeys[] = {"Left", "Right", "Up", "Down", "Page_Up", "Page_Down", "space", "Home", "End"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
}

}  // namespace

// A sheet counts only while its superview is this screen's own view, so a contents or search
// screen that was made earlier and since taken away gives none. Contents is tested first, so with
// both laid over the page Escape closes it before the search.
plat::ViewController* ReadingViewController::SheetOverScreen() {
    if (!isViewLoaded()) return nullptr;
    plat::View* own = view().get();
    if (contentsScreen_ && contentsScreen_->isViewLoaded() && contentsScreen_->view()->superview() == own)
        return contentsScreen_.get();
    if (auto search = searchScreen(); search && search->isViewLoaded() && search->view()->superview() == own)
        return search.get();
    return nullptr;
}

// True means the key was used up here. The order matters: a sheet takes precedence over the book,
// and a missing scene over all the shortcuts.
bool ReadingViewController::pressKey(const plat::RawEvent& key) {
    const bool control = key.modifiers & plat::RawEvent::kControl;
    const std::string& name = key.key;
    // While a sheet is up, Control+d returns true without touching the bookmark, whereas F1
    // returns false and opens nothing.
    if (plat::ViewController* sheet = SheetOverScreen()) {
        // A phone's sheet lies over the page: Escape closes it, and no key
        // reaches the page under it.
        if (name != "Escape") return IsPageKey(name) || control;
        if (sheet == contentsScreen_.get()) CloseContents();
        else if (auto search = searchScreen()) search->backToPrevious();
        return true;
    }
    // Until the scene exists every key goes to the base class, Control+w included, so the
    // shortcuts below can count on an open book.
    if (!scene_) return plat::ViewController::pressKey(key);
    if (name == "F1" || (control && (name == "question" || name == "slash"))) {
        ShowKeys();
        return true;
    }
    if (!control) {
        if (name == "Home" || name == "End") {
            GotoBookEdge(name == "End");
            return true;
        }
        if (name == "F9") {
            ShowContents();
            return true;
        }
        return plat::ViewController::pressKey(key);
    }
    // Two plus steps scale by 1.25 * 1.25 = 1.5625, and each minus step multiplies by 0.8, which
    // undoes one of them exactly in effect.
    if (name == "f") ShowSearch(std::nullopt);
    else if (name == "Home" || name == "End") GotoBookEdge(name == "End");
    else if (name == "plus" || name == "equal" || name == "KP_Add") ZoomPage(kZoomStep);
    else if (name == "minus" || name == "KP_Subtract") ZoomPage(1 / kZoomStep);
    else if (name == "0" || name == "KP_0") ZoomToFit();
    else if (name == "c") copyTextMenuItem(std::make_shared<plat::Object>());
    else if (name == "d") ToggleBookmark();
    else if (name == "i") ToggleNightMode();
    else if (name == "w") CloseReading();
    else return plat::ViewController::pressKey(key);
    return true;
}

void ReadingViewController::GotoBookEdge(bool end) {
    if (!scene_) return;
    auto position = plat::Dict::make();
    scene_->getPosfromPercentToPos(end ? 1.0 : 0.0, position);
    scene_->gotoPosition(position);
    scene_->updateView();
    // Reported after the jump so that the home page gets the new place. UpdateProgress sends
    // nothing while the bars are hidden, so the bookmark state is then sent by itself.
    if (barsVisible_) UpdateProgress(nullptr);
    else SendBookmarkState();
}

void ReadingViewController::ZoomPage(double factor) {
    if (!scene_) return;
    auto sdkView = scene_->getOrvelKitView();
    plat::View* shown = sdkView ? sdkView->handle().get() : nullptr;
    plat::Window* window = shown ? shown->window() : nullptr;
    if (!window) return;
    const plat::Rect bounds = shown->bounds();
    // The pinch is given in window coordinates, hence the conversion with a null target; a view
    // with bounds 800 by 600 from the origin is pinched about its own (400, 300).
    window->pinchAt(shown->convertPointToView(plat::Point{bounds.midX(), bounds.midY()}, nullptr), factor);
}

void ReadingViewController::ZoomToFit() {
    if (!scene_) return;
    if (scene_->getDocStrategy() != ReflowStrategy) {
        ZoomPage(kZoomToFitFactor);
        return;
    }
    // Reflowed text goes back to the scale it opened at.
    const double scale = CurrentFlowScale();
    // Pinch factors multiply the present scale: opened at 1.0 and now at 1.5625, the factor is
    // 0.64. A zero on either side means no known scale, and the test also prevents a division by
    // zero.
    if (scale > 0 && openedFlowScale_ > 0 && scale != openedFlowScale_) ZoomPage(openedFlowScale_ / scale);
}

// The scale is read from the scene's current position; a position without that entry gives 0, just
// as no scene does, so callers must test for a value above 0.
double ReadingViewController::CurrentFlowScale() {
    if (!scene_) return 0;
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);
    const std::string key = DeviceInfoService::TextKey(FixedText::PositionFlowScale);
    return position->has(key) ? NativeValueConverter::ToDouble(position->get(key)) : 0;
}

void ReadingViewController::ShowKeys() {
    if (!keysScreen_) keysScreen_ = std::make_shared<ReadingKeysViewController>();
    // Pressing the key again while the sheet, or another presented screen, is up does nothing.
    if (presentedViewController()) return;
    presentViewControllerAnimatedCompletion(keysScreen_, true, nullptr);
}

void ReadingViewController::CloseReading() {
    auto application = plat::tk::Application::Current();
    auto navigation = application ? application->navigation() : nullptr;
    if (!navigation || navigation->NavigationStack().empty()) return;
    auto home = std::dynamic_pointer_cast<HomePage>(navigation->NavigationStack().back());
    // Closing is left to the home page, which must be on top of the navigation stack; its task is
    // detached, so the key press does not wait for it.
    if (home) plat::detach(home->OnClose(nullptr));
}

}  // namespace app::shell
