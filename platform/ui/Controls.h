// Controls and screens on top of View: image view, label, button, text
// field and text view, progress and activity indicators, slider, search bar,
// table view and cells, the edit menu and pasteboard, view controllers with
// modal presentation and navigation, the application object, and the movie
// player. Main-thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace plat {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect frame);
    explicit ImageView(std::shared_ptr<const Image> image);
    std::shared_ptr<const Image> image() const { return m_image; }
    void setImage(std::shared_ptr<const Image> image);
    Size sizeThatFits(Size size) const override;

protected:
    void drawContent(Gc& gc) override;

private:
    std::shared_ptr<const Image> m_image;
};

class Label : public View {
public:
    Label();
    explicit Label(Rect frame);
    const Str& text() const { return m_text; }
    void setText(Str text);
    Font font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);
    Color highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(Color color) { m_highlightedTextColor = std::move(color); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on) { m_highlighted = on; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int64_t numberOfLines() const { return m_lines; }
    void setNumberOfLines(int64_t lines);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreak = mode; }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) { m_shadowOffset = offset; }
    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color color) { m_shadowColor = std::move(color); }
    // Coloured ranges of the text, in UTF-16 units (an attributed label);
    // ranges past the text are clipped.
    void setColorRanges(std::vector<std::pair<Range, Color>> ranges);
    void setFontRanges(std::vector<std::pair<Range, Font>> ranges);
    const std::vector<std::pair<Range, Color>>& colorRanges() const { return m_colorRanges; }
    const std::vector<std::pair<Range, Font>>& fontRanges() const { return m_fontRanges; }
    // Whether the text sits in the middle of the label's height (the
    // default) or at its top.
    bool centersVertically() const { return m_centersVertically; }
    void setCentersVertically(bool on);
    Size sizeThatFits(Size size) const override;

protected:
    void drawContent(Gc& gc) override;

private:
    TextLayout layout(double width, double height) const;
    Str m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::blackColor();
    Color m_highlightedTextColor = Color::whiteColor();
    bool m_highlighted = false;
    bool m_centersVertically = true;
    TextAlignment m_alignment = TextAlignment::Left;
    int64_t m_lines = 1;
    LineBreakMode m_lineBreak = LineBreakMode::TruncateTail;
    Size m_shadowOffset{0, -1};
    Color m_shadowColor;
    std::vector<std::pair<Range, Color>> m_colorRanges;
    std::vector<std::pair<Range, Font>> m_fontRanges;
};

// Control events, as masks.
enum ControlEvent : unsigned {
    kControlEventTouchDown = 1 << 0,
    kControlEventTouchUpInside = 1 << 6,
    kControlEventTouchUpOutside = 1 << 7,
    kControlEventValueChanged = 1 << 12,
    kControlEventEditingDidBegin = 1 << 16,
    kControlEventEditingChanged = 1 << 17,
    kControlEventEditingDidEnd = 1 << 18,
};

enum ControlState : unsigned { kControlStateNormal = 0, kControlStateHighlighted = 1, kControlStateDisabled = 2, kControlStateSelected = 4 };

// A view with target-action: touch down and up inside, value changes.
class Control : public View {
public:
    using Action = std::function<void(Control* sender)>;
    using View::View;
    // Answers a token for removeTarget.
    uint64_t addTargetForControlEvents(Action action, unsigned events);
    void removeTarget(uint64_t token);
    void sendActionsForControlEvents(unsigned events);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    unsigned state() const;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;

private:
    struct Target {
        uint64_t token;
        Action action;
        unsigned events;
    };
    std::vector<Target> m_targets;
    uint64_t m_nextToken = 1;
    bool m_enabled = true, m_selected = false, m_highlighted = false;
};

enum class ButtonType : int64_t { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    explicit Button(Rect frame = Rect(), ButtonType type = ButtonType::Custom);
    ButtonType buttonType() const { return m_type; }
    void setTitleForState(Str title, unsigned state);
    Str titleForState(unsigned state) const;
    void setTitleColorForState(Color color, unsigned state);
    void setImageForState(std::shared_ptr<const Image> image, unsigned state);
    void setBackgroundImageForState(std::shared_ptr<const Image> image, unsigned state);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;
    Str currentTitle() const { return titleForState(state()); }
    Font titleFont() const { return m_font; }
    void setTitleFont(Font font) { m_font = std::move(font); }
    Size sizeThatFits(Size size) const override;

protected:
    void drawContent(Gc& gc) override;

private:
    template <class T>
    static T pick(const std::map<unsigned, T>& table, unsigned state, T fallback);
    ButtonType m_type;
    std::map<unsigned, Str> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<const Image>> m_images, m_backgrounds;
    Font m_font = Font::systemFontOfSize(15);
};

// What takes committed text from the keyboard (the first responder).
class TextInput {
public:
    virtual ~TextInput();
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
};

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate();
    virtual std::optional<bool> textFieldShouldBeginEditing(TextField* field) { return std::nullopt; }
    virtual void textFieldDidBeginEditing(TextField* field) {}
    virtual void textFieldDidEndEditing(TextField* field) {}
    virtual std::optional<bool> textFieldShouldReturn(TextField* field) { return std::nullopt; }
};

class TextField : public Control, public TextInput {
public:
    explicit TextField(Rect frame = Rect());
    const Str& text() const { return m_text; }
    void setText(Str text);
    const Str& placeholder() const { return m_placeholder; }
    void setPlaceholder(Str text) { m_placeholder = std::move(text); }
    Font font() const { return m_font; }
    void setFont(Font font) { m_font = std::move(font); }
    // The colour of the text typed or set; the placeholder keeps its grey.
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color) { m_textColor = std::move(color); }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on) { m_secure = on; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const { return m_editing; }
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;

protected:
    void drawContent(Gc& gc) override;

private:
    Str m_text, m_placeholder;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::blackColor();
    bool m_secure = false, m_editing = false;
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

class TextView : public ScrollView, public TextInput {
public:
    explicit TextView(Rect frame = Rect());
    const Str& text() const { return m_text; }
    void setText(Str text);
    Font font() const { return m_font; }
    void setFont(Font font) { m_font = std::move(font); }
    Color textColor() const { return m_color; }
    void setTextColor(Color color) { m_color = std::move(color); }
    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    bool canBecomeFirstResponder() const override { return m_editable; }
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    // Called after each edit.
    std::function<void(TextView*)> onChange;

protected:
    void drawContent(Gc& gc) override;

private:
    Str m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_color = Color::blackColor();
    bool m_editable = true;
};

class ProgressView : public View {
public:
    explicit ProgressView(Rect frame = Rect(0, 0, 150, 2));
    float progress() const { return m_progress; }
    void setProgress(float progress);
    void setProgressAnimated(float progress, bool animated) { setProgress(progress); }
    Color progressTintColor() const { return m_tint; }
    void setProgressTintColor(Color color) { m_tint = std::move(color); }
    Color trackTintColor() const { return m_track; }
    void setTrackTintColor(Color color) { m_track = std::move(color); }

protected:
    void drawContent(Gc& gc) override;

private:
    float m_progress = 0;
    Color m_tint = Color::rgba(0, 0.48, 1, 1);
    Color m_track = Color::white(0.85);
};

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(Rect frame = Rect(0, 0, 20, 20));
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    Color color() const { return m_color; }
    void setColor(Color color) { m_color = std::move(color); }

protected:
    void drawContent(Gc& gc) override;

private:
    bool m_animating = false, m_hidesWhenStopped = true;
    Color m_color = Color::white(0.4);
};

class Slider : public Control {
public:
    explicit Slider(Rect frame = Rect(0, 0, 200, 30));
    float value() const { return m_value; }
    void setValue(float value);
    float minimumValue() const { return m_min; }
    void setMinimumValue(float v) { m_min = v; }
    float maximumValue() const { return m_max; }
    void setMaximumValue(float v) { m_max = v; }
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;

protected:
    void drawContent(Gc& gc) override;

private:
    void track(const Touch* touch);
    float m_value = 0, m_min = 0, m_max = 1;
};

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate();
    virtual void searchBarTextDidChange(SearchBar* bar, const Str& text) {}
    virtual void searchBarSearchButtonClicked(SearchBar* bar) {}
    virtual void searchBarCancelButtonClicked(SearchBar* bar) {}
    virtual std::optional<bool> searchBarShouldBeginEditing(SearchBar* bar) { return std::nullopt; }
    virtual void searchBarTextDidBeginEditing(SearchBar* bar) {}
    virtual void searchBarTextDidEndEditing(SearchBar* bar) {}
};

class SearchBar : public View, public TextInput {
public:
    explicit SearchBar(Rect frame = Rect(0, 0, 320, 44));
    const Str& text() const { return m_text; }
    void setText(Str text);
    const Str& placeholder() const { return m_placeholder; }
    void setPlaceholder(Str text);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool on);
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { m_delegate = std::move(delegate); }
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    // The keyboard's search key and the cancel button.
    void clickSearchButton();
    void clickCancelButton();
    // A tap on the cancel button's title presses it; a tap on the field
    // starts the typing.
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;

private:
    // The bar is drawn by its subviews: its first subview holds the grey
    // backdrop (first) and the field with its text over it. A screen that
    // lays the bar over a picture of its own removes the backdrop.
    class FieldView;
    void drawField(Gc& gc, Rect box) const;
    // Where the field and the cancel button's title lie in the bar.
    Rect fieldBox() const;
    Rect cancelBox() const;
    std::shared_ptr<View> m_background, m_field;
    Str m_text, m_placeholder;
    bool m_showsCancel = false;
    std::weak_ptr<SearchBarDelegate> m_delegate;
};

struct IndexPath {
    int64_t section = 0, row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend bool operator<(const IndexPath& a, const IndexPath& b) {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
};

enum class TableViewStyle : int64_t { Plain = 0, Grouped = 1 };
enum class TableViewCellStyle : int64_t { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle : int64_t { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellAccessoryType : int64_t { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class TableViewScrollPosition : int64_t { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewCellSeparatorStyle : int64_t { None = 0, SingleLine = 1 };
enum class TableViewCellEditingStyle : int64_t { None = 0, Delete = 1, Insert = 2 };

class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    const std::string& reuseIdentifier() const { return m_reuse; }
    TableViewCellStyle style() const { return m_style; }
    Label* textLabel() const { return m_textLabel.get(); }
    Label* detailTextLabel() const { return m_detailLabel.get(); }
    ImageView* imageView() const { return m_imageView.get(); }
    View* contentView() const { return m_content.get(); }
    std::shared_ptr<View> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(TableViewCellAccessoryType type) { m_accessory = type; }
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    void setBackgroundView(std::shared_ptr<View> view);
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    bool isSelected() const { return m_selected; }
    void setSelectedAnimated(bool selected, bool animated);
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    TableViewCellStyle m_style;
    std::string m_reuse;
    std::shared_ptr<View> m_content, m_accessoryView, m_background, m_selectedBackground;
    std::shared_ptr<Label> m_textLabel, m_detailLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessory = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    bool m_selected = false;
};

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource();
    virtual int64_t tableViewNumberOfRowsInSection(TableView* table, int64_t section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, IndexPath path) = 0;
    virtual std::optional<int64_t> numberOfSectionsInTableView(TableView* table) { return std::nullopt; }
    virtual std::optional<Str> tableViewTitleForHeaderInSection(TableView* table, int64_t section) { return std::nullopt; }
    virtual std::optional<Str> tableViewTitleForFooterInSection(TableView* table, int64_t section) { return std::nullopt; }
    virtual std::optional<bool> tableViewCanEditRowAtIndexPath(TableView* table, IndexPath path) { return std::nullopt; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView* table, TableViewCellEditingStyle style,
                                                              IndexPath path) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView* table, IndexPath path) { return std::nullopt; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView* table, IndexPath path) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView* table, IndexPath path) {}
};

// A list of rows in sections. Cells for the visible rows are asked of the
// data source on reload and when scrolling, and reused by identifier.
class TableView : public ScrollView {
public:
    explicit TableView(Rect frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    TableViewStyle style() const { return m_style; }
    void setDataSource(std::weak_ptr<TableViewDataSource> source) { m_dataSource = std::move(source); }
    void setTableDelegate(std::weak_ptr<TableViewDelegate> delegate);
    void reloadData();
    // Rows the source has gained at these places (in the new numbering):
    // only their heights are asked, the rows after them move down and the
    // cells shown keep their rows. A source whose counts do not agree with
    // the rows shown plus those inserted is reloaded whole.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    // Asks these rows' heights and cells again (rows it does not have are
    // left out); the rows after them move by the change in height.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    int64_t numberOfSections() const;
    int64_t numberOfRowsInSection(int64_t section) const;
    Rect rectForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    void scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath path, TableViewScrollPosition position, bool animated);
    void selectRowAtIndexPathAnimatedScrollPosition(IndexPath path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(IndexPath path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    bool isEditing() const { return m_editing; }
    void setEditingAnimated(bool editing, bool animated);
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { m_separatorStyle = style; }
    void setBackgroundView(std::shared_ptr<View> view);
    // How many times reloadData ran (for tests of screens).
    int64_t reloadCount() const { return m_reloads; }
    void layoutSubviews() override;
    // Taps select rows.
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;

private:
    void layoutRows();
    // Row `row` of `section` and every row after it placed again from the
    // heights given for them; the sections, headers and footers after them
    // move by the change.
    void PlaceRowsFrom(int64_t section, int64_t row, const std::vector<double>& heights);
    double RowHeight(TableViewDelegate* delegate, IndexPath path);
    // Whether the source has the sections shown and, in each section named,
    // the rows shown plus the rows named when `added` (each one it has), or
    // else just the rows shown.
    bool SourceAgrees(const std::map<int64_t, std::vector<int64_t>>& named, bool added);
    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = 44;
    bool m_editing = false;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    std::optional<IndexPath> m_selected;
    std::vector<std::vector<double>> m_rowTops;  // per section, per row; plus section header heights
    std::vector<double> m_sectionTops;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reuse;
    std::shared_ptr<View> m_background;
    std::vector<std::shared_ptr<Label>> m_headers;
    int64_t m_reloads = 0;
};

// A custom item of the edit menu: its title and the action it sends up the
// responder chain.
struct MenuItem {
    Str title;
    std::string action;
};

enum class MenuArrowDirection : int64_t { Default = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// The shared edit menu. Showing and hiding post "MenuControllerWillShowMenu",
// "MenuControllerDidShowMenu", "MenuControllerWillHideMenu" and
// "MenuControllerDidHideMenu".
class MenuController {
public:
    static MenuController& sharedMenuController();
    static constexpr const char* kWillShowMenu = "MenuControllerWillShowMenu";
    static constexpr const char* kDidShowMenu = "MenuControllerDidShowMenu";
    static constexpr const char* kWillHideMenu = "MenuControllerWillHideMenu";
    static constexpr const char* kDidHideMenu = "MenuControllerDidHideMenu";
    bool isMenuVisible() const { return m_visible; }
    void setMenuVisible(bool visible);
    void setMenuVisibleAnimated(bool visible, bool animated);
    void setTargetRectInView(Rect rect, View* view);
    Rect targetRect() const { return m_target; }
    View* targetView() const { return m_view.lock().get(); }
    const std::vector<MenuItem>& menuItems() const { return m_items; }
    void setMenuItems(std::vector<MenuItem> items);
    MenuArrowDirection arrowDirection() const { return m_arrow; }
    void setArrowDirection(MenuArrowDirection direction) { m_arrow = direction; }
    // The object the menu asks and sends its actions with, as the sender of
    // canPerformActionWithSender and performAction.
    const Object* sender() const { return m_sender.get(); }
    // The items the first responder can perform now, in order.
    std::vector<MenuItem> visibleItems() const;
    // As a tap on the item would: hides the menu and sends its action up
    // the responder chain (an action may show the menu again).
    bool chooseItem(const std::string& action);
    // The view that shows the menu over its target view's window while it
    // is visible (a row of the visible items' titles, pointing at the
    // target), else none. A touch that begins outside it hides the menu
    // and goes on to what lies under it.
    View* menuView() const { return m_menuView.get(); }
    void reset();

private:
    void showView();
    void hideView();
    bool m_visible = false;
    std::shared_ptr<View> m_menuView;
    Rect m_target;
    std::weak_ptr<View> m_view;
    std::vector<MenuItem> m_items;
    MenuArrowDirection m_arrow = MenuArrowDirection::Default;
    std::shared_ptr<Object> m_sender = std::make_shared<Object>();
};

// The general pasteboard (text only); the desktop shell mirrors it into the
// system clipboard.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();
    std::optional<Str> string() const;
    void setString(Str text);
    std::function<void(const Str&)> onChange;

private:
    std::optional<Str> m_text;
};

enum class ModalPresentationStyle : int64_t { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };
enum class InterfaceOrientation : int64_t { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

class NavigationController;
class ViewController;

// What a presented screen lies in: a view over the whole window (dimmed
// around a form sheet) that takes every touch falling outside the screen,
// so that nothing reaches the screens beneath; a form sheet stays in the
// middle, clipped to its own bounds, when the window turns.
class PresentationView : public View {
public:
    PresentationView(Rect frame, ViewController* presented);
    ViewController* presentedViewController() const { return m_presented.lock().get(); }
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override {}
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override {}
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override {}
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override {}

private:
    std::weak_ptr<ViewController> m_presented;
};

// Owns one view, made by loadView on first use; modal presentation and the
// life-cycle calls.
class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewDidUnload() {}
    virtual void didReceiveMemoryWarning() {}
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) { return true; }
    virtual void willRotateToInterfaceOrientationDuration(InterfaceOrientation orientation, double duration) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation orientation) {}
    InterfaceOrientation interfaceOrientation() const { return m_orientation; }
    // Turns the screen: frames swap and the rotation hooks run.
    void rotateToInterfaceOrientation(InterfaceOrientation orientation);

    ModalPresentationStyle modalPresentationStyle() const { return m_style; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_style = style; }
    Size preferredContentSize() const { return m_preferredSize; }
    void setPreferredContentSize(Size size) { m_preferredSize = size; }
    void presentViewControllerAnimatedCompletion(std::shared_ptr<ViewController> controller, bool animated,
                                                 std::function<void()> completion);
    // Dismisses what this controller presents, or this controller when it
    // is presented; nothing happens when nothing is presented.
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion);
    ViewController* presentedViewController() const { return m_presented.get(); }
    ViewController* presentingViewController() const { return m_presenting; }
    NavigationController* navigationController() const;
    Str title() const { return m_title; }
    void setTitle(Str title) { m_title = std::move(title); }
    Responder* nextResponder() const override;

private:
    friend class NavigationController;
    std::shared_ptr<View> m_view;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;
    NavigationController* m_navigation = nullptr;
    ModalPresentationStyle m_style = ModalPresentationStyle::FullScreen;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    Size m_preferredSize;
    Str m_title;
};

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root);
    void pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated) { m_barHidden = hidden; }
    void loadView() override;

private:
    void show(ViewController* incoming, ViewController* outgoing, bool animated);
    std::vector<std::shared_ptr<ViewController>> m_stack;
    bool m_barHidden = false;
};

// Application events, delivered to the delegate.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate();
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    virtual void applicationDidReceiveMemoryWarning() {}
};

class Application {
public:
    static Application& sharedApplication();
    Window* keyWindow() const;
    void setKeyWindow(std::shared_ptr<Window> window);
    // While the idle timer is disabled the desktop shell keeps the screen
    // from blanking and locking (it holds the session's idle inhibition);
    // a change is posted as kIdleTimerDidChange with the application as
    // its object.
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled);
    static constexpr const char* kIdleTimerDidChange = "ApplicationIdleTimerDidChange";
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    // Hands an address to the system opener (http, https and mailto only).
    bool openURL(const std::string& url);
    void reset();

private:
    std::shared_ptr<Window> m_window;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    bool m_idleTimerDisabled = false;
};

// The states a movie player reports: 0 to 3 as the reading scene reads
// them, then the two ends a player comes to by itself: the movie played to
// its end (playing it again starts it over) or it could not be played (a
// missing file, one that is not a movie, no player here); a failed player
// stays failed.
enum class MoviePlaybackState : int64_t {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    Ended = 4,
    Failed = 5,
};

// A player for a local movie file ("file://" and the path). Every change
// of its state is posted as kPlaybackStateDidChange with the player as the
// object. `create` makes the factory's player (Env::makeMoviePlayer, which
// the desktop shell sets where it can play movies), else the null player,
// which plays nothing and reports failure.
class MoviePlayer : public Object {
public:
    static std::shared_ptr<MoviePlayer> create(const std::string& fileUrl);
    virtual ~MoviePlayer();
    virtual void prepareToPlay() = 0;
    // Playing is reported once the movie runs, not when asked for.
    virtual void play() = 0;
    // Pauses a playing movie; nothing otherwise.
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual MoviePlaybackState playbackState() const = 0;
    virtual std::shared_ptr<View> view() = 0;
    virtual bool isPreparedToPlay() const = 0;
    const std::string& contentURL() const { return m_url; }
    static constexpr const char* kPlaybackStateDidChange = "MoviePlayerPlaybackStateDidChange";

protected:
    explicit MoviePlayer(std::string fileUrl) : m_url(std::move(fileUrl)) {}
    // Sets the state and posts the change (nothing when it is the same).
    void setPlaybackState(MoviePlaybackState state);
    MoviePlaybackState m_state = MoviePlaybackState::Stopped;

private:
    std::string m_url;
};

// Where a movie shows while no picture of it does: a dark box with a play
// mark, crossed out once the movie cannot be played.
class MoviePlaceholderView : public View {
public:
    explicit MoviePlaceholderView(Rect frame);
    void setFailed(bool failed);
    bool isFailed() const { return m_failed; }
    void drawRect(Rect rect) override;

private:
    bool m_failed = false;
};

// The player where nothing can play a movie (a headless run, a build
// without the desktop shell): play() reports failure, whatever the file.
class NullMoviePlayer final : public MoviePlayer {
public:
    explicit NullMoviePlayer(std::string fileUrl);
    void prepareToPlay() override {}
    void play() override;
    void pause() override {}
    void stop() override;
    MoviePlaybackState playbackState() const override { return m_state; }
    std::shared_ptr<View> view() override;
    bool isPreparedToPlay() const override { return false; }

private:
    std::shared_ptr<MoviePlaceholderView> m_view;
};

}  // namespace plat
