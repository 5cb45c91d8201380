// Taps on the links of an EPUB book in a reading scene (links.epub of
// tools/epub-fixtures, on a tablet): a link into the book turns to its
// chapter or to the page of its anchor, and the application hears of the
// turn and not of a tap; a link out of the book asks the reader, and only
// when he agrees goes to the desktop's browser.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OrvelKitSceneSupport.h"
#include "scene/CMKScene.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubPage.h"
#include "testkit/Fakes.h"
#include "testkit/TouchDriver.h"
#include "tk/Alert.h"

namespace {

using facadetest::FacadeSession;

// The book opened in a scene over the tablet's screen and drawn.
struct LinkBookScene {
    explicit LinkBookScene(FacadeSession& session) : session(session) {
        const std::string book = session.documents("links.epub");
        std::ofstream(book, std::ios::binary)
            << facadetest::FacadeReadFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/links.epub");
        scene = CMKScene::initWithDocWithSettingWithType(plat::str::fromUtf8(book), nullptr,
                                                         CMKDocEngine::kDocTypeEPUB);
        opened = scene->open() == CMKScene::kOpened;
        if (!opened) return;
        scene->setSceneToPublicDelegate(app);
        session.harness.window()->addSubview(scene->getView());
        scene->getView()->setFrame(session.screen);
        scene->updateViews();
        EXPECT_TRUE(session.harness.runUntil([&] { return app->drawings.load() > 0; }, plat::Seconds(10)));
        Settle();
    }
    ~LinkBookScene() {
        if (!scene) return;
        scene->releaseScene();
        scene->getView()->removeFromSuperview();
    }
    void Settle() {
        session.harness.advance(plat::Seconds(1));
        session.harness.settle();
    }
    std::shared_ptr<CMKEPubDocPageData> Shown() const {
        return std::dynamic_pointer_cast<CMKEPubDocPageData>(scene->docController()->currentDocPageData());
    }
    // Taps the window over the first search hit of the words on the page
    // shown (view points of its cell); false when they are not there.
    bool TapOn(const char* words) {
        auto shown = Shown();
        if (!shown) return false;
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::str::fromUtf8(words));
        search->set(kCMKPosChapter, shown->nPageNumber());
        search->set(kCMKPosPage, shown->nPageNumberOfChapter());
        scene->docEngine()->searchingFor(search);
        auto results = search->get(kCMKSearchResultsArray).array();
        if (!results || results->empty()) return false;
        const plat::Rect r = results->at(0).dict()->get(kCMKResultRects).array()->at(0).toRect();
        auto cell = scene->getActiveDocView()->getCurrentReadingPageView()->imageViewLeft();
        if (!cell) return false;
        const plat::Point inCell{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
        plat::test::TouchDriver touch(session.harness, *session.harness.window());
        touch.tap(cell->convertPointToView(inCell, nullptr));
        Settle();
        return true;
    }

    FacadeSession& session;
    std::shared_ptr<CMKScene> scene;
    std::shared_ptr<scenetest::RecordingApplication> app = std::make_shared<scenetest::RecordingApplication>();
    bool opened = false;
};

TEST(SceneLinkBook, ALinkIntoTheBookTurnsToItsPlace) {
    FacadeSession session(plat::DeviceProfile::tablet());
    LinkBookScene book(session);
    ASSERT_TRUE(book.opened);
    ASSERT_EQ(1, book.Shown()->nPageNumber());
    const int turnsBefore = book.app->turns.load();
    ASSERT_TRUE(book.TapOn("Begin Reading"));
    EXPECT_EQ(3, book.Shown()->nPageNumber());
    EXPECT_EQ(1, book.Shown()->nPageNumberOfChapter());
    EXPECT_GT(book.app->turns.load(), turnsBefore);
    EXPECT_TRUE(book.app->taps.empty()) << "the tap went to the link, not to the bars";

    // A link to a place far down another chapter, and one within the
    // chapter it stands in, each to the page that shows its anchor's
    // paragraph (as a search finds its words).
    auto pageOf = [&](const char* words) {
        for (int64_t page = 1; page <= 50; ++page) {
            auto search = plat::Dict::make();
            search->set(kCMKSearchTitle, plat::str::fromUtf8(words));
            search->set(kCMKPosChapter, int64_t{4});
            search->set(kCMKPosPage, page);
            book.scene->docEngine()->searchingFor(search);
            auto results = search->get(kCMKSearchResultsArray).array();
            if (results && !results->empty()) return page;
        }
        return int64_t{0};
    };
    book.scene->gotoPosition([] {
        auto first = plat::Dict::make();
        first->set(kCMKPosChapter, int64_t{1});
        return first;
    }());
    book.Settle();
    ASSERT_EQ(1, book.Shown()->nPageNumber());
    ASSERT_TRUE(book.TapOn("The deep paragraph"));
    EXPECT_EQ(4, book.Shown()->nPageNumber());
    EXPECT_EQ(pageOf("4.20 "), book.Shown()->nPageNumberOfChapter());
    EXPECT_GT(book.Shown()->nPageNumberOfChapter(), 1);
    book.scene->gotoPosition([] {
        auto four = plat::Dict::make();
        four->set(kCMKPosChapter, int64_t{4});
        return four;
    }());
    book.Settle();
    ASSERT_TRUE(book.TapOn("To the end"));
    EXPECT_EQ(4, book.Shown()->nPageNumber());
    EXPECT_EQ(pageOf("4.39 "), book.Shown()->nPageNumberOfChapter());
    EXPECT_TRUE(book.app->taps.empty());
}

TEST(SceneLinkBook, ALinkOutOfTheBookOpensInTheBrowserOnlyWhenTheReaderAgrees) {
    FacadeSession session(plat::DeviceProfile::tablet());
    auto opener = std::make_shared<plat::test::RecordingOpener>();
    plat::Env::current().makeOpener = [opener] { return opener; };
    LinkBookScene book(session);
    ASSERT_TRUE(book.opened);
    const std::string address = "http://example.org/lectra?book=links";
    for (bool agrees : {false, true}) {
        SCOPED_TRACE(agrees ? "agrees" : "declines");
        ASSERT_TRUE(book.TapOn("The publisher"));
        auto alert = plat::tk::Alert::front();
        ASSERT_NE(nullptr, alert) << "the reader is asked";
        EXPECT_EQ(address, plat::str::toUtf8(alert->message()));
        EXPECT_TRUE(opener->opened.empty()) << "nothing opens before he answers";
        ASSERT_TRUE(session.harness.answerAlert(agrees));
        book.Settle();
        EXPECT_EQ(agrees ? std::vector<std::string>{address} : std::vector<std::string>{}, opener->opened);
        // The page stays, and the tap never reached the bars.
        EXPECT_EQ(1, book.Shown()->nPageNumber());
        EXPECT_TRUE(book.app->taps.empty());
    }
}

}  // namespace
