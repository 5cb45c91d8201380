// The bookmark list of the contents screen: the open book's bookmarks, one
// row each with its title, date and (for paged books) page. A tap moves the
// reading screen to the bookmark; in edit mode each title is renamed in
// place, every keystroke reaching the book at once, and rows are deleted.
//
// It reaches the book only through its `Host`, the contents screen.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Notify.h"
#include "core/Value.h"
#include "search/SearchBinding.h"
#include "ui/Controls.h"

namespace app::shell {

class ContentsListHost;
class ReadingBookmarkViewController;

// A bookmark's title field: it offers no edit menu (cut, copy, paste,
// select), and knows the row whose bookmark it shows.
class BookmarkTitle : public plat::TextField {
public:
    BookmarkTitle() = default;
    explicit BookmarkTitle(plat::Rect frame) : plat::TextField(frame) {}
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender) const override {
        return false;
    }
    int32_t RowIndex = 0;
};

// A row of the list: the title field, the date and the page.
class BookmarkViewCell : public Search::PublicSettingsCell {
public:
    BookmarkViewCell(plat::TableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<BookmarkTitle> TitleField;
    std::shared_ptr<plat::Label> DateLabel;
    std::shared_ptr<plat::Label> PageLabel;
};

class ReadingBookmarkViewController : public plat::ViewController {
public:
    class CellTextFieldDelegate;
    class BookmarkTableviewDatasource;
    class BookmarkTableViewDelegate;

    // The tags the screen finds its buttons by.
    static constexpr int64_t kBackTag = 3131;
    static constexpr int64_t kEditTag = 2121;
    static constexpr std::string_view kBackTitle = "Back";
    static constexpr std::string_view kEditTitle = "Edit";
    static constexpr std::string_view kDoneTitle = "Done";
    static constexpr std::string_view kReuseIdentifier = "BookmarkCell";
    // Posted when the book's bookmarks change (any sender); a tablet's list
    // reads them again.
    static constexpr std::string_view kBookmarksChangedNotification = "LectraBookmarksChanged";
    // The room the keyboard takes below the list in edit mode.
    static constexpr double kEditInset = 200;
    static constexpr double kRowHeight = 45;

    ReadingBookmarkViewController();
    ~ReadingBookmarkViewController() override;

    std::shared_ptr<plat::Array> Bookmarks;
    std::shared_ptr<plat::TableView> TableView;
    std::weak_ptr<ContentsListHost> Host;
    std::string EditedTitle;
    int32_t BookType = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The bookmarks read again from the host (none counts as an empty
    // list), the list reloaded.
    void RefreshData();
    // Pops a screen pushed over the list, else closes the contents screen.
    void BackToPrevious();
    // Enters or leaves edit mode.
    void ActionEdit(plat::Button* sender);
    // A title field's text changed: an empty title disables done and is not
    // sent; any other renames the bookmark at once.
    void TextFieldChanging(BookmarkTitle* sender);

    // "Page N", the page text of a paged book's row.
    static std::string PageText(int32_t page);
    // The row background's shape for row `row` of `count` entries: 0 single,
    // 1 top, 2 bottom, 3 middle.
    static int32_t RowPosition(int64_t row, int64_t count);

    // The list's data source and delegate, made by viewDidLoad.
    const std::shared_ptr<BookmarkTableviewDatasource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<BookmarkTableViewDelegate>& tableDelegate() const { return tableDelegate_; }

private:
    // Takes the keyboard from a title field of the list, if one has it.
    void EndTitleTyping();
    // Done (the edit button) enabled with its brown title, or dimmed.
    void EnableDone(bool enabled);

    std::shared_ptr<CellTextFieldDelegate> fieldDelegate_;
    std::shared_ptr<BookmarkTableviewDatasource> dataSource_;
    std::shared_ptr<BookmarkTableViewDelegate> tableDelegate_;
    plat::ObserverToken changedObserver_;
    // Set while the list itself renames or deletes a bookmark: the notice
    // of that change finds the list showing it already, and a reload then
    // would take the field being typed in away from under the reader.
    bool changingBookmarks_ = false;
};

class ReadingBookmarkViewController::CellTextFieldDelegate : public plat::TextFieldDelegate {
public:
    std::weak_ptr<ReadingBookmarkViewController> Owner;
    // Scrolls the field's row to the middle of the list.
    std::optional<bool> textFieldShouldBeginEditing(plat::TextField* field) override;
};

class ReadingBookmarkViewController::BookmarkTableviewDatasource : public plat::TableViewDataSource {
public:
    std::weak_ptr<ReadingBookmarkViewController> Owner;
    std::optional<int64_t> numberOfSectionsInTableView(plat::TableView* table) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(plat::TableView* table, int64_t section) override;
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                        plat::IndexPath path) override;
    std::optional<bool> tableViewCanEditRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(plat::TableView* table, plat::TableViewCellEditingStyle style,
                                                      plat::IndexPath path) override;
};

class ReadingBookmarkViewController::BookmarkTableViewDelegate : public plat::TableViewDelegate {
public:
    std::weak_ptr<ReadingBookmarkViewController> Owner;
    std::optional<double> tableViewHeightForRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override {
        return kRowHeight;
    }
    // Outside edit mode, hands the bookmark (its marker set to 1) to the
    // host; in edit mode nothing moves.
    void tableViewDidSelectRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override;
};

}  // namespace app::shell
