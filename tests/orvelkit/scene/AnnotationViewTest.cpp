// The annotation views over a page view, with a delegate that records what
// they report: the line-width table, edit menus and submenus per kind with
// the colours they store, taps that open the menu or not, the pixels of a
// highlight (darkened, or coloured at night), an underline, a cross-line
// and a dash, a pencil stroke drawn and dragged, and the note's forms, taps
// and flips on a tablet and a phone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "views/AnnNoteView.h"
#include "views/AnnotationView.h"
#include "shared/CMKSettingData.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace {

class RecordingAnnDelegate : public AnnViewDelegate {
public:
    void touchPencilBegan(AnnotationView*) override { calls.push_back("touchPencilBegan"); }
    void touchPencilEnd(AnnotationView*) override { calls.push_back("touchPencilEnd"); }
    void closeView(AnnotationView*) override { calls.push_back("closeView"); }
    void doneAnnotation(AnnotationView*) override { calls.push_back("doneAnnotation"); }
    void closingNotebegin(AnnotationView*) override { calls.push_back("closingNotebegin"); }
    plat::Rect openingNote(AnnotationView*) override {
        calls.push_back("openingNote");
        return plat::Rect();
    }
    void openedNote(AnnotationView*) override { calls.push_back("openedNote"); }
    void deleteNote(AnnotationView*) override { calls.push_back("deleteNote"); }
    void deleteAnnObject(AnnotationView*) override { calls.push_back("deleteAnnObject"); }
    void updateAnnObject(AnnotationView*) override { calls.push_back("updateAnnObject"); }
    bool isShowEditMenu() override { return true; }
    void cancelEditMenu(bool cancel) override { calls.push_back(cancel ? "cancelEditMenu:YES" : "cancelEditMenu:NO"); }
    void didShowEditMenu(AnnotationView*) override { calls.push_back("didShowEditMenu"); }
    void shareMenu(AnnotationView*) override { calls.push_back("shareMenu"); }
    plat::Rect getEditMenuRectBDown(const std::shared_ptr<plat::Array>&, bool*) override {
        return plat::Rect(10, 10, 0, 0);
    }
    std::shared_ptr<plat::View> getShowMenuView() override { return menuView.lock(); }
    bool isShowShareMenu() override { return share; }
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::vector<std::string> calls;
    std::weak_ptr<plat::View> menuView;
    bool share = true;
};

// A page of 300 × 400 at (100, 100) of a group that fills the window, its
// left half black, its right half mid-grey with a white strip at its right
// edge; annotation views go into the group over it.
struct AnnBench {
    explicit AnnBench(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : harness(Options(profile)) {
        group = plat::View::make(plat::Device::screenBounds());
        group->setBackgroundColor(plat::Color::whiteColor());
        harness.window()->addSubview(group);
        page = std::make_shared<plat::ImageView>(plat::Rect(100, 100, 300, 400));
        page->setImage(plat::Image::solid(300, 400, plat::Color::rgba(0.5, 0.5, 0.5, 1)));
        auto black = std::make_shared<plat::View>(plat::Rect(0, 0, 150, 400));
        black->setBackgroundColor(plat::Color::blackColor());
        page->addSubview(black);
        // A strip of white paper on the grey half.
        auto paper = std::make_shared<plat::View>(plat::Rect(260, 0, 40, 400));
        paper->setBackgroundColor(plat::Color::whiteColor());
        page->addSubview(paper);
        group->addSubview(page);
        delegate->menuView = group;
    }
    ~AnnBench() { plat::MenuController::sharedMenuController().reset(); }
    static plat::test::HarnessOptions Options(plat::DeviceProfile profile) {
        plat::test::HarnessOptions options;
        options.profile = std::move(profile);
        return options;
    }
    template <class View>
    std::shared_ptr<View> place(std::shared_ptr<CMKAnnotationObject> object, plat::Rect frame) {
        auto view = std::make_shared<View>(frame);
        view->setDataObject(std::move(object));
        view->setAnnotationDelegate(delegate);
        view->setRcParentView(page->frame());
        group->addSubview(view);
        return view;
    }
    std::vector<std::string> menuActions() {
        std::vector<std::string> actions;
        for (const auto& item : plat::MenuController::sharedMenuController().menuItems())
            actions.push_back(item.action);
        return actions;
    }
    void touch(plat::TouchPhase phase, plat::Point at) { harness.window()->sendTouches(phase, {{1, at}}); }

    plat::test::Harness harness;
    std::shared_ptr<plat::View> group;
    std::shared_ptr<plat::ImageView> page;
    std::shared_ptr<RecordingAnnDelegate> delegate = std::make_shared<RecordingAnnDelegate>();
};

std::shared_ptr<plat::Array> AnnRects(std::initializer_list<plat::Rect> rects) {
    auto list = plat::Array::make();
    for (const auto& r : rects) list->push(r);
    return list;
}

TEST(AnnotationView, LineWidthsBecomeViewUnitsByTheDevicesDensity) {
    struct Case {
        plat::DeviceProfile profile;
        double scale, width, expected;
    };
    auto flat = plat::DeviceProfile::phone568();
    flat.scale = 1;
    const Case cases[] = {
        {plat::DeviceProfile::phone568(), 1, 1, 2 * 163.0 / 72},
        {plat::DeviceProfile::phone736(), 1, 1, 3 * 134.0 / 72},
        {plat::DeviceProfile::tablet(), 2, 1, 2 * 132.0 / 72},
        {flat, 1, 0.1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.name);
        AnnBench bench(c.profile);
        auto view = bench.place<AnnUnderlineView>(std::make_shared<CMKAnnUnderlineObject>(), plat::Rect(0, 0, 10, 10));
        view->setScale(c.scale);
        EXPECT_NEAR(view->lineWidth2Pixel(c.width), c.expected, 1e-9);
    }
}

// The edit menu of each kind, the colour submenus with what their items
// store, a line style that a highlight does not take, a narrower width that
// still widens the frame, and delete.
TEST(AnnotationView, EditMenusAndSubmenusFollowTheKind) {
    AnnBench bench;
    auto& menu = plat::MenuController::sharedMenuController();
    auto underline = bench.place<AnnUnderlineView>(std::make_shared<CMKAnnUnderlineObject>(), plat::Rect(120, 120, 60, 24));
    bench.delegate->share = false;
    underline->showEditTextMenu();
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(bench.menuActions(),
              (std::vector<std::string>{"selectColorMenuItem:", "selectLineStyleMenuItem:", "selectDeleteItem:"}));
    EXPECT_EQ(menu.menuItems()[0].title, u"STRING_READING_ANNOTATION_TOOL_COLOR") << "the key without a bundle";
    menu.chooseItem("selectLineStyleMenuItem:");
    EXPECT_EQ(bench.menuActions(), (std::vector<std::string>{"backToEditMenuItem:", "selectSolidMenuItem:",
                                                             "selectDashMenuItem:", "selectDotMenuItem:",
                                                             "selectDotDashMenuItem:"}));
    menu.chooseItem("selectDashMenuItem:");
    EXPECT_EQ(std::static_pointer_cast<CMKAnnLineObject>(underline->dataObject())->style(), 2);
    bench.delegate->share = true;

    struct Kind {
        std::shared_ptr<AnnotationView> view;
        std::vector<std::string> edit;
        std::vector<std::string> colours;
        const char* pick;
        plat::Color stored;
    };
    auto cross = bench.place<AnnCrosslineView>(std::make_shared<CMKAnnCrosslineObject>(), plat::Rect(120, 200, 60, 24));
    auto highlight =
        bench.place<AnnHighlightView>(std::make_shared<CMKAnnHighlightObject>(), plat::Rect(120, 300, 60, 24));
    auto pencilObject = std::make_shared<CMKAnnPencilObject>();
    pencilObject->setWidth(3);
    auto pencil = bench.place<AnnPencilView>(pencilObject, plat::Rect(150, 150, 60, 60));
    pencil->setBDone(true);
    const std::vector<std::string> lineColours = {"backToEditMenuItem:", "selectlineRedItem:", "selectlineGreenItem:",
                                                  "selectlineBlueItem:", "selectlineOrangeItem:", "selectPurpleItem:"};
    Kind kinds[] = {
        {cross, {"selectColorMenuItem:", "selectLineStyleMenuItem:", "selectShareItem:", "selectDeleteItem:"},
         lineColours, "selectlineGreenItem:", plat::Color::rgba(0, 1, 36 / 255.0, 1)},
        {highlight, {"selectColorMenuItem:", "selectShareItem:", "selectDeleteItem:"},
         {"backToEditMenuItem:", "selectYellowItem:", "selectGreenItem:", "selectBlueItem:", "selectPinkItem:",
          "selectPurpleItem:"},
         "selectGreenItem:", plat::Color::rgba(185 / 255.0, 233 / 255.0, 78 / 255.0, 1)},
        {pencil, {"selectColorMenuItem:", "selectLineWidthMenuItem:", "selectDeleteItem:"}, lineColours,
         "selectPurpleItem:", plat::Color::rgba(216 / 255.0, 134 / 255.0, 1, 1)},
    };
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind.view->getObjectType());
        menu.setMenuVisible(false);
        kind.view->showEditTextMenu();
        EXPECT_TRUE(kind.view->isFirstResponder());
        EXPECT_EQ(bench.menuActions(), kind.edit);
        menu.chooseItem("selectColorMenuItem:");
        EXPECT_EQ(bench.menuActions(), kind.colours);
        bench.delegate->take();
        menu.chooseItem(kind.pick);
        EXPECT_EQ(*kind.view->dataObject()->color(), kind.stored);
        EXPECT_EQ(bench.delegate->take(), std::vector<std::string>{"updateAnnObject"});
    }
    // A line style on a highlight changes nothing but is still stored.
    highlight->selectLineStyle(3);
    EXPECT_EQ(bench.delegate->take(), std::vector<std::string>{"updateAnnObject"});
    // Width 1 on a stroke of width 3: the frame grows by 2 each way.
    pencil->selectLineWidth(1);
    EXPECT_EQ(pencilObject->width(), 1.0f);
    EXPECT_EQ(pencil->frame(), plat::Rect(150, 150, 62, 62));
    bench.delegate->take();
    pencil->showEditTextMenu();
    menu.setMenuVisible(false);
    pencil->showEditTextMenu();
    menu.chooseItem("selectDeleteItem:");
    EXPECT_EQ(bench.delegate->take(), std::vector<std::string>{"deleteAnnObject"});
}

// A tap that moves less than 20 points and lands strictly inside a
// highlighted rectangle opens the menu; 20 points, or a rectangle's edge,
// does not.
TEST(AnnotationView, ATapOpensTheMenuOnlyStrictlyInsideAndWithinTwentyPoints) {
    struct Case {
        plat::Point from, to;
        bool opens;
    };
    const Case cases[] = {
        {{150, 310}, {169, 329}, true},
        {{150, 310}, {170, 310}, false},
        {{150, 310}, {120, 310}, false},  // the rectangle's left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        AnnBench bench;
        auto highlight = bench.place<AnnHighlightView>(std::make_shared<CMKAnnHighlightObject>(),
                                                       plat::Rect(110, 290, 100, 60));
        highlight->dataObject()->setDataArray(AnnRects({{120, 300, 80, 40}}));
        bench.touch(plat::TouchPhase::Began, c.from);
        bench.touch(plat::TouchPhase::Ended, c.to);
        EXPECT_EQ(plat::MenuController::sharedMenuController().isMenuVisible(), c.opens);
        EXPECT_EQ(highlight->isInCurrentRect(), c.opens);
        EXPECT_EQ(bench.delegate->calls.back(), c.opens ? "cancelEditMenu:NO" : "cancelEditMenu:YES");
    }
}

// Over a page whose left half is black and right half mid-grey with a strip
// of white paper: a yellow highlight darkens (black stays black, grey and
// white take the smaller of each component) and at night blends by colour
// (the yellow's hue at the page's luminosity: black, a dark yellow, white); an underline at a rectangle's bottom, a cross-line through
// its middle, dashed 8 on and 4 off.
TEST(AnnotationView, HighlightsDarkenOrColourThePageAndLinesLieWhereTheirKindSays) {
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        AnnBench bench;
        CMKSettingData::sharedSetting()->setBNightMode(night);
        auto highlight = bench.place<AnnHighlightView>(std::make_shared<CMKAnnHighlightObject>(),
                                                       plat::Rect(200, 150, 190, 40));
        highlight->dataObject()->setDataArray(AnnRects({{200, 150, 190, 40}}));
        highlight->setLayerView(bench.page);
        auto screen = plat::Compositor::snapshot(*bench.harness.window(), 1);
        if (!night) {
            EXPECT_FALSE(bench.harness.snap("highlight").empty());
        }
        plat::test::ExpectColor(*screen, 220, 170, 0xFF000000, 2);
        plat::test::ExpectColor(*screen, 300, 170, night ? 0xFF99890B : 0xFF808071, 4);
        // White paper: the yellow itself by day, white at night.
        plat::test::ExpectColor(*screen, 380, 170, night ? 0xFFFFFFFF : 0xFFFFEF71, 4);
        // Outside the highlight.
        plat::test::ExpectColor(*screen, 300, 200, 0xFF808080, 2);
    }
    AnnBench bench;
    auto underlineObject = std::make_shared<CMKAnnUnderlineObject>();
    underlineObject->setDataArray(AnnRects({{260, 200, 100, 20}}));
    bench.place<AnnUnderlineView>(underlineObject, plat::Rect(250, 190, 120, 40));
    auto crossObject = std::make_shared<CMKAnnCrosslineObject>();
    crossObject->setDataArray(AnnRects({{260, 300, 100, 20}}));
    crossObject->setStyle(2);
    bench.place<AnnCrosslineView>(crossObject, plat::Rect(250, 290, 120, 40));
    auto screen = plat::Compositor::snapshot(*bench.harness.window(), 1);
    EXPECT_FALSE(bench.harness.snap("lines").empty());
    // Red (the initial colour), 1 point at scale 1 on the tablet: 132/72
    // points wide, centred on the line (its edge pixels partly covered).
    plat::test::ExpectColor(*screen, 300, 220, 0xFFFF0000, 20);
    plat::test::ExpectColor(*screen, 300, 210, 0xFF808080, 2);
    plat::test::ExpectColor(*screen, 263, 310, 0xFFFF0000, 20);
    // A gap of the dash.
    plat::test::ExpectColor(*screen, 270, 310, 0xFF808080, 8);
    plat::test::ExpectColor(*screen, 275, 310, 0xFFFF0000, 20);
    plat::test::ExpectColor(*screen, 300, 320, 0xFF808080, 2);
}

// A new stroke keeps its first point wherever it is, drops the points
// outside the page, ends with doneAnnotation and is finished; dragged, a
// finished stroke stops with its edge on the page's edge.
TEST(AnnotationView, APencilStrokeKeepsThePageAndItsFirstPointAndIsDraggedWithinThePage) {
    AnnBench bench;
    auto pencil = bench.place<AnnPencilView>(nullptr, bench.group->bounds());
    bench.touch(plat::TouchPhase::Began, plat::Point(50, 150));
    bench.touch(plat::TouchPhase::Moved, plat::Point(150, 150));
    bench.touch(plat::TouchPhase::Moved, plat::Point(450, 160));
    bench.touch(plat::TouchPhase::Moved, plat::Point(200, 180));
    bench.touch(plat::TouchPhase::Ended, plat::Point(220, 200));
    ASSERT_TRUE(pencil->dataObject());
    std::vector<plat::Point> points;
    for (const auto& value : pencil->dataObject()->dataArray()->items()) points.push_back(value.toPoint());
    EXPECT_EQ(points, (std::vector<plat::Point>{{50, 150}, {150, 150}, {200, 180}, {220, 200}}));
    EXPECT_TRUE(pencil->bDone());
    EXPECT_EQ(bench.delegate->take(), (std::vector<std::string>{"doneAnnotation", "cancelEditMenu:YES"}));

    // Fitted to its stroke (the controller's work), then dragged far left.
    pencil->setFrame(plat::Rect(150, 150, 60, 60));
    bench.touch(plat::TouchPhase::Began, plat::Point(170, 170));
    bench.touch(plat::TouchPhase::Moved, plat::Point(-30, 175));
    EXPECT_EQ(pencil->frame(), plat::Rect(100, 155, 60, 60));
    bench.touch(plat::TouchPhase::Ended, plat::Point(-30, 175));
    EXPECT_EQ(bench.delegate->take(),
              (std::vector<std::string>{"touchPencilBegan", "touchPencilEnd", "cancelEditMenu:YES"}));
    EXPECT_TRUE(plat::MenuController::sharedMenuController().isMenuVisible());
}

// The note on a tablet: closed at (100, 200), opened by a tap on its icon,
// closed by a tap outside the panel's box but not by one inside it; the
// delegate hears the steps in order.
TEST(AnnotationView, ANoteOpensAndClosesOnATabletWithItsCallsInOrder) {
    AnnBench bench;
    auto note = std::make_shared<CMKAnnNoteObject>();
    auto view = bench.place<AnnNoteView>(note, bench.group->bounds());
    EXPECT_TRUE(view->bOpened());
    view->textViewRemarkContent()->setText(u"first words");
    view->setClosedNotefromPoint(plat::Point(100, 200));
    EXPECT_EQ(note->strContent(), u"first words");
    bench.harness.advance(plat::Seconds(0.8));
    EXPECT_EQ(view->frame(), plat::Rect(100, 175, 29, 25));
    EXPECT_EQ(view->closedView()->frame(), plat::Rect(0, 0, 29, 25));
    EXPECT_FALSE(view->bOpened());
    EXPECT_TRUE(view->openedView()->isHidden());
    // A tap on the closed icon opens it.
    plat::test::TouchDriver finger(bench.harness, *bench.harness.window());
    finger.tap(plat::Point(114, 187));
    EXPECT_TRUE(view->bOpened());
    bench.harness.advance(plat::Seconds(0.8));
    EXPECT_EQ(view->frame(), bench.group->frame());
    EXPECT_NEAR(view->shadowforiPad()->alpha(), 0.36, 1e-9);
    EXPECT_EQ(view->contentView()->frame(), plat::Rect(172, 279, 424, 426));
    EXPECT_TRUE(view->textViewRemarkContent()->isFirstResponder());
    EXPECT_EQ(bench.delegate->take(),
              (std::vector<std::string>{"closingNotebegin", "openingNote", "openedNote"}));
    // Inside the box (strictly): the keyboard goes, nothing else.
    bench.touch(plat::TouchPhase::Began, plat::Point(173, 300));
    bench.touch(plat::TouchPhase::Ended, plat::Point(173, 300));
    EXPECT_FALSE(view->textViewRemarkContent()->isFirstResponder());
    EXPECT_TRUE(bench.delegate->take().empty());
    // On the box's corner: outside; the text is saved and the close asked.
    view->textViewRemarkContent()->setText(u"edited");
    bench.touch(plat::TouchPhase::Began, plat::Point(172, 299));
    bench.touch(plat::TouchPhase::Cancelled, plat::Point(172, 299));
    EXPECT_EQ(note->strContent(), u"edited");
    EXPECT_EQ(bench.delegate->take(), std::vector<std::string>{"closeView"});
    view->onDeleteNote(nullptr);
    EXPECT_EQ(bench.delegate->take(), (std::vector<std::string>{"deleteAnnObject", "deleteNote"}));
}

// On a phone of 320 × 568 the opened text view lies at (28, 66, 261, 456);
// opening without a sender is at once.
TEST(AnnotationView, ANoteOnAPhoneOpensItsTextViewAcrossTheScreen) {
    AnnBench bench(plat::DeviceProfile::phone568());
    auto note = std::make_shared<CMKAnnNoteObject>();
    auto view = bench.place<AnnNoteView>(note, plat::Rect(0, 0, 29, 25));
    view->setBOpened(false);
    view->setClosedNoteWithNoAnimation(plat::Point(50, 100));
    EXPECT_EQ(view->textViewRemarkContent()->alpha(), 0);
    EXPECT_EQ(view->confirmButtonforiPhone()->titleForState(plat::kControlStateNormal), u"STRING_DONE");
    bench.delegate->take();
    view->openNote(view.get());
    bench.harness.advance(plat::Seconds(0.6));
    EXPECT_EQ(view->frame(), plat::Rect(0, 0, 320, 568));
    EXPECT_EQ(view->textViewRemarkContent()->frame(), plat::Rect(28, 66, 261, 456));
    EXPECT_EQ(view->textViewRemarkContent()->alpha(), 1);
    EXPECT_EQ(bench.delegate->take(), (std::vector<std::string>{"openingNote", "openedNote"}));
    view->openNote(nullptr);
    EXPECT_EQ(bench.delegate->take(), std::vector<std::string>{"openedNote"});
    // setBOpened NO says nothing.
    view->setBOpened(false);
    EXPECT_TRUE(bench.delegate->take().empty());
}

}  // namespace
