// The page controller's menus, switches, annotation list and bookmarks in a
// reading scene over a fake engine: the menu actions it admits, the menu
// flags that keep the tap which hid a menu from turning the page, copy and
// share, the jump to an annotation chosen in the list, bookmarks of the
// current page (the record, deletion at the current position or by index,
// and the book's bookmark file), and a release whose book could not keep
// the reader's marks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../PDFEngineTestSupport.h"
#include "SceneTestSupport.h"
#include "views/AnnotationView.h"
#include "engines/base/CMKDocAnnotation.h"
#include "engines/pdf/CMKPDFAnnotation.h"
#include "shared/CMKLocalized.h"
#include "core/Env.h"
#include "pdf/document/DLSaveFaults.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"
#include "support/WholeFile.h"

namespace {

using scenetest::FakeEngine;
using scenetest::RecordingApplication;
using scenetest::SceneBench;

// Records the bookmark requests and the deletions that reach the store.
class MenuStore : public CMKDocAnnotation {
public:
    void addBookMark(const std::shared_ptr<plat::Dict>& bookMark) override { added.push_back(bookMark); }
    void deleteBookMark(int64_t index) override { calls.push_back("deleteBookMark " + std::to_string(index)); }
    void deleteBookMarks(int64_t page) override { calls.push_back("deleteBookMarks " + std::to_string(page)); }
    void deleteBookMarkWithParaIndexWithElemIndex(int64_t page, int64_t para, int64_t elem) override {
        calls.push_back("deleteBookMark at " + std::to_string(page) + " " + std::to_string(para) + " " +
                        std::to_string(elem));
    }
    bool deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) override {
        deleted.push_back(annotation);
        return true;
    }
    bool addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) override {
        stored.push_back(annotation);
        return true;
    }
    std::vector<std::shared_ptr<CMKAnnotationObject>> stored;
    std::vector<std::shared_ptr<plat::Dict>> added;
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<CMKAnnotationObject>> deleted;
};

// The fake engine with a store, a bookmark title, the text of a mark and a
// page's marks as the test sets them; each jump records the strategy that
// was current when it came.
class MenuEngine : public FakeEngine {
public:
    MenuEngine(int32_t type, int64_t pages, bool fixed) : FakeEngine(type, pages, fixed) {}
    void useStore(std::shared_ptr<CMKDocAnnotation> store) { annotation_ = std::move(store); }
    std::optional<plat::Str> getBookMarkContentfromPage(const PageData&) override { return title; }
    std::shared_ptr<CMKPageTextObject> getContentTextforAnnObject(const std::shared_ptr<CMKAnnotationObject>&) override {
        return content;
    }
    std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumberWithViewRect(int64_t page,
                                                                                  plat::Rect viewRect) override {
        askedPage = page;
        askedRect = viewRect;
        return marks;
    }
    void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override {
        strategyAtGoto = getCurrentStrategy();
        FakeEngine::gotoPositionWithPosition(pageData, position);
    }
    std::optional<plat::Str> title;
    std::shared_ptr<CMKPageTextObject> content;
    std::shared_ptr<CMKAnnotationObjects> marks;
    int64_t askedPage = 0;
    plat::Rect askedRect;
    int64_t strategyAtGoto = -1;
};

// What the application hears of the list, the menus and the close, in order.
class MenuApplication : public RecordingApplication {
public:
    void changedStrategy() override { heard.push_back("changedStrategy"); }
    void updateFixedSettings() override { heard.push_back("updateFixedSettings"); }
    void didSelectedAnnotationViewController() override { heard.push_back("didSelectedAnnotationViewController"); }
    void popAnnotationViewController() override { heard.push_back("popAnnotationViewController"); }
    void selectShareItem(const plat::Str& text) override { shared.push_back(text); }
    void selectDictionaryItem(const plat::Value& item) override { looked.push_back(item); }
    void didFailToSaveAnnotations() override { heard.push_back("didFailToSaveAnnotations"); }
    void didAnnotated(int64_t kind) override { heard.push_back("didAnnotated " + std::to_string(kind)); }
    std::vector<std::string> heard;
    std::vector<plat::Str> shared;
    std::vector<plat::Value> looked;
};

// The application's view controller, first responder while a menu shows.
class MenuResponder : public plat::ViewController {
public:
    bool canBecomeFirstResponder() const override { return true; }
};

// A word under any point of a fixed page.
class WordStrategy : public CMKDocFixed {
public:
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData&, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool) override {
        auto text = std::make_shared<CMKPageTextObject>();
        text->setStrContent(u"word");
        auto rects = plat::Array::make();
        rects->push(plat::Rect(point.x, point.y, 40, 20));
        text->setTextRectArray(rects);
        if (start) *start = point;
        if (end) *end = plat::Point(point.x + 40, point.y + 20);
        return text;
    }
};

// A scene of the menu engine (a book of `type`, in reflow when asked) on a
// tablet at page 5, with a store, a responder and the menu application.
struct MenuBench {
    explicit MenuBench(int32_t type = CMKDocEngine::kDocTypeDRUX, bool reflow = false)
        : bench(5, true, true, 10, plat::DeviceProfile::tablet(), [this, type](int64_t pages, bool fixed) {
              engine = std::make_shared<MenuEngine>(type, pages, fixed);
              return engine;
          }) {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        engine->useStore(store);
        bench.scene->setSceneToPublicDelegate(app);
        bench.scene->setResponder(responder);
        if (reflow) {
            bench.scene->setDocStrategy(CMKDocEngine::kStrategyFlow);
            bench.scene->updateViews();
            bench.prepare();
        }
        engine->clearRecords();
    }
    ~MenuBench() { plat::MenuController::sharedMenuController().reset(); }
    std::shared_ptr<CMKDocController> controller() { return bench.scene->docController(); }

    std::shared_ptr<MenuEngine> engine;
    SceneBench bench;
    std::shared_ptr<MenuStore> store = std::make_shared<MenuStore>();
    std::shared_ptr<MenuApplication> app = std::make_shared<MenuApplication>();
    std::shared_ptr<MenuResponder> responder = std::make_shared<MenuResponder>();
};

// ---- Menus ----------------------------------------------------------------------------------------------------

// Exactly the twelve actions, and only while the scene's responder is first
// responder.
TEST(DocControllerMenus, TheTwelveActionsWhileTheResponderIsFirstResponder) {
    MenuBench s;
    struct Row {
        const char* action;
        bool admitted;
    };
    const Row rows[] = {
        {"copyTextMenuItem:", true},   {"selectAllTextItem:", true},   {"noteMenuItem:", true},
        {"backMainMenuItem:", true},   {"highlightMenuItem:", true},   {"crosslineMenuItem:", true},
        {"underlineMenuItem:", true},  {"annMenuItem:", true},         {"drawMenuItem:", true},
        {"selectSearchItem:", true},   {"selectShareItem:", true},     {"selectDictionaryItem:", true},
        {"copy:", false},              {"selectAll:", false},          {"paste:", false},
        {"copyTextMenuItem", false},   {"selectColorMenuItem:", false}, {"", false},
    };
    auto controller = s.controller();
    for (bool first : {false, true}) {
        if (first) { ASSERT_TRUE(s.responder->becomeFirstResponder()); }
        for (const Row& row : rows) {
            EXPECT_EQ(first && row.admitted, controller->canPerformActionWithSender(row.action, nullptr))
                << row.action << (first ? " first responder" : " not first responder");
            EXPECT_EQ(first && row.admitted, s.bench.scene->canPerformActionWithSender(row.action, nullptr))
                << row.action;
        }
    }
    // Without a responder nothing is admitted.
    s.bench.scene->setResponder(nullptr);
    EXPECT_FALSE(controller->canPerformActionWithSender("copyTextMenuItem:", nullptr));
    s.responder->resignFirstResponder();
}

// A menu that hides (the notice, or a touch on an annotation view ending)
// makes the next tap only clear that flag: the middle tap reaches the
// application only the second time, a tap in the turning zone turns no
// page the first time. A menu begun on an annotation view swallows the
// next tap until the menu has hidden.
TEST(DocControllerMenus, TheTapThatHidAMenuTurnsNoPage) {
    MenuBench s;
    auto settings = CMKSettingData::sharedSetting();
    settings->setBEnableHorizontalPage(true);
    settings->setBEnableVerticalPage(false);
    auto controller = s.controller();
    plat::test::TouchDriver touch(s.bench.harness, *s.bench.harness.window());
    auto tap = [&](plat::Point at) {
        touch.tap(at);
        s.bench.harness.advance(plat::Seconds(0.5));
        s.bench.prepare();
    };
    const plat::Point middle(384, 512), right(700, 512);
    struct Step {
        const char* what;
        std::function<void()> before;
    };
    const Step hiding[] = {
        {"will hide", [] { plat::NotificationCenter::defaultCenter().post(plat::MenuController::kWillHideMenu); }},
        {"touch on an annotation ended", [&] { controller->cancelEditMenu(true); }},
        {"menu begun, then the touch ended", [&] {
             controller->cancelEditMenu(false);
             controller->cancelEditMenu(true);
         }},
    };
    for (const Step& step : hiding) {
        SCOPED_TRACE(step.what);
        s.app->taps.clear();
        step.before();
        EXPECT_TRUE(controller->isControllerIgnoreTap());
        EXPECT_FALSE(controller->isIngoreSingleTap());
        tap(middle);
        EXPECT_TRUE(s.app->taps.empty()) << "the first tap only clears the flag";
        EXPECT_FALSE(controller->isControllerIgnoreTap());
        tap(middle);
        EXPECT_EQ(1u, s.app->taps.size());
    }
    plat::NotificationCenter::defaultCenter().post(plat::MenuController::kWillHideMenu);
    tap(right);
    EXPECT_EQ(5, s.bench.shownPage()) << "the tap that hid a menu turns no page";
    tap(right);
    EXPECT_EQ(6, s.bench.shownPage());

    // A menu begun on an annotation view: taps are swallowed until it hides.
    s.app->taps.clear();
    controller->cancelEditMenu(false);
    EXPECT_TRUE(controller->isIngoreSingleTap());
    EXPECT_FALSE(controller->isControllerIgnoreTap());
    plat::NotificationCenter::defaultCenter().post(plat::MenuController::kDidHideMenu);
    EXPECT_FALSE(controller->isIngoreSingleTap());
    tap(middle);
    EXPECT_EQ(1u, s.app->taps.size()) << "after the menu hid, a tap reaches the application";
    controller->cancelEditMenu(false);
    tap(middle);
    EXPECT_EQ(1u, s.app->taps.size()) << "while a menu is begun the tap is swallowed";
}

// Copy acts only while copying is on; each switch sets the selection's flag.
TEST(DocControllerMenus, CopyOnlyWhileCopyingIsOnAndTheSwitchesReachTheSelection) {
    MenuBench s;
    s.engine->useFixedStrategy(std::make_shared<WordStrategy>());
    auto controller = s.controller();
    auto selection = controller->selectionController();
    controller->longTap(plat::Point(200, 300));
    ASSERT_EQ(u"word", controller->getSelectText().value_or(u""));
    auto& pasteboard = plat::Pasteboard::generalPasteboard();
    pasteboard.setString(u"before");
    controller->setCopyEnabled(false);
    controller->copyTextMenuItem(nullptr);
    EXPECT_EQ(u"before", pasteboard.string().value_or(u"")) << "copy off does nothing";
    controller->setCopyEnabled(true);
    controller->copyTextMenuItem(nullptr);
    EXPECT_EQ(u"word", pasteboard.string().value_or(u""));

    using Setter = void (CMKDocController::*)(bool);
    using Getter = bool (CMKSelectionController::*)() const;
    struct Row {
        const char* name;
        Setter set;
        Getter get;
    };
    const Row rows[] = {
        {"annotation visibility", &CMKDocController::setAnnotationVisibility, &CMKSelectionController::bAnnotationVisible},
        {"annotation", &CMKDocController::setAnnotationEnabled, &CMKSelectionController::bEnableAnnotation},
        {"selection", &CMKDocController::setSelectionEnabled, &CMKSelectionController::bEnableSelection},
        {"copy", &CMKDocController::setCopyEnabled, &CMKSelectionController::bEnableCopy},
        {"share", &CMKDocController::setSharedEnabled, &CMKSelectionController::bEnableShared},
        {"dictionary", &CMKDocController::setDictionaryEnabled, &CMKSelectionController::bEnableDictionary},
        {"search", &CMKDocController::setSearchingEnabled, &CMKSelectionController::bEnableSearching},
    };
    for (const Row& row : rows) {
        for (bool on : {false, true}) {
            ((*controller).*row.set)(on);
            EXPECT_EQ(on, ((*selection).*row.get)()) << row.name;
        }
    }
    controller->setSharedEnabled(false);
    EXPECT_FALSE(controller->isShowShareMenu());
    controller->setSharedEnabled(true);
    EXPECT_TRUE(controller->isShowShareMenu());
    EXPECT_TRUE(controller->isShowEditMenu());
    EXPECT_EQ(s.bench.scene->getSceneView(), controller->getShowMenuView());
}

// The scene passes the selection's annotation actions on to the
// controller: a highlight, an underline and a cross-line are stored and
// heard with their codes, a note is opened, a stroke waits to be drawn.
TEST(DocControllerMenus, TheScenePassesTheAnnotationActionsOn) {
    struct Row {
        const char* action;
        void (CMKScene::*perform)(const plat::Object*);
        int32_t stored;
        std::vector<std::string> heard;
        bool noteOpen;
    };
    const Row rows[] = {
        {"highlight", &CMKScene::highlightMenuItem, CMKAnnTypeHighlight, {"didAnnotated 0"}, false},
        {"underline", &CMKScene::underlineMenuItem, CMKAnnTypeUnderline, {"didAnnotated 1"}, false},
        {"cross-line", &CMKScene::crosslineMenuItem, CMKAnnTypeDeleteline, {"didAnnotated 2"}, false},
        {"note", &CMKScene::noteMenuItem, CMKAnnTypeNone, {}, true},
        {"draw", &CMKScene::drawMenuItem, CMKAnnTypeNone, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        MenuBench s(CMKDocEngine::kDocTypePDF);
        s.engine->useFixedStrategy(std::make_shared<WordStrategy>());
        s.controller()->longTap(plat::Point(200, 300));
        ASSERT_TRUE(s.controller()->getSelectText());
        ((*s.bench.scene).*row.perform)(nullptr);
        if (row.stored == CMKAnnTypeNone) {
            EXPECT_TRUE(s.store->stored.empty());
        } else {
            ASSERT_EQ(1u, s.store->stored.size());
            EXPECT_EQ(row.stored, s.store->stored[0]->nType());
        }
        EXPECT_EQ(row.heard, s.app->heard);
        EXPECT_EQ(row.noteOpen, s.controller()->bOpenNote());
        if (row.stored != CMKAnnTypeNone) {
            EXPECT_FALSE(s.controller()->getSelectText()) << "the selection is used up";
        }
    }
}

// Sharing an annotation shares the text the engine gives for it; without
// one nothing is shared. Either way the next tap is no longer swallowed.
TEST(DocControllerMenus, SharingAnAnnotationSharesTheTextTheEngineGives) {
    MenuBench s;
    auto controller = s.controller();
    auto view = std::make_shared<AnnHighlightView>(plat::Rect(10, 10, 50, 20));
    view->setDataObject(std::make_shared<CMKAnnHighlightObject>());
    auto text = [](const char16_t* content) {
        auto object = std::make_shared<CMKPageTextObject>();
        object->setStrContent(content);
        return object;
    };
    struct Row {
        std::shared_ptr<CMKPageTextObject> content;
        std::vector<plat::Str> shared;
    };
    const Row rows[] = {{nullptr, {}}, {text(u""), {}}, {text(u"the marked words"), {u"the marked words"}}};
    for (const Row& row : rows) {
        s.app->shared.clear();
        s.engine->content = row.content;
        controller->cancelEditMenu(false);
        controller->shareMenu(view.get());
        EXPECT_EQ(row.shared, s.app->shared);
        EXPECT_FALSE(controller->isIngoreSingleTap());
    }
    // A view without an object shares nothing.
    s.app->shared.clear();
    controller->shareMenu(std::make_shared<AnnHighlightView>(plat::Rect(0, 0, 1, 1)).get());
    EXPECT_TRUE(s.app->shared.empty());
    // The dictionary item and the styles go to the application through the
    // scene.
    controller->dictionaryMenuItem(plat::Value(plat::Str(u"word")));
    ASSERT_EQ(1u, s.app->looked.size());
    EXPECT_EQ(u"word", s.app->looked[0].toStr());
    auto styles = plat::Dict::make();
    controller->saveAnnData(styles);
    EXPECT_EQ(styles, s.app->savedStyles);
}

// ---- The annotation list ---------------------------------------------------------------------------------------

// DRUX and PDF books get a list screen whose delegates are the controller
// and the scene; plain-text and EPUB books none. The list asks the engine
// for a page's marks with the scene view's bounds, and going back reaches
// the application.
TEST(DocControllerMenus, OnlyDRUXAndPDFBooksGetAnAnnotationList) {
    for (int32_t type : {CMKDocEngine::kDocTypeDRUX, CMKDocEngine::kDocTypePDF, CMKDocEngine::kDocTypeTXT,
                         CMKDocEngine::kDocTypeEPUB}) {
        SCOPED_TRACE("type " + std::to_string(type));
        MenuBench s(type);
        auto controller = s.controller();
        auto screen = s.bench.scene->getAnnotationViewController();
        const bool listed = type == CMKDocEngine::kDocTypeDRUX || type == CMKDocEngine::kDocTypePDF;
        ASSERT_EQ(listed, screen != nullptr);
        if (!listed) continue;
        EXPECT_EQ(std::static_pointer_cast<GotoAnnotationDelegate>(controller), screen->delegate());
        EXPECT_EQ(std::static_pointer_cast<CMKSceneDelegate>(s.bench.scene), screen->sceneDelegate());
        s.engine->marks = std::make_shared<CMKAnnotationObjects>();
        EXPECT_EQ(s.engine->marks, screen->delegate()->getAnnotationsByPageNumber(3));
        EXPECT_EQ(3, s.engine->askedPage);
        EXPECT_EQ(s.bench.scene->getSceneView()->bounds(), s.engine->askedRect);
        screen->delegate()->popAnnotationViewController(screen.get());
        EXPECT_EQ((std::vector<std::string>{"popAnnotationViewController"}), s.app->heard);
    }
}

// An annotation chosen in the list: the page it lies on (a DRUX text mark's
// range start), in reflow its paragraph and element; a pencil stroke moves
// a reflowed book to its fixed layout before the jump; a bookmark goes
// nowhere.
TEST(DocControllerMenus, ChoosingAnAnnotationJumpsToItsPage) {
    auto range = [](uint64_t page, uint64_t para, uint64_t elem) {
        auto content = std::make_shared<CMKRefContentObject>();
        content->setStartPos(std::make_shared<CMKRefPosObject>(1, page, 0, para, elem));
        content->setEndPos(std::make_shared<CMKRefPosObject>(1, page, 3, para, elem + 3));
        return content;
    };
    auto mark = [&](int32_t kind) -> std::shared_ptr<CMKAnnotationObject> {
        std::shared_ptr<CMKAnnotationObject> object;
        switch (kind) {
        case CMKAnnTypeHighlight: {
            auto highlight = std::make_shared<CMKAnnHighlightObject>();
            highlight->setRefObject(range(7, 11, 12));
            object = highlight;
            break;
        }
        case CMKAnnTypeUnderline: {
            auto underline = std::make_shared<CMKAnnUnderlineObject>();
            underline->setRefObject(range(7, 11, 12));
            object = underline;
            break;
        }
        case CMKAnnTypeNote: {
            auto note = std::make_shared<CMKAnnNoteObject>();
            note->setNParaIndex(5);
            note->setNElemIndex(6);
            object = note;
            break;
        }
        case CMKAnnTypePencil: object = std::make_shared<CMKAnnPencilObject>(); break;
        default: object = std::make_shared<CMKAnnBookmarkObject>(); break;
        }
        object->setNPageNumber(kind == CMKAnnTypePencil ? 8 : 3);
        return object;
    };
    struct Row {
        const char* what;
        int32_t type;
        bool reflow;
        int32_t kind;
        // The jump's position (page, and in reflow para and elem), none for
        // no jump.
        std::vector<std::pair<std::string, int64_t>> position;
        std::vector<std::string> heard;
    };
    const std::vector<std::string> fixedJump = {"updateFixedSettings", "didSelectedAnnotationViewController"};
    const std::vector<std::string> reflowJump = {"didSelectedAnnotationViewController"};
    const Row rows[] = {
        {"DRUX highlight", CMKDocEngine::kDocTypeDRUX, false, CMKAnnTypeHighlight, {{"page", 7}}, fixedJump},
        {"PDF highlight", CMKDocEngine::kDocTypePDF, false, CMKAnnTypeHighlight, {{"page", 3}}, fixedJump},
        {"DRUX underline in reflow", CMKDocEngine::kDocTypeDRUX, true, CMKAnnTypeUnderline,
         {{"elem", 12}, {"page", 7}, {"para", 11}}, reflowJump},
        {"DRUX note in reflow", CMKDocEngine::kDocTypeDRUX, true, CMKAnnTypeNote,
         {{"elem", 6}, {"page", 3}, {"para", 5}}, reflowJump},
        {"DRUX note", CMKDocEngine::kDocTypeDRUX, false, CMKAnnTypeNote, {{"page", 3}}, fixedJump},
        {"DRUX pencil in reflow", CMKDocEngine::kDocTypeDRUX, true, CMKAnnTypePencil, {{"page", 8}},
         {"changedStrategy", "updateFixedSettings", "didSelectedAnnotationViewController"}},
        {"DRUX pencil", CMKDocEngine::kDocTypeDRUX, false, CMKAnnTypePencil, {{"page", 8}}, fixedJump},
        {"DRUX bookmark", CMKDocEngine::kDocTypeDRUX, false, CMKAnnTypeBookmark, {}, {}},
        {"DRUX bookmark in reflow", CMKDocEngine::kDocTypeDRUX, true, CMKAnnTypeBookmark, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MenuBench s(row.type, row.reflow);
        ASSERT_EQ(row.reflow ? CMKDocEngine::kStrategyFlow : CMKDocEngine::kStrategyFixed,
                  s.engine->getCurrentStrategy());
        s.engine->lastGoto.reset();
        auto screen = s.controller()->getAnnotationViewController();
        ASSERT_TRUE(screen);
        screen->delegate()->annotationViewControllerAnnotationObject(screen.get(), mark(row.kind));
        EXPECT_EQ(row.heard, s.app->heard);
        if (row.position.empty()) {
            EXPECT_FALSE(s.engine->lastGoto) << "no jump";
            EXPECT_EQ(row.reflow ? CMKDocEngine::kStrategyFlow : CMKDocEngine::kStrategyFixed,
                      s.engine->getCurrentStrategy());
            continue;
        }
        ASSERT_TRUE(s.engine->lastGoto);
        std::vector<std::pair<std::string, int64_t>> position;
        for (const auto& [key, value] : s.engine->lastGoto->items()) position.emplace_back(key, value.toInt());
        EXPECT_EQ(row.position, position);
        const bool fixedAtJump = !row.reflow || row.kind == CMKAnnTypePencil;
        EXPECT_EQ(fixedAtJump ? CMKDocEngine::kStrategyFixed : CMKDocEngine::kStrategyFlow, s.engine->strategyAtGoto)
            << "a stroke is reached in the fixed layout";
        std::shared_ptr<CMKDocView> fixedView = s.bench.scene->fixedView(), reflowView = s.bench.scene->reflowView();
        EXPECT_EQ(fixedAtJump ? fixedView : reflowView, s.bench.scene->getActiveDocView());
        s.bench.prepare();
        EXPECT_EQ(row.position[row.position.size() == 1 ? 0 : 1].second, s.bench.shownPage());
    }
}

// Deleting from the list deletes through the engine and draws the page
// again at once.
TEST(DocControllerMenus, DeletingFromTheListDeletesAndDrawsAgain) {
    MenuBench s;
    auto highlight = std::make_shared<CMKAnnHighlightObject>();
    highlight->setNPageNumber(5);
    const int drawings = s.app->drawings.load();
    s.controller()->deleteAnnotation(highlight);
    ASSERT_EQ(1u, s.store->deleted.size());
    EXPECT_EQ(highlight, s.store->deleted[0]);
    EXPECT_EQ(drawings + 1, s.app->drawings.load()) << "drawn on the calling thread";
}

// Deleting a PDF note from the list takes its popup with it: the shown
// marks after it on the page move down by both places, as the book reads
// them again.
TEST(DocControllerMenus, DeletingFromTheListRenumbersTheShownMarksByWhatWent) {
    plat::test::Harness harness;
    orvelpdf::OrvelPdfKit kit;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    const plat::Str path = kit.Write(orvelpdf::PdfTestBook({orvelpdf::PdfTestPage{}}));
    auto scene = CMKScene::initWithDocWithSettingWithType(path, nullptr, CMKDocEngine::kDocTypePDF);
    ASSERT_EQ(CMKScene::kOpened, scene->open());
    auto engine = scene->docEngine();
    auto highlight = [](double y) {
        auto mark = std::make_shared<CMKAnnHighlightObject>();
        mark->setNPageNumber(1);
        auto rects = plat::Array::make();
        rects->push(plat::Rect(20, y, 200, -20));
        mark->setRectsArray(rects);
        return mark;
    };
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setNPageNumber(1);
    note->setPtPosition(plat::Point(100, 200));
    note->setStrContent(u"a note");
    ASSERT_TRUE(engine->addAnnot(highlight(350)));
    ASSERT_TRUE(engine->addAnnot(note));
    ASSERT_TRUE(engine->addAnnot(highlight(150)));
    const plat::Rect viewRect(0, 0, 300, 400);
    auto read = [&] {
        std::vector<std::shared_ptr<CMKAnnotationObject>> marks;
        if (auto objects = engine->getAnnObjectsfromPageNumberWithViewRect(1, viewRect))
            for (const plat::Value& value : objects->annObjects()->items())
                marks.push_back(value.object<CMKAnnotationObject>());
        return marks;
    };
    auto shown = read();
    ASSERT_EQ(3u, shown.size());
    ASSERT_EQ(CMKAnnTypeNote, shown[1]->nType());
    ASSERT_EQ(CMKAnnTypeHighlight, shown[2]->nType());
    ASSERT_EQ(3u, shown[2]->nIndex()) << "the note's popup lies between";

    auto controller = scene->docController();
    auto annotations = controller->annotationController();
    auto group = plat::View::make(viewRect);
    auto cell = plat::View::make(viewRect);
    group->addSubview(cell);
    for (const auto& mark : shown)
        if (mark->nType() != CMKAnnTypeNote)
            annotations->showAnnotationInView(group, plat::Point(), cell, viewRect, 1.0f, mark, cell);
    ASSERT_EQ(2u, annotations->annotationViewsForKey(cell).size());
    controller->deleteAnnotation(shown[1]);

    auto after = read();
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(after[1]->nIndex(), shown[2]->nIndex()) << "the shown mark names its place in the page's list";
    EXPECT_EQ(0u, shown[0]->nIndex());
    scene->releaseScene();
}

// ---- Bookmarks ---------------------------------------------------------------------------------------------------

// The record of the current page: its title from the outline, else the
// no-title text; the layout; the engine's paragraph and element, except in
// a DRUX book's fixed layout (0 and 0, the engine not asked).
TEST(DocControllerMenus, ABookmarkRecordsThePageItsTitleTheLayoutAndTheReflowPlace) {
    const plat::Str untitled = [] {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        return CMKLocalizedString("STRING_NO_TITLE");
    }();
    struct Row {
        const char* what;
        int32_t type;
        bool reflow;
        std::optional<plat::Str> title;
        bool titled;
        int64_t para, elem;
    };
    const Row rows[] = {
        {"DRUX fixed", CMKDocEngine::kDocTypeDRUX, false, u"Chapter 2", true, 0, 0},
        {"DRUX reflow", CMKDocEngine::kDocTypeDRUX, true, u"Chapter 2", true, 7, 9},
        {"DRUX reflow, no outline", CMKDocEngine::kDocTypeDRUX, true, std::nullopt, false, 7, 9},
        {"PDF, empty outline text", CMKDocEngine::kDocTypePDF, false, u"", false, 7, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MenuBench s(row.type, row.reflow);
        s.engine->title = row.title;
        const int questions = s.engine->indexQuestions.load();
        auto record = s.controller()->addBookMark();
        ASSERT_EQ(1u, s.store->added.size());
        EXPECT_EQ(record, s.store->added[0]);
        std::vector<std::string> keys;
        for (const auto& [key, value] : record->items()) keys.push_back(key);
        EXPECT_EQ((std::vector<std::string>{"date", "elemIndex", "isReflow", "pageNo", "paraIndex", "title"}), keys);
        EXPECT_EQ(plat::Date::now(), record->get(kCMKBookMarkDate).toDate());
        EXPECT_EQ(row.titled ? *row.title : untitled, record->get(kCMKBookMarkTitle).toStr());
        EXPECT_EQ(s.bench.shownPage(), record->get(kCMKBookMarkPageNo).toInt());
        EXPECT_EQ(row.reflow, record->get(kCMKBookMarkIsReflow).toBool());
        EXPECT_EQ(row.para, record->get(kCMKBookMarkParaIndex).toInt());
        EXPECT_EQ(row.elem, record->get(kCMKBookMarkElemIndex).toInt());
        EXPECT_EQ(questions + (row.para ? 2 : 0), s.engine->indexQuestions.load());
        EXPECT_TRUE(s.controller()->addBookMarkWhenReading());
    }
    EXPECT_NE(u"STRING_NO_TITLE", untitled) << "the bundle has the text";
    EXPECT_FALSE(untitled.empty());
    // Without a book nothing is recorded.
    plat::test::Harness harness;
    auto alone = CMKDocController::create();
    EXPECT_TRUE(alone->addBookMark()->empty());
    EXPECT_FALSE(alone->addBookMarkWhenReading());
    alone->teardown();
}

// -1 deletes the bookmark at the current position: in a DRUX book's fixed
// layout by page with paragraph and element 0 (the DRUX engine then deletes
// by page); elsewhere at the engine's paragraph and element. Any other
// index deletes the bookmark at that index.
TEST(DocControllerMenus, DeletingABookmarkAtTheCurrentPositionOrByIndex) {
    struct Row {
        const char* what;
        int32_t type;
        bool reflow;
        int64_t index;
        std::string call;
        int questions;
    };
    const Row rows[] = {
        {"DRUX fixed, -1", CMKDocEngine::kDocTypeDRUX, false, -1, "deleteBookMarks 5", 0},
        {"DRUX reflow, -1", CMKDocEngine::kDocTypeDRUX, true, -1, "deleteBookMark at 5 7 9", 2},
        {"PDF, -1", CMKDocEngine::kDocTypePDF, false, -1, "deleteBookMark at 5 7 9", 2},
        {"DRUX fixed, 1", CMKDocEngine::kDocTypeDRUX, false, 1, "deleteBookMark 1", 0},
        {"PDF, 0", CMKDocEngine::kDocTypePDF, false, 0, "deleteBookMark 0", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MenuBench s(row.type, row.reflow);
        const int questions = s.engine->indexQuestions.load();
        s.controller()->deleteBookMark(row.index);
        EXPECT_EQ(std::vector<std::string>{row.call}, s.store->calls);
        EXPECT_EQ(questions + row.questions, s.engine->indexQuestions.load());
    }
}

// Two bookmarks on page 5 made through the scene and its controller, one
// deleted by its index: the book's bookmark file holds the other.
TEST(DocControllerMenus, TwoBookmarksOnAPageAndOneDeletedByIndexLeaveOneInTheFile) {
    MenuBench s(CMKDocEngine::kDocTypePDF);
    auto store = std::make_shared<CMKDocAnnotation>();
    store->setFilePath(u"/books/Book.pdf");
    store->loadBookMark();
    s.engine->useStore(store);
    ASSERT_EQ(5, s.bench.shownPage());
    s.engine->title = u"first";
    EXPECT_TRUE(s.bench.scene->addBookMark());
    s.bench.harness.advance(plat::Seconds(60));
    s.engine->title = u"second";
    EXPECT_TRUE(s.bench.scene->addBookMark());
    EXPECT_EQ(2u, store->bookMarkArray()->size());
    s.bench.scene->deleteBookMark(0);

    CMKDocAnnotation reread;
    reread.setFilePath(u"/books/Book.pdf");
    reread.loadBookMark();
    ASSERT_EQ(1u, reread.bookMarkArray()->size());
    auto kept = reread.bookMarkArray()->at(0).dict();
    ASSERT_TRUE(kept);
    EXPECT_EQ(u"second", kept->get(kCMKBookMarkTitle).toStr());
    EXPECT_EQ(5, kept->get(kCMKBookMarkPageNo).toInt());
    EXPECT_NEAR(plat::Date::now().seconds, kept->get(kCMKBookMarkDate).toDate().seconds, 1.0);
    // A released scene makes no bookmark and no list.
    s.bench.scene->releaseScene();
    EXPECT_FALSE(s.bench.scene->addBookMark());
    EXPECT_FALSE(s.bench.scene->getAnnotationViewController());
    s.bench.scene->deleteBookMark(0);
    reread.loadBookMark();
    EXPECT_EQ(1u, reread.bookMarkArray()->size());
}

// ---- Closing ---------------------------------------------------------------------------------------------------------

// A PDF book with a new mark whose save fails: the release answers false
// and the application hears it once, the file is as it was; an unchanged
// book, or one whose save works, closes quietly. An open over an open book
// reports its close the same way.
TEST(DocControllerMenus, AReleaseWhoseBookCannotKeepTheMarksSaysSo) {
    plat::test::Harness harness;
    orvelpdf::OrvelPdfKit kit;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    const std::string original = orvelpdf::PdfTestBook(
        {orvelpdf::PdfTestPage{"[0 0 300 400]", "", orvelpdf::PdfFill(20, 300, 200, 20, "0 0 0")}});
    auto bytes = [](const plat::Str& path) {
        std::ifstream in(plat::str::toUtf8(path), std::ios::binary);
        return testsupport::ReadWholeStream<std::string>(in);
    };
    auto fail = [](DLSaveStep, void*) { return true; };
    struct Row {
        const char* what;
        bool marked;
        bool failing;
        bool kept;
    };
    const Row rows[] = {{"unchanged", false, true, true}, {"saved", true, false, true}, {"failed", true, true, false}};
    for (const Row& row : rows) {
        for (bool reopen : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (reopen ? ", opened again" : ", released"));
            const plat::Str path = kit.Write(original);
            auto scene = CMKScene::initWithDocWithSettingWithType(path, nullptr, CMKDocEngine::kDocTypePDF);
            auto app = std::make_shared<MenuApplication>();
            ASSERT_EQ(CMKScene::kOpened, scene->open());
            scene->setSceneToPublicDelegate(app);
            if (row.marked) {
                auto highlight = std::make_shared<CMKAnnHighlightObject>();
                highlight->setNPageNumber(1);
                auto rects = plat::Array::make();
                rects->push(plat::Rect(20, 320, 200, -20));
                highlight->setRectsArray(rects);
                ASSERT_TRUE(scene->docEngine()->addAnnot(highlight));
            }
            if (row.failing) DLSetSaveFaultHook(fail, nullptr);
            bool kept = true;
            if (reopen) {
                EXPECT_EQ(CMKScene::kOpened, scene->open());
                DLSetSaveFaultHook(nullptr, nullptr);
                kept = scene->releaseScene();
                EXPECT_TRUE(kept) << "the book opened again was not changed";
                kept = app->heard.empty();
            } else {
                kept = scene->releaseScene();
                DLSetSaveFaultHook(nullptr, nullptr);
                EXPECT_EQ(row.kept, app->heard.empty());
            }
            EXPECT_EQ(row.kept, kept);
            EXPECT_EQ(row.kept ? std::vector<std::string>{} : std::vector<std::string>{"didFailToSaveAnnotations"},
                      app->heard);
            EXPECT_EQ(row.marked && row.kept, bytes(path) != original) << "the file changes only by a kept save";
            EXPECT_TRUE(scene->releaseScene()) << "a second release releases nothing";
        }
    }
}

}  // namespace
