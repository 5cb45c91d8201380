// A DRUX book's video in a reading scene: a tap on the video of a druxgen
// book hands the player the copy the DRUX engine wrote of its media part
// into the sandbox's caches folder (headless there is no player of movies,
// so it fails rather than play), and a tap on a video whose media part the
// book lacks makes no player and writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../DRUXInfoBook.h"
#include "../DocEngineTestSupport.h"
#include "SceneTestSupport.h"
#include "controller/CMKMovieController.h"
#include "scene/CMKScene.h"
#include "core/Files.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace {

// The book opened in a scene in the tablet's window and drawn; `tap` taps
// the window over a point of page 1 (millimetres).
struct VideoBookScene {
    VideoBookScene(plat::test::Harness& harness, const plat::Str& path) : harness(harness) {
        scene = CMKScene::initWithDocWithSettingWithType(path, nullptr, CMKDocEngine::kDocTypeDRUX);
        opened = scene->open() == CMKScene::kOpened;
        if (!opened) return;
        scene->setSceneToPublicDelegate(app);
        harness.window()->addSubview(scene->getView());
        scene->updateViews();
        EXPECT_TRUE(harness.runUntil([&] { return app->drawings.load() > 0; }, plat::Seconds(10)));
        harness.advance(plat::Seconds(1));
        harness.settle();
    }
    ~VideoBookScene() {
        if (!scene) return;
        scene->releaseScene();
        scene->getView()->removeFromSuperview();
    }
    void tap(double x, double y) {
        auto cell = scene->getActiveDocView()->getCurrentReadingPageView()->imageViewLeft();
        auto page = cell->docPageData();
        ASSERT_TRUE(page);
        const plat::Point inCell = scene->docEngine()->logicalToDevicePointWithViewRectAndPageNumber(
            plat::Point{x, y}, page->rcPage(), page->nPageNumber());
        plat::test::TouchDriver touch(harness, *harness.window());
        touch.tap(cell->convertPointToView(inCell, nullptr));
        harness.advance(plat::Seconds(1));
        harness.settle();
    }

    plat::test::Harness& harness;
    std::shared_ptr<CMKScene> scene;
    std::shared_ptr<scenetest::RecordingApplication> app = std::make_shared<scenetest::RecordingApplication>();
    bool opened = false;
};

}  // namespace

TEST(SceneVideoBook, ATappedVideoPlaysTheCopyOfItsMediaPartInTheCachesFolder) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    orveltest::OrvelDruxKit kit;
    scenetest::SceneApplicationSettings(plat::Rect(0, 0, 768, 1024));
    const std::string caches = harness.sandbox().caches();
    {
        VideoBookScene book(harness, kit.Book(orveltest::DRUXInfoBook("", "Movie.mov",
                                                                      "part /Doc_1/Img/Movie.mov|text:the film\n"),
                                              "video.drux"));
        ASSERT_TRUE(book.opened);
        // The empty paper in the middle of the page: no video, the tap goes
        // to the application.
        book.tap(100, 100);
        EXPECT_EQ(nullptr, book.scene->docController()->movieController());
        EXPECT_EQ(1u, book.app->taps.size());
        EXPECT_FALSE(plat::fs::exists(plat::fs::join(caches, "12.mov")));
        book.tap(60, 215);
        auto movie = book.scene->docController()->movieController();
        ASSERT_NE(nullptr, movie);
        EXPECT_EQ(12, movie->movieID());
        EXPECT_FALSE(movie->isPlaying());
        EXPECT_EQ(plat::MoviePlaybackState::Failed, movie->moviePlayer()->playbackState());
        EXPECT_EQ("file://" + plat::fs::join(caches, "12.mov"), movie->url());
        EXPECT_EQ("the film", plat::fs::readFile(plat::fs::join(caches, "12.mov")).value_or(""));
        EXPECT_EQ(1u, book.app->taps.size()) << "the tap went to the video";
    }
    plat::fs::removeTree(caches);
    {
        // The letter book's video names a media part it does not carry.
        VideoBookScene book(harness, kit.Book(orveltest::DRUXInfoBook(""), "no-film.drux"));
        ASSERT_TRUE(book.opened);
        book.tap(60, 215);
        EXPECT_EQ(nullptr, book.scene->docController()->movieController());
        EXPECT_TRUE(plat::fs::listDirectory(caches).empty());
    }
}
