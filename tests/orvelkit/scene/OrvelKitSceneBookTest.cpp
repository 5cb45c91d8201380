// The public scene facade over the real engines, as an application drives
// it: each of the four sample books opens into its view and draws; a
// protected DRUX book asks for its password and opens with it; a word of a
// DRUX book pressed and highlighted through the facade is in the book's
// "ReadingData" once a second book is opened on the same facade, and after
// the close the director holds no scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../DRUXReflowBook.h"
#include "../DRUXTextBook.h"
#include "DruxGenSecurity.h"
#include "OrvelKitSceneSupport.h"
#include "engines/drux/CMKDRUXAnnotation.h"
#include "core/Secret.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"
#include "ui/Draw.h"

namespace {

using facadetest::FacadeBooks;
using facadetest::FacadeDirectorScenes;
using facadetest::FacadeSession;
using facadetest::FacadeShow;
using scenetest::RecordingApplication;

// Each sample book on a tablet and a phone: opened by path and type, its
// view drawn with ink on the screen, its strategy the one it has, and after
// the close nothing left on the director.
TEST(OrvelKitSceneBook, EachSampleBookOpensIntoItsViewAndDrawsOnATabletAndAPhone) {
    for (const auto& profile : {plat::DeviceProfile::tablet(), plat::DeviceProfile::phone667()}) {
        FacadeSession session(profile);
        FacadeBooks books(session);
        auto facade = OrvelKitScene::create();
        for (const auto& book : books.all()) {
            SCOPED_TRACE(profile.name + " " + book.path);
            ASSERT_EQ(facade->openWithType(plat::str::fromUtf8(book.path), book.type), OrvelKitScene::kOpened);
            auto app = std::make_shared<RecordingApplication>();
            facade->setDelegate(app);
            ASSERT_TRUE(FacadeShow(session, *facade, *app));
            EXPECT_EQ(FacadeDirectorScenes(), 1u);
            const bool reflowOnly = book.type == CMKDocEngine::kDocTypeTXT || book.type == CMKDocEngine::kDocTypeEPUB;
            EXPECT_EQ(facade->getDocStrategy(), reflowOnly ? OrvelKitScene::kStrategyReflow : OrvelKitScene::kStrategyFixed);
            auto screen = plat::Compositor::snapshot(*session.harness.window(), 1);
            ASSERT_TRUE(screen);
            // Paper (white) over much of the screen, and marks on it.
            int paper = 0, ink = 0, seen = 0;
            for (int y = 0; y < screen->pixelHeight(); y += 2)
                for (int x = 0; x < screen->pixelWidth(); x += 2, ++seen) {
                    const uint32_t pixel = screen->pixel(x, y);
                    if (pixel == 0xFFFFFFFFu) ++paper;
                    else if ((pixel >> 24) == 0xFF) ++ink;
                }
            EXPECT_GT(paper, seen / 4) << "the page is drawn";
            EXPECT_GT(ink, 50) << "with its text or pictures";
            auto view = facade->getOrvelKitView();
            facade->close();
            view->removeFromSuperview();
            EXPECT_FALSE(facade->getOrvelKitView());
            EXPECT_EQ(FacadeDirectorScenes(), 0u);
            EXPECT_EQ(app->styleSaves, 1);
        }
        OrvelKitScene::destroy(facade);
    }
}

// A DRUX book protected by passwords: the plain open asks for the password
// (2) and leaves the facade empty; a wrong password fails (1); the user's
// password opens it (0).
TEST(OrvelKitSceneBook, AProtectedDRUXBookAsksForItsPasswordAndOpensWithIt) {
    FacadeSession session(plat::DeviceProfile::tablet());
    const std::string locked = session.documents("locked.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::OrvelPagedBook(3), orveltest::OrvelWide(locked)));
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner-secret";
    protection.UserPassword = L"user-secret";
    ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(locked), protection, 0));
    auto facade = OrvelKitScene::create();
    const plat::Str path = plat::str::fromUtf8(locked);
    EXPECT_EQ(facade->openWithType(path, CMKDocEngine::kDocTypeDRUX), OrvelKitScene::kOpenNeedsPassword);
    EXPECT_FALSE(facade->getOrvelKitView());
    EXPECT_EQ(FacadeDirectorScenes(), 0u);
    EXPECT_EQ(facade->openWithKeyWithType(path, plat::Secret("wrong"), CMKDocEngine::kDocTypeDRUX),
              OrvelKitScene::kOpenFailed);
    EXPECT_FALSE(facade->hasScene());
    EXPECT_EQ(facade->openWithKeyWithType(path, plat::Secret("user-secret"), CMKDocEngine::kDocTypeDRUX),
              OrvelKitScene::kOpened);
    auto app = std::make_shared<RecordingApplication>();
    facade->setDelegate(app);
    EXPECT_TRUE(FacadeShow(session, *facade, *app));
    auto view = facade->getOrvelKitView();
    facade->close();
    view->removeFromSuperview();
    EXPECT_EQ(FacadeDirectorScenes(), 0u);
}

// A word pressed on a DRUX page through the window and highlighted through
// the facade's menu action; then the plain-text sample opened on the same
// facade: the DRUX book was closed first, its highlight is in its
// "ReadingData" and no longer in the working table; after the close the
// director holds no scene.
TEST(OrvelKitSceneBook, AHighlightMadeThroughTheFacadeIsInTheBookOnceTheNextBookOpens) {
    FacadeSession session(plat::DeviceProfile::tablet());
    FacadeBooks books(session);
    const std::string path = session.documents("marks.drux");
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXTextBook({{{20, 30, {{L"0", L"10", L"Hello world", L"", {}}}, L"12"}}}),
                                     orveltest::OrvelWide(path)));
    const int64_t fileID = session.database->addFile("marks.drux");
    const auto rows = [&] {
        return session.database->sqliteProgram("SELECT Type FROM FileAnnotationsInfo WHERE FileID = " +
                                                std::to_string(fileID) + ";");
    };

    auto facade = OrvelKitScene::create();
    ASSERT_EQ(facade->openWithType(plat::str::fromUtf8(path), CMKDocEngine::kDocTypeDRUX), OrvelKitScene::kOpened);
    auto app = std::make_shared<RecordingApplication>();
    facade->setDelegate(app);
    auto responder = std::make_shared<plat::ViewController>();
    facade->setResponder(responder);
    ASSERT_TRUE(FacadeShow(session, *facade, *app));
    auto& harness = session.harness;
    harness.advance(plat::Seconds(1));
    harness.settle();

    // Where "Hello" is on the screen, from the engine's own characters.
    auto scene = CMKDirector::sharedDirector()->getActiveScene();
    ASSERT_TRUE(scene);
    auto engine = std::dynamic_pointer_cast<CMKDRUXEngine>(scene->docEngine());
    ASSERT_TRUE(engine);
    const auto pieces = orveltest::DRUXTextPieces(*engine, 1);
    ASSERT_FALSE(pieces.empty());
    ASSERT_FALSE(pieces[0].empty());
    const __DK_POS middle = orveltest::DRUXTextCentre(pieces[0][0], 2);
    auto cell = scene->getActiveDocView()->getCurrentReadingPageView()->imageViewLeft();
    const plat::Point device =
        engine->logicalToDevicePointWithViewRectAndPageNumber(plat::Point(middle.x, middle.y), cell->frame(), 1);
    const plat::Point pressed = cell->convertPointToView(device, harness.window().get());
    engine.reset();
    cell.reset();
    scene.reset();

    plat::test::TouchDriver touch(harness, *harness.window());
    touch.longPress(pressed);
    harness.settle();
    EXPECT_EQ(facade->getSelectText(), plat::Str(u"Hello"));
    auto rects = facade->getSelectTextRectArray();
    ASSERT_TRUE(rects);
    EXPECT_EQ(rects->size(), 1u);
    facade->highlightMenuItem(nullptr);
    EXPECT_EQ(rows(), (std::vector<std::string>{"4"})) << "one row while the book is open";

    // The next book, on the same facade.
    auto firstView = facade->getOrvelKitView();
    ASSERT_EQ(facade->openWithType(plat::str::fromUtf8(books.txt), CMKDocEngine::kDocTypeTXT), OrvelKitScene::kOpened);
    firstView->removeFromSuperview();
    firstView.reset();
    EXPECT_EQ(app->styleSaves, 1) << "the DRUX book was released";
    EXPECT_EQ(FacadeDirectorScenes(), 1u);
    EXPECT_TRUE(rows().empty()) << "the release took the row into the book";
    {
        CMKDRUXEngine reader;
        ASSERT_EQ(CMKDocEngine::kOpenDone, reader.openBookfromPath(plat::str::fromUtf8(path)));
        auto store = std::dynamic_pointer_cast<CMKDRUXAnnotation>(reader.annotationStore());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->readingDataState(), CMKDRUXAnnotation::kReadingDataRead);
        auto marks = store->getAnnObjectsfromPageNumber(1);
        ASSERT_TRUE(marks);
        EXPECT_EQ(marks->getAnnotationCount(), 1);
        EXPECT_TRUE(reader.closeBook());
    }
    facade->close();
    EXPECT_EQ(FacadeDirectorScenes(), 0u);
    EXPECT_FALSE(facade->getOrvelKitView());
}

// A reflowable DRUX book with an outline, driven through the facade: its
// contents once built, both strategies, positions, a search step,
// bookmarks added, renamed and deleted, the annotation list, and page pictures and rectangles.
TEST(OrvelKitSceneBook, AReaderDrivesAReflowableDRUXBookThroughTheFacade) {
    FacadeSession session(plat::DeviceProfile::phone667());
    druxgen::Book book = orveltest::DRUXReflowBook();
    book.Documents[0].Outlines = {orveltest::OrvelPageEntry(u"One", 1), orveltest::OrvelPageEntry(u"Two", 2),
                                  orveltest::OrvelPageEntry(u"Three", 3)};
    const std::string path = session.documents("reflow.drux");
    ASSERT_EQ("", druxgen::WriteFile(book, orveltest::OrvelWide(path)));
    auto facade = OrvelKitScene::create();
    ASSERT_EQ(facade->openWithType(plat::str::fromUtf8(path), CMKDocEngine::kDocTypeDRUX), OrvelKitScene::kOpened);
    auto app = std::make_shared<RecordingApplication>();
    facade->setDelegate(app);
    ASSERT_TRUE(FacadeShow(session, *facade, *app));
    auto& harness = session.harness;

    ASSERT_TRUE(harness.runUntil([&] { return facade->getCatalog() != nullptr; }, plat::Seconds(10)));
    EXPECT_EQ(facade->getCatalog()->size(), 3u);

    EXPECT_TRUE(facade->canSwitchStrategy());
    // A phone opens a book with a structure in its reflow layout.
    EXPECT_EQ(facade->getDocStrategy(), OrvelKitScene::kStrategyReflow);
    facade->setDocStrategy(OrvelKitScene::kStrategyFixed);
    EXPECT_EQ(facade->getDocStrategy(), OrvelKitScene::kStrategyFixed);
    auto position = plat::Dict::make();
    position->set(kCMKPosPage, int64_t{2});
    facade->gotoPosition(position);
    auto current = plat::Dict::make();
    facade->getCurrentPosition(current);
    EXPECT_EQ(current->get(kCMKPosPage).toInt(), 2);
    EXPECT_TRUE(facade->getPageImageFromSize(1, plat::Size(100, 140)));
    EXPECT_NE(facade->getPageRectFromCropsType(1, 0), plat::Rect());
    EXPECT_TRUE(facade->getAnnotationViewController());

    // A search step finds the word on the first page.
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"rivers"));
    facade->searchingFor(search);
    auto hits = search->get(kCMKSearchResultsArray).array();
    ASSERT_TRUE(hits);
    EXPECT_GT(hits->size(), 0u);
    facade->stopSearching();

    EXPECT_TRUE(facade->addBookMark());
    auto marks = facade->getBookMarks();
    ASSERT_TRUE(marks);
    ASSERT_EQ(marks->size(), 1u);
    facade->editingBookMarkOldTitleWithIndex(u"Mine", 0);
    marks = facade->getBookMarks();
    ASSERT_TRUE(marks && marks->size() == 1u);
    EXPECT_EQ(marks->at(0).dict()->get(kCMKBookMarkTitle).toStr(), u"Mine");
    facade->deleteBookMark(0);
    marks = facade->getBookMarks();
    EXPECT_TRUE(!marks || marks->empty());

    facade->setDocStrategy(OrvelKitScene::kStrategyReflow);
    EXPECT_EQ(facade->getDocStrategy(), OrvelKitScene::kStrategyReflow);
    const int drawn = app->drawings.load();
    facade->updateView();
    EXPECT_TRUE(harness.runUntil([&] { return app->drawings.load() > drawn; }, plat::Seconds(10)));
    auto percent = plat::Dict::make();
    facade->getPosfromPercentToPos(0.5, percent);
    EXPECT_GT(percent->size(), 0u);
    facade->switchStrategy();
    EXPECT_EQ(facade->getDocStrategy(), OrvelKitScene::kStrategyFixed);

    facade->deleteCatalog();
    facade->cancelGenerateCatalog();
    auto view = facade->getOrvelKitView();
    facade->close();
    view->removeFromSuperview();
    EXPECT_EQ(FacadeDirectorScenes(), 0u);
}

}  // namespace
