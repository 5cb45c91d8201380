// The contents screen: its tabs, its lists and the forwards to the reading
// screen.
#include "shell/ReadingContentsViewController.h"

#include <cmath>
#include <utility>

#include "core/Device.h"
#include "core/Text.h"
#include "search/SearchResources.h"
#include "search/SettingUtilities.h"
#include "shell/ReadingBookmarkViewController.h"
#include "shell/ReadingCatalogViewController.h"
#include "shell/DeviceInfoService.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace app::shell {

namespace {

constexpr unsigned kListResizesWithScreen = 2 | 16;

plat::Color TabTitleColour() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0); }
plat::Color TabSelectedTitleColour() { return plat::Color::whiteColor(); }
// The tabs are drawn for the project: a light tab, and a brown one for the
// tab pressed or shown.
plat::Color TabNormalFill() { return plat::Color::rgba(236 / 255.0, 226 / 255.0, 212 / 255.0); }
plat::Color TabSelectedFill() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0); }
// The phone's three panels behind the lists, and the tablet's sheet.
plat::Color PanelFill() { return plat::Color::rgba(249 / 255.0, 244 / 255.0, 239 / 255.0); }

// Paints one flat picture of the tab's size. The casts drop any fraction of a point, since the
// picture is made in whole units.
std::shared_ptr<const plat::Image> TabImage(plat::Color fill) {
    return plat::Image::solid(static_cast<int>(ReadingContentsViewController::kTabWidth),
                              static_cast<int>(ReadingContentsViewController::kTabHeight), fill);
}

}  // namespace

ReadingContentsViewController::ReadingContentsViewController() = default;
ReadingContentsViewController::~ReadingContentsViewController() = default;

// Builds the screen from back to front: the background first, then the lists, which fill the view,
// then the tabs. The tabs come last because a list added after them would cover them. Tab actions
// and RefreshLists work on the navigation stacks made here.
void ReadingContentsViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    const plat::Rect screen = plat::Device::screenBounds();
    view()->setFrame(screen);
    if (DeviceInfoService::IsTablet()) {
        setPreferredContentSize({290, 388});
        // The sheet's title bar, list and tab row, 290 wide like the sheet:
        // a background of the screen's size would spill over the reading
        // screen around the sheet.
        auto background = search::SettingUtilities::sharedInstance().getCatalogBackgroundImageView();
        // One point taller than the 388-point sheet, so the background reaches past its lower
        // edge.
        background->setFrame(plat::Rect(0, 0, 290, 389));
        view()->addSubview(background);
        view()->sendSubviewToBack(background.get());
    } else {
        // The three panels: the title bar, the list and the tab row, each
        // stretched to the screen's width.
        struct Panel {
            std::shared_ptr<plat::ImageView>* outlet;
            double height;
            std::string_view picture;
        };
        // The heights add up to the screen's height less 20, and the loop makes each panel 20
        // taller than listed. On a 667-point screen the panels start at 0, 45 and 607 and are 65,
        // 582 and 60 high, so the last ends at 667.
        const Panel panels[] = {{&topView_, 45, "BookView_SettingTop"},
                                {&middleView_, screen.size.height - 105, "BookView_SettingMiddle"},
                                {&bottomView_, 40, "BookView_SettingsBottom"}};
        double y = 0;
        for (const Panel& panel : panels) {
            auto& outlet = *panel.outlet;
            if (!outlet) {
                outlet = std::make_shared<plat::ImageView>(plat::Rect(0, y, screen.size.width, panel.height));
                view()->addSubview(outlet);
                // Each panel goes behind the ones before it, so where two overlap by 20 points the
                // upper panel covers the start of the next.
                view()->sendSubviewToBack(outlet.get());
            }
            auto picture = search::SearchResourceImage(panel.picture);
            // A missing picture is replaced by a plain square. Its 24 points leave room for the
            // 10-point caps below, which keep their size while the middle stretches.
            if (!picture) picture = plat::Image::solid(24, 24, PanelFill());
            outlet->setImage(picture->stretchableImageWithLeftCapWidthTopCapHeight(10, 10));
            const plat::Rect frame = outlet->frame();
            outlet->setFrame(plat::Rect(frame.origin.x, frame.origin.y, screen.size.width, frame.size.height + 20));
            // Advances by the listed height, not the enlarged one, which is what makes
            // neighbouring panels overlap.
            y += panel.height;
        }
        // The handler holds the screen weakly. A strong reference would keep the screen alive for
        // as long as the observer is registered, while the token for that observer belongs to the
        // screen itself.
        std::weak_ptr<plat::Object> weak = shared_from_this();
        dismissObserver_ = plat::ObserverToken(plat::NotificationCenter::defaultCenter().addObserver(
            std::string(kDismissNotification), nullptr, [this, weak](const plat::Notification&) {
                if (weak.lock()) DismissContents();
            }));
    }

    // The lists, each in a navigation stack without its bar, filling the
    // screen; the table of contents shown.
    auto host = Host();
    if (HasAnnotations()) {
        std::shared_ptr<plat::ViewController> list = host ? host->GetAnnotationList() : nullptr;
        // An empty screen stands in when there is no host or it has no list, so the annotation tab
        // still has a stack to show.
        if (!list) list = std::make_shared<plat::ViewController>();
        annotationNav_ = AddList(list, true);
    }
    auto bookmarks = std::make_shared<ReadingBookmarkViewController>();
    bookmarks->BookType = documentType;
    bookmarks->setTitle(plat::str::fromUtf8(kBookmarkTitle));
    // The host is set before AddList, here and for the table of contents, because AddList asks for
    // the stack's view and that can load the list, which reaches the book through its host.
    bookmarks->Host = std::static_pointer_cast<ReadingContentsViewController>(shared_from_this());
    bookmarkNav_ = AddList(bookmarks, true);
    auto catalogue = std::make_shared<ReadingCatalogViewController>();
    catalogue->Host = std::static_pointer_cast<ReadingContentsViewController>(shared_from_this());
    auto entries = GetCatalog();
    // The list gets its own copy, so changes to it leave the host's array alone. No entries stays
    // null, which the list counts as 0.
    catalogue->Outlines = entries ? entries->copy() : nullptr;
    catalogue->setTitle(plat::str::fromUtf8(kCatalogueTitle));
    // The only list added visible. MakeTabs marks the matching tab as selected, and the two must
    // agree.
    catalogueNav_ = AddList(catalogue, false);

    // LayoutTabs uses the buttons without checking them, so MakeTabs has to run first.
    MakeTabs();
    LayoutTabs();
}

// Wraps a list in a navigation stack and adds only the stack's view to the screen. The caller must
// keep the returned controller, since the tab switches and RefreshLists reach the list through it.
std::shared_ptr<plat::NavigationController> ReadingContentsViewController::AddList(
    std::shared_ptr<plat::ViewController> root, bool hidden) {
    auto navigation = std::make_shared<plat::NavigationController>(std::move(root));
    navigation->setNavigationBarHiddenAnimated(true, false);
    view()->addSubview(navigation->view());
    navigation->view()->setFrame(view()->bounds());
    // It follows the screen's frame: a tablet's sheet is presented smaller
    // than the screen the view was loaded for, and a list larger than the
    // sheet would cover the reading screen around it.
    navigation->view()->setAutoresizingMask(kListResizesWithScreen);
    navigation->view()->setHidden(hidden);
    return navigation;
}

void ReadingContentsViewController::didReceiveMemoryWarning() { plat::ViewController::didReceiveMemoryWarning(); }

// Makes a tab without a frame; LayoutTabs places it. The action is a member function that receives
// the tapped button, so it can mark that button as selected.
std::shared_ptr<plat::Button> ReadingContentsViewController::MakeTab(
    std::string_view title, int64_t tag, void (ReadingContentsViewController::*action)(plat::Button*)) {
    // The tab's pictures fill the button behind its title: a picture beside
    // the title would push the title out of the 91-point tab.
    auto button = plat::Button::buttonWithType(plat::ButtonType::Custom);
    button->setBackgroundImageForState(TabImage(TabNormalFill()), plat::kControlStateNormal);
    const auto selected = TabImage(TabSelectedFill());
    button->setBackgroundImageForState(selected, plat::kControlStateHighlighted);
    button->setBackgroundImageForState(selected, plat::kControlStateSelected);
    button->setTitleForState(plat::str::fromUtf8(title), plat::kControlStateNormal);
    button->setTitleColorForState(TabTitleColour(), plat::kControlStateNormal);
    // The selected picture has the same brown as the normal title, so a selected tab needs a title
    // colour of its own to stay readable.
    button->setTitleColorForState(TabSelectedTitleColour(), plat::kControlStateSelected);
    button->setTitleFont(plat::Font::systemFontOfSize(15));
    std::weak_ptr<plat::Object> weak = shared_from_this();
    button->addTargetForControlEvents(
        [this, weak, action](plat::Control* sender) {
            if (weak.lock()) (this->*action)(static_cast<plat::Button*>(sender));
        },
        plat::kControlEventTouchUpInside);
    button->setEnabled(true);
    // The other tabs' actions find this button by its tag through Deselect, so each tab needs a
    // different one.
    button->setTag(tag);
    view()->addSubview(button);
    view()->bringSubviewToFront(button.get());
    return button;
}

void ReadingContentsViewController::MakeTabs() {
    catalogueButton_ = MakeTab(kCatalogueTitle, kCatalogueTag, &ReadingContentsViewController::ShowCatalogView);
    catalogueButton_->setSelected(true);
    // Without annotations annotationButton_ stays null, and LayoutTabs takes that as the sign to
    // use the two-tab places.
    if (HasAnnotations())
        annotationButton_ = MakeTab(kAnnotationTitle, kAnnotationTag, &ReadingContentsViewController::ShowAnnView);
    bookmarkButton_ = MakeTab(kBookmarkTitle, kBookmarkTag, &ReadingContentsViewController::ShowBookmarkView);
}

// Places the tabs in fixed spots on a tablet's sheet, and from the view's bounds on a phone. The x
// values chosen by screen height serve only the two-tab row; three tabs are spaced by calculation.
void ReadingContentsViewController::LayoutTabs() {
    const plat::Rect bounds = view()->bounds();
    double y = 350, row = 290, catalogueX = 54, bookmarkX = 142;
    if (!DeviceInfoService::IsTablet()) {
        double length = bounds.size.height;
        // The longer side counts as the height, whichever way the bounds are turned. With 667
        // points y becomes 607, the top of the bottom panel on a screen of that height.
        if (length < bounds.size.width) length = bounds.size.width;
        y = static_cast<float>(length - 40 - 20);
        row = bounds.size.width;
        if (DeviceInfoService::IsScreenHeight667()) {
            catalogueX = 98, bookmarkX = 180;
        } else if (DeviceInfoService::IsScreenHeight736()) {
            catalogueX = 125, bookmarkX = 214;
        } else {
            catalogueX = 67, bookmarkX = 156;
        }
    }
    if (annotationButton_) {
        // Three tabs share the row evenly, each centred in its third, on
        // whole points.
        const double cell = row / 3;
        // With a row of 375 points and 91-point tabs, each third is 125 wide with a margin of 17,
        // so the tabs start at 17, 142 and 267.
        auto x = [&](int third) { return std::round(third * cell + (cell - kTabWidth) / 2); };
        catalogueButton_->setFrame(plat::Rect(x(0), y, kTabWidth, kTabHeight));
        annotationButton_->setFrame(plat::Rect(x(1), y, kTabWidth, kTabHeight));
        bookmarkButton_->setFrame(plat::Rect(x(2), y, kTabWidth, kTabHeight));
        return;
    }
    catalogueButton_->setFrame(plat::Rect(catalogueX, y, kTabWidth, kTabHeight));
    bookmarkButton_->setFrame(plat::Rect(bookmarkX, y, kTabWidth, kTabHeight));
}

// ---- Tab switches -----------------------------------------------------------------------------------

void ReadingContentsViewController::Deselect(int64_t tag) {
    // When no view has the tag, or the view is not a button, the cast gives null and nothing
    // changes.
    if (auto* button = dynamic_cast<plat::Button*>(view()->viewWithTag(tag))) button->setSelected(false);
}

// Switches by hiding and showing views, so each list keeps its state while out of sight. The other
// two stacks are used unchecked, so viewDidLoad must have run. A null sender still switches the
// lists but marks no tab.
void ReadingContentsViewController::ShowAnnView(plat::Button* sender) {
    EndTyping();
    if (sender) sender->setSelected(true);
    Deselect(kCatalogueTag);
    Deselect(kBookmarkTag);
    catalogueNav_->view()->setHidden(true);
    bookmarkNav_->view()->setHidden(true);
    if (annotationNav_) annotationNav_->view()->setHidden(false);
}

void ReadingContentsViewController::ShowBookmarkView(plat::Button* sender) {
    EndTyping();
    if (sender) sender->setSelected(true);
    Deselect(kCatalogueTag);
    if (HasAnnotations()) {
        Deselect(kAnnotationTag);
        if (annotationNav_) annotationNav_->view()->setHidden(true);
    }
    catalogueNav_->view()->setHidden(true);
    bookmarkNav_->view()->setHidden(false);
    // Runs at each switch to the bookmarks, so they are read again before the reader sees them. It
    // also scrolls the hidden table of contents, which is then at the current chapter when its tab
    // is next tapped.
    RefreshLists();
}

void ReadingContentsViewController::EndTyping() {
    // Asking for view() could load it, and a screen that has not loaded has no typing to end.
    if (!isViewLoaded()) return;
    auto* typing = dynamic_cast<plat::View*>(plat::View::firstResponder());
    // The first responder may belong to another screen, so it gives up the keyboard only when it
    // lies inside this one.
    if (typing && typing->isDescendantOfView(view().get())) typing->resignFirstResponder();
}

// Works on the top screen of each stack, so with sub-entries open it is their screen that scrolls.
// A top screen of another type is passed over.
void ReadingContentsViewController::RefreshLists() {
    if (catalogueNav_)
        if (auto* catalogue = dynamic_cast<ReadingCatalogViewController*>(catalogueNav_->topViewController()))
            catalogue->ScrollToCurrentChapter();
    if (!bookmarkNav_) return;
    if (auto* bookmarks = dynamic_cast<ReadingBookmarkViewController*>(bookmarkNav_->topViewController()))
        bookmarks->RefreshData();
}

// Unlike ShowBookmarkView, this refreshes nothing: coming back from the annotations leaves the
// list scrolled where the reader had it.
void ReadingContentsViewController::ShowCatalogView(plat::Button* sender) {
    EndTyping();
    if (sender) sender->setSelected(true);
    if (HasAnnotations()) {
        Deselect(kAnnotationTag);
        if (annotationNav_) annotationNav_->view()->setHidden(true);
    }
    Deselect(kBookmarkTag);
    catalogueNav_->view()->setHidden(false);
    bookmarkNav_->view()->setHidden(true);
}

// Dismisses directly, without the host, unlike DismissContents.
void ReadingContentsViewController::DismissAnnView() { dismissViewControllerAnimatedCompletion(true, nullptr); }

void ReadingContentsViewController::DidSelectAnnotationView() {
    dismissViewControllerAnimatedCompletion(true, nullptr);
}

// ---- Forwards to the reading screen -----------------------------------------------------------------

std::shared_ptr<plat::Array> ReadingContentsViewController::GetBookmarks() {
    // The host is fetched once, so the one checked is the one called. Without a host the result is
    // null, and callers have to expect that.
    auto host = Host();
    return host ? host->GetBookmarks() : nullptr;
}

void ReadingContentsViewController::EditBookmarkTitle(const std::string& title, int32_t index) {
    // The index goes to the host unchecked; without a host the edit is dropped.
    if (auto host = Host()) host->EditBookmarkTitle(title, index);
}

void ReadingContentsViewController::DeleteBookmark(int32_t index) {
    if (auto host = Host()) host->DeleteBookmark(index);
}

// The host's GotoAndCloseContents already closes this screen; closing it a
// second time could dismiss what the reading screen shows next.
void ReadingContentsViewController::GotoEntry(const std::shared_ptr<plat::Dict>& position) {
    if (auto host = Host()) host->GotoAndCloseContents(position);
}

void ReadingContentsViewController::DismissContents() {
    // The host does the closing, so without one the screen stays open. The dismiss notification on
    // phones and the Escape key both end here.
    if (auto host = Host()) host->CloseContents();
}

bool ReadingContentsViewController::pressKey(const plat::RawEvent& key) {
    // Keys other than Escape keep their usual handling. Escape counts as handled even when there
    // is no host to close the screen.
    if (key.key != "Escape") return plat::ViewController::pressKey(key);
    DismissContents();
    return true;
}

void ReadingContentsViewController::StartGenerateCatalog() {
    // Returns without a result. The table of contents learns of progress and completion from the
    // notifications it observes.
    if (auto host = Host()) host->StartGenerateCatalog();
}

void ReadingContentsViewController::DeleteCatalog() {
    if (auto host = Host()) host->DeleteCatalog();
}

std::string ReadingContentsViewController::CurrentChapterText() {
    auto host = Host();
    // Without a host the text is empty, which leaves the table of contents with no chapter to
    // scroll to.
    return host ? host->CurrentChapterText() : std::string();
}

std::shared_ptr<plat::Array> ReadingContentsViewController::GetCatalog() {
    auto host = Host();
    // Hands on the host's own array, not a copy; viewDidLoad copies it before giving it to the
    // list.
    return host ? host->GetCatalog() : nullptr;
}

}  // namespace app::shell
