// The page controller's annotations over a fake engine and store, with an
// annotation controller that records what it is asked to show: where the
// book's marks are placed over a cell (PDF rectangles turned and moved into
// the page group, DRUX marks from their text range, strokes from page
// points), the scale the views get, marks shown once a cell in fixed layout
// and on every pass in reflow, the marks made from a selection and stored
// once with one notice of their kind, strokes dropped or kept, notes stored
// when they close, and a changed look becoming the next mark's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocControllerTestSupport.h"
#include "views/AnnNoteView.h"
#include "views/AnnotationView.h"
#include "engines/base/CMKDocAnnotation.h"
#include "shared/CMKSettingData.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "testkit/Harness.h"

namespace {

using scenetest::FakeEngine;
using scenetest::FakeScene;
using scenetest::RecordingDocView;

std::shared_ptr<plat::Array> MarkList(std::initializer_list<plat::Value> values) {
    auto list = plat::Array::make();
    for (const plat::Value& value : values) list->push(value);
    return list;
}

std::shared_ptr<plat::Array> Marks(std::initializer_list<std::shared_ptr<CMKAnnotationObject>> objects) {
    auto list = plat::Array::make();
    for (const auto& object : objects) list->push(std::static_pointer_cast<plat::Object>(object));
    return list;
}

std::shared_ptr<plat::Array> MarkCopy(const std::shared_ptr<plat::Array>& list) {
    if (!list) return nullptr;
    auto copy = plat::Array::make();
    for (const plat::Value& value : list->items()) copy->push(value);
    return copy;
}

// What the engine's store was asked; it refuses when told to.
class MarkStore : public CMKDocAnnotation {
public:
    bool addAnnot(const std::shared_ptr<CMKAnnotationObject>& object) override {
        added.push_back(object);
        if (refuse) return false;
        object->setNID(++lastID);
        return true;
    }
    bool deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& object) override {
        deleted.push_back(object);
        return !refuse;
    }
    void updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& object) override { updated.push_back(object); }
    std::vector<std::shared_ptr<CMKAnnotationObject>> added, deleted, updated;
    bool refuse = false;
    uint64_t lastID = 0;
};

// A fixed layout whose page points are half the cell's, whose fit zoom is
// 1.5 and whose text is one word at (100, 200, 80, 20) of every page (its
// page rectangle (50, 100, 40, 10), its range paragraph 3, element 4 of
// the page), with the two halves of a spread's selection.
class MarkFixed : public CMKDocFixed {
public:
    void setDocZoomScale(const PageData& pageData) override {
        if (pageData) pageData->setDDocZoomScale(1.5);
    }
    plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect, int64_t) override {
        return plat::Point(point.x * 2, point.y * 2);
    }
    plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect, int64_t) override {
        return plat::Point(point.x / 2, point.y / 2);
    }
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool) override {
        const plat::Rect word(100, 200, 80, 20);
        if (!word.contains(point) || !pageData) return nullptr;
        if (start) *start = word.origin;
        if (end) *end = plat::Point(word.maxX(), word.maxY());
        return Text(u"word", {word}, pageData->nPageNumber(), pageData->nPageNumber());
    }
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                     plat::Point start) override {
        return Text(u"left end", {{start.x, start.y, 50, 20}}, pageData->nPageNumber(), pageData->nPageNumber());
    }
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData, plat::Point end) override {
        return Text(u"right start", {{10, 10, end.x - 10, 20}}, pageData->nPageNumber(), pageData->nPageNumber());
    }
    std::shared_ptr<CMKPageTextObject> mergeTextInfoWithTextInfo(
        const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second) override {
        auto firstRange = first ? std::dynamic_pointer_cast<CMKRefContentObject>(first->refContent()) : nullptr;
        auto secondRange = second ? std::dynamic_pointer_cast<CMKRefContentObject>(second->refContent()) : nullptr;
        auto merged = std::make_shared<CMKPageTextObject>();
        merged->setStrContent(u"left end right start");
        auto range = std::make_shared<CMKRefContentObject>();
        range->setStartPos(firstRange ? firstRange->startPos() : nullptr);
        range->setEndPos(secondRange ? secondRange->endPos() : nullptr);
        merged->setRefContent(range);
        return merged;
    }
    static std::shared_ptr<CMKPageTextObject> Text(const plat::Str& content, const std::vector<plat::Rect>& rects,
                                                   int64_t firstPage, int64_t lastPage) {
        auto text = std::make_shared<CMKPageTextObject>();
        text->setStrContent(content);
        auto list = plat::Array::make();
        for (const plat::Rect& r : rects) list->push(r);
        text->setTextRectArray(list);
        text->setSrcRectArray(MarkList({plat::Rect(50, 100, 40, 10)}));
        auto range = std::make_shared<CMKRefContentObject>();
        range->setStartPos(std::make_shared<CMKRefPosObject>(1, firstPage, 0, 3, 4));
        range->setEndPos(std::make_shared<CMKRefPosObject>(1, lastPage, 9, 3, 12));
        text->setRefContent(range);
        return text;
    }
};

// An engine whose pages hold the marks a test gives, whose text ranges lie
// at (10, 20, 30, 8) of any cell, and which places a reflowed note at
// (40, 50) of its cell or, when asked where a new one goes, on page 4 at
// (7, 8); with the store above.
class MarkEngine : public FakeEngine {
public:
    MarkEngine(int32_t type, bool fixed) : FakeEngine(type, 10, fixed) {
        store = std::make_shared<MarkStore>();
        annotation_ = store;
        strategy = std::make_shared<MarkFixed>();
        if (fixed) useFixedStrategy(strategy);
    }
    std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData) override {
        ++marksAsked;
        return marks && pageData ? marks(pageData->nPageNumber()) : nullptr;
    }
    std::shared_ptr<plat::Array> getRectsfromRefContentDocPageViewPageDataToView(
        const std::shared_ptr<CMKRefContentObject>& range, const std::shared_ptr<plat::View>& pageView, const PageData&,
        const std::shared_ptr<plat::View>& view) override {
        if (!range) return nullptr;
        return MarkList({pageView->convertRectToView(plat::Rect(10, 20, 30, 8), view.get())});
    }
    bool getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>&, const PageData&,
                                             plat::Rect* rect) override {
        *rect = plat::Rect(40, 50, 0, 0);
        return true;
    }
    bool getPointfromAnnWithPageDataToPageNumberToPoint(const std::shared_ptr<CMKAnnotationObject>&, const PageData&,
                                                        int64_t* pageNumber, plat::Point* point) override {
        *pageNumber = 4;
        *point = plat::Point(7, 8);
        return true;
    }
    std::function<std::shared_ptr<plat::Array>(int64_t)> marks;
    std::shared_ptr<MarkStore> store;
    std::shared_ptr<MarkFixed> strategy;
    int marksAsked = 0;
};

// Records what it is asked to show (with the object's list as it was then)
// and answers alreadyDrawed from that.
class RecordingAnnotations : public CMKAnnotationController {
public:
    struct Shown {
        std::shared_ptr<plat::View> parent;
        plat::Point origin;
        std::shared_ptr<plat::View> zeroLayer;
        plat::Rect pageRect;
        float scale = 0;
        std::shared_ptr<CMKAnnotationObject> object;
        std::shared_ptr<plat::View> key;
        std::shared_ptr<plat::Array> data;
    };
    void showAnnotationInView(const std::shared_ptr<plat::View>& parent, plat::Point origin,
                              const std::shared_ptr<plat::View>& zeroLayer, plat::Rect pageRect, float scale,
                              const std::shared_ptr<CMKAnnotationObject>& object,
                              const std::shared_ptr<plat::View>& key) override {
        shown.push_back({parent, origin, zeroLayer, pageRect, scale, object, key, MarkCopy(object->dataArray())});
    }
    bool alreadyDrawedWithKey(const std::shared_ptr<CMKAnnotationObject>& object,
                              const std::shared_ptr<plat::View>& key) override {
        for (const Shown& s : shown)
            if (s.key == key && s.object->nIndex() == object->nIndex() &&
                s.object->nPageNumber() == object->nPageNumber())
                return true;
        return false;
    }
    void removeAnnfromArray(AnnotationView* view) override { dropped.push_back(view); }
    void removeAnnotAtIndexAtPage(uint64_t index, int64_t page) override { renumbered.push_back({index, page}); }
    std::vector<Shown> shown;
    std::vector<AnnotationView*> dropped;
    std::vector<std::pair<uint64_t, int64_t>> renumbered;
};

class MarkController : public CMKDocController {
public:
    static std::shared_ptr<MarkController> make() {
        std::shared_ptr<MarkController> controller(new MarkController());
        controller->init();
        return controller;
    }
    std::shared_ptr<RecordingAnnotations> annotations = std::make_shared<RecordingAnnotations>();
    // The annotation controller itself in place of the recording one.
    bool realAnnotations = false;

protected:
    std::shared_ptr<CMKAnnotationController> makeAnnotationController() override {
        return realAnnotations ? CMKDocController::makeAnnotationController() : annotations;
    }

private:
    MarkController() = default;
};

// The cell under a point is the reading view's own answer (left or right).
class MarkDocView : public RecordingDocView {
public:
    using RecordingDocView::RecordingDocView;
    std::shared_ptr<CMKDocPageView> getReadingDocPageByAniPoint(plat::Point point) override {
        return CMKDocView::getReadingDocPageByAniPoint(point);
    }
};

class MarkScene : public FakeScene {
public:
    void didAnnotated(int64_t kind) override { notices.push_back(kind); }
    std::vector<int64_t> notices;
};

// A controller over the fake engine in a reading view 50 points below the
// scene view's top: one page (page 3 in a cell at (20, 30, 300, 400)) or a
// spread (pages 3 and 4 at (0, 30, 384, 400) and (384, 30, 384, 400)).
struct MarkBench {
    MarkBench(int32_t type, bool fixed, int32_t layout = 0,
              plat::DeviceProfile profile = plat::DeviceProfile::tablet(), bool realAnnotations = false)
        : harness(scenetest::ManualQueueOptions(profile)) {
        engine = std::make_shared<MarkEngine>(type, fixed);
        view = std::make_shared<MarkDocView>(plat::Rect(0, 50, 768, 974), layout, type);
        scene = std::make_shared<MarkScene>();
        scene->engine = engine;
        scene->view = view;
        scene->sceneView = plat::View::make(plat::Rect(0, 0, 768, 1024));
        scene->sceneView->addSubview(view);
        controller = MarkController::make();
        controller->realAnnotations = realAnnotations;
        controller->setDelegate(scene);
        left = view->group()->imageViewLeft();
        right = view->group()->imageViewRight();
        left->setDocPageData(Page(3));
        left->setFrame(layout == 0 ? plat::Rect(20, 30, 300, 400) : plat::Rect(0, 30, 384, 400));
        if (right) {
            right->setDocPageData(Page(4));
            right->setFrame(plat::Rect(384, 30, 384, 400));
        }
    }
    ~MarkBench() { controller->teardown(); }
    static std::shared_ptr<CMKDocPageData> Page(int64_t number) {
        auto pageData = std::make_shared<CMKDocPageData>();
        pageData->setNPageNumber(number);
        return pageData;
    }
    RecordingAnnotations& annotations() { return *controller->annotations; }
    MarkStore& store() { return *engine->store; }
    // A press on the word of the left page (scene view coordinates).
    bool selectWord() { return controller->selectionController()->selectObject(plat::Point(20 + 140, 50 + 30 + 210)); }

    plat::test::Harness harness;
    std::shared_ptr<MarkEngine> engine;
    std::shared_ptr<MarkDocView> view;
    std::shared_ptr<MarkScene> scene;
    std::shared_ptr<MarkController> controller;
    std::shared_ptr<CMKDocPageView> left, right;
};

std::shared_ptr<CMKAnnTextBlockObject> TextMark(int32_t type, std::shared_ptr<plat::Array> rects) {
    std::shared_ptr<CMKAnnTextBlockObject> mark;
    if (type == CMKAnnTypeHighlight) mark = std::make_shared<CMKAnnHighlightObject>();
    if (type == CMKAnnTypeUnderline) mark = std::make_shared<CMKAnnUnderlineObject>();
    if (type == CMKAnnTypeDeleteline) mark = std::make_shared<CMKAnnCrosslineObject>();
    mark->setNPageNumber(3);
    mark->setDataArray(std::move(rects));
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(1, 3, 0, 3, 4));
    range->setEndPos(std::make_shared<CMKRefPosObject>(1, 3, 5, 3, 9));
    mark->setRefObject(range);
    return mark;
}

std::shared_ptr<CMKAnnPencilObject> Stroke(std::shared_ptr<plat::Array> points, std::shared_ptr<plat::Array> page) {
    auto stroke = std::make_shared<CMKAnnPencilObject>();
    stroke->setNPageNumber(3);
    stroke->setDataArray(std::move(points));
    stroke->setArrayPoints(std::move(page));
    return stroke;
}

// Where each kind of mark is placed over the cell at (20, 30) of the group,
// in a PDF (its own cell coordinates moved into the group, a rectangle of
// height −10 at y 100 of the cell turned to y 90, height 10) and in a DRUX
// book (the engine's rectangles of the range, a stroke's page points made
// device points and moved); the view gets the group, the scene's origin in
// it, the cell under a highlight and the cell's frame, filed by the cell.
TEST(DocControllerAnnotations, MarksArePlacedOverTheirCellInTheGroup) {
    const plat::Rect upsideDown(10, 100, 50, -10), upright(10, 120, 50, 10);
    struct Case {
        const char* name;
        int32_t book;
        std::shared_ptr<CMKAnnotationObject> mark;
        std::vector<plat::Value> placed;
    };
    const std::vector<Case> cases = {
        {"PDF highlight", CMKDocEngine::kDocTypePDF, TextMark(CMKAnnTypeHighlight, MarkList({upsideDown, upright})),
         {plat::Rect(30, 120, 50, 10), plat::Rect(30, 150, 50, 10)}},
        {"PDF underline", CMKDocEngine::kDocTypePDF, TextMark(CMKAnnTypeUnderline, MarkList({upsideDown})),
         {plat::Rect(30, 120, 50, 10)}},
        {"PDF cross-line", CMKDocEngine::kDocTypePDF, TextMark(CMKAnnTypeDeleteline, MarkList({upright})),
         {plat::Rect(30, 150, 50, 10)}},
        {"PDF stroke", CMKDocEngine::kDocTypePDF,
         Stroke(MarkList({plat::Point(1, 2), plat::Point(3, 4)}), nullptr), {plat::Point(21, 32), plat::Point(23, 34)}},
        {"DRUX highlight", CMKDocEngine::kDocTypeDRUX, TextMark(CMKAnnTypeHighlight, nullptr),
         {plat::Rect(30, 50, 30, 8)}},
        {"DRUX underline", CMKDocEngine::kDocTypeDRUX, TextMark(CMKAnnTypeUnderline, MarkList({upright})),
         {plat::Rect(30, 50, 30, 8)}},
        {"DRUX stroke", CMKDocEngine::kDocTypeDRUX,
         Stroke(nullptr, MarkList({plat::Point(5, 5), plat::Point(10, 12)})),
         {plat::Point(30, 40), plat::Point(40, 54)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkBench bench(c.book, true);
        bench.controller->drawPagesAnnInfoByDocPageObjectArray(bench.left, Marks({c.mark}));
        ASSERT_EQ(bench.annotations().shown.size(), 1u);
        const auto& shown = bench.annotations().shown[0];
        ASSERT_TRUE(shown.data);
        std::vector<plat::Value> placed(shown.data->items().begin(), shown.data->items().end());
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(shown.parent, bench.view->group());
        EXPECT_EQ(shown.key, bench.left);
        EXPECT_EQ(shown.pageRect, plat::Rect(20, 30, 300, 400));
        EXPECT_EQ(shown.origin, plat::Point(0, -50));
        EXPECT_EQ(shown.zeroLayer, c.mark->nType() == CMKAnnTypeHighlight ? bench.left : nullptr);
        // A stroke the working table kept is shown finished (the PDF store
        // marks its own).
        if (auto stroke = std::dynamic_pointer_cast<CMKAnnPencilObject>(c.mark)) {
            EXPECT_EQ(stroke->bDone(), c.book == CMKDocEngine::kDocTypeDRUX);
        }
    }
}

// The views' scale: the page's fit zoom (1.5) in fixed layout, 1 in
// reflow, half of either on a phone.
TEST(DocControllerAnnotations, OnAPhoneTheViewsGetHalfTheScale) {
    struct Case {
        plat::DeviceProfile profile;
        bool fixed;
        float scale;
    };
    for (const Case& c : {Case{plat::DeviceProfile::tablet(), true, 1.5f},
                          Case{plat::DeviceProfile::phone667(), true, 0.75f},
                          Case{plat::DeviceProfile::tablet(), false, 1.0f},
                          Case{plat::DeviceProfile::phone736(), false, 0.5f}}) {
        SCOPED_TRACE(c.profile.name + (c.fixed ? " fixed" : " reflow"));
        MarkBench bench(CMKDocEngine::kDocTypeDRUX, c.fixed, 0, c.profile);
        bench.controller->showAnnObjectInDocPageView(TextMark(CMKAnnTypeUnderline, nullptr), bench.left);
        ASSERT_EQ(bench.annotations().shown.size(), 1u);
        EXPECT_EQ(bench.annotations().shown[0].scale, c.scale);
    }
}

// After each drawing (0.05 s later): in fixed layout a mark shown for a cell
// is not shown for it again, in reflow every pass shows it again but never
// a stroke; plain-text and EPUB books are not asked for marks at all.
TEST(DocControllerAnnotations, FixedLayoutShowsAMarkOnceACellReflowOnEveryPass) {
    struct Case {
        int32_t book;
        bool fixed;
        size_t shown;
        int asked;
    };
    for (const Case& c : {Case{CMKDocEngine::kDocTypeDRUX, true, 3, 2}, Case{CMKDocEngine::kDocTypePDF, true, 3, 2},
                          Case{CMKDocEngine::kDocTypeDRUX, false, 4, 2}, Case{CMKDocEngine::kDocTypeTXT, false, 0, 0},
                          Case{CMKDocEngine::kDocTypeEPUB, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.book) + (c.fixed ? " fixed" : " reflow"));
        MarkBench bench(c.book, c.fixed);
        // A highlight, an underline and a stroke on page 3; each pass the
        // engine hands out new objects, as the stores do.
        bench.engine->marks = [](int64_t page) -> std::shared_ptr<plat::Array> {
            if (page != 3) return nullptr;
            auto highlight = TextMark(CMKAnnTypeHighlight, MarkList({plat::Rect(1, 2, 3, 4)}));
            auto underline = TextMark(CMKAnnTypeUnderline, MarkList({plat::Rect(1, 2, 3, 4)}));
            underline->setNIndex(1);
            auto stroke = Stroke(MarkList({plat::Point(1, 1), plat::Point(2, 2)}),
                                 MarkList({plat::Point(1, 1), plat::Point(2, 2)}));
            stroke->setNIndex(2);
            return Marks({highlight, underline, stroke});
        };
        bench.controller->showPagesAnnInfo();
        bench.harness.advance(plat::Seconds(0.04));
        EXPECT_EQ(bench.engine->marksAsked, 0) << "not before 0.05 s";
        bench.harness.advance(plat::Seconds(0.02));
        bench.controller->showPagesAnnInfo();
        bench.harness.advance(plat::Seconds(0.06));
        EXPECT_EQ(bench.engine->marksAsked, c.asked);
        EXPECT_EQ(bench.annotations().shown.size(), c.shown);
        for (const auto& shown : bench.annotations().shown)
            if (!c.fixed) { EXPECT_NE(shown.object->nType(), CMKAnnTypePencil); }
    }
}

// A stroke moved on the page: in fixed layout its points (the view's,
// moved by its frame's origin, from the group into the cell) are saved as
// page points; in reflow nothing is saved.
TEST(DocControllerAnnotations, AStrokeMovedInReflowIsNotSaved) {
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "fixed" : "reflow");
        MarkBench bench(CMKDocEngine::kDocTypeDRUX, fixed);
        auto stroke = Stroke(MarkList({plat::Point(0, 0), plat::Point(10, 6)}), nullptr);
        auto view = std::make_shared<AnnPencilView>(plat::Rect(40, 50, 20, 10));
        view->setDataObject(stroke);
        bench.controller->touchPencilBegan(view.get());
        EXPECT_EQ(bench.view->isScrollEnabled(), !fixed);
        bench.controller->touchPencilEnd(view.get());
        EXPECT_TRUE(bench.controller->isIngoreSingleTap());
        if (!fixed) {
            EXPECT_TRUE(bench.store().updated.empty());
            continue;
        }
        ASSERT_EQ(bench.store().updated.size(), 1u);
        auto points = stroke->arrayPoints();
        ASSERT_TRUE(points);
        ASSERT_EQ(points->size(), 2u);
        // (40, 50) in the group is (20, 20) in the cell at (20, 30): page (10, 10).
        EXPECT_EQ(points->at(0).toPoint(), plat::Point(10, 10));
        EXPECT_EQ(points->at(1).toPoint(), plat::Point(15, 13));
        EXPECT_TRUE(bench.view->isScrollEnabled());
    }
}


// Each kind made and stored sends the scene one didAnnotated with its code
// (highlight 0, underline 1, cross-line 2, stroke 3, note 4); the marks
// made from the selection take the settings' look, the selection's
// rectangles, range and page rectangles and the first cell's page, and the
// selection goes. A mark the store refuses sends nothing.
TEST(DocControllerAnnotations, EachKindStoredSendsOneNoticeWithItsCode) {
    using Make = void (*)(MarkBench&);
    struct Case {
        const char* name;
        Make make;
        int32_t type;
        int64_t code;
    };
    const std::vector<Case> cases = {
        {"highlight", [](MarkBench& b) { b.controller->highlightMenuItem(nullptr); }, CMKAnnTypeHighlight, 0},
        {"underline", [](MarkBench& b) { b.controller->underlineMenuItem(nullptr); }, CMKAnnTypeUnderline, 1},
        {"cross-line", [](MarkBench& b) { b.controller->crosslineMenuItem(nullptr); }, CMKAnnTypeDeleteline, 2},
        {"stroke",
         [](MarkBench& b) {
             b.controller->drawMenuItem(nullptr);
             auto& shown = b.annotations().shown;
             ASSERT_EQ(shown.size(), 1u);
             auto view = std::make_shared<AnnPencilView>(b.scene->sceneView->bounds());
             view->setDataObject(shown[0].object);
             shown[0].object->setDataArray(MarkList({plat::Point(100, 150), plat::Point(120, 170)}));
             b.controller->doneAnnOjectWithView(view.get());
         },
         CMKAnnTypePencil, 3},
        {"note",
         [](MarkBench& b) {
             b.controller->noteMenuItem(nullptr);
             auto& shown = b.annotations().shown;
             ASSERT_EQ(shown.size(), 1u);
             auto view = std::make_shared<AnnNoteView>(plat::Rect(0, 0, 29, 25));
             view->setDataObject(shown[0].object);
             view->setParentView(b.view->group());
             b.controller->closingNoteBegin(view.get());
         },
         CMKAnnTypeNote, 4},
    };
    for (bool refuse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (refuse ? " refused" : ""));
            MarkBench bench(CMKDocEngine::kDocTypePDF, true);
            auto settings = CMKSettingData::sharedSetting();
            settings->setHighlightStyle(OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphla(0.5, 0.25, 0, 0.5));
            settings->setUnderlineStyle(
                OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyle(0, 0, 1, 1, 3));
            settings->setDeletelineStyle(
                OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyle(0, 1, 0, 1, 2));
            settings->setFreehandStyle(
                OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(1, 0, 1, 1, 1, 4));
            bench.store().refuse = refuse;
            ASSERT_TRUE(bench.selectWord());
            c.make(bench);
            ASSERT_EQ(bench.store().added.size(), 1u) << "stored once";
            auto mark = bench.store().added[0];
            EXPECT_EQ(mark->nType(), c.type);
            EXPECT_EQ(mark->nPageNumber(), 3);
            EXPECT_EQ(bench.scene->notices, refuse ? std::vector<int64_t>{} : std::vector<int64_t>{c.code});
            EXPECT_FALSE(bench.controller->selectionController()->getSelectTextController() &&
                         bench.controller->selectionController()->getSelectTextController()->hasSelection())
                << "the selection is gone";
            if (auto text = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(mark)) {
                // The word at (100, 200) of the cell at (20, 30).
                ASSERT_TRUE(text->dataArray());
                EXPECT_EQ(text->dataArray()->at(0).toRect(), plat::Rect(120, 230, 80, 20));
                ASSERT_TRUE(text->rectsArray());
                EXPECT_EQ(text->rectsArray()->at(0).toRect(), plat::Rect(50, 100, 40, 10));
                ASSERT_TRUE(text->refObject());
                EXPECT_EQ(text->refObject()->startPos()->nParaIndex(), 3u);
            }
            const auto colour = mark->color();
            ASSERT_EQ(colour.has_value(), c.type != CMKAnnTypeNote);
            switch (c.type) {
            case CMKAnnTypeHighlight:
                EXPECT_EQ(*colour, plat::Color::rgba(0.5, 0.25, 0, 0.5));
                break;
            case CMKAnnTypeUnderline:
                EXPECT_EQ(*colour, plat::Color::rgba(0, 0, 1, 1));
                EXPECT_EQ(std::static_pointer_cast<CMKAnnLineObject>(mark)->style(), 3);
                break;
            case CMKAnnTypeDeleteline:
                EXPECT_EQ(*colour, plat::Color::rgba(0, 1, 0, 1));
                EXPECT_EQ(std::static_pointer_cast<CMKAnnLineObject>(mark)->style(), 2);
                break;
            case CMKAnnTypePencil:
                EXPECT_EQ(*colour, plat::Color::rgba(1, 0, 1, 1));
                EXPECT_EQ(std::static_pointer_cast<CMKAnnPencilObject>(mark)->width(), 4.0f);
                break;
            default:
                break;
            }
        }
    }
}

// A highlight over the two pages of a DRUX spread is shown over both cells
// and stored once, its range from the left page's start to the right
// page's end.
TEST(DocControllerAnnotations, AHighlightOverASpreadIsShownOnBothCellsAndStoredOnce) {
    MarkBench bench(CMKDocEngine::kDocTypeDRUX, true, 2);
    auto selection = bench.controller->selectionController();
    ASSERT_TRUE(selection->selectObject(plat::Point(140, 50 + 30 + 210)));
    // A handle dragged onto the right page (group coordinates).
    selection->changeEndPointEnd(plat::Point(100, 230), plat::Point(384 + 100, 300));
    ASSERT_TRUE(selection->getSelectTextController()->crossLeftAndRightPage());
    bench.controller->highlightMenuItem(nullptr);
    const auto& shown = bench.annotations().shown;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].key, bench.left);
    EXPECT_EQ(shown[1].key, bench.right);
    EXPECT_EQ(shown[0].object, shown[1].object);
    ASSERT_EQ(bench.store().added.size(), 1u);
    EXPECT_EQ(bench.scene->notices, std::vector<int64_t>{0});
    auto mark = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(bench.store().added[0]);
    ASSERT_TRUE(mark && mark->refObject());
    EXPECT_EQ(mark->refObject()->startPos()->nPageNumber(), 3u);
    EXPECT_EQ(mark->refObject()->endPos()->nPageNumber(), 4u);
    EXPECT_EQ(mark->nPageNumber(), 3);
    EXPECT_TRUE(bench.controller->isNeedHandleCrossPageAnnot());
}

// A new look picked on a mark becomes the settings' look of its kind: the
// red, green and blue of its colour (the settings' alpha stays), the line
// style of an underline or cross-line, the width of a stroke; the mark is
// saved.
TEST(DocControllerAnnotations, ANewLookBecomesTheKindsLookWithoutItsAlpha) {
    MarkBench bench(CMKDocEngine::kDocTypePDF, true);
    // A PDF mark lies on one page: its views are not handled across pages.
    EXPECT_FALSE(bench.controller->isNeedHandleCrossPageAnnot());
    auto settings = CMKSettingData::sharedSetting();
    const plat::Color picked = plat::Color::rgba(0.2, 0.4, 0.6, 0.3);
    struct Case {
        int32_t type;
        std::shared_ptr<OrvelKitAnnObjectStyle> (CMKSettingData::*style)() const;
        void (CMKSettingData::*setStyle)(std::shared_ptr<OrvelKitAnnObjectStyle>);
        int32_t lineStyle;
        double width;
    };
    const std::vector<Case> cases = {
        {CMKAnnTypeHighlight, &CMKSettingData::highlightStyle, &CMKSettingData::setHighlightStyle, 1, 2},
        {CMKAnnTypeUnderline, &CMKSettingData::underlineStyle, &CMKSettingData::setUnderlineStyle, 4, 2},
        {CMKAnnTypeDeleteline, &CMKSettingData::deletelineStyle, &CMKSettingData::setDeletelineStyle, 4, 2},
        {CMKAnnTypePencil, &CMKSettingData::freehandStyle, &CMKSettingData::setFreehandStyle, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        (settings.get()->*c.setStyle)(OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(1, 0, 0, 0.8, 1, 2));
        std::shared_ptr<CMKAnnotationObject> mark;
        if (c.type == CMKAnnTypePencil) {
            auto stroke = Stroke(nullptr, nullptr);
            stroke->setWidth(3);
            mark = stroke;
        } else {
            auto text = TextMark(c.type, nullptr);
            if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(text)) line->setStyle(4);
            mark = text;
        }
        mark->setColor(picked);
        auto view = std::make_shared<AnnotationView>(plat::Rect(0, 0, 10, 10));
        view->setDataObject(mark);
        const size_t saved = bench.store().updated.size();
        bench.controller->updateAnnObject(view.get());
        auto style = (settings.get()->*c.style)();
        ASSERT_TRUE(style && style->color());
        EXPECT_DOUBLE_EQ(style->color()->red(), 0.2);
        EXPECT_DOUBLE_EQ(style->color()->green(), 0.4);
        EXPECT_DOUBLE_EQ(style->color()->blue(), 0.6);
        EXPECT_DOUBLE_EQ(style->color()->alpha(), 0.8) << "the settings' alpha stays";
        EXPECT_EQ(style->lineStyle(), c.lineStyle);
        EXPECT_DOUBLE_EQ(style->lineWidth(), c.width);
        EXPECT_EQ(bench.store().updated.size(), saved + 1);
        (settings.get()->*c.setStyle)(nullptr);
    }
}

// A finished stroke of fewer than two points is dropped and never stored;
// one of two is stored with its page points (scene point → cell → page),
// its points moved into the group and its view into the group too.
TEST(DocControllerAnnotations, AStrokeOfOnePointIsDroppedAndNeverStored) {
    for (size_t count : {0u, 1u, 2u}) {
        SCOPED_TRACE(count);
        MarkBench bench(CMKDocEngine::kDocTypeDRUX, true);
        auto points = plat::Array::make();
        for (size_t i = 0; i < count; ++i) points->push(plat::Point(100 + 10 * i, 150 + 10 * i));
        auto stroke = Stroke(points, nullptr);
        auto view = std::make_shared<AnnPencilView>(bench.scene->sceneView->bounds());
        bench.scene->sceneView->addSubview(view);
        view->setDataObject(stroke);
        bench.controller->doneAnnOjectWithView(view.get());
        if (count < 2) {
            EXPECT_TRUE(bench.store().added.empty());
            ASSERT_EQ(bench.annotations().dropped.size(), 1u);
            EXPECT_EQ(bench.annotations().dropped[0], view.get());
            EXPECT_TRUE(bench.scene->notices.empty());
            continue;
        }
        ASSERT_EQ(bench.store().added.size(), 1u);
        EXPECT_EQ(view->superview(), bench.view->getAnimationView().get());
        // (100, 150) of the scene is (100, 100) of the group, (80, 70) of
        // the cell, (40, 35) of the page.
        ASSERT_TRUE(stroke->arrayPoints());
        EXPECT_EQ(stroke->arrayPoints()->at(0).toPoint(), plat::Point(40, 35));
        EXPECT_EQ(stroke->arrayPoints()->at(1).toPoint(), plat::Point(45, 40));
        EXPECT_EQ(stroke->dataArray()->at(0).toPoint(), plat::Point(100, 100));
    }
}

// A new note is stored when its view first closes and updated when it
// closes again, never stored twice; opening it moves its view into the
// scene view where it was on the screen, closing moves it back.
TEST(DocControllerAnnotations, ANoteIsStoredOnceWhenItClosesAndUpdatedAfter) {
    MarkBench bench(CMKDocEngine::kDocTypeDRUX, true);
    ASSERT_TRUE(bench.selectWord());
    bench.controller->noteMenuItem(nullptr);
    EXPECT_TRUE(bench.controller->bOpenNote());
    ASSERT_EQ(bench.annotations().shown.size(), 1u);
    auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(bench.annotations().shown[0].object);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->bOpened());
    EXPECT_EQ(note->strContent(), u"word");
    auto view = std::make_shared<AnnNoteView>(plat::Rect(10, 20, 29, 25));
    view->setDataObject(note);
    auto group = bench.view->group();
    view->setParentView(group);
    group->addSubview(view);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bench.controller->openNoteBegin(view.get());
        EXPECT_TRUE(bench.controller->bOpenNote());
        EXPECT_TRUE(bench.controller->isIngoreSingleTap());
        EXPECT_EQ(view->superview(), bench.scene->sceneView.get());
        EXPECT_EQ(view->frame(), plat::Rect(10, 70, 29, 25)) << "where it was on the screen";
        bench.controller->closingNoteBegin(view.get());
        EXPECT_FALSE(bench.controller->bOpenNote());
        EXPECT_EQ(view->superview(), group.get());
        EXPECT_EQ(view->frame(), plat::Rect(10, 20, 29, 25));
    }
    EXPECT_EQ(bench.store().added.size(), 1u);
    EXPECT_EQ(bench.store().updated.size(), 1u);
    EXPECT_EQ(bench.scene->notices, std::vector<int64_t>{4});
}

// Where a note from the selection goes: in a PDF on the first cell's page
// at the selection's first page rectangle (at the page's origin without
// one, never off every page); in a DRUX book in fixed layout
// on its range's page at its first screen rectangle in page points, with
// the range's paragraph and element; in reflow where the engine places it;
// a DRUX selection without a range makes no note.
TEST(DocControllerAnnotations, ANoteFromTheSelectionIsPlacedByItsBook) {
    struct Case {
        const char* name;
        int32_t book;
        bool fixed;
        bool range;
        int64_t page;
        plat::Point position;
        bool pageRects = true;
    };
    for (const Case& c : {Case{"PDF", CMKDocEngine::kDocTypePDF, true, true, 3, plat::Point(50, 100)},
                          Case{"PDF without page rectangles", CMKDocEngine::kDocTypePDF, true, true, 3, plat::Point(),
                               false},
                          Case{"DRUX fixed", CMKDocEngine::kDocTypeDRUX, true, true, 3, plat::Point(50, 100)},
                          Case{"DRUX without range", CMKDocEngine::kDocTypeDRUX, true, false, 0, plat::Point()}}) {
        SCOPED_TRACE(c.name);
        MarkBench bench(c.book, c.fixed);
        ASSERT_TRUE(bench.selectWord());
        auto info = bench.controller->selectionController()->getSelectTextController()->textInfo();
        if (!c.range) info->setRefContent(nullptr);
        if (!c.pageRects) info->setSrcRectArray(nullptr);
        bench.controller->noteMenuItem(nullptr);
        if (!c.range) {
            EXPECT_TRUE(bench.annotations().shown.empty());
            EXPECT_FALSE(bench.controller->bOpenNote());
            continue;
        }
        ASSERT_EQ(bench.annotations().shown.size(), 1u);
        auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(bench.annotations().shown[0].object);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->nPageNumber(), c.page);
        EXPECT_EQ(note->ptPosition(), c.position);
        if (c.book == CMKDocEngine::kDocTypeDRUX) {
            EXPECT_EQ(note->nParaIndex(), 3u);
            EXPECT_EQ(note->nElemIndex(), 4u);
        }
        // Closed, it sits at its page point made a device point in the group.
        auto position = plat::Dict::make();
        EXPECT_TRUE(bench.controller->getNotePositionInViewToPoint(note, bench.view->group(), position));
        EXPECT_EQ(position->get("point").toPoint(), plat::Point(20 + c.position.x * 2, 30 + c.position.y * 2));
    }
}

// Deleting a mark from its view: the store deletes it and the page's shown
// marks after it move down by one; a PDF store's places removed (a note
// and its popup) move them down once for each, highest first.
TEST(DocControllerAnnotations, ADeletionRenumbersThePagesMarks) {
    MarkBench bench(CMKDocEngine::kDocTypeDRUX, true);
    auto mark = TextMark(CMKAnnTypeUnderline, nullptr);
    mark->setNIndex(2);
    auto view = std::make_shared<AnnotationView>(plat::Rect(0, 0, 10, 10));
    view->setDataObject(mark);
    bench.controller->deleteAnnObject(view.get());
    ASSERT_EQ(bench.store().deleted.size(), 1u);
    EXPECT_EQ(bench.annotations().renumbered, (std::vector<std::pair<uint64_t, int64_t>>{{2, 3}}));
    bench.store().refuse = true;
    bench.controller->deleteAnnObject(view.get());
    EXPECT_EQ(bench.annotations().renumbered.size(), 1u) << "nothing renumbered for a deletion refused";
}


// With the annotation controller itself: a highlight over a DRUX spread
// has a view over each cell, both above the selection's views; deleting it
// from one view deletes the stored mark once and takes both views 0.2 s
// later. A mark the store refuses leaves no view.
TEST(DocControllerAnnotations, AHighlightOverASpreadIsDeletedFromBothCells) {
    MarkBench bench(CMKDocEngine::kDocTypeDRUX, true, 2, plat::DeviceProfile::tablet(), true);
    auto selection = bench.controller->selectionController();
    ASSERT_TRUE(selection->selectObject(plat::Point(140, 50 + 30 + 210)));
    selection->changeEndPointEnd(plat::Point(100, 230), plat::Point(384 + 100, 300));
    bench.controller->highlightMenuItem(nullptr);
    auto annotations = bench.controller->annotationController();
    const auto onLeft = annotations->annotationViewsForKey(bench.left);
    const auto onRight = annotations->annotationViewsForKey(bench.right);
    ASSERT_EQ(onLeft.size(), 1u);
    ASSERT_EQ(onRight.size(), 1u);
    ASSERT_EQ(bench.store().added.size(), 1u);
    EXPECT_EQ(onLeft[0]->superview(), bench.view->group().get());
    annotations->deleteAnnObject(onRight[0].get());
    EXPECT_EQ(bench.store().deleted.size(), 1u);
    bench.harness.advance(plat::Seconds(0.25));
    EXPECT_TRUE(annotations->annotationViewsForKey(bench.left).empty());
    EXPECT_TRUE(annotations->annotationViewsForKey(bench.right).empty());
    EXPECT_FALSE(onLeft[0]->superview());
    EXPECT_FALSE(onRight[0]->superview());

    bench.store().refuse = true;
    ASSERT_TRUE(bench.selectWord());
    bench.controller->underlineMenuItem(nullptr);
    EXPECT_EQ(bench.store().added.size(), 2u);
    EXPECT_TRUE(annotations->annotationViewsForKey(bench.left).empty()) << "no view of a mark not kept";
    EXPECT_TRUE(bench.scene->notices == std::vector<int64_t>{0});
}


// A stroke drawn with the finger through the annotation controller and its
// view: the menu's stroke takes the scene view; its end stores the stroke
// once in page points (scene → group → cell → page) with the view moved
// into the group; dragged on the page, its moved points are saved.
TEST(DocControllerAnnotations, AStrokeDrawnWithTheFingerIsStoredInPagePointsAndSavedWhenMoved) {
    MarkBench bench(CMKDocEngine::kDocTypeDRUX, true, 0, plat::DeviceProfile::tablet(), true);
    bench.harness.window()->addSubview(bench.scene->sceneView);
    auto touch = [&](plat::TouchPhase phase, plat::Point at) { bench.harness.window()->sendTouches(phase, {{1, at}}); };
    ASSERT_TRUE(bench.selectWord());
    bench.controller->drawMenuItem(nullptr);
    auto shown = bench.controller->annotationController()->annotationViewsForKey(bench.left);
    ASSERT_EQ(shown.size(), 1u);
    auto pencil = std::dynamic_pointer_cast<AnnPencilView>(shown[0]);
    ASSERT_TRUE(pencil);
    EXPECT_EQ(pencil->superview(), bench.scene->sceneView.get());
    touch(plat::TouchPhase::Began, plat::Point(100, 150));
    touch(plat::TouchPhase::Moved, plat::Point(140, 170));
    touch(plat::TouchPhase::Ended, plat::Point(180, 190));
    ASSERT_EQ(bench.store().added.size(), 1u);
    auto stroke = std::dynamic_pointer_cast<CMKAnnPencilObject>(bench.store().added[0]);
    ASSERT_TRUE(stroke && stroke->arrayPoints());
    std::vector<plat::Point> page;
    for (const auto& value : stroke->arrayPoints()->items()) page.push_back(value.toPoint());
    // (100, 150) of the scene: (100, 100) of the group, (80, 70) of the cell.
    EXPECT_EQ(page, (std::vector<plat::Point>{{40, 35}, {60, 45}, {80, 55}}));
    EXPECT_EQ(stroke->nPageNumber(), 3);
    EXPECT_EQ(pencil->superview(), bench.view->getAnimationView().get());
    EXPECT_EQ(bench.scene->notices, std::vector<int64_t>{3});

    // Dragged 10 points right and 20 down within the page.
    const plat::Point inside = pencil->convertPointToView(plat::Point(pencil->bounds().width() / 2,
                                                                      pencil->bounds().height() / 2),
                                                          bench.harness.window().get());
    touch(plat::TouchPhase::Began, inside);
    touch(plat::TouchPhase::Moved, plat::Point(inside.x + 10, inside.y + 20));
    touch(plat::TouchPhase::Ended, plat::Point(inside.x + 10, inside.y + 20));
    ASSERT_EQ(bench.store().updated.size(), 1u);
    ASSERT_TRUE(stroke->arrayPoints());
    EXPECT_EQ(stroke->arrayPoints()->at(0).toPoint(), plat::Point(45, 45));
    EXPECT_EQ(bench.store().added.size(), 1u) << "stored once";
}

}  // namespace
