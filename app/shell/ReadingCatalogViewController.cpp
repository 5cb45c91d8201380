// The table of contents: its rows, the sub-entry screens, the scroll to the
// current chapter and the generation of a plain-text book's contents.
#include "shell/ReadingCatalogViewController.h"

#include <charconv>
#include <utility>

#include "core/Device.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "search/SearchResources.h"
#include "search/SettingUtilities.h"
#include "shell/DeviceInfoService.h"
#include "shell/ReadingBookmarkViewController.h"
#include "shell/ReadingContentsViewController.h"
#include "ui/Draw.h"

namespace app::shell {

namespace {

// Lists a book's contents, opens sub-entries as further screens of the same class and hands a
// tapped entry to the host. The host's book type picks the row builder; type 2 also gets the
// generate and clear buttons. For that type GenerateState and the number of entries in Outlines
// decide between entry rows, a progress row and a message, so both are set before the table
// reloads. Generation is started through the host and reports by notification; OnMain brings each
// report to the main thread before it changes the screen.
plat::Color CatalogBrown() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0); }
// The prompt and the messages of the list, and the dimmer empty-contents
// text.
plat::Color CatalogMessageColour() { return plat::Color::white(0.33); }
plat::Color CatalogDimmedColour() { return plat::Color::white(0.6); }
// The progress bar's track and bar.
plat::Color CatalogTrackColour() { return plat::Color::rgba(229 / 255.0, 216 / 255.0, 206 / 255.0); }
plat::Color CatalogBarColour() { return plat::Color::rgba(232 / 255.0, 122 / 255.0, 35 / 255.0); }

// The title bar buttons' picture, drawn as their ground with their titles
// over it, as the bookmark and search screens draw theirs: beside a title in
// a button of its own size it would leave no room for the title.
std::shared_ptr<const plat::Image> CatalogButtonImage() {
    return search::SearchResourceImage("BookView_NavigationButton");
}

// The caps of 10 keep the picture's left and top borders unstretched as it grows to the screen's
// width. A picture that is not found gives null.
std::shared_ptr<const plat::Image> CatalogStretchable(std::string_view name) {
    auto image = search::SearchResourceImage(name);
    return image ? image->stretchableImageWithLeftCapWidthTopCapHeight(10, 10) : nullptr;
}

// The number of an entry's key, or 0 when the key holds none.
int64_t CatalogNumber(const plat::Dict& entry, FixedText key) {
    const plat::Value value = entry.get(DeviceInfoService::TextKey(key));
    // The kind is checked first, so text such as "12" is not parsed but counts as 0, which the row
    // builder shows as no page.
    return value.kind() == plat::Value::Kind::Int || value.kind() == plat::Value::Kind::Double ||
                   value.kind() == plat::Value::Kind::Bool
               ? value.toInt()
               : 0;
}

bool CatalogHasChild(const plat::Dict& entry) {
    // Both the expand button and the push of the sub-entry screen depend on this one test, so a
    // row with the button is a row that opens.
    return entry.get(DeviceInfoService::TextKey(FixedText::CatalogHasChild)).toBool();
}

plat::Str CatalogTitle(const plat::Dict& entry) {
    return entry.get(DeviceInfoService::TextKey(FixedText::CatalogTitle)).toStr();
}

// The background shape of an entry row, on the row and on its selected look.
void CatalogPlaceRow(search::PublicSettingsCell& cell, int32_t position) {
    cell.backgroundCellView()->setPosition(position);
    cell.selectedBackgroundCellView()->setIsSelectBackgroundView(true);
    cell.selectedBackgroundCellView()->setPosition(position);
}

// What every row gets last: on a phone the background follows the row's
// width when the screen turns; every row's own ground is clear.
void CatalogFinishCell(plat::TableViewCell& cell) {
    if (!DeviceInfoService::IsTablet())
        if (auto* cellView = dynamic_cast<search::PublicSettingsCell*>(&cell))
            cellView->backgroundCellView()->setAutoresizingMask(plat::kFlexibleWidth);
    cell.setBackgroundColor(plat::Color::clear());
}

}  // namespace

// ---- The progress and message row -------------------------------------------------------------------

CatalogViewGeneratingCell::CatalogViewGeneratingCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : Search::PublicSettingsCell(style, std::move(reuseIdentifier)) {
    const bool tablet = DeviceInfoService::IsTablet();
    const bool wide = ReadingCatalogViewController::IsWideLayout();
    const double width = plat::Device::screenBounds().size.width;
    // The layout moves the left edge only; the width stays the same. On a phone 320 wide the label
    // is 280 wide and starts at 10 or 20.
    const plat::Rect message = tablet ? plat::Rect(wide ? 10 : 18, 2, 238, 30)
                                      : plat::Rect(wide ? 10 : 20, 2, width - 40, 30);
    MessageLabel = std::make_shared<plat::Label>(message);
    MessageLabel->setNumberOfLines(0);
    MessageLabel->setShadowOffset({0, 0});
    MessageLabel->setBackgroundColor(plat::Color::clear());
    MessageLabel->setFont(plat::Font::systemFontOfSize(14));
    contentView()->addSubview(MessageLabel);

    ProgressView = std::make_shared<plat::ProgressView>(tablet ? plat::Rect(18, 28, 238, 20)
                                                               : plat::Rect(20, 28, width - 40, 20));
    ProgressView->setTrackTintColor(CatalogTrackColour());
    ProgressView->setProgressTintColor(CatalogBarColour());
    contentView()->addSubview(ProgressView);
}

// ---- The screen -------------------------------------------------------------------------------------

ReadingCatalogViewController::ReadingCatalogViewController() : Outlines(plat::Array::make()) {}
ReadingCatalogViewController::~ReadingCatalogViewController() = default;

bool ReadingCatalogViewController::IsWideLayout() {
    const std::string& version = plat::Device::profile().systemVersion;
    // Compares the text before the first dot: "10.2" gives "10", and a version without a dot is
    // taken whole, since find then returns npos. It is a test for one exact major version, not for
    // that one and later.
    return std::string_view(version).substr(0, version.find('.')) == kWideLayoutMajorVersion;
}

std::string ReadingCatalogViewController::ProgressText(double progress) {
    char digits[32];
    // The progress is a fraction of 1, printed with no decimals: 0.426 becomes 42.6 and then "43".
    // to_chars adds no terminator, so the end pointer gives the length.
    const auto end = std::to_chars(digits, digits + sizeof digits, progress * 100, std::chars_format::fixed, 0).ptr;
    return "Finding the chapters: " + std::string(digits, end) + "%";
}

void ReadingCatalogViewController::OnMain(std::function<void(ReadingCatalogViewController&)> step) {
    // On the main thread the step runs before OnMain returns; from another thread it runs later,
    // so callers cannot count on its effect.
    if (plat::MainLoop::main().isMainThread()) {
        step(*this);
        return;
    }
    // Weak, so a queued step does not keep a closed screen alive; if the screen is gone by then
    // the step is dropped.
    std::weak_ptr<ReadingCatalogViewController> weak =
        std::static_pointer_cast<ReadingCatalogViewController>(shared_from_this());
    plat::MainLoop::main().post([weak, step = std::move(step)] {
        if (auto screen = weak.lock()) step(*screen);
    });
}

// Queues the reload for a later turn of the main loop instead of running it inside the report's
// handler. The rows are built from the state at that moment, so several reports in a row may show
// just the latest number.
void ReadingCatalogViewController::ReloadLater() {
    std::weak_ptr<ReadingCatalogViewController> weak =
        std::static_pointer_cast<ReadingCatalogViewController>(shared_from_this());
    plat::MainLoop::main().post([weak] {
        if (auto screen = weak.lock(); screen && screen->TableView) screen->TableView->reloadData();
    });
}

void ReadingCatalogViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    const plat::Rect screen = plat::Device::screenBounds();
    view()->setFrame(screen);
    const plat::Size viewSize = view()->frame().size;
    const bool tablet = DeviceInfoService::IsTablet();
    std::weak_ptr<ReadingCatalogViewController> weak =
        std::static_pointer_cast<ReadingCatalogViewController>(shared_from_this());

    if (tablet) {
        BackgroundView = search::SettingUtilities::sharedInstance().getCatalogBackgroundImageView();
    } else {
        auto background = std::make_shared<plat::ImageView>(view()->frame());
        auto piece = [&](std::string_view name, plat::Rect frame) {
            auto made = std::make_shared<plat::ImageView>(frame);
            made->setImage(CatalogStretchable(name));
            background->addSubview(made);
            return made;
        };
        // The pieces overlap, so their order counts. At a height of 480 the top covers 0 to 45,
        // the middle 46 to 436 and the bottom 415 to 460; the bottom is added last and lies over
        // the end of the middle.
        auto top = piece("BookView_SettingTop", plat::Rect(0, 0, screen.size.width, 45));
        background->sendSubviewToBack(top.get());
        piece("BookView_SettingMiddle", plat::Rect(0, 46, screen.size.width, viewSize.height - 90));
        piece("BookView_SettingsBottom", plat::Rect(0, viewSize.height - 45 - 20, screen.size.width, 45));
        BackgroundView = background;
    }
    view()->addSubview(BackgroundView);
    view()->sendSubviewToBack(BackgroundView.get());

    // The generation's reports: each handler runs whole on the main thread.
    auto& centre = plat::NotificationCenter::defaultCenter();
    progressObserver_ = plat::ObserverToken(centre.addObserver(
        std::string(kProgressNotification), nullptr, [weak](const plat::Notification& notification) {
            auto screen = weak.lock();
            if (!screen) return;
            // The step carries its own copy of the notification, because it may run after this
            // callback has returned.
            screen->OnMain([notification](ReadingCatalogViewController& self) { self.ProcessingOutline(notification); });
        }));
    completedObserver_ = plat::ObserverToken(
        centre.addObserver(std::string(kCompletedNotification), nullptr, [weak](const plat::Notification&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->OnMain([](ReadingCatalogViewController& self) { self.CompleteGeneratingOutline(); });
        }));

    auto titleLabel = std::make_shared<plat::Label>(plat::Rect(80, 0, 130, 44));
    titleLabel->setBackgroundColor(plat::Color::clear());
    titleLabel->setFont(plat::Font::systemFontOfSize(17));
    titleLabel->setTextColor(CatalogBrown());
    titleLabel->setTextAlignment(plat::TextAlignment::Center);
    titleLabel->setText(title());

    auto back = plat::Button::buttonWithType(plat::ButtonType::Custom);
    back->setBackgroundImageForState(CatalogButtonImage(), plat::kControlStateNormal);
    back->setTitleColorForState(CatalogBrown(), plat::kControlStateNormal);
    back->setTitleFont(plat::Font::systemFontOfSize(12));
    back->setFrame(plat::Rect(10, 8, 53, 31));
    back->addTargetForControlEvents(
        [weak](plat::Control*) {
            if (auto screen = weak.lock()) screen->BackToPrevious();
        },
        plat::kControlEventTouchUpInside);
    back->setTitleForState(plat::str::fromUtf8(kBackTitle), plat::kControlStateNormal);
    view()->addSubview(back);

    // Both buttons are made whatever the book type but have no frame, title or action yet.
    // UpdateOutlineButtons gives these to the one it shows, and it runs for type 2 when the view
    // loads.
    GenerateButton = plat::Button::buttonWithType(plat::ButtonType::Custom);
    GenerateButton->setBackgroundImageForState(CatalogButtonImage(), plat::kControlStateNormal);
    view()->addSubview(GenerateButton);
    ClearButton = plat::Button::buttonWithType(plat::ButtonType::Custom);
    ClearButton->setBackgroundImageForState(CatalogButtonImage(), plat::kControlStateNormal);
    view()->addSubview(ClearButton);

    if (tablet) {
        TableView = std::make_shared<plat::TableView>(plat::Rect(0, 45, 290, 298), plat::TableViewStyle::Grouped);
        TableView->setContentInset({0, 0, -20, 0});
    } else {
        TableView = std::make_shared<plat::TableView>(plat::Rect(0, 46, viewSize.width, viewSize.height - 92),
                                                      plat::TableViewStyle::Grouped);
        titleLabel->setFrame(plat::Rect(95, 0, screen.size.width - 190, 45));
        // At a height of 480 the list is 368 high and runs from 46 to 414, ending right above the
        // bottom piece at 415.
        TableView->setFrame(plat::Rect(0, 46, viewSize.width, viewSize.height - 92 - 20));
        titleLabel->setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin |
                                        plat::kFlexibleBottomMargin);
        TableView->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    }

    view()->addSubview(titleLabel);
    dataSource_ = std::make_shared<CatalogTableviewDatasource>();
    dataSource_->Owner = weak;
    // The screen owns both helpers and they point back weakly, so neither keeps it alive. This one
    // is also called directly, by AccessoryButtonTapped.
    tableDelegate_ = std::make_shared<CatalogTableviewDelegate>();
    tableDelegate_->Owner = weak;
    TableView->setDataSource(dataSource_);
    TableView->setTableDelegate(tableDelegate_);
    TableView->setBackgroundColor(plat::Color::clear());
    TableView->setShowsHorizontalScrollIndicator(false);
    TableView->setShowsVerticalScrollIndicator(false);
    TableView->setAlwaysBounceHorizontal(false);

    // Outlines must be filled by now: this picks the button and the starting GenerateState from
    // the number of entries, and the first rows depend on that state.
    if (auto host = HostNow(); host && host->GetBookType() == 2) UpdateOutlineButtons();
    view()->addSubview(TableView);
    view()->setBackgroundColor(plat::Color::clear());
}

void ReadingCatalogViewController::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    // The rows are read before the scroll, which needs them laid out.
    if (TableView) TableView->reloadData();
    ScrollToCurrentChapter();
}

void ReadingCatalogViewController::viewDidUnload() {
    plat::ViewController::viewDidUnload();
    // Empty tokens let go of the registrations made in viewDidLoad, which makes new ones if the
    // view loads again.
    progressObserver_ = plat::ObserverToken();
    completedObserver_ = plat::ObserverToken();
}

void ReadingCatalogViewController::didReceiveMemoryWarning() { plat::ViewController::didReceiveMemoryWarning(); }

void ReadingCatalogViewController::ScrollToCurrentChapter() {
    auto host = HostNow();
    if (!host || !TableView) return;
    const std::string chapter = host->CurrentChapterText();
    if (chapter.empty()) return;
    const plat::Str wanted = plat::str::fromUtf8(chapter);
    // Titles are compared as text and the first match wins: with "One", "Two", "Two" and the
    // chapter "Two" the list scrolls to row 1. Without a match it goes to row 0, which exists even
    // in an empty list, as the data source then reports one message row.
    int64_t row = 0;
    for (size_t index = 0; index < OutlineCount(); ++index) {
        auto entry = Outlines->at(index).dict();
        if (entry && CatalogTitle(*entry) == wanted) {
            row = static_cast<int64_t>(index);
            break;
        }
    }
    TableView->scrollToRowAtIndexPathAtScrollPositionAnimated({0, row}, plat::TableViewScrollPosition::Top, false);
}

void ReadingCatalogViewController::BackToPrevious() {
    auto* navigation = navigationController();
    // A sub-entry screen sits above its parent, so the stack holds at least 2 and Back returns to
    // the parent; from the first list it closes the contents screen.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    if (auto host = HostNow()) host->DismissContents();
}

void ReadingCatalogViewController::Close() {
    // Unlike BackToPrevious, leaves the contents screen at once from a sub-entry screen of any
    // depth.
    if (auto host = HostNow()) host->DismissContents();
}

// ---- Generation -------------------------------------------------------------------------------------

void ReadingCatalogViewController::GenerateOutlines() {
    if (GenerateState == kGenerating) return;
    // Set before the call: if the host reported completion during it, setting the state afterwards
    // would leave the list at generating. The progress row appears with the first report, as
    // nothing is reloaded here.
    GenerateState = kGenerating;
    if (auto host = HostNow()) host->StartGenerateCatalog();
}

void ReadingCatalogViewController::ProcessingOutline(const plat::Notification& notification) {
    if (!notification.userInfo) return;
    const plat::Value value = notification.userInfo->get(std::string(kProgressKey));
    if (value.kind() != plat::Value::Kind::Double && value.kind() != plat::Value::Kind::Int) return;
    // Narrowed to float, the type the bar is given, so the text and the bar work from the same
    // number.
    Progress = static_cast<double>(static_cast<float>(value.toDouble()));
    ReloadLater();
}

void ReadingCatalogViewController::CompleteGeneratingOutline() {
    GenerateState = kGenerated;
    auto host = HostNow();
    auto catalog = host ? host->GetCatalog() : nullptr;
    // A copy, so ClearOutline can empty the screen's list without emptying the host's array. With
    // no host or no catalog Outlines becomes null, so code that uses it has to check the entry
    // count or the pointer first.
    Outlines = catalog ? catalog->copy() : nullptr;
    // Only a plain-text book has the two buttons; the outline build of the
    // other books, which also ends with this report, leaves them alone.
    if (host && host->GetBookType() == 2) {
        // With no entries UpdateOutlineButtons must not run: it would set the state back to
        // kNotGenerated and the list would show the prompt again. Leaving kGenerated and hiding
        // both buttons makes the row builder show the empty text.
        if (OutlineCount() > 0) {
            UpdateOutlineButtons();
        } else if (GenerateButton && ClearButton) {
            GenerateButton->setHidden(true);
            ClearButton->setHidden(true);
        }
    }
    ReloadLater();
}

void ReadingCatalogViewController::ClearOutline() {
    if (GenerateState == kGenerating) return;
    GenerateState = kNotGenerated;
    if (auto host = HostNow()) host->DeleteCatalog();
    if (Outlines) Outlines->clear();
    // Comes after the clear, since it counts the entries to decide that Generate is the button to
    // show.
    UpdateOutlineButtons();
    if (TableView) TableView->reloadData();
}

void ReadingCatalogViewController::UpdateOutlineButtons() {
    if (!GenerateButton || !ClearButton) return;
    const bool tablet = DeviceInfoService::IsTablet();
    const bool wide = IsWideLayout();
    const double width = plat::Device::screenBounds().size.width;
    // The right edge is the same in both layouts: on a tablet 204 + 73 and 224 + 53 both end at
    // 277, and at a phone width of 320 the button ends at 310.
    const plat::Rect frame = tablet ? (wide ? plat::Rect(204, 8, 73, 31) : plat::Rect(224, 8, 53, 31))
                                    : (wide ? plat::Rect(width - 83, 28, 73, 31) : plat::Rect(width - 63, 28, 53, 31));
    std::weak_ptr<ReadingCatalogViewController> weak =
        std::static_pointer_cast<ReadingCatalogViewController>(shared_from_this());
    const bool entries = OutlineCount() > 0;
    plat::Button& shown = entries ? *ClearButton : *GenerateButton;
    (entries ? *GenerateButton : *ClearButton).setHidden(true);
    shown.setHidden(false);
    shown.setTitleColorForState(CatalogBrown(), plat::kControlStateNormal);
    if (!entries) shown.setTitleFont(plat::Font::systemFontOfSize(12));
    shown.setFrame(frame);
    if (!tablet) shown.setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin);
    // Overwrites whatever state there was, kGenerating included, so this must not be called during
    // a run.
    GenerateState = entries ? kGenerated : kNotGenerated;
    // Each button gets its action once, however often it is placed.
    bool& actionSet = entries ? clearActionSet_ : generateActionSet_;
    if (!actionSet) {
        actionSet = true;
        // Capturing entries by value is right for the button's whole life, as ClearButton is shown
        // just when there are entries and GenerateButton just when there are none. Adding the
        // action at each placement would make one tap run it several times.
        shown.addTargetForControlEvents(
            [weak, entries](plat::Control*) {
                auto screen = weak.lock();
                if (!screen) return;
                if (entries) screen->ClearOutline();
                else screen->GenerateOutlines();
            },
            plat::kControlEventTouchUpInside);
    }
    shown.setTitleForState(plat::str::fromUtf8(entries ? kClearTitle : kGenerateTitle), plat::kControlStateNormal);
}

// ---- Sub-entries ------------------------------------------------------------------------------------

void ReadingCatalogViewController::AccessoryButtonTapped(plat::Button* sender) {
    if (!sender || !TableView) return;
    const plat::Rect bounds = sender->bounds();
    // The row is found from where the button is, not from a stored index, so a reused cell needs
    // no update. The centre of a 30 by 30 button, for example, is (15, 15) in its own bounds,
    // converted to the table's coordinates.
    const plat::Point centre =
        sender->convertPointToView({bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2},
                                   TableView.get());
    const auto path = TableView->indexPathForRowAtPoint(centre);
    if (!path) return;
    if (tableDelegate_) tableDelegate_->tableViewAccessoryButtonTappedForRowWithIndexPath(TableView.get(), *path);
}

// ---- The list's data source and delegate ------------------------------------------------------------

int64_t ReadingCatalogViewController::CatalogTableviewDatasource::tableViewNumberOfRowsInSection(plat::TableView*,
                                                                                                int64_t) {
    auto owner = Owner.lock();
    if (!owner) return 0;
    // Generating shows one progress row whatever Outlines holds; an empty list also counts as 1,
    // for its message. 12 entries give 12 rows.
    if (owner->GenerateState == kGenerating) return 1;
    const size_t count = owner->OutlineCount();
    return count > 0 ? static_cast<int64_t>(count) : 1;
}

std::shared_ptr<plat::TableViewCell> ReadingCatalogViewController::CatalogTableviewDatasource::
    tableViewCellForRowAtIndexPath(plat::TableView* table, plat::IndexPath path) {
    auto owner = Owner.lock();
    if (!owner) return nullptr;
    auto host = owner->HostNow();
    // Without a host the type is 0, which takes the paged rows like other types besides 2 and 3.
    const int32_t type = host ? host->GetBookType() : 0;
    std::shared_ptr<plat::TableViewCell> cell = type == 2   ? TextCell(*owner, table, path)
                                                : type == 3 ? EntryCell(*owner, table, path, false)
                                                            : EntryCell(*owner, table, path, true);
    if (cell) CatalogFinishCell(*cell);
    return cell;
}

std::shared_ptr<plat::TableViewCell> ReadingCatalogViewController::CatalogTableviewDatasource::TextCell(
    ReadingCatalogViewController& owner, plat::TableView* table, plat::IndexPath path) {
    const size_t count = owner.OutlineCount();
    // The same condition as in the row count: while generating, the one row must not be taken for
    // entry 0.
    if (owner.GenerateState != kGenerating && count > 0) {
        const std::string identifier(kTextReuseIdentifier);
        auto cell = std::dynamic_pointer_cast<search::PublicSettingsCell>(
            table->dequeueReusableCellWithIdentifier(identifier));
        if (!cell) cell = std::make_shared<Search::PublicSettingsCell>(plat::TableViewCellStyle::Default, identifier);
        cell->setAccessoryView(nullptr);
        cell->setSelectionStyle(plat::TableViewCellSelectionStyle::Blue);
        auto entry = owner.Outlines->at(static_cast<size_t>(path.row)).dict();
        cell->textLabel()->setText(entry ? CatalogTitle(*entry) : plat::Str());
        CatalogPlaceRow(*cell, ReadingBookmarkViewController::RowPosition(path.row, static_cast<int64_t>(count)));
        return cell;
    }

    const std::string identifier(kMessageReuseIdentifier);
    auto cell =
        std::dynamic_pointer_cast<CatalogViewGeneratingCell>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = std::make_shared<CatalogViewGeneratingCell>(plat::TableViewCellStyle::Default, identifier);
    cell->setAccessoryView(nullptr);
    cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    CatalogPlaceRow(*cell, 0);
    // The empty text below goes into this label and the other messages into MessageLabel, so a
    // reused cell must start with it cleared or two texts would overlap.
    cell->textLabel()->setText(plat::Str());
    if (owner.GenerateState == kGenerating) {
        // The progress row.
        cell->MessageLabel->setTextColor(CatalogBrown());
        cell->MessageLabel->setText(plat::str::fromUtf8(ProgressText(owner.Progress)));
        cell->ProgressView->setHidden(false);
        cell->ProgressView->setProgress(static_cast<float>(owner.Progress));
    } else if (owner.GenerateState == kNotGenerated) {
        // The prompt is shown with an empty bar, which the progress reports then fill.
        cell->MessageLabel->setTextColor(CatalogMessageColour());
        cell->ProgressView->setHidden(false);
        cell->ProgressView->setProgress(0);
        cell->MessageLabel->setText(plat::str::fromUtf8(kGeneratePrompt));
    } else {
        // Reached when a run has ended and left no entries: the bar goes, and the text moves to
        // the cell's own label.
        cell->MessageLabel->setTextColor(CatalogMessageColour());
        cell->textLabel()->setText(plat::str::fromUtf8(kEmptyText));
        cell->textLabel()->setTextColor(CatalogDimmedColour());
        cell->MessageLabel->setText(plat::Str());
        cell->ProgressView->setHidden(true);
    }
    return cell;
}

std::shared_ptr<plat::TableViewCell> ReadingCatalogViewController::CatalogTableviewDatasource::EntryCell(
    ReadingCatalogViewController& owner, plat::TableView* table, plat::IndexPath path, bool paged) {
    const std::string identifier(paged ? kPagedReuseIdentifier : kEpubReuseIdentifier);
    auto cell =
        std::dynamic_pointer_cast<search::PublicSettingsCell>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = std::make_shared<Search::PublicSettingsCell>(plat::TableViewCellStyle::Subtitle, identifier);
    const size_t count = owner.OutlineCount();
    // Row 0 of an empty list lands here, so Outlines is not indexed.
    if (count == 0 || path.row >= static_cast<int64_t>(count)) {
        // The message row.
        CatalogPlaceRow(*cell, 0);
        cell->setAccessoryView(nullptr);
        cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
        cell->textLabel()->setText(plat::str::fromUtf8(kEmptyText));
        cell->textLabel()->setTextColor(CatalogMessageColour());
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(plat::Str());
        return cell;
    }
    auto entry = owner.Outlines->at(static_cast<size_t>(path.row)).dict();
    cell->setSelectionStyle(plat::TableViewCellSelectionStyle::Blue);
    // Set again for entries because a reused cell may still have the message row's colour.
    cell->textLabel()->setTextColor(search::PublicSettingsCell::brownTextColor());
    if (entry && CatalogHasChild(*entry)) {
        auto expand = plat::Button::buttonWithType(plat::ButtonType::Custom);
        expand->setFrame(plat::Rect(0, 0, kExpandButtonSize, kExpandButtonSize));
        expand->setImageForState(search::SearchResourceImage("BookView_AccessoryView"), plat::kControlStateNormal);
        expand->setImageForState(
            plat::Image::solid(static_cast<int>(kExpandButtonSize), static_cast<int>(kExpandButtonSize),
                               search::UACellBackgroundView::selectedRowFillColor()),
            plat::kControlStateHighlighted);
        std::weak_ptr<ReadingCatalogViewController> weak = Owner;
        expand->addTargetForControlEvents(
            [weak](plat::Control* sender) {
                if (auto screen = weak.lock()) screen->AccessoryButtonTapped(static_cast<plat::Button*>(sender));
            },
            plat::kControlEventTouchUpInside);
        cell->setAccessoryView(expand);
    } else {
        cell->setAccessoryView(nullptr);
    }
    cell->textLabel()->setText(entry ? CatalogTitle(*entry) : plat::Str());
    CatalogPlaceRow(*cell, ReadingBookmarkViewController::RowPosition(path.row, static_cast<int64_t>(count)));
    if (cell->detailTextLabel()) {
        // The page stays 0 for unpaged rows, for a missing entry and for a key without a number,
        // and 0 is shown as empty text: 12 gives "Page 12", 0 gives nothing.
        const auto page = entry && paged ? static_cast<int32_t>(CatalogNumber(*entry, FixedText::PositionPage)) : 0;
        cell->detailTextLabel()->setText(page > 0 ? plat::str::fromUtf8(ReadingBookmarkViewController::PageText(page))
                                                  : plat::Str());
    }
    return cell;
}

void ReadingCatalogViewController::CatalogTableviewDelegate::tableViewDidSelectRowAtIndexPath(plat::TableView*,
                                                                                              plat::IndexPath path) {
    auto owner = Owner.lock();
    if (!owner) return;
    // Drops taps on the progress and message rows, which stand at row 0 without an entry behind
    // them.
    if (owner->GenerateState != kGenerating && path.row >= 0 &&
        path.row < static_cast<int64_t>(owner->OutlineCount())) {
        auto entry = owner->Outlines->at(static_cast<size_t>(path.row)).dict();
        if (auto host = owner->HostNow(); host && entry) host->GotoEntry(entry);
    }
    if (owner->TableView) owner->TableView->deselectRowAtIndexPathAnimated(path, true);
}

void ReadingCatalogViewController::CatalogTableviewDelegate::tableViewAccessoryButtonTappedForRowWithIndexPath(
    plat::TableView*, plat::IndexPath path) {
    auto owner = Owner.lock();
    if (!owner) return;
    auto entry = path.row >= 0 && path.row < static_cast<int64_t>(owner->OutlineCount())
                     ? owner->Outlines->at(static_cast<size_t>(path.row)).dict()
                     : nullptr;
    if (entry && CatalogHasChild(*entry)) {
        auto children = entry->get(DeviceInfoService::TextKey(FixedText::CatalogChildren)).array();
        auto screen = std::make_shared<ReadingCatalogViewController>();
        // Shares the host, so a tap on a sub-entry goes to the same contents screen as one in the
        // parent list, and so does closing.
        screen->Host = owner->Host;
        // Set before the push, because viewDidLoad copies the title into its label once.
        screen->setTitle(CatalogTitle(*entry));
        // Copied, so the new screen can change its list and leave the parent's array as it was. A
        // missing children array becomes an empty list.
        screen->Outlines = children ? children->copy() : plat::Array::make();
        if (auto* navigation = owner->navigationController()) navigation->pushViewControllerAnimated(screen, true);
    }
    if (owner->TableView) owner->TableView->deselectRowAtIndexPathAnimated(path, true);
}

}  // namespace app::shell
