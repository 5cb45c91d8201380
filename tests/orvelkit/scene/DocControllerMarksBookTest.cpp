// Marks made through the page controller in a reading scene over druxgen
// books and the application's database file: a word pressed on the page and
// highlighted is one row of the working table while the book is open, goes
// into the book's "ReadingData" when the scene is released, and after the
// book is opened again is drawn over the same pixels of the screen; a
// highlight over a spread is one row shown on both pages and deleted from
// both; a mark deleted from the annotation list is gone from the book.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../AnnotationDatabase.h"
#include "../DRUXReflowBook.h"
#include "../DRUXTextBook.h"
#include "SceneTestSupport.h"
#include "views/AnnotationViewCell.h"
#include "controller/AnnotationViewController.h"
#include "engines/drux/CMKDRUXAnnotation.h"
#include "scene/CMKScene.h"
#include "drux/core/kit/DruxKit.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

// The DRUX kit over the build's resource bundle, whose binary schemas a
// save writes with.
class MarksBookKit {
public:
    MarksBookKit() : folder_("lectra-marksbook-") {
        std::filesystem::create_directory(folder_.path() + "/work");
        EXPECT_EQ(0, DruxKitInitialize(orveltest::OrvelWide(std::string(LECTRA_BUILD_RESOURCES) +
                                                            "/OrvelKitResources.bundle/")
                                           .c_str(),
                                       orveltest::OrvelWide(folder_.path() + "/work/").c_str(), nullptr));
    }
    ~MarksBookKit() {
        while (DruxKitGetStartCount() > 0) DruxKitTerminate();
    }
    MarksBookKit(const MarksBookKit&) = delete;
    MarksBookKit& operator=(const MarksBookKit&) = delete;

private:
    plat::fs::TempFolder folder_;
};

// One opening of the book in a scene on the tablet's screen, drawn, its
// marks shown.
struct MarksBookScene {
    MarksBookScene(plat::test::Harness& harness, const plat::Str& path) : harness(harness) {
        scene = CMKScene::initWithDocWithSettingWithType(path, nullptr, CMKDocEngine::kDocTypeDRUX);
        opened = scene->open() == CMKScene::kOpened;
        if (!opened) return;
        scene->setSceneToPublicDelegate(app);
        harness.window()->addSubview(scene->getView());
        scene->updateViews();
        // The drawing, then the part drawing 0.6 s later, which shows the
        // page's marks 0.05 s after it.
        EXPECT_TRUE(harness.runUntil([&] { return app->drawings.load() > 0; }, plat::Seconds(10)));
        harness.advance(plat::Seconds(1));
        harness.settle();
    }
    ~MarksBookScene() { release(); }
    void release() {
        if (!scene) return;
        scene->releaseScene();
        scene->getView()->removeFromSuperview();
        scene.reset();
    }
    std::shared_ptr<CMKDocPageView> cell(bool right = false) {
        auto group = scene->getActiveDocView()->getCurrentReadingPageView();
        return right ? group->imageViewRight() : group->imageViewLeft();
    }
    // The highlight views shown over a cell.
    std::vector<std::shared_ptr<AnnotationView>> highlights(bool right = false) {
        std::vector<std::shared_ptr<AnnotationView>> found;
        for (const auto& view : scene->docController()->annotationController()->annotationViewsForKey(cell(right)))
            if (std::dynamic_pointer_cast<AnnHighlightView>(view)) found.push_back(view);
        return found;
    }

    plat::test::Harness& harness;
    std::shared_ptr<CMKScene> scene;
    std::shared_ptr<scenetest::RecordingApplication> app = std::make_shared<scenetest::RecordingApplication>();
    bool opened = false;
};

// The window's pixels in a rectangle of the window (one pixel a point).
std::vector<uint32_t> MarksPixels(const plat::Image& screen, plat::Rect area) {
    std::vector<uint32_t> pixels;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
            pixels.push_back(screen.pixel(x, y));
    return pixels;
}

TEST(DocControllerMarksBook, AHighlightMadeFromTheSelectionIsKeptInTheBookAndDrawnAgainWhereItWas) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    CMKSettingData::sharedSetting()->setAnimationType(0);
    MarksBookKit kit;
    const std::string path = plat::fs::join(harness.sandbox().documents(), "marks.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXTextBook({{{20, 30, {{L"0", L"10", L"Hello world", L"", {}}}, L"12"}}}),
                                     orveltest::OrvelWide(path)));
    orveltest::AnnotationDatabase db;
    db.handOver();
    const int64_t fileID = db.addFile("marks.drux");
    const auto rows = [&] {
        return db.sqliteProgram("SELECT Type, StartPageNum FROM FileAnnotationsInfo WHERE FileID = " +
                                std::to_string(fileID) + ";");
    };

    std::vector<uint32_t> first;
    plat::Rect area;
    {
        MarksBookScene reading(harness, plat::str::fromUtf8(path));
        ASSERT_TRUE(reading.opened);
        auto engine = std::dynamic_pointer_cast<CMKDRUXEngine>(reading.scene->docEngine());
        ASSERT_TRUE(engine && std::dynamic_pointer_cast<CMKDRUXAnnotation>(engine->annotationStore()));
        // The middle of "Hello" on the screen.
        const auto pieces = orveltest::DRUXTextPieces(*engine, 1);
        ASSERT_FALSE(pieces.empty());
        ASSERT_FALSE(pieces[0].empty());
        const __DK_POS middle = orveltest::DRUXTextCentre(pieces[0][0], 2);
        auto cell = reading.cell();
        const plat::Point device = engine->logicalToDevicePointWithViewRectAndPageNumber(
            plat::Point(middle.x, middle.y), cell->frame(), 1);
        const plat::Point pressed = cell->convertPointToView(device, reading.scene->getView().get());
        auto controller = reading.scene->docController();
        ASSERT_TRUE(controller->selectionController()->selectObject(pressed));
        EXPECT_EQ(controller->getSelectText(), plat::Str(u"Hello"));
        controller->highlightMenuItem(nullptr);
        EXPECT_EQ(rows(), (std::vector<std::string>{"4|1"})) << "one row while the book is open";

        const auto shown = reading.highlights();
        ASSERT_EQ(shown.size(), 1u);
        area = shown[0]->convertRectToView(shown[0]->bounds(), harness.window().get());
        ASSERT_GT(area.size.width, 10);
        auto screen = plat::Compositor::snapshot(*harness.window(), 1);
        ASSERT_TRUE(screen);
        first = MarksPixels(*screen, area);
        // The highlight darkens the white page under it.
        const uint32_t white = 0xFFFFFFFFu;
        const size_t unchanged = std::count(first.begin(), first.end(), white);
        EXPECT_LT(unchanged, first.size() / 4) << "the page is yellow under the highlight";
        reading.release();
    }
    EXPECT_TRUE(rows().empty()) << "the close took the rows into the book";
    {
        auto engine = std::make_shared<CMKDRUXEngine>();
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(plat::str::fromUtf8(path)));
        auto store = std::dynamic_pointer_cast<CMKDRUXAnnotation>(engine->annotationStore());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->readingDataState(), CMKDRUXAnnotation::kReadingDataRead);
        auto marks = store->getAnnObjectsfromPageNumber(1);
        ASSERT_TRUE(marks);
        EXPECT_EQ(marks->getAnnotationCount(), 1);
        EXPECT_TRUE(engine->closeBook());
    }
    {
        MarksBookScene reading(harness, plat::str::fromUtf8(path));
        ASSERT_TRUE(reading.opened);
        const auto shown = reading.highlights();
        ASSERT_EQ(shown.size(), 1u) << "the kept highlight is shown again";
        EXPECT_EQ(shown[0]->convertRectToView(shown[0]->bounds(), harness.window().get()), area);
        auto screen = plat::Compositor::snapshot(*harness.window(), 1);
        ASSERT_TRUE(screen);
        EXPECT_EQ(MarksPixels(*screen, area), first) << "drawn over the same pixels";
    }
}


// A highlight over both pages of a spread: shown over both cells and one
// row while the book is open; after reopening shown over both cells again,
// each over its own page's part of the text; deleted from the right page's
// view, the row and both views go, and the close takes the part out of the
// book.
TEST(DocControllerMarksBook, AHighlightOverASpreadIsOneRowShownOnBothPagesAndDeletedFromBoth) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024), 2);
    CMKSettingData::sharedSetting()->setAnimationType(0);
    MarksBookKit kit;
    const std::string path = plat::fs::join(harness.sandbox().documents(), "spread.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXTextBook({{{20, 30, {{L"0", L"10", L"Hello world", L"", {}}}, L"12"}},
                                                              {{20, 30, {{L"0", L"10", L"Second page", L"", {}}}, L"12"}}}),
                                     orveltest::OrvelWide(path)));
    orveltest::AnnotationDatabase db;
    db.handOver();
    const int64_t fileID = db.addFile("spread.drux");
    const auto rows = [&] {
        return db.sqliteProgram("SELECT Type, StartPageNum, EndPageNum FROM FileAnnotationsInfo WHERE FileID = " +
                                std::to_string(fileID) + ";");
    };
    const auto onScreen = [&](const std::shared_ptr<AnnotationView>& view) {
        return view->convertRectToView(view->bounds(), harness.window().get());
    };
    {
        MarksBookScene reading(harness, plat::str::fromUtf8(path));
        ASSERT_TRUE(reading.opened);
        ASSERT_TRUE(reading.cell(true));
        auto engine = std::dynamic_pointer_cast<CMKDRUXEngine>(reading.scene->docEngine());
        ASSERT_TRUE(engine);
        const auto pieces = orveltest::DRUXTextPieces(*engine, 1);
        ASSERT_FALSE(pieces.empty());
        const __DK_POS middle = orveltest::DRUXTextCentre(pieces[0][0], 8);
        auto left = reading.cell();
        const plat::Point pressed = left->convertPointToView(
            engine->logicalToDevicePointWithViewRectAndPageNumber(plat::Point(middle.x, middle.y), left->frame(), 1),
            reading.scene->getView().get());
        auto controller = reading.scene->docController();
        ASSERT_TRUE(controller->selectionController()->selectObject(pressed));
        EXPECT_EQ(controller->getSelectText(), plat::Str(u"world"));
        // The end handle dragged onto the right page's first word: the
        // selection now runs from "world" to "Second".
        auto selection = controller->selectionController()->getSelectTextController();
        selection->setSecondDocPageView(reading.cell(true));
        auto range = std::make_shared<CMKRefContentObject>();
        range->setStartPos(std::make_shared<CMKRefPosObject>(orveltest::DRUXTextObjectID(1, 0), 1, 6, 0, 0));
        range->setEndPos(std::make_shared<CMKRefPosObject>(orveltest::DRUXTextObjectID(2, 0), 2, 5, 0, 0));
        selection->textInfo()->setRefContent(range);
        ASSERT_TRUE(selection->crossLeftAndRightPage());
        controller->highlightMenuItem(nullptr);
        EXPECT_EQ(rows(), (std::vector<std::string>{"4|1|2"})) << "stored once";
        EXPECT_EQ(reading.highlights().size(), 1u);
        EXPECT_EQ(reading.highlights(true).size(), 1u);
    }
    {
        MarksBookScene reading(harness, plat::str::fromUtf8(path));
        ASSERT_TRUE(reading.opened);
        const auto onLeft = reading.highlights(), onRight = reading.highlights(true);
        ASSERT_EQ(onLeft.size(), 1u);
        ASSERT_EQ(onRight.size(), 1u);
        // "world" on the left page, "Second" at the same place of the right.
        const plat::Rect a = onScreen(onLeft[0]), b = onScreen(onRight[0]);
        EXPECT_LT(a.maxX(), 384);
        EXPECT_GT(b.minX(), 384);
        EXPECT_NEAR(a.minY(), b.minY(), 1);
        EXPECT_GT(a.minX() - reading.cell()->frame().minX(), b.minX() - reading.cell(true)->frame().minX())
            << "the left part starts at the second word, the right one at the page's first";
        auto annotations = reading.scene->docController()->annotationController();
        annotations->deleteAnnObject(onRight[0].get());
        EXPECT_TRUE(rows().empty());
        harness.advance(plat::Seconds(0.3));
        EXPECT_TRUE(reading.highlights().empty());
        EXPECT_TRUE(reading.highlights(true).empty());
        EXPECT_FALSE(onLeft[0]->superview());
    }
    auto engine = std::make_shared<CMKDRUXEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(plat::str::fromUtf8(path)));
    auto store = std::dynamic_pointer_cast<CMKDRUXAnnotation>(engine->annotationStore());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->readingDataState(), CMKDRUXAnnotation::kReadingDataAbsent) << "the last mark took the part";
    EXPECT_TRUE(engine->closeBook());
}


// The annotation list of a book with two highlights: one section of two
// rows, each with the text it covers; a deletion in edit mode takes the
// first out of the working table and the list, and after the book is
// opened again the list holds only the other.
TEST(DocControllerMarksBook, AMarkDeletedFromTheListInEditModeIsGoneFromTheReopenedBook) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    CMKSettingData::sharedSetting()->setAnimationType(0);
    MarksBookKit kit;
    const std::string path = plat::fs::join(harness.sandbox().documents(), "listed.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXTextBook({{{20, 30, {{L"0", L"10", L"Hello world", L"", {}}}, L"12"}}}),
                                     orveltest::OrvelWide(path)));
    orveltest::AnnotationDatabase db;
    db.handOver();
    const int64_t fileID = db.addFile("listed.drux");
    const auto rows = [&] {
        return db.sqliteProgram("SELECT Type FROM FileAnnotationsInfo WHERE FileID = " + std::to_string(fileID) + ";");
    };
    // The list of the open book, shown and gathered.
    const auto showList = [&](MarksBookScene& reading) {
        auto screen = reading.scene->getAnnotationViewController();
        EXPECT_TRUE(screen);
        if (!screen) return screen;
        harness.window()->addSubview(screen->view());
        screen->viewWillAppear(false);
        harness.advance(plat::Seconds(0.01));
        return screen;
    };
    const auto rowText = [](AnnotationViewController& screen, int64_t row) {
        auto cell = std::dynamic_pointer_cast<AnnotationViewCell>(
            screen.tableViewCellForRowAtIndexPath(screen.tableView().get(), {0, row}));
        return cell ? cell->labelContent()->text() : plat::Str(u"no cell");
    };
    plat::Str kept;
    {
        MarksBookScene reading(harness, plat::str::fromUtf8(path));
        ASSERT_TRUE(reading.opened);
        auto engine = std::dynamic_pointer_cast<CMKDRUXEngine>(reading.scene->docEngine());
        ASSERT_TRUE(engine);
        const auto pieces = orveltest::DRUXTextPieces(*engine, 1);
        ASSERT_FALSE(pieces.empty());
        ASSERT_FALSE(pieces[0].empty());
        auto controller = reading.scene->docController();
        for (int character : {2, 8}) {
            const __DK_POS middle = orveltest::DRUXTextCentre(pieces[0][0], character);
            auto cell = reading.cell();
            const plat::Point pressed = cell->convertPointToView(
                engine->logicalToDevicePointWithViewRectAndPageNumber(plat::Point(middle.x, middle.y), cell->frame(), 1),
                reading.scene->getView().get());
            ASSERT_TRUE(controller->selectionController()->selectObject(pressed));
            controller->highlightMenuItem(nullptr);
            harness.advance(plat::Seconds(0.1));
        }
        ASSERT_EQ(rows(), (std::vector<std::string>{"4", "4"}));
        auto screen = showList(reading);
        ASSERT_TRUE(screen);
        auto table = screen->tableView();
        ASSERT_EQ(1, table->numberOfSections());
        ASSERT_EQ(2, table->numberOfRowsInSection(0));
        // In the store's order.
        const plat::Str deleted = rowText(*screen, 0), left = rowText(*screen, 1);
        EXPECT_EQ((std::set<plat::Str>{u"Hello", u"world"}), (std::set<plat::Str>{deleted, left}));

        screen->actionEdit(dynamic_cast<plat::Button*>(screen->view()->viewWithTag(AnnotationViewController::kEditTag)));
        ASSERT_TRUE(table->isEditing());
        screen->tableViewCommitEditingStyleForRowAtIndexPath(table.get(), plat::TableViewCellEditingStyle::Delete, {0, 0});
        EXPECT_EQ(rows(), (std::vector<std::string>{"4"}));
        ASSERT_EQ(1, table->numberOfRowsInSection(0));
        EXPECT_EQ(left, rowText(*screen, 0));
        harness.advance(plat::Seconds(1));
        harness.settle();
        EXPECT_EQ(1u, reading.highlights().size()) << "the page shows the other highlight only";
        screen->view()->removeFromSuperview();
        kept = left;
    }
    {
        MarksBookScene reading(harness, plat::str::fromUtf8(path));
        ASSERT_TRUE(reading.opened);
        auto screen = showList(reading);
        ASSERT_TRUE(screen);
        ASSERT_EQ(1, screen->tableView()->numberOfRowsInSection(0));
        EXPECT_EQ(kept, rowText(*screen, 0));
        screen->view()->removeFromSuperview();
    }
}


// In the reflow layout of a book with a structure: a word pressed on the
// reflowed page and highlighted is one row, and each drawing of the page
// shows it again, once, over the word.
TEST(DocControllerMarksBook, AHighlightOnAReflowedPageIsShownAgainAtEachDrawing) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    CMKSettingData::sharedSetting()->setAnimationType(0);
    MarksBookKit kit;
    const std::string path = plat::fs::join(harness.sandbox().documents(), "reflow.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), orveltest::OrvelWide(path)));
    orveltest::AnnotationDatabase db;
    db.handOver();
    const int64_t fileID = db.addFile("reflow.drux");
    MarksBookScene reading(harness, plat::str::fromUtf8(path));
    ASSERT_TRUE(reading.opened);
    reading.scene->setDocStrategy(CMKDocEngine::kStrategyFlow);
    reading.scene->updateViews();
    harness.advance(plat::Seconds(1));
    harness.settle();
    ASSERT_EQ(reading.scene->getActiveDocView(), reading.scene->reflowView());
    auto controller = reading.scene->docController();
    // A word of the first reflowed line.
    auto cell = reading.cell();
    ASSERT_TRUE(cell);
    bool selected = false;
    for (double x = 40; x < 300 && !selected; x += 7)
        for (double y = 20; y < 120 && !selected; y += 5)
            selected = controller->selectionController()->selectObject(
                           cell->convertPointToView(plat::Point(x, y), reading.scene->getView().get())) &&
                       controller->getSelectText() && !controller->getSelectText()->empty();
    ASSERT_TRUE(selected);
    const auto selectedRects = controller->selectionController()->getSelectTextController()->dataArray();
    ASSERT_TRUE(selectedRects && !selectedRects->empty());
    controller->highlightMenuItem(nullptr);
    EXPECT_EQ(db.sqliteProgram("SELECT Type FROM FileAnnotationsInfo WHERE FileID = " + std::to_string(fileID) + ";"),
              (std::vector<std::string>{"4"}));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        reading.scene->updateViews();
        harness.advance(plat::Seconds(0.2));
        harness.settle();
        const auto shown = reading.highlights();
        ASSERT_EQ(shown.size(), 1u) << "shown once a drawing";
        ASSERT_TRUE(shown[0]->dataObject()->dataArray());
        const plat::Rect at = shown[0]->dataObject()->dataArray()->at(0).toRect();
        const plat::Rect word = selectedRects->at(0).toRect();
        EXPECT_NEAR(at.minX(), word.minX(), 1);
        EXPECT_NEAR(at.minY(), word.minY(), 1);
        EXPECT_NEAR(at.width(), word.width(), 1);
    }
}

}  // namespace
