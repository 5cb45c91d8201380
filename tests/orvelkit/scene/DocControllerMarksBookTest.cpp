// Marks made through the page controller in a reading scene over a druxgen
// book and the application's database file: a word pressed on the page and
// highlighted is one row of the working table while the book is open, goes
// into the book's "ReadingData" when the scene is released, and after the
// book is opened again is drawn over the same pixels of the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../AnnotationDatabase.h"
#include "../DRUXTextBook.h"
#include "SceneTestSupport.h"
#include "Scene/CMKDRUXAnnotation.h"
#include "Scene/CMKScene.h"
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
    std::shared_ptr<CMKDocPageView> cell() {
        return scene->getActiveDocView()->getCurrentReadingPageView()->imageViewLeft();
    }
    // The highlight views shown over the cell.
    std::vector<std::shared_ptr<AnnotationView>> highlights() {
        std::vector<std::shared_ptr<AnnotationView>> found;
        for (const auto& view : scene->docController()->annotationController()->annotationViewsForKey(cell()))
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

}  // namespace
