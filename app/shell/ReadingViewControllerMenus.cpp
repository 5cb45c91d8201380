// The reading screen as the scene's responder and edit-menu host, its search
// screen and the scene's events.
#include <utility>

#include "search/SearchBinding.h"
#include "search/SearchViewController.h"
#include "shell/BookType.h"
#include "shell/DeviceInfoService.h"
#include "shell/ReadingSearchDelegate.h"
#include "shell/ReadingViewController.h"

namespace app::shell {

namespace {

// The menu's sender as the proxies take it: none when it is not an object
// kept by shared ownership (such a sender is treated as missing).
std::shared_ptr<plat::Object> MenuSenderObject(const plat::Object* sender) {
    if (!sender) return nullptr;
    return std::const_pointer_cast<plat::Object>(sender->weak_from_this().lock());
}

using ReadingMenuAction = void (ReadingViewController::*)(const std::shared_ptr<plat::Object>&);

struct ReadingMenuEntry {
    const char* selector;
    ReadingMenuAction action;
};

constexpr ReadingMenuEntry kReadingMenuEntries[] = {
    {"copyTextMenuItem:", &ReadingViewController::copyTextMenuItem},
    {"selectAllTextItem:", &ReadingViewController::selectAllTextItem},
    {"noteMenuItem:", &ReadingViewController::noteMenuItem},
    {"backMainMenuItem:", &ReadingViewController::backMainMenuItem},
    {"highlightMenuItem:", &ReadingViewController::highlightMenuItem},
    {"crosslineMenuItem:", &ReadingViewController::crosslineMenuItem},
    {"underlineMenuItem:", &ReadingViewController::underlineMenuItem},
    {"annMenuItem:", &ReadingViewController::annMenuItem},
    {"drawMenuItem:", &ReadingViewController::drawMenuItem},
    {"selectSearchItem:", &ReadingViewController::selectSearchItem},
};

}  // namespace

// ---- Responder and edit menu ------------------------------------------------------------------------

bool ReadingViewController::canBecomeFirstResponder() const { return true; }

bool ReadingViewController::canPerformActionWithSender(const std::string& action, const plat::Object* sender) const {
    // The menu's question comes when it is about to show: the bars go first,
    // whatever the answer. (The responder's question is const; the screen's
    // state is not.)
    auto* self = const_cast<ReadingViewController*>(this);
    self->SetBarsVisible(false);
    auto object = MenuSenderObject(sender);
    if (!object || !self->scene_) return false;
    return self->scene_->canPerformActionWithSender(action, object);
}

bool ReadingViewController::performAction(const std::string& action, const plat::Object* sender) {
    for (const ReadingMenuEntry& entry : kReadingMenuEntries) {
        if (action != entry.selector) continue;
        (this->*entry.action)(MenuSenderObject(sender));
        return true;
    }
    return plat::ViewController::performAction(action, sender);
}

// The scene shows the menus, so its actions are forwarded only while it
// exists, and only with a sender to hand on.
#define LECTRA_READING_MENU_FORWARD(action)                                             \
    void ReadingViewController::action(const std::shared_ptr<plat::Object>& sender) { \
        if (scene_ && sender) scene_->action(sender);                                 \
    }
LECTRA_READING_MENU_FORWARD(copyTextMenuItem)
LECTRA_READING_MENU_FORWARD(selectAllTextItem)
LECTRA_READING_MENU_FORWARD(noteMenuItem)
LECTRA_READING_MENU_FORWARD(backMainMenuItem)
LECTRA_READING_MENU_FORWARD(highlightMenuItem)
LECTRA_READING_MENU_FORWARD(crosslineMenuItem)
LECTRA_READING_MENU_FORWARD(underlineMenuItem)
LECTRA_READING_MENU_FORWARD(annMenuItem)
LECTRA_READING_MENU_FORWARD(drawMenuItem)
#undef LECTRA_READING_MENU_FORWARD

void ReadingViewController::selectSearchItem(const std::shared_ptr<plat::Object>&) {}

// ---- Search screen ----------------------------------------------------------------------------------

std::shared_ptr<search::SearchViewController> ReadingViewController::searchScreen() const {
    return search_ ? search_->native() : nullptr;
}

// The search screen is made and driven through the application's binding;
// only its showing, which the binding leaves to the platform's view
// controllers, goes to the screen itself.
void ReadingViewController::ShowSearch(const std::optional<std::string>& text) {
    if (!search_) {
        auto screen = std::make_shared<Search::SearchViewController>();
        searchDelegate_ = std::make_shared<ReadingSearchDelegate>(this);
        screen->setSearchTextDelegate(searchDelegate_);
        screen->setDocType(BookTypeFromExtension(path_));
        screen->initSearchView();
        search_ = std::move(screen);
    }
    const auto& screen = search_->native();
    screen->prepareSearch();
    search_->pzSearchBar()->becomeFirstResponder();
    if (DeviceInfoService::IsTablet()) {
        screen->setModalPresentationStyle(plat::ModalPresentationStyle::FormSheet);
        presentViewControllerAnimatedCompletion(screen, true, nullptr);
    } else {
        view()->addSubview(screen->view());
    }
    SetBarsVisible(false);
    if (text && !text->empty()) search_->selectionSearchClicked(*text);
}

void ReadingViewController::ResetSearchScreen() {
    if (search_) search_->native()->clearSearch();
}

void ReadingViewController::CloseSearchScreen() {
    if (!search_) return;
    const auto& screen = search_->native();
    // A presented search screen is dismissed, not only taken off the window:
    // a screen left presented could never be presented again.
    if (presentedViewController() == screen.get()) dismissViewControllerAnimatedCompletion(true, nullptr);
    else if (screen->isViewLoaded()) screen->view()->removeFromSuperview();
}

void ReadingViewController::ReadingSearchDelegate::stopSearch() {
    if (owner->scene_) owner->scene_->stopSearching();
}

void ReadingViewController::ReadingSearchDelegate::didSelectResult(const std::shared_ptr<plat::Dict>& result) {
    if (!owner->scene_ || !result) return;
    owner->scene_->gotoPosition(result);
    owner->scene_->highlightPosition(result);
    owner->scene_->updateView();
    owner->CloseSearchScreen();
    owner->SetBarsVisible(true);
    owner->UpdateProgress(nullptr);
}

void ReadingViewController::ReadingSearchDelegate::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    if (owner->scene_ && search) owner->scene_->searchingFor(search);
}

void ReadingViewController::ReadingSearchDelegate::backToRead() {
    owner->CloseSearchScreen();
    if (owner->scene_) owner->SetBarsVisible(true);
}

void ReadingViewController::ReadingSearchDelegate::beginSearch() {}
void ReadingViewController::ReadingSearchDelegate::willSearch() {}
void ReadingViewController::ReadingSearchDelegate::searchDoneWithHeight(double) {}
void ReadingViewController::ReadingSearchDelegate::searchloopDone() {}
void ReadingViewController::ReadingSearchDelegate::rotateSearching(int64_t) {}
void ReadingViewController::ReadingSearchDelegate::clickCancelSearhingbutton() {}

// ---- The scene's events -----------------------------------------------------------------------------

void ReadingViewController::ReadingSceneDelegate::singleTap(plat::Point) {
    auto screen = owner.lock();
    if (!screen) return;
    screen->SetBarsVisible(!screen->barsVisible_);
    screen->UpdateProgress(nullptr);
}

void ReadingViewController::ReadingSceneDelegate::didTurnPage() {
    if (auto screen = owner.lock()) screen->SetBarsVisible(false);
}

void ReadingViewController::ReadingSceneDelegate::popAnnotationViewController() {
    if (auto screen = owner.lock()) screen->CloseContents();
}

void ReadingViewController::ReadingSceneDelegate::didSelectedAnnotationViewController() {
    auto screen = owner.lock();
    if (!screen) return;
    screen->SetBarsVisible(true);
    screen->UpdateProgress(nullptr);
    screen->CloseContents();
}

// Kept as the reading screen has them: the scene's notices of a new mark and
// of a strategy change, and the styles it hands over to keep, change
// nothing here.
void ReadingViewController::ReadingSceneDelegate::didAnnotated(int64_t) {}
void ReadingViewController::ReadingSceneDelegate::changedStrategy() {}
void ReadingViewController::ReadingSceneDelegate::saveAnnData(const std::shared_ptr<plat::Dict>&) {}

}  // namespace app::shell
