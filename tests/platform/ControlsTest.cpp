// Controls, tables, the edit menu, controllers and the movie player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "core/Notify.h"
#include "core/Text.h"
#include "ScreenFixture.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace plat {
namespace {

using Screen = test::ScreenTest;

TEST_F(Screen, ButtonsFireOnTouchUpInsideOnly) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(Rect(100, 100, 120, 44));
    button->setTitleForState(u"Open", kControlStateNormal);
    button->setTitleForState(u"Opening", kControlStateHighlighted);
    window->addSubview(button);
    int ups = 0;
    button->addTargetForControlEvents([&](Control*) { ++ups; }, kControlEventTouchUpInside);
    touch.tap(Point{150, 120});
    touch.drag(Point{150, 120}, Point{600, 900}, 0.2);  // released far outside
    EXPECT_EQ(ups, 1);
    button->setEnabled(false);
    touch.tap(Point{150, 120});
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(button->titleForState(kControlStateHighlighted), u"Opening");
    EXPECT_EQ(button->titleForState(kControlStateSelected), u"Open");  // falls back to normal
}

// A picture as wide as its button leaves its title no room: the title is
// cut, and nothing is drawn outside the button.
TEST_F(Screen, AButtonDrawsItsPictureAndTitleInsideItself) {
    window->setBackgroundColor(Color::whiteColor());
    auto button = std::make_shared<Button>(Rect(100, 100, 53, 31));
    button->setImageForState(Image::solid(53, 31, Color::rgba(1, 0, 0, 1)), kControlStateNormal);
    button->setTitleForState(u"Back", kControlStateNormal);
    window->addSubview(button);
    auto shown = Compositor::snapshot(*window, 1);
    test::ExpectColor(*shown, 97, 115, 0xFFFFFFFF, 2);
    test::ExpectColor(*shown, 101, 115, 0xFFFF0000, 2);
    test::ExpectColor(*shown, 151, 115, 0xFFFF0000, 2);
    test::ExpectColor(*shown, 156, 115, 0xFFFFFFFF, 2);
}

TEST_F(Screen, TextFieldsTakeTypedTextWhenFirstResponder) {
    auto field = std::make_shared<TextField>(Rect(10, 10, 300, 40));
    window->addSubview(field);
    int changes = 0;
    field->addTargetForControlEvents([&](Control*) { ++changes; }, kControlEventEditingChanged);
    touch.type("ignored");
    touch.tap(Point{50, 30});
    EXPECT_TRUE(field->isFirstResponder());
    touch.type("书 ");
    touch.type("\U0001F600");
    field->deleteBackward();  // a whole surrogate pair
    EXPECT_EQ(field->text(), u"书 ");
    EXPECT_EQ(changes, 3);
    field->resignFirstResponder();
    EXPECT_FALSE(field->isEditing());
}

// A field's text is drawn in its text colour (black unless set); the
// placeholder of an empty field stays grey whatever the text colour.
TEST_F(Screen, TextFieldsDrawTheirTextInTheirColour) {
    struct Case {
        const char* text;
        std::optional<Color> colour;
        uint32_t ink;
    };
    const Case cases[] = {{"WWW", std::nullopt, 0xFF000000},
                          {"WWW", Color::rgba(1, 0, 0, 1), 0xFFFF0000},
                          {"", Color::rgba(1, 0, 0, 1), 0xFFB3B3B3}};
    std::vector<std::shared_ptr<TextField>> fields;
    double y = 10;
    for (const Case& c : cases) {
        auto field = std::make_shared<TextField>(Rect(10, y, 300, 50));
        field->setFont(Font::boldSystemFontOfSize(36));
        field->setText(str::fromUtf8(c.text));
        field->setPlaceholder(u"WWW");
        if (c.colour) field->setTextColor(*c.colour);
        window->addSubview(field);
        fields.push_back(field);
        y += 60;
    }
    auto image = Compositor::snapshot(*window, 1);
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        // The field's inside, away from its border: its text's solid strokes
        // are the case's ink, and none is the other cases' black or red (the
        // grey is left out: black's smoothed edges pass through it).
        const Rect inside = fields[i]->frame().insetBy(6, 6);
        int matching = 0;
        bool foreign = false;
        for (int py = static_cast<int>(inside.minY()); py < static_cast<int>(inside.maxY()); ++py)
            for (int px = static_cast<int>(inside.minX()); px < static_cast<int>(inside.maxX()); ++px) {
                const uint32_t pixel = image->pixel(px, py);
                if (test::ColorNear(pixel, cases[i].ink, 8)) ++matching;
                for (uint32_t other : {0xFF000000u, 0xFFFF0000u})
                    if (other != cases[i].ink && test::ColorNear(pixel, other, 8)) foreign = true;
            }
        EXPECT_GT(matching, 20);
        EXPECT_FALSE(foreign);
    }
}

struct Rows : TableViewDataSource, TableViewDelegate {
    int64_t count = 30;
    int asked = 0, made = 0;
    std::vector<IndexPath> selected;
    int64_t tableViewNumberOfRowsInSection(TableView*, int64_t) override { return count; }
    std::optional<int64_t> numberOfSectionsInTableView(TableView*) override { return 2; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, IndexPath path) override {
        ++asked;
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            ++made;
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
        }
        cell->textLabel()->setText(u"Row " + Value(path.row).toStr());
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView*, IndexPath path) override {
        return path.section == 0 ? 44.0 : 60.0;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, IndexPath path) override { selected.push_back(path); }
};

TEST_F(Screen, TablesAskForVisibleRowsReuseCellsAndSelectByTap) {
    auto table = std::make_shared<TableView>(Rect(0, 0, 768, 440));
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    window->addSubview(table);
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->contentSize().height, 30 * 44 + 30 * 60);
    EXPECT_EQ(rows->asked, 10);  // 440 / 44
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{1, 2}), Rect(0, 30 * 44 + 120, 768, 60));
    table->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath{1, 0}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 30 * 44);
    EXPECT_LE(rows->made, 18);  // cells scrolled away are reused
    touch.tap(Point{100, 90});
    h.advance(Seconds(0.1));
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], (IndexPath{1, 1}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));
    rows->count = 1;
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());  // the row is gone
    EXPECT_FALSE(table->indexPathForRowAtPoint(Point{10, 10000}));
}

// Rows known by ids, each id's row as tall as its id says (plus a step for
// an id made taller, whose cell then says so); a cell shows its row's id.
struct IdRows : TableViewDataSource, TableViewDelegate {
    std::vector<std::vector<int>> sections;
    std::vector<int> taller;  // ids one step taller than their id says
    int heightsAsked = 0, cellsAsked = 0;
    std::optional<int64_t> numberOfSectionsInTableView(TableView*) override {
        return static_cast<int64_t>(sections.size());
    }
    int64_t tableViewNumberOfRowsInSection(TableView*, int64_t section) override {
        return static_cast<int64_t>(sections[static_cast<size_t>(section)].size());
    }
    int Id(IndexPath path) const { return sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]; }
    bool Taller(int id) const { return std::count(taller.begin(), taller.end(), id) > 0; }
    Str Text(IndexPath path) const { return Value(int64_t{Id(path)}).toStr() + (Taller(Id(path)) ? u"+" : u""); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, IndexPath path) override {
        ++cellsAsked;
        auto cell = table->dequeueReusableCellWithIdentifier("id");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "id");
        cell->textLabel()->setText(Text(path));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView*, IndexPath path) override {
        ++heightsAsked;
        const int id = Id(path);
        return 20.0 + id % 7 * 5 + (Taller(id) ? 13 : 0);
    }
    std::optional<Str> tableViewTitleForFooterInSection(TableView*, int64_t section) override {
        return u"Footer " + Value(section).toStr();
    }
};

// Inserting rows or asking rows again leaves every row, the footers and the
// content where a whole reload of the same rows puts them, and the cells on
// screen show their rows' ids; only the rows named are asked.
TEST_F(Screen, InsertedAndReloadedRowsLieWhereAWholeReloadPutsThem) {
    auto ids = [](int from, int to) {
        std::vector<int> list;
        for (int id = from; id < to; ++id) list.push_back(id);
        return list;
    };
    struct Change {
        const char* name;
        std::vector<IndexPath> inserted, reloaded;
        std::function<void(IdRows&)> apply;
        bool whole;  // the change is a whole reload
    };
    const Change changes[] = {
        {"rows appended to the first section",
         {{0, 12}, {0, 13}, {0, 14}},
         {},
         [](IdRows& rows) { rows.sections[0].insert(rows.sections[0].end(), {100, 101, 102}); },
         false},
        {"rows inserted apart in the second, among the rows shown",
         {{1, 0}, {1, 3}, {1, 4}},
         {},
         [](IdRows& rows) {
             auto& s = rows.sections[1];
             s.insert(s.begin() + 2, {201, 202});
             s.insert(s.begin(), 200);
         },
         false},
        {"a row shown grows taller",
         {},
         {{0, 9}},
         [](IdRows& rows) { rows.taller.push_back(rows.sections[0][9]); },
         false},
        {"the source grew by more than the rows named",
         {{0, 12}},
         {},
         [](IdRows& rows) { rows.sections[0].insert(rows.sections[0].end(), {300, 301}); },
         true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto rows = std::make_shared<IdRows>();
        rows->sections = {ids(0, 12), ids(20, 30)};
        auto table = std::make_shared<TableView>(Rect(0, 0, 768, 200), TableViewStyle::Grouped);
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        table->setContentOffset(Point{0, 300});
        table->layoutIfNeeded();
        const int64_t reloads = table->reloadCount();
        change.apply(*rows);
        rows->heightsAsked = 0;
        if (!change.inserted.empty()) table->insertRowsAtIndexPaths(change.inserted);
        if (!change.reloaded.empty()) table->reloadRowsAtIndexPaths(change.reloaded);
        EXPECT_EQ(table->reloadCount(), reloads + (change.whole ? 1 : 0));
        if (!change.whole)
            EXPECT_EQ(rows->heightsAsked, static_cast<int>(change.inserted.size() + change.reloaded.size()));

        auto whole = std::make_shared<TableView>(Rect(0, 0, 768, 200), TableViewStyle::Grouped);
        whole->setDataSource(rows);
        whole->setTableDelegate(rows);
        window->addSubview(whole);
        whole->reloadData();
        ASSERT_EQ(table->numberOfSections(), whole->numberOfSections());
        for (int64_t s = 0; s < whole->numberOfSections(); ++s) {
            ASSERT_EQ(table->numberOfRowsInSection(s), whole->numberOfRowsInSection(s));
            for (int64_t r = 0; r < whole->numberOfRowsInSection(s); ++r)
                EXPECT_EQ(table->rectForRowAtIndexPath({s, r}), whole->rectForRowAtIndexPath({s, r})) << s << "," << r;
        }
        EXPECT_EQ(table->contentSize(), whole->contentSize());
        std::vector<Rect> footers, wholeFooters;
        for (const auto& [view, into] : {std::pair{table.get(), &footers}, std::pair{whole.get(), &wholeFooters}})
            for (const auto& child : view->subviews())
                if (auto* label = dynamic_cast<Label*>(child.get()); label && label->text().starts_with(u"Footer"))
                    into->push_back(label->frame());
        EXPECT_EQ(footers, wholeFooters);
        int shown = 0;
        for (int64_t s = 0; s < table->numberOfSections(); ++s)
            for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r)
                if (auto cell = table->cellForRowAtIndexPath({s, r})) {
                    ++shown;
                    EXPECT_EQ(cell->textLabel()->text(), rows->Text({s, r})) << s << "," << r;
                    EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath({s, r}));
                }
        EXPECT_GT(shown, 3);
        table->removeFromSuperview();
        whole->removeFromSuperview();
    }
}

struct Selection : View {
    using View::View;
    std::vector<std::string> performed;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const std::string& action, const Object*) const override {
        return action == "copy:" || action == "highlight:";
    }
    bool performAction(const std::string& action, const Object*) override {
        performed.push_back(action);
        if (action == "copy:") Pasteboard::generalPasteboard().setString(u"selected text");
        return true;
    }
};

TEST_F(Screen, EditMenuOffersWhatTheFirstResponderCanDo) {
    auto selection = std::make_shared<Selection>(Rect(0, 0, 300, 300));
    window->addSubview(selection);
    auto& menu = MenuController::sharedMenuController();
    std::vector<std::string> notes;
    ObserverToken a(NotificationCenter::defaultCenter().addObserver(MenuController::kWillHideMenu, nullptr,
                                                                  [&](const Notification&) { notes.push_back("willHide"); }));
    ObserverToken b(NotificationCenter::defaultCenter().addObserver(MenuController::kDidHideMenu, nullptr,
                                                                  [&](const Notification&) { notes.push_back("didHide"); }));
    menu.setMenuItems({MenuItem{u"Highlight", "highlight:"}, MenuItem{u"Note", "note:"}});
    menu.setTargetRectInView(Rect(10, 10, 50, 20), selection.get());
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible());  // no first responder, nothing to offer
    ASSERT_TRUE(selection->becomeFirstResponder());
    menu.setMenuVisibleAnimated(true, true);
    EXPECT_TRUE(menu.isMenuVisible());
    auto items = menu.visibleItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].action, "copy:");
    EXPECT_EQ(items[1].action, "highlight:");
    EXPECT_TRUE(menu.chooseItem("copy:"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(notes, (std::vector<std::string>{"willHide", "didHide"}));
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), u"selected text");
    EXPECT_EQ(selection->performed, std::vector<std::string>{"copy:"});
}

struct Screenful : ViewController {
    std::vector<std::string>* log;
    std::string name;
    Screenful(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void viewDidLoad() override { log->push_back(name + " load"); }
    void viewWillAppear(bool) override { log->push_back(name + " appear"); }
    void viewWillDisappear(bool) override { log->push_back(name + " disappear"); }
};

// A first responder that goes leaves none behind, and the next one takes
// its place without asking the one that went.
TEST_F(Screen, AFirstResponderThatGoesLeavesNoneBehind) {
    struct Taker : Responder {
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto first = std::make_shared<Taker>();
    ASSERT_TRUE(first->becomeFirstResponder());
    first.reset();
    EXPECT_EQ(Responder::firstResponder(), nullptr);
    auto next = std::make_shared<Taker>();
    EXPECT_TRUE(next->becomeFirstResponder());
    EXPECT_TRUE(next->isFirstResponder());
}

// Counts a field's end-of-editing notices; `onEnd` lets a case act on one.
struct EndNotices : TextFieldDelegate {
    int ended = 0;
    std::function<void(TextField*)> onEnd;
    void textFieldDidEndEditing(TextField* field) override {
        ++ended;
        if (onEnd) onEnd(field);
    }
};

void TypeInto(Window& window, const std::string& text) {
    RawEvent e;
    e.kind = RawEvent::Kind::Text;
    e.text = text;
    window.sendRawEvent(e);
}

// window > outer > inner > field, another container beside outer, and a
// second window. Typing that no field takes is kept in `unclaimed`.
struct EditingTree {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 400, 400));
    std::shared_ptr<Window> other = std::make_shared<Window>(Rect(0, 0, 400, 400));
    std::shared_ptr<View> outer = View::make(Rect(0, 0, 400, 300));
    std::shared_ptr<View> inner = View::make(Rect(0, 0, 400, 100));
    std::shared_ptr<View> beside = View::make(Rect(0, 300, 400, 100));
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(10, 10, 300, 40));
    std::shared_ptr<EndNotices> notices = std::make_shared<EndNotices>();
    int endEvents = 0;
    std::vector<std::string> unclaimed;
    EditingTree() {
        window->addSubview(outer);
        window->addSubview(beside);
        outer->addSubview(inner);
        inner->addSubview(field);
        field->setDelegate(notices);
        field->addTargetForControlEvents([this](Control*) { ++endEvents; }, kControlEventEditingDidEnd);
        window->onText = [this](const std::string& text) { unclaimed.push_back(text); };
    }
    EditingTree(const EditingTree&) = delete;
};

// A field that leaves its window stops editing, with one end notice, and
// typing no longer reaches it; a field moved within its window goes on.
TEST_F(Screen, AFieldThatLeavesItsWindowStopsEditing) {
    struct Case {
        const char* what;
        std::function<void(EditingTree&)> change;
        bool staysFirst;
    };
    const Case cases[] = {
        {"the subtree's root is removed", [](EditingTree& t) { t.outer->removeFromSuperview(); }, false},
        {"the field itself is removed", [](EditingTree& t) { t.field->removeFromSuperview(); }, false},
        {"the subtree moves into another window", [](EditingTree& t) { t.other->addSubview(t.outer); }, false},
        {"the window closes", [](EditingTree& t) { t.window.reset(); }, false},
        {"the subtree moves to another superview", [](EditingTree& t) { t.beside->addSubview(t.inner); }, true},
        {"the subtree moves below a sibling",
         [](EditingTree& t) { t.window->insertSubviewBelowSubview(t.inner, t.beside.get()); }, true},
        {"the subtree moves above a sibling",
         [](EditingTree& t) { t.window->insertSubviewAboveSubview(t.inner, t.outer.get()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditingTree t;
        ASSERT_TRUE(t.field->becomeFirstResponder());
        c.change(t);
        EXPECT_EQ(t.field->isFirstResponder(), c.staysFirst);
        EXPECT_EQ(t.field->isEditing(), c.staysFirst);
        EXPECT_EQ(t.notices->ended, c.staysFirst ? 0 : 1);
        EXPECT_EQ(t.endEvents, c.staysFirst ? 0 : 1);
        for (auto* window : {t.window.get(), t.other.get()})
            if (window) TypeInto(*window, "x");
        EXPECT_EQ(t.field->text(), c.staysFirst ? u"x" : u"");
        EXPECT_EQ(t.unclaimed.size(), c.staysFirst || !t.window ? 0u : 1u);
        if (!c.staysFirst) { EXPECT_TRUE(t.field->becomeFirstResponder()); }  // a later tap edits again
        t.field->resignFirstResponder();
    }
}

// A field that is hidden (or under a hidden view) or disabled stays first
// responder but takes no typing until it is shown or enabled again.
TEST_F(Screen, HiddenAndDisabledFieldsTakeNoTyping) {
    struct Case {
        const char* what;
        std::function<void(EditingTree&, bool)> set;
    };
    const Case cases[] = {
        {"the field is hidden", [](EditingTree& t, bool on) { t.field->setHidden(on); }},
        {"an ancestor is hidden", [](EditingTree& t, bool on) { t.outer->setHidden(on); }},
        {"the field is disabled", [](EditingTree& t, bool on) { t.field->setEnabled(!on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditingTree t;
        ASSERT_TRUE(t.field->becomeFirstResponder());
        c.set(t, true);
        TypeInto(*t.window, "a");
        EXPECT_EQ(t.field->text(), u"");
        EXPECT_EQ(t.window->typingTarget(), nullptr);
        c.set(t, false);
        TypeInto(*t.window, "b");
        EXPECT_EQ(t.field->text(), u"b");
        EXPECT_EQ(t.unclaimed, std::vector<std::string>{"a"});
        t.field->resignFirstResponder();
    }
}

// Rows whose cells each hold a title field (tag 7) typed into by the user.
struct TitleRows : TableViewDataSource {
    std::shared_ptr<EndNotices> notices = std::make_shared<EndNotices>();
    int64_t tableViewNumberOfRowsInSection(TableView*, int64_t) override { return 40; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, IndexPath) override {
        auto cell = table->dequeueReusableCellWithIdentifier("title");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "title");
            auto field = std::make_shared<TextField>(Rect(10, 2, 300, 40));
            field->setTag(7);
            field->setDelegate(notices);
            cell->contentView()->addSubview(field);
        }
        static_cast<TextField*>(cell->viewWithTag(7))->setText(Str());
        return cell;
    }
};

// A reload, or scrolling the row away, takes the cell of a field being typed
// in for reuse: the typing ends there, once, even when the end notice itself
// reloads the table, and nothing typed afterwards lands in a reused row.
TEST_F(Screen, ATableTakingACellEndsTheTypingInIt) {
    struct Case {
        const char* what;
        bool reloadOnEnd;
        std::function<void(TableView&)> change;
    };
    const Case cases[] = {
        {"the table reloads", false, [](TableView& table) { table.reloadData(); }},
        {"the end notice reloads the table", true, [](TableView& table) { table.reloadData(); }},
        {"the row scrolls away", false,
         [](TableView& table) {
             table.setContentOffset(Point{0, 20 * 44});
             table.layoutSubviews();
         }},
        {"the row scrolls away and the end notice reloads", true,
         [](TableView& table) {
             table.setContentOffset(Point{0, 20 * 44});
             table.layoutSubviews();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = std::make_shared<TableView>(Rect(0, 0, 768, 440));
        auto rows = std::make_shared<TitleRows>();
        table->setDataSource(rows);
        window->addSubview(table);
        table->reloadData();
        if (c.reloadOnEnd) rows->notices->onEnd = [&](TextField*) { table->reloadData(); };
        auto cell = table->cellForRowAtIndexPath(IndexPath{0, 0});
        ASSERT_TRUE(cell);
        auto* field = static_cast<TextField*>(cell->viewWithTag(7));
        ASSERT_TRUE(field->becomeFirstResponder());
        touch.type("A");
        c.change(*table);
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(rows->notices->ended, 1);
        EXPECT_EQ(Responder::firstResponder(), nullptr);
        touch.type("B");
        for (const auto& v : table->subviews())
            if (auto* shown = dynamic_cast<TableViewCell*>(v.get())) {
                EXPECT_EQ(static_cast<TextField*>(shown->viewWithTag(7))->text().find(u'B'), Str::npos);
            }
        rows->notices->onEnd = nullptr;
        table->removeFromSuperview();
    }
}

// An item's action may show another menu (a submenu): the menu goes before
// the action runs, and the one the action shows stays.
TEST_F(Screen, AMenuItemsActionMayShowTheNextMenu) {
    struct Submenus : Responder {
        bool canBecomeFirstResponder() const override { return true; }
        bool canPerformActionWithSender(const std::string& action, const Object*) const override {
            return action == "more:" || action == "back:";
        }
        bool performAction(const std::string& action, const Object*) override {
            auto& menu = MenuController::sharedMenuController();
            menu.setMenuItems({MenuItem{u"<<", action == "more:" ? "back:" : "more:"}});
            menu.setMenuVisibleAnimated(true, true);
            return true;
        }
    };
    auto responder = std::make_shared<Submenus>();
    ASSERT_TRUE(responder->becomeFirstResponder());
    auto& menu = MenuController::sharedMenuController();
    menu.setMenuItems({MenuItem{u"More", "more:"}});
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_TRUE(menu.chooseItem("more:"));
    EXPECT_TRUE(menu.isMenuVisible());
    ASSERT_EQ(menu.menuItems().size(), 1u);
    EXPECT_EQ(menu.menuItems()[0].action, "back:");
    menu.reset();
}

TEST_F(Screen, ControllersPresentDismissAndNavigate) {
    std::vector<std::string> log;
    auto home = std::make_shared<Screenful>(&log, "home");
    auto nav = std::make_shared<NavigationController>(home);
    nav->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(nav);
    auto reading = std::make_shared<Screenful>(&log, "reading");
    nav->pushViewControllerAnimated(reading, true);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    auto sheet = std::make_shared<Screenful>(&log, "sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    bool presented = false;
    reading->presentViewControllerAnimatedCompletion(sheet, true, [&] { presented = true; });
    h.advance(Seconds(0));
    EXPECT_TRUE(presented);
    EXPECT_EQ(sheet->view()->frame(), Rect(114, 202, 540, 620));  // centred form sheet on the tablet
    sheet->dismissViewControllerAnimatedCompletion(true, nullptr);
    sheet->dismissViewControllerAnimatedCompletion(true, nullptr);  // nothing presented now: no effect
    reading->dismissViewControllerAnimatedCompletion(true, nullptr);
    EXPECT_EQ(nav->topViewController(), reading.get());
    nav->popViewControllerAnimated(true);
    EXPECT_EQ(log, (std::vector<std::string>{"home load", "home appear", "reading load", "home disappear",
                                             "reading appear", "sheet load", "sheet appear", "sheet disappear",
                                             "reading disappear", "home appear"}));
}

// Where nothing plays movies, a player fails as soon as it is asked to
// play, whatever the file (a movie's name, a text file, none at all): it
// never reads playing, stays failed, and its box shows the crossed-out mark.
TEST_F(Screen, TheNullMoviePlayerFailsWhateverTheFile) {
    const std::string text = fs::join(h.outputFolder(), "notes.txt");
    ASSERT_TRUE(fs::writeAtomic(text, "not a movie"));
    for (const std::string& url : std::vector<std::string>{"file:///tmp/movie.mp4", "file://" + text, ""}) {
        SCOPED_TRACE(url);
        auto player = MoviePlayer::create(url);
        std::vector<MoviePlaybackState> seen;
        ObserverToken t(NotificationCenter::defaultCenter().addObserver(
            MoviePlayer::kPlaybackStateDidChange, player.get(),
            [&](const Notification&) { seen.push_back(player->playbackState()); }));
        auto view = player->view();
        view->setFrame(Rect(0, 0, 320, 180));
        window->addSubview(view);
        player->prepareToPlay();
        EXPECT_FALSE(player->isPreparedToPlay());
        auto before = Compositor::snapshot(*window, 1);
        player->play();
        player->pause();
        player->play();
        player->stop();
        EXPECT_EQ(seen, std::vector<MoviePlaybackState>{MoviePlaybackState::Failed});
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Failed);
        auto after = Compositor::snapshot(*window, 1);
        test::ExpectColor(*after, 5, 5, 0xFF1A1A1A, 1);
        // The cross-out's red runs through the mark's box, which had none.
        auto reddish = [](const Image& image) {
            int count = 0;
            for (int y = 50; y < 130; ++y)
                for (int x = 120; x < 200; ++x) {
                    uint32_t p = image.pixel(x, y);
                    if (((p >> 16) & 255) > 150 && ((p >> 8) & 255) < 100) ++count;
                }
            return count;
        };
        EXPECT_EQ(reddish(*before), 0);
        EXPECT_GT(reddish(*after), 20);
        view->removeFromSuperview();
    }
}

TEST_F(Screen, LabelsMeasureAndClipTheirRanges) {
    auto label = std::make_shared<Label>(Rect(0, 0, 300, 40));
    label->setText(u"search hit");
    // A range past the end (engines count in other units) is clipped.
    label->setColorRanges({{Range{7, 50}, Color::rgba(1, 0, 0, 1)}, {Range{-3, 2}, Color::rgba(0, 1, 0, 1)}});
    window->addSubview(label);
    Size fit = label->sizeThatFits(Size{300, 40});
    EXPECT_GT(fit.width, 60);
    EXPECT_LT(fit.width, 200);
    auto image = Compositor::snapshot(*window, 1);
    Rect ink = test::InkBox(*image, 0xFFFFFFFF);
    EXPECT_FALSE(ink.isNull());
    EXPECT_LE(ink.maxX(), fit.width + 1);
}

// The lines a label drew into a white snapshot inside `box`, and whether a
// line ends (or starts) with an ellipsis. The texts below use words that
// start and end with tall strokes (b, h, k, l, d), so a line whose last
// (first) inked columns hold ink only near its bottom ends (starts) with dots.
struct DrawnLine : test::InkLine {
    bool dotsAtEnd = false, dotsAtStart = false;
};

std::vector<DrawnLine> DrawnLines(const Image& image, Rect box) {
    std::vector<DrawnLine> lines;
    for (const test::InkLine& ink : test::InkLines(image, box, 0xFFFFFFFF)) {
        DrawnLine line;
        static_cast<test::InkLine&>(line) = ink;
        // The highest ink in the two outermost inked columns of a side.
        auto highest = [&](int from, int to) {
            for (int y = line.top; y < line.bottom; ++y)
                for (int x = from; x <= to; ++x)
                    if (!test::ColorNear(image.pixel(x, y), 0xFFFFFFFF, 80)) return y;
            return line.bottom;
        };
        const int lowZone = line.top + (line.bottom - line.top) * 6 / 10;
        line.dotsAtEnd = highest(line.right - 1, line.right) > lowZone;
        line.dotsAtStart = highest(line.left, line.left + 1) > lowZone;
        lines.push_back(line);
    }
    return lines;
}

// numberOfLines 0 wraps over as many lines as the text needs and the height
// holds, N allows at most N, 1 a single line; the last line shown is cut by
// the break mode only when the text goes on, and sizeThatFits gives the size
// in which every allowed line shows.
TEST_F(Screen, LabelsWrapOverTheirLinesAndCutOnlyTheLastShown) {
    const Str words = u"bold held build hold bald kid lid hid bold held build hold bald kid lid hid";
    const Str paragraphs = u"bold held\nbuild hold bald kid lid hid bold\nheld";
    const Font font = Font::systemFontOfSize(17);
    const double width = 200;
    // Lines the whole text takes when wrapped at the width with no limit.
    auto wrapped = [&](const Str& text) {
        TextLayout layout(text, font);
        layout.setWidth(width);
        return layout.lineCount();
    };
    const int all = wrapped(words);
    ASSERT_GE(all, 4);
    ASSERT_EQ(wrapped(paragraphs), 4);  // the middle paragraph takes two lines
    const double tall = 300, twoLines = std::ceil(2 * font.lineHeight()) + 4;
    enum Ending { Plain, DotsAtEnd, DotsAtStart };
    struct Case {
        const char* name;
        int64_t lines;
        LineBreakMode mode;
        Str text;
        double height;
        int drawn;   // lines drawn in the frame
        Ending ending;
        int fitted;  // lines sizeThatFits makes room for
    } cases[] = {
        {"0 lines, tail, tall", 0, LineBreakMode::TruncateTail, words, tall, all, Plain, all},
        {"0 lines, word wrap, tall", 0, LineBreakMode::WordWrap, words, tall, all, Plain, all},
        {"0 lines, tail, two lines high", 0, LineBreakMode::TruncateTail, words, twoLines, 2, DotsAtEnd, all},
        {"0 lines, word wrap, two lines high", 0, LineBreakMode::WordWrap, words, twoLines, 2, Plain, all},
        {"0 lines, tail, short text", 0, LineBreakMode::TruncateTail, u"bold held", tall, 1, Plain, 1},
        {"0 lines, tail, paragraphs", 0, LineBreakMode::TruncateTail, paragraphs, tall, 4, Plain, 4},
        {"2 lines, tail", 2, LineBreakMode::TruncateTail, words, tall, 2, DotsAtEnd, 2},
        {"2 lines, head", 2, LineBreakMode::TruncateHead, words, tall, 2, DotsAtStart, 2},
        {"2 lines, char wrap", 2, LineBreakMode::CharWrap, words, tall, 2, Plain, 2},
        {"2 lines, tail, paragraphs", 2, LineBreakMode::TruncateTail, paragraphs, tall, 2, DotsAtEnd, 2},
        {"3 lines, tail, one line high", 3, LineBreakMode::TruncateTail, words, 24, 1, DotsAtEnd, 3},
        {"1 line, tail", 1, LineBreakMode::TruncateTail, words, tall, 1, DotsAtEnd, 1},
        {"1 line, head", 1, LineBreakMode::TruncateHead, words, tall, 1, DotsAtStart, 1},
        {"1 line, word wrap", 1, LineBreakMode::WordWrap, words, tall, 1, Plain, 1},
        {"1 line, clip", 1, LineBreakMode::Clip, words, tall, 1, Plain, 1},
        {"1 line, tail, two short paragraphs", 1, LineBreakMode::TruncateTail, u"bold\nheld", tall, 1, Plain, 1},
    };
    auto label = std::make_shared<Label>();
    label->setFont(font);
    window->addSubview(label);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label->setNumberOfLines(c.lines);
        label->setLineBreakMode(c.mode);
        label->setText(c.text);
        const Rect frame(10, 10, width, c.height);
        label->setFrame(frame);
        auto lines = DrawnLines(*Compositor::snapshot(*window, 1), frame);
        EXPECT_EQ(static_cast<int>(lines.size()), c.drawn);
        if (static_cast<int>(lines.size()) != c.drawn) continue;
        for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].dotsAtEnd || lines[i].dotsAtStart) << i;
        EXPECT_EQ(lines.back().dotsAtEnd, c.ending == DotsAtEnd);
        EXPECT_EQ(lines.back().dotsAtStart, c.ending == DotsAtStart);
        if (c.mode == LineBreakMode::Clip) { EXPECT_GE(lines.back().right, frame.maxX() - 3); }  // cut at the edge

        const Size fit = label->sizeThatFits(Size{width, 10000});
        EXPECT_NEAR(fit.height, c.fitted * font.lineHeight(), 1.5);
        if (c.lines == 1) continue;  // a single line measures its own width
        EXPECT_LE(fit.width, width);
        // In the size it asked for, the label draws all those lines, whole.
        const Rect fitted(10, 10, width, fit.height);
        label->setFrame(fitted);
        lines = DrawnLines(*Compositor::snapshot(*window, 1), Rect(0, 0, 320, 400));
        EXPECT_EQ(static_cast<int>(lines.size()), c.fitted);
        if (static_cast<int>(lines.size()) != c.fitted) continue;
        EXPECT_GE(lines.front().top, fitted.minY());
        EXPECT_LE(lines.back().bottom, fitted.maxY());
        // With no limit of lines nothing is cut; with one, the same cut as before.
        const Ending cut = c.lines == 0 ? Plain : c.ending;
        EXPECT_EQ(lines.back().dotsAtEnd, cut == DotsAtEnd);
        EXPECT_EQ(lines.back().dotsAtStart, cut == DotsAtStart);
    }
}

// A search bar draws its grey backdrop and its white field through its
// subviews, which follow its width; with the backdrop (the first subview of
// its first subview) removed, what lies under the bar shows around the field.
TEST_F(Screen, SearchBarsDrawABackdropThatCanBeRemoved) {
    auto under = std::make_shared<View>(Rect(0, 400, 400, 60));
    under->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    window->addSubview(under);
    auto bar = std::make_shared<SearchBar>(Rect(10, 8, 300, 44));
    under->addSubview(bar);
    bar->setFrame(Rect(10, 8, 360, 44));
    auto image = Compositor::snapshot(*window, 1);
    test::ExpectColor(*image, 12, 430, 0xFFC9C9C9, 2);   // backdrop, left of the field
    test::ExpectColor(*image, 366, 430, 0xFFC9C9C9, 2);  // and right of it, at the new width
    test::ExpectColor(*image, 30, 416, 0xFFFFFFFF, 2);   // the field

    ASSERT_FALSE(bar->subviews().empty());
    ASSERT_FALSE(bar->subviews()[0]->subviews().empty());
    bar->subviews()[0]->subviews()[0]->removeFromSuperview();
    image = Compositor::snapshot(*window, 1);
    test::ExpectColor(*image, 12, 430, 0xFFFF0000, 2);
    test::ExpectColor(*image, 366, 430, 0xFFFF0000, 2);
    test::ExpectColor(*image, 30, 416, 0xFFFFFFFF, 2);
}

}  // namespace
}  // namespace plat
