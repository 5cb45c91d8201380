// The bookmark list: rows, edit mode, renames and deletions, and the jump.
#include "shell/ReadingBookmarkViewController.h"

#include <charconv>
#include <utility>

#include "core/Device.h"
#include "core/Text.h"
#include "search/SearchResources.h"
#include "shared/RecordStore.h"
#include "shell/DeviceInfoService.h"
#include "shell/ReadingContentsViewController.h"
#include "ui/Draw.h"

namespace app::shell {

namespace {

// Shows a book's bookmarks in a table and turns taps, typing and deletions into calls on Host.
// RefreshData fetches the array into Bookmarks and the data source builds rows from it, so a
// rename or deletion changes both the array and the host. ActionEdit switches between jumping and
// editing; the row builder reads the table's editing state, so that state must change before a
// reload. TextFieldChanging finds its bookmark by the RowIndex the row builder stored in the
// field, so a change of row order needs a reload.
plat::Color Brown() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0); }
plat::Color Dimmed() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0, 0.4); }
plat::Color EditingRow() { return plat::Color::rgba(249 / 255.0, 244 / 255.0, 239 / 255.0); }
// The title bar buttons' picture, the list screens' navigation button; a
// light tab when the bundle lacks it.
std::shared_ptr<const plat::Image> ButtonImage() {
    if (auto picture = search::SearchResourceImage("BookView_NavigationButton")) return picture;
    return plat::Image::solid(53, 31, plat::Color::rgba(236 / 255.0, 226 / 255.0, 212 / 255.0));
}


// The switches of a list the screen keeps off; the last is on exactly in
// edit mode, when the list is short of room above the keyboard.
void SetListSettings(plat::TableView& table, bool editing) {
    table.setShowsHorizontalScrollIndicator(false);
    table.setAlwaysBounceHorizontal(false);
    table.setShowsVerticalScrollIndicator(editing);
}

}  // namespace

// ---- The title field and the cell -------------------------------------------------------------------

BookmarkViewCell::BookmarkViewCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : Search::PublicSettingsCell(style, std::move(reuseIdentifier)) {
    const bool tablet = DeviceInfoService::IsTablet();
    const double width = plat::Device::screenBounds().size.width;
    TitleField = std::make_shared<BookmarkTitle>(tablet ? plat::Rect(20, 4, 220, 21) : plat::Rect(20, 4, 280, 21));
    TitleField->setTextColor(Brown());
    TitleField->setBackgroundColor(plat::Color::clear());
    TitleField->setFont(plat::Font::systemFontOfSize(16));
    contentView()->addSubview(TitleField);

    // Builds a 13 point label and adds it to the cell's content view. The highlighted colour
    // equals the normal one, so the text stays brown while the row is selected.
    auto label = [&](plat::Rect frame) {
        auto made = std::make_shared<plat::Label>(frame);
        made->setTextColor(Brown());
        made->setHighlightedTextColor(Brown());
        made->setBackgroundColor(plat::Color::clear());
        made->setFont(plat::Font::systemFontOfSize(13));
        contentView()->addSubview(made);
        return made;
    };
    DateLabel = label(plat::Rect(20, 24, 150, 21));
    // On a phone the page label ends 20 points from the screen's right edge: at a width of 320 it
    // spans 230 to 300, the same right edge as the title field.
    PageLabel = label(tablet ? plat::Rect(180, 24, 140, 21) : plat::Rect(width - 90, 24, 70, 21));
}

// ---- The screen -------------------------------------------------------------------------------------

ReadingBookmarkViewController::ReadingBookmarkViewController() : Bookmarks(plat::Array::make()) {}
ReadingBookmarkViewController::~ReadingBookmarkViewController() = default;

std::string ReadingBookmarkViewController::PageText(int32_t page) {
    char digits[16];
    // An int32_t needs at most 11 characters, sign included, so 16 suffice and the error code is
    // not read. to_chars writes no terminator, which is why the string is built from the two
    // pointers. 12 gives "Page 12".
    const auto end = std::to_chars(digits, digits + sizeof digits, page).ptr;
    return "Page " + std::string(digits, end);
}

int32_t ReadingBookmarkViewController::RowPosition(int64_t row, int64_t count) {
    // Has to come first, since the single row of a list of one is also row 0 and would count as a
    // top row. With 3 entries rows 0, 1 and 2 give 1, 3 and 2; with 2 entries they give 1 and 2.
    if (count <= 1) return 0;
    if (row == 0) return 1;
    if (row == count - 1) return 2;
    return 3;
}

void ReadingBookmarkViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    const plat::Rect screen = plat::Device::screenBounds();
    view()->setFrame(screen);
    // shared_from_this needs a shared_ptr to own the screen already, so the screen must be held by
    // one before its view loads. The callbacks below capture the weak pointer: the screen owns the
    // views that own them, and a strong one would close a cycle that is not freed.
    auto self = std::static_pointer_cast<ReadingBookmarkViewController>(shared_from_this());
    std::weak_ptr<ReadingBookmarkViewController> weak = self;

    auto titleLabel = std::make_shared<plat::Label>(plat::Rect(80, 0, 130, 44));
    titleLabel->setBackgroundColor(plat::Color::clear());
    titleLabel->setFont(plat::Font::systemFontOfSize(17));
    titleLabel->setTextColor(Brown());
    titleLabel->setTextAlignment(plat::TextAlignment::Center);
    // The title is read once, here; a title set after the view has loaded does not reach this
    // label.
    titleLabel->setText(title());

    // The two buttons of the title bar: the same picture, brown titles of
    // size 12, each found again by its tag.
    auto barButton = [&](plat::ButtonType type, plat::Rect frame, std::string_view label, int64_t tag,
                         plat::Control::Action action) {
        auto button = plat::Button::buttonWithType(type);
        // Behind the title: beside it, the picture would push the title out.
        button->setBackgroundImageForState(ButtonImage(), plat::kControlStateNormal);
        button->setTitleColorForState(Brown(), plat::kControlStateNormal);
        button->setTitleFont(plat::Font::systemFontOfSize(12));
        button->setFrame(frame);
        button->addTargetForControlEvents(std::move(action), plat::kControlEventTouchUpInside);
        button->setTitleForState(plat::str::fromUtf8(label), plat::kControlStateNormal);
        // ActionEdit and EnableDone look the buttons up by this tag, as the screen keeps no field
        // for either.
        button->setTag(tag);
        view()->addSubview(button);
        return button;
    };
    barButton(plat::ButtonType::System, plat::Rect(10, 8, 53, 31), kBackTitle, kBackTag, [weak](plat::Control*) {
        if (auto screen = weak.lock()) screen->BackToPrevious();
    });
    auto edit = barButton(plat::ButtonType::Custom, plat::Rect(224, 8, 53, 31), kEditTitle, kEditTag,
                          [weak](plat::Control* sender) {
                              if (auto screen = weak.lock()) screen->ActionEdit(static_cast<plat::Button*>(sender));
                          });

    if (DeviceInfoService::IsTablet()) {
        TableView = std::make_shared<plat::TableView>(plat::Rect(0, 45, 290, 298), plat::TableViewStyle::Grouped);
        TableView->setContentInset({0, 0, -20, 0});
        changedObserver_ = plat::ObserverToken(plat::NotificationCenter::defaultCenter().addObserver(
            std::string(kBookmarksChangedNotification), nullptr, [weak](const plat::Notification&) {
                auto screen = weak.lock();
                // The flag is cleared as soon as the host call returns, so this check covers
                // notices delivered during the call; a notice posted later would reload the list.
                if (screen && !screen->changingBookmarks_) screen->RefreshData();
            }));
    } else {
        const double viewHeight = view()->frame().size.height;
        TableView = std::make_shared<plat::TableView>(plat::Rect(0, 45, 320, viewHeight - 92),
                                                      plat::TableViewStyle::Grouped);
        titleLabel->setFrame(plat::Rect(95, 0, screen.size.width - 190, 45));
        // Replaces the frame given at construction. On a 320 by 480 screen the list starts at 46
        // and is 480 - 92 - 20 = 368 high.
        TableView->setFrame(plat::Rect(0, 46, screen.size.width, viewHeight - 92 - 20));
        edit->setFrame(plat::Rect(screen.size.width - 63, 8, 53, 31));
        edit->setAutoresizingMask(5);
        titleLabel->setAutoresizingMask(37);
        TableView->setAutoresizingMask(18);
    }

    view()->addSubview(titleLabel);
    tableDelegate_ = std::make_shared<BookmarkTableViewDelegate>();
    tableDelegate_->Owner = weak;
    dataSource_ = std::make_shared<BookmarkTableviewDatasource>();
    dataSource_->Owner = weak;
    // Must exist before the table asks for rows, since the row builder hands it to each new cell's
    // title field. Like the other two it points back to the screen weakly, as the screen owns it.
    fieldDelegate_ = std::make_shared<CellTextFieldDelegate>();
    fieldDelegate_->Owner = weak;
    TableView->setTableDelegate(tableDelegate_);
    TableView->setDataSource(dataSource_);
    TableView->setBackgroundColor(plat::Color::clear());
    SetListSettings(*TableView, false);
    view()->addSubview(TableView);
    view()->setBackgroundColor(plat::Color::clear());
}

void ReadingBookmarkViewController::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    RefreshData();
}

void ReadingBookmarkViewController::didReceiveMemoryWarning() { plat::ViewController::didReceiveMemoryWarning(); }

void ReadingBookmarkViewController::RefreshData() {
    auto host = Host.lock();
    Bookmarks = host ? host->GetBookmarks() : nullptr;
    if (!Bookmarks) Bookmarks = plat::Array::make();
    if (TableView) TableView->reloadData();
}

void ReadingBookmarkViewController::BackToPrevious() {
    auto* navigation = navigationController();
    // A navigation stack of 1 holds just the list itself, so there is nothing to pop and the
    // contents screen is closed instead.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    if (auto host = Host.lock()) host->DismissContents();
}

void ReadingBookmarkViewController::ActionEdit(plat::Button* sender) {
    if (!TableView) return;
    auto* back = dynamic_cast<plat::Button*>(view()->viewWithTag(kBackTag));
    auto inset = TableView->contentInset();
    const bool editing = TableView->isEditing();
    if (editing) EndTitleTyping();
    if (sender) sender->setTitleForState(plat::str::fromUtf8(editing ? kEditTitle : kDoneTitle), plat::kControlStateNormal);
    if (back) {
        back->setTitleColorForState(editing ? Brown() : Dimmed(), plat::kControlStateNormal);
        back->setEnabled(editing);
    }
    SetListSettings(*TableView, !editing);
    // Adds or takes off the same amount, so the layout's own inset survives: on a tablet -20
    // becomes 180 on entering and -20 again on leaving, on a phone 0 becomes 200 and then 0.
    inset.bottom += editing ? -kEditInset : kEditInset;
    TableView->setContentInset(inset);
    // Comes before the reload, because the row builder asks the table whether it is editing to
    // enable the title fields and choose the row's ground.
    TableView->setEditingAnimated(!editing, true);
    TableView->reloadData();
}

// The rows are built again after Done or a deletion, their cells reused
// for other rows: a title field left typing in would then keep the keyboard,
// disabled or showing another bookmark, and rename that one.
void ReadingBookmarkViewController::EndTitleTyping() {
    auto* typing = dynamic_cast<BookmarkTitle*>(plat::View::firstResponder());
    if (typing && TableView && typing->isDescendantOfView(TableView.get())) typing->resignFirstResponder();
}

void ReadingBookmarkViewController::EnableDone(bool enabled) {
    auto* edit = dynamic_cast<plat::Button*>(view()->viewWithTag(kEditTag));
    if (!edit) return;
    edit->setEnabled(enabled);
    edit->setTitleColorForState(enabled ? Brown() : Dimmed(), plat::kControlStateNormal);
}

// Runs on each change of the text. Deleting "Old" one character at a time sends "Ol" and "O" to
// the host and stops at the empty text, so the book keeps "O". Typing a character after that
// enables Done again and renames at once.
void ReadingBookmarkViewController::TextFieldChanging(BookmarkTitle* sender) {
    if (!sender) return;
    EditedTitle = plat::str::toUtf8(sender->text());
    if (EditedTitle.empty()) {
        // The stored title keeps its last value; edit mode cannot be left
        // until the title is not empty again.
        EnableDone(false);
        return;
    }
    EnableDone(true);
    if (auto host = Host.lock()) {
        changingBookmarks_ = true;
        host->EditBookmarkTitle(EditedTitle, sender->RowIndex);
        changingBookmarks_ = false;
    }
    // The list's own entry follows: the rows built again at Done show the
    // title the book now has, not the one the list was read with.
    if (Bookmarks && sender->RowIndex >= 0 && static_cast<size_t>(sender->RowIndex) < Bookmarks->size())
        if (auto entry = Bookmarks->at(static_cast<size_t>(sender->RowIndex)).dict())
            entry->set(DeviceInfoService::TextKey(FixedText::BookMarkTitle), plat::str::fromUtf8(EditedTitle));
}

// ---- The list's data source, delegate and field delegate --------------------------------------------

int64_t ReadingBookmarkViewController::BookmarkTableviewDatasource::tableViewNumberOfRowsInSection(
    plat::TableView* table, int64_t section) {
    auto owner = Owner.lock();
    return owner && owner->Bookmarks ? static_cast<int64_t>(owner->Bookmarks->size()) : 0;
}

std::shared_ptr<plat::TableViewCell> ReadingBookmarkViewController::BookmarkTableviewDatasource::
    tableViewCellForRowAtIndexPath(plat::TableView* table, plat::IndexPath path) {
    auto owner = Owner.lock();
    if (!owner) return nullptr;
    const std::string identifier(kReuseIdentifier);
    auto cell = std::dynamic_pointer_cast<BookmarkViewCell>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<BookmarkViewCell>(plat::TableViewCellStyle::Default, identifier);
        // Delegate and action are attached only when a cell is made. A reused cell still has them,
        // and adding the action again would make one keystroke rename twice.
        cell->TitleField->setDelegate(owner->fieldDelegate_);
        std::weak_ptr<ReadingBookmarkViewController> weak = owner;
        cell->TitleField->addTargetForControlEvents(
            [weak](plat::Control* sender) {
                if (auto screen = weak.lock()) screen->TextFieldChanging(static_cast<BookmarkTitle*>(sender));
            },
            plat::kControlEventEditingChanged);
    }
    const bool editing = table->isEditing();
    const int64_t count = owner->Bookmarks ? static_cast<int64_t>(owner->Bookmarks->size()) : 0;
    if (count > 0 && path.row < count) {
        const int32_t position = RowPosition(path.row, count);
        cell->backgroundCellView()->setPosition(position);
        cell->selectedBackgroundCellView()->setIsSelectBackgroundView(true);
        cell->selectedBackgroundCellView()->setPosition(position);
        cell->setSelectionStyle(plat::TableViewCellSelectionStyle::Blue);
        auto entry = owner->Bookmarks->at(static_cast<size_t>(path.row)).dict();
        if (entry) {
            cell->TitleField->setText(entry->get(DeviceInfoService::TextKey(FixedText::BookMarkTitle)).toStr());
            const auto page = static_cast<int32_t>(entry->get(DeviceInfoService::TextKey(FixedText::BookMarkPageNo)).toInt());
            // Types 2 and 3 show no page. The label is still given an empty text, as a reused cell
            // would otherwise keep the page of its former row.
            const bool unpaged = owner->BookType == 2 || owner->BookType == 3;
            cell->PageLabel->setText(plat::str::fromUtf8(unpaged ? std::string() : PageText(page)));
            const plat::Value date = entry->get(DeviceInfoService::TextKey(FixedText::BookMarkDate));
            // An entry whose date value is of another kind gets an empty label, which also wipes a
            // reused cell's old date.
            cell->DateLabel->setText(
                plat::str::fromUtf8(date.kind() == plat::Value::Kind::Date ? FileRecord::FormatTime(date.toDate())
                                                                           : std::string()));
        }
    }
    if (editing) {
        // Has to follow the setPosition above, whose shape it overrides in edit mode; the selected
        // background keeps the row's shape.
        cell->backgroundCellView()->setPosition(-1);
        cell->setBackgroundColor(EditingRow());
    } else {
        cell->setBackgroundColor(plat::Color::clear());
    }
    // Set at every build, because TextFieldChanging and the scroll to the typed row rely on it and
    // a reused cell carries another row's number.
    cell->TitleField->RowIndex = static_cast<int32_t>(path.row);
    cell->TitleField->setEnabled(editing);
    return cell;
}

std::optional<bool> ReadingBookmarkViewController::BookmarkTableviewDatasource::tableViewCanEditRowAtIndexPath(
    plat::TableView* table, plat::IndexPath path) {
    auto owner = Owner.lock();
    if (!owner || !owner->TableView) return std::nullopt;
    // Rows can be edited only in edit mode, which keeps a deletion from starting in the normal
    // list.
    return owner->TableView->isEditing();
}

void ReadingBookmarkViewController::BookmarkTableviewDatasource::tableViewCommitEditingStyleForRowAtIndexPath(
    plat::TableView* table, plat::TableViewCellEditingStyle style, plat::IndexPath path) {
    if (style != plat::TableViewCellEditingStyle::Delete) return;
    auto owner = Owner.lock();
    if (!owner || !owner->Bookmarks || path.row < 0 || path.row >= static_cast<int64_t>(owner->Bookmarks->size()))
        return;
    // Typing ends while RowIndex still matches the array; after the removal the field's number
    // could point at the next bookmark.
    owner->EndTitleTyping();
    owner->Bookmarks->removeAt(static_cast<size_t>(path.row));
    if (auto host = owner->Host.lock()) {
        owner->changingBookmarks_ = true;
        // The same row number goes to the host, so Bookmarks and the host's list have to be in the
        // same order.
        host->DeleteBookmark(static_cast<int32_t>(path.row));
        owner->changingBookmarks_ = false;
    }
    // Renumbers the fields: after row 1 of four is deleted, the bookmark from row 2 is built again
    // with RowIndex 1.
    if (owner->TableView) owner->TableView->reloadData();
    // The rows built again show the stored titles, none empty: a title
    // emptied before the deletion no longer holds Done back, which would
    // leave the list in edit mode with the back button disabled.
    owner->EnableDone(true);
}

void ReadingBookmarkViewController::BookmarkTableViewDelegate::tableViewDidSelectRowAtIndexPath(plat::TableView* table,
                                                                                                plat::IndexPath path) {
    auto owner = Owner.lock();
    if (!owner || !owner->TableView) return;
    if (!owner->TableView->isEditing() && owner->Bookmarks &&
        path.row < static_cast<int64_t>(owner->Bookmarks->size())) {
        if (auto entry = owner->Bookmarks->at(static_cast<size_t>(path.row)).dict()) {
            // Written into the list's own entry, and before the call, since the host is handed
            // that same dictionary.
            entry->set(DeviceInfoService::TextKey(FixedText::BookMarkFlag), int64_t{1});
            if (auto host = owner->Host.lock()) host->GotoEntry(entry);
        }
    }
    // Runs in both modes so the row does not stay highlighted. The local owner keeps the screen
    // alive here even if the host closed it during GotoEntry.
    owner->TableView->deselectRowAtIndexPathAnimated(path, true);
}

std::optional<bool> ReadingBookmarkViewController::CellTextFieldDelegate::textFieldShouldBeginEditing(
    plat::TextField* field) {
    auto owner = Owner.lock();
    auto* title = dynamic_cast<BookmarkTitle*>(field);
    if (!owner || !owner->TableView || !title) return std::nullopt;
    // The extra bottom inset of edit mode gives the last rows room to move up toward the middle,
    // above the keyboard.
    owner->TableView->scrollToRowAtIndexPathAtScrollPositionAnimated({0, title->RowIndex},
                                                                      plat::TableViewScrollPosition::Middle, true);
    return true;
}

}  // namespace app::shell
