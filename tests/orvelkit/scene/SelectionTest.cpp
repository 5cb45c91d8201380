// The text selection in a reading scene over a fake engine whose strategy
// answers selections with exact rectangles and records the points it is
// asked: a long press with its tries above and below, the handles' reach,
// drags with the loupe and the glass, a selection over two pages with copy,
// the menus and where they are placed, and the fills of a selection and a
// search hit probed over white.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "views/CMKSearchResultView.h"
#include "controller/CMKSelectionController.h"
#include "engines/base/CMKDocStrategy.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "core/Files.h"
#include "ui/Controls.h"

namespace {

using scenetest::SceneBench;

// A word "word" at (100, 200, 80, 20) of every page view, a line hit test
// that answers two lines between any points of a page, and the parts of
// a selection to a page's end and from its start; every point asked is
// recorded in page-view coordinates.
class SelectionStrategy : public CMKDocFixed {
public:
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override {
        wordPoints.push_back(point);
        const plat::Rect word(100, 200, 80, 20);
        if (!selectAll && !(point.x >= word.minX() && point.x <= word.maxX() && point.y >= word.minY() &&
                            point.y <= word.maxY()))
            return nullptr;
        auto text = Text(selectAll ? u"the whole page" : u"word",
                         selectAll ? std::vector<plat::Rect>{{20, 20, 300, 20}, {20, 40, 300, -20}}
                                   : std::vector<plat::Rect>{word});
        if (start) *start = selectAll ? plat::Point(20, 20) : word.origin;
        if (end) *end = selectAll ? plat::Point(320, 40) : plat::Point(word.maxX(), word.maxY());
        (void)pageData;
        return text;
    }
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData&, plat::Point start,
                                                                    plat::Point end) override {
        lines.push_back({start, end});
        return Text(u"two lines", {{start.x, start.y, 300 - start.x, 20}, {20, end.y - 20, end.x - 20, 20}});
    }
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData&, plat::Point start) override {
        return Text(u"left end", {{start.x, start.y, 50, 20}});
    }
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData&, plat::Point end) override {
        return Text(u"right start", {{10, 10, end.x - 10, 20}});
    }
    std::shared_ptr<CMKPageTextObject> mergeTextInfoWithTextInfo(
        const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second) override {
        auto merged = std::make_shared<CMKPageTextObject>();
        merged->setStrContent((first ? first->strContent() : plat::Str()) + u" + " +
                              (second ? second->strContent() : plat::Str()));
        return merged;
    }
    // Page coordinates are the page view's.
    plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect, int64_t) override {
        return rect;
    }
    static std::shared_ptr<CMKPageTextObject> Text(const plat::Str& content, const std::vector<plat::Rect>& rects) {
        auto text = std::make_shared<CMKPageTextObject>();
        text->setStrContent(content);
        auto list = plat::Array::make();
        for (const plat::Rect& r : rects) list->push(r);
        text->setTextRectArray(list);
        return text;
    }
    std::vector<plat::Point> wordPoints;
    std::vector<std::pair<plat::Point, plat::Point>> lines;
};

// The application's view controller: first responder for the menus, whose
// actions it hands to the scene, as the reading screen does.
class SelectionResponder : public plat::ViewController {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender) const override {
        auto owner = scene.lock();
        return owner && owner->canPerformActionWithSender(action, sender);
    }
    bool performAction(const std::string& action, const plat::Object* sender) override {
        auto owner = scene.lock();
        if (!owner) return false;
        if (action == "copyTextMenuItem:") owner->copyTextMenuItem(sender);
        else if (action == "selectAllTextItem:") owner->selectAllTextItem(sender);
        else if (action == "backMainMenuItem:") owner->backMainMenuItem(sender);
        else if (action == "annMenuItem:") owner->annMenuItem(sender);
        else performed.push_back(action);
        return true;
    }
    std::weak_ptr<CMKScene> scene;
    std::vector<std::string> performed;
};

// A scene of the fake engine on a tablet at page 5 with the selection
// strategy, white pages and a responder.
struct SelectionBench {
    explicit SelectionBench(int32_t layout = 0, bool reflow = false) : bench(5, !reflow, reflow) {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        // The handle and glass images of the build's bundle.
        auto bundle = plat::Bundle::named("OrvelKitResources");
        auto settings = CMKSettingData::sharedSetting();
        settings->setSelectTextImagePath(
            plat::str::fromUtf8(bundle->pathForResourceOfType("BookView_ChangeSelectText", "png").value_or("")));
        settings->setSelectMagicGlassImagePath(
            plat::str::fromUtf8(bundle->pathForResourceOfType("BookView_Glass", "png").value_or("")));
        CMKSettingData::sharedSetting()->setViewLayoutType(layout);
        strategy = std::make_shared<SelectionStrategy>();
        if (!reflow) bench.engine->useFixedStrategy(strategy);
        bench.engine->setEnableAnnotation(true);
        responder->scene = bench.scene;
        bench.scene->setResponder(responder);
        bench.scene->updateViews();
        bench.prepare();
        for (const auto& cell : {group()->imageViewLeft(), group()->imageViewRight()})
            if (cell) cell->setImage(plat::Image::solid(8, 8, plat::Color::whiteColor()));
    }
    ~SelectionBench() { plat::MenuController::sharedMenuController().reset(); }
    std::shared_ptr<CMKDocPageGroupView> group() { return bench.scene->getActiveDocView()->getCurrentReadingPageView(); }
    std::shared_ptr<CMKSelectionController> selection() { return bench.scene->docController()->selectionController(); }
    std::shared_ptr<CMKSelectionTextController> views() { return selection()->getSelectTextController(); }
    // Composites the window, as the screen does before the next touch.
    std::shared_ptr<const plat::Image> screen() { return plat::Compositor::snapshot(*bench.harness.window(), 1); }
    void touch(plat::TouchPhase phase, plat::Point at) { bench.harness.window()->sendTouches(phase, {{1, at}}); }
    std::vector<std::string> menuActions() {
        std::vector<std::string> actions;
        for (const auto& item : plat::MenuController::sharedMenuController().menuItems())
            actions.push_back(item.action);
        return actions;
    }

    SceneBench bench;
    std::shared_ptr<SelectionStrategy> strategy;
    std::shared_ptr<SelectionResponder> responder = std::make_shared<SelectionResponder>();
};

// A long press selects the word under it, and one 4 units above or below it
// after the tries +0, −0, +1, −1 …; at 5 units nothing is selected, no view
// is made and the menu of an empty spot is shown.
TEST(Selection, ALongPressSelectsTheWordOrOneFourUnitsAwayAndNothingAtFive) {
    struct Case {
        double y;
        bool selected;
    };
    for (const auto& c : {Case{210, true}, Case{196, true}, Case{224, true}, Case{195, false}, Case{225, false}}) {
        SCOPED_TRACE(c.y);
        SelectionBench s;
        plat::test::TouchDriver finger(s.bench.harness, *s.bench.harness.window());
        finger.longPress(plat::Point(140, c.y));
        s.bench.harness.advance(plat::Seconds(0.2));
        EXPECT_EQ(s.selection()->getSelectText().has_value(), c.selected);
        EXPECT_EQ(s.group()->viewWithTag(CMKSelectionView::kTag) != nullptr, c.selected);
        EXPECT_FALSE(s.group()->viewWithTag(MagnifyView::kTag)) << "no loupe after a press";
        EXPECT_TRUE(plat::MenuController::sharedMenuController().isMenuVisible());
        if (c.selected) {
            EXPECT_EQ(*s.selection()->getSelectText(), u"word");
            EXPECT_EQ(s.menuActions(), (std::vector<std::string>{"copyTextMenuItem:", "annMenuItem:", "noteMenuItem:",
                                                                 "selectShareItem:", "selectDictionaryItem:",
                                                                 "selectSearchItem:"}));
        } else {
            EXPECT_EQ(s.menuActions(),
                      (std::vector<std::string>{"selectAllTextItem:", "drawMenuItem:", "selectShareItem:"}));
            // The tries, in order.
            std::vector<double> asked;
            for (const auto& p : s.strategy->wordPoints) asked.push_back(p.y);
            std::vector<double> expected;
            for (int i = 0; i <= 4; ++i)
                for (int sign : {1, -1}) expected.push_back(c.y + sign * i);
            EXPECT_EQ(asked, expected);
        }
    }
}

// The handles reach 20 points around their 10 × 10 areas, strictly; every
// move asks the line hit test with the upper and lower points; the loupe
// and glass come at 57 and 60 and grow to 115 and 120 from the second move;
// the release orders the points, shows the menu on text and lets the
// reading view scroll again.
TEST(Selection, AHandleIsDraggedWithinItsReachAndTheLoupeFollows) {
    {
        SelectionBench s;
        ASSERT_TRUE(s.selection()->selectObject(plat::Point(140, 210)));
        s.screen();
        auto selectionView = std::dynamic_pointer_cast<CMKSelectionView>(
            std::static_pointer_cast<plat::View>(s.group()->viewWithTag(CMKSelectionView::kTag)->shared_from_this()));
        ASSERT_TRUE(selectionView);
        EXPECT_EQ(selectionView->rcStartRect(), plat::Rect(95, 190, 10, 10));
        EXPECT_EQ(selectionView->rcEndRect(), plat::Rect(175, 220, 10, 10));
        // 20 points left of the start area: a tap beside the selection,
        // which dismisses it.
        s.touch(plat::TouchPhase::Began, plat::Point(75, 195));
        EXPECT_FALSE(selectionView->bChangedStartPoint());
        s.touch(plat::TouchPhase::Ended, plat::Point(75, 195));
        EXPECT_TRUE(s.selection()->bEnableDeleting());
        EXPECT_FALSE(s.group()->viewWithTag(CMKSelectionView::kTag));
        EXPECT_TRUE(s.selection()->getSelectText()) << "the text waits for the next tap";
    }
    SelectionBench s;
    ASSERT_TRUE(s.selection()->selectObject(plat::Point(140, 210)));
    s.screen();
    auto reading = s.bench.scene->getActiveDocView();
    // 19 points left of it: the start handle.
    s.touch(plat::TouchPhase::Began, plat::Point(76, 195));
    EXPECT_FALSE(reading->isScrollEnabled());
    s.touch(plat::TouchPhase::Moved, plat::Point(60, 150));
    ASSERT_EQ(s.strategy->lines.size(), 1u);
    EXPECT_EQ(s.strategy->lines[0].first, plat::Point(60, 150));
    EXPECT_EQ(s.strategy->lines[0].second, plat::Point(180, 220)) << "upper, then lower";
    auto loupe = s.group()->viewWithTag(MagnifyView::kTag);
    auto glass = s.group()->viewWithTag(MagnifyGlass::kTag);
    ASSERT_TRUE(loupe && glass);
    EXPECT_EQ(loupe->frame().size, plat::Size(57, 57));
    EXPECT_EQ(glass->frame().size, plat::Size(60, 60));
    s.screen();
    s.touch(plat::TouchPhase::Moved, plat::Point(60, 260));
    ASSERT_EQ(s.strategy->lines.size(), 2u);
    EXPECT_EQ(s.strategy->lines[1].first, plat::Point(180, 220));
    EXPECT_EQ(s.strategy->lines[1].second, plat::Point(60, 260));
    EXPECT_EQ(loupe->frame().size, plat::Size(115, 115));
    EXPECT_EQ(glass->frame().size, plat::Size(120, 120));
    // The loupe stands one move behind, above its point.
    EXPECT_EQ(loupe->center(), plat::Point(60, 150 - 97.5));
    EXPECT_EQ(glass->center(), plat::Point(60, 150 - 97));
    EXPECT_FALSE(s.bench.harness.snap("selection-dragged").empty());
    // Moved over the selection's first line (180, 220, 120, 20), the loupe
    // shows the page around its point at 1.5 times: the fill at its middle,
    // the white page 25 points above the middle (16.7 points above the
    // line's top on the page); the glass's rim is not drawn inside.
    s.views()->setPtMagnify(plat::Point(200, 225));
    s.views()->setMagnifyVisibleInView(true, s.group());
    auto screen = s.screen();
    auto fill = [](double component) { return static_cast<uint32_t>(255 * (1 - 0.36) + 255 * component * 0.36 + 0.5); };
    const plat::Point middle = loupe->center();
    plat::test::ExpectColor(*screen, static_cast<int>(middle.x), static_cast<int>(middle.y),
                            0xFF000000u | fill(0.05) << 16 | fill(0.47) << 8 | fill(0.85), 3);
    plat::test::ExpectColor(*screen, static_cast<int>(middle.x), static_cast<int>(middle.y - 25), 0xFFFFFFFF, 3);
    s.touch(plat::TouchPhase::Ended, plat::Point(60, 260));
    // Two rectangles: the points ordered by y.
    EXPECT_EQ(s.views()->ptStart(), plat::Point(180, 220));
    EXPECT_EQ(s.views()->ptEnd(), plat::Point(60, 260));
    EXPECT_FALSE(s.group()->viewWithTag(MagnifyView::kTag));
    EXPECT_TRUE(reading->isScrollEnabled());
    EXPECT_TRUE(plat::MenuController::sharedMenuController().isMenuVisible());
    EXPECT_EQ(s.menuActions().front(), "copyTextMenuItem:");
}

// Over the two pages of a spread: the left page to its end and the right
// page from its start, merged; the press's word stays the selected text,
// while copy takes the joined text.
TEST(Selection, ASelectionOverTwoPagesMergesThemAndCopiesTheJoinedText) {
    SelectionBench s(2);
    auto group = s.group();
    ASSERT_TRUE(group->imageViewRight());
    const double half = group->imageViewLeft()->frame().size.width;
    ASSERT_TRUE(s.selection()->selectObject(plat::Point(140, 210)));
    s.screen();
    s.touch(plat::TouchPhase::Began, plat::Point(182, 232));
    s.touch(plat::TouchPhase::Moved, plat::Point(half + 100, 300));
    ASSERT_TRUE(s.views()->crossLeftAndRightPage());
    s.touch(plat::TouchPhase::Moved, plat::Point(half + 120, 300));
    auto merged = s.views()->textInfo();
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->strContent(), u"left end + right start");
    // The left part in the group as it is, the right part moved by the left
    // page's width.
    auto rects = merged->textRectArray();
    ASSERT_EQ(rects->size(), 2u);
    EXPECT_EQ(rects->at(0).toRect(), plat::Rect(100, 200, 50, 20));
    EXPECT_EQ(rects->at(1).toRect(), plat::Rect(half + 10, 10, 110, 20));
    EXPECT_EQ(*s.selection()->getSelectText(), u"word");
    s.touch(plat::TouchPhase::Ended, plat::Point(half + 120, 300));
    EXPECT_EQ(s.views()->ptStart(), plat::Point(100, 200));
    plat::MenuController::sharedMenuController().chooseItem("copyTextMenuItem:");
    EXPECT_EQ(plat::Pasteboard::generalPasteboard().string(), u"left end + right start");
    // A two-page selection puts its menu in the middle of the group.
    bool down = true;
    EXPECT_EQ(s.selection()->getMenuShowRectOnText(&down, true),
              plat::Rect(group->frame().width() / 2, group->frame().height() / 2, 0, 0));
}

// The menus: the placement table; the items follow the switches; reflow
// has no draw item; with every text switch off no menu is shown, while the
// menu of an empty spot shows even without items.
TEST(Selection, MenusArePlacedByTheTableAndListTheItemsTheSwitchesAllow) {
    SelectionBench s;
    auto selection = s.selection();
    struct Placement {
        std::vector<plat::Rect> rects;
        plat::Point target;
        bool down;
    };
    // A 768 × 1024 scene view; the last rectangle 20 high.
    const Placement placements[] = {
        {{{100, 50, 200, 20}}, {200, 100}, false},                       // short, near the top
        {{{100, 500, 200, 20}}, {200, 470}, true},                       // short, lower
        {{{100, 50, 200, 20}, {100, 200, 200, 20}}, {200, 250}, false},  // tall from the top
        {{{100, 50, 200, 20}, {100, 980, 200, 20}}, {200, 525}, true},   // top to bottom
        {{{100, 300, 200, 20}, {100, 500, 200, 20}}, {200, 270}, true},  // tall, in the middle
        {{{100, 950, 200, 20}, {100, 1050, 200, 20}}, {200, 1050}, false},  // low on the screen
    };
    for (const auto& p : placements) {
        SCOPED_TRACE(std::to_string(p.rects.front().origin.y) + " to " + std::to_string(p.rects.back().maxY()));
        auto list = plat::Array::make();
        for (const auto& r : p.rects) list->push(r);
        bool down = true;
        EXPECT_EQ(selection->getMenuRectfromArrayBDown(list, &down), plat::Rect(p.target, plat::Size()));
        EXPECT_EQ(down, p.down);
    }
    EXPECT_EQ(CMKSelectionController::getBoundaryBoxfromArray(plat::Array::make()), plat::Rect());

    // The switches.
    ASSERT_TRUE(selection->selectObject(plat::Point(140, 210)));
    selection->setBEnableShared(false);
    selection->setBEnableDictionary(false);
    selection->showMainMenuOnText(plat::Point(140, 210));
    EXPECT_EQ(s.menuActions(),
              (std::vector<std::string>{"copyTextMenuItem:", "annMenuItem:", "noteMenuItem:", "selectSearchItem:"}));
    plat::MenuController::sharedMenuController().chooseItem("annMenuItem:");
    EXPECT_EQ(s.menuActions(), (std::vector<std::string>{"backMainMenuItem:", "highlightMenuItem:",
                                                         "crosslineMenuItem:", "underlineMenuItem:", "drawMenuItem:"}));
    EXPECT_EQ(plat::MenuController::sharedMenuController().menuItems().front().title, u"<<");
    EXPECT_EQ(plat::MenuController::sharedMenuController().menuItems()[1].title, u"Highlight");
    plat::MenuController::sharedMenuController().chooseItem("backMainMenuItem:");
    EXPECT_EQ(s.menuActions().front(), "copyTextMenuItem:");
    for (auto off : {&CMKSelectionController::setBEnableCopy, &CMKSelectionController::setBEnableAnnotation,
                     &CMKSelectionController::setBEnableSearching})
        (selection.get()->*off)(false);
    auto& menu = plat::MenuController::sharedMenuController();
    menu.setMenuVisible(false);
    const auto before = s.menuActions();
    selection->showMainMenuOnText(plat::Point(140, 210));
    EXPECT_FALSE(menu.isMenuVisible()) << "no item, no menu";
    EXPECT_EQ(s.menuActions(), before) << "not even asked for";
    // The menu of an empty spot is asked for without items (the platform
    // shows no empty menu); its target 30 above the press.
    selection->setBEnableSelection(false);
    selection->setBEnableShared(false);
    selection->clearSelectText();
    selection->removeAllObject();
    selection->selectObject(plat::Point(400, 600));
    selection->showMainMenuOnSpace(plat::Point(400, 600));
    EXPECT_TRUE(s.menuActions().empty());
    EXPECT_EQ(menu.targetRect(), plat::Rect(400, 570, 0, 0));
    EXPECT_EQ(menu.targetView(), s.bench.scene->getSceneView().get());

    // Reflow: no draw item on an empty spot or in the annotation menu.
    SelectionBench reflow(0, true);
    reflow.selection()->showMainMenuOnSpace(plat::Point(400, 600));
    EXPECT_EQ(reflow.menuActions(), (std::vector<std::string>{"selectAllTextItem:", "selectShareItem:"}));
    reflow.selection()->showAnnotaionMenu();
    EXPECT_EQ(reflow.menuActions().size(), 4u);
}

// Select-all takes the page's text (a rectangle of negative height turned
// round) and shows the menu on it.
TEST(Selection, SelectAllTakesThePageAndTurnsRectanglesOfNegativeHeight) {
    SelectionBench s;
    s.selection()->showMainMenuOnSpace(plat::Point(400, 600));
    plat::MenuController::sharedMenuController().chooseItem("selectAllTextItem:");
    auto text = s.views()->textInfo();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->strContent(), u"the whole page");
    EXPECT_EQ(text->textRectArray()->at(1).toRect(), plat::Rect(20, 20, 300, 20));
    EXPECT_EQ(s.bench.scene->getSelectText(), u"the whole page");
    EXPECT_TRUE(plat::MenuController::sharedMenuController().isMenuVisible());
}

// Pixels over white: the selection's fill (0.05, 0.47, 0.85, 0.36) with
// its blue bars, and a search hit's fill (0, 0, 1, 0.36).
TEST(Selection, TheSelectionAndASearchHitAreFilledInTheirColoursOverWhite) {
    SelectionBench s;
    ASSERT_TRUE(s.selection()->selectObject(plat::Point(140, 210)));
    s.screen();
    EXPECT_FALSE(s.bench.harness.snap("selection-over-white").empty());
    auto screen = s.screen();
    auto over = [](double component) { return static_cast<uint32_t>(255 * (1 - 0.36) + 255 * component * 0.36 + 0.5); };
    plat::test::ExpectColor(*screen, 140, 210, 0xFF000000u | over(0.05) << 16 | over(0.47) << 8 | over(0.85), 2);
    plat::test::ExpectColor(*screen, 140, 240, 0xFFFFFFFF, 0);
    // The start bar, one point wide on x = 100 (two pixels at scale 2), and
    // the handle image above the start.
    auto sharp = plat::Compositor::snapshot(*s.bench.harness.window(), 2);
    plat::test::ExpectColor(*sharp, 199, 424, 0xFF0000FF, 2);
    plat::test::ExpectColor(*sharp, 200, 384, 0xFF145AE6, 8);
    auto position = plat::Dict::make();
    auto rects = plat::Array::make();
    rects->push(plat::Rect(300, 500, 100, 30));
    rects->push(plat::Rect(300, 540, 60, 30));
    position->set("rects", rects);
    position->set("page", int64_t{5});
    s.bench.scene->highlightPosition(position);
    s.bench.harness.advance(plat::Seconds(1.1));
    auto group = s.group();
    ASSERT_TRUE(group->viewWithTag(CMKSearchResultView::kTag));
    screen = s.screen();
    const uint32_t blue = 0xFF000000u | over(0) << 16 | over(0) << 8 | over(1);
    plat::test::ExpectColor(*screen, 350, 515, blue, 2);
    plat::test::ExpectColor(*screen, 330, 555, blue, 2);
    plat::test::ExpectColor(*screen, 380, 555, 0xFFFFFFFF, 0);
    // Shown again: still one; removed with the selection.
    s.bench.scene->highlightPosition(position);
    s.bench.harness.advance(plat::Seconds(1.1));
    int overlays = 0;
    for (const auto& view : group->subviews()) overlays += view->tag() == CMKSearchResultView::kTag;
    EXPECT_EQ(overlays, 1);
    s.selection()->removeAllObject();
    EXPECT_FALSE(group->viewWithTag(CMKSearchResultView::kTag));
    EXPECT_FALSE(group->viewWithTag(CMKSelectionView::kTag));
}

}  // namespace
